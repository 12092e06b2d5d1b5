/*
 * Runs the three production report screens from one dialog whose kind decides which filters exist.
 * The constructor builds the widgets, then loads their lists; each control the kind lacks stays
 * null, so layout, filter reading and validation all test for it. A click checks the branch and
 * the period ends, turns the controls into a ProductionQuery::Filter, and then either writes the
 * sale rows into the spreadsheet template or hands the filter to ProductionListings::prepare and
 * previews the report it builds. Period ends are checked through ScreenBehaviour when focus leaves
 * them and again before each run.
 */
#include "reports/frmplanosauderel.h"

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "common/report/render.h"
#include "common/spreadsheet/templateexport.h"
#include "data/connection.h"
#include "reports/productionlistings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using ProductionQuery::Kind;

// fillLists loads the combos that buildControls creates, so the two must run in this order. Which
// controls exist depends on kind_, which is already set by the time buildControls runs.
TFrmPlanoSaudeRel::TFrmPlanoSaudeRel(Kind kind, QWidget *parent)
    : QDialog(parent), kind_(kind), behaviour_(new ScreenBehaviour(this)) {
  buildControls();
  fillLists();
}

// The object names are the same screen names that ProductionListings gives its report
// declarations, and the titles are their captions. The window title also heads the preview.
TFrmPlanoSaudeEmpRel::TFrmPlanoSaudeEmpRel(QWidget *parent) : TFrmPlanoSaudeRel(Kind::Pme, parent) {
  setObjectName(QStringLiteral("TFrmPlanoSaudeEmpRel"));
  setWindowTitle(QStringLiteral("Relatório - Plano de Saúde Empresarial"));
}

TFrmPlanoSaudeIndRel::TFrmPlanoSaudeIndRel(QWidget *parent) : TFrmPlanoSaudeRel(Kind::Individual, parent) {
  setObjectName(QStringLiteral("TFrmPlanoSaudeIndRel"));
  setWindowTitle(QStringLiteral("Relatório - Planos de Saúde"));
}

TFrmSegurosAutoRel::TFrmSegurosAutoRel(QWidget *parent) : TFrmPlanoSaudeRel(Kind::AutoRe, parent) {
  setObjectName(QStringLiteral("TFrmSegurosAutoRel"));
  setWindowTitle(QStringLiteral("Relatório - Seguros Auto/RE/Consórcio/Vidas"));
}

