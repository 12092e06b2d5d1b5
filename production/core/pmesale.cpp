/*
 * Saves, changes and deletes company health-plan sales through the server's stored procedures and
 * direct statements, each inside one transaction opened by `inTransaction`. A new sale finds or
 * inserts its company by CNPJ, reads the seller's six percentages, inserts the sale and reads its
 * code back by proposal and operator. A change updates the company, repoints the sale to it,
 * updates the sale and its installments' document number, and may then generate the schedule.
 * Every command ends with a status note in `historico_seguros` and an audit row built by
 * `auditOf`.
 */
#include "production/core/pmesale.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "data/audit.h"
#include "data/session.h"
#include "data/transaction.h"
#include "production/core/procedurevalues.h"

namespace PmeSale {

namespace {

using ProcedureValues::changeDate;
using ProcedureValues::insertDate;
using ProcedureValues::text;

// The lowest party code whose `cnpj_cpf` equals the document, or 0 when none does; false only when
// the query fails.
bool partyByDocument(QSqlDatabase db, const QString &document, int *codigo, QString *error) {
  return ProcedureValues::findParty(db, QStringLiteral("cnpj_cpf = ?"), {document}, codigo, error);
}

// Returns true with *codigo 0 when the operator has no sale with that proposal number, so "not
// found" and "failed" differ only by the return value.
bool saleOf(QSqlDatabase db, const QString &proposta, int seguradora, int *codigo, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select codigo from seguros where proposta = ? and seguradora = ? "
                                "order by codigo limit 1"),
                 {proposta, seguradora}, error))
    return false;
  *codigo = q.next() ? q.value(0).toInt() : 0;
  return true;
}

// `data` and `hora` are the note's own date and time, while the last column always records today's
// date as the day of the operation.
bool addHistory(QSqlDatabase db, int sale, const QDate &data, const QString &hora, const QString &historico,
                QString *error) {
  return execBound(
      db,
      QStringLiteral("insert into historico_seguros (seguro, data, hora, operador, historico, operacao) "
                     "values (?, ?, ?, ?, ?, ?)"),
      {sale, data, hora, columnText(Session::instance().user(), 30), columnText(historico, 50), QDate::currentDate()},
      error);
}

// The operation letter is 'I', 'A' or 'E' in this file's callers.
AuditEntry auditOf(QChar operacao, const QString &nome, const QString &seguradora, Money valor, const QString &proposta,
                   const QString &cnpj) {
  AuditEntry entry;
  entry.operacao = operacao;
  entry.rotina = QStringLiteral("EMPRESARIAL");
  // Each name is cut to 30 characters, so the text is at most 61 characters including the space.
  entry.historico = nome.left(30) + QLatin1Char(' ') + seguradora.left(30);
  entry.valor = valor;
  entry.obs = proposta + QLatin1Char(' ') + cnpj;
  return entry;
}

}  // namespace

// For example "05-AGUARDANDO IMPLANTAÇÃO" gives "AGUARDANDO IMPLANTAÇÃO": the code and the dash
// are dropped.
QString statusNote(const QString &statusName) { return statusName.mid(3).left(50); }

bool noteStatus(QSqlDatabase db, int sale, const QString &statusName, bool always, QString *error) {
  const QString note = statusNote(statusName);
  if (!always) {
    QSqlQuery q(db);
    if (!execBound(q, QStringLiteral("select 1 from historico_seguros where seguro = ? and historico = ? limit 1"),
                   {sale, note}, error))
      return false;
    // The note is already in the history, so nothing is inserted and the call succeeds.
    if (q.next()) return true;
  }
  // The time is written as four digits, for example 09:30 becomes "0930", the same format
  // `addNote` expects.
  return addHistory(db, sale, QDate::currentDate(), QTime::currentTime().toString(QStringLiteral("hhmm")), note, error);
}

bool isCancelled(const QString &statusName) { return statusName.startsWith(QLatin1String("08")); }

QVariantList companyValues(const Company &c) {
  return {text(c.cnpj),  text(c.nome),   text(c.fantasia), text(c.endereco), text(c.bairro),
          text(c.cep),   text(c.cidade), text(c.estado),   text(c.email),    text(c.home),
          text(c.fone1), text(c.fone2),  text(c.fone3),    text(c.contato)};
}

