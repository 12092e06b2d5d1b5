#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <optional>

#include "common/money.h"
#include "finance/core/bookkeeping.h"

// The bills to pay (docpagar): typing and changing one, deleting it, authorising it for payment, paying it
// in full or in part from an account, cancelling a payment, and the consultation with its totals. Every
// command that writes runs in one transaction with its audit row and its cash-flow entry, with the bill
// locked first, so that two workstations paying or cancelling the same bill book its money once.
namespace Payables {

inline const QString kRoutine = QStringLiteral("DOC. PAGAR");
// The finance level that may authorise a bill for payment.
inline const QString kAuthoriseLevel = QStringLiteral("5");

// Messages of the commands, as the user reads them.
inline const QString kNotFound = QStringLiteral("Documento não Localizado");
inline const QString kRequired = QStringLiteral("É obrigatório preencher: FORNECEDOR, EMISSÃO, VENCIMENTO E VALOR");
inline const QString kRequiredTypeDoc = QStringLiteral("É obrigatório preencher: TIPO DOCUMENTO E DOCUMENTO");
inline const QString kLateDue = QStringLiteral("Data de Vencimento inferior à Data de Emissão!!");
inline const QString kDuplicate = QStringLiteral("Documento já Lançado");
inline const QString kSupplierMissing = QStringLiteral("Fornecedor não Localizado");
inline const QString kNoRight = QStringLiteral("Contate o Administrador");
inline const QString kNoRightTitle = QStringLiteral("Operação não Autorizada");
inline const QString kIncomplete = QStringLiteral("Preencha: Conta Corrente, Plano Contas, Data Pgto e Vlr Pgto R$");
inline const QString kAlreadyPaid = QStringLiteral("Documento já baixado por outro usuário. Consulte novamente.");
inline const QString kAlreadyOpen = QStringLiteral("Baixa já cancelada por outro usuário. Consulte novamente.");
inline const QString kPaidTitle = QStringLiteral("Título Já Baixado");
// The number of the remainder does not fit the column: the payment is refused whole.
QString remainderTooLong(const QString &number);

// The fields of a bill as typed. Empty amounts and dates are nullopt and invalid dates.
struct BillFields {
  int fornecedor = 0;
  bool fixa = false;
  QString tipo = {};  // formapagto code (two characters)
  QString doc = {};
  QDate emissao = {}, vencto = {};
  std::optional<Money> valor = {};
  QString localcob = {};
  std::optional<Money> vlrjuros = {};
  QVariant percjuros = {}, multa = {};  // percentages, null when empty
  std::optional<Money> descontopgto = {};
  QDate pgtoI = {};
  QString obs = {};
  QVariant banco = {};
  QString ag = {}, contacorrente = {};
  QVariant cheque = {};
  bool vale = false;
};

// Empty when the fields may be saved; otherwise the message that says why not.
QString check(const BillFields &fields);

// One bill as the screen shows it.
struct Bill {
  int cod = 0;
  BillFields fields;
  QString fornecedorNome = {};
  QString conta = {}, contaDescricao = {}, planoconta = {};
  QDate pgto = {};
  std::optional<Money> valorpago = {}, juros = {}, desconto = {};
  QString docorigem = {}, pagtoem = {};
  QString autorizado = {};
  // Paid is a payment date: an amount paid without one is an unfinished payment, still open.
  bool isPaid() const { return pgto.isValid(); }
};
bool load(QSqlDatabase db, int cod, Bill *bill, QString *error);

// Whether the supplier already has a bill with this number.
bool exists(QSqlDatabase db, int fornecedor, const QString &doc, bool *found, QString *error);

// "Gravar" of a new bill: the row and its audit row together; *cod gets the new key.
bool insert(QSqlDatabase db, const BillFields &fields, int *cod, QString *error);
// "Gravar" of a change: the audit row and the update together. A bill that is gone is an error.
bool update(QSqlDatabase db, int cod, const BillFields &fields, QString *error);
// "Excluir Doc.": the audit row with the reason and the deletion together.
bool remove(QSqlDatabase db, int cod, const QString &reason, QString *error);

// F5: the bill's authorisation toggled ("S" ↔ "N") with the date and the user; *autorizado gets the new
// state. Below kAuthoriseLevel gives kNoRight and changes nothing.
bool toggleAuthorisation(QSqlDatabase db, int cod, const QString &level, QString *autorizado, QString *error,
                         const QDate &today = QDate::currentDate());

// "Confirmar" of a payment.
struct Payment {
  int cod = 0;
  QString conta = {};       // contascorrente.conta
  QString planoconta = {};  // planocontas.codigo
  QDate pgto = {};
  Money juros = {}, desconto = {};
  Money valorpago = {};  // as typed: the amount with the interest added and the discount taken off
  QString docorigem = {};
  QString pagtoem = {};  // the first character of "Pagto em"
  QString obs = {};      // the bill's remark
  // When less than the amount is paid: true books the rest as a new open bill.
  bool remainder = false;
  QDate today = QDate::currentDate();
  QTime now = QTime::currentTime();
};
struct Paid {
  QString history = {};  // the cash-flow entry's text
  Money debit = {};      // what the account was debited
  int remainderCod = 0;  // 0 when no remainder was made
  QString remainderDoc = {};
  Money remainderValue = {};
};
// What the account is debited for a payment: the interest is not taken from the account.
Money debitOf(Money valorpago, Money juros);
// The amount left open after paying `paid` of the bill's `valor`; zero or less means nothing is left.
using Bookkeeping::remainderOf;
// The bill paid, its audit row, the debit in the cash-flow ledger and the remainder, all or nothing. The
// bill is locked and must still be open: paid meanwhile elsewhere gives kAlreadyPaid and changes nothing.
bool pay(QSqlDatabase db, const Payment &payment, Paid *result, QString *error);

// Cancelling a payment: the audit row with the reason, the credit that returns exactly what the payment
// debited (on the cancelled payment date) and the bill open again, together. A bill without a payment
// date gives kAlreadyOpen and changes nothing.
bool cancel(QSqlDatabase db, int cod, const QString &reason, QString *error);

// ---- cost centres: the shares of a paid bill (centrocusto, tipo "P") ----

inline const QString kCostCentreRoutine = QStringLiteral("CENTRO CUSTO");
inline const QString kShareIncomplete = QStringLiteral("Preencha: Transportadora e Valor R$");
inline const QString kNotPaid = QStringLiteral("Documento não baixado: efetue a baixa antes do centro de custo.");

struct Share {
  int codigo = 0;
  QString sigla = {};
  QDate data = {};
  QString historico = {};
  Money entrada = {}, saida = {};
};
// The shares of the bill, in the order they were typed.
bool shares(QSqlDatabase db, int fornecedor, const QString &doc, QList<Share> *list, QString *error);
// "Inserir": a share of `valor` for the two-letter cost centre, dated the payment, with its audit row; the
// bill locked and paid. No rule compares the shares with the amount paid.
bool addShare(QSqlDatabase db, int cod, const QString &sigla, Money valor, QString *error);
// A share deleted with its audit row and the reason.
bool removeShare(QSqlDatabase db, int codigo, const QString &reason, QString *error);

// A fixed expense, once paid, is typed again for the next month: its due date 30 days later.
QDate nextFixedDue(const QDate &vencto);

// ---- the consultation ----

using Mode = Bookkeeping::Mode;

struct Filter {
  Mode mode = Mode::General;
  QVariant fornecedor = {};  // fornecedores.codigo
  QDate emissaoStart = {}, emissaoEnd = {};
  QDate venctoStart = {}, venctoEnd = {};
  QDate pgtoStart = {}, pgtoEnd = {};  // only in mode General
  QString tipo = {};                   // formapagto code, empty for all
  QString doc = {};                    // prefix
  QString contaGerencial = {};         // its first two characters are the prefix of plconta
  QDate today = QDate::currentDate();
};

using Statement = Bookkeeping::Statement;
// The rows listed, by due date and supplier's name.
Statement listing(const Filter &filter);
// The sum of `valor` of the same bills, in centavos (column "centavos"; NULL when none).
Statement total(const Filter &filter);
bool totalOf(QSqlDatabase db, const Filter &filter, Money *sum, QString *error);
// How a total shows: "#,##0.00", empty when the sum is not above zero.
using Bookkeeping::totalText;
// The caption of the total's label in each mode.
using Bookkeeping::totalCaption;

// The titles of the two printed listings: the open bills by mode, and the bills paid in the period; with a
// management account, its description is added.
QString openListingTitle(Mode mode, const QString &accountDescription);
QString paidListingTitle(const QDate &start, const QDate &end, const QString &accountDescription);
// The description of a management account (planocontas), empty when it is missing.
bool accountDescription(QSqlDatabase db, const QString &code, QString *description, QString *error);

// How a listed row is painted.
enum class RowState { Overdue, Upcoming, Paid };
RowState rowState(const QVariant &pgto, const QVariant &vencto, const QDate &today = QDate::currentDate());

}  // namespace Payables
