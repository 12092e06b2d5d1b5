/*
 * Keeps the yearly balance rows of contascorrente_saldo and the monthly columns of planocontas in
 * step with the financeiro ledger, and reads balances back from them. Year turns a row's saldoant,
 * cred1..cred12 and deb1..deb12 into an opening balance plus twelve monthly totals, and
 * balanceAfter adds months onto that opening; readYear, processMonth, startNextYear and
 * openingBalance all go through it. processMonth sums the month once through monthSums, zeroes the
 * month's columns, writes the new totals and reads the closing balances back, all in one retried
 * transaction that also writes the audit row. openingBalance adds a direct ledger sum for a part
 * month to the stored totals.
 */
#include "finance/core/balances.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>

#include "data/audit.h"
#include "data/centavos.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace Balances {

namespace {

// The twelve months' columns and the opening balance, in the order Year::fromRecord reads them.
QString yearColumns(const QString &prefix = {}) {
  // Yields 25 names: saldoant, then cred1..cred12, then deb1..deb12, each with `prefix` in front.
  QStringList columns{prefix + QStringLiteral("saldoant")};
  for (int m = 1; m <= 12; ++m) columns << prefix + QStringLiteral("cred%1").arg(m);
  for (int m = 1; m <= 12; ++m) columns << prefix + QStringLiteral("deb%1").arg(m);
  return columns.join(QStringLiteral(", "));
}

// A centavo count read from a sum (NULL is 0).
Money sumOf(const QVariant &value) { return Money::fromCentavos(value.isNull() ? 0 : value.toLongLong()); }

// Turns a negative amount into zero, while zero and positive amounts pass through unchanged, so a
// side whose sum is -5.00 records 0.
Money positive(Money m) { return m.isNegative() ? Money() : m; }

struct Sides {
  Money credits, debits;
};

// The chart codes a movement booked to `code` rolls up to: the codes made of its first 5, 3, 2 and 1
// characters that are shorter than it.
QStringList ancestorsOf(const QString &code) {
  // For "1010203" this gives "10102", "101", "10" and "1"; for "101" it gives only "10" and "1",
  // because lengths that are not shorter than the code are skipped. A one-character code has no
  // ancestors.
  QStringList out;
  for (int length : {5, 3, 2, 1})
    if (length < code.size()) out << code.left(length);
  return out;
}

// The sums of the ledger's credits and debits of first..last by account and, with `chart`, by chart code. The
// cheap sum of whole centavos is taken when every amount of the range is one; otherwise the range is summed
// again with the exact one.
bool monthSums(QSqlDatabase db, const QDate &first, const QDate &last, bool chart, QHash<QString, Sides> *byAccount,
               QMap<QString, Sides> *byCode, QString *error) {
  // Without the chart, the second column is a literal null and rows are grouped by account alone,
  // so byCode stays empty. With the chart, each (account, code) pair is its own row, and an
  // account's sums are added up over its rows.
  const QString credit = QStringLiteral("credito"), debit = QStringLiteral("debito");
  const QString keys = chart ? QStringLiteral("conta, planoconta") : QStringLiteral("conta, null");
  const QString group = chart ? QStringLiteral("conta, planoconta") : QStringLiteral("conta");
  const QString tail = QStringLiteral(" from financeiro where data between ? and ? group by ") + group;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The first pass uses the whole-centavo sums. If any group's whole-centavo column reaches
  // SqlMoney::kWholeCentavos, that pass stops and the exact pass sums everything again.
  for (const bool exact : {false, true}) {
    const QString sql =
        exact ? QStringLiteral("select %1, %2, %3").arg(keys, SqlMoney::exactSum(credit), SqlMoney::exactSum(debit))
              : QStringLiteral("select %1, %2, %3, %4, %5")
                    .arg(keys, SqlMoney::wholeSum(credit), SqlMoney::wholeSum(debit), SqlMoney::wholeCentavos(credit),
                         SqlMoney::wholeCentavos(debit));
    if (!execBound(q, sql + tail, {first, last}, error)) return false;
    // Cleared on each pass, because a first pass that breaks off may already have filled part of
    // both maps.
    byAccount->clear();
    byCode->clear();
    bool whole = true;
    while (q.next()) {
      if (!exact && (q.value(4).toDouble() >= SqlMoney::kWholeCentavos ||
                     q.value(5).toDouble() >= SqlMoney::kWholeCentavos)) {
        whole = false;
        break;
      }
      const Money c = sumOf(q.value(2)), d = sumOf(q.value(3));
      Sides &a = (*byAccount)[q.value(0).toString()];
      a.credits += c;
      a.debits += d;
      // Movements with no chart code count only toward their account.
      if (chart && !q.value(1).isNull()) {
        Sides &p = (*byCode)[q.value(1).toString()];
        p.credits += c;
        p.debits += d;
      }
    }
    // The exact pass never sets whole to false, so it returns here with its own sums.
    if (whole) return true;
  }
  return true;
}

}  // namespace

