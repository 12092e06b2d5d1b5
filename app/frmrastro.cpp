/*
 * Searches the audit trail by period, operator, operation, routine, history, amount and remark,
 * and prints what the search found. The constructor builds the controls and fills the operator
 * list from usuarios. btfiltrarClick checks both dates through the screen behaviour and gathers
 * the filters into Report::Values. RastroReport::query turns those values into the statement that
 * the grid's dataset opens. btrelatorioClick lays out the RastroReport bands over the rows the
 * dataset holds at that moment and previews them, so the printout shows what the last filter found
 * rather than running a search of its own.
 */
#include "app/frmrastro.h"

#include "app/messages.h"
#include "app/rastroreport.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "data/connection.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/report/render.h"
#include "common/report/source.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

#include <iterator>

namespace {

// True when the text holds anything besides whitespace; a blank amount field therefore adds no
// amount filter.
bool filled(const QString &text) { return !text.trimmed().isEmpty(); }

// The date's text as typed, or an empty string when the edit is blank; the report title is built
// from these texts rather than from dates.
QString typed(const DateEdit *edit) { return edit->isBlank() ? QString() : edit->text(); }

}  // namespace

// The dataset exists before buildControls hands it to the grid, and fillOperators runs after
// buildControls because it fills the combo made there.
TFrmRastro::TFrmRastro(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), rastro_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmRastro"));
  setWindowTitle(QStringLiteral("Auditoria"));
  buildControls();
  fillOperators();
}

