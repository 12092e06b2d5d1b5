#include "production/saleshared.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringList>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/fields.h"
#include "app/record/progress.h"
#include "data/connection.h"
#include "production/core/proposallist.h"

namespace SaleShared {

QColor statusColour(const QSqlRecord &row) {
  switch (row.value(QStringLiteral("status_prop")).toInt()) {
    case 1:
      return QColor(0x80, 0x00, 0x00);
    case 2:
      return QColor(0xFF, 0x80, 0x40);
    case 3:
      return QColor(0x80, 0x80, 0x00);
    case 4:
      return QColor(0x80, 0xFF, 0x80);
    case 5:
      return QColor(0x80, 0x80, 0xFF);
    case 6:
      return QColor(0x00, 0x00, 0xFF);
    case 7:
    case 8:
      return QColor(0xFF, 0x00, 0x00);
    default:
      return {};
  }
}

QLineEdit *wholeNumber(QWidget *parent, const QString &name, int digits) {
  QLineEdit *e = Fields::upper(parent, name, digits);
  int top = 1;
  for (int i = 0; i < digits; ++i) top *= 10;
  e->setValidator(new QIntValidator(0, top - 1, e));
  return e;
}

void showAmount(AmountEdit *field, const QVariant &stored) {
  const Money value = Money::fromStored(stored);
  if (value > Money())
    field->setValue(value);
  else
    field->clear();
}

Money amountOf(const AmountEdit *field) {
  return field->text().trimmed().isEmpty() ? Money() : field->readValue().value_or(Money());
}

void regenerate(const QList<int> &sales, QLabel *label, QProgressBar *bar) {
  label->show();
  bar->show();
  Progress progress(label, bar);
  progress.start(int(sales.size()));
  QStringList said;
  ProposalList::regenerate(programDatabase(), sales, [&](int, int, const ProposalList::SaleRun &run) {
    progress.step(run.proposal);
    const QString text = !run.error.isEmpty() ? run.error : run.outcome.message;
    if (!text.isEmpty() && !said.contains(text)) said << text;
  });
  progress.finish();
  label->hide();
  bar->hide();
  for (const QString &text : said) Messages::information(text);
  Messages::information(QStringLiteral("Processamento Finalizado!"));
}

}  // namespace SaleShared
