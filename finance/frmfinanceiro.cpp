/*
 * A cash-flow dialog. A filter bar lists ledger rows by period, account and history into a grid.
 * An entry panel shows the grid's current row and, in New or Change mode, lets that row be typed
 * and saved through CashFlow. A hidden panel lists and edits the shares of the typed entry by
 * carrier code. mode_ drives the controls: Browse closes the entry panel and enables navigation
 * and filtering, while New and Change open the panel and turn "Sair" into "Cancelar". Moving
 * through the dataset reloads the entry only in Browse, and each button goes through
 * ScreenBehaviour, which can refuse the click while the field being left is invalid. FormShow runs
 * once, at the first show.
 */
#include "finance/frmfinanceiro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "data/connection.h"

namespace {

// Both account lists use this query, which gives the code and the description ordered by
// description.
const QString kAccounts = QStringLiteral("select conta, descricao from contascorrente order by descricao");

// A code field beside the list of names it follows.
QWidget *pair(QWidget *parent, QWidget *code, QWidget *name) {
  auto *w = new QWidget(parent);
  auto *l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(code);
  l->addWidget(name, 1);
  return w;
}

}  // namespace

TFrmFinanceiro::TFrmFinanceiro(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)), shares_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmFinanceiro"));
  setWindowTitle(QStringLiteral("Financeiro - Fluxo Caixa"));
  build();
  resize(900, 640);
}

