#include "commissions/desfazerimportacaocommand.h"

#include "app/commandsession.h"
#include "commissions/core/statementbatches.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral("Uso: velmora --desfazer-importacao N --usuario NOME");

bool parse(const QStringList &arguments, int *batch, QString *user, QString *wrong) {
  *batch = 0;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument != QLatin1String("--desfazer-importacao") && argument != QLatin1String("--usuario")) {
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
    bool number = false;
    *batch = value.toInt(&number);
    if (!number || *batch <= 0) {
      *wrong = QStringLiteral("Lote inválido: %1").arg(value);
      return false;
    }
  }
  if (*batch <= 0) {
    *wrong = QStringLiteral("Informe o lote com --desfazer-importacao N.");
    return false;
  }
  if (user->isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

}  // namespace

int undoImportCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  int batch = 0;
  QString user, wrong;
  if (!parse(arguments, &batch, &user, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Movimentação > Baixar Extrato de Comissões"))) return 1;
  QString error;
  Statement::Batches::UndoSummary summary;
  if (!Statement::Batches::undoBatch(programDatabase(), batch, &summary, &error)) {
    err << error << Qt::endl;
    return 1;
  }
  out << Statement::Batches::undoSummaryText(batch, summary) << Qt::endl;
  return 0;
}
