/*
 * Runs the monthly finance processing from the command line. It parses the options, opens a
 * session for the named user and checks the Financeiro > Contas Corrente right. It then calls
 * Balances::processMonth, which reports progress on standard error only when that is a terminal.
 * Exit code 2 is for a bad command line and 1 for a session that cannot start. Any processing
 * failure returns whatever CommandLine::failure gives. On success it prints one line per processed
 * account and a closing summary line.
 */
#include "finance/processarfinanceirocommand.h"

#include <unistd.h>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "data/connection.h"
#include "finance/core/balances.h"

namespace {

const QString kUsage =
    QStringLiteral("Uso: velmora --processar-financeiro --mes M --ano AAAA [--plano-contas] --usuario NOME");

// The given flags are separate because month and year default to 0, which cannot mark an option as
// absent.
struct Options {
  int month = 0;
  int year = 0;
  bool monthGiven = false, yearGiven = false;
  bool chart = false;
  QString user;
};

// An option whose value is a whole number; `invalid` otherwise.
CommandLine::Take number(int *value, bool *given, const QString &invalid) {
  // given is set even when the text is not a number. That lets the require step pass and the
  // specific message appear instead, e.g. "--mes abc" gives "Mês inválido: abc".
  return [=](const QString &text) {
    bool ok = false;
    *value = text.toInt(&ok);
    *given = true;
    return ok ? QString() : invalid.arg(text);
  };
}

// The month to process, and whether the chart of accounts is processed with it.
CommandLine commandLine(Options *options) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--processar-financeiro"))
      .flag(QStringLiteral("--plano-contas"), &options->chart)
      .value(QStringLiteral("--mes"), number(&options->month, &options->monthGiven, QStringLiteral("Mês inválido: %1")))
      .value(QStringLiteral("--ano"), number(&options->year, &options->yearGiven, QStringLiteral("Ano inválido: %1")))
      .require([options] { return options->monthGiven && options->yearGiven; },
               QStringLiteral("Para realizar este procedimento, Preencha o Mês e o Ano"))
      .check([options] { return Balances::monthError(options->month, options->year); })
      .user(&options->user);
}

}  // namespace

int processFinanceCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  if (!commandLine(&options).read(arguments, err)) return 2;
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Financeiro > Contas Corrente"))) return 1;
  // Progress goes out only when standard error is a terminal, so redirected output gets no
  // carriage-return lines.
  const bool showProgress = isatty(STDERR_FILENO);
  Balances::Processed processed;
  QString error;
  const bool done = Balances::processMonth(programDatabase(), options.month, options.year, options.chart, &processed,
                                           &error, [&](int step, int total) {
                                             if (showProgress)
                                               err << "\rProcessando: " << step << " de " << total << Qt::flush;
                                           });
  // Returns the cursor to the line start and erases the last progress line.
  if (showProgress) err << "\r\033[K" << Qt::flush;
  if (!done) return CommandLine::failure(err, error);
  for (const Balances::AccountMonth &a : processed.accounts)
    out << QStringLiteral("%1 %2: entradas %3; saídas %4; saldo %5")
               .arg(a.account, a.name, a.credits.toString(), a.debits.toString(), a.closing.toString())
        << Qt::endl;
  // The month is zero-padded to two digits, e.g. month 3 prints as 03. The chart-of-accounts count
  // is appended only with --plano-contas.
  out << QStringLiteral("Mês %1/%2 processado: %3 conta(s)%4")
             .arg(options.month, 2, 10, QLatin1Char('0'))
             .arg(options.year)
             .arg(processed.accounts.size())
             .arg(options.chart
                      ? QStringLiteral("; plano de contas: %1 código(s) com movimento").arg(processed.chartGroups)
                      : QString())
      << Qt::endl;
  return 0;
}
