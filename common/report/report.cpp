/*
 * Fills in the declarations a report is laid out from. Each Band adder appends one element to the
 * band's list in call order and returns the band for chaining; asColumn then marks the element
 * added last. Definition keeps its groups in a deque and derives its page and printable sizes from
 * the page setup.
 */
#include "common/report/report.h"

#include "common/report/layout.h"

namespace Report {

namespace {

// Shared by the text-like adders; each caller then fills in its own text, field, mask or
// expression.
Element textElement(Element::Kind kind, const QRectF &rect, const Style &style) {
  Element e;
  e.kind = kind;
  e.rect = rect;
  e.style = style;
  return e;
}

}  // namespace

Band &Band::text(const QRectF &rect, const QString &text, const Style &style) {
  Element e = textElement(Element::Kind::Text, rect, style);
  e.text = text;
  elements.append(e);
  return *this;
}

Band &Band::field(const QRectF &rect, const QString &field, const QString &mask, const Style &style) {
  Element e = textElement(Element::Kind::Field, rect, style);
  e.field = field;
  e.mask = mask;
  elements.append(e);
  return *this;
}

Band &Band::expr(const QRectF &rect, TextFn fn, const Style &style) {
  Element e = textElement(Element::Kind::Expression, rect, style);
  e.expression = std::move(fn);
  elements.append(e);
  return *this;
}

Band &Band::date(const QRectF &rect, const Style &style) {
  elements.append(textElement(Element::Kind::Date, rect, style));
  return *this;
}

Band &Band::time(const QRectF &rect, const Style &style) {
  elements.append(textElement(Element::Kind::Time, rect, style));
  return *this;
}

Band &Band::page(const QRectF &rect, const Style &style, const QString &pattern) {
  Element e = textElement(Element::Kind::Page, rect, style);
  e.text = pattern;
  elements.append(e);
  return *this;
}

Band &Band::pageOfPages(const QRectF &rect, const Style &style, const QString &pattern) {
  Element e = textElement(Element::Kind::PageOfPages, rect, style);
  e.text = pattern;
  elements.append(e);
  return *this;
}

Band &Band::line(const QPointF &from, const QPointF &to, double pen) {
  Element e;
  e.kind = Element::Kind::Line;
  // The points are kept as given, not normalised: from (0, 5) to (50, 0) gives a height of -5, and
  // the line still runs from the first point to the second.
  e.rect = QRectF(from, to);
  e.pen = pen;
  elements.append(e);
  return *this;
}

Band &Band::rule(double y, double pen) {
  Element e;
  e.kind = Element::Kind::Line;
  // Only y is kept; fullWidth gives the line its span across the printable width.
  e.rect = QRectF(0, y, 0, 0);
  e.pen = pen;
  e.fullWidth = true;
  elements.append(e);
  return *this;
}

Band &Band::box(const QRectF &rect, double pen) {
  Element e;
  e.kind = Element::Kind::Box;
  e.rect = rect;
  e.pen = pen;
  elements.append(e);
  return *this;
}

Band &Band::image(const QRectF &rect, const QImage &image) {
  Element e;
  e.kind = Element::Kind::Image;
  e.rect = rect;
  e.image = image;
  elements.append(e);
  return *this;
}

Band &Band::drawing(const QRectF &rect, DrawingFn fn) {
  Element e;
  e.kind = Element::Kind::Drawing;
  e.rect = rect;
  e.drawing = std::move(fn);
  elements.append(e);
  return *this;
}

Band &Band::asColumn(const QString &title, ValueFn value) {
  // With no element yet this does nothing; called twice on the same element, the second title and
  // value replace the first.
  if (elements.isEmpty()) return *this;
  elements.last().column = title;
  elements.last().columnValue = std::move(value);
  return *this;
}

Definition &Definition::setLandscape(bool landscape) {
  page.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  return *this;
}

Group &Definition::group(KeyFn key) {
  // A deque's push_back leaves existing elements where they are, so references returned by earlier
  // calls stay valid.
  m_groups.push_back(Group{});
  m_groups.back().key = std::move(key);
  return m_groups.back();
}

Group &Definition::group(const QStringList &fields) {
  // The key is the list of the fields' values in the given order; two rows fall in the same group
  // when their lists compare equal.
  return group([fields](const Row &row) {
    QVariantList key;
    key.reserve(fields.size());
    for (const QString &f : fields) key << row.value(f);
    return QVariant(key);
  });
}

QSizeF Definition::pageSize() const {
  // Built with no margins to get the whole sheet: A4 portrait is 210 × 297 mm, landscape 297 ×
  // 210.
  return QPageLayout(QPageSize(page.size), page.orientation, QMarginsF(), QPageLayout::Millimeter)
      .fullRect(QPageLayout::Millimeter)
      .size();
}

// A4 portrait with the default 10 mm margins gives 210 − 10 − 10 = 190 mm.
double Definition::width() const { return pageSize().width() - page.margins.left() - page.margins.right(); }

// Wraps the list of maps in a MapSource and lays it out as any other source.
Document Definition::layout(const QList<QVariantMap> &rows) const { return layout(MapSource(rows)); }

}  // namespace Report
