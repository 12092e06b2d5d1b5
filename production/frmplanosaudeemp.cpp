/*
 * The sale screen for company health plans: the search list of proposals, the company
 * ("Estipulante") and proposal fields, plus tabs for holders, dependents and history. Each
 * insurer, product, seller, transfer, supervisor, status and administrator combo is a NamedCombo.
 * Its list query fills the combo, its code query turns the typed name into a stored code, and its
 * name query turns a stored code back into a name. When a sale is shown, showParty and showSale
 * fill the fields. Saving gathers typedCompany and typedProposal and hands them to PmeSale. F3, F5
 * and F12 on the list cancel a proposal, regenerate receivables and copy proposal numbers.
 */
#include "production/frmplanosaudeemp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/record/dataset.h"
#include "app/record/display.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/progress.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/routines.h"
#include "production/core/pmelist.h"
#include "production/core/proposallist.h"
#include "production/saleshared.h"

namespace {

// Fourteen digit places grouped 2.3.3/4-2; mecgcExit checks the digits against that count.
const QString kCnpjMask = QStringLiteral("99.999.999/9999-99;0;_");

// Only the caption and object name are set here; group() later reparents the button into its box.
QRadioButton *radio(QWidget *parent, const QString &caption, const QString &name) {
  auto *r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  return r;
}

// A group of radio buttons side by side, the first one checked.
QGroupBox *group(QWidget *parent, const QString &caption, const QList<QRadioButton *> &buttons) {
  auto *box = new QGroupBox(caption, parent);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(6, 2, 6, 2);
  for (QRadioButton *b : buttons) {
    b->setParent(box);
    row->addWidget(b);
  }
  // first() needs a non-empty list; every call in this file passes two or three buttons.
  buttons.first()->setChecked(true);
  return box;
}

}  // namespace

// holders_ must exist before the connections below tie its signals to dependents_ and to the
// screen. The dependents tab asks holders_ for the current holder each time it needs one.
TFrmPlanoSaudeEmp::TFrmPlanoSaudeEmp(QWidget *parent)
    : SaleScreen(parent, QStringLiteral("Plano de Saúde Empresarial"), QStringLiteral("01")) {
  setObjectName(QStringLiteral("TFrmPlanoSaudeEmp"));
  buildSearch();
  buildCompany();
  holders_ = new HoldersTab(
      pages(), behaviour(), [this] { return partySale(); }, this);
  dependents_ = new DependentsTab(
      pages(), behaviour(), [this] { return partySale(); }, [this] { return holders_->holder(); }, this);
  connect(holders_, &HoldersTab::holderChanged, dependents_, &DependentsTab::showHolder);
  connect(holders_, &HoldersTab::dependentsWanted, this, [this] { pages()->setCurrentWidget(dependents_->page()); });
  connect(holders_, &HoldersTab::closeRequested, this, &QDialog::reject);
  connect(dependents_, &DependentsTab::closeRequested, this, &QDialog::reject);
  addHistory();
  buildBar();
  declareChecks();
  // Under the "pme" right, grade "5" may create, change, delete and report on the list, while
  // grade "1" may only report.
  setBrowseGrade(Rights::Grade(QStringLiteral("pme"), {{QStringLiteral("5"), ButtonBar::New | ButtonBar::Change |
                                                                                 ButtonBar::Delete | ButtonBar::Report},
                                                       {QStringLiteral("1"), ButtonBar::Buttons(ButtonBar::Report)}}));
  resize(1180, 640);
}

// Only the NamedCombo records allocated by named() are deleted here; the combos themselves belong
// to the panel.
TFrmPlanoSaudeEmp::~TFrmPlanoSaudeEmp() { qDeleteAll(combos_); }

// ---- building ----

