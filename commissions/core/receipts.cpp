#include "commissions/core/receipts.h"

#include <QSqlQuery>

#include "data/connection.h"

namespace Receipts {

bool takeNumber(QSqlDatabase db, int *number, QString *error) {
  // LAST_INSERT_ID(expr) hands the incremented value back to this connection only; the row lock of the
  // update orders concurrent takers.
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("update parametros set recibo = last_insert_id(coalesce(recibo, 0) + 1)"), {},
                 error))
    return false;
  if (q.numRowsAffected() < 1) {
    if (error) *error = QStringLiteral("Parâmetros do sistema não cadastrados.");
    return false;
  }
  if (!execBound(q, QStringLiteral("select last_insert_id()"), {}, error) || !q.next()) {
    if (error && error->isEmpty()) *error = QStringLiteral("Número do recibo não lido.");
    return false;
  }
  *number = q.value(0).toInt();
  return true;
}

}  // namespace Receipts
