/*
 * Takes receipt numbers from the one shared counter and builds the fixed lines a printed receipt
 * carries. takeNumber increments `parametros.recibo` and reads the new value back on the same
 * connection. amountInWords turns the routine's range exception into a false return with its
 * message. stamp fills the title through numberText, then the value line and the place-and-date
 * line.
 */
#include "commissions/core/receipts.h"

#include <QLocale>
#include <QSqlQuery>

#include <stdexcept>

#include "common/amountwords.h"

#include "data/connection.h"

namespace Receipts {

bool takeNumber(QSqlDatabase db, int *number, QString *error) {
  // LAST_INSERT_ID(expr) hands the incremented value back to this connection only; the row lock of the
  // update orders concurrent takers.
  QSqlQuery q(db);
  // coalesce starts a NULL counter at 1, and LAST_INSERT_ID(expr) keeps the new value on this
  // connection for the select below.
  if (!execBound(q, QStringLiteral("update parametros set recibo = last_insert_id(coalesce(recibo, 0) + 1)"), {},
                 error))
    return false;
  // No row updated means `parametros` has no row, so there is no counter to take from.
  if (q.numRowsAffected() < 1) {
    if (error) *error = QStringLiteral("Parâmetros do sistema não cadastrados.");
    return false;
  }
  // Must run on the same connection as the update, because LAST_INSERT_ID is kept per connection.
  if (!execBound(q, QStringLiteral("select last_insert_id()"), {}, error) || !q.next()) {
    if (error && error->isEmpty()) *error = QStringLiteral("Número do recibo não lido.");
    return false;
  }
  *number = q.value(0).toInt();
  return true;
}

bool amountInWords(Money value, QString *words, QString *error) {
  try {
    *words = Routines::amountInWords(value.toDouble());
    return true;
  } catch (const std::range_error &e) {
    if (error) *error = QString::fromStdString(e.what());
    return false;
  }
}

QString numberText(int number, const QDate &today) {
  // Number 42 in 2026 gives "00042/2026"; numbers above 99999 are printed wider, not cut.
  return QStringLiteral("%1/%2").arg(number, 5, 10, QLatin1Char('0')).arg(today.year());
}

void stamp(Printed *r, int number, Money value, const QDate &today) {
  r->number = number;
  r->title = QStringLiteral("RECIBO - Nº: ") + numberText(number, today);
  r->valueLine = QStringLiteral("Valor R$ ") + value.toString();
  // The Brazilian locale gives the month name in Portuguese; the day is padded to two digits.
  const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
  r->placeDate = QStringLiteral("Rud Orir, %1 de %2 de %3")
                     .arg(today.day(), 2, 10, QLatin1Char('0'))
                     .arg(pt.monthName(today.month()))
                     .arg(today.year());
}

}  // namespace Receipts
