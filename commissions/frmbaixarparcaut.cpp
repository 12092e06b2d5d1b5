/*
 * Drives the import of a commission statement file and the undo of past imports. The user picks an
 * insurer or an administrator, a credit date, a file and optionally an account. The insurer and
 * administrator exit handlers check the name and point the file list at that name's subfolder of
 * the statements root. runImport repeats those checks, chooses the import route, asks before
 * importing a file seen before, and runs Statement::runImport with a callback that feeds Panel1
 * and Gauge1. "Relatório" first runs the import in analysis mode when that box is checked, then
 * reads the report lines and shows them in a preview or a spreadsheet. The "Lotes" tab lists the
 * batches of the last twelve months and undoes the selected one.
 */
#include "commissions/frmbaixarparcaut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/config.h"
#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/dataset.h"
#include "app/record/progress.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "commissions/core/statementbatches.h"
#include "commissions/core/statementimport.h"
#include "commissions/statementreport.h"
#include "common/report/render.h"
#include "common/report/report.h"
#include "common/report/source.h"
#include "common/spreadsheet/templateexport.h"
#include "data/connection.h"

namespace {

// Collects the first column of each row as text. A failing query gives an empty list, so the combo
// simply gets no items.
QStringList column(const QString &sql) {
  QSqlQuery q;
  QStringList out;
  if (dm().query(q, sql))
    while (q.next()) out << q.value(0).toString();
  return out;
}

}  // namespace

// The statements root is read from the configuration once. fillLists runs after buildControls
// because it fills the combos built there.
TFrmBaixarParcAut::TFrmBaixarParcAut(QWidget *parent)
    : QDialog(parent),
      behaviour_(new ScreenBehaviour(this)),
      batches_(new Dataset(this)),
      root_(AppConfig::load().statementsFolder()) {
  setObjectName(QStringLiteral("TFrmBaixarParcAut"));
  setWindowTitle(QStringLiteral("Baixar Extrato de Comissões"));
  buildControls();
  fillLists();
}

