/*
 * Builds the two pages of a sale screen, the holders ("Titular") and the dependents
 * ("Dependente"), on a QTabWidget. PartyTab gives both pages a header row of labels, a form panel,
 * a grid and a button bar, and runs New, Change, Save and Cancel through one browse/edit switch,
 * setEditing. The subclasses supply the fields, the required checks, the values typed and the
 * saving. The sale is read again on each use through the SaleFn callback, and a sale code of 0
 * means no sale is chosen. HoldersTab tracks the chosen holder and emits holderChanged;
 * DependentsTab asks for the holder through HolderFn and lists dependents under it. Saves and
 * deletes go through SaleParties, and a failure shows its error text and leaves the page as it
 * was.
 */
#include "production/partytabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/buttonbar.h"
#include "app/record/dataset.h"
#include "app/record/display.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/routines.h"

namespace {

// Shared by the CPF fields of both pages.
const QString kCpfMask = QStringLiteral("999.999.999-99;0;_");
const QString kRequiredTitle = QStringLiteral("Erro de Preenchimento de Campo");
const QString kSelect = QStringLiteral("Selecione um Registro");
// The four buttons each page's bar is built with.
const ButtonBar::Buttons kTabButtons = ButtonBar::New | ButtonBar::Save | ButtonBar::Change | ButtonBar::Cancel;
// The set passed to setBrowse whenever a page leaves edit mode; Save is not among them.
const ButtonBar::Buttons kResting = ButtonBar::New | ButtonBar::Change | ButtonBar::Cancel;
// Tooltip set on each page's grid, which binds Delete to its own removal method.
const QString kDeleteHint = QStringLiteral("Pressione DEL para Excluir o Registro");

// A "Gravar" check: the field, whether it is filled, the message when it is not.
struct Required {
  QWidget *field;
  // Called only when the check runs, so it reads the field's value at save time, not when the list
  // is built.
  std::function<bool()> filled;
  QString message;
};

// Trimmed, so a field holding only spaces counts as empty.
bool filled(QLineEdit *e) { return !e->text().trimmed().isEmpty(); }
// A masked edit counts as filled only when isBlank is false and its trimmed value is not empty.
bool filled(MaskedEdit *m) { return !m->isBlank() && !m->value().trimmed().isEmpty(); }
bool filled(QComboBox *c) { return !c->currentText().trimmed().isEmpty(); }

// The first check that fails shows its message and takes the focus; a date typed wrong is refused too.
bool passes(ScreenBehaviour &behaviour, const QList<Required> &checks, const QList<DateEdit *> &dates) {
  // Checks run in list order, so that order decides which single message the user sees first; the
  // dates are looked at only after every required field is filled.
  for (const Required &r : checks) {
    if (!r.filled()) {
      Messages::current().box(Messages::Icon::Error, kRequiredTitle, r.message, QMessageBox::Ok, QMessageBox::Ok);
      behaviour.focusWithoutExit(r.field);
      return false;
    }
  }
  for (DateEdit *d : dates) {
    // The date's own exit check decides; no message is shown here for it.
    if (!d->checkOnExit()) {
      behaviour.focusWithoutExit(d);
      return false;
    }
  }
  return true;
}

// A label with no text, named so it can be found by object name and filled later.
QLabel *shown(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

// Code/text pairs: the code is what is stored, the text what the combo and the dependents grid
// show.
QList<CodeCombo::Item> sexes() {
  return {{QStringLiteral("M"), QStringLiteral("MASCULINO")}, {QStringLiteral("F"), QStringLiteral("FEMININO")}};
}

QList<CodeCombo::Item> maritalStates() {
  return {{QStringLiteral("S"), QStringLiteral("S-SOLTEIRO")},
          {QStringLiteral("C"), QStringLiteral("C-CASADO")},
          {QStringLiteral("V"), QStringLiteral("V-VIÚVO")},
          {QStringLiteral("D"), QStringLiteral("D-DESQ/DIVOR")}};
}

// Index 0 is "NÃO", so a new or cleared combo means no waiting period; showLink relies on index 1
// being "SIM".
QComboBox *waitingPeriod(QWidget *parent, const QString &name) {
  QComboBox *c = Fields::combo(parent, name, {QStringLiteral("NÃO"), QStringLiteral("SIM")});
  c->setCurrentIndex(0);
  return c;
}

// The agreement text is passed whatever the waiting period is: "NÃO" with "abc" typed gives
// {false, "abc"}.
SaleParties::Link linkOf(QComboBox *carencia, QLineEdit *convenio) {
  return {carencia->currentText() == QLatin1String("SIM"), convenio->text()};
}

// Shows a link's waiting period: "SIM" with its agreement, else "NÃO" and no agreement.
void showLink(const QSqlRecord &row, QComboBox *carencia, QLineEdit *convenio) {
  // Only a stored "S" counts as agreed; any other value, empty included, shows "NÃO" and clears
  // the agreement field.
  const bool agreed = row.value(QStringLiteral("carencia")).toString() == QLatin1String("S");
  carencia->setCurrentIndex(agreed ? 1 : 0);
  convenio->setText(agreed ? row.value(QStringLiteral("convenio")).toString() : QString());
}

}  // namespace

// ---- what both tabs share ----

PartyTab::PartyTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, const QString &pageName,
                   const QString &panelName, const QString &suffix, QObject *parent)
    : QObject(parent), behaviour_(behaviour), sale_(std::move(sale)), suffix_(suffix) {
  // The page holds the header row and the panel; finishPage appends the grid and the bar below
  // them once the subclass has built its fields into the panel.
  page_ = new QWidget(pages);
  page_->setObjectName(pageName);
  auto *layout = new QVBoxLayout(page_);
  auto *row = new QHBoxLayout;
  // The label's object name gets the page suffix, e.g. "lbcnpj" becomes "lbcnpjP" on the holders
  // page, so the two pages' labels have distinct names.
  const auto header = [&](const QString &caption, const QString &name, int stretch) {
    row->addWidget(new QLabel(caption, page_));
    auto *l = shown(page_, name + suffix);
    row->addWidget(l, stretch);
    return l;
  };
  lbcnpj_ = header(QStringLiteral("CNPJ:"), QStringLiteral("lbcnpj"), 0);
  row->addSpacing(12);
  // Stretch 1 lets the company name take the spare width of the row.
  lbnome_ = header(QStringLiteral("Empresa:"), QStringLiteral("lbnome"), 1);
  lbproposta_ = header(QStringLiteral("Proposta:"), QStringLiteral("lbproposta"), 0);
  layout->addLayout(row);
  panel_ = new QWidget(page_);
  panel_->setObjectName(panelName);
  layout->addWidget(panel_);
}

