/*
 * Shows the supplier listing dialog: a pass-through company ("Repasse") list loaded on first show,
 * a month, an active flag, a producers check, a layout choice (sheet, analytic or synthetic), and
 * screen or printer output. Ok first rechecks the company, then takes one of two paths. The Excel
 * path exports rows filtered only by the producers and active choices. The report path gets its
 * values from SupplierReports::valuesOf, has Report::prepare fill the definition and rows, then
 * previews or prints them.
 */
#include "finance/frmrelfornecedor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/screenbehaviour.h"
#include "common/report/layout.h"
#include "common/report/render.h"
#include "common/spreadsheet/templateexport.h"
#include "data/connection.h"
#include "finance/core/supplierlisting.h"
#include "finance/supplierreports.h"

namespace {

// The shared button group keeps the options of one box mutually exclusive; the layout adds the
// button to its row.
QRadioButton *option(QWidget *parent, QButtonGroup *group, QLayout *layout, const QString &caption,
                     const QString &name) {
  auto *r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  group->addButton(r);
  layout->addWidget(r);
  return r;
}

}  // namespace

TFrmRelFornecedor::TFrmRelFornecedor(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmRelFornecedor"));
  setWindowTitle(QStringLiteral("Relatório - Fornecedor"));
  auto *layout = new QVBoxLayout(this);

  auto *filters = new QWidget(this);
  FormGrid form(filters, 1);
  cbrepasse_ = form.add(QStringLiteral("Repasse"), Fields::combo(filters, QStringLiteral("cbrepasse"), {}, true));
  edmes_ = form.add(QStringLiteral("Mês"), Fields::upper(filters, QStringLiteral("edmes"), 2));
  // Accepts whole numbers 1 to 12. A blank field is still allowed and later reads as month 0.
  edmes_->setValidator(new QIntValidator(1, 12, edmes_));
  cbativo_ = form.add(QStringLiteral("Ativo"),
                      Fields::combo(filters, QStringLiteral("cbativo"), {QStringLiteral("NÃO"), QStringLiteral("SIM")}));
  // No active choice is preselected, so activeFlag receives empty text unless the user picks one.
  cbativo_->setCurrentIndex(-1);
  layout->addWidget(filters);

  auto *layouts = new QGroupBox(QStringLiteral("Opções de Relatório"), this);
  auto *layoutRow = new QHBoxLayout(layouts);
  // Separate groups keep the layout choice and the output choice independent of each other.
  auto *layoutGroup = new QButtonGroup(layouts);
  rbficha_ = option(layouts, layoutGroup, layoutRow, QStringLiteral("&Ficha"), QStringLiteral("rbficha"));
  rbanalitico_ = option(layouts, layoutGroup, layoutRow, QStringLiteral("&Analítico"), QStringLiteral("rbanalitico"));
  rbsintetico_ = option(layouts, layoutGroup, layoutRow, QStringLiteral("&Sintético"), QStringLiteral("rbsintetico"));
  rbficha_->setChecked(true);
  layout->addWidget(layouts);

  chprodutores_ = new QCheckBox(QStringLiteral("Produtores"), this);
  chprodutores_->setObjectName(QStringLiteral("chprodutores"));
  layout->addWidget(chprodutores_);

  auto *output = new QGroupBox(QStringLiteral("Opções de Impressão"), this);
  auto *outputRow = new QHBoxLayout(output);
  auto *outputGroup = new QButtonGroup(output);
  rbtela_ = option(output, outputGroup, outputRow, QStringLiteral("&Tela"), QStringLiteral("rbtela"));
  rbimprimir_ = option(output, outputGroup, outputRow, QStringLiteral("&Imprimir"), QStringLiteral("rbimprimir"));
  rbtela_->setChecked(true);
  layout->addWidget(output);

  chexcel_ = new QCheckBox(QStringLiteral("Excel"), this);
  chexcel_->setObjectName(QStringLiteral("chexcel"));
  layout->addWidget(chexcel_);

  auto *bar = new QHBoxLayout;
  btok_ = Fields::button(this, QStringLiteral("&Ok"), QStringLiteral("btok"));
  btsair_ = Fields::button(this, QStringLiteral("Sai&r"), QStringLiteral("btsair"));
  bar->addStretch(1);
  bar->addWidget(btok_);
  bar->addWidget(btsair_);
  layout->addLayout(bar);

  behaviour_->onExit(cbrepasse_, [this] { return cbrepasseExit(); });
  connect(btok_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btok_)) btokClick();
  });
  connect(btsair_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRelFornecedor::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // If loading fails, the error is shown and the combo is left with an empty list.
  QStringList nicknames;
  QString error;
  if (!SupplierListing::companies(programDatabase(), &nicknames, &error)) Messages::error(error);
  cbrepasse_->addItems(nicknames);
  cbrepasse_->setCurrentIndex(-1);
  cbrepasse_->setFocus();
}