void TFrmFinanceiro::build() {
  auto *layout = new QVBoxLayout(this);

  // filter bar
  auto *filters = new QHBoxLayout;
  medatainicial_ = Fields::date(this, QStringLiteral("medatainicial"));
  medatafinal_ = Fields::date(this, QStringLiteral("medatafinal"));
  edcc_ = Fields::upper(this, QStringLiteral("edcc"), 5);
  edhistoricoI_ = Fields::upper(this, QStringLiteral("edhistoricoI"), 80);
  btfiltrar_ = Fields::button(this, QStringLiteral("&Filtrar"), QStringLiteral("btfiltrar"));
  filters->addWidget(Fields::label(this, QStringLiteral("Período"), medatainicial_));
  filters->addWidget(medatainicial_);
  filters->addWidget(medatafinal_);
  filters->addWidget(Fields::label(this, QStringLiteral("Conta"), edcc_));
  filters->addWidget(edcc_);
  filters->addWidget(Fields::label(this, QStringLiteral("Histórico"), edhistoricoI_));
  filters->addWidget(edhistoricoI_, 1);
  filters->addWidget(btfiltrar_);
  layout->addLayout(filters);

  grid_ = new RecordGrid(this);
  grid_->setDataset(dataset_);
  grid_->setColumns({{QStringLiteral("conta"), QStringLiteral("Conta")},
                     {QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                     {QStringLiteral("doc"), QStringLiteral("Documento")},
                     {QStringLiteral("docorigem"), QStringLiteral("Doc. Origem")},
                     {QStringLiteral("historico"), QStringLiteral("Histórico"), GridColumn::Format::Text, 240},
                     {QStringLiteral("credito"), QStringLiteral("Entrada"), GridColumn::Format::Amount},
                     {QStringLiteral("debito"), QStringLiteral("Saída"), GridColumn::Format::Amount}});
  grid_->setMinimumHeight(180);
  layout->addWidget(grid_, 1);

  // entry panel
  pnentrada_ = new QWidget(this);
  pnentrada_->setObjectName(QStringLiteral("pnentrada"));
  FormGrid form(pnentrada_, 2);
  edconta_ = Fields::upper(pnentrada_, QStringLiteral("edconta"), 10);
  cbconta_ = Fields::query(pnentrada_, QStringLiteral("cbconta"));
  form.add(QStringLiteral("Conta Corrente"), pair(pnentrada_, edconta_, cbconta_));
  medata_ = form.add(QStringLiteral("Data"), Fields::date(pnentrada_, QStringLiteral("medata"), true));
  eddoc_ = form.add(QStringLiteral("Documento"), Fields::upper(pnentrada_, QStringLiteral("eddoc"), 15));
  eddocorigem_ = form.add(QStringLiteral("Doc Origem"), Fields::upper(pnentrada_, QStringLiteral("eddocorigem"), 15));
  edhistorico_ = Fields::combo(pnentrada_, QStringLiteral("edhistorico"), {}, true);
  // The combo's line edit exists only when the combo is editable. The upper-case rule and the
  // history width apply only then.
  if (edhistorico_->lineEdit()) {
    Fields::applyRule(edhistorico_->lineEdit(), Fields::Case::Upper);
    edhistorico_->lineEdit()->setMaxLength(CashFlow::kHistoryWidth);
  }
  form.add(QStringLiteral("Histórico"), edhistorico_, 2);
  edplanoconta_ = Fields::lower(pnentrada_, QStringLiteral("edplanoconta"), 8);
  lbplanoconta_ = new QLabel(pnentrada_);
  lbplanoconta_->setObjectName(QStringLiteral("lbplanoconta"));
  form.add(QStringLiteral("Plano de Contas"), pair(pnentrada_, edplanoconta_, lbplanoconta_), 2);
  auto *kind = new QGroupBox(QStringLiteral("Tipo Movimento"), pnentrada_);
  auto *kindRow = new QHBoxLayout(kind);
  rbentrada_ = new QRadioButton(QStringLiteral("Entrada"), kind);
  rbentrada_->setObjectName(QStringLiteral("rbentrada"));
  rbsaida_ = new QRadioButton(QStringLiteral("Saida"), kind);
  rbsaida_->setObjectName(QStringLiteral("rbsaida"));
  // A new form starts as a credit ("Entrada"). showRow sets the kind from each loaded row.
  rbentrada_->setChecked(true);
  kindRow->addWidget(rbentrada_);
  kindRow->addWidget(rbsaida_);
  form.addWide(kind);
  edvalor_ = form.add(QStringLiteral("Valor R$"), Fields::amount(pnentrada_, QStringLiteral("edvalor")));
  edcontrapartida_ = Fields::upper(pnentrada_, QStringLiteral("edcontrapartida"), 10);
  cbcontrapartida_ = Fields::query(pnentrada_, QStringLiteral("cbcontrapartida"));
  form.add(QStringLiteral("Contra Partida"), pair(pnentrada_, edcontrapartida_, cbcontrapartida_), 2);
  form.finish();
  layout->addWidget(pnentrada_);

  // cost-centre panel, hidden until asked for
  pncentrocusto_ = new QWidget(this);
  pncentrocusto_->setObjectName(QStringLiteral("pncentrocusto"));
  auto *ccLayout = new QVBoxLayout(pncentrocusto_);
  auto *ccRow = new QHBoxLayout;
  edsigla_ = Fields::upper(pncentrocusto_, QStringLiteral("edsigla"), 2);
  edvalorcc_ = Fields::amount(pncentrocusto_, QStringLiteral("edvalorcc"));
  btinserir_ = Fields::button(pncentrocusto_, QStringLiteral("Inserir"), QStringLiteral("btinserir"));
  ccRow->addWidget(Fields::label(pncentrocusto_, QStringLiteral("Transportadora"), edsigla_));
  ccRow->addWidget(edsigla_);
  ccRow->addWidget(Fields::label(pncentrocusto_, QStringLiteral("Valor R$"), edvalorcc_));
  ccRow->addWidget(edvalorcc_);
  ccRow->addWidget(btinserir_);
  ccRow->addStretch(1);
  ccLayout->addLayout(ccRow);
  gridcc_ = new RecordGrid(pncentrocusto_, QStringLiteral("DBGrid2"));
  gridcc_->setDataset(shares_);
  gridcc_->setColumns({{QStringLiteral("sigla_transp"), QStringLiteral("Transportadora")},
                       {QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                       {QStringLiteral("historico"), QStringLiteral("Histórico"), GridColumn::Format::Text, 200},
                       {QStringLiteral("entrada"), QStringLiteral("Entrada"), GridColumn::Format::Amount},
                       {QStringLiteral("saida"), QStringLiteral("Saída"), GridColumn::Format::Amount}});
  gridcc_->setToolTip(QStringLiteral("Dê um duplo clique para excluir"));
  ccLayout->addWidget(gridcc_);
  // The share panel stays hidden until btcentrocustoClick opens it, and that needs an amount to be
  // typed first.
  pncentrocusto_->hide();
  layout->addWidget(pncentrocusto_);

  auto *bar = new QHBoxLayout;
  btcentrocusto_ = Fields::button(this, QStringLiteral("Centro de Custo"), QStringLiteral("btcentrocusto"));
  btprimeiro_ = Fields::button(this, QStringLiteral("<<"), QStringLiteral("btprimeiro"));
  btanterior_ = Fields::button(this, QStringLiteral("<"), QStringLiteral("btanterior"));
  btproximo_ = Fields::button(this, QStringLiteral(">"), QStringLiteral("btproximo"));
  btultimo_ = Fields::button(this, QStringLiteral(">>"), QStringLiteral("btultimo"));
  btnovo_ = Fields::button(this, QStringLiteral("Novo"), QStringLiteral("btnovo"));
  btgravar_ = Fields::button(this, QStringLiteral("Gravar"), QStringLiteral("btgravar"));
  btalterar_ = Fields::button(this, QStringLiteral("Alterar"), QStringLiteral("btalterar"));
  btexcluir_ = Fields::button(this, QStringLiteral("Excluir"), QStringLiteral("btexcluir"));
  btrelatorio_ = Fields::button(this, QStringLiteral("Relatório"), QStringLiteral("btrelatorio"));
  btsair_ = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btsair"));
  for (QPushButton *b : {btcentrocusto_, btprimeiro_, btanterior_, btproximo_, btultimo_, btnovo_, btgravar_,
                         btalterar_, btexcluir_, btrelatorio_, btsair_})
    bar->addWidget(b);
  layout->addLayout(bar);
  // Typing in the entry panel is watched, so that reject() can ask before discarding changes.
  behaviour_->watchChanges(pnentrada_);

  // `action` is a member-function pointer, so each button calls its slot only when clickRefused
  // lets the click through.
  auto wire = [this](QPushButton *b, auto action) {
    connect(b, &QPushButton::clicked, this, [this, b, action] {
      if (!behaviour_->clickRefused(b)) (this->*action)();
    });
  };
  wire(btfiltrar_, &TFrmFinanceiro::btfiltrarClick);
  wire(btnovo_, &TFrmFinanceiro::btnovoClick);
  wire(btalterar_, &TFrmFinanceiro::btalterarClick);
  wire(btgravar_, &TFrmFinanceiro::btgravarClick);
  wire(btexcluir_, &TFrmFinanceiro::btexcluirClick);
  wire(btcentrocusto_, &TFrmFinanceiro::btcentrocustoClick);
  wire(btinserir_, &TFrmFinanceiro::btinserirClick);
  wire(btrelatorio_, &TFrmFinanceiro::btrelatorioClick);
  // In Browse, "Sair" closes the dialog. Otherwise it acts as "Cancelar" without asking: the
  // changes are marked as handled, Browse is restored, and the current row is loaded again over
  // what was typed.
  connect(btsair_, &QPushButton::clicked, this, [this] {
    if (mode_ == Mode::Browse) {
      reject();
      return;
    }
    behaviour_->markUnchanged();
    setMode(Mode::Browse);
    showRow();
  });
  // The walk moves the dataset directly, and the moved signal below refreshes the entry.
  connect(btprimeiro_, &QPushButton::clicked, dataset_, &Dataset::first);
  connect(btanterior_, &QPushButton::clicked, dataset_, &Dataset::prior);
  connect(btproximo_, &QPushButton::clicked, dataset_, &Dataset::next);
  connect(btultimo_, &QPushButton::clicked, dataset_, &Dataset::last);
  // Rows are reloaded only while browsing, so a move during typing leaves the typed fields alone.
  connect(dataset_, &Dataset::moved, this, [this] {
    if (mode_ == Mode::Browse) showRow();
  });
  connect(gridcc_, &RecordGrid::rowDoubleClicked, this, [this] { removeShare(); });

  behaviour_->onExit(edconta_, [this] { return accountCodeExit(edconta_, cbconta_); });
  behaviour_->onExit(cbconta_, [this] { return accountNameExit(edconta_, cbconta_); });
  // The && means contraChosen runs only after the contra account has passed its own lookup.
  behaviour_->onExit(edcontrapartida_, [this] {
    return accountCodeExit(edcontrapartida_, cbcontrapartida_) && contraChosen();
  });
  behaviour_->onExit(cbcontrapartida_, [this] {
    return accountNameExit(edcontrapartida_, cbcontrapartida_) && contraChosen();
  });
  behaviour_->onExit(medata_, [this] {
    if (medata_->isValidOrBlank()) return true;
    Messages::error(CashFlow::kInvalidDate);
    return false;
  });
  behaviour_->onExit(edplanoconta_, [this] { return edplanocontaExit(); });
  behaviour_->onExit(edvalor_, [this] {
    edvalor_->formatText();
    return true;
  });
  behaviour_->onExit(edvalorcc_, [this] {
    edvalorcc_->formatText();
    return true;
  });
  // mayFilter's result is ignored here: only a non-empty error refuses the exit, so a filter
  // refused without text still lets focus leave.
  behaviour_->onExit(medatafinal_, [this] {
    QString error;
    CashFlow::mayFilter({.start = medatainicial_->date(), .end = medatafinal_->date()}, &error);
    if (error.isEmpty()) return true;
    Messages::warning(error);
    return false;
  });
  behaviour_->addLookup(edplanoconta_, QStringLiteral("TFrmPlanoContasCons"), QStringLiteral("codigo"));
}

// opened_ makes the first show the only one that runs FormShow; later shows after a hide do not
// reload.
void TFrmFinanceiro::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  FormShow();
}

// Discarding changes is asked about only outside Browse. Refusing keeps the dialog open; otherwise
// the listing is closed before the dialog goes.
void TFrmFinanceiro::reject() {
  if (mode_ != Mode::Browse && !behaviour_->mayDiscardChanges()) return;
  dataset_->close();
  QDialog::reject();
}

// The lists are loaded, the mode is set and today's rows are filtered inside one
// ScreenBehaviour::Quiet scope, which ends when the function returns.
void TFrmFinanceiro::FormShow() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  fillHistories();
  QString error;
  // If the first list fails, the second is not loaded, and the error shown is that of the list
  // that failed.
  if (!cbconta_->load(kAccounts, {}, &error) || !cbcontrapartida_->load(kAccounts, {}, &error))
    Messages::error(error);
  setMode(Mode::Browse);
  medatainicial_->setDate(QDate::currentDate());
  medatafinal_->setDate(QDate::currentDate());
  btfiltrarClick();
}

