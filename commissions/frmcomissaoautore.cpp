/*
 * Collects a production period, a line of business and an optional insurer, and previews the
 * Auto/RE commission report for them. The constructor lays out the fields and fills the insurer
 * list from the clients table. A ScreenBehaviour runs the end date's exit check. "Visualizar"
 * validates the fields in a fixed order: the line, then both dates, then each date's exit check
 * again. Only then does it build the report values and hand them to previewReport.
 */
#include "commissions/frmcomissaoautore.h"

#include "app/messages.h"
#include "app/reportpreview.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/periodcheck.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "commissions/autorereport.h"
#include "commissions/core/autorecommission.h"
#include "data/connection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <iterator>

TFrmComissaoAutoRE::TFrmComissaoAutoRE(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmComissaoAutoRE"));
  setWindowTitle(AutoReReport::kCaption);
  buildControls();
  fillInsurers();
}

void TFrmComissaoAutoRE::buildControls() {
  meproducaoini = Fields::date(this, QStringLiteral("meproducaoini"));
  meproducaofin = Fields::date(this, QStringLiteral("meproducaofin"));
  for (DateEdit *d : {meproducaoini, meproducaofin}) d->setMaximumWidth(90);
  cbseguradora = Fields::combo(this, QStringLiteral("cbseguradora"), {}, /*freeText=*/true);
  cbramo = Fields::combo(this, QStringLiteral("cbramo"), AutoReCommission::lines());
  // Starts with no line selected, so "Visualizar" refuses with "Escolha um Ramo!!!" until one is
  // picked.
  cbramo->setCurrentIndex(-1);
  for (QComboBox *c : {cbseguradora, cbramo}) c->setMinimumWidth(200);
  btrelatorio = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  BitBtn1 = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("BitBtn1"));
  for (QPushButton *b : {btrelatorio, BitBtn1}) b->setAutoDefault(false);

  auto *fields = new QGridLayout;
  auto *period = new QHBoxLayout;
  period->addWidget(meproducaoini);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(meproducaofin);
  period->addStretch();
  fields->addWidget(Fields::label(this, QStringLiteral("Produção"), meproducaoini), 0, 0);
  fields->addLayout(period, 0, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Seguradora"), cbseguradora), 1, 0);
  fields->addWidget(cbseguradora, 1, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Ramo"), cbramo), 2, 0);
  fields->addWidget(cbramo, 2, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btrelatorio);
  buttons->addWidget(BitBtn1);
  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addStretch();
  page->addLayout(buttons);

  QWidget *order[] = {meproducaoini, meproducaofin, cbseguradora, cbramo, btrelatorio, BitBtn1};
  // Chains each widget to the next, so the six entries give five setTabOrder calls, from the start
  // date through to "Sair".
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  behaviour_->onExit(meproducaofin, [this] { return meproducaofinExit(); });
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmComissaoAutoRE::btrelatorioClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

// Every insurer's trade name, sorted, as the list to choose from; any other text may be typed.
void TFrmComissaoAutoRE::fillInsurers() {
  QSqlQuery q;
  // On a failed query the list stays empty, but the combo still accepts a typed insurer.
  if (!dm().query(q, QStringLiteral("select distinct upper(fantasia) from clientes where fantasia <> '' "
                                    "order by 1")))
    return;
  while (q.next()) cbseguradora->addItem(q.value(0).toString());
  // No insurer is preselected, so a report is limited by insurer only when one is chosen or typed.
  cbseguradora->setCurrentIndex(-1);
}

// Accepts or refuses leaving the end date by delegating to periodEndAccepted with the period's two
// fields and this screen's behaviour.
bool TFrmComissaoAutoRE::meproducaofinExit() { return periodEndAccepted(behaviour_, meproducaoini, meproducaofin); }

void TFrmComissaoAutoRE::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  if (cbramo->currentText().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Escolha um Ramo!!!"));
    behaviour_->focusWithoutExit(cbramo);
    return;
  }
  // Checked before the exit checks below, so a blank date gets this message rather than whatever
  // the date checks report.
  if (meproducaoini->isBlank() || meproducaofin->isBlank()) {
    Messages::information(QStringLiteral("Digite o Período da Produção!"));
    behaviour_->focusWithoutExit(meproducaoini);
    return;
  }
  // pressed by its shortcut the button takes no focus, so the dates have not been left yet
  for (DateEdit *d : {meproducaoini, meproducaofin})
    if (!behaviour_->runExit(d)) {
      behaviour_->focusWithoutExit(d);
      return;
    }
  if (meproducaoini->isBlank() || meproducaofin->isBlank()) return;  // cleared by the end date's check

  const Report::Declaration &declared = AutoReReport::declaration();
  Report::Values values{{QStringLiteral("de"), meproducaoini->date()},
                        {QStringLiteral("ate"), meproducaofin->date()},
                        {QStringLiteral("ramo"), cbramo->currentText()}};
  // The "seguradora" value is set only for non-blank text, so a blank insurer leaves that
  // parameter out of the report values entirely.
  if (!cbseguradora->currentText().trimmed().isEmpty())
    values.set(QStringLiteral("seguradora"), cbseguradora->currentText().trimmed());
  previewReport(declared, values, this);
}
