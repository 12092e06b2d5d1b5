/*
 * Runs the individual and Adesão sale commands against the database, each inside inTransaction, so
 * a false from any step rolls back everything written before it, audit row included. A save first
 * settles the insured party by CPF/CNPJ, inserting it when no party has the number, then calls the
 * sale procedure. It then notes the status through PmeSale and fills the missing schedule
 * installments from the com3 and com4 the sale row holds, writing the audit row last. The helpers
 * in the anonymous namespace run on the caller's connection and report through the same failure
 * text, which the transaction returns as *error.
 */
#include "production/core/indsale.h"

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

#include "common/routines.h"
#include "data/audit.h"
#include "data/session.h"
#include "data/transaction.h"
#include "production/core/metas.h"
#include "production/core/pmesale.h"
#include "production/core/procedurevalues.h"

namespace IndSale {

namespace {

using ProcedureValues::changeDate;
using ProcedureValues::insertDate;
using ProcedureValues::text;

// Routine of the audit rows built by auditOf for saveNew, saveChange and remove; advanceCommission
// writes its row under "CONTA_PRODUTOR" instead.
const QString kRoutine = QStringLiteral("ADESÃO");

// The fourteen values of the insured's procedures; the birth date as the insert or the change
// procedure takes it.
QVariantList insuredValues(const Insured &i, const QVariant &dtnasc) {
  // The order must match the parameter list of both sp_i_seguradosind and sp_a_seguradosind; the
  // texts pass through text(), profissao and entidade go as plain ints.
  return {text(i.cpf),    text(i.nome),  dtnasc,        text(i.endereco), text(i.bairro), text(i.cep), text(i.cidade),
          text(i.estado), text(i.email), text(i.fone1), text(i.fone2),    text(i.mae),    i.profissao, i.entidade};
}

bool partyByDocument(QSqlDatabase db, const QString &document, int *codigo, QString *error) {
  // insuredParty reads a code of 0 as no party holding the document.
  return ProcedureValues::findParty(db, QStringLiteral("cnpj_cpf = ?"), {document}, codigo, error);
}

// The party of the CPF/CNPJ typed, inserted with what was typed when no party has it.
bool insuredParty(QSqlDatabase db, const Insured &insured, int *codigo, QString *error) {
  // A failed lookup stops here with the failure text already set by findParty.
  if (!partyByDocument(db, insured.cpf, codigo, error)) return false;
  // An existing party is used as stored: nothing typed is written to it on this path.
  if (*codigo != 0) return true;
  // The party is looked up again after the insert because the procedure call yields only success
  // or failure, not the new code.
  return callProcedure(db, QStringLiteral("sp_i_seguradosind"), insuredValues(insured, insertDate(insured.dtnasc)),
                       error) &&
         partyByDocument(db, insured.cpf, codigo, error);
}

// The percentages of installments 1 to 6 of the operator's first commission row of the sale's line.
bool commissionRow(QSqlDatabase db, int seguradora, int administradora, QVariantList *com, QString *error) {
  *com = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  QSqlQuery q(db);
  const bool adesao = administradora != 0;
  QString sql = QStringLiteral(
      "select com1, com2, com3, com4, com5, com6 from com_prod_filial where seguradora = ? "
      "and tipo = ?");
  // An administrator both makes the line "05" and narrows the row to that administrator; without
  // one, any row of line "02" of the operator qualifies.
  QVariantList values{seguradora, lineOf(administradora)};
  if (adesao) {
    sql += QStringLiteral(" and adma = ?");
    values << administradora;
  }
  // Without an order by, limit 1 takes whichever matching row the server returns first; with no
  // row the six zeros set above stay.
  if (!execBound(q, sql + QStringLiteral(" limit 1"), values, error)) return false;
  // A null percentage is read as 0.0 so every slot holds a number.
  if (q.next())
    for (int i = 0; i < 6; ++i) (*com)[i] = q.value(i).isNull() ? 0.0 : q.value(i).toDouble();
  return true;
}

bool operatorDeduction(QSqlDatabase db, int seguradora, int produto, double *desccom, QString *error) {
  QSqlQuery q(db);
  // An operator with no clientes row gives a rate of 0 and so a deduction of 0.
  if (!execBound(q, QStringLiteral("select taxaind from clientes where codigo = ?"), {seguradora}, error)) return false;
  *desccom = deduction(produto, q.next() ? q.value(0).toDouble() : 0.0);
  return true;
}

// The missing installments of the individual-plan schedule, with installment 3's and the later ones'
// percentages the sale holds (`com3`, `com4`). A sale without operator, insured or product has none.
bool schedule(QSqlDatabase db, int sale, Schedules::Outcome *outcome, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select com3, com4 from seguros where seguradora > 0 and segurado > 0 and produto > 0 "
                                "and codigo = ?"),
                 {sale}, error))
    return false;
  // A sale missing operator, insured or product matches no row, which is success with the outcome
  // left as the caller reset it.
  if (!q.next()) return true;
  const double p3 = q.value(0).toDouble();
  const double p4 = q.value(1).toDouble();
  // The result is released before generateIndividual runs its own statements on the same
  // connection.
  q.finish();
  return Schedules::generateIndividual(db, sale, p3, p4, outcome, error);
}