void TFrmPlanoSaudeRel::buildControls() {
  // Auto gets a branch list and no administrator, repasse, supervisor, product, entry dates or
  // lives. PME gets the lives range and no report line or entry dates. Individual gets the report
  // line and the entry dates. Every pointer a kind does not create stays null.
  const bool pme = kind_ == Kind::Pme, autoRe = kind_ == Kind::AutoRe;
  QList<QueryCombo *> lists;
  if (autoRe) {
    cbramo = Fields::combo(this, QStringLiteral("cbramo"), ProductionQuery::branches());
    // No branch is chosen at first, and btrelatorioClick refuses to run until one is.
    cbramo->setCurrentIndex(-1);
  } else if (!pme) {
    cbRelatorio = Fields::combo(this, QStringLiteral("cbRelatorio"), ProductionQuery::lines());
    cbRelatorio->setCurrentText(QStringLiteral("GERAL"));
  }
  cbseguradora = Fields::query(this, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!"));
  if (!autoRe)
    cbadministradora = Fields::query(this, QStringLiteral("cbadministradora"),
                                     pme ? QString() : QStringLiteral("Administradora não Cadastrada!"));
  cbvendedor =
      Fields::query(this, QStringLiteral("cbvendedor"),
                    pme ? QStringLiteral("Vendedor não Cadastrado!") : QStringLiteral("Vendedor não Cadastrada!"));
  if (!autoRe) {
    cbprodutor = Fields::query(this, QStringLiteral("cbprodutor"), QStringLiteral("Repasse não Cadastrado!"));
    cbsupervisor = Fields::query(this, QStringLiteral("cbsupervisor"), QStringLiteral("Supervisor não Cadastrado!"));
    cbproduto = Fields::query(this, QStringLiteral("cbproduto"));
  }
  cbstatus = Fields::query(this, QStringLiteral("cbstatus"));
  // The list names every query combo, absent ones included, and the null check skips those this
  // kind did not create.
  for (QueryCombo *c : {cbseguradora, cbadministradora, cbvendedor, cbprodutor, cbsupervisor, cbproduto, cbstatus})
    if (c) {
      c->setEditable(true);
      c->setMinimumWidth(220);
    }
  if (pme) {
    edqtdVi = Fields::upper(this, QStringLiteral("edqtdVi"), 5);
    edqtdVf = Fields::upper(this, QStringLiteral("edqtdVf"), 5);
    for (QLineEdit *e : {edqtdVi, edqtdVf}) e->setMaximumWidth(60);
  } else if (!autoRe) {
    mecadastroini = Fields::date(this, QStringLiteral("mecadastroini"));
    mecadastrofin = Fields::date(this, QStringLiteral("mecadastrofin"));
  }
  meproducaoini = Fields::date(this, QStringLiteral("meproducaoini"));
  meproducaofin = Fields::date(this, QStringLiteral("meproducaofin"));
  meefetivacaoini = Fields::date(this, QStringLiteral("meefetivacaoini"));
  meefetivacaofin = Fields::date(this, QStringLiteral("meefetivacaofin"));
  rbanalitico = new QRadioButton(QStringLiteral("Analítico"), this);
  rbanalitico->setObjectName(QStringLiteral("rbanalitico"));
  rbanalitico->setChecked(true);
  rbsintetico = new QRadioButton(QStringLiteral("Sintético"), this);
  rbsintetico->setObjectName(QStringLiteral("rbsintetico"));
  chexcel = new QCheckBox(QStringLiteral("Excel"), this);
  chexcel->setObjectName(QStringLiteral("chexcel"));
  btrelatorio = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  BitBtn1 = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("BitBtn1"));
  for (QPushButton *b : {btrelatorio, BitBtn1}) b->setAutoDefault(false);

  // Each present field gets one row. order collects the fields as they are placed, so the tab
  // order set below follows the screen from top to bottom.
  auto *fields = new QGridLayout;
  int row = 0;
  QList<QWidget *> order;
  auto add = [&](const QString &label, QWidget *field) {
    // A null field leaves no row and no gap, so the same calls serve all three kinds.
    if (!field) return;
    fields->addWidget(Fields::label(this, label, field), row, 0);
    fields->addWidget(field, row++, 1);
    order << field;
  };
  auto addPair = [&](const QString &label, QWidget *start, QWidget *end) {
    // Only the start is tested, because each end is created together with its start.
    if (!start) return;
    auto *pair = new QHBoxLayout;
    pair->addWidget(start);
    pair->addWidget(new QLabel(QStringLiteral("à"), this));
    pair->addWidget(end);
    pair->addStretch();
    fields->addWidget(Fields::label(this, label, start), row, 0);
    fields->addLayout(pair, row++, 1);
    order << start << end;
  };
  add(QStringLiteral("Ramo"), cbramo);
  add(QStringLiteral("Relatório"), cbRelatorio);
  add(QStringLiteral("Seguradora"), cbseguradora);
  add(pme ? QStringLiteral("Administr.") : QStringLiteral("Administradora"), cbadministradora);
  add(autoRe ? QStringLiteral("Vendedor") : QStringLiteral("Produtor"), cbvendedor);
  add(QStringLiteral("Repasse"), cbprodutor);
  add(QStringLiteral("Supervisor"), cbsupervisor);
  add(QStringLiteral("Produto"), cbproduto);
  add(QStringLiteral("Status"), cbstatus);
  addPair(QStringLiteral("Qtd Vidas"), edqtdVi, edqtdVf);
  for (DateEdit *d : {mecadastroini, mecadastrofin, meproducaoini, meproducaofin, meefetivacaoini, meefetivacaofin})
    if (d) d->setMaximumWidth(90);
  addPair(QStringLiteral("Cadastro"), mecadastroini, mecadastrofin);
  addPair(QStringLiteral("Produção"), meproducaoini, meproducaofin);
  addPair(QStringLiteral("Vigência"), meefetivacaoini, meefetivacaofin);

  auto *option = new QGroupBox(QStringLiteral("Opção"), this);
  auto *optionRow = new QHBoxLayout(option);
  optionRow->addWidget(rbanalitico);
  optionRow->addWidget(rbsintetico);
  optionRow->addWidget(chexcel);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btrelatorio);
  buttons->addWidget(BitBtn1);
  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addWidget(option);
  page->addStretch();
  page->addLayout(buttons);

  order << rbanalitico << rbsintetico << chexcel << btrelatorio << BitBtn1;
  // Chains each widget to the next. For Auto the chain is cbramo, cbseguradora, cbvendedor,
  // cbstatus, the production and cover dates, then the options and buttons.
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order.at(i), order.at(i + 1));

  // Each period whose start exists checks its end when focus leaves it. Each lambda keeps its own
  // start and end pointers, so periodEndExit compares the right pair.
  for (const auto &[start, end] : {std::pair{mecadastroini, mecadastrofin}, std::pair{meproducaoini, meproducaofin},
                                   std::pair{meefetivacaoini, meefetivacaofin}})
    if (start) behaviour_->onExit(end, [this, start = start, end = end] { return periodEndExit(start, end); });
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmPlanoSaudeRel::btrelatorioClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmPlanoSaudeRel::fillLists() {
  // The lists to choose from; a failed list stays empty and the names may still be typed.
  cbseguradora->load(QStringLiteral("SELECT codigo, fantasia FROM clientes WHERE fantasia <> '' ORDER BY fantasia"));
  cbvendedor->load(
      QStringLiteral("SELECT codigo, apelido FROM fornecedores WHERE funcao = 'VENDEDOR' ORDER BY apelido"));
  // The Auto status list is fixed rather than read from the database. Each entry's first two
  // characters are the item's value and the whole entry is its text. The Auto screen has none of
  // the lists loaded below, so it returns here.
  if (kind_ == Kind::AutoRe) {
    QList<QPair<QVariant, QString>> statuses;
    for (const QString &entry : ProductionQuery::autoStatuses()) statuses.append({entry.left(2), entry});
    cbstatus->setItems(statuses);
    return;
  }
  cbadministradora->load(QStringLiteral("SELECT codigo, nome FROM adma WHERE ativo = 'S' ORDER BY nome"));
  cbprodutor->load(QStringLiteral("SELECT codigo, fantasia FROM fornecedores WHERE tipo = 'J' ORDER BY fantasia"));
  cbsupervisor->load(QStringLiteral(
      "SELECT codigo, apelido FROM fornecedores WHERE funcao = 'SUPERVISOR' OR funcao = 'ADM' ORDER BY apelido"));
  cbproduto->load(QStringLiteral("SELECT codigo, nome FROM produtos WHERE ativo = 'S' ORDER BY nome"));
  cbstatus->load(QStringLiteral("SELECT codigo, nome FROM statusprop WHERE ativo = 'S' ORDER BY nome"));
}

