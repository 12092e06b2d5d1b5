// Text files of values (.csv, .txt), as exported by spreadsheets and operator systems: separated by
// semicolons (the Brazilian spreadsheets' way), commas or tabs; in UTF-8, UTF-16 (the spreadsheets'
// "Unicode text") or the older Windows encoding; with Windows, Unix or old Mac line ends. Every cell is kept as the
// text it is, so a proposal number keeps its leading zeros; the reader converts it when asked for a number.

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"

#include <QFile>
#include <QStringDecoder>

#include <vector>

namespace Spreadsheet {

namespace {

QString decode(const QByteArray &bytes) {
  if (bytes.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE)(QByteArrayView(bytes).sliced(2));
  if (bytes.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE)(QByteArrayView(bytes).sliced(2));
  // No text file of values holds a NUL: with them, it is UTF-16 that lost its byte order mark, the
  // NULs falling on the high bytes of the Western letters.
  qsizetype evenNuls = 0, oddNuls = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 0) ++(i % 2 ? oddNuls : evenNuls);
  if (oddNuls + evenNuls > 0)
    return QStringDecoder(oddNuls >= evenNuls ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);  // skips a byte order mark
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return fromWindows1252(bytes);
}

// One line end for all: CR LF (Windows) and a lone CR (old Mac, some exporting systems) become LF.
void unifyLineEnds(QString &text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
}

// The separator of the first line, outside quotes: the most frequent of ';', ',' and tab.
char separatorOf(const QString &text) {
  int semicolons = 0, commas = 0, tabs = 0;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == u'"')
      quoted = !quoted;
    else if (!quoted && (c == u'\n' || c == u'\r'))
      break;
    else if (!quoted && c == u';')
      ++semicolons;
    else if (!quoted && c == u',')
      ++commas;
    else if (!quoted && c == u'\t')
      ++tabs;
  }
  if (tabs > semicolons && tabs > commas) return '\t';
  return semicolons >= commas && semicolons > 0 ? ';' : ',';
}

// The rows of the text: fields set apart by the separator, lines by line ends; a field in quotes
// may hold separators, line ends and doubled quotes (""). Characters after a closing quote belong
// to the field, as spreadsheets read them; a quote that never closes is a damaged file, not one
// huge cell.
std::vector<std::vector<QString>> parseRows(QStringView text, QChar separator) {
  std::vector<std::vector<QString>> rows;
  std::vector<QString> row;
  QString field;
  bool atFieldStart = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (atFieldStart && c == u'"') {
      atFieldStart = false;
      while (true) {
        if (++i >= text.size())
          throw Error(QStringLiteral("o arquivo de texto tem um campo entre aspas que nunca se fecha."));
        if (text[i] != u'"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          break;
        }
      }
    } else if (c == separator) {
      row.push_back(std::move(field));
      field.clear();
      atFieldStart = true;
    } else if (c == u'\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      atFieldStart = true;
    } else {
      field += c;
      atFieldStart = false;
    }
  }
  if (!atFieldStart || !field.isEmpty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

class CsvSource : public SheetSource {
 public:
  explicit CsvSource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(damagedFileReason());
    QString text = decode(file.readAll());
    unifyLineEnds(text);
    char separator = separatorOf(text);
    // "sep=;" on the first line, as a spreadsheet writes it, names the separator and is no row
    if (text.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive) && text.size() >= 5 &&
        (text.size() == 5 || text.at(5) == u'\n') && QStringLiteral(";,\t").contains(text.at(4))) {
      separator = char(text.at(4).unicode());
      text.remove(0, text.size() == 5 ? 5 : 6);
    }
    m_rows = parseRows(text, QChar::fromLatin1(separator));

    // a line break at the end of the last line is not a row; blank lines in between are
    while (!m_rows.empty() && isBlank(m_rows.back())) m_rows.pop_back();
    for (std::vector<QString> &row : m_rows) {
      while (!row.empty() && row.back().isEmpty()) row.pop_back();
      m_columns = std::max(m_columns, int(row.size()));
    }
  }

  CellValue cell(int row, int column) const override {
    if (row < 0 || std::size_t(row) >= m_rows.size()) return {};
    const std::vector<QString> &cells = m_rows[std::size_t(row)];
    if (std::size_t(column) >= cells.size() || cells[std::size_t(column)].isEmpty()) return {};
    return CellValue::ofText(cells[std::size_t(column)]);
  }

  int rowCount() const override { return int(m_rows.size()); }
  int columnCount() const override { return m_columns; }
  int columnCount(int row) const override {
    return row >= 0 && size_t(row) < m_rows.size() ? int(m_rows[size_t(row)].size()) : 0;
  }

 private:
  static bool isBlank(const std::vector<QString> &row) {
    for (const QString &cell : row)
      if (!cell.trimmed().isEmpty()) return false;
    return true;
  }

  std::vector<std::vector<QString>> m_rows;
  int m_columns = 0;
};

}  // namespace

std::unique_ptr<SheetSource> openCsvSource(const QString &path) { return std::make_unique<CsvSource>(path); }

}  // namespace Spreadsheet
