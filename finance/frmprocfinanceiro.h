#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ScreenBehaviour;

// "Processamento Financeiro": the monthly totals of every account for a month and year, and with "Atualizar
// Plano de Contas" of the chart; one run per "&Ok", then "Processar outro Mês?". The account statement opens it
// before every statement.
class TFrmProcFinanceiro : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmProcFinanceiro(QWidget *parent = nullptr);

 public slots:
  bool edmesExit();
  void btokClick();

 private:
  ScreenBehaviour *behaviour_;
  QLineEdit *edmes_, *edano_;
  QCheckBox *ChAtualizarPl_;
  QProgressBar *ProgressBar1_;
  QPushButton *btok_, *btsair_;
};
