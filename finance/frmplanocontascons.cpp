/*
 * Picks an account from planocontas: list reloads the dataset, the description field filters it as
 * it is left, and "Incluir" opens the chart screen and lists again. Return, Enter or a double
 * click on the grid passes the current row to the lookup_ callback and accepts the dialog.
 */
#include "finance/frmplanocontascons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "data/likepattern.h"
#include "finance/core/chartofaccounts.h"

TFrmPlanoContasCons::TFrmPlanoContasCons(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), chart_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmPlanoContasCons"));
  setWindowTitle(QStringLiteral("Plano Contas - Consulta"));
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  eddescricao_ = Fields::upper(this, QStringLiteral("eddescricao"), 50);
  top->addWidget(Fields::label(this, QStringLiteral("Descrição"), eddescricao_));
  top->addWidget(eddescricao_, 1);
  auto *incluir = Fields::button(this, QStringLiteral("Incluir"), QStringLiteral("btincluir"));
  incluir->setAutoDefault(false);
  top->addWidget(incluir);
  layout->addLayout(top);
  DBGrid1_ = new RecordGrid(this);
  DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1_->setDataset(chart_);
  GridColumn code(QStringLiteral("codigo"), QStringLiteral("Classificação"), GridColumn::Format::Text, 90);
  code.compute = [](const QSqlRecord &r) { return QVariant(Chart::dotted(r.value(QStringLiteral("codigo")).toString())); };
  GridColumn segment(QStringLiteral("segmento"), QStringLiteral("Segmento"));
  segment.compute = [](const QSqlRecord &) { return QVariant(); };  // the chart keeps no segment
  DBGrid1_->setColumns(
      {code, {QStringLiteral("descricao"), QStringLiteral("Descrição"), GridColumn::Format::Text, 300}, segment});
  layout->addWidget(DBGrid1_, 1);
  resize(640, 480);

  behaviour_->onExit(eddescricao_, [this] { return eddescricaoExit(); });
  // On the grid, Return and Enter act as a double click.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    behaviour_->addKey(QKeyCombination(key), [this] { DBGrid1DblClick(); }, DBGrid1_);
  connect(DBGrid1_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
  connect(incluir, &QPushButton::clicked, this, [this, incluir] {
    if (!behaviour_->clickRefused(incluir)) btincluirClick();
  });
  list({});
}

void TFrmPlanoContasCons::list(const QString &filter) {
  // An empty filter lists the whole chart in code order; any other text lists the accounts whose
  // description contains it, ordered by description.
  if (filter.isEmpty())
    chart_->setStatement(QStringLiteral("select * from planocontas order by codigo"));
  else
    chart_->setStatement(QStringLiteral("select * from planocontas where ") +
                             LikePattern::condition(QStringLiteral("descricao")) + QStringLiteral(" order by descricao"),
                         {LikePattern::contains(filter)});
  QString error;
  // When the open fails, the error is shown and the grid is not reloaded.
  if (!chart_->open(&error)) Messages::error(error);
}

bool TFrmPlanoContasCons::eddescricaoExit() {
  const QString text = eddescricao_->text().trimmed();
  // An empty description leaves the list as it was, so clearing the field after a filter still
  // shows that filter's rows.
  if (!text.isEmpty()) list(text);
  return true;
}

void TFrmPlanoContasCons::btincluirClick() {
  if (QDialog *screen = Screens::create(QStringLiteral("TFrmPlanoContas"), this)) Screens::open(screen);
  // The list is reloaded with the current text so that an account just added can appear; an empty
  // field gives the whole chart.
  list(eddescricao_->text().trimmed());
}

void TFrmPlanoContasCons::DBGrid1DblClick() {
  // Without a callback or a current row, choosing does nothing and the dialog stays open.
  if (!lookup_ || chart_->row() < 0) return;
  const QSqlRecord row = chart_->record();
  Choose chosen = lookup_;
  chosen(row);
  accept();
}
