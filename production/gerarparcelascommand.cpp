#include "production/gerarparcelascommand.h"

#include <QElapsedTimer>

#include <unistd.h>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "data/connection.h"
#include "production/core/proposallist.h"

namespace {

const QString kUsage = QStringLiteral("Uso: velmora --gerar-parcelas [--venda N]... --usuario NOME");

struct Options {
  QList<int> sales;
  QString user;
};

// The sales to generate installments for (every one that lacks some when none is named).
CommandLine commandLine(Options *options) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--gerar-parcelas"))
      .value(QStringLiteral("--venda"),
             [options](const QString &value) {
               bool number = false;
               const int sale = value.toInt(&number);
               if (!number || sale <= 0) return QStringLiteral("Número de venda inválido: %1").arg(value);
               options->sales << sale;
               return QString();
             })
      .user(&options->user);
}

QString saleName(const ProposalList::SaleRun &run) {
  return QStringLiteral("Venda %1 proposta %2").arg(run.sale, 6, 10, QLatin1Char('0')).arg(run.proposal);
}

}  // namespace

int generateInstallmentsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out,
                                QTextStream &err) {
  Options options;
  if (!commandLine(&options).read(arguments, err)) return 2;

  CommandSession session(config);
  // F5 of the proposal screens: their entries, PME's and Individual/Adesão's, are gated alike.
  if (!session.start(options.user, err, QStringLiteral("Produção > PME > Cadastro"))) return 1;
  QList<int> sales = options.sales;
  QString error;
  if (sales.isEmpty() && !ProposalList::salesLackingInstallments(programDatabase(), &sales, &error))
    return CommandLine::failure(err, error);

  const bool showProgress = isatty(STDERR_FILENO);
  QElapsedTimer sinceShown;
  sinceShown.start();
  // A line of the outcome first clears the progress line it would otherwise run into.
  const auto clearProgress = [&] {
    if (showProgress) err << "\r\033[K" << Qt::flush;
  };
  // Two connections: the run waits mostly on the server's answers, and a second connection fills that
  // time without weighing much on a server that others use meanwhile.
  const ProposalList::RunSummary summary = ProposalList::regenerateInParallel(
      programDatabase(), sales, 2, [&](int done, int total, const ProposalList::SaleRun &run) {
        if (!run.error.isEmpty()) {
          clearProgress();
          err << saleName(run) << ": erro: " << run.error << Qt::endl;
        } else if (run.outcome.added > 0 || !run.outcome.complete || !run.skipped.isEmpty()) {
          QStringList parts;
          if (run.outcome.added > 0) parts << QStringLiteral("%1 parcela(s) gerada(s)").arg(run.outcome.added);
          if (!run.outcome.complete) parts << run.outcome.message;
          if (!run.skipped.isEmpty()) parts << QStringLiteral("não gerada: ") + run.skipped;
          clearProgress();
          out << saleName(run) << ": " << parts.join(QStringLiteral("; ")) << Qt::endl;
        }
        if (showProgress && (done == total || sinceShown.elapsed() >= 200)) {
          err << "\rGerando parcelas: " << done << " de " << total << Qt::flush;
          sinceShown.restart();
        }
      });
  clearProgress();
  if (!summary.lost.isEmpty()) {
    // the sales after it were not visited; what each sale's transaction committed before stays
    return CommandLine::failure(err, summary.lost);
  }
  out << QStringLiteral(
             "Vendas verificadas: %1; parcelas geradas: %2; parcelas já existentes: %3; "
             "com mensagem da operadora: %4; não geradas: %5; com erro: %6")
             .arg(summary.sales)
             .arg(summary.added)
             .arg(summary.existing)
             .arg(summary.incomplete)
             .arg(summary.skipped)
             .arg(summary.failed)
      << Qt::endl;
  if (summary.failed > 0)
    return CommandLine::failure(err, QStringLiteral("A geração falhou em %1 venda(s).").arg(summary.failed));
  return 0;
}
