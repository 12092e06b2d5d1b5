/*
 * Turns a report field's value into text under a display mask. format() drops any edit-mask tail,
 * then chooses a digit pattern, a number pattern, a date pattern or plain text by the characters
 * the mask holds. Numbers round through MoneyRounding, and the exact "#,##0.00" core goes through
 * Money. Dates arrive as QDate, QDateTime, QTime, ISO text or dd/MM/yyyy text, and toDateTime
 * reads them all first. Every path reads one shared locale, pt-BR until setLocale() replaces it.
 */
#include "common/report/format.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <optional>

namespace Report {

namespace {

QLocale &currentLocale() {
  static QLocale loc(QLocale::Portuguese, QLocale::Brazil);
  return loc;
}


bool isTextual(const QVariant &v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray; }

// Dates as the database hands them over: QDate/QDateTime, or text in ISO form.
QDateTime toDateTime(const QVariant &v, bool *ok) {
  *ok = true;
  switch (v.typeId()) {
    case QMetaType::QDate:
      return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
      return v.toDateTime();
    case QMetaType::QTime:
      // A bare time is set on the empty date, which isBlankDateTime treats as blank when the mask
      // asks for a date part.
      return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
      break;
  }
  const QString s = v.toString().trimmed();
  if (const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")); d.isValid()) {
    // Text is ISO when its first ten characters read as yyyy-MM-dd; a time is read only from text
    // at least 19 long, and midnight replaces a missing or bad one.
    const QTime t = s.size() >= 19 ? QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
  }
  if (const QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy")); d.isValid()) return QDateTime(d, QTime(0, 0));
  *ok = false;
  return {};
}

bool isBlankDateTime(const QDateTime &dt) { return !dt.isValid() || dt.date() == QDate(1899, 12, 30); }

QString groupDigits(const QString &digits, const QString &separator) {
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    // A separator goes before each digit but the first whose distance from the end is a multiple
    // of three: 1234567 gives 1.234.567.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// The digits of |value| rounded to `decimals` places, by the rounding of stored amounts: 1.005
// gives 1,01 as the user who typed it expects, not the 1,00 of its binary neighbour 1.00499999...
void roundDecimal(double value, int decimals, QString *intDigits, QString *fracDigits) {
  QString all;
  if (const std::optional<std::int64_t> scaled = MoneyRounding::scaled(std::fabs(value), decimals)) {
    all = QString::number(*scaled);
    // Pads so an integer digit always exists: 0.05 with 2 decimals scales to "5", padded to "005"
    // and split as "0" and "05".
    if (all.size() <= decimals) all.prepend(QString(decimals + 1 - all.size(), u'0'));
  } else {  // beyond 64 bits once scaled: far from any amount, printed as the double reads
    all = QString::number(std::fabs(value), 'f', decimals).remove(u'.');
  }
  *intDigits = all.left(all.size() - decimals);
  *fracDigits = all.right(decimals);
}

// Only called with a mask holding '#' or '0', so the pattern run exists. For "R$ #,##0.00" the
// prefix is "R$ ", the suffix is empty, and the core asks for grouping, one required integer digit
// and exactly two decimals.
QString formatNumber(double value, const QString &mask) {
  // The number pattern is the run from the first to the last of '#', '0', ',' and '.'; what lies
  // around it is literal text ("R$ #,##0.00").
  static const QString patternChars = QStringLiteral("#0,.");
  int first = -1, last = -1;
  for (int i = 0; i < mask.size(); ++i) {
    if (patternChars.contains(mask[i])) {
      if (first < 0) first = i;
      last = i;
    }
  }
  const QString prefix = mask.left(first);
  const QString suffix = mask.mid(last + 1);
  const QString core = mask.mid(first, last - first + 1);

  const qsizetype dot = core.indexOf(u'.');
  const QString intPattern = dot < 0 ? core : core.left(dot);
  const QString fracPattern = dot < 0 ? QString() : core.mid(dot + 1);
  const bool grouped = intPattern.contains(u',');
  const int minInt = int(intPattern.count(u'0'));
  const int minFrac = int(fracPattern.count(u'0'));
  // Under "0.0#", minFrac is 1 and maxFrac 2: 1.5 prints 1,5 and 1.256 prints 1,26.
  const int maxFrac = minFrac + int(fracPattern.count(u'#'));

  if (!std::isfinite(value)) return QString::number(value);
  const QLocale loc = currentLocale();
  if (core == QLatin1String("#,##0.00") && Money::checkedStored(value)) {
    // amounts: the one "#,##0.00" text of fields and grids, with the sign before any prefix (a value
    // beyond the money limit is printed as the number it is, below)
    const Money amount = Money::fromStored(value);
    const QString sign = amount.isNegative() ? loc.negativeSign() : QString();
    // The minus leads the whole text: -5 under "R$ #,##0.00" prints -R$ 5,00.
    return sign + prefix + (amount.isNegative() ? -amount : amount).toString(loc) + suffix;
  }
  QString intDigits, fracDigits;
  roundDecimal(std::fabs(value), maxFrac, &intDigits, &fracDigits);
  while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0')) fracDigits.chop(1);
  // A value that rounds to zero is printed without a sign ("0,00", never "-0,00").
  const bool negative =
      value < 0 && (intDigits.count(u'0') != intDigits.size() || fracDigits.count(u'0') != fracDigits.size());
  // With no required integer digit a zero integer part vanishes: 0.5 under "#.##" prints ,5.
  if (minInt == 0 && intDigits == QLatin1String("0")) intDigits.clear();
  while (intDigits.size() < minInt) intDigits.prepend(u'0');

  QString out = negative ? loc.negativeSign() : QString();
  out += prefix;
  out += grouped ? groupDigits(intDigits, loc.groupSeparator()) : intDigits;
  if (!fracDigits.isEmpty()) out += loc.decimalPoint() + fracDigits;
  out += suffix;
  return out;
}

QString formatDigits(const QVariant &value, const QString &pattern) {
  // Each '9' takes one digit of the stored text, and other characters are skipped: "12345678"
  // under "99.999-999" gives 12.345-678.
  const int places = int(pattern.count(u'9'));
  QString digits;
  const QString stored = value.toString();
  for (QChar c : stored)
    if (c.isDigit()) digits += c;
  // A number column loses its leading zeros ("01234567" stored as 1234567).
  if (isNumeric(value))
    while (digits.size() < places) digits.prepend(u'0');
  if (digits.size() != places) return stored;
  QString out;
  int next = 0;
  for (QChar c : pattern) out += c == u'9' ? digits[next++] : c;
  return out;
}

QString formatPlain(const QVariant &value) {
  bool ok = false;
  switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      const QDateTime dt = toDateTime(value, &ok);
      if (isBlankDateTime(dt)) return {};
      return value.typeId() == QMetaType::QDate || dt.time() == QTime(0, 0)
                 ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                 : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
      QLocale loc = currentLocale();
      loc.setNumberOptions(QLocale::OmitGroupSeparator);
      // Doubles print at shortest precision with the locale's decimal point and no grouping:
      // 1234.5 prints 1234,5.
      return loc.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    default:
      return value.toString();
  }
}

}  // namespace

bool isNumeric(const QVariant &v) {
  // Money is a registered user type, so it is matched by metatype before the switch over built-in
  // ids.
  if (v.metaType() == QMetaType::fromType<Money>()) return true;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

QLocale locale() { return currentLocale(); }

void setLocale(const QLocale &locale) { currentLocale() = locale; }

bool isBlankDate(const QVariant &value) {
  // Any value toDateTime cannot read counts as blank, the zero-date text among them.
  if (value.isNull()) return true;
  bool ok = false;
  const QDateTime dt = toDateTime(value, &ok);
  return !ok || isBlankDateTime(dt);
}

QString format(const QVariant &value, const QString &maskWithTail) {
  if (value.isNull()) return {};
  // Only the part before the first ';' is the mask: "99999-999;0;_" uses "99999-999".
  const QString mask = maskWithTail.section(u';', 0, 0);
  const bool isAmount = value.metaType() == QMetaType::fromType<Money>();
  if (isAmount && mask.isEmpty()) return value.value<Money>().toString(currentLocale());
  if (mask.isEmpty()) return formatPlain(value);

  // A '9' anywhere selects a digit pattern before number masks are tried, so "999.999" is never a
  // number mask.
  if (mask.contains(u'9')) return formatDigits(value, mask);

  if (mask.contains(u'#') || mask.contains(u'0')) {
    // An amount passes through its double, which the "#,##0.00" branch reads back to the same
    // centavos.
    if (isAmount) return formatNumber(value.value<Money>().toDouble(), mask);
    if (isNumeric(value)) return formatNumber(value.toDouble(), mask);
    if (isTextual(value)) {
      const QString text = value.toString().trimmed();
      if (text.isEmpty()) return {};
      bool ok = false;
      const double d = text.toDouble(&ok);  // numbers as the database writes them: "1234.5"
      return ok ? formatNumber(d, mask) : value.toString();
    }
    if (value.typeId() == QMetaType::Bool) return formatNumber(value.toBool() ? 1 : 0, mask);
    return value.toString();
  }

  static const QString dateLetters = QStringLiteral("dMyhHmsz");
  bool isDateMask = false, hasDatePart = false;
  for (QChar c : mask) {
    isDateMask = isDateMask || dateLetters.contains(c);
    // Only d, M or y make the mask ask for a date, so a time-only mask still prints a bare QTime
    // set on the empty date.
    hasDatePart = hasDatePart || c == u'd' || c == u'M' || c == u'y';
  }
  if (!isDateMask) return formatPlain(value);
  bool ok = false;
  const QDateTime dt = toDateTime(value, &ok);
  if (!ok) {
    const QString text = value.toString().trimmed();
    // Unreadable text prints as stored, except the zero date, which prints empty.
    return text.startsWith(QLatin1String("0000-00-00")) ? QString() : value.toString();
  }
  if (!dt.isValid() || (hasDatePart && isBlankDateTime(dt))) return {};
  return currentLocale().toString(dt, mask);
}

QString format(Money amount, const QString &mask) { return format(QVariant::fromValue(amount), mask); }

}  // namespace Report