void TFrmBaixarParcAut::buildControls() {
  // Free text lets the user type a name that is not in the list; the exit handlers then check it.
  cbseguradora = Fields::combo(this, QStringLiteral("cbseguradora"), {}, /*freeText=*/true);
  cbadministradora = Fields::combo(this, QStringLiteral("cbadministradora"), {}, /*freeText=*/true);
  mepagto = Fields::date(this, QStringLiteral("mepagto"));
  mepagto->setDate(QDate::currentDate());
  mepagto->setMaximumWidth(100);
  cb1 = Fields::combo(this, QStringLiteral("cb1"), {}, /*freeText=*/true, Fields::Case::AsTyped);
  cbconta = Fields::combo(this, QStringLiteral("cbconta"), {}, /*freeText=*/true);
  for (QComboBox *c : {cbseguradora, cbadministradora, cb1, cbconta}) c->setMinimumWidth(260);

  rbProposta = new QRadioButton(QStringLiteral("Proposta / Apólice"), this);
  rbProposta->setObjectName(QStringLiteral("rbProposta"));
  rbProposta->setChecked(true);
  rbNome = new QRadioButton(QStringLiteral("Nome"), this);
  rbNome->setObjectName(QStringLiteral("rbNome"));
  auto check = [this](const QString &name, const QString &text) {
    auto *c = new QCheckBox(text, this);
    c->setObjectName(name);
    return c;
  };
  chPME = check(QStringLiteral("chPME"), QStringLiteral("PME"));
  chNovoLayout = check(QStringLiteral("chNovoLayout"), QStringLiteral("Novo Layout"));
  // Checked by default; chooseRoute receives it together with chPME.
  chNovoLayout->setChecked(true);
  chAnalisar = check(QStringLiteral("chAnalisar"), QStringLiteral("Analisar Extrato (Recebimento) X Valor Proposta"));
  chExcel = check(QStringLiteral("chExcel"), QStringLiteral("Excel"));

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setValue(0);

  btbaixar = Fields::button(this, QStringLiteral("&Baixar"), QStringLiteral("btbaixar"));
  btrelatorio = Fields::button(this, QStringLiteral("&Relatório"), QStringLiteral("btrelatorio"));
  btsair = Fields::button(this, QStringLiteral("&Sair"), QStringLiteral("btsair"));

  auto *fields = new QGridLayout;
  int row = 0;
  // Each call puts the label in column 0 and the field in column 1 of a new row, so the order of
  // the calls is the order on screen.
  auto add = [&](const QString &caption, QWidget *field) {
    fields->addWidget(Fields::label(this, caption, field), row, 0);
    fields->addWidget(field, row++, 1);
  };
  add(QStringLiteral("Seguradora"), cbseguradora);
  add(QStringLiteral("Administradora"), cbadministradora);
  add(QStringLiteral("Data Crédito"), mepagto);
  add(QStringLiteral("Nome do Arquivo:"), cb1);
  add(QStringLiteral("Conta Corrente Crédito"), cbconta);

  auto *order = new QGroupBox(QStringLiteral("Organizar por "), this);
  auto *orderLayout = new QHBoxLayout(order);
  orderLayout->addWidget(rbProposta);
  orderLayout->addWidget(rbNome);
  auto *options = new QHBoxLayout;
  options->addWidget(order);
  options->addWidget(chPME);
  options->addWidget(chNovoLayout);
  options->addWidget(chExcel);
  options->addStretch();

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btbaixar);
  buttons->addWidget(btrelatorio);
  buttons->addWidget(btsair);

  pcImportacao = new QTabWidget(this);
  pcImportacao->setObjectName(QStringLiteral("pcImportacao"));
  auto *importPage = new QWidget(pcImportacao);
  auto *page = new QVBoxLayout(importPage);
  page->addLayout(fields);
  page->addLayout(options);
  page->addWidget(chAnalisar);
  page->addWidget(Panel1);
  page->addWidget(Gauge1);
  pcImportacao->addTab(importPage, QStringLiteral("Importar"));

  auto *batchPage = new QWidget(pcImportacao);
  grdLotes = new RecordGrid(batchPage, QStringLiteral("grdLotes"));
  grdLotes->setDataset(batches_);
  using Format = GridColumn::Format;
  grdLotes->setColumns({{QStringLiteral("lote"), QStringLiteral("Lote")},
                        {QStringLiteral("arquivo"), QStringLiteral("Arquivo")},
                        {QStringLiteral("operadora"), QStringLiteral("Operadora")},
                        {QStringLiteral("layout"), QStringLiteral("Layout")},
                        {QStringLiteral("data_credito"), QStringLiteral("Data Crédito"), Format::Date},
                        {QStringLiteral("usuario"), QStringLiteral("Usuário")},
                        {QStringLiteral("inicio"), QStringLiteral("Início")},
                        {QStringLiteral("fim"), QStringLiteral("Fim")},
                        {QStringLiteral("linhas"), QStringLiteral("Linhas")},
                        {QStringLiteral("creditos"), QStringLiteral("Créditos")},
                        {QStringLiteral("total"), QStringLiteral("Total"), Format::Amount},
                        {QStringLiteral("desfeito_por"), QStringLiteral("Desfeito por")},
                        {QStringLiteral("desfeito_em"), QStringLiteral("Desfeito em")}});
  btdesfazer = Fields::button(batchPage, QStringLiteral("&Desfazer Importação"), QStringLiteral("btdesfazer"));
  auto *batchButtons = new QHBoxLayout;
  batchButtons->addStretch();
  batchButtons->addWidget(btdesfazer);
  auto *batchLayout = new QVBoxLayout(batchPage);
  batchLayout->addWidget(grdLotes);
  batchLayout->addLayout(batchButtons);
  pcImportacao->addTab(batchPage, QStringLiteral("Lotes"));

  auto *screen = new QVBoxLayout(this);
  screen->addWidget(pcImportacao);
  screen->addLayout(buttons);

  // The insurer and administrator handlers return false on an unknown name. cbcontaExit always
  // returns true and only blanks an unknown account.
  behaviour_->onExit(cbseguradora, [this] { return cbseguradoraExit(); });
  behaviour_->onExit(cbadministradora, [this] { return cbadministradoraExit(); });
  behaviour_->onExit(cbconta, [this] { return cbcontaExit(); });
  // While analysis is checked, Baixar is disabled; btbaixarClick also tests the box itself.
  connect(chAnalisar, &QCheckBox::toggled, this, [this](bool on) { btbaixar->setEnabled(!on); });
  connect(btbaixar, &QPushButton::clicked, this, &TFrmBaixarParcAut::btbaixarClick);
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmBaixarParcAut::btrelatorioClick);
  connect(btsair, &QPushButton::clicked, this, &QDialog::reject);
  connect(btdesfazer, &QPushButton::clicked, this, &TFrmBaixarParcAut::btdesfazerClick);
  // Each switch to the batches tab hides the import buttons and reads the list again, so a batch
  // imported meanwhile appears.
  connect(pcImportacao, &QTabWidget::currentChanged, this, [this, batchPage](int) {
    const bool onBatches = pcImportacao->currentWidget() == batchPage;
    btbaixar->setVisible(!onBatches);
    btrelatorio->setVisible(!onBatches);
    if (onBatches) refreshBatches();
  });
  resize(720, 400);
}