void TFrmPlanoSaudeEmp::buildSearch() {
  // The proposal options come first, then Fantasia (matched anywhere), CNPJ (matched exactly) and
  // Geral (no column).
  addProposalOptions();
  addSearchOption(QStringLiteral("Fantasia"), SearchBy::Contains, QStringLiteral("fantasia"),
                  QStringLiteral("rbfantasia"));
  addSearchOption(QStringLiteral("CNPJ"), SearchBy::Equals, QStringLiteral("cnpj"), QStringLiteral("rbcnpj"));
  addSearchOption(QStringLiteral("Geral"), SearchBy::General, QString(), QStringLiteral("rbgeral"));
  SaleShared::showList(grid(), QStringLiteral("Efetivação"));
  // A double click on an empty list empties the sale's tabs.
  grid()->viewport()->installEventFilter(this);

  // Each key runs its command on the list's current row or on the whole list.
  grid()->addCommand(QKeyCombination(Qt::Key_F3), QStringLiteral("Cancelar a Proposta"), [this] { DBGrid1KeyF3(); });
  grid()->addCommand(QKeyCombination(Qt::Key_F5), QStringLiteral("Atualizar Contas a Receber"),
                     [this] { DBGrid1KeyF5(); });
  grid()->addCommand(QKeyCombination(Qt::Key_F12), QStringLiteral("Atualizar Apólice na Conta do Produtor"),
                     [this] { DBGrid1KeyF12(); });

  // Page 0 is the search page, and its layout is expected to be a QVBoxLayout.
  QWidget *search = pages()->widget(0);
  auto *layout = qobject_cast<QVBoxLayout *>(search->layout());
  SaleShared::addProgress(search, &lbprogresso_, &pbprogresso_);
  for (const QString &hint : {QStringLiteral("Pressione: F3 para Cancelar a Proposta"),
                              QStringLiteral("Pressione: F12 - Atualizar Apólice na Conta do Produtor")}) {
    auto *l = new QLabel(hint, search);
    l->setStyleSheet(QStringLiteral("color: red"));
    // Inserting at count() - 1 places each hint just before the layout's last item, and the two
    // hints keep their order.
    layout->insertWidget(layout->count() - 1, l);
  }
}

// Every NamedCombo is kept in combos_, and leaving its combo is refused while the text names
// nothing known.
TFrmPlanoSaudeEmp::NamedCombo *TFrmPlanoSaudeEmp::named(QComboBox *combo, const QString &list, const QString &code,
                                                        const QString &name, const QString &unknown) {
  auto *c = new NamedCombo{combo, list, code, name, unknown};
  combos_ << c;
  behaviour().onExit(combo, [this, c] { return knownName(*c); });
  return c;
}

