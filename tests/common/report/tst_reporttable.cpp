// The report as a table: the cells of printed values, the rows a declaration gives (group-header
// columns first, only printed detail lines), the CSV text and the xlsx workbook read back by openpyxl;
// and the command line's filters of a declared report read into typed values.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/report.h"
#include "common/report/table.h"
#include "tests/common/spreadsheet/fixtures.h"

using Report::Cell;

// Tests of the report in table form, each slot standing alone: how one cell is classified and
// printed, which rows a declaration yields, the CSV and xlsx writers, and how command-line filters
// are parsed.
class TestReportTable : public QObject {
  Q_OBJECT
 private slots:
  void cells_data();
  void cells();
  void tableOfDeclaration();
  void titleBandRow();
  void csvText();
  void csvUnwritable();
  void xlsxReadBack();
  void filters_data();
  void filters();
};

// Registers the cell kind with the meta-type system, so cells_data can declare a column of that
// type and cells can read it back with QFETCH.
Q_DECLARE_METATYPE(Cell::Kind)

void TestReportTable::cells_data() {
  // Each row gives a raw value and a mask (an empty mask means none), then the kind, page text and
  // CSV field that Cell::of and csvField must produce.
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("mask");
  QTest::addColumn<Cell::Kind>("kind");
  QTest::addColumn<QString>("printed");
  QTest::addColumn<QString>("csv");
  using K = Cell::Kind;
  const QString amount = QStringLiteral("#,##0.00");
  // The page groups thousands with points and uses a decimal comma, while the CSV field keeps the
  // decimal comma but drops the grouping: 1234567.89 prints as 1.234.567,89 and exports as
  // 1234567,89.
  QTest::newRow("amount, grouped on the page only") << QVariant(1234567.89) << amount << K::Amount << "1.234.567,89"
                                                   << "1234567,89";
  // 2.675 has no exact double form, yet the expected 2,68 requires the half centavo to round
  // upward in both outputs.
  QTest::newRow("amount rounded as money rounds") << QVariant(2.675) << amount << K::Amount << "2,68" << "2,68";
  QTest::newRow("negative amount") << QVariant(-0.5) << amount << K::Amount << "-0,50" << "-0,50";
  // A number stored as text with a decimal point is still read as an amount under a number mask,
  // so "10.1" becomes 10,10.
  QTest::newRow("amount stored as text") << QVariant(QStringLiteral("10.1")) << amount << K::Amount << "10,10"
                                         << "10,10";
  QTest::newRow("rate with two places") << QVariant(12.5) << "0.00" << K::Number << "12,50" << "12,50";
  // Without a mask, a whole number is an Integer and a fraction a Number, each printed with no
  // fixed decimal places.
  QTest::newRow("whole number without mask") << QVariant(7) << QString() << K::Integer << "7" << "7";
  QTest::newRow("fraction without mask") << QVariant(2.5) << QString() << K::Number << "2,5" << "2,5";
  // The zero-padding mask makes the value Text, so 42 keeps its leading zeros as 000042 in both
  // outputs.
  QTest::newRow("code padded with zeros stays text") << QVariant(42) << "000000" << K::Text << "000042" << "000042";
  QTest::newRow("date") << QVariant(QDate(2024, 5, 31)) << "dd/MM/yyyy" << K::Date << "31/05/2024" << "31/05/2024";
  QTest::newRow("date without mask") << QVariant(QDate(2024, 1, 2)) << QString() << K::Date << "02/01/2024"
                                     << "02/01/2024";
  // This date becomes an Empty cell with no text, exactly as a null value does.
  QTest::newRow("the empty date of the procedures") << QVariant(QDate(1899, 12, 30)) << "dd/MM/yyyy" << K::Empty
                                                    << "" << "";
  QTest::newRow("null") << QVariant() << amount << K::Empty << "" << "";
  // A mask of 9s lays the digits of a text into its pattern, and the result stays Text.
  QTest::newRow("digit pattern is text") << QVariant(QStringLiteral("65000123")) << "99.999-999" << K::Text
                                         << "65.000-123" << "65.000-123";
  // A value that is not a number stays Text under an amount mask and is shown as given.
  QTest::newRow("text under a number mask") << QVariant(QStringLiteral("abc")) << amount << K::Text << "abc"
                                            << "abc";
  QTest::newRow("time of day is text") << QVariant(QStringLiteral("10:15:00")) << QString() << K::Text
                                       << "10:15:00" << "10:15:00";
}

