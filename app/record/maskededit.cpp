/*
 * Translates the screens' mask notation ("body;save;blank") into a Qt input mask and records, for
 * each displayed position, whether it is a place to type in or a literal. That record, places_,
 * drives value (the stored text, with or without literals), setValue (laying a stored text back
 * in), isBlank and digits. On entry from the keyboard the focus handling selects the text or homes
 * the cursor, but it leaves the cursor alone after a click or a return from another window.
 * DateEdit builds on this to read and write dates as dd/MM/yyyy.
 */
#include "app/record/maskededit.h"

#include <QFocusEvent>

#include "app/messages.h"

namespace {

// Characters with a meaning in Qt's input masks; as literals they are escaped.
bool isQtMaskCharacter(QChar c) {
  // A character in this list is escaped with a backslash when the screen mask means it literally.
  static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
  return meta.contains(c);
}

// The screens' mask characters and the Qt ones that take the same input.
QChar qtPlace(QChar c) {
  // The screens' 0 and 9 have the reverse meanings of Qt's, so the two are swapped.
  switch (c.unicode()) {
    case '0':
      return u'9';  // required digit
    case '9':
      return u'0';  // optional digit
    case '#':
      return u'#';  // digit or sign
    case 'L':
      return u'A';  // required letter
    case 'l':
      return u'a';
    case 'A':
      return u'N';  // required letter or digit
    case 'a':
      return u'n';
    case 'C':
      return u'X';  // required character
    case 'c':
      return u'x';
    default:
      return QChar();
  }
}

}  // namespace

MaskedEdit::MaskedEdit(QWidget *parent, const QString &mask) : QLineEdit(parent) { setEditMask(mask); }

void MaskedEdit::setEditMask(const QString &mask) {
  // The text is saved first so that removing the mask does not lose it.
  const QString kept = text();
  mask_ = mask;
  places_.clear();
  // Defaults before parsing: literals are saved and '_' is the blank, unless the mask's second and
  // third parts say otherwise.
  saveLiterals_ = true;
  blank_ = QChar(u'_');
  if (mask.isEmpty()) {
    setInputMask(QString());
    setText(kept);
    return;
  }
  const QStringList parts = mask.split(QChar(u';'));
  const QString body = parts.value(0);
  // Any second part other than "0", after trimming, saves the literals.
  if (parts.size() > 1) saveLiterals_ = parts.at(1).trimmed() != QLatin1String("0");
  if (parts.size() > 2 && !parts.at(2).isEmpty()) blank_ = parts.at(2).at(0);

  QString qt;
  for (qsizetype i = 0; i < body.size(); ++i) {
    QChar c = body.at(i);
    if (c == u'>' || c == u'<') {  // case of what follows: takes no position
      qt.append(c);
      continue;
    }
    if (c == u'!') continue;  // leading-blank option: no meaning here
    // A backslash makes the next character a literal even when it is a place character; a trailing
    // backslash falls through as an escaped literal itself.
    if (c == u'\\' && i + 1 < body.size())
      c = body.at(++i);
    else if (const QChar place = qtPlace(c); !place.isNull()) {
      qt.append(place);
      places_.append(true);
      continue;
    }
    // places_ gets one entry for each displayed position, literals included, so its indexes match
    // displayText.
    if (isQtMaskCharacter(c)) qt.append(u'\\');
    qt.append(c);
    places_.append(false);
  }
  // Example: "99/99;0;_" becomes the Qt mask "00/00;_", with places_ set to true, true, false,
  // true, true.
  setInputMask(qt + u';' + blank_);
}

bool MaskedEdit::isBlank() const {
  // Without a mask, blank means empty after trimming.
  if (places_.isEmpty()) return text().trimmed().isEmpty();
  const QString shown = displayText();
  for (qsizetype i = 0; i < shown.size() && i < places_.size(); ++i)
    if (places_.at(i) && shown.at(i) != blank_ && shown.at(i) != u' ') return false;
  return true;
}

QString MaskedEdit::digits() const {
  QString out;
  // A blank mask yields an empty text, not the digits of its literals.
  if (isBlank()) return out;
  for (QChar c : value())
    if (c.isDigit()) out.append(c);
  return out;
}

QString MaskedEdit::value() const {
  if (places_.isEmpty()) return text();
  const QString shown = displayText();
  QString out;
  for (qsizetype i = 0; i < shown.size() && i < places_.size(); ++i) {
    const QChar c = shown.at(i);
    if (places_.at(i)) {
      // With literals saved, an empty place keeps its width as a space; otherwise it is dropped.
      // With "99/99" showing "12/_4", ";0" gives "124" and ";1" gives "12/ 4".
      if (c != blank_)
        out.append(c);
      else if (saveLiterals_)
        out.append(u' ');
    } else if (saveLiterals_) {
      out.append(c);
    }
  }
  return out;
}