// The histories are reloaded while the typed text is kept: clearing the combo would wipe its edit
// text, so it is saved and put back. When the read fails, the error is shown and the combo is left
// with no items.
void TFrmFinanceiro::fillHistories() {
  QStringList list;
  QString error;
  if (!CashFlow::histories(programDatabase(), &list, &error)) Messages::error(error);
  const QString typed = edhistorico_->currentText();
  edhistorico_->clear();
  edhistorico_->addItems(list);
  edhistorico_->setEditText(typed);
}

// Browse enables the walk, filtering, new, change, delete and the report, and closes the entry
// panel and "Gravar". Every other mode does the reverse.
void TFrmFinanceiro::setMode(Mode mode) {
  mode_ = mode;
  const bool browsing = mode == Mode::Browse;
  pnentrada_->setEnabled(!browsing);
  btgravar_->setEnabled(!browsing);
  for (QWidget *w : {static_cast<QWidget *>(btprimeiro_), static_cast<QWidget *>(btanterior_),
                     static_cast<QWidget *>(btproximo_), static_cast<QWidget *>(btultimo_),
                     static_cast<QWidget *>(btnovo_), static_cast<QWidget *>(btalterar_),
                     static_cast<QWidget *>(btexcluir_), static_cast<QWidget *>(btrelatorio_),
                     static_cast<QWidget *>(btfiltrar_)})
    w->setEnabled(browsing);
  btsair_->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
  // The contra account makes a transfer of a new entry only.
  edcontrapartida_->setEnabled(mode == Mode::New);
  cbcontrapartida_->setEnabled(mode == Mode::New);
}