// Months above 12 count as 12 and months below 0 as 0; balanceAfter(3) is opening + (cred1 − deb1)
// + (cred2 − deb2) + (cred3 − deb3).
Money Year::balanceAfter(int month) const {
  Money b = opening;
  for (int m = 0; m < std::clamp(month, 0, 12); ++m) b += credits[size_t(m)] - debits[size_t(m)];
  return b;
}

Year Year::fromRecord(const QSqlRecord &row) {
  Year y;
  // Marks that a row was found; the default Year left by readYear's reset keeps exists false.
  y.exists = true;
  y.opening = Money::fromStored(row.value(QStringLiteral("saldoant")));
  for (int m = 1; m <= 12; ++m) {
    y.credits[size_t(m - 1)] = Money::fromStored(row.value(QStringLiteral("cred%1").arg(m)));
    y.debits[size_t(m - 1)] = Money::fromStored(row.value(QStringLiteral("deb%1").arg(m)));
  }
  return y;
}

bool readYear(QSqlDatabase db, const QString &account, int year, Year *out, QString *error) {
  *out = {};
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select %1 from contascorrente_saldo where conta = ? and ano = ?").arg(yearColumns()),
                 {account, QString::number(year)}, error))
    return false;
  // Without a row, `out` keeps its reset value: exists is false and every amount is zero. The year
  // is bound as text, as in every query here.
  if (q.next()) *out = Year::fromRecord(q.record());
  return true;
}

QString monthError(int month, int year) {
  if (month < 1 || month > 12) return QStringLiteral("Mês inválido: informe um mês de 1 a 12.");
  // Only four-digit years are accepted, 1000..9999.
  if (year < 1000 || year > 9999) return QStringLiteral("Ano inválido: informe o ano com quatro dígitos.");
  return {};
}