AuditEntry auditOf(QChar operacao, const QString &nome, Money valor, const QString &obs) {
  return {.operacao = operacao, .rotina = kRoutine, .historico = nome, .valor = valor, .obs = obs};
}

}  // namespace

// Any nonzero code, negative ones included, gives "05".
QString lineOf(int administradora) { return administradora != 0 ? QStringLiteral("05") : QStringLiteral("02"); }

// Worked cases: produto 5 with taxaInd 3.5 gives 0; produto 2 with 3.5 gives 3.5; produto 2 with
// -1 gives 0.
double deduction(int produto, double taxaInd) {
  if (produto == 5) return 0;
  return taxaInd > 0 ? taxaInd : 0;
}

bool saveNew(const Insured &insured, const Proposal &p, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  return inTransaction(
      db,
      [&](QString *failure) {
        // The procedure refuses the number too; asking first names the sale that has it.
        const int stored = PmeSale::storedSale(p.proposta, p.seguradora, failure, db);
        // storedSale signals a failed query only through the failure text, so a non-empty text
        // means the lookup failed rather than that the number is free.
        if (!failure->isEmpty()) return false;
        if (stored != 0) {
          saved->storedSale = stored;
          *failure = QStringLiteral("Proposta já Cadastrada!");
          return false;
        }
        int segurado = 0;
        double desccom = 0;
        QVariantList com;
        if (!insuredParty(db, insured, &segurado, failure) ||
            !operatorDeduction(db, p.seguradora, p.produto, &desccom, failure) ||
            !commissionRow(db, p.seguradora, p.administradora, &com, failure))
          return false;
        // Only installment 1 takes the typed percentage; installments 2 to 6 keep the commission
        // row's values.
        com[0] = p.com1;
        QVariantList values{columnText(Session::instance().user(), 30),
                            QDate::currentDate(),
                            p.produto,
                            text(p.proposta),
                            insertDate(p.producao),
                            insertDate(p.efetivacao),
                            p.seguradora,
                            p.vendedor,
                            p.statusProp,
                            p.vlrcomissionado.toVariant(),
                            segurado};
        // Eleven leading values, the six percentages and seven trailing values make the 24
        // parameters of sp_i_seguros, in its order.
        values << com << QVariantList{desccom,          p.produtor,      p.vidas, p.admSuper, lineOf(p.administradora),
                                      text(p.contrato), p.administradora};
        if (!callProcedure(db, QStringLiteral("sp_i_seguros"), values, failure)) return false;
        // The new code is read back by proposal and operator, the same lookup that refused a
        // duplicate above.
        saved->codigo = PmeSale::storedSale(p.proposta, p.seguradora, failure, db);
        if (saved->codigo == 0) {
          // Code 0 with no failure text means the insert left no row to find; a message is set so
          // the rollback is reported.
          if (failure->isEmpty()) *failure = QStringLiteral("Proposta não gravada.");
          return false;
        }
        // true marks the status note as a new sale's; schedule then reads com3 and com4 as
        // sp_i_seguros stored them.
        return PmeSale::noteStatus(db, saved->codigo, p.statusNome, true, failure) &&
               schedule(db, saved->codigo, &saved->schedule, failure) &&
               Audit::write(auditOf(u'I', insured.nome, p.vlrcomissionado, p.proposta + u' ' + insured.cpf), failure,
                            db);
      },
      error);
}

