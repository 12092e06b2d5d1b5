#include "production/core/schedules.h"

// The generators come next; until then they refuse, so that no caller takes an empty schedule for one.
namespace Schedules {

bool generateCompany(QSqlDatabase, int, Outcome *outcome, QString *error) {
  if (outcome) *outcome = {};
  if (error) *error = QStringLiteral("Geração das parcelas indisponível.");
  return false;
}

bool generateIndividual(QSqlDatabase, int, double, double, Outcome *outcome, QString *error) {
  if (outcome) *outcome = {};
  if (error) *error = QStringLiteral("Geração das parcelas indisponível.");
  return false;
}

}  // namespace Schedules
