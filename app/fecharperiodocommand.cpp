/*
 * Reads the command line into either a closing date or the reopen flag, plus the user, and opens a
 * CommandSession checked against "Cadastro > Parâmetros". It then passes the date to
 * ClosedPeriod::change on the program database and prints the period as it now stands. A parse
 * failure returns 2 and a refused session returns 1. A failed change is reported through
 * CommandLine::failure.
 */
#include "app/fecharperiodocommand.h"

#include <QDate>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "data/closedperiod.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --fechar-periodo dd/mm/aaaa --usuario NOME\n"
    "     velmora --reabrir-periodo --usuario NOME");

// The date of --fechar-periodo, or an invalid date for
// --reabrir-periodo.
CommandLine commandLine(QDate *until, bool *reopening, QString *user) {
  // The require check passes only when exactly one option was given. With both, the date is valid
  // and the flag is true; with neither, both are false; either way they are equal and the usage is
  // refused.
  return CommandLine(kUsage)
      .flag(QStringLiteral("--reabrir-periodo"), reopening)
      .value(QStringLiteral("--fechar-periodo"),
             [until](const QString &value) {
               *until = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
               // A value that does not parse as dd/MM/yyyy leaves until invalid and is reported
               // with the text as typed.
               return until->isValid() ? QString() : QStringLiteral("Data inválida: %1").arg(value);
             })
      .require([=] { return until->isValid() != *reopening; },
               QStringLiteral("Informe --fechar-periodo dd/mm/aaaa ou --reabrir-periodo."))
      .user(user);
}

}  // namespace

int closePeriodCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  QDate until;
  bool reopening = false;
  QString user;
  if (!commandLine(&until, &reopening, &user).read(arguments, err)) return 2;
  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Cadastro > Parâmetros"))) return 1;
  QString error;
  // With --reabrir-periodo, until is still the default invalid QDate, and that invalid date is
  // what change receives.
  if (!ClosedPeriod::change(programDatabase(), until, &error)) return CommandLine::failure(err, error);
  out << (until.isValid() ? QStringLiteral("Período fechado até ") + until.toString(QStringLiteral("dd/MM/yyyy"))
                          : QStringLiteral("Nenhum período fechado."))
      << Qt::endl;
  return 0;
}