// Must be called once, after the constructor and the subclass's fields; it also puts the page in
// browse mode.
void PartyTab::finishPage(QTabWidget *pages, const QString &caption, RecordGrid *grid) {
  // The layout created in the constructor, so the grid and bar land below the panel.
  auto *layout = qobject_cast<QVBoxLayout *>(page_->layout());
  grid_ = grid;
  grid->setToolTip(kDeleteHint);
  // Keeps at least four rows of the grid visible.
  grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 4);
  layout->addWidget(grid, 1);
  bar_ = new ButtonBar(page_, kTabButtons, suffix_);
  layout->addWidget(bar_);
  connect(bar_, &ButtonBar::clicked, this, [this](ButtonBar::Button b) {
    // The screen behaviour gets the first say; a refused click runs none of the handlers.
    if (behaviour_.clickRefused(bar_->button(b))) return;
    if (b == ButtonBar::New) btnovoClick();
    if (b == ButtonBar::Change) btalterarClick();
    if (b == ButtonBar::Save) btgravarClick();
    if (b == ButtonBar::Cancel) btcancelarClick();
  });
  pages->addTab(page_, caption);
  setEditing(false);
}

// The panel and the grid are never enabled together, so no row can be clicked while fields are
// being edited.
void PartyTab::setEditing(bool on) {
  ScreenBehaviour::Quiet quiet(behaviour_);
  editing_ = on;
  panel_->setEnabled(on);
  grid_->setEnabled(!on);
  if (on)
    bar_->setEdit();
  else
    bar_->setBrowse(kResting);
}

void PartyTab::showHeader(const PartySale &sale) {
  // A person insured (the individual sales) shows a CPF.
  const QString mask = sale.cnpj.size() == 11 ? QStringLiteral("999.999.999-99") : QStringLiteral("99.999.999/9999-99");
  // An empty code leaves the label blank instead of masking an empty string.
  lbcnpj_->setText(sale.cnpj.isEmpty() ? QString() : Shown::masked(sale.cnpj, mask));
  lbnome_->setText(sale.nome);
  lbproposta_->setText(sale.proposta);
}

bool PartyTab::deletionConfirmed() {
  // Only Yes confirms; No, Cancel or closing the box returns false.
  return Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                       Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                       QMessageBox::No) == QMessageBox::Yes;
}

// A sale must be chosen, its code being non-zero. DependentsTab has its own version that also
// needs a holder.
bool PartyTab::mayStartNew() {
  if (sale_().codigo != 0) return true;
  Messages::information(kSelect);
  return false;
}

// Ignored while editing. inserting_ tells btgravarClick to add a new party rather than change the
// chosen one.
void PartyTab::btnovoClick() {
  if (editing_ || !mayStartNew()) return;
  inserting_ = true;
  clearFields();
  setEditing(true);
  behaviour_.focusWithoutExit(firstField());
}

void PartyTab::btalterarClick() {
  if (editing_) return;
  // Needs both a chosen sale and a chosen row in the grid.
  if (sale_().codigo == 0 || !hasChosen()) {
    Messages::information(kSelect);
    return;
  }
  inserting_ = false;
  setEditing(true);
  behaviour_.focusWithoutExit(firstField());
}

// In browse mode Cancel asks the owner to close via closeRequested; in edit mode it returns to
// browse, clears the fields and then lets the subclass react through cancelled.
void PartyTab::btcancelarClick() {
  if (!editing_) {
    emit closeRequested();
    return;
  }
  setEditing(false);
  clearFields();
  cancelled();
}

// ---- holders ----