void TFrmRastro::buildControls() {
  medatainicial = Fields::date(this, QStringLiteral("medatainicial"), /*todayOnEnter=*/true);
  medatafinal = Fields::date(this, QStringLiteral("medatafinal"), /*todayOnEnter=*/true);
  // Starts with no items; fillOperators adds the user names, and free text still lets a name
  // outside the list be typed.
  cboperador = Fields::combo(this, QStringLiteral("cboperador"), {}, /*freeText=*/true);
  // RastroReport::query keeps only the first letter of the chosen or typed text, so these words
  // select the one-letter codes the legend below explains.
  cboperacao = Fields::combo(this, QStringLiteral("cboperacao"),
                             {QStringLiteral("ALTERAÇÃO"), QStringLiteral("BAIXA"), QStringLiteral("CANCELAMENTO"),
                              QStringLiteral("EXCLUSÃO"), QStringLiteral("INCLUSÃO"), QStringLiteral("RELATÓRIO")},
                             /*freeText=*/true);
  edrotina = Fields::upper(this, QStringLiteral("edrotina"));
  edhistorico = Fields::upper(this, QStringLiteral("edhistorico"));
  edvalor = Fields::amount(this, QStringLiteral("edvalor"));
  edobs = Fields::upper(this, QStringLiteral("edobs"));
  for (DateEdit *d : {medatainicial, medatafinal}) d->setMaximumWidth(90);
  for (QComboBox *c : {cboperador, cboperacao}) c->setMinimumWidth(160);

  btfiltrar = new QPushButton(QStringLiteral("&Filtrar"), this);
  btfiltrar->setObjectName(QStringLiteral("btfiltrar"));
  btrelatorio = new QPushButton(QStringLiteral("&Relatório"), this);
  btrelatorio->setObjectName(QStringLiteral("btrelatorio"));
  for (QPushButton *b : {btfiltrar, btrelatorio}) b->setAutoDefault(false);

  DBGrid1 = new RecordGrid(this);
  DBGrid1->setDataset(rastro_);
  using F = GridColumn::Format;
  // Sets only name, title, format and width; every other GridColumn member keeps its default.
  auto column = [](const QString &name, const QString &title, F format, int width) {
    GridColumn c;
    c.column = name;
    c.title = title;
    c.format = format;
    c.width = width;
    return c;
  };
  // the party's code; 0 is "no party" and shows blank
  GridColumn favorecido = column(QStringLiteral("favorecido"), QStringLiteral("Favorecido"), F::Text, 85);
  // Replaces the shown value: a code of 0 gives an empty QVariant, so 0 shows blank and 42 shows
  // 42; a null or non-numeric value also converts to 0 and shows blank.
  favorecido.compute = [](const QSqlRecord &r) {
    const int code = r.value(QStringLiteral("favorecido")).toInt();
    return code ? QVariant(code) : QVariant();
  };
  DBGrid1->setColumns({
      column(QStringLiteral("data"), QStringLiteral("Data"), F::Date, 90),
      column(QStringLiteral("hora"), QStringLiteral("Hora"), F::Text, 70),
      column(QStringLiteral("operador"), QStringLiteral("Operador"), F::Text, 110),
      column(QStringLiteral("rotina"), QStringLiteral("Rotina"), F::Text, 130),
      favorecido,
      column(QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Amount, 85),
      column(QStringLiteral("operacao"), QStringLiteral("Op"), F::Text, 30),
      column(QStringLiteral("historico"), QStringLiteral("Histórico"), F::Text, 280),
      column(QStringLiteral("obs"), QStringLiteral("Observação"), F::Text, 200),
  });
  // The last column, Observação, takes whatever width is left.
  DBGrid1->horizontalHeader()->setStretchLastSection(true);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  // The panels form the legend for the one-letter Op column, spelt as in the report's footer
  // legend.
  for (const QString &panel : {QStringLiteral("Lengeda:"), QStringLiteral("A - Alteração"), QStringLiteral("B - Baixa"),
                               QStringLiteral("C - Cancelamento"), QStringLiteral("E - Exclusão"),
                               QStringLiteral("I - Inclusão"), QStringLiteral("R - Relatório")})
    StatusBar1->addWidget(new QLabel(panel, StatusBar1));

  // Three rows of filters in columns 0 to 5, with the button stack in column 6 beside them.
  auto *filters = new QGridLayout;
  auto *period = new QHBoxLayout;
  period->addWidget(medatainicial);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(medatafinal);
  period->addStretch();
  filters->addWidget(Fields::label(this, QStringLiteral("Período"), medatainicial), 0, 0);
  filters->addLayout(period, 0, 1);
  filters->addWidget(Fields::label(this, QStringLiteral("Operador"), cboperador), 0, 2);
  filters->addWidget(cboperador, 0, 3);
  filters->addWidget(Fields::label(this, QStringLiteral("Operação"), cboperacao), 0, 4);
  filters->addWidget(cboperacao, 0, 5);
  filters->addWidget(Fields::label(this, QStringLiteral("Rotina"), edrotina), 1, 0);
  filters->addWidget(edrotina, 1, 1);
  filters->addWidget(Fields::label(this, QStringLiteral("Histórico"), edhistorico), 1, 2);
  // History and remark span columns 3 to 5, the widest fields on the screen.
  filters->addWidget(edhistorico, 1, 3, 1, 3);
  filters->addWidget(Fields::label(this, QStringLiteral("Valor"), edvalor), 2, 0);
  filters->addWidget(edvalor, 2, 1);
  filters->addWidget(Fields::label(this, QStringLiteral("Observação"), edobs), 2, 2);
  filters->addWidget(edobs, 2, 3, 1, 3);
  auto *buttons = new QVBoxLayout;
  buttons->addWidget(btfiltrar);
  buttons->addWidget(btrelatorio);
  buttons->addStretch();
  // The buttons span all three filter rows.
  filters->addLayout(buttons, 0, 6, 3, 1);

  auto *page = new QVBoxLayout(this);
  page->addLayout(filters);
  page->addWidget(DBGrid1, 1);
  page->addWidget(StatusBar1);

  // tab order follows the filters; the grid comes last
  QWidget *order[] = {medatainicial, medatafinal, cboperador, cboperacao,  edrotina, edhistorico,
                      edvalor,       edobs,       btfiltrar,  btrelatorio, DBGrid1};
  // Links each widget to the next: eleven widgets give ten setTabOrder calls.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // Registered with the behaviour so that leaving the field and dateAccepted both run the same
  // check.
  behaviour_->onExit(medatafinal, [this] { return medatafinalExit(); });
  connect(btfiltrar, &QPushButton::clicked, this, &TFrmRastro::btfiltrarClick);
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmRastro::btrelatorioClick);
  resize(1040, 600);
}

