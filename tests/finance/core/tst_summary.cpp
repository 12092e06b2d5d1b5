// The management summary's figures on a database of its own: where each open document falls (due
// today, yesterday, 30, 31, 330 and 331 days overdue, settled ones nowhere) on both sides, exact sums and
// shares, the money available on the 1st of January and in the middle of a year, the month-end balances,
// the server's date deciding, two workstations opening it at once, and a failing database.
#include <QtTest>
#include <QSqlQuery>
#include <QThread>

#include "data/connection.h"
#include "finance/core/summary.h"
#include "tests/support/testdatabase.h"

using namespace Summary;

namespace {

// Passed to computeAt as the day of the figures, so these tests do not depend on the clock; every
// due date is an offset from it.
const QDate kDay(2027, 3, 15);

// Inserts a document, open or settled when pgto is given: "receber" goes to docreceber and any
// other side to docpagar, issued 60 days before its due date.
void document(const QString &side, const QDate &vencto, double amount, const QDate &pgto = {}) {
  // On the receivable side liquido holds the amount and valor seven times it, so summing the wrong
  // column shows up as a sevenfold figure.
  if (side == QLatin1String("receber"))
    QVERIFY(insertRow(QStringLiteral("docreceber"), {{QStringLiteral("cliente"), 1},
                                                     {QStringLiteral("doc"), QStringLiteral("D")},
                                                     {QStringLiteral("emissao"), vencto.addDays(-60)},
                                                     {QStringLiteral("vencto"), vencto},
                                                     // the face value is not what the receivables sum
                                                     {QStringLiteral("valor"), amount * 7},
                                                     {QStringLiteral("liquido"), amount},
                                                     {QStringLiteral("pgto"), pgto}}));
  else
    QVERIFY(insertRow(QStringLiteral("docpagar"), {{QStringLiteral("fornecedor"), 1},
                                                   {QStringLiteral("fixa"), QStringLiteral("N")},
                                                   {QStringLiteral("tipo"), QStringLiteral("DP")},
                                                   {QStringLiteral("doc"), QStringLiteral("P")},
                                                   {QStringLiteral("emissao"), vencto.addDays(-60)},
                                                   {QStringLiteral("vencto"), vencto},
                                                   {QStringLiteral("valor"), amount},
                                                   {QStringLiteral("pgto"), pgto}}));
}

// One ledger line of an account; tipo is C when there is a credit and D otherwise.
void movement(const QString &conta, const QDate &data, double credito, double debito) {
  QVERIFY(insertRow(QStringLiteral("financeiro"), {{QStringLiteral("conta"), conta},
                                                   {QStringLiteral("data"), data},
                                                   {QStringLiteral("doc"), QStringLiteral("M")},
                                                   {QStringLiteral("historico"), QStringLiteral("MOV")},
                                                   {QStringLiteral("tipo"), credito > 0 ? "C" : "D"},
                                                   {QStringLiteral("credito"), credito},
                                                   {QStringLiteral("debito"), debito}}));
}

// A year row: the opening balance and some months' totals ({month, credit, debit}).
void yearRow(const QString &conta, int ano, double saldoant, const QList<std::tuple<int, double, double>> &months) {
  // ano is stored as text.
  QVariantMap columns{{QStringLiteral("conta"), conta},
                      {QStringLiteral("ano"), QString::number(ano)},
                      {QStringLiteral("saldoant"), saldoant}};
  for (const auto &[m, cred, deb] : months) {
    // Month m fills cred<m> and deb<m>; for example, {1, 200, 50} sets cred1 = 200 and deb1 = 50,
    // and months left out stay unset.
    columns.insert(QStringLiteral("cred%1").arg(m), cred);
    columns.insert(QStringLiteral("deb%1").arg(m), deb);
  }
  // One placeholder per column; keys() and values() of the same QVariantMap come in the same key
  // order, so the names and the bound values line up.
  QStringList marks(columns.size(), QStringLiteral("?"));
  QVERIFY(run(QStringLiteral("insert into contascorrente_saldo (%1) values (%2)")
                  .arg(columns.keys().join(u','), marks.join(u',')),
              columns.values()));
}

// Lets expected amounts be written as pt-BR text, such as "123,45".
Money amount(const char *text) { return Money::parse(QString::fromUtf8(text)); }

// Money.toString in pt-BR, as the screen and the command show it.
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

}  // namespace