HoldersTab::HoldersTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, QObject *parent)
    : PartyTab(pages, behaviour, std::move(sale), QStringLiteral("tsTitular"), QStringLiteral("P_dadosP"),
               QStringLiteral("P"), parent) {
  // The fields go into the panel before finishPage adds the grid and bar beneath it.
  buildFields();
  holders_ = new Dataset(this);
  DBGrid4_ = new RecordGrid(page(), QStringLiteral("DBGrid4"));
  DBGrid4_->setDataset(holders_);
  DBGrid4_->setColumns({{QStringLiteral("codigo"), QStringLiteral("Código")},
                        {QStringLiteral("cnpj_cpf"), QStringLiteral("CPF")},
                        {QStringLiteral("nome"), QStringLiteral("Nome")},
                        {QStringLiteral("sexo"), QStringLiteral("Sexo")},
                        {QStringLiteral("dtnasc"), QStringLiteral("Nascimento"), GridColumn::Format::Date},
                        {QStringLiteral("rg"), QStringLiteral("RG")},
                        {QStringLiteral("emissaorg"), QStringLiteral("Expedição"), GridColumn::Format::Date},
                        {QStringLiteral("seguro"), QStringLiteral("Seguro")},
                        {QStringLiteral("favorecido"), QStringLiteral("Favorecido")},
                        {QStringLiteral("carencia"), QStringLiteral("Carência")},
                        {QStringLiteral("convenio"), QStringLiteral("Convênio")},
                        {QStringLiteral("tipo"), QStringLiteral("Tipo")}});
  DBGrid4_->addCommand(QKeyCombination(Qt::Key_Delete), QStringLiteral("Excluir"), [this] { DBGrid4KeyDelete(); });
  DBGrid4_->addCommand(QKeyCombination(Qt::Key_F12), QStringLiteral("Conjugar Terceiro"), [this] { DBGrid4KeyF12(); });
  connect(DBGrid4_, &RecordGrid::rowClicked, this, [this] { DBGrid4Click(); });
  // A double click first chooses the row as a single click does, so the holder is set before
  // dependentsWanted is emitted.
  connect(DBGrid4_, &RecordGrid::rowDoubleClicked, this, [this] {
    DBGrid4Click();
    emit dependentsWanted();
  });
  finishPage(pages, QStringLiteral("Titular"), DBGrid4_);
  // Fills the default city, state and nationality, which the constructor's widgets start without.
  clearFields();

  // The exit check accepts an empty profession or one found in profissoes.
  behaviour_.onExit(edprofissao_, [this] { return edprofissaoExit(); });
  behaviour_.addLookup(edprofissao_, QStringLiteral("TFrmProfissoes"), QStringLiteral("codigo"));
}

