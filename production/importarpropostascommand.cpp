/*
 * Command-line import of a workbook of company-plan proposals for one operator and one product. It
 * reads the options, opens a session for the user gated on "Produção > PME > Importar", loads the
 * workbook, and passes it to PmeImport::run with a progress callback. The summary of the import is
 * printed whether or not the run completed.
 */
#include "production/importarpropostascommand.h"

#include <QElapsedTimer>

#include <optional>

#include <unistd.h>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "common/spreadsheet/workbook.h"
#include "data/connection.h"
#include "production/core/pmeimport.h"

namespace {

const QString kUsage =
    QStringLiteral("Uso: velmora --importar-propostas --operadora FANTASIA --produto NOME --usuario NOME ARQUIVO");

struct Options {
  QString operatorName;
  QString product;
  QString user;
  QString file;
};

// The workbook of proposals with the operator and product its rows are for.
CommandLine commandLine(Options *options) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--importar-propostas"))
      .text(QStringLiteral("--operadora"), &options->operatorName)
      .text(QStringLiteral("--produto"), &options->product)
      .file(&options->file)
      .require([options] { return !options->operatorName.trimmed().isEmpty(); },
               QStringLiteral("Informe a operadora com --operadora FANTASIA."))
      .require([options] { return !options->product.trimmed().isEmpty(); },
               QStringLiteral("Informe o produto com --produto NOME."))
      .user(&options->user)
      .require([options] { return !options->file.isEmpty(); }, QStringLiteral("Informe o arquivo da planilha."));
}

}  // namespace

int importProposalsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  // A wrong use returns 2 before any database session is started.
  if (!commandLine(&options).read(arguments, err)) return 2;

  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Produção > PME > Importar"))) return 1;
  // Held in an optional so the workbook can be built inside the try, where a bad file throws, yet
  // outlive it for the run.
  std::optional<Spreadsheet::Workbook> book;
  try {
    book.emplace(options.file);
  } catch (const Spreadsheet::Error &e) {
    return CommandLine::failure(err, e.message());
  }

  const bool showProgress = isatty(STDERR_FILENO);
  QElapsedTimer sinceShown;
  sinceShown.start();
  PmeImport::Outcome outcome;
  const bool complete =
      PmeImport::run(*book, options.operatorName, options.product, &outcome, [&](int row, const QString &proposal) {
        // Progress is shown only on a terminal and at most every 200 ms; "\r\033[K" returns to the
        // line start and erases it so each update overwrites the last.
        if (showProgress && sinceShown.elapsed() >= 200) {
          err << "\r\033[KAguarde...Lendo Proposta: " << proposal << " (linha " << row << ")" << Qt::flush;
          sinceShown.restart();
        }
      });
  // The progress line is erased so the summary starts on a clean line.
  if (showProgress) err << "\r\033[K" << Qt::flush;
  out << PmeImport::summary(outcome) << Qt::endl;
  // An incomplete run reports outcome.error after the summary already printed.
  return complete ? 0 : CommandLine::failure(err, outcome.error);
}
