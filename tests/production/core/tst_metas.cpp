// The sales goals' logic called directly: the names of the lines, the reference and the numbers the
// audit history shows, and adding and deleting goals with their audit rows, whole or not at all.
#include <QtTest>
#include <QSqlQuery>

#include "app/programlocale.h"
#include "data/session.h"
#include "production/core/metas.h"
#include "tests/support/testdatabase.h"

// Each data-driven test below has a matching _data slot that fills its rows. Every row's columns
// are read back with QFETCH, so a column's name and type must match between the two slots.
class TestMetas : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void description_data();
  void description();
  void everyListedLineHasItsName();
  void plainNumber_data();
  void plainNumber();
  void referenceIsValid_data();
  void referenceIsValid();

  void deletingAGoalRemovesEveryRowOfItsMonthAndLine();
  void aWriteTheServerRefusesLeavesNoAuditRow_data();
  void aWriteTheServerRefusesLeavesNoAuditRow();
};

namespace {

// Each audit row is joined into one text and the list is sorted, so the result does not depend on
// insertion order. concat_ws skips NULL values, so the trailing '|' in the expected rows shows
// that obs is stored as an empty text.
QStringList auditRows() {
  QStringList rows = firstColumn(
      QStringLiteral("select concat_ws('|', operacao, rotina, historico, favorecido, valor, obs) from rastro"));
  rows.sort();
  return rows;
}

// The ORDER BY makes the list stable, so two goals with the same reference and line still compare
// in a fixed order by quantity.
QStringList goals() {
  return firstColumn(QStringLiteral("select concat_ws('|', referencia, opcao, qtd) from metas order by referencia, "
                                    "opcao, qtd"));
}

}  // namespace

void TestMetas::initTestCase() {
  // The program locale is set before any formatting, which is why plainNumber below is expected to
  // write 2.5 as "2,5".
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // The deletion test later checks that the audit row's operador is this logged-in user.
  Session::instance().login(QStringLiteral("MARIA"));
}

void TestMetas::init() {
  // A refusal left over from the refusal test is lifted before the tables are emptied, so every
  // test starts with no goals and no audit rows.
  QVERIFY(TestDatabase::allow());
  QVERIFY(run(QStringLiteral("delete from metas")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
}

void TestMetas::description_data() {
  QTest::addColumn<QString>("opcao");
  QTest::addColumn<QString>("descricao");
  QTest::newRow("01") << "01" << "PME";
  QTest::newRow("02") << "02" << "INDIVIDUAL";
  QTest::newRow("03") << "03" << "AUTO";
  QTest::newRow("04") << "04" << "RE";
  QTest::newRow("05") << "05" << "ADESÃO";
  // The description keeps the accent, while productItems lists this line as "06-CONSORCIO" without
  // it.
  QTest::newRow("06 with its accent") << "06" << "CONSÓRCIO";
  QTest::newRow("07") << "07" << "VIDAS";
  QTest::newRow("08") << "08" << "CARTÃO CREDITO";
  // Only exact two-digit codes from 01 to 08 have a name: "09", "3" and "" all give an empty
  // description.
  QTest::newRow("unknown") << "09" << "";
  QTest::newRow("one digit") << "3" << "";
  QTest::newRow("empty") << "" << "";
}

void TestMetas::description() {
  QFETCH(QString, opcao);
  QFETCH(QString, descricao);
  QCOMPARE(Metas::description(opcao), descricao);
}

void TestMetas::everyListedLineHasItsName() {
  const QStringList items = Metas::productItems();
  QCOMPARE(items, (QStringList{"01-PME", "02-INDIVIDUAL", "03-AUTO", "04-RE", "05-ADESÃO", "06-CONSORCIO", "07-VIDAS",
                               "08-CARTÃO CREDITO"}));
  // left(2) takes the code in front of the dash, so each listed item, accented or not, must map
  // back to a non-empty description.
  for (const QString &item : items) QVERIFY2(!Metas::description(item.left(2)).isEmpty(), qPrintable(item));
}

void TestMetas::plainNumber_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 10.0 << "10";
  QTest::newRow("zero") << 0.0 << "0";
  QTest::newRow("fraction") << 2.5 << "2,5";
  // No group separator is written, even in the pt_BR locale: 1500 becomes "1500" and not "1.500".
  QTest::newRow("thousands without a point") << 1500.0 << "1500";
  QTest::newRow("a million stays whole") << 1000000.0 << "1000000";
}

void TestMetas::plainNumber() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(Metas::plainNumber(value), text);
}