void TestReportTable::cells() {
  QFETCH(QVariant, value);
  QFETCH(QString, mask);
  QFETCH(Cell::Kind, kind);
  QFETCH(QString, printed);
  QFETCH(QString, csv);
  // Cell::of settles the kind and the page text from value and mask together. csvField then
  // derives its field from that same cell, so both outputs rest on one classification.
  const Cell cell = Cell::of(value, mask);
  QCOMPARE(cell.kind, kind);
  QCOMPARE(cell.text, printed);
  QCOMPARE(Report::csvField(cell), csv);
}

// Two groups of an operator; the second detail line of the first is not printed and gives no row.
void TestReportTable::tableOfDeclaration() {
  Report::Definition r;
  // Grouping on op gives one header band per operator. Its asColumn column comes first in every
  // row, ahead of the detail columns.
  auto &g = r.group(QStringList{QStringLiteral("op")});
  g.header.setHeight(5)
      .text({0, 0, 20, 5}, QStringLiteral("Operador:"))
      .field({20, 0, 40, 5}, QStringLiteral("op"))
      .asColumn(QStringLiteral("Operador"));
  // printWhen reads the row's show value. ANA's second row has show false, so it yields neither a
  // printed line nor a table row.
  r.detail(5)
      .printWhen([](const Report::Context &c) { return c.value(QStringLiteral("show")).toBool(); })
      .field({0, 0, 30, 5}, QStringLiteral("dia"), QStringLiteral("dd/MM/yyyy"))
      .asColumn(QStringLiteral("Dia"))
      .expr({30, 0, 30, 5}, [](const Report::Context &c) { return c.text(QStringLiteral("nome")).toUpper(); })
      .asColumn(QStringLiteral("Nome"))
      .field({60, 0, 30, 5}, QStringLiteral("valor"), QStringLiteral("#,##0.00"))
      .asColumn(QStringLiteral("Valor"))
      .field({90, 0, 30, 5}, QStringLiteral("valor"));  // printed, but no column
  const QList<QVariantMap> rows{
      {{"op", "ANA"}, {"show", true}, {"dia", QDate(2024, 3, 1)}, {"nome", "joão"}, {"valor", 1.5}},
      {{"op", "ANA"}, {"show", false}, {"dia", QDate(2024, 3, 2)}, {"nome", "x"}, {"valor", 9}},
      {{"op", "BIA"}, {"show", true}, {"dia", QDate(2024, 3, 3)}, {"nome", "eva"}, {"valor", 1000}},
  };
  const Report::Table t = r.table(Report::MapSource(rows));
  // Titles follow the asColumn calls: the header's column, then the detail columns in declaration
  // order. The last detail field has no asColumn and gives no title.
  QCOMPARE(t.titles, (QStringList{"Operador", "Dia", "Nome", "Valor"}));
  QCOMPARE(t.rows.size(), 2);
  // Turns a row into the CSV forms of its cells, so values compare as plain strings.
  auto texts = [](const QList<Cell> &row) {
    QStringList out;
    for (const Cell &c : row) out << Report::csvField(c);
    return out;
  };
  QCOMPARE(texts(t.rows.at(0)), (QStringList{"ANA", "01/03/2024", "JOÃO", "1,50"}));
  QCOMPARE(texts(t.rows.at(1)), (QStringList{"BIA", "03/03/2024", "EVA", "1000,00"}));
  // An amount cell keeps its money value beside its text: 1000 becomes 100000 centavos.
  QCOMPARE(t.rows.at(1).at(3).kind, Cell::Kind::Amount);
  QCOMPARE(t.rows.at(1).at(3).amount, Money::fromCentavos(100000));
  // the page prints the same values
  const QStringList page = r.layout(rows).pageTexts(0);
  // The page groups thousands, so the same 1000 shows there as 1.000,00, while its CSV field is
  // 1000,00.
  for (const QString &shown : {"ANA", "01/03/2024", "JOÃO", "1,50", "BIA", "1.000,00"}) QVERIFY(page.contains(shown));
}

