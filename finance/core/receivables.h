#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "common/money.h"
#include "finance/core/bookkeeping.h"

// The documents to receive (docreceber): showing one, typing and changing it, deleting it, settling it in
// full or in part into an account, cancelling a settlement, and the consultation with its totals. Every
// command that writes runs in one transaction with its audit row and its cash-flow entry, and locks the
// document first, so that two workstations settling or cancelling the same document book its money once.
namespace Receivables {

inline const QString kRoutine = QStringLiteral("DOC. RECEBER");
// The finance level that may settle on another day and cancel a settlement.
inline const QString kFullAccess = QStringLiteral("5");

// Messages of the commands, as the user reads them.
inline const QString kNotFound = QStringLiteral("Documento não Localizado");
inline const QString kAlreadySettled = QStringLiteral("Documento já baixado por outro usuário. Consulte novamente.");
inline const QString kAlreadyOpen = QStringLiteral("Baixa já cancelada por outro usuário. Consulte novamente.");
inline const QString kIncomplete = QStringLiteral("Preencha: Conta Corrente, Pl. Contas, Data Pgto e Valor Pago");
inline const QString kOtherDate = QStringLiteral("Data de Pagamento Inferior a Data Atual!");
inline const QString kNoCancelRight = QStringLiteral("Contate o Atenção para cancelar baixa");
inline const QString kSettledTitle = QStringLiteral("Título Já Baixado");

// One document as the screen shows it. Null amounts and dates stay null (an invalid date, hasX false).
struct Document {
  int cod = 0;
  int cliente = 0;
  QString clienteNome = {};  // clientes.nome, empty when the debtor is missing
  QString doc = {}, nf = {};
  QDate emissao = {}, vencto = {};
  QVariant valor = {}, liquido = {};  // stored amounts, null when empty
  QVariant parc = {};
  QString conta = {}, contaDescricao = {}, planoconta = {};
  QDate pgto = {};
  QVariant valorpago = {};
  QString docorigem = {};
  QVariant producao = {};
  bool isSettled() const { return pgto.isValid(); }
};
bool load(QSqlDatabase db, int cod, Document *document, QString *error);

// What the document's sale shows beside it; each name empty when its row is missing.
struct SaleInfo {
  QString segurado = {}, vendedor = {}, repasse = {}, adm = {};
};
bool saleInfo(QSqlDatabase db, const QVariant &producao, SaleInfo *info, QString *error);

// The screen's opening: documents left without a debtor (0) by unfinished entries are deleted.
bool openingCleanUp(QSqlDatabase db, QString *error);

// Whether the debtor already has a document with this number.
bool exists(QSqlDatabase db, int cliente, const QString &doc, bool *found, QString *error);

// The fields typed on the "Lançamento" tab. Empty dates and amounts are invalid dates and null variants.
struct DocumentFields {
  int cliente = 0;
  QString doc = {}, nf = {};
  QDate emissao = {}, vencto = {};
  std::optional<Money> valor = {}, liquido = {};
  QVariant parc = {};  // the installment number, null when none was given
};
// "Gravar" of a new document: the row and its audit row together; *cod gets the new key.
bool insert(QSqlDatabase db, const DocumentFields &fields, int *cod, QString *error);
// "Gravar" of a change: the audit row and the update together. A document that is gone is an error.
bool update(QSqlDatabase db, int cod, const DocumentFields &fields, QString *error);
// "Excluir Doc.": the audit row with the reason, then the deletion.
bool remove(QSqlDatabase db, int cod, const QString &reason, QString *error);

// "Confirmar" of a settlement.
struct Settlement {
  int cod = 0;
  QString conta = {};       // contascorrente.conta
  QString planoconta = {};  // planocontas.codigo
  QDate pgto = {};
  Money valorpago = {};
  QString docorigem = {};
  // When less than the net amount is paid: true books the rest as a new open document.
  bool remainder = false;
  QString level = {};  // the user's finance level
  QDate today = QDate::currentDate();
  QTime now = QTime::currentTime();
};
struct Settled {
  QString history = {};       // the cash-flow entry's text
  int remainderCod = 0;       // 0 when no remainder was made
  QString remainderDoc = {};  // its number
  Money remainderValue = {};
};
// The document settled, its audit row, the credit in the cash-flow ledger and the remainder, all or
// nothing. The document is locked and must still be open: settled meanwhile elsewhere gives
// kAlreadySettled and changes nothing. Below the full level only today is accepted.
bool settle(QSqlDatabase db, const Settlement &settlement, Settled *result, QString *error);
// The net amount left open after paying `paid` of `net`; zero or less means nothing is left.
using Bookkeeping::remainderOf;

// Cancelling a settlement: the audit row with the reason, the reversing debit on the cancelled payment
// date and the document open again, together. Only the full level; a document already open gives
// kAlreadyOpen and changes nothing.
bool cancel(QSqlDatabase db, int cod, const QString &reason, const QString &level, QString *error);

// ---- the consultation ----

using Mode = Bookkeeping::Mode;

struct Filter {
  Mode mode = Mode::General;
  QString tipo = {};  // two-letter document type, empty for all
  QDate emissaoStart = {}, emissaoEnd = {};
  QDate venctoStart = {}, venctoEnd = {};
  QDate pgtoStart = {}, pgtoEnd = {};  // the settlement period: open documents have no payment
  QVariant cliente = {};               // clientes.codigo
  QVariant adma = {};                  // adma.codigo
  QString docorigem = {};              // exact
  QString doc = {};                    // prefix
  QString nf = {};                     // prefix
  bool byInsurer = false;              // order by the insurer's name first
  QDate today = QDate::currentDate();
};

using Statement = Bookkeeping::Statement;
// The rows' statement without its order: ends in its where conditions, for a list read a page at a time
// in the order of listingKeys().
Statement listing(const Filter &filter);
// The order of the listing: the expressions and the columns that carry them.
QStringList listingKeys(const Filter &filter);
QStringList listingKeyColumns(const Filter &filter);
// Ordered by insurer, the listing is read one insurer's name at a time (Dataset::setPageGroups): a row per
// debtor with documents among the listing's, the ordinal of its name first (debtors of one name share it,
// so their documents stay merged in due-date order) and its code second, matched against kGroupMember.
Statement insurerGroups(const Filter &filter);
inline const QString kGroupMember = QStringLiteral("D.cliente");
// The sum of `liquido` of the same documents the listing shows, in centavos (column "centavos"; NULL when
// none).
Statement total(const Filter &filter);
bool totalOf(QSqlDatabase db, const Filter &filter, Money *sum, QString *error);
// How a total shows: "#,##0.00", empty when the sum is not above zero.
using Bookkeeping::totalText;
// The distinct origin documents of the documents settled in the period, for the debtor and
// administrator when given.
Statement originDocuments(const QDate &start, const QDate &end, const QVariant &cliente, const QVariant &adma);

// How a listed row is coloured.
enum class RowState { Overdue, Upcoming, Settled };
RowState rowState(const QVariant &pgto, const QVariant &vencto, const QDate &today = QDate::currentDate());

// What the receipt screen is opened with for a document.
struct ReceiptPrefill {
  Money valor = {};        // the document's net amount
  QString sacado = {};     // the debtor's name
  QString referente = {};  // "Quitação do documento " + the document number
  QVariantMap toMap() const;
  static ReceiptPrefill fromMap(const QVariantMap &map);
};
ReceiptPrefill receiptFor(const Document &document);

}  // namespace Receivables
