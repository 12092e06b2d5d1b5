/*
 * Emails a producer's commission statement. `prepare` checks the period, the producer, the
 * recipient's address and the mail settings, renders the statement report to PDF with
 * `statementPdf`, and composes the message into `Prepared`. `send` then delivers that message on a
 * worker thread, calling `waiting` while it runs, and records the sending for the audit. Both
 * return a message string; `send` returns an empty one on success.
 */
#include "commissions/statementmailer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "commissions/ledgerreports.h"
#include "common/report/pdf.h"

namespace StatementMailer {

// Renders the statement report to PDF bytes. An empty report returns `kNoEntries`, so callers can
// tell "nothing to send" apart from a failure.
bool statementPdf(QSqlDatabase db, const Report::Values &values, QByteArray *pdf, QString *error) {
  pdf->clear();
  Report::Definition definition;
  Report::MapSource rows;
  if (!Report::prepare(LedgerReports::statementReport(), db, values, &definition, &rows, error)) return false;
  if (rows.rowCount() == 0) {
    if (error) *error = kNoEntries;
    return false;
  }
  // The PDF is written into a temporary folder that is removed when `folder` goes out of scope, so
  // the bytes are read before returning.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("extrato.pdf"));
  if (!folder.isValid() || !Report::writePdf(definition.layout(rows), path, error)) {
    // The generic message is used only when neither the folder nor `writePdf` left a message of
    // its own.
    if (error && error->isEmpty()) *error = QStringLiteral("Não foi possível gravar o PDF.");
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  *pdf = file.readAll();
  // An empty file also counts as failure.
  return !pdf->isEmpty();
}

QString prepare(QSqlDatabase db, const Mail::Settings &settings, const Report::Values &values, Prepared *p) {
  *p = {};
  p->start = values.date(QStringLiteral("de"));
  p->end = values.date(QStringLiteral("ate"));
  if (!p->start.isValid() || !p->end.isValid()) return StatementMail::kNoPeriod;
  const int producer = int(values.integer(QStringLiteral("repasse")));
  if (producer <= 0) return StatementMail::kNoProducer;
  QString error;
  if (!StatementMail::recipient(db, producer, &p->recipient, &error)) return error;
  if (p->recipient.email.isEmpty()) return StatementMail::kNoEmail;
  // `check()` returns a non-empty message when the mail settings are incomplete or wrong.
  if (const QString wrong = settings.check(); !wrong.isEmpty()) return wrong;
  QByteArray pdf;
  // No PDF, no message: what the producer would get is the statement itself.
  if (!statementPdf(db, values, &pdf, &error))
    return error == kNoEntries ? error : StatementMail::kAttachmentFailure + error;
  return StatementMail::compose(settings, p->recipient, p->start, p->end, pdf, &p->message);
}

QString send(QSqlDatabase db, const Mail::Settings &settings, const Prepared &p, const std::function<void()> &waiting) {
  QString error;
  bool sent = false;
  // The thread captures `sent` and `error` by reference. The loop below waits for it to finish
  // before they are read or go out of scope.
  QThread *sender = QThread::create([&] { sent = Mail::send(settings, p.message, &error); });
  sender->start();
  // Waits 100 ms at a time, calling `waiting` (when set) between waits until the send finishes.
  while (!sender->wait(100))
    if (waiting) waiting();
  delete sender;
  if (!sent) return StatementMail::kFailure + error;
  // The audit row is written only after a successful send. Its failure is reported separately,
  // because the e-mail has already gone out.
  if (!StatementMail::recordSent(db, p.recipient, p.message.to, p.start, p.end, &error))
    return QStringLiteral("E-mail enviado, mas o registro da auditoria falhou: ") + error;
  return {};
}

}  // namespace StatementMailer
