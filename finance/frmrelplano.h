#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class ScreenBehaviour;

// "Financeiro - Plano de Contas": each chart account's balance before the chosen month, the month's credits and
// debits and the balance after it, previewed ("&Tela") or printed at once ("&Imprimir").
class TFrmRelplano : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmRelplano(QWidget *parent = nullptr);

 public slots:
  void btrelatorioClick();

 private:
  ScreenBehaviour *behaviour_;
  QComboBox *cbmes_;
  QRadioButton *rbtela_, *rbimprimir_;
  QPushButton *btrelatorio_, *btsair_;
};
