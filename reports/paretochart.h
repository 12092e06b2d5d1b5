#pragma once
// The Pareto chart of an ABC curve, on the report's last page: a bar per seller in ranking order (the
// first 30, then one bar "Demais" for the rest), the cumulative share as a line on a second axis, and
// the A and B limits (80 % and 95 %) marked across it.

#include <QList>
#include <QString>
#include <QStringList>

#include "common/money.h"
#include "common/report/report.h"

class QChart;

namespace ParetoChart {

struct Bar {
  QString name;
  Money amount;
};

inline constexpr int kNamedBars = 30;
inline const QString kTitle = QStringLiteral("Gráfico de Pareto");
inline const QString kOthers = QStringLiteral("Demais");
inline const QString kAmountAxis = QStringLiteral("Valor (R$)");
inline const QString kShareAxis = QStringLiteral("Acumulado (%)");
inline const QString kEmpty = QStringLiteral("Nenhuma venda no período.");

// The bars the chart draws: the first kNamedBars as they are, the rest summed into "Demais".
QList<Bar> bars(const QList<Bar> &ranking);

// The chart (the caller's to delete); `ranking` in ranking order.
QChart *chart(const QList<Bar> &ranking);

// The words the chart writes: its title, axis titles, legend and bar names.
QStringList texts(const QList<Bar> &ranking);

// Declares the report's closing page: the chart over the report's rows (`name` and `amount` fields, the
// amount in reais), or kEmpty when there are none.
void declare(Report::Definition &report, const QString &nameField, const QString &amountField);

}  // namespace ParetoChart
