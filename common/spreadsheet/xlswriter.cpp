#include "common/spreadsheet/xlswriter.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>

namespace Spreadsheet {

namespace {

constexpr int maxRecordBody = 8224;
constexpr int maxRows = 65536;
constexpr int maxColumns = 256;
constexpr int maxTextLength = 32767;

bool latin1Only(const QString &text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Characters of a text from `from`, one byte each when all fit Latin-1, else UTF-16.
void appendCharacters(QByteArray &out, const QString &text, qsizetype from, qsizetype count, bool wide) {
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text.at(i).unicode();
    out.append(char(c & 0xFF));
    if (wide) out.append(char(c >> 8));
  }
}

// Cell formats after the 15 style formats.
enum CellFormat : quint16 { General = 15, DateFormat = 16, AmountFormat = 17, BoldFormat = 18 };

QString failure(const QString &reason) { return QStringLiteral("Não foi possível montar a planilha: %1").arg(reason); }

}  // namespace

QByteArray biffBeginOfStream(quint16 kind) {
  BiffBytes b;
  b.u16(0x0600);  // BIFF8
  b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
  b.u16(0x0DBB);
  b.u16(0x07CC);
  b.u32(0x000100C1);
  b.u32(0x00000406);
  return b.data;
}

QByteArray biffDimensions(int rows, int columns) {
  BiffBytes b;
  b.u32(0);
  b.u32(quint32(rows));
  b.u16(0);
  b.u16(quint16(columns));
  b.u16(0);
  return b.data;
}

QByteArray biffFont(bool bold) {
  BiffBytes b;
  b.u16(200);  // 10 points
  b.u16(0);
  b.u16(0x7FFF);
  b.u16(bold ? 700 : 400);
  b.u16(0);
  b.u8(0);
  b.u8(0);
  b.u8(0);
  b.u8(0);
  b.u8(5);
  b.u8(0);  // 8-bit characters
  b.data.append("Arial");
  return b.data;
}

QByteArray biffFormat(quint16 fontIndex, quint16 format, bool styleRecord) {
  BiffBytes b;
  b.u16(fontIndex);
  b.u16(format);
  b.u16(styleRecord ? 0xFFF5 : 0x0001);  // style, or cell locked with the Normal style
  b.u16(0x0020);
  b.u16(0);
  b.u32(0);
  b.u32(0);
  b.u16(0x20C0);
  return b.data;
}

QByteArray biffRecord(quint16 type, const QByteArray &body) {
  BiffBytes b;
  b.u16(type);
  b.u16(quint16(body.size()));
  b.data.append(body);
  return b.data;
}

QByteArray sharedStringTable(const QList<QString> &strings, quint32 totalUses) {
  QList<QByteArray> bodies;
  BiffBytes first;
  first.u32(totalUses);
  first.u32(quint32(strings.size()));
  bodies.append(first.data);
  for (const QString &text : strings) {
    const bool wide = !latin1Only(text);
    const int charSize = wide ? 2 : 1;
    // A text's header stays whole in one record, with its first character when it has one.
    if (bodies.last().size() + 3 + (text.isEmpty() ? 0 : charSize) > maxRecordBody) bodies.append(QByteArray());
    BiffBytes header;
    header.u16(quint16(text.size()));
    header.u8(wide ? 1 : 0);
    bodies.last().append(header.data);
    qsizetype done = 0;
    while (done < text.size()) {
      qsizetype room = (maxRecordBody - bodies.last().size()) / charSize;
      if (room == 0) {
        // the rest in a CONTINUE record, which starts with the characters' width again
        bodies.append(QByteArray(1, char(wide ? 1 : 0)));
        room = (maxRecordBody - 1) / charSize;
      }
      const qsizetype count = std::min(room, text.size() - done);
      appendCharacters(bodies.last(), text, done, count, wide);
      done += count;
    }
  }
  QByteArray out = biffRecord(0x00FC, bodies.first());
  for (qsizetype i = 1; i < bodies.size(); ++i) out += biffRecord(0x003C, bodies.at(i));
  return out;
}

QByteArray compoundFile(const QByteArray &workbookStream) {
  constexpr int sectorSize = 512;
  constexpr quint32 perSector = sectorSize / 4;
  constexpr quint32 headerFatEntries = 109;
  constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatMark = 0xFFFFFFFD, difatMark = 0xFFFFFFFC,
                    noStream = 0xFFFFFFFF;
  QByteArray stream = workbookStream;
  // Streams below 4,096 bytes would belong in the mini stream; padding after the last record keeps
  // this one in ordinary sectors.
  if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
  const quint32 streamSize = quint32(stream.size());
  const quint32 streamSectors = (streamSize + sectorSize - 1) / sectorSize;
  stream.append(QByteArray(qsizetype(streamSectors) * sectorSize - stream.size(), '\0'));

  // The allocation table covers every sector, its own and the DIFAT's included.
  quint32 fatSectors = 1, difatSectors = 0;
  for (;;) {
    const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
    const quint32 neededFat = (total + perSector - 1) / perSector;
    const quint32 neededDifat =
        neededFat > headerFatEntries ? (neededFat - headerFatEntries + perSector - 2) / (perSector - 1) : 0;
    if (neededFat == fatSectors && neededDifat == difatSectors) break;
    fatSectors = std::max(fatSectors, neededFat);
    difatSectors = std::max(difatSectors, neededDifat);
  }
  const quint32 directorySector = streamSectors;
  const quint32 firstFat = directorySector + 1;
  const quint32 firstDifat = firstFat + fatSectors;

  BiffBytes header;
  header.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header.data.append(QByteArray(16, '\0'));
  header.u16(0x003E);
  header.u16(0x0003);
  header.u16(0xFFFE);
  header.u16(9);  // 512-byte sectors
  header.u16(6);
  header.data.append(QByteArray(6, '\0'));
  header.u32(0);  // directory sectors (version 3)
  header.u32(fatSectors);
  header.u32(directorySector);
  header.u32(0);
  header.u32(4096);        // mini stream cut-off
  header.u32(endOfChain);  // no mini FAT
  header.u32(0);
  header.u32(difatSectors ? firstDifat : endOfChain);
  header.u32(difatSectors);
  for (quint32 i = 0; i < headerFatEntries; ++i) header.u32(i < fatSectors ? firstFat + i : freeSector);

  BiffBytes fat;
  for (quint32 i = 0; i < streamSectors; ++i) fat.u32(i + 1 == streamSectors ? endOfChain : i + 1);
  fat.u32(endOfChain);  // the directory
  for (quint32 i = 0; i < fatSectors; ++i) fat.u32(fatMark);
  for (quint32 i = 0; i < difatSectors; ++i) fat.u32(difatMark);
  fat.data.append(QByteArray(qsizetype(fatSectors) * sectorSize - fat.data.size(), '\xFF'));

  BiffBytes difat;
  for (quint32 d = 0; d < difatSectors; ++d) {
    for (quint32 i = 0; i < perSector - 1; ++i) {
      const quint32 listed = headerFatEntries + d * (perSector - 1) + i;
      difat.u32(listed < fatSectors ? firstFat + listed : freeSector);
    }
    difat.u32(d + 1 == difatSectors ? endOfChain : firstDifat + d + 1);
  }

  auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
    BiffBytes e;
    e.utf16(name);
    e.u16(0);
    e.data.append(QByteArray(64 - e.data.size(), '\0'));
    e.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    e.u8(type);
    e.u8(1);  // black
    e.u32(noStream);
    e.u32(noStream);
    e.u32(child);
    e.data.append(QByteArray(16 + 4 + 8 + 8, '\0'));
    e.u32(start);
    e.u32(size);
    e.u32(0);
    return e.data;
  };
  const QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0) +
                               entry(QStringLiteral("Workbook"), 2, noStream, 0, streamSize) +
                               entry(QString(), 0, noStream, 0, 0) + entry(QString(), 0, noStream, 0, 0);
  return header.data + stream + directory + fat.data + difat.data;
}