void TFrmPlanoSaudeEmp::buildCompany() {
  // Tab 1, the fields panel, is titled "Estipulante".
  pages()->setTabText(1, QStringLiteral("Estipulante"));
  QWidget *p = fieldsPanel();
  p->setObjectName(QStringLiteral("P_dadosS"));
  FormGrid form(p, 3);
  // Each named combo is editable, and its width caps how many characters can be typed into it.
  const auto combo = [p](const QString &name, int width) {
    QComboBox *c = Fields::combo(p, name, {}, true);
    c->lineEdit()->setMaxLength(width);
    return c;
  };

  // Created in the order Enter walks them.
  document_ = mecgc_ = form.add(QStringLiteral("CNPJ"), Fields::masked(p, QStringLiteral("mecgc"), kCnpjMask));
  ednomeS_ = form.add(QStringLiteral("Nome"), Fields::upper(p, QStringLiteral("ednomeS"), 70), 2);
  edfantasia_ = form.add(QStringLiteral("Fantasia"), Fields::upper(p, QStringLiteral("edfantasia"), 40));
  cbseguradora_ = form.add(QStringLiteral("CIA"), combo(QStringLiteral("cbseguradora"), 50));
  cbproduto_ = form.add(QStringLiteral("Produto"), combo(QStringLiteral("cbproduto"), 40));
  cbvendedor_ = form.add(QStringLiteral("Produtor"), combo(QStringLiteral("cbvendedor"), 30));
  cbprodutor_ = form.add(QStringLiteral("Repasse"), combo(QStringLiteral("cbprodutor"), 50));
  cbsupervisor_ = form.add(QStringLiteral("Supervisor"), combo(QStringLiteral("cbsupervisor"), 30));
  cbstatus_ = form.add(QStringLiteral("Status"), combo(QStringLiteral("cbstatus"), 40));
  edproposta_ = form.add(QStringLiteral("Proposta"), Fields::upper(p, QStringLiteral("edproposta"), 15));
  edcontrato_ = form.add(QStringLiteral("Contrato Saúde"), Fields::upper(p, QStringLiteral("edcontrato"), 15));
  edcontratoii_ = form.add(QStringLiteral("Contrato Dental"), Fields::upper(p, QStringLiteral("edcontratoii"), 15));
  meproducao_ = form.add(QStringLiteral("Produção"), Fields::date(p, QStringLiteral("meproducao")));
  meefetivacao_ = form.add(QStringLiteral("Vigência"), Fields::date(p, QStringLiteral("meefetivacao")));
  form.newRow();
  rb1titular_ = radio(p, QStringLiteral("1 Titular"), QStringLiteral("rb1titular"));
  rbmais1titular_ = radio(p, QStringLiteral("Mais de 1 Titular"), QStringLiteral("rbmais1titular"));
  form.addWide(group(p, QStringLiteral("Nº de Titulares"), {rb1titular_, rbmais1titular_}));
  rb3a29_ = radio(p, QStringLiteral("2 a 29"), QStringLiteral("rb3a29"));
  rb30a99_ = radio(p, QStringLiteral("30 a 99"), QStringLiteral("rb30a99"));
  rb100a199_ = radio(p, QStringLiteral("100 a 199"), QStringLiteral("rb100a199"));
  form.addWide(group(p, QStringLiteral("Tipo de PME/SPG"), {rb3a29_, rb30a99_, rb100a199_}));
  ed18_ = form.add(QStringLiteral("Vidas Saúde"), SaleShared::wholeNumber(p, QStringLiteral("ed18"), 6));
  ed23_ = form.add(QStringLiteral("Vidas Dental"), SaleShared::wholeNumber(p, QStringLiteral("ed23"), 6));
  cbacomodacao_ =
      form.add(QStringLiteral("Acomodação"),
               Fields::combo(p, QStringLiteral("cbacomodacao"),
                             {QStringLiteral("ENFERMARIA"), QStringLiteral("APARTAMENTO"), QStringLiteral("MIXTO")}));
  edreembolso_ = form.add(QStringLiteral("Reembolso"), SaleShared::wholeNumber(p, QStringLiteral("edreembolso"), 2));
  rbopcional_ = radio(p, QStringLiteral("Opcional"), QStringLiteral("rbopcional"));
  rbcompulsorio_ = radio(p, QStringLiteral("Compulsório"), QStringLiteral("rbcompulsorio"));
  form.addWide(group(p, QStringLiteral("Tipo de Adesão"), {rbopcional_, rbcompulsorio_}));
  cbadministradora_ = form.add(QStringLiteral("Administradora"), combo(QStringLiteral("cbadministradora"), 40));
  edvlrcomissionado_ = form.add(QStringLiteral("Vlr Comis."), Fields::amount(p, QStringLiteral("edvlrcomissionado")));
  mevencto1a_ = form.add(QStringLiteral("Vencto 1ª"), Fields::date(p, QStringLiteral("mevencto1a")));
  edvlr1a_ = form.add(QStringLiteral("Vlr 1ª Parc."), Fields::amount(p, QStringLiteral("edvlr1a")));
  mepgto1a_ = form.add(QStringLiteral("Pagto 1ª"), Fields::date(p, QStringLiteral("mepgto1a")));
  edvlrparcelas_ = form.add(QStringLiteral("Vlr Parcelas"), Fields::amount(p, QStringLiteral("edvlrparcelas")));
  edenderecoS_ = form.add(QStringLiteral("Endereço"), Fields::upper(p, QStringLiteral("edenderecoS"), 70), 2);
  edbairroS_ = form.add(QStringLiteral("Bairro"), Fields::upper(p, QStringLiteral("edbairroS"), 30));
  edcidadeS_ = form.add(QStringLiteral("Cidade"), Fields::upper(p, QStringLiteral("edcidadeS"), 40));
  cbestadoS_ = form.add(QStringLiteral("Estado"), combo(QStringLiteral("cbestadoS"), 2));
  // Estado offers three states but stays editable, so another two-letter code can be typed; it
  // starts with nothing selected.
  cbestadoS_->addItems({QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")});
  cbestadoS_->setCurrentIndex(-1);
  mecepS_ =
      form.add(QStringLiteral("CEP"), Fields::masked(p, QStringLiteral("mecepS"), QStringLiteral("99.999.999;0;_")));
  {
    auto *phones = new QWidget(p);
    auto *row = new QHBoxLayout(phones);
    row->setContentsMargins(0, 0, 0, 0);
    mefone1S_ = Fields::telephone(phones, QStringLiteral("mefone1S"));
    mefone2S_ = Fields::telephone(phones, QStringLiteral("mefone2S"));
    mefone3S_ = Fields::telephone(phones, QStringLiteral("mefone3S"));
    row->addWidget(mefone1S_);
    row->addWidget(mefone2S_);
    row->addWidget(mefone3S_);
    form.add(QStringLiteral("Telefones"), phones, 2);
  }
  EdContatoS_ = form.add(QStringLiteral("Contato"), Fields::upper(p, QStringLiteral("EdContatoS"), 30));
  edemailS_ = form.add(QStringLiteral("E-mail"), Fields::lower(p, QStringLiteral("edemailS"), 40));
  edhomeS_ = form.add(QStringLiteral("Home Page"), Fields::lower(p, QStringLiteral("edhomeS"), 40));
  chpagarvital_ = new QCheckBox(QStringLiteral("Pagar Vitalicio"), p);
  chpagarvital_->setObjectName(QStringLiteral("chpagarvital"));
  form.addWide(chpagarvital_);
  // The loop below binds these fields to the sale's columns, so their widths limit the typing.
  // notWritten and shown = false leave their writing and showing to typedProposal and showSale.
  form.finish();

  // The sale's columns: their widths limit what is typed.
  for (auto [field, column] : {std::pair<QWidget *, const char *>{edproposta_, "proposta"},
                               {edcontrato_, "contrato"},
                               {edcontratoii_, "contratoii"},
                               {meproducao_, "producao"},
                               {meefetivacao_, "efetivacao"},
                               {mevencto1a_, "vencto1a"},
                               {mepgto1a_, "pgto1a"},
                               {edvlrcomissionado_, "vlrcomissionado"},
                               {edvlr1a_, "valor1a"},
                               {edvlrparcelas_, "vlrparcelas"}})
    bind(field, QString::fromLatin1(column)).notWritten().shown = false;
  // Both new and changed sales start at the CNPJ.
  setFirstField(Mode::Insert, mecgc_);
  setFirstField(Mode::Change, mecgc_);

  // The list queries of product, status and administrator offer only active rows, while their code
  // and name queries read every row. An inactive entry stored on a sale is still shown and still
  // resolves to its code. When several rows share a name, "order by codigo limit 1" takes the
  // lowest code.
  seguradora_ = named(cbseguradora_, QStringLiteral("select fantasia from clientes order by fantasia"),
                      QStringLiteral("select codigo from clientes where fantasia = ? order by codigo limit 1"),
                      QStringLiteral("select fantasia from clientes where codigo = ?"),
                      QStringLiteral("Seguradora não Cadastrada!"));
  produto_ =
      named(cbproduto_, QStringLiteral("select nome from produtos where ativo = 'S' order by nome"),
            QStringLiteral("select codigo from produtos where nome = ? order by codigo limit 1"),
            QStringLiteral("select nome from produtos where codigo = ?"), QStringLiteral("Produto não Cadastrado!"));
  vendedor_ = named(
      cbvendedor_, QStringLiteral("select apelido from fornecedores where funcao = 'VENDEDOR' order by apelido"),
      QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
      QStringLiteral("select apelido from fornecedores where codigo = ?"), QStringLiteral("Vendedor não Cadastrado!"));
  produtor_ = named(cbprodutor_, QStringLiteral("select fantasia from fornecedores where tipo = 'J' order by fantasia"),
                    QStringLiteral("select codigo from fornecedores where fantasia = ? order by codigo limit 1"),
                    QStringLiteral("select fantasia from fornecedores where codigo = ?"),
                    QStringLiteral("Repasse não Cadastrado!"));
  supervisor_ = named(cbsupervisor_,
                      QStringLiteral("select apelido from fornecedores where funcao = 'SUPERVISOR' or funcao = 'ADM' "
                                     "order by apelido"),
                      QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
                      QStringLiteral("select apelido from fornecedores where codigo = ?"),
                      QStringLiteral("Supervisor não Cadastrado!"));
  status_ =
      named(cbstatus_, QStringLiteral("select nome from statusprop where ativo = 'S' order by nome"),
            QStringLiteral("select codigo from statusprop where nome = ? order by codigo limit 1"),
            QStringLiteral("select nome from statusprop where codigo = ?"), QStringLiteral("Status não Cadastrado!"));
  administradora_ =
      named(cbadministradora_, QStringLiteral("select nome from adma where ativo = 'S' order by nome"),
            QStringLiteral("select codigo from adma where nome = ? order by codigo limit 1"),
            QStringLiteral("select nome from adma where codigo = ?"), QStringLiteral("Administradora não Cadastrada!"));

  ScreenBehaviour &b = behaviour();
  b.onExit(mecgc_, [this] { return mecgcExit(); });
  b.onExit(meefetivacao_, [this] { return meefetivacaoExit(); });
  // A blank lives field becomes "0" on leaving, so the lives check reads two numbers.
  for (QLineEdit *lives : {ed18_, ed23_})
    b.onExit(lives, [lives] {
      if (lives->text().trimmed().isEmpty()) lives->setText(QStringLiteral("0"));
      return true;
    });
  b.onEnter(edcidadeS_, [this] { edcidadeSEnter(); });
  b.onExit(edcidadeS_, [this] { return edcidadeSExit(); });
  // The move to the Save button is queued, so it runs after this exit handling returns instead of
  // inside it.
  b.onExit(edhomeS_, [this] {
    // the last field: the next step is saving
    QMetaObject::invokeMethod(
        this, [this] { behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::Save)); }, Qt::QueuedConnection);
    return true;
  });
}