void HoldersTab::buildFields() {
  QWidget *p = panel();
  FormGrid form(p, 3);
  mecpf_ = form.add(QStringLiteral("CPF"), Fields::masked(p, QStringLiteral("mecpf"), kCpfMask));
  edrg_ = form.add(QStringLiteral("RG"), Fields::upper(p, QStringLiteral("edrg"), 15));
  edorgao_ = form.add(QStringLiteral("Órgão"), Fields::upper(p, QStringLiteral("edorgao"), 10));
  meexpedicao_ = form.add(QStringLiteral("Expedição"), Fields::date(p, QStringLiteral("meexpedicao")));
  medtnasc_ = form.add(QStringLiteral("Data Nasc"), Fields::date(p, QStringLiteral("medtnasc")));
  cbsexo_ = form.add(QStringLiteral("Sexo"), Fields::codes(p, QStringLiteral("cbsexo"), sexes()));
  form.newRow();
  ednome_ = form.add(QStringLiteral("Nome"), Fields::personName(p, QStringLiteral("ednome"), 70), 2);
  ednacionalidade_ = form.add(QStringLiteral("Nacionalidade"), Fields::upper(p, QStringLiteral("ednacionalidade"), 4));
  EdEndereco_ = form.add(QStringLiteral("Endereço"), Fields::upper(p, QStringLiteral("EdEndereco"), 70), 2);
  EdBairro_ = form.add(QStringLiteral("Bairro"), Fields::upper(p, QStringLiteral("EdBairro"), 30));
  EdCidade_ = form.add(QStringLiteral("Cidade"), Fields::upper(p, QStringLiteral("EdCidade"), 40));
  cbestado_ = form.add(QStringLiteral("Estado"),
                       Fields::combo(p, QStringLiteral("cbestado"),
                                     {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true));
  // The state combo is editable; its text is kept to two characters, matching the listed codes.
  cbestado_->lineEdit()->setMaxLength(2);
  mecep_ =
      form.add(QStringLiteral("CEP"), Fields::masked(p, QStringLiteral("mecep"), QStringLiteral("99.999.999;0;_")));
  cbestcivil_ =
      form.add(QStringLiteral("Estado Civil"), Fields::codes(p, QStringLiteral("cbestcivil"), maritalStates()));
  edpeso_ = form.add(QStringLiteral("Peso"), Fields::upper(p, QStringLiteral("edpeso"), 5));
  edaltura_ = form.add(QStringLiteral("Altura"), Fields::upper(p, QStringLiteral("edaltura"), 5));
  {
    // Profession is a row of its code edit and the name label; the focus proxy sends focus given
    // to the row to the edit.
    auto *profession = new QWidget(p);
    auto *row = new QHBoxLayout(profession);
    row->setContentsMargins(0, 0, 0, 0);
    edprofissao_ = Fields::upper(profession, QStringLiteral("edprofissao"), 9);
    // Wide enough for nine digits plus a margin, matching the edit's nine-character limit.
    edprofissao_->setMaximumWidth(edprofissao_->fontMetrics().horizontalAdvance(QStringLiteral("999999999")) + 16);
    edprofissao_->setToolTip(QStringLiteral("F10: Profissões"));
    lbprofissao_ = shown(profession, QStringLiteral("lbprofissao"));
    row->addWidget(edprofissao_);
    row->addWidget(lbprofissao_, 1);
    form.add(QStringLiteral("Profissão"), profession);
    profession->setFocusProxy(edprofissao_);
  }
  Edemail_ = form.add(QStringLiteral("E-mail"), Fields::lower(p, QStringLiteral("Edemail"), 40));
  edmae_ = form.add(QStringLiteral("Nome da Mãe"), Fields::personName(p, QStringLiteral("edmae"), 50), 2);
  {
    // The two reasons are independent check boxes, so both, one or neither can be set.
    auto *retired = new QGroupBox(QStringLiteral("Aposentado"), p);
    auto *row = new QHBoxLayout(retired);
    rbsim_ = new QRadioButton(QStringLiteral("Sim"), retired);
    rbsim_->setObjectName(QStringLiteral("rbsim"));
    rbnao_ = new QRadioButton(QStringLiteral("Não"), retired);
    rbnao_->setObjectName(QStringLiteral("rbnao"));
    row->addWidget(rbsim_);
    row->addWidget(rbnao_);
    form.addWide(retired);
    auto *reason = new QGroupBox(QStringLiteral("Motivo da Aposentadoria"), p);
    auto *reasons = new QHBoxLayout(reason);
    chTempoServico_ = new QCheckBox(QStringLiteral("Tempo de Serviço ou Idade"), reason);
    chTempoServico_->setObjectName(QStringLiteral("chTempoServico"));
    chInvalidez_ = new QCheckBox(QStringLiteral("Invalidez"), reason);
    chInvalidez_->setObjectName(QStringLiteral("chInvalidez"));
    reasons->addWidget(chTempoServico_);
    reasons->addWidget(chInvalidez_);
    form.addWide(reason, 2);
  }
  cbcarenciaP_ = form.add(QStringLiteral("Carência"), waitingPeriod(p, QStringLiteral("cbcarenciaP")));
  edconvenioP_ = form.add(QStringLiteral("Convênio"), Fields::lower(p, QStringLiteral("edconvenioP"), 20));
  lbtitular_ = form.add(QStringLiteral("Cod.Titular"), shown(p, QStringLiteral("lbtitular")));
  form.finish();
}

QWidget *HoldersTab::firstField() const { return mecpf_; }

std::optional<int> HoldersTab::holder() const {
  // A holder code of 0 means none is chosen.
  if (holder_ == 0) return std::nullopt;
  return holder_;
}

void HoldersTab::clearFields() {
  ScreenBehaviour::Quiet quiet(behaviour_);
  for (QLineEdit *e : {edrg_, edorgao_, ednome_, EdEndereco_, EdBairro_, edpeso_, edaltura_, edprofissao_, Edemail_,
                       edmae_, edconvenioP_})
    e->clear();
  for (MaskedEdit *m : {static_cast<MaskedEdit *>(mecpf_), mecep_, static_cast<MaskedEdit *>(meexpedicao_),
                        static_cast<MaskedEdit *>(medtnasc_)})
    m->setText(QString());
  cbsexo_->clearChoice();
  cbestcivil_->clearChoice();
  // The usual place and nationality of the brokerage's holders.
  EdCidade_->setText(QStringLiteral("SAO LUIS"));
  cbestado_->setEditText(QStringLiteral("MA"));
  ednacionalidade_->setText(QStringLiteral("BRA"));
  // Clearing marks the holder as not retired; typed reads this as aposentado false.
  rbnao_->setChecked(true);
  chTempoServico_->setChecked(false);
  chInvalidez_->setChecked(false);
  cbcarenciaP_->setCurrentIndex(0);
  lbprofissao_->clear();
  lbtitular_->clear();
}

void HoldersTab::reopen() {
  // Holders are the clients joined to the sale through seguros_idclientes, ordered by name.
  holders_->setStatement(
      QStringLiteral("select C.codigo, C.cnpj_cpf, C.nome, C.sexo, C.dtnasc, C.rg, C.emissaorg, I.seguro, "
                     "I.favorecido, I.carencia, I.convenio, I.tipo from seguros_clientes C, seguros_idclientes I "
                     "where C.codigo = I.favorecido and I.seguro = ? order by nome"),
      {sale_().codigo});
  holders_->openOrShow();
  // Keeps the chosen holder as the current row after the list is reloaded; with none chosen the
  // row is left where openOrShow puts it.
  if (holder_ != 0) holders_->locate(QStringLiteral("favorecido"), holder_);
}

void HoldersTab::showSale() {
  const PartySale sale = sale_();
  showHeader(sale);
  setEditing(false);
  // The chosen holder is dropped before the list is reloaded for the new sale; holderChanged is
  // emitted in every case, with or without a sale.
  holder_ = 0;
  clearFields();
  if (sale.codigo == 0)
    holders_->close();
  else
    reopen();
  emit holderChanged();
}

// Fills the form from the client row; if the query fails or finds no row, the fields keep what
// they held. The waiting period and agreement are not set here but from the link row by showLink.
void HoldersTab::showHolder(int codigo) {
  ScreenBehaviour::Quiet quiet(behaviour_);
  QSqlQuery q;
  if (!dm().query(q, QStringLiteral("select * from seguros_clientes where codigo = ?"), {codigo}) || !q.next()) return;
  const QSqlRecord r = q.record();
  const auto text = [&r](const char *column) { return r.value(QLatin1String(column)).toString(); };
  mecpf_->setValue(text("cnpj_cpf"));
  edrg_->setText(text("rg"));
  edorgao_->setText(text("orgaorg"));
  meexpedicao_->setStored(r.value(QStringLiteral("emissaorg")));
  medtnasc_->setStored(r.value(QStringLiteral("dtnasc")));
  ednome_->setText(text("nome"));
  cbsexo_->setCode(text("sexo"));
  EdEndereco_->setText(text("endereco"));
  EdBairro_->setText(text("bairro"));
  EdCidade_->setText(text("cidade"));
  cbestado_->setEditText(text("estado"));
  mecep_->setValue(text("cep"));
  ednacionalidade_->setText(text("nacionalidade"));
  cbestcivil_->setCode(text("EstCivil"));
  edpeso_->setText(text("peso"));
  edaltura_->setText(text("altura"));
  const int profissao = r.value(QStringLiteral("profissao")).toInt();
  // A profession of 0 or less shows an empty code.
  edprofissao_->setText(profissao > 0 ? QString::number(profissao) : QString());
  lbprofissao_->clear();
  if (profissao > 0) {
    QSqlQuery name;
    // If the name lookup fails the code stays but the name label is left empty.
    if (dm().query(name, QStringLiteral("select nome from profissoes where codigo = ?"), {profissao}) && name.next())
      lbprofissao_->setText(name.value(0).toString());
  }
  Edemail_->setText(text("email"));
  edmae_->setText(text("mae"));
  const bool retired = text("Aposentado") == QLatin1String("S");
  rbsim_->setChecked(retired);
  rbnao_->setChecked(!retired);
  chTempoServico_->setChecked(text("TempoServico") == QLatin1String("S"));
  chInvalidez_->setChecked(text("Invalidez") == QLatin1String("S"));
  // The code is padded to six digits, e.g. 42 shows as "000042".
  lbtitular_->setText(QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')));
}

void HoldersTab::DBGrid4Click() {
  if (isEditing()) return;
  const QSqlRecord row = holders_->record();
  if (row.isEmpty()) return;
  // The holder is the row's favorecido, the client linked to the sale.
  holder_ = row.value(QStringLiteral("favorecido")).toInt();
  showHolder(holder_);
  showLink(row, cbcarenciaP_, edconvenioP_);
  emit holderChanged();
}

// CEP, nationality, e-mail and agreement are not required. Required fields are checked in the
// order the form shows them.
bool HoldersTab::runChecks() {
  const auto prefix = [](const QString &what) { return what + QStringLiteral(" do Titular Deve Ser Preenchido"); };
  const QList<Required> checks{
      {mecpf_, [this] { return filled(mecpf_); }, prefix(QStringLiteral("CPF"))},
      {edrg_, [this] { return filled(edrg_); }, prefix(QStringLiteral("RG"))},
      {edorgao_, [this] { return filled(edorgao_); }, prefix(QStringLiteral("Orgão do RG"))},
      {meexpedicao_, [this] { return filled(meexpedicao_); }, prefix(QStringLiteral("Expedição do RG"))},
      {medtnasc_, [this] { return filled(medtnasc_); }, prefix(QStringLiteral("Data de Nascimento"))},
      {ednome_, [this] { return filled(ednome_); }, prefix(QStringLiteral("Nome"))},
      {cbsexo_, [this] { return filled(cbsexo_); }, prefix(QStringLiteral("Sexo"))},
      {EdEndereco_, [this] { return filled(EdEndereco_); }, prefix(QStringLiteral("Endereço"))},
      {EdBairro_, [this] { return filled(EdBairro_); }, prefix(QStringLiteral("Bairro"))},
      {EdCidade_, [this] { return filled(EdCidade_); }, prefix(QStringLiteral("Cidade"))},
      {cbestado_, [this] { return filled(cbestado_); }, prefix(QStringLiteral("Estado"))},
      {cbestcivil_, [this] { return filled(cbestcivil_); }, prefix(QStringLiteral("Estado Civil"))},
      {edpeso_, [this] { return filled(edpeso_); }, prefix(QStringLiteral("Peso"))},
      {edaltura_, [this] { return filled(edaltura_); }, prefix(QStringLiteral("Altura"))},
      {edprofissao_, [this] { return filled(edprofissao_); }, prefix(QStringLiteral("Profissão"))},
      {edmae_, [this] { return filled(edmae_); }, prefix(QStringLiteral("Mãe"))},
  };
  // A profession typed is one of the list: its exit check says so.
  return passes(behaviour_, checks, {meexpedicao_, medtnasc_}) && behaviour_.runExit(edprofissao_);
}

SaleParties::Holder HoldersTab::typed() const {
  SaleParties::Holder h;
  // digits drops the mask characters, so the CPF is stored as bare digits.
  h.cpf = mecpf_->digits();
  h.nome = ednome_->text();
  h.endereco = EdEndereco_->text();
  h.bairro = EdBairro_->text();
  h.cep = mecep_->digits();
  h.cidade = EdCidade_->text();
  h.estado = cbestado_->currentText();
  h.email = Edemail_->text();
  h.sexo = cbsexo_->code();
  h.dtnasc = medtnasc_->date();
  h.nacionalidade = ednacionalidade_->text();
  h.rg = edrg_->text();
  h.emissaorg = meexpedicao_->date();
  h.orgaorg = edorgao_->text();
  h.estCivil = cbestcivil_->code();
  // An empty or non-numeric profession becomes 0.
  h.profissao = edprofissao_->text().toInt();
  // Retired unless "Não" is checked.
  h.aposentado = !rbnao_->isChecked();
  h.tempoServico = chTempoServico_->isChecked();
  h.invalidez = chInvalidez_->isChecked();
  h.mae = edmae_->text();
  h.peso = edpeso_->text();
  h.altura = edaltura_->text();
  return h;
}

// Any failed check leaves the page in edit mode with the focus on the failing field.
void HoldersTab::btgravarClick() {
  if (!isEditing() || !runChecks()) return;
  const PartySale sale = sale_();
  const SaleParties::Holder h = typed();
  const SaleParties::Link link = linkOf(cbcarenciaP_, edconvenioP_);
  QString error;
  int codigo = holder_;
  // On insert addHolder writes the new client's code into codigo; on change codigo stays the
  // holder already chosen.
  const bool ok = inserting_ ? SaleParties::addHolder(sale.codigo, h, link, &codigo, &error)
                             : SaleParties::changeHolder(sale.codigo, holder_, h, link, &error);
  // A failed save keeps edit mode and the typed values so the user can correct and save again.
  if (!ok) {
    Messages::error(error);
    return;
  }
  holder_ = codigo;
  lbtitular_->setText(QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')));
  setEditing(false);
  // reopen locates the saved holder, so the grid's current row is the one just saved.
  reopen();
  emit holderChanged();
  behaviour_.focusWithoutExit(bar()->button(ButtonBar::New));
}

void HoldersTab::cancelled() {
  // A cancelled edit leaves no holder chosen, and listeners are told.
  holder_ = 0;
  emit holderChanged();
}

void HoldersTab::DBGrid4KeyDelete() {
  if (isEditing()) return;
  const QSqlRecord row = holders_->record();
  if (row.isEmpty() || !deletionConfirmed()) return;
  // The sale passed is the row's seguro column, not a fresh read of the sale callback.
  const int codigo = row.value(QStringLiteral("favorecido")).toInt();
  QString error;
  if (!SaleParties::removeHolder(row.value(QStringLiteral("seguro")).toInt(), codigo,
                                 row.value(QStringLiteral("nome")).toString(),
                                 row.value(QStringLiteral("cnpj_cpf")).toString(), &error)) {
    Messages::error(error);
    return;
  }
  // Only when the deleted holder was the chosen one are the fields cleared and the change
  // announced.
  if (codigo == holder_) {
    holder_ = 0;
    clearFields();
    emit holderChanged();
  }
  reopen();
}

void HoldersTab::DBGrid4KeyF12() {
  if (isEditing()) return;
  const QSqlRecord row = holders_->record();
  if (row.isEmpty()) return;
  // A cancelled prompt gives no value and nothing is done.
  const auto typedCode =
      Messages::prompt(QStringLiteral("Digite o Código do Titular"), QStringLiteral("Conjugar Terceiro"));
  if (!typedCode) return;
  QString error;
  // The typed text is trimmed and converted; text that is not a number becomes 0. The grid row's
  // holder is the second holder passed.
  if (!SaleParties::conjugate(sale_().codigo, typedCode->trimmed().toInt(),
                              row.value(QStringLiteral("favorecido")).toInt(), &error))
    Messages::error(error);
}

// Returning false keeps the focus in the field. An empty code is accepted and clears the name.
bool HoldersTab::edprofissaoExit() {
  const QString code = edprofissao_->text().trimmed();
  if (code.isEmpty()) {
    lbprofissao_->clear();
    return true;
  }
  bool number = false;
  const int codigo = code.toInt(&number);
  QSqlQuery q;
  // A failed query refuses the exit without showing a message here.
  if (number && !dm().query(q, QStringLiteral("select nome from profissoes where codigo = ?"), {codigo})) return false;
  // Text that is not a number and a code not found both get the same message.
  if (!number || !q.next()) {
    Messages::information(QStringLiteral("Profissão não Localizada"));
    return false;
  }
  lbprofissao_->setText(q.value(0).toString());
  return true;
}

// ---- dependents ----

DependentsTab::DependentsTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, HolderFn holder,
                             QObject *parent)
    : PartyTab(pages, behaviour, std::move(sale), QStringLiteral("tsDependente"), QStringLiteral("P_dadosT"),
               QStringLiteral("T"), parent),
      holderFn_(std::move(holder)) {
  buildFields();
  dependents_ = new Dataset(this);
  DBGrid2_ = new RecordGrid(page(), QStringLiteral("DBGrid2"));
  DBGrid2_->setDataset(dependents_);
  // The stored code is shown as its text, e.g. "F" as "FEMININO".
  GridColumn sexo{QStringLiteral("sexo"), QStringLiteral("Sexo"), GridColumn::Format::Codes};
  for (const CodeCombo::Item &item : sexes()) sexo.texts.insert(item.code, item.text);
  DBGrid2_->setColumns({{QStringLiteral("nome"), QStringLiteral("Nome")},
                        {QStringLiteral("cnpj_cpf"), QStringLiteral("CPF")},
                        sexo,
                        {QStringLiteral("dtnasc"), QStringLiteral("Nascimento"), GridColumn::Format::Date},
                        {QStringLiteral("peso"), QStringLiteral("Peso")},
                        {QStringLiteral("altura"), QStringLiteral("Altura")},
                        {QStringLiteral("parentesco"), QStringLiteral("Parentesco")},
                        {QStringLiteral("mae"), QStringLiteral("Mãe")},
                        {QStringLiteral("carencia"), QStringLiteral("Carência")},
                        {QStringLiteral("convenio"), QStringLiteral("Convênio")}});
  DBGrid2_->addCommand(QKeyCombination(Qt::Key_Delete), QStringLiteral("Excluir"), [this] { DBGrid2KeyDelete(); });
  connect(DBGrid2_, &RecordGrid::rowClicked, this, [this] { DBGrid2Click(); });
  finishPage(pages, QStringLiteral("Dependente"), DBGrid2_);
  clearFields();
}

void DependentsTab::buildFields() {
  QWidget *p = panel();
  FormGrid form(p, 3);
  mecpfT_ = form.add(QStringLiteral("CPF"), Fields::masked(p, QStringLiteral("mecpfT"), kCpfMask));
  medtnascT_ = form.add(QStringLiteral("Data Nasc"), Fields::date(p, QStringLiteral("medtnascT")));
  cbsexoT_ = form.add(QStringLiteral("Sexo"), Fields::codes(p, QStringLiteral("cbsexoT"), sexes()));
  ednomeT_ = form.add(QStringLiteral("Nome"), Fields::personName(p, QStringLiteral("ednomeT"), 70), 2);
  edparentesco_ = form.add(QStringLiteral("Parentesco"), Fields::upper(p, QStringLiteral("edparentesco"), 15));
  cbestcivilT_ =
      form.add(QStringLiteral("Estado Civil"), Fields::codes(p, QStringLiteral("cbestcivilT"), maritalStates()));
  edpesoT_ = form.add(QStringLiteral("Peso"), Fields::upper(p, QStringLiteral("edpesoT"), 3));
  edalturaT_ = form.add(QStringLiteral("Altura"), Fields::upper(p, QStringLiteral("edalturaT"), 5));
  edmaeT_ = form.add(QStringLiteral("Nome da Mãe"), Fields::personName(p, QStringLiteral("edmaeT"), 50), 2);
  cbcarenciaT_ = form.add(QStringLiteral("Carência"), waitingPeriod(p, QStringLiteral("cbcarenciaT")));
  edconvenioT_ = form.add(QStringLiteral("Convênio"), Fields::lower(p, QStringLiteral("edconvenioT"), 20));
  form.finish();
}

QWidget *DependentsTab::firstField() const { return mecpfT_; }

// Also forgets the chosen dependent and the holder it is linked under, so a save after clearing
// has no chosen dependent.
void DependentsTab::clearFields() {
  ScreenBehaviour::Quiet quiet(behaviour_);
  for (QLineEdit *e : {ednomeT_, edparentesco_, edpesoT_, edalturaT_, edmaeT_, edconvenioT_}) e->clear();
  mecpfT_->setText(QString());
  medtnascT_->setText(QString());
  cbsexoT_->clearChoice();
  cbestcivilT_->clearChoice();
  cbcarenciaT_->setCurrentIndex(0);
  dependent_ = 0;
  linkHolder_ = 0;
}

void DependentsTab::showHolder() {
  const PartySale sale = sale_();
  showHeader(sale);
  setEditing(false);
  clearFields();
  // With no sale the holder callback is not called and the list is closed.
  holder_ = sale.codigo == 0 ? std::nullopt : holderFn_();
  if (!holder_) {
    dependents_->close();
    return;
  }
  // %1 becomes either an always-true condition or a holder filter; the bound values follow the
  // placeholders, sale first and then holder.
  const QString sql = QStringLiteral(
      "select T.codigo, T.cnpj_cpf, T.nome, T.sexo, T.dtnasc, T.mae, T.peso, T.altura, T.parentesco, I.seguro, "
      "I.favorecido, T.estcivil, I.carencia, I.convenio from seguros_clientes T, seguros_idterceiros I "
      "where T.codigo = I.terceiro and I.seguro = ? and %1 order by dtnasc");
  if (*holder_ == 0)  // every dependent of the sale, whoever it is linked under
    dependents_->setStatement(sql.arg(QStringLiteral("1 = 1")), {sale.codigo});
  else
    dependents_->setStatement(sql.arg(QStringLiteral("I.favorecido = ?")), {sale.codigo, *holder_});
  dependents_->openOrShow();
}

void DependentsTab::DBGrid2Click() {
  if (isEditing()) return;
  const QSqlRecord row = dependents_->record();
  if (row.isEmpty()) return;
  ScreenBehaviour::Quiet quiet(behaviour_);
  dependent_ = row.value(QStringLiteral("codigo")).toInt();
  // Kept so a dependent picked from the list of all the sale's dependents can be saved under the
  // holder it is linked to.
  linkHolder_ = row.value(QStringLiteral("favorecido")).toInt();
  const auto text = [&row](const char *column) { return row.value(QLatin1String(column)).toString(); };
  mecpfT_->setValue(text("cnpj_cpf"));
  medtnascT_->setStored(row.value(QStringLiteral("dtnasc")));
  ednomeT_->setText(text("nome"));
  cbsexoT_->setCode(text("sexo"));
  edparentesco_->setText(text("parentesco"));
  cbestcivilT_->setCode(text("estcivil"));
  edpesoT_->setText(text("peso"));
  edalturaT_->setText(text("altura"));
  edmaeT_->setText(text("mae"));
  showLink(row, cbcarenciaT_, edconvenioT_);
}

bool DependentsTab::mayStartNew() {
  // Any holder value counts, 0 included, in which case a new dependent is added with holder 0.
  if (sale_().codigo != 0 && holderFn_()) return true;
  Messages::information(QStringLiteral("Selecione um Titular"));
  return false;
}

// The CPF is not required for a dependent, unlike a holder.
bool DependentsTab::runChecks() {
  const auto prefix = [](const QString &what) { return what + QStringLiteral(" do Terceiro Deve Ser Preenchido"); };
  const QList<Required> checks{
      {medtnascT_, [this] { return filled(medtnascT_); }, prefix(QStringLiteral("Data de Nascimento"))},
      {ednomeT_, [this] { return filled(ednomeT_); }, prefix(QStringLiteral("Nome"))},
      {cbsexoT_, [this] { return filled(cbsexoT_); }, prefix(QStringLiteral("Sexo"))},
      {cbestcivilT_, [this] { return filled(cbestcivilT_); }, prefix(QStringLiteral("Estado Civil"))},
      {edpesoT_, [this] { return filled(edpesoT_); }, prefix(QStringLiteral("Peso"))},
      {edalturaT_, [this] { return filled(edalturaT_); }, prefix(QStringLiteral("Altura"))},
      {edparentesco_, [this] { return filled(edparentesco_); }, prefix(QStringLiteral("Parentesco"))},
      {edmaeT_, [this] { return filled(edmaeT_); }, prefix(QStringLiteral("Mãe"))},
  };
  return passes(behaviour_, checks, {medtnascT_});
}

SaleParties::Dependent DependentsTab::typed() const {
  SaleParties::Dependent d;
  d.cpf = mecpfT_->digits();
  d.nome = ednomeT_->text();
  d.sexo = cbsexoT_->code();
  d.dtnasc = medtnascT_->date();
  d.estCivil = cbestcivilT_->code();
  d.mae = edmaeT_->text();
  d.peso = edpesoT_->text();
  d.altura = edalturaT_->text();
  d.parentesco = edparentesco_->text();
  return d;
}

void DependentsTab::btgravarClick() {
  if (!isEditing() || !runChecks()) return;
  const PartySale sale = sale_();
  const int holder = holder_.value_or(0);
  // A dependent listed with the sale's every dependent is changed under the holder it is linked to.
  const int changedUnder = holder == 0 ? linkHolder_ : holder;
  const SaleParties::Link link = linkOf(cbcarenciaT_, edconvenioT_);
  QString error;
  int codigo = dependent_;
  const bool ok = inserting_ ? SaleParties::addDependent(sale.codigo, holder, typed(), link, sale.nome, &codigo, &error)
                             : SaleParties::changeDependent(sale.codigo, changedUnder, dependent_, typed(), link,
                                                            sale.nome, &error);
  if (!ok) {
    Messages::error(error);
    return;
  }
  // Reloading returns the page to browse mode and clears the fields; the saved dependent is then
  // made the current row.
  showHolder();
  dependents_->locate(QStringLiteral("codigo"), codigo);
  behaviour_.focusWithoutExit(bar()->button(ButtonBar::New));
}

void DependentsTab::DBGrid2KeyDelete() {
  if (isEditing()) return;
  const QSqlRecord row = dependents_->record();
  if (row.isEmpty() || !deletionConfirmed()) return;
  const int codigo = row.value(QStringLiteral("codigo")).toInt();
  QString error;
  // The sale and holder come from the row's seguro and favorecido columns, so a dependent listed
  // under all holders is removed from its own link.
  if (!SaleParties::removeDependent(
          row.value(QStringLiteral("seguro")).toInt(), row.value(QStringLiteral("favorecido")).toInt(), codigo,
          row.value(QStringLiteral("nome")).toString(), row.value(QStringLiteral("cnpj_cpf")).toString(), &error)) {
    Messages::error(error);
    return;
  }
  // Reloads the list, which also clears the fields and returns to browse mode.
  showHolder();
}
