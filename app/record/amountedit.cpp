/*
 * Holds a money amount typed in a line edit, reading and writing it in the widget's locale.
 * value() parses the text. read() turns the parser's two exceptions into an empty optional plus a
 * reason. checkedValue() and checkedNonNegative() show that reason in an error box. setValue() and
 * setStored() write the formatted text, and focusOutEvent() calls formatText() so that a readable
 * text is rewritten in the shared format when the field is left.
 */
#include "app/record/amountedit.h"

#include "app/messages.h"
#include "common/routines.h"

#include <QFocusEvent>

// The constructor applies the default Right alignment held in m_alignment, so a new field is
// right-aligned before any property is set.
AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent) { setTextAlignment(m_alignment); }

void AmountEdit::setTextAlignment(Alignment alignment) {
  m_alignment = alignment;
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
  // An empty field never reaches the parser and reads as a default Money.
  if (text().isEmpty()) return {};
  return Money::parse(text(), locale());
}

std::optional<Money> AmountEdit::read(QString *why) const {
  try {
    return value();
  } catch (const Routines::ConversionError &e) {
    // Only the two failures value() can throw are caught; each leaves the optional empty after
    // storing its text when a reason is wanted.
    if (why) *why = QString::fromUtf8(e.what());
  } catch (const MoneyOverflow &e) {
    if (why) *why = e.message();
  }
  return std::nullopt;
}

std::optional<Money> AmountEdit::readValue() const { return read(nullptr); }

QString AmountEdit::negativeRefused(Money amount) {
  return QStringLiteral("O valor %1 não pode ser negativo.").arg(amount.toString());
}

std::optional<Money> AmountEdit::checkedNonNegative() const {
  const std::optional<Money> amount = checkedValue();
  // A failed read passes straight through, since checkedValue() has already shown its message, so
  // only a negative amount gets the second box.
  if (!amount || *amount >= Money()) return amount;
  Messages::error(negativeRefused(*amount));
  return std::nullopt;
}

std::optional<Money> AmountEdit::checkedValue() const {
  QString why;
  const std::optional<Money> amount = read(&why);
  if (!amount) Messages::error(why);
  return amount;
}

void AmountEdit::setValue(Money value) { setText(value.toString(locale())); }

void AmountEdit::setStored(const QVariant &stored) {
  try {
    setValue(Money::fromStored(stored));
  } catch (const MoneyOverflow &) {
    setText(locale().toString(stored.toDouble(), 'f', 2));
  }
}

void AmountEdit::formatText() {
  if (text().isEmpty()) return;
  // A text that cannot be read is kept as typed.
  if (const std::optional<Money> amount = readValue()) setValue(*amount);
}

void AmountEdit::focusOutEvent(QFocusEvent *event) {
  // The base handler runs first, so the line edit finishes its own focus-out handling before the
  // text is rewritten.
  QLineEdit::focusOutEvent(event);
  // A context menu opening over the field is not leaving it.
  if (event->reason() != Qt::PopupFocusReason) formatText();
}
