// velmora --planilha ARQUIVO: sheet 1 as the imports read it, the cells that cannot be read and
// the files that cannot be opened, and wrong uses; once through the program itself.

#include "common/spreadsheet/sheetcommand.h"
#include "fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exit code and the text of both streams from one in-process run. The code starts at -1, so a
// run that never sets it cannot pass for exit code 0.
struct Run {
  int code = -1;
  QString out;
  QString err;
};

// Runs the command inside the test process, with QTextStreams writing into the Run's strings. The
// flushes move any text the streams still buffer into the strings before they are returned and
// compared.
Run run(const QStringList &arguments) {
  Run result;
  QTextStream out(&result.out), err(&result.err);
  result.code = Spreadsheet::printSheetCommand(arguments, out, err);
  out.flush();
  err.flush();
  return result;
}

// The t="s" cells of statementRows pick these texts by index, from 0 to 3. B5's index 9 points
// past the end, which gives the cell error expected in printsTheSheet.
const QStringList sharedStrings{QStringLiteral("Proposta"), QStringLiteral("Segurado"), QStringLiteral("0012345"),
                                QStringLiteral("José da Silva")};

// A statement with a text, numbers of every kind, dates, a boolean, an error value, empty cells
// between and after values, and a cell pointing at a shared text that does not exist.
const QByteArray statementRows =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>Valor</t></is></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c><c r="C2" s="0"/><c r="D2" s="4"><v>1234.5</v></c>)"
    R"(<c r="E2" s="1"><v>45366</v></c><c r="F2" s="5"><v>45366.75</v></c><c r="G2" t="b"><v>1</v></c></row>)"
    R"(<row r="3"><c r="A3"><v>0.1</v></c><c r="B3"><v>30.863999999999997</v></c><c r="C3"><v>-0</v></c>)"
    R"(<c r="D3"><v>1E+20</v></c><c r="E3"><v>1E-07</v></c><c r="F3"><v>12345678000190</v></c><c r="G3" t="e"><v>#DIV/0!</v></c></row>)"
    R"(<row r="5"><c r="B5" t="s"><v>9</v></c><c r="C5"><v>-2.5</v></c></row>)"
    R"(<row r="6"><c r="A6" s="3"/></row>)";

}  // namespace

