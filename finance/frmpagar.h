#pragma once

#include <optional>

#include "finance/core/payables.h"
#include "finance/documentscreen.h"

class QCheckBox;
class QTableWidget;
class QTextEdit;

// "Financeiro - Contas a Pagar": the bills to pay. "Dados Gerais" shows, enters, changes, deletes, pays (in
// full or in part), cancels the payment of one bill and splits a payment over cost centres; "&Consulta"
// lists the bills by mode and filters with their totals, F5 authorising the listed bill.
class TFrmPagar : public DocumentDialog {
  Q_OBJECT
 public:
  enum class Mode { Browse = 0, New = 1, Change = 2, Pay = 3 };

  explicit TFrmPagar(QWidget *parent = nullptr);

  Mode mode() const { return mode_; }

 public slots:
  // The entry tab's buttons, in their order.
  void btcentrocustoClick();
  void btnovoClick() override;
  void btgravarClick() override;
  void btalterarClick() override;
  void btexcluirClick() override;
  void btbaixarClick() override;
  void btconfirmarClick() override;
  void btsairClick() override;
  // The cost centres' "Inserir".
  void btinserirClick();
  // The consultation's.
  void btconsultarClick() override;
  void btrelatorioClick() override;
  // F5 on the listed bill.
  void authorise();

 protected:
  void FormShow() override;
  QWidget *buildEntryTab() override;
  QWidget *buildConsultationTab() override;
  void showDocument(int cod) override;

 private:
  void build();
  void declareChecks();
  void setMode(Mode mode);
  void clearBill();
  void clearPayment();
  void cancelPayment();
  void fillShares();
  void removeShare(int row);
  Payables::Filter filter() const;
  Payables::BillFields typedFields(bool *ok) const;
  bool edfornecedorExit(QLineEdit *code, QLabel *name);
  bool EdDocumentoExit();
  bool mevenctoExit();
  bool edccgerExit();

  // bill
  QLineEdit *edfornecedor_, *EdLocal_, *EdJurosPerc_, *EdMultaPerc_, *Edbanco_, *edagencia_, *EdCC_, *Edcheque_;
  QLabel *lbfornecedor_;
  QComboBox *cbtipo_;
  QRadioButton *rbsim_, *rbnao_;
  DateEdit *mepgtoate_;
  AmountEdit *EdJurosVlr_, *eddesc_;
  QTextEdit *Memo1_;
  QCheckBox *chvale_;
  // payment
  AmountEdit *EdJuros_, *EdDesconto_;
  QComboBox *cbpagtoem_;
  // cost centres
  QWidget *p_centrocusto_;
  QLineEdit *edsigla_transp_;
  AmountEdit *edvalorc_;
  QTableWidget *shares_;
  QList<Payables::Share> shareRows_;
  // consultation
  QLineEdit *edfornecedorI_, *edccger_;
  QLabel *lbfornecedorI_, *lbccger_;
  // buttons
  QPushButton *btcentrocusto_, *btrelatorio1_, *btinserir_;

  Mode mode_ = Mode::Browse;
  Payables::Bill shown_;
  // The interest and discount already applied to "Vlr Pgto R$", so that leaving a field twice applies it once.
  Money appliedJuros_, appliedDesconto_;
  std::optional<Payables::Filter> consulted_;
};
