#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "common/mail/mail.h"

// The producer's statement of account by e-mail: who receives it, the message's text around the PDF, and
// the audit row of each message the server accepted. Sending itself is common/mail's.
namespace StatementMail {

inline const QString kSubject = QStringLiteral("Extrato de Comissão");
inline const QString kSent = QStringLiteral("E-mail enviado com Sucesso!");
inline const QString kFailure = QStringLiteral("Falha ao enviar o E-mail. Erros: ");
inline const QString kAttachmentFailure = QStringLiteral("Failed to add attachment with error: ");
inline const QString kNoPeriod = QStringLiteral("Filtre um Período e um Repasse!!!");
inline const QString kNoProducer = QStringLiteral("Filtre um Repasse!!!");
inline const QString kNoEmail = QStringLiteral("Repasse sem E-mail!!!");
inline const QString kRoutine = QStringLiteral("EMAIL EXTRATO");

struct Recipient {
  int producer = 0;
  QString apelido = {};
  QString email = {};  // the producer's own address, trimmed; empty when it has none
};

// The producer's nickname and address. False with the server's text, or "Vendedor(a) não Localizado(a)".
bool recipient(QSqlDatabase db, int producer, Recipient *recipient, QString *error);

// The message's text: "Olá <producer>!", the period between two rules of "=", and where to write instead of
// answering (the finance mailbox). Lines end with "\n".
QString body(const QString &producer, const QDate &start, const QDate &end, const QString &finance);
// The attachment's name: "Extrato_<producer>_<start>_<end>.pdf" with the dates as ddMMyyyy.
QString attachmentName(const QString &producer, const QDate &start, const QDate &end);

// The message to the producer and the finance mailbox (once when they are the same) with the PDF. An
// empty text when it can go, else why not: the producer without an address (kNoEmail), an address that is
// not one address, no PDF (kAttachmentFailure + the reason).
QString compose(const Mail::Settings &settings, const Recipient &recipient, const QDate &start, const QDate &end,
                const QByteArray &pdf, Mail::Message *message);

// The audit row of a message the server accepted: the producer, the addresses and the period. The
// password is no part of it.
bool recordSent(QSqlDatabase db, const Recipient &recipient, const QStringList &addresses, const QDate &start,
                const QDate &end, QString *error);

// The producers (`repasse`) with entries dated in the period, by nickname.
bool producersWithEntries(QSqlDatabase db, const QDate &start, const QDate &end, QList<int> *producers, QString *error);

}  // namespace StatementMail
