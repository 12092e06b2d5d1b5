#pragma once
// The values the sales' stored procedures take, and the party look-up their callers share.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "data/connection.h"

namespace ProcedureValues {

// A text parameter: an empty text, never NULL.
inline QVariant text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
// A date as the insert procedures take it: 30/12/1899 when not typed.
inline QVariant insertDate(const QDate &d) { return d.isValid() ? d : QDate(1899, 12, 30); }
// A date as the change procedures take it: "yyyy/MM/dd", "0000/00/00" when not typed.
inline QVariant changeDate(const QDate &d) {
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QStringLiteral("0000/00/00");
}

// The first party of `seguros_clientes` that `condition` ("cnpj_cpf = ?") finds, or 0.
inline bool findParty(QSqlDatabase db, const QString &condition, const QVariantList &values, int *codigo,
                      QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select codigo from seguros_clientes where %1 order by codigo limit 1").arg(condition),
                 values, error))
    return false;
  *codigo = q.next() ? q.value(0).toInt() : 0;
  return true;
}

}  // namespace ProcedureValues
