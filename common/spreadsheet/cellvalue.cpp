/*
 * Builds cell values, decides from a number format whether a number cell is a date, time or plain
 * number, and turns cells into the text the program shows. Dates travel as serial days counted
 * from 30/12/1899; serialOf, dateTimeOfSerial and dateOfSerial convert both ways through
 * splitSerial, and displayText writes them through momentText, which does its own calendar
 * arithmetic for speed. parseNumberText is the reverse path for numbers stored as text, and
 * accepts Brazilian and plain notations.
 */
#include "common/spreadsheet/cellvalue.h"

#include <cmath>

namespace Spreadsheet {

CellValue CellValue::ofText(const QString &text) {
  CellValue cell;
  cell.kind = Kind::Text;
  cell.text = text;
  return cell;
}

CellValue CellValue::ofNumber(double number, NumberStyle style) {
  CellValue cell;
  cell.kind = Kind::Number;
  cell.number = number;
  cell.style = style;
  return cell;
}

CellValue CellValue::ofBoolean(bool value) {
  CellValue cell;
  cell.kind = Kind::Boolean;
  // Booleans share the number field, 1.0 for true and 0.0 for false, which displayText tests
  // against zero.
  cell.number = value ? 1.0 : 0.0;
  return cell;
}

CellValue CellValue::ofError(const QString &code) {
  CellValue cell;
  cell.kind = Kind::Error;
  cell.text = code;
  return cell;
}

CellValue CellValue::unreadable(const QString &reason) {
  CellValue cell;
  cell.kind = Kind::Unreadable;
  cell.text = reason;
  return cell;
}

// Examples: 14 gives Date, 20 gives Time, 22 gives DateTime, and 0 or any id outside the listed
// ranges gives Plain.
NumberStyle builtinNumberStyle(int formatId) {
  if ((formatId >= 14 && formatId <= 17) || (formatId >= 27 && formatId <= 36) || (formatId >= 50 && formatId <= 58))
    return NumberStyle::Date;
  if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47)) return NumberStyle::Time;
  if (formatId == 22) return NumberStyle::DateTime;
  return NumberStyle::Plain;
}

// Scans the first section for date letters (d, y), time letters (h, s, am/pm, a/p) and m, which
// counts as a month only when neither kind is found. Examples: "#,##0.00" is Plain, "[h]:mm" is
// Time, "mmmm" is Date, "dd/mm/yyyy h:mm" is DateTime, and a quoted "dd" is skipped.
NumberStyle numberStyleOfCode(QStringView code) {
  bool date = false;
  bool time = false;
  bool month = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u';') break;  // only the first section tells what the value is
    if (c == u'"') {
      const qsizetype end = code.indexOf(u'"', i + 1);
      i = end < 0 ? code.size() : end;
      continue;
    }
    // The skipped character is never tested, so "\d" does not make the code a date.
    if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;  // the next character is literal text or padding
      continue;
    }
    if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i + 1);
      // With no closing bracket the rest of the code is taken as the inside and the scan ends
      // there.
      const QStringView inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
      // [h]:mm and the like are elapsed times; [Red], [$R$-416] are not about dates
      if (!inside.isEmpty() && inside.toString().toLower().remove(u'h').remove(u'm').remove(u's').isEmpty())
        time = true;
      i = end < 0 ? code.size() : end;
      continue;
    }
    const QStringView rest = code.mid(i);
    if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
      time = true;
      // Together with the loop's own increment this steps over all five characters of "am/pm"; the
      // a/p case below does the same for three.
      i += 4;
      continue;
    }
    if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
      time = true;
      i += 2;
      continue;
    }
    if (rest.startsWith(u"general", Qt::CaseInsensitive)) {
      i += 6;
      continue;
    }
    switch (c.toLower().unicode()) {
      case u'd':
      case u'y':
        date = true;
        break;
      case u'h':
      case u's':
        time = true;
        break;
      case u'm':
        month = true;
        break;
      default:
        break;
    }
  }
  if (!date && !time && month) date = true;  // "mmmm" alone is a month name; with h or s, m means minutes
  if (date && time) return NumberStyle::DateTime;
  if (date) return NumberStyle::Date;
  if (time) return NumberStyle::Time;
  return NumberStyle::Plain;
}

NumberStyle numberStyleOf(int formatId, QStringView formatCode) {
  return formatCode.isEmpty() ? builtinNumberStyle(formatId) : numberStyleOfCode(formatCode);
}