bool saveChange(const Insured &insured, const Proposal &p, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  // Set before the transaction, so codigo names the sale even when the change fails.
  saved->codigo = p.codigo;
  return inTransaction(
      db,
      [&](QString *failure) {
        // The insured of the CPF/CNPJ typed is changed; one no party has yet is a party of its own, and the
        // sale belongs to it, so a corrected number is not lost.
        int segurado = 0;
        // The change procedure runs first; when no party had the CPF/CNPJ, insuredParty inserts
        // one, and the update points the sale at whichever party holds the number now.
        if (!callProcedure(db, QStringLiteral("sp_a_seguradosind"), insuredValues(insured, changeDate(insured.dtnasc)),
                           failure) ||
            !insuredParty(db, insured, &segurado, failure) ||
            !execBound(db, QStringLiteral("update seguros set segurado = ? where codigo = ?"), {segurado, p.codigo},
                       failure) ||
            !callProcedure(db, QStringLiteral("sp_a_docreceberprop"), {p.codigo, text(p.proposta)}, failure))
          return false;
        QSqlQuery q(db);
        // Read after sp_a_docreceberprop but before sp_a_seguros, so the row still holds the old
        // proposal number to compare with.
        if (!execBound(q, QStringLiteral("select proposta from seguros where codigo = ?"), {p.codigo}, failure))
          return false;
        if (!q.next()) {
          *failure = Schedules::saleNotFound(p.codigo);
          return false;
        }
        // The comparison is exact text, so "123" typed over "0123" counts as renumbered.
        const bool renumbered = q.value(0).toString() != p.proposta;
        q.finish();
        // Only this sale's ledger entries (producao equal to the sale's code) get the new number.
        if (renumbered && !execBound(db, QStringLiteral("update conta_produtor set proposta = ? where producao = ?"),
                                     {text(p.proposta), p.codigo}, failure))
          return false;
        // Fifteen values: no tipo, com2 to com6 or desccom are passed, unlike the 24 of the
        // insert.
        const QVariantList values{p.codigo,
                                  p.produto,
                                  text(p.proposta),
                                  p.seguradora,
                                  p.vendedor,
                                  p.statusProp,
                                  p.vlrcomissionado.toVariant(),
                                  changeDate(p.producao),
                                  changeDate(p.efetivacao),
                                  p.produtor,
                                  p.vidas,
                                  p.admSuper,
                                  text(p.contrato),
                                  p.com1,
                                  p.administradora};
        return callProcedure(db, QStringLiteral("sp_a_seguros"), values, failure) &&
               PmeSale::noteStatus(db, p.codigo, p.statusNome, false, failure) &&
               schedule(db, p.codigo, &saved->schedule, failure) &&
               Audit::write(auditOf(u'A', insured.nome, p.vlrcomissionado, p.proposta + u' ' + insured.cpf), failure,
                            db);
      },
      error);
}

bool remove(int sale, const QString &nome, const QString &cpf, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        // The audit row is written first with an empty amount and the CPF as note; the && chain
        // stops at the first failure, and the rollback then removes the audit row too.
        return Audit::write(auditOf(u'E', nome, Money(), cpf), failure, db) &&
               execBound(db, QStringLiteral("delete from seguros_idclientes where seguro = ?"), {sale}, failure) &&
               execBound(db, QStringLiteral("delete from seguros where codigo = ?"), {sale}, failure) &&
               execBound(db, QStringLiteral("delete from seguros_idterceiros where seguro = ?"), {sale}, failure);
      },
      error);
}