class TestSummary : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void bandOfDays_data();
  void bandOfDays();
  void whereADocumentFalls_data();
  void whereADocumentFalls();
  void exactSumsSharesAndPosition();
  void available_data();
  void available();
  void monthEndBalances();
  void theServersDateDecides();
  void twoOpeningsAtOnce();
  void aFailingDatabaseIsReported();
};

void TestSummary::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QLocale::setDefault(kBrazil);
}

// QtTest runs init before each test and each data row, so every case sees only the rows it inserts
// itself.
void TestSummary::init() {
  for (const char *table : {"docreceber", "docpagar", "financeiro", "contascorrente", "contascorrente_saldo"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

void TestSummary::bandOfDays_data() {
  QTest::addColumn<int>("days");
  QTest::addColumn<int>("band");
  // Zero days overdue or fewer falls in no band (-1): a document due today is not yet overdue.
  QTest::newRow("due today") << 0 << -1;
  QTest::newRow("not yet due") << -3 << -1;
  // Days 1 to 30 make band 0 and day 31 starts band 1; the rows at 300/301 and 330/331 check the
  // later edges.
  QTest::newRow("yesterday") << 1 << 0;
  QTest::newRow("30 days") << 30 << 0;
  QTest::newRow("31 days") << 31 << 1;
  QTest::newRow("300 days") << 300 << 9;
  QTest::newRow("301 days") << 301 << 10;
  QTest::newRow("330 days") << 330 << 10;
  QTest::newRow("331 days") << 331 << 11;
  // Band 11 has no upper end: five years overdue still falls in it.
  QTest::newRow("five years") << 1826 << 11;
}

void TestSummary::bandOfDays() {
  QFETCH(int, days);
  QFETCH(int, band);
  QCOMPARE(bandOf(days), band);
}

void TestSummary::whereADocumentFalls_data() {
  QTest::addColumn<QString>("side");
  QTest::addColumn<int>("daysOverdue");
  QTest::addColumn<bool>("settled");
  QTest::addColumn<QString>("block");  // overdue, today, later, none
  QTest::addColumn<int>("band");       // -1: in no band
  // The same rows run for both sides, named with %s, so each side's blocks and bands are checked
  // alike.
  for (const char *side : {"receber", "pagar"}) {
    const QString s = QString::fromLatin1(side);
    QTest::addRow("%s: due today", side) << s << 0 << false << "today" << -1;
    // A negative number of days overdue puts the due date in the future.
    QTest::addRow("%s: due tomorrow", side) << s << -1 << false << "later" << -1;
    QTest::addRow("%s: due yesterday", side) << s << 1 << false << "overdue" << 0;
    QTest::addRow("%s: 30 days overdue", side) << s << 30 << false << "overdue" << 0;
    QTest::addRow("%s: 31 days overdue", side) << s << 31 << false << "overdue" << 1;
    QTest::addRow("%s: 330 days overdue", side) << s << 330 << false << "overdue" << 10;
    QTest::addRow("%s: 331 days overdue", side) << s << 331 << false << "overdue" << 11;
    // Settled documents, paid here 100 days before kDay, count in no block and no band, whatever
    // their due date.
    QTest::addRow("%s: settled, 45 days overdue", side) << s << 45 << true << "none" << -1;
    QTest::addRow("%s: settled, due today", side) << s << 0 << true << "none" << -1;
    QTest::addRow("%s: settled, due later", side) << s << -20 << true << "none" << -1;
  }
}

void TestSummary::whereADocumentFalls() {
  QFETCH(QString, side);
  QFETCH(int, daysOverdue);
  QFETCH(bool, settled);
  QFETCH(QString, block);
  QFETCH(int, band);
  // The due date is kDay minus daysOverdue; for example, 31 gives 2027-02-12.
  document(side, kDay.addDays(-daysOverdue), 123.45, settled ? kDay.addDays(-100) : QDate());
  Figures f;
  QString error;
  QVERIFY2(computeAt(QSqlDatabase::database(), kDay, &f, &error), qPrintable(error));

  const bool receiving = side == QLatin1String("receber");
  const Block &mine = receiving ? f.receivable : f.payable;
  const Block &other = receiving ? f.payable : f.receivable;
  // The 123.45 stored as a double must come back as exactly this centavo amount.
  const Money doc = amount("123,45");
  QCOMPARE(mine.overdue, block == QLatin1String("overdue") ? doc : Money());
  QCOMPARE(mine.dueToday, block == QLatin1String("today") ? doc : Money());
  QCOMPARE(mine.later, block == QLatin1String("later") ? doc : Money());
  // A document on one side leaves every figure of the other side at zero.
  QCOMPARE(other.total(), Money());
  const auto &bands = receiving ? f.receivableBands : f.payableBands;
  const auto &otherBands = receiving ? f.payableBands : f.receivableBands;
  // The amount must sit in its own band only, and in no band of the other side.
  for (int b = 0; b < kBands; ++b) {
    QCOMPARE(bands[b], b == band ? doc : Money());
    QCOMPARE(otherBands[b], Money());
  }
}

void TestSummary::exactSumsSharesAndPosition() {
  // 0,10 + 0,20 + 2,675 stored as doubles: each rounds to its centavo once, the sum is 2,98
  for (double v : {0.1, 0.2, 2.675}) document(QStringLiteral("receber"), kDay.addDays(-5), v);
  // Due on kDay, so it counts as due today and not as overdue.
  document(QStringLiteral("receber"), kDay, 2.98);
  // Nine days ahead, so it counts as later.
  document(QStringLiteral("receber"), kDay.addDays(9), 5.96);
  // Forty days overdue, so it falls in payable band 1, the band from 31 days.
  document(QStringLiteral("pagar"), kDay.addDays(-40), 20);
  // a credit note alone in its row: a sum not above zero counts as nothing
  document(QStringLiteral("pagar"), kDay.addDays(3), -50);
  Figures f;
  QString error;
  QVERIFY2(computeAt(QSqlDatabase::database(), kDay, &f, &error), qPrintable(error));
  // Total receivable: 2,98 overdue + 2,98 today + 5,96 later = 11,92.
  QCOMPARE(f.receivable.overdue, amount("2,98"));
  QCOMPARE(f.receivable.total(), amount("11,92"));
  QCOMPARE(f.receivableBands[0], amount("2,98"));
  // The -50 credit note is the only later payable, and since its sum is not above zero, later
  // stays at zero.
  QCOMPARE(f.payable.later, Money());
  QCOMPARE(f.payable.total(), amount("20,00"));
  QCOMPARE(f.payableBands[1], amount("20,00"));

  const QStringList lines = textLines(f, kBrazil);
  QCOMPARE(lines.first(), QStringLiteral("Resumo Financeiro em 15/03/2027"));
  // A share is a block over its side's total (2,98 / 11,92 = 25,00 %), and the position is
  // receivable minus payable: 2,98 - 20,00 = -17,02.
  QVERIFY2(lines.contains(QStringLiteral(
               "Vencidas: Contas à Receber 2,98 (25,00 %); Contas à Pagar 20,00 (100,00 %); Posição -17,02")),
           qPrintable(lines.join(u'\n')));
  QVERIFY(lines.contains(
      QStringLiteral("Vencendo: Contas à Receber 2,98 (25,00 %); Contas à Pagar 0,00 (0,00 %); Posição 2,98")));
  QVERIFY(lines.contains(
      QStringLiteral("À Vencer: Contas à Receber 5,96 (50,00 %); Contas à Pagar 0,00 (0,00 %); Posição 5,96")));
  // Totals: 11,92 - 20,00 = -8,08.
  QVERIFY(lines.contains(
      QStringLiteral("TOTAL R$: Contas à Receber 11,92 (100,00 %); Contas à Pagar 20,00 (100,00 %); Posição -8,08")));
  // Band 1 is labelled by its upper end, 60 days.
  QVERIFY(lines.contains(QStringLiteral("Faixas Atraso 60 dias: Contas à Receber 0,00; Contas à Pagar 20,00")));
  QVERIFY(lines.contains(QStringLiteral("Faixas Atraso Maior 330 dias: Contas à Receber 0,00; Contas à Pagar 0,00")));
  // A title line, four block lines, one line per band and three more.
  QCOMPARE(lines.size(), 1 + 4 + kBands + 3);
}

void TestSummary::available_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QString>("cash");
  QTest::addColumn<QString>("banks");
  // the 1st of January: the opening balance and that day's movements, nothing of last year's December
  QTest::newRow("1st of January") << QDate(2027, 1, 1) << "110,00" << "1.000,00";
  // mid-March: the opening balance, January and February as processed (the cash's January never was),
  // March from the ledger up to today
  QTest::newRow("15th of March") << kDay << "100,00" << "1.087,34";
}

void TestSummary::available() {
  QFETCH(QDate, today);
  QFETCH(QString, cash);
  QFETCH(QString, banks);
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA'), "
                             "('BB1', 'BANCO DO BRASIL'), ('BB2', 'BANCO DOIS')")));
  // CX's figures are the cash: opening 100, so on 1 January it is 100 + that day's 10 = 110,00; in
  // March the 10 is not read, because the year row has no January totals, which leaves 100,00.
  yearRow(QStringLiteral("CX"), 2027, 100, {});
  // This 2026-12-31 credit of 999 is counted on neither date.
  movement(QStringLiteral("CX"), QDate(2026, 12, 31), 999, 0);
  movement(QStringLiteral("CX"), QDate(2027, 1, 1), 10, 0);
  // processed totals of March are not read: the month in course comes from the ledger
  yearRow(QStringLiteral("BB1"), 2027, 1000, {{1, 200, 50}, {2, 0, 100}, {3, 77777, 0}});
  // In March BB1 is 1.000 + 200 - 50 - 100 from the processed months = 1.050, then + 30 - 5 from
  // March's ledger up to kDay = 1.075; with BB2's 12,34 the banks reach 1.087,34; on 1 January BB1
  // is just its 1.000,00.
  movement(QStringLiteral("BB1"), QDate(2027, 3, 1), 30, 0);
  movement(QStringLiteral("BB1"), QDate(2027, 3, 15), 0, 5);
  // After kDay, so it counts on neither date.
  movement(QStringLiteral("BB1"), QDate(2027, 3, 16), 1000, 0);
  // no year row: it counts from zero
  movement(QStringLiteral("BB2"), QDate(2027, 3, 10), 12.34, 0);
  Figures f;
  QString error;
  QVERIFY2(computeAt(QSqlDatabase::database(), today, &f, &error), qPrintable(error));
  QCOMPARE(f.cash.toString(kBrazil), cash);
  QCOMPARE(f.banks.toString(kBrazil), banks);
  // Available is cash plus banks.
  QCOMPARE(f.available(), f.cash + f.banks);
}

