// The account balances: the monthly processing of the accounts and the chart (what it counts, the months and
// leap years, the roll-up to the ancestors, a second run, two runs at once, a refused write), the start of a
// new year, the balance a statement opens with and its running balance, the chart statement's lines and the
// chart's code rules.
#include <QtTest>

#include <QThread>

#include "data/connection.h"
#include "data/session.h"
#include "finance/core/accountstatement.h"
#include "finance/core/balances.h"
#include "finance/core/chartofaccounts.h"
#include "tests/support/testdatabase.h"

using Balances::Processed;

// Qt runs initTestCase once and init before each test. Each _data slot feeds rows to the test of
// the same name.
class TestBalances : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void processing_data();
  void processing();
  void monthsAndLeapYears_data();
  void monthsAndLeapYears();
  void chartRollUp();
  void secondRunGivesTheSameTotals();
  void twoRunsAtOnce();
  void refusedWriteLeavesTotals();
  void wrongMonthWritesNothing_data();
  void wrongMonthWritesNothing();
  void startNextYearTwice();

  void openingBalance_data();
  void openingBalance();
  void statementOrderAndRunningBalance();
  void twoStatementsAtOnce();
  void exportHistoryMatchesByCentavos_data();
  void exportHistoryMatchesByCentavos();

  void chartMonthLines();
  void chartCodes_data();
  void chartCodes();
  void newCode_data();
  void newCode();
  void deleteRefusal_data();
  void deleteRefusal();
};

namespace {

// The default connection, opened fresh in initTestCase.
QSqlDatabase db() { return QSqlDatabase::database(); }

// "1234.56", "-0.05": an amount without grouping, to compare.
QString plain(Money m) {
  // The sign is taken off before dividing and put back as text. For -5 centavos, c is 5, 5 / 100
  // is 0 and 5 % 100 is padded to "05", which gives "-0.05".
  const qint64 c = m.centavos() < 0 ? -m.centavos() : m.centavos();
  return QStringLiteral("%1%2.%3").arg(m.isNegative() ? "-" : "").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

// The type is C whenever the credit is positive and D otherwise. Zero amounts and an empty chart
// code are stored as NULL. The history "MOV " + doc is what exportHistoryMatchesByCentavos passes
// back. A failed QVERIFY here returns from this helper only.
void movement(const QString &account, const QDate &date, double credit, double debit,
              const QString &chart = QString(), const QString &doc = QString()) {
  QVERIFY(run(QStringLiteral("insert into financeiro (conta, data, tipo, credito, debito, planoconta, doc, historico) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {account, date, credit > 0 ? QStringLiteral("C") : QStringLiteral("D"),
               credit > 0 ? QVariant(credit) : QVariant(), debit > 0 ? QVariant(debit) : QVariant(),
               chart.isEmpty() ? QVariant() : QVariant(chart), doc, QStringLiteral("MOV ") + doc}));
}

// A column of a year row as text ("<no row>" when missing, "" for NULL).
QString yearColumn(const QString &account, int year, const QString &column) {
  // The column name is pasted into the SQL, and only the account and the year are bound. The year
  // is bound as text.
  const QVariant v =
      scalar(QStringLiteral("select %1 from contascorrente_saldo where conta = ? and ano = ?").arg(column),
             {account, QString::number(year)});
  // Money::fromStored and plain make a stored 10.1 read as "10.10", so each comparison below is
  // made on two-decimal text.
  return v.isNull() ? QString() : plain(Money::fromStored(v));
}

QString chartColumn(const QString &code, const QString &column) {
  // The same reading as yearColumn, for one chart account looked up by its code.
  const QVariant v = scalar(QStringLiteral("select %1 from planocontas where codigo = ?").arg(column), {code});
  return v.isNull() ? QString() : plain(Money::fromStored(v));
}

// A failure only logs a warning and returns whatever p holds. The tests then judge the run by what
// was stored.
Processed process(int month, int year, bool chart = false, QSqlDatabase on = db()) {
  Processed p;
  QString error;
  if (!Balances::processMonth(on, month, year, chart, &p, &error)) qWarning("%s", qPrintable(error));
  return p;
}

// The key is built by Chart::keyOf from the same description that is written, in the format
// chartCodes checks.
void chartAccount(const QString &code) {
  QVERIFY(run(QStringLiteral("insert into planocontas (codigo, descricao, chave) values (?, ?, ?)"),
              {code, QStringLiteral("CONTA ") + code, Chart::keyOf(code, QStringLiteral("CONTA ") + code)}));
}

// Runs `work` on a connection of its own, in a thread of its own.
QThread *onOwnConnection(const QString &name, std::function<void(QSqlDatabase)> work) {
  // The thread is only created here; the caller starts it, waits for it and deletes it. The copy
  // is opened inside the thread, so the connection belongs to the thread that uses it.
  return QThread::create([name, work] {
    {
      QString error;
      // When the copy cannot be opened, the work never runs, so the test's success flags stay
      // false and its own checks fail.
      if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &error)) {
        qWarning("%s", qPrintable(error));
        return;
      }
      work(QSqlDatabase::database(name));
      QSqlDatabase::database(name).close();
    }
    QSqlDatabase::removeDatabase(name);
  });
}

}  // namespace

