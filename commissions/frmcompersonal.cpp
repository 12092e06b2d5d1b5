/*
 * Edits the seller commission table. Filter combos choose insurer, seller, product, line,
 * administrator and state, and percentage fields supply up to the installment count. A Dataset
 * feeds the grid. Every action reads the filters, calls the matching PersonalCommissions routine
 * on the program database, and then reopens the list so the grid shows the result. Loading the
 * combos and the first listing wait for the first show, guarded by opened_. The two long
 * operations disable the whole dialog and report progress through Panel1 and Gauge1 until they
 * return.
 */
#include "commissions/frmcompersonal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/progress.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "commissions/core/personalcommissions.h"
#include "data/connection.h"

using namespace PersonalCommissions;

namespace {

// Formats a stored percentage in the current locale with two decimals, e.g. 2.5 shows as "2,50"
// where the decimal mark is a comma.
QString percentShown(const QVariant &v) { return QLocale().toString(v.toDouble(), 'f', 2); }

}  // namespace

TFrmComPersonal::TFrmComPersonal(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmComPersonal"));
  setWindowTitle(QStringLiteral("Comissionamento Personalizado"));
  build();
  resize(980, 600);
}

void TFrmComPersonal::build() {
  auto *layout = new QVBoxLayout(this);

  auto *panel = new QWidget(this);
  FormGrid form(panel, 3);
  cbseguradora_ = form.add(QStringLiteral("Seguradora"), Fields::query(panel, QStringLiteral("cbseguradora"),
                                                                      QStringLiteral("Seguradora não Cadastrada!")));
  cbvendedor_ = form.add(QStringLiteral("Repasse"),
                         Fields::query(panel, QStringLiteral("cbvendedor"), QStringLiteral("Repasse não Cadastrado!")));
  cbproduto_ = form.add(QStringLiteral("Produto"), Fields::query(panel, QStringLiteral("cbproduto")));
  cbtipoprod_ = form.add(QStringLiteral("Tipo"), Fields::combo(panel, QStringLiteral("cbtipoprod"), lineEntries()));
  cbadministradora_ =
      form.add(QStringLiteral("Adminstr."), Fields::query(panel, QStringLiteral("cbadministradora"),
                                                          QStringLiteral("Administradora não Cadastrada!")));
  cbestado_ = form.add(QStringLiteral("Estado"), Fields::combo(panel, QStringLiteral("cbestado"), stateEntries()));
  for (int i = 0; i < kInstallments; ++i) {
    edcom_[i] = form.add(QStringLiteral("Com. %1ª").arg(i + 1),
                         Fields::edit(panel, QStringLiteral("edcom%1").arg(i + 1), Fields::Case::AsTyped, 10));
    edcom_[i]->setAlignment(Qt::AlignRight);
  }
  // Sizes the combos to fit the longest expected entry in this font, plus 40 pixels for the arrow
  // and margins.
  const QFontMetrics metrics(font());
  for (QComboBox *combo : {static_cast<QComboBox *>(cbseguradora_), static_cast<QComboBox *>(cbvendedor_),
                           static_cast<QComboBox *>(cbproduto_), cbtipoprod_,
                           static_cast<QComboBox *>(cbadministradora_)})
    combo->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("08-CARTÃO DE CRÉDITO")) + 40);
  layout->addWidget(panel);

  auto *bar = new QHBoxLayout;
  btnovo_ = Fields::button(this, QStringLiteral("Gerar Comissões"), QStringLiteral("btnovo"));
  btgravar_ = Fields::button(this, QStringLiteral("Atualizar"), QStringLiteral("btgravar"));
  btexcluir_ = Fields::button(this, QStringLiteral("Excluir Comissionamento"), QStringLiteral("btexcluir"));
  bar->addStretch(1);
  bar->addWidget(btnovo_);
  bar->addWidget(btgravar_);
  bar->addWidget(btexcluir_);
  layout->addLayout(bar);

  grid_ = new RecordGrid(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setDataset(dataset_);
  QList<GridColumn> columns{{QStringLiteral("fantasia"), QStringLiteral("Seguradora"), GridColumn::Format::Text, 140},
                            {QStringLiteral("admanome"), QStringLiteral("Administradora"), GridColumn::Format::Text, 120},
                            {QStringLiteral("apelido"), QStringLiteral("Repasse"), GridColumn::Format::Text, 120}};
  GridColumn tipo(QStringLiteral("tipo"), QStringLiteral("Tipo"), GridColumn::Format::Codes);
  // Entries are keyed by their first two characters, the code stored in the "tipo" column, so the
  // grid shows the line's name instead of the code.
  for (const QString &entry : lineEntries()) tipo.texts.insert(entry.left(2), lineName(entry.left(2)));
  columns << tipo << GridColumn(QStringLiteral("produtonome"), QStringLiteral("Produto"), GridColumn::Format::Text, 120);
  for (int i = 1; i <= kInstallments; ++i) {
    GridColumn percent(QStringLiteral("com%1").arg(i), QStringLiteral("%1ª Com.").arg(i));
    const QString column = percent.column;
    // The column name is captured by value, so each of the installment columns formats its own
    // field rather than the last one built.
    percent.compute = [column](const QSqlRecord &r) { return QVariant(percentShown(r.value(column))); };
    columns << percent;
  }
  grid_->setColumns(columns);
  grid_->setMinimumHeight(200);
  // Both commands are reachable only from the grid's pop-up menu; neither has a button.
  grid_->addMenuCommand(QStringLiteral("Atualizar Comissões dos Seguros"), [this] { AtualizarComissoesSegurosClick(); });
  grid_->addMenuCommand(QStringLiteral("Reconectar ao BD"), [this] { ReconectarClick(); });
  layout->addWidget(grid_, 1);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setValue(0);
  auto *status = new QHBoxLayout;
  status->addWidget(Panel1, 1);
  status->addWidget(Gauge1, 2);
  layout->addLayout(status);

  // Leaving a filter with a valid value lists again; the state filter lists by the producers' state.
  for (QueryCombo *combo : {cbseguradora_, cbvendedor_, cbproduto_, cbadministradora_})
    behaviour_->onExit(combo, [this, combo] {
      if (combo->isKnown()) reopen();
      return true;
    });
  behaviour_->onExit(cbtipoprod_, [this] {
    reopen();
    return true;
  });
  // Only an actual state choice switches to the by-state listing. Each exit handler returns true,
  // so leaving a filter is never blocked.
  behaviour_->onExit(cbestado_, [this] {
    if (cbestado_->currentIndex() >= 0) reopen(true);
    return true;
  });
  connect(btnovo_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btnovo_)) btnovoClick();
  });
  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  connect(btexcluir_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btexcluir_)) btexcluirClick();
  });
}

