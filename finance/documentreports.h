#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "common/report/registry.h"
#include "finance/core/bookkeeping.h"

// What the listings of documents to pay and to receive share: the consultation's mode as a report filter,
// and the periods of the consultation as pairs of date filters.
namespace DocumentReports {

// "modo": vencidas, avencer, aberto or geral (the default).
Report::Filter modeFilter();
void setMode(Report::Values &values, Bookkeeping::Mode mode);
Bookkeeping::Mode modeOf(const Report::Values &values);

// A period of the consultation and the filters that carry its start and end.
struct Period {
  QString from, to;
  QDate *start, *end;
};
// The dates set, each when valid.
void setPeriods(Report::Values &values, const QList<Period> &periods);
// The dates read back (invalid when not given).
void readPeriods(const Report::Values &values, const QList<Period> &periods);

// The consultation's three periods of a filter of bills or receivables: issue, due and payment dates.
template <class Filter>
QList<Period> periodsOf(Filter &f) {
  return {{QStringLiteral("emissao-de"), QStringLiteral("emissao-ate"), &f.emissaoStart, &f.emissaoEnd},
          {QStringLiteral("vencto-de"), QStringLiteral("vencto-ate"), &f.venctoStart, &f.venctoEnd},
          {QStringLiteral("pgto-de"), QStringLiteral("pgto-ate"), &f.pgtoStart, &f.pgtoEnd}};
}
// The filter's mode and periods set as the report's filters.
template <class Filter>
void setConsultation(Report::Values &values, const Filter &f) {
  setMode(values, f.mode);
  Filter dates = f;
  setPeriods(values, periodsOf(dates));
}
// The filter's mode and periods read back.
template <class Filter>
void readConsultation(const Report::Values &values, Filter &f) {
  f.mode = modeOf(values);
  readPeriods(values, periodsOf(f));
}

}  // namespace DocumentReports
