/*
 * Saves, deletes and lists auto-line sales, their claims and the seller's commission advance.
 * saveNew and saveChange hand the typed Sale to the insert or change procedure inside a
 * transaction. Then come the columns the procedure leaves out, or the once-only refund debit and
 * the receivable installments, with the audit row written last. advance gets its amounts from
 * advanceEntries and writes them with postEntry under a lock on the sale's row. Refund and advance
 * are recognised again only by the exact ledger history texts that refundHistory and
 * advanceHistory build.
 */
#include "production/core/autosale.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

#include "data/audit.h"
#include "data/likepattern.h"
#include "data/session.h"
#include "data/transaction.h"
#include "production/core/procedurevalues.h"
#include "production/core/schedules.h"

namespace AutoSale {

namespace {

using ProcedureValues::changeDate;
using ProcedureValues::insertDate;
using ProcedureValues::text;

// The routine stored in the audit rows of every ledger entry, refund and advance alike.
const QString kLedgerRoutine = QStringLiteral("CONTA_PRODUTOR");
// Rows generateInstallments writes for one sale, and the count it reports in *added.
constexpr int kInstallments = 24;
// hasEntry compares the history exactly, so posting and looking up must cut the text to this same
// width; refundHistory and advanceHistory do both.
constexpr int kHistoricoWidth = 50;  // conta_produtor.historico

// The procedures and the sinistros table take yes/no as "S" or "N".
QString flag(bool on) { return on ? QStringLiteral("S") : QStringLiteral("N"); }

QString refundHistory(const Sale &s) { return columnText(QStringLiteral("ESTORNO ") + s.produtoNome, kHistoricoWidth); }
QString advanceHistory(const Sale &s) {
  return columnText(QStringLiteral("ANTECIPAÇÃO ") + s.produtoNome, kHistoricoWidth);
}

// operacao is 'I' for a new sale, 'A' for a change and 'E' for a deletion, as the three callers
// pass it.
AuditEntry saleAudit(QChar operacao, const Sale &s) {
  return {.operacao = operacao,
          .rotina = QStringLiteral("AUTO"),
          .historico = auditHistory(s),
          .favorecido = s.segurado,
          .valor = s.premio,
          .obs = auditRemark(s)};
}

// Whether the sale has a ledger entry with this history.
bool hasEntry(QSqlDatabase db, int sale, const QString &historico, bool *found, QString *error) {
  // Returns false only when the query fails; *found is set only after it ran.
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select 1 from conta_produtor where producao = ? and historico = ? limit 1"),
                 {sale, historico}, error))
    return false;
  *found = q.next();
  return true;
}

// One entry of the seller's account for this sale, with its audit row.
bool postEntry(QSqlDatabase db, const Sale &s, const QDate &data, double comissao, Money premio,
               const QString &historico, const QVariant &credito, const QVariant &debito, const AuditEntry &audit,
               QString *error) {
  // Every ledger entry is one installment with no discount or rate. Only one side is filled: a
  // refund passes a null credito and an advance a null debito.
  return Audit::execAudited(
      audit,
      QStringLiteral("insert into conta_produtor (producao, data, parcelas, segurado, seguradora, vendedor, corretora, "
                     "comissao, desconto, premio, taxa, historico, apolice, proposta, credito, debito) "
                     "values (?, ?, 1, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?, ?, ?)"),
      {s.codigo, data, s.segurado, s.seguradora, s.vendedor, Session::instance().brokerageCode(), comissao,
       premio.toVariant(), historico, text(s.apolice), text(s.proposta), credito, debito},
      error, db);
}

