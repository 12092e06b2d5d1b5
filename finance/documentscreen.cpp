#include "finance/documentscreen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/maskededit.h"
#include "common/report/layout.h"
#include "common/routines.h"
#include "data/connection.h"

namespace DocumentScreen {

QLabel *valueLabel(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

QWidget *range(QWidget *parent, DateEdit *start, DateEdit *end) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(start);
  row->addWidget(new QLabel(QStringLiteral("à"), w));
  row->addWidget(end);
  row->addStretch(1);
  return w;
}

std::optional<Money> typedAmount(const AmountEdit *e) {
  if (e->text().trimmed().isEmpty()) return std::nullopt;
  return e->readValue();
}

bool checkedAmount(const AmountEdit *e, std::optional<Money> *amount) {
  amount->reset();
  if (e->text().trimmed().isEmpty()) return true;
  *amount = e->checkedNonNegative();
  return amount->has_value();
}

bool checkedPercent(const QLineEdit *e, QVariant *percent) {
  *percent = QVariant();
  const QString text = e->text().trimmed();
  if (text.isEmpty()) return true;
  double value = 0;
  try {
    value = Routines::readNumber(text, QLocale().decimalPoint().at(0));
  } catch (const Routines::ConversionError &error) {
    Messages::error(QString::fromUtf8(error.what()));
    return false;
  }
  if (value < 0) {
    Messages::error(QStringLiteral("O percentual %1 não pode ser negativo.").arg(text));
    return false;
  }
  *percent = value;
  return true;
}

bool showName(const QString &sql, const QVariant &code, QLabel *label, const QString &notFound) {
  QSqlQuery q;
  QString error;
  if (!execBound(q, sql, {code}, &error)) {
    Messages::error(error);
    return false;
  }
  if (q.next()) {
    label->setText(q.value(0).toString());
    return true;
  }
  label->clear();
  Messages::information(notFound);
  return false;
}

bool periodExit(DateEdit *start, DateEdit *end) {
  if (start->date().isValid() && end->date().isValid() && end->date() < start->date()) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    return false;
  }
  return true;
}

bool accountExit(QueryCombo *account) {
  if (account->isKnown()) return true;
  Messages::information(QStringLiteral("Conta não Cadastrada"));
  account->clearText();
  return false;
}

Bookkeeping::Mode ModeButtons::mode() const {
  using Bookkeeping::Mode;
  return overdue->isChecked()    ? Mode::Overdue
         : upcoming->isChecked() ? Mode::Upcoming
         : open->isChecked()     ? Mode::Open
                                 : Mode::General;
}

ModeButtons modeButtons(QWidget *parent, QHBoxLayout *row) {
  auto *group = new QButtonGroup(parent);
  auto radio = [&](const QString &name, const QString &caption) {
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    group->addButton(r);
    row->addWidget(r);
    return r;
  };
  ModeButtons m;
  m.overdue = radio(QStringLiteral("rb1"), QStringLiteral("V&encidas"));
  m.upcoming = radio(QStringLiteral("rb2"), QStringLiteral("À Ve&ncer"));
  m.open = radio(QStringLiteral("rb5"), QStringLiteral("Em Aberto"));
  m.general = radio(QStringLiteral("rbgeral"), QStringLiteral("&Geral"));
  m.general->setChecked(true);
  return m;
}

void Totals::clear() const {
  for (QLabel *l : {overdue, upcoming, open, total, settled}) l->clear();
}

void Totals::show(Bookkeeping::Mode mode, Money sum) const {
  clear();
  using Bookkeeping::Mode;
  QLabel *label = mode == Mode::Overdue    ? overdue
                  : mode == Mode::Upcoming ? upcoming
                  : mode == Mode::Open     ? open
                                           : total;
  label->setText(Bookkeeping::totalText(sum));
}

Totals totals(QWidget *parent) {
  Totals t;
  t.widget = new QWidget(parent);
  auto *row = new QHBoxLayout(t.widget);
  row->setContentsMargins(0, 0, 0, 0);
  auto total = [&](const QString &caption, const QString &name) {
    row->addWidget(new QLabel(caption, t.widget));
    QLabel *l = valueLabel(t.widget, name);
    l->setMinimumWidth(QFontMetrics(parent->font()).horizontalAdvance(QStringLiteral("000.000.000,00")));
    row->addWidget(l);
    return l;
  };
  using Bookkeeping::Mode;
  t.overdue = total(Bookkeeping::totalCaption(Mode::Overdue), QStringLiteral("lbvencidos"));
  t.upcoming = total(Bookkeeping::totalCaption(Mode::Upcoming), QStringLiteral("lbvencer"));
  t.open = total(Bookkeeping::totalCaption(Mode::Open), QStringLiteral("lbaberto"));
  t.settled = total(QStringLiteral("Liquidados R$"), QStringLiteral("lbliquidados"));
  t.total = total(Bookkeeping::totalCaption(Mode::General), QStringLiteral("lbtotal"));
  row->addStretch(1);
  return t;
}

}  // namespace DocumentScreen