void TestBalances::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("TESOURARIA"));
}

void TestBalances::init() {
  // Removes any refusal a failed refusedWriteLeavesTotals may have left, before the tables are
  // emptied.
  QVERIFY(TestDatabase::allow());
  for (const char *table : {"financeiro", "contascorrente", "contascorrente_saldo", "planocontas", "rastro", "docpagar"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // Every test starts with exactly the three accounts BB, CX and IT, and with empty ledger,
  // balance, chart and audit tables.
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('BB', 'BANCO DO BRASIL'), ('CX', 'CAIXA'), "
              "('IT', 'ITAU')"));
}

// Movements of March 2024: "account;day;credit;debit" each. Expected per account "credits/debits/closing".
void TestBalances::processing_data() {
  QTest::addColumn<QStringList>("movements");
  QTest::addColumn<QString>("openingBB");  // saldoant of BB for 2024, empty for no row
  QTest::addColumn<QStringList>("expected");
  // BB's credits are 100.10 + 0.2 = 100.30 and its debit is 30.05, so it closes at 1000 + 100.30 -
  // 30.05 = 1070.25. IT has no movements yet is listed, at zero.
  QTest::newRow("movements in several accounts")
      << QStringList{"BB;1;100.10;0", "BB;31;0;30.05", "CX;15;20;0", "CX;16;0;0.01", "BB;10;0.2;0"} << "1000"
      << QStringList{"BB 100.30/30.05/1070.25", "CX 20.00/0.01/19.99", "IT 0.00/0.00/0.00"};
  QTest::newRow("a month without movements") << QStringList{} << "" << QStringList{"BB 0.00/0.00/0.00", "CX 0.00/0.00/0.00",
                                                                                  "IT 0.00/0.00/0.00"};
  // Each row counts to the centavo: 2.68 + 0.13 = 2.81, whereas summing first would give 2.80.
  // CX's debit 1.005 counts as 1.01 against 0.30 of credits, which closes at -0.71.
  QTest::newRow("amounts of more than two decimals, each rounded to the centavo")
      << QStringList{"BB;1;2.675;0", "BB;2;0.125;0", "CX;3;0;1.005", "CX;4;0.1;0", "CX;4;0.2;0"} << ""
      << QStringList{"BB 2.81/0.00/2.81", "CX 0.30/1.01/-0.71", "IT 0.00/0.00/0.00"};
  // BB's movement falls in February, and ZZ is not an account. IT's debit of 12.50 closes at
  // -12.50, and BB's opening balance of 10 carries into its closing.
  QTest::newRow("movements of other months and accounts left out")
      << QStringList{"BB;-1;500;0", "ZZ;5;70;0", "IT;2;0;12.5"} << "10"
      << QStringList{"BB 0.00/0.00/10.00", "CX 0.00/0.00/0.00", "IT 0.00/12.50/-12.50"};
}

