#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <functional>

// What the benchmarks print: each figure as the best and the median of its runs, beside a floor measured in
// the same run.
namespace BenchFigures {

// "12.3 ms (median 14.0 ms)"; `decimals` places after the point.
inline QString bestAndMedian(QList<double> ms, int decimals = 1) {
  std::sort(ms.begin(), ms.end());
  return QStringLiteral("%1 ms (median %2 ms)")
      .arg(ms.first(), 0, 'f', decimals)
      .arg(ms.at(ms.size() / 2), 0, 'f', decimals);
}

// Milliseconds `work` took; -1 when it failed.
inline double timed(const std::function<bool()> &work) {
  QElapsedTimer t;
  t.start();
  if (!work()) return -1;
  return t.nsecsElapsed() / 1e6;
}

// Says on standard error why benchmark `name` stopped; gives the exit code.
inline int fail(const char *name, const QString &what) {
  QTextStream(stderr) << name << ": " << what << Qt::endl;
  return 1;
}

}  // namespace BenchFigures