// A one-page letter has no detail columns: its title band's columns make one row.
void TestReportTable::titleBandRow() {
  Report::Definition r;
  r.title(20)
      .text({0, 0, 50, 5}, QStringLiteral("RECIBO - Nº: 00001/2024"))
      .asColumn(QStringLiteral("Recibo"))
      .text({0, 5, 50, 5}, QStringLiteral("Assinatura"));
  // One empty source row is enough, since the title text needs no fields. Its single asColumn
  // gives one title and one row; the second text, without asColumn, is no column.
  const Report::Table t = r.table(Report::MapSource({QVariantMap{}}));
  QCOMPARE(t.titles, QStringList{"Recibo"});
  QCOMPARE(t.rows.size(), 1);
  QCOMPARE(t.rows.at(0).at(0).text, QStringLiteral("RECIBO - Nº: 00001/2024"));
}

void TestReportTable::csvText() {
  Report::Table t;
  t.titles = {QStringLiteral("Nome"), QStringLiteral("Valor; R$"), QStringLiteral("Data")};
  t.rows << QList<Cell>{Cell::ofText(QStringLiteral("diz \"olá\"")), Cell::of(1234.5, QStringLiteral("#,##0.00")),
                        Cell::of(QDate(2024, 12, 31))};
  // Carries a line break inside a text, a null value and an empty text. The last two both become
  // empty fields.
  t.rows << QList<Cell>{Cell::ofText(QStringLiteral("duas\nlinhas")), Cell::of(QVariant()), Cell::ofText({})};
  const QByteArray bytes = Report::csv(t);
  // The output opens with the three-byte UTF-8 byte order mark, which mid(3) strips before the
  // text is compared.
  QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
  // Fields are split by semicolons and lines end in CRLF. A field holding a semicolon, a quote or
  // a line break is quoted, with inner quotes doubled and the line break kept inside the quotes.
  QCOMPARE(QString::fromUtf8(bytes.mid(3)),
           QStringLiteral("Nome;\"Valor; R$\";Data\r\n"
                          "\"diz \"\"olá\"\"\";1234,50;31/12/2024\r\n"
                          "\"duas\nlinhas\";;\r\n"));
}

void TestReportTable::csvUnwritable() {
  QTemporaryDir dir;
  // The subfolder falta is never created inside the temporary folder, so the file cannot be opened
  // for writing.
  const QString path = dir.filePath(QStringLiteral("falta/relatorio.csv"));
  QString error;
  // writeCsv reports failure by returning false and filling the error text. QVERIFY2 prints that
  // text if its prefix differs.
  QVERIFY(!Report::writeCsv(Report::Table{}, path, &error));
  QVERIFY2(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(error));
  // A failed write must leave no file behind, not even an empty one.
  QVERIFY(!QFile::exists(path));
}

