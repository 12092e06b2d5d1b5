/*
 * Issues a numbered receipt and formats the CPF or CNPJ shown on it. The amount is first written
 * in words. Then one transaction reads the company's name and CNPJ, takes the next receipt number,
 * writes its audit row and, on request, books a cash-account row with a second audit row. The
 * printed text is composed only after that transaction succeeds. The formatting helpers cut the
 * typed document by character positions, and lookUpName picks the supplier or client table by
 * direction.
 */
#include "finance/core/receipt.h"

#include <QSqlQuery>
#include <QTime>

#include "data/audit.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Receipt {

namespace {

// The account every receipt's cash-flow row is booked into.
const QString kCashAccount = QStringLiteral("CX");
// The ledger history text is cut to this many characters before the insert.
constexpr int kCashHistoryWidth = 80;  // financeiro.historico
// The reference is cut to this many characters for the audit row's obs.
constexpr int kAuditObsWidth = 70;

// Characters `from` to `to` (counted from 1) of the text; missing ones are empty.
QString chars(const QString &text, int from, int to) { return text.mid(from - 1, to - from + 1); }

}  // namespace

// Punctuation is always inserted, so "12345678000195" gives "12.345.678/0001-95", while a short
// text such as "123" gives "12.3../-".
QString cnpjText(const QString &c) {
  return chars(c, 1, 2) + u'.' + chars(c, 3, 5) + u'.' + chars(c, 6, 8) + u'/' + chars(c, 9, 12) + u'-' +
         chars(c, 13, 14);
}

// Length alone decides: "12345678909" (11 characters) gives "CPF: 123.456.789-09", and any text of
// 12 or more characters is formatted as a CNPJ.
QString partyDocument(const QString &c) {
  if (c.size() < 12)
    return QStringLiteral("CPF: ") + chars(c, 1, 3) + u'.' + chars(c, 4, 6) + u'.' + chars(c, 7, 9) + u'-' +
           chars(c, 10, 11);
  return QStringLiteral("CNPJ: ") + cnpjText(c);
}

bool lookUpName(QSqlDatabase db, Direction direction, const QString &document, QString *name, QString *error) {
  QString sql;
  // Money paid looks up a supplier, by cpf or cnpj as the length decides. Money received looks up
  // a client by cnpj_cpf whatever the length. Only the first row's name is used, and no row still
  // returns true.
  if (direction == Direction::Out)
    sql = document.size() < 12 ? QStringLiteral("select nome from fornecedores where cpf = ?")
                               : QStringLiteral("select nome from fornecedores where cnpj = ?");
  else
    sql = QStringLiteral("select nome from clientes where cnpj_cpf = ?");
  QSqlQuery q(db);
  if (!execBound(q, sql, {document}, error)) return false;
  if (q.next()) *name = q.value(0).toString();
  return true;
}

bool issue(QSqlDatabase db, const Request &r, Receipts::Printed *receipt, QString *error) {
  QString words;
  // The amount is checked before the transaction, so an amount that cannot be written in words
  // fails without using a receipt number.
  if (!Receipts::amountInWords(r.value, &words, error)) return false;
  const bool in = r.direction == Direction::In;
  const QString audited = (in ? QStringLiteral("Vlr ref rec ") : QStringLiteral("Vlr ref pagto ")) + r.name;
  Receipts::Printed out;
  QString company, companyCnpj;
  // All writes inside commit or roll back together. company and companyCnpj are captured by
  // reference for composing the text after the commit.
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        if (!execBound(q, QStringLiteral("select razaosocial, cnpj from parametros limit 1"), {}, failure))
          return false;
        // Without a parametros row nothing is numbered or booked.
        if (!q.next()) {
          *failure = QStringLiteral("Parâmetros do sistema não cadastrados.");
          return false;
        }
        company = q.value(0).toString();
        companyCnpj = q.value(1).toString();
        int number = 0;
        // The number is taken before the audit row, and the || stops at the first failure, which
        // rolls back the whole transaction.
        if (!Receipts::takeNumber(db, &number, failure) || !Audit::write({.operacao = u'I',
                                                                          .rotina = QStringLiteral("RECIBO"),
                                                                          .historico = audited,
                                                                          .valor = r.value,
                                                                          .obs = r.reference.left(kAuditObsWidth)},
                                                                         failure, db))
          return false;
        out.number = number;
        // Without a cash entry, the transaction ends after the receipt's audit row.
        if (!r.cashEntry) return true;
        const QString history = (in ? QStringLiteral("Vlr. ref rec ") : QStringLiteral("Vlr. ref pagto ")) +
                                r.reference + QStringLiteral(" - ") + r.name;
        // The amount goes on one side only. Money in of 150,00 gives tipo "C", credito 150,00 and
        // debito null, and money out swaps the two columns and uses "D".
        const QVariant value = r.value.toVariant();
        return execBound(db,
                         QStringLiteral("insert into financeiro (conta, doc, data, tipo, historico, credito, debito, "
                                        "operador, data_operacao, hora_operacao) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {kCashAccount, Receipts::numberText(number, r.today), r.today,
                          in ? QStringLiteral("C") : QStringLiteral("D"), history.left(kCashHistoryWidth),
                          in ? value : QVariant(), in ? QVariant() : value, Session::instance().user(), r.today,
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))},
                         failure) &&
               Audit::write(
                   {.operacao = u'I', .rotina = QStringLiteral("FINANCEIRO"), .historico = audited, .valor = r.value},
                   failure, db);
      },
      error);
  // On failure *receipt is left untouched.
  if (!ok) return false;
  const QString value = r.value.toString();
  const QString companyDoc = cnpjText(companyCnpj);
  const QString party = partyDocument(r.document);
  Receipts::stamp(&out, out.number, r.value, r.today);
  // The body names the payer: the typed party for money received, or the company for money paid.
  // The signature and document below belong to the other side, who received the money.
  out.body = QStringLiteral("Recebi do(a) Sr(a). ") + (in ? r.name : company) + QStringLiteral(", ") +
             (in ? party : companyDoc) + QStringLiteral(", a importância de R$ ") + value + QStringLiteral(" (") +
             words + QStringLiteral("), referente ao ") + r.reference;
  out.signature = in ? company : r.name;
  out.document = in ? companyDoc : party;
  // A null receipt pointer still issues, numbers and books the receipt.
  if (receipt) *receipt = out;
  return true;
}

}  // namespace Receipt
