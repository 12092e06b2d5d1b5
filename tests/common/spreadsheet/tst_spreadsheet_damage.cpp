// Damaged and hostile workbooks: every one ends, within seconds and a bounded amount of memory, in
// its values or in a Spreadsheet::Error naming the file, never in a hang, a crash or values taken
// from a damaged part.

#include "common/spreadsheet/workbook.h"
#include "fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Spreadsheet::Workbook;

namespace {

const QByteArray sheetRows =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
    R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2"><v>1234.56</v></c><c r="C2" s="1"><v>45366</v></c></row>)"
    R"(<row r="3"><c r="A3" t="s"><v>4</v></c><c r="B3"><f>B2*2</f><v>2469.12</v></c><c r="C3" s="1"><v>45367</v></c></row>)";
const QStringList sharedStrings{QStringLiteral("Proposta"), QStringLiteral("Valor"), QStringLiteral("Data"),
                                QStringLiteral("0012345"), QStringLiteral("0012346")};
const QByteArray odsBody =
    R"(<table:table table:name="Extrato"><table:table-row><table:table-cell office:value-type="string"><text:p>Proposta</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="date" office:date-value="2024-03-15"><text:p>15/03/2024</text:p></table:table-cell></table:table-row>)"
    R"(<table:table-row table:number-rows-repeated="3"><table:table-cell office:value-type="string"><text:p>0012345</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="float" office:value="1234.56" table:formula="of:=1234.56"><text:p>1234,56</text:p></table:table-cell></table:table-row>)"
    R"(</table:table>)";

const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString contentPart = QStringLiteral("content.xml");

// The outcome of reading a file in a child process, so that a crash or a hang is seen, not suffered.
enum class Outcome { Read, Error, OtherException, Crash, Hang };

const char *nameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Read:
      return "read";
    case Outcome::Error:
      return "error";
    case Outcome::OtherException:
      return "an exception other than Spreadsheet::Error";
    case Outcome::Crash:
      return "a crash";
    case Outcome::Hang:
      return "a hang";
  }
  return "?";
}

// Opens the file and reads every cell it says it has, in a child limited to a gigabyte of memory
// and to timeoutMs.
Outcome readInChild(const QString &path, int timeoutMs) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &memory);
    int code = 0;
    try {
      const Workbook book(path);
      for (int row = 1; row <= book.rowCount(); ++row)
        for (int column = 1; column <= book.columnCount(row); ++column) {
          try {
            book.text(row, column);
          } catch (const Spreadsheet::Error &) {  // one cell that cannot be read
          }
        }
    } catch (const Spreadsheet::Error &) {
      code = 1;
    } catch (...) {
      code = 2;
    }
    _exit(code);
  }
  QElapsedTimer timer;
  timer.start();
  while (true) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      if (WIFSIGNALED(status)) return Outcome::Crash;
      const int code = WEXITSTATUS(status);
      return code == 0 ? Outcome::Read : code == 1 ? Outcome::Error : Outcome::OtherException;
    }
    if (timer.elapsed() > timeoutMs) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return Outcome::Hang;
    }
    usleep(500);
  }
}

}  // namespace

