#pragma once
// Reading the members of a zip package (.xlsx, .ods) strictly: every byte is inflated by us and the
// member is sound only when its stream ends where the directory says and its CRC matches. A member
// that fails either is an error naming it, so no value of a damaged package is ever used; a read
// that gets no further is an error, never a wait.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QuaZip;
class QuaZipFile;

namespace Spreadsheet {

class ZipPackage {
 public:
  static constexpr qint64 defaultMaxBytes = qint64(256) << 20;

  // Throws Error(damagedFileReason()) when the file is no readable zip.
  explicit ZipPackage(const QString &path);
  ~ZipPackage();
  ZipPackage(const ZipPackage &) = delete;
  ZipPackage &operator=(const ZipPackage &) = delete;

  // The members' names, as stored.
  const QStringList &names() const { return m_names; }
  // Whether a member of that name exists, compared without regard to case.
  bool has(const QString &name) const;

  // The whole member, checked (see readZipMember()).
  QByteArray read(const QString &name, qint64 maxBytes = defaultMaxBytes);

  // Inflates and checks every member not in the list, for the ones the reader does not otherwise
  // read: a package with one damaged member is a damaged file.
  void verifyOthers(const QStringList &alreadyRead);

  QuaZip &zip() { return *m_zip; }

 private:
  std::unique_ptr<QuaZip> m_zip;
  QStringList m_names;
};

// One member, read in pieces as it is inflated: read() gives up to capacity bytes, 0 once the whole
// member was given and found sound, and throws Error naming the member otherwise.
class ZipMemberReader {
 public:
  ZipMemberReader(QuaZip &zip, const QString &name, qint64 maxBytes);
  ~ZipMemberReader();
  ZipMemberReader(const ZipMemberReader &) = delete;
  ZipMemberReader &operator=(const ZipMemberReader &) = delete;

  qsizetype read(char *buffer, qsizetype capacity);
  const QString &name() const { return m_name; }
  // What the directory says the member inflates to.
  quint64 size() const { return m_expectedSize; }

 private:
  struct Inflater;
  [[noreturn]] void fail(const QString &what) const;
  bool fillInput();

  QString m_name;
  std::unique_ptr<QuaZipFile> m_file;
  std::unique_ptr<Inflater> m_inflater;
  bool m_stored = false;
  bool m_done = false;
  quint32 m_expectedCrc = 0;
  quint32 m_crc = 0;
  quint64 m_expectedSize = 0;
  quint64 m_compressedLeft = 0;
  quint64 m_produced = 0;
  QByteArray m_input;
};

// The whole member, checked. Throws Error naming the member when it is missing, damaged, or
// larger than maxBytes once inflated.
QByteArray readZipMember(QuaZip &zip, const QString &name, qint64 maxBytes = ZipPackage::defaultMaxBytes);

// A member inflated ahead of its reader on a thread of its own, so that inflating and checking a
// large sheet overlaps with reading its XML. read() has the contract of ZipMemberReader::read():
// the bytes in order, then 0 once the member was found sound, or the member's error when the
// reader gets there. The member's zip must not be used elsewhere until this is destroyed.
class ZipMemberReadAhead {
 public:
  explicit ZipMemberReadAhead(ZipMemberReader &member);
  ~ZipMemberReadAhead();
  ZipMemberReadAhead(const ZipMemberReadAhead &) = delete;
  ZipMemberReadAhead &operator=(const ZipMemberReadAhead &) = delete;

  qsizetype read(char *buffer, qsizetype capacity);

 private:
  struct Shared;
  std::unique_ptr<Shared> m_shared;
};

// Reasons for a damaged member, completing "Não foi possível abrir a planilha <arquivo>: ".
QString damagedMemberReason(const QString &member);

}  // namespace Spreadsheet
