/*
 * Adds, changes and removes the holders and dependents linked to a sale, and writes an audit row
 * for each command. The add, change and conjugate commands run inside inTransaction, and the
 * removals go through Audit::commitAudited with a single delete. A party is looked up first: a
 * holder by CPF, and a dependent by CPF or else by name and mother. When none is found, a stored
 * procedure inserts it and the same lookup runs again to learn its code. A duplicate link is
 * refused with a fixed message, either by an explicit check beforehand or by the unique key at
 * insert time.
 */
#include "production/core/saleparties.h"

#include <QSqlQuery>
#include <QVariant>

#include "data/audit.h"
#include "data/transaction.h"
#include "production/core/procedurevalues.h"

namespace SaleParties {

namespace {

// The server's code of a row refused by a unique key.
const QString kDuplicateKey = QStringLiteral("1062");

using ProcedureValues::findParty;
using ProcedureValues::text;
QVariant date(const QDate &d) { return ProcedureValues::insertDate(d); }
QString yesNo(bool on) { return on ? QStringLiteral("S") : QStringLiteral("N"); }

// Sets *found only when the query runs, true when it returns any row; on a query failure it
// returns false with *found untouched.
bool exists(QSqlDatabase db, const QString &sql, const QVariantList &values, bool *found, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, sql, values, error)) return false;
  *found = q.next();
  return true;
}

// Inserts a link, the unique key's refusal turned into `refusal`.
bool insertLink(QSqlDatabase db, const QString &sql, const QVariantList &values, const QString &refusal,
                QString *error) {
  QSqlQuery q(db);
  if (!prepareBound(q, sql, error)) return false;
  for (const QVariant &v : values) q.addBindValue(v);
  if (q.exec()) return true;
  *error = q.lastError().nativeErrorCode() == kDuplicateKey ? refusal : serverText(q.lastError());
  return false;
}

bool holderLinked(QSqlDatabase db, int sale, int holder, bool *linked, QString *error) {
  return exists(db, QStringLiteral("select 1 from seguros_idclientes where seguro = ? and favorecido = ? limit 1"),
                {sale, holder}, linked, error);
}

bool dependentLinked(QSqlDatabase db, int sale, int holder, int dependent, bool *linked, QString *error) {
  return exists(db,
                QStringLiteral("select 1 from seguros_idterceiros where seguro = ? and favorecido = ? and terceiro = ? "
                               "limit 1"),
                {sale, holder, dependent}, linked, error);
}

// A new link stores the waiting period only when it was answered "SIM".
QVariantList newLinkValues(const Link &link) {
  if (!link.carencia) return {QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString))};
  return {QStringLiteral("S"), text(link.convenio)};
}

// The order must match the parameters of sp_i_titulares. sp_a_titulares receives the same list
// after the party code.
QVariantList holderValues(const Holder &h) {
  return {text(h.cpf),           text(h.nome),        text(h.endereco),      text(h.bairro),     text(h.cep),
          text(h.cidade),        text(h.estado),      text(h.email),         text(h.sexo),       date(h.dtnasc),
          text(h.nacionalidade), text(h.rg),          date(h.emissaorg),     text(h.orgaorg),    text(h.estCivil),
          h.profissao,           yesNo(h.aposentado), yesNo(h.tempoServico), yesNo(h.invalidez), text(h.mae),
          text(h.peso),          text(h.altura)};
}

QVariantList dependentValues(const Dependent &d) {
  return {text(d.cpf), text(d.nome), text(d.sexo),   date(d.dtnasc),    text(d.estCivil),
          text(d.mae), text(d.peso), text(d.altura), text(d.parentesco)};
}

// Only these four fields are set; every other field of the entry keeps its default.
AuditEntry entry(const QString &rotina, QChar operacao, const QString &historico, const QString &obs) {
  AuditEntry e;
  e.operacao = operacao;
  e.rotina = rotina;
  e.historico = historico;
  e.obs = obs;
  return e;
}

// A dependent with a CPF is matched on the CPF alone. One without a CPF is matched on name and
// mother's name together, so two dependents who share both resolve to the same party.
bool findDependent(QSqlDatabase db, const Dependent &d, int *codigo, QString *error) {
  if (!d.cpf.isEmpty()) return findParty(db, QStringLiteral("cnpj_cpf = ?"), {d.cpf}, codigo, error);
  return findParty(db, QStringLiteral("nome = ? and mae = ?"), {text(d.nome), text(d.mae)}, codigo, error);
}

}  // namespace

// These texts serve both the explicit "already linked" checks and insertLink's conversion of a
// unique-key refusal.
QString holderLinkedMessage() { return QStringLiteral("Titular já Cadastrado nesta Proposta!"); }
QString dependentLinkedMessage() { return QStringLiteral("Dependente já Cadastrado para este Titular!"); }

bool addHolder(int sale, const Holder &holder, const Link &link, int *codigo, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        int party = 0;
        // The holder is looked up by CPF. When the code comes back 0, the procedure inserts the
        // party and the lookup repeats to learn the code the server assigned.
        if (!findParty(db, QStringLiteral("cnpj_cpf = ?"), {holder.cpf}, &party, failure)) return false;
        if (party == 0) {
          QVariantList values = holderValues(holder);
          values << 0;
          if (!callProcedure(db, QStringLiteral("sp_i_titulares"), values, failure) ||
              !findParty(db, QStringLiteral("cnpj_cpf = ?"), {holder.cpf}, &party, failure))
            return false;
        } else {
          // Only a party that already existed can already be linked; a party just inserted skips
          // this check.
          bool linked = false;
          if (!holderLinked(db, sale, party, &linked, failure)) return false;
          if (linked) {
            *failure = holderLinkedMessage();
            return false;
          }
        }
        *codigo = party;
        QVariantList values{sale, party, QStringLiteral("P")};
        values << newLinkValues(link);
        return insertLink(
                   db,
                   QStringLiteral("insert into seguros_idclientes (seguro, favorecido, tipo, carencia, convenio) "
                                  "values (?, ?, ?, ?, ?)"),
                   values, holderLinkedMessage(), failure) &&
               Audit::write(entry(QStringLiteral("TITULAR"), u'I', holder.nome, holder.cpf), failure, db);
      },
      error);
}