void TFrmPlanoSaudeEmp::declareChecks() {
  requireFilled(mecgc_, QStringLiteral("CNPJ do Segurado Deve Ser Preenchido"));
  requireProposal(cbproduto_, cbseguradora_, cbvendedor_, cbstatus_);
  requireFilled(edvlrcomissionado_, QStringLiteral("Valor Comissionado Deve Ser Preenchido"));
  requireAddress();
  requireFilled(edvlr1a_, QStringLiteral("Valor da 1ª Parcela Deve Ser Preenchido"));
  requireFilled(edvlrparcelas_, QStringLiteral("Valor das Parcelas Deve Ser Preenchido"));
  // The check passes when either count is non-zero: 0 health and 5 dental lives passes, 0 and 0
  // fails on ed18_.
  addCheck(
      ed18_, [this] { return ed18_->text().toInt() != 0 || ed23_->text().toInt() != 0; },
      QStringLiteral("Nº de Vidas Deve Ser Preenchido"));
}

// ---- names and codes ----

int TFrmPlanoSaudeEmp::codeOf(const NamedCombo &c) const {
  // The result is 0 for blank text, for a failed query and for a name with no row, so 0 always
  // means "no code".
  const QString text = c.combo->currentText().trimmed();
  if (text.isEmpty()) return 0;
  QSqlQuery q;
  if (!dm().query(q, c.code, {text}) || !q.next()) return 0;
  return q.value(0).toInt();
}