void TFrmBaixarParcAut::fillLists() {
  // Names are upper-cased before sorting, so names that differ only in case collapse into one
  // entry: "Alfa" and "ALFA" both become a single "ALFA".
  QStringList insurers = column(QStringLiteral("SELECT fantasia FROM clientes WHERE fantasia <> ''"));
  for (QString &name : insurers) name = name.toUpper();
  insurers.sort();
  insurers.removeDuplicates();
  cbseguradora->addItems(insurers);
  // Index -1 leaves the combo blank, so no insurer is preselected.
  cbseguradora->setCurrentIndex(-1);
  cbadministradora->addItems(column(QStringLiteral("SELECT nome FROM adma WHERE ativo = 'S' ORDER BY nome")));
  cbadministradora->setCurrentIndex(-1);
  cbconta->addItems(column(QStringLiteral("SELECT descricao FROM contascorrente ORDER BY descricao")));
  // The account combo starts on the default account's description.
  cbconta->setCurrentText(Statement::defaultAccountDescription(programDatabase()));
  // With no insurer chosen, the root lists only .xlsx files.
  listFiles(root_, {QStringLiteral("*.xlsx")});
}

void TFrmBaixarParcAut::listFiles(const QString &folder, const QStringList &patterns) {
  if (folder == folder_ && cb1->count() > 0) return;  // the same folder keeps the file chosen
  folder_ = folder;
  cb1->clear();
  // An empty folder (a name without a subfolder) leaves the list empty, so chosenPath returns
  // empty and no import runs.
  if (!folder.isEmpty()) cb1->addItems(QDir(folder).entryList(patterns, QDir::Files, QDir::Name));
  cb1->setCurrentIndex(-1);
}

bool TFrmBaixarParcAut::cbseguradoraExit() {
  const QString name = cbseguradora->currentText().trimmed();
  // Clearing the insurer brings back the root's listing.
  if (name.isEmpty()) {
    listFiles(root_, {QStringLiteral("*.xlsx")});
    return true;
  }
  int code = 0;
  Money fee;
  QString error;
  // code and fee are filled only to prove the insurer exists; only the error text is used.
  if (!Statement::findInsurer(programDatabase(), name, &code, &fee, &error)) {
    Messages::information(error);
    return false;
  }
  const QString folder = Statement::insurerFolder(name);
  // A subfolder lists files of every type, not only .xlsx.
  listFiles(folder.isEmpty() ? QString() : QDir(root_).filePath(folder), {QStringLiteral("*.*")});
  return true;
}

bool TFrmBaixarParcAut::cbadministradoraExit() {
  const QString name = cbadministradora->currentText().trimmed();
  // Unlike an empty insurer, an empty administrator leaves the file list as it is.
  if (name.isEmpty()) return true;
  int code = 0;
  QString error;
  if (!Statement::findAdministrator(programDatabase(), name, &code, &error)) {
    Messages::information(error);
    return false;
  }
  const QString folder = Statement::administratorFolder(name);
  listFiles(folder.isEmpty() ? QString() : QDir(root_).filePath(folder), {QStringLiteral("*.*")});
  return true;
}