// The refund of a cancelled sale, debited once to the seller.
bool postRefund(QSqlDatabase db, const Sale &s, bool *posted, QString *error) {
  *posted = false;
  // Without a cancellation date, or with a refund of zero or less, there is nothing to post; this
  // is success with *posted false.
  if (!s.dtcancel.isValid() || s.vlrestorno <= Money()) return true;
  bool found = false;
  // The lookup by history makes the refund once-only: any later save finds the "ESTORNO" entry and
  // posts nothing.
  if (!hasEntry(db, s.codigo, refundHistory(s), &found, error)) return false;
  if (found) return true;
  // Dated today, with commission 0; the debit is the refund amount.
  if (!postEntry(db, s, QDate::currentDate(), 0, s.premio, refundHistory(s), QVariant(), s.vlrestorno.toVariant(),
                 {.operacao = u'I',
                  .rotina = kLedgerRoutine,
                  .historico = s.vendedorNome + QStringLiteral(" - Estorno"),
                  .valor = s.vlrestorno,
                  .obs = QStringLiteral("DEB. - ") + s.seguradoNome},
                 error))
    return false;
  *posted = true;
  return true;
}

// The 24 receivable installments of a sale with a policy number, when the brokerage's commission table has a
// row for the operator, branch and line and the sale has none yet (neither by its number nor, for rows of
// older sales, by operator, proposal and policy).
bool generateInstallments(QSqlDatabase db, const Sale &s, int *added, QString *error) {
  *added = 0;
  // A sale with no effective date, or with an installment value of zero or less, gets no
  // installments and still succeeds.
  if (!s.efetivacao.isValid() || s.vlrparcelas <= Money()) return true;
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select com2, com3, com4, com5 from com_segur_corretora "
                                "where seguradora = ? and filial = ? and tipo = ? limit 1"),
                 {s.seguradora, Session::instance().brokerageCode(), s.tipo}, error))
    return false;
  // Without a commission row for the operator, branch and line, nothing is generated, and this is
  // success.
  if (!q.next()) return true;
  double com[4];
  // com[0..3] hold com2..com5, used as the percentages of installments 2 to 5.
  for (int i = 0; i < 4; ++i) com[i] = q.value(i).toDouble();
  // Any existing receivable skips generation. It can be found by this sale's code, or for rows
  // written without one, by operator, proposal and policy.
  if (!execBound(q,
                 QStringLiteral("select 1 from docreceber where producao = ? "
                                "or (cliente = ? and doc = ? and nf = ?) limit 1"),
                 {s.codigo, s.seguradora, text(s.proposta), text(s.apolice)}, error))
    return false;
  if (q.next()) return true;
  QString account;
  // The bank account stays empty when parametros has no row.
  if (!execBound(q, QStringLiteral("select contabanco from parametros limit 1"), {}, error)) return false;
  if (q.next()) account = q.value(0).toString();

  QList<QVariantList> rows;
  for (int p = 1; p <= kInstallments; ++p) {
    // Installment p is due at offset p − 1 from efetivacao, so the first falls on the effective
    // date's own schedule.
    const QDate due = Schedules::dueDate(s.efetivacao, p - 1);
    QVariant liquido, valorpago, conta, pgto;
    // Installment 1 is written as settled: liquido is the full value, valorpago 0, and it carries
    // the bank account and a pgto equal to its due date. Installments 2 to 5 get their com
    // percentage of the value; for example, 100,00 with com3 = 12 gives installment 3 a liquido of
    // 12,00. Installments 6 to 24 leave these four columns null.
    if (p == 1) {
      liquido = s.vlrparcelas.toVariant();
      valorpago = 0.0;
      conta = account;
      pgto = due;
    } else if (p <= 5) {
      liquido = Money::percentOf(s.vlrparcelas, com[p - 2]).toVariant();
    }
    // Each row repeats the full installment value, type "OU", the proposal as doc and the policy
    // as nf.
    rows.append({s.seguradora, s.codigo, QStringLiteral("OU"), text(s.proposta), text(s.apolice), s.efetivacao,
                 s.vlrparcelas.toVariant(), p, due, liquido, valorpago, conta, pgto});
  }
  BatchInsert insert(db, QStringLiteral("docreceber"),
                     {QStringLiteral("cliente"), QStringLiteral("producao"), QStringLiteral("tipo"),
                      QStringLiteral("doc"), QStringLiteral("nf"), QStringLiteral("emissao"), QStringLiteral("valor"),
                      QStringLiteral("parc"), QStringLiteral("vencto"), QStringLiteral("liquido"),
                      QStringLiteral("valorpago"), QStringLiteral("conta"), QStringLiteral("pgto")},
                     kInstallments);
  // *added changes only after the whole batch is inserted.
  if (!insert.insert(rows, error)) return false;
  *added = kInstallments;
  return true;
}

