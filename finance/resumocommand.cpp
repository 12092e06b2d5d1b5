#include "finance/resumocommand.h"

#include "app/commandsession.h"
#include "data/connection.h"
#include "finance/core/summary.h"

namespace {

const QString kUsage = QStringLiteral("Uso: velmora --resumo --usuario NOME");

}  // namespace

int summaryCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  QString user, wrong;
  for (qsizetype i = 0; i < arguments.size() && wrong.isEmpty(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--resumo")) continue;
    if (argument == QLatin1String("--usuario")) {
      if (i + 1 >= arguments.size())
        wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
      else
        user = arguments.at(++i);
      continue;
    }
    wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
  }
  if (wrong.isEmpty() && user.isEmpty()) wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
  if (!wrong.isEmpty()) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }

  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Financeiro > Relatórios > Resumo Financeiro"))) return 1;
  Summary::Figures figures;
  QString error;
  if (!Summary::compute(programDatabase(), &figures, &error)) {
    err << error << Qt::endl;
    return 1;
  }
  for (const QString &line : Summary::textLines(figures)) out << line << Qt::endl;
  return 0;
}
