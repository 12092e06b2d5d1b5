#pragma once
// The three ABC curves as reports: "curva-abc-individual", "curva-abc-pme" and "curva-abc-auto", with
// filters named after their screens' fields. The printed ranking is the curve's layout; the report as a
// table (CSV, spreadsheet) adds each line's share, cumulative share and class; the last page holds the
// Pareto chart.

#include <QString>

#include "common/report/registry.h"
#include "reports/core/abccurve.h"

namespace AbcCurveReports {

inline const QString kCaptionInd = QStringLiteral("Relatório - Curva ABC Individual/Adesão");
inline const QString kCaptionPme = QStringLiteral("Relatório - Curva ABC PME");
inline const QString kCaptionAuto = QStringLiteral("Relatório - Curva ABC Auto/RE/Consórcio");

const Report::Declaration &declaration(AbcCurve::Curve curve);

// The curve's fields from the report's filters (as the screens fill them and the command reads them).
AbcCurve::Filter filterOf(AbcCurve::Curve curve, const Report::Values &values);

// The column titles the table adds after the printed ones.
inline const QString kShare = QStringLiteral("Part. %");
inline const QString kCumulative = QStringLiteral("Acum. %");
inline const QString kGrade = QStringLiteral("Classe");

}  // namespace AbcCurveReports

// Registers the three curves with the report runner.
void registerAbcCurveReports();