// The commission percentage of the seller's table row for the sale (0 when none).
bool sellerPercentage(QSqlDatabase db, const Sale &s, double *com1, QString *error) {
  // For CONSORCIO the row must also match the seller; for other products any row for the operator
  // and product is taken.
  const bool consorcio = s.produtoNome == QLatin1String("CONSORCIO");
  QSqlQuery q(db);
  QString sql = QStringLiteral("select com1 from com_prod_filial where seguradora = ? and produto = ?");
  QVariantList values{s.seguradora, s.produto};
  if (consorcio) {
    sql += QStringLiteral(" and vendedor = ?");
    values << s.vendedor;
  }
  if (!execBound(q, sql + QStringLiteral(" limit 1"), values, error)) return false;
  *com1 = q.next() ? q.value(0).toDouble() : 0.0;
  return true;
}

}  // namespace

// Exact, case-sensitive comparisons; an empty or unknown text falls through to "04".
QString lineOf(const QString &ramo) {
  if (ramo == QLatin1String("AUTO")) return kAutoLine;
  if (ramo == QLatin1String("CONSORCIO")) return QStringLiteral("06");
  if (ramo == QLatin1String("VIDA INDIVIDUAL") || ramo == QLatin1String("VIDA COLETIVO")) return QStringLiteral("07");
  return QStringLiteral("04");
}

// A count of zero or less yields no value rather than dividing by it.
std::optional<Money> installmentAmount(Money premium, int installments) {
  if (installments <= 0) return std::nullopt;
  return premium.dividedBy(installments);
}

// The name is cut to 30 characters before the vehicle is added, and the whole is cut to 70.
QString auditHistory(const Sale &s) { return (s.seguradoNome.left(30) + QLatin1Char(' ') + s.veiculo).left(70); }

QString auditRemark(const Sale &s) {
  return (s.seguradoraNome + QLatin1Char(' ') + s.proposta + QLatin1Char(' ') + s.apolice).left(70);
}

bool saveNew(const Sale &s, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  // Each step in the lambda returns false on failure, and inTransaction then leaves nothing
  // written.
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        // Listed in the order of sp_i_segurosAuto's parameters; the operator is the session user
        // cut to 30 characters, and the operation date is today.
        const QVariantList values{text(s.tipo),
                                  columnText(Session::instance().user(), 30),
                                  QDate::currentDate(),
                                  s.produto,
                                  text(s.proposta),
                                  insertDate(s.producao),
                                  s.seguradora,
                                  s.vendedor,
                                  s.statusProp,
                                  s.premio.toVariant(),
                                  s.segurado,
                                  s.comissao,
                                  s.desconto,
                                  s.parcelas,
                                  text(s.veiculo),
                                  insertDate(s.vencto1a),
                                  s.vlrparcelas.toVariant(),
                                  text(s.formapgto),
                                  flag(s.seguroNovo),
                                  flag(s.renovacao),
                                  flag(s.endossoFlag),
                                  flag(s.reabilitacao),
                                  text(s.endosso),
                                  insertDate(s.efetivacao),
                                  s.canalV,
                                  s.origemV,
                                  flag(s.rede),
                                  flag(s.mercado)};
        if (!callProcedure(db, QStringLiteral("sp_i_segurosAuto"), values, failure)) return false;
        QSqlQuery q(db);
        // last_insert_id is read on the same connection right after the call, so it is the code
        // the procedure's insert generated.
        if (!execBound(q, QStringLiteral("select last_insert_id()"), {}, failure) || !q.next()) return false;
        // The policy number goes into both apolice and contrato, and absent dates are stored as
        // null.
        saved->codigo = q.value(0).toInt();
        // What the insert procedure does not take is kept as typed, never dropped.
        if (!execBound(
                db,
                QStringLiteral("update seguros set apolice = ?, contrato = ?, pgto1a = ?, dtcancel = ?, "
                               "vlrestorno = ? where codigo = ?"),
                {text(s.apolice), text(s.apolice), s.pgto1a.isValid() ? QVariant(s.pgto1a) : QVariant(),
                 s.dtcancel.isValid() ? QVariant(s.dtcancel) : QVariant(), s.vlrestorno.toVariant(), saved->codigo},
                failure))
          return false;
        // The audit row comes last, inside the transaction, so a failed audit also undoes the new
        // sale.
        return Audit::write(saleAudit(u'I', s), failure, db);
      },
      error);
  // A rolled-back insert reports code 0, not the code of a row that no longer exists.
  if (!ok) *saved = {};
  return ok;
}

