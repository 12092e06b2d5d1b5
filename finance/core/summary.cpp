/*
 * Computes the financial summary: open receivables and payables split into overdue, due today and
 * later, overdue amounts in 30-day bands, cash and bank balances, and twelve month-end balances
 * per account. Every amount is summed on the server in whole centavos and turned into Money.
 * compute takes today's date from the server and calls computeAt, which, like monthEndBalances,
 * runs all its reads inside one read-only snapshot transaction. Account balances come from the
 * yearly rows of contascorrente_saldo plus the current month's ledger movements in financeiro,
 * matched through a trimmed, upper-cased account key.
 */
#include "finance/core/summary.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

#include "data/connection.h"

namespace Summary {

namespace {

// An amount column summed as whole centavos on the server, each row rounded as Money rounds a stored
// value (the decimal that was written, half away from zero), so the sums are exact.
QString centavos(const QString &column) {
  // The cast to decimal(22,6) before scaling keeps the stored decimal exact, so 12.345 becomes
  // 1234.5 and rounds to 1235 rather than from a binary approximation.
  return QStringLiteral("round(cast(%1 as decimal(22,6)) * 100)").arg(column);
}

Money centavosOf(const QVariant &value) {
  // A null sum, as over no rows, becomes an empty Money instead of a converted null.
  return value.isNull() ? Money() : Money::fromCentavos(value.toLongLong());
}

// Reads in one snapshot: every statement of `work` sees the database as it was when it began, so the
// blocks, the bands and the balances agree with each other even while other workstations write. Read
// only; the connection must not be inside a transaction of its own.
bool inSnapshot(QSqlDatabase db, const std::function<bool(QString *)> &work, QString *error) {
  // The isolation level is set for the next transaction before starting it, and the snapshot is
  // taken at the start, so every read in work sees the same moment.
  if (!execBound(db, QStringLiteral("set transaction isolation level repeatable read"), {}, error) ||
      !execBound(db, QStringLiteral("start transaction with consistent snapshot, read only"), {}, error))
    return false;
  const bool ok = work(error);
  QString ignored;
  // On success a failing commit reports into error; after a failure the rollback's own error goes
  // to a throwaway string so the work's message is kept.
  execBound(db, ok ? QStringLiteral("commit") : QStringLiteral("rollback"), {}, ok ? error : &ignored);
  return ok;
}

// One side of the summary: the document table and its amount column, liquido for receivables and
// valor for payables.
struct Side {
  QString table, amount;
};
const Side kReceivable{QStringLiteral("docreceber"), QStringLiteral("liquido")};
const Side kPayable{QStringLiteral("docpagar"), QStringLiteral("valor")};

bool readBlock(QSqlDatabase db, const Side &side, const QDate &today, Block *block, QString *error) {
  const QString c = centavos(side.amount);
  QSqlQuery q(db);
  // Open documents only (pgto null), split against today into before, equal and after; a kind with
  // no rows gives a null sum.
  if (!execBound(q,
                 QStringLiteral("select cast(sum(case when vencto < ? then %1 end) as signed), "
                                "cast(sum(case when vencto = ? then %1 end) as signed), "
                                "cast(sum(case when vencto > ? then %1 end) as signed) "
                                "from %2 where pgto is null")
                     .arg(c, side.table),
                 {today, today, today}, error))
    return false;
  // A side's row whose sum is not above zero counts as nothing.
  auto positive = [](const QVariant &v) { return std::max(centavosOf(v), Money()); };
  // A negative sum such as -5000 centavos becomes zero; if no row came back, *block is left as it
  // was.
  if (q.next()) *block = {positive(q.value(0)), positive(q.value(1)), positive(q.value(2))};
  return true;
}

bool readBands(QSqlDatabase db, const Side &side, const QDate &today, std::array<Money, kBands> *bands,
               QString *error) {
  // Bands start at zero, so a band with no overdue documents shows nothing rather than a previous
  // value.
  bands->fill(Money());
  QSqlQuery q(db);
  // 1..30 days overdue is band 1, 31..60 band 2, …, beyond 330 band 12.
  if (!execBound(q,
                 QStringLiteral("select least(ceil(datediff(?, vencto) / 30), %1) as faixa, "
                                "cast(sum(%2) as signed) from %3 where pgto is null and vencto < ? group by faixa")
                     .arg(kBands)
                     .arg(centavos(side.amount), side.table),
                 {today, today}, error))
    return false;
  while (q.next()) {
    // Worked: 31 days overdue gives ceil(31/30) = 2, index 1; 400 days gives ceil(13.33) = 14,
    // capped at kBands, index kBands - 1. Unlike readBlock, band sums are not clamped at zero.
    const int band = q.value(0).toInt() - 1;
    if (band >= 0 && band < kBands) (*bands)[band] += centavosOf(q.value(1));
  }
  return true;
}

// Account codes are trimmed and upper-cased so " cx" and "CX" meet in one key across
// contascorrente, contascorrente_saldo and financeiro.
QString key(const QVariant &conta) { return conta.toString().trimmed().toUpper(); }

// The row of an account and a year: the opening balance and the monthly totals.
struct YearRow {
  Money opening;
  std::array<Money, 12> credits{}, debits{};
  // The balance at the end of month m (0: the opening balance).
  Money endOf(int m) const {
    Money b = opening;
    for (int i = 0; i < m; ++i) b += credits[i] - debits[i];
    return b;
  }
};

bool readYearRows(QSqlDatabase db, const QList<int> &years, QHash<QString, YearRow> *rows, QString *error) {
  QStringList columns{QStringLiteral("conta"), QStringLiteral("ano"), QStringLiteral("saldoant")};
  for (int m = 1; m <= 12; ++m) columns << QStringLiteral("cred%1").arg(m) << QStringLiteral("deb%1").arg(m);
  QStringList marks;
  QVariantList values;
  for (int y : years) {
    marks << QStringLiteral("?");
    // Years are bound as text.
    values << QString::number(y);
  }
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select %1 from contascorrente_saldo where ano in (%2)")
                     .arg(columns.join(u','), marks.join(u',')),
                 values, error))
    return false;
  while (q.next()) {
    YearRow row;
    row.opening = Money::fromStored(q.value(2));
    for (int m = 0; m < 12; ++m) {
      row.credits[m] = Money::fromStored(q.value(3 + 2 * m));
      row.debits[m] = Money::fromStored(q.value(4 + 2 * m));
    }
    // Columns are read by the positions built above: 2 is saldoant, and month m (0-based) has its
    // credit at 3 + 2m and its debit at 4 + 2m. The key is "CONTA|year"; a second row with the
    // same key replaces the first.
    rows->insert(key(q.value(0)) + u'|' + q.value(1).toString().trimmed(), row);
  }
  return true;
}

