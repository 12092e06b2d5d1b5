#include "commissions/importarextratocommand.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <unistd.h>

#include "app/commandsession.h"
#include "commissions/core/statementimport.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --importar-extrato [--operadora F | --administradora A] --data dd/mm/aaaa [--conta D] "
    "[--pme] [--layout-antigo] [--analisar] [--reimportar] --usuario NOME ARQUIVO");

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

bool parse(const QStringList &arguments, Options *o, QString *wrong) {
  const QStringList withValue{"--operadora", "--administradora", "--data", "--conta", "--usuario"};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--importar-extrato")) continue;
    if (argument == QLatin1String("--pme")) {
      o->pme = true;
    } else if (argument == QLatin1String("--layout-antigo")) {
      o->oldLayout = true;
    } else if (argument == QLatin1String("--analisar")) {
      o->analysis = true;
    } else if (argument == QLatin1String("--reimportar")) {
      o->reimport = true;
    } else if (withValue.contains(argument)) {
      if (i + 1 >= arguments.size()) {
        *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
        return false;
      }
      const QString value = arguments.at(++i);
      if (argument == QLatin1String("--operadora")) o->insurer = value;
      if (argument == QLatin1String("--administradora")) o->administrator = value;
      if (argument == QLatin1String("--conta")) o->account = value;
      if (argument == QLatin1String("--usuario")) o->user = value;
      if (argument == QLatin1String("--data")) {
        o->date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        if (!o->date.isValid()) {
          *wrong = QStringLiteral("Data Inválida! %1").arg(value);
          return false;
        }
      }
    } else if (argument.startsWith(QLatin1String("--"))) {
      *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
      return false;
    } else if (o->file.isEmpty()) {
      o->file = argument;
    } else {
      *wrong = QStringLiteral("Informe um só arquivo: %1").arg(argument);
      return false;
    }
  }
  if (!o->insurer.isEmpty() && !o->administrator.isEmpty()) {
    *wrong = QStringLiteral("Informe a operadora ou a administradora, não as duas.");
    return false;
  }
  if (!o->date.isValid()) {
    *wrong = QStringLiteral("Informe a data do crédito com --data dd/mm/aaaa.");
    return false;
  }
  if (o->file.isEmpty()) {
    *wrong = QStringLiteral("Informe o arquivo do extrato.");
    return false;
  }
  if (o->user.isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

// The layout, the chosen party's codes and the account, as the screen finds them on leaving its fields.
bool prepare(QSqlDatabase db, const Options &o, Statement::ImportOptions *import, QString *error) {
  if (!Statement::chooseRoute(db, o.insurer, o.administrator, o.pme, !o.oldLayout, import, error)) return false;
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
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  if (!QFileInfo(options.file).isFile()) {
    err << QStringLiteral("Arquivo não encontrado: %1").arg(options.file) << Qt::endl;
    return 1;
  }

  CommandSession session(config);
  // the analysis too: the statement screen is for full rights only
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Baixar Extrato de Comissões"))) return 1;
  QString error;
  Statement::ImportOptions import;
  if (!prepare(programDatabase(), options, &import, &error)) {
    err << error << Qt::endl;
    return 1;
  }

  const bool showProgress = isatty(STDERR_FILENO);
  QElapsedTimer sinceShown;
  sinceShown.start();
  Statement::ImportSummary summary;
  const bool ok =
      Statement::runImport(programDatabase(), import, &summary, &error, [&](const QString &text, int done, int total) {
        if (!showProgress || (sinceShown.elapsed() < 200 && done != total)) return;
        err << "\r\033[K" << text;
        if (total > 0) err << " (" << done << " de " << total << ")";
        err << Qt::flush;
        sinceShown.restart();
      });
  if (showProgress) err << "\r\033[K" << Qt::flush;
  if (!ok) {
    err << error << Qt::endl;
    return 1;
  }
  out << Statement::summaryText(summary, import.analysis) << Qt::endl;
  if (summary.batch > 0) out << QStringLiteral("Lote: %1").arg(summary.batch) << Qt::endl;
  return 0;
}
