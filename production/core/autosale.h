#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

#include "common/money.h"
#include "data/connection.h"

// The Auto, RE, Consórcio and Vidas sales: saving them (with the refund debit and the 24 receivable
// installments of a sale with a policy number), deleting them, their claims and the seller's commission
// advance. Each command runs in one transaction with its audit rows, so it is written whole or not at
// all; *error then holds the server's text or the command's own message.
//
// The policy number: the change procedure stores it in `apolice` and in `contrato` alike, and both lists
// read it as `apolice` (the stored `apolice`, else `contrato` for rows that only have that one), so the
// number typed, the number listed and the number the installments carry in `nf` are one.
namespace AutoSale {

// The line of business of a "Ramo": "AUTO" "03", "CONSORCIO" "06", "VIDA INDIVIDUAL" and "VIDA COLETIVO"
// "07", any other text (also "RE" and "EMPRESARIAL") "04".
QString lineOf(const QString &ramo);
inline const QString kAutoLine = QStringLiteral("03");

// "Vlr Parcelas" proposed for a premium and a number of installments (the premium's exact share,
// rounded to the centavo); empty when the number is not above 0.
std::optional<Money> installmentAmount(Money premium, int installments);

// The sale as typed, its names already turned into codes.
struct Sale {
  int codigo = 0;  // the sale being changed; 0 for a new one
  QString tipo;    // line of business
  int produto = 0;
  QString produtoNome;
  int seguradora = 0;
  QString seguradoraNome;
  int vendedor = 0;
  QString vendedorNome;  // the seller's `apelido`
  int statusProp = 0;
  QString statusNome;
  int segurado = 0;
  QString seguradoNome;
  QString veiculo;
  double comissao = 0;  // percent
  double desconto = 0;  // percent
  int parcelas = 0;     // 0 when not typed
  Money premio;         // net premium, `vlrcomissionado`
  QString formapgto;    // its code
  QString proposta;
  QDate producao;
  Money vlrparcelas;
  QDate vencto1a;
  QDate efetivacao;  // "Vigência"
  QString apolice;
  QDate pgto1a;
  QString endosso;
  QDate dtcancel;
  Money vlrestorno;
  int canalV = 0;
  int origemV = 0;
  bool seguroNovo = true;
  bool renovacao = false;
  bool endossoFlag = false;
  bool reabilitacao = false;
  bool rede = false;
  bool mercado = true;
};

// What a save did.
struct Saved {
  int codigo = 0;
  bool refundPosted = false;  // the refund debit was posted to the seller's account
  int installmentsAdded = 0;  // receivable installments generated (0 or 24)
};

// A new sale through its insert procedure. The policy number, the first payment and the cancellation
// with its refund, which the procedure does not take, are kept as typed; installments and the refund
// debit come with the first change-save.
bool saveNew(const Sale &sale, Saved *saved, QString *error, QSqlDatabase db = programDatabase());

// A change of sale `sale.codigo` through its change procedure; then, once, the refund debit of a
// cancelled sale; and with a policy number, the policy of the sale's ledger entries and, when the
// brokerage has a commission row for the operator, branch and line and the sale has no installments yet,
// its 24 receivable installments. The sale's row is locked first, so two workstations saving it at once
// cannot both post the refund or the installments.
bool saveChange(const Sale &sale, Saved *saved, QString *error, QSqlDatabase db = programDatabase());

// Deletes the sale, its audit row written first. Its claims, notes, installments and ledger entries stay.
bool remove(const Sale &sale, QString *error, QSqlDatabase db = programDatabase());

// ---- claims ----

struct Claim {
  QDate data;
  QDate datapgto;     // invalid when not typed
  Money valorpago;    // with `paid`
  bool paid = false;  // "Valor Pago" typed
  QString tipo;       // "PARCIAL", "TOTAL" or empty
  QString status;     // "NEGADO", "PAGO" or empty
  QString utilizado;  // "AMBOS", "PRINCIPAL", "TERCEIRO" or empty
};

// A claim may be entered only while the sale's status is exactly "SINISTRO".
bool acceptsClaims(const QString &statusName);
// Inserts the claim of sale `sale`, the choices stored by their first letters. False with a message when
// the status refuses it (acceptsClaims) or the claim has no date.
bool addClaim(int sale, const QString &statusName, const Claim &claim, QString *error,
              QSqlDatabase db = programDatabase());
inline const QString kClaimRefused = QStringLiteral("Altere o Status da Apólice para Sinistro!");

// ---- the commission advance ----

// What "Antecipar Comissão" does with the sale on the screen before asking for confirmation.
enum class AdvanceStep {
  Refuse,           // a cancelled or declined status: "Proposta Cancelada ou Declinada"
  MissingOperator,  // no operator or product: "Preencha a Seguradora e o Produto"
  Nothing,          // no proposal number
  Ask,              // "Confirma Liberação?"
};
AdvanceStep advanceStep(const Sale &sale);

// One entry of an advance.
struct AdvanceEntry {
  int numero = 0;  // 1 or 2 of a split advance, 0 for a single entry
  QDate data;
  double comissao = 0;
  Money premio;
  Money credito;
};

// The entries of the advance of `sale` on `today`: the brokerage's net commission B = premium × (commission
// − discount) / 100; the seller's share 30 % of B with "Rede", else 70 % with "Mercado", else `com1` % of B
// (all of B for the product "CONSORCIO"), `com1` being the seller's percentage of the commission table.
// Outside "CONSORCIO", with no installments typed or more than 6, the share is split in two entries, today
// and 30 days later; the centavo an odd share leaves goes to the first.
QList<AdvanceEntry> advanceEntries(const Sale &sale, double com1, const QDate &today);

// Posts the advance of stored sale `sale.codigo` to the seller's account with its audit rows: the
// percentage of the commission table read, the entries of advanceEntries(). A sale is advanced once,
// however often the command runs: when it already has an entry "ANTECIPAÇÃO " + product, single or split,
// nothing is posted (*posted 0). The sale's row is locked while it looks, so two workstations cannot both
// post it.
bool advance(const Sale &sale, int *posted, QString *error, QSqlDatabase db = programDatabase());

// ---- the list ----

struct Filter {
  QString segurado;  // a fragment of the insured's name
  int produto = 0;
  QDate inicio;
  QDate fim;
  int vendedor = 0;
};
struct Statement {
  QString sql;  // ends in its where conditions
  QVariantList values;
};
// The list before any filter: the Auto sales ("03").
Statement initialList();
// The filtered list: the sales of every line but the health plans, narrowed by each filled field.
Statement filteredList(const Filter &filter);
// Their order, for a list read a page at a time.
QStringList orderKeys();
QStringList orderColumns();

// The audit texts of a sale.
QString auditHistory(const Sale &sale);
QString auditRemark(const Sale &sale);

}  // namespace AutoSale
