/*
 * Shows the account statement dialog: a period, an optional current account and an Excel choice.
 * On first show it asks the user to run the financial processing, opens that screen and then loads
 * the accounts. Ok checks the period through the end-date exit check and rejects blank dates. It
 * then either previews the statement report with "de", "ate" and, when an account is chosen,
 * "conta", or builds the rows with AccountStatement and exports them through
 * AccountReports::exportStatement. With no account chosen, an empty code is passed.
 */
#include "finance/frmrelccimp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/reportpreview.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "common/spreadsheet/error.h"
#include "data/connection.h"
#include "finance/accountreports.h"

TFrmRelCCImp::TFrmRelCCImp(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmRelCCImp"));
  setWindowTitle(QStringLiteral("Extrato de Conta"));
  medataini_ = Fields::date(this, QStringLiteral("medataini"));
  medatafin_ = Fields::date(this, QStringLiteral("medatafin"));
  for (DateEdit *d : {medataini_, medatafin_}) d->setMaximumWidth(90);
  cbconta_ = Fields::combo(this, QStringLiteral("cbconta"), {});
  cbconta_->setMinimumWidth(240);
  chexcel_ = new QCheckBox(QStringLiteral("Excel"), this);
  chexcel_->setObjectName(QStringLiteral("chexcel"));
  btok_ = Fields::button(this, QStringLiteral("&Ok"), QStringLiteral("btok"));
  btsair_ = Fields::button(this, QStringLiteral("Sai&r"), QStringLiteral("btsair"));
  // Not auto-default, so pressing Enter inside a field does not trigger Ok or Sair.
  for (QPushButton *b : {btok_, btsair_}) b->setAutoDefault(false);

  auto *fields = new QGridLayout;
  auto *period = new QHBoxLayout;
  period->addWidget(medataini_);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(medatafin_);
  period->addStretch();
  fields->addWidget(Fields::label(this, QStringLiteral("Período"), medataini_), 0, 0);
  fields->addLayout(period, 0, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Conta Corrente"), cbconta_), 1, 0);
  fields->addWidget(cbconta_, 1, 1);
  fields->addWidget(chexcel_, 2, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btok_);
  buttons->addWidget(btsair_);
  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addStretch();
  page->addLayout(buttons);

  // Only the end date has an exit check; it compares the end date with the start date.
  behaviour_->onExit(medatafin_, [this] { return medatafinExit(); });
  connect(btok_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btok_)) btokClick();
  });
  connect(btsair_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRelCCImp::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // The statement's balances start from the monthly totals: the processing runs before every statement.
  QTimer::singleShot(0, this, [this] {
    Messages::information(QStringLiteral("Para realizar este procedimento, realize\no processamento financeiro"));
    if (QDialog *processing = Screens::create(QStringLiteral("TFrmProcFinanceiro"), this)) Screens::open(processing);
    fillAccounts();
    behaviour_->focusWithoutExit(medataini_);
  });
}

void TFrmRelCCImp::fillAccounts() {
  cbconta_->clear();
  QSqlQuery q;
  QString error;
  // Each row is the account code and its upper-cased description, sorted by description. The combo
  // shows the description and keeps the code as item data.
  if (!execBound(q, QStringLiteral("select conta, upper(descricao) from contascorrente order by 2"), {}, &error)) {
    Messages::error(error);
    return;
  }
  while (q.next()) cbconta_->addItem(q.value(1).toString(), q.value(0));
  // No account is preselected; index -1 later becomes an empty code.
  cbconta_->setCurrentIndex(-1);
}

bool TFrmRelCCImp::medatafinExit() {
  const QDate start = medataini_->date(), end = medatafin_->date();
  // Checked only when both dates are valid; blank dates pass here and are caught in btokClick. For
  // example, a start of 10/05 and an end of 01/05 clears both dates and returns false.
  if (start.isValid() && end.isValid() && end < start) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    medataini_->clearDate();
    medatafin_->clearDate();
    // Focus is set on a later turn of the event loop, after the exit handling that rejected the
    // date has returned.
    QTimer::singleShot(0, this, [this] { behaviour_->focusWithoutExit(medataini_); });
    return false;
  }
  return true;
}

void TFrmRelCCImp::btokClick() {
  // Exit checks run again because Ok can be clicked without leaving a date field. The first date
  // that fails gets the focus.
  for (DateEdit *d : {medataini_, medatafin_})
    if (!behaviour_->runExit(d)) {
      behaviour_->focusWithoutExit(d);
      return;
    }
  if (medataini_->isBlank() || medatafin_->isBlank()) {
    Messages::information(QStringLiteral("Período Inválido"));
    behaviour_->focusWithoutExit(medataini_);
    return;
  }
  const QString account = cbconta_->currentIndex() >= 0 ? cbconta_->currentData().toString() : QString();
  const Report::Declaration &declared = AccountReports::statementReport();
  Report::Values values{{QStringLiteral("de"), medataini_->date()}, {QStringLiteral("ate"), medatafin_->date()}};
  // "conta" is set only for a chosen account; otherwise the report receives just the two dates.
  if (!account.isEmpty()) values.set(QStringLiteral("conta"), account);
  QString error;
  if (chexcel_->isChecked()) {
    AccountStatement::Statement statement;
    QString name;
    if (!AccountStatement::build(programDatabase(), account, medataini_->date(), medatafin_->date(), &statement,
                                 &error) ||
        (!account.isEmpty() && !AccountStatement::accountName(programDatabase(), account, &name, &error))) {
      Messages::error(error);
      return;
    }
    const QString title = AccountStatement::title(account, name, medataini_->text(), medatafin_->text());
    // The export can fail with an error text or throw Spreadsheet::Error; either is shown as an
    // error. On success the message comes from exportStatement.
    try {
      QString message;
      if (!AccountReports::exportStatement(title, statement, &message, &error))
        Messages::error(error);
      else
        Messages::information(message);
    } catch (const Spreadsheet::Error &e) {
      Messages::error(e.message());
    }
    return;
  }
  previewReport(declared, values, this);
}