// opened_ keeps the load and the first listing to the first show; showing the dialog again keeps
// the current filters and list.
void TFrmComPersonal::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  load();
  reopen();
  behaviour_->focusWithoutExit(cbseguradora_);
}

// The loads are chained with &&, so the first failure stops the rest and leaves its message in
// `error`. The filters are reset to blank even after a failure.
void TFrmComPersonal::load() {
  QString error;
  const bool ok =
      cbseguradora_->load(QStringLiteral("select codigo, fantasia from clientes where fantasia is not null "
                                         "and fantasia <> '' order by fantasia"),
                          {}, &error) &&
      cbvendedor_->load(QStringLiteral("select codigo, apelido from fornecedores where tipo = 'J' order by apelido"),
                        {}, &error) &&
      cbproduto_->load(QStringLiteral("select codigo, nome from produtos order by nome"), {}, &error) &&
      cbadministradora_->load(QStringLiteral("select codigo, nome from adma where ativo = 'S' order by nome"), {},
                              &error);
  if (!ok) Messages::error(error);
  ScreenBehaviour::Quiet quiet(*behaviour_);
  for (QueryCombo *combo : {cbseguradora_, cbvendedor_, cbproduto_, cbadministradora_}) combo->clearText();
  cbtipoprod_->setCurrentIndex(-1);
  cbestado_->setCurrentIndex(-1);
}

// Converts the combo's code to an int. An empty or non-numeric code gives 0, which callers treat
// as "not chosen" (the seguradora > 0 tests below).
int TFrmComPersonal::code(QueryCombo *combo) const { return combo->code().toInt(); }

// Empty when no line is selected, which is the condition the commands test before running.
QString TFrmComPersonal::lineText() const {
  return cbtipoprod_->currentIndex() < 0 ? QString() : cbtipoprod_->currentText();
}

// By state, the insurer's shown name is used only when it matches a known entry, together with the
// state text. Otherwise the codes are used, with 0 for blank filters, and the line by its
// two-character code (e.g. "08-…" gives "08").
void TFrmComPersonal::reopen(bool byState) {
  const Statement s = byState ? stateStatement(cbseguradora_->isKnown() ? cbseguradora_->shownText().trimmed()
                                                                        : QString(),
                                               cbestado_->currentText())
                              : listStatement({.seguradora = code(cbseguradora_),
                                               .vendedor = code(cbvendedor_),
                                               .produto = code(cbproduto_),
                                               .tipo = lineText().left(2),
                                               .adma = code(cbadministradora_)});
  dataset_->setStatement(s.sql, s.values);
  dataset_->openOrShow();
}

// Gathers the text of every percentage field in order. It leaves the parsing to
// PersonalCommissions and shows its message on failure.
bool TFrmComPersonal::readPercentages(std::array<double, 6> *out) {
  QStringList typed;
  for (QLineEdit *edit : edcom_) typed << edit->text();
  QString error;
  if (PersonalCommissions::readPercentages(typed, out, &error)) return true;
  Messages::information(error);
  return false;
}

