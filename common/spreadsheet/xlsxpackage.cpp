/*
 * Finds the parts of an .xlsx package by following its relationships. The package root's
 * relationships name the workbook part, which defaults to "xl/workbook.xml". The workbook's
 * relationships give the styles and shared strings parts. The first <sheet> element of the
 * workbook picks, through its r:id, the first sheet part. Relationship targets are resolved
 * against the folder of the part that owns them. A broken XML part, an unknown sheet id or a
 * missing sheet part throws the damaged-file error.
 */
#include "common/spreadsheet/xlsxpackage.h"

#include "common/spreadsheet/error.h"
#include "common/spreadsheet/sheetsource.h"
#include "common/spreadsheet/zipmember.h"

#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>

namespace Spreadsheet {

// Names match regardless of case, and a found entry becomes the zip's current file.
bool zipHasEntry(QuaZip &zip, const QString &name) { return zip.setCurrentFile(name, QuaZip::csInsensitive); }

namespace {

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relationshipsOf(const QString &part) {
  // For the package root, passed as an empty string, lastIndexOf gives -1, so the result is
  // "_rels/.rels".
  const qsizetype slash = part.lastIndexOf(u'/');
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship's target is relative to the folder of the part that owns it, unless absolute.
QString resolveTarget(const QString &ownerPart, const QString &target) {
  QStringList path;
  // The owner's folder is its path without the last piece: "xl/workbook.xml" gives ["xl"], so
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". An empty owner gives no folder. An
  // absolute "/xl/styles.xml" starts from nothing and becomes "xl/styles.xml".
  if (!target.startsWith(u'/')) path = ownerPart.split(u'/').mid(0, ownerPart.count(u'/'));
  for (const QString &piece : target.split(u'/', Qt::SkipEmptyParts)) {
    if (piece == u"..") {
      // A ".." that would climb above the package root is dropped.
      if (!path.isEmpty()) path.removeLast();
    } else if (piece != u".") {
      path.append(piece);
    }
  }
  return path.join(u'/');
}

struct Relationship {
  QString type;  // the last piece of the type URI: "worksheet", "styles", ...
  QString target;
};

QHash<QString, Relationship> readRelationships(QuaZip &zip, const QString &ownerPart) {
  QHash<QString, Relationship> result;
  const QString relsPart = relationshipsOf(ownerPart);
  // A missing .rels part means no relationships, so callers keep their defaults.
  if (!zipHasEntry(zip, relsPart)) return result;
  QXmlStreamReader xml(readZipMember(zip, relsPart));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"Relationship") {
      const QXmlStreamAttributes attributes = xml.attributes();
      const QString type = attributes.value(QLatin1String("Type")).toString();
      const QString mode = attributes.value(QLatin1String("TargetMode")).toString();
      // External targets lie outside the package and are not kept.
      if (mode != u"External")
        result.insert(attributes.value(QLatin1String("Id")).toString(),
                      {type.mid(type.lastIndexOf(u'/') + 1),
                       resolveTarget(ownerPart, attributes.value(QLatin1String("Target")).toString())});
    }
    if (xml.hasError()) throw Error(damagedFileReason());
  }
  return result;
}

// An absent attribute reads as an empty value and so is false.
bool xmlTrue(QStringView value) { return value == u"1" || value == u"true"; }

}  // namespace

XlsxLayout readXlsxLayout(QuaZip &zip) {
  XlsxLayout layout;
  layout.workbookPart = QStringLiteral("xl/workbook.xml");
  // The root's relationships are read with an empty owner, so "_rels/.rels" is the part read.
  for (const Relationship &rel : readRelationships(zip, QString()))
    if (rel.type == u"officeDocument") layout.workbookPart = rel.target;
  layout.relationshipsPart = relationshipsOf(layout.workbookPart);

  const QHash<QString, Relationship> rels = readRelationships(zip, layout.workbookPart);
  for (const Relationship &rel : rels) {
    if (rel.type == u"styles")
      layout.stylesPart = rel.target;
    else if (rel.type == u"sharedStrings")
      layout.sharedStringsPart = rel.target;
  }

  QXmlStreamReader xml(readZipMember(zip, layout.workbookPart));
  // Only the first <sheet> in document order is used, since sheet order decides which sheet is
  // first.
  bool first = true;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == u"workbookPr") {
      layout.date1904 = xmlTrue(attributes.value(QLatin1String("date1904")));
    } else if (xml.name() == u"sheet" && first) {
      first = false;
      QString id;
      for (const QXmlStreamAttribute &attribute : attributes)
        if (attribute.name() == u"id")  // r:id, whatever the prefix
          id = attribute.value().toString();
      const auto rel = rels.constFind(id);
      // An r:id with no matching relationship means the workbook is damaged.
      if (rel == rels.constEnd()) throw Error(damagedFileReason());
      layout.firstSheetPart = rel->target;
    }
  }
  if (xml.hasError() || layout.firstSheetPart.isEmpty() || !zipHasEntry(zip, layout.firstSheetPart))
    throw Error(damagedFileReason());
  return layout;
}

}  // namespace Spreadsheet
