#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "common/money.h"
#include "data/connection.h"
#include "production/core/schedules.h"

// A company health-plan sale ("01") as the PME screen saves and deletes it. Each command runs in one
// transaction with its audit row (and, on a change, the installment schedule), so it is written whole
// or not at all; *error then holds the server's text or the command's own message.
namespace PmeSale {

// The contracting company ("Estipulante") as typed; the CNPJ and telephones as digits.
struct Company {
  QString cnpj;
  QString nome;
  QString fantasia;
  QString endereco;
  QString bairro;
  QString cep;
  QString cidade;
  QString estado;
  QString email;
  QString home;
  QString fone1;
  QString fone2;
  QString fone3;
  QString contato;
};

// The proposal as typed, its names already turned into codes (0 where a name was left empty).
// A date not typed is an invalid QDate.
struct Proposal {
  int codigo = 0;  // the sale being changed; 0 for a new one
  int produto = 0;
  QString proposta;
  QString contrato;
  QString contratoii;
  int seguradora = 0;
  QString seguradoraNome;  // the operator's trade name, for the audit row
  int vendedor = 0;
  int produtor = 0;
  int admSuper = 0;
  int statusProp = 0;
  QString statusNome;  // "05-AGUARDANDO IMPLANTAÇÃO"
  QDate producao;
  QDate efetivacao;
  QDate vencto1a;
  QDate pgto1a;
  QString ntitular = QStringLiteral("1");  // "1" one holder, "2" more
  QString tipoSPG = QStringLiteral("1");   // "1" 2 to 29 lives, "2" 30 to 99, "3" 100 to 199
  int v18 = 0;
  int v23 = 0;
  Money vlrcomissionado;
  Money valor1a;
  Money vlrparcelas;
  QString acomodacao;  // "E", "A", "M" or empty
  int reembolso = 0;
  QString tipoAdesao = QStringLiteral("O");  // "O" opcional, "C" compulsório
  int administradora = 0;
  bool pagarvital = false;
};

// What a save did.
struct Saved {
  int codigo = 0;
  // A new proposal refused because the operator already has a sale with that number: that sale.
  int storedSale = 0;
  // The installment schedule ran (a change-save of a sale not cancelled, with proposal and start of cover).
  bool scheduled = false;
  Schedules::Outcome schedule;
};

// The sale of the operator `seguradora` with the proposal number `proposta`, or 0 (also on a failure,
// with *error set).
int storedSale(const QString &proposta, int seguradora, QString *error, QSqlDatabase db = programDatabase());

// A new sale: the company is inserted when no party has its CNPJ (an existing one is used unchanged),
// the seller's percentages come from the operator's first commission row of the line "01", the sale is
// inserted, its status is noted in the history and the audit row written. A proposal number the operator
// already has is refused with "Proposta já Cadastrada!" and saved->storedSale names that sale.
bool saveNew(const Company &company, const Proposal &proposal, Saved *saved, QString *error,
             QSqlDatabase db = programDatabase());

// A change of sale proposal.codigo: the company of that CNPJ (inserted when no party has it: the sale
// then belongs to it), the sale, the document number of its
// installments and then, unless the status is cancelled ("08") or the proposal or the start of cover is
// empty, the policy number of its seller-ledger entries and its installment schedule (an incomplete
// schedule is no failure: saved->schedule says so). A status not yet in the history is noted there.
bool saveChange(const Company &company, const Proposal &proposal, Saved *saved, QString *error,
                QSqlDatabase db = programDatabase());

// What the deletion's audit row names.
struct Deletion {
  int codigo = 0;
  QString nome;        // the company's name
  QString seguradora;  // the operator's trade name
  Money vlrcomissionado;
  QString proposta;
  QString cnpj;
};

// Deletes the sale with its holders' and dependents' links and its own installments (those whose
// `producao` is the sale: another sale's documents with the same number stay). The audit row is written
// first. The company, the parties, the history and the seller-ledger entries stay.
bool remove(const Deletion &deletion, QString *error, QSqlDatabase db = programDatabase());

// A dated note typed on the history tab: `hora` as four digits ("0930").
bool addNote(int sale, const QDate &data, const QString &hora, const QString &text, QString *error,
             QSqlDatabase db = programDatabase());

// The values of sp_i_segurados for a company, in the order of its parameters (empty texts, never NULL).
QVariantList companyValues(const Company &company);
// The values of sp_i_segurospme for a new sale of the party `segurado` with the seller's six percentages
// (com1 to com6), in the order of its parameters: the logged-in user and today as its operator and day.
QVariantList newSaleValues(const Proposal &proposal, int segurado, const QVariantList &percentages);
// Notes the sale's status in its history, today, unless the history already holds that note (`always`:
// in any case). Inside the caller's transaction.
bool noteStatus(QSqlDatabase db, int sale, const QString &statusName, bool always, QString *error);

// The history text of a status: its name from the fourth character, at most 50 characters.
QString statusNote(const QString &statusName);
// A status whose name begins with "08" cancels the sale.
bool isCancelled(const QString &statusName);

}  // namespace PmeSale
