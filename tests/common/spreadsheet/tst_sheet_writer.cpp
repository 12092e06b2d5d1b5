// A statement written by the program and read back by the imports' reader: texts (with the characters a
// file format treats specially), amounts in centavos, dates, gaps between rows and columns.
#include <QtTest>
#include <QTemporaryDir>

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetwriter.h"
#include "common/spreadsheet/workbook.h"

using Spreadsheet::WrittenCell;

class TestSheetWriter : public QObject {
  Q_OBJECT
 private slots:
  void readBack_data();
  void readBack();
  void otherSuffixRefused();

 private:
  QTemporaryDir dir_;
};

void TestSheetWriter::readBack_data() {
  QTest::addColumn<QString>("suffix");
  // Picks the CSV date order. The xlsx row passes false, but its date reads as 28/02/2026 either
  // way.
  QTest::addColumn<bool>("ymd");
  QTest::newRow("xlsx") << "xlsx" << false;
  QTest::newRow("csv, day first") << "csv" << false;
  QTest::newRow("csv, year first") << "csv" << true;
}

void TestSheetWriter::readBack() {
  QFETCH(QString, suffix);
  QFETCH(bool, ymd);
  // ymd goes into the name as 0 or 1, so the two CSV rows write different files.
  const QString path = dir_.filePath(QStringLiteral("extrato_%1.%2").arg(ymd).arg(suffix));
  // Rows and columns are 1-based, and column 27 is AA. The cells come out of order, (4, 27) before
  // (4, 3), so the writer must place each cell by its coordinates; row 3 stays empty.
  const QList<WrittenCell> cells{
      {1, 1, QStringLiteral("Proposta")},
      {1, 3, QStringLiteral("Valor")},
      {2, 1, QStringLiteral("1000123")},
      {2, 2, QStringLiteral("PADARIA \"BOM PÃO\"; & <FILIAL>")},
      {2, 3, 1234.56},
      {2, 4, QDate(2026, 2, 28)},
      {2, 5, 3},
      {4, 27, QStringLiteral("AA")},  // a row left empty before it, a column beyond Z
      {4, 3, -0.1},
  };
  QString error;
  QVERIFY2(Spreadsheet::writeSheet(path, cells, &error,
                                   ymd ? Spreadsheet::CsvDates::YearMonthDay : Spreadsheet::CsvDates::DayMonthYear),
           qPrintable(error));
  // Workbook reports a failure by throwing Spreadsheet::Error. The catch turns it into a failed
  // test that shows the message.
  try {
    Spreadsheet::Workbook book(path);
    QCOMPARE(book.text(1, 1), QStringLiteral("Proposta"));
    QCOMPARE(book.text(1, 2), QString());
    QCOMPARE(book.text(2, 1), QStringLiteral("1000123"));
    QCOMPARE(book.text(2, 2), QStringLiteral("PADARIA \"BOM PÃO\"; & <FILIAL>"));
    // Amounts read back in whole centavos: 1234.56 as 123456, and -0.1 below as -10.
    QCOMPARE(book.amount(2, 3).centavos(), 123456);
    QCOMPARE(book.integer(2, 5), 3);
    QCOMPARE(book.text(3, 1), QString());
    QCOMPARE(book.text(4, 27), QStringLiteral("AA"));
    QCOMPARE(book.amount(4, 3).centavos(), -10);
    if (suffix == QLatin1String("xlsx"))
      QCOMPARE(book.text(2, 4), QStringLiteral("28/02/2026"));
    else
      QCOMPARE(book.text(2, 4), ymd ? QStringLiteral("2026-02-28") : QStringLiteral("28/02/2026"));
  } catch (const Spreadsheet::Error &e) {
    QFAIL(qPrintable(e.message()));
  }
}

// A .xls path makes writeSheet return false, write no file and name the path in its error.
void TestSheetWriter::otherSuffixRefused() {
  QString error;
  const QString path = dir_.filePath(QStringLiteral("extrato.xls"));
  QVERIFY(!Spreadsheet::writeSheet(path, {{1, 1, QStringLiteral("x")}}, &error));
  QVERIFY(!QFile::exists(path));
  QVERIFY(error.contains(path));
}

QTEST_GUILESS_MAIN(TestSheetWriter)
#include "tst_sheet_writer.moc"