// The first value "01" is the company line; dates not typed become 30/12/1899 through
// `insertDate`.
QVariantList newSaleValues(const Proposal &p, int segurado, const QVariantList &percentages) {
  QVariantList values{QStringLiteral("01"),
                      columnText(Session::instance().user(), 30),
                      QDate::currentDate(),
                      p.produto,
                      text(p.proposta),
                      insertDate(p.producao),
                      p.seguradora,
                      p.vendedor,
                      p.statusProp,
                      text(p.ntitular),
                      text(p.tipoSPG),
                      p.v18,
                      p.v23,
                      p.vlrcomissionado.toVariant(),
                      segurado,
                      insertDate(p.vencto1a),
                      p.valor1a.toVariant(),
                      p.vlrparcelas.toVariant(),
                      1,
                      p.produtor,
                      p.admSuper,
                      text(p.contrato),
                      text(p.contratoii),
                      insertDate(p.efetivacao),
                      text(p.acomodacao),
                      p.reembolso,
                      text(p.tipoAdesao),
                      p.administradora};
  // The 28 fixed values are followed by the six percentages and the flag, which gives 35 values
  // when six percentages are passed.
  values << percentages << (p.pagarvital ? 1 : 0);
  return values;
}

int storedSale(const QString &proposta, int seguradora, QString *error, QSqlDatabase db) {
  int codigo = 0;
  // A failed query also returns 0, so callers must check *error to tell a failure from a sale not
  // found.
  return saleOf(db, proposta, seguradora, &codigo, error) ? codigo : 0;
}

