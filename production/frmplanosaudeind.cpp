/*
 * Builds the individual and adesão sale screen on SaleScreen: search options and grid commands, an
 * insured panel laid out by FormGrid, name combos mapped to codes through Listed entries, a
 * dependents tab, history, a dossier of the sale's documents and a bar with a second reconnect
 * button. Opening the screen fills every Listed and the states before the base opening runs.
 * Showing a sale fills the fields from the sale row and the party record. Gravar, Excluir, the F3
 * and F5 grid commands and Calcular all write through IndSale. combos_ owns the Listed entries,
 * which the destructor deletes.
 */
#include "production/frmplanosaudeind.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/config.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/routines.h"
#include "production/core/pmelist.h"
#include "production/core/pmesale.h"
#include "production/saleshared.h"

namespace {

// A code typed beside its name: digits only.
QLineEdit *codeField(QWidget *parent, const QString &name, const QString &hint) {
  // Up to 9 digits, and the field is made wide enough for nine 9s plus 16 pixels.
  QLineEdit *e = SaleShared::wholeNumber(parent, name, 9);
  e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999999999")) + 16);
  e->setToolTip(hint);
  return e;
}

// The CPF (up to 11 digits) or CNPJ (14) check of a document typed: a text longer than 13 digits is a CNPJ.
bool documentIsValid(const QString &digits) {
  // The digit count picks the check. 11 digits go to the CPF routine and 14 to the CNPJ routine,
  // while 12, 13 or 15 digits, or fewer than 11, are invalid without a call. A ConversionError
  // from either routine also counts as invalid.
  try {
    return digits.size() > 13 ? digits.size() == 14 && Routines::cnpjIsValid(digits)
                              : digits.size() == 11 && Routines::cpfIsValid(digits);
  } catch (const Routines::ConversionError &) {
    return false;
  }
}

}  // namespace

TFrmPlanoSaudeInd::TFrmPlanoSaudeInd(QWidget *parent)
    : SaleScreen(parent, QStringLiteral("Plano de Saúde Individual/Adesão"),
                 QString() /* every line is listed: the commands act on whatever sale is chosen */),
      documentsFolder_(
          AppConfig::load().documentsFolder(QStringLiteral("comprovantes"), QStringLiteral("Comprovantes"))) {
  setObjectName(QStringLiteral("TFrmPlanoSaudeInd"));
  buildSearch();
  buildInsured();
  // The dependents of an individual sale are linked to the sale, each as its own holder.
  dependents_ = new DependentsTab(
      pages(), behaviour(), [this] { return partySale(); },
      [this]() -> std::optional<int> {
        // The lambda reads sale_ each time it is called, so the tab follows whichever sale is
        // loaded: no value while none is, 0 once one is.
        if (sale_ == 0) return std::nullopt;
        return 0;
      },
      this);
  // Closing from the dependents tab closes the whole screen.
  connect(dependents_, &DependentsTab::closeRequested, this, &QDialog::reject);
  addHistory();
  buildBar();
  declareChecks();
  resize(1180, 640);
}

// Each Listed comes from listed(), and the named pointers such as produto_ point into combos_.
// Only this destructor frees them.
TFrmPlanoSaudeInd::~TFrmPlanoSaudeInd() { qDeleteAll(combos_); }

// ---- building ----

void TFrmPlanoSaudeInd::buildSearch() {
  addProposalOptions();
  addSearchOption(QStringLiteral("CNPJ/CPF"), SearchBy::Equals, QStringLiteral("cnpj"), QStringLiteral("rbcnpj"));
  addSearchOption(QStringLiteral("Status"), SearchBy::Equals, QStringLiteral("status"), QStringLiteral("rbstatus"));
  addSearchOption(QStringLiteral("Geral"), SearchBy::General, QString(), QStringLiteral("rbgeral"));
  SaleShared::showList(grid(), QStringLiteral("Vigência"));
  grid()->addCommand(QKeyCombination(Qt::Key_F3), QStringLiteral("Alterar Proposta de Adesão/Individual"),
                     [this] { DBGrid1KeyF3(); });
  grid()->addCommand(QKeyCombination(Qt::Key_F5), QStringLiteral("Atualizar Contas a Receber"),
                     [this] { DBGrid1KeyF5(); });

  // The label and bar on the first page report the F5 regeneration.
  SaleShared::addProgress(pages()->widget(0), &lbprogresso_, &pbprogresso_);
}

