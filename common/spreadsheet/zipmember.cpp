/*
 * Reads the members of a zip package with their size and CRC checked. ZipMemberReader finds one
 * member and refuses it when it is encrypted, packed by an unsupported method, or larger than
 * allowed. It then copies stored bytes, or inflates raw deflate data itself, keeping a running
 * byte count and CRC. It gives its final 0 only once both match the directory. readZipMember,
 * ZipPackage::read and verifyOthers each drive one reader to that 0. ZipMemberReadAhead runs a
 * reader on a worker thread that fills four 1 MiB blocks and passes them, or the reader's
 * exception, to the consuming thread through a mutex-guarded free list and queue.
 */
#include "common/spreadsheet/zipmember.h"

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <zlib.h>

#include <cstring>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <limits>

namespace Spreadsheet {

QString damagedMemberReason(const QString &member) {
  return QStringLiteral("o arquivo está danificado: o conteúdo de %1 não pôde ser descompactado.").arg(member);
}

namespace {

QString crcReason(const QString &member) {
  return QStringLiteral("o arquivo está danificado: o conteúdo de %1 não confere com a sua soma de verificação (CRC).")
      .arg(member);
}

// Compressed bytes taken per fillInput(), the spare room readZipMember keeps before each read, and
// the size of verifyOthers' scratch buffer.
constexpr qsizetype inputChunk = 256 * 1024;

}  // namespace

ZipPackage::ZipPackage(const QString &path) : m_zip(std::make_unique<QuaZip>(path)) {
  if (!m_zip->open(QuaZip::mdUnzip)) throw Error(damagedFileReason());
  m_names = m_zip->getFileNameList();
  // A failure while listing the names counts as a damaged file, as does a failure to open.
  if (m_zip->getZipError() != UNZ_OK) throw Error(damagedFileReason());
}

ZipPackage::~ZipPackage() = default;

bool ZipPackage::has(const QString &name) const {
  return std::any_of(m_names.cbegin(), m_names.cend(),
                     [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray ZipPackage::read(const QString &name, qint64 maxBytes) { return readZipMember(*m_zip, name, maxBytes); }

// Worked growth: with an empty array and size 0, the buffer first grows to 256 KiB. Once it is
// full, the free room is 0, so it grows to max(512 KiB, 512 KiB). The loop ends on the reader's 0,
// which comes only after the size and CRC matched, and truncate() drops the unused tail.
QByteArray readZipMember(QuaZip &zip, const QString &name, qint64 maxBytes) {
  ZipMemberReader reader(zip, name, maxBytes);
  QByteArray bytes;
  qsizetype size = 0;
  while (true) {
    if (bytes.size() - size < inputChunk) bytes.resize(std::max<qsizetype>(bytes.size() * 2, size + inputChunk));
    const qsizetype n = reader.read(bytes.data() + size, bytes.size() - size);
    if (n == 0) break;
    size += n;
  }
  bytes.truncate(size);
  return bytes;
}

// Names ending in '/' are directory entries and are passed over, as are names already read
// (compared without regard to case). Every other member is inflated into scratch and discarded,
// with no size limit, so that the reader's own checks throw on damage.
void ZipPackage::verifyOthers(const QStringList &alreadyRead) {
  QByteArray scratch(inputChunk, Qt::Uninitialized);
  for (const QString &name : m_names) {
    if (name.endsWith(u'/') || std::any_of(alreadyRead.cbegin(), alreadyRead.cend(), [&](const QString &read) {
          return read.compare(name, Qt::CaseInsensitive) == 0;
        }))
      continue;
    ZipMemberReader reader(*m_zip, name, std::numeric_limits<qint64>::max());
    while (reader.read(scratch.data(), scratch.size()) > 0) {
    }
  }
}

// inflateEnd runs only after a successful inflateInit2, so a stored member, or a failed init,
// never ends a stream that was not set up.
struct ZipMemberReader::Inflater {
  z_stream stream{};
  bool initialised = false;
  ~Inflater() {
    if (initialised) inflateEnd(&stream);
  }
};

ZipMemberReader::ZipMemberReader(QuaZip &zip, const QString &name, qint64 maxBytes) : m_name(name) {
  if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
    throw Error(QStringLiteral("o arquivo está danificado: falta a parte %1.").arg(name));
  QuaZipFileInfo64 info;
  if (!zip.getCurrentFileInfo(&info)) fail(damagedMemberReason(name));
  // Bit 0 of the zip general-purpose flags marks an encrypted member.
  if (info.flags & 1)
    throw Error(QStringLiteral("a planilha está protegida por senha; salve-a sem senha e tente de novo."));
  if (info.method != 0 && info.method != Z_DEFLATED)
    throw Error(QStringLiteral("o conteúdo de %1 está compactado de um modo que o programa não lê; "
                               "salve a planilha de novo no Excel ou no LibreOffice.")
                    .arg(name));
  // Checked against the directory's size before any byte is read; the message gives maxBytes in
  // MB, e.g. 256 << 20 >> 20 = 256.
  if (info.uncompressedSize > quint64(maxBytes))
    throw Error(QStringLiteral("a planilha é grande demais para ser lida: %1 tem mais de %2 MB.")
                    .arg(name)
                    .arg(maxBytes >> 20));
  m_stored = info.method == 0;
  m_expectedCrc = info.crc;
  m_expectedSize = info.uncompressedSize;
  m_compressedLeft = info.compressedSize;
  // A stored member's data is its content, so the two sizes must be equal.
  if (m_stored && m_compressedLeft != m_expectedSize) fail(damagedMemberReason(name));

  m_file = std::make_unique<QuaZipFile>(&zip);
  int method = 0, level = 0;
  // The last argument opens the member raw: QuaZipFile gives the compressed bytes, and the code
  // below inflates them itself, using -MAX_WBITS for deflate data with no zlib header.
  if (!m_file->open(QIODevice::ReadOnly, &method, &level, true)) fail(damagedMemberReason(name));
  m_inflater = std::make_unique<Inflater>();
  if (!m_stored) {
    if (inflateInit2(&m_inflater->stream, -MAX_WBITS) != Z_OK) fail(damagedMemberReason(name));
    m_inflater->initialised = true;
    m_input.resize(inputChunk);
  }
  // crc32_z with no data gives the CRC's starting value.
  m_crc = crc32_z(0, nullptr, 0);
}

ZipMemberReader::~ZipMemberReader() = default;

void ZipMemberReader::fail(const QString &what) const { throw Error(what); }

bool ZipMemberReader::fillInput() {
  // Never asks for more than the member's remaining compressed bytes, so reading stops at the
  // member's end.
  const qint64 n = m_file->read(m_input.data(), qint64(std::min<quint64>(quint64(m_input.size()), m_compressedLeft)));
  if (n <= 0) return false;
  m_compressedLeft -= quint64(n);
  m_inflater->stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
  m_inflater->stream.avail_in = uInt(n);
  return true;
}

// Once m_done is set, every later call gives 0.
qsizetype ZipMemberReader::read(char *buffer, qsizetype capacity) {
  if (m_done) return 0;
  qsizetype produced = 0;
  bool ended = false;
  if (m_stored) {
    // When everything has been given, want is 0 and ended becomes true, so an empty stored member
    // ends on its first call.
    const quint64 want = std::min<quint64>(quint64(capacity), m_expectedSize - m_produced);
    if (want > 0) {
      const qint64 n = m_file->read(buffer, qint64(want));
      if (n <= 0) fail(damagedMemberReason(m_name));
      produced = qsizetype(n);
    }
    ended = m_produced + quint64(produced) == m_expectedSize;
  } else {
    z_stream &z = m_inflater->stream;
    z.next_out = reinterpret_cast<Bytef *>(buffer);
    // avail_out is a uInt, so one call offers zlib at most 1 GiB of room.
    z.avail_out = uInt(std::min<qsizetype>(capacity, 1 << 30));
    // Each pass consumes input or gives output, or the stream is over: the loop cannot spin.
    while (true) {
      if (z.avail_in == 0 && m_compressedLeft > 0 && !fillInput()) fail(damagedMemberReason(m_name));
      const uInt before = z.avail_out;
      const int status = inflate(&z, Z_NO_FLUSH);
      produced += qsizetype(before - z.avail_out);
      if (status == Z_STREAM_END) {
        ended = true;
        break;
      }
      // Z_BUF_ERROR only means no progress was possible this pass; the input is refilled on the
      // next one.
      if (status != Z_OK && status != Z_BUF_ERROR) fail(damagedMemberReason(m_name));
      if (z.avail_out == 0 || produced > 0) break;
      // No output, no input and no compressed bytes left while the stream has not ended: the data
      // was cut short.
      if (z.avail_in == 0 && m_compressedLeft == 0) fail(damagedMemberReason(m_name));  // cut short
    }
  }
  m_produced += quint64(produced);
  // Output beyond the directory's size fails at once, before the stream's end.
  if (m_produced > m_expectedSize) fail(crcReason(m_name));
  m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(buffer), size_t(produced));
  if (ended) {
    if (m_produced != m_expectedSize || m_crc != m_expectedCrc) fail(crcReason(m_name));
    m_done = true;
  } else if (produced == 0) {
    // A call that produced nothing without reaching the verified end throws, so a 0 from read()
    // always means the member was found sound.
    fail(damagedMemberReason(m_name));
  }
  return produced;
}

// Blocks move from free to the worker, then to filled, then to current, and back to free. The
// mutex guards free, filled, ended, stopping and error; current and at are touched only by the
// consuming thread.
struct ZipMemberReadAhead::Shared {
  static constexpr int blockCount = 4;
  static constexpr qsizetype blockSize = qsizetype(1) << 20;

  ZipMemberReader &member;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<QByteArray> free;   // blocks ready to be filled
  std::deque<QByteArray> filled;  // blocks ready to be read, in order
  bool ended = false;             // the member was read to its end and found sound
  bool stopping = false;          // the reader is gone
  std::exception_ptr error;
  std::thread worker;
  QByteArray current;  // the block being read
  qsizetype at = 0;

  explicit Shared(ZipMemberReader &reader) : member(reader) {
    for (int i = 0; i < blockCount; ++i) free.emplace_back(blockSize, Qt::Uninitialized);
  }

  void run() {
    try {
      while (true) {
        QByteArray block;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stopping || !free.empty(); });
          if (stopping) return;
          block = std::move(free.back());
          free.pop_back();
        }
        // The block is filled with the lock released, so the consumer can take earlier blocks
        // while this one inflates.
        block.resize(blockSize);
        qsizetype size = 0;
        bool last = false;
        while (size < blockSize) {
          const qsizetype n = member.read(block.data() + size, blockSize - size);
          if (n == 0) {
            last = true;
            break;
          }
          size += n;
        }
        block.resize(size);
        std::lock_guard lock(mutex);
        // An empty final block is not queued; ended alone tells the consumer there is nothing
        // more.
        if (size > 0) filled.push_back(std::move(block));
        ended = last;
        changed.notify_all();
        if (last) return;
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      // The exception is kept and rethrown by read() in the consumer's thread.
      error = std::current_exception();
      changed.notify_all();
    }
  }
};

ZipMemberReadAhead::ZipMemberReadAhead(ZipMemberReader &member) : m_shared(std::make_unique<Shared>(member)) {
  // The thread gets the raw Shared pointer; it stays valid because the destructor joins before
  // m_shared is freed.
  m_shared->worker = std::thread([shared = m_shared.get()] { shared->run(); });
}

// The worker sees stopping only at its next wait, so join() may wait for the block being inflated
// to finish.
ZipMemberReadAhead::~ZipMemberReadAhead() {
  {
    std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
  }
  m_shared->changed.notify_all();
  m_shared->worker.join();
}

qsizetype ZipMemberReadAhead::read(char *buffer, qsizetype capacity) {
  Shared &shared = *m_shared;
  if (shared.at == shared.current.size()) {
    std::unique_lock lock(shared.mutex);
    if (!shared.current.isEmpty()) {
      shared.free.push_back(std::move(shared.current));
      shared.current = QByteArray();
      shared.changed.notify_all();
    }
    // Queued blocks are served before a stored error or the end, so bytes come in order up to
    // where the member failed.
    shared.changed.wait(lock, [&] { return !shared.filled.empty() || shared.ended || shared.error; });
    if (shared.filled.empty()) {
      if (shared.error) std::rethrow_exception(shared.error);
      return 0;  // ended, everything read
    }
    shared.current = std::move(shared.filled.front());
    shared.filled.pop_front();
    shared.at = 0;
  }
  // A call never spans two blocks, so it may give fewer bytes than capacity.
  const qsizetype n = std::min(capacity, shared.current.size() - shared.at);
  std::memcpy(buffer, shared.current.constData() + shared.at, size_t(n));
  shared.at += n;
  return n;
}

}  // namespace Spreadsheet