// A blank company passes and means no company filter. A typed one must map to a code; a query
// error or a null code returns false and keeps the focus.
bool TFrmRelFornecedor::cbrepasseExit() {
  const QString nickname = cbrepasse_->currentText().trimmed();
  if (nickname.isEmpty()) return true;
  QVariant codigo;
  QString error;
  if (!SupplierListing::companyOf(programDatabase(), nickname, &codigo, &error)) {
    Messages::error(error);
    return false;
  }
  if (!codigo.isNull()) return true;
  Messages::information(QStringLiteral("Repasse não Localizado!"));
  return false;
}

void TFrmRelFornecedor::btokClick() {
  // Checked again because Ok can be clicked without leaving the combo.
  if (!cbrepasseExit()) {
    cbrepasse_->setFocus();
    return;
  }
  // Excel ignores the layout, output, month and company choices.
  if (chexcel_->isChecked()) {
    exportSpreadsheet();
    return;
  }
  SupplierListing::Filter f;
  f.producers = chprodutores_->isChecked();
  // A blank month gives 0 from toInt.
  f.month = edmes_->text().toInt();
  f.active = SupplierListing::activeFlag(cbativo_->currentText());
  // Anything other than Ficha or Analítico falls through to Synthetic; Ficha is the default.
  const SupplierReports::Layout chosen = rbficha_->isChecked()       ? SupplierReports::Layout::Sheet
                                         : rbanalitico_->isChecked() ? SupplierReports::Layout::Analytic
                                                                     : SupplierReports::Layout::Synthetic;
  const Report::Declaration &declared = SupplierReports::declaration();
  Report::Definition report;
  Report::MapSource rows;
  QString error;
  if (!Report::prepare(declared, programDatabase(),
                       SupplierReports::valuesOf(chosen, f, cbrepasse_->currentText(), property("fornecedor").toInt()),
                       &report, &rows, &error)) {
    Messages::error(error);
    return;
  }
  const Report::Document doc = report.layout(rows);
  if (rbtela_->isChecked()) {
    Report::preview(doc, windowTitle(), this);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  // A printer that is not valid and a failed print both show the same message.
  if (!printer.isValid() || !Report::print(doc, printer))
    Messages::error(QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível."));
}

void TFrmRelFornecedor::exportSpreadsheet() {
  SupplierListing::Filter f;
  f.producers = chprodutores_->isChecked();
  f.active = SupplierListing::activeFlag(cbativo_->currentText());
  const SupplierListing::Statement s = SupplierListing::spreadsheet(f);
  QSqlQuery q(programDatabase());
  QString error;
  if (!execBound(q, s.sql, s.values, &error)) {
    Messages::error(error);
    return;
  }
  try {
    Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"));
    const QStringList &headings = SupplierListing::spreadsheetHeadings();
    const QStringList &columns = SupplierListing::spreadsheetColumns();
    // Headings fill row 1. Cells are 1-based, so heading c goes to column c + 1.
    for (int c = 0; c < headings.size(); ++c) sheet.setText(1, c + 1, headings.at(c));
    int row = 2;
    while (q.next()) {
      for (int c = 0; c < columns.size(); ++c) {
        // Values are read by column name, in the order given by spreadsheetColumns.
        const QVariant v = q.value(columns.at(c));
        // Only "salario" is converted from its stored money form; every other column is written as
        // it came.
        if (columns.at(c) == QLatin1String("salario"))
          sheet.setAmount(row, c + 1, Money::fromStored(v));
        else
          sheet.setValue(row, c + 1, v);
      }
      ++row;
    }
    const Spreadsheet::SavedCopy copy = sheet.saveAndOpen();
    // When the copy is saved but not opened, the message from the copy is shown instead.
    Messages::information(copy.opened ? QStringLiteral("Planilha Gerada") : copy.message());
  } catch (const Spreadsheet::Error &e) {
    // Template errors are shown as information, not as errors.
    Messages::information(e.message());
  }
}