void TestBalances::processing() {
  QFETCH(QStringList, movements);
  QFETCH(QString, openingBB);
  QFETCH(QStringList, expected);
  if (!openingBB.isEmpty())
    QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred2, deb2) values ('BB', '2024', ?, 0, 0)",
                {openingBB.toDouble()}));
  for (const QString &m : movements) {
    const QStringList f = m.split(u';');
    const int day = f.at(1).toInt();
    // A negative day stands for 28 February, a day just outside the month processed.
    const QDate date = day < 0 ? QDate(2024, 2, 28) : QDate(2024, 3, day);
    movement(f.at(0), date, f.at(2).toDouble(), f.at(3).toDouble());
  }
  const Processed p = process(3, 2024);
  QStringList got;
  // The accounts are collected in the order the processing returns them, which must be BB, CX, IT.
  for (const Balances::AccountMonth &a : p.accounts)
    got << QStringLiteral("%1 %2/%3/%4")
               .arg(a.account, plain(a.credits), plain(a.debits),
                    plain(a.closing));
  QCOMPARE(got, expected);
  // What was stored is what was printed; March alone is written.
  for (const QString &line : expected) {
    // Every account code here is two letters, so the figures start after the space at position 2.
    const QString account = line.left(2);
    const QStringList figures = line.mid(3).split(u'/');
    QCOMPARE(yearColumn(account, 2024, "cred3"), figures.at(0));
    QCOMPARE(yearColumn(account, 2024, "deb3"), figures.at(1));
    // April's column stays NULL: only the processed month is written.
    QCOMPARE(yearColumn(account, 2024, "cred4"), QString());
  }
  // a year row made by the processing has only the month set
  QCOMPARE(yearColumn("CX", 2024, "saldoant"), QString());
  QCOMPARE(yearColumn("CX", 2024, "cred2"), QString());
  // Each run leaves one audit row naming the month as 03/2024.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PROC FINANCEIRO' and historico = "
                "'Processamento Financeiro 03/2024'"),
           1);
}

void TestBalances::monthsAndLeapYears_data() {
  QTest::addColumn<int>("year");
  // 2100 is divisible by 100 and not by 400, so it has no 29 February; 2000 is divisible by 400,
  // so it does.
  QTest::addColumn<QString>("credits");  // February's credits: 1 on the 28th, 2 on the 29th, 4 on 1st March
  QTest::newRow("2024 is a leap year") << 2024 << "3.00";
  QTest::newRow("2100 is not") << 2100 << "1.00";
  QTest::newRow("2000 is") << 2000 << "3.00";
}

void TestBalances::monthsAndLeapYears() {
  QFETCH(int, year);
  QFETCH(QString, credits);
  movement("BB", QDate(year, 2, 28), 1, 0);
  // The 29th is only booked where it exists, since QDate(year, 2, 29) is invalid in other years.
  if (QDate::isLeapYear(year)) movement("BB", QDate(year, 2, 29), 2, 0);
  movement("BB", QDate(year, 3, 1), 4, 0);
  // Neither 31 January nor 1 March counts for February, so February's credits are 1 + 2 = 3.00 in
  // a leap year.
  movement("BB", QDate(year, 1, 31), 8, 0);
  process(2, year);
  QCOMPARE(yearColumn("BB", year, "cred2"), credits);
  // March's column stays empty even though 1 March has a movement: only February is processed.
  QCOMPARE(yearColumn("BB", year, "cred3"), QString());
}

void TestBalances::chartRollUp() {
  // The codes have 1, 2, 3, 5 and 8 digits, one per level, so 11101001 rolls up to 11101, 111, 11
  // and 1.
  for (const char *code : {"1", "11", "111", "11101", "11101001", "11101002", "2", "21"}) chartAccount(code);
  movement("BB", QDate(2024, 5, 2), 100, 0, "11101001");
  movement("CX", QDate(2024, 5, 3), 0, 40, "11101002");
  movement("BB", QDate(2024, 5, 4), 7, 0, "11101");
  movement("BB", QDate(2024, 5, 5), 0, 3, "21");
  movement("BB", QDate(2024, 5, 6), 0, 9, "99999");  // no such code: counted for the account only
  movement("BB", QDate(2024, 6, 6), 50, 0, "11101001");
  // The stale May figures must be replaced rather than added to, and April's 1 must be left as it
  // is.
  QVERIFY(run("update planocontas set cred5 = 999, deb5 = 999, cred4 = 1"));  // stale figures of an earlier run
  const Processed p = process(5, 2024, true);
  // May's rows carry five distinct chart codes, 11101001, 11101002, 11101, 21 and 99999. The
  // unknown code is counted, and June's row is not.
  QCOMPARE(p.chartGroups, 5);
  // 11101 adds its own 7 to its child's 100 for 107 of credits, with 40 of debits, and every
  // ancestor repeats these. 21's debit of 3 reaches 2. June's 50 appears nowhere.
  const QList<std::tuple<QString, QString, QString>> expected{
      {"11101001", "100.00", "0.00"}, {"11101002", "0.00", "40.00"}, {"11101", "107.00", "40.00"},
      {"111", "107.00", "40.00"},     {"11", "107.00", "40.00"},     {"1", "107.00", "40.00"},
      {"21", "0.00", "3.00"},         {"2", "0.00", "3.00"}};
  for (const auto &[code, credit, debit] : expected) {
    QCOMPARE(chartColumn(code, "cred5"), credit);
    QCOMPARE(chartColumn(code, "deb5"), debit);
    QCOMPARE(chartColumn(code, "cred4"), QStringLiteral("1.00"));  // other months untouched
  }
  // BB's debits are 3 + 9: the movement with the unknown code still counts for its account.
  QCOMPARE(yearColumn("BB", 2024, "deb5"), QStringLiteral("12.00"));
  // without the chart option the chart is left as it is
  QVERIFY(run("update planocontas set cred5 = 5"));
  process(5, 2024, false);
  QCOMPARE(chartColumn("1", "cred5"), QStringLiteral("5.00"));
}