bool saveChange(const Sale &s, Saved *saved, QString *error, QSqlDatabase db) {
  *saved = {};
  // The code is known before the transaction so that it can be reported even on failure; see 299.
  saved->codigo = s.codigo;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        // Listed in the order of sp_a_segurosauto's parameters; the null near the end fills a
        // parameter this screen does not supply.
        const QVariantList values{s.codigo,
                                  text(s.veiculo),
                                  s.seguradora,
                                  s.vendedor,
                                  s.comissao,
                                  s.desconto,
                                  s.parcelas,
                                  s.premio.toVariant(),
                                  text(s.formapgto),
                                  text(s.proposta),
                                  changeDate(s.producao),
                                  s.vlrparcelas.toVariant(),
                                  changeDate(s.vencto1a),
                                  changeDate(s.pgto1a),
                                  s.statusProp,
                                  changeDate(s.efetivacao),
                                  text(s.apolice),
                                  flag(s.seguroNovo),
                                  flag(s.renovacao),
                                  flag(s.endossoFlag),
                                  flag(s.reabilitacao),
                                  text(s.endosso),
                                  s.canalV,
                                  s.origemV,
                                  flag(s.rede),
                                  flag(s.mercado),
                                  QVariant(),
                                  changeDate(s.dtcancel),
                                  s.vlrestorno.toVariant(),
                                  s.segurado};
        // The sale is locked before anything is read: a second save of it waits, then finds the refund
        // and the installments this one posts.
        if (!execBound(db, QStringLiteral("select codigo from seguros where codigo = ? for update"), {s.codigo},
                       failure) ||
            !callProcedure(db, QStringLiteral("sp_a_segurosauto"), values, failure))
          return false;
        // The refund runs under the lock taken above, before the installments.
        if (!postRefund(db, s, &saved->refundPosted, failure)) return false;
        // Only a non-blank policy number updates the ledger entries' policy and triggers
        // installment generation.
        if (!s.apolice.trimmed().isEmpty()) {
          if (!execBound(db, QStringLiteral("update conta_produtor set apolice = ? where producao = ?"),
                         {text(s.apolice), s.codigo}, failure) ||
              !generateInstallments(db, s, &saved->installmentsAdded, failure))
            return false;
        }
        return Audit::write(saleAudit(u'A', s), failure, db);
      },
      error);
  // On failure the refund and installment results are cleared, because the transaction undid them,
  // but the code is kept.
  if (!ok) {
    *saved = {};
    saved->codigo = s.codigo;
  }
  return ok;
}

bool remove(const Sale &s, QString *error, QSqlDatabase db) {
  return inTransaction(
      db,
      [&](QString *failure) {
        return Audit::execAudited(saleAudit(u'E', s), QStringLiteral("delete from seguros where codigo = ?"),
                                  {s.codigo}, failure, db);
      },
      error);
}

bool acceptsClaims(const QString &statusName) { return statusName == QLatin1String("SINISTRO"); }

