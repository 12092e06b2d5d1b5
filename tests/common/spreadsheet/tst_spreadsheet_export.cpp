// Filling the installation's template: the copy keeps the template's styles and everything else,
// holds the written values at the right cells, and failures say what went wrong.

#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using Spreadsheet::TemplateExport;
using Spreadsheet::Workbook;

namespace {

// The header row is bold white on red (style 3); B2 shows amounts (style 4), so does column D;
// C2 holds a formula listed in the calculation chain.
const QByteArray templateSheet = Fixtures::worksheet(
    R"(<row r="1" spans="1:3" s="3" customFormat="1"><c r="A1" s="3" t="s"><v>0</v></c><c r="B1" s="3" t="s"><v>1</v></c><c r="C1" s="3" t="s"><v>2</v></c></row>)"
    R"(<row r="2"><c r="B2" s="4"><v>0</v></c><c r="C2"><f>B2*2</f><v>0</v></c><c r="E2" s="1"/></row>)",
    R"(<dimension ref="A1:C2"/><cols><col min="4" max="4" width="14" style="4" customWidth="1"/></cols>)",
    R"(<mergeCells count="1"><mergeCell ref="E1:F1"/></mergeCells><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)");

// The second sheet, stored as sheet1.xml. The export must leave it byte for byte as it was.
const QByteArray otherSheet = Fixtures::worksheet(R"(<row r="1"><c r="A1"><v>99</v></c></row>)");

// Cell reference → s= attribute ("" when absent) of a sheet part.
QHash<QString, QString> stylesOfCells(const QByteArray &xml) {
  QHash<QString, QString> result;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    reader.readNext();
    // A later c element with the same reference overwrites an earlier one. A cell with no s
    // attribute maps to an empty string.
    if (reader.isStartElement() && reader.name() == u"c")
      result.insert(reader.attributes().value(QLatin1String("r")).toString(),
                    reader.attributes().value(QLatin1String("s")).toString());
  }
  return result;
}

}  // namespace

