/*
 * Holds what the health-plan sale screens share: a tabbed `seguros` record screen whose list is
 * searched through PmeList and whose shown sale is kept in sale_. Opening a row and saving both
 * end in loadSale, which reads the sale and its party from `seguros_clientes`, fills the shared
 * fields and passes the rest to the subclass through showSale, showParty and showSaleTabs.
 * showSaved, deletionChosen and the confirm dialogs are the steps a screen's own commands build
 * on.
 */
#include "production/salescreen.h"

#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "production/core/pmelist.h"
#include "production/saleshared.h"

// `line_` is kept for stateSearch, which hands it to PmeList::search to narrow the list to one
// line of business.
SaleScreen::SaleScreen(QWidget *parent, const QString &title, const QString &line)
    : RecordScreen(parent, Family::Tabbed, title,
                   ButtonBar::New | ButtonBar::Save | ButtonBar::Change | ButtonBar::Delete | ButtonBar::Report |
                       ButtonBar::Cancel),
      line_(line) {
  setTable(QStringLiteral("seguros"));
  setSelectMessage(kSelect);
  behaviour().setEscapeCloses(true);
}

// ---- building ----

void SaleScreen::addProposalOptions() {
  // The column names given here are the keys that stateSearch maps to PmeList options. A column
  // missing from that map falls back to a default-constructed Option.
  addSearchOption(QStringLiteral("Proposta"), SearchBy::Equals, QStringLiteral("proposta"),
                  QStringLiteral("rbProposta"));
  addSearchOption(QStringLiteral("Contrato"), SearchBy::Equals, QStringLiteral("contrato"),
                  QStringLiteral("rbapolice"));
  addSearchOption(QStringLiteral("Nome"), SearchBy::Contains, QStringLiteral("nome"), QStringLiteral("rbnome"), true);
}

void SaleScreen::addHistory() {
  // The tab reads the sale through a lambda over sale_, so it sees the sale shown when it asks,
  // not the one shown at construction.
  history_ = new HistoryTab(
      pages(), behaviour(), [this] { return sale_; }, this);
  connect(history_, &HistoryTab::closeRequested, this, &QDialog::reject);
}

QHBoxLayout *SaleScreen::buildBar() {
  const SaleShared::SaleBar bar = SaleShared::addSaleBar(this);
  lbcodigo_ = bar.number;
  btconectar_ = bar.connect;
  btcalcular_ = bar.advance;
  connect(btconectar_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btconectar_)) btconectarClick();
  });
  connect(btcalcular_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btcalcular_)) btcalcularClick();
  });
  // This has to come after lbcodigo_ is set, because showNumber writes to it; the bar starts at
  // "000000".
  showNumber();
  return bar.row;
}

void SaleScreen::requireProposal(QWidget *produto, QWidget *seguradora, QWidget *vendedor, QWidget *status) {
  // The field pointers are read now, so every field named here must already be built before this
  // is called.
  for (auto [field, message] : {std::pair<QWidget *, const char *>{ednomeS_, "Nome do Segurado Deve Ser Preenchido"},
                                {produto, "Produto do Segurado Deve Ser Preenchido"},
                                {edproposta_, "Nº da Proposta do Segurado Deve Ser Preenchido"},
                                {meproducao_, "Data da Produção da Proposta Deve Ser Preenchido"},
                                {seguradora, "Seguradora do Segurado Deve Ser Preenchido"},
                                {vendedor, "Vendedor do Segurado Deve Ser Preenchido"},
                                {status, "Status do Segurado Deve Ser Preenchido"}})
    requireFilled(field, QString::fromUtf8(message));
}

void SaleScreen::requireAddress() {
  requireFilled(edenderecoS_, QStringLiteral("Endereço do Segurado Deve Ser Preenchido"));
  requireFilled(edbairroS_, QStringLiteral("Bairro do Segurado Deve Ser Preenchido"));
  requireFilled(edcidadeS_, QStringLiteral("Cidade do Segurado Deve Ser Preenchido"));
  requireFilled(cbestadoS_, QStringLiteral("Estado do Segurado Deve Ser Preenchido"));
}

// ---- showing ----

void SaleScreen::stateSearch(SearchBy by, const QString &column, const QString &text) {
  static const QHash<QString, PmeList::Option> options{{QStringLiteral("proposta"), PmeList::Option::Proposta},
                                                       {QStringLiteral("contrato"), PmeList::Option::Contrato},
                                                       {QStringLiteral("nome"), PmeList::Option::Nome},
                                                       {QStringLiteral("fantasia"), PmeList::Option::Fantasia},
                                                       {QStringLiteral("cnpj"), PmeList::Option::Cnpj},
                                                       {QStringLiteral("status"), PmeList::Option::Status}};
  // A general search ignores the column and empties the search field; any other search maps its
  // column through `options`.
  const PmeList::Option option = by == SearchBy::General ? PmeList::Option::Geral : options.value(column);
  if (by == SearchBy::General) searchField()->clear();
  const PmeList::Statement s = PmeList::search(option, text, line_);
  dataset()->setPagedStatement(s.sql, s.values, PmeList::orderKeys(), PmeList::orderColumns());
}

void SaleScreen::showNumber() { lbcodigo_->setText(QStringLiteral("%1").arg(sale_, 6, 10, QLatin1Char('0'))); }

void SaleScreen::showFields(const QSqlRecord &row) { loadSale(row.value(QStringLiteral("codigo")).toInt()); }

