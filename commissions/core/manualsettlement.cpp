/*
 * Settles one sale installment by hand: it credits the producer's share in `conta_produtor` at
 * most once per sale and installment, and then either only relabels the receivable in `docreceber`
 * (an advance) or settles it. Settling updates the receivable or creates one, writes its audit row
 * and, when the receivable existed, a cash-flow row in `financeiro`. `run` first checks the
 * installment range and the closed period, then locks the sale through `lockSale`, then locks the
 * receivable, so that concurrent runs on the same installment take turns. `search` builds the sale
 * lookup by proposal, contract or insured name.
 */
#include "commissions/core/manualsettlement.h"

#include <QSqlQuery>
#include <QTime>

#include "commissions/core/salesearch.h"
#include "commissions/core/statementlayouts.h"
#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

namespace ManualSettlement {

namespace {

// Used as the operation time of the cash-flow row.
QString hourNow() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// The sale as the commands need it, read under a lock so that two workstations on the same installment
// take turns: the second one finds the first one's credit and settlement.
struct LockedSale {
  ::Statement::Sale sale;
  // Read with the sale; `run` applies it only to installment 2's credit.
  Money desccom;
  QString fantasia;
};

// The first query locks only the sale's row; it does not check that the row exists, so a missing
// sale is caught when the second query returns nothing.
bool lockSale(QSqlDatabase db, int codigo, LockedSale *locked, QString *error) {
  QSqlQuery q(db);
  // Only the sale's own row is locked; its seller, insurer and insured are read as they stand.
  if (!execBound(q, QStringLiteral("select codigo from seguros where codigo = ? for update"), {codigo}, error))
    return false;
  if (!execBound(q,
                 QStringLiteral("select S.segurado, S.seguradora, S.vendedor, S.produtor, S.com1, S.com2, S.com3, "
                                "S.com4, S.com5, S.com6, S.desccom, S.proposta, S.contrato, V.apelido, C.fantasia, "
                                "F.nome from seguros S left join fornecedores V on V.codigo = S.vendedor "
                                "left join clientes C on C.codigo = S.seguradora "
                                "left join seguros_clientes F on F.codigo = S.segurado "
                                "where S.codigo = ?"),
                 {codigo}, error))
    return false;
  if (!q.next()) {
    *error = QStringLiteral("Consulte um Seguro!");
    return false;
  }
  ::Statement::Sale &s = locked->sale;
  s.codigo = codigo;
  s.segurado = q.value(0).toInt();
  s.seguradora = q.value(1).toInt();
  s.vendedor = q.value(2).toInt();
  s.produtor = q.value(3).toInt();
  // Column 4 + i holds the commission of installment i + 1.
  for (int i = 0; i < kLastInstallment; ++i) s.com[i] = q.value(4 + i).toDouble();
  locked->desccom = Money::fromStored(q.value(10));
  s.proposta = q.value(11).toString();
  s.contrato = q.value(12).toString();
  s.apelido = q.value(13).toString();
  locked->fantasia = q.value(14).toString();
  s.nomeSegurado = q.value(15).toString();
  return true;
}

}  // namespace

Statement search(SearchBy by, const QString &text) {
  switch (by) {
    case SearchBy::Proposal:
      // Proposal and contract searches pass `false` and the name search passes `true`; `Name`, or
      // any value not listed, reaches the name search after the switch.
      return SaleSearch::where(QStringLiteral("S.proposta"), text, false);
    case SearchBy::Contract:
      return SaleSearch::where(QStringLiteral("S.contrato"), text, false);
    case SearchBy::Name:
      break;
  }
  return SaleSearch::where(QStringLiteral("F.nome"), text, true);
}

bool run(QSqlDatabase db, const Request &r, Result *result, QString *error) {
  const int n = r.installment;
  // Checked before any database work, so an out-of-range installment never opens a transaction.
  if (n < 1 || n > kLastInstallment) {
    if (error) *error = QStringLiteral("Nº da Parcela deve ser de 1 a %1!").arg(kLastInstallment);
    return false;
  }
  // The credit is dated today; a settlement also books the receipt on its date.
  QString refusal;
  // Only Settle adds the receipt date; the other commands pass an empty `QDate` in its place.
  if (!mayWriteDated(db, {r.today, r.command == Command::Settle ? r.received : QDate()}, &refusal)) {
    if (error) *error = refusal;
    return false;
  }
  Result out;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        LockedSale locked;
        if (!lockSale(db, r.sale, &locked, failure)) return false;
        const ::Statement::Sale &sale = locked.sale;
        // A sale without a proposal is refused because the receivable is looked up and written
        // with the proposal as its `doc`.
        if (sale.proposta.trimmed().isEmpty()) {
          *failure = QStringLiteral("Escolha um Produto com Proposta!");
          return false;
        }
        QSqlQuery q(db);
        // The receivable installment, locked with the sale's lock already held.
        if (!execBound(q,
                       QStringLiteral("select cod, pgto from docreceber force index (ix_docreceber_cliente_doc_parc) "
                                      "where cliente = ? and doc = ? and parc = ? order by cod limit 1 for update"),
                       {sale.seguradora, sale.proposta, n}, failure))
          return false;
        // `cod` stays null when no receivable exists; an advance then changes nothing there, and a
        // settlement creates one.
        QVariant cod;
        if (q.next()) {
          cod = q.value(0);
          out.receivableFound = true;
          const QDate paid = q.value(1).toDate();
          // Only a settlement refuses an installment already paid, naming the payment date; an
          // advance goes on.
          if (r.command == Command::Settle && paid.isValid()) {
            *failure = QStringLiteral("Parcela já baixada em %1!").arg(paid.toString(QStringLiteral("dd/MM/yyyy")));
            return false;
          }
        }

        // The producer's credit, once per sale and installment whatever the insurer, by the rule the
        // statement import applies; installment 2 carries the sale's deduction.
        if (sale.percent(n) > 0) {
          if (!execBound(q, QStringLiteral("select 1 from conta_produtor where producao = ? and parcelas = ? limit 1"),
                         {r.sale, n}, failure))
            return false;
          out.earlierCredit = q.next();
          if (!out.earlierCredit) {
            const ::Statement::Credit credit =
                ::Statement::Rules::saleShare(sale, n, r.amount, n == 2 ? locked.desccom : Money());
            out.credit = credit.amount;
            const QString history = (r.command == Command::Advance ? QStringLiteral("Antecipação Com. Parc. ")
                                                                   : QStringLiteral("Pgto Com. Parc. ")) +
                                    QString::number(n);
            // The credit goes to the sale's `produtor` as `repasse`, with `taxa` 0; its audit row
            // records the amount received, not the credit.
            if (!execBound(db,
                           QStringLiteral("insert into conta_produtor (producao, data, parcelas, segurado, "
                                          "seguradora, vendedor, repasse, comissao, desconto, premio, taxa, "
                                          "historico, proposta, credito) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                           {r.sale, r.today, n, sale.segurado, sale.seguradora, sale.vendedor, sale.produtor,
                            credit.percent, credit.discount.toVariant(), credit.base.toVariant(), history,
                            sale.proposta, credit.amount.toVariant()},
                           failure) ||
                !Audit::write({.operacao = u'I',
                               .rotina = QStringLiteral("CONTA_PRODUTOR"),
                               .historico = sale.apelido + QStringLiteral(" - Parc. ") + QString::number(n),
                               .valor = r.amount,
                               .obs = QStringLiteral("CRED. - ") + sale.nomeSegurado},
                              failure, db))
              return false;
            out.credited = true;
          }
        }

        // An empty account is stored as NULL in `docreceber`.
        const QVariant account = r.account.isEmpty() ? QVariant() : QVariant(r.account);
        if (r.command != Command::Settle) {
          // An advance leaves the receivable open: only its origin document changes.
          return cod.isNull() || execBound(db, QStringLiteral("update docreceber set docorigem = ? where cod = ?"),
                                           {r.invoice, cod}, failure);
        }
        // Shared by both settle paths, so either one writes the same audit row.
        const AuditEntry settled{
            .operacao = u'B',
            .rotina = QStringLiteral("DOC. RECEBER"),
            .historico = QStringLiteral("P: ") + sale.proposta + QStringLiteral(" - Parc. ") + QString::number(n),
            .favorecido = sale.segurado,
            .valor = r.amount,
            .obs = QStringLiteral("BAIXA MANUAL")};
        if (cod.isNull())
          // No installment generated: it is written already settled, without a cash-flow row.
          return execBound(db,
                           QStringLiteral("insert into docreceber (cliente, tipo, doc, emissao, vencto, pgto, valor, "
                                          "liquido, valorpago, nf, conta, parc, producao) "
                                          "values (?, 'OU', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {sale.seguradora, sale.proposta, r.received, r.received, r.received, r.amount.toVariant(),
                            r.amount.toVariant(), r.amount.toVariant(), sale.contrato, account, n, r.sale},
                           failure) &&
                 Audit::write(settled, failure, db);
        // Then the audit row, then the cash-flow row, where a NULL account becomes an empty text
        // and the operator comes from the session.
        return execBound(db,
                         QStringLiteral("update docreceber set conta = ?, pgto = ?, valorpago = ?, liquido = ?, "
                                        "docorigem = ?, producao = ? where cod = ?"),
                         {account, r.received, r.amount.toVariant(), r.amount.toVariant(), r.invoice, r.sale, cod},
                         failure) &&
               Audit::write(settled, failure, db) &&
               execBound(
                   db,
                   QStringLiteral("insert into financeiro (conta, data, doc, docorigem, historico, tipo, "
                                  "credito, operador, data_operacao, hora_operacao) "
                                  "values (?, ?, ?, ?, ?, 'C', ?, ?, ?, ?)"),
                   {account.isNull() ? QVariant(QString()) : account, r.received, sale.proposta, r.invoice,
                    QStringLiteral("Vlr Ref Rec ") + locked.fantasia + QStringLiteral(" - Parc ") + QString::number(n),
                    r.amount.toVariant(), Session::instance().user(), r.today, hourNow()},
                   failure);
      },
      error);
  // `*result` is written only on success.
  if (ok && result) *result = out;
  return ok;
}

}  // namespace ManualSettlement
