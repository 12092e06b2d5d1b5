/*
 * Writes a person's loan, absence and overtime rows and a seller's company, each inside
 * inTransaction together with an Audit row, and supplies the select statements the screen lists
 * those rows with. Reads go through the query helper, writes through execBound and the log through
 * audit, all on dm().database(). Each delete reads its row first so the audit can describe what is
 * removed, and a row that is already missing counts as success. A new loan row takes its saldo
 * from the newest existing row, which is read with for update.
 */
#include "registries/employeemovements.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include "app/audit.h"
#include "app/connection.h"
#include "app/tdm.h"
#include "registries/fornecedorcommands.h"

namespace EmployeeMovements {

namespace {

// Runs one statement with its values; *found gets whether it returned a row, *row that row.
bool query(const QString &sql, const QVariantList &values, QString *error, QSqlQuery *out = nullptr) {
  // Each call builds a new query on the shared connection; out is assigned only after the
  // statement ran, so on failure the caller's query is left as it was.
  QSqlQuery q(dm().database());
  if (!execBound(q, sql, values, error)) return false;
  if (out) *out = q;
  return true;
}

// Writes on the same connection as the movement, so the audit row joins its transaction; a false
// result here is returned from the lambda, and inTransaction then sees the whole write fail.
bool audit(const AuditEntry &entry, QString *error) { return Audit::write(entry, error, dm().database()); }

// The stored quantity is formatted with the user's locale, so 1.5 is written as 1,5 under a comma
// locale.
QString quantityText(const QVariant &stored) { return QLocale().toString(stored.toDouble()); }

}  // namespace

// Ordered by codigo because each saldo was derived from the row before it by codigo, so this order
// shows the running balance.
QString loansStatement() { return QStringLiteral("select * from emprestimos where (funcionario = ?) order by codigo"); }

// Rows of the same day keep their order of entry through codigo.
QString absencesStatement() {
  return QStringLiteral("select * from faltasfunc where (funcionario = ?) order by data, codigo");
}

QString overtimeStatement() {
  return QStringLiteral("select * from horasextras where (funcionario = ?) order by data, codigo");
}

bool addLoan(const Person &person, const QDate &date, bool credit, Money amount, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        QSqlQuery last;
        // The newest row by codigo holds the current balance; for update locks it, so a concurrent
        // addLoan waits instead of reading the same saldo.
        if (!query(QStringLiteral("select saldo from emprestimos where funcionario = ? "
                                  "order by codigo desc limit 1 for update"),
                   {person.code}, failure, &last))
          return false;
        // whole centavos, so the balance of equal credits and debits is exactly zero
        const Money before = last.next() ? Money::fromStored(last.value(0)) : Money();
        // Releases the result set before the insert runs on the same connection.
        last.finish();
        // Example: a last saldo of 100.00 and a debit of 30.00 give 70.00; with no earlier row the
        // start is zero, so a first credit of 50.00 gives 50.00.
        const Money balance = credit ? before + amount : before - amount;
        // A null double fills whichever of credito or debito does not apply, so each row carries
        // its amount in only one of them.
        const QVariant none(QMetaType(QMetaType::Double));
        if (!execBound(dm().database(),
                       QStringLiteral("insert into emprestimos (funcionario, data, credito, debito, saldo) "
                                      "values (?, ?, ?, ?, ?)"),
                       {person.code, date, credit ? amount.toVariant() : none, credit ? none : amount.toVariant(),
                        balance.toVariant()},
                       failure))
          return false;
        // The insert runs before the audit, so an audit failure after a successful insert still
        // makes the transaction fail.
        return audit({u'I', QStringLiteral("EMPRESTIMO"), person.name, person.code, amount,
                      credit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")},
                     failure);
      },
      error);
}

bool deleteLoan(const Person &person, int codigo, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        QSqlQuery row;
        // The amounts are read before deleting, because the audit needs the amount and its side.
        if (!query(QStringLiteral("select credito, debito from emprestimos where codigo = ?"), {codigo}, failure, &row))
          return false;
        // A codigo that is no longer present counts as success and writes no audit row.
        if (!row.next()) return true;  // already gone
        const Money credito = Money::fromStored(row.value(0));
        const Money debito = Money::fromStored(row.value(1));
        row.finish();
        // A credito above zero marks a credit row; otherwise the debito value is the one logged.
        const bool isCredit = credito > Money();
        // The audit goes before the delete; either one failing returns false from the transaction.
        if (!audit({u'E', QStringLiteral("EMPRESTIMO"), person.name, person.code, isCredit ? credito : debito,
                    isCredit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")},
                   failure))
          return false;
        // Later rows keep their saldo; nothing is recalculated after the removal.
        return execBound(dm().database(), QStringLiteral("delete from emprestimos where codigo = ?"), {codigo},
                         failure);
      },
      error);
}