// 0 stands for no current row: the dataset is closed, empty or not positioned. Callers use 0 as
// "nothing shown".
int TFrmFinanceiro::shownCodigo() const {
  return dataset_->isOpen() && !dataset_->isEmpty() && dataset_->row() >= 0
             ? dataset_->value(QStringLiteral("codigo")).toInt()
             : 0;
}

// The account, the date and the movement kind are left as they are. showRow clears the account and
// the date itself when there is no row.
void TFrmFinanceiro::clearEntry() {
  for (QLineEdit *e : {eddoc_, eddocorigem_, edplanoconta_, edcontrapartida_}) e->clear();
  edhistorico_->setEditText(QString());
  lbplanoconta_->clear();
  edvalor_->clear();
  cbcontrapartida_->clearText();
}

// The entry is read again through CashFlow::load by codigo, not from the grid's values. On a load
// failure the error is shown and the fields keep their previous contents, without being marked
// unchanged.
void TFrmFinanceiro::showRow() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  const int codigo = shownCodigo();
  if (codigo == 0) {
    clearEntry();
    edconta_->clear();
    cbconta_->clearText();
    medata_->clearDate();
    behaviour_->markUnchanged();
    return;
  }
  CashFlow::Row row;
  QString error;
  if (!CashFlow::load(programDatabase(), codigo, &row, &error)) {
    Messages::error(error);
    return;
  }
  clearEntry();
  edconta_->setText(row.entry.conta);
  cbconta_->setCode(row.entry.conta);
  medata_->setDate(row.entry.data);
  eddoc_->setText(row.entry.doc);
  eddocorigem_->setText(row.entry.docorigem);
  edhistorico_->setEditText(row.entry.historico);
  edplanoconta_->setText(row.entry.planoconta);
  lbplanoconta_->setText(row.planoDescricao);
  (row.entry.credit ? rbentrada_ : rbsaida_)->setChecked(true);
  edvalor_->setValue(row.entry.valor);
  behaviour_->markUnchanged();
}

