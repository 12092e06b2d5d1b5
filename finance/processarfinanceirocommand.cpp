#include "finance/processarfinanceirocommand.h"

#include <unistd.h>

#include "app/commandsession.h"
#include "data/connection.h"
#include "finance/core/balances.h"

namespace {

const QString kUsage =
    QStringLiteral("Uso: velmora --processar-financeiro --mes M --ano AAAA [--plano-contas] --usuario NOME");

struct Options {
  int month = 0;
  int year = 0;
  bool chart = false;
  QString user;
};

bool number(const QString &text, int *value) {
  bool ok = false;
  *value = text.toInt(&ok);
  return ok;
}

bool parse(const QStringList &arguments, Options *options, QString *wrong) {
  bool month = false, year = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--processar-financeiro")) continue;
    if (argument == QLatin1String("--plano-contas")) {
      options->chart = true;
      continue;
    }
    if (argument == QLatin1String("--mes") || argument == QLatin1String("--ano") ||
        argument == QLatin1String("--usuario")) {
      if (i + 1 >= arguments.size()) {
        *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
        return false;
      }
      const QString value = arguments.at(++i);
      if (argument == QLatin1String("--usuario")) {
        options->user = value;
      } else if (argument == QLatin1String("--mes")) {
        if (!number(value, &options->month)) {
          *wrong = QStringLiteral("Mês inválido: %1").arg(value);
          return false;
        }
        month = true;
      } else {
        if (!number(value, &options->year)) {
          *wrong = QStringLiteral("Ano inválido: %1").arg(value);
          return false;
        }
        year = true;
      }
      continue;
    }
    *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
    return false;
  }
  if (!month || !year) {
    *wrong = QStringLiteral("Para realizar este procedimento, Preencha o Mês e o Ano");
    return false;
  }
  if (const QString refused = Balances::monthError(options->month, options->year); !refused.isEmpty()) {
    *wrong = refused;
    return false;
  }
  if (options->user.isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

}  // namespace

int processFinanceCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Financeiro > Contas Corrente"))) return 1;
  const bool showProgress = isatty(STDERR_FILENO);
  Balances::Processed processed;
  QString error;
  const bool done = Balances::processMonth(programDatabase(), options.month, options.year, options.chart, &processed,
                                           &error, [&](int step, int total) {
                                             if (showProgress)
                                               err << "\rProcessando: " << step << " de " << total << Qt::flush;
                                           });
  if (showProgress) err << "\r\033[K" << Qt::flush;
  if (!done) {
    err << error << Qt::endl;
    return 1;
  }
  for (const Balances::AccountMonth &a : processed.accounts)
    out << QStringLiteral("%1 %2: entradas %3; saídas %4; saldo %5")
               .arg(a.account, a.name, a.credits.toString(), a.debits.toString(), a.closing.toString())
        << Qt::endl;
  out << QStringLiteral("Mês %1/%2 processado: %3 conta(s)%4")
             .arg(options.month, 2, 10, QLatin1Char('0'))
             .arg(options.year)
             .arg(processed.accounts.size())
             .arg(options.chart ? QStringLiteral("; plano de contas: %1 código(s) com movimento").arg(processed.chartGroups)
                                : QString())
      << Qt::endl;
  return 0;
}