TFrmPlanoSaudeInd::Listed *TFrmPlanoSaudeInd::listed(QueryCombo *combo, const QString &list, const QString &one) {
  // Items stay empty until fill() runs the list query.
  auto *l = new Listed{combo, list, one, {}};
  combos_ << l;
  return l;
}

void TFrmPlanoSaudeInd::buildInsured() {
  pages()->setTabText(1, QStringLiteral("Segurado"));
  QWidget *p = fieldsPanel();
  p->setObjectName(QStringLiteral("P_dadosS"));
  FormGrid form(p, 3);
  const auto query = [p](const QString &name, const QString &unknown) { return Fields::query(p, name, unknown); };

  // Created in the order Enter walks them.
  document_ = mecpf_ = form.add(QStringLiteral("CPF/CNPJ"), Fields::masked(p, QStringLiteral("mecpf"), QString()));
  mecpf_->setMaxLength(14);
  // With the 14-character limit above, only bare digits are accepted, so digits() gives the CPF or
  // CNPJ without punctuation.
  mecpf_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,14}")), mecpf_));
  ednomeS_ = form.add(QStringLiteral("Segurado"), Fields::upper(p, QStringLiteral("ednomeS"), 70), 2);
  QueryCombo *cbproduto = form.add(QStringLiteral("Produto"),
                                   query(QStringLiteral("cbproduto"), QStringLiteral("Produto não Cadastrado!")));
  medtnasc_ = form.add(QStringLiteral("Data Nasc."), Fields::date(p, QStringLiteral("medtnasc")));
  edcontrato_ = form.add(QStringLiteral("Contrato"), Fields::upper(p, QStringLiteral("edcontrato"), 15));
  edproposta_ = form.add(QStringLiteral("Proposta"), Fields::upper(p, QStringLiteral("edproposta"), 15));
  meproducao_ = form.add(QStringLiteral("Produção"), Fields::date(p, QStringLiteral("meproducao")));
  edvidas_ = form.add(QStringLiteral("Vidas"), SaleShared::wholeNumber(p, QStringLiteral("edvidas"), 6));
  edvalor_ = form.add(QStringLiteral("P.L."), Fields::amount(p, QStringLiteral("edvalor")));
  edcom1_ = form.add(QStringLiteral("Com. %"), Fields::amount(p, QStringLiteral("edcom1")));
  meefetivacao_ = form.add(QStringLiteral("Vigência"), Fields::date(p, QStringLiteral("meefetivacao")));
  QueryCombo *cbvendedor = form.add(QStringLiteral("Produtor"),
                                    query(QStringLiteral("cbvendedor"), QStringLiteral("Vendedor não Cadastrado!")));
  QueryCombo *cbprodutor = form.add(QStringLiteral("Repasse"),
                                    query(QStringLiteral("cbprodutor"), QStringLiteral("Repasse não Cadastrado!")));
  QueryCombo *cbstatus =
      form.add(QStringLiteral("Status"), query(QStringLiteral("cbstatus"), QStringLiteral("Status não Cadastrado!")));
  QueryCombo *cbsupervisor =
      form.add(QStringLiteral("Supervisor"),
               query(QStringLiteral("cbsupervisor"), QStringLiteral("Supervisor não Cadastrado!")));
  QueryCombo *cbseguradora = form.add(
      QStringLiteral("CIA"), query(QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!")));
  QueryCombo *cbadministradora =
      form.add(QStringLiteral("Adma."),
               query(QStringLiteral("cbadministradora"), QStringLiteral("Administradora não Cadastrada!")));
  edenderecoS_ = form.add(QStringLiteral("Endereço"), Fields::upper(p, QStringLiteral("edenderecoS"), 70), 2);
  edbairroS_ = form.add(QStringLiteral("Bairro"), Fields::upper(p, QStringLiteral("edbairroS"), 30));
  edcidadeS_ = form.add(QStringLiteral("Cidade"), Fields::upper(p, QStringLiteral("edcidadeS"), 40));
  cbestadoS_ = form.add(QStringLiteral("Estado"), Fields::combo(p, QStringLiteral("cbestadoS"), {}, true));
  // A state is two letters, matching the uf values loaded in openScreen.
  cbestadoS_->lineEdit()->setMaxLength(2);
  mecepS_ =
      form.add(QStringLiteral("CEP"), Fields::masked(p, QStringLiteral("mecepS"), QStringLiteral("99.999.999;0;_")));
  edemailS_ = form.add(QStringLiteral("E-mail"), Fields::lower(p, QStringLiteral("edemailS"), 40));
  mefone1S_ = form.add(QStringLiteral("Telefones"), Fields::telephone(p, QStringLiteral("mefone1S")));
  mefone2S_ = form.add(QString(), Fields::telephone(p, QStringLiteral("mefone2S")));
  edmae_ = form.add(QStringLiteral("Mãe"), Fields::upper(p, QStringLiteral("edmae"), 50), 2);
  // A code with its name beside it, F10 opening its registry.
  const auto coded = [&](const QString &caption, const QString &name, const QString &hint, QLineEdit **field,
                         QLabel **shown) {
    auto *box = new QWidget(p);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    *field = codeField(box, name, hint);
    *shown = new QLabel(box);
    (*shown)->setObjectName(QStringLiteral("lb") + name.mid(2));
    row->addWidget(*field);
    row->addWidget(*shown, 1);
    // Focusing the composite row lands in its code field.
    box->setFocusProxy(*field);
    form.add(caption, box, 1);
  };
  coded(QStringLiteral("Profissão"), QStringLiteral("edprofissao"), QStringLiteral("F10: Profissões"), &edprofissao_,
        &lbprofissao_);
  coded(QStringLiteral("Entidade"), QStringLiteral("edentidade"), QStringLiteral("F10: Entidades"), &edentidade_,
        &lbentidade_);
  form.finish();

  // The sale's columns: their widths limit what is typed.
  for (auto [field, column] : {std::pair<QWidget *, const char *>{edproposta_, "proposta"},
                               {edcontrato_, "contrato"},
                               {meproducao_, "producao"},
                               {meefetivacao_, "efetivacao"},
                               {edvalor_, "vlrcomissionado"}})
    bind(field, QString::fromLatin1(column)).notWritten().shown = false;
  // Both inserting and changing start at the CPF, whose exit loads a stored party.
  setFirstField(Mode::Insert, mecpf_);
  setFirstField(Mode::Change, mecpf_);

  // Each list query returns only active or matching rows, ordered by name then code. The second
  // query fetches one row by code without that filter, and show() uses it for stored codes the
  // list leaves out.
  produto_ =
      listed(cbproduto, QStringLiteral("select codigo, nome from produtos where ativo = 'S' order by nome, codigo"),
             QStringLiteral("select codigo, nome from produtos where codigo = ?"));
  vendedor_ = listed(cbvendedor,
                     QStringLiteral("select codigo, apelido from fornecedores where funcao = 'VENDEDOR' "
                                    "order by apelido, codigo"),
                     QStringLiteral("select codigo, apelido from fornecedores where codigo = ?"));
  produtor_ =
      listed(cbprodutor,
             QStringLiteral("select codigo, fantasia from fornecedores where tipo = 'J' order by fantasia, codigo"),
             QStringLiteral("select codigo, fantasia from fornecedores where codigo = ?"));
  status_ =
      listed(cbstatus, QStringLiteral("select codigo, nome from statusprop where ativo = 'S' order by nome, codigo"),
             QStringLiteral("select codigo, nome from statusprop where codigo = ?"));
  supervisor_ = listed(cbsupervisor,
                       QStringLiteral("select codigo, apelido from fornecedores where funcao = 'SUPERVISOR' "
                                      "or funcao = 'ADM' order by apelido, codigo"),
                       QStringLiteral("select codigo, apelido from fornecedores where codigo = ?"));
  seguradora_ = listed(cbseguradora, QStringLiteral("select codigo, fantasia from clientes order by fantasia, codigo"),
                       QStringLiteral("select codigo, fantasia from clientes where codigo = ?"));
  administradora_ =
      listed(cbadministradora, QStringLiteral("select codigo, nome from adma where ativo = 'S' order by nome, codigo"),
             QStringLiteral("select codigo, nome from adma where codigo = ?"));

  // The sale's documents, beside its fields.
  auto *dossier = new QGroupBox(QStringLiteral("Dossiê"), p->parentWidget());
  dossier->setObjectName(QStringLiteral("gbdossie"));
  auto *dossierLayout = new QVBoxLayout(dossier);
  lbdossie_ = new QListWidget(dossier);
  lbdossie_->setObjectName(QStringLiteral("lbdossie"));
  lbdossie_->setToolTip(QStringLiteral("Dê um duplo clique para abrir o documento"));
  lbdossie_->setMaximumHeight(90);
  dossierLayout->addWidget(lbdossie_);
  qobject_cast<QVBoxLayout *>(p->parentWidget()->layout())->insertWidget(1, dossier);
  connect(lbdossie_, &QListWidget::itemDoubleClicked, this, [this] { lbdossieDblClick(); });

  ScreenBehaviour &b = behaviour();
  // An exit check that returns false keeps the focus in its field.
  b.onExit(mecpf_, [this] { return mecpfExit(); });
  b.onExit(edproposta_, [this] { return edpropostaExit(); });
  b.onExit(meefetivacao_, [this] { return meefetivacaoExit(); });
  b.onExit(edprofissao_, [this] { return edprofissaoExit(); });
  b.onExit(edentidade_, [this] { return edentidadeExit(); });
  // F10 in these fields opens the registry named here and returns its "codigo".
  b.addLookup(edprofissao_, QStringLiteral("TFrmProfissoes"), QStringLiteral("codigo"));
  b.addLookup(edentidade_, QStringLiteral("TFrmEntidades"), QStringLiteral("codigo"));
  b.onEnter(edcidadeS_, [this] { SaleShared::proposeCity(edcidadeS_, cbestadoS_); });
  b.onExit(edcidadeS_, [this] { return SaleShared::normaliseCity(edcidadeS_); });
}

void TFrmPlanoSaudeInd::buildBar() {
  // The base bar's row receives the extra button at index 2.
  QHBoxLayout *row = SaleScreen::buildBar();
  // A second way to reconnect, without caption.
  btconectar2_ = Fields::button(this, QString(), QStringLiteral("btconectar2"));
  btconectar2_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  btconectar2_->setToolTip(QStringLiteral("Conectar ao Servidor de Banco de Dados"));
  row->insertWidget(2, btconectar2_);
  connect(btconectar2_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btconectar2_)) btconectarClick();
  });
}