void TFrmPlanoSaudeEmp::showName(const NamedCombo &c, const QVariant &code) {
  QString name;
  QSqlQuery q;
  // A null or zero code shows an empty combo. A name missing from the list gives index -1, but
  // setEditText still shows it.
  if (!code.isNull() && code.toInt() != 0 && dm().query(q, c.name, {code}) && q.next()) name = q.value(0).toString();
  c.combo->setCurrentIndex(c.combo->findText(name));
  c.combo->setEditText(name);
}

bool TFrmPlanoSaudeEmp::knownName(const NamedCombo &c) {
  // A blank combo passes here; requireProposal decides which blanks are refused.
  if (c.combo->currentText().trimmed().isEmpty() || codeOf(c) != 0) return true;
  Messages::information(c.unknown);
  return false;
}

// ---- showing ----

void TFrmPlanoSaudeEmp::openScreen() {
  // Every named combo is refilled from its list query before the base screen opens. A failed query
  // leaves that combo empty and moves on to the next.
  for (NamedCombo *c : combos_) {
    QSqlQuery q;
    c->combo->clear();
    if (!dm().query(q, c->list)) continue;
    while (q.next()) c->combo->addItem(q.value(0).toString());
    c->combo->setCurrentIndex(-1);
  }
  RecordScreen::openScreen();
}

bool TFrmPlanoSaudeEmp::eventFilter(QObject *watched, QEvent *event) {
  // The double click clears the fields only when the list is empty and the screen is browsing. The
  // event still goes on to the base filter.
  if (watched == grid()->viewport() && event->type() == QEvent::MouseButtonDblClick && dataset()->isEmpty() &&
      state() == State::Browse)
    clearFields();
  return RecordScreen::eventFilter(watched, event);
}

void TFrmPlanoSaudeEmp::showParty(const QSqlRecord &c) {
  const auto text = [&c](const char *column) { return c.value(QLatin1String(column)).toString(); };
  // The address columns shared with other sale screens come from showAddress; only the company's
  // own columns are set here.
  showAddress(c);
  edfantasia_->setText(text("fantasia"));
  Fields::showTelephone(mefone3S_, text("fone3"));
  EdContatoS_->setText(text("contato"));
  edhomeS_->setText(text("home"));
}

