// BatchInsert on the test server: rows read back as they were given, however the values of one
// column change from one chunk to the next (a value, NULL, an empty text, another type), in chunks of
// any size; texts beyond Latin-1, times and moments; the connection closed and opened again between
// two inserts; a row of the wrong width and a value the column refuses are errors.
#include <QtTest>

#include "data/connection.h"
#include "tests/support/testdatabase.h"

class TestBatchInsert : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowsReadBackAsGiven();
  void textsAndMoments();
  void errors();
  void connectionOpenedAgain();  // last: the connection opened again skips the session's set-up
};

namespace {

const QStringList kColumns{"n", "x", "t", "d"};

QVariant nullOf(QMetaType::Type type) { return QVariant(QMetaType(type)); }

// The table's rows in insertion order, one text each; NULL shows as "-".
QStringList stored() {
  return firstColumn(
      "select concat_ws('|', coalesce(n, '-'), coalesce(x, '-'), coalesce(concat('[', t, ']'), '-'), "
      "coalesce(d, '-')) from lote order by id");
}

}  // namespace

void TestBatchInsert::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(run("create table lote (id int auto_increment primary key, n int null, x double null, t varchar(3) null, "
              "d date null)"));
}

void TestBatchInsert::rowsReadBackAsGiven() {
  BatchInsert batch(programDatabase(), "lote", kColumns, 2);
  const QDate day(2024, 2, 29);
  // each call reuses the two-row statement of the one before, placeholder by placeholder
  const QList<QList<QVariantList>> calls{
      {{1, 1.5, "a", day}, {nullOf(QMetaType::Int), QVariant(), QVariant(), nullOf(QMetaType::QDate)}},
      {{nullOf(QMetaType::Int), nullOf(QMetaType::Double), "", QVariant()}, {1, 1.5, "a", day}},
      {{1, 1.5, QString(), day}, {2.0, 2, "a", day.addDays(1)}},
      {{2, 2.0, "a", day.addDays(1)}, {2, 2.0, "a", day.addDays(1)}, {3, 3.25, "b", day}}};
  QString error;
  for (const QList<QVariantList> &rows : calls) QVERIFY2(batch.insert(rows, &error), qPrintable(error));
  QCOMPARE(stored(), (QStringList{"1|1.5|[a]|2024-02-29", "-|-|-|-", "-|-|[]|-", "1|1.5|[a]|2024-02-29",
                                  "1|1.5|-|2024-02-29", "2|2|[a]|2024-03-01", "2|2|[a]|2024-03-01",
                                  "2|2|[a]|2024-03-01", "3|3.25|[b]|2024-02-29"}));
}

void TestBatchInsert::textsAndMoments() {
  QVERIFY(run("create table momentos (id int auto_increment primary key, t varchar(10) null, h time null, "
              "m datetime(3) null)"));
  BatchInsert batch(programDatabase(), "momentos", {"t", "h", "m"}, 3);
  const QDateTime moment(QDate(2025, 12, 31), QTime(23, 59, 58, 125));
  // a column holding numbers and texts goes as text; five rows in chunks of three, then a chunk whose
  // every column is NULL
  QString error;
  QVERIFY2(batch.insert({{"ação", QTime(8, 5, 9), moment},
                         {7, QTime(), QDateTime()},
                         {1.5, QTime(0, 0), moment.addDays(1)},
                         {QStringLiteral("€ 1,00"), QTime(23, 0, 1), moment},
                         {true, QTime(12, 30), QDateTime(QDate(2024, 2, 29), QTime(0, 0))}},
                        &error),
           qPrintable(error));
  QVERIFY2(batch.insert({{QString(), QTime(), QDateTime()}}, &error), qPrintable(error));
  QCOMPARE(firstColumn("select concat_ws('|', coalesce(t, '-'), coalesce(h, '-'), coalesce(m, '-')) from momentos "
                       "order by id"),
           (QStringList{"ação|08:05:09|2025-12-31 23:59:58.125", "7|-|-", "1.5|00:00:00|2026-01-01 23:59:58.125",
                        "€ 1,00|23:00:01|2025-12-31 23:59:58.125", "1|12:30:00|2024-02-29 00:00:00.000", "-|-|-"}));
}

void TestBatchInsert::connectionOpenedAgain() {
  QVERIFY(run("delete from lote"));
  BatchInsert batch(programDatabase(), "lote", kColumns);
  QString error;
  QVERIFY2(batch.insert({{1, 1.0, "a", QDate(2024, 1, 1)}}, &error), qPrintable(error));
  programDatabase().close();
  QVERIFY(!batch.insert({{2, 2.0, "b", QDate(2024, 1, 2)}}, &error));
  QCOMPARE(error, QStringLiteral("A conexão com o banco de dados não está aberta."));
  QVERIFY(programDatabase().open());
  QVERIFY2(batch.insert({{3, 3.0, "c", QDate(2024, 1, 3)}}, &error), qPrintable(error));
  QCOMPARE(stored(), (QStringList{"1|1|[a]|2024-01-01", "3|3|[c]|2024-01-03"}));
}

void TestBatchInsert::errors() {
  BatchInsert batch(programDatabase(), "lote", kColumns);
  QString error;
  QVERIFY(!batch.insert({{1, 1.0, "a"}}, &error));
  QCOMPARE(error, QStringLiteral("Linha com 3 valores para 4 colunas."));
  QVERIFY(!batch.insert({{1, 1.0, "longo", QDate(2024, 1, 1)}}, &error));
  QVERIFY2(error.contains("Data too long"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBatchInsert)
#include "tst_batchinsert.moc"
