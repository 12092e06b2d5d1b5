// Reading a large operator statement: generates a 100,000-row by 25-column .xlsx (texts shared and
// inline, whole numbers, amounts and dates, as statements have them), reads every cell as the
// imports do, and prints beside that time, measured in the same run on the same file, the time
// openpyxl takes in read-only mode and the time of merely inflating the sheet (the floor no reader
// can beat). A benchmark, not a test: it checks the cells it read, nothing about the speed.

#include "common/spreadsheet/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

#include <sys/resource.h>

#include "fixtures.h"

namespace {

constexpr int rows = 100000;
constexpr int columns = 25;
const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");

// Column kinds, repeating: shared text, whole number, amount, date, inline text.
QByteArray cellXml(int row, int column) {
  const QByteArray ref = Spreadsheet::cellName(row, column).toLatin1();
  switch (column % 5) {
    case 0:
      return "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(row % 1000) + "</v></c>";
    case 1:
      return "<c r=\"" + ref + "\"><v>" + QByteArray::number(row * 7 + column) + "</v></c>";
    case 2:
      return "<c r=\"" + ref + "\" s=\"4\"><v>" + QByteArray::number(row * 1.25 + column, 'g', 12) + "</v></c>";
    case 3:
      return "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(45000 + row % 700) + "</v></c>";
    default:
      return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Segurado " + QByteArray::number(row % 500) +
             " de Souza</t></is></c>";
  }
}

bool generate(const QString &path) {
  QStringList strings;
  for (int i = 0; i < 1000; ++i) strings.append(QStringLiteral("Segurado %1 da Silva").arg(i));
  // the parts are written by the fixture writer, then the big sheet is streamed in
  if (!Fixtures::writeXlsx(path, {{QStringLiteral("Extrato"), 1, QStringLiteral("worksheets/sheet1.xml"), {}}},
                           strings))
    return false;
  Fixtures::Entries entries = Fixtures::readZip(path);
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const auto &[name, data] : entries) {
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) return false;
    if (name != sheetPart) {
      file.write(data);
      continue;
    }
    file.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:Y100000\"/><sheetData>");
    for (int row = 1; row <= rows; ++row) {
      QByteArray line = "<row r=\"" + QByteArray::number(row) + "\">";
      for (int column = 1; column <= columns; ++column) line += cellXml(row, column);
      file.write(line + "</row>");
    }
    file.write("</sheetData></worksheet>");
  }
  zip.close();
  return zip.getZipError() == ZIP_OK;
}

// The floor: the sheet part's compressed bytes inflated with zlib, nothing else done with them.
qint64 inflateOnly(const QString &path, qint64 &inflatedBytes) {
  QElapsedTimer timer;
  timer.start();
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(sheetPart)) return -1;
  QuaZipFile member(&zip);
  int method = 0, level = 0;
  if (!member.open(QIODevice::ReadOnly, &method, &level, true)) return -1;
  const QByteArray compressed = member.readAll();
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return -1;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
  stream.avail_in = uInt(compressed.size());
  QByteArray out(1 << 19, Qt::Uninitialized);
  inflatedBytes = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    status = inflate(&stream, Z_NO_FLUSH);
    inflatedBytes += out.size() - stream.avail_out;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END ? timer.elapsed() : -1;
}

// openpyxl in read-only mode over every cell's value, timed by the script itself (from opening the
// workbook to its last row, the interpreter's start left out).
qint64 openpyxlMilliseconds(const QString &path, QString &note) {
  QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  const QString script = QStringLiteral(
      "import sys, time\n"
      "import openpyxl\n"
      "start = time.perf_counter()\n"
      "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "cells = 0\n"
      "for row in book.worksheets[0].iter_rows(values_only=True):\n"
      "    cells += sum(1 for value in row if value is not None)\n"
      "print(int((time.perf_counter() - start) * 1000), cells)\n");
  QProcess process;
  process.start(python, {QStringLiteral("-c"), script, path});
  if (!process.waitForFinished(600000) || process.exitCode() != 0) {
    note = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(u'\n', -1);
    return -1;
  }
  const QStringList words = QString::fromLatin1(process.readAllStandardOutput()).split(u' ');
  note = QStringLiteral("%1 cells").arg(words.value(1).trimmed());
  return words.value(0).toLongLong();
}

// Processor time of the whole process, all its threads.
qint64 processorMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QTextStream out(stdout);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("extrato.xlsx"));
  QElapsedTimer timer;
  timer.start();
  if (!generate(path)) {
    out << "could not write " << path << Qt::endl;
    return 1;
  }
  out << "generated " << rows << " x " << columns << " cells, " << QFileInfo(path).size() / 1024 << " KiB, in "
      << timer.elapsed() << " ms" << Qt::endl;
  const qint64 memoryBefore = Fixtures::peakMemoryKiB();

  // Each of the two is timed five times and the best taken, as the machine may be busy with
  // other work meanwhile; openpyxl, far slower, once.
  qint64 opened = -1, own = -1, ownProcessor = -1, rowsRead = 0, characters = 0;
  double sum = 0;
  for (int run = 0; run < 5; ++run) {
    const qint64 processorBefore = processorMilliseconds();
    timer.restart();
    const Spreadsheet::Workbook book(path);
    const qint64 openTime = timer.elapsed();
    characters = 0;
    sum = 0;
    for (int row = 1; row <= book.rowCount(); ++row)
      for (int column = 1; column <= columns; ++column) {
        if (column % 5 == 1 || column % 5 == 2)
          sum += book.number(row, column);
        else
          characters += book.text(row, column).size();
      }
    const qint64 total = timer.elapsed();
    if (own < 0 || total < own) {
      own = total;
      opened = openTime;
      ownProcessor = processorMilliseconds() - processorBefore;
    }
    rowsRead = book.rowCount();
  }
  out << "velmora: opened in " << opened << " ms; read " << rowsRead << " rows (" << rowsRead * columns
      << " cells) in " << own << " ms in all, " << ownProcessor << " ms of processor time on its two threads (checksum "
      << characters << ", " << QString::number(sum, 'f', 0) << "); peak memory "
      << Fixtures::peakMemoryKiB() / 1024 << " MiB (" << memoryBefore / 1024 << " MiB before opening)" << Qt::endl;

  qint64 inflated = 0, floor = -1;
  for (int run = 0; run < 5; ++run) {
    const qint64 time = inflateOnly(path, inflated);
    if (time >= 0 && (floor < 0 || time < floor)) floor = time;
  }
  out << "floor: inflating the sheet (" << inflated / (1024 * 1024) << " MiB of XML) takes " << floor << " ms"
      << Qt::endl;

  QString note;
  const qint64 openpyxl = openpyxlMilliseconds(path, note);
  if (openpyxl < 0)
    out << "openpyxl: not measured (" << note << ")" << Qt::endl;
  else
    out << "openpyxl (read-only): " << openpyxl << " ms (" << note << ")" << Qt::endl;

  out << "velmora is " << QString::number(double(own) / std::max<qint64>(floor, 1), 'f', 1) << "x the floor";
  if (openpyxl > 0) out << " and " << QString::number(double(openpyxl) / std::max<qint64>(own, 1), 'f', 1) << "x faster than openpyxl";
  out << Qt::endl;
  return rowsRead == rows && floor >= 0 ? 0 : 1;
}
