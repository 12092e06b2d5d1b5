#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "commissions/core/receipts.h"
#include "common/money.h"

// The producer ledger (conta_produtor): the account of each pass-through producer, its listing and
// running balance, hand-typed entries with their payment side effects, deletions and receipts. Every
// command that writes runs in one transaction and binds every value.
namespace Ledger {

inline const QString kRoutine = QStringLiteral("CONTA_PRODUTOR");
inline const QString kReceiptRoutine = QStringLiteral("RECIBO");

// A statement with its values bound in order.
struct Statement {
  QString sql = {};
  QVariantList values;
};

// What the user filters the entries by; each condition applies only when given.
struct Filter {
  QDate start = {};  // the period, used only when both dates are valid (bounds included)
  QDate end = {};
  QVariant producer = {};  // `repasse`: fornecedores.codigo, null for every producer
  QString insured = {};    // beginning of the insured's name
  QVariant insurer = {};   // `seguradora`: clientes.codigo
  QString history = {};    // text anywhere in the description
  QString proposal = {};   // exact proposal number
  QString policy = {};     // exact contract or policy number
};

// The listing: the entries the filter picks with their insurer's `fantasia` and insured's `nome`,
// ordered by date and code.
Statement listing(const Filter &filter);
// The listing's tables (C the entries, S their insurers, P their insured) with `joins` after them, and the
// filter's conditions: "from … where 1=1 and …", for the commands over the listed entries.
Statement listedFrom(const Filter &filter, const QString &joins = {});
// The entries of one sale, whatever the period and producer, by date and code: "Localizar Produção".
Statement ofSale(int sale);
// The payment report's rows: the debits of the period whose `vendedor` is the producer, by code.
Statement payments(const QDate &start, const QDate &end, int producer);

// The screen's opening: the insured row 0 named "N/I" again, and the month's generated entries that were
// left empty (credits "Pgto Com" of 0, debits "Encargos de produção" of 0) deleted, all at once.
bool openingCleanUp(QSqlDatabase db, const QDate &today, QString *error);

// The balance of `producer` before `start`: its credits less its debits dated earlier (a side whose
// sum is not above 0 counts 0). An invalid start has nothing before it.
bool openingBalance(QSqlDatabase db, int producer, const QDate &start, Money *opening, QString *error);

// The balance routine: stores in `saldo` of every entry the filter lists (the filter names a producer)
// the opening balance plus the running credits less debits of the listed entries, in the listing's
// order. One statement: the stored result is the walk's, whatever the number of entries.
bool computeBalance(QSqlDatabase db, const Filter &filter, Money *opening, QString *error);

// The payment forms, as the screen names them, and their stored letter.
enum class Payment { None, Cash, Transfer, Cheque };
Payment paymentOf(const QString &letterOrName);
QString paymentLetter(Payment payment);

// A hand-typed entry. Null variants are fields left empty.
struct Entry {
  QDate date = {};
  int insured = 0;        // seguros_clientes.codigo, 0 for none
  QVariant insurer = {};  // clientes.codigo
  QString proposal = {};  // with the insurer, names the sale the entry comes from
  int producer = 0;       // the producer: both `vendedor` and `repasse`
  QVariant commission = {}, discount = {}, fee = {}, premium = {}, installments = {};
  QString policy = {}, description = {};
  QVariant brokerage = {};  // empresas.codigo
  bool credit = false;      // the value is a credit, else a debit
  Money value = {};
  Payment payment = Payment::None;
  QVariant cheque = {};  // the cheque's number
  QString account = {};  // contascorrente.conta of the payment
};

// "Gravar": the entry, its audit row, and its payment: a cheque becomes a payable "CH" to the producer,
// cash or a transfer a debit in the cash-flow ledger. All of it or nothing. *codigo gets the new key.
bool save(QSqlDatabase db, const Entry &entry, int *codigo, QString *error);

// "Excluir": the audit row and the entry's deletion, together. The payable or cash-flow row its save
// wrote stays. A code that is no entry is an error.
bool remove(QSqlDatabase db, int codigo, QString *error);

// A receipt for a payment to the producer.
struct ReceiptRequest {
  int producer = 0;
  Money value = {};
  Payment payment = Payment::None;
  QString cheque = {};  // the cheque's number as shown
  QString description = {};
  QDate today = QDate::currentDate();
};
// The producer signs; `cpf` holds the producer's CPF digits as stored (the page masks them).
struct Receipt : Receipts::Printed {
  QString cpf = {};
};
// "Recibo": takes the next receipt number, writes the audit row and composes the receipt; the number is
// taken only together with its audit row. A payment form is required and the value must be writable in
// words (0,01 up).
bool issueReceipt(QSqlDatabase db, const ReceiptRequest &request, Receipt *receipt, QString *error);

// The producer's bank details for the report headers (fornecedores).
struct ProducerDetails {
  QString nome = {}, apelido = {}, banco = {}, agencia = {}, cc = {}, tipocc = {};
};
bool producerDetails(QSqlDatabase db, int producer, ProducerDetails *details, QString *error);

}  // namespace Ledger
