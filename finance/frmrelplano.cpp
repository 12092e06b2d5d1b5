/*
 * Shows the chart-of-accounts report dialog for one month. The month combo lists the twelve month
 * names in order, and the chosen index plus one becomes the report value "mes". A Tela/Imprimir
 * choice decides between preview and printing, and the main button's caption follows it.
 * Report::prepare fills the definition and rows from AccountReports::chartReport, and the same
 * layout is used for either output.
 */
#include "finance/frmrelplano.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "common/report/render.h"
#include "data/connection.h"
#include "finance/accountreports.h"
#include "finance/core/chartofaccounts.h"

TFrmRelplano::TFrmRelplano(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmRelplano"));
  setWindowTitle(QStringLiteral("Financeiro - Plano de Contas"));
  QStringList months;
  // Months 1 to 12 in order, so combo index i stands for month i + 1.
  for (int m = 1; m <= 12; ++m) months << Chart::monthName(m);
  cbmes_ = Fields::combo(this, QStringLiteral("cbmes"), months);
  // No month is preselected; btrelatorioClick refuses index -1.
  cbmes_->setCurrentIndex(-1);
  auto *options = new QGroupBox(QStringLiteral("Opções de Impressão"), this);
  options->setObjectName(QStringLiteral("rgopcoes"));
  auto *optionsRow = new QHBoxLayout(options);
  rbtela_ = new QRadioButton(QStringLiteral("&Tela"), options);
  rbtela_->setObjectName(QStringLiteral("rbtela"));
  rbtela_->setChecked(true);
  rbimprimir_ = new QRadioButton(QStringLiteral("&Imprimir"), options);
  rbimprimir_->setObjectName(QStringLiteral("rbimprimir"));
  optionsRow->addWidget(rbtela_);
  optionsRow->addWidget(rbimprimir_);
  btrelatorio_ = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  btrelatorio_->setToolTip(QStringLiteral("Relatório"));
  btsair_ = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btsair"));
  btsair_->setToolTip(QStringLiteral("Cancelar"));
  for (QPushButton *b : {btrelatorio_, btsair_}) b->setAutoDefault(false);

  auto *layout = new QVBoxLayout(this);
  auto *monthRow = new QHBoxLayout;
  monthRow->addWidget(Fields::label(this, QStringLiteral("Mês"), cbmes_));
  monthRow->addWidget(cbmes_, 1);
  layout->addLayout(monthRow);
  layout->addWidget(options);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btrelatorio_);
  buttons->addWidget(btsair_);
  layout->addLayout(buttons);

  // Both radios share the group box and are auto-exclusive, so Tela's state alone decides the
  // caption. Choosing Imprimir unchecks Tela and sets the caption to "Imprimir".
  connect(rbtela_, &QRadioButton::toggled, this,
          [this](bool on) { btrelatorio_->setText(on ? QStringLiteral("Visualizar") : QStringLiteral("Imprimir")); });
  connect(btrelatorio_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btrelatorio_)) btrelatorioClick();
  });
  connect(btsair_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRelplano::btrelatorioClick() {
  // Without a month there is no balance to print.
  if (cbmes_->currentIndex() < 0) {
    Messages::information(QStringLiteral("Escolha o Mês!"));
    behaviour_->focusWithoutExit(cbmes_);
    return;
  }
  const Report::Declaration &declared = AccountReports::chartReport();
  // Index 0, the first month, gives "mes" 1, passed as a qlonglong.
  const Report::Values values{{QStringLiteral("mes"), qlonglong(cbmes_->currentIndex() + 1)}};
  Report::Definition report;
  Report::MapSource rows;
  QString error;
  if (!Report::prepare(declared, programDatabase(), values, &report, &rows, &error)) {
    Messages::error(error);
    return;
  }
  if (rbtela_->isChecked()) {
    Report::preview(report.layout(rows), declared.caption, this);
    return;
  }
  // A high-resolution printer is used, and any print failure shows one generic message.
  QPrinter printer(QPrinter::HighResolution);
  if (!Report::print(report.layout(rows), printer)) Messages::error(QStringLiteral("Não foi possível imprimir."));
}
