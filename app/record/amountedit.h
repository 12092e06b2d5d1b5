#pragma once
// The edit used for every money, rate and quantity field: right-aligned by default, and on leaving
// it a typed amount is read as Routines::readNumber reads it and shown again as "#,##0.00"
// (1.234,56 in pt-BR), the text Money gives everywhere. Numbers follow the widget's locale, which is
// the program's locale unless set otherwise.

#include "common/money.h"

#include <QLineEdit>
#include <optional>

class AmountEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(Alignment textAlignment READ textAlignment WRITE setTextAlignment)

 public:
  enum class Alignment { Left, Right, Centre };
  Q_ENUM(Alignment)

  explicit AmountEdit(QWidget *parent = nullptr);

  Alignment textAlignment() const { return m_alignment; }
  // Takes effect at once, also on a control already shown.
  void setTextAlignment(Alignment alignment);

  // The amount shown, to the centavo (what the field shows once left): 0 for an empty field;
  // throws Routines::ConversionError for a text that cannot be read and MoneyOverflow for an amount
  // beyond the money limit.
  Money value() const;
  // value() without the exceptions: nothing for a text that cannot be read or an amount beyond the
  // limit (never the limit itself).
  std::optional<Money> readValue() const;
  // readValue(), saying why (the reader's message, or the limit's, as an error box) when the text
  // cannot be taken: the check every screen runs before it uses a typed amount.
  std::optional<Money> checkedValue() const;
  // checkedValue() for a field that takes no negative amount: a negative one is refused the same way.
  std::optional<Money> checkedNonNegative() const;
  static QString negativeRefused(Money amount);
  // Shows the amount as "#,##0.00".
  void setValue(Money value);
  // Shows a column's value as setValue() does; a value beyond the money limit is shown as the number it
  // is, so that the field's check refuses it instead of the limit being saved in its place.
  void setStored(const QVariant &stored);

  // Rewrites a readable non-empty text as "#,##0.00"; a text that cannot be read stays as typed
  // (the screen's own check reports it).
  void formatText();

 protected:
  void focusOutEvent(QFocusEvent *event) override;

 private:
  // value(), with the reason in *why when it gives nothing.
  std::optional<Money> read(QString *why) const;

  Alignment m_alignment = Alignment::Right;
};