QByteArray xlsWorkbook(const QString &sheetName, const QList<XlsCell> &cells, QString *error) {
  auto fail = [error](const QString &reason) {
    if (error) *error = failure(reason);
    return QByteArray();
  };
  QList<QString> strings;
  QHash<QString, quint32> stringIndex;
  quint32 uses = 0;
  int rows = 0, columns = 0;
  QByteArray cellRecords;
  for (const XlsCell &cell : cells) {
    if (cell.row < 0 || cell.row >= maxRows || cell.column < 0 || cell.column >= maxColumns)
      return fail(QStringLiteral("a planilha .xls tem no máximo %1 linhas e %2 colunas.").arg(maxRows).arg(maxColumns));
    // An empty text is left out, as a blank cell: freexl refuses a workbook whose shared texts hold an
    // empty one before others.
    if (cell.kind == XlsCell::Kind::Text && cell.text.isEmpty()) continue;
    rows = std::max(rows, cell.row + 1);
    columns = std::max(columns, cell.column + 1);
    BiffBytes b;
    b.u16(quint16(cell.row));
    b.u16(quint16(cell.column));
    switch (cell.kind) {
      case XlsCell::Kind::Text: {
        if (cell.text.size() > maxTextLength)
          return fail(QStringLiteral("um texto passa de %1 caracteres, o máximo de uma célula .xls.").arg(maxTextLength));
        b.u16(cell.bold ? BoldFormat : General);
        auto found = stringIndex.constFind(cell.text);
        if (found == stringIndex.constEnd()) {
          found = stringIndex.insert(cell.text, quint32(strings.size()));
          strings.append(cell.text);
        }
        b.u32(*found);
        ++uses;
        cellRecords += biffRecord(0x00FD, b.data);  // LABELSST
        break;
      }
      case XlsCell::Kind::Number:
      case XlsCell::Kind::Amount:
        b.u16(cell.kind == XlsCell::Kind::Amount ? AmountFormat : General);
        b.f64(cell.number);
        cellRecords += biffRecord(0x0203, b.data);  // NUMBER
        break;
      case XlsCell::Kind::Date:
        b.u16(DateFormat);
        b.f64(double(QDate(1899, 12, 30).daysTo(cell.date)));
        cellRecords += biffRecord(0x0203, b.data);
        break;
    }
  }

  QByteArray globals = biffRecord(0x0809, biffBeginOfStream(0x0005));
  BiffBytes codepage;
  codepage.u16(0x04B0);  // UTF-16
  globals += biffRecord(0x0042, codepage.data);
  globals += biffRecord(0x0022, QByteArray(2, '\0'));  // dates counted from 1900
  globals += biffRecord(0x0031, biffFont(false));
  globals += biffRecord(0x0031, biffFont(true));
  for (int i = 0; i < 15; ++i) globals += biffRecord(0x00E0, biffFormat(0, 0, true));
  globals += biffRecord(0x00E0, biffFormat(0, 0, false));   // general
  globals += biffRecord(0x00E0, biffFormat(0, 14, false));  // date
  globals += biffRecord(0x00E0, biffFormat(0, 4, false));   // #,##0.00
  globals += biffRecord(0x00E0, biffFormat(1, 0, false));   // bold

  QString name = sheetName.left(31);
  if (name.isEmpty()) name = QStringLiteral("Planilha1");
  BiffBytes sheetEntry;  // BOUNDSHEET without its position
  sheetEntry.u8(0);  // visible
  sheetEntry.u8(0);  // worksheet
  sheetEntry.u8(quint8(name.size()));
  sheetEntry.u8(1);  // UTF-16
  sheetEntry.utf16(name);
  const QByteArray sst = sharedStringTable(strings, uses);
  const QByteArray eof = biffRecord(0x000A, {});
  const quint32 sheetAt = quint32(globals.size() + 4 + 4 + sheetEntry.data.size() + sst.size() + eof.size());
  BiffBytes boundSheet;
  boundSheet.u32(sheetAt);
  boundSheet.data += sheetEntry.data;
  globals += biffRecord(0x0085, boundSheet.data) + sst + eof;

  const QByteArray sheet =
      biffRecord(0x0809, biffBeginOfStream(0x0010)) + biffRecord(0x0200, biffDimensions(rows, columns)) + cellRecords + eof;
  return compoundFile(globals + sheet);
}

}  // namespace Spreadsheet
