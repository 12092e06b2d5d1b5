#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ScreenBehaviour;

// "Relatório - Fornecedor": the listing of suppliers or producers, opened by "Relatório" of the suppliers
// registry, which names it "Relatório de Fornecedores" or "Relatório de Produtores/Vendedores" and hands
// it the supplier it shows (property "fornecedor", for "&Ficha"). Filters by company passed through,
// month of birth, active flag and sellers only; prints the sheet, the addresses or the telephones, or
// exports every filtered supplier to the spreadsheet template.
class TFrmRelFornecedor : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmRelFornecedor(QWidget *parent = nullptr);

 public slots:
  void btokClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  bool cbrepasseExit();
  void exportSpreadsheet();

  ScreenBehaviour *behaviour_;
  QComboBox *cbrepasse_, *cbativo_;
  QLineEdit *edmes_;
  QRadioButton *rbficha_, *rbanalitico_, *rbsintetico_, *rbtela_, *rbimprimir_;
  QCheckBox *chprodutores_, *chexcel_;
  QPushButton *btok_, *btsair_;
  bool opened_ = false;
};
