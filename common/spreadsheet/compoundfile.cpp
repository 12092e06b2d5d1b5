/*
 * Reads one named stream out of a legacy Office compound file held in memory. The constructor
 * checks the header, gathers the FAT from the header and the DIFAT chain, and reads the directory
 * and mini FAT; stream then finds the entry and follows its chain in the FAT, or, for small
 * streams, in the mini FAT over the root entry's mini stream. Every sector number and chain length
 * is checked against the file, and any failure throws through damaged().
 */
#include "common/spreadsheet/compoundfile.h"

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"

#include <QtEndian>

#include <vector>

namespace Spreadsheet {

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr int directoryEntrySize = 128;

[[noreturn]] void damaged() { throw Error(damagedFileReason()); }

quint32 u32(const QByteArray &bytes, qsizetype at) {
  // Every read goes through u16 or u32, so an offset beyond the bytes throws instead of reading
  // outside the buffer.
  if (at < 0 || at + 4 > bytes.size()) damaged();
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray &bytes, qsizetype at) {
  if (at < 0 || at + 2 > bytes.size()) damaged();
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}

class CompoundFile {
 public:
  explicit CompoundFile(const QByteArray &file) : m_file(file) {
    // Requires the header sector and the compound file signature in the first eight bytes.
    if (file.size() < 512 || !file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) damaged();
    const int shift = u16(file, 0x1E);
    const int miniShift = u16(file, 0x20);
    // Only 512- and 4096-byte sectors and 64-byte mini sectors are accepted; miniStream assumes
    // the latter.
    if ((shift != 9 && shift != 12) || miniShift != 6) damaged();
    m_sectorSize = 1 << shift;
    m_sectorCount = quint32((file.size() + m_sectorSize - 1) / m_sectorSize);  // a bound, header included
    m_miniCutoff = u32(file, 0x38);

    // The FAT's sectors: 109 listed in the header, the others in a chain of DIFAT sectors.
    const quint32 fatSectors = u32(file, 0x2C);
    // More FAT sectors than the file can hold is rejected before any list is built; the steps
    // bound at 605 stops a DIFAT chain that loops.
    if (fatSectors > m_sectorCount) damaged();
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(u32(file, 0x4C + 4 * i));
    quint32 difat = u32(file, 0x44);
    for (quint32 steps = 0; fatList.size() < fatSectors; ++steps) {
      if (difat >= m_sectorCount || steps > m_sectorCount) damaged();
      const qsizetype at = offsetOf(difat);
      // The last word of each DIFAT sector links to the next one, so 127 of 128 words are FAT
      // sector numbers for 512-byte sectors.
      const int perSector = m_sectorSize / 4 - 1;
      for (int i = 0; i < perSector && fatList.size() < fatSectors; ++i) fatList.push_back(u32(file, at + 4 * i));
      difat = u32(file, at + 4 * perSector);
    }
    for (const quint32 sector : fatList) {
      const qsizetype at = offsetOf(sector);
      for (int i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(file, at + 4 * i));
    }

    m_directory = chain(
        m_fat, u32(file, 0x30), [&](quint32 s) { return sectorBytes(s); }, -1);
    if (m_directory.size() < directoryEntrySize) damaged();
    const QByteArray miniFatBytes = u32(file, 0x3C) == endOfChain
                                        ? QByteArray()
                                        : chain(
                                              m_fat, u32(file, 0x3C), [&](quint32 s) { return sectorBytes(s); }, -1);
    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4) m_miniFat.push_back(u32(miniFatBytes, i));
  }

  QByteArray stream(const QStringList &names) {
    // Entries are 128 bytes: a UTF-16 name, its byte length with the terminator at 0x40, the type
    // at 0x42 (2 for a stream), the first sector at 0x74 and the size at 0x78.
    for (qsizetype at = 0; at + directoryEntrySize <= m_directory.size(); at += directoryEntrySize) {
      const int nameBytes = u16(m_directory, at + 0x40);
      const int type = quint8(m_directory.at(at + 0x42));
      if (type != 2 || nameBytes < 2 || nameBytes > 64) continue;
      const QString name =
          QString::fromUtf16(reinterpret_cast<const char16_t *>(m_directory.constData() + at), nameBytes / 2 - 1);
      if (!names.contains(name, Qt::CaseInsensitive)) continue;
      const quint32 start = u32(m_directory, at + 0x74);
      const quint32 size = u32(m_directory, at + 0x78);
      // Streams smaller than the header's cutoff live in the mini stream and are chained through
      // the mini FAT.
      if (size < m_miniCutoff) return miniStream(start, size);
      return chain(
          m_fat, start, [&](quint32 s) { return sectorBytes(s); }, size);
    }
    damaged();
  }

 private:
  qsizetype offsetOf(quint32 sector) const {
    // Sector n starts after the header sector, at (n + 1) times the sector size.
    const qsizetype at = (qsizetype(sector) + 1) * m_sectorSize;
    if (sector >= m_sectorCount || at + m_sectorSize > m_file.size()) damaged();
    return at;
  }

  QByteArray sectorBytes(quint32 sector) const { return m_file.mid(offsetOf(sector), m_sectorSize); }

  // The bytes of a chain of sectors, at most size of them (all of them for -1); a chain that
  // loops, leaves the table or ends early is a damaged file.
  template <typename Read>
  QByteArray chain(const std::vector<quint32> &table, quint32 start, Read read, qint64 size) const {
    QByteArray bytes;
    quint32 sector = start;
    for (size_t steps = 0; sector != endOfChain; ++steps) {
      // More steps than table entries can only mean a loop.
      if (sector >= table.size() || steps > table.size()) damaged();
      bytes += read(sector);
      if (size >= 0 && bytes.size() >= size) break;
      sector = table[sector];
      if (sector == freeSector) damaged();
    }
    if (size >= 0) {
      if (bytes.size() < size) damaged();
      bytes.truncate(qsizetype(size));
    }
    return bytes;
  }

  QByteArray miniStream(quint32 start, quint32 size) {
    // The mini stream comes from the root entry, the first in the directory, and is read once; an
    // empty root gives a non-null empty array so it is not read again.
    if (m_mini.isNull()) {
      const quint32 rootStart = u32(m_directory, 0x74);
      const quint32 rootSize = u32(m_directory, 0x78);
      m_mini = rootStart == endOfChain ? QByteArray("")
                                       : chain(
                                             m_fat, rootStart, [&](quint32 s) { return sectorBytes(s); }, rootSize);
    }
    constexpr int miniSize = 64;
    return chain(
        m_miniFat, start,
        [&](quint32 s) {
          if ((qsizetype(s) + 1) * miniSize > m_mini.size()) damaged();
          return m_mini.mid(qsizetype(s) * miniSize, miniSize);
        },
        size);
  }

  // A reference to the caller's bytes: the object must not outlive them, which compoundFileStream
  // ensures by keeping it local.
  const QByteArray &m_file;
  int m_sectorSize = 512;
  quint32 m_sectorCount = 0;
  quint32 m_miniCutoff = 4096;
  std::vector<quint32> m_fat;
  std::vector<quint32> m_miniFat;
  QByteArray m_directory;
  QByteArray m_mini;
};

}  // namespace

QByteArray compoundFileStream(const QByteArray &file, const QStringList &names) {
  CompoundFile compound(file);
  return compound.stream(names);
}

}  // namespace Spreadsheet