class TestSpreadsheetExport : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  QString m_programFolder;
  QString m_exportFolder;
  // The paths handed to the opener set in initTestCase; init clears it before each test.
  QStringList m_opened;

  QString templatePath() const { return QDir(m_programFolder).filePath(QStringLiteral("base.xlsx")); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_programFolder = m_dir.filePath(QStringLiteral("programa"));
    // The template's first sheet is stored as sheet2.xml, so the exporter must find it through the
    // workbook and not by its part name. The calculation chain, its relationship and its
    // content-type override are added so the test can check that all three are dropped.
    QVERIFY(QDir().mkpath(m_programFolder));
    // the workbook's first sheet is stored as sheet2.xml
    QVERIFY(Fixtures::writeXlsx(
        templatePath(),
        {{QStringLiteral("Planilha1"), 1, QStringLiteral("worksheets/sheet2.xml"), templateSheet},
         {QStringLiteral("Outra"), 2, QStringLiteral("worksheets/sheet1.xml"), otherSheet}},
        {QStringLiteral("Data"), QStringLiteral("Nome"), QStringLiteral("Valor")}, Fixtures::standardStyles(),
        {{QStringLiteral("xl/calcChain.xml"),
          "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"C2\" "
          "i=\"1\"/></calcChain>"}},
        "<Relationship Id=\"rIdChain\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" "
        "Target=\"calcChain.xml\"/>",
        R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)"));
    // Replaces opening the saved copy with recording its path and reporting success, so
    // saveAndOpen opens nothing on screen. It is set once here and used by every test below.
    TemplateExport::setOpener([this](const QString &path) {
      m_opened.append(path);
      return true;
    });
  }

  void init() {
    // Each test gets its own export folder, named after the test function and not created here.
    // The one-file check and the final check in failures therefore see only that test's files.
    m_exportFolder = m_dir.filePath(QStringLiteral("exportadas/%1").arg(QTest::currentTestFunction()));
    m_opened.clear();
  }

  void fillsTemplateKeepingItsStyles() {
    // The template is opened by name from the program folder. Rows and columns are 1-based, so (1,
    // 1) is A1.
    TemplateExport sheet(QStringLiteral("base.xlsx"), m_programFolder);
    sheet.setText(1, 1, QStringLiteral("Data Pagto"));           // header cell replaced
    sheet.setText(1, 4, QStringLiteral("Extra"));                // new cell in the header row
    sheet.setText(2, 1, QStringLiteral("Fulano & Cia <Ltda>"));  // new cell before B2
    sheet.setNumber(2, 2, 1234.5);                               // amount cell replaced
    sheet.setNumber(2, 3, 2469);                                 // formula replaced
    sheet.setNumber(2, 4, 10);                                   // new cell in column D
    sheet.setText(4, 1, QStringLiteral("linha nova"));
    // Row 3 is written after row 4, so the writer must insert it between the template's row 2 and
    // the new row 4.
    sheet.setNumber(3, 3, 7);  // new row between rows

    const Spreadsheet::SavedCopy copy = sheet.saveAndOpen(m_exportFolder);
    QVERIFY(copy.opened);
    QCOMPARE(m_opened, QStringList{copy.path});
    QCOMPARE(QFileInfo(copy.path).absolutePath(), QFileInfo(m_exportFolder).absoluteFilePath());
    // The copy is named after the template, with the date and time to the second:
    // base_YYYY-MM-DD_HHMMSS.xlsx.
    QVERIFY2(QRegularExpression(QStringLiteral("^base_\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.xlsx$"))
                 .match(QFileInfo(copy.path).fileName())
                 .hasMatch(),
             qPrintable(copy.path));
    // Hidden files are listed too, so a temporary file left beside the copy would break the
    // single-entry match.
    QCOMPARE(QDir(m_exportFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(copy.path).fileName()});
    QVERIFY(copy.message().contains(QDir::toNativeSeparators(copy.path)));

    // styles untouched; every cell keeps or takes the right style
    QCOMPARE(Fixtures::zipEntry(copy.path, QStringLiteral("xl/styles.xml")), Fixtures::standardStyles());
    const QByteArray written = Fixtures::zipEntry(copy.path, QStringLiteral("xl/worksheets/sheet2.xml"));
    const QHash<QString, QString> styles = stylesOfCells(written);
    // A1 and B1 keep their own style 3, and B2 keeps style 4. The new D1 takes style 3 from its
    // row's s attribute, and the new D2 takes style 4 from column D's col entry. The new A2 gets
    // no style, since neither its row nor its column has one.
    QCOMPARE(styles.value(QStringLiteral("A1")), QStringLiteral("3"));
    QCOMPARE(styles.value(QStringLiteral("B1")), QStringLiteral("3"));
    QCOMPARE(styles.value(QStringLiteral("D1")), QStringLiteral("3"));
    QCOMPARE(styles.value(QStringLiteral("B2")), QStringLiteral("4"));
    QCOMPARE(styles.value(QStringLiteral("D2")), QStringLiteral("4"));
    QCOMPARE(styles.value(QStringLiteral("A2")), QString());
    QVERIFY(written.contains(R"(<mergeCell ref="E1:F1"/>)"));
    QVERIFY(written.contains(R"(<pageMargins left="0.7")"));
    // The dimension grows from the template's A1:C2 to reach the new cells in column D and row 4.
    QVERIFY(written.contains(R"(<dimension ref="A1:D4"/>)"));
    QCOMPARE(Fixtures::zipEntry(copy.path, QStringLiteral("xl/worksheets/sheet1.xml")), otherSheet);
    // The shared texts stay byte for byte as in the template, even though new texts were written
    // and read back below.
    QCOMPARE(Fixtures::zipEntry(copy.path, QStringLiteral("xl/sharedStrings.xml")),
             Fixtures::zipEntry(templatePath(), QStringLiteral("xl/sharedStrings.xml")));

    // the overwritten formula leaves no stale calculation chain behind
    QVERIFY(Fixtures::zipEntry(copy.path, QStringLiteral("xl/calcChain.xml")).isNull());
    // Overwriting C2's formula removes the chain part, its relationship and its content-type
    // override together, so no reference to the removed part is left.
    QVERIFY(!Fixtures::zipEntry(copy.path, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    QVERIFY(!Fixtures::zipEntry(copy.path, QStringLiteral("[Content_Types].xml")).contains("calcChain"));

    const Workbook book(copy.path);
    QCOMPARE(book.text(1, 1), QStringLiteral("Data Pagto"));
    QCOMPARE(book.text(1, 2), QStringLiteral("Nome"));
    QCOMPARE(book.text(1, 3), QStringLiteral("Valor"));
    QCOMPARE(book.text(1, 4), QStringLiteral("Extra"));
    QCOMPARE(book.text(2, 1), QStringLiteral("Fulano & Cia <Ltda>"));
    QCOMPARE(book.number(2, 2), 1234.5);
    QCOMPARE(book.number(2, 3), 2469.0);
    QCOMPARE(book.number(2, 4), 10.0);
    QCOMPARE(book.number(3, 3), 7.0);
    QCOMPARE(book.text(4, 1), QStringLiteral("linha nova"));
    // Four rows: the template's two, plus the new rows 3 and 4.
    QCOMPARE(book.rowCount(), 4);

    // a second export in the same second does not overwrite the first
    const QString again = sheet.save(m_exportFolder);
    // Saving again within the same second must give a different name, and both files must remain.
    QVERIFY(again != copy.path);
    QVERIFY(QFileInfo::exists(copy.path) && QFileInfo::exists(again));
  }

  void writesDatesAndQueryValues() {
    TemplateExport sheet(QStringLiteral("base.xlsx"), m_programFolder);
    // A2 has no style, so it takes the added date style, index 6 below. E2 already has style 1 and
    // keeps it.
    sheet.setDate(2, 1, QDate(2024, 3, 15));   // general cell: gets a date style
    sheet.setDate(2, 5, QDate(2024, 12, 31));  // cell already shown as a date
    sheet.setValue(3, 1, QVariant(QDate(2025, 1, 2)));
    sheet.setValue(3, 2, QVariant(12.5));
    sheet.setValue(3, 3, QVariant(QStringLiteral("texto")));
    // Neither a null QVariant nor an invalid QDate writes a cell, so both cells stay empty.
    sheet.setValue(3, 4, QVariant());  // null: nothing written
    sheet.setDate(3, 5, QDate());      // blank date: nothing written
    sheet.setAmount(4, 2, Money::fromStored(2.675));  // whole centavos, as shown: 2,68
    // A Money inside a QVariant is written as an amount: -123456 centavos becomes -1234.56.
    sheet.setValue(4, 3, QVariant::fromValue(Money::fromCentavos(-123456)));
    const QString path = sheet.save(m_exportFolder);

    const Workbook book(path);
    QCOMPARE(book.text(2, 1), QStringLiteral("15/03/2024"));
    QCOMPARE(book.number(2, 1), 45366.0);
    QCOMPARE(book.text(2, 5), QStringLiteral("31/12/2024"));
    QCOMPARE(book.text(3, 1), QStringLiteral("02/01/2025"));
    QCOMPARE(book.number(3, 2), 12.5);
    QCOMPARE(book.text(3, 3), QStringLiteral("texto"));
    QVERIFY(book.isEmpty(3, 4));
    QVERIFY(book.isEmpty(3, 5));
    // written as the amount reads, not as 2.6800000000000002
    const QByteArray written = Fixtures::zipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY2(written.contains("<v>2.68</v>") && written.contains("<v>-1234.56</v>"), written.constData());
    // The exact comparison holds because the text 2.68 parses to the same double as the literal
    // 2.68.
    QVERIFY(book.number(4, 2) == 2.68);
    QVERIFY(book.number(4, 3) == -1234.56);

    // one date style added after the template's own, which stay as they were
    const QByteArray original = Fixtures::standardStyles();
    const QByteArray styles = Fixtures::zipEntry(path, QStringLiteral("xl/styles.xml"));
    // from lands just past the template's opening cellXfs tag, so originalXfs holds the entries
    // under count 6. The copy must keep them unchanged under count 7 and then add one xf with
    // number format 164, whose index 6 is the one A2 and A3 use.
    const qsizetype from = original.indexOf("<cellXfs count=\"6\">") + qsizetype(strlen("<cellXfs count=\"6\">"));
    const QByteArray originalXfs = original.mid(from, original.indexOf("</cellXfs>") - from);
    QVERIFY(styles.contains("<cellXfs count=\"7\">" + originalXfs + "<xf numFmtId=\"164\""));
    const qsizetype sheetStart = original.indexOf("<styleSheet");
    // The template's styles from styleSheet up to cellXfs must appear unchanged in the copy.
    QVERIFY(styles.contains(original.mid(sheetStart, original.indexOf("<cellXfs") - sheetStart)));
    const QHash<QString, QString> cellStyles =
        stylesOfCells(Fixtures::zipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml")));
    // Both dates share the one added style, index 6; they do not get one style each.
    QCOMPARE(cellStyles.value(QStringLiteral("A2")), QStringLiteral("6"));
    QCOMPARE(cellStyles.value(QStringLiteral("A3")), QStringLiteral("6"));
    QCOMPARE(cellStyles.value(QStringLiteral("E2")), QStringLiteral("1"));
  }

  // The third message keeps its %1, which the test fills in once it knows the blocked folder's
  // path.
  void failures_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("exportFolderIsAFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template") << "adesao.xlsx" << false
                                      << QStringLiteral(
                                             "O modelo de planilha adesao.xlsx não foi encontrado na pasta %1.")
                                             .arg(QDir::toNativeSeparators(m_programFolder));
    QTest::newRow("damaged template")
        << "danificado.xlsx" << false
        << QStringLiteral("O modelo de planilha danificado.xlsx está danificado ou não é uma planilha .xlsx válida.");
    QTest::newRow("export folder cannot be made")
        << "base.xlsx" << true << QStringLiteral("Não foi possível criar a pasta %1 para gravar a planilha.");
  }

  void failures() {
    QFETCH(QString, templateName);
    QFETCH(bool, exportFolderIsAFile);
    QFETCH(QString, message);
    // Written for every row: an archive signature followed by plain text, so the file starts like
    // a zip but cannot be read as one.
    QFile damaged(QDir(m_programFolder).filePath(QStringLiteral("danificado.xlsx")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK\x03\x04 isto não é um modelo");
    damaged.close();
    QString exportFolder = m_exportFolder;
    // A plain file named arquivo stands where a folder is needed, so the folder planilhas inside
    // it cannot be made.
    if (exportFolderIsAFile) {
      QFile blocker(m_dir.filePath(QStringLiteral("arquivo")));
      QVERIFY(blocker.open(QIODevice::WriteOnly));
      exportFolder = blocker.fileName() + QStringLiteral("/planilhas");
      message = message.arg(QDir::toNativeSeparators(exportFolder));
    }
    try {
      TemplateExport sheet(templateName, m_programFolder);
      sheet.setText(1, 1, QStringLiteral("x"));
      // Each failure must come as a Spreadsheet::Error thrown from the constructor or from
      // saveAndOpen. Reaching QFAIL means none was thrown.
      sheet.saveAndOpen(exportFolder);
      QFAIL("no error raised");
    } catch (const Spreadsheet::Error &error) {
      QCOMPARE(error.message(), message);
    }
    // After a failure the opener was never called, and this test's export folder is either absent
    // or empty, so no partial copy is left.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!QFileInfo::exists(m_exportFolder) || QDir(m_exportFolder).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestSpreadsheetExport)
#include "tst_spreadsheet_export.moc"
