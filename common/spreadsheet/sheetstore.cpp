/*
 * Keeps a sheet's texts as UTF-8 in append-only blocks addressed by packed 64-bit handles, and
 * rebuilds a CellValue from a stored kind, style and payload. Readers call add() while loading and
 * keep the handle in a StoredPayload; cellOf() later reads the text back through text().
 */
#include "common/spreadsheet/sheetstore.h"

#include "common/spreadsheet/error.h"

namespace Spreadsheet {

// Returned as the reason part of an Error.
QString tooManyCellsReason() {
  return QStringLiteral(
      "a planilha tem mais de 10.000.000 de células preenchidas, mais do que o programa lê de uma "
      "vez; divida-a em arquivos menores.");
}

QString tooMuchTextReason() {
  return QStringLiteral(
      "a planilha tem texto demais (mais de 256 MB) para ser lida de uma vez; divida-a em arquivos menores.");
}

// The running total counts every byte added. A single text over 24 bits of length, or a total over
// maxKeptTextBytes, is refused.
quint64 TextPool::add(std::string_view utf8) {
  m_total += qint64(utf8.size());
  if (utf8.size() > lengthMask || m_total > maxKeptTextBytes) throw Error(tooMuchTextReason());
  // a text longer than a block has one of its own
  if (m_blocks.empty() || m_blocks.back().size() + utf8.size() > m_blocks.back().capacity()) {
    if (m_blocks.size() >= (size_t(1) << 15)) throw Error(tooMuchTextReason());
    m_blocks.emplace_back();
    m_blocks.back().reserve(std::max(blockSize, utf8.size()));
  }
  std::string &block = m_blocks.back();
  // Block index in the top bits, offset in the middle 24, length in the low 24. For example, block
  // 1, offset 100 and length 5 give (1 << 48) | (100 << 24) | 5.
  const quint64 handle =
      (quint64(m_blocks.size() - 1) << (offsetBits + lengthBits)) | (quint64(block.size()) << lengthBits) | utf8.size();
  block.append(utf8);
  return handle;
}

QString TextPool::text(quint64 handle) const {
  // Unpacks the handle with the same shifts and masks that add() used to pack it.
  const std::string &block = m_blocks[size_t(handle >> (offsetBits + lengthBits))];
  const size_t offset = size_t(handle >> lengthBits) & ((size_t(1) << offsetBits) - 1);
  return QString::fromUtf8(block.data() + offset, qsizetype(handle & lengthMask));
}

CellValue cellOf(CellValue::Kind kind, NumberStyle style, StoredPayload payload, const TextPool &texts) {
  switch (kind) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Number:
      return CellValue::ofNumber(payload.number, style);
    case CellValue::Kind::Boolean:
      // A boolean is kept as a number, and any nonzero value reads as true.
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
