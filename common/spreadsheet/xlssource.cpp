// Legacy Excel 97-2003 workbooks (.xls) through freexl, completed by our own pass over the first
// sheet's records for what freexl leaves out: formula cells (their stored result) and booleans and
// error values. Without it a total (=B2*C2/100) would read as an empty cell, so 0.

#include "common/spreadsheet/compoundfile.h"
#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <freexl.h>

#include <utility>
#include <vector>

namespace Spreadsheet {

namespace {

constexpr qint64 maxFileBytes = qint64(256) << 20;

// BIFF record types read here.
enum Record : quint16 {
  Formula = 0x0006,
  EndOfStream = 0x000A,
  DateMode = 0x0022,
  FilePass = 0x002F,
  Continue = 0x003C,
  BoundSheet = 0x0085,
  ExtendedFormat = 0x00E0,
  BoolErr = 0x0205,
  String = 0x0207,
  Array = 0x0221,
  Table = 0x0236,
  NumberFormat = 0x041E,
  SharedFormula = 0x04BC,
  BeginOfStream = 0x0809,
};

QString passwordReason() {
  return QStringLiteral("a planilha está protegida por senha; salve-a sem senha e tente de novo.");
}

// The text of a stored error value, by its code.
QString errorCode(quint8 code) {
  static const std::pair<quint8, const char *> codes[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
                                                          {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"},
                                                          {0x2A, "#N/A"}};
  for (const auto &[value, text] : codes)
    if (value == code) return QString::fromLatin1(text);
  return QStringLiteral("#ERRO!");
}

struct BiffRecord {
  quint16 type = 0;
  QByteArrayView data;
};

// The records of the workbook stream one after the other; a record that runs past the stream is
// a damaged file.
class BiffReader {
 public:
  explicit BiffReader(const QByteArray &stream, qsizetype from = 0) : m_stream(stream), m_at(from) {}

  bool next(BiffRecord &record) {
    if (m_at + 4 > m_stream.size()) return false;
    record.type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
    const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
    if (m_at + 4 + length > m_stream.size()) throw Error(damagedFileReason());
    record.data = QByteArrayView(m_stream.constData() + m_at + 4, length);
    m_at += 4 + length;
    return true;
  }

  // The type of the record after the current one, without moving.
  quint16 peek() const {
    return m_at + 4 <= m_stream.size() ? qFromLittleEndian<quint16>(m_stream.constData() + m_at) : 0;
  }

 private:
  const QByteArray &m_stream;
  qsizetype m_at;
};

// The bytes of data from position at on, none when it is past the end.
QByteArrayView from(QByteArrayView data, qsizetype at) { return at < data.size() ? data.sliced(at) : QByteArrayView(); }

quint16 u16(QByteArrayView data, qsizetype at) {
  if (at + 2 > data.size()) throw Error(damagedFileReason());
  return qFromLittleEndian<quint16>(data.data() + at);
}

quint32 u32(QByteArrayView data, qsizetype at) {
  if (at + 4 > data.size()) throw Error(damagedFileReason());
  return qFromLittleEndian<quint32>(data.data() + at);
}

// Formula results, booleans and error values of the first sheet, by cell.
class SheetRecords {
 public:
  explicit SheetRecords(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(damagedFileReason());
    if (file.size() > maxFileBytes)
      throw Error(QStringLiteral("a planilha é grande demais para ser lida (mais de 256 MB)."));
    const QByteArray bytes = file.readAll();
    m_stream = compoundFileStream(bytes, {QStringLiteral("Workbook"), QStringLiteral("Book")});
    readGlobals();
    readSheet();
  }

  const CellValue *find(int row, int column) const {
    const auto found = m_cells.constFind(key(row, column));
    return found == m_cells.constEnd() ? nullptr : &*found;
  }

  const QHash<quint64, CellValue> &cells() const { return m_cells; }
  static int rowOf(quint64 key) { return int(key >> 16); }
  static int columnOf(quint64 key) { return int(key & 0xFFFF); }

 private:
  static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }

  void readGlobals() {
    BiffReader records(m_stream);
    BiffRecord record;
    if (!records.next(record) || record.type != BeginOfStream) throw Error(damagedFileReason());
    m_biff8 = u16(record.data, 0) >= 0x0600;
    bool sheetFound = false;
    QHash<int, QString> codes;
    std::vector<int> formats;
    while (records.next(record) && record.type != EndOfStream) {
      switch (record.type) {
        case FilePass:
          throw Error(passwordReason());
        case DateMode:
          m_date1904 = u16(record.data, 0) != 0;
          break;
        case ExtendedFormat:
          formats.push_back(u16(record.data, 2));
          break;
        case NumberFormat: {
          const int id = u16(record.data, 0);
          if (record.data.size() < 3) throw Error(damagedFileReason());
          codes.insert(id, m_biff8 ? unicodeString(from(record.data, 2), {}, nullptr)
                                   : byteString(from(record.data, 3), quint8(record.data[2])));
          break;
        }
        case BoundSheet:
          if (!sheetFound) m_sheetAt = u32(record.data, 0);
          sheetFound = true;
          break;
        default:
          break;
      }
    }
    if (!sheetFound) throw Error(damagedFileReason());
    for (const int id : formats) m_styles.push_back(numberStyleOf(id, codes.value(id)));
  }

  void readSheet() {
    BiffReader records(m_stream, m_sheetAt);
    BiffRecord record;
    if (!records.next(record) || record.type != BeginOfStream) throw Error(damagedFileReason());
    int depth = 1;  // a chart embedded in the sheet has its own begin and end records
    while (depth > 0 && records.next(record)) {
      switch (record.type) {
        case BeginOfStream:
          ++depth;
          break;
        case EndOfStream:
          --depth;
          break;
        case Formula:
          if (depth == 1) readFormula(record, records);
          break;
        case BoolErr:
          if (depth == 1) {
            const int row = u16(record.data, 0), column = u16(record.data, 2);
            if (record.data.size() < 8) throw Error(damagedFileReason());
            const quint8 value = quint8(record.data[6]);
            m_cells.insert(key(row, column),
                           record.data[7] ? CellValue::ofError(errorCode(value)) : CellValue::ofBoolean(value != 0));
          }
          break;
        default:
          break;
      }
    }
    if (depth > 0) throw Error(damagedFileReason());  // the sheet's records end before the sheet does
  }

  void readFormula(const BiffRecord &record, BiffReader &records) {
    if (record.data.size() < 14) throw Error(damagedFileReason());
    const int row = u16(record.data, 0), column = u16(record.data, 2), format = u16(record.data, 4);
    const QByteArrayView result = record.data.sliced(6, 8);
    if (u16(result, 6) != 0xFFFF) {
      const double number = qFromLittleEndian<double>(result.data());
      const NumberStyle style = format < int(m_styles.size()) ? m_styles[size_t(format)] : NumberStyle::Plain;
      const bool isDate = style == NumberStyle::Date || style == NumberStyle::DateTime;
      m_cells.insert(key(row, column), CellValue::ofNumber(m_date1904 && isDate ? number + 1462.0 : number, style));
      return;
    }
    switch (quint8(result[0])) {
      case 0: {  // a text, in the STRING record that follows (after the formula's shared parts)
        BiffRecord next;
        while (records.peek() == SharedFormula || records.peek() == Array || records.peek() == Table)
          records.next(next);
        if (records.peek() != String || !records.next(next)) {
          m_cells.insert(key(row, column),
                         CellValue::unreadable(QStringLiteral("o texto resultante da fórmula da célula não está no "
                                                              "arquivo.")));
          return;
        }
        std::vector<QByteArrayView> continued;
        while (records.peek() == Continue) {
          BiffRecord more;
          records.next(more);
          continued.push_back(more.data);
        }
        bool complete = true;
        const QString text = m_biff8 ? unicodeString(next.data, continued, &complete)
                                     : byteString(from(next.data, 2), u16(next.data, 0));
        m_cells.insert(key(row, column),
                       complete ? CellValue::ofText(text)
                                : CellValue::unreadable(QStringLiteral("o texto resultante da fórmula da célula está "
                                                                       "incompleto no arquivo.")));
        return;
      }
      case 1:
        m_cells.insert(key(row, column), CellValue::ofBoolean(result[2] != 0));
        return;
      case 2:
        m_cells.insert(key(row, column), CellValue::ofError(errorCode(quint8(result[2]))));
        return;
      case 3:
        return;  // an empty text: an empty cell
      default:
        m_cells.insert(
            key(row, column),
            CellValue::unreadable(QStringLiteral("o resultado da fórmula da célula é de um tipo desconhecido.")));
        return;
    }
  }

  // A BIFF8 text: its length in characters, option flags, then the characters as Latin-1 bytes or
  // UTF-16, carried on in CONTINUE records each of which restarts with its own option byte.
  QString unicodeString(QByteArrayView data, const std::vector<QByteArrayView> &continued, bool *complete) const {
    if (complete) *complete = true;
    const int length = u16(data, 0);
    if (data.size() < 3) throw Error(damagedFileReason());
    quint8 flags = quint8(data[2]);
    qsizetype at = 3;
    if (flags & 0x08) at += 2;  // count of formatting runs
    if (flags & 0x04) at += 4;  // size of the phonetic block
    QString text;
    size_t piece = 0;
    while (text.size() < length) {
      if (at >= data.size()) {
        if (piece >= continued.size()) {
          if (complete) *complete = false;
          break;
        }
        data = continued[piece++];
        if (data.isEmpty()) continue;
        flags = quint8(data[0]);
        at = 1;
        continue;
      }
      if (flags & 0x01) {
        if (at + 2 > data.size()) throw Error(damagedFileReason());
        text += QChar(qFromLittleEndian<quint16>(data.data() + at));
        at += 2;
      } else {
        text += QChar(char16_t(quint8(data[at])));
        at += 1;
      }
    }
    return text;
  }

  // A BIFF5 text: bytes in the workbook's code page, the Western one of Brazilian workbooks.
  static QString byteString(QByteArrayView bytes, int length) {
    return fromWindows1252(bytes.first(std::min<qsizetype>(bytes.size(), length)));
  }

  QByteArray m_stream;
  bool m_biff8 = true;
  bool m_date1904 = false;
  qsizetype m_sheetAt = 0;
  std::vector<NumberStyle> m_styles;
  QHash<quint64, CellValue> m_cells;
};

class XlsSource : public SheetSource {
 public:
  explicit XlsSource(const QString &path) {
    const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (opened != FREEXL_OK) {
      close();
      throw Error(damagedFileReason());
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
      close();
      throw Error(passwordReason());
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0 ||
        freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
      close();
      throw Error(damagedFileReason());
    }
    try {
      m_records = std::make_unique<SheetRecords>(path);
    } catch (...) {
      close();
      throw;
    }
    m_rows = int(rows);
    m_columns = int(columns);
    // The dimensions are what the file declares; the extent is the last cell with a value.
    trimExtent();
  }