void TestBalances::secondRunGivesTheSameTotals() {
  for (const char *code : {"1", "11", "111", "11101", "11101001"}) chartAccount(code);
  movement("BB", QDate(2024, 7, 1), 10.1, 0, "11101001");
  movement("BB", QDate(2024, 7, 9), 0, 0.3, "11101001");
  // The first run gives "10.10", "10.10" and "0.30". A second run must replace these figures, not
  // add to them.
  process(7, 2024, true);
  const QString first = yearColumn("BB", 2024, "cred7") + chartColumn("1", "cred7") + chartColumn("1", "deb7");
  process(7, 2024, true);
  QCOMPARE(yearColumn("BB", 2024, "cred7") + chartColumn("1", "cred7") + chartColumn("1", "deb7"), first);
  QCOMPARE(first, QStringLiteral("10.1010.100.30"));
}

// Two workstations process the same month while one of them is slow: the second waits for the first and the
// totals are one run's, the chart's ancestors counted once; a movement booked while the first ran is
// counted by the second.
void TestBalances::twoRunsAtOnce() {
  for (const char *code : {"1", "11", "111", "11101", "11101001"}) chartAccount(code);
  // Odd days go to BB and even days to CX, ten each, at 1.25 of credit and 0.5 of debit.
  for (int i = 1; i <= 20; ++i) movement(i % 2 ? "BB" : "CX", QDate(2024, 8, i), 1.25, 0.5, "11101001");
  bool firstOk = false, secondOk = false;
  QString firstError, secondError;
  QThread *slow = onOwnConnection("lento", [&](QSqlDatabase on) {
    Processed p;
    // The progress callback sleeps 700 ms after the first step, keeping the slow run in the middle
    // of its work.
    firstOk = Balances::processMonth(on, 8, 2024, true, &p, &firstError,
                                     [](int done, int) { if (done == 1) QThread::msleep(700); });
  });
  QThread *other = onOwnConnection("outro", [&](QSqlDatabase on) {
    // The second run starts 200 ms in, while the first is still asleep.
    QThread::msleep(200);
    Processed p;
    secondOk = Balances::processMonth(on, 8, 2024, true, &p, &secondError);
  });
  slow->start();
  other->start();
  // At 350 ms both runs have started and the first is still in its sleep, so this movement is
  // booked during it.
  QThread::msleep(350);
  movement("BB", QDate(2024, 8, 25), 100, 0, "11101001");  // booked while the first run holds the accounts
  QVERIFY(slow->wait(60000) && other->wait(60000));
  delete slow;
  delete other;
  QVERIFY2(firstOk, qPrintable(firstError));
  QVERIFY2(secondOk, qPrintable(secondError));
  // BB's credits are 10 × 1.25 + 100: the late movement is counted. The chart's root holds 25 +
  // 100 once, not twice, and 11101's debits are 20 × 0.5.
  QCOMPARE(yearColumn("BB", 2024, "cred8"), QStringLiteral("112.50"));
  QCOMPARE(yearColumn("CX", 2024, "cred8"), QStringLiteral("12.50"));
  QCOMPARE(chartColumn("1", "cred8"), QStringLiteral("125.00"));
  QCOMPARE(chartColumn("11101", "deb8"), QStringLiteral("10.00"));
  // Still one year row per account after two runs.
  QCOMPARE(rows("select count(*) from contascorrente_saldo where ano = '2024'"), 3);
}

