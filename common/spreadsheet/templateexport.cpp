/*
 * Fills a copy of an .xlsx template. The constructor checks that the template opens and that its
 * layout can be read; the set calls collect pending cells by row and column; save() reopens the
 * template, patches the first sheet's XML (and the styles when they report a change), and writes
 * every entry into a new zip under a dated name. The opener used by saveAndOpen() is one
 * function-local static shared by all instances and replaced through setOpener(). Any Error while
 * reading or patching the template becomes the same damaged-template message naming the file.
 */
#include "common/spreadsheet/templateexport.h"

#include "common/resources.h"

#include "common/spreadsheet/cellvalue.h"
#include "common/spreadsheet/processes.h"
#include "common/spreadsheet/sheetsource.h"
#include "common/spreadsheet/xlsxpackage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace Spreadsheet {

namespace {

// Empty until setOpener() gives it a function. While empty, saveAndOpen() uses the default
// application.
TemplateExport::Opener &opener() {
  static TemplateExport::Opener current;
  return current;
}

struct Entry {
  QString name;
  QByteArray data;
};

QString templateName(const QString &path) { return QFileInfo(path).fileName(); }

Error damagedTemplate(const QString &path) {
  return Error(QStringLiteral("O modelo de planilha %1 está danificado ou não é uma planilha "
                              ".xlsx válida.")
                   .arg(templateName(path)));
}

// Reads every entry fully into memory, in archive order. A failure to open, read or move to the
// next entry throws the damaged-file reason, including an error left behind once iteration stops.
QList<Entry> readEntries(QuaZip &zip) {
  QList<Entry> entries;
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) throw Error(damagedFileReason());
    entries.append({zip.getCurrentFileName(), file.readAll()});
    file.close();
    if (file.getZipError() != UNZ_OK) throw Error(damagedFileReason());
  }
  if (zip.getZipError() != UNZ_OK) throw Error(damagedFileReason());
  return entries;
}

// Matches names without regard to case and returns the first match. The pointer points into the
// list, so save() uses its pointers before removeIf() changes that list.
Entry *entryNamed(QList<Entry> &entries, const QString &name) {
  for (Entry &entry : entries)
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// Writes the entries in the order they were read. It returns false at the first failure and leaves
// cleanup of the partial file to the caller.
bool writeZip(const QString &path, const QList<Entry> &entries) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const Entry &entry : entries) {
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name))) return false;
    const bool written = file.write(entry.data) == entry.data.size();
    file.close();
    if (!written || file.getZipError() != ZIP_OK) return false;
  }
  zip.close();
  return zip.getZipError() == ZIP_OK;
}

// "base_2026-12-11_153012.xlsx", with "_2", "_3" ... when two exports fall in the same second.
QString datedPath(const QDir &folder, const QString &templatePath) {
  // completeBaseName keeps everything before the last dot, so "modelo.v2.xlsx" gives the stem
  // "modelo.v2".
  const QString stem = QFileInfo(templatePath).completeBaseName() + u'_' +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
  QString path = folder.filePath(stem + QStringLiteral(".xlsx"));
  for (int n = 2; QFileInfo::exists(path); ++n) path = folder.filePath(stem + QStringLiteral("_%1.xlsx").arg(n));
  return path;
}

}  // namespace

QString SavedCopy::message() const {
  const QString where = QDir::toNativeSeparators(path);
  return opened ? QStringLiteral("A planilha foi salva em %1.").arg(where)
                : QStringLiteral(
                      "A planilha foi salva em %1, mas não foi possível abri-la "
                      "automaticamente; abra-a pelo programa de planilhas.")
                      .arg(where);
}

// Without a folder, the template is looked up through Resources::find, and the error names the
// home folder. With a folder, the name is joined to it directly.
TemplateExport::TemplateExport(const QString &name, const QString &templateFolder) {
  const QString folder = templateFolder.isEmpty() ? Resources::home() : templateFolder;
  m_templatePath = templateFolder.isEmpty() ? Resources::find(name) : QDir(folder).filePath(name);
  if (m_templatePath.isEmpty() || !QFileInfo(m_templatePath).isFile())
    throw Error(QStringLiteral("O modelo de planilha %1 não foi encontrado na pasta %2.")
                    .arg(name, QDir::toNativeSeparators(folder)));
  QuaZip zip(m_templatePath);
  try {
    if (!zip.open(QuaZip::mdUnzip)) throw Error(damagedFileReason());
    // The layout read here only proves the template is a workbook. save() reads the template
    // again.
    readXlsxLayout(zip);
  } catch (const Error &) {
    throw damagedTemplate(m_templatePath);
  }
}

void TemplateExport::set(int row, int column, PendingCell cell) {
  // The limits are the largest sheet dimensions, the same values as maxSheetRows and
  // maxSheetColumns.
  if (row < 1 || column < 1 || row > 1048576 || column > 16384)
    throw Error(QStringLiteral("A célula da linha %1, coluna %2 não existe numa planilha.").arg(row).arg(column));
  m_cells[row][column] = std::move(cell);
}

