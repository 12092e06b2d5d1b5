/*
 * Builds the import dialog: operator and product combos checked on exit against the import core, a
 * combo of the imports folder's spreadsheets, and "Importar", which opens the chosen workbook and
 * hands it to PmeImport::run. The two name lists are read on the first showing only, while the
 * file list is read again whenever the folder changes. While a run is in progress, running_
 * disables the inputs and turns a second click and every reject into no-ops. Panel1 shows each
 * proposal as it is read, then either the counts of a stopped import or "Dados Importados...".
 */
#include "production/frmplanosaudeempimp.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "app/config.h"
#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/progress.h"
#include "app/record/screenbehaviour.h"
#include "common/routines.h"
#include "common/spreadsheet/workbook.h"
#include "production/core/pmeimport.h"

TFrmPlanoSaudeEmpImp::TFrmPlanoSaudeEmpImp(QWidget *parent)
    : QDialog(parent),
      behaviour_(new ScreenBehaviour(this)),
      importsFolder_(
          AppConfig::load().documentsFolder(QStringLiteral("propostas_pme"), QStringLiteral("Propostas PME"))) {
  setObjectName(QStringLiteral("TFrmPlanoSaudeEmpImp"));
  setWindowTitle(QStringLiteral("Importar Propostas PME"));
  auto *layout = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  layout->addLayout(grid);

  cbseguradora_ = Fields::combo(this, QStringLiteral("cbseguradora"), {}, true);
  cbproduto_ = Fields::combo(this, QStringLiteral("cbproduto"), {}, true);
  // File names keep their case: the folder may be on a file system that tells cases apart.
  cb1_ = Fields::combo(this, QStringLiteral("cb1"), {}, true, Fields::Case::AsTyped);
  for (QComboBox *c : {cbseguradora_, cbproduto_, cb1_}) c->setMinimumContentsLength(40);
  grid->addWidget(Fields::label(this, QStringLiteral("Seguradora"), cbseguradora_), 0, 0);
  grid->addWidget(cbseguradora_, 0, 1);
  grid->addWidget(Fields::label(this, QStringLiteral("Produto"), cbproduto_), 1, 0);
  grid->addWidget(cbproduto_, 1, 1);
  grid->addWidget(Fields::label(this, QStringLiteral("Nome do Arquivo:"), cb1_), 2, 0);
  grid->addWidget(cb1_, 2, 1);

  auto *buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  buttons->addStretch(1);
  btrelatorio_ = Fields::button(this, QStringLiteral("Importar"), QStringLiteral("btrelatorio"));
  btsair_ = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btsair"));
  buttons->addWidget(btrelatorio_);
  buttons->addWidget(btsair_);

  Panel1_ = new QLabel(this);
  Panel1_->setObjectName(QStringLiteral("Panel1"));
  Panel1_->setFrameShape(QFrame::Panel);
  Panel1_->setFrameShadow(QFrame::Sunken);
  Panel1_->setWordWrap(true);  // the counts of an import that stopped are long
  // Two text lines plus 8 pixels of frame, so a wrapped summary keeps both lines visible.
  Panel1_->setMinimumHeight(2 * Panel1_->fontMetrics().height() + 8);
  layout->addWidget(Panel1_);

  // A false return from these exit checks keeps the focus in the combo.
  behaviour_->onExit(cbseguradora_, [this] {
    return knownName(cbseguradora_, &PmeImport::operatorCode, QStringLiteral("Seguradora não Cadastrada!"));
  });
  behaviour_->onExit(cbproduto_, [this] {
    return knownName(cbproduto_, &PmeImport::productCode, QStringLiteral("Produto não Cadastrado!"));
  });
  connect(btrelatorio_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btrelatorio_)) btrelatorioClick();
  });
  // Sair goes through reject(), which is virtual, so the running_ guard in the override covers
  // this button as well as Escape.
  connect(btsair_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmPlanoSaudeEmpImp::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // A dialog shown again keeps its lists and whatever was typed.
  if (opened_) return;
  opened_ = true;
  QString error;
  const QStringList operators = PmeImport::operatorNames(&error);
  // Products are read only when the operators came back without error, so at most one message
  // appears and a failed read leaves the products combo empty.
  const QStringList products = error.isEmpty() ? PmeImport::productNames(&error) : QStringList();
  if (!error.isEmpty()) Messages::error(error);
  for (auto [combo, items] : {std::pair{cbseguradora_, operators}, std::pair{cbproduto_, products}}) {
    combo->clear();
    combo->addItems(items);
    // No item is chosen, so an empty name passes knownName and "Importar" does nothing until all
    // three combos are filled.
    combo->setCurrentIndex(-1);
  }
  listFiles();
  behaviour_->focusWithoutExit(cbseguradora_);
}

