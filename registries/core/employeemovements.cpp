/*
 * Records and removes an employee's loans, absences and overtime, and assigns a seller's company,
 * each write paired with its audit row. Inserts of absences and overtime and the company change go
 * through commitAudited. A loan insert reads the employee's last balance and stores the new one
 * inside one transaction. Every deletion goes through deleteAudited, which reads the stored row so
 * the audit describes what was removed.
 */
#include "registries/core/employeemovements.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace EmployeeMovements {

namespace {

// The stored quantity in the default locale's number notation, as the audit text shows it.
QString quantityText(const QVariant &stored) { return QLocale().toString(stored.toDouble()); }

// Deletes the row `codigo` of `table`, its audit row made from the `columns` of the row as stored.
// A row already gone is no failure.
bool deleteAudited(QSqlDatabase db, const QString &table, const QString &columns, int codigo,
                   const std::function<AuditEntry(const QSqlRecord &row)> &entry, QString *error) {
  // Reading the row and deleting it with its audit run in one transaction, so the audit describes
  // exactly the row deleted.
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery row(db);
        if (!execBound(row, QStringLiteral("select %1 from %2 where codigo = ?").arg(columns, table), {codigo},
                       failure))
          return false;
        // Nothing is written and the empty transaction counts as success.
        if (!row.next()) return true;  // already gone
        // The audit entry is built from the record first; finish then releases the select before
        // the delete runs on the same connection.
        const AuditEntry audit = entry(row.record());
        row.finish();
        return Audit::execAudited(audit, QStringLiteral("delete from %1 where codigo = ?").arg(table), {codigo},
                                  failure, db);
      },
      error);
}

}  // namespace

// Each statement takes the employee code as its only bound value.
QString loansStatement() { return QStringLiteral("select * from emprestimos where (funcionario = ?) order by codigo"); }

QString absencesStatement() {
  return QStringLiteral("select * from faltasfunc where (funcionario = ?) order by data, codigo");
}

QString overtimeStatement() {
  return QStringLiteral("select * from horasextras where (funcionario = ?) order by data, codigo");
}

// The new balance is the employee's latest row's saldo plus a credit or minus a debit: a latest
// saldo of 100.00 and a 30.00 debit store credito NULL, debito 30.00, saldo 70.00. "for update"
// locks that latest row, so two additions for one employee cannot both start from the same
// balance.
bool addLoan(const Person &person, const QDate &date, bool credit, Money amount, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery last(db);
        if (!execBound(last,
                       QStringLiteral("select saldo from emprestimos where funcionario = ? "
                                      "order by codigo desc limit 1 for update"),
                       {person.code}, failure))
          return false;
        // whole centavos, so the balance of equal credits and debits is exactly zero
        const Money before = last.next() ? Money::fromStored(last.value(0)) : Money();
        last.finish();
        const Money balance = credit ? before + amount : before - amount;
        // A null of type double, so the unused side of credito and debito is stored as NULL.
        const QVariant none(QMetaType(QMetaType::Double));
        return Audit::execAudited({u'I', QStringLiteral("EMPRESTIMO"), person.name, person.code, amount,
                                   credit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")},
                                  QStringLiteral("insert into emprestimos (funcionario, data, credito, debito, saldo) "
                                                 "values (?, ?, ?, ?, ?)"),
                                  {person.code, date, credit ? amount.toVariant() : none,
                                   credit ? none : amount.toVariant(), balance.toVariant()},
                                  failure, db);
      },
      error);
}

bool deleteLoan(const Person &person, int codigo, QString *error, QSqlDatabase db) {
  return deleteAudited(
      db, QStringLiteral("emprestimos"), QStringLiteral("credito, debito"), codigo,
      [&](const QSqlRecord &row) {
        const Money credito = Money::fromStored(row.value(0));
        const Money debito = Money::fromStored(row.value(1));
        // A positive credito marks a credit row; otherwise the debit amount is audited.
        const bool isCredit = credito > Money();
        return AuditEntry{
            u'E',        QStringLiteral("EMPRESTIMO"), person.name,
            person.code, isCredit ? credito : debito,  isCredit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")};
      },
      error);
}

// A non-empty remark makes the absence justified: tipo "FJ", obs cut to 40 characters, and audit
// detail "FJ - remark". Without one, tipo is "F" and obs is NULL. The quantity appears in the
// audit as the user typed it.
bool addAbsence(const Person &person, const QDate &date, double quantity, const QString &typed, const QString &remark,
                QString *error, QSqlDatabase db) {
  const bool justified = !remark.isEmpty();
  return Audit::commitAudited(
      {u'I', QStringLiteral("FALTAS"), person.name + QStringLiteral(" - ") + typed, person.code, Money(),
       justified ? QStringLiteral("FJ - ") + remark : QStringLiteral("F")},
      QStringLiteral("insert into faltasfunc (funcionario, data, qtd, tipo, obs) values (?, ?, ?, ?, ?)"),
      {person.code, date, quantity, justified ? QStringLiteral("FJ") : QStringLiteral("F"),
       justified ? QVariant(remark.left(40)) : QVariant(QMetaType(QMetaType::QString))},
      error, db);
}

bool deleteAbsence(const Person &person, int codigo, QString *error, QSqlDatabase db) {
  return deleteAudited(
      db, QStringLiteral("faltasfunc"), QStringLiteral("qtd, tipo, obs"), codigo,
      [&](const QSqlRecord &row) {
        const QString tipo = row.value(1).toString();
        const QString obs = row.value(2).toString();
        // The audit names the stored quantity and joins the type with the remark when one exists.
        return AuditEntry{u'E',
                          QStringLiteral("FALTAS"),
                          person.name + QStringLiteral(" - ") + quantityText(row.value(0)),
                          person.code,
                          Money(),
                          obs.isEmpty() ? tipo : tipo + QStringLiteral(" - ") + obs};
      },
      error);
}

bool addOvertime(const Person &person, const QDate &date, double quantity, const QString &typed, QString *error,
                 QSqlDatabase db) {
  // This audit entry carries no amount and no detail.
  return Audit::commitAudited(
      {u'I', QStringLiteral("Horas Extras"), person.name + QStringLiteral(" - ") + typed, person.code},
      QStringLiteral("insert into horasextras (funcionario, data, qtd) values (?, ?, ?)"),
      {person.code, date, quantity}, error, db);
}

bool deleteOvertime(const Person &person, int codigo, QString *error, QSqlDatabase db) {
  return deleteAudited(
      db, QStringLiteral("horasextras"), QStringLiteral("qtd"), codigo,
      [&](const QSqlRecord &row) {
        return AuditEntry{u'E', QStringLiteral("Horas Extras"),
                          person.name + QStringLiteral(" - ") + quantityText(row.value(0)), person.code};
      },
      error);
}

// Sets the seller's empresa and audits the company name given, with a "Repasse: " prefix.
bool assignCompany(const Person &seller, const QVariant &company, const QString &companyName, QString *error,
                   QSqlDatabase db) {
  return Audit::commitAudited({u'A', QStringLiteral("FORNECEDOR"), seller.name, seller.code, Money(),
                               QStringLiteral("Repasse: ") + companyName},
                              QStringLiteral("update fornecedores set empresa = ? where codigo = ?"),
                              {company, seller.code}, error, db);
}

}  // namespace EmployeeMovements
