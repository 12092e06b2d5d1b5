#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "commissions/core/ledger.h"
#include "common/money.h"

// Paying the producers ("Repasse") their commission: the entries of a period listed and summed per
// producer, and the payment run, which for every producer whose unpaid balance is positive writes the
// debit in the producer's account, the cash outflow and the audit row, and marks the entries it settles.
// An entry is paid once, whatever the payment date and the filters of a later run; a second run of the
// same payment date replaces that date's payments of the producers it covers. One transaction per run,
// one run at a time among the workstations.
namespace ProducerPayments {

using Ledger::Statement;

inline const QString kPaymentHistory = QStringLiteral("Pagto de Comissão");
inline const QString kCashHistory = QStringLiteral("Vlr ref pagto ");
// The description of a payment typed by hand on the ledger screen, which the bank spreadsheet sums.
inline const QString kHandPaymentHistory = QStringLiteral("Pagamento de comissão.");
inline const QString kRunName = QStringLiteral("pagamento-repasses");

enum class Advances { All, Only, Excluded };

// What the screen filters the entries by; each condition applies only when given. The administrator,
// the origin document and the installment narrow the lists, not the balance paid.
struct Filter {
  QDate start = {}, end = {};  // the period, both required (bounds included)
  QVariant insurer = {};       // clientes.codigo
  QVariant administrator = {};  // adma.codigo of the sale
  QVariant producer = {};       // fornecedores.codigo (`repasse`)
  Advances advances = Advances::All;
  QString document = {};      // conta_produtor.docorigem
  QVariant installment = {};  // conta_produtor.parcelas
};

// The insurer, administrator and producer as the screen's fields and the command's options name them
// (`fantasia`, `adma.nome` of an active one, `apelido`); an empty name is no filter.
struct Names {
  QString insurer = {}, administrator = {}, producer = {};
};
// Fills the filter's codes; false with the message of the first name not registered.
bool resolve(QSqlDatabase db, const Names &names, Filter *filter, QString *error);

// The distinct origin documents of the entries of a period.
Statement documents(const QDate &start, const QDate &end);

// The detailed list: the filtered entries with their insurer's `fantasia`, insured's `nome`, the
// producer's name and bank details, and `recebido` ("N/L" without sale, "SIM" when the sale's receivable
// installment of that number is settled, else "NÃO"), by producer and code. `onlyProducer` narrows it
// to one producer.
Statement detailed(const Filter &filter, const QVariant &onlyProducer = {});

// The producers of the filtered entries (`produtor`, `apelido`, `nome`), by producer code.
Statement producers(const Filter &filter);

// The payment report's rows: per producer and insurer the sums of premium, credits and debits of the
// filtered entries a run of `paymentDate` covers (those unpaid or settled by that date's payments; the
// payment debits themselves are not listed), by producer name and insurer.
Statement perInsurer(const Filter &filter, const QDate &paymentDate);

// The bank payment spreadsheet's rows, one per producer: the sums of the debits typed by hand as
// "Pagamento de comissão." in the period and of the payments of `paymentDate`, with the producer's bank
// details and PIX key (`homepage`).
Statement bankSheet(const Filter &filter, const QDate &paymentDate);

// The sale 0 the lists join payment entries to, made when missing.
bool ensureSaleZero(QSqlDatabase db, QString *error);
// The empty generated entries of a day (credits "Pgto Com" of 0, debits "Encargos de produção" of 0).
bool removeEmptyEntries(QSqlDatabase db, const QDate &day, QString *error);

// One producer's outcome in a run.
struct Outcome {
  int producer = 0;
  QString nome = {};
  Money amount = {};  // the unpaid balance: credits less debits
  bool paid = false;
};

struct Run {
  QDate date = {};
  QList<Outcome> outcomes;  // by producer name
  Money total = {};         // of the amounts paid
  int replaced = 0;         // earlier payments of the same date taken back
  bool simulated = false;
};

// The payment run of `date` over the producers of the filtered entries. With `simulate` it works out
// the same outcome and writes nothing. Waits a few seconds for a run of another workstation to end, then
// refuses. False with the message (server's text) and nothing written.
bool pay(QSqlDatabase db, const Filter &filter, const QDate &date, bool simulate, Run *run, QString *error);

// Per producer "nome: 1.234,56" or why it is not paid, then the total.
QString runText(const Run &run);

}  // namespace ProducerPayments
