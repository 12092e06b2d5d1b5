/*
 * Maps the consultation mode to and from the text of the "modo" choice filter, and copies a
 * consultation's date periods into and out of report values. kModes is the single table used for
 * the filter's choices and for both directions of the mapping.
 */
#include "finance/documentreports.h"

namespace DocumentReports {

namespace {

using Bookkeeping::Mode;

// The order here is the order of the filter's choices. The keys are lower case because modeOf
// lowers the text before comparing it.
const QList<QPair<QString, Mode>> kModes{{QStringLiteral("vencidas"), Mode::Overdue},
                                         {QStringLiteral("avencer"), Mode::Upcoming},
                                         {QStringLiteral("aberto"), Mode::Open},
                                         {QStringLiteral("geral"), Mode::General}};

}  // namespace

Report::Filter modeFilter() {
  QStringList modes;
  for (const auto &m : kModes) modes << m.first;
  return {QStringLiteral("modo"), Report::Filter::Kind::Choice,
          QStringLiteral("consulta: vencidas, a vencer, em aberto ou geral"), false, QStringLiteral("geral"), modes};
}

void setMode(Report::Values &values, Mode mode) {
  for (const auto &m : kModes)
    if (m.second == mode) values.set(QStringLiteral("modo"), m.first);
}

Mode modeOf(const Report::Values &values) {
  const QString mode = values.text(QStringLiteral("modo")).toLower();
  for (const auto &m : kModes)
    if (m.first == mode) return m.second;
  // Unknown or empty text falls back to General, the same as the filter's default "geral".
  return Mode::General;
}

void setPeriods(Report::Values &values, const QList<Period> &periods) {
  for (const Period &p : periods) {
    // An invalid date is skipped instead of being written to the filter.
    if (p.start->isValid()) values.set(p.from, *p.start);
    if (p.end->isValid()) values.set(p.to, *p.end);
  }
}

void readPeriods(const Report::Values &values, const QList<Period> &periods) {
  for (const Period &p : periods) {
    *p.start = values.date(p.from);
    *p.end = values.date(p.to);
  }
}

}  // namespace DocumentReports