// An empty code passes. A known code, for example "cx", sets the list to "CX", and only the main
// account then moves the focus to the date. An unknown code clears both the code and the name and
// refuses the exit. A lookup failure also refuses it.
bool TFrmFinanceiro::accountCodeExit(QLineEdit *code, QueryCombo *name) {
  const QString typed = code->text().trimmed();
  if (typed.isEmpty()) return true;
  QString descricao, error;
  bool found = false;
  if (!CashFlow::accountName(programDatabase(), typed, &descricao, &found, &error)) {
    Messages::error(error);
    return false;
  }
  if (!found) {
    Messages::information(CashFlow::kAccountNotFound);
    code->clear();
    name->clearText();
    return false;
  }
  name->setCode(typed.toUpper());
  if (code == edconta_) behaviour_->focusWithoutExit(medata_);
  return true;
}

// An empty name passes. A name not in the list is cleared and refused. A known name copies its
// code into the code field.
bool TFrmFinanceiro::accountNameExit(QLineEdit *code, QueryCombo *name) {
  if (name->isEmptyText()) return true;
  if (!name->isKnown()) {
    Messages::information(CashFlow::kAccountNotFound);
    name->clearText();
    return false;
  }
  code->setText(name->code().toString());
  return true;
}

// A contra account chosen without a document gets one made of the day and the time.
bool TFrmFinanceiro::contraChosen() {
  // This applies only when a contra account is typed and the document is still empty. After the
  // document is filled, the focus goes straight to "Gravar".
  if (edcontrapartida_->text().trimmed().isEmpty() || !eddoc_->text().trimmed().isEmpty()) return true;
  eddoc_->setText(CashFlow::transferDocument());
  behaviour_->focusWithoutExit(btgravar_);
  return true;
}

