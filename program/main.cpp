// Velmora: back-office system of an insurance and health-plan brokerage.
#include <QApplication>
#include <QCoreApplication>
#include <cstring>

#include "app/config.h"
#include "app/corescreens.h"
#include "app/installcommand.h"
#include "app/quitsignals.h"
#include "app/rastroreport.h"
#include "app/reportcommand.h"
#include "app/startup.h"
#include "commissions/commissionscreens.h"
#include "commissions/importarextratocommand.h"
#include "commissions/ledgerreports.h"
#include "common/spreadsheet/sheetcommand.h"
#include "finance/financescreens.h"
#include "finance/receiptreport.h"
#include "production/clientcard.h"
#include "production/gerarparcelascommand.h"
#include "production/importarpropostascommand.h"
#include "production/productionscreens.h"
#include "registries/registryreports.h"
#include "registries/registryscreens.h"

namespace {

bool hasArgument(int argc, char *argv[], const char *name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char *argv[]) {
  // What the imports read in a workbook, for support staff: no database, no display.
  if (hasArgument(argc, argv, "--planilha")) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return Spreadsheet::printSheetCommand(QCoreApplication::arguments().mid(1), out, err);
  }
  // The installer runs on a terminal, also where there is no display.
  if (hasArgument(argc, argv, "--instalar-banco")) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    return installOnSharedServer(AppConfig::load());
  }
  // The installment schedules of the health-plan sales, run unattended.
  if (hasArgument(argc, argv, "--gerar-parcelas")) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return generateInstallmentsCommand(QCoreApplication::arguments().mid(1), AppConfig::load(), out, err);
  }
  // An operator's PME proposal spreadsheet, imported unattended.
  if (hasArgument(argc, argv, "--importar-propostas")) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return importProposalsCommand(QCoreApplication::arguments().mid(1), AppConfig::load(), out, err);
  }

  // A commission statement imported unattended.
  if (hasArgument(argc, argv, "--importar-extrato")) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return importStatementCommand(QCoreApplication::arguments().mid(1), AppConfig::load(), out, err);
  }

  // The registered reports written as PDF, CSV or spreadsheet without a display, and their list.
  if (ReportCommand::wanted(argc, argv)) {
    registerCoreReports();
    registerRegistryReports();
    registerProductionReports();
    registerCommissionReports();
    registerFinanceReports();
    return ReportCommand::run(argc, argv);
  }

  // From the first instant of the windowed program, a signal ends it along its normal path.
  QuitSignals::install();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  // Each code folder registers the screens it builds; menu entries of the others open nothing.
  registerCoreScreens();
  registerRegistryScreens();
  registerProductionScreens();
  registerCommissionScreens();
  registerFinanceScreens();
  Startup startup(AppConfig::load());
  return startup.run();
}