YearRow yearRow(const QHash<QString, YearRow> &rows, const QString &conta, int year) {
  // An account without a row for that year gets a default YearRow, so its balance starts from an
  // empty opening with no monthly totals.
  return rows.value(conta + u'|' + QString::number(year));
}

// Credits less debits of each account from the first of today's month to today.
bool readMonthMovements(QSqlDatabase db, const QDate &today, QHash<QString, Money> *movements, QString *error) {
  QSqlQuery q(db);
  // From the first of today's month to today inclusive; sums for codes that reduce to the same key
  // are added together.
  if (!execBound(q,
                 QStringLiteral("select conta, cast(sum(%1) - sum(%2) as signed) from financeiro "
                                "where data between ? and ? group by conta")
                     .arg(centavos(QStringLiteral("coalesce(credito, 0)")),
                          centavos(QStringLiteral("coalesce(debito, 0)"))),
                 {QDate(today.year(), today.month(), 1), today}, error))
    return false;
  while (q.next()) (*movements)[key(q.value(0))] += centavosOf(q.value(1));
  return true;
}

struct Account {
  QString conta, descricao;
};
bool readAccounts(QSqlDatabase db, QList<Account> *accounts, QString *error) {
  QSqlQuery q(db);
  // This order is the order of the accounts in monthEndBalances.
  if (!execBound(q, QStringLiteral("select conta, descricao from contascorrente order by descricao, conta"), {},
                 error))
    return false;
  while (q.next()) accounts->append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return true;
}

// The balance today: the year's opening balance and the totals of the months before (as the last
// monthly processing left them), then this month's movements read from the ledger.
Money balanceToday(const YearRow &row, const QHash<QString, Money> &movements, const QString &conta,
                   const QDate &today) {
  // In March this is the opening plus January and February, then March's ledger movements; in
  // January it is the opening plus the movements alone.
  return row.endOf(today.month() - 1) + movements.value(conta);
}

}  // namespace

QStringList bandCaptions() {
  QStringList captions;
  // kBands - 1 captions from this loop plus the last one give one caption per band index, "30
  // dias" for index 0 through "Maior 330 dias" for the last.
  for (int b = 1; b < kBands; ++b) captions << QStringLiteral("%1 dias").arg(30 * b);
  captions << QStringLiteral("Maior 330 dias");
  return captions;
}

int bandOf(qint64 days) {
  // Same bands as readBands: 1 to 30 days gives 0, 31 gives 1, 400 gives min(13, kBands - 1); zero
  // or negative days are not overdue and give -1.
  if (days <= 0) return -1;
  return int(std::min<qint64>((days - 1) / 30, kBands - 1));
}

bool compute(QSqlDatabase db, Figures *figures, QString *error) {
  QSqlQuery q(db);
  // Today is the server's date, so every workstation groups the same documents whatever its own
  // clock says.
  if (!execBound(q, QStringLiteral("select curdate()"), {}, error)) return false;
  if (!q.next() || !q.value(0).toDate().isValid()) {
    if (error) *error = QStringLiteral("O servidor não informou a data atual.");
    return false;
  }
  return computeAt(db, q.value(0).toDate(), figures, error);
}

