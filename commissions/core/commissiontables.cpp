/*
 * Reads, adds and deletes rows of com_segur_corretora, the brokerage's commission percentages per
 * insurer and line code. list runs listStatement and turns each result row into a Row, keeping
 * absent percentages null. save checks the entry and converts every typed percentage before any
 * write; then, in one transaction, it refuses a second row for the same insurer and line and
 * otherwise inserts the row with its audit row. remove deletes through the audited delete.
 * lineEntries and lineName read the same eight-name table, in which a name's position plus one is
 * its two-digit code.
 */
#include "commissions/core/commissiontables.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include "common/routines.h"
#include "data/audit.h"
#include "data/transaction.h"

namespace CommissionTables {

namespace {

const QString kRotina = QStringLiteral("COMISSÃO");
// Position i holds the name of code i + 1, so kNames[5] "VIDAS" is "06" and kNames[6] "CONSORCIO"
// is "07"; lineEntries and lineName both rely on this order and on there being eight names.
const char *const kNames[] = {"PME", "INDIVIDUAL", "AUTO", "RE", "ADESÃO", "VIDAS", "CONSORCIO", "CARTAO DE CREDITO"};

// The server's code of a row refused by a unique key.
const QString kDuplicateKey = QStringLiteral("1062");

// The note of every audit row here: tipo "03" for insurer "X" gives "AUTO - X"; an unknown code
// appears as stored.
QString auditObs(const QString &tipo, const QString &fantasia) {
  return lineName(tipo) + QStringLiteral(" - ") + fantasia;
}

}  // namespace

QStringList lineEntries() {
  QStringList out;
  // The code is zero-padded to two digits: i = 0 gives "01-PME" and i = 7 gives "08-CARTAO DE
  // CREDITO".
  for (int i = 0; i < 8; ++i) out << QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(kNames[i]));
  return out;
}

QString lineName(const QString &code) {
  bool ok = false;
  const int n = code.toInt(&ok);
  // Only a two-character number from 1 to 8 maps to a name; "1" (one character), "09" (out of
  // range) or "ab" (not a number) come back unchanged.
  if (!ok || code.size() != 2 || n < 1 || n > 8) return code;
  return QString::fromUtf8(kNames[n - 1]);
}

QString listStatement() {
  return QStringLiteral("select C.seguradora, C.tipo, C.com1, C.com2, C.com3, C.com4, C.com5, C.vitalicio, "
                        "S.fantasia from com_segur_corretora C, clientes S where C.seguradora = S.codigo "
                        "order by S.fantasia, C.tipo");
}

bool list(QSqlDatabase db, QList<Row> *rows, QString *error) {
  // The list is emptied first, so a failed query leaves the caller with no rows and the server's
  // text.
  rows->clear();
  QSqlQuery q(db);
  if (!q.exec(listStatement())) {
    if (error) *error = q.lastError().text();
    return false;
  }
  while (q.next()) {
    Row row;
    row.seguradora = q.value(0).toInt();
    row.tipo = q.value(1).toString();
    for (int i = 0; i < kPercentages; ++i) {
      const QVariant v = q.value(2 + i);
      // A null column stays a null QVariant, which percentText shows blank; any stored value is
      // turned into a double.
      row.com[i] = v.isNull() ? QVariant() : QVariant(v.toDouble());
    }
    row.vitalicio = q.value(7).toString();
    row.fantasia = q.value(8).toString();
    rows->append(row);
  }
  return true;
}

QVariant readPercent(const QString &typed) {
  if (typed.trimmed().isEmpty()) return {};
  // The separator is the first character of the current locale's decimal point, so "12,5" is read
  // as 12.5 under a comma locale.
  return Routines::readNumber(typed, QLocale().decimalPoint().at(0));
}

QString percentText(const QVariant &value) {
  if (value.isNull() || !value.isValid()) return {};
  return QLocale().toString(value.toDouble(), 'f', 2);
}

Outcome save(QSqlDatabase db, const Entry &entry, QString *error) {
  // Only the first percentage is required; a blank 2nd to 5th is read as null by readPercent
  // below.
  if (entry.seguradora <= 0 || entry.tipo.trimmed().isEmpty() || entry.com[0].trimmed().isEmpty()) {
    if (error) *error = kMissing;
    return Outcome::Refused;
  }
  QVariantList values{entry.seguradora, entry.tipo};
  try {
    // One unreadable percentage refuses the whole entry before the transaction opens, so nothing
    // reaches the server.
    for (const QString &typed : entry.com) values << readPercent(typed);
  } catch (const Routines::ConversionError &e) {
    if (error) *error = QString::fromUtf8(e.what());
    return Outcome::Refused;
  }
  values << (entry.vitalicio ? QStringLiteral("S") : QStringLiteral("N"));

  bool duplicate = false;
  const bool ok = inTransaction(
      db,
      [&](QString *err) {
        // The schedules read the first row of an insurer and line, whatever its branch: one row per pair.
        QSqlQuery q(db);
        // "for update" makes the count part of the transaction's locking reads; a count above 0
        // marks the pair as a duplicate and returning false rolls the transaction back.
        q.prepare(QStringLiteral("select count(*) from com_segur_corretora where seguradora = ? and tipo = ? "
                                 "for update"));
        q.addBindValue(entry.seguradora);
        q.addBindValue(entry.tipo);
        if (!q.exec() || !q.next()) {
          *err = q.lastError().text();
          return false;
        }
        if (q.value(0).toInt() > 0) {
          duplicate = true;
          return false;
        }
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into com_segur_corretora (seguradora, tipo, com1, com2, com3, com4, "
                                      "com5, vitalicio) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        // A null percentage is bound as a null of type double, so the column receives SQL NULL
        // rather than an untyped value.
        for (const QVariant &v : values) insert.addBindValue(v.isNull() ? QVariant(QMetaType::fromType<double>()) : v);
        if (!insert.exec()) {
          // Another workstation saved the same pair in the meantime: the key refuses the second row.
          duplicate = insert.lastError().nativeErrorCode() == kDuplicateKey;
          *err = insert.lastError().text();
          return false;
        }
        const AuditEntry audit{.operacao = u'I',
                               .rotina = kRotina,
                               .historico = entry.fantasia,
                               .obs = auditObs(entry.tipo, entry.fantasia)};
        return Audit::write(audit, err, db);
      },
      error);
  // A duplicate found either by the count or by the key's refusal (code 1062) has its message
  // replaced by kDuplicate and is Refused; any other failure keeps the server's text from
  // inTransaction and is Failed.
  if (ok) return Outcome::Saved;
  if (duplicate) {
    if (error) *error = kDuplicate;
    return Outcome::Refused;
  }
  return Outcome::Failed;
}

bool remove(QSqlDatabase db, const Row &row, QString *error) {
  // The audit row is built from the listed row; execAudited runs it together with the delete
  // inside the same transaction.
  const AuditEntry audit{.operacao = u'E',
                         .rotina = kRotina,
                         .historico = row.fantasia,
                         .obs = auditObs(row.tipo, row.fantasia)};
  return inTransaction(
      db,
      [&](QString *err) {
        return Audit::execAudited(audit,
                                  QStringLiteral("delete from com_segur_corretora where seguradora = ? and tipo = ?"),
                                  {row.seguradora, row.tipo}, err, db);
      },
      error);
}

}  // namespace CommissionTables
