/*
 * Adds four tabs to the person screen: the loans, absences and overtime of the person returned by
 * the person callback, plus a list of sellers with the company their commissions pass through. A
 * Movement bundles one movement tab's page, labels, dataset and grid; makePage builds it and
 * reopen fills it for the current person. Entries are recorded when their edit field is left: the
 * exit handlers registered with ScreenBehaviour call EmployeeMovements, reload the tab and put
 * focus back on the date. A grid double-click confirms and then deletes the current row through
 * deleteRow, and each button first checks clickRefused.
 */
#include "registries/employeetabs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/report/render.h"
#include "data/connection.h"
#include "common/routines.h"
#include "registries/employeereports.h"

using EmployeeMovements::Person;

namespace {

// A label with an object name, used for the code and name shown on each movement tab.
QLabel *shown(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

// A right-aligned quantity edit built on Fields::upper.
QLineEdit *quantityEdit(QWidget *parent, const QString &name) {
  QLineEdit *e = Fields::upper(parent, name, 10);
  e->setAlignment(Qt::AlignRight);
  return e;
}

}  // namespace

EmployeeTabs::Movement EmployeeTabs::makePage(QTabWidget *pages, const QString &caption, const QString &suffix) {
  Movement m;
  m.page = new QWidget(pages);
  // Object names take the tab's suffix, e.g. E gives tsE, lbcodigoE, lbnomeE and DBGridE.
  m.page->setObjectName(QStringLiteral("ts") + suffix);
  auto *layout = new QVBoxLayout(m.page);
  auto *who = new QHBoxLayout;
  who->addWidget(new QLabel(QStringLiteral("Código:"), m.page));
  m.code = shown(m.page, QStringLiteral("lbcodigo") + suffix);
  who->addWidget(m.code);
  who->addSpacing(16);
  who->addWidget(new QLabel(QStringLiteral("Nome:"), m.page));
  m.name = shown(m.page, QStringLiteral("lbnome") + suffix);
  who->addWidget(m.name, 1);
  layout->addLayout(who);
  // The dataset is owned by this object rather than the page and has no statement until reopen
  // sets one.
  m.rows = new Dataset(this);
  m.grid = new RecordGrid(m.page, QStringLiteral("DBGrid") + suffix);
  m.grid->setDataset(m.rows);
  pages->addTab(m.page, caption);
  // pages_ collects every page so setEnabled can switch them all together.
  pages_ << m.page;
  return m;
}

EmployeeTabs::EmployeeTabs(QTabWidget *pages, ScreenBehaviour &behaviour, PersonFn person, QObject *parent)
    : QObject(parent), behaviour_(behaviour), person_(std::move(person)) {
  // ---- "Empréstimo" ----
  loans_ = makePage(pages, QStringLiteral("Empréstimo"), QStringLiteral("E"));
  {
    QWidget *p = loans_.page;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data"), p));
    medataE_ = Fields::date(p, QStringLiteral("medataE"), true);
    row->addWidget(medataE_);
    rbcreditoE_ = new QRadioButton(QStringLiteral("Crédito"), p);
    rbcreditoE_->setObjectName(QStringLiteral("rbcreditoE"));
    // Credit is preselected, so a value entered without picking a side records a credit.
    rbcreditoE_->setChecked(true);
    rbdebitoE_ = new QRadioButton(QStringLiteral("Débito"), p);
    rbdebitoE_->setObjectName(QStringLiteral("rbdebitoE"));
    row->addWidget(rbcreditoE_);
    row->addWidget(rbdebitoE_);
    row->addWidget(new QLabel(QStringLiteral("Valor"), p));
    edvalorE_ = Fields::amount(p, QStringLiteral("edvalorE"));
    row->addWidget(edvalorE_);
    row->addStretch();
    // The page's layout is the QVBoxLayout created in makePage, which makes this cast hold.
    auto *layout = static_cast<QVBoxLayout *>(p->layout());
    layout->addLayout(row);
    loans_.grid->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                             {QStringLiteral("credito"), QStringLiteral("Crédito"), GridColumn::Format::Amount},
                             {QStringLiteral("debito"), QStringLiteral("Débito"), GridColumn::Format::Amount},
                             {QStringLiteral("saldo"), QStringLiteral("Saldo"), GridColumn::Format::Amount}});
    layout->addWidget(loans_.grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btrelatorioE_ = Fields::button(p, QStringLiteral("Relatório"), QStringLiteral("btrelatorioE"));
    auto *sair = Fields::button(p, QStringLiteral("Sair"), QStringLiteral("btsairE"));
    buttons->addWidget(btrelatorioE_);
    buttons->addWidget(sair);
    layout->addLayout(buttons);
    // Leaving the value field is what records the loan; the handler's bool result goes back to
    // ScreenBehaviour.
    behaviour_.onExit(edvalorE_, [this] { return edvalorEExit(); });
    connect(loans_.grid, &RecordGrid::rowDoubleClicked, this, [this] { DBGridEDblClick(); });
    connect(btrelatorioE_, &QPushButton::clicked, this, [this] {
      // Every button first asks behaviour_ whether the click is refused.
      if (!behaviour_.clickRefused(btrelatorioE_)) btrelatorioEClick();
    });
    // Each tab's Sair only emits closeRequested; the owner of the tabs decides what closing does.
    connect(sair, &QPushButton::clicked, this, [this, sair] {
      if (!behaviour_.clickRefused(sair)) emit closeRequested();
    });
  }

