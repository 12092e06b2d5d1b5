#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "common/money.h"
#include "data/connection.h"
#include "production/core/proposallist.h"
#include "production/core/schedules.h"

// An Individual ("02") or Adesão ("05") health-plan sale as the individual screen saves, deletes and
// works on it: the insured person is the sale's `segurado`, a filled administrator makes it an Adesão
// sale. Each command runs in one transaction with its audit rows (and, on a save, the individual-plan
// schedule), so it is written whole or not at all; *error then holds the server's text or the
// command's own message.
namespace IndSale {

// The insured person as typed; the CPF/CNPJ and telephones as digits, a date not typed an invalid QDate.
struct Insured {
  QString cpf;
  QString nome;
  QDate dtnasc;
  QString endereco;
  QString bairro;
  QString cep;
  QString cidade;
  QString estado;
  QString email;
  QString fone1;
  QString fone2;
  QString mae;
  int profissao = 0;
  int entidade = 0;
};

// The proposal as typed, its names already turned into codes (0 where a name was left empty).
struct Proposal {
  int codigo = 0;  // the sale being changed; 0 for a new one
  int produto = 0;
  QString proposta;
  QString contrato;
  int seguradora = 0;
  int vendedor = 0;
  int produtor = 0;
  int admSuper = 0;
  int statusProp = 0;
  QString statusNome;  // "05-AGUARDANDO IMPLANTAÇÃO"
  QDate producao;
  QDate efetivacao;
  int vidas = 0;
  Money vlrcomissionado;
  double com1 = 0;  // the "Com. %" typed, 0 when empty
  int administradora = 0;
};

// The line of business of a sale with or without an administrator: "05" Adesão, "02" Individual.
QString lineOf(int administradora);
// The deduction of a sale's commission (`desccom`): nothing for the product 5, else the operator's
// `taxaind` when above 0.
double deduction(int produto, double taxaInd);

struct Saved {
  int codigo = 0;
  // A new proposal refused because the operator already has a sale with that number: that sale.
  int storedSale = 0;
  Schedules::Outcome schedule;
};

// A new sale: the insured is inserted when no party has the CPF/CNPJ (an existing one is used
// unchanged); `com1` … `com6` come from the operator's first commission row of the line (for Adesão,
// of its administrator), six zeros without one, and `com1` is then the typed "Com. %"; the status is
// noted in the history, the individual-plan schedule generated with that row's `com3` and `com4`, and
// the audit row written. A proposal number the operator already has is refused with "Proposta já
// Cadastrada!" and saved->storedSale names that sale.
bool saveNew(const Insured &insured, const Proposal &proposal, Saved *saved, QString *error,
             QSqlDatabase db = programDatabase());

// A change of sale proposal.codigo: the insured of that CPF/CNPJ (inserted when no party has it: the
// sale then belongs to it), the document number of its installments, the proposal number of its
// ledger entries when it changed, the sale (line, `com2` … `com6` and `desccom` stay), a status not yet
// in the history, and the installments of the individual-plan schedule still missing, with the sale's
// own `com3` and `com4`.
bool saveChange(const Insured &insured, const Proposal &proposal, Saved *saved, QString *error,
                QSqlDatabase db = programDatabase());

// Deletes the sale with its holders' and dependents' links, the audit row first. Its installments,
// ledger entries, history and the insured stay.
bool remove(int sale, const QString &nome, const QString &cpf, QString *error, QSqlDatabase db = programDatabase());

// Moves the sale to another line of business (a code of the lines "01" to "08"), without administrator.
// Another code is refused with "Ramo Inválido!".
bool changeLine(int sale, const QString &tipo, QString *error, QSqlDatabase db = programDatabase());

// The Individual and Adesão sales with an operator, an insured and a product, in the order of their codes.
bool individualSales(QList<int> *sales, QString *error, QSqlDatabase db = programDatabase());

// "Antecipar Comissão": unless the operator already has a ledger entry for the sale's proposal number,
// one credit of the commissionable amount (100 %, no installment) for the sale's seller and producer,
// with its audit row. *posted tells whether it was posted.
bool advanceCommission(int sale, bool *posted, QString *error, QSqlDatabase db = programDatabase());

// The sale's documents in `folder`: the PDF files whose names begin with its six-digit number, sorted.
QStringList dossier(const QString &folder, int sale);

}  // namespace IndSale
