/*
 * Implements the receivable documents' commands and the consultation's SQL. Insert runs in a plain
 * transaction. Update, delete, settle and cancel go through changeDocument, which locks the
 * document with select ... for update and reruns the command after a deadlock. Each writing
 * command writes its audit row in the same transaction. Settling also books a ledger credit and
 * may create a remainder document, and cancelling books a reversing debit and clears the
 * settlement columns. The listing, the insurer groups and the totals are all built from one set of
 * conditions, so that they cover the same documents.
 */
#include "finance/core/receivables.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/likepattern.h"
#include "data/session.h"
#include "data/transaction.h"
#include "finance/core/documentnumbers.h"

namespace Receivables {

namespace {

using Bookkeeping::amountOrNull;
using Bookkeeping::dateOrNull;
using Bookkeeping::textOrNull;

// The audit text of a document: number, debtor's name and policy.
QString historyOf(const QString &doc, const QString &name, const QString &nf) { return doc + u' ' + name + u' ' + nf; }

// Gives the debtor's name used in the audit text of typed documents.
bool debtorName(QSqlDatabase db, int cliente, QString *name, QString *error) {
  return Bookkeeping::firstText(db, QStringLiteral("select nome from clientes where codigo = ?"), cliente, name, error);
}

// A command on the document as it stands, locked until the transaction ends: false with kNotFound when it
// is gone, or refused when it is settled in the closed period. A deadlock with another workstation runs the
// command again from its lock, as the bills' commands do.
bool changeDocument(QSqlDatabase db, int cod,
                    const std::function<bool(const QSqlRecord &row, QString *error)> &change, QString *error) {
  // The joined clientenome column is what auditOf and settle read from the locked row.
  return Bookkeeping::changeLocked(db,
                                   QStringLiteral("select D.*, C.nome as clientenome from docreceber D "
                                                  "left join clientes C on C.codigo = D.cliente where D.cod = ? for update"),
                                   cod, kNotFound, change, error, /*retried=*/true);
}

// Builds the audit entry from the locked row: its history is "doc name nf", and its favorecido is
// the row's cliente.
AuditEntry auditOf(QChar operacao, const QSqlRecord &row, Money valor, const QString &obs) {
  return {.operacao = operacao,
          .rotina = kRoutine,
          .historico =
              historyOf(row.value("doc").toString(), row.value("clientenome").toString(), row.value("nf").toString()),
          .favorecido = row.value("cliente").toInt(),
          .valor = valor,
          .obs = obs};
}

// The audit row of a document as typed: its text, the debtor, the net amount.
AuditEntry typedAudit(QChar operacao, const DocumentFields &f, const QString &name) {
  // An empty net amount is audited as a zero Money.
  return {.operacao = operacao,
          .rotina = kRoutine,
          .historico = historyOf(f.doc, name, f.nf),
          .favorecido = f.cliente,
          .valor = f.liquido.value_or(Money())};
}

}  // namespace

// Left joins keep a document whose debtor or account row is missing, and those names come back
// empty. Amounts and the installment stay QVariant, so a null stays null for the screen.
bool load(QSqlDatabase db, int cod, Document *d, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select D.cod, D.cliente, C.nome as clientenome, D.doc, D.nf, D.emissao, D.vencto, "
                                "D.valor, D.liquido, D.parc, D.conta, CC.descricao as contadescricao, D.planoconta, "
                                "D.pgto, D.valorpago, D.docorigem, D.producao from docreceber D "
                                                     "left join clientes C on C.codigo = D.cliente "
                                "left join contascorrente CC on CC.conta = D.conta where D.cod = ?"),
                 {cod}, error))
    return false;
  if (!q.next()) {
    *error = kNotFound;
    return false;
  }
  *d = Document{};
  d->cod = q.value("cod").toInt();
  d->cliente = q.value("cliente").toInt();
  d->clienteNome = q.value("clientenome").toString();
  d->doc = q.value("doc").toString();
  d->nf = q.value("nf").toString();
  d->emissao = storedDate(q.value("emissao"));
  d->vencto = storedDate(q.value("vencto"));
  d->valor = q.value("valor");
  d->liquido = q.value("liquido");
  d->parc = q.value("parc");
  d->conta = q.value("conta").toString();
  d->contaDescricao = q.value("contadescricao").toString();
  d->planoconta = q.value("planoconta").toString();
  d->pgto = storedDate(q.value("pgto"));
  d->valorpago = q.value("valorpago");
  d->docorigem = q.value("docorigem").toString();
  d->producao = q.value("producao");
  return true;
}