bool saveNew(const Company &company, const Proposal &p, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  return inTransaction(
      db,
      [&](QString *failure) {
        // The procedure refuses the number too; asking first names the sale that has it.
        int stored = 0;
        // This check runs inside the transaction, before any write, so a refused proposal leaves
        // nothing behind.
        if (!saleOf(db, p.proposta, p.seguradora, &stored, failure)) return false;
        if (stored != 0) {
          saved->storedSale = stored;
          *failure = QStringLiteral("Proposta já Cadastrada!");
          return false;
        }

        int segurado = 0;
        if (!partyByDocument(db, company.cnpj, &segurado, failure)) return false;
        // `sp_i_segurados` returns no code, so the new party is looked up again by its CNPJ.
        if (segurado == 0) {
          if (!callProcedure(db, QStringLiteral("sp_i_segurados"), companyValues(company), failure) ||
              !partyByDocument(db, company.cnpj, &segurado, failure))
            return false;
        }

        // The percentages stay 0.0 when the operator has no "01" commission row, and a NULL column
        // also becomes 0.0.
        QVariantList com{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        {
          QSqlQuery q(db);
          if (!execBound(q,
                         QStringLiteral("select com1, com2, com3, com4, com5, com6 from com_prod_filial "
                                        "where seguradora = ? and tipo = '01' limit 1"),
                         {p.seguradora}, failure))
            return false;
          if (q.next())
            for (int i = 0; i < 6; ++i) com[i] = q.value(i).isNull() ? 0.0 : q.value(i).toDouble();
        }

        if (!callProcedure(db, QStringLiteral("sp_i_segurospme"), newSaleValues(p, segurado, com), failure))
          return false;
        // The lowest code with this proposal and operator is the new sale, because the check above
        // found none before the insert.
        if (!saleOf(db, p.proposta, p.seguradora, &saved->codigo, failure)) return false;
        // The insert procedure takes no payment date of the first installment: a typed one is kept here.
        if (p.pgto1a.isValid() && !execBound(db, QStringLiteral("update seguros set pgto1a = ? where codigo = ?"),
                                             {p.pgto1a, saved->codigo}, failure))
          return false;
        // `always` is true because a new sale has no history that could already hold the note.
        return noteStatus(db, saved->codigo, p.statusNome, true, failure) &&
               Audit::write(auditOf(u'I', company.nome, p.seguradoraNome, p.vlrcomissionado, p.proposta, company.cnpj),
                            failure, db);
      },
      error);
}

bool saveChange(const Company &company, const Proposal &p, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  // The code is set before the transaction runs, so the caller has it even when the save fails.
  saved->codigo = p.codigo;
  return inTransaction(
      db,
      [&](QString *failure) {
        // The change procedure takes dates as "yyyy/MM/dd" text through `changeDate`, and unlike
        // the insert it also takes `pgto1a`.
        const QVariantList values{p.codigo,
                                  p.produto,
                                  text(p.proposta),
                                  text(p.contrato),
                                  p.seguradora,
                                  p.vendedor,
                                  p.statusProp,
                                  text(p.ntitular),
                                  text(p.tipoSPG),
                                  p.v18,
                                  p.v23,
                                  p.vlrcomissionado.toVariant(),
                                  changeDate(p.producao),
                                  changeDate(p.efetivacao),
                                  changeDate(p.vencto1a),
                                  p.valor1a.toVariant(),
                                  changeDate(p.pgto1a),
                                  p.vlrparcelas.toVariant(),
                                  1,
                                  p.produtor,
                                  p.admSuper,
                                  text(p.contratoii),
                                  text(p.acomodacao),
                                  p.reembolso,
                                  text(p.tipoAdesao),
                                  p.administradora,
                                  p.pagarvital ? 1 : 0};
        // The company of the CNPJ typed is changed; a CNPJ no party has yet is a company of its own. The
        // sale belongs to that company, so a corrected CNPJ is not lost.
        int segurado = 0;
        // The update runs before the look-up, so an existing company gets the typed data; a CNPJ
        // no party has yet is inserted on the next step.
        if (!callProcedure(db, QStringLiteral("sp_a_segurados"), companyValues(company), failure) ||
            !partyByDocument(db, company.cnpj, &segurado, failure))
          return false;
        if (segurado == 0 && (!callProcedure(db, QStringLiteral("sp_i_segurados"), companyValues(company), failure) ||
                              !partyByDocument(db, company.cnpj, &segurado, failure)))
          return false;
        // The sale is pointed at the company before `sp_a_segurospme` runs, and then the
        // installments take the proposal as their document number.
        if (!execBound(db, QStringLiteral("update seguros set segurado = ? where codigo = ?"), {segurado, p.codigo},
                       failure) ||
            !callProcedure(db, QStringLiteral("sp_a_segurospme"), values, failure) ||
            !callProcedure(db, QStringLiteral("sp_a_docreceberprop"), {p.codigo, text(p.proposta)}, failure))
          return false;
        // A proposal of only blanks counts as empty, so no schedule is generated for it.
        if (!isCancelled(p.statusNome) && !p.proposta.trimmed().isEmpty() && p.efetivacao.isValid()) {
          if (!execBound(db, QStringLiteral("update conta_produtor set apolice = ? where producao = ?"),
                         {text(p.proposta), p.codigo}, failure))
            return false;
          // The flag is set before the generator runs, so it reports that generation was
          // attempted.
          saved->scheduled = true;
          if (!Schedules::generateCompany(db, p.codigo, &saved->schedule, failure)) return false;
        }
        // With `always` false, saving twice with the same status adds only one note.
        return noteStatus(db, p.codigo, p.statusNome, false, failure) &&
               Audit::write(auditOf(u'A', company.nome, p.seguradoraNome, p.vlrcomissionado, p.proposta, company.cnpj),
                            failure, db);
      },
      error);
}

bool remove(const Deletion &d, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        // The `&&` chain stops at the first failing step; the link rows are deleted before the
        // sale row that they name.
        return Audit::write(auditOf(u'E', d.nome, d.seguradora, d.vlrcomissionado, d.proposta, d.cnpj), failure, db) &&
               execBound(db, QStringLiteral("delete from seguros_idterceiros where seguro = ?"), {d.codigo}, failure) &&
               execBound(db, QStringLiteral("delete from seguros_idclientes where seguro = ?"), {d.codigo}, failure) &&
               execBound(db, QStringLiteral("delete from seguros where codigo = ?"), {d.codigo}, failure) &&
               execBound(db, QStringLiteral("delete from docreceber where producao = ?"), {d.codigo}, failure);
      },
      error);
}

// This runs outside any transaction of its own, and the operator recorded with the note is the
// session's user.
bool addNote(int sale, const QDate &data, const QString &hora, const QString &text, QString *error, QSqlDatabase db) {
  return addHistory(db, sale, data, hora, text, error);
}

}  // namespace PmeSale