void TestBalances::refusedWriteLeavesTotals() {
  for (const char *code : {"1", "11", "111", "11101", "11101001"}) chartAccount(code);
  movement("BB", QDate(2024, 9, 1), 10, 0, "11101001");
  process(9, 2024, true);
  movement("BB", QDate(2024, 9, 2), 5, 0, "11101001");
  movement("CX", QDate(2024, 9, 2), 6, 0);
  // Makes the roll-up fail when it updates account 11, halfway up the chart, after the leaf and
  // the accounts have been reached.
  QVERIFY(TestDatabase::refuse("update", "planocontas", "NEW.codigo = '11'", "Gravação recusada"));
  Processed p;
  QString error;
  QVERIFY(!Balances::processMonth(db(), 9, 2024, true, &p, &error));
  QVERIFY2(error.contains("Gravação recusada"), qPrintable(error));
  QVERIFY(TestDatabase::allow());
  // Nothing of the failed run remains: BB keeps 10 and not 15, CX keeps the first run's zero, and
  // the chart keeps 10.
  QCOMPARE(yearColumn("BB", 2024, "cred9"), QStringLiteral("10.00"));
  QCOMPARE(yearColumn("CX", 2024, "cred9"), QStringLiteral("0.00"));
  QCOMPARE(chartColumn("11101001", "cred9"), QStringLiteral("10.00"));
  QCOMPARE(chartColumn("1", "cred9"), QStringLiteral("10.00"));
  // The failed run leaves no audit row; only the first run's is left.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PROC FINANCEIRO'"), 1);
}

void TestBalances::wrongMonthWritesNothing_data() {
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("year");
  QTest::newRow("month 0") << 0 << 2024;
  QTest::newRow("month 13") << 13 << 2024;
  QTest::newRow("month -1") << -1 << 2024;
  // A two-digit year is refused like an invalid month.
  QTest::newRow("year of two digits") << 3 << 24;
}

void TestBalances::wrongMonthWritesNothing() {
  QFETCH(int, month);
  QFETCH(int, year);
  movement("BB", QDate(2024, 3, 1), 10, 0);
  Processed p;
  QString error;
  QVERIFY(!Balances::processMonth(db(), month, year, true, &p, &error));
  QVERIFY(error.startsWith(month < 1 || month > 12 ? "Mês inválido" : "Ano inválido"));
  // The invalid call writes no year row and no audit row.
  QCOMPARE(rows("select count(*) from contascorrente_saldo"), 0);
  QCOMPARE(rows("select count(*) from rastro"), 0);
}

void TestBalances::startNextYearTwice() {
  // The 2024 opening balance is 100 + 50.5 - 20 + 10 - 0.25 = 140.25.
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred1, deb1, cred12, deb12) "
              "values ('BB', '2023', 100, 50.5, 20, 10, 0.25)"));
  // An existing 2024 row is replaced: its opening balance of 1 and its January credits of 999 do
  // not survive.
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred1) values ('BB', '2024', 1, 999)"));
  QString error;
  QVERIFY2(Balances::startNextYear(db(), "BB", 2023, &error), qPrintable(error));
  // A second call leaves the same single row, but is audited again, hence two audit rows.
  QVERIFY2(Balances::startNextYear(db(), "BB", 2023, &error), qPrintable(error));
  QCOMPARE(rows("select count(*) from contascorrente_saldo where conta = 'BB' and ano = '2024'"), 1);
  QCOMPARE(yearColumn("BB", 2024, "saldoant"), QStringLiteral("140.25"));
  QCOMPARE(yearColumn("BB", 2024, "cred1"), QString());
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONTAS CORRENTE' and operacao = 'A' and "
                "historico = 'BB - Inicio do Novo Ano Contábil'"),
           2);
  QVERIFY(!Balances::startNextYear(db(), "NO", 2023, &error));
  QCOMPARE(error, QStringLiteral("Selecione uma Conta"));
}

void TestBalances::openingBalance_data() {
  QTest::addColumn<QString>("account");
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QString>("expected");
  // BB 2024: saldoant 1000, January +100 -10, February +20 -5, March movements +7 on the 3rd, -2 on the 14th,
  // +50 on the 15th. CX 2024: saldoant 10.
  QTest::newRow("1st of January: the opening balance alone") << "BB" << QDate(2024, 1, 1) << "1000.00";
  // 1000 + 100 - 10 + 20 - 5. March's stored figures, 123 and 456, are left out for a date in
  // March.
  QTest::newRow("1st of March: January and February") << "BB" << QDate(2024, 3, 1) << "1105.00";
  // The movements up to the 14th add 7 - 2. The 15th's 50 is not counted, because the statement
  // starts that day.
  QTest::newRow("15th of March: and the 1st to the 14th") << "BB" << QDate(2024, 3, 15) << "1110.00";
  // An empty account sums them all: BB's 1110 plus CX's 10.
  QTest::newRow("every account") << "" << QDate(2024, 3, 15) << "1120.00";
  QTest::newRow("a year without a row") << "BB" << QDate(2025, 1, 1) << "0.00";
}

