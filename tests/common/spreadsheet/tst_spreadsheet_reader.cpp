// Reading workbooks cell by cell: the formats, the conversions a spreadsheet user expects, and the
// errors that name the file, the cell and the value.

#include "common/spreadsheet/cellvalue.h"
#include "common/spreadsheet/workbook.h"
#include "fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

using Spreadsheet::Workbook;

namespace {

// row 1 to 5 of the first sheet; the second sheet holds values that must never be read
const QStringList sharedStrings{
    QStringLiteral("Proposta"),  QStringLiteral("0012345"),        QStringLiteral("1.234,56"),
    QStringLiteral(" 1234.56 "), QStringLiteral("Olá, São Paulo"), QStringLiteral("abc"),
    QStringLiteral("   "),       QStringLiteral("ERRADA"),         QStringLiteral("fim")};

// Cells of the first sheet, "Extrato". Each t="s" value is an index into sharedStrings: A1 0 reads
// "Proposta", C1 4 "Olá, São Paulo", A2 1 "0012345", G2 2, H2 3, I2 5 "abc", Q2 6 (blanks only),
// A3 and A5 8 "fim". D2 is absent so that row 2 has a gap. Row 4 is absent entirely. T5 is the
// only cell in column 20, so it alone sets the sheet's column count.
const QByteArray firstSheetRows =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c>)"
    R"(<c r="B1" t="inlineStr"><is><r><t xml:space="preserve">Nome do </t></r><r><rPr><b/></rPr><t>Segurado</t></r></is></c>)"
    R"(<c r="C1" t="s"><v>4</v></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>12345678000190</v></c><c r="C2"><v>1234.5</v></c>)"
    R"(<c r="E2" s="1"><v>45366</v></c><c r="F2" s="2"><v>45366.75</v></c><c r="G2" t="s"><v>2</v></c>)"
    R"(<c r="H2" t="s"><v>3</v></c><c r="I2" t="s"><v>5</v></c><c r="J2"><v>2.5</v></c>)"
    R"(<c r="K2"><f>C2+1</f><v>1235.5</v></c><c r="L2" t="str"><f>"o"&amp;"k"</f><v>ok</v></c>)"
    R"(<c r="M2" t="b"><v>1</v></c><c r="N2" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="O2" s="5"><v>45366.75</v></c>)"
    R"(<c r="P2" t="inlineStr"><is><t>abc</t></is></c><c r="Q2" t="s"><v>6</v></c><c r="R2"><v>-0.5</v></c>)"
    R"(<c r="S2" s="4"><v>1234.5</v></c></row>)"
    R"(<row r="3"><c r="A3" s="3" t="s"><v>8</v></c></row>)"
    R"(<row r="5"><c r="A5" t="s"><v>8</v></c><c r="T5"><v>1</v></c></row>)";

// Cells of the second sheet, "Resumo". A1 is shared string 7 ("ERRADA") and D2 holds a formula. A
// test that reads either value has opened the wrong sheet.
const QByteArray secondSheetRows =
    R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row><row r="2"><c r="D2"><f>2+2</f><v>4</v></c></row>)";

}  // namespace

// Every file these tests generate lives in one temporary folder. leitura.xlsx is written once in
// initTestCase and then reopened, read-only, by the tests that follow. The other fixtures are
// written by the test that needs them.
class TestSpreadsheetReader : public QObject {
  Q_OBJECT

 private:
  // Holds every generated workbook. Fixtures are rewritten under fixed names within it, so a test
  // that writes "extrato.csv" replaces the previous data row's file.
  QTemporaryDir m_dir;
  // Joins a bare file name onto the temporary folder. Error messages are expected to name only the
  // bare part, for example "inteiros.xlsx", not this full path.
  QString path(const QString &name) const { return m_dir.filePath(name); }