bool addClaim(int sale, const QString &statusName, const Claim &c, QString *error, QSqlDatabase db) {
  // The status check comes before the date check, so a refused status reports kClaimRefused even
  // when the date is missing.
  if (!acceptsClaims(statusName)) {
    *error = kClaimRefused;
    return false;
  }
  if (!c.data.isValid()) {
    *error = QStringLiteral("Informe a Data do Sinistro!");
    return false;
  }
  // "PARCIAL" is stored as "P", "AMBOS" as "A"; an empty choice is stored as null.
  const auto letter = [](const QString &choice) { return choice.isEmpty() ? QVariant() : QVariant(choice.left(1)); };
  // datapgto is null when invalid, and valorpago is null unless paid is set.
  return execBound(
      db,
      QStringLiteral("insert into sinistros (seguro, data, datapgto, valorpago, tipo, status, utilizado) "
                     "values (?, ?, ?, ?, ?, ?, ?)"),
      {sale, c.data, c.datapgto.isValid() ? QVariant(c.datapgto) : QVariant(),
       c.paid ? c.valorpago.toVariant() : QVariant(), letter(c.tipo), letter(c.status), letter(c.utilizado)},
      error);
}

AdvanceStep advanceStep(const Sale &s) {
  // Only the first six letters count, so "CANCELADA" and "DECLINADA" both refuse. The checks run
  // in order, so a refused status wins over a missing operator.
  const QString head = s.statusNome.left(6);
  if (head == QLatin1String("CANCEL") || head == QLatin1String("DECLIN")) return AdvanceStep::Refuse;
  if (s.seguradora == 0 || s.produto == 0) return AdvanceStep::MissingOperator;
  if (s.proposta.trimmed().isEmpty()) return AdvanceStep::Nothing;
  return AdvanceStep::Ask;
}

QList<AdvanceEntry> advanceEntries(const Sale &s, double com1, const QDate &today) {
  // The difference of two typed percentages, as typed (20,1 − 5,05 is 15,05, not 15,050000000000001).
  const double net = std::round((s.comissao - s.desconto) * 1e6) / 1e6;
  // For example, premium 1000,00 with commission 20 and discount 5 gives net 15 and brokerage
  // 150,00.
  const Money brokerage = Money::percentOf(s.premio, net);
  const bool consorcio = s.produtoNome == QLatin1String("CONSORCIO");
  double comissao = 0;
  Money premio;
  Money share;
  // Rede is tested first, so a sale with both flags gets 30 %. With Rede, brokerage 150,00 gives a
  // share of 45,00, and the entry records the brokerage as its premium.
  if (s.rede) {
    comissao = 30;
    premio = brokerage;
    share = Money::percentOf(brokerage, 30);
  } else if (s.mercado) {
    comissao = 70;
    premio = brokerage;
    share = Money::percentOf(brokerage, 70);
  } else {
    comissao = com1;
    premio = s.premio;
    // Only outside Rede and Mercado does the entry keep the sale's premium; CONSORCIO ignores com1
    // and takes all of the brokerage.
    share = consorcio ? brokerage : Money::percentOf(brokerage, com1);
  }
  // Split when parcelas is 0 (not typed) or 7 and above. A share of 45,01 is 4501 centavos; 4501 /
  // 2 = 2250 in integer division, so the second entry is 22,50 and the first 22,51.
  if (!consorcio && (s.parcelas <= 0 || s.parcelas > 6)) {
    const Money second = Money::fromCentavos(share.centavos() / 2);
    return {{1, today, comissao, premio, share - second}, {2, today.addDays(30), comissao, premio, second}};
  }
  // Six installments or fewer, or CONSORCIO: one entry dated today, numbered 0.
  return {{0, today, comissao, premio, share}};
}

