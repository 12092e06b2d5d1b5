#pragma once
// Small workbooks written by the tests themselves: .xlsx and .ods packages from their XML parts,
// and a legacy .xls (a BIFF8 stream in a compound file) from a list of cells.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Fixtures {

using Entries = QList<std::pair<QString, QByteArray>>;

// Writes a zip with the entries in the given order, the ones named in stored without compression;
// false on failure.
bool writeZip(const QString &path, const Entries &entries, const QStringList &stored = {});
Entries readZip(const QString &path);
QByteArray zipEntry(const QString &path, const QString &name);

struct XlsxSheet {
  QString name;
  int sheetId;
  QString part;    // "worksheets/sheet1.xml", under xl/
  QByteArray xml;  // the whole worksheet part
};

// A worksheet part: the main namespace, the rows given, and optional parts before and after them.
QByteArray worksheet(const QByteArray &rows, const QByteArray &before = {}, const QByteArray &after = {});

// Styles used by the fixtures, as cell format indexes (the s= of a cell):
//   0 general, 1 custom "dd/mm/yyyy", 2 built-in date 14, 3 bold white on red header,
//   4 "#,##0.00", 5 custom "dd/mm/yyyy hh:mm"
QByteArray standardStyles();

// The sheets appear in the workbook in the order given (the first is the workbook's first sheet).
// extraEntries are added as they are (for instance a calculation chain, with its relationship in
// extraRelationships).
bool writeXlsx(const QString &path, const QList<XlsxSheet> &sheets, const QStringList &sharedStrings,
               const QByteArray &styles = standardStyles(), const Entries &extraEntries = {},
               const QByteArray &extraRelationships = {}, const QByteArray &extraContentTypes = {});

// An OpenDocument spreadsheet whose body (the office:spreadsheet contents) is given.
bool writeOds(const QString &path, const QByteArray &spreadsheetBody);

// Damage done to one member of a zip's bytes, for the tests of damaged files. Each gives the
// changed bytes, or the bytes unchanged when the member is not there.
// Where the member's stored (compressed) bytes begin in the zip, and how many there are; -1 when
// there is no such member.
qsizetype memberData(const QByteArray &zip, const QString &member, qsizetype *size = nullptr);
// One byte of the member's stored bytes, counted from their start, replaced.
QByteArray withByte(const QByteArray &zip, const QString &member, qsizetype offset, char value);
// The member's CRC, in its local header and in the central directory, replaced.
QByteArray withCrc(const QByteArray &zip, const QString &member, quint32 crc);
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// The process's peak resident memory so far, in KiB.
qint64 peakMemoryKiB();

// A python3 that has openpyxl (Debian's, installed by scripts/install-deps.sh), or empty.
QString pythonWithOpenpyxl();
// The folder of the committed test workbooks and their scripts.
QString filesFolder();

// A cell of a legacy workbook: text, number, a date (a serial day shown as dd/mm/yyyy), a boolean,
// or a formula with its stored result: a number, a text (in the STRING record that follows), a text
// whose STRING record is missing, a boolean, an error code, an empty text.
struct XlsCell {
  enum class Kind {
    Text,
    Number,
    Date,
    Boolean,
    FormulaNumber,
    FormulaText,
    FormulaTextMissing,
    FormulaBoolean,
    FormulaError,
    FormulaEmpty
  };
  int row;     // from 0
  int column;  // from 0
  Kind kind;
  QString text;
  double number = 0;  // the number; for booleans 0 or 1; for errors the code (7 is #DIV/0!)
};

// A BIFF8 workbook with two sheets, "Primeira" holding the cells, "Segunda" holding secondSheet.
bool writeXls(const QString &path, const QList<XlsCell> &cells, const QList<XlsCell> &secondSheet);

}  // namespace Fixtures