class TestSpreadsheetDamage : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  QString path(const QString &name) const { return m_dir.filePath(name); }

  // The error opening or reading the file gives, and how long it took to come.
  QString errorOf(const QString &file, qint64 *milliseconds = nullptr) {
    QElapsedTimer timer;
    timer.start();
    QString message;
    try {
      const Workbook book(file);
      for (int row = 1; row <= book.rowCount(); ++row)
        for (int column = 1; column <= book.columnCount(row); ++column) book.text(row, column);
    } catch (const Spreadsheet::Error &error) {
      message = error.message();
    }
    if (milliseconds) *milliseconds = timer.elapsed();
    return message;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(Fixtures::writeXlsx(
        path(QStringLiteral("extrato.xlsx")),
        {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"), Fixtures::worksheet(sheetRows)}},
        sharedStrings));
    QVERIFY(Fixtures::writeOds(path(QStringLiteral("extrato.ods")), odsBody));
    using Cell = Fixtures::XlsCell;
    QVERIFY(Fixtures::writeXls(path(QStringLiteral("extrato.xls")),
                               {{0, 0, Cell::Kind::Text, QStringLiteral("Proposta")},
                                {1, 0, Cell::Kind::Text, QStringLiteral("0012345")},
                                {1, 1, Cell::Kind::Number, {}, 1234.56},
                                {1, 2, Cell::Kind::Date, {}, 45366},
                                {2, 1, Cell::Kind::FormulaNumber, {}, 2469.12},
                                {2, 2, Cell::Kind::FormulaText, QStringLiteral("ok")}},
                               {}));
    // the same workbooks with their main part stored as it is, so that a changed value is a
    // changed byte of the file
    for (const auto &[name, part] : {std::pair{QStringLiteral("extrato.xlsx"), sheetPart},
                                     std::pair{QStringLiteral("extrato.ods"), contentPart}}) {
      QVERIFY(Fixtures::writeZip(path(QStringLiteral("aberto-") + name), Fixtures::readZip(path(name)),
                                 {part, QStringLiteral("xl/sharedStrings.xml")}));
      QVERIFY(Workbook(path(QStringLiteral("aberto-") + name)).rowCount() > 0);
    }
  }

  // A changed byte in the compressed content: an error naming the part, within seconds (such a
  // file once made the reader loop for good).
  void damagedCompressedContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::addColumn<double>("where");  // the place of the changed byte, as a fraction of the part's bytes
    for (const double where : {0.2, 0.5, 0.8}) {
      QTest::addRow("xlsx sheet at %.1f", where) << "extrato.xlsx" << sheetPart << where;
      QTest::addRow("ods content at %.1f", where) << "extrato.ods" << contentPart << where;
    }
  }

  void damagedCompressedContent() {
    QFETCH(QString, name);
    QFETCH(QString, part);
    QFETCH(double, where);
    const QByteArray zip = Fixtures::readFile(path(name));
    qsizetype size = 0;
    const qsizetype data = Fixtures::memberData(zip, part, &size);
    QVERIFY(data > 0 && size > 10);
    const qsizetype offset = qsizetype(size * where);
    const QString damaged = path(QStringLiteral("danificada-") + name);
    QVERIFY(Fixtures::writeFile(damaged, Fixtures::withByte(zip, part, offset, char(zip[data + offset] ^ 0x5A))));
    qint64 milliseconds = 0;
    const QString message = errorOf(damaged, &milliseconds);
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível abrir a planilha danificada-%1: o arquivo está "
                                               "danificado")
                                    .arg(name)),
             qPrintable(message));
    QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY(milliseconds < 5000);
  }

  // A part whose bytes no longer match its CRC is never read as sound: not when a value of it
  // changed (a proposal number, a date), and not when only the recorded CRC did, whether the part
  // holds values or not.
  void crcFailure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");  // the bytes of the part changed into...
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("proposal number in the shared texts")
        << "aberto-extrato.xlsx" << "xl/sharedStrings.xml" << QByteArray("0012345") << QByteArray("0012845");
    QTest::newRow("date serial in the sheet")
        << "aberto-extrato.xlsx" << sheetPart << QByteArray("45366") << QByteArray("45399");
    QTest::newRow("date in the ods content")
        << "aberto-extrato.ods" << contentPart << QByteArray("2024-03-15") << QByteArray("2024-08-15");
    QTest::newRow("recorded CRC of the sheet") << "extrato.xlsx" << sheetPart << QByteArray() << QByteArray();
    QTest::newRow("recorded CRC of the styles")
        << "extrato.xlsx" << "xl/styles.xml" << QByteArray() << QByteArray();
    QTest::newRow("recorded CRC of the ods manifest")
        << "extrato.ods" << "META-INF/manifest.xml" << QByteArray() << QByteArray();
  }

  void crcFailure() {
    QFETCH(QString, name);
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray zip = Fixtures::readFile(path(name));
    if (from.isEmpty()) {
      zip = Fixtures::withCrc(zip, part, 0x12345678);
    } else {
      qsizetype size = 0;
      const qsizetype data = Fixtures::memberData(zip, part, &size);
      const qsizetype at = zip.indexOf(from, data);
      QVERIFY(at >= data && at + from.size() <= data + size);
      zip.replace(at, to.size(), to);
    }
    const QString damaged = path(QStringLiteral("crc-") + name);
    QVERIFY(Fixtures::writeFile(damaged, zip));
    QCOMPARE(errorOf(damaged), QStringLiteral("Não foi possível abrir a planilha crc-%1: o arquivo está danificado: o "
                                              "conteúdo de %2 não confere com a sua soma de verificação (CRC).")
                                   .arg(name, part));
  }

  // Repetitions and blanks of an OpenDocument sheet are counts: the absurd ones are refused, the
  // large sound ones read without a cell kept for each.
  void repeatCounts_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");  // empty: the sheet reads
    const QString absurd = QStringLiteral(
        "o arquivo está danificado: content.xml repete linhas, células ou espaços além do tamanho de uma planilha "
        "(1.048.576 linhas por 16.384 colunas).");
    const QString tooMany = QStringLiteral(
        "a planilha tem mais de 10.000.000 de células preenchidas, mais do que o programa lê de uma vez; divida-a em "
        "arquivos menores.");
    const QByteArray value = R"(<table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>)";
    auto table = [](const QByteArray &rows) { return "<table:table table:name=\"T\">" + rows + "</table:table>"; };
    QTest::newRow("a value repeated over two billion rows")
        << table("<table:table-row table:number-rows-repeated=\"2000000000\">" + value + "</table:table-row>") << absurd;
    QTest::newRow("a value repeated over two billion columns")
        << table("<table:table-row>" + QByteArray(value).replace("<table:table-cell ", "<table:table-cell table:number-columns-repeated=\"2000000000\" ") + "</table:table-row>")
        << absurd;
    QTest::newRow("two billion blanks")
        << table(R"(<table:table-row><table:table-cell office:value-type="string"><text:p>a<text:s text:c="2000000000"/>b</text:p></table:table-cell></table:table-row>)")
        << absurd;
    QTest::newRow("a count that is no number")
        << table("<table:table-row table:number-rows-repeated=\"muitas\">" + value + "</table:table-row>")
        << "o arquivo está danificado: a parte content.xml está incompleta ou malformada.";
    QTest::newRow("a value in every cell of a sheet")
        << table("<table:table-row table:number-rows-repeated=\"1048576\">" + QByteArray(value).replace("<table:table-cell ", "<table:table-cell table:number-columns-repeated=\"16384\" ") + "</table:table-row>")
        << tooMany;
    QTest::newRow("empty rows to the last one, then a value")
        << table("<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row><table:table-row>" + value + "</table:table-row>")
        << QString();
    QTest::newRow("a value over a thousand rows and a hundred columns")
        << table("<table:table-row table:number-rows-repeated=\"1000\">" + QByteArray(value).replace("<table:table-cell ", "<table:table-cell table:number-columns-repeated=\"100\" ") + "</table:table-row>")
        << QString();
  }

  void repeatCounts() {
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("repetida.ods"));
    QVERIFY(Fixtures::writeOds(file, body));
    const qint64 memoryBefore = Fixtures::peakMemoryKiB();
    QElapsedTimer timer;
    timer.start();
    if (!reason.isEmpty()) {
      QCOMPARE(errorOf(file), QStringLiteral("Não foi possível abrir a planilha repetida.ods: ") + reason);
    } else {
      const Workbook book(file);
      const int rows = book.rowCount();
      const int columns = book.columnCount();
      QVERIFY(rows == 1048576 || (rows == 1000 && columns == 100));
      QCOMPARE(book.number(rows, columns), 7.0);
      QCOMPARE(book.number(1, 1), rows == 1000 ? 7.0 : 0.0);
      QVERIFY(book.isEmpty(rows + 1, 1));
      QVERIFY(book.isEmpty(1, columns + 1));
    }
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY2(Fixtures::peakMemoryKiB() - memoryBefore < 100 * 1024, "more than 100 MB for a 1 KB file");
  }

  // A part that says it inflates to more than a reader would ever read is refused before it is.
  void oversizedPart() {
    QByteArray zip = Fixtures::readFile(path(QStringLiteral("extrato.xlsx")));
    // the sheet's uncompressed size in its central directory entry, 24 bytes into the entry
    bool found = false;
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
      const int nameLength = qFromLittleEndian<quint16>(zip.constData() + at + 28);
      if (zip.mid(at + 46, nameLength) != sheetPart.toUtf8()) continue;
      qToLittleEndian<quint32>(0xF0000000u, zip.data() + at + 24);
      found = true;
    }
    QVERIFY(found);
    const QString file = path(QStringLiteral("enorme.xlsx"));
    QVERIFY(Fixtures::writeFile(file, zip));
    QCOMPARE(errorOf(file), QStringLiteral("Não foi possível abrir a planilha enorme.xlsx: a planilha é grande demais "
                                           "para ser lida: %1 tem mais de 1024 MB.")
                                .arg(sheetPart));
  }

  // Hundreds of damaged copies of the sound workbooks (cut short, bytes changed, parts left out),
  // each read in a child process: each ends in its values or an error, never a crash or a hang.
  void damagedCopies() {
    QRandomGenerator random(20240315);  // the same copies every run
    struct Copy {
      QString label;
      QByteArray bytes;
    };
    QList<Copy> copies;
    for (const QString name : {QStringLiteral("extrato.xlsx"), QStringLiteral("extrato.ods"),
                               QStringLiteral("extrato.xls"), QStringLiteral("aberto-extrato.xlsx")}) {
      const QByteArray sound = Fixtures::readFile(path(name));
      QVERIFY(!sound.isEmpty());
      for (int i = 1; i <= 24; ++i) {
        const qsizetype size = sound.size() * i / 25;
        copies.append({QStringLiteral("%1 cut at %2").arg(name).arg(size), sound.left(size)});
      }
      for (int i = 0; i < 50; ++i) {
        QByteArray bytes = sound;
        const qsizetype at = random.bounded(qsizetype(bytes.size()));
        bytes[at] = char(bytes[at] ^ (1 + random.bounded(255)));
        copies.append({QStringLiteral("%1 byte %2 changed").arg(name).arg(at), bytes});
      }
      if (name.endsWith(u"xls")) continue;
      const Fixtures::Entries entries = Fixtures::readZip(path(name));
      for (qsizetype left = 0; left < entries.size(); ++left) {
        Fixtures::Entries fewer = entries;
        fewer.removeAt(left);
        const QString file = path(QStringLiteral("sem.zip"));
        QVERIFY(Fixtures::writeZip(file, fewer));
        copies.append({QStringLiteral("%1 without %2").arg(name, entries[left].first), Fixtures::readFile(file)});
      }
    }
    QVERIFY(copies.size() >= 300);
    int errors = 0;
    for (const Copy &copy : copies) {
      const QString file = path(QStringLiteral("copia") + copy.label.section(u' ', 0, 0).section(u'.', -1).prepend(u'.'));
      QVERIFY(Fixtures::writeFile(file, copy.bytes));
      const Outcome outcome = readInChild(file, 10000);
      QVERIFY2(outcome == Outcome::Read || outcome == Outcome::Error,
               qPrintable(QStringLiteral("%1: %2").arg(copy.label, QString::fromLatin1(nameOf(outcome)))));
      if (outcome == Outcome::Error) ++errors;
    }
    QVERIFY(errors > copies.size() / 2);  // the copies are damaged enough to be told apart
  }
};

QTEST_GUILESS_MAIN(TestSpreadsheetDamage)
#include "tst_spreadsheet_damage.moc"
