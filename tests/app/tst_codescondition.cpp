// codesCondition on the test server: the condition meets exactly the rows of the codes given, whatever
// their order, repeats, runs and gaps, with runs sent as ranges and the rest as one list.
#include <QtTest>

#include <climits>

#include "data/connection.h"
#include "tests/support/testdatabase.h"

// One data-driven case: each row of rowsMet_data gives the codes, the rows the condition must meet
// in ascending order, and how many runs must go as BETWEEN ranges.
class TestCodesCondition : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowsMet_data();
  void rowsMet();
};

void TestCodesCondition::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Codes -5 to 40 exist, so 41 and above do not, apart from the three below.
  QVERIFY(run("create table codigos (c int primary key)"));
  // every code from -5 to 40, and the ends of the type
  QVERIFY(run("insert into codigos (c) with recursive n (x) as (select -5 union all select x + 1 from n where x < 40) "
              "select x from n"));
  // INT_MIN and the top two ints reach the limits of the type; INT_MAX - 1 and INT_MAX are a run
  // of only two.
  QVERIFY(run("insert into codigos (c) values (?), (?), (?)", {INT_MIN, INT_MAX - 1, INT_MAX}));
}

void TestCodesCondition::rowsMet_data() {
  QTest::addColumn<QList<int>>("codes");
  QTest::addColumn<QList<int>>("met");
  QTest::addColumn<int>("ranges");
  QTest::newRow("none") << QList<int>{} << QList<int>{} << 0;
  QTest::newRow("one") << QList<int>{7} << QList<int>{7} << 0;
  // Two neighbours stay in the list, three make a range: a run needs three codes to be sent as
  // BETWEEN.
  QTest::newRow("two neighbours: a list") << QList<int>{8, 7} << QList<int>{7, 8} << 0;
  QTest::newRow("three neighbours: a range") << QList<int>{9, 7, 8} << QList<int>{7, 8, 9} << 1;
  // Sorted without repeats: -5..-3, 1..3 and 12..15 are runs (3 ranges); 10, 20 and 30 go in the
  // list.
  QTest::newRow("runs, gaps and repeats") << QList<int>{30, 1, 2, 3, 3, 10, 12, 13, 14, 15, 20, 2, -5, -4, -3}
                                          << QList<int>{-5, -4, -3, 1, 2, 3, 10, 12, 13, 14, 15, 20, 30} << 3;
  // 50..52 is a range and 60 goes in the list, yet no row matches.
  QTest::newRow("codes no row has") << QList<int>{50, 51, 52, 60} << QList<int>{} << 1;
  QTest::newRow("ends of the type") << QList<int>{INT_MAX, INT_MIN, INT_MAX - 1, 0}
                                    << QList<int>{INT_MIN, 0, INT_MAX - 1, INT_MAX} << 0;
}

void TestCodesCondition::rowsMet() {
  QFETCH(QList<int>, codes);
  QFETCH(QList<int>, met);
  QFETCH(int, ranges);
  QVariantList values;
  const QString condition = codesCondition(QStringLiteral("c"), codes, &values);
  // Counting BETWEEN in the condition text counts the runs sent as ranges.
  QCOMPARE(condition.count(QStringLiteral("BETWEEN")), ranges);
  QSqlQuery q(programDatabase());
  QString error;
  // The condition goes into the statement text, and the values it added are bound in order.
  QVERIFY2(execBound(q, QStringLiteral("select c from codigos where %1 order by c").arg(condition), values, &error),
           qPrintable(error));
  QList<int> found;
  while (q.next()) found << q.value(0).toInt();
  QCOMPARE(found, met);
}

QTEST_GUILESS_MAIN(TestCodesCondition)
#include "tst_codescondition.moc"