 private slots:
  // Runs before every other test and before their _data functions, which is why openErrors_data
  // can read leitura.xlsx. The expected texts throughout use Brazilian conventions: decimal comma,
  // dd/MM/yyyy dates and VERDADEIRO/FALSO.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Each sheet entry gives a name, a number, the part path under xl/ and the worksheet XML,
    // listed in the order they are given. The last argument is the shared string table, so its
    // indexes must match the t="s" values above.
    QVERIFY(Fixtures::writeXlsx(
        path(QStringLiteral("leitura.xlsx")),
        {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"), Fixtures::worksheet(firstSheetRows)},
         {QStringLiteral("Resumo"), 2, QStringLiteral("worksheets/sheet2.xml"), Fixtures::worksheet(secondSheetRows)}},
        sharedStrings));
  }

  // Rows and columns are 1-based: (2, 15) is O2, because A=1 … O=15. Every expectation is the text
  // a user of the program would see, not the raw stored value.
  void cellAsText_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shared string") << 1 << 1 << "Proposta";
    QTest::newRow("inline string, rich runs joined") << 1 << 2 << "Nome do Segurado";
    QTest::newRow("accents") << 1 << 3 << "Olá, São Paulo";
    QTest::newRow("text keeps its leading zeros") << 2 << 1 << "0012345";
    QTest::newRow("whole number, no decimals nor exponent") << 2 << 2 << "12345678000190";
    // C2 stores 1234.5; the text uses a decimal comma and adds no trailing zero.
    QTest::newRow("decimal with the program's comma") << 2 << 3 << "1234,5";
    // D2 is absent between C2 and E2, so it reads as an empty string rather than an error.
    QTest::newRow("empty cell in the middle of a row") << 2 << 4 << "";
    QTest::newRow("custom date format") << 2 << 5 << "15/03/2024";
    // F2 stores 45366.75 but its style shows only the date, so the 0.75 of a day is dropped.
    QTest::newRow("built-in date format, time not shown") << 2 << 6 << "15/03/2024";
    // O2 holds the same serial as F2 under a date-and-time style: 0.75 of a day is 18 hours, so
    // the text ends in 18:00:00.
    QTest::newRow("date and time format") << 2 << 15 << "15/03/2024 18:00:00";
    QTest::newRow("formula result") << 2 << 11 << "1235,5";
    QTest::newRow("formula text result") << 2 << 12 << "ok";
    QTest::newRow("boolean") << 2 << 13 << "VERDADEIRO";
    QTest::newRow("error value") << 2 << 14 << "#DIV/0!";
    QTest::newRow("negative decimal") << 2 << 18 << "-0,5";
    // S2 carries a number style yet still reads as the plain 1234,5, with no grouping or currency
    // added.
    QTest::newRow("number format does not change the text") << 2 << 19 << "1234,5";
    // A3 is both styled (s="3") and a shared string (index 8), and the text comes out as "fim".
    QTest::newRow("styled header cell") << 3 << 1 << "fim";
    // Row 4 is absent from the XML; a missing row reads as empty, as a missing cell does.
    QTest::newRow("empty row") << 4 << 1 << "";
    // Far outside the sheet's extent is still no error, just an empty text.
    QTest::newRow("beyond the data") << 900 << 60 << "";
  }

  // Opens the workbook again for each data row; text() is called on a const object, so reading
  // does not change the workbook.
  void cellAsText() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const Workbook book(path(QStringLiteral("leitura.xlsx")));
    QCOMPARE(book.text(row, column), expected);
  }

  // Text cells are converted when their content is a number: "0012345" gives 12345. A date cell
  // gives its serial, not a formatted value.
  void cellAsNumber_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("expected");
    QTest::newRow("text with leading zeros") << 2 << 1 << 12345.0;
    QTest::newRow("number") << 2 << 3 << 1234.5;
    QTest::newRow("empty cell reads 0") << 2 << 4 << 0.0;
    QTest::newRow("date gives its serial day") << 2 << 5 << 45366.0;
    // G2 is the text "1.234,56"; the point groups thousands and the comma marks decimals.
    QTest::newRow("text 1.234,56") << 2 << 7 << 1234.56;
    // H2 is " 1234.56 ": the blanks are trimmed, and a point followed by two digits is read as a
    // decimal point.
    QTest::newRow("text 1234.56 with blanks around") << 2 << 8 << 1234.56;
    QTest::newRow("formula result") << 2 << 11 << 1235.5;
    // M2 is a boolean stored as 1; TRUE reads as 1.0, and FALSE would read as 0.
    QTest::newRow("boolean") << 2 << 13 << 1.0;
    // Q2 holds only blanks and reads as 0, unlike I2 ("abc"), which is an error.
    QTest::newRow("blank text reads 0") << 2 << 17 << 0.0;
    QTest::newRow("negative") << 2 << 18 << -0.5;
  }

  // QCOMPARE on doubles tolerates tiny relative differences. The openpyxl test uses == where an
  // exact match matters.
  void cellAsNumber() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(double, expected);
    const Workbook book(path(QStringLiteral("leitura.xlsx")));
    QCOMPARE(book.number(row, column), expected);
  }

  // integer() returns a 64-bit value, so B2's 14 digits fit. Text with leading zeros and an empty
  // cell convert as they do in number().
  void cellAsInteger() {
    const Workbook book(path(QStringLiteral("leitura.xlsx")));
    QCOMPARE(book.integer(2, 2), Q_INT64_C(12345678000190));  // a CNPJ as a number
    QCOMPARE(book.integer(2, 1), Q_INT64_C(12345));
    QCOMPARE(book.integer(2, 4), Q_INT64_C(0));
  }

  // An installment, a code or a count: the whole int range, and beyond it an error naming the cell and the
  // value, never the low bits (4294967297 is not 1); an amount: up to the money limit, never stopped at it.
  void numbersThatDoNotFit() {
    // The file name given here is the one the expected error messages quote.
    const QString file = path(QStringLiteral("inteiros.xlsx"));
    // Row 3 cells: A3 and B3 are the int limits and D3 and E3 lie one past them. C3 is 2^32+1,
    // whose low 32 bits equal 1, and F3 is the same value as inline text. G3 is the lowest allowed
    // amount, while H3 and I3 exceed the amount limit. The empty list means no shared strings.
    QVERIFY(Fixtures::writeXlsx(file,
                                {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"),
                                  Fixtures::worksheet(R"(<row r="3"><c r="A3"><v>2147483647</v></c>)"
                                                      R"(<c r="B3"><v>-2147483648</v></c><c r="C3"><v>4294967297</v></c>)"
                                                      R"(<c r="D3"><v>2147483648</v></c><c r="E3"><v>-2147483649</v></c>)"
                                                      R"(<c r="F3" t="inlineStr"><is><t>4294967297</t></is></c>)"
                                                      R"(<c r="G3"><v>-9999999999999.99</v></c><c r="H3"><v>2E13</v></c>)"
                                                      R"(<c r="I3" t="inlineStr"><is><t>1e300</t></is></c></row>)")}},
                                {}));
    const Workbook book(file);
    QCOMPARE(book.intValue(3, 1), 2147483647);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so
    // -2147483648 would not be an int expression.
    QCOMPARE(book.intValue(3, 2), -2147483647 - 1);
    // Each listed column must throw. "shown" is the value as the message must spell it: as a full
    // integer, not truncated to its low bits.
    for (const auto &[column, shown] : QList<std::pair<int, QString>>{
             {3, "4294967297"}, {4, "2147483648"}, {5, "-2147483649"}, {6, "4294967297"}}) {
      try {
        book.intValue(3, column);
        // QFAIL is reached only when intValue returned instead of throwing. It does not throw
        // itself, so the catch below never swallows it.
        QFAIL(qPrintable(QStringLiteral("column %1 read").arg(column)));
      } catch (const Spreadsheet::Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Não foi possível ler a célula %1 da planilha inteiros.xlsx: o valor "
                                                 "\"%2\" não é um número inteiro entre -2147483648 e 2147483647.")
                                      .arg(Spreadsheet::cellName(3, column), shown));
      }
    }
    // -9999999999999.99 is exactly the negative limit the message below names, so it must read,
    // and its centavos must equal -Money::kMaxCentavos.
    QCOMPARE(book.amount(3, 7).centavos(), -Money::kMaxCentavos);
    // H3 was stored as 2E13 but the message must spell it out as 20000000000000. I3's text "1e300"
    // is quoted as written.
    for (const auto &[column, shown] : QList<std::pair<int, QString>>{{8, "20000000000000"}, {9, "1e300"}}) {
      try {
        book.amount(3, column);
        QFAIL(qPrintable(QStringLiteral("column %1 read").arg(column)));
      } catch (const Spreadsheet::Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Não foi possível ler a célula %1 da planilha inteiros.xlsx: o valor "
                                                 "\"%2\" excede o limite de 9.999.999.999.999,99.")
                                      .arg(Spreadsheet::cellName(3, column), shown));
      }
    }
  }

  // asInteger chooses integer() instead of number(). The prefix keeps %1 for the cell name and is
  // filled in for each row.
  void conversionErrors_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Não foi possível ler a célula %1 da planilha leitura.xlsx: ");
    // I2 is a shared string and P2 is inline text; both must fail the same way.
    QTest::newRow("text abc as number") << "I2" << false << prefix.arg("I2") + "o valor \"abc\" não é um número.";
    QTest::newRow("inline abc as number") << "P2" << false << prefix.arg("P2") + "o valor \"abc\" não é um número.";
    // An error value such as #DIV/0! is not converted to 0; it is quoted in the message.
    QTest::newRow("error value as number")
        << "N2" << false << prefix.arg("N2") + "o valor \"#DIV/0!\" não é um número.";
    // J2 stores 2.5; the message quotes it with the program's comma as "2,5" and says it is not an
    // integer.
    QTest::newRow("2,5 as integer") << "J2" << true << prefix.arg("J2") + "o valor \"2,5\" não é um número inteiro.";
    // Text that is no number at all gets the plain "not a number" message even when an integer was
    // asked for.
    QTest::newRow("text as integer") << "C1" << true
                                     << prefix.arg("C1") + "o valor \"Olá, São Paulo\" não é um número.";
  }

  void conversionErrors() {
    QFETCH(QString, cell);
    QFETCH(bool, asInteger);
    QFETCH(QString, message);
    // Reads only one column letter, which is enough here because every cell in the data is A–Z.
    // For example, "J2" gives column 'J' - 'A' + 1 = 10 and row 2.
    const int column = cell.at(0).unicode() - u'A' + 1;
    const int row = cell.mid(1).toInt();
    const Workbook book(path(QStringLiteral("leitura.xlsx")));
    try {
      if (asInteger)
        book.integer(row, column);
      else
        book.number(row, column);
      QFAIL("no error raised");
    } catch (const Spreadsheet::Error &error) {
      QCOMPARE(error.message(), message);
    }
  }

  // A cell stored as a number whose value is no number (a fault of the program that wrote the
  // file) reads as what it holds, and as a number it is an error, never 0.
  void numberCellHoldingText() {
    // B3 has no t attribute, so it is typed as a number, yet its <v> holds "abc".
    const QString file = path(QStringLiteral("numero.xlsx"));
    QVERIFY(Fixtures::writeXlsx(
        file,
        {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"),
          Fixtures::worksheet(R"(<row r="3"><c r="A3"><v>10</v></c><c r="B3"><v>abc</v></c></row>)")}},
        {}));
    const Workbook book(file);
    // A3 in the same row is an ordinary number and must still read, so the bad neighbour does not
    // spoil the row.
    QCOMPARE(book.number(3, 1), 10.0);
    QCOMPARE(book.text(3, 2), QStringLiteral("abc"));
    try {
      book.number(3, 2);
      QFAIL("no error raised");
    } catch (const Spreadsheet::Error &error) {
      QCOMPARE(error.message(), QStringLiteral("Não foi possível ler a célula B3 da planilha numero.xlsx: "
                                               "o valor \"abc\" não é um número."));
    }
  }

  // rowCount is 5 because row 5 is the last row listed. columnCount is 20 because T5 is the
  // rightmost cell, even though row 2 ends at S (19).
  void extentOfTheFirstSheet() {
    const Workbook book(path(QStringLiteral("leitura.xlsx")));
    QCOMPARE(book.rowCount(), 5);
    QCOMPARE(book.columnCount(), 20);
    QVERIFY(book.isEmpty(2, 17));  // blanks only
    QVERIFY(!book.isEmpty(2, 1));
  }

  // The workbook's first sheet is the first one it lists, whatever its part is called; and
  // the formula cells of the other sheet stay on that sheet.
  void firstSheetIsTheWorkbooksFirst() {
    // The workbook lists "Extrato" first with number 3 and part sheet2.xml. "Antiga" has number 1
    // and part sheet1.xml and holds "ERRADA", 99, 9 and 8, values that would show if the reader
    // went by number or part name instead of list order.
    const QString file = path(QStringLiteral("reordenada.xlsx"));
    QVERIFY(Fixtures::writeXlsx(
        file,
        {{QStringLiteral("Extrato"), 3, QStringLiteral("worksheets/sheet2.xml"),
          Fixtures::worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><f>1+1</f><v>2</v></c></row>)"
                              R"(<row r="2"><c r="A2"><v>7</v></c></row>)")},
         {QStringLiteral("Antiga"), 1, QStringLiteral("worksheets/sheet1.xml"),
          Fixtures::worksheet(R"(<row r="1"><c r="A1" t="s"><v>7</v></c><c r="B1"><f>99</f><v>99</v></c>)"
                              R"(<c r="C1"><f>3*3</f><v>9</v></c></row><row r="2"><c r="A2"><v>8</v></c></row>)")}},
        sharedStrings));
    const Workbook book(file);
    QCOMPARE(book.text(1, 1), QStringLiteral("Proposta"));
    QCOMPARE(book.number(1, 2), 2.0);
    // C1 exists only on "Antiga" (=3*3 → 9). An empty result proves that the other sheet's formula
    // cells do not leak into the first sheet.
    QCOMPARE(book.text(1, 3), QString());
    QCOMPARE(book.number(2, 1), 7.0);
    QCOMPARE(book.columnCount(), 2);
  }

  // A null content means openErrors writes nothing under that name, or builds the file itself for
  // the zip and sheet cases. QByteArray("") is empty but not null, so "vazio.xlsx" is written with
  // zero bytes while "nada.xlsx" is never created.
  void openErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QString damaged = QStringLiteral("o arquivo está danificado ou não é uma planilha válida.");
    // Reads the valid workbook written by initTestCase, to cut it in half below.
    QFile good(path(QStringLiteral("leitura.xlsx")));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray xlsx = good.readAll();
    QTest::newRow("missing") << "nada.xlsx" << QByteArray() << "o arquivo não foi encontrado.";
    QTest::newRow("empty") << "vazio.xlsx" << QByteArray("") << "o arquivo está vazio.";
    QTest::newRow("text named xlsx") << "texto.xlsx" << QByteArray("isto não é uma planilha")
                                     << "o arquivo não está num formato de planilha conhecido (xlsx, xls, ods ou csv).";
    // The first half of a valid xlsx cannot be opened as a zip.
    QTest::newRow("truncated xlsx") << "cortada.xlsx" << xlsx.left(xlsx.size() / 2) << damaged;
    // A real zip file holding only a text entry, with no workbook parts.
    QTest::newRow("zip without workbook") << "zip.xlsx" << QByteArray() << damaged;
    // For a malformed sheet, the message names the part itself rather than the generic damaged
    // text.
    QTest::newRow("broken sheet") << "folha.xlsx" << QByteArray()
                                  << "o arquivo está danificado: a parte xl/worksheets/sheet1.xml está incompleta ou "
                                     "malformada.";
    // A fixed eight-byte header followed by 600 filler bytes, under an .xls name; the reader must
    // report it as damaged, not as an unknown format.
    QTest::newRow("broken xls") << "velha.xls"
                                << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x') << damaged;
  }

  void openErrors() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString file = path(name);
    // Two names need a structured fixture; every other row just writes its bytes, or nothing when
    // the content is null.
    if (name == u"zip.xlsx") {
      QVERIFY(Fixtures::writeZip(file, {{QStringLiteral("leia-me.txt"), "nada"}}));
    } else if (name == u"folha.xlsx") {
      // The sheet XML is cut off right after a value, with no closing tags.
      QVERIFY(Fixtures::writeXlsx(file,
                                  {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"),
                                    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>"}},
                                  {}));
    } else if (!content.isNull()) {
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(content);
    }
    try {
      // The constructor is where opening fails, so the error must be thrown before any cell is
      // read.
      Workbook book(file);
      QFAIL("opened");
    } catch (const Spreadsheet::Error &error) {
      // Opening errors start with "abrir a planilha" and reading errors with "ler a célula"; the
      // file is named by its bare name.
      QCOMPARE(error.message(), QStringLiteral("Não foi possível abrir a planilha %1: %2").arg(name, reason));
    }
  }

  void csv_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("separator");
    // the same statement as each program writes it; the second line holds "ação €", which the
    // Windows encoding has in one byte each
    auto statement = [](char separator, const char *lineEnd) {
      // The separator as a string, for joining fields.
      const QString s(QChar::fromLatin1(separator));
      // With a comma separator, the amount 1.234,56 must be quoted, or its comma would split the
      // field.
      const QString amount = separator == ',' ? QStringLiteral("\"1.234,56\"") : QStringLiteral("1.234,56");
      const QStringList lines{QStringLiteral("Proposta") + s + "Valor" + s + "Data" + s + "Obs",
                              QStringLiteral("0012345") + s + amount + s + "15/03/2024" + s + "ação €",
                              QStringLiteral("\"Silva") + s + " José\"" + s + "\"10,5\"" + s + s,
                              s + s + s, QStringLiteral("fim") + s + s + s, QString()};
      return lines.join(QString::fromLatin1(lineEnd));
    };
    // windows-1252 is the encoding the second line's comment calls the Windows encoding.
    QStringEncoder windows("windows-1252");
    // These encoders write no BOM by default; the rows below add one explicitly where the case
    // calls for it.
    QStringEncoder utf16le(QStringEncoder::Utf16LE), utf16be(QStringEncoder::Utf16BE);
    // Each row varies separator, encoding, BOM and line ending, but the statement is the same, so
    // csv() can check one set of expectations.
    QTest::newRow("semicolons, Windows encoding, CR LF") << QByteArray(windows(statement(';', "\r\n"))) << ";";
    QTest::newRow("commas, UTF-8 with BOM, LF")
        << QByteArray("\xEF\xBB\xBF") + statement(',', "\n").toUtf8() << ",";
    QTest::newRow("semicolons, UTF-8, CR only") << statement(';', "\r").toUtf8() << ";";
    QTest::newRow("commas, Windows encoding, CR only") << QByteArray(windows(statement(',', "\r"))) << ",";
    QTest::newRow("tabs, UTF-16 LE with BOM (Unicode text), CR LF")
        << QByteArray("\xFF\xFE") + QByteArray(utf16le(statement('\t', "\r\n"))) << "\t";
    QTest::newRow("semicolons, UTF-16 BE with BOM, LF")
        << QByteArray("\xFE\xFF") + QByteArray(utf16be(statement(';', "\n"))) << ";";
    // Same bytes as the UTF-16 LE row above minus its BOM: the encoding must be recognised from
    // the content alone.
    QTest::newRow("tabs, UTF-16 LE that lost its BOM") << QByteArray(utf16le(statement('\t', "\r\n"))) << "\t";
    // The "sep=;" line names the separator and must not become row 1; text(1, 1) is still
    // "Proposta".
    QTest::newRow("separator named on the first line")
        << QByteArray("sep=;\r\n") + statement(';', "\r\n").toUtf8() << ";";
  }

  // Every encoding and separator variant must yield exactly the same cells and extent.
  void csv() {
    QFETCH(QByteArray, content);
    QFETCH(QString, separator);
    const QString file = path(QStringLiteral("extrato.csv"));
    QVERIFY(Fixtures::writeFile(file, content));
    const Workbook book(file);
    QCOMPARE(book.text(1, 1), QStringLiteral("Proposta"));  // no byte order mark in front
    QCOMPARE(book.text(2, 1), QStringLiteral("0012345"));
    // The quoted "1.234,56" converts with grouping point and decimal comma, even when the
    // separator is also a comma.
    QCOMPARE(book.number(2, 2), 1234.56);
    QCOMPARE(book.text(2, 3), QStringLiteral("15/03/2024"));
    QCOMPARE(book.text(2, 4), QStringLiteral("ação €"));
    // The separator inside quotes is kept as text and the space before José is preserved.
    QCOMPARE(book.text(3, 1), QStringLiteral("Silva") + separator + QStringLiteral(" José"));
    QCOMPARE(book.number(3, 2), 10.5);
    // An empty field between separators reads as an empty text.
    QCOMPARE(book.text(3, 3), QString());
    QVERIFY(book.isEmpty(4, 1));
    QCOMPARE(book.text(5, 1), QStringLiteral("fim"));
    // The final line break does not add a sixth, empty row.
    QCOMPARE(book.rowCount(), 5);
    QCOMPARE(book.columnCount(), 4);
  }

  void ods() {
    // Six repeated column definitions. Row 1 is a string, a float whose displayed text differs
    // from its value, and a date. Two repeated empty cells follow, then "depois" in column 6. Next
    // comes a row repeated twice, 1000 repeated empty rows, and a row whose text holds a two-space
    // element. A second table, "Outra", holds "ERRADA".
    const QString file = path(QStringLiteral("extrato.ods"));
    QVERIFY(Fixtures::writeOds(
        file,
        R"(<table:table table:name="Extrato"><table:table-column table:number-columns-repeated="6"/>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>Proposta</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="1234.5"><text:p>1.234,50</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2024-03-15"><text:p>15/03/24</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="2"/>)"
        R"(<table:table-cell office:value-type="string"><text:p>depois</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string"><text:p>igual</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1000"><table:table-cell table:number-columns-repeated="6"/></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>a<text:s text:c="2"/>b</text:p></table:table-cell></table:table-row>)"
        R"(</table:table><table:table table:name="Outra"><table:table-row><table:table-cell office:value-type="string"><text:p>ERRADA</text:p></table:table-cell></table:table-row></table:table>)"));
    const Workbook book(file);
    QCOMPARE(book.text(1, 1), QStringLiteral("Proposta"));
    // The text comes from office:value, not from the displayed "1.234,50".
    QCOMPARE(book.text(1, 2), QStringLiteral("1234,5"));
    QCOMPARE(book.number(1, 2), 1234.5);
    // The date is formatted from office:date-value as 15/03/2024, and its number is the serial
    // 45366, as an xlsx date would give.
    QCOMPARE(book.text(1, 3), QStringLiteral("15/03/2024"));
    QCOMPARE(book.number(1, 3), 45366.0);
    QCOMPARE(book.text(1, 4), QString());
    // Two repeated empty cells fill columns 4 and 5, so "depois" lands in column 6.
    QCOMPARE(book.text(1, 6), QStringLiteral("depois"));
    // The row repeated twice makes rows 2 and 3 both read "igual".
    QCOMPARE(book.text(3, 1), QStringLiteral("igual"));
    // 1 + 2 + 1000 rows come before it, so the last row is 1004. text:s with c="2" expands to two
    // spaces.
    QCOMPARE(book.text(1004, 1), QStringLiteral("a  b"));
    // The 1000 repeated empty rows count toward the extent because a row with data follows them.
    QCOMPARE(book.rowCount(), 1004);
    QCOMPARE(book.columnCount(), 6);
  }

  void legacyXls() {
    using Cell = Fixtures::XlsCell;
    const QString file = path(QStringLiteral("extrato.xls"));
    // Each cell is a 0-based row and column, a kind, a text and a number, so {1, 3} is read back
    // as (2, 4). The second list is a second sheet that must never be read.
    QVERIFY(Fixtures::writeXls(file,
                               {{0, 0, Cell::Kind::Text, QStringLiteral("Proposta")},
                                {0, 1, Cell::Kind::Text, QStringLiteral("Olá")},
                                {1, 0, Cell::Kind::Number, {}, 12345},
                                {1, 1, Cell::Kind::Number, {}, 1234.5},
                                {1, 3, Cell::Kind::Date, {}, 45366},
                                {2, 0, Cell::Kind::Text, QStringLiteral("abc")}},
                               {{0, 0, Cell::Kind::Text, QStringLiteral("ERRADA")}}));
    const Workbook book(file);
    QCOMPARE(book.text(1, 1), QStringLiteral("Proposta"));
    QCOMPARE(book.text(1, 2), QStringLiteral("Olá"));
    // A whole number stored in an xls reads without decimals.
    QCOMPARE(book.text(2, 1), QStringLiteral("12345"));
    QCOMPARE(book.text(2, 2), QStringLiteral("1234,5"));
    // Column 3 of row 2 was never written, so it reads as empty.
    QCOMPARE(book.text(2, 3), QString());
    QCOMPARE(book.text(2, 4), QStringLiteral("15/03/2024"));
    QCOMPARE(book.number(2, 4), 45366.0);
    QCOMPARE(book.rowCount(), 3);
    QCOMPARE(book.columnCount(), 4);
    // Row 3, column 1 holds the text "abc", which cannot convert to a number.
    QVERIFY_THROWS_EXCEPTION(Spreadsheet::Error, book.number(3, 1));
  }

  // Workbooks as openpyxl and pandas write them (absolute relationship targets, inline texts),
  // and the same with the texts in a shared strings part: every value reads back exactly.
  void openpyxlWorkbooks_data() {
    // Row names combine mode and cell, for example "inline A1", because the same cells are listed
    // once per mode.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");  // NaN: not a number
    // A NaN expected number marks a row that is checked only as text.
    const double none = qQNaN();
    for (const QString mode : {QStringLiteral("inline"), QStringLiteral("shared")}) {
      // Captures mode by reference so that each row records the mode of the current loop pass.
      auto row = [&](const char *cell, const QString &text, double number) {
        QTest::addRow("%s %s", qPrintable(mode), cell) << mode << cell << text << number;
      };
      row("A1", "Proposta", none);
      row("A2", "0012345", 12345);
      row("B2", "Olá, São Paulo", none);
      row("C2", "1234,56", 1234.56);
      row("D2", "15/03/2024", 45366);
      row("E2", "VERDADEIRO", 1);
      row("B3", " dois  espaços ", none);
      row("C3", "0,1", 0.1);
      // 23:59:59 is 86399 of 86400 seconds, so the serial is 45351 plus 0.99998842592; the text
      // must not round it into 01/03.
      row("D3", "29/02/2024 23:59:59", 45351.99998842592);
      row("E3", "FALSO", 0);
      row("F3", "7", 7);
      row("B4", "A & B <C>", none);
      row("C4", "-0,005", -0.005);
      // Counting from the 30/12/1899 origin, 73050 is 31/12/2099.
      row("D4", "31/12/2099", 73050);
      row("F4", "2,675", 2.675);
      row("B5", "linha 1\nlinha 2", none);
      row("C5", "123456789012345", 123456789012345.0);
      // 61 days after the 30/12/1899 origin: day 2 is 1 January 1900 and day 60 is 28 February, so
      // day 61 is 01/03/1900.
      row("D5", "01/03/1900", 61);
      // Very small and very large values keep an exponent in their text, as 1E-07 and 1E+20 show.
      row("F5", "1E-07", 1e-07);
      row("C6", "0,25", 0.25);
      // 1/3 must read back bit for bit, while its text shows 15 significant digits.
      row("F6", "0,333333333333333", 1.0 / 3);
      // An empty text cell, which reads as 0 as a number.
      row("E6", "", 0);
      row("C7", "1E+20", 1e20);
    }
  }

  // The workbook for each mode is generated by the Python script on its first data row and reused
  // by the rows after it. The checks that follow confirm the file has the features the case exists
  // to exercise.
  void openpyxlWorkbooks() {
    QFETCH(QString, mode);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(double, number);
    const QString file = path(QStringLiteral("openpyxl-%1.xlsx").arg(mode));
    if (!QFileInfo::exists(file)) {
      const QString python = Fixtures::pythonWithOpenpyxl();
      // An empty path means no Python interpreter able to import openpyxl was found.
      QVERIFY2(!python.isEmpty(), "python3-openpyxl is missing: run scripts/install-deps.sh");
      QProcess writer;
      writer.start(python, {Fixtures::filesFolder() + QStringLiteral("/openpyxl_statement.py"), file, mode});
      // Waits at most 60 seconds; on a non-zero exit, the script's error output becomes the
      // failure message.
      QVERIFY(writer.waitForFinished(60000));
      QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
      // what the workbook is there to show
      QVERIFY(Fixtures::zipEntry(file, QStringLiteral("xl/_rels/workbook.xml.rels"))
                  .contains("Target=\"/xl/worksheets/sheet1.xml\""));
      QCOMPARE(Fixtures::zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")).contains("inlineStr"),
               mode == u"inline");
    }
    int row = 0, column = 0;
    // parseCellReference gives 0-based indices, hence the + 1 in every read below.
    QVERIFY(Spreadsheet::parseCellReference(cell, row, column));
    const Workbook book(file);
    QCOMPARE(book.text(row + 1, column + 1), text);
    if (!qIsNaN(number)) {
      const double value = book.number(row + 1, column + 1);
      // Exact equality, unlike QCOMPARE's fuzzy comparison of doubles; on failure, the value is
      // shown with 17 significant digits.
      QVERIFY2(value == number, qPrintable(QString::number(value, 'g', 17)));  // exactly, not nearly
    }
    // Every cell listed lies within 7 rows and 6 columns (up to F), and the generated sheet must
    // have exactly that extent.
    QCOMPARE(book.rowCount(), 7);
    QCOMPARE(book.columnCount(), 6);
  }

  // Formula cells of the three formats, as LibreOffice calculated and saved them (see
  // files/make-formulas.sh): their stored results.
  void formulaResults_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    // The same cells are read from a pre-made file in each format, so every format must give the
    // same stored results.
    for (const QString format : {QStringLiteral("xlsx"), QStringLiteral("ods"), QStringLiteral("xls")}) {
      auto row = [&](const char *cell, const QString &text, double number) {
        QTest::addRow("%s %s", qPrintable(format), cell) << QStringLiteral("formulas.") + format << cell << text
                                                          << number;
      };
      row("D2", "30,864", 30.864);                  // =B2*C2/100
      row("D3", "0,01", 0.01);                      // =B3*C3/100
      row("E2", "abcd", qQNaN());                   // ="ab"&"cd"
      row("E3", "", 0);                             // =""
      row("F3", "16/03/2024", 45367);               // =F2+1
      // The ods file gives 0 for this comparison where xlsx and xls give FALSO, so only the text
      // differs.
      row("G3", format == u"ods" ? "0" : "FALSO", 0);  // =B3>1000
      row("H2", "#DIV/0!", qQNaN());                // =1/0
      row("H3", "0,05", 0.05);                      // =B3/2
      row("I3", "Silva", qQNaN());                  // =A3
      row("B4", "1234,66", 1234.66);                // =SUM(B2:B3)
    }
  }

  // The files come from the fixtures folder, not from the temporary one, and each must have
  // exactly 4 rows.
  void formulaResults() {
    QFETCH(QString, file);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(double, number);
    int row = 0, column = 0;
    QVERIFY(Spreadsheet::parseCellReference(cell, row, column));
    const Workbook book(Fixtures::filesFolder() + u'/' + file);
    QCOMPARE(book.text(row + 1, column + 1), text);
    // Rows with a NaN number hold text or error results, and only their text is checked.
    if (!qIsNaN(number)) QCOMPARE(book.number(row + 1, column + 1), number);
    QCOMPARE(book.rowCount(), 4);
  }

  // The results a legacy workbook stores for its formulas, each kind of them, and its booleans.
  void legacyXlsFormulas() {
    using Cell = Fixtures::XlsCell;
    // The first sheet holds one cell of each formula result kind, then a boolean, then a formula
    // whose text result is missing. The second sheet holds a number that must never be read.
    const QString file = path(QStringLiteral("formulas.xls"));
    QVERIFY(Fixtures::writeXls(file,
                               {{0, 0, Cell::Kind::FormulaNumber, {}, 30.864},
                                {0, 1, Cell::Kind::FormulaText, QStringLiteral("Olá")},
                                {0, 2, Cell::Kind::FormulaBoolean, {}, 1},
                                {0, 3, Cell::Kind::FormulaError, {}, 7},
                                {0, 4, Cell::Kind::FormulaEmpty},
                                {0, 5, Cell::Kind::Boolean, {}, 0},
                                {1, 0, Cell::Kind::FormulaTextMissing},
                                {1, 1, Cell::Kind::Text, QStringLiteral("depois")}},
                               {{0, 0, Cell::Kind::FormulaNumber, {}, 99}}));
    const Workbook book(file);
    QCOMPARE(book.number(1, 1), 30.864);
    QCOMPARE(book.text(1, 2), QStringLiteral("Olá"));
    QCOMPARE(book.text(1, 3), QStringLiteral("VERDADEIRO"));
    // The error result reads as its error text, and as a number it throws.
    QCOMPARE(book.text(1, 4), QStringLiteral("#DIV/0!"));
    QVERIFY_THROWS_EXCEPTION(Spreadsheet::Error, book.number(1, 4));
    // A formula with an empty result counts as an empty cell.
    QVERIFY(book.isEmpty(1, 5));
    QCOMPARE(book.text(1, 6), QStringLiteral("FALSO"));
    // The formula whose text is missing sits just before this cell; reading past it must not break
    // the cell that follows.
    QCOMPARE(book.text(2, 2), QStringLiteral("depois"));
    // Six columns, from the cells written at columns 0 to 5 of the first row.
    QCOMPARE(book.columnCount(), 6);
  }

  // Cells the file holds but whose value cannot be had: an error naming the file and the cell,
  // while the cells around them read as usual.
  void unreadableCells_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("reason");
    // The xlsx and xls reasons name both Excel and LibreOffice; the ods reason below names only
    // LibreOffice.
    const QString noResult = QStringLiteral(
        "a célula tem uma fórmula sem resultado guardado no arquivo; abra a planilha no Excel ou no LibreOffice e "
        "salve-a de novo.");
    // B2 points to shared string 9, but the table holds only "fim" at index 0.
    QTest::newRow("shared text that does not exist")
        << "textos.xlsx" << "B2" << "a célula aponta para o texto compartilhado nº 9, que não existe no arquivo.";
    // B2 has a formula and an empty <v>; C2 has a text formula with no <v> at all.
    QTest::newRow("xlsx formula without result") << "formula.xlsx" << "B2" << noResult;
    QTest::newRow("xlsx text formula without result") << "formula.xlsx" << "C2" << noResult;
    QTest::newRow("ods formula without result")
        << "formula.ods" << "B2"
        << "a célula tem uma fórmula sem resultado guardado no arquivo; abra a planilha no LibreOffice e salve-a de "
           "novo.";
    QTest::newRow("xls text result missing")
        << "formula.xls" << "B2" << "o texto resultante da fórmula da célula não está no arquivo.";
  }

  void unreadableCells() {
    QFETCH(QString, name);
    QFETCH(QString, cell);
    QFETCH(QString, reason);
    // Every fixture puts 1 in A2 and "fim" in D2 around the unreadable B2, so the neighbours can
    // be checked afterwards.
    const QString file = path(name);
    const QByteArray sheet =
        R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="s"><v>9</v></c><c r="D2" t="s"><v>0</v></c></row>)";
    if (name == u"textos.xlsx") {
      QVERIFY(Fixtures::writeXlsx(
          file, {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"), Fixtures::worksheet(sheet)}},
          {QStringLiteral("fim")}));
    } else if (name == u"formula.xlsx") {
      QVERIFY(Fixtures::writeXlsx(
          file,
          {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"),
            Fixtures::worksheet(R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2"><f>A2*2</f><v></v></c>)"
                                R"(<c r="C2" t="str"><f>"a"&amp;"b"</f></c><c r="D2" t="s"><v>0</v></c></row>)")}},
          {QStringLiteral("fim")}));
    } else if (name == u"formula.ods") {
      // Row 1 holds one empty cell. Row 2 holds 1, then a formula cell with no value type, then a
      // formula whose result is an empty paragraph, then "fim".
      QVERIFY(Fixtures::writeOds(
          file,
          R"(<table:table table:name="Extrato"><table:table-row><table:table-cell/></table:table-row><table:table-row>)"
          R"(<table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>)"
          R"(<table:table-cell table:formula="of:=[.A2]*2"/><table:table-cell table:formula="of:=&quot;&quot;"><text:p/></table:table-cell>)"
          R"(<table:table-cell office:value-type="string"><text:p>fim</text:p></table:table-cell></table:table-row></table:table>)"));
    } else {
      using Cell = Fixtures::XlsCell;
      QVERIFY(Fixtures::writeXls(file,
                                 {{1, 0, Cell::Kind::Number, {}, 1},
                                  {1, 1, Cell::Kind::FormulaTextMissing},
                                  {1, 3, Cell::Kind::Text, QStringLiteral("fim")}},
                                 {}));
    }
    int row = 0, column = 0;
    QVERIFY(Spreadsheet::parseCellReference(cell, row, column));
    const Workbook book(file);
    const QString message =
        QStringLiteral("Não foi possível ler a célula %1 da planilha %2: %3").arg(cell, name, reason);
    // text(), number() and isEmpty() must all throw the same message: the cell's emptiness cannot
    // be decided without its value.
    for (const auto &read : std::initializer_list<std::function<void()>>{
             [&] { book.text(row + 1, column + 1); }, [&] { book.number(row + 1, column + 1); },
             [&] { book.isEmpty(row + 1, column + 1); }}) {
      try {
        read();
        QFAIL("the cell was read");
      } catch (const Spreadsheet::Error &error) {
        QCOMPARE(error.message(), message);
      }
    }
    // The neighbours of the broken cell still read normally after the failed reads.
    QCOMPARE(book.number(2, 1), 1.0);
    QCOMPARE(book.text(2, 4), QStringLiteral("fim"));
    // The row overload of columnCount: row 2 reaches D, so it counts 4.
    QCOMPARE(book.columnCount(2), 4);
    // The ods C2 result is an empty text, so that cell counts as empty and, unlike B2, raises no
    // error.
    if (name == u"formula.ods") QVERIFY(book.isEmpty(2, 3));  // a formula whose result is an empty text
  }

  // expected is ignored when valid is false. The rules cover grouping and decimal separators, a
  // currency and sign prefix, blanks and exponents.
  void numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("pt-BR with thousands") << "1.234,56" << true << 1234.56;
    QTest::newRow("pt-BR decimal comma") << "1234,56" << true << 1234.56;
    QTest::newRow("decimal point") << "1234.56" << true << 1234.56;
    // One point followed by exactly three digits is taken as a thousands separator, so "1.234" is
    // 1234.
    QTest::newRow("lone point groups thousands") << "1.234" << true << 1234.0;
    // With 0 before it the point cannot be grouping, so "0.500" is 0.5.
    QTest::newRow("point after zero is decimal") << "0.500" << true << 0.5;
    QTest::newRow("English thousands") << "1,234.56" << true << 1234.56;
    QTest::newRow("several thousands points") << "1.234.567" << true << 1234567.0;
    QTest::newRow("currency and sign") << "-R$ 1.234,50" << true << -1234.5;
    QTest::newRow("blanks around") << "  7 " << true << 7.0;
    QTest::newRow("exponent") << "1,5E+3" << true << 1500.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    // Groups of two digits between points are not thousands, so a dotted date is rejected rather
    // than read as 15032024.
    QTest::newRow("date with points") << "15.03.2024" << false << 0.0;
    QTest::newRow("bad groups") << "12,34,5" << false << 0.0;
    QTest::newRow("two decimal commas") << "1.234,5,6" << false << 0.0;
    QTest::newRow("unit after the number") << "5 kg" << false << 0.0;
    QTest::newRow("double sign") << "--5" << false << 0.0;
  }

  void numberText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    // An empty optional marks text that is not a number; no 0 is returned in its place.
    const std::optional<double> value = Spreadsheet::parseNumberText(text);
    QCOMPARE(value.has_value(), valid);
    if (valid) QCOMPARE(*value, expected);
  }

  // Letters count in base 26 with no zero digit: 27 is AA, 702 = 26 × 26 + 26 is ZZ, and 703 is
  // AAA.
  void cellNames_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1 << 1 << "A1";
    QTest::newRow("L12") << 12 << 12 << "L12";
    QTest::newRow("after Z") << 3 << 27 << "AA3";
    QTest::newRow("ZZ") << 5 << 702 << "ZZ5";
    QTest::newRow("after ZZ") << 5 << 703 << "AAA5";
  }

  void cellNames() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(Spreadsheet::cellName(row, column), name);
  }

  // A serial's date, with and without its time of day: the last instant before midnight rounds into
  // the next day, as the date and time shows it.
  void datesOfSerials_data() {
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("date");
    QTest::newRow("a day") << 45366.0 << QDate(2024, 3, 15);
    QTest::newRow("afternoon") << 45366.75 << QDate(2024, 3, 15);
    // 86399999.6 ms of an 86400000 ms day rounds to a whole day at millisecond precision, so the
    // date is the 16th.
    QTest::newRow("half a millisecond before midnight") << 45366.0 + (86399999.6 / 86400000.0) << QDate(2024, 3, 16);
    // Serial 0 is the origin of the date system the other rows assume.
    QTest::newRow("origin") << 0.0 << QDate(1899, 12, 30);
    // -1.5 days from 30/12/1899 00:00 is noon on the 28th; the date is taken downward, not toward
    // zero, which would give the 29th.
    QTest::newRow("before the origin") << -1.5 << QDate(1899, 12, 28);
    QTest::newRow("29 February of a leap year") << 45351.0 << QDate(2024, 2, 29);
    // Out-of-range and NaN serials give an invalid QDate, not an exception.
    QTest::newRow("beyond any date") << 1e7 << QDate();
    QTest::newRow("not a number") << std::nan("") << QDate();
  }

  // dateOfSerial and the date part of dateTimeOfSerial must agree, including the rounding into the
  // next day.
  void datesOfSerials() {
    QFETCH(double, serial);
    QFETCH(QDate, date);
    QCOMPARE(Spreadsheet::dateOfSerial(serial), date);
    QCOMPARE(Spreadsheet::dateTimeOfSerial(serial).date(), date);
  }
};

// Builds a main that needs no GUI application and runs every private slot above.
QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheet_reader.moc"
