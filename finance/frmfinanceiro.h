#pragma once

#include <QDialog>

#include "finance/core/cashflow.h"

class AmountEdit;
class DateEdit;
class Dataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Financeiro - Fluxo Caixa": the cash-flow ledger of a period, entries typed by hand, transfers between two
// accounts, their change and deletion, the split of an entry over cost centres, and the account statement.
// The writing is CashFlow's (finance/core/cashflow.h); this screen declares the fields and wires them.
class TFrmFinanceiro : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmFinanceiro(QWidget *parent = nullptr);

 public slots:
  void btfiltrarClick();
  void btnovoClick();
  void btalterarClick();
  void btgravarClick();
  void btexcluirClick();
  void btcentrocustoClick();
  void btinserirClick();
  void btrelatorioClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  enum class Mode { Browse, New, Change };
  void build();
  void FormShow();
  void setMode(Mode mode);
  void showRow();
  void clearEntry();
  bool accountCodeExit(QLineEdit *code, QueryCombo *name);
  bool accountNameExit(QLineEdit *code, QueryCombo *name);
  bool edplanocontaExit();
  bool contraChosen();
  void fillHistories();
  void openShares();
  void removeShare();
  CashFlow::Entry typedEntry() const;
  int shownCodigo() const;

  ScreenBehaviour *behaviour_;
  Dataset *dataset_, *shares_;
  Mode mode_ = Mode::Browse;
  // filter
  DateEdit *medatainicial_, *medatafinal_;
  QLineEdit *edcc_, *edhistoricoI_;
  QPushButton *btfiltrar_;
  RecordGrid *grid_;
  // entry panel
  QWidget *pnentrada_;
  QLineEdit *edconta_, *eddoc_, *eddocorigem_, *edplanoconta_, *edcontrapartida_;
  QueryCombo *cbconta_, *cbcontrapartida_;
  DateEdit *medata_;
  QComboBox *edhistorico_;
  QLabel *lbplanoconta_;
  QRadioButton *rbentrada_, *rbsaida_;
  AmountEdit *edvalor_;
  // cost centres
  QWidget *pncentrocusto_;
  QLineEdit *edsigla_;
  AmountEdit *edvalorcc_;
  QPushButton *btinserir_;
  RecordGrid *gridcc_;
  // buttons
  QPushButton *btcentrocusto_, *btprimeiro_, *btanterior_, *btproximo_, *btultimo_, *btnovo_, *btgravar_,
      *btalterar_, *btexcluir_, *btrelatorio_, *btsair_;
  bool opened_ = false;
  bool loading_ = false;
};
