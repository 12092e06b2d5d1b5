/*
 * Builds the workbooks and damaged archives the spreadsheet tests read. Zip packages are written
 * and read back through QuaZip; writeXlsx and writeOds assemble their XML parts in memory and hand
 * them to writeZip. The damage helpers work on raw zip bytes, finding a member through the
 * end-of-central-directory record and its central entry. writeXls builds both sheets' BIFF streams
 * first, since their text cells fill one shared string list that the globals need. Only then can
 * it size the globals and place the sheet offsets in the BOUNDSHEET records.
 */
#include "fixtures.h"

#include "common/spreadsheet/xlswriter.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>


namespace Fixtures {

// Entries are written in list order; any member that fails to open aborts with false, and success
// is judged only by the zip's error state after close.
bool writeZip(const QString &path, const Entries &entries, const QStringList &stored) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const auto &[name, data] : entries) {
    QuaZipFile file(&zip);
    // an OpenDocument's mimetype entry is stored uncompressed
    const int method = name == u"mimetype" || stored.contains(name) ? 0 : Z_DEFLATED;
    // The two arguments before the method are the password (none) and the CRC, which QuaZip
    // computes itself when not writing raw data.
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, method)) return false;
    file.write(data);
    // Each member is closed before the next QuaZipFile opens on the same zip, as one archive holds
    // only one open member at a time.
    file.close();
  }
  zip.close();
  return zip.getZipError() == ZIP_OK;
}

// Members come back in the archive's directory order, inflated; an archive that cannot be opened
// gives an empty list.
Entries readZip(const QString &path) {
  Entries entries;
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) return entries;
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    entries.append({zip.getCurrentFileName(), file.readAll()});
  }
  return entries;
}

// Reads and inflates every member to return one, so a missing member and an empty one both give an
// empty array.
QByteArray zipEntry(const QString &path, const QString &name) {
  for (const auto &[entry, data] : readZip(path))
    if (entry == name) return data;
  return {};
}