// When the query fails, the combo stays empty and an operator can still be typed.
void TFrmRastro::fillOperators() {
  QSqlQuery q;
  if (!dm().query(q, QStringLiteral("select nome from usuarios order by nome"))) return;
  while (q.next()) cboperador->addItem(q.value(0).toString());
  // No name is preselected; otherwise the first user's name would be current text and would filter
  // every search.
  cboperador->setCurrentIndex(-1);
}

// Leaving the final date: it may not come before the initial one. (Its own check has already
// refused an unreadable date.)
bool TFrmRastro::medatafinalExit() {
  // The comparison is made only when both dates are valid, so a blank initial date lets any final
  // date pass. With an initial date of 01/05, a final date of 10/05 passes and 30/04 is refused.
  const QDate initial = medatainicial->date(), final = medatafinal->date();
  if (initial.isValid() && final.isValid() && final < initial) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    return false;
  }
  return true;
}

// Runs the field's exit checks as leaving it would; on refusal, focus goes back to the field
// without running its exit again.
bool TFrmRastro::dateAccepted(DateEdit *edit) {
  if (behaviour_->runExit(edit)) return true;
  behaviour_->focusWithoutExit(edit);
  return false;
}

void TFrmRastro::btfiltrarClick() {
  // A click the behaviour refuses ends here, before any check.
  if (behaviour_->clickRefused(sender())) return;
  // Both dates are required; with either blank, the click does nothing and the grid keeps its
  // rows.
  if (medatainicial->isBlank() || medatafinal->isBlank()) return;
  // pressed by its shortcut the button takes no focus, so the dates have not been left yet
  if (!dateAccepted(medatainicial) || !dateAccepted(medatafinal)) return;

  // The text filters are set even when empty, and RastroReport::query skips the blank ones.
  Report::Values values{{QStringLiteral("de"), medatainicial->date()}, {QStringLiteral("ate"), medatafinal->date()}};
  values.set(QStringLiteral("operador"), cboperador->currentText());
  values.set(QStringLiteral("rotina"), edrotina->text());
  values.set(QStringLiteral("operacao"), cboperacao->currentText());
  values.set(QStringLiteral("historico"), edhistorico->text());
  values.set(QStringLiteral("obs"), edobs->text());
  if (filled(edvalor->text())) {
    const std::optional<Money> amount = edvalor->checkedValue();  // "1.234,50" is 1234.5
    // No value means the text is not an acceptable amount, so focus returns to the field and no
    // search runs.
    if (!amount) {
      behaviour_->focusWithoutExit(edvalor);
      return;
    }
    values.setAmount(QStringLiteral("valor"), *amount);
  }
  // The new statement replaces the dataset's previous one, and its values bind to the statement's
  // placeholders in order.
  const Report::Query q = RastroReport::query(values);
  rastro_->setStatement(q.sql, q.values);
  rastro_->openOrShow();
}

// The report does not search again; only the period texts are passed, for the title, since the
// rows come from the grid.
void TFrmRastro::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  const Report::Declaration &declared = RastroReport::declaration();
  Report::Definition report;
  QString error;
  // Fills the definition through RastroReport::definition; that bands callback returns true in
  // every case and leaves the error text untouched.
  declared.bands(programDatabase(),
                 {{QStringLiteral("de"), typed(medatainicial)}, {QStringLiteral("ate"), typed(medatafinal)}}, &report,
                 &error);
  // the rows the grid holds now, none before the first filter
  const Report::Document doc =
      rastro_->isOpen() ? report.layout(Report::ModelSource(*rastro_->model(), Report::fieldNames(*rastro_->model())))
                        : report.layout(Report::MapSource());
  // Shown over this dialog under the declaration's caption.
  Report::preview(doc, declared.caption, this);
}
