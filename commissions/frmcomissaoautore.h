#pragma once

#include <QDialog>

class DateEdit;
class QComboBox;
class QPushButton;
class ScreenBehaviour;

// "Relatório de Comissão Auto/RE/Consórcio/Vidas": the production period, the line of business and
// optionally the insurer; "Visualizar" previews the report comissao-auto-re (which first rewrites the
// listed sales' first-installment rate from the seller commission table).
class TFrmComissaoAutoRE : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmComissaoAutoRE(QWidget *parent = nullptr);

 public slots:
  void btrelatorioClick();
  bool meproducaofinExit();

 private:
  void buildControls();
  void fillInsurers();

  ScreenBehaviour *behaviour_ = nullptr;
  DateEdit *meproducaoini = nullptr;
  DateEdit *meproducaofin = nullptr;
  QComboBox *cbseguradora = nullptr;
  QComboBox *cbramo = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *BitBtn1 = nullptr;
};