bool changeLine(int sale, const QString &tipo, QString *error, QSqlDatabase db) {
  // The code is trimmed, then must be exactly two characters Metas::description knows: " 03 " is
  // taken as "03", while "3" is refused.
  const QString code = tipo.trimmed();
  if (code.size() != 2 || Metas::description(code).isEmpty()) {
    *error = QStringLiteral("Ramo Inválido!");
    return false;
  }
  // administradora is cleared on every move, even one to "05".
  return execBound(db, QStringLiteral("update seguros set tipo = ?, administradora = null where codigo = ?"),
                   {code, sale}, error);
}

bool individualSales(QList<int> *sales, QString *error, QSqlDatabase db) {
  // Cleared first, so a failed query leaves the list empty.
  sales->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q,
                 QStringLiteral("select codigo from seguros where tipo in ('02', '05') and seguradora > 0 "
                                "and segurado > 0 and produto > 0 order by codigo"),
                 {}, error))
    return false;
  while (q.next()) sales->append(q.value(0).toInt());
  return true;
}

bool advanceCommission(int sale, bool *posted, QString *error, QSqlDatabase db) {
  *posted = false;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // Left joins keep a sale whose seller, producer or insured row is missing; the codes then
        // read 0 and the names read empty.
        if (!execBound(q,
                       QStringLiteral("select s.segurado, s.seguradora, coalesce(v.codigo, 0), v.apelido, "
                                      "coalesce(p.codigo, 0), s.vlrcomissionado, s.proposta, f.nome "
                                      "from seguros s left join fornecedores v on v.codigo = s.vendedor "
                                      "left join fornecedores p on p.codigo = s.produtor "
                                      "left join seguros_clientes f on f.codigo = s.segurado where s.codigo = ?"),
                       {sale}, failure))
          return false;
        if (!q.next()) {
          *failure = Schedules::saleNotFound(sale);
          return false;
        }
        const QVariant insured = q.value(0);
        const QVariant operatorCode = q.value(1);
        const int seller = q.value(2).toInt();
        const QString sellerName = q.value(3).toString();
        const int producer = q.value(4).toInt();
        const Money amount = Money::fromStored(q.value(5));
        const QString proposal = q.value(6).toString();
        const QString name = q.value(7).toString();
        q.finish();
        // The guard is per operator and proposal number, not per sale, so another sale of the
        // operator with the same number also blocks the credit.
        if (!execBound(q, QStringLiteral("select 1 from conta_produtor where seguradora = ? and proposta = ? limit 1"),
                       {operatorCode, proposal}, failure))
          return false;
        // Already posted: the transaction commits with *posted still false.
        if (q.next()) return true;
        q.finish();
        // The amount goes into both premio and credito; comissao is fixed at 100, desconto, taxa
        // and parcelas at 0, corretora from the session.
        if (!Audit::execAudited(
                {.operacao = u'I',
                 .rotina = QStringLiteral("CONTA_PRODUTOR"),
                 .historico = sellerName,
                 .valor = amount,
                 .obs = QStringLiteral("CRED. - ") + name},
                QStringLiteral("insert into conta_produtor (producao, data, segurado, seguradora, corretora, vendedor, "
                               "repasse, comissao, desconto, premio, taxa, parcelas, proposta, credito) "
                               "values (?, ?, ?, ?, ?, ?, ?, 100, 0, ?, 0, 0, ?, ?)"),
                {sale, QDate::currentDate(), insured, operatorCode, Session::instance().brokerageCode(), seller,
                 producer, amount.toVariant(), proposal, amount.toVariant()},
                failure, db))
          return false;
        *posted = true;
        return true;
      },
      error);
  if (!ok) *posted = false;  // rolled back: nothing was posted
  return ok;
}

QStringList dossier(const QString &folder, int sale) {
  // An empty folder or a sale of 0 or less gives no names without reading the disk.
  if (folder.isEmpty() || sale <= 0) return {};
  // Sale 42 gives the pattern "000042*.pdf"; a code over 999999 keeps all its digits, since the
  // width only pads.
  QStringList names =
      Routines::filesOfFolder(QDir(folder).filePath(QStringLiteral("%1*.pdf").arg(sale, 6, 10, QLatin1Char('0'))));
  // Sorted here so the names come in text order whatever order filesOfFolder returns.
  names.sort();
  return names;
}

}  // namespace IndSale