void TFrmPlanoSaudeInd::declareChecks() {
  // runChecks applies these when saving.
  requireFilled(mecpf_, QStringLiteral("CPF do Segurado Deve Ser Preenchido"));
  requireProposal(produto_->combo, seguradora_->combo, vendedor_->combo, status_->combo);
  requireFilled(edvalor_, QStringLiteral("Valor Deve Ser Preenchido"));
  requireFilled(edvidas_, QStringLiteral("Nº de Vidas Deve Ser Preenchido"));
  requireAddress();
}

// ---- names and codes ----

void TFrmPlanoSaudeInd::fill(Listed &l) {
  // A failed query leaves the list empty rather than keeping the previous items.
  l.items.clear();
  QSqlQuery q;
  if (dm().query(q, l.list))
    while (q.next()) l.items.append({q.value(0), q.value(1).toString()});
  l.combo->setItems(l.items);
  // No name is chosen after refilling, so the codes of the previous sale do not carry over.
  l.combo->clearText();
}

void TFrmPlanoSaudeInd::show(Listed &l, const QVariant &code) {
  l.combo->setCode(code);
  // Null or 0 means no code. A code that the combo accepted is already shown. Take stored code 7
  // missing from the active list: code() differs from 7, so the single-row query adds it and the
  // combo is set again. Added items stay until the next fill().
  if (code.isNull() || code.toInt() == 0 || l.combo->code().toInt() == code.toInt()) return;
  // A stored code no longer offered (an inactive product, a seller who changed function) is shown
  // all the same, so that saving the sale again keeps it.
  QSqlQuery q;
  // With no row for that code, the combo is left without it.
  if (!dm().query(q, l.one, {code}) || !q.next()) return;
  l.items.append({q.value(0), q.value(1).toString()});
  l.combo->setItems(l.items);
  l.combo->setCode(code);
}