void TestMetas::referenceIsValid_data() {
  QTest::addColumn<QString>("referencia");
  QTest::addColumn<bool>("valid");
  // A reference is the month and the four-digit year with nothing between them. Six digits are
  // required, and months 00 and 13 are rejected.
  QTest::newRow("march 2024") << "032024" << true;
  QTest::newRow("december") << "122025" << true;
  QTest::newRow("month 13") << "132024" << false;
  QTest::newRow("month 00") << "002024" << false;
  QTest::newRow("year cut short") << "0320" << false;
  QTest::newRow("with the slash") << "03/2024" << false;
  QTest::newRow("a blank inside") << "03 024" << false;
}

void TestMetas::referenceIsValid() {
  QFETCH(QString, referencia);
  QFETCH(bool, valid);
  QCOMPARE(Metas::referenceIsValid(referencia), valid);
}

void TestMetas::deletingAGoalRemovesEveryRowOfItsMonthAndLine() {
  QString error;
  // The last argument is the audit text and is stored as given, as the "I" rows at the end show.
  QVERIFY2(Metas::add("032024", "03", 10, "032024 - 03-AUTO - 10", &error), qPrintable(error));
  // no check for an existing goal: the pair is stored twice
  QVERIFY2(Metas::add("032024", "03", 12, "032024 - 03-AUTO - 12", &error), qPrintable(error));
  QVERIFY2(Metas::add("032024", "01", 4, "032024 - 01-PME - 4", &error), qPrintable(error));
  QVERIFY2(Metas::add("042024", "03", 7, "042024 - 03-AUTO - 7", &error), qPrintable(error));
  QCOMPARE(goals(), (QStringList{"032024|01|4", "032024|03|10", "032024|03|12", "042024|03|7"}));

  // Removing with quantity 12 also drops the goal of quantity 10, so the quantity does not narrow
  // the delete to one row of the reference and line.
  QVERIFY2(Metas::remove("032024", "03", 12, &error), qPrintable(error));
  QCOMPARE(goals(), (QStringList{"032024|01|4", "042024|03|7"}));
  // The "E" row is built by remove itself: it uses the line's description ("AUTO"), not its
  // "03-AUTO" label. Only one deletion row is written for the two goals removed.
  QCOMPARE(auditRows(), (QStringList{"E|METAS|032024 - AUTO - 12|0|0|", "I|METAS|032024 - 01-PME - 4|0|0|",
                                     "I|METAS|032024 - 03-AUTO - 10|0|0|", "I|METAS|032024 - 03-AUTO - 12|0|0|",
                                     "I|METAS|042024 - 03-AUTO - 7|0|0|"}));
  // The deletion's audit row carries the session user logged in at initTestCase.
  QCOMPARE(scalar("select operador from rastro where operacao = 'E'").toString(), QStringLiteral("MARIA"));
}

void TestMetas::aWriteTheServerRefusesLeavesNoAuditRow_data() {
  QTest::addColumn<bool>("deleting");
  QTest::newRow("insert") << false;
  QTest::newRow("delete") << true;
}

void TestMetas::aWriteTheServerRefusesLeavesNoAuditRow() {
  QFETCH(bool, deleting);
  QString error;
  QVERIFY2(Metas::add("052024", "02", 3, "052024 - 02-INDIVIDUAL - 3", &error), qPrintable(error));
  // The audit row of the setup insert is cleared, so any row found later could only come from the
  // refused write.
  QVERIFY(run(QStringLiteral("delete from rastro")));
  // The third argument is a condition, as the other test's "NEW.proposta = ..." shows. "1" holds
  // for every row, so every insert or delete on metas is refused with the text "recusado".
  QVERIFY(TestDatabase::refuse(deleting ? "delete" : "insert", "metas", "1", "recusado"));
  const bool ok = deleting ? Metas::remove("052024", "02", 3, &error)
                           : Metas::add("062024", "02", 5, "062024 - 02-INDIVIDUAL - 5", &error);
  QVERIFY(!ok);
  // The server's refusal text is passed through into the error that add or remove returns.
  QVERIFY2(error.contains("recusado"), qPrintable(error));
  QVERIFY(TestDatabase::allow());
  // The goal stays unchanged and no audit row exists, so the goal write and its audit row succeed
  // or fail together.
  QCOMPARE(goals(), QStringList{"052024|02|3"});
  QCOMPARE(auditRows(), QStringList());
}

QTEST_GUILESS_MAIN(TestMetas)
#include "tst_metas.moc"