  // ---- "Faltas" ----
  absences_ = makePage(pages, QStringLiteral("Faltas"), QStringLiteral("F"));
  {
    QWidget *p = absences_.page;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data"), p));
    medatafalta_ = Fields::date(p, QStringLiteral("medatafalta"), true);
    row->addWidget(medatafalta_);
    rbfalta_ = new QRadioButton(QStringLiteral("Falta"), p);
    rbfalta_->setObjectName(QStringLiteral("rbfalta"));
    // An unjustified absence is preselected; a justified one is recorded only from the remark
    // field.
    rbfalta_->setChecked(true);
    rbfaltajust_ = new QRadioButton(QStringLiteral("Falta Justificada"), p);
    rbfaltajust_->setObjectName(QStringLiteral("rbfaltajust"));
    row->addWidget(rbfalta_);
    row->addWidget(rbfaltajust_);
    row->addWidget(new QLabel(QStringLiteral("QTD"), p));
    edqtdF_ = quantityEdit(p, QStringLiteral("edqtdF"));
    row->addWidget(edqtdF_);
    row->addWidget(new QLabel(QStringLiteral("Observação"), p));
    edobsF_ = Fields::upper(p, QStringLiteral("edobsF"), 40);
    row->addWidget(edobsF_, 1);
    auto *layout = static_cast<QVBoxLayout *>(p->layout());
    layout->addLayout(row);
    absences_.grid->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                                {QStringLiteral("tipo"), QStringLiteral("Tipo")},
                                {QStringLiteral("qtd"), QStringLiteral("QTD")},
                                {QStringLiteral("obs"), QStringLiteral("Observação")}});
    layout->addWidget(absences_.grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *sair = Fields::button(p, QStringLiteral("Sair"), QStringLiteral("btsairF"));
    buttons->addWidget(sair);
    layout->addLayout(buttons);
    // Either field can record an absence: edqtdF records an unjustified one, and edobsF records a
    // justified one together with its remark.
    behaviour_.onExit(edqtdF_, [this] { return edqtdFExit(); });
    behaviour_.onExit(edobsF_, [this] { return edobsFExit(); });
    connect(absences_.grid, &RecordGrid::rowDoubleClicked, this, [this] { DBGridFDblClick(); });
    connect(sair, &QPushButton::clicked, this, [this, sair] {
      if (!behaviour_.clickRefused(sair)) emit closeRequested();
    });
  }

  // ---- "Horas Extras" ----
  overtime_ = makePage(pages, QStringLiteral("Horas Extras"), QStringLiteral("HE"));
  {
    QWidget *p = overtime_.page;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data"), p));
    medataHE_ = Fields::date(p, QStringLiteral("medataHE"), true);
    row->addWidget(medataHE_);
    row->addWidget(new QLabel(QStringLiteral("QTD"), p));
    edqtdHE_ = quantityEdit(p, QStringLiteral("edqtdHE"));
    row->addWidget(edqtdHE_);
    row->addStretch();
    auto *layout = static_cast<QVBoxLayout *>(p->layout());
    layout->addLayout(row);
    overtime_.grid->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                                {QStringLiteral("qtd"), QStringLiteral("QTD")}});
    layout->addWidget(overtime_.grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *sair = Fields::button(p, QStringLiteral("Sair"), QStringLiteral("btsairHE"));
    buttons->addWidget(sair);
    layout->addLayout(buttons);
    behaviour_.onExit(edqtdHE_, [this] { return edqtdHEExit(); });
    connect(overtime_.grid, &RecordGrid::rowDoubleClicked, this, [this] { DBGridHEDblClick(); });
    connect(sair, &QPushButton::clicked, this, [this, sair] {
      if (!behaviour_.clickRefused(sair)) emit closeRequested();
    });
  }

  // ---- "Funcionário/Filial" ----
  {
    // This page has no Movement because it lists sellers rather than one person's rows, but it
    // still joins pages_ below.
    auto *p = new QWidget(pages);
    p->setObjectName(QStringLiteral("tsFF"));
    auto *layout = new QVBoxLayout(p);
    auto *options = new QGroupBox(QStringLiteral("Opção"), p);
    auto *optionsLayout = new QHBoxLayout(options);
    rbgeralFF_ = new QRadioButton(QStringLiteral("Geral"), options);
    rbgeralFF_->setObjectName(QStringLiteral("rbgeralFF"));
    optionsLayout->addWidget(rbgeralFF_);
    optionsLayout->addStretch();
    layout->addWidget(options);
    // sellers_ stays unopened until Geral is clicked.
    sellers_ = new Dataset(this);
    DBGridFF_ = new RecordGrid(p, QStringLiteral("DBGridFF"));
    DBGridFF_->setDataset(sellers_);
    DBGridFF_->setColumns({{QStringLiteral("codigo"), QStringLiteral("Código")},
                           {QStringLiteral("nome"), QStringLiteral("Nome")},
                           {QStringLiteral("repasse"), QStringLiteral("Repasse")}});
    layout->addWidget(DBGridFF_, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Filial"), p));
    // The branch combo reports Filial não Cadastrada! for an unknown entry, and its typed text is
    // forced to upper case.
    cbfilialFF_ = Fields::query(p, QStringLiteral("cbfilialFF"), QStringLiteral("Filial não Cadastrada!"));
    Fields::applyRule(cbfilialFF_->lineEdit(), Fields::Case::Upper);
    row->addWidget(cbfilialFF_, 1);
    auto *atualizar = Fields::button(p, QStringLiteral("Atualizar"), QStringLiteral("btatualizar"));
    row->addWidget(atualizar);
    auto *sair = Fields::button(p, QStringLiteral("Sair"), QStringLiteral("btsairFF"));
    row->addWidget(sair);
    layout->addLayout(row);
    pages->addTab(p, QStringLiteral("Funcionário/Filial"));
    pages_ << p;
    connect(rbgeralFF_, &QRadioButton::clicked, this, [this] { rbgeralFFClick(); });
    connect(atualizar, &QPushButton::clicked, this, [this, atualizar] {
      if (!behaviour_.clickRefused(atualizar)) btatualizarClick();
    });
    connect(sair, &QPushButton::clicked, this, [this, sair] {
      if (!behaviour_.clickRefused(sair)) emit closeRequested();
    });
  }
}