  ~XlsSource() override { close(); }

  CellValue cell(int row, int column) const override {
    if (row < 0 || column < 0 || row > 0xFFFF || column > 0xFFFF) return {};
    if (const CellValue *value = m_records->find(row, column)) return *value;
    return libraryCell(row, column);
  }

  int rowCount() const override { return m_rows; }
  int columnCount() const override { return m_columns; }
  int columnCount(int row) const override {
    return row >= 0 && row < int(m_rowColumns.size()) ? m_rowColumns[size_t(row)] : 0;
  }

 private:
  CellValue libraryCell(int row, int column) const {
    if (row >= m_declaredRows || column >= m_declaredColumns) return {};
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &value) != FREEXL_OK)
      return {};
    switch (value.type) {
      case FREEXL_CELL_INT:
        return CellValue::ofNumber(value.value.int_value);
      case FREEXL_CELL_DOUBLE:
        return CellValue::ofNumber(value.value.double_value);
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
        return CellValue::ofText(QString::fromUtf8(value.value.text_value));
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME: {
        // given as "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss"
        const QString text = QString::fromUtf8(value.value.text_value);
        const QDateTime moment = value.type == FREEXL_CELL_DATE
                                     ? QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0))
                                     : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!moment.isValid()) return CellValue::ofText(text);
        return CellValue::ofNumber(serialOf(moment),
                                   value.type == FREEXL_CELL_DATE ? NumberStyle::Date : NumberStyle::DateTime);
      }
      case FREEXL_CELL_TIME: {
        const QTime time = QTime::fromString(QString::fromUtf8(value.value.text_value), QStringLiteral("hh:mm:ss"));
        return CellValue::ofNumber(time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0, NumberStyle::Time);
      }
      default:
        return {};
    }
  }

  void trimExtent() {
    m_declaredRows = m_rows;
    m_declaredColumns = m_columns;
    int lastRow = 0, lastColumn = 0;
    auto include = [&](int r, int c) {
      if (size_t(r) >= m_rowColumns.size()) m_rowColumns.resize(size_t(r) + 1, 0);
      m_rowColumns[size_t(r)] = std::max(m_rowColumns[size_t(r)], c + 1);
      lastRow = std::max(lastRow, r + 1);
      lastColumn = std::max(lastColumn, c + 1);
    };
    for (int r = 0; r < m_rows; ++r)
      for (int c = 0; c < m_columns; ++c)
        if (libraryCell(r, c).kind != CellValue::Kind::Empty) include(r, c);
    // formula cells outside the declared dimensions count too
    for (auto it = m_records->cells().cbegin(); it != m_records->cells().cend(); ++it)
      if (it->kind != CellValue::Kind::Empty) include(SheetRecords::rowOf(it.key()), SheetRecords::columnOf(it.key()));
    m_rows = lastRow;
    m_columns = lastColumn;
  }

  void close() {
    if (m_handle) freexl_close(m_handle);
    m_handle = nullptr;
  }

  const void *m_handle = nullptr;
  std::unique_ptr<SheetRecords> m_records;
  int m_declaredRows = 0;
  int m_declaredColumns = 0;
  int m_rows = 0;
  int m_columns = 0;
  std::vector<int> m_rowColumns;
};

}  // namespace

std::unique_ptr<SheetSource> openXlsSource(const QString &path) { return std::make_unique<XlsSource>(path); }

}  // namespace Spreadsheet