// No chosen code gives 0, since an invalid variant converts to 0.
int TFrmPlanoSaudeInd::codeOf(const Listed &l) const { return l.combo->code().toInt(); }

// ---- showing ----

void TFrmPlanoSaudeInd::openScreen() {
  // Every list and the state list are loaded before the base class opening, so the combos hold
  // their items before it runs.
  for (Listed *l : combos_) fill(*l);
  cbestadoS_->clear();
  QSqlQuery q;
  if (dm().query(q, QStringLiteral("select uf from estados order by uf")))
    while (q.next()) cbestadoS_->addItem(q.value(0).toString());
  cbestadoS_->setCurrentIndex(-1);
  RecordScreen::openScreen();
}

void TFrmPlanoSaudeInd::showParty(const QSqlRecord &c) {
  showAddress(c);
  medtnasc_->setStored(c.value(QStringLiteral("dtnasc")));
  edmae_->setText(c.value(QStringLiteral("mae")).toString());
  // Stored 0, a negative or a null value leaves the field empty, so no name is looked up. Stored
  // 12 gives "12".
  const auto code = [&c](const char *column) {
    const int value = c.value(QLatin1String(column)).toInt();
    return value > 0 ? QString::number(value) : QString();
  };
  edprofissao_->setText(code("profissao"));
  edentidade_->setText(code("entidade"));
  // With an empty message, an unknown code shows no message; only the name label is filled.
  showCodeName(edprofissao_, lbprofissao_, QStringLiteral("profissoes"), {});
  showCodeName(edentidade_, lbentidade_, QStringLiteral("entidades"), {});
}

