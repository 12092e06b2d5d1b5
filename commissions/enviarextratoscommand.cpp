#include "commissions/enviarextratoscommand.h"

#include <QSqlQuery>

#include "app/commandsession.h"
#include "commissions/statementmailer.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --enviar-extratos --de dd/mm/aaaa --ate dd/mm/aaaa [--repasse APELIDO]... --usuario NOME");

struct Options {
  QDate start, end;
  QStringList producers;
  QString user;
};

bool parse(const QStringList &arguments, Options *o, QString *wrong) {
  const QStringList withValue{"--de", "--ate", "--repasse", "--usuario"};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--enviar-extratos")) continue;
    if (!withValue.contains(argument)) {
      *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
      return false;
    }
    if (i + 1 >= arguments.size()) {
      *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
      return false;
    }
    const QString value = arguments.at(++i);
    if (argument == QLatin1String("--repasse")) o->producers << value.trimmed();
    if (argument == QLatin1String("--usuario")) o->user = value;
    if (argument == QLatin1String("--de") || argument == QLatin1String("--ate")) {
      const QDate d = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
      if (!d.isValid()) {
        *wrong = QStringLiteral("Data Inválida! %1").arg(value);
        return false;
      }
      (argument == QLatin1String("--de") ? o->start : o->end) = d;
    }
  }
  if (!o->start.isValid() || !o->end.isValid()) {
    *wrong = QStringLiteral("Informe o período com --de dd/mm/aaaa --ate dd/mm/aaaa.");
    return false;
  }
  if (o->end < o->start) {
    *wrong = QStringLiteral("Data inferior à data inicial de pesquisa!!");
    return false;
  }
  if (o->user.isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

}  // namespace

int sendStatementsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  const Mail::Settings settings = Mail::Settings::fromIni(config.iniPath);
  if (const QString problem = settings.check(); !problem.isEmpty()) {
    err << problem << Qt::endl;
    return 1;
  }
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Conta do Vendedor"))) return 1;
  QSqlDatabase db = programDatabase();
  QString error;

  // The producers by code, with the nickname each line is printed under.
  QList<QPair<int, QString>> producers;
  bool failed = false;
  if (options.producers.isEmpty()) {
    QList<int> codes;
    if (!StatementMail::producersWithEntries(db, options.start, options.end, &codes, &error)) {
      err << error << Qt::endl;
      return 1;
    }
    for (int code : codes) producers << qMakePair(code, QString());
  } else {
    QSqlQuery q(db);
    for (const QString &nickname : options.producers) {
      if (!execBound(q, QStringLiteral("select codigo from fornecedores where apelido = ? and tipo = 'J' limit 1"),
                     {nickname}, &error)) {
        err << error << Qt::endl;
        return 1;
      }
      if (q.next()) {
        producers << qMakePair(q.value(0).toInt(), nickname);
      } else {
        out << nickname << ": Vendedor(a) não Localizado(a)" << Qt::endl;
        failed = true;
      }
    }
  }

  int sent = 0;
  for (const auto &[code, nickname] : producers) {
    StatementMailer::Prepared prepared;
    const Report::Values values{
        {QStringLiteral("de"), options.start}, {QStringLiteral("ate"), options.end}, {QStringLiteral("repasse"), code}};
    QString outcome = StatementMailer::prepare(db, settings, values, &prepared);
    const QString name = prepared.recipient.apelido.isEmpty() ? nickname : prepared.recipient.apelido;
    if (outcome == StatementMail::kNoEmail) {
      out << name << ": sem e-mail" << Qt::endl;
      continue;
    }
    if (outcome == StatementMailer::kNoEntries) {
      out << name << ": sem lançamentos no período" << Qt::endl;
      continue;
    }
    if (outcome.isEmpty()) outcome = StatementMailer::send(db, settings, prepared);
    if (outcome.isEmpty()) {
      ++sent;
      out << name << ": enviado (" << prepared.message.to.join(QStringLiteral(", ")) << ")" << Qt::endl;
    } else {
      failed = true;
      out << name << ": " << outcome << Qt::endl;
    }
  }
  out << QStringLiteral("e-mails enviados: %1").arg(sent) << Qt::endl;
  return failed ? 1 : 0;
}
