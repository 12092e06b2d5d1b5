#pragma once
// Writing legacy Excel 97-2003 workbooks (.xls): one sheet of text, number and date cells as a BIFF8
// workbook stream inside a compound file. Any size the format holds: the shared texts go on in
// CONTINUE records past a record's 8,224 bytes, the file's allocation table takes as many sectors as
// the stream needs, listed past the header's 109 in DIFAT sectors.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace Spreadsheet {

struct XlsCell {
  enum class Kind { Text, Number, Amount, Date };
  int row = 0;     // from 0, below 65,536
  int column = 0;  // from 0, below 256
  Kind kind = Kind::Text;
  QString text;       // Text, at most 32,767 characters; an empty one is a blank cell
  double number = 0;  // Number, Amount (shown #,##0.00)
  QDate date;         // Date (shown as a date)
  bool bold = false;  // Text: a title

  static XlsCell ofText(int row, int column, const QString &text, bool bold = false) {
    return {row, column, Kind::Text, text, 0, {}, bold};
  }
  static XlsCell ofNumber(int row, int column, double number) { return {row, column, Kind::Number, {}, number, {}, false}; }
  static XlsCell ofAmount(int row, int column, double amount) { return {row, column, Kind::Amount, {}, amount, {}, false}; }
  static XlsCell ofDate(int row, int column, const QDate &date) { return {row, column, Kind::Date, {}, 0, date, false}; }
};

// The bytes of the workbook, or empty with a message in Portuguese in *error for cells the format
// cannot hold.
QByteArray xlsWorkbook(const QString &sheetName, const QList<XlsCell> &cells, QString *error);

// The parts, for writers of other workbooks: a BIFF record; the shared-text table (SST and its
// CONTINUE records) of the texts in order; a compound file holding the workbook stream.
QByteArray biffRecord(quint16 type, const QByteArray &body);
// A record's body, its values little-endian.
class BiffBytes {
 public:
  QByteArray data;
  void u8(quint8 v) { data.append(char(v)); }
  void u16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    data.append(b, 2);
  }
  void u32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    data.append(b, 4);
  }
  void f64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    u32(quint32(bits));
    u32(quint32(bits >> 32));
  }
  void utf16(const QString &s) {
    for (const QChar c : s) u16(c.unicode());
  }
};
// The bodies of a BOF record (0x0005 workbook globals, 0x0010 worksheet), of a 10-point Arial FONT, and of
// an XF with the font and number format given, a style's or a cell's.
QByteArray biffBeginOfStream(quint16 kind);
// The body of a sheet's DIMENSIONS record: the rows and columns its cells take, from the first.
QByteArray biffDimensions(int rows, int columns);
QByteArray biffFont(bool bold);
QByteArray biffFormat(quint16 fontIndex, quint16 format, bool styleRecord);
QByteArray sharedStringTable(const QList<QString> &strings, quint32 totalUses);
QByteArray compoundFile(const QByteArray &workbookStream);

}  // namespace Spreadsheet
