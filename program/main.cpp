// Velmora: back-office system of an insurance and health-plan brokerage.
#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstring>

#include "app/config.h"
#include "app/guardedapplication.h"
#include "app/fecharperiodocommand.h"
#include "app/installcommand.h"
#include "app/quitsignals.h"
#include "app/rastroreport.h"
#include "app/reportcommand.h"
#include "app/startup.h"
#include "commissions/desfazerimportacaocommand.h"
#include "commissions/enviarextratoscommand.h"
#include "commissions/importarextratocommand.h"
#include "commissions/ledgerreports.h"
#include "commissions/pagarrepassescommand.h"
#include "demo/demodatabase.h"
#include "common/money.h"
#include "common/spreadsheet/sheetcommand.h"
#include "finance/processarfinanceirocommand.h"
#include "finance/receiptreport.h"
#include "finance/resumocommand.h"
#include "production/clientcard.h"
#include "production/gerarparcelascommand.h"
#include "production/importarpropostascommand.h"
#include "program/everyscreen.h"
#include "registries/registryreports.h"
#include "reports/abccurvereports.h"
#include "reports/productionlistings.h"

namespace {

// A command of the command line: it runs with a QCoreApplication made, on the program's arguments without
// the program's name, and gives the exit code. None needs a display.
struct Command {
  const char *name;
  int (*run)(const QStringList &arguments, QTextStream &out, QTextStream &err);
  bool draws = false;  // it draws pages (a PDF), so it runs under a Qt Gui application without a display
};

// A command that works on the configured database (velmora.ini, else the embedded default).
template <int (*command)(const QStringList &, const AppConfig &, QTextStream &, QTextStream &)>
int configured(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  return command(arguments, AppConfig::load(), out, err);
}

// The installer runs on a terminal, also where there is no display, and asks its own questions.
int install(const QStringList &, QTextStream &, QTextStream &) {
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
  return installOnSharedServer(AppConfig::load());
}

const Command kCommands[] = {
    {"--planilha", Spreadsheet::printSheetCommand},  // what the imports read in a workbook; no database
    {"--instalar-banco", install},
    {"--gerar-parcelas", configured<generateInstallmentsCommand>},
    {"--importar-propostas", configured<importProposalsCommand>},
    {"--importar-extrato", configured<importStatementCommand>},
    {"--desfazer-importacao", configured<undoImportCommand>},
    {"--fechar-periodo", configured<closePeriodCommand>},
    {"--reabrir-periodo", configured<closePeriodCommand>},
    {"--pagar-repasses", configured<payProducersCommand>},
    {"--enviar-extratos", configured<sendStatementsCommand>, true},
    {"--resumo", configured<summaryCommand>},
    {"--processar-financeiro", configured<processFinanceCommand>},
};

// Every command, one line each.
const char kUsage[] =
    "Uso: velmora                                  o programa, com as suas janelas\n"
    "     velmora --planilha ARQUIVO\n"
    "     velmora --instalar-banco\n"
    "     velmora --gerar-parcelas [--venda N]... --usuario NOME\n"
    "     velmora --importar-extrato [--operadora F | --administradora A] --data dd/mm/aaaa [--conta D] "
    "[--pme] [--layout-antigo] [--analisar] [--reimportar] --usuario NOME ARQUIVO\n"
    "     velmora --desfazer-importacao N --usuario NOME\n"
    "     velmora --fechar-periodo dd/mm/aaaa --usuario NOME\n"
    "     velmora --reabrir-periodo --usuario NOME\n"
    "     velmora --importar-propostas --operadora FANTASIA --produto NOME --usuario NOME ARQUIVO\n"
    "     velmora --pagar-repasses --de dd/mm/aaaa --ate dd/mm/aaaa --data-pagamento dd/mm/aaaa [--operadora F] "
    "[--repasse APELIDO] [--antecipacao | --nao-antecipacao] [--simular] --usuario NOME\n"
    "     velmora --enviar-extratos --de dd/mm/aaaa --ate dd/mm/aaaa [--repasse APELIDO]... --usuario NOME\n"
    "     velmora --resumo --usuario NOME\n"
    "     velmora --processar-financeiro --mes M --ano AAAA [--plano-contas] --usuario NOME\n"
    "     velmora --relatorio NOME [filtros] --saida ARQUIVO\n"
    "     velmora --relatorios\n"
    "     velmora --demo [--recriar]\n"
    "     velmora --ajuda\n";

const Command *commandNamed(const char *argument) {
  for (const Command &command : kCommands)
    if (std::strcmp(argument, command.name) == 0) return &command;
  return nullptr;
}

// A command whose work meets an amount beyond what the money type holds outside its transactions ends
// with that message (exit 1), as any other failure, instead of aborting.
template <typename Run>
int guarded(Run run, QTextStream *err = nullptr) {
  try {
    return run();
  } catch (const MoneyOverflow &overflow) {
    if (err)
      *err << overflow.message() << Qt::endl;
    else
      QTextStream(stderr) << overflow.message() << Qt::endl;
    return 1;
  }
}

bool hasArgument(int argc, char *argv[], const char *name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

bool isHelp(const char *argument) {
  return std::strcmp(argument, "--ajuda") == 0 || std::strcmp(argument, "--help") == 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  // The first argument that names a command runs it; the command itself refuses what it does not know.
  for (int i = 1; i < argc; ++i) {
    // The registered reports written as PDF, CSV or spreadsheet without a display, and their list: they
    // draw with Qt Gui, so they make an application of their own.
    if (std::strcmp(argv[i], "--relatorio") == 0 || std::strcmp(argv[i], "--relatorios") == 0) {
      registerCoreReports();
      registerRegistryReports();
      registerProductionReports();
      registerCommissionReports();
      registerFinanceReports();
      registerAbcCurveReports();
      registerProductionListingReports();
      return guarded([&] { return ReportCommand::run(argc, argv); });
    }
    if (const Command *command = commandNamed(argv[i])) {
      if (command->draws) return guarded([&] { return ReportCommand::drawing(argc, argv, command->run); });
      QCoreApplication app(argc, argv);
      QTextStream out(stdout), err(stderr);
      return guarded([&] { return command->run(QCoreApplication::arguments().mid(1), out, err); }, &err);
    }
  }
  // The windows on the demo brokerage, in a database of its own: --recriar builds it again.
  const bool demo = hasArgument(argc, argv, "--demo");
  // Otherwise a long option is a wrong use (a typo, a command of another version) and never opens the
  // windows, which would wait for a login nobody gives; the toolkit's own options have a single dash.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) continue;
    if (demo && (std::strcmp(argv[i], "--demo") == 0 || std::strcmp(argv[i], "--recriar") == 0)) continue;
    if (isHelp(argv[i])) {
      QTextStream(stdout) << kUsage;
      return 0;
    }
    QTextStream(stderr) << "Opção desconhecida: " << QString::fromLocal8Bit(argv[i]) << '\n' << kUsage;
    return 2;
  }

  // From the first instant of the windowed program, a signal ends it along its normal path.
  QuitSignals::install();
  GuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  // The desktop entry's name, so the desktop shows the window under the entry's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
  // Each code folder registers the screens it builds; menu entries of the others open nothing.
  registerEveryScreen();
  Startup startup(demo ? Demo::demoConfig(AppConfig::load()) : AppConfig::load());
  QTextStream err(stderr);
  if (demo) Demo::useDemoDatabase(startup, hasArgument(argc, argv, "--recriar"), err);
  return startup.run();
}