bool TFrmPlanoSaudeRel::periodEndExit(DateEdit *start, DateEdit *end) {
  const QDate from = start->date(), to = end->date();
  // Only two valid dates in the wrong order are refused; an empty date passes. For example, 10/05
  // to 01/05 is refused, while 10/05 to an empty end is accepted.
  if (from.isValid() && to.isValid() && to < from) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    start->clearDate();
    end->clearDate();
    // The focus moves only once control returns to the event loop, after the exit being handled
    // has finished.
    QTimer::singleShot(0, this, [this, start] { behaviour_->focusWithoutExit(start); });
    // A false result refuses the exit; btrelatorioClick stops when runExit reports it.
    return false;
  }
  return true;
}

ProductionQuery::Filter TFrmPlanoSaudeRel::filter() const {
  ProductionQuery::Filter f;
  f.kind = kind_;
  // Each field is read only when its widget exists; the absent ones keep the Filter's defaults.
  if (cbRelatorio) f.line = ProductionQuery::lineOf(cbRelatorio->currentText());
  if (cbramo) f.branch = cbramo->currentText();
  // mecadastrofin exists whenever mecadastroini does, since both are built together.
  if (mecadastroini) f.entry = {mecadastroini->date(), mecadastrofin->date()};
  f.sale = {meproducaoini->date(), meproducaofin->date()};
  f.cover = {meefetivacaoini->date(), meefetivacaofin->date()};
  f.insurer = cbseguradora->currentText();
  f.seller = cbvendedor->currentText();
  // On Auto the status is the whole fixed entry's text, not the two-character value stored with
  // it.
  f.status = cbstatus->currentText();
  if (kind_ != Kind::AutoRe) {
    f.administrator = cbadministradora->currentText();
    f.producer = cbprodutor->currentText();
    f.supervisor = cbsupervisor->currentText();
    f.product = cbproduto->currentText();
  }
  if (edqtdVi) {
    f.livesFrom = edqtdVi->text();
    f.livesTo = edqtdVf->text();
  }
  return f;
}