// The label is cleared first. An unknown code leaves it empty but still lets focus leave, and only
// a query failure refuses the exit.
bool TFrmFinanceiro::edplanocontaExit() {
  const QString code = edplanoconta_->text().trimmed();
  lbplanoconta_->clear();
  if (code.isEmpty()) return true;
  QSqlQuery q;
  QString error;
  if (!execBound(q, QStringLiteral("select descricao from planocontas where codigo = ?"), {code}, &error)) {
    Messages::error(error);
    return false;
  }
  if (q.next()) lbplanoconta_->setText(q.value(0).toString());
  return true;
}

// An amount that cannot be read becomes a default Money. btgravarClick checks the text before
// relying on this.
CashFlow::Entry TFrmFinanceiro::typedEntry() const {
  return {.conta = edconta_->text(),
          .data = medata_->date(),
          .doc = eddoc_->text(),
          .docorigem = eddocorigem_->text(),
          .historico = edhistorico_->currentText(),
          .planoconta = edplanoconta_->text(),
          .credit = rbentrada_->isChecked(),
          .valor = edvalor_->readValue().value_or(Money())};
}

// When mayFilter refuses, a warning is shown only if it gave a reason, and the listing stays as it
// was. Otherwise the dataset gets the new statement and opens. The entry shows the current row
// even when the open failed.
void TFrmFinanceiro::btfiltrarClick() {
  const CashFlow::Filter f{.start = medatainicial_->date(),
                           .end = medatafinal_->date(),
                           .conta = edcc_->text(),
                           .historico = edhistoricoI_->text().trimmed()};
  QString error;
  if (!CashFlow::mayFilter(f, &error)) {
    if (!error.isEmpty()) Messages::warning(error);
    return;
  }
  const CashFlow::Statement s = CashFlow::listing(f);
  dataset_->setStatement(s.sql, s.values);
  if (!dataset_->open(&error)) Messages::error(error);
  showRow();
}

// The fields are cleared and the histories reloaded before markUnchanged, so that the clearing
// itself does not count as typing.
void TFrmFinanceiro::btnovoClick() {
  clearEntry();
  setMode(Mode::New);
  fillHistories();
  behaviour_->markUnchanged();
  behaviour_->focusWithoutExit(edconta_);
}

// Change mode needs a shown row. Unlike New, it keeps the contra account fields disabled.
void TFrmFinanceiro::btalterarClick() {
  if (shownCodigo() == 0) return;
  setMode(Mode::Change);
  behaviour_->focusWithoutExit(edconta_);
}

void TFrmFinanceiro::btgravarClick() {
  if (mode_ == Mode::Browse) return;
  // A value that cannot be read, or beyond the money limit, is said as such and nothing is written; a
  // value not above zero is the ledger's own refusal.
  if (!edvalor_->text().trimmed().isEmpty() && !edvalor_->checkedValue()) return;
  const CashFlow::Entry entry = typedEntry();
  QString error;
  int saved = 0;
  // A new entry goes through insert together with its contra account, and the codigo given back is
  // the one located after saving. A change updates the shown codigo in place.
  if (mode_ == Mode::New) {
    const QString contra = edcontrapartida_->text().trimmed();
    CashFlow::Saved done;
    if (!CashFlow::insert(programDatabase(), entry, contra, &done, &error)) {
      // The insert's known error texts are told apart by comparison. A missing document moves the
      // focus to "Documento", and any other text is shown after kInsertFailed.
      if (error == CashFlow::kContraNeedsDoc) {
        Messages::information(error);
        behaviour_->focusWithoutExit(eddoc_);
      } else if (error == CashFlow::kAccountNotFound) {
        Messages::information(error);
      } else if (error == CashFlow::kInvalidDate || error == CashFlow::kInvalidValue) {
        Messages::error(error);
      } else {
        Messages::error(CashFlow::kInsertFailed + u'\n' + error);
      }
      return;
    }
    saved = done.codigo;
  } else {
    saved = shownCodigo();
    if (!CashFlow::update(programDatabase(), saved, entry, &error)) {
      Messages::error(error);
      return;
    }
  }
  behaviour_->markUnchanged();
  setMode(Mode::Browse);
  // The saved row shown again, also when it lies outside the period filtered.
  if (!dataset_->open(&error)) Messages::error(error);
  // If the saved row is not in the reopened listing, the filter is narrowed to the entry's date
  // alone and the row is searched for again. For example, an entry dated outside the period
  // becomes the only day filtered.
  if (!dataset_->locate(QStringLiteral("codigo"), saved)) {
    medatainicial_->setDate(entry.data);
    medatafinal_->setDate(entry.data);
    btfiltrarClick();
    dataset_->locate(QStringLiteral("codigo"), saved);
  }
  showRow();
  fillHistories();
}