// A null or zero producao means there is no sale, so the info is returned empty without a query.
bool saleInfo(QSqlDatabase db, const QVariant &producao, SaleInfo *info, QString *error) {
  *info = SaleInfo{};
  if (producao.isNull() || producao.toInt() == 0) return true;
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select SC.nome as segurado, V.apelido as vendedor, R.fantasia as repasse, "
                                "A.nome as adm from seguros S "
                                "left join seguros_clientes SC on SC.codigo = S.segurado "
                                "left join fornecedores V on V.codigo = S.vendedor "
                                "left join fornecedores R on R.codigo = S.produtor "
                                "left join adma A on A.codigo = S.administradora where S.codigo = ?"),
                 {producao.toInt()}, error))
    return false;
  // A missing insurance row leaves all four names empty and still succeeds.
  if (q.next()) {
    info->segurado = q.value("segurado").toString();
    info->vendedor = q.value("vendedor").toString();
    info->repasse = q.value("repasse").toString();
    info->adm = q.value("adm").toString();
  }
  return true;
}

bool openingCleanUp(QSqlDatabase db, QString *error) {
  // The procedure is called with debtor 0 to delete documents left without a debtor.
  return callProcedure(db, QStringLiteral("sp_d_docscliente0"), {0}, error);
}

bool exists(QSqlDatabase db, int cliente, const QString &doc, bool *found, QString *error) {
  QSqlQuery q(db);
  // The index on (cliente, doc, parc) is forced, and one matching row is enough.
  if (!execBound(q,
                 QStringLiteral("select 1 from docreceber force index (ix_docreceber_cliente_doc_parc) "
                                "where cliente = ? and doc = ? limit 1"),
                 {cliente, doc}, error))
    return false;
  *found = q.next();
  return true;
}

bool insert(QSqlDatabase db, const DocumentFields &f, int *cod, QString *error) {
  return inTransaction(
      db,
      [&](QString *err) {
        QString name;
        // The debtor's name is read first because the audit text needs it.
        if (!debtorName(db, f.cliente, &name, err)) return false;
        QSqlQuery q(db);
        // A missing installment is bound as a null of type Int.
        if (!execBound(
                q,
                QStringLiteral("insert into docreceber (cliente, doc, emissao, vencto, valor, liquido, nf, parc) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {f.cliente, f.doc, dateOrNull(f.emissao), dateOrNull(f.vencto), amountOrNull(f.valor),
                 amountOrNull(f.liquido), textOrNull(f.nf),
                 f.parc.isNull() ? QVariant(QMetaType(QMetaType::Int)) : f.parc},
                err))
          return false;
        *cod = q.lastInsertId().toInt();
        return Audit::write(typedAudit(u'I', f, name), err, db);
      },
      error);
}

bool update(QSqlDatabase db, int cod, const DocumentFields &f, QString *error) {
  return changeDocument(
      db, cod,
      [&](const QSqlRecord &, QString *err) {
        // The locked row itself is unused. The lock only proves the document still exists and
        // keeps other workstations out until commit.
        QString name;
        if (!debtorName(db, f.cliente, &name, err)) return false;
        // The audit row is written before the update, and both share the locked transaction. The
        // update does not include parc.
        if (!Audit::write(typedAudit(u'A', f, name), err, db)) return false;
        return execBound(db,
                         QStringLiteral("update docreceber set cliente = ?, doc = ?, emissao = ?, vencto = ?, "
                                        "valor = ?, liquido = ?, nf = ? where cod = ?"),
                         {f.cliente, f.doc, dateOrNull(f.emissao), dateOrNull(f.vencto), amountOrNull(f.valor),
                          amountOrNull(f.liquido), textOrNull(f.nf), cod},
                         err);
      },
      error);
}