bool processMonth(QSqlDatabase db, int month, int year, bool chart, Processed *result, QString *error,
                  const Progress &progress) {
  *result = {};
  if (const QString wrong = monthError(month, year); !wrong.isEmpty()) {
    if (error) *error = wrong;
    return false;
  }
  const QDate first(year, month, 1);
  // For month 2 of a leap year the range ends on day 29; the ledger query includes both ends.
  const QDate last(year, month, first.daysInMonth());
  const QString yearText = QString::number(year);
  // The month is 1..12 (checked above): the only text of this run that becomes part of a column name.
  const QString cred = QStringLiteral("cred%1").arg(month), deb = QStringLiteral("deb%1").arg(month);

  return inRetriedTransaction(
      db,
      [&](QString *failure) {
        *result = {};
        QSqlQuery q(db);
        // Every account held until the commit: a second run, here or on another workstation, waits for this
        // one and then counts again from committed rows.
        if (!execBound(q, QStringLiteral("select conta, descricao from contascorrente order by conta for update"), {},
                       failure))
          return false;
        QList<AccountMonth> accounts;
        while (q.next()) accounts.append({q.value(0).toString(), q.value(1).toString()});

        // The month's movements read once, by account and (with the chart) by chart code.
        QHash<QString, Sides> byAccount;
        QMap<QString, Sides> byCode;
        if (!monthSums(db, first, last, chart, &byAccount, &byCode, failure)) return false;
        result->chartGroups = int(byCode.size());
        // The gauge counts one step per account plus one per chart code; the chart's steps are
        // reported all at once when its writes are done.
        const int total = int(accounts.size()) + result->chartGroups;
        int done = 0;

        // Zeroes this month's columns in every row of the year, including rows of accounts the
        // upsert below does not touch, so no stale total survives.
        if (!execBound(db,
                       QStringLiteral("update contascorrente_saldo set %1 = 0, %2 = 0 where ano = ?").arg(deb, cred),
                       {yearText}, failure))
          return false;
        QSqlQuery upsert(db);
        // The columns are deb and then cred, so the values are bound as account, year, debits,
        // credits. A missing (account, year) row is inserted with only these columns set.
        if (!prepareBound(upsert,
                          QStringLiteral("insert into contascorrente_saldo (conta, ano, %1, %2) values (?, ?, ?, ?) "
                                         "on duplicate key update %1 = values(%1), %2 = values(%2)")
                              .arg(deb, cred),
                          failure))
          return false;
        for (AccountMonth &a : accounts) {
          // An account with no movements in the month gets default Sides, so 0 is written for it.
          const Sides s = byAccount.value(a.account);
          a.credits = positive(s.credits);
          a.debits = positive(s.debits);
          if (!execPrepared(upsert, {a.account, yearText, a.debits.toVariant(), a.credits.toVariant()}, failure))
            return false;
          if (progress) progress(++done, total);
        }

        if (chart) {
          // Each code gets what was booked to it (a side not above zero counting 0) and what was booked below it.
          QMap<QString, Sides> totals;
          // Credits of 50.00 booked to "10102" are added to "10102" and also to "101", "10" and
          // "1".
          for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
            Sides &own = totals[it.key()];
            own.credits += positive(it->credits);
            own.debits += positive(it->debits);
            for (const QString &above : ancestorsOf(it.key())) {
              Sides &t = totals[above];
              t.credits += it->credits;
              t.debits += it->debits;
            }
          }
          // Zeroes the month in every chart row before writing, so codes with nothing booked end
          // at 0.
          if (!execBound(db, QStringLiteral("update planocontas set %1 = 0, %2 = 0").arg(deb, cred), {}, failure))
            return false;
          QSqlQuery write(db);
          if (!prepareBound(write, QStringLiteral("update planocontas set %1 = ?, %2 = ? where codigo = ?").arg(deb, cred),
                            failure))
            return false;
          // A code that is not in the chart changes no row.
          for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            // Zero totals are skipped, since their rows were just zeroed.
            if (it->credits.isZero() && it->debits.isZero()) continue;
            if (!execPrepared(write, {it->debits.toVariant(), it->credits.toVariant(), it.key()}, failure))
              return false;
          }
          // Finishing the chart writes moves the gauge straight to the end.
          done = total;
          if (progress) progress(done, total);
        }

        // The balance each account ends the month with, from the totals just written.
        if (!execBound(q,
                       QStringLiteral("select conta, %1 from contascorrente_saldo where ano = ?").arg(yearColumns()),
                       {yearText}, failure))
          return false;
        QHash<QString, Year> years;
        while (q.next()) years.insert(q.value(0).toString(), Year::fromRecord(q.record()));
        // Read inside the same transaction, so each closing balance includes the totals just
        // written; an account without a row would get zero.
        for (AccountMonth &a : accounts) a.closing = years.value(a.account).balanceAfter(month);

        result->accounts = accounts;
        // Month 3 with the chart gives "Processamento Financeiro 03/<year> com Plano de Contas";
        // the month is padded to two digits.
        const QString history = QStringLiteral("Processamento Financeiro %1/%2%3")
                                    .arg(month, 2, 10, QLatin1Char('0'))
                                    .arg(year)
                                    .arg(chart ? QStringLiteral(" com Plano de Contas") : QString());
        // The audit row is written in the same transaction, so it is kept only when the totals
        // are.
        return Audit::write({.operacao = u'A', .rotina = kProcessingRoutine, .historico = history}, failure, db);
      },
      error);
}