void TestSummary::monthEndBalances() {
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL'), "
                             "('BB2', 'BANCO DOIS')")));
  // BB1 in 2026: opening 500, June +40 makes 540, December +100 makes 640.
  yearRow(QStringLiteral("BB1"), 2026, 500, {{6, 40, 0}, {12, 100, 0}});
  // 2027 opens at 640; January +200 - 50 makes 790, February -100 makes 690, and March +30 from
  // the ledger makes 720, with the processed 77777 ignored.
  yearRow(QStringLiteral("BB1"), 2027, 640, {{1, 200, 50}, {2, 0, 100}, {3, 77777, 0}});
  movement(QStringLiteral("BB1"), QDate(2027, 3, 1), 30, 0);
  movement(QStringLiteral("BB2"), QDate(2027, 3, 10), 12.34, 0);
  Months months;
  QString error;
  QVERIFY2(Summary::monthEndBalances(QSqlDatabase::database(), kDay, &months, &error), qPrintable(error));
  // Twelve months ending with kDay's month, April 2026 to March 2027, each given by its first day.
  QCOMPARE(months.months.size(), 12);
  QCOMPARE(months.months.first(), QDate(2026, 4, 1));
  QCOMPARE(months.months.last(), QDate(2027, 3, 1));
  QCOMPARE(months.accounts.size(), 2);
  const AccountSeries &bb1 = months.accounts.at(0);
  QCOMPARE(bb1.descricao, QStringLiteral("BANCO DO BRASIL"));
  QStringList shown;
  for (Money m : bb1.balances) shown << m.toString(kBrazil);
  // April and May 2026: the opening balance; June on: 540; December: 640; then 2027's row; March today
  QCOMPARE(shown, (QStringList{"500,00", "500,00", "540,00", "540,00", "540,00", "540,00", "540,00", "540,00",
                               "640,00", "790,00", "690,00", "720,00"}));
  // BB2 has no year row: it is zero at the start and shows its March ledger's 12,34 at the end.
  QCOMPARE(months.accounts.at(1).balances.last(), amount("12,34"));
  QCOMPARE(months.accounts.at(1).balances.first(), Money());
}

