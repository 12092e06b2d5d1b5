/*
 * Finds a producer's nickname and address, builds the statement e-mail's text, attachment name and
 * Message, writes the audit row once the message is sent, and lists the producers with ledger
 * entries in a period. compose is the gate before sending: it fills *message and returns empty
 * only when every check passes, otherwise it returns the reason and leaves *message untouched.
 * recipient and producersWithEntries clear their outputs first, so a failure leaves an empty
 * result.
 */
#include "commissions/core/statementmail.h"

#include <QSqlQuery>

#include "data/audit.h"
#include "data/connection.h"

namespace StatementMail {

namespace {
const QString kDay = QStringLiteral("dd/MM/yyyy");
}

bool recipient(QSqlDatabase db, int producer, Recipient *r, QString *error) {
  *r = {};
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select apelido, email from fornecedores where codigo = ?"), {producer}, error))
    return false;
  if (!q.next()) {
    if (error) *error = QStringLiteral("Vendedor(a) não Localizado(a)");
    return false;
  }
  *r = {producer, q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
  return true;
}

QString body(const QString &producer, const QDate &start, const QDate &end, const QString &finance) {
  // A line of 96 "=" characters, written before and after the period line.
  const QString rule(96, u'=');
  return QStringList{QStringLiteral("Olá ") + producer + QStringLiteral("!"),
                     QString(),
                     rule,
                     QStringLiteral("Segue em anexo o relatório do pagamento das comissões, no período de ") +
                         start.toString(kDay) + QStringLiteral(" à ") + end.toString(kDay),
                     rule,
                     QStringLiteral("OBS: E-mail disparado automaticamente pelo sistema, favor não responder o mesmo, "
                                    "caso necessite"),
                     QStringLiteral("entrar em contato, envie o e-mail para: ") + finance}
             .join(u'\n') +
         u'\n';
}

QString attachmentName(const QString &producer, const QDate &start, const QDate &end) {
  // Blanks in the nickname become underscores, so "LOJA CENTRO" gives
  // "Extrato_LOJA_CENTRO_<ddMMyyyy>_<ddMMyyyy>.pdf".
  return QStringLiteral("Extrato_%1_%2_%3.pdf")
      .arg(QString(producer).replace(u' ', u'_'), start.toString(QStringLiteral("ddMMyyyy")),
           end.toString(QStringLiteral("ddMMyyyy")));
}

QString compose(const Mail::Settings &settings, const Recipient &r, const QDate &start, const QDate &end,
                const QByteArray &pdf, Mail::Message *message) {
  // The checks run in this order and the first failure is returned: no address, then an invalid
  // address, then an empty PDF.
  if (r.email.isEmpty()) return kNoEmail;
  if (!Mail::isAddress(r.email)) return QStringLiteral("Endereço de e-mail inválido: ") + r.email.simplified();
  if (pdf.isEmpty()) return kAttachmentFailure + QStringLiteral("o extrato não foi gerado.");
  QStringList to{r.email};
  // The comparison ignores case, so a producer whose address is the finance mailbox gets one copy.
  if (settings.finance.compare(r.email, Qt::CaseInsensitive) != 0) to << settings.finance;
  *message = {.from = settings.sender,
              .to = to,
              .subject = kSubject,
              .body = body(r.apelido, start, end, settings.finance),
              .attachments = {{attachmentName(r.apelido, start, end), pdf}}};
  return {};
}

bool recordSent(QSqlDatabase db, const Recipient &r, const QStringList &addresses, const QDate &start, const QDate &end,
                QString *error) {
  return Audit::write(
      {.operacao = u'I',
       .rotina = kRoutine,
       .historico = QStringLiteral("Extrato de %1 à %2 - %3").arg(start.toString(kDay), end.toString(kDay), r.apelido),
       .favorecido = r.producer,
       .obs = addresses.join(QStringLiteral(", "))},
      error, db);
}

bool producersWithEntries(QSqlDatabase db, const QDate &start, const QDate &end, QList<int> *producers,
                          QString *error) {
  producers->clear();
  QSqlQuery q(db);
  // A producer is listed when at least one conta_produtor row has repasse equal to its code and a
  // date within the period, both ends included. Ordering by code after the nickname keeps equal
  // nicknames in a fixed order.
  if (!execBound(q,
                 QStringLiteral("select F.codigo from fornecedores F where exists (select 1 from conta_produtor C "
                                "where C.repasse = F.codigo and C.data between ? and ?) order by F.apelido, F.codigo"),
                 {start, end}, error))
    return false;
  while (q.next()) *producers << q.value(0).toInt();
  return true;
}

}  // namespace StatementMail