// What openpyxl reads in the workbook: the typed values, the bold titles and the formats.
void TestReportTable::xlsxReadBack() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("relatorio.xlsx"));
  Report::Table t;
  t.titles = {QStringLiteral("Data"), QStringLiteral("Valor"), QStringLiteral("Taxa"), QStringLiteral("Código"),
              QStringLiteral("Nome"), QStringLiteral("Qtd")};
  t.rows << QList<Cell>{Cell::of(QDate(2024, 2, 29)), Cell::of(-1234.56, QStringLiteral("#,##0.00")),
                        Cell::of(2.5, QStringLiteral("0.00")), Cell::of(7, QStringLiteral("000000")),
                        Cell::ofText(QStringLiteral(" <a&b> ")), Cell::of(3)};
  // Default-constructed cells are empty and must read back as empty cells; they sit beside an
  // amount below one unit.
  t.rows << QList<Cell>{Cell(), Cell::of(0.1, QStringLiteral("#,##0.00")), Cell(), Cell(), Cell(), Cell()};
  QString error;
  // The last argument names the sheet. Its colon and slash are not allowed in a workbook sheet
  // name, and the read-back expects each one replaced by a blank.
  QVERIFY2(Report::writeXlsx(t, path, &error, QStringLiteral("Extrato: 1/2")), qPrintable(error));

  // The script prints one JSON object: the sheet title, every row with dates tagged date: and
  // numbers tagged num:, the bold flag of each title cell, and the number formats of A2 and B2.
  // Other values pass through as strings or null.
  const QString script = QStringLiteral(
      "import json,sys,openpyxl,datetime\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "ws=wb.worksheets[0]\n"
      "def v(c):\n"
      "  x=c.value\n"
      "  if isinstance(x,datetime.datetime): return 'date:'+x.date().isoformat()\n"
      "  if isinstance(x,(int,float)): return 'num:'+repr(x)\n"
      "  return x\n"
      "print(json.dumps({'sheet':ws.title,'rows':[[v(c) for c in r] for r in ws.iter_rows()],"
      "'bold':[c.font.b for c in ws[1]],'formats':[ws['A2'].number_format,ws['B2'].number_format]}))\n");
  QProcess python;
  // Runs the interpreter given by the fixtures with the script inline and the workbook path as its
  // argument. Up to 30 seconds are allowed for it to finish.
  python.start(Fixtures::pythonWithOpenpyxl(), {QStringLiteral("-c"), script, path});
  QVERIFY(python.waitForFinished(30000));
  // A failing script leaves its traceback on standard error, which becomes the failure message.
  QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
  const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  QCOMPARE(read.value("sheet").toString(), QStringLiteral("Extrato  1 2"));
  const QJsonArray rows = read.value("rows").toArray();
  QCOMPARE(rows.size(), 3);
  QCOMPARE(rows.at(0).toArray().toVariantList(),
           (QVariantList{"Data", "Valor", "Taxa", "Código", "Nome", "Qtd"}));
  // Dates and numbers come back typed. The padded code 7 is the text 000007, and the name keeps
  // its blanks and the characters < & > as given.
  QCOMPARE(rows.at(1).toArray().toVariantList(),
           (QVariantList{"date:2024-02-29", "num:-1234.56", "num:2.5", "000007", " <a&b> ", "num:3"}));
  // Empty cells read back as null.
  QCOMPARE(rows.at(2).toArray(), (QJsonArray{QJsonValue(), "num:0.1", QJsonValue(), QJsonValue(), QJsonValue(),
                                              QJsonValue()}));
  for (const QJsonValue &b : read.value("bold").toArray()) QVERIFY(b.toBool());
  // The date column carries the day-first date format, and the amount column carries the grouped
  // mask as its number format.
  QCOMPARE(read.value("formats").toArray().toVariantList(), (QVariantList{"dd/mm/yyyy", "#,##0.00"}));
}

namespace {

// Builds the report teste with one filter of each kind. de is the required filter, and ordem is a
// choice among proposta and nome whose default is proposta.
Report::Declaration declared() {
  using K = Report::Filter::Kind;
  Report::Declaration d;
  d.name = QStringLiteral("teste");
  d.filters = {{QStringLiteral("de"), K::Date, {}, true},
               {QStringLiteral("conta"), K::Integer},
               {QStringLiteral("valor"), K::Amount},
               {QStringLiteral("ordem"), K::Choice, {}, false, QStringLiteral("proposta"),
                {QStringLiteral("proposta"), QStringLiteral("nome")}},
               {QStringLiteral("analisar"), K::Flag},
               {QStringLiteral("nome"), K::Text}};
  return d;
}

}  // namespace

