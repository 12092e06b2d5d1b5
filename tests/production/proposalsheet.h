/*
 * Builds proposal spreadsheets for tests from a list of Line values. write() first turns the lines
 * into 15-column rows through cells(), then hands the rows to the writer for the chosen format.
 * Each writer decides the cell kind from the QVariant's type: a date, an Int, LongLong or Double
 * number, a null value, or text for anything else. Every writer returns false and sets *error when
 * it cannot produce the file.
 */
#pragma once
// Operators' PME proposal spreadsheets written by the tests: the two heading rows, then one row per
// proposal from row 3, in the columns the import reads. The .xlsx is written by openpyxl (as the
// operators' own tools write such files), the .ods from its XML and the .csv as a Brazilian spreadsheet
// saves it (semicolons, decimal comma, dd/mm/yyyy).
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QVariant>

#include <cmath>

#include "tests/common/spreadsheet/fixtures.h"

namespace ProposalSheet {

// One proposal's cells: a QString is a text cell, a number a number cell, a QDate a date cell shown
// dd/mm/yyyy, and a null QVariant an empty cell.
struct Line {
  QVariant producer;     // A
  QVariant seller;       // B
  QVariant proposal;     // C
  QVariant company;      // E
  QVariant cnpj;         // F
  QVariant product;      // G
  QVariant lives;        // J
  QVariant amount;       // K
  QVariant date;         // L
  QVariant email;        // N
  QVariant phone;        // O
};

enum class Format { Xlsx, Ods, Csv };

// Any value other than Xlsx or Ods maps to "csv".
inline QString extension(Format f) {
  return f == Format::Xlsx ? QStringLiteral("xlsx") : f == Format::Ods ? QStringLiteral("ods") : QStringLiteral("csv");
}

// The sheet's rows, 15 columns each.
inline QList<QVariantList> cells(const QList<Line> &lines) {
  QList<QVariantList> rows;
  // The title sits in column A, and the rest of the row is padded with empty cells so that every
  // row has 15 entries.
  rows << QVariantList{QStringLiteral("PROPOSTAS IMPLANTADAS"), {}, {}, {}, {}, {}, {}, {},
                       {},                                       {}, {}, {}, {}, {}, {}};
  rows << QVariantList{QStringLiteral("PRODUTOR"), QStringLiteral("VENDEDOR"), QStringLiteral("PROPOSTA"), QString(),
                       QStringLiteral("EMPRESA"),  QStringLiteral("CNPJ"),     QStringLiteral("PRODUTO"),  QString(),
                       QString(),                  QStringLiteral("VIDAS"),    QStringLiteral("VALOR"),
                       QStringLiteral("DATA"),     QString(),                  QStringLiteral("EMAIL"),
                       QStringLiteral("FONE")};
  for (const Line &l : lines)
    rows << QVariantList{l.producer, l.seller, l.proposal, {},     l.company, l.cnpj, l.product, {},
                         {},         l.lives,  l.amount,   l.date, {},        l.email, l.phone};
  return rows;
}

// Only these three types count as numbers. A float or an unsigned value falls through to the text
// branch of each writer.
inline bool isNumber(const QVariant &v) {
  return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

inline bool writeXlsx(const QString &path, const QList<QVariantList> &rows, QString *error) {
  const QString python = Fixtures::pythonWithOpenpyxl();
  if (python.isEmpty()) {
    *error = QStringLiteral("python3 com openpyxl não encontrado (scripts/install-deps.sh o instala)");
    return false;
  }
  QJsonArray sheet;
  for (const QVariantList &row : rows) {
    QJsonArray out;
    for (const QVariant &v : row) {
      // A null QString, such as the blank headings, becomes an empty cell. An empty but non-null
      // string would be written as a text cell.
      if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
        out << QJsonValue();
      else if (v.typeId() == QMetaType::QDate)
        out << QJsonArray{QStringLiteral("d"), v.toDate().toString(Qt::ISODate)};
      else if (isNumber(v) && v.toDouble() == std::floor(v.toDouble()))
        out << QJsonArray{QStringLiteral("n"), QJsonValue(v.toLongLong())};
      else if (isNumber(v))
        out << QJsonArray{QStringLiteral("n"), v.toDouble()};
      else
        out << QJsonArray{QStringLiteral("s"), v.toString()};
    }
    sheet << out;
  }
  QProcess p;
  // The script reads the JSON rows from stdin. It turns "d" cells into datetimes with a dd/mm/yyyy
  // format and writes the other values as given, on a sheet named Propostas, saved to the path
  // passed as the first argument.
  p.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import datetime, json, sys, openpyxl
from openpyxl.cell import WriteOnlyCell
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet('Propostas')
for row in json.load(sys.stdin):
    out = []
    for cell in row:
        if cell is None:
            out.append(None)
        elif cell[0] == 'd':
            c = WriteOnlyCell(sheet, value=datetime.datetime.strptime(cell[1], '%Y-%m-%d'))
            c.number_format = 'dd/mm/yyyy'
            out.append(c)
        else:
            out.append(cell[1])
    sheet.append(out)
book.save(sys.argv[1])
)"),
                   path});
  p.write(QJsonDocument(sheet).toJson(QJsonDocument::Compact));
  // Closing the write channel ends stdin, which json.load needs before it can return.
  p.closeWriteChannel();
  // The script gets at most five minutes. A timeout, a crash or a nonzero exit returns false with
  // its stderr as the error.
  if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *error = QString::fromUtf8(p.readAllStandardError());
    return false;
  }
  return true;
}