void TFrmPlanoSaudeEmp::showSale(const QSqlRecord &s) {
  const auto value = [&s](const char *column) { return s.value(QLatin1String(column)); };
  showName(*produto_, value("produto"));
  edcontratoii_->setText(value("contratoii").toString());
  mevencto1a_->setStored(value("vencto1a"));
  mepgto1a_->setStored(value("pgto1a"));
  showName(*seguradora_, value("seguradora"));
  showName(*vendedor_, value("vendedor"));
  showName(*produtor_, value("produtor"));
  showName(*supervisor_, value("adm_super"));
  showName(*status_, value("status_prop"));
  (value("ntitular").toString() == QLatin1String("1") ? rb1titular_ : rbmais1titular_)->setChecked(true);
  const QString spg = value("tipoSPG").toString();
  (spg == QLatin1String("1") ? rb3a29_ : spg == QLatin1String("2") ? rb30a99_ : rb100a199_)->setChecked(true);
  ed18_->setText(QString::number(value("v18").toInt()));
  ed23_->setText(QString::number(value("v23").toInt()));
  SaleShared::showAmount(edvlrcomissionado_, value("vlrcomissionado"));
  SaleShared::showAmount(edvlr1a_, value("valor1a"));
  SaleShared::showAmount(edvlrparcelas_, value("vlrparcelas"));
  // The room type is stored as its first letter: E gives 0 (ENFERMARIA), A gives 1 and M gives 2.
  // A letter not in "EAM" gives -1. An empty value also gives 0 from indexOf, which is why
  // emptiness is tested separately.
  const int room = QStringLiteral("EAM").indexOf(value("acomodacao").toString());
  cbacomodacao_->setCurrentIndex(value("acomodacao").toString().isEmpty() ? -1 : room);
  // A negative stored reimbursement is shown as 0.
  edreembolso_->setText(QString::number(qMax(0, value("reembolso").toInt())));
  (value("tipoAdesao").toString() == QLatin1String("O") ? rbopcional_ : rbcompulsorio_)->setChecked(true);
  showName(*administradora_, value("administradora"));
  chpagarvital_->setChecked(value("pagarvital").toInt() >= 1);
}

void TFrmPlanoSaudeEmp::showSaleTabs() {
  holders_->showSale();
  history_->reopen();
}

void TFrmPlanoSaudeEmp::clearFields() {
  // Quiet covers the whole reset, so none of these changes is recorded as an edit.
  ScreenBehaviour::Quiet quiet(behaviour());
  SaleScreen::clearFields();
  for (QLineEdit *e : {edfantasia_, edcontratoii_, ed18_, ed23_, edreembolso_, EdContatoS_, edhomeS_,
                       static_cast<QLineEdit *>(edvlrcomissionado_), static_cast<QLineEdit *>(edvlr1a_),
                       static_cast<QLineEdit *>(edvlrparcelas_)})
    e->clear();
  for (MaskedEdit *m : {mefone3S_, static_cast<MaskedEdit *>(mevencto1a_), static_cast<MaskedEdit *>(mepgto1a_)})
    m->setText(QString());
  for (QComboBox *c : {cbseguradora_, cbproduto_, cbvendedor_, cbprodutor_, cbsupervisor_, cbstatus_, cbacomodacao_,
                       cbadministradora_}) {
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(QString());
  }
  // Each radio group returns to its first button, the default group() sets.
  for (QRadioButton *r : {rb1titular_, rb3a29_, rbopcional_}) r->setChecked(true);
  chpagarvital_->setChecked(false);
  showNoSale();
}

void TFrmPlanoSaudeEmp::clearForNew() {
  clearFields();
  // A new sale starts with both lives counts at 0 rather than blank.
  ed18_->setText(QStringLiteral("0"));
  ed23_->setText(QStringLiteral("0"));
}

// ---- field checks ----

bool TFrmPlanoSaudeEmp::mecgcExit() {
  // The CNPJ is checked only while editing; an empty one passes, and requireFilled refuses it at
  // save time.
  if (state() != State::Edit) return true;
  const QString cnpj = mecgc_->digits();
  if (cnpj.isEmpty()) return true;
  bool valid = false;
  try {
    // Only 14 digits that cnpjIsValid accepts count as valid, and a ConversionError is treated as
    // invalid. Answering Yes to the warning lets the user leave with the number as typed, but no
    // stored party is looked up for it.
    valid = cnpj.size() == 14 && Routines::cnpjIsValid(cnpj);
  } catch (const Routines::ConversionError &) {
    valid = false;
  }
  if (!valid) {
    return Messages::ask(QStringLiteral("Deseja Prosseguir?"), QStringLiteral("C.N.P.J. inválido"),
                         Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) == QMessageBox::Yes;
  }
  // A valid CNPJ brings any party already stored under it into the fields.
  showStoredParty(cnpj);
  return true;
}