namespace {

const QDate serialOrigin(1899, 12, 30);
constexpr qint64 msecsPerDay = 86400000;

// Whole values under 1e15 go through qint64 so they print without exponent or decimals
// (12345678000190). Others use 15 significant digits with an upper-case E and the given separator:
// 1234.5 with ',' gives "1234,5", 1e20 gives "1E+20".
QString numberText(double value, QChar decimalPoint) {
  if (value == 0.0) return QStringLiteral("0");  // -0 as well
  if (std::isfinite(value) && std::fabs(value) < 1e15 && std::round(value) == value)
    return QString::number(static_cast<qint64>(value));
  QString text = QString::number(value, 'g', 15);
  text.replace(u'e', u'E');
  text.replace(u'.', decimalPoint);
  return text;
}

// Writes n as two digits.
char16_t *twoDigits(char16_t *out, int n) {
  *out++ = char16_t(u'0' + n / 10);
  *out++ = char16_t(u'0' + n % 10);
  // n must be 0 to 99, or the digits come out wrong.
  return out;
}

// dd/MM/yyyy, and hh:mm:ss after it when asked, written directly: a sheet of dates formats
// millions of them. The day count is turned into a civil date by the usual proleptic Gregorian
// arithmetic (days from 1970-01-01).
QString momentText(qint64 daysSince1970, int secondOfDay, bool withDate, bool withTime) {
  // Shifts day 0 to 01/03/0000 so leap days fall at the end of each year; an era is 400 years of
  // 146097 days. Trace for 0: z 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
  // shiftedMonth 10, so day 1, month 1, year 369 + 1600 + 1 = 1970.
  const qint64 z = daysSince1970 + 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 dayOfEra = z - era * 146097;
  const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Years without four digits cannot go through the fixed buffer, so QDate writes them instead.
  if (withDate && (year < 1 || year > 9999)) {
    const QDate date = QDate(1970, 1, 1).addDays(daysSince1970);
    const QString text = date.toString(QStringLiteral("dd/MM/yyyy"));
    return withTime ? text + u' ' + momentText(0, secondOfDay, false, true) : text;
  }
  // 19 characters fit the longest form, "dd/MM/yyyy hh:mm:ss".
  char16_t text[19];
  char16_t *out = text;
  if (withDate) {
    out = twoDigits(out, day);
    *out++ = u'/';
    out = twoDigits(out, month);
    *out++ = u'/';
    out = twoDigits(out, int(year / 100));
    out = twoDigits(out, int(year % 100));
    if (withTime) *out++ = u' ';
  }
  if (withTime) {
    out = twoDigits(out, secondOfDay / 3600);
    *out++ = u':';
    out = twoDigits(out, secondOfDay / 60 % 60);
    *out++ = u':';
    out = twoDigits(out, secondOfDay % 60);
  }
  return QString(reinterpret_cast<const QChar *>(text), out - text);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView s) {
  for (const QChar c : s)
    if (!isDigit(c)) return false;
  return true;
}

// An integer part written with a thousands separator: 1 to 3 digits, then groups of exactly 3.
bool validGroups(QStringView integerPart, QChar separator) {
  qsizetype start = 0;
  bool first = true;
  while (true) {
    const qsizetype end = integerPart.indexOf(separator, start);
    const QStringView group = integerPart.mid(start, end < 0 ? -1 : end - start);
    if (!allDigits(group) || (first ? group.isEmpty() || group.size() > 3 : group.size() != 3)) return false;
    if (end < 0) return true;
    first = false;
    start = end + 1;
  }
}

}  // namespace

// Whole days only: 30/12/1899 is 0, 01/01/1970 is 25569.
double serialOf(const QDate &date) { return static_cast<double>(serialOrigin.daysTo(date)); }

// An invalid time contributes nothing, so such a value counts as midnight of its date.
double serialOf(const QDateTime &dateTime) {
  const QTime time = dateTime.time();
  return serialOf(dateTime.date()) +
         (time.isValid() ? time.msecsSinceStartOfDay() : 0) / static_cast<double>(msecsPerDay);
}

namespace {

// The day and the milliseconds into it of a serial, rounded to the millisecond; false outside the
// dates a spreadsheet holds.
bool splitSerial(double serial, QDate *day, int *msecs) {
  // The same range as displayText's date branch; serials outside it give an invalid date or date
  // and time.
  if (!std::isfinite(serial) || serial < -700000 || serial > 3000000) return false;
  double days = std::floor(serial);
  qint64 ms = std::llround((serial - days) * msecsPerDay);
  // Rounding can reach a full day, as 0.9999999999 gives 86400000 ms; that becomes the next day at
  // midnight so the time stays valid.
  if (ms >= msecsPerDay) {
    days += 1;
    ms -= msecsPerDay;
  }
  *day = serialOrigin.addDays(static_cast<qint64>(days));
  *msecs = static_cast<int>(ms);
  return true;
}

}  // namespace

QDateTime dateTimeOfSerial(double serial) {
  QDate day;
  int msecs = 0;
  if (!splitSerial(serial, &day, &msecs)) return {};
  return QDateTime(day, QTime::fromMSecsSinceStartOfDay(msecs));
}

QDate dateOfSerial(double serial) {
  QDate day;
  int msecs = 0;
  return splitSerial(serial, &day, &msecs) ? day : QDate();
}