// Unlike a new link, a changed link always stores "S" or "N" and the agreement, whatever the
// answer.
bool changeHolder(int sale, int codigo, const Holder &holder, const Link &link, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QVariantList values{codigo};
        values << holderValues(holder);
        return callProcedure(db, QStringLiteral("sp_a_titulares"), values, failure) &&
               execBound(db,
                         QStringLiteral("update seguros_idclientes set carencia = ?, convenio = ? "
                                        "where seguro = ? and favorecido = ?"),
                         {yesNo(link.carencia), text(link.convenio), sale, codigo}, failure) &&
               Audit::write(entry(QStringLiteral("TITULAR"), u'A', holder.nome, holder.cpf), failure, db);
      },
      error);
}

bool removeHolder(int sale, int codigo, const QString &nome, const QString &cpf, QString *error, QSqlDatabase db) {
  return Audit::commitAudited(entry(QStringLiteral("TITULAR"), u'E', nome, cpf),
                              QStringLiteral("delete from seguros_idclientes where seguro = ? and favorecido = ?"),
                              {sale, codigo}, error, db);
}

bool conjugate(int sale, int favorecido, int terceiro, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        bool found = false;
        if (!holderLinked(db, sale, favorecido, &found, failure)) return false;
        // `favorecido` must already be a holder of the sale and must differ from `terceiro`;
        // otherwise the link would name one party as its own dependent.
        if (!found || favorecido == terceiro) {
          *failure = QStringLiteral("Titular não Cadastrado nesta Proposta!");
          return false;
        }
        if (!dependentLinked(db, sale, favorecido, terceiro, &found, failure)) return false;
        if (found) {
          *failure = dependentLinkedMessage();
          return false;
        }
        // The insert copies the terceiro's own holder link. For sale 10, favorecido 5 and terceiro
        // 7, the row becomes (10, 5, 7) with the carencia and convenio of party 7's link in
        // seguros_idclientes.
        return insertLink(db,
                          QStringLiteral("insert into seguros_idterceiros (seguro, favorecido, terceiro, carencia, "
                                         "convenio) select seguro, ?, favorecido, carencia, convenio "
                                         "from seguros_idclientes where seguro = ? and favorecido = ?"),
                          {favorecido, sale, terceiro}, dependentLinkedMessage(), failure);
      },
      error);
}

bool addDependent(int sale, int holder, const Dependent &dependent, const Link &link, const QString &companyName,
                  int *codigo, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        int party = 0;
        if (!findDependent(db, dependent, &party, failure)) return false;
        // A dependent is inserted by procedure only when findDependent finds no party, with the
        // code 0 meaning none found. The lookup then repeats with the same key to get the new
        // code.
        if (party == 0) {
          if (!callProcedure(db, QStringLiteral("sp_i_terceiros"), dependentValues(dependent), failure) ||
              !findDependent(db, dependent, &party, failure))
            return false;
        }
        // For an individual sale (holder 0), the dependent stands under itself. Dependent party 42
        // gives the link (sale, 42, 42).
        const int favorecido = holder == 0 ? party : holder;
        bool linked = false;
        if (!dependentLinked(db, sale, favorecido, party, &linked, failure)) return false;
        if (linked) {
          *failure = dependentLinkedMessage();
          return false;
        }
        *codigo = party;
        QVariantList values{sale, favorecido, party};
        values << newLinkValues(link);
        return insertLink(db,
                          QStringLiteral("insert into seguros_idterceiros (seguro, favorecido, terceiro, carencia, "
                                         "convenio) values (?, ?, ?, ?, ?)"),
                          values, dependentLinkedMessage(), failure) &&
               Audit::write(entry(QStringLiteral("TERCEIRO"), u'I', dependent.nome, companyName), failure, db);
      },
      error);
}

bool changeDependent(int sale, int holder, int codigo, const Dependent &dependent, const Link &link,
                     const QString &companyName, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QVariantList values{codigo};
        values << dependentValues(dependent);
        // The link is changed through the same holder-0 rule as addDependent, so it updates the
        // row that addDependent wrote.
        return callProcedure(db, QStringLiteral("sp_a_terceiros"), values, failure) &&
               callProcedure(db, QStringLiteral("sp_a_seguros_idterceiros"),
                             {sale, holder == 0 ? codigo : holder, codigo, yesNo(link.carencia), text(link.convenio)},
                             failure) &&
               Audit::write(entry(QStringLiteral("TERCEIRO"), u'A', dependent.nome, companyName), failure, db);
      },
      error);
}

bool removeDependent(int sale, int holder, int codigo, const QString &nome, const QString &cpf, QString *error,
                     QSqlDatabase db) {
  // The holder-0 rule here matches the one in addDependent, so the delete reaches the same (sale,
  // favorecido, terceiro) row that was inserted.
  return Audit::commitAudited(
      entry(QStringLiteral("TERCEIRO"), u'E', nome, cpf),
      QStringLiteral("delete from seguros_idterceiros where seguro = ? and favorecido = ? and terceiro = ?"),
      {sale, holder == 0 ? codigo : holder, codigo}, error, db);
}

}  // namespace SaleParties