void TFrmPlanoSaudeInd::showSale(const QSqlRecord &s) {
  const auto value = [&s](const char *column) { return s.value(QLatin1String(column)); };
  show(*produto_, value("produto"));
  // A null count shows "0".
  edvidas_->setText(QString::number(value("vidas").toInt()));
  SaleShared::showAmount(edvalor_, value("vlrcomissionado"));
  // A null percentage leaves the field empty instead of showing zero.
  if (value("com1").isNull())
    edcom1_->clear();
  else
    edcom1_->setValue(Money::fromStored(value("com1")));
  show(*seguradora_, value("seguradora"));
  show(*vendedor_, value("vendedor"));
  show(*produtor_, value("produtor"));
  // The supervisor's code is stored in adm_super.
  show(*supervisor_, value("adm_super"));
  show(*status_, value("status_prop"));
  show(*administradora_, value("administradora"));
}

void TFrmPlanoSaudeInd::showSaleTabs() {
  dependents_->showHolder();
  history_->reopen();
  showDossier();
}

void TFrmPlanoSaudeInd::showDossier() {
  lbdossie_->clear();
  // The dossier lists the documents that IndSale::dossier finds for the loaded sale under
  // documentsFolder_.
  lbdossie_->addItems(IndSale::dossier(documentsFolder_, sale_));
}

void TFrmPlanoSaudeInd::clearFields() {
  ScreenBehaviour::Quiet quiet(behaviour());
  SaleScreen::clearFields();
  // The amount fields are cast so that all six share one list of QLineEdit pointers.
  for (QLineEdit *e : {edvidas_, edmae_, edprofissao_, edentidade_, static_cast<QLineEdit *>(edvalor_),
                       static_cast<QLineEdit *>(edcom1_)})
    e->clear();
  medtnasc_->setText(QString());
  for (Listed *l : combos_) l->combo->clearText();
  lbprofissao_->clear();
  lbentidade_->clear();
  showNoSale();
}

// ---- field checks ----

