#pragma once
// Reading back what `velmora --relatorio` wrote: a PDF's pages through pdftotext, checked against the
// laid-out document, and a workbook's first sheet through openpyxl.
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/report/layout.h"
#include "tests/common/spreadsheet/fixtures.h"

namespace ReportOutputs {

// A text without its blanks and with any time of day as "T", compatibility forms folded (pdftotext writes
// the "fi" ligature as one character): what a page and a laid-out text have in common.
inline QString bare(QString text) {
  static const QRegularExpression space(QStringLiteral("\\s+")), time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  return text.normalized(QString::NormalizationForm_KC).replace(time, QStringLiteral("T")).remove(space);
}

// The PDF's pages as pdftotext reads them; empty when it cannot be read.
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

}  // namespace ReportOutputs
