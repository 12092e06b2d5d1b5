#pragma once
// A report written by `velmora --relatorio` read back and compared with the same report laid out in the
// test: the PDF's pages through pdftotext, the workbook through openpyxl. The comparisons use QTest's
// checks: call them from a test function and return when QTest::currentTestFailed().
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <functional>

#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/production/core/commandprocess.h"

namespace ReportOutputs {

// The report `name` prepared in the test with the command's filters, as its screen previews it.
// `values` receives the filters as the report read them, for a test that asks the core the same question.
inline void prepareHere(const QString &name, const QStringList &filters, Report::Definition *definition,
                        Report::MapSource *rows, Report::Values *values = nullptr) {
  const Report::Declaration *declared = Report::Registry::find(name);
  QVERIFY2(declared, qPrintable(name));
  Report::Values read;
  QString error;
  QVERIFY2(Report::parseFilters(*declared, filters, &read, &error), qPrintable(error));
  QVERIFY2(Report::prepare(*declared, QSqlDatabase::database(), read, definition, rows, &error), qPrintable(error));
  if (values) *values = read;
}

// The file a data row of a report-output test writes: the report's name with the format its data tag ends
// with ("…, pdf"); an earlier run's file is removed, so that a command writing nothing cannot pass.
inline QString outputPath(const QString &folder, const QString &report, QString *format) {
  *format = QString::fromUtf8(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
  const QString path = QDir(folder).filePath(QStringLiteral("%1.%2").arg(report, *format));
  QFile::remove(path);
  return path;
}

// What a data row of a report-output test compares: the file the command wrote in the row's format, and
// the same report laid out here as its screen previews it.
struct Output {
  QString format, path;
  Report::Document doc;
  Report::Table table;
  Report::Values values;  // the filters as the report read them
};

// Runs `velmora --relatorio` (through `velmora`) for the report with the filters, into the row's file
// (outputPath in `folder`) as `user`, and checks that it says it wrote it; then, the run done, lays the
// report out here (prepareHere).
inline void writeAndLayOut(const std::function<CommandProcess::Result(const QStringList &)> &velmora,
                           const QString &folder, const QString &report, const QStringList &filters,
                           const QString &user, Output *output) {
  output->path = outputPath(folder, report, &output->format);
  const CommandProcess::Result result =
      velmora(QStringList{"--relatorio", report} + filters + QStringList{"--saida", output->path, "--usuario", user});
  QVERIFY2(result.code == 0, qPrintable(result.err));
  QVERIFY2(result.out.startsWith(QStringLiteral("Relatório %1 gravado em ").arg(report)), qPrintable(result.out));

  // the same declaration, here, as the screen previews it
  Report::Definition definition;
  Report::MapSource rows;
  prepareHere(report, filters, &definition, &rows, &output->values);
  if (QTest::currentTestFailed()) return;
  output->doc = definition.layout(rows);
  output->table = definition.table(rows);
}

// A text as compared with pdftotext: no white space (the PDF's lines and justified spaces differ),
// ligatures as their letters ("ﬁ" is "fi"), the run's time of day left out (the command and the test
// run seconds apart).
inline QString bare(QString text) {
  static const QRegularExpression space(QStringLiteral("\\s+")), time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  return text.normalized(QString::NormalizationForm_KC).replace(time, QStringLiteral("T")).remove(space);
}

// The pages' texts of a PDF file; empty when pdftotext failed.
inline QStringList pdfPages(const QString &path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return {};
  QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// The first text of the document that the PDF's pages lack, as "page N lacks ..."; empty when every text is
// there. `shown` turns a laid-out text into what the PDF's run printed (a receipt's number, say).
inline QString missingText(const Report::Document &doc, const QStringList &pages,
                           const std::function<QString(const QString &)> &shown = {}) {
  if (pages.size() != doc.pageCount())
    return QStringLiteral("%1 pages in the PDF, %2 laid out").arg(pages.size()).arg(doc.pageCount());
  // a gap of several spaces inside a line is a gap on the page too, where pdftotext may break it; a
  // paragraph's lines may come in another order, a word may break at its hyphen: each part is looked for
  static const QRegularExpression gap(QStringLiteral("\\s{2,}")), space(QStringLiteral("[\\s-]+"));
  for (int p = 0; p < doc.pageCount(); ++p) {
    const QString page = bare(pages.at(p));
    for (const Report::Item &item : doc.pages.at(p).items) {
      if (item.kind != Report::Item::Kind::Text) continue;
      const bool paragraph = item.style.wrap || item.style.align == Report::Align::Justify;
      const QString text = shown ? shown(item.text) : item.text;
      for (const QString &piece : text.split(paragraph ? space : gap, Qt::SkipEmptyParts))
        if (!page.contains(bare(piece)))
          return QStringLiteral("page %1 lacks \"%2\" of \"%3\"").arg(p + 1).arg(piece, text);
    }
  }
  return {};
}

// Every text the laid-out document prints is on the same page of the PDF file; `adjust` mends a text
// the command printed otherwise (a receipt's number).
inline void comparePdf(const Report::Document &doc, const QString &path,
                       const std::function<QString(const QString &)> &adjust = {}) {
  const QString missing = missingText(doc, pdfPages(path), adjust);
  QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// The first sheet's rows, each cell null, ["d", iso date], ["n", number] or ["s", text]; *error holds
// openpyxl's complaint when it cannot be read.
inline QJsonArray xlsxRows(const QString &path, QString *error) {
  QProcess python;
  python.start(Fixtures::pythonWithOpenpyxl(),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys,openpyxl,datetime\n"
                               "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "def v(x):\n"
                               "  if x is None: return None\n"
                               "  if isinstance(x,datetime.datetime): return ['d',x.date().isoformat()]\n"
                               "  if isinstance(x,(int,float)): return ['n',float(x)]\n"
                               "  return ['s',x]\n"
                               "print(json.dumps([[v(c.value) for c in r] for r in ws.iter_rows()]))\n"),
                path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    *error = QString::fromUtf8(python.readAllStandardError());
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The workbook's first sheet holds the table: the titles, then each row's cells typed as the table's.
inline void compareXlsx(const Report::Table &table, const QString &path) {
  QString unread;
  const QJsonArray sheet = xlsxRows(path, &unread);
  QVERIFY2(unread.isEmpty(), qPrintable(unread));
  QCOMPARE(int(sheet.size()), int(table.rows.size()) + 1);
  for (int c = 0; c < table.titles.size(); ++c)
    QCOMPARE(sheet.at(0).toArray().at(c).toArray().at(1).toString(), table.titles.at(c));
  for (int r = 0; r < table.rows.size(); ++r) {
    const QJsonArray read = sheet.at(r + 1).toArray();
    for (int c = 0; c < table.rows.at(r).size(); ++c) {
      const Report::Cell &cell = table.rows.at(r).at(c);
      const QJsonValue got = c < read.size() ? read.at(c) : QJsonValue();
      const QString where = QStringLiteral("row %1 column %2").arg(r + 1).arg(table.titles.at(c));
      switch (cell.kind) {
        case Report::Cell::Kind::Empty:
          QVERIFY2(got.isNull(), qPrintable(where));
          break;
        case Report::Cell::Kind::Text:
          QCOMPARE(got.toArray().at(1).toString(), cell.text);
          break;
        case Report::Cell::Kind::Date:
          QCOMPARE(got.toArray().at(1).toString(), cell.date.toString(Qt::ISODate));
          break;
        case Report::Cell::Kind::Amount:
          QCOMPARE(got.toArray().at(1).toDouble(), double(cell.amount.centavos()) / 100);
          break;
        case Report::Cell::Kind::Integer:
        case Report::Cell::Kind::Number:
          QCOMPARE(got.toArray().at(1).toDouble(), double(cell.scaled) / std::pow(10.0, cell.decimals));
          break;
      }
    }
  }
}

// The file the command wrote in `format` against the report laid out here: the PDF's pages print the
// document's texts, the CSV is the table's bytes, the workbook holds the table. `adjust` as in comparePdf.
inline void compareWritten(const QString &format, const Report::Document &doc, const Report::Table &table,
                           const QString &path, const std::function<QString(const QString &)> &adjust = {}) {
  if (format == QLatin1String("pdf")) {
    comparePdf(doc, path, adjust);
  } else if (format == QLatin1String("csv")) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(file.readAll(), Report::csv(table));
  } else {
    QCOMPARE(format, QStringLiteral("xlsx"));
    compareXlsx(table, path);
  }
}

}  // namespace ReportOutputs