bool TFrmPlanoSaudeInd::mecpfExit() {
  // Documents are checked only while editing, and an empty one is left to the required-field check
  // on saving.
  if (state() != State::Edit) return true;
  const QString document = mecpf_->digits();
  if (document.isEmpty()) return true;
  // A failed check asks whether to go on, with the title picked by length: 14 digits give "CNPJ
  // inválido". Yes leaves the field without loading a party; No keeps the focus.
  if (!documentIsValid(document)) {
    const QString title = document.size() > 13 ? QStringLiteral("CNPJ inválido") : QStringLiteral("C.P.F. inválido");
    return Messages::ask(QStringLiteral("Deseja Prosseguir?"), title,
                         Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) == QMessageBox::Yes;
  }
  showStoredParty(document);
  return true;
}

bool TFrmPlanoSaudeInd::edpropostaExit() {
  // Leaving the proposal refreshes the dependents' holder whenever a sale is loaded, in any state.
  if (sale_ != 0) dependents_->showHolder();
  // The duplicate check runs only while inserting.
  if (state() != State::Edit || mode() != Mode::Insert) return true;
  const QString proposta = edproposta_->text().trimmed();
  const int seguradora = codeOf(*seguradora_);
  // It needs both a proposal and an operator, so an operator chosen after the proposal is not
  // checked here.
  if (proposta.isEmpty() || seguradora == 0) return true;
  QString error;
  const int stored = PmeSale::storedSale(proposta, seguradora, &error);
  if (!error.isEmpty()) {
    Messages::error(error);
    return false;
  }
  if (stored == 0) return true;
  // The operator has that proposal already: the new entry is dropped and the stored sale shown.
  Messages::information(QStringLiteral("Proposta já Cadastrada!"));
  // Queued, so the switch to browsing runs after this exit check returns; the false return
  // meanwhile keeps the focus in the field.
  QMetaObject::invokeMethod(
      this,
      [this, stored] {
        setState(State::Browse);
        loadSale(stored);
      },
      Qt::QueuedConnection);
  return false;
}

// Returns true for an empty or found code. A code not found returns false after its message, or
// true with no message when the message is empty, which is how showParty fills names quietly. Code
// "5" with no profession row shows "Profissão não Localizada" and keeps the focus.
bool TFrmPlanoSaudeInd::showCodeName(QLineEdit *field, QLabel *name, const QString &table, const QString &unknown) {
  name->clear();
  const QString code = field->text().trimmed();
  if (code.isEmpty()) return true;
  QSqlQuery q;
  if (dm().query(q, QStringLiteral("select nome from %1 where codigo = ?").arg(table), {code.toInt()}) && q.next()) {
    name->setText(q.value(0).toString());
    return true;
  }
  if (!unknown.isEmpty()) Messages::information(unknown);
  return unknown.isEmpty();
}

bool TFrmPlanoSaudeInd::edprofissaoExit() {
  return showCodeName(edprofissao_, lbprofissao_, QStringLiteral("profissoes"),
                      QStringLiteral("Profissão não Localizada"));
}

bool TFrmPlanoSaudeInd::edentidadeExit() {
  return showCodeName(edentidade_, lbentidade_, QStringLiteral("entidades"), QStringLiteral("Entidade não Localizada"));
}

// ---- commands ----

IndSale::Insured TFrmPlanoSaudeInd::typedInsured() const {
  // Empty profession or entity fields give code 0.
  IndSale::Insured i;
  typeAddress(i);
  i.cpf = mecpf_->digits();
  i.dtnasc = medtnasc_->date();
  i.mae = edmae_->text();
  i.profissao = edprofissao_->text().toInt();
  i.entidade = edentidade_->text().toInt();
  return i;
}

IndSale::Proposal TFrmPlanoSaudeInd::typedProposal() const {
  IndSale::Proposal p;
  typeProposal(p);
  p.produto = codeOf(*produto_);
  p.seguradora = codeOf(*seguradora_);
  p.vendedor = codeOf(*vendedor_);
  p.produtor = codeOf(*produtor_);
  p.admSuper = codeOf(*supervisor_);
  p.statusProp = codeOf(*status_);
  // The status name travels with its code.
  p.statusNome = status_->combo->currentText();
  p.vidas = edvidas_->text().toInt();
  p.vlrcomissionado = SaleShared::amountOf(edvalor_);
  p.com1 = SaleShared::amountOf(edcom1_).toDouble();
  p.administradora = codeOf(*administradora_);
  return p;
}

