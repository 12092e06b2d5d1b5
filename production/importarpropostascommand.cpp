#include "production/importarpropostascommand.h"

#include <QElapsedTimer>

#include <optional>

#include <unistd.h>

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

// The options, or the reason they are a wrong use.
bool parse(const QStringList &arguments, Options *options, QString *wrong) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--importar-propostas")) continue;
    QString *value = argument == QLatin1String("--operadora") ? &options->operatorName
                     : argument == QLatin1String("--produto") ? &options->product
                     : argument == QLatin1String("--usuario") ? &options->user
                                                              : nullptr;
    if (value) {
      if (i + 1 >= arguments.size()) {
        *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
        return false;
      }
      *value = arguments.at(++i);
      continue;
    }
    if (argument.startsWith(QLatin1String("--"))) {
      *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
      return false;
    }
    if (!options->file.isEmpty()) {
      *wrong = QStringLiteral("Informe um só arquivo: %1").arg(argument);
      return false;
    }
    options->file = argument;
  }
  if (options->operatorName.trimmed().isEmpty())
    *wrong = QStringLiteral("Informe a operadora com --operadora FANTASIA.");
  else if (options->product.trimmed().isEmpty())
    *wrong = QStringLiteral("Informe o produto com --produto NOME.");
  else if (options->user.isEmpty())
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
  else if (options->file.isEmpty())
    *wrong = QStringLiteral("Informe o arquivo da planilha.");
  return wrong->isEmpty();
}

}  // namespace

int importProposalsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }

  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Produção > PME > Importar"))) return 1;
  std::optional<Spreadsheet::Workbook> book;
  try {
    book.emplace(options.file);
  } catch (const Spreadsheet::Error &e) {
    err << e.message() << Qt::endl;
    return 1;
  }

  const bool showProgress = isatty(STDERR_FILENO);
  QElapsedTimer sinceShown;
  sinceShown.start();
  PmeImport::Outcome outcome;
  const bool complete =
      PmeImport::run(*book, options.operatorName, options.product, &outcome, [&](int row, const QString &proposal) {
        if (showProgress && sinceShown.elapsed() >= 200) {
          err << "\r\033[KAguarde...Lendo Proposta: " << proposal << " (linha " << row << ")" << Qt::flush;
          sinceShown.restart();
        }
      });
  if (showProgress) err << "\r\033[K" << Qt::flush;
  out << PmeImport::summary(outcome) << Qt::endl;
  if (!complete) {
    err << outcome.error << Qt::endl;
    return 1;
  }
  return 0;
}