bool TFrmBaixarParcAut::cbcontaExit() {
  if (cbconta->currentText().trimmed().isEmpty()) return true;
  QString conta, error;
  // An unknown account is reported and blanked, but the exit is allowed, so the account stays
  // optional.
  if (!Statement::findAccount(programDatabase(), cbconta->currentText(), &conta, &error)) {
    Messages::information(error);
    cbconta->setCurrentText(QString());
  }
  return true;
}

QString TFrmBaixarParcAut::chosenPath() const {
  const QString file = cb1->currentText().trimmed();
  // An empty result is what runImport treats as a missing file.
  if (file.isEmpty() || folder_.isEmpty()) return {};
  return QDir(folder_).filePath(file);
}

// Returns false both when a field is missing, with no message, and after a shown error; callers
// simply stop.
bool TFrmBaixarParcAut::runImport(bool analysis, Statement::ImportSummary *summary) {
  // pressed by its shortcut the button takes no focus, so the fields have not been left yet
  for (QWidget *field : {static_cast<QWidget *>(cbseguradora), static_cast<QWidget *>(cbadministradora),
                         static_cast<QWidget *>(mepagto), static_cast<QWidget *>(cbconta)})
    if (!behaviour_->runExit(field)) {
      // Focus returns to the field that failed without running its exit check again.
      behaviour_->focusWithoutExit(field);
      return false;
    }
  const QString insurer = cbseguradora->currentText().trimmed();
  // An insurer takes precedence; the administrator is used only when no insurer is typed.
  const QString administrator = insurer.isEmpty() ? cbadministradora->currentText().trimmed() : QString();
  const QString path = chosenPath();
  if (!mepagto->date().isValid() || path.isEmpty()) return false;  // missing fields: nothing happens
  // Analysis runs only for an insurer; with an administrator alone nothing happens.
  if (analysis && insurer.isEmpty()) return false;

  Statement::ImportOptions options;
  QString error;
  // chooseRoute turns the insurer or administrator and the two check boxes into import options, or
  // fails with a message to show.
  if (!Statement::chooseRoute(programDatabase(), insurer, administrator, chPME->isChecked(), chNovoLayout->isChecked(),
                              &options, &error)) {
    Messages::information(error);
    return false;
  }
  // Only a typed account is looked up; its result fills options.account.
  if (!cbconta->currentText().trimmed().isEmpty() &&
      !Statement::findAccount(programDatabase(), cbconta->currentText(), &options.account, &error)) {
    Messages::information(error);
    return false;
  }
  options.path = path;
  options.creditDate = mepagto->date();
  options.analysis = analysis;
  if (!analysis) {
    // the same statement again (the file under any name): imported only when the user says so
    QString sha256;
    std::optional<Statement::Batches::EarlierImport> earlier;
    // The file's SHA-256 identifies it whatever its name. A failure to hash it or to search
    // earlier batches stops the import before anything is written.
    if (!Statement::Batches::fileSha256(path, &sha256, &error) ||
        !Statement::Batches::findEarlierImport(programDatabase(), sha256, &earlier, &error)) {
      Messages::information(error);
      return false;
    }
    if (earlier && !Messages::confirm(Statement::Batches::earlierImportQuestion(*earlier))) return false;
    // Set only when the user confirmed importing a file that was already imported.
    options.reimport = earlier.has_value();
  }

  Progress progress(Panel1, Gauge1);
  progress.start(0);
  QElapsedTimer sinceShown;
  sinceShown.start();
  Statement::ImportSummary ownSummary;
  // The callback and the import always need a summary, so a local one is used when the caller
  // passes none, as btrelatorioClick does.
  if (!summary) summary = &ownSummary;
  // The dialog is disabled while the import runs, so no other action can start. It is enabled
  // again before any message is shown.
  setEnabled(false);
  const bool ok =
      Statement::runImport(programDatabase(), options, summary, &error, [&](const QString &text, int done, int total) {
        // A total of 0 leaves the bar at its previous range and value.
        if (total > 0) {
          Gauge1->setRange(0, total);
          Gauge1->setValue(done);
        }
        // The label is refreshed at most every 100 ms, and always on the last step, when done
        // equals total. A run of 2 seconds therefore changes the text about 20 times.
        if (done == total || sinceShown.elapsed() >= 100) {
          progress.setText(text);
          sinceShown.restart();
        }
      });
  setEnabled(true);
  if (!ok) {
    // A failure clears the status label before the error is shown.
    Panel1->clear();
    Messages::information(error);
    return false;
  }
  progress.finish(QStringLiteral("Dados Importados..."));
  return true;
}

