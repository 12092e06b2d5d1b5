/*
 * Builds the Pareto chart of a ranking and declares it as a report's closing page. declare's
 * drawing reads the report's rows, in printed order, into a list of bars. chart passes them
 * through bars and draws them as horizontal bars, with the cumulative share as a line on a second
 * axis and two limit lines at 80 and 95 percent. texts lists every word the chart writes, and goes
 * to Report::chartDrawing together with the chart's factory.
 */
#include "reports/paretochart.h"

#include "common/report/chart.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace ParetoChart {

namespace {

const QString kBarsName = QStringLiteral("Valor");
const QString kLineName = QStringLiteral("Acum. %");
const QString kLimitA = QStringLiteral("Limite A (80%)");
const QString kLimitB = QStringLiteral("Limite B (95%)");

// A limit of the classes: a line across every bar at that cumulative share.
QLineSeries *limit(QChart *chart, const QString &name, double share, int count, Qt::PenStyle style,
                   QAbstractAxis *x, QAbstractAxis *y) {
  // The line is vertical on the share axis and runs across the category axis from -0.5 to
  // count-0.5, the outer edges of the first and last bars, whose centres sit at 0 to count-1. For
  // 31 bars it runs from -0.5 to 30.5.
  auto *line = new QLineSeries;
  line->setName(name);
  line->append(share, -0.5);
  line->append(share, count - 0.5);
  QPen pen(QColor(0xb0, 0x30, 0x30));
  pen.setStyle(style);
  pen.setWidthF(1);
  line->setPen(pen);
  chart->addSeries(line);
  line->attachAxis(x);
  line->attachAxis(y);
  return line;
}

}  // namespace

QList<Bar> bars(const QList<Bar> &ranking) {
  // A ranking of at most kNamedBars comes back unchanged. For example, 45 sellers give the first
  // 30 plus "Demais" holding the sum of the other 15, which makes 31 bars.
  if (ranking.size() <= kNamedBars) return ranking;
  QList<Bar> out = ranking.mid(0, kNamedBars);
  Money rest;
  for (qsizetype i = kNamedBars; i < ranking.size(); ++i) rest += ranking.at(i).amount;
  out.append({kOthers, rest});
  return out;
}

QChart *chart(const QList<Bar> &ranking) {
  const QList<Bar> shown = bars(ranking);
  // The total is summed in centavos, so the shares below divide exact integers. Since "Demais"
  // holds the rest, this equals the whole ranking's total.
  std::int64_t total = 0;
  for (const Bar &b : shown) total += b.amount.centavos();

  auto *chart = new QChart;
  chart->setTitle(kTitle);
  QFont titleFont = chart->titleFont();
  titleFont.setPointSizeF(11);
  titleFont.setBold(true);
  chart->setTitleFont(titleFont);
  chart->legend()->setAlignment(Qt::AlignBottom);

  // The bars lie down, the first of the ranking on top, so that every name reads in full beside its
  // bar however long it is and however many bars there are.
  auto *set = new QBarSet(kBarsName);
  set->setColor(QColor(0x3a, 0x6e, 0xa5));
  auto *line = new QLineSeries;
  line->setName(kLineName);
  QPen linePen(QColor(0xe0, 0x8a, 0x1e));
  linePen.setWidthF(2);
  line->setPen(linePen);
  // The category axis runs upwards: the ranking is laid in from its last bar.
  const qsizetype n = shown.size();
  QStringList names;
  QList<double> amounts(n), cumulative(n);
  std::int64_t running = 0;
  double highest = 0;
  // Position n-1-i puts the first of the ranking on top: for A, B, C the categories from the
  // bottom are C, B, A. The running share grows from A down, so A's point has the smallest share
  // and the last bar's point is 100. With a zero total every share is 0.
  for (qsizetype i = 0; i < n; ++i) {
    const Bar &b = shown.at(i);
    amounts[n - 1 - i] = b.amount.toDouble();
    highest = std::max(highest, b.amount.toDouble());
    running += b.amount.centavos();
    cumulative[n - 1 - i] = total > 0 ? double(running) * 100.0 / double(total) : 0;
  }
  for (qsizetype j = 0; j < n; ++j) {
    names << shown.at(n - 1 - j).name;
    *set << amounts.at(j);
    // Each line point is (share, category index), placed against the top share axis and the
    // category axis.
    line->append(cumulative.at(j), double(j));
  }
  auto *series = new QHorizontalBarSeries;
  series->append(set);
  series->setBarWidth(0.7);
  chart->addSeries(series);
  chart->addSeries(line);

  QFont small;
  small.setPointSizeF(6);
  auto *sellers = new QBarCategoryAxis;
  sellers->append(names);
  sellers->setTruncateLabels(false);  // a name cut to "..." tells nothing
  sellers->setLabelsFont(small);
  auto *amount = new QValueAxis;
  amount->setTitleText(kAmountAxis);
  amount->setLabelFormat(QStringLiteral("%.0f"));
  // Leaves 5 percent headroom above the largest bar. When every amount is zero, the range 0 to 1
  // keeps the axis from being empty.
  amount->setRange(0, highest > 0 ? highest * 1.05 : 1);
  amount->applyNiceNumbers();
  amount->setLabelsFont(small);
  auto *share = new QValueAxis;
  share->setTitleText(kShareAxis);
  share->setRange(0, 100);
  // 11 ticks mark every 10 percent from 0 to 100.
  share->setTickCount(11);
  share->setLabelFormat(QStringLiteral("%.0f"));
  share->setLabelsFont(small);
  chart->addAxis(sellers, Qt::AlignLeft);
  chart->addAxis(amount, Qt::AlignBottom);
  chart->addAxis(share, Qt::AlignTop);
  series->attachAxis(sellers);
  series->attachAxis(amount);
  line->attachAxis(sellers);
  line->attachAxis(share);
  limit(chart, kLimitA, 80, int(shown.size()), Qt::DashLine, share, sellers);
  limit(chart, kLimitB, 95, int(shown.size()), Qt::DotLine, share, sellers);
  return chart;
}

QStringList texts(const QList<Bar> &ranking) {
  QStringList out{kTitle, kAmountAxis, kShareAxis, kBarsName, kLineName, kLimitA, kLimitB};
  for (const Bar &b : bars(ranking)) out << b.name;
  return out;
}

void declare(Report::Definition &report, const QString &nameField, const QString &amountField) {
  const double w = report.width();
  const double h = report.pageSize().height() - report.page.margins.top() - report.page.margins.bottom() - 45;  // under the page header, above the footer
  auto &page = report.closingPage(h + 2);
  page.expr({0, 0, w, 8},
            [](const Report::Context &c) { return c.count() == 0 ? kTitle + QStringLiteral(": ") + kEmpty : QString(); },
            {.size = 11, .bold = true});
  page.drawing({0, 0, w, h}, [nameField, amountField](const Report::Context &c) {
    // The report's rows in their printed order: the ranking.
    QList<Bar> ranking;
    // The sum only serves to visit each row in order; its result is discarded, hence Money().
    c.sum([&](const Report::Row &row) {
      ranking.append({row.text(nameField), row.amount(amountField)});
      return Money();
    });
    // With no rows nothing is drawn, and the title expression above prints kEmpty instead.
    if (ranking.isEmpty()) return Report::Drawing{};
    // The ranking is copied into the factory, so the chart is built from it whenever the factory
    // is called.
    return Report::chartDrawing([ranking] { return chart(ranking); }, texts(ranking));
  });
}

}  // namespace ParetoChart