// Empty and Unreadable both give an empty text, so a caller that must tell them apart tests kind
// before calling.
QString displayText(const CellValue &cell, QChar decimalPoint) {
  switch (cell.kind) {
    case CellValue::Kind::Empty:
    case CellValue::Kind::Unreadable:
      return {};
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
      return cell.text;
    case CellValue::Kind::Boolean:
      return cell.number != 0.0 ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    case CellValue::Kind::Number:
      break;
  }
  // A styled number outside the serial range, or not finite, is shown as a plain number.
  if (cell.style != NumberStyle::Plain && std::isfinite(cell.number) && cell.number > -700000 &&
      cell.number < 3000000) {
    // Shown to the second, as the sheet shows it: 0.99999 of a day is 23:59:59, not 24:00.
    const qint64 seconds = std::llround(cell.number * 86400.0);
    // Floors toward minus infinity so the second of day stays in 0..86399: -3600 seconds gives day
    // -1 and second 82800, 23:00:00 of 30/12/1899.
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int second = int(seconds - days * 86400);
    constexpr qint64 serialOf1970 = 25569;  // 01/01/1970 as a serial day
    // Date only omits the time, Time omits the date, DateTime writes both: serial 25569.75 with
    // DateTime gives "01/01/1970 18:00:00".
    return momentText(days - serialOf1970, second, cell.style != NumberStyle::Time, cell.style != NumberStyle::Date);
  }
  return numberText(cell.number, decimalPoint);
}

QString displayText(CellValue &&cell, QChar decimalPoint) {
  // Only the text kinds return the stored string itself; every other kind has nothing to move and
  // is formatted from a const view.
  if (cell.kind == CellValue::Kind::Text || cell.kind == CellValue::Kind::Error) return std::move(cell.text);
  return displayText(std::as_const(cell), decimalPoint);
}

std::optional<double> parseNumberText(QStringView text) {
  QStringView s = text.trimmed();
  QString sign;
  auto takeSign = [&] {
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
      if (s[0] == u'-') sign = QStringLiteral("-");
      s = s.mid(1).trimmed();
      return true;
    }
    return false;
  };
  const bool signFirst = takeSign();
  if (s.startsWith(u"R$", Qt::CaseInsensitive)) {
    s = s.mid(2).trimmed();
    if (!signFirst) takeSign();
  }

  QStringView exponent;
  const qsizetype e = s.indexOf(u'e', 0, Qt::CaseInsensitive);
  // The exponent needs at least one digit after an optional sign: "1,5e3" gives 1500, while "1e"
  // and "1e+" give nothing.
  if (e >= 0) {
    exponent = s.mid(e + 1);
    s = s.left(e);
    if (!exponent.isEmpty() && (exponent[0] == u'+' || exponent[0] == u'-')) {
      if (!allDigits(exponent.mid(1)) || exponent.size() < 2) return std::nullopt;
    } else if (exponent.isEmpty() || !allDigits(exponent)) {
      return std::nullopt;
    }
  }

  int dots = 0, commas = 0, digits = 0;
  for (const QChar c : s) {
    if (c == u'.')
      ++dots;
    else if (c == u',')
      ++commas;
    else if (isDigit(c))
      ++digits;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;

  qsizetype decimalAt = -1;
  QChar thousands;
  const qsizetype lastDot = s.lastIndexOf(u'.');
  const qsizetype lastComma = s.lastIndexOf(u',');
  // "1.234,56": the comma comes last, so it is decimal and '.' groups thousands; a second
  // decimal-type separator, as in "1,234.5.6", rejects the text.
  if (dots > 0 && commas > 0) {
    decimalAt = std::max(lastDot, lastComma);
    thousands = decimalAt == lastDot ? QChar(u',') : QChar(u'.');
    if ((decimalAt == lastDot ? dots : commas) != 1) return std::nullopt;
  } else if (commas == 1) {
    decimalAt = lastComma;
  } else if (commas > 1) {
    thousands = u',';
  } else if (dots == 1) {
    const QStringView before = s.left(lastDot);
    const QStringView after = s.mid(lastDot + 1);
    // A point followed by three digits and preceded by one to three digits not starting with 0 is
    // a thousands point ("1.234" is 1234); "0.123" and "12.5" keep it decimal.
    if (after.size() == 3 && !before.isEmpty() && before.size() <= 3 && before[0] != u'0')
      thousands = u'.';
    else
      decimalAt = lastDot;
  } else if (dots > 1) {
    thousands = u'.';
  }

  QStringView integerPart = decimalAt >= 0 ? s.left(decimalAt) : s;
  const QStringView fraction = decimalAt >= 0 ? s.mid(decimalAt + 1) : QStringView();
  QString plain = sign;
  if (!thousands.isNull()) {
    // Groups must be three digits after the first: "1.234.567" passes, while "15.03.2024" fails on
    // "2024" and ".234" fails on its empty first group.
    if (!validGroups(integerPart, thousands)) return std::nullopt;
    plain += integerPart.toString().remove(thousands);
  } else {
    plain += integerPart;
  }
  if (!allDigits(fraction)) return std::nullopt;
  if (!fraction.isEmpty()) plain += u'.' + fraction.toString();
  if (!exponent.isEmpty()) plain += u'e' + exponent.toString();

  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace Spreadsheet