void TestBalances::openingBalance() {
  QFETCH(QString, account);
  QFETCH(QDate, start);
  QFETCH(QString, expected);
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred1, deb1, cred2, deb2, cred3, deb3) "
              "values ('BB', '2024', 1000, 100, 10, 20, 5, 123, 456), ('CX', '2024', 10, null, null, null, null, 0, 0)"));
  movement("BB", QDate(2024, 3, 3), 7, 0);
  movement("BB", QDate(2024, 3, 14), 0, 2);
  movement("BB", QDate(2024, 3, 15), 50, 0);
  Money opening;
  QString error;
  QVERIFY2(Balances::openingBalance(db(), account, start, &opening, &error), qPrintable(error));
  QCOMPARE(plain(opening), expected);
}

void TestBalances::statementOrderAndRunningBalance() {
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant) values ('BB', '2024', 100), ('CX', '2024', 0)"));
  movement("BB", QDate(2024, 4, 2), 0, 30, {}, "D1");  // the day's debit, written first
  movement("BB", QDate(2024, 4, 2), 10, 0, {}, "C1");
  movement("BB", QDate(2024, 4, 1), 5, 0, {}, "C0");
  movement("BB", QDate(2024, 4, 3), 0, 0.1, {}, "D2");
  movement("CX", QDate(2024, 4, 2), 999, 0, {}, "X");  // another account
  movement("IT", QDate(2024, 4, 2), 1, 0, {}, "N");    // no year row: not listed
  QVERIFY(run("update financeiro set saldoconta = 7"));
  AccountStatement::Statement s;
  QString error;
  QVERIFY2(AccountStatement::build(db(), "BB", QDate(2024, 4, 2), QDate(2024, 4, 30), &s, &error), qPrintable(error));
  // The balance of 100 plus C0, booked on 1 April, the day before the start.
  QCOMPARE(plain(s.opening), QStringLiteral("105.00"));
  QStringList got;
  for (const AccountStatement::Line &l : s.lines) got << l.doc + ' ' + plain(l.saldo);
  // On 2 April, C1 is listed before D1 even though D1 was written first: 105 + 10 = 115, then -30,
  // then -0.10.
  QCOMPARE(got, (QStringList{"C1 115.00", "D1 85.00", "D2 84.90"}));
  QCOMPARE(plain(s.credits), QStringLiteral("10.00"));
  QCOMPARE(plain(s.debits), QStringLiteral("30.10"));
  // nothing stored was changed
  QCOMPARE(rows("select count(*) from financeiro where saldoconta <> 7"), 0);

  // Every account from 1 April: opening 100 + 0. The five lines are C0, C1, D1, X and D2; IT has
  // no year row. The last balance is 100 + 5 + 10 - 30 + 999 - 0.1.
  QVERIFY2(AccountStatement::build(db(), "", QDate(2024, 4, 1), QDate(2024, 4, 30), &s, &error), qPrintable(error));
  QCOMPARE(plain(s.opening), QStringLiteral("100.00"));
  QCOMPARE(s.lines.size(), 5);
  QCOMPARE(plain(s.lines.last().saldo), QStringLiteral("1083.90"));
  QCOMPARE(AccountStatement::title("BB", "BANCO DO BRASIL", "01/04/2024", "30/04/2024"),
           QStringLiteral("Relatório - Conta Corrente - BB - BANCO DO BRASIL - Período: 01/04/2024 à 30/04/2024"));
  QCOMPARE(AccountStatement::title("", "", "01/04/2024", "30/04/2024"),
           QStringLiteral("Relatório - Contas Corrente - Período: 01/04/2024 à 30/04/2024"));
}