bool addAbsence(const Person &person, const QDate &date, double quantity, const QString &typed, const QString &remark,
                QString *error) {
  // A non-empty remark makes the absence justified, type FJ; an empty one gives type F with a null
  // obs.
  const bool justified = !remark.isEmpty();
  return inTransaction(
      [&](QString *failure) {
        // The table keeps at most 40 characters of the remark, while the audit detail keeps it in
        // full.
        if (!execBound(
                dm().database(),
                QStringLiteral("insert into faltasfunc (funcionario, data, qtd, tipo, obs) values (?, ?, ?, ?, ?)"),
                {person.code, date, quantity, justified ? QStringLiteral("FJ") : QStringLiteral("F"),
                 justified ? QVariant(remark.left(40)) : QVariant(QMetaType(QMetaType::QString))},
                failure))
          return false;
        // The history pairs the name with the quantity as typed; the amount is zero because
        // absences carry no money.
        return audit({u'I', QStringLiteral("FALTAS"), person.name + QStringLiteral(" - ") + typed, person.code, Money(),
                      justified ? QStringLiteral("FJ - ") + remark : QStringLiteral("F")},
                     failure);
      },
      error);
}

bool deleteAbsence(const Person &person, int codigo, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        QSqlQuery row;
        if (!query(QStringLiteral("select qtd, tipo, obs from faltasfunc where codigo = ?"), {codigo}, failure, &row))
          return false;
        if (!row.next()) return true;
        // The history is rebuilt from the stored qtd, so its form can differ from what was typed
        // at entry.
        const QString history = person.name + QStringLiteral(" - ") + quantityText(row.value(0));
        const QString tipo = row.value(1).toString();
        const QString obs = row.value(2).toString();
        row.finish();
        // The detail is the type alone or the type and the remark, e.g. FJ - MEDICO.
        if (!audit({u'E', QStringLiteral("FALTAS"), history, person.code, Money(),
                    obs.isEmpty() ? tipo : tipo + QStringLiteral(" - ") + obs},
                   failure))
          return false;
        return execBound(dm().database(), QStringLiteral("delete from faltasfunc where codigo = ?"), {codigo}, failure);
      },
      error);
}

bool addOvertime(const Person &person, const QDate &date, double quantity, const QString &typed, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        if (!execBound(dm().database(),
                       QStringLiteral("insert into horasextras (funcionario, data, qtd) values (?, ?, ?)"),
                       {person.code, date, quantity}, failure))
          return false;
        // Only operation, table, history and code are given; the remaining members of the entry
        // keep their default initialisers.
        return audit({u'I', QStringLiteral("Horas Extras"), person.name + QStringLiteral(" - ") + typed, person.code},
                     failure);
      },
      error);
}

bool deleteOvertime(const Person &person, int codigo, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        QSqlQuery row;
        if (!query(QStringLiteral("select qtd from horasextras where codigo = ?"), {codigo}, failure, &row))
          return false;
        if (!row.next()) return true;
        const QString history = person.name + QStringLiteral(" - ") + quantityText(row.value(0));
        row.finish();
        // The audit goes before the delete, as in deleteAbsence.
        if (!audit({u'E', QStringLiteral("Horas Extras"), history, person.code}, failure)) return false;
        return execBound(dm().database(), QStringLiteral("delete from horasextras where codigo = ?"), {codigo},
                         failure);
      },
      error);
}

bool assignCompany(const Person &seller, const QVariant &company, const QString &companyName, QString *error) {
  return inTransaction(
      [&](QString *failure) {
        // A null company writes null into empresa, which clears the seller's company.
        if (!execBound(dm().database(), QStringLiteral("update fornecedores set empresa = ? where codigo = ?"),
                       {company, seller.code}, failure))
          return false;
        // Logged as an alteration (A), naming the company by the text shown rather than its code.
        return audit({u'A', QStringLiteral("FORNECEDOR"), seller.name, seller.code, Money(),
                      QStringLiteral("Repasse: ") + companyName},
                     failure);
      },
      error);
}

}  // namespace EmployeeMovements