void EmployeeTabs::reopen(Movement &m, const QString &statement) {
  const auto p = person_();
  // With no current person the dataset is closed and the labels are blanked, so no rows of an
  // earlier person stay visible.
  if (!p) {
    m.rows->close();
    m.code->clear();
    m.name->clear();
    return;
  }
  m.code->setText(QString::number(p->code));
  m.name->setText(p->name);
  // The person's code binds the single placeholder of each statement.
  m.rows->setStatement(statement, {p->code});
  // After a successful open the cursor goes to the last row, which for loans is the newest entry
  // and its current balance.
  if (m.rows->openOrShow()) m.rows->last();
}

// Call this after the current person changes; the three tabs reload in turn.
void EmployeeTabs::showPerson() {
  reopen(loans_, EmployeeMovements::loansStatement());
  reopen(absences_, EmployeeMovements::absencesStatement());
  reopen(overtime_, EmployeeMovements::overtimeStatement());
}

// Only the grid and the report button are hidden; loansVisible_ also blocks deleting and reporting
// from the loan tab.
void EmployeeTabs::setLoansVisible(bool visible) {
  loansVisible_ = visible;
  loans_.grid->setVisible(visible);
  btrelatorioE_->setVisible(visible);
}

void EmployeeTabs::setCompanies(const QList<QPair<QVariant, QString>> &companies) { cbfilialFF_->setItems(companies); }

void EmployeeTabs::setEnabled(bool enabled) {
  for (QWidget *p : pages_) p->setEnabled(enabled);
}

// A date counts only when the edit is filled in and holds a valid date.
bool EmployeeTabs::dateReady(DateEdit *date) const { return !date->isBlank() && date->date().isValid(); }