bool computeAt(QSqlDatabase db, const QDate &today, Figures *figures, QString *error) {
  // Figures are built locally and copied out only on success, so a failed read leaves *figures
  // untouched.
  Figures f;
  f.today = today;
  const bool ok = inSnapshot(
      db,
      [&](QString *e) {
        if (!readBlock(db, kReceivable, today, &f.receivable, e) || !readBlock(db, kPayable, today, &f.payable, e) ||
            !readBands(db, kReceivable, today, &f.receivableBands, e) ||
            !readBands(db, kPayable, today, &f.payableBands, e))
          return false;
        QList<Account> accounts;
        QHash<QString, YearRow> rows;
        QHash<QString, Money> movements;
        if (!readAccounts(db, &accounts, e) || !readYearRows(db, {today.year()}, &rows, e) ||
            !readMonthMovements(db, today, &movements, e))
          return false;
        for (const Account &a : accounts) {
          // Only the account keyed "CX" counts as cash; every other account adds to banks.
          const QString k = key(a.conta);
          const Money balance = balanceToday(yearRow(rows, k, today.year()), movements, k, today);
          (k == QLatin1String("CX") ? f.cash : f.banks) += balance;
        }
        return true;
      },
      error);
  if (ok) *figures = f;
  return ok;
}

bool monthEndBalances(QSqlDatabase db, const QDate &today, Months *months, QString *error) {
  Months out;
  const QDate first(today.year(), today.month(), 1);
  // Twelve first-of-month dates, oldest first, ending with the current month; in March they run
  // from April of the previous year.
  for (int i = 11; i >= 0; --i) out.months << first.addMonths(-i);
  const bool ok = inSnapshot(
      db,
      [&](QString *e) {
        QList<Account> accounts;
        QHash<QString, YearRow> rows;
        QHash<QString, Money> movements;
        // Year rows are read for the first month's year and today's year, which covers every month
        // in the list; both are the same year when today falls in December.
        if (!readAccounts(db, &accounts, e) ||
            !readYearRows(db, {out.months.first().year(), today.year()}, &rows, e) ||
            !readMonthMovements(db, today, &movements, e))
          return false;
        for (const Account &a : accounts) {
          const QString k = key(a.conta);
          AccountSeries series{a.conta, a.descricao, {}};
          for (const QDate &month : std::as_const(out.months)) {
            // The current month uses balanceToday; an earlier month is its year row's balance
            // after that month, so April's is endOf(4).
            const YearRow row = yearRow(rows, k, month.year());
            series.balances << (month == first ? balanceToday(row, movements, k, today) : row.endOf(month.month()));
          }
          out.accounts << series;
        }
        return true;
      },
      error);
  if (ok) *months = out;
  return ok;
}

double percentOf(Money part, Money total) {
  // A total of zero or below gives 0 instead of dividing by it; a part of 2500 in a total of 10000
  // centavos gives 25.0.
  if (total <= Money()) return 0;
  return double(part.centavos()) * 100.0 / double(total.centavos());
}

QString percentText(double percent, const QLocale &locale) { return locale.toString(percent, 'f', 2); }

QStringList textLines(const Figures &f, const QLocale &locale) {
  QStringList lines{QStringLiteral("Resumo Financeiro em %1").arg(f.today.toString(QStringLiteral("dd/MM/yyyy")))};
  const Money rTotal = f.receivable.total(), pTotal = f.payable.total();
  // Each row shows both sides, each with its share of its own side's total, and Posição as the
  // receivable less the payable.
  auto row = [&](const QString &caption, Money r, const QString &rp, Money p, const QString &pp) {
    lines << QStringLiteral("%1: Contas à Receber %2 (%3 %); Contas à Pagar %4 (%5 %); Posição %6")
                 .arg(caption, r.toString(locale), rp, p.toString(locale), pp, (r - p).toString(locale));
  };
  auto share = [&](Money part, Money total) { return percentText(percentOf(part, total), locale); };
  row(QStringLiteral("Vencidas"), f.receivable.overdue, share(f.receivable.overdue, rTotal), f.payable.overdue,
      share(f.payable.overdue, pTotal));
  row(QStringLiteral("Vencendo"), f.receivable.dueToday, share(f.receivable.dueToday, rTotal), f.payable.dueToday,
      share(f.payable.dueToday, pTotal));
  row(QStringLiteral("À Vencer"), f.receivable.later, share(f.receivable.later, rTotal), f.payable.later,
      share(f.payable.later, pTotal));
  // The total row always shows 100 for both sides.
  row(QStringLiteral("TOTAL R$"), rTotal, percentText(100, locale), pTotal, percentText(100, locale));
  const QStringList captions = bandCaptions();
  // Band lines follow band index order, paired with bandCaptions by position.
  for (int b = 0; b < kBands; ++b)
    lines << QStringLiteral("Faixas Atraso %1: Contas à Receber %2; Contas à Pagar %3")
                 .arg(captions.at(b), f.receivableBands[b].toString(locale), f.payableBands[b].toString(locale));
  lines << QStringLiteral("Disponível Caixa: %1").arg(f.cash.toString(locale))
        << QStringLiteral("Disponível Bancos: %1").arg(f.banks.toString(locale))
        << QStringLiteral("Disponível TOTAL R$: %1").arg(f.available().toString(locale));
  return lines;
}

}  // namespace Summary
