#pragma once

#include <QDialog>

#include <optional>

#include "finance/documentscreen.h"

#include "finance/core/payables.h"

class AmountEdit;
class DateEdit;
class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Financeiro - Contas a Pagar": the bills to pay. "Dados Gerais" shows, enters, changes, deletes, pays (in
// full or in part), cancels the payment of one bill and splits a payment over cost centres; "&Consulta"
// lists the bills by mode and filters with their totals, F5 authorising the listed bill.
class TFrmPagar : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Browse = 0, New = 1, Change = 2, Pay = 3 };

  explicit TFrmPagar(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }
  Mode mode() const { return mode_; }
  int shownCod() const;

 public slots:
  void btprimeiroClick();
  void btanteriorClick();
  void btproximoClick();
  void btultimoClick();
  void btnovoClick();
  void btalterarClick();
  void btgravarClick();
  void btexcluirClick();
  void btsairClick();
  void btbaixarClick();
  void btconfirmarClick();
  void btcentrocustoClick();
  void btinserirClick();
  void btconsultarClick();
  void btrelatorioClick();
  void DBGrid1DblClick();
  void authorise();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  void build();
  QWidget *buildEntryTab();
  QWidget *buildConsultationTab();
  void declareChecks();
  void FormShow();
  void setMode(Mode mode);
  void showBill(int cod);
  void showCurrentRow();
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

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  QTabWidget *pages_;
  RecordGrid *grid_;
  // bill
  QWidget *p_documento_;
  QLineEdit *edfornecedor_, *EdDocumento_, *EdLocal_, *EdJurosPerc_, *EdMultaPerc_, *Edbanco_, *edagencia_, *EdCC_,
      *Edcheque_;
  QLabel *lbfornecedor_, *lbcod_;
  QComboBox *cbtipo_;
  QRadioButton *rbsim_, *rbnao_;
  DateEdit *meemissao_, *mevencto_, *mepgtoate_;
  AmountEdit *edvalor_, *EdJurosVlr_, *eddesc_;
  QTextEdit *Memo1_;
  QCheckBox *chvale_;
  // payment
  QWidget *p_baixa_;
  QueryCombo *cbconta_;
  QLineEdit *edplanoconta_, *eddocorigem_;
  QLabel *lbplanoconta_;
  DateEdit *mepagto_;
  AmountEdit *EdJuros_, *EdDesconto_, *edvalorpago_;
  QComboBox *cbpagtoem_;
  // cost centres
  QWidget *p_centrocusto_;
  QLineEdit *edsigla_transp_;
  AmountEdit *edvalorc_;
  QTableWidget *shares_;
  QList<Payables::Share> shareRows_;
  // consultation
  DocumentScreen::ModeButtons modes_;
  QLineEdit *edfornecedorI_, *eddoc_, *edccger_;
  QLabel *lbfornecedorI_, *lbccger_;
  DocumentScreen::Totals totals_;
  DateEdit *MeDataInicial_, *MeDataFinal_, *medtinicial_, *medtfinal_, *meinicial_, *mefinal_;
  QComboBox *cbtipoI_;
  // buttons
  QPushButton *btcentrocusto_, *btprimeiro_, *btanterior_, *btproximo_, *btultimo_, *btnovo_, *btgravar_, *btalterar_,
      *btexcluir_, *btrelatorio1_, *btsair_, *btbaixar_, *btconfirmar_, *btinserir_, *btconsultar_, *btrelatorio_,
      *btsair2_;

  Mode mode_ = Mode::Browse;
  Payables::Bill shown_;
  // The interest and discount already applied to "Vlr Pgto R$", so that leaving a field twice applies it once.
  Money appliedJuros_, appliedDesconto_;
  std::optional<Payables::Filter> consulted_;
  bool opened_ = false;
};
