#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "commissions/core/statementmail.h"
#include "common/mail/mail.h"
#include "common/report/registry.h"

// "E-mail" of "Conta do Vendedor" and `velmora --enviar-extratos`: the producer's statement of account of
// a period printed to PDF as "Extrato de Conta" prints it, sent to the producer and the finance mailbox,
// and audited once the server accepted it.
namespace StatementMailer {

// A period without entries of the producer: nothing to send.
inline const QString kNoEntries = QStringLiteral("Registros Inexistentes");

// The statement of the ledger filter `values` (de, ate, repasse and the other filters of the ledger
// reports) as PDF bytes. False with the reason.
bool statementPdf(QSqlDatabase db, const Report::Values &values, QByteArray *pdf, QString *error);

struct Prepared {
  StatementMail::Recipient recipient;
  QDate start, end;
  Mail::Message message;
};

// What is needed before anything goes: the settings, the producer's address, the PDF, the message. An
// empty text when it may be sent, else the message to show (nothing was sent).
QString prepare(QSqlDatabase db, const Mail::Settings &settings, const Report::Values &values, Prepared *prepared);

// Sends on a thread of its own and calls `waiting` (at least every 100 ms) until the server has answered or
// the time limit passed, so a window stays alive meanwhile. Then, when accepted, the audit row.
// Returns an empty text when sent, else kFailure + the reason (or the audit's failure).
QString send(QSqlDatabase db, const Mail::Settings &settings, const Prepared &prepared,
             const std::function<void()> &waiting = {});

}  // namespace StatementMailer
