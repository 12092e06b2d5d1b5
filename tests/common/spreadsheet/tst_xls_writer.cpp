// The program's legacy workbook writer, read back by the program's own reader: every cell comes back
// as written, for workbooks small and just past each of the format's limits (a shared-text table
// longer than one record, a stream longer than one allocation sector reaches, more allocation
// sectors than the header lists).

#include "common/report/table.h"
#include "common/spreadsheet/workbook.h"
#include "common/spreadsheet/xlswriter.h"

#include <QTemporaryDir>
#include <QTest>

using Report::Cell;
using Report::Table;

namespace {

constexpr qsizetype sector = 512;
// One allocation sector lists 128 sectors; the header lists 109 allocation sectors.
constexpr qsizetype oneFatSectorReach = 128 * sector;
constexpr qsizetype headerFatReach = 109 * 128 * sector;

Cell amountCell(qint64 centavos) {
  Cell cell;
  cell.kind = Cell::Kind::Amount;
  cell.amount = Money::fromCentavos(centavos);
  return cell;
}

Cell dateCell(const QDate &date) {
  Cell cell;
  cell.kind = Cell::Kind::Date;
  cell.date = date;
  return cell;
}

Cell numberCell(qint64 scaled, int decimals) {
  Cell cell;
  cell.kind = decimals ? Cell::Kind::Number : Cell::Kind::Integer;
  cell.scaled = scaled;
  cell.decimals = decimals;
  return cell;
}

// A statement-like table: a proposal, a holder's name, a due date, a count and an amount per row.
Table statementTable(int rows, const QString &namePadding = {}) {
  Table table;
  table.titles = {QStringLiteral("Proposta"), QStringLiteral("Beneficiário"), QStringLiteral("Vencimento"),
                  QStringLiteral("Vidas"), QStringLiteral("Percentual"), QStringLiteral("Valor")};
  for (int r = 0; r < rows; ++r) {
    table.rows.append({Cell::ofText(QStringLiteral("P%1").arg(r, 6, 10, QLatin1Char('0'))),
                       Cell::ofText(QStringLiteral("João Conceição %1%2").arg(r).arg(namePadding)),
                       dateCell(QDate(2025, 1, 1).addDays(r % 700)), numberCell(r % 9 + 1, 0),
                       numberCell(250 + r % 7, 1), amountCell(100000 + qint64(r) * 37 + 1)});
  }
  return table;
}

}  // namespace

class TestXlsWriter : public QObject {
  Q_OBJECT

 private slots:
  void readsBackWhatWasWritten_data();
  void readsBackWhatWasWritten();
  void sharedTextsSplitInsideAText_data();
  void sharedTextsSplitInsideAText();
  void refusesWhatTheFormatCannotHold();
};

void TestXlsWriter::readsBackWhatWasWritten_data() {
  QTest::addColumn<Table>("table");
  QTest::addColumn<qsizetype>("atLeastBytes");  // how large the file must be for the case to test its limit
  QTest::addColumn<qsizetype>("atMostBytes");

  Table mixed;
  mixed.titles = {QStringLiteral("Descrição"), QStringLiteral("Data"), QStringLiteral("Valor")};
  mixed.rows = {{Cell::ofText(QStringLiteral("Ação preço médio")), dateCell(QDate(2026, 2, 28)), amountCell(123456)},
                {Cell::ofText(QStringLiteral("Ωmega €uro")), dateCell(QDate(1999, 12, 31)), amountCell(-5)},
                {Cell(), Cell(), amountCell(1)},
                {Cell::ofText(QString()), dateCell(QDate(2000, 3, 1)), amountCell(99999999999)}};
  QTest::newRow("small, accents, dates, centavos") << mixed << qsizetype(0) << qsizetype(16 * sector);
  // titles left blank before the others, as a statement's columns that a layout does not read
  Table blankTitles = mixed;
  blankTitles.titles = QStringList{QString(), QString(), QStringLiteral("Valor")};
  QTest::newRow("blank texts first") << blankTitles << qsizetype(0) << qsizetype(16 * sector);
  // about 40 bytes of shared text per row: a few hundred rows pass one record's 8,224 bytes
  QTest::newRow("shared texts past one record") << statementTable(400) << qsizetype(8224) << oneFatSectorReach;
  QTest::newRow("stream past one allocation sector") << statementTable(1400) << oneFatSectorReach + sector
                                                     << 4 * oneFatSectorReach;
  // rows of long names, so that the stream needs more allocation sectors than the header lists
  QTest::newRow("allocation past the header's list")
      << statementTable(30000, QString(220, QLatin1Char('x'))) << headerFatReach + sector << 2 * headerFatReach;
}