void TestSummary::theServersDateDecides() {
  // The server's clock says 1st of January 2031, whatever the workstation's says.
  QVERIFY(run(QStringLiteral("set @@timestamp = unix_timestamp('2031-01-01 09:30:00')")));
  // With the server on 2031-01-01, this one is a day overdue and lands in band 0, and the next one
  // is due today.
  document(QStringLiteral("receber"), QDate(2030, 12, 31), 10);
  document(QStringLiteral("receber"), QDate(2031, 1, 1), 20);
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA')")));
  yearRow(QStringLiteral("CX"), 2031, 100, {});
  movement(QStringLiteral("CX"), QDate(2031, 1, 1), 5, 0);
  Figures f;
  QString error;
  // compute takes no date, so f.today shows that the day came from the server.
  const bool ok = compute(QSqlDatabase::database(), &f, &error);
  // Reset before any check, so a failing QVERIFY cannot leave this session's clock fixed for the
  // tests that follow.
  QVERIFY(run(QStringLiteral("set @@timestamp = default")));
  QVERIFY2(ok, qPrintable(error));
  QCOMPARE(f.today, QDate(2031, 1, 1));
  QCOMPARE(f.receivable.overdue, amount("10,00"));
  QCOMPARE(f.receivable.dueToday, amount("20,00"));
  QCOMPARE(f.receivableBands[0], amount("10,00"));
  // Opening 100 plus that day's 5.
  QCOMPARE(f.cash, amount("105,00"));
}