// The read column lists every value present after parsing as name=value, sorted by name. Dates
// appear in ISO form, amounts as centavos, and flags as true or false.
void TestReportTable::filters_data() {
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("wrong");  // empty: accepted
  QTest::addColumn<QString>("read");   // the values read, "name=value" by name
  // Only the required date is given. The flag still reads false and the choice takes its default,
  // while filters with no default stay absent.
  QTest::newRow("required and defaults") << QStringList{"--de", "29/02/2024"} << ""
                                         << "analisar=false de=2024-02-29 ordem=proposta";
  // The amount 1.234,5 reads as 123450 centavos. The choice matches NOME in any case and stores
  // nome. The flag takes no value, so --nome can follow it, and the semicolon in a text is kept.
  QTest::newRow("every kind") << QStringList{"--de", "01/01/2024", "--conta", "12", "--valor", "1.234,5", "--ordem",
                                             "NOME", "--analisar", "--nome", "a;b"}
                              << ""
                              << "analisar=true conta=12 de=2024-01-01 nome=a;b ordem=nome valor=123450";
  QTest::newRow("missing required") << QStringList{"--conta", "1"} << "Falta o filtro obrigatório --de." << "";
  // A date must exist and be written day first: 30/02/2024 and the year-first form are both
  // refused.
  QTest::newRow("impossible date") << QStringList{"--de", "30/02/2024"}
                                   << "Data inválida em --de: 30/02/2024 (use dd/mm/aaaa)" << "";
  QTest::newRow("year first") << QStringList{"--de", "2024-02-01"}
                              << "Data inválida em --de: 2024-02-01 (use dd/mm/aaaa)" << "";
  QTest::newRow("not a number") << QStringList{"--de", "01/01/2024", "--conta", "12a"}
                                << "Número inválido em --conta: 12a" << "";
  QTest::newRow("not an amount") << QStringList{"--de", "01/01/2024", "--valor", "abc"}
                                 << "Valor inválido em --valor: abc" << "";
  QTest::newRow("not a choice") << QStringList{"--de", "01/01/2024", "--ordem", "data"}
                                << "Valor inválido em --ordem: data (use proposta|nome)" << "";
  QTest::newRow("unknown filter") << QStringList{"--de", "01/01/2024", "--ate", "02/01/2024"}
                                  << "Filtro desconhecido para o relatório teste: --ate" << "";
  // --de is the last option, so no value follows it.
  QTest::newRow("value missing") << QStringList{"--de"} << "Falta o valor de --de." << "";
  QTest::newRow("repeated") << QStringList{"--de", "01/01/2024", "--de", "02/01/2024"} << "Filtro repetido: --de"
                            << "";
}

void TestReportTable::filters() {
  QFETCH(QStringList, options);
  QFETCH(QString, wrong);
  QFETCH(QString, read);
  Report::Values values;
  QString reason;
  // parseFilters either fills values and returns true, or returns false with the reason. The
  // reason stays empty on success, which the first comparison checks.
  const bool accepted = Report::parseFilters(declared(), options, &values, &reason);
  QCOMPARE(reason, wrong);
  QCOMPARE(accepted, wrong.isEmpty());
  if (!accepted) return;
  QStringList shown;
  // Only filters that hold a value are shown. A fresh declaration supplies the names.
  for (const Report::Filter &f : declared().filters) {
    if (!values.has(f.name)) continue;
    const QVariant v = values.value(f.name);
    // amount() is non-null only for an amount filter and gives its centavos. Otherwise dates print
    // in ISO form, flags as true or false, and the rest as text.
    shown << f.name + u'=' +
                 (values.amount(f.name) ? QString::number(values.amount(f.name)->centavos())
                  : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                  : v.typeId() == QMetaType::Bool  ? QString(v.toBool() ? "true" : "false")
                                                   : v.toString());
  }
  // Sorting makes the order match the read column whatever the declaration order.
  shown.sort();
  QCOMPARE(shown.join(u' '), read);
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestReportTable)
#include "tst_reporttable.moc"