int MaskedEdit::maxValueLength() const {
  if (places_.isEmpty()) return maxLength();
  // Every position counts when literals are saved, and only the places otherwise.
  return saveLiterals_ ? int(places_.size()) : int(places_.count(true));
}

void MaskedEdit::setValue(const QString &stored) {
  // Without a mask, or for an empty value, the text goes in as it is.
  if (places_.isEmpty() || stored.isEmpty()) {
    setText(stored);
    return;
  }
  // Lay the stored characters into the places one by one, so a value stored without the literals
  // and one stored with them both come out right.
  QString shaped = displayText();
  qsizetype next = 0;
  for (qsizetype i = 0; i < shaped.size() && i < places_.size(); ++i) {
    if (places_.at(i)) {
      shaped[i] = next < stored.size() ? stored.at(next++) : blank_;
    } else if (next < stored.size() && stored.at(next) == shaped.at(i)) {
      ++next;  // the stored literal itself
    }
  }
  // A blank place goes in as the blank character, which the mask shows as empty.
  setText(shaped);
}

namespace {

bool isWindowSwitch(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

void MaskedEdit::focusOutEvent(QFocusEvent *event) {
  // Leaving for another window or a popup is remembered so that the return can be recognised.
  awayWithFocus_ = isWindowSwitch(event->reason());
  QLineEdit::focusOutEvent(event);
}

void MaskedEdit::focusInEvent(QFocusEvent *event) {
  // cameBack_ holds only when both the leaving and the return were window or popup switches.
  cameBack_ = awayWithFocus_ && isWindowSwitch(event->reason());
  awayWithFocus_ = false;
  QLineEdit::focusInEvent(event);
  // After a return from another window, or after a click, the cursor stays where it was or where
  // the click put it.
  if (places_.isEmpty() || cameBack_ || event->reason() == Qt::MouseFocusReason) return;
  // Keyboard entry into an empty mask starts at the first position; into a filled one it selects
  // all, so typing replaces it.
  if (isBlank())
    setCursorPosition(0);
  else
    selectAll();
}

DateEdit::DateEdit(QWidget *parent) : MaskedEdit(parent, QStringLiteral("99/99/9999;1;_")) {}

QDate DateEdit::date() const {
  if (isBlank()) return {};
  // value() keeps the slashes because the date mask saves literals; blank places come back as
  // spaces and are trimmed below.
  const QStringList parts = value().split(QChar(u'/'));
  if (parts.size() != 3) return {};
  int numbers[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const QString digits = parts.at(i).trimmed();
    const int maxDigits = i == 2 ? 4 : 2;
    const int minDigits = i == 2 ? 4 : 1;
    // Day and month take one or two digits and the year exactly four, so a day shown as "5_" trims
    // to "5" and is accepted.
    if (digits.size() < minDigits || digits.size() > maxDigits) return {};
    bool ok = false;
    numbers[i] = digits.toInt(&ok);
    if (!ok) return {};
  }
  // QDate yields an invalid date for a day or month out of range.
  return QDate(numbers[2], numbers[1], numbers[0]);
}

void DateEdit::setDate(const QDate &date) {
  if (date.isValid())
    setText(date.toString(QStringLiteral("dd/MM/yyyy")));
  else
    setText(QString());
}

void DateEdit::setStored(const QVariant &stored) {
  QDate d;
  if (!stored.isNull()) {
    d = stored.toDate();
    // A value that is not a date itself is read as year-month-day from the first ten characters of
    // its text.
    if (!d.isValid()) d = QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
  }
  // One fixed stored date is shown blank, as if no date were held.
  setDate(d == QDate(1899, 12, 30) ? QDate() : d);
}

QVariant DateEdit::dateValue() const {
  const QDate d = date();
  // Without a valid date the result is a null QVariant typed as QDate, not an invalid one.
  return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

QString DateEdit::statementText() const {
  const QDate d = date();
  // The statement gets the date in year/month/day order, or a fixed placeholder text when there is
  // none.
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QStringLiteral("0000/00/00");
}

bool DateEdit::checkOnExit() {
  if (isValidOrBlank()) return true;
  Messages::error(QStringLiteral("Data Inválida!"), invalidTitle_);
  return false;
}

void DateEdit::focusInEvent(QFocusEvent *event) {
  MaskedEdit::focusInEvent(event);
  // Today is filled in only when the field is empty and the focus did not come back from another
  // window, and it is selected so that typing replaces it.
  if (todayOnEnter_ && isBlank() && !focusCameBack()) {
    setDate(QDate::currentDate());
    selectAll();
  }
}