void SaleScreen::loadSale(int codigo) {
  // Quiet stays in force until loadSale returns, so it covers every field filled below.
  ScreenBehaviour::Quiet quiet(behaviour());
  QSqlQuery q;
  // A failed query or an unknown code returns at once, leaving sale_ and every field as they were.
  if (!dm().query(q, QStringLiteral("select * from seguros where codigo = ?"), {codigo}) || !q.next()) return;
  const QSqlRecord s = q.record();
  // sale_ changes before the hooks run, so showSale, showParty and showSaleTabs all see the new
  // sale.
  sale_ = codigo;
  showNumber();
  edproposta_->setText(s.value(QStringLiteral("proposta")).toString());
  edcontrato_->setText(s.value(QStringLiteral("contrato")).toString());
  meproducao_->setStored(s.value(QStringLiteral("producao")));
  meefetivacao_->setStored(s.value(QStringLiteral("efetivacao")));
  showSale(s);

  // The party comes from the sale's `segurado`. When there is no such row, an empty record is
  // passed so that showParty empties its fields instead of keeping the previous sale's.
  QSqlQuery party;
  if (dm().query(party, QStringLiteral("select * from seguros_clientes where codigo = ?"),
                 {s.value(QStringLiteral("segurado"))}) &&
      party.next())
    showParty(party.record());
  else
    showParty(QSqlRecord());
  // The tabs come after the party, because partySale builds the tabs' header from the document and
  // name fields.
  showSaleTabs();
}

void SaleScreen::showAddress(const QSqlRecord &c) {
  const auto text = [&c](const char *column) { return c.value(QLatin1String(column)).toString(); };
  document_->setValue(text("cnpj_cpf"));
  ednomeS_->setText(text("nome"));
  edenderecoS_->setText(text("endereco"));
  edbairroS_->setText(text("bairro"));
  edcidadeS_->setText(text("cidade"));
  cbestadoS_->setEditText(text("estado"));
  mecepS_->setValue(text("cep"));
  edemailS_->setText(text("email"));
  Fields::showTelephone(mefone1S_, text("fone1"));
  Fields::showTelephone(mefone2S_, text("fone2"));
}

void SaleScreen::showStoredParty(const QString &document) {
  // A name already typed is never overwritten by the stored party.
  if (!ednomeS_->text().trimmed().isEmpty()) return;
  QSqlQuery q;
  // When several parties share the document, the one with the lowest codigo is shown.
  if (dm().query(q, QStringLiteral("select * from seguros_clientes where cnpj_cpf = ? order by codigo limit 1"),
                 {document}) &&
      q.next()) {
    ScreenBehaviour::Quiet quiet(behaviour());
    showParty(q.record());
  }
}

PartySale SaleScreen::partySale() const {
  // With no sale, a default PartySale is returned; its codigo of 0 means no sale is shown.
  if (sale_ == 0) return {};
  return {sale_, document_->digits(), ednomeS_->text(), edproposta_->text()};
}

void SaleScreen::clearFields() {
  ScreenBehaviour::Quiet quiet(behaviour());
  RecordScreen::clearFields();
  for (QLineEdit *e : {ednomeS_, edproposta_, edcontrato_, edenderecoS_, edbairroS_, edcidadeS_, edemailS_}) e->clear();
  for (MaskedEdit *m : {document_, mecepS_, mefone1S_, mefone2S_, static_cast<MaskedEdit *>(meproducao_),
                        static_cast<MaskedEdit *>(meefetivacao_)})
    m->setText(QString());
  // Both the chosen state and the text typed into the editable combo are emptied.
  cbestadoS_->setCurrentIndex(-1);
  cbestadoS_->setEditText(QString());
}

void SaleScreen::showNoSale() {
  // Only the number and the tabs change here; the fields are left to clearFields.
  sale_ = 0;
  showNumber();
  showSaleTabs();
}

// ---- field checks ----

bool SaleScreen::meefetivacaoExit() { return SaleShared::coverNotBeforeProduction(meproducao_, meefetivacao_); }

// ---- commands ----

bool SaleScreen::showSaved(bool ok, const QString &error, int codigo, int storedSale) {
  if (!ok) {
    // Here the stored sale is shown, but false is still returned because the entry was not saved.
    if (storedSale != 0) {
      // The operator has that proposal already: the entry is dropped and the stored sale shown.
      Messages::information(error);
      setState(State::Browse);
      loadSale(storedSale);
      return false;
    }
    Messages::error(error);
    return false;
  }
  // A saved sale is read back from the database by its codigo rather than kept as typed.
  loadSale(codigo);
  setState(State::Browse);
  return true;
}

bool SaleScreen::deletionChosen() {
  // Outside Browse the request is refused without a message.
  if (state() != State::Browse) return false;
  if (sale_ == 0) {
    Messages::information(kSelect);
    // Goes back to the first page with the search field focused, so a sale can be picked.
    pages()->setCurrentIndex(0);
    behaviour().focusWithoutExit(searchField());
    return false;
  }
  return true;
}

bool SaleScreen::confirmRegeneration() {
  // No is the default button, so Enter alone declines; confirmAdvance below works the same way.
  return Messages::ask(QStringLiteral("Confirma Operação?"), QStringLiteral("Atualizar Contas a Receber"),
                       Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) == QMessageBox::Yes;
}

bool SaleScreen::confirmAdvance() {
  return Messages::ask(QStringLiteral("Confirma Liberação?"), QStringLiteral("Liberar Comissão"),
                       Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) == QMessageBox::Yes;
}

void SaleScreen::relistShowing(int codigo) {
  SaleShared::relist(this, codigo);
  // The shown sale is reloaded only when it is the one relisted, so its fields pick up what
  // changed.
  if (sale_ == codigo) loadSale(codigo);
}

void SaleScreen::focusNew() { behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::New)); }

void SaleScreen::btconectarClick() { dm().conectarBD(); }