bool remove(QSqlDatabase db, int cod, const QString &reason, QString *error) {
  return changeDocument(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        // The audit amount is the stored net amount, read under the lock. The procedure runs only
        // if that audit write succeeded.
        return Audit::write(auditOf(u'E', row, Money::fromStored(row.value("liquido")), reason), err, db) &&
               callProcedure(db, QStringLiteral("sp_d_docsreceber"), {cod}, err);
      },
      error);
}

bool settle(QSqlDatabase db, const Settlement &s, Settled *result, QString *error) {
  *result = Settled{};
  // The checks run before any lock, so a refused settlement never touches the document.
  if (!Bookkeeping::settlementComplete(s.conta, s.planoconta, s.pgto, s.valorpago)) {
    *error = kIncomplete;
    return false;
  }
  // The payment date must be today unless the level is "5". For example, a payment dated yesterday
  // at level "3" gives kOtherDate.
  if (s.pgto != s.today && s.level != kFullAccess) {
    *error = kOtherDate;
    return false;
  }
  // mayWriteDated checks the payment date before the document is locked.
  if (!mayWriteDated(db, {s.pgto}, error)) return false;
  Settled done;
  const bool ok = changeDocument(
      db, s.cod,
      [&](const QSqlRecord &row, QString *err) {
        // Also clears any remainder fields set by an earlier attempt, so a rerun starts from
        // nothing.
        done = Settled{};  // nothing of an attempt a deadlock undid
        // Settled meanwhile from another workstation: its money is already booked.
        if (!Bookkeeping::stillOpen(row, kAlreadySettled, err)) return false;
        const QString doc = row.value("doc").toString();
        const QString name = row.value("clientenome").toString();
        const Money net = Money::fromStored(row.value("liquido"));
        if (!execBound(db,
                       QStringLiteral("update docreceber set conta = ?, planoconta = ?, pgto = ?, valorpago = ?, "
                                      "docorigem = ? where cod = ?"),
                       {s.conta, s.planoconta, s.pgto, s.valorpago.toVariant(), textOrNull(s.docorigem), s.cod}, err))
          return false;
        if (!Audit::write(auditOf(u'B', row, s.valorpago, QStringLiteral("BAIXA MANUAL")), err, db)) return false;
        // A full payment (paid at least the net amount) gives "Vlr ref rec " + name, and a part
        // payment gives "Vlr ref rec por conta " + name. The text is cut to the ledger's width.
        done.history = columnText(
            (s.valorpago >= net ? QStringLiteral("Vlr ref rec ") : QStringLiteral("Vlr ref rec por conta ")) + name,
            Bookkeeping::kLedgerHistoryWidth);
        // A credit for the paid amount into the chosen account, on the payment date and account
        // plan.
        Bookkeeping::LedgerRow credit = Bookkeeping::documentLedgerRow(s.conta, s.pgto, doc, s.docorigem, done.history,
                                                                       s.planoconta, true, s.valorpago);
        // The row is stamped with the operator, the day and the time of the request.
        credit.stamp(Session::instance().user(), s.today, s.now);
        if (!Bookkeeping::insertLedgerRow(db, credit, nullptr, err)) return false;
        const Money rest = remainderOf(net, s.valorpago);
        // Nothing more is done unless a remainder was asked for and remainderOf leaves something
        // above zero.
        if (!s.remainder || rest <= Money()) return true;
        done.remainderDoc = DocumentNumbers::remainderOf(doc);
        done.remainderValue = rest;
        QSqlQuery q(db);
        // The remainder copies the original's debtor, type, due date, nf, installment, sale,
        // administrator and company. It gets the derived number, is issued on the payment date,
        // has valor and liquido set to the rest, and stays open because it has no pgto.
        if (!execBound(q,
                       QStringLiteral("insert into docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, "
                                      "nf, parc, producao, adma, empresa) "
                                      "select cliente, tipo, ?, ?, vencto, ?, ?, nf, parc, producao, adma, empresa "
                                      "from docreceber where cod = ?"),
                       {done.remainderDoc, s.pgto, rest.toVariant(), rest.toVariant(), s.cod}, err))
          return false;
        done.remainderCod = q.lastInsertId().toInt();
        // The original's net amount is lowered to what was paid, so the two documents together
        // keep the first net amount. For example, 100,00 with 60,00 paid leaves 60,00 settled and
        // a new open 40,00 document.
        return execBound(db, QStringLiteral("update docreceber set liquido = ? where cod = ?"),
                         {s.valorpago.toVariant(), s.cod}, err);
      },
      error);
  // The result is filled in only when the transaction commits.
  if (ok) *result = done;
  return ok;
}