void TestXlsWriter::readsBackWhatWasWritten() {
  QFETCH(Table, table);
  QFETCH(qsizetype, atLeastBytes);
  QFETCH(qsizetype, atMostBytes);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("extrato.xls"));
  QString error;
  QVERIFY2(Report::writeXls(table, path, &error, QStringLiteral("Extrato março")), qPrintable(error));
  const qsizetype size = QFileInfo(path).size();
  QVERIFY2(size >= atLeastBytes && size <= atMostBytes, qPrintable(QString::number(size)));

  Spreadsheet::Workbook book(path);
  QCOMPARE(book.rowCount(), table.rows.size() + 1);
  for (int c = 0; c < table.titles.size(); ++c) QCOMPARE(book.text(1, c + 1), table.titles.at(c));
  for (int r = 0; r < table.rows.size(); ++r) {
    const QList<Cell> &row = table.rows.at(r);
    for (int c = 0; c < row.size(); ++c) {
      const Cell &cell = row.at(c);
      const int bookRow = r + 2, bookColumn = c + 1;
      switch (cell.kind) {
        case Cell::Kind::Empty:
          QVERIFY(book.isEmpty(bookRow, bookColumn));
          break;
        case Cell::Kind::Text:
          QCOMPARE(book.text(bookRow, bookColumn), cell.text);
          break;
        case Cell::Kind::Amount:
          QCOMPARE(book.amount(bookRow, bookColumn), cell.amount);
          break;
        case Cell::Kind::Integer:
          QCOMPARE(book.integer(bookRow, bookColumn), cell.scaled);
          break;
        case Cell::Kind::Number:
          QCOMPARE(qRound64(book.number(bookRow, bookColumn) * 10), cell.scaled);
          break;
        case Cell::Kind::Date:
          QCOMPARE(book.text(bookRow, bookColumn), cell.date.toString(QStringLiteral("dd/MM/yyyy")));
          break;
      }
    }
  }
}

void TestXlsWriter::sharedTextsSplitInsideAText_data() {
  QTest::addColumn<QStringList>("texts");
  // one text longer than a record on its own, one-byte and two-byte characters, and texts that end
  // one byte short of a record's end so that the next one starts a CONTINUE record
  QTest::newRow("one-byte text over a record") << QStringList{QString(9000, QChar(u'é'))};
  QTest::newRow("two-byte text over a record") << QStringList{QString(5000, QChar(u'€'))};
  QTest::newRow("header on the boundary") << QStringList{QString(8212, QLatin1Char('a')), QStringLiteral("depois")};
  QTest::newRow("wide character on the boundary")
      << QStringList{QString(8207, QLatin1Char('a')), QStringLiteral("€") + QString(10, QChar(u'€'))};
}

void TestXlsWriter::sharedTextsSplitInsideAText() {
  QFETCH(QStringList, texts);
  QList<Spreadsheet::XlsCell> cells;
  for (int r = 0; r < texts.size(); ++r) cells.append(Spreadsheet::XlsCell::ofText(r, 0, texts.at(r)));
  QString error;
  const QByteArray bytes = Spreadsheet::xlsWorkbook(QStringLiteral("Textos"), cells, &error);
  QVERIFY2(!bytes.isEmpty(), qPrintable(error));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("textos.xls"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  file.close();
  Spreadsheet::Workbook book(path);
  for (int r = 0; r < texts.size(); ++r) QCOMPARE(book.text(r + 1, 1), texts.at(r));
}

void TestXlsWriter::refusesWhatTheFormatCannotHold() {
  using Spreadsheet::XlsCell;
  const QList<QList<XlsCell>> cases{{XlsCell::ofNumber(65536, 0, 1)},
                                    {XlsCell::ofNumber(0, 256, 1)},
                                    {XlsCell::ofText(0, 0, QString(32768, QLatin1Char('a')))}};
  for (const QList<XlsCell> &cells : cases) {
    QString error;
    QVERIFY(Spreadsheet::xlsWorkbook(QStringLiteral("X"), cells, &error).isEmpty());
    QVERIFY(error.startsWith(QStringLiteral("Não foi possível montar a planilha")));
  }
}

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xls_writer.moc"
