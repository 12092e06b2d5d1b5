/*
 * Adds the client sheet, the employee loan report and the notice report to the report registry.
 */
#include "registries/registryreports.h"

#include "common/report/registry.h"
#include "registries/clientsheet.h"
#include "registries/employeereports.h"

void registerRegistryReports() {
  Report::Registry::add(ClientSheet::declaration());
  Report::Registry::add(EmployeeReports::loanReport());
  Report::Registry::add(EmployeeReports::noticeReport());
}