void TestSummary::twoOpeningsAtOnce() {
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA')")));
  movement(QStringLiteral("CX"), QDate::currentDate(), 10, 0);
  // The documents are placed by the server's date, read here, so their days overdue do not depend
  // on the workstation's clock.
  const QDate today = scalar(QStringLiteral("select curdate()")).toDate();
  // Overdue by 1, 29, 45, 100, 200 and 400 days on the receivable side, and by 15 days more on the
  // payable side, to fill several bands.
  for (int d : {1, 29, 45, 100, 200, 400}) {
    document(QStringLiteral("receber"), today.addDays(-d), d);
    document(QStringLiteral("pagar"), today.addDays(-d - 15), 2 * d);
  }
  Figures expected;
  QString error;
  // The reference lines come from one opening on the main connection.
  QVERIFY2(compute(QSqlDatabase::database(), &expected, &error), qPrintable(error));
  const QStringList wanted = textLines(expected, kBrazil);
  // Nonzero overdue on both sides keeps the comparison from passing on empty figures.
  QVERIFY(expected.receivable.overdue > Money() && expected.payable.overdue > Money());

  // Each workstation opens it over and over on its own connection; every opening sees its own bands.
  QStringList seen[2];
  QString failure[2];
  QList<QThread *> threads;
  for (int w = 0; w < 2; ++w)
    threads << QThread::create([&, w] {
      const QString name = QStringLiteral("estacao%1").arg(w);
      {
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &failure[w])) return;
        // Fifteen openings per workstation; the first error, or the first lines that differ from
        // the reference, ends the loop and is kept.
        for (int i = 0; i < 15; ++i) {
          Figures f;
          if (!compute(QSqlDatabase::database(name), &f, &failure[w])) break;
          const QStringList lines = textLines(f, kBrazil);
          if (lines != wanted) {
            seen[w] = lines;
            break;
          }
        }
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (QThread *t : threads) t->start();
  for (QThread *t : threads) {
    // Each thread gets two minutes, and is deleted after its wait.
    QVERIFY(t->wait(120000));
    delete t;
  }
  for (int w = 0; w < 2; ++w) {
    QVERIFY2(failure[w].isEmpty(), qPrintable(failure[w]));
    // An empty seen means every opening at that workstation matched the reference.
    QVERIFY2(seen[w].isEmpty(), qPrintable(seen[w].join(u'\n')));
  }
}

void TestSummary::aFailingDatabaseIsReported() {
  // With docpagar renamed, the computation runs into a missing table.
  QVERIFY(run(QStringLiteral("rename table docpagar to docpagar_fora")));
  Figures f;
  QString error;
  const bool ok = computeAt(QSqlDatabase::database(), kDay, &f, &error);
  // Renamed back before any check, so a failing check cannot leave the table missing.
  QVERIFY(run(QStringLiteral("rename table docpagar_fora to docpagar")));
  QVERIFY(!ok);
  // The error must name the table that failed.
  QVERIFY2(error.contains(QStringLiteral("docpagar")), qPrintable(error));
  // the read-only snapshot was ended: the connection works on
  QVERIFY2(computeAt(QSqlDatabase::database(), kDay, &f, &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
