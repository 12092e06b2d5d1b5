#include "common/spreadsheet/sheetstore.h"

#include "common/spreadsheet/error.h"

namespace Spreadsheet {

QString tooManyCellsReason() {
  return QStringLiteral(
      "a planilha tem mais de 10.000.000 de células preenchidas, mais do que o programa lê de uma "
      "vez; divida-a em arquivos menores.");
}

quint64 TextPool::add(std::string_view utf8) {
  if (utf8.size() > lengthMask || qint64(m_bytes.size() + utf8.size()) > maxKeptTextBytes)
    throw Error(
        QStringLiteral("a planilha tem texto demais (mais de 256 MB) para ser lida de uma vez; "
                       "divida-a em arquivos menores."));
  const quint64 handle = (quint64(m_bytes.size()) << lengthBits) | utf8.size();
  m_bytes.append(utf8);
  return handle;
}

QString TextPool::text(quint64 handle) const {
  return QString::fromUtf8(m_bytes.data() + (handle >> lengthBits), qsizetype(handle & lengthMask));
}

CellValue cellOf(CellValue::Kind kind, NumberStyle style, StoredPayload payload, const TextPool &texts) {
  switch (kind) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Number:
      return CellValue::ofNumber(payload.number, style);
    case CellValue::Kind::Boolean:
      return CellValue::ofBoolean(payload.number != 0.0);
    case CellValue::Kind::Text:
      return CellValue::ofText(texts.text(payload.text));
    case CellValue::Kind::Error:
      return CellValue::ofError(texts.text(payload.text));
    case CellValue::Kind::Unreadable:
      return CellValue::unreadable(texts.text(payload.text));
  }
  return {};
}

}  // namespace Spreadsheet
