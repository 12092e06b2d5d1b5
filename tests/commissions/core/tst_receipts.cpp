// Receipt numbers taken from several connections at once never repeat and leave no gap.
#include <QtTest>
#include <QSqlQuery>

#include <algorithm>
#include <thread>

#include "commissions/core/receipts.h"
#include "tests/support/testdatabase.h"

class TestReceipts : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QString error;
    QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  }
  void numbersFollowTheStoredCounter();
  void connectionsTakingAtOnceNeverShareANumber();
  void withoutTheParametersRowNothingIsTaken();
};

// The stored counter holds the last number given: starting from 41, the next two numbers are 42
// and 43, and 43 is left stored.
void TestReceipts::numbersFollowTheStoredCounter() {
  QVERIFY(run(QStringLiteral("update parametros set recibo = 41")));
  int first = 0, second = 0;
  QString error;
  QVERIFY2(Receipts::takeNumber(QSqlDatabase::database(), &first, &error), qPrintable(error));
  QVERIFY2(Receipts::takeNumber(QSqlDatabase::database(), &second, &error), qPrintable(error));
  QCOMPARE(first, 42);
  QCOMPARE(second, 43);
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 43);

  // A counter never set starts at 1.
  QVERIFY(run(QStringLiteral("update parametros set recibo = null")));
  // A null counter is read as zero, so the first number is 1.
  QVERIFY2(Receipts::takeNumber(QSqlDatabase::database(), &first, &error), qPrintable(error));
  QCOMPARE(first, 1);
}

void TestReceipts::connectionsTakingAtOnceNeverShareANumber() {
  // Starting from zero, 4 workers × 40 numbers must together give exactly 1 to 160.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 0")));
  const QString database = QSqlDatabase::database().databaseName();
  constexpr int workers = 4, each = 40;
  std::vector<std::vector<int>> taken(workers);
  std::vector<QString> failures(workers);
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      const QString name = QStringLiteral("receipts-%1").arg(w);
      {
        // Each worker opens its own server connection to the same database, so the numbers are
        // taken by separate sessions at the same time.
        ConnectionSettings settings = TestDatabase::serverSettings();
        settings.database = database;
        QString error;
        if (!settings.open(name, &error)) {
          failures[w] = error;
          return;
        }
        QSqlDatabase db = QSqlDatabase::database(name);
        for (int i = 0; i < each; ++i) {
          int number = 0;
          // A failure stops this worker and keeps its error, which the main thread reports after
          // joining.
          if (!Receipts::takeNumber(db, &number, &error)) {
            failures[w] = error;
            break;
          }
          taken[w].push_back(number);
        }
        db.close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (auto &t : threads) t.join();
  std::vector<int> all;
  for (int w = 0; w < workers; ++w) {
    QVERIFY2(failures[w].isEmpty(), qPrintable(failures[w]));
    all.insert(all.end(), taken[w].begin(), taken[w].end());
  }
  std::sort(all.begin(), all.end());
  std::vector<int> expected(workers * each);
  std::iota(expected.begin(), expected.end(), 1);
  // Sorted, the numbers must equal 1..160: a repeated number or a gap would each break the match.
  QCOMPARE(all, expected);
}

void TestReceipts::withoutTheParametersRowNothingIsTaken() {
  // A temporary table is visible only on this connection and keeps the parameters row so it can be
  // put back at the end.
  QVERIFY(run(QStringLiteral("create temporary table kept as select * from parametros")));
  QVERIFY(run(QStringLiteral("delete from parametros")));
  int number = -1;
  QString error;
  QVERIFY(!Receipts::takeNumber(QSqlDatabase::database(), &number, &error));
  QVERIFY(!error.isEmpty());
  // A failed take leaves the output untouched, so the -1 set above survives.
  QCOMPARE(number, -1);
  // Restores the parameters row; if a check above fails first, the row stays deleted for the rest
  // of this test case.
  QVERIFY(run(QStringLiteral("insert into parametros select * from kept")));
}

QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
