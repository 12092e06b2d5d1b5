#pragma once
// What the two health-plan sale screens (company and individual) are alike in: a sale of `seguros` with its
// party of `seguros_clientes`, the list of sales, the bar below the tabs, the notes tab, and the steps of
// showing, clearing, saving and deleting a sale around each screen's own fields and core.

#include <QComboBox>
#include <QLineEdit>

#include "app/record/maskededit.h"
#include "app/record/recordscreen.h"
#include "production/historytab.h"
#include "production/partytabs.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

class SaleScreen : public RecordScreen {
  Q_OBJECT
 public:
  // The sale shown, 0 when none.
  int currentSale() const { return sale_; }
  // Shows a stored sale with its party and tabs (as opening it from the list does).
  void loadSale(int codigo);

 public slots:
  void btconectarClick();
  virtual void btcalcularClick() = 0;
  bool meefetivacaoExit();

 protected:
  // `line`: the line of business the list shows ("01"), empty for every line.
  SaleScreen(QWidget *parent, const QString &title, const QString &line);

  // "Proposta", "Contrato" and "Nome", the first options of the search.
  void addProposalOptions();
  // The notes tab of the sale shown.
  void addHistory();
  // The sale's number, "Conectar", "Antecipar Comissão" and the button bar below the tabs; their row.
  QHBoxLayout *buildBar();
  // Name, product, proposal, production date, operator, seller and status required, in that order.
  void requireProposal(QWidget *produto, QWidget *seguradora, QWidget *vendedor, QWidget *status);
  // The party's address required.
  void requireAddress();

  // The screen's own columns of the stored sale `sale`, shown.
  virtual void showSale(const QSqlRecord &sale) = 0;
  // The sale's party (an empty record: none), shown.
  virtual void showParty(const QSqlRecord &party) = 0;
  // The tabs after the sale shown has changed.
  virtual void showSaleTabs() = 0;

  void showFields(const QSqlRecord &row) override;
  // Empties the shared fields; a screen empties its own after, then shows no sale.
  void clearFields() override;
  bool hasRecord() const override { return sale_ != 0; }
  void stateSearch(SearchBy by, const QString &column, const QString &text) override;

  void showNumber();
  // No sale shown: the number and the tabs emptied (after the fields).
  void showNoSale();
  // The document, name and address of a stored party.
  void showAddress(const QSqlRecord &party);
  // The party stored with the document typed, shown while no name is typed.
  void showStoredParty(const QString &document);
  // The party's name and address as typed.
  template <class Party>
  void typeAddress(Party &p) const;
  // The proposal's number, contract and dates as typed, and the sale changed (0 for a new one).
  template <class Proposal>
  void typeProposal(Proposal &p) const;
  PartySale partySale() const;

  // After the core's save: a refused repeated proposal shows the stored sale instead, another refusal its
  // message; a saved sale is shown. True when saved.
  bool showSaved(bool ok, const QString &error, int codigo, int storedSale);
  // A sale chosen to delete; without one "Selecione um Registro" and the search.
  bool deletionChosen();
  bool confirmRegeneration();
  bool confirmAdvance();
  // The list read again standing on `codigo`, and that sale shown again if it is the one shown.
  void relistShowing(int codigo);
  void focusNew();

  static inline const QString kSelect = QStringLiteral("Selecione um Registro");

  int sale_ = 0;
  QString line_;

  QLabel *lbcodigo_ = nullptr, *lbprogresso_ = nullptr;
  QProgressBar *pbprogresso_ = nullptr;
  QPushButton *btconectar_ = nullptr, *btcalcular_ = nullptr;

  // The company's CNPJ or the insured's CPF/CNPJ.
  MaskedEdit *document_ = nullptr;
  MaskedEdit *mecepS_ = nullptr, *mefone1S_ = nullptr, *mefone2S_ = nullptr;
  QLineEdit *ednomeS_ = nullptr, *edproposta_ = nullptr, *edcontrato_ = nullptr, *edenderecoS_ = nullptr,
            *edbairroS_ = nullptr, *edcidadeS_ = nullptr, *edemailS_ = nullptr;
  QComboBox *cbestadoS_ = nullptr;
  DateEdit *meproducao_ = nullptr, *meefetivacao_ = nullptr;

  HistoryTab *history_ = nullptr;
};

template <class Party>
void SaleScreen::typeAddress(Party &p) const {
  p.nome = ednomeS_->text();
  p.endereco = edenderecoS_->text();
  p.bairro = edbairroS_->text();
  p.cep = mecepS_->digits();
  p.cidade = edcidadeS_->text();
  p.estado = cbestadoS_->currentText();
  p.email = edemailS_->text();
  p.fone1 = mefone1S_->digits();
  p.fone2 = mefone2S_->digits();
}

template <class Proposal>
void SaleScreen::typeProposal(Proposal &p) const {
  p.codigo = mode() == Mode::Change ? sale_ : 0;
  p.proposta = edproposta_->text().trimmed();
  p.contrato = edcontrato_->text();
  p.producao = meproducao_->date();
  p.efetivacao = meefetivacao_->date();
}