void TFrmPlanoSaudeInd::btgravarClick() {
  if (state() != State::Edit || !runChecks()) return;
  // A name typed that names nothing is refused here too, never saved as no code.
  for (Listed *l : combos_) {
    if (!l->combo->isKnown()) {
      Messages::information(l->combo->unknownMessage());
      focusField(l->combo);
      return;
    }
  }
  // These exits run again because a code may have been typed without leaving the field.
  for (QLineEdit *coded : {edprofissao_, edentidade_})
    if (!behaviour().runExit(coded)) {
      focusField(coded);
      return;
    }
  const IndSale::Insured insured = typedInsured();
  const IndSale::Proposal proposal = typedProposal();
  IndSale::Saved saved;
  QString error;
  // Mode decides between creating and changing the sale.
  const bool ok = mode() == Mode::Insert ? IndSale::saveNew(insured, proposal, &saved, &error)
                                         : IndSale::saveChange(insured, proposal, &saved, &error);
  // The focus moves on only when showSaved reports the save as shown.
  if (showSaved(ok, error, saved.codigo, saved.storedSale)) focusNew();
}

void TFrmPlanoSaudeInd::btexcluirClick() {
  if (!deletionChosen()) return;
  // Only Yes deletes; No and Cancel both stop.
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                    QMessageBox::No) != QMessageBox::Yes)
    return;
  QString error;
  const int codigo = sale_;
  // The name and CPF on screen go to the removal together with the sale's code.
  if (!IndSale::remove(codigo, ednomeS_->text(), mecpf_->digits(), &error)) {
    Messages::error(error);
    return;
  }
  clearFields();
  SaleShared::relist(this, 0);
  focusNew();
}

void TFrmPlanoSaudeInd::DBGrid1KeyF3() {
  const QSqlRecord row = dataset()->record();
  if (row.isEmpty()) return;
  // Cancelling the prompt gives no value and stops. Otherwise the typed text, which starts from
  // the default shown, goes to changeLine for the row under the cursor.
  const auto typed = Messages::prompt(QStringLiteral("Confirma Alteração?"),
                                      QStringLiteral("Alterar Proposta de Adesão/Individual"), QStringLiteral("02"));
  if (!typed) return;
  const int codigo = row.value(QStringLiteral("codigo")).toInt();
  QString error;
  if (!IndSale::changeLine(codigo, *typed, &error)) {
    Messages::error(error);
    return;
  }
  // The grid is listed again with the changed sale still chosen.
  relistShowing(codigo);
}

void TFrmPlanoSaudeInd::DBGrid1KeyF5() {
  if (!confirmRegeneration()) return;
  // The individual-plan schedule belongs to the Individual and Adesão sales; the company sales have
  // their own on the PME screen.
  QList<int> sales;
  QString error;
  // Only the sales IndSale returns are regenerated; a failed read shows its error and regenerates
  // nothing.
  if (!IndSale::individualSales(&sales, &error)) {
    Messages::error(error);
    return;
  }
  SaleShared::regenerate(sales, lbprogresso_, pbprogresso_);
}

void TFrmPlanoSaudeInd::btcalcularClick() {
  // Without an insured name there is no sale on screen, so nothing is asked.
  if (ednomeS_->text().trimmed().isEmpty()) return;
  if (!confirmAdvance()) return;
  // The advance is of a stored sale: one being typed has no number yet.
  if (sale_ == 0 || state() != State::Browse) {
    Messages::information(kSelect);
    return;
  }
  bool posted = false;
  QString error;
  if (!IndSale::advanceCommission(sale_, &posted, &error)) Messages::error(error);
}

void TFrmPlanoSaudeInd::lbdossieDblClick() {
  QListWidgetItem *item = lbdossie_->currentItem();
  if (!item) return;
  // The chosen name is joined to documentsFolder_, and the desktop opens the file with its default
  // application.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(documentsFolder_).filePath(item->text())));
}