void TFrmPlanoSaudeEmpImp::setImportsFolder(const QString &folder) {
  importsFolder_ = folder;
  // Any file name typed for the old folder is cleared with the list.
  listFiles();
}

void TFrmPlanoSaudeEmpImp::listFiles() {
  const QDir folder(importsFolder_);
  QStringList names;
  // A file matched by two patterns is listed once, and entries that are not regular files, such as
  // folders, are dropped.
  for (const QString &pattern : PmeImport::filePatterns())
    for (const QString &name : Routines::filesOfFolder(folder.filePath(pattern)))
      if (QFileInfo(folder.filePath(name)).isFile() && !names.contains(name)) names << name;
  names.sort(Qt::CaseInsensitive);
  cb1_->clear();
  cb1_->addItems(names);
  cb1_->setCurrentIndex(-1);
}

bool TFrmPlanoSaudeEmpImp::knownName(const QComboBox *combo, int (*code)(const QString &, QString *, QSqlDatabase),
                                     const QString &unknown) {
  const QString name = combo->currentText().trimmed();
  // An empty name passes here; btrelatorioClick refuses the import later.
  if (name.isEmpty()) return true;
  QString error;
  // A nonzero code means the name was found. If the lookup fails with an error text, that text is
  // shown instead of the "not registered" message. For example, "ABC" with no row and no error
  // gives "Seguradora não Cadastrada!", and the focus stays in the combo.
  if (code(name, &error, programDatabase()) != 0) return true;
  Messages::information(error.isEmpty() ? unknown : error);
  return false;
}

void TFrmPlanoSaudeEmpImp::btrelatorioClick() {
  // A click that arrives during a run is ignored.
  if (running_) return;
  const QString operatorName = cbseguradora_->currentText().trimmed();
  const QString product = cbproduto_->currentText().trimmed();
  const QString file = cb1_->currentText().trimmed();
  if (operatorName.isEmpty() || product.isEmpty() || file.isEmpty()) return;

  // The optional lets the workbook be built inside the try and used after it. A spreadsheet error
  // shows its message before anything is disabled.
  std::optional<Spreadsheet::Workbook> book;
  try {
    book.emplace(QDir(importsFolder_).filePath(file));
  } catch (const Spreadsheet::Error &e) {
    Messages::error(e.message());
    return;
  }
  // While the rows are written, the fields and buttons wait.
  const auto setRunning = [this](bool on) {
    running_ = on;
    for (QWidget *w : std::initializer_list<QWidget *>{cbseguradora_, cbproduto_, cb1_, btrelatorio_, btsair_})
      w->setEnabled(!on);
  };
  setRunning(true);
  Progress progress(Panel1_, nullptr);
  PmeImport::Outcome outcome;
  const bool complete =
      PmeImport::run(*book, operatorName, product, &outcome, [&progress](int, const QString &proposal) {
        progress.step(QStringLiteral("Aguarde...Lendo Proposta: ") + proposal);
      });
  setRunning(false);
  // A stopped import shows its counts in Panel1 and its error in a message box.
  if (!complete) {
    Panel1_->setText(PmeImport::summary(outcome));
    Messages::error(outcome.error);
    return;
  }
  Panel1_->setText(QStringLiteral("Dados Importados..."));
}

void TFrmPlanoSaudeEmpImp::reject() {
  // the window stays while its import runs
  if (!running_) QDialog::reject();
}