void TFrmPlanoSaudeEmp::edcidadeSEnter() { SaleShared::proposeCity(edcidadeS_, cbestadoS_); }

bool TFrmPlanoSaudeEmp::edcidadeSExit() { return SaleShared::normaliseCity(edcidadeS_); }

// ---- commands ----

PmeSale::Company TFrmPlanoSaudeEmp::typedCompany() const {
  PmeSale::Company c;
  // typeAddress fills the shared address fields; the CNPJ and third telephone are taken as digits
  // only.
  typeAddress(c);
  c.cnpj = mecgc_->digits();
  c.fantasia = edfantasia_->text();
  c.home = edhomeS_->text();
  c.fone3 = mefone3S_->digits();
  c.contato = EdContatoS_->text();
  return c;
}

PmeSale::Proposal TFrmPlanoSaudeEmp::typedProposal() const {
  PmeSale::Proposal p;
  typeProposal(p);
  // An unknown or blank name gives code 0, but btgravarClick refuses unknown names before this
  // runs.
  p.produto = codeOf(*produto_);
  p.contratoii = edcontratoii_->text();
  p.seguradora = codeOf(*seguradora_);
  p.seguradoraNome = cbseguradora_->currentText();
  p.vendedor = codeOf(*vendedor_);
  p.produtor = codeOf(*produtor_);
  p.admSuper = codeOf(*supervisor_);
  p.statusProp = codeOf(*status_);
  p.statusNome = cbstatus_->currentText();
  p.vencto1a = mevencto1a_->date();
  p.pgto1a = mepgto1a_->date();
  // "2" stands for any number of holders above one; showSale reads back every value other than "1"
  // the same way.
  p.ntitular = rb1titular_->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
  p.tipoSPG = rb3a29_->isChecked()    ? QStringLiteral("1")
              : rb30a99_->isChecked() ? QStringLiteral("2")
                                      : QStringLiteral("3");
  p.v18 = ed18_->text().toInt();
  p.v23 = ed23_->text().toInt();
  p.vlrcomissionado = SaleShared::amountOf(edvlrcomissionado_);
  p.valor1a = SaleShared::amountOf(edvlr1a_);
  p.vlrparcelas = SaleShared::amountOf(edvlrparcelas_);
  // Only the first letter is stored, e.g. APARTAMENTO gives "A". No selection gives an empty
  // string, which showSale shows as no selection.
  p.acomodacao = cbacomodacao_->currentText().left(1);
  p.reembolso = edreembolso_->text().toInt();
  p.tipoAdesao = rbopcional_->isChecked() ? QStringLiteral("O") : QStringLiteral("C");
  p.administradora = codeOf(*administradora_);
  p.pagarvital = chpagarvital_->isChecked();
  return p;
}

void TFrmPlanoSaudeEmp::btgravarClick() {
  // Nothing happens outside editing or when a declared check fails.
  if (state() != State::Edit || !runChecks()) return;
  // A name typed that names nothing is refused here too, never saved as no code.
  for (NamedCombo *c : combos_) {
    if (!knownName(*c)) {
      focusField(c->combo);
      return;
    }
  }
  const PmeSale::Company company = typedCompany();
  const PmeSale::Proposal proposal = typedProposal();
  PmeSale::Saved saved;
  QString error;
  const bool inserting = mode() == Mode::Insert;
  // The screen mode chooses between creating the sale and changing the stored one.
  const bool ok = inserting ? PmeSale::saveNew(company, proposal, &saved, &error)
                            : PmeSale::saveChange(company, proposal, &saved, &error);
  // showSaved reports the outcome, and when it returns false nothing further happens.
  if (!showSaved(ok, error, saved.codigo, saved.storedSale)) return;
  // When a schedule was made but not completed, its message is shown after the save.
  if (saved.scheduled && !saved.schedule.complete) Messages::information(saved.schedule.message);
  focusNew();
}

