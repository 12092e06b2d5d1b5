/*
 * Maintains the insurer/broker commission percentages per insurer and line. Fields are entered
 * above and "Gravar" saves them through CommissionTables::save. The grid always lists the whole
 * table, and a double click on a row deletes it after confirmation. Percentage fields are
 * reformatted to their stored form as they are left. Each change reopens the list so the grid
 * reflects the database.
 */
#include "commissions/frmcomseguradoracorretora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "commissions/core/commissiontables.h"
#include "common/routines.h"
#include "data/connection.h"

using namespace CommissionTables;

TFrmComSeguradoraCorretora::TFrmComSeguradoraCorretora(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmComSeguradoraCorretora"));
  setWindowTitle(QStringLiteral("Comissão de Seguradora/Corretora"));
  build();
  resize(820, 520);
}

void TFrmComSeguradoraCorretora::build() {
  auto *layout = new QVBoxLayout(this);

  auto *panel = new QWidget(this);
  FormGrid form(panel, 2);
  cbseguradora_ = form.add(QStringLiteral("Seguradora"),
                           Fields::query(panel, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!")));
  cbtipo_ = form.add(QStringLiteral("Tipo"), Fields::combo(panel, QStringLiteral("cbtipo"), lineEntries()));
  for (int i = 0; i < kPercentages; ++i) {
    edcom_[i] = form.add(QStringLiteral("Com. %1ª").arg(i + 1),
                         Fields::edit(panel, QStringLiteral("edcom%1").arg(i + 1), Fields::Case::AsTyped, 10));
    // The lambda captures this field's pointer, so each handler reformats only its own field.
    // Returning true never blocks leaving, even for unreadable text.
    QLineEdit *edit = edcom_[i];
    edit->setAlignment(Qt::AlignRight);
    behaviour_->onExit(edit, [edit] {
      // Shown as it will be stored; a text that holds no number stays as typed, for "Gravar" to refuse.
      try {
        edit->setText(percentText(readPercent(edit->text())));
      } catch (const Routines::ConversionError &) {
      }
      return true;
    });
  }
  chvitalicio_ = new QCheckBox(QStringLiteral("Vitalício"), panel);
  chvitalicio_->setObjectName(QStringLiteral("chvitalicio"));
  form.addWide(chvitalicio_);
  const QFontMetrics metrics(font());
  cbseguradora_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("SEGURADORA DO BRASIL")) + 40);
  cbtipo_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("08-CARTAO DE CREDITO")) + 40);
  layout->addWidget(panel);

  auto *bar = new QHBoxLayout;
  btgravar_ = Fields::button(this, QStringLiteral("Gravar"), QStringLiteral("btgravar"));
  bar->addStretch(1);
  bar->addWidget(btgravar_);
  layout->addLayout(bar);

  grid_ = new RecordGrid(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setDataset(dataset_);
  // The percentage columns go through percentText, so stored values look the same as the
  // reformatted fields above.
  QList<GridColumn> columns{{QStringLiteral("fantasia"), QStringLiteral("Seguradora"), GridColumn::Format::Text, 160}};
  GridColumn tipo(QStringLiteral("tipo"), QStringLiteral("Tipo"), GridColumn::Format::Codes);
  for (const QString &entry : lineEntries()) tipo.texts.insert(entry.left(2), lineName(entry.left(2)));
  columns << tipo;
  for (int i = 1; i <= kPercentages; ++i) {
    GridColumn percent(QStringLiteral("com%1").arg(i), QStringLiteral("%1ª Com").arg(i));
    const QString column = percent.column;
    percent.compute = [column](const QSqlRecord &r) { return QVariant(percentText(r.value(column))); };
    columns << percent;
  }
  columns << GridColumn(QStringLiteral("vitalicio"), QStringLiteral("Vitalício"));
  grid_->setColumns(columns);
  grid_->setMinimumHeight(150);
  layout->addWidget(grid_, 1);

  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

// Loading runs only on the first show; a failed insurer load is reported but the form still opens
// with empty filters.
void TFrmComSeguradoraCorretora::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  QString error;
  if (!cbseguradora_->load(QStringLiteral("select codigo, fantasia from clientes where fantasia is not null "
                                          "and fantasia <> '' order by fantasia"),
                           {}, &error))
    Messages::error(error);
  cbseguradora_->clearText();
  cbtipo_->setCurrentIndex(-1);
  reopen();
  behaviour_->focusWithoutExit(cbseguradora_);
}

// listStatement takes no filters, so the grid always shows every row, whatever is typed in the
// fields.
void TFrmComSeguradoraCorretora::reopen() {
  dataset_->setStatement(listStatement());
  dataset_->openOrShow();
}

// A known insurer is required before saving. The line is sent as its two-character code, or empty
// when none is chosen. The percentages go over as raw text, so save does the validating.
void TFrmComSeguradoraCorretora::btgravarClick() {
  if (!cbseguradora_->isKnown()) {
    Messages::information(cbseguradora_->unknownMessage());
    behaviour_->focusWithoutExit(cbseguradora_);
    return;
  }
  Entry entry;
  entry.seguradora = cbseguradora_->code().toInt();
  entry.fantasia = cbseguradora_->shownText();
  entry.tipo = cbtipo_->currentIndex() < 0 ? QString() : cbtipo_->currentText().left(2);
  for (int i = 0; i < kPercentages; ++i) entry.com[i] = edcom_[i]->text();
  entry.vitalicio = chvitalicio_->isChecked();
  QString error;
  switch (save(programDatabase(), entry, &error)) {
    case Outcome::Saved:
      break;
    case Outcome::Refused:
      Messages::information(error);
      // A refusal whose message is kMissing points to the insurer; any other refusal is put on the
      // line field.
      behaviour_->focusWithoutExit(error == kMissing ? static_cast<QWidget *>(cbseguradora_) : cbtipo_);
      return;
    case Outcome::Failed:
      Messages::error(error);
      return;
  }
  reopen();
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // Clears only the percentages and the line. The insurer and the "Vitalício" box keep their
  // values for the next entry.
  for (QLineEdit *edit : edcom_) edit->clear();
  cbtipo_->setCurrentIndex(-1);
  behaviour_->focusWithoutExit(cbseguradora_);
}

// The current record is read before the confirmation, and its insurer code, line and name identify
// the row to remove. The list is reopened even when the removal fails.
void TFrmComSeguradoraCorretora::DBGrid1DblClick() {
  if (dataset_->isEmpty()) return;
  const QSqlRecord r = dataset_->record();
  if (!Messages::confirm(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"))) return;
  Row row;
  row.seguradora = r.value(QStringLiteral("seguradora")).toInt();
  row.tipo = r.value(QStringLiteral("tipo")).toString();
  row.fantasia = r.value(QStringLiteral("fantasia")).toString();
  QString error;
  if (!remove(programDatabase(), row, &error)) Messages::error(error);
  reopen();
  behaviour_->focusWithoutExit(cbseguradora_);
}
