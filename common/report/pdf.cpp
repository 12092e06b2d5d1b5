/*
 * Turns a laid-out Document into painter calls. paintPage walks one page's items in order and
 * scales each millimetre rect by dots per millimetre. drawPages calls it for each page, asking the
 * device for a new page before every page after the first. writePdf opens the file, sets a PDF
 * writer to the document's page layout, begins a painter on it and runs drawPages at the writer's
 * resolution. Text items share the painter's font and its metrics, which are rebuilt only when an
 * item's font differs from the previous text's.
 */
#include "common/report/pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace Report {

namespace {

// A style without a family takes the report's family, and a size of 0 or less falls back to 9
// points.
QFont fontOf(const Style &style, const QString &family) {
  QFont font(style.family.isEmpty() ? family : style.family);
  font.setPointSizeF(style.size > 0 ? style.size : 9);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  return font;
}

// Wrapped or justified text is laid out from the rect's top with word wrap; any other text is one
// line, centred on the rect's height. paintPage tests TextSingleLine to choose how to draw.
int flagsOf(const Style &style) {
  int flags = 0;
  switch (style.align) {
    case Align::Left:
      flags = Qt::AlignLeft;
      break;
    case Align::Center:
      flags = Qt::AlignHCenter;
      break;
    case Align::Right:
      flags = Qt::AlignRight;
      break;
    case Align::Justify:
      flags = Qt::AlignJustify;
      break;
  }
  if (style.wrap || style.align == Align::Justify) return flags | Qt::AlignTop | Qt::TextWordWrap;
  return flags | Qt::AlignVCenter | Qt::TextSingleLine;
}

// Compares exactly the fields fontOf reads, so an equal style can reuse the font already set on
// the painter.
bool sameFont(const Style &a, const Style &b) {
  return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.family == b.family;
}

// Millimetres to device units, e.g. (10, 20, 40, 5) mm with k = 10 gives (100, 200, 400, 50).
QRectF scaled(const QRectF &mm, double k) {
  return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k);
}

}  // namespace

// Stops with false as soon as the device refuses a new page, leaving the remaining pages undrawn;
// a document with no pages draws nothing and returns true.
bool drawPages(const Document &doc, QPainter &painter, QPagedPaintDevice &device, double dotsPerMm) {
  for (int p = 0; p < doc.pageCount(); ++p) {
    if (p > 0 && !device.newPage()) return false;
    paintPage(painter, doc, p, dotsPerMm);
  }
  return true;
}

// An out-of-range page is ignored; save and restore hand the caller's painter back in its own
// state.
void paintPage(QPainter &painter, const Document &doc, int page, double k) {
  if (page < 0 || page >= doc.pageCount()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Null until the first text item, so that item always sets its font; it points into doc, which
  // outlives the loop.
  const Style *current = nullptr;
  QFontMetricsF metrics(painter.font(), painter.device());
  for (const Item &item : doc.pages.at(page).items) {
    const QRectF rect = scaled(item.rect, k);
    switch (item.kind) {
      case Item::Kind::Text: {
        if (item.text.isEmpty()) break;
        if (!current || !sameFont(*current, item.style)) {
          painter.setFont(fontOf(item.style, doc.fontFamily));
          metrics = QFontMetricsF(painter.font(), painter.device());
        }
        current = &item.style;
        const int flags = flagsOf(item.style);
        if (!(flags & Qt::TextSingleLine)) {
          painter.drawText(rect, flags, item.text);
          break;
        }
        // One line, placed by hand: several times faster than the rect form, which lays the text
        // out as a paragraph. A text wider than its place is cut at the place's sides, as a
        // column of a listing must not run into the next one.
        const double advance = metrics.horizontalAdvance(item.text);
        // Right or centre alignment moves the start by the text's advance, e.g. a rect from 100 to
        // 140 with an advance of 30 starts at 110 when right-aligned and at 105 when centred.
        double x = rect.left();
        if (flags & Qt::AlignRight)
          x = rect.right() - advance;
        else if (flags & Qt::AlignHCenter)
          x = rect.left() + (rect.width() - advance) / 2;
        // Centres the font's line height in the rect, then drops to the baseline by the ascent:
        // top 50, height 60, line height 40, ascent 32 gives 50 + 10 + 32 = 92.
        const double baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        // Clipping costs a save and a restore, so it is set only when the text overflows.
        const bool clip = advance > rect.width();
        if (clip) {
          painter.save();
          painter.setClipRect(rect);
        }
        painter.drawText(QPointF(x, baseline), item.text);
        if (clip) painter.restore();
        break;
      }
      case Item::Kind::Line:
        painter.setPen(QPen(Qt::black, item.pen * k));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
      case Item::Kind::Box:
        painter.setPen(QPen(Qt::black, item.pen * k));
        painter.drawRect(rect);
        break;
      case Item::Kind::Image: {
        if (item.image.isNull()) break;
        // The image keeps its proportions and is centred in its place: 200 × 100 into 50 × 50
        // becomes 50 × 25.
        QSizeF fit = QSizeF(item.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fit);
        target.moveCenter(rect.center());
        painter.drawImage(target, item.image);
        break;
      }
      case Item::Kind::Drawing:
        if (!item.drawing.paint) break;
        // The clip, and whatever the drawing changes on the painter, end at its own rect and call.
        painter.save();
        painter.setClipRect(rect);
        item.drawing.paint(painter, rect);
        painter.restore();
        break;
    }
    // Lines and boxes set a wide pen; putting a plain black pen back keeps it from carrying over
    // to later items.
    if (item.kind != Item::Kind::Text) painter.setPen(Qt::black);
  }
  painter.restore();
}

bool writePdf(const Document &doc, const QString &path, QString *error) {
  QFile file(path);
  // Truncate drops any earlier content, so a shorter PDF leaves no trailing bytes.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error)
      *error = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                   .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
    return false;
  }
  // The writer writes through the file, which must stay open until painter.end() has finished the
  // PDF.
  QPdfWriter writer(&file);
  writer.setCreator(QStringLiteral("Velmora"));
  writer.setPageLayout(doc.pageLayout);
  QPainter painter;
  if (!painter.begin(&writer)) {
    if (error) *error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(path).absoluteFilePath());
    return false;
  }
  // Resolution is in dots per inch; dividing by 25.4 gives dots per millimetre, e.g. 1200 dpi
  // gives about 47.24.
  const bool ok = drawPages(doc, painter, writer, writer.resolution() / 25.4);
  // Ending the painter flushes the PDF into the file; only after closing does file.error() show a
  // failed write.
  painter.end();
  file.close();
  if (!ok || file.error() != QFileDevice::NoError) {
    if (error)
      *error = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                   .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
    return false;
  }
  return true;
}

}  // namespace Report