bool cancel(QSqlDatabase db, int cod, const QString &reason, const QString &level, QString *error) {
  // The level is checked before any lock.
  if (level != kFullAccess) {
    *error = kNoCancelRight;
    return false;
  }
  return changeDocument(
      db, cod,
      [&](const QSqlRecord &row, QString *err) {
        QDate pgto;
        // Cancelled meanwhile from another workstation: the reversing debit is already booked.
        if (!Bookkeeping::stillSettled(row, kAlreadyOpen, &pgto, err)) return false;
        // The reversal and its audit use the stored amount paid, not the net amount.
        const Money paid = Money::fromStored(row.value("valorpago"));
        if (!Audit::write(auditOf(u'C', row, paid, reason), err, db)) return false;
        // The reversing debit carries no operator, day or time of entry.
        const Bookkeeping::LedgerRow debit = Bookkeeping::reversalOf(
            row, pgto, QStringLiteral("Vlr ref cancelamento da baixa ") + row.value("clientenome").toString(), false,
            paid);
        if (!Bookkeeping::insertLedgerRow(db, debit, nullptr, err)) return false;
        // The settlement columns, including interest, discount and obsI, are cleared, so the
        // document lists as open again.
        return execBound(db,
                         QStringLiteral("update docreceber set conta = null, planoconta = null, pgto = null, "
                                        "juros = null, planojuros = null, desconto = null, valorpago = null, "
                                        "obsI = null, docorigem = null where cod = ?"),
                         {cod}, err);
      },
      error);
}

// ---- the consultation ----

namespace {

using Bookkeeping::Conditions;

// The mode's condition and every filter: the rows listed and the mode's total take the same, the payment
// period and the origin document included in every mode (an open mode with a payment period lists
// nothing), so a total always sums exactly the documents listed.
Conditions conditionsOf(const Filter &f) {
  Conditions c;
  c.addMode(f.mode, f.today, QStringLiteral("(1=1)"));
  // doc and nf are matched as prefixes after trimming.
  c.addPrefix(QStringLiteral("D.doc"), f.doc.trimmed());
  c.addPrefix(QStringLiteral("D.nf"), f.nf.trimmed());
  c.addPeriod(QStringLiteral("D.emissao"), f.emissaoStart, f.emissaoEnd);
  c.addPeriod(QStringLiteral("D.vencto"), f.venctoStart, f.venctoEnd);
  c.addKey(QStringLiteral("D.cliente"), f.cliente);
  c.addKey(QStringLiteral("D.adma"), f.adma);
  // Only the first two characters of the type are compared.
  if (!f.tipo.isEmpty()) c.add(QStringLiteral("D.tipo = ?"), {f.tipo.left(2)});
  // The payment period applies in every mode, including open documents, whose null pgto never
  // falls in a period.
  c.addPeriod(QStringLiteral("D.pgto"), f.pgtoStart, f.pgtoEnd);
  if (!f.docorigem.isEmpty()) c.add(QStringLiteral("D.docorigem = ?"), {f.docorigem});
  return c;
}


// The documents with their debtor. The documents lead and each finds its debtor by key: left to itself
// the server starts from the few debtors and sorts every document of each. Ordered by insurer, each
// name's documents are read on their own through the index on (cliente, vencto, cod).
const QString kJoin = QStringLiteral("docreceber D straight_join clientes C on C.codigo = D.cliente");

}  // namespace

Statement listing(const Filter &f) {
  const Conditions c = conditionsOf(f);
  // The SQL has no order by, because the caller adds it from listingKeys. The debtor's fantasia is
  // read as nome with null turned into empty, and the net amount is read as valor.
  return {QStringLiteral("select coalesce(C.fantasia, '') as nome, D.doc, D.emissao, D.vencto, D.liquido as valor, "
                         "D.cod, D.pgto, D.valorpago, D.cliente, D.nf, D.parc, D.producao "
                         "from ") +
              kJoin + QStringLiteral(" where ") + c.joined(),
          c.values};
}

