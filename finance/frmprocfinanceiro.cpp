/*
 * Builds a dialog that takes a month and a year and runs Balances::processMonth on the program
 * database. The "Atualizar Plano de Contas" tick is passed to that run, and a progress bar follows
 * its steps. The month is checked when the field is left, and the year is filled with the current
 * year on entry when it is empty. After a successful run the user is asked about another month:
 * yes resets the bar and returns to the month, no accepts the dialog. A failed run shows its error
 * and leaves the dialog open.
 */
#include "finance/frmprocfinanceiro.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "data/connection.h"
#include "finance/core/balances.h"

namespace {
const QString kCaption = QStringLiteral("Processamento Financeiro");
}

TFrmProcFinanceiro::TFrmProcFinanceiro(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmProcFinanceiro"));
  setWindowTitle(kCaption);
  edmes_ = Fields::upper(this, QStringLiteral("edmes"), 2);
  edano_ = Fields::upper(this, QStringLiteral("edano"), 4);
  for (QLineEdit *e : {edmes_, edano_}) {
    // Only digits are accepted, so toInt later sees digits or an empty text, and an empty text
    // reads as 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    e->setMaximumWidth(70);
  }
  ChAtualizarPl_ = new QCheckBox(QStringLiteral("Atualizar Plano de Contas"), this);
  ChAtualizarPl_->setObjectName(QStringLiteral("ChAtualizarPl"));
  ProgressBar1_ = new QProgressBar(this);
  ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1_->setValue(0);
  btok_ = Fields::button(this, QStringLiteral("&Ok"), QStringLiteral("btok"));
  btsair_ = Fields::button(this, QStringLiteral("Sai&r"), QStringLiteral("btsair"));
  for (QPushButton *b : {btok_, btsair_}) b->setAutoDefault(false);

  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  form->addRow(Fields::label(this, QStringLiteral("Mês"), edmes_), edmes_);
  form->addRow(Fields::label(this, QStringLiteral("Ano"), edano_), edano_);
  layout->addLayout(form);
  layout->addWidget(ChAtualizarPl_);
  layout->addWidget(ProgressBar1_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btok_);
  buttons->addWidget(btsair_);
  layout->addLayout(buttons);

  behaviour_->onExit(edmes_, [this] { return edmesExit(); });
  behaviour_->onEnter(edano_, [this] {
    if (edano_->text().isEmpty()) edano_->setText(QString::number(QDate::currentDate().year()));
  });
  connect(btok_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btok_)) btokClick();
  });
  connect(btsair_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmProcFinanceiro::edmesExit() {
  const QString text = edmes_->text();
  // An empty month is accepted on leaving the field; btokClick refuses it when Ok is pressed.
  if (text.isEmpty()) return true;
  const int month = text.toInt();
  if (month > 12) return false;
  // Rewrites the text as the parsed number, so "03" becomes "3".
  edmes_->setText(QString::number(month));
  return true;
}

void TFrmProcFinanceiro::btokClick() {
  // The month check runs again here, so a month over 12 stops the run before anything is
  // processed.
  if (!behaviour_->runExit(edmes_)) return;
  if (edmes_->text().isEmpty() || edano_->text().isEmpty()) {
    Messages::warning(QStringLiteral("Para realizar este procedimento, Preencha o Mês e o Ano"));
    behaviour_->focusWithoutExit(edmes_);
    return;
  }
  Balances::Processed processed;
  QString error;
  // The button stays disabled for the whole run and is enabled again whether the run succeeds or
  // fails.
  btok_->setEnabled(false);
  const bool done = Balances::processMonth(
      programDatabase(), edmes_->text().toInt(), edano_->text().toInt(), ChAtualizarPl_->isChecked(), &processed,
      &error, [this](int step, int total) {
        // The maximum is kept at 1 or more, because a 0..0 range would turn the bar into a busy
        // indicator; with total 0 and step 0 the bar shows empty.
        ProgressBar1_->setMaximum(std::max(total, 1));
        ProgressBar1_->setValue(step);
        // Lets the bar repaint during the run while keyboard and mouse events stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      });
  btok_->setEnabled(true);
  if (!done) {
    Messages::error(error);
    behaviour_->focusWithoutExit(edmes_);
    return;
  }
  if (Messages::ask(QStringLiteral("Processar outro Mês?"), kCaption,
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes) == QMessageBox::Yes) {
    ProgressBar1_->setValue(0);
    behaviour_->focusWithoutExit(edmes_);
    return;
  }
  accept();
}
