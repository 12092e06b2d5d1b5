#pragma once
// Stand-in for the installment schedules until they land; replaced by the real ones.

#include <QSqlDatabase>
#include <QString>

namespace Schedules {
struct Outcome {
  int added = 0;
  bool complete = true;
  QString message;
};
bool generateCompany(QSqlDatabase db, int sale, Outcome *outcome, QString *error);
bool generateIndividual(QSqlDatabase db, int sale, double p3, double p4, Outcome *outcome, QString *error);
}  // namespace Schedules