// Reads the text with the locale's decimal point, so under a comma locale 1,5 reads as 1.5; on a
// conversion error the message is shown and no value is returned.
std::optional<double> EmployeeTabs::quantity(QLineEdit *edit) {
  try {
    return Routines::readNumber(edit->text(), QLocale().decimalPoint().at(0));
  } catch (const Routines::ConversionError &e) {
    Messages::error(QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

void EmployeeTabs::deleteRow(Movement &m, const QString &statement, Remove remove) {
  const auto p = person_();
  // Nothing happens without a person or a current row.
  if (!p || m.rows->row() < 0) return;
  // codigo is taken before the question, from the row that was current at the double-click.
  const int codigo = m.rows->value(QStringLiteral("codigo")).toInt();
  // No is the default button, so pressing Enter does not delete.
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  QString error;
  if (!remove(*p, codigo, &error, dm().database())) Messages::error(error);
  // The tab is reloaded even after an error, so the grid shows the table as it now is.
  reopen(m, statement);
}

// ---- loans ----

bool EmployeeTabs::edvalorEExit() {
  const QString text = edvalorE_->text().trimmed();
  const auto p = person_();
  // An empty value, no person or an incomplete date lets the field be left without recording
  // anything.
  if (text.isEmpty() || !p || !dateReady(medataE_)) return true;
  const std::optional<Money> amount = edvalorE_->checkedValue();
  // An amount that checkedValue cannot read records nothing, and the exit returns false.
  if (!amount) return false;
  QString error;
  if (!EmployeeMovements::addLoan(*p, medataE_->date(), rbcreditoE_->isChecked(), *amount, &error)) {
    Messages::error(error);
    return false;  // the amount stays, to be entered again
  }
  // After a successful insert the list reloads onto the new last row, the value is cleared and
  // focus returns to the date, ready for the next entry.
  reopen(loans_, EmployeeMovements::loansStatement());
  edvalorE_->clear();
  behaviour_.focusWithoutExit(medataE_);
  return true;
}

void EmployeeTabs::DBGridEDblClick() {
  // Deleting by double-click works only while the loans are visible.
  if (!loansVisible_) return;
  deleteRow(loans_, EmployeeMovements::loansStatement(), EmployeeMovements::deleteLoan);
}

void EmployeeTabs::btrelatorioEClick() {
  const auto p = person_();
  if (!p || !loansVisible_) return;
  // The statement needs at least one loan row.
  if (loans_.rows->isEmpty()) {
    Messages::information(QStringLiteral("Nenhum empréstimo registrado para este funcionário(a)."));
    return;
  }
  QList<QVariantMap> rows;
  // The loaded rows are copied into maps keyed like the detail fields, so the printout shows
  // exactly what the grid shows without querying again.
  for (int i = 0; i < loans_.rows->rowCount(); ++i) {
    const QSqlRecord r = loans_.rows->record(i);
    rows << QVariantMap{{QStringLiteral("data"), r.value(QStringLiteral("data"))},
                        {QStringLiteral("credito"), r.value(QStringLiteral("credito"))},
                        {QStringLiteral("debito"), r.value(QStringLiteral("debito"))},
                        {QStringLiteral("saldo"), r.value(QStringLiteral("saldo"))}};
  }
  const Report::Declaration &declared = EmployeeReports::loanReport();
  Report::Definition report;
  QString error;
  // bands is called only to fetch the person and build the header; the declaration's query is not
  // run, and the screen's rows are laid out instead.
  if (!declared.bands(programDatabase(), {{QStringLiteral("codigo"), p->code}}, &report, &error)) {
    Messages::error(error);
    return;
  }
  Report::preview(report.layout(rows), declared.caption, loans_.page->window());
}

// ---- absences ----

bool EmployeeTabs::edqtdFExit() {
  // An empty quantity becomes 1 before anything else, so a single day is assumed.
  if (edqtdF_->text().trimmed().isEmpty()) edqtdF_->setText(QStringLiteral("1"));
  const auto p = person_();
  // Only an unjustified absence is recorded from this field; a justified one waits for its remark.
  if (!rbfalta_->isChecked() || !p || !dateReady(medatafalta_)) return true;
  const auto qtd = quantity(edqtdF_);
  if (!qtd) return false;
  QString error;
  // The trimmed text is passed as typed for the audit history, and the empty remark makes the type
  // F.
  if (!EmployeeMovements::addAbsence(*p, medatafalta_->date(), *qtd, edqtdF_->text().trimmed(), {}, &error)) {
    Messages::error(error);
    return false;
  }
  reopen(absences_, EmployeeMovements::absencesStatement());
  edqtdF_->clear();
  behaviour_.focusWithoutExit(medatafalta_);
  return true;
}

bool EmployeeTabs::edobsFExit() {
  const QString remark = edobsF_->text().trimmed();
  const auto p = person_();
  // A justified absence needs its justification: without a remark nothing is recorded.
  if (!rbfaltajust_->isChecked() || remark.isEmpty() || !p || !dateReady(medatafalta_)) return true;
  // The quantity defaults to 1 here as well, because the quantity field may have been left empty.
  if (edqtdF_->text().trimmed().isEmpty()) edqtdF_->setText(QStringLiteral("1"));
  const auto qtd = quantity(edqtdF_);
  // An unreadable quantity sends focus back to its field while the remark field may still be left,
  // so the remark stays for another try.
  if (!qtd) {
    behaviour_.focusWithoutExit(edqtdF_);
    return true;
  }
  QString error;
  if (!EmployeeMovements::addAbsence(*p, medatafalta_->date(), *qtd, edqtdF_->text().trimmed(), remark, &error)) {
    Messages::error(error);
    return false;
  }
  reopen(absences_, EmployeeMovements::absencesStatement());
  edqtdF_->clear();
  // Both fields are cleared after recording, so a remark is not carried into the next absence.
  edobsF_->clear();
  behaviour_.focusWithoutExit(medatafalta_);
  return true;
}

void EmployeeTabs::DBGridFDblClick() {
  deleteRow(absences_, EmployeeMovements::absencesStatement(), EmployeeMovements::deleteAbsence);
}

// ---- overtime ----

bool EmployeeTabs::edqtdHEExit() {
  const auto p = person_();
  // Unlike absences, an empty quantity records nothing here.
  if (edqtdHE_->text().trimmed().isEmpty() || !p || !dateReady(medataHE_)) return true;
  const auto qtd = quantity(edqtdHE_);
  if (!qtd) return false;
  QString error;
  if (!EmployeeMovements::addOvertime(*p, medataHE_->date(), *qtd, edqtdHE_->text().trimmed(), &error)) {
    Messages::error(error);
    return false;
  }
  reopen(overtime_, EmployeeMovements::overtimeStatement());
  edqtdHE_->clear();
  behaviour_.focusWithoutExit(medataHE_);
  return true;
}

void EmployeeTabs::DBGridHEDblClick() {
  deleteRow(overtime_, EmployeeMovements::overtimeStatement(), EmployeeMovements::deleteOvertime);
}

// ---- sellers and the company they pass their commissions on through ----

void EmployeeTabs::rbgeralFFClick() {
  // The company is shown by its nickname, as the "Repasse" field names it.
  sellers_->setStatement(
      QStringLiteral("select f.codigo, f.nome, f.empresa, r.apelido as repasse "
                     "from fornecedores f left join fornecedores r on r.codigo = f.empresa "
                     "where f.funcao like '%VEND%' order by f.nome, f.codigo"));
  // Geral loads every seller whose funcao contains VEND, ordered by name; the left join keeps
  // sellers without a company, with a null repasse.
  sellers_->openOrShow();
  behaviour_.focusWithoutExit(DBGridFF_);
}

void EmployeeTabs::btatualizarClick() {
  // A selected seller is required.
  if (sellers_->row() < 0) return;
  const QVariant company = cbfilialFF_->code();
  // A null code means the typed branch matched no company, so nothing is written.
  if (company.isNull()) {
    Messages::information(QStringLiteral("Filial não Cadastrada!"));
    behaviour_.focusWithoutExit(cbfilialFF_);
    return;
  }
  const QVariant seller = sellers_->value(QStringLiteral("codigo"));
  QString error;
  // The seller's code and name come from the current grid row; the combo's current text is the
  // company name written to the audit.
  if (!EmployeeMovements::assignCompany({seller.toInt(), sellers_->value(QStringLiteral("nome")).toString()}, company,
                                        cbfilialFF_->currentText(), &error)) {
    Messages::error(error);
    return;
  }
  // The list is reopened so that it shows the new repasse.
  if (!sellers_->openOrShow()) return;
  // The updated seller is found again and the cursor moves one row on, so the next seller is ready
  // for assignment; if the seller is not found, the cursor stays where the reopen left it.
  if (sellers_->locate(QStringLiteral("codigo"), seller)) sellers_->next();
}
