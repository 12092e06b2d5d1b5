#include "app/fecharperiodocommand.h"

#include <QDate>

#include "app/commandsession.h"
#include "data/closedperiod.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --fechar-periodo dd/mm/aaaa --usuario NOME\n"
    "     velmora --reabrir-periodo --usuario NOME");

// The date of --fechar-periodo, or an invalid date for --reabrir-periodo.
bool parse(const QStringList &arguments, QDate *until, QString *user, QString *wrong) {
  bool closing = false, reopening = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--reabrir-periodo")) {
      reopening = true;
      continue;
    }
    if (argument != QLatin1String("--fechar-periodo") && argument != QLatin1String("--usuario")) {
      *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
      return false;
    }
    if (i + 1 >= arguments.size()) {
      *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
      return false;
    }
    const QString value = arguments.at(++i);
    if (argument == QLatin1String("--usuario")) {
      *user = value;
      continue;
    }
    closing = true;
    *until = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
    if (!until->isValid()) {
      *wrong = QStringLiteral("Data inválida: %1").arg(value);
      return false;
    }
  }
  if (closing == reopening) {
    *wrong = QStringLiteral("Informe --fechar-periodo dd/mm/aaaa ou --reabrir-periodo.");
    return false;
  }
  if (reopening) *until = QDate();
  if (user->isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

}  // namespace

int closePeriodCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  QDate until;
  QString user, wrong;
  if (!parse(arguments, &until, &user, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Cadastro > Parâmetros"))) return 1;
  QString error;
  if (!ClosedPeriod::change(programDatabase(), until, &error)) {
    err << error << Qt::endl;
    return 1;
  }
  out << (until.isValid() ? QStringLiteral("Período fechado até ") + until.toString(QStringLiteral("dd/MM/yyyy"))
                          : QStringLiteral("Nenhum período fechado."))
      << Qt::endl;
  return 0;
}
