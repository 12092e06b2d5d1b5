/*
 * Prepares a declared report on the program's database with the given filter values, then previews
 * its laid-out pages; a failed preparation shows its error and returns false.
 */
#include "app/reportpreview.h"

#include "app/messages.h"
#include "common/report/registry.h"
#include "common/report/render.h"
#include "data/connection.h"

bool previewReport(const Report::Declaration &declared, const Report::Values &values, QWidget *parent) {
  Report::Definition report;
  Report::MapSource rows;
  QString error;
  if (!Report::prepare(declared, programDatabase(), values, &report, &rows, &error)) {
    Messages::error(error);
    return false;
  }
  Report::preview(report.layout(rows), declared.caption, parent);
  return true;
}
