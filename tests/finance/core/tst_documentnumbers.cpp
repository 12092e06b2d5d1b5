// The number given to the remainder of a partly paid document.
#include <QtTest>

#include "finance/core/documentnumbers.h"

// Data-driven test of DocumentNumbers::remainderOf: each row pairs a document number with the
// number its remainder is expected to get.
class TestDocumentNumbers : public QObject {
  Q_OBJECT
 private slots:
  void remainderOf_data();
  void remainderOf();
};

void TestDocumentNumbers::remainderOf_data() {
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("remainder");
  // The expected rule is that a last slash part made only of digits is counted up and padded to at
  // least two digits, so 09 gives 10 and 99 gives 100. Any other tail, whether empty, signed or
  // not numeric, keeps the whole number and appends /01.
  QTest::newRow("first remainder") << "12345" << "12345/01";
  QTest::newRow("second remainder") << "12345/01" << "12345/02";
  QTest::newRow("ninth to tenth") << "12345/09" << "12345/10";
  QTest::newRow("past two digits") << "12345/99" << "12345/100";
  QTest::newRow("several slashes keep what is before the last") << "A/B/07" << "A/B/08";
  QTest::newRow("last part is no sequence") << "NF/AB" << "NF/AB/01";
  QTest::newRow("trailing slash") << "123/" << "123//01";
  QTest::newRow("signed tail is no sequence") << "123/-1" << "123/-1/01";
  // Blanks around the number are expected to be dropped before the tail is read.
  QTest::newRow("blanks around") << " 777/03 " << "777/04";
}

void TestDocumentNumbers::remainderOf() {
  QFETCH(QString, document);
  QFETCH(QString, remainder);
  QCOMPARE(DocumentNumbers::remainderOf(document), remainder);
}

QTEST_APPLESS_MAIN(TestDocumentNumbers)
#include "tst_documentnumbers.moc"
