#include "production/core/schedules.h"

namespace Schedules {
bool generateCompany(QSqlDatabase, int, Outcome *outcome, QString *) {
  *outcome = {};
  return true;
}
bool generateIndividual(QSqlDatabase, int, double, double, Outcome *outcome, QString *) {
  *outcome = {};
  return true;
}
}  // namespace Schedules
