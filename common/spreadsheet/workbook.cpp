/*
 * Opens a spreadsheet file by checking its first bytes and suffix, hands it to the matching source
 * reader, and answers typed reads of single cells by 1-based row and column. Every failure during
 * construction, including running out of memory and any other exception, is wrapped in one Error
 * naming the file. Reads go through value(), which converts to the source's 0-based indexes and
 * turns unreadable cells into errors. number(), integer(), intValue() and amount() build on one
 * another, each narrowing the previous result and naming the cell and the expected kind when it
 * fails.
 */
#include "common/spreadsheet/workbook.h"

#include <limits>

#include "common/spreadsheet/sheetsource.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <quazip/quazip.h>

#include <cmath>
#include <new>

namespace Spreadsheet {

QString damagedFileReason() { return QStringLiteral("o arquivo está danificado ou não é uma planilha válida."); }

// One character per byte. Bytes below 0x80 and from 0xA0 up keep their own code point; only the 32
// bytes in between go through the table.
QString fromWindows1252(QByteArrayView bytes) {
  // 0x80 to 0x9F, where the code page differs from Latin-1; the five unused bytes stay as they are
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString text(bytes.size(), Qt::Uninitialized);
  QChar *out = text.data();
  for (const char byte : bytes) {
    const quint8 b = quint8(byte);
    *out++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
  }
  return text;
}

namespace {

enum class Format { Xlsx, Ods, Xls, Csv, Unknown };

// A zip holds either an Office Open XML workbook or an OpenDocument spreadsheet.
Format zipFormat(const QString &path) {
  // A zip is told apart by its entry names. A zip that cannot be opened is Unknown, which the
  // constructor reports as damaged because its head starts with "PK".
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) return Format::Unknown;
  const QStringList names = zip.getFileNameList();
  if (names.contains(QStringLiteral("[Content_Types].xml"))) return Format::Xlsx;
  if (names.contains(QStringLiteral("content.xml"))) return Format::Ods;
  return Format::Unknown;
}

QChar programDecimalPoint() {
  const QString point = QLocale().decimalPoint();
  // Only the first character of the locale's decimal point is used, and a comma when the locale
  // gives none.
  return point.isEmpty() ? QChar(u',') : point.front();
}

// A recognised signature wins over the suffix, so only files without one fall back to a .csv or
// .txt suffix.
Format formatOf(const QByteArray &head, const QString &path) {
  if (head.startsWith("PK\x03\x04")) return zipFormat(path);
  if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
    return Format::Xls;  // compound file: legacy workbook (or a password-protected one)
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"csv" || suffix == u"txt") return Format::Csv;
  return Format::Unknown;
}

}  // namespace

// The decimal point is fixed at construction and later used by text().
Workbook::Workbook(const QString &path) : m_path(path), m_decimalPoint(programDecimalPoint()) {
  const QString name = QFileInfo(path).fileName();
  auto failure = [&](const QString &reason) {
    return Error(QStringLiteral("Não foi possível abrir a planilha %1: %2").arg(name, reason));
  };

  // The checks run in this order so that each failure gets its own message. Only eight bytes are
  // read to choose the format.
  if (!QFileInfo(path).isFile()) throw failure(QStringLiteral("o arquivo não foi encontrado."));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw failure(
        QStringLiteral("o arquivo não pode ser lido (sem permissão ou em uso por "
                       "outro programa)."));
  const QByteArray head = file.read(8);
  file.close();
  if (head.isEmpty()) throw failure(QStringLiteral("o arquivo está vazio."));

  try {
    switch (formatOf(head, path)) {
      case Format::Xlsx:
        m_source = openXlsxSource(path);
        break;
      case Format::Ods:
        m_source = openOdsSource(path);
        break;
      case Format::Xls:
        m_source = openXlsSource(path);
        break;
      case Format::Csv:
        m_source = openCsvSource(path);
        break;
      case Format::Unknown:
        throw Error(head.startsWith("PK") ? damagedFileReason()
                                          : QStringLiteral("o arquivo não está num formato de planilha conhecido "
                                                           "(xlsx, xls, ods ou csv)."));
    }
  } catch (const Error &error) {
    throw failure(error.message());
  } catch (const std::bad_alloc &) {
    throw failure(QStringLiteral("a planilha é grande demais para a memória disponível."));
  } catch (...) {
    // anything else a broken file led to
    throw failure(damagedFileReason());
  }
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook &&) noexcept = default;
Workbook &Workbook::operator=(Workbook &&) noexcept = default;