// Two statements of one account printed at once, each after its own monthly processing (as the statement
// screen runs it), over different periods: each shows its own balances.
void TestBalances::twoStatementsAtOnce() {
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant) values ('BB', '2024', 1000)"));
  for (int day = 1; day <= 28; ++day) movement("BB", QDate(2024, 2, day), day, 0.5, {}, QString::number(day));
  for (int day = 1; day <= 28; ++day) movement("BB", QDate(2024, 1, day), 1, 0, {}, QString::number(day));
  QString lastA, lastB, openA, openB, errorA, errorB;
  // February's opening depends on January's processed credits, so each thread processes January
  // first. At the first failure the lambda returns with only the error filled in.
  auto statement = [](QSqlDatabase on, const QDate &start, QString *opening, QString *last, QString *error) {
    Processed p;
    if (!Balances::processMonth(on, 1, 2024, false, &p, error)) return;
    AccountStatement::Statement s;
    if (!AccountStatement::build(on, "BB", start, QDate(2024, 2, 28), &s, error)) return;
    *opening = plain(s.opening);
    *last = s.lines.isEmpty() ? QString() : plain(s.lines.last().saldo);
  };
  QThread *a = onOwnConnection("a", [&](QSqlDatabase on) { statement(on, QDate(2024, 2, 1), &openA, &lastA, &errorA); });
  QThread *b = onOwnConnection("b", [&](QSqlDatabase on) { statement(on, QDate(2024, 2, 15), &openB, &lastB, &errorB); });
  a->start();
  b->start();
  QVERIFY(a->wait(60000) && b->wait(60000));
  delete a;
  delete b;
  QVERIFY2(errorA.isEmpty(), qPrintable(errorA));
  QVERIFY2(errorB.isEmpty(), qPrintable(errorB));
  // 1000 + 28 in January; 1..14 of February add 105 - 7
  QCOMPARE(openA, QStringLiteral("1028.00"));
  QCOMPARE(openB, QStringLiteral("1126.00"));
  // both end at 1028 + 406 - 14
  QCOMPARE(lastA, QStringLiteral("1420.00"));
  QCOMPARE(lastB, QStringLiteral("1420.00"));
}

void TestBalances::exportHistoryMatchesByCentavos_data() {
  QTest::addColumn<double>("debit");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QString>("history");
  QTest::newRow("same document and centavos") << 0.3 << "NF1" << "MOV NF1 ALUGUEL";
  // 0.31 is a centavo away from the stored 0.30, so no payable matches and the history is left as
  // it was.
  QTest::newRow("a centavo apart") << 0.31 << "NF1" << "MOV NF1";
  QTest::newRow("another document") << 0.3 << "NF2" << "MOV NF2";
}

void TestBalances::exportHistoryMatchesByCentavos() {
  QFETCH(double, debit);
  QFETCH(QString, doc);
  QFETCH(QString, history);
  // 0.1 + 0.2 as a double is 0.30000000000000004: the text of the two would never compare equal
  QVERIFY(run("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, valorpago, obs, pgto) "
              "values (1, 'N', 'NF', 'NF1', '2024-01-01', '2024-01-01', 1, ?, 'ALUGUEL', '2024-01-02')",
              {0.1 + 0.2}));
  // The line carries the same document and history that movement would have written.
  AccountStatement::Line line{.historico = "MOV " + doc, .doc = doc, .debito = Money::fromStored(debit)};
  QString got, error;
  QVERIFY2(AccountStatement::exportHistory(db(), line, &got, &error), qPrintable(error));
  QCOMPARE(got, history);
}

void TestBalances::chartMonthLines() {
  chartAccount("1");
  chartAccount("11");
  QVERIFY(run("update planocontas set saldoant = 100, cred1 = 10, deb1 = 1, cred2 = 20, deb2 = 2 where codigo = '1'"));
  QList<Chart::MonthLine> lines;
  QString error;
  QVERIFY2(Chart::monthLines(db(), 1, &lines, &error), qPrintable(error));
  QCOMPARE(lines.size(), 2);
  // January's previous balance is the opening balance, and 100 + 10 - 1 gives 109.
  QCOMPARE(plain(lines[0].anterior), QStringLiteral("100.00"));  // January: the opening balance
  QCOMPARE(plain(lines[0].atual), QStringLiteral("109.00"));
  QVERIFY2(Chart::monthLines(db(), 2, &lines, &error), qPrintable(error));
  QCOMPARE(plain(lines[0].anterior), QStringLiteral("109.00"));
  QCOMPARE(plain(lines[0].entrada), QStringLiteral("20.00"));
  QCOMPARE(plain(lines[0].saida), QStringLiteral("2.00"));
  // February carries January's 109 forward: 109 + 20 - 2.
  QCOMPARE(plain(lines[0].atual), QStringLiteral("127.00"));
  QCOMPARE(plain(lines[1].atual), QStringLiteral("0.00"));
  // Months 0 and 13 are refused.
  QVERIFY(!Chart::monthLines(db(), 0, &lines, &error));
  QVERIFY(!Chart::monthLines(db(), 13, &lines, &error));
}

