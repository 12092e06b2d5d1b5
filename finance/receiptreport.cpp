/*
 * Declares the receipt report, which takes a direction, an amount, the other party's CPF or CNPJ,
 * name and reference, and produces a single row. Its bands callback resolves the direction, reads
 * the user's financeiro rights level and settles the party's name. It then issues the receipt in
 * the database and lays out its page. registerFinanceReports adds this declaration and the other
 * finance report declarations to the report registry.
 */
#include "finance/receiptreport.h"

#include "app/record/rights.h"
#include "commissions/ledgerreports.h"
#include "finance/accountreports.h"
#include "finance/payablesreports.h"
#include "finance/core/receipt.h"
#include "finance/receivablesreports.h"
#include "finance/supplierreports.h"

namespace ReceiptReport {

// Reuses the ledger receipt page with a 14-point body and the place line centered.
Report::Definition page(const Receipts::Printed &receipt) {
  return LedgerReports::receiptPage(receipt, {.bodySize = 14, .placeAlign = Report::Align::Center});
}

const Report::Declaration &declaration() {
  using K = Report::Filter::Kind;
  static const Report::Declaration report{
      .name = QStringLiteral("recibo"),
      .caption = QStringLiteral("Recibo"),
      .description = QStringLiteral("emite o recibo de entrada ou saída, numerado e auditado (Documentos a Receber, Recibo)"),
      .screen = QStringLiteral("TFrmReceber"),
      .filters = {{QStringLiteral("tipo"), K::Choice, QStringLiteral("dinheiro recebido (entrada) ou pago (saida)"), true,
                   {}, {QStringLiteral("entrada"), QStringLiteral("saida")}},
                  {QStringLiteral("valor"), K::Amount, QStringLiteral("valor do recibo"), true},
                  {QStringLiteral("cpf"), K::Text, QStringLiteral("CPF ou CNPJ da outra parte")},
                  {QStringLiteral("sacado"), K::Text, QStringLiteral("nome da outra parte (senão o cadastrado para o CPF/CNPJ)")},
                  {QStringLiteral("referente"), K::Text, QStringLiteral("referente a")}},
      .query = {},
      .rows = Report::oneRow,
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            // Anything other than "entrada" is treated as a payment out.
            const Receipt::Direction direction = values.text(QStringLiteral("tipo")) == QLatin1String("entrada")
                                                     ? Receipt::Direction::In
                                                     : Receipt::Direction::Out;
            QString failure;
            // A non-empty failure from the rights lookup aborts the report with that message.
            const QString level = Rights::level(QStringLiteral("financeiro"), &failure);
            if (!failure.isEmpty()) {
              *error = failure;
              return false;
            }
            const QString document = values.text(QStringLiteral("cpf")).trimmed();
            QString name = values.text(QStringLiteral("sacado"));
            // as leaving the CPF field does: the registered name, except for level "2" who names by hand
            if (name.trimmed().isEmpty() && !document.isEmpty() && level != QLatin1String("2") &&
                !Receipt::lookUpName(db, direction, document, &name, error))
              return false;
            // After the optional lookup, a blank name stops the report before any receipt is
            // issued.
            if (name.trimmed().isEmpty()) {
              *error = QStringLiteral("Informe o sacado com --sacado NOME ou um CPF/CNPJ cadastrado com --cpf.");
              return false;
            }
            Receipts::Printed receipt;
            // A missing amount is issued as Money(), and the receipt is marked as a cash entry
            // only for rights level "5".
            if (!Receipt::issue(db,
                                {.direction = direction,
                                 .name = name,
                                 .document = document,
                                 .reference = values.text(QStringLiteral("referente")),
                                 .value = values.amount(QStringLiteral("valor")).value_or(Money()),
                                 .cashEntry = level == QLatin1String("5")},
                                &receipt, error))
              return false;
            *report = page(receipt);
            return true;
          },
  };
  return report;
}

}  // namespace ReceiptReport

// Registers every finance report declaration, with the account reports added last by their own
// function.
void registerFinanceReports() {
  Report::Registry::add(ReceiptReport::declaration());
  Report::Registry::add(ReceivablesReports::listingReport());
  Report::Registry::add(ReceivablesReports::byInsurerReport());
  Report::Registry::add(ReceivablesReports::insurerTotalsReport());
  Report::Registry::add(ReceivablesReports::spreadsheetReport());
  Report::Registry::add(PayablesReports::openReport());
  Report::Registry::add(PayablesReports::paidReport());
  Report::Registry::add(SupplierReports::declaration());
  registerAccountReports();
}