inline QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

inline bool writeOds(const QString &path, const QList<QVariantList> &rows, QString *error) {
  QByteArray body = "<table:table table:name=\"Propostas\">";
  for (const QVariantList &row : rows) {
    body += "<table:table-row>";
    for (const QVariant &v : row) {
      if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
        body += "<table:table-cell/>";
      else if (v.typeId() == QMetaType::QDate)
        body += "<table:table-cell office:value-type=\"date\" office:date-value=\"" +
                v.toDate().toString(Qt::ISODate).toLatin1() + "\"><text:p>" +
                v.toDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "</text:p></table:table-cell>";
      else if (isNumber(v))
        body += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest) + "\"><text:p>" +
                QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest) +
                "</text:p></table:table-cell>";
      else
        body += "<table:table-cell office:value-type=\"string\"><text:p>" + escaped(v.toString()) +
                "</text:p></table:table-cell>";
    }
    body += "</table:table-row>";
  }
  body += "</table:table>";
  if (Fixtures::writeOds(path, body)) return true;
  *error = QStringLiteral("não foi possível gravar ") + path;
  return false;
}

inline bool writeCsv(const QString &path, const QList<QVariantList> &rows, QString *error) {
  QByteArray text;
  for (const QVariantList &row : rows) {
    QStringList fields;
    for (const QVariant &v : row) {
      QString field;
      if (v.typeId() == QMetaType::QDate)
        field = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
      else if (isNumber(v))
        field = v.toDouble() == std::floor(v.toDouble()) ? QString::number(v.toLongLong())
                                                          : QString::number(v.toDouble(), 'f', 2).replace(u'.', u',');
      else
        field = v.toString();
      // Only a semicolon or a quote forces quoting, and the decimal comma does not. A value a"b is
      // written as "a""b".
      if (field.contains(u';') || field.contains(u'"'))
        field = u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
      fields << field;
    }
    text += fields.join(u';').toUtf8() + "\r\n";
  }
  QFile f(path);
  // A short write counts as a failure, the same as a file that cannot be opened.
  if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size()) return true;
  *error = QStringLiteral("não foi possível gravar ") + path;
  return false;
}

// Writes the lines as a spreadsheet of `format`; false with *error.
inline bool write(const QString &path, Format format, const QList<Line> &lines, QString *error) {
  const QList<QVariantList> rows = cells(lines);
  switch (format) {
    case Format::Xlsx:
      return writeXlsx(path, rows, error);
    case Format::Ods:
      return writeOds(path, rows, error);
    case Format::Csv:
      return writeCsv(path, rows, error);
  }
  // Reached only with a value outside the three enumerators.
  return false;
}

}  // namespace ProposalSheet