void TestBalances::chartCodes_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("key");
  // Valid codes have 1, 2, 3, 5 or 8 digits. The parent drops the last level, and the key spreads
  // the code into fixed slots such as 1.1.1.01.001 before the description, even for an invalid
  // code.
  QTest::newRow("level 1") << "1" << true << "" << "1. . .  .      CAIXA";
  QTest::newRow("level 2") << "11" << true << "1" << "1.1. .  .      CAIXA";
  QTest::newRow("level 3") << "111" << true << "11" << "1.1.1.  .      CAIXA";
  QTest::newRow("level 4") << "11101" << true << "111" << "1.1.1.01.      CAIXA";
  QTest::newRow("level 5") << "11101001" << true << "11101" << "1.1.1.01.001   CAIXA";
  QTest::newRow("4 digits") << "1110" << false << "" << "1.1.1.0 .      CAIXA";
  QTest::newRow("6 digits") << "111010" << false << "" << "1.1.1.01.0     CAIXA";
  QTest::newRow("7 digits") << "1110100" << false << "" << "1.1.1.01.00    CAIXA";
  QTest::newRow("not digits") << "1A" << false << "" << "1.A. .  .      CAIXA";
  QTest::newRow("empty") << "" << false << "" << " . . .  .      CAIXA";
}

void TestBalances::chartCodes() {
  QFETCH(QString, code);
  QFETCH(bool, valid);
  QFETCH(QString, parent);
  QFETCH(QString, key);
  QCOMPARE(Chart::validCode(code), valid);
  QCOMPARE(Chart::parentOf(code), parent);
  QCOMPARE(Chart::keyOf(code, "CAIXA"), key);
}

void TestBalances::newCode_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("message");
  // With 1, 11 and 111 on file, an empty message means the code is accepted: 2 needs no parent,
  // and 11101's parent 111 exists.
  QTest::newRow("a first level that exists") << "1" << "Conta já Cadastrada";
  QTest::newRow("a new first level") << "2" << "";
  QTest::newRow("level 4 under its parent") << "11101" << "";
  QTest::newRow("level 5 without its parent") << "11101001" << "Conta Superior não Localizada";
  QTest::newRow("level 2 without its parent") << "31" << "Conta Superior não Localizada";
  QTest::newRow("a code that exists") << "111" << "Conta já Cadastrada";
  QTest::newRow("4 digits") << "1110" << "Preenchimento Incorreto...";
  QTest::newRow("6 digits") << "111010" << "Preenchimento Incorreto...";
  QTest::newRow("7 digits") << "1110100" << "Preenchimento Incorreto...";
}

void TestBalances::newCode() {
  QFETCH(QString, code);
  QFETCH(QString, message);
  for (const char *c : {"1", "11", "111"}) chartAccount(c);
  Chart::NewCode outcome;
  QString error;
  QVERIFY2(Chart::checkNewCode(db(), code, &outcome, &error), qPrintable(error));
  QCOMPARE(Chart::messageOf(outcome), message);
}

void TestBalances::deleteRefusal_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("refusal");
  // 11 has 111 below it. 21 has the ledger row booked below. 2 is refused for its account below,
  // even though that account also has rows.
  QTest::newRow("with accounts below") << "11" << "Esta conta possui contas abaixo dela e não pode ser excluída.";
  QTest::newRow("with ledger rows") << "21" << "Esta conta possui lançamentos no fluxo de caixa e não pode ser excluída.";
  QTest::newRow("a leaf without rows") << "111" << "";
  QTest::newRow("a first level with an account below") << "2" << "Esta conta possui contas abaixo dela e não pode ser excluída.";
}

void TestBalances::deleteRefusal() {
  QFETCH(QString, code);
  QFETCH(QString, refusal);
  for (const char *c : {"1", "11", "111", "2", "21"}) chartAccount(c);
  movement("BB", QDate(2024, 1, 1), 1, 0, "21");
  QString got, error;
  QVERIFY2(Chart::deleteRefusal(db(), code, &got, &error), qPrintable(error));
  QCOMPARE(got, refusal);
}

// The tests use no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestBalances)
#include "tst_balances.moc"
