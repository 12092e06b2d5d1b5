#pragma once
// How the readers keep the cells they found: compactly, since a large statement has millions of
// cells, with the texts as UTF-8 in one pool. Only cells that hold something are kept.

#include "common/spreadsheet/cellvalue.h"

#include <string>
#include <string_view>
#include <vector>

namespace Spreadsheet {

// The most a sheet can have, and the most the program keeps of one. Past the last two a file is
// refused with a message instead of taking gigabytes.
constexpr int maxSheetRows = 1048576;
constexpr int maxSheetColumns = 16384;
constexpr qint64 maxKeptCells = 10000000;
constexpr qint64 maxKeptTextBytes = qint64(256) << 20;

QString tooManyCellsReason();
QString tooMuchTextReason();

// The texts of a sheet, known by handles. They are kept in blocks that never move, so that a
// growing pool copies nothing.
class TextPool {
 public:
  // Throws Error when the sheet's texts pass maxKeptTextBytes.
  quint64 add(std::string_view utf8);
  QString text(quint64 handle) const;
  static bool isEmpty(quint64 handle) { return (handle & lengthMask) == 0; }

 private:
  // handle: block (15 bits), place in the block (24 bits), length (24 bits); the top bit is free
  // for the readers' own use
  static constexpr int lengthBits = 24;
  static constexpr int offsetBits = 24;
  static constexpr quint64 lengthMask = (quint64(1) << lengthBits) - 1;
  static constexpr size_t blockSize = size_t(1) << 22;
  std::vector<std::string> m_blocks;
  qint64 m_total = 0;
};

// A kept value: a number, or the handle of a text (texts, error codes, reasons of unreadable
// cells), with its kind and number style.
union StoredPayload {
  double number;
  quint64 text;
};

CellValue cellOf(CellValue::Kind kind, NumberStyle style, StoredPayload payload, const TextPool &texts);

}  // namespace Spreadsheet