void TFrmPlanoSaudeEmp::btexcluirClick() {
  // The question defaults to No, and the deletion carries the sale code along with the values on
  // screen.
  if (!deletionChosen()) return;
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) != QMessageBox::Yes)
    return;
  PmeSale::Deletion d;
  d.codigo = sale_;
  d.nome = ednomeS_->text();
  d.seguradora = cbseguradora_->currentText();
  d.vlrcomissionado = SaleShared::amountOf(edvlrcomissionado_);
  d.proposta = edproposta_->text();
  d.cnpj = mecgc_->digits();
  QString error;
  if (!PmeSale::remove(d, &error)) {
    Messages::error(error);
    return;
  }
  clearFields();
  focusNew();
}

void TFrmPlanoSaudeEmp::DBGrid1KeyF3() {
  const QSqlRecord row = dataset()->record();
  // Without a current row on the list, F3 does nothing.
  if (row.isEmpty()) return;
  QString error;
  const QString right = Rights::level(QStringLiteral("pme"), &error);
  if (!error.isEmpty()) {
    Messages::error(error);
    return;
  }
  // Level "0" of the "pme" right may not cancel proposals; a failure to read the level is shown as
  // an error.
  if (right == QLatin1String("0")) {
    Messages::information(QStringLiteral("Contate a Supervisão do Setor"),
                          QStringLiteral("Atenção!!! Acesso não Permitido"));
    return;
  }
  const auto typed = Messages::prompt(QStringLiteral("Digite a Data do Cancelamento no Formato: 99/99/9999"),
                                      QStringLiteral("Cancelar Proposta"));
  // Closing the prompt without a value cancels the command.
  if (!typed) return;
  // An impossible date is refused, never cut into a wrong one.
  const std::optional<QDate> date = ProposalList::typedDate(*typed);
  if (!date) {
    Messages::error(QStringLiteral("Data Inválida!"));
    return;
  }
  const int codigo = row.value(QStringLiteral("codigo")).toInt();
  int removed = 0;
  // The cancellation runs on the program's database from the chosen date, and the list is then
  // redrawn on the same sale.
  if (!ProposalList::cancelFrom(programDatabase(), codigo, *date, &removed, &error)) {
    Messages::error(error);
    return;
  }
  relistShowing(codigo);
}

// Nothing is regenerated unless the user confirms.
void TFrmPlanoSaudeEmp::DBGrid1KeyF5() {
  if (!confirmRegeneration()) return;
  // Every sale the list holds, also those not read into the grid yet.
  QList<int> sales;
  QString error;
  // The codes are read from the dataset's own statement and values, so sales not yet paged into
  // the grid are included. When the list is not open, an empty list of sales is regenerated.
  if (dataset()->isOpen() && !PmeList::codes({dataset()->statement(), dataset()->values()}, &sales, &error)) {
    Messages::error(error);
    return;
  }
  SaleShared::regenerate(sales, lbprogresso_, pbprogresso_);
  // The history tab is reread only when a sale is loaded.
  if (sale_ != 0) history_->reopen();
}

void TFrmPlanoSaudeEmp::DBGrid1KeyF12() {
  int changed = 0;
  QString error;
  // The proposal numbers are copied for every account; a failure is shown and the success message
  // skipped.
  if (!ProposalList::copyProposalNumbers(programDatabase(), &changed, &error)) {
    Messages::error(error);
    return;
  }
  Messages::information(QStringLiteral("Apólices Atualizadas na Conta do Produtor"));
}

void TFrmPlanoSaudeEmp::btcalcularClick() {
  // advanceStep decides from status, insurer and name. Refuse explains why, Nothing stops
  // silently, and only Ask goes on to the confirmation.
  switch (ProposalList::advanceStep(cbstatus_->currentText(), cbseguradora_->currentText(), ednomeS_->text())) {
    case ProposalList::AdvanceStep::Refuse:
      Messages::information(QStringLiteral("Proposta Cancelada ou Declinada"));
      return;
    case ProposalList::AdvanceStep::Nothing:
      return;
    case ProposalList::AdvanceStep::Ask:
      break;
  }
  if (!confirmAdvance()) return;
  // The proposal chosen on the list is the one advanced, shown again first.
  const QSqlRecord row = dataset()->record();
  // The chosen row is loaded first; if no sale ends up loaded, nothing is advanced.
  if (!row.isEmpty()) loadSale(row.value(QStringLiteral("codigo")).toInt());
  if (sale_ == 0) return;
  ProposalList::AdvanceOutcome outcome;
  QString error;
  if (!ProposalList::advanceCommission(programDatabase(), sale_, &outcome, &error)) Messages::error(error);
}