QStringList listingKeys(const Filter &f) {
  // D.cod ends both orders and breaks ties between equal due dates, which keeps the pages in a
  // fixed sequence.
  if (f.byInsurer)
    return {QStringLiteral("coalesce(C.fantasia, '')"), QStringLiteral("D.vencto"), QStringLiteral("D.cod")};
  return {QStringLiteral("D.vencto"), QStringLiteral("D.cod")};
}

QStringList listingKeyColumns(const Filter &f) {
  // These are the same keys, position for position, under the column names the listing's select
  // gives them.
  if (f.byInsurer) return {QStringLiteral("nome"), QStringLiteral("vencto"), QStringLiteral("cod")};
  return {QStringLiteral("vencto"), QStringLiteral("cod")};
}

Statement insurerGroups(const Filter &f) {
  const Conditions c = conditionsOf(f);
  // The same name expression as the listing's order, so that the server's collation decides the ties.
  // Each debtor looks for its first document by the index on cliente: an exists would be turned into a
  // join that reads every document.
  return {QStringLiteral("select dense_rank() over (order by coalesce(C.fantasia, '')) as grupo, C.codigo "
                         "from clientes C where (select 1 from docreceber D where D.cliente = C.codigo and ") +
              c.joined() + QStringLiteral(" limit 1) is not null order by grupo, C.codigo"),
          c.values};
}

Statement total(const Filter &f) {
  // This uses the same join and conditions as the listing, so the sum covers exactly the listed
  // rows.
  return Bookkeeping::sumStatement(QStringLiteral("D.liquido"), kJoin, conditionsOf(f));
}

bool totalOf(QSqlDatabase db, const Filter &f, Money *sum, QString *error) {
  return Bookkeeping::sumOf(db, total(f), sum, error);
}

Statement originDocuments(const QDate &start, const QDate &end, const QVariant &cliente, const QVariant &adma) {
  Statement s{QStringLiteral("select distinct docorigem from docreceber where pgto between ? and ? "
                             "and docorigem is not null and docorigem <> ''"),
              {start, end}};
  // A null or invalid key skips that filter, and a given key is bound as an integer.
  if (!cliente.isNull() && cliente.isValid()) {
    s.sql += QStringLiteral(" and cliente = ?");
    s.values << cliente.toInt();
  }
  if (!adma.isNull() && adma.isValid()) {
    s.sql += QStringLiteral(" and adma = ?");
    s.values << adma.toInt();
  }
  s.sql += QStringLiteral(" order by docorigem");
  return s;
}

RowState rowState(const QVariant &pgto, const QVariant &vencto, const QDate &today) {
  // A stored payment date wins over everything else. An open document is overdue only when its due
  // date is before today: due yesterday is Overdue, while due today or with no due date is
  // Upcoming.
  if (storedDate(pgto).isValid()) return RowState::Settled;
  const QDate due = storedDate(vencto);
  return due.isValid() && due < today ? RowState::Overdue : RowState::Upcoming;
}

QVariantMap ReceiptPrefill::toMap() const {
  // Money goes in through QVariant::fromValue, so fromMap can read it back with value<Money>().
  return {{QStringLiteral("valor"), QVariant::fromValue(valor)},
          {QStringLiteral("sacado"), sacado},
          {QStringLiteral("referente"), referente}};
}

ReceiptPrefill ReceiptPrefill::fromMap(const QVariantMap &map) {
  return {.valor = map.value(QStringLiteral("valor")).value<Money>(),
          .sacado = map.value(QStringLiteral("sacado")).toString(),
          .referente = map.value(QStringLiteral("referente")).toString()};
}

ReceiptPrefill receiptFor(const Document &d) {
  // The stored net amount becomes the receipt's value, so a partly settled document shows what was
  // actually paid.
  return {.valor = Money::fromStored(d.liquido),
          .sacado = d.clienteNome,
          .referente = QStringLiteral("Quitação do documento ") + d.doc};
}

}  // namespace Receivables
