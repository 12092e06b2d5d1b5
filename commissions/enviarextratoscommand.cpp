/*
 * Sends each producer the statement of account for a period by e-mail, from the command line. The
 * mail settings are checked first, then a session opens under the producer-account screen's right.
 * The producers are either every one with entries in the period or those named by nickname. Each
 * goes through StatementMailer::prepare and then send, with one printed line per producer and a
 * final count of messages sent.
 */
#include "commissions/enviarextratoscommand.h"

#include <QSqlQuery>

#include "app/commandline.h"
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

// The period of the statements and the producers to send them to (every one with entries when
// none is named).
CommandLine commandLine(Options *o) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--enviar-extratos"))
      .value(QStringLiteral("--repasse"),
             [o](const QString &value) {
               // The option may repeat, and each nickname is appended trimmed.
               o->producers << value.trimmed();
               return QString();
             })
      .period(&o->start, &o->end)
      .user(&o->user);
}

}  // namespace

int sendStatementsCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  if (!commandLine(&options).read(arguments, err)) return 2;
  const Mail::Settings settings = Mail::Settings::fromIni(config.iniPath);
  // Checked before the session starts, so a mail misconfiguration fails without logging in.
  if (const QString problem = settings.check(); !problem.isEmpty()) return CommandLine::failure(err, problem);
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Conta do Vendedor"))) return 1;
  QSqlDatabase db = programDatabase();
  QString error;

  // The producers by code, with the nickname each line is printed under.
  QList<QPair<int, QString>> producers;
  bool failed = false;
  if (options.producers.isEmpty()) {
    QList<int> codes;
    if (!StatementMail::producersWithEntries(db, options.start, options.end, &codes, &error))
      return CommandLine::failure(err, error);
    // No nickname is known yet, so the printed name comes from the prepared recipient.
    for (int code : codes) producers << qMakePair(code, QString());
  } else {
    QSqlQuery q(db);
    for (const QString &nickname : options.producers) {
      // Only the first supplier of tipo 'J' with that nickname is taken. A nickname not found is
      // printed and makes the exit code 1, while the others still go.
      if (!execBound(q, QStringLiteral("select codigo from fornecedores where apelido = ? and tipo = 'J' limit 1"),
                     {nickname}, &error))
        return CommandLine::failure(err, error);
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
    // Falls back to the given nickname when prepare filled no recipient.
    const QString name = prepared.recipient.apelido.isEmpty() ? nickname : prepared.recipient.apelido;
    // A producer without an address, or without entries, is printed and skipped; neither case
    // counts as a failure.
    if (outcome == StatementMail::kNoEmail) {
      out << name << ": sem e-mail" << Qt::endl;
      continue;
    }
    if (outcome == StatementMailer::kNoEntries) {
      out << name << ": sem lançamentos no período" << Qt::endl;
      continue;
    }
    // Sends only when prepare returned no reason.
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
  // 1 when any nickname was not found or any prepare or send failed. The count is printed either
  // way.
  return failed ? 1 : 0;
}
