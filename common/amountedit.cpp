/*
 * Provides a line edit that holds a Money amount. It is read by parsing the text in the widget's
 * locale and written back through Money::toString. When focus leaves the field, the typed text is
 * rewritten in that canonical form.
 */
#include "common/amountedit.h"

#include "common/routines.h"

#include <QFocusEvent>

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent) { setTextAlignment(m_alignment); }

void AmountEdit::setTextAlignment(Alignment alignment) {
  m_alignment = alignment;
  // The switch covers every Alignment, so the right-aligned default applies only to a value
  // outside the enum. Vertical centring is kept in every case.
  Qt::Alignment horizontal = Qt::AlignRight;
  switch (alignment) {
    case Alignment::Left:
      horizontal = Qt::AlignLeft;
      break;
    case Alignment::Right:
      horizontal = Qt::AlignRight;
      break;
    case Alignment::Centre:
      horizontal = Qt::AlignHCenter;
      break;
  }
  setAlignment(horizontal | Qt::AlignVCenter);
  update();
}

Money AmountEdit::value() const {
  // An empty field reads as a default Money rather than a parse error. Non-empty text may throw
  // from Money::parse.
  if (text().isEmpty()) return {};
  return Money::parse(text(), locale());
}

void AmountEdit::setValue(Money value) { setText(value.toString(locale())); }

void AmountEdit::formatText() {
  if (text().isEmpty()) return;
  try {
    // Parsing and printing back makes the text show the rounded centavos with the locale's
    // grouping and two decimals.
    setValue(value());
  } catch (const Routines::ConversionError &) {
    // Kept as typed: no exception may leave an event handler.
  }
}

void AmountEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  // A context menu opening over the field is not leaving it.
  if (event->reason() != Qt::PopupFocusReason) formatText();
}
