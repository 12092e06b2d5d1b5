/*
 * Runs the statement import from the command line. The arguments are parsed into Options, and the
 * file must exist. A session then starts under the named user with the statement screen's rights,
 * prepare() turns the options into Statement::ImportOptions, and Statement::runImport does the
 * work while a progress line is drawn on standard error if that is a terminal. The summary and the
 * batch number go to standard output. Options is filled only through the pointers handed to
 * CommandLine, so commandLine() and read() must run before anything reads it.
 */
#include "commissions/importarextratocommand.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <unistd.h>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "commissions/core/statementimport.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --importar-extrato [--operadora F | --administradora A] --data dd/mm/aaaa [--conta D] "
    "[--pme] [--layout-antigo] [--analisar] [--reimportar] --usuario NOME ARQUIVO");

// Every value the command line can set: the flags stay false, and the texts and the date stay
// empty or invalid when not given.
struct Options {
  QString insurer;
  QString administrator;
  QDate date;
  QString account;
  bool pme = false;
  bool oldLayout = false;
  bool analysis = false;
  bool reimport = false;
  QString user;
  QString file;
};

// The statement file, its party, layout and credit date, and what the run does with it (analysis,
// reimport), as the statement screen asks them.
CommandLine commandLine(Options *o) {
  // The first require passes whenever either party name is empty, so omitting both is accepted and
  // only giving both is refused; the date and the file are the only other required values besides
  // the user.
  return CommandLine(kUsage)
      .flag(QStringLiteral("--importar-extrato"))
      .flag(QStringLiteral("--pme"), &o->pme)
      .flag(QStringLiteral("--layout-antigo"), &o->oldLayout)
      .flag(QStringLiteral("--analisar"), &o->analysis)
      .flag(QStringLiteral("--reimportar"), &o->reimport)
      .text(QStringLiteral("--operadora"), &o->insurer)
      .text(QStringLiteral("--administradora"), &o->administrator)
      .date(QStringLiteral("--data"), &o->date)
      .text(QStringLiteral("--conta"), &o->account)
      .file(&o->file)
      .require([o] { return o->insurer.isEmpty() || o->administrator.isEmpty(); },
               QStringLiteral("Informe a operadora ou a administradora, não as duas."))
      .require([o] { return o->date.isValid(); }, QStringLiteral("Informe a data do crédito com --data dd/mm/aaaa."))
      .require([o] { return !o->file.isEmpty(); }, QStringLiteral("Informe o arquivo do extrato."))
      .user(&o->user);
}

// The layout, the chosen party's codes and the account, as the screen finds them on leaving its fields.
bool prepare(QSqlDatabase db, const Options &o, Statement::ImportOptions *import, QString *error) {
  // Each failure returns false with the message the called routine left in *error, and import is
  // then not used.
  if (!Statement::chooseRoute(db, o.insurer, o.administrator, o.pme, !o.oldLayout, import, error)) return false;
  // An empty --conta falls back to the default description; if that is empty too, no account is
  // looked up and import->account keeps its default.
  const QString account = o.account.isEmpty() ? Statement::defaultAccountDescription(db) : o.account;
  if (!account.isEmpty() && !Statement::findAccount(db, account, &import->account, error)) return false;
  import->path = o.file;
  import->creditDate = o.date;
  import->analysis = o.analysis;
  import->reimport = o.reimport;
  return true;
}

}  // namespace

int importStatementCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  // A failed read means wrong use, hence 2; read() has already written its message to err.
  if (!commandLine(&options).read(arguments, err)) return 2;
  // Checked before any session starts, so a wrong path fails without logging the user in.
  if (!QFileInfo(options.file).isFile())
    return CommandLine::failure(err, QStringLiteral("Arquivo não encontrado: %1").arg(options.file));

  CommandSession session(config);
  // the analysis too: the statement screen is for full rights only
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Baixar Extrato de Comissões"))) return 1;
  QString error;
  Statement::ImportOptions import;
  if (!prepare(programDatabase(), options, &import, &error)) return CommandLine::failure(err, error);

  // Progress is drawn only on a terminal, so redirected standard error gets no carriage returns or
  // escape codes.
  const bool showProgress = isatty(STDERR_FILENO);
  QElapsedTimer sinceShown;
  sinceShown.start();
  Statement::ImportSummary summary;
  const bool ok =
      Statement::runImport(programDatabase(), import, &summary, &error, [&](const QString &text, int done, int total) {
        // Updates closer than 200 ms to the last shown one are dropped, except the last (done ==
        // total). For example, 40 of 100 at 150 ms is skipped, while 100 of 100 always shows.
        if (!showProgress || (sinceShown.elapsed() < 200 && done != total)) return;
        // The carriage return goes back to the line's start and ESC[K clears the rest, so each
        // update overwrites the previous one.
        err << "\r\033[K" << text;
        if (total > 0) err << " (" << done << " de " << total << ")";
        err << Qt::flush;
        sinceShown.restart();
      });
  // Clears the progress line so the error or the summary starts on a clean line.
  if (showProgress) err << "\r\033[K" << Qt::flush;
  if (!ok) return CommandLine::failure(err, error);
  out << Statement::summaryText(summary, import.analysis) << Qt::endl;
  // The batch line appears only for a positive number.
  if (summary.batch > 0) out << QStringLiteral("Lote: %1").arg(summary.batch) << Qt::endl;
  return 0;
}