bool advance(const Sale &s, int *posted, QString *error, QSqlDatabase db) {
  *posted = 0;
  // A sale not yet saved is refused before any transaction is opened.
  if (s.codigo == 0) {
    *error = QStringLiteral("Selecione um Registro");
    return false;
  }
  // The count stays outside the lambda and reaches *posted only after a commit, so a rolled-back
  // run reports 0.
  int count = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        // One advance per sale: whoever locks the sale first posts it, the other finds it posted.
        if (!execBound(q, QStringLiteral("select codigo from seguros where codigo = ? for update"), {s.codigo},
                       failure))
          return false;
        bool found = false;
        if (!hasEntry(db, s.codigo, advanceHistory(s), &found, failure)) return false;
        // An advance already posted ends in success with nothing added.
        if (found) return true;
        double com1 = 0;
        if (!sellerPercentage(db, s, &com1, failure)) return false;
        for (const AdvanceEntry &e : advanceEntries(s, com1, QDate::currentDate())) {
          // Only the audit history carries "Parc: 1" or "Parc: 2". The ledger history is
          // advanceHistory for both entries, so hasEntry finds either one.
          QString historico = s.vendedorNome + QStringLiteral(" - Ant. Auto");
          if (e.numero > 0) historico += QStringLiteral(" - Parc: ") + QString::number(e.numero);
          if (!postEntry(db, s, e.data, e.comissao, e.premio, advanceHistory(s), e.credito.toVariant(), QVariant(),
                         {.operacao = u'I',
                          .rotina = kLedgerRoutine,
                          .historico = historico,
                          .valor = e.credito,
                          .obs = QStringLiteral("CRED. - ") + s.seguradoNome},
                         failure))
            return false;
          ++count;
        }
        return true;
      },
      error);
  if (ok) *posted = count;
  return ok;
}

// ---- the list ----

namespace {

// Shared by both lists; the trailing space lets a WHERE clause follow. The inner joins leave out
// any sale whose operator, seller or insured has no row.
const QString kListColumns = QStringLiteral(
    "SELECT S.codigo, S.segurado, S.tipo, S.operador, S.data_operacao, S.produto, S.proposta, S.seguradora, "
    "S.vendedor, S.status_prop, COALESCE(NULLIF(S.apolice, ''), S.contrato) AS apolice, S.vlrcomissionado, "
    "S.producao, S.efetivacao, S.comA, S.descA, S.parcA, S.veiculo, S.valor1a, S.pgto1a, S.vencto1a, "
    "S.vlrparcelas, C.fantasia AS nomeseguradora, V.apelido AS nomevendedor, N.nome AS nomecliente, S.formapgtoA, "
    "S.Autosn, S.Autorn, S.Autoen, S.Autorea, S.endosso, S.canalV, S.origemV, S.redeA, S.mercadoA, S.dtcancel, "
    "S.vlrestorno FROM seguros S JOIN clientes C ON S.seguradora = C.codigo "
    "JOIN fornecedores V ON S.vendedor = V.codigo JOIN seguros_clientes N ON S.segurado = N.codigo ");

}  // namespace

// Only the Auto line, with no values to bind.
Statement initialList() { return {kListColumns + QStringLiteral("WHERE S.tipo = '03'"), {}}; }

Statement filteredList(const Filter &f) {
  // Each filled field appends an AND clause and its values in placeholder order, so sql and values
  // stay aligned.
  Statement s{kListColumns + QStringLiteral("WHERE S.tipo NOT IN ('01', '02', '05')"), {}};
  if (!f.segurado.trimmed().isEmpty()) {
    s.sql += QStringLiteral(" AND ") + LikePattern::condition(QStringLiteral("N.nome"));
    s.values << LikePattern::contains(f.segurado.trimmed());
  }
  if (f.produto != 0) {
    s.sql += QStringLiteral(" AND S.produto = ?");
    s.values << f.produto;
  }
  // Only when both dates are valid; one date alone filters nothing. BETWEEN includes both ends.
  if (f.inicio.isValid() && f.fim.isValid()) {
    s.sql += QStringLiteral(" AND S.producao BETWEEN ? AND ?");
    s.values << f.inicio << f.fim;
  }
  if (f.vendedor != 0) {
    s.sql += QStringLiteral(" AND S.vendedor = ?");
    s.values << f.vendedor;
  }
  return s;
}

// The same single key, as written in the query and as named in its result, for the paged reads.
QStringList orderKeys() { return {QStringLiteral("S.codigo")}; }
QStringList orderColumns() { return {QStringLiteral("codigo")}; }

}  // namespace AutoSale