void TFrmBaixarParcAut::btbaixarClick() {
  // In analysis mode Baixar does nothing, because the analysis run starts from Relatório.
  if (behaviour_->clickRefused(sender()) || chAnalisar->isChecked()) return;
  Statement::ImportSummary summary;
  if (runImport(false, &summary))
    Messages::plain(QStringLiteral("Importação Finalizada!!!\n\n") + Statement::summaryText(summary, false), QString());
}

// The window runs from midnight twelve months back to the start of tomorrow, so all of today's
// imports are included.
void TFrmBaixarParcAut::refreshBatches() {
  const QDate today = QDate::currentDate();
  batches_->setStatement(Statement::Batches::listStatement(),
                         {QDateTime(today.addMonths(-12), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
  batches_->openOrShow();
}

void TFrmBaixarParcAut::btdesfazerClick() {
  // With an empty list there is nothing to undo.
  if (behaviour_->clickRefused(sender()) || batches_->isEmpty()) return;
  // The batch number is read before the confirmation and reused after the refresh to find the row
  // again.
  const int batch = batches_->value(QStringLiteral("lote")).toInt();
  if (!Messages::confirm(QStringLiteral("Desfazer a importação do lote %1?").arg(batch))) return;
  Statement::Batches::UndoSummary summary;
  QString error;
  if (!Statement::Batches::undoBatch(programDatabase(), batch, &summary, &error)) {
    Messages::information(error);
    return;
  }
  // The list is read again to show the undo, and the cursor goes back to the same batch.
  refreshBatches();
  batches_->locate(QStringLiteral("lote"), batch);
  Messages::information(Statement::Batches::undoSummaryText(batch, summary));
}

void TFrmBaixarParcAut::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  const bool analysis = chAnalisar->isChecked();
  // In analysis mode the file is read first; if that does not run, no report is made.
  if (analysis && !runImport(true)) return;
  QList<Statement::ReportLine> lines;
  QString error;
  // rbNome orders the lines by name instead of by proposal.
  if (!Statement::reportLines(programDatabase(), analysis, rbNome->isChecked(), &lines, &error)) {
    Messages::information(error);
    return;
  }
  const QString title = StatementReport::title(analysis, cbseguradora->currentText());

  // The spreadsheet has headings in row 1 and one line per row from row 2, with the eight fields
  // in fixed columns. No preview follows.
  if (chExcel->isChecked()) {
    try {
      Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"));
      for (int c = 0; c < StatementReport::headings().size(); ++c) sheet.setText(1, c + 1, StatementReport::headings().at(c));
      int row = 2;
      for (const Statement::ReportLine &l : lines) {
        sheet.setDate(row, 1, l.dataPgto);
        sheet.setAmount(row, 2, l.valorBase);
        sheet.setAmount(row, 3, l.vlrComissionado);
        sheet.setDate(row, 4, l.dataBaixa);
        sheet.setAmount(row, 5, l.valorDoc);
        sheet.setText(row, 6, l.apolice);
        sheet.setNumber(row, 7, l.parcela);
        sheet.setText(row, 8, l.nome);
        ++row;
      }
      Messages::information(sheet.saveAndOpen().message());
    } catch (const Spreadsheet::Error &e) {
      // Template, fill and save failures arrive as Spreadsheet::Error, and only their message is
      // shown.
      Messages::information(e.message());
    }
    return;
  }
  // Without Excel, the lines are laid out in the report definition and previewed under the same
  // title.
  Report::preview(StatementReport::definition(title).layout(StatementReport::rowsOf(lines)), title, this);
}