namespace {

// Little-endian reads at a byte offset; the caller keeps offset plus width within the bytes.
quint16 u16At(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 u32At(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

// Where the member's local header and its central directory entry are.
bool memberHeaders(const QByteArray &zip, const QString &member, qsizetype &local, qsizetype &central) {
  const QByteArray name = member.toUtf8();
  // The last "PK\x05\x06" is taken as the end-of-central-directory record: offset 16 holds where
  // the central directory starts, offset 10 its total entry count. The loop body runs at most once
  // because of the break; with no signature lastIndexOf gives -1 and the result is false.
  for (qsizetype at = zip.lastIndexOf("PK\x05\x06"); at >= 0;) {
    qsizetype entry = u32At(zip, at + 16);
    // Each central entry is 46 fixed bytes followed by name, extra field and comment, whose
    // lengths sit at 28, 30 and 32. The scan also stops once a fixed part would run past the end.
    for (int i = 0; i < u16At(zip, at + 10) && entry + 46 <= zip.size(); ++i) {
      const int nameLength = u16At(zip, entry + 28);
      // The name is matched byte for byte against its UTF-8 form, so case and path separators must
      // match exactly.
      if (zip.mid(entry + 46, nameLength) == name) {
        central = entry;
        // Offset 42 of the central entry is the position of the member's local header from the
        // archive's start.
        local = u32At(zip, entry + 42);
        return true;
      }
      entry += 46 + nameLength + u16At(zip, entry + 30) + u16At(zip, entry + 32);
    }
    break;
  }
  return false;
}

}  // namespace

qsizetype memberData(const QByteArray &zip, const QString &member, qsizetype *size) {
  qsizetype local = 0, central = 0;
  if (!memberHeaders(zip, member, local, central)) return -1;
  // The compressed size is read from the central entry, as a local header followed by a data
  // descriptor may hold zero there.
  if (size) *size = u32At(zip, central + 20);
  // The local header is 30 fixed bytes, then a name and an extra field whose lengths are read from
  // the local header itself (26 and 28), since its extra field may differ from the central one.
  // Example: a local header at 0 named "xl/styles.xml" (13 bytes) with no extra field puts the
  // data at 43.
  return local + 30 + u16At(zip, local + 26) + u16At(zip, local + 28);
}

// The offset counts from the stored bytes, so for a deflated member it changes the compressed
// stream, not the inflated text.
QByteArray withByte(const QByteArray &zip, const QString &member, qsizetype offset, char value) {
  QByteArray changed = zip;
  const qsizetype data = memberData(zip, member);
  if (data >= 0) changed[data + offset] = value;
  return changed;
}

QByteArray withCrc(const QByteArray &zip, const QString &member, quint32 crc) {
  QByteArray changed = zip;
  qsizetype local = 0, central = 0;
  if (memberHeaders(zip, member, local, central)) {
    // Both copies of the CRC are written (local at 14, central at 16), so the two headers agree
    // with each other and only the check against the data fails.
    qToLittleEndian(crc, changed.data() + local + 14);
    qToLittleEndian(crc, changed.data() + central + 16);
  }
  return changed;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  // Truncate drops any longer previous content; true only when every byte was written.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Reads the VmHWM line of /proc/self/status, e.g. "VmHWM:   123456 kB": mid(6) and trimmed give
// "123456 kB", the first word 123456. -1 where the file or the line is absent.
qint64 peakMemoryKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

QString pythonWithOpenpyxl() {
  // The fixed path is tried before the one found on PATH; each is accepted only if importing
  // openpyxl exits normally with code 0 within a minute.
  for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess check;
    check.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
      return python;
  }
  return {};
}

// SPREADSHEET_TEST_FILES must expand to a string literal for QStringLiteral to take it.
QString filesFolder() { return QStringLiteral(SPREADSHEET_TEST_FILES); }

QByteArray worksheet(const QByteArray &rows, const QByteArray &before, const QByteArray &after) {
  // before lands between the worksheet start tag and sheetData, after between sheetData and the
  // end tag, where a worksheet's other elements go; the r namespace is declared for parts that
  // refer to relationships.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         before + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

QByteArray standardStyles() {
  // Each count attribute matches the elements listed: 2 number formats, 2 fonts, 3 fills, 6 cell
  // formats.
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="dd/mm/yyyy hh:mm"/></numFmts><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><color rgb="FFFFFFFF"/><name val="Calibri"/></font></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFC00000"/><bgColor indexed="64"/></patternFill></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"><alignment horizontal="center"/></xf><xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";
}

namespace {

// toHtmlEscaped escapes &, <, > and the double quote, which is enough for text and for attributes
// quoted with double quotes.
QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

}  // namespace

bool writeXlsx(const QString &path, const QList<XlsxSheet> &sheets, const QStringList &sharedStrings,
               const QByteArray &styles, const Entries &extraEntries, const QByteArray &extraRelationships,
               const QByteArray &extraContentTypes) {
  // Content types, workbook and workbook relationships are grown in step, one addition to each per
  // sheet, then closed after the loop.
  QByteArray types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  QByteArray workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
  QByteArray rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rIdStrings\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/>";
  Entries sheetEntries;
  int n = 0;
  for (const XlsxSheet &sheet : sheets) {
    // Ids count from 1 in the list's order whatever the sheetId: the second sheet given gets
    // rIdSheet2.
    const QByteArray id = "rIdSheet" + QByteArray::number(++n);
    types += "<Override PartName=\"/xl/" + sheet.part.toUtf8() +
             "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    workbook += "<sheet name=\"" + escaped(sheet.name) + "\" sheetId=\"" + QByteArray::number(sheet.sheetId) +
                "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
            sheet.part.toUtf8() + "\"/>";
    // The entry path gets the xl/ prefix while the relationship Target stays relative, because
    // workbook.xml.rels resolves targets against xl/.
    sheetEntries.append({QStringLiteral("xl/") + sheet.part, sheet.xml});
  }
  types += extraContentTypes + "</Types>";
  workbook += "</sheets></workbook>";
  rels += extraRelationships + "</Relationships>";
  // count and uniqueCount are both the list's size; a cell's t="s" value indexes this list from 0,
  // and xml:space="preserve" keeps leading and trailing spaces.
  QByteArray strings =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
      QByteArray::number(sharedStrings.size()) + "\" uniqueCount=\"" + QByteArray::number(sharedStrings.size()) + "\">";
  for (const QString &s : sharedStrings) strings += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
  strings += "</sst>";

  // The fixed parts come first, [Content_Types].xml leading, then the sheets, then extraEntries as
  // given.
  Entries entries{
      {QStringLiteral("[Content_Types].xml"), types},
      {QStringLiteral("_rels/.rels"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {QStringLiteral("xl/workbook.xml"), workbook},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
      {QStringLiteral("xl/styles.xml"), styles},
      {QStringLiteral("xl/sharedStrings.xml"), strings},
  };
  entries += sheetEntries;
  entries += extraEntries;
  return writeZip(path, entries);
}

bool writeOds(const QString &path, const QByteArray &body) {
  const QByteArray content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
      "<office:body><office:spreadsheet>" +
      body + "</office:spreadsheet></office:body></office:document-content>";
  const QByteArray manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
      "manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  // mimetype is written first and, by writeZip's own rule, stored without compression; the
  // manifest lists only the root and content.xml.
  return writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                         {QStringLiteral("content.xml"), content},
                         {QStringLiteral("META-INF/manifest.xml"), manifest}});
}

// ---- legacy workbook ----------------------------------------------------------------------------

namespace {

using Bytes = Spreadsheet::BiffBytes;

void record(Bytes &stream, quint16 type, const QByteArray &body) { stream.data += Spreadsheet::biffRecord(type, body); }

// Dimensions come from the largest row and column plus one: cells at (0,0) and (4,2) give 5 rows
// and 3 columns; no cells give 0 and 0. strings is shared across calls, so text indexes run on
// through both sheets.
QByteArray sheetStream(const QList<XlsCell> &cells, QStringList &strings) {
  int rows = 0, columns = 0;
  for (const XlsCell &cell : cells) {
    rows = std::max(rows, cell.row + 1);
    columns = std::max(columns, cell.column + 1);
  }
  Bytes s;
  // Each sheet's records sit between a BOF record (0x0809) and the EOF record written at the end.
  record(s, 0x0809, Spreadsheet::biffBeginOfStream(0x0010));
  record(s, 0x0200, Spreadsheet::biffDimensions(rows, columns));
  for (const XlsCell &cell : cells) {
    Bytes b;
    b.u16(quint16(cell.row));
    b.u16(quint16(cell.column));
    // 16 and 15 are positions in the globals' cell formats that writeXls writes: the date one and
    // the general one.
    b.u16(cell.kind == XlsCell::Kind::Date ? 16 : 15);  // date or general
    // a formula's stored result: a number, or a kind code, a byte of value and 0xFFFF
    auto special = [&b](quint8 kind, quint8 value) {
      // Fills the eight bytes where a formula's double result goes: kind at byte 0, value at byte
      // 2, 0xFFFF in the last two so the bytes are not read as a number.
      b.u8(kind);
      b.u8(0);
      b.u8(value);
      b.u8(0);
      b.u16(0);
      b.u16(0xFFFF);
    };
    // Completes the FORMULA record from b, which already holds row, column, format and the eight
    // result bytes; the parameter is b itself in every call.
    auto formula = [&](Bytes &result) {
      result.u16(0);  // options
      result.u32(0);
      result.u16(3);  // the expression: the number 1 (ptgInt)
      result.u8(0x1E);
      result.u16(1);
      record(s, 0x0006, result.data);
    };
    switch (cell.kind) {
      case XlsCell::Kind::Text:
        // The index is taken before the append, so it equals the string's position: the third text
        // cell across both sheets gets 2.
        b.u32(quint32(strings.size()));
        strings.append(cell.text);
        record(s, 0x00FD, b.data);  // LABELSST
        break;
      case XlsCell::Kind::Number:
      case XlsCell::Kind::Date:
        b.f64(cell.number);
        record(s, 0x0203, b.data);  // NUMBER
        break;
      case XlsCell::Kind::Boolean:
        b.u8(quint8(cell.number));
        // The second byte 0 marks the value as a boolean rather than an error code.
        b.u8(0);
        record(s, 0x0205, b.data);  // BOOLERR
        break;
      case XlsCell::Kind::FormulaNumber:
        b.f64(cell.number);
        formula(b);
        break;
      case XlsCell::Kind::FormulaText:
      case XlsCell::Kind::FormulaTextMissing: {
        special(0, 0);
        formula(b);
        // The missing-text kind keeps the FORMULA record claiming a text result but leaves out the
        // STRING record that should follow it.
        if (cell.kind == XlsCell::Kind::FormulaTextMissing) break;
        Bytes text;
        // The character count, then flag 1 for UTF-16 characters, then the characters.
        text.u16(quint16(cell.text.size()));
        text.u8(1);  // UTF-16
        text.utf16(cell.text);
        record(s, 0x0207, text.data);  // STRING
        break;
      }
      case XlsCell::Kind::FormulaBoolean:
        special(1, quint8(cell.number));
        formula(b);
        break;
      case XlsCell::Kind::FormulaError:
        special(2, quint8(cell.number));
        formula(b);
        break;
      case XlsCell::Kind::FormulaEmpty:
        special(3, 0);
        formula(b);
        break;
    }
  }
  record(s, 0x000A, {});
  return s.data;
}

}  // namespace

bool writeXls(const QString &path, const QList<XlsCell> &cells, const QList<XlsCell> &secondSheet) {
  QStringList strings;
  // Both sheets are built before the globals, since the shared string table must hold the texts of
  // both.
  const QByteArray first = sheetStream(cells, strings);
  const QByteArray second = sheetStream(secondSheet, strings);

  // workbook globals: code page, date system, 15 style formats + general + date formats
  Bytes globals;
  record(globals, 0x0809, Spreadsheet::biffBeginOfStream(0x0005));
  Bytes codepage;
  codepage.u16(0x04B0);
  record(globals, 0x0042, codepage.data);
  Bytes dateMode;
  dateMode.u16(0);
  record(globals, 0x0022, dateMode.data);
  record(globals, 0x0031, Spreadsheet::biffFont(false));
  // Fifteen style formats fill positions 0 to 14, which puts the general cell format at 15 and the
  // date one at 16, as sheetStream expects.
  for (int i = 0; i < 15; ++i) record(globals, 0x00E0, Spreadsheet::biffFormat(0, 0, false));
  record(globals, 0x00E0, Spreadsheet::biffFormat(0, 0, false));   // 15: general
  record(globals, 0x00E0, Spreadsheet::biffFormat(0, 14, false));  // 16: date
  // the sheets' positions are known once the globals' length is
  QList<QByteArray> names{"Primeira", "Segunda"};
  int boundSheetsSize = 0;
  // A BOUNDSHEET record is a 4-byte header, the 4-byte offset, 2 option bytes, the name's length
  // and flag bytes, then the name: "Primeira" takes 18 bytes, "Segunda" 17, 35 in all.
  for (const QByteArray &name : names) boundSheetsSize += 4 + 4 + 2 + 2 + name.size();
  const QByteArray sst = Spreadsheet::sharedStringTable(strings, quint32(strings.size()));
  // The added 4 is the globals' EOF record, a bare header appended at the end; the size holds only
  // if exactly these records follow the formats, in this order.
  const int globalsSize = globals.data.size() + boundSheetsSize + sst.size() + 4;
  // Offsets count from the start of the concatenated stream: the first sheet begins right after
  // the globals, the second right after the first.
  const quint32 offsets[2] = {quint32(globalsSize), quint32(globalsSize + first.size())};
  for (int i = 0; i < 2; ++i) {
    Bytes b;
    b.u32(offsets[i]);
    b.u8(0);
    b.u8(0);
    b.u8(quint8(names[i].size()));
    b.u8(0);  // 8-bit characters
    b.data.append(names[i]);
    record(globals, 0x0085, b.data);
  }
  globals.data += sst;
  record(globals, 0x000A, {});
  // Globals and both sheets go into the compound file as one stream, which is what the BOUNDSHEET
  // offsets count into.
  const QByteArray file = Spreadsheet::compoundFile(globals.data + first + second);
  return writeFile(path, file);
}

}  // namespace Fixtures