void TemplateExport::setText(int row, int column, const QString &text) {
  set(row, column, {PendingCell::Kind::Text, text, 0.0});
}

void TemplateExport::setNumber(int row, int column, double value) {
  set(row, column, {PendingCell::Kind::Number, QString(), value});
}

void TemplateExport::setAmount(int row, int column, Money amount) { setNumber(row, column, amount.toDouble()); }

void TemplateExport::setDate(int row, int column, const QDate &date) {
  // A null or invalid date writes nothing, so any earlier value at that position stays. A valid
  // date is stored as its serial day with the Date kind.
  if (date.isValid()) set(row, column, {PendingCell::Kind::Date, QString(), serialOf(date)});
}

void TemplateExport::setValue(int row, int column, const QVariant &value) {
  // A null value writes nothing, like a null date.
  if (value.isNull()) return;
  // Money is matched by its meta type before the switch; otherwise it would fall to default and be
  // written as text.
  if (value.metaType() == QMetaType::fromType<Money>()) {
    setAmount(row, column, value.value<Money>());
    return;
  }
  switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      // A QDateTime keeps only its date part.
      setDate(row, column, value.toDate());
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      setNumber(row, column, value.toDouble());
      break;
    default:
      // Every other type is written as its toString() text.
      setText(row, column, value.toString());
      break;
  }
}

QString TemplateExport::defaultExportFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Velmora"));
}

// The template is read anew on each call and m_cells is left unchanged, so one object can be saved
// more than once.
QString TemplateExport::save(const QString &exportFolder) const {
  QList<Entry> entries;
  try {
    QuaZip zip(m_templatePath);
    if (!zip.open(QuaZip::mdUnzip)) throw Error(damagedFileReason());
    const XlsxLayout layout = readXlsxLayout(zip);
    entries = readEntries(zip);

    Entry *sheet = entryNamed(entries, layout.firstSheetPart);
    Entry *stylesEntry = layout.stylesPart.isEmpty() ? nullptr : entryNamed(entries, layout.stylesPart);
    if (!sheet) throw Error(damagedFileReason());
    std::optional<XlsxStyles> styles;
    if (stylesEntry) styles.emplace(stylesEntry->data);
    // Maps a cell's base style index to a style that shows dates, or -1 when the template has no
    // styles part. The lambda captures styles by reference and is used only during
    // patchSheetXml().
    const DateStyleFor dateStyle = [&styles](int base) { return styles ? styles->dateStyleFor(base) : -1; };
    const SheetPatch patch = patchSheetXml(sheet->data, m_cells, dateStyle);
    sheet->data = patch.xml;
    // The styles part is rewritten only when dateStyleFor() added a style.
    if (styles && styles->changed()) stylesEntry->data = styles->patchedXml();
    if (patch.replacedFormula) {
      // Excel recomputes the chain when it is missing, and complains when it is stale.
      entries.removeIf([](const Entry &e) { return e.name.endsWith(u"calcChain.xml", Qt::CaseInsensitive); });
      // The relationships and content types both reference the calculation chain, so their
      // references are stripped too.
      for (const QString &part : {layout.relationshipsPart, QStringLiteral("[Content_Types].xml")})
        if (Entry *entry = entryNamed(entries, part)) entry->data = withoutCalcChain(entry->data);
    }
  } catch (const Error &) {
    throw damagedTemplate(m_templatePath);
  }

  const QString folderPath = exportFolder.isEmpty() ? defaultExportFolder() : exportFolder;
  const QString where = QDir::toNativeSeparators(folderPath);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folderPath))
    throw Error(QStringLiteral("Não foi possível criar a pasta %1 para gravar a planilha.").arg(where));
  const QDir folder(folderPath);
  const QString path = datedPath(folder, m_templatePath);
  // written aside and renamed when complete, so that no half-written copy is left behind
  const QString partial = folder.filePath(u'.' + QFileInfo(path).fileName() + QStringLiteral(".part"));
  // QFile::rename does not overwrite an existing file; datedPath() picked a name that did not
  // exist. On any failure the partial file is removed.
  if (!writeZip(partial, entries) || !QFile::rename(partial, path)) {
    QFile::remove(partial);
    throw Error(QStringLiteral("Não foi possível gravar a planilha na pasta %1: verifique o "
                               "espaço em disco e a permissão de escrita.")
                    .arg(where));
  }
  return path;
}

SavedCopy TemplateExport::saveAndOpen(const QString &exportFolder) const {
  SavedCopy copy;
  copy.path = save(exportFolder);
  // A failure to open does not throw; it only sets opened to false, which message() then reports.
  copy.opened = opener() ? opener()(copy.path) : openWithDefaultApplication(copy.path);
  return copy;
}

void TemplateExport::setOpener(Opener newOpener) { opener() = std::move(newOpener); }

}  // namespace Spreadsheet