int Workbook::rowCount() const { return m_source->rowCount(); }

int Workbook::columnCount() const { return m_source->columnCount(); }

// Rows are counted from 1; a row below 1 gives 0 without asking the source.
int Workbook::columnCount(int row) const { return row < 1 ? 0 : m_source->columnCount(row - 1); }

namespace {

void checkPosition(const QString &path, int row, int column) {
  // Only positions below 1 are refused here; larger ones are passed to the source.
  if (row < 1 || column < 1)
    throw Error(QStringLiteral("Não foi possível ler a célula da linha %1, coluna %2 da planilha "
                               "%3: linhas e colunas são contadas a partir de 1.")
                    .arg(row)
                    .arg(column)
                    .arg(QFileInfo(path).fileName()));
}

// "… o valor "<value>" <why>."
Error valueError(const QString &path, int row, int column, const QString &value, const QString &why) {
  return Error(QStringLiteral("Não foi possível ler a célula %1 da planilha %2: o valor \"%3\" %4.")
                   .arg(cellName(row, column), QFileInfo(path).fileName(), value, why));
}

Error conversionError(const QString &path, int row, int column, const QString &value, const QString &expected) {
  return valueError(path, row, column, value, QStringLiteral("não é ") + expected);
}

}  // namespace

CellValue Workbook::value(int row, int column) const {
  checkPosition(m_path, row, column);
  CellValue cell = m_source->cell(row - 1, column - 1);
  // An unreadable cell carries its reason in cell.text, which becomes the end of the message.
  if (cell.kind == CellValue::Kind::Unreadable)
    throw Error(QStringLiteral("Não foi possível ler a célula %1 da planilha %2: %3")
                    .arg(cellName(row, column), QFileInfo(m_path).fileName(), cell.text));
  return cell;
}

bool Workbook::isEmpty(int row, int column) const {
  const CellValue cell = value(row, column);
  // Text holding only whitespace counts as empty. Errors, numbers and booleans do not.
  return cell.kind == CellValue::Kind::Empty || (cell.kind == CellValue::Kind::Text && cell.text.trimmed().isEmpty());
}

QString Workbook::text(int row, int column) const { return displayText(value(row, column), m_decimalPoint); }

double Workbook::number(int row, int column) const {
  const CellValue cell = value(row, column);
  // Empty and blank text read as 0. Booleans pass their stored number. Text that parseNumberText()
  // cannot read throws, and so do error cells, with their text quoted.
  switch (cell.kind) {
    case CellValue::Kind::Empty:
      return 0.0;
    case CellValue::Kind::Number:
    case CellValue::Kind::Boolean:
      return cell.number;
    case CellValue::Kind::Text: {
      if (cell.text.trimmed().isEmpty()) return 0.0;
      if (const std::optional<double> value = parseNumberText(cell.text)) return *value;
      break;
    }
    case CellValue::Kind::Error:
    case CellValue::Kind::Unreadable:
      break;
  }
  throw conversionError(m_path, row, column, cell.text, QStringLiteral("um número"));
}

qint64 Workbook::integer(int row, int column) const {
  const double value = number(row, column);
  const double whole = std::round(value);
  // The tolerance grows with the value: 3.0000000001 is 1e-10 from 3, within 3e-9, and gives 3,
  // while 2.5 is 0.5 away and throws. Values past 9e18 are refused before the cast to qint64.
  if (std::fabs(value - whole) > 1e-9 * std::max(1.0, std::fabs(value)) || std::fabs(whole) > 9e18)
    throw conversionError(m_path, row, column, text(row, column), QStringLiteral("um número inteiro"));
  return static_cast<qint64>(whole);
}

int Workbook::intValue(int row, int column) const {
  const qint64 value = integer(row, column);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw conversionError(m_path, row, column, text(row, column),
                          QStringLiteral("um número inteiro entre %1 e %2")
                              .arg(std::numeric_limits<int>::min())
                              .arg(std::numeric_limits<int>::max()));
  return int(value);
}

Money Workbook::amount(int row, int column) const {
  // Money::checkedStored() gives nothing when the number is past Money's limit, and the error then
  // quotes the cell's display text.
  if (const std::optional<Money> value = Money::checkedStored(number(row, column))) return *value;
  throw valueError(m_path, row, column, text(row, column),
                   QStringLiteral("excede o limite de %1").arg(Money::limitText()));
}

}  // namespace Spreadsheet