bool startNextYear(QSqlDatabase db, const QString &account, int year, QString *error) {
  // The upper bound leaves out 9999 so that year + 1 still has four digits.
  if (year < 1000 || year >= 9999) {
    if (error) *error = QStringLiteral("Ano inválido: informe o ano com quatro dígitos.");
    return false;
  }
  return inRetriedTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // The account held while its December is read and the next year written.
        if (!execBound(q, QStringLiteral("select conta from contascorrente where conta = ? for update"), {account},
                       failure))
          return false;
        // An unknown account ends the transaction with this message.
        if (!q.next()) {
          *failure = QStringLiteral("Selecione uma Conta");
          return false;
        }
        Year y;
        // With no row for `year`, y is all zero and the new year opens at 0.
        if (!readYear(db, account, year, &y, failure)) return false;
        const QString next = QString::number(year + 1);
        // The next year's row is deleted and inserted again, so its monthly totals start empty. An
        // opening of 1,000.00 with 500.00 of credits and 300.00 of debits over the year gives a
        // new saldoant of 1,200.00.
        return execBound(db, QStringLiteral("delete from contascorrente_saldo where conta = ? and ano = ?"),
                         {account, next}, failure) &&
               execBound(db, QStringLiteral("insert into contascorrente_saldo (conta, ano, saldoant) values (?, ?, ?)"),
                         {account, next, y.balanceAfter(12).toVariant()}, failure) &&
               Audit::write({.operacao = u'A',
                             .rotina = kRoutine,
                             .historico = account + QStringLiteral(" - Inicio do Novo Ano Contábil"),
                             .valor = y.balanceAfter(12)},
                            failure, db);
      },
      error);
}

bool writeOpening(QSqlDatabase db, const QString &account, int year, Money opening, QString *error) {
  // On an existing row only saldoant is set, and its monthly totals are kept.
  return execBound(db,
                   QStringLiteral("insert into contascorrente_saldo (conta, ano, saldoant) values (?, ?, ?) "
                                  "on duplicate key update saldoant = values(saldoant)"),
                   {account, QString::number(year), opening.toVariant()}, error);
}

bool openingBalance(QSqlDatabase db, const QString &account, const QDate &start, Money *opening, QString *error) {
  *opening = {};
  // An invalid start gives a zero opening balance without touching the database.
  if (!start.isValid()) return true;
  const int month = start.month();
  QSqlQuery q(db);
  const QString yearText = QString::number(start.year());
  // With no account, every row of the year is read and their balances are added together.
  if (account.isEmpty()) {
    if (!execBound(q, QStringLiteral("select %1 from contascorrente_saldo where ano = ?").arg(yearColumns()),
                   {yearText}, error))
      return false;
  } else if (!execBound(q,
                        QStringLiteral("select %1 from contascorrente_saldo where conta = ? and ano = ?")
                            .arg(yearColumns()),
                        {account, yearText}, error)) {
    return false;
  }
  // For a start in March this adds each row's opening, January and February; for a start in
  // January it adds only the openings (balanceAfter(0)).
  Money b;
  while (q.next()) b += Year::fromRecord(q.record()).balanceAfter(month - 1);
  // On the first of a month the stored totals are enough; a later day also needs the month's
  // movements from the first through the day before.
  if (start.day() > 1) {
    // The month's own movements before the start day.
    QString sql = QStringLiteral("select sum(%1), sum(%2) from financeiro where data between ? and ?")
                      .arg(SqlMoney::centavos(QStringLiteral("credito")), SqlMoney::centavos(QStringLiteral("debito")));
    QVariantList values{QDate(start.year(), month, 1), start.addDays(-1)};
    if (!account.isEmpty()) {
      sql += QStringLiteral(" and conta = ?");
      values << account;
    }
    if (!execBound(q, sql, values, error)) return false;
    // Each side is set to zero when negative before the subtraction, as processMonth does with its
    // totals; a range with no rows sums to 0.
    if (q.next()) b += positive(sumOf(q.value(0))) - positive(sumOf(q.value(1)));
  }
  *opening = b;
  return true;
}

}  // namespace Balances