// Needs a line, and checks the percentages before asking for confirmation, so bad input is refused
// without a prompt. The insurer's name is passed only when its code is positive.
void TFrmComPersonal::btnovoClick() {
  if (lineText().isEmpty()) {
    Messages::information(kNoLine);
    behaviour_->focusWithoutExit(cbtipoprod_);
    return;
  }
  Generation g;
  if (!readPercentages(&g.com)) return;
  if (!Messages::confirm(QStringLiteral("Confirma Procedimento?"), QStringLiteral("Gerar Comissões"))) return;
  g.seguradora = code(cbseguradora_);
  g.fantasia = g.seguradora > 0 ? cbseguradora_->shownText() : QString();
  g.vendedor = code(cbvendedor_);
  g.produto = code(cbproduto_);
  g.lineText = lineText();
  g.adma = code(cbadministradora_);
  Progress progress(Panel1, Gauge1);
  progress.start(0);
  // The dialog stays disabled while generate runs, so no filter or button can change mid-run. The
  // callback resizes the gauge to the reported total and shows e.g. "3 / 10".
  setEnabled(false);
  QString error;
  const bool ok = generate(programDatabase(), g, [&](int done, int total) {
    Gauge1->setRange(0, total);
    Gauge1->setValue(done);
    progress.setText(QStringLiteral("%1 / %2").arg(done).arg(total));
  }, &error);
  // Re-enabled and the status text cleared before any message, so the error or completion box
  // appears over a usable dialog.
  setEnabled(true);
  Panel1->clear();
  if (!ok) {
    Messages::error(error);
    return;
  }
  Messages::information(QStringLiteral("Processamento Finalizado"));
  reopen();
}

void TFrmComPersonal::btgravarClick() {
  // A blank first percentage only moves focus there, with no message.
  if (edcom_[0]->text().trimmed().isEmpty()) {
    behaviour_->focusWithoutExit(edcom_[0]);
    return;
  }
  Percentages com{};
  if (!readPercentages(&com)) return;
  QList<Row> rows;
  // Every row currently listed, not just the selected one, receives the new percentages, so the
  // filters decide what is updated.
  for (int i = 0; i < dataset_->rowCount(); ++i) rows << rowOf(dataset_->record(i));
  QString error;
  if (!PersonalCommissions::update(programDatabase(), rows, com, &error)) Messages::error(error);
  // Reopens even after a failed update, so the grid shows what the database now holds.
  reopen();
}

void TFrmComPersonal::btexcluirClick() {
  const int seguradora = code(cbseguradora_);
  // Deleting requires a chosen insurer. The line may be blank and is passed as it is.
  if (seguradora <= 0) {
    Messages::information(kNoInsurer);
    behaviour_->focusWithoutExit(cbseguradora_);
    return;
  }
  if (!Messages::confirm(QStringLiteral("Confima Operação?"), QStringLiteral("Excluir o Comissionamento"))) return;
  QString error;
  if (!PersonalCommissions::remove(programDatabase(), seguradora, cbseguradora_->shownText(), lineText(), &error)) Messages::error(error);
  reopen();
}

// Pushes the selected table row's percentages into the sales. It needs a line and a selected row,
// then asks for a base date.
void TFrmComPersonal::AtualizarComissoesSegurosClick() {
  if (lineText().isEmpty()) {
    Messages::information(kNoLineForSales);
    behaviour_->focusWithoutExit(cbtipoprod_);
    return;
  }
  if (dataset_->isEmpty() || dataset_->row() < 0) {
    Messages::information(kNoRowSelected);
    return;
  }
  const std::optional<QString> typed = Messages::prompt(QStringLiteral("Digite a Data Base"), QStringLiteral("Data Base"));
  if (!typed) return;
  QDate base;
  QString error;
  // The typed date is validated here, but it is the trimmed typed text that goes on in u.baseDate.
  if (!readBaseDate(*typed, &base, &error)) {
    Messages::error(error);
    return;
  }
  const Row selected = rowOf(dataset_->record());
  SalesUpdate u;
  u.lineText = lineText();
  u.baseDate = typed->trimmed();
  u.seguradora = code(cbseguradora_);
  u.fantasia = u.seguradora > 0 ? cbseguradora_->shownText() : QString();
  u.adma = code(cbadministradora_);
  u.admaNome = u.adma > 0 ? cbadministradora_->shownText() : QString();
  u.vendedor = code(cbvendedor_);
  Progress progress(Panel1, Gauge1);
  progress.start(0);
  setEnabled(false);
  int changed = 0;
  const bool ok = updateSales(programDatabase(), u, &selected, [&](int done, int total) {
    Gauge1->setRange(0, total);
    Gauge1->setValue(done);
  }, &changed, &error);
  setEnabled(true);
  Panel1->clear();
  if (!ok) Messages::error(error);
}

// Asks the data module to reconnect to the database; the list is not reopened here.
void TFrmComPersonal::ReconectarClick() { dm().conectarBD(); }
