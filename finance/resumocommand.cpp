/*
 * Prints the financial summary from the command line. It reads the user from the arguments and
 * starts a session against the summary's menu entry. It then computes the figures on the program
 * database and prints them line by line.
 */
#include "finance/resumocommand.h"

#include "app/commandline.h"
#include "app/commandsession.h"
#include "data/connection.h"
#include "finance/core/summary.h"

namespace {

const QString kUsage = QStringLiteral("Uso: velmora --resumo --usuario NOME");

}  // namespace

int summaryCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  QString user;
  // A wrong use returns 2 before any session or database work.
  if (!CommandLine(kUsage).flag(QStringLiteral("--resumo")).user(&user).read(arguments, err)) return 2;
  CommandSession session(config);
  if (!session.start(user, err, QStringLiteral("Financeiro > Relatórios > Resumo Financeiro"))) return 1;
  Summary::Figures figures;
  QString error;
  // A failed computation is reported through CommandLine::failure, and its return value becomes
  // the exit code.
  if (!Summary::compute(programDatabase(), &figures, &error)) return CommandLine::failure(err, error);
  for (const QString &line : Summary::textLines(figures)) out << line << Qt::endl;
  return 0;
}