void TFrmPlanoSaudeRel::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  // Auto cannot run without a branch. The text is trimmed, so a blank typed text counts as none,
  // and the focus goes back to the list.
  if (cbramo && cbramo->currentText().trimmed().isEmpty()) {
    Messages::information(ProductionQuery::kChooseBranch);
    behaviour_->focusWithoutExit(cbramo);
    return;
  }
  // pressed by its shortcut the button takes no focus, so the period ends have not been left yet
  for (DateEdit *d : {mecadastrofin, meproducaofin, meefetivacaofin})
    if (d && !behaviour_->runExit(d)) return;
  const ProductionQuery::Filter f = filter();
  // Sintético means per operator, and Analítico means the sale-by-sale listing.
  const bool perOperator = rbsintetico->isChecked();
  QString error;
  // "Excel" has no effect on the Auto screen
  if (chexcel->isChecked() && !perOperator && kind_ != Kind::AutoRe) {
    QList<QVariantMap> rows;
    // The spreadsheet gets the same sale rows the listing would. If the read fails, the query's
    // error is shown and nothing is written.
    if (!ProductionQuery::saleRows(programDatabase(), f, &rows, &error)) {
      Messages::information(error);
      return;
    }
    exportSheet(f, rows);
    return;
  }
  Report::Definition report;
  Report::MapSource rows;
  // prepare reads the rows and builds the matching layout. On failure neither is used and only the
  // error is shown.
  if (!ProductionListings::prepare(f, perOperator, programDatabase(), &report, &rows, &error)) {
    Messages::information(error);
    return;
  }
  Report::preview(report.layout(rows), windowTitle(), this);
}

void TFrmPlanoSaudeRel::exportSheet(const ProductionQuery::Filter &f, const QList<QVariantMap> &rows) {
  try {
    // Any Spreadsheet::Error raised while opening, filling or saving is caught below, and its
    // message is shown.
    Spreadsheet::TemplateExport sheet(QStringLiteral("adesao.xlsx"));
    // Rows go in from kFirstSheetRow downwards, one sale per line. sheetCells maps each column
    // number to its value for the kind, so only those cells are written. With no rows the sheet is
    // saved with no sale lines.
    int line = ProductionQuery::kFirstSheetRow;
    for (const QVariantMap &row : rows) {
      const QMap<int, QVariant> cells = ProductionQuery::sheetCells(f.kind, row);
      for (auto c = cells.cbegin(); c != cells.cend(); ++c) sheet.setValue(line, c.key(), c.value());
      ++line;
    }
    // The saved copy's message is shown after "Planilha Gerada!".
    const Spreadsheet::SavedCopy copy = sheet.saveAndOpen();
    Messages::information(QStringLiteral("Planilha Gerada!") + u'\n' + copy.message());
  } catch (const Spreadsheet::Error &e) {
    Messages::information(e.message());
  }
}