class TestSheetCommand : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  QString path(const QString &name) const { return m_dir.filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The second sheet's value 99 in row 9 appears in no expected output, which shows that only
    // the first sheet is printed.
    QVERIFY(Fixtures::writeXlsx(
        path(QStringLiteral("extrato.xlsx")),
        {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"), Fixtures::worksheet(statementRows)},
         {QStringLiteral("Outra"), 2, QStringLiteral("worksheets/sheet2.xml"),
          Fixtures::worksheet(R"(<row r="9"><c r="A9"><v>99</v></c></row>)")}},
        sharedStrings));
    // Texts holding the characters that separate cells and rows, and the backslash that escapes them.
    QVERIFY(Fixtures::writeXlsx(
        path(QStringLiteral("quebras.xlsx")),
        {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"),
          Fixtures::worksheet(
              R"(<row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve">Rua A&#9;nº 1&#10;Bloco B</t></is></c>)"
              R"(<c r="B1" t="inlineStr"><is><t>C:\obs\n</t></is></c><c r="C1"><v>7</v></c></row>)"
              R"(<row r="2"><c r="A2" t="inlineStr"><is><t>linha&#13;&#10;nova</t></is></c><c r="B2"><v>8</v></c></row>)")}},
        {}));
    // Semicolon-separated, with one quoted field holding a CR LF and a tab, and one field that is
    // a lone backslash.
    QVERIFY(Fixtures::writeFile(path(QStringLiteral("quebras.csv")),
                                "Proposta;Obs;Valor\r\nP1;\"duas\r\nlinhas\ttab\";10\r\nP2;\\;20\r\n"));
    // The first 900 bytes of extrato.xlsx, an archive cut short. It must give the damaged-file
    // message and exit code 1, both in-process and in theProgram.
    QVERIFY(Fixtures::writeFile(path(QStringLiteral("danificada.xlsx")),
                                Fixtures::readFile(path(QStringLiteral("extrato.xlsx"))).left(900)));
  }

  void printsTheSheet_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // One line per row, up to the last row that holds a value. The absent C1 and the empty C2
    // print as nothing between tabs, and the missing row 4 prints as an empty line. Row 6, whose
    // only cell is an empty styled A6, prints nothing. The serials 45366 and 45366.75 print as
    // 15/03/2024 and 15/03/2024 18:00:00, -0 prints as 0, and 1E+20 and 1E-07 print with all their
    // digits. The unreadable B5 prints #ERRO while its reason goes to err.
    QTest::newRow("statement") << path(QStringLiteral("extrato.xlsx"))
                               << "Proposta\tSegurado\t\tValor\n"
                                  "0012345\tJosé da Silva\t\t1234.5\t15/03/2024\t15/03/2024 18:00:00\tVERDADEIRO\n"
                                  "0.1\t30.863999999999997\t0\t100000000000000000000\t0.0000001\t12345678000190\t#DIV/0!\n"
                                  "\n"
                                  "\t#ERRO\t-2.5\n"
                               << "Não foi possível ler a célula B5 da planilha extrato.xlsx: a célula aponta para o "
                                  "texto compartilhado nº 9, que não existe no arquivo.\n";
    // The formula cells of this fixtures-folder file print their stored results with every digit,
    // as 1234.6599999999999 shows.
    QTest::newRow("formulas saved by LibreOffice, .xls")
        << Fixtures::filesFolder() + QStringLiteral("/formulas.xls")
        << "Proposta\tValor\tTaxa\tComissão\tTexto\tVencimento\tAcima\tDivisão\tCópia\n"
           "0012345\t1234.56\t2.5\t30.863999999999997\tabcd\t15/03/2024\tVERDADEIRO\t#DIV/0!\t30.863999999999997\n"
           "Silva\t0.1\t10\t0.01\t\t16/03/2024\tFALSO\t0.05\tSilva\n"
           "Total\t1234.6599999999999\n"
        << "";
    // one line per row whatever the texts hold: the count of lines and every later cell stay in place
    QTest::newRow("texts with tabs and line breaks")
        << path(QStringLiteral("quebras.xlsx"))
        << "Rua A\\tnº 1\\nBloco B\tC:\\\\obs\\\\n\t7\n"
           "linha\\r\\nnova\t8\n"
        << "";
    // A tab, line break or backslash inside a text prints as \t, \n or \\, so each row stays on
    // one line and its cells stay aligned. The CR LF inside the quoted CSV field is expected as a
    // single \n, while the &#13;&#10; of quebras.xlsx is expected as \r\n.
    QTest::newRow("a quoted field over two lines, .csv")
        << path(QStringLiteral("quebras.csv"))
        << "Proposta\tObs\tValor\n"
           "P1\tduas\\nlinhas\\ttab\t10\n"
           "P2\t\\\\\t20\n"
        << "";
  }

  // A file that opens exits with code 0 even when a cell could not be read and its reason went to
  // err, as in the statement row.
  void printsTheSheet() {
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run result = run({QStringLiteral("--planilha"), file});
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.code, 0);
  }

  void fileThatCannotBeRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged") << "danificada.xlsx"
                             << "Não foi possível abrir a planilha danificada.xlsx: o arquivo está danificado ou não "
                                "é uma planilha válida.\n";
    QTest::newRow("missing") << "nenhuma.xlsx"
                             << "Não foi possível abrir a planilha nenhuma.xlsx: o arquivo não foi encontrado.\n";
  }

  // A file that cannot be opened prints nothing to out, only its reason to err, and exits with
  // code 1.
  void fileThatCannotBeRead() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    const Run result = run({QStringLiteral("--planilha"), path(name)});
    QCOMPARE(result.code, 1);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, message);
  }

  void wrongUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList{QStringLiteral("--planilha")};
    QTest::newRow("two files") << QStringList{QStringLiteral("--planilha"), QStringLiteral("a.xlsx"),
                                              QStringLiteral("b.xlsx")};
    // An option given in the place of the file name counts as wrong use, not as a file to open.
    QTest::newRow("an option for a file") << QStringList{QStringLiteral("--planilha"), QStringLiteral("--ajuda")};
  }

  // Every wrong use ends with exit code 2, nothing on out and the same usage line on err.
  void wrongUse() {
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    QCOMPARE(result.code, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("Uso: velmora --planilha ARQUIVO\n"));
  }

  // The program itself, with no display and no database: the same lines, the same exit codes.
  void theProgram() {
    // With the display variables removed, the executable has no graphical display to use, so its
    // output must come without one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The two readable files and the cut-short one, each with the exit code the executable must
    // give.
    for (const auto &[name, code] : {std::pair{QStringLiteral("extrato.xlsx"), 0},
                                     std::pair{QStringLiteral("quebras.xlsx"), 0},
                                     std::pair{QStringLiteral("danificada.xlsx"), 1}}) {
      QProcess program;
      program.setProcessEnvironment(environment);
      program.setWorkingDirectory(m_dir.path());  // no velmora.ini, no server
      program.start(QStringLiteral(VELMORA_EXECUTABLE), {QStringLiteral("--planilha"), path(name)});
      // The process gets thirty seconds at most; the test fails if it has not finished by then.
      QVERIFY(program.waitForFinished(30000));
      // The in-process run gives the expected text. The executable's out and err, read as UTF-8,
      // must match it exactly, accents included.
      const Run expected = run({QStringLiteral("--planilha"), path(name)});
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), code);
      QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), expected.out);
      QCOMPARE(QString::fromUtf8(program.readAllStandardError()), expected.err);
    }
  }
};

QTEST_GUILESS_MAIN(TestSheetCommand)
#include "tst_sheet_command.moc"