void TFrmFinanceiro::btexcluirClick() {
  // A row must be shown and an account must be typed. The question offers Yes, No and Cancel with
  // No preselected, and an unanswered reason prompt stops the deletion.
  if (edconta_->text().trimmed().isEmpty() || shownCodigo() == 0) {
    Messages::information(CashFlow::kSelectRow);
    return;
  }
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                    QMessageBox::No) != QMessageBox::Yes)
    return;
  const std::optional<QString> reason =
      Messages::prompt(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Título"));
  if (!reason) return;
  QString error;
  int removed = 0;
  if (!CashFlow::remove(programDatabase(), shownCodigo(), *reason, &removed, &error)) Messages::error(error);
  // The listing is filtered again whether or not the removal succeeded.
  btfiltrarClick();
}

// The button toggles the panel. It opens only when an amount is typed, and each opening rereads
// the shares and clears the share amount.
void TFrmFinanceiro::btcentrocustoClick() {
  if (pncentrocusto_->isVisible()) {
    pncentrocusto_->hide();
    return;
  }
  if (edvalor_->text().trimmed().isEmpty()) return;
  openShares();
  pncentrocusto_->show();
  edvalorcc_->clear();
  behaviour_->focusWithoutExit(edsigla_);
}

void TFrmFinanceiro::openShares() {
  // The shares follow the entry as currently typed, so they are read again after every insertion
  // or removal.
  const CashFlow::Statement s = CashFlow::shares(typedEntry());
  shares_->setStatement(s.sql, s.values);
  QString error;
  if (!shares_->open(&error)) Messages::error(error);
}

void TFrmFinanceiro::btinserirClick() {
  // Both a carrier code and an amount are required. The insertion stops when checkedNonNegative
  // gives no value.
  if (edsigla_->text().trimmed().isEmpty() || edvalorcc_->text().trimmed().isEmpty()) return;
  const std::optional<Money> value = edvalorcc_->checkedNonNegative();
  if (!value) return;
  QString error;
  // The share is tied to the typed entry. No out-parameter is asked for, hence nullptr.
  if (!CashFlow::addShare(programDatabase(), typedEntry(), {edsigla_->text(), *value}, nullptr, &error)) {
    Messages::error(error);
    return;
  }
  openShares();
  edsigla_->clear();
  edvalorcc_->clear();
  behaviour_->focusWithoutExit(edsigla_);
}

// The share removed is the current row of DBGrid2, found by its codigo. It is removed only after a
// confirmation and a reason, and the list is read again even when the removal fails.
void TFrmFinanceiro::removeShare() {
  if (!shares_->isOpen() || shares_->isEmpty()) return;
  if (!Messages::confirm(QStringLiteral("Deseja excluir o registro?"))) return;
  const std::optional<QString> reason =
      Messages::prompt(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão Centro de Custo"));
  if (!reason) return;
  QString error;
  if (!CashFlow::removeShare(programDatabase(), shares_->value(QStringLiteral("codigo")).toInt(), *reason, &error))
    Messages::error(error);
  openShares();
}

void TFrmFinanceiro::btrelatorioClick() {
  // The report opens only when "TFrmRelCCImp" is registered with the screen opener, and only if
  // create gives a dialog.
  if (!Screens::has(QStringLiteral("TFrmRelCCImp"))) return;
  if (QDialog *d = Screens::create(QStringLiteral("TFrmRelCCImp"), this)) Screens::open(d);
}
