/*
 * Undoes one statement import batch from the command line. It reads and checks the batch number
 * and the user, opens a session under the statement screen's right, then calls Batches::undoBatch
 * and prints its summary text.
 */
#include "commissions/desfazerimportacaocommand.h"

#include "app/commandline.h"
#include "app/commandsession.h"
#include "commissions/core/statementbatches.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral("Uso: velmora --desfazer-importacao N --usuario NOME");

// The batch to undo (left at 0 when none is given).
CommandLine commandLine(int *batch, QString *user) {
  return CommandLine(kUsage)
      .value(QStringLiteral("--desfazer-importacao"),
             [batch](const QString &value) {
               bool number = false;
               *batch = value.toInt(&number);
               // A value that is not a number, or is 0 or less, is rejected with its text.
               return number && *batch > 0 ? QString() : QStringLiteral("Lote inválido: %1").arg(value);
             })
      .require([batch] { return *batch > 0; }, QStringLiteral("Informe o lote com --desfazer-importacao N."))
      .user(user);
}

}  // namespace

int undoImportCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  int batch = 0;
  QString user;
  // Exit code 2 is for a wrong use, 1 for a refused session.
  if (!commandLine(&batch, &user).read(arguments, err)) return 2;
  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Movimentação > Baixar Extrato de Comissões"))) return 1;
  QString error;
  Statement::Batches::UndoSummary summary;
  if (!Statement::Batches::undoBatch(programDatabase(), batch, &summary, &error))
    return CommandLine::failure(err, error);
  out << Statement::Batches::undoSummaryText(batch, summary) << Qt::endl;
  return 0;
}
