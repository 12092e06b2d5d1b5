/*
 * Builds the producer ledger's report layouts and declares the three reports that print them, then
 * registers these with the other commissions reports. Each Declaration pairs its filters with
 * either a query or a rows callback that fills the rows, and a bands callback that builds the
 * Report::Definition. statement() and payments() lay out a header, the columns, the totals and the
 * shared footer(), while receiptPage() lays one title band over a single row. The declarations are
 * function-local statics, built on the first call, so every call returns the same object.
 */
#include "commissions/ledgerreports.h"

#include "app/frmprincipal.h"
#include "app/record/display.h"
#include "commissions/autorereport.h"
#include "commissions/paymentreports.h"
#include "commissions/reconciliationreport.h"
#include "commissions/statementreport.h"
#include "common/report/columns.h"

namespace LedgerReports {

namespace {

using Report::Align;

// Amounts print with digit grouping and two decimals; rates use kRate, with two decimals and no
// grouping.
const QString kAmount = QStringLiteral("#,##0.00");
const QString kRate = QStringLiteral("0.00");

using Report::Column;
using Report::declareColumns;

// Positions are millimetres from the band's top left. The base caption takes the left half, the
// date and time start at the middle, and the page number is right-aligned in the last 30.
// Everything is placed from r.width(), so the footer fits both the landscape and the portrait
// layouts.
void footer(Report::Definition &r) {
  const double w = r.width();
  r.pageFooter(8)
      .rule(1)
      .text({0, 2, w / 2, 5}, TFrmPrincipal::kBaseCaption, {.size = 7})
      .text({w / 2, 2, 20, 5}, QStringLiteral("Data/Hora:"), {.size = 7})
      .date({w / 2 + 16, 2, 18, 5}, {.size = 7})
      .time({w / 2 + 34, 2, 16, 5}, {.size = 7})
      .page({w - 30, 2, 30, 5}, {.size = 7, .align = Align::Right}, QStringLiteral("Pág: %1"));
}

}  // namespace

void pageFooter(Report::Definition &r) { footer(r); }

Report::Definition statement(const QString &start, const QString &end, const QString &producer,
                             const Ledger::ProducerDetails &bank) {
  Report::Definition r;
  r.setLandscape();
  // setLandscape must come before width(), since w is read once and every column below derives
  // from it.
  const double w = r.width();  // 277 mm
  r.pageHeader(18)
      .text({0, 0, w, 7}, QStringLiteral("Extrato de Conta de ") + start + QStringLiteral(" à ") + end,
            {.size = 12, .bold = true})
      .text({0, 9, 90, 5}, QStringLiteral("Repasse:") + producer, {.bold = true})
      .text({92, 9, 60, 5}, QStringLiteral("Banco:") + bank.banco)
      .text({154, 9, 40, 5}, QStringLiteral("Agência:") + bank.agencia)
      .text({196, 9, 40, 5}, QStringLiteral("Conta:") + bank.cc);
  // Each column gives caption, field, left offset and width, then an optional format and
  // alignment. The offsets leave a 1 mm gap after each column: Data ends at 18 and Segurado starts
  // at 19. Histórico takes the rest, 277 − 224 = 53 mm.
  declareColumns(r, {{QStringLiteral("Data"), QStringLiteral("data"), 0, 18, QStringLiteral("dd/MM/yyyy")},
                     {QStringLiteral("Segurado"), QStringLiteral("nome"), 19, 52},
                     {QStringLiteral("CIA"), QStringLiteral("fantasia"), 72, 24},
                     {QStringLiteral("Com."), QStringLiteral("comissao"), 96, 11, kRate, Align::Right},
                     {QStringLiteral("Desc."), QStringLiteral("desconto"), 108, 13, kRate, Align::Right},
                     {QStringLiteral("Prêmio"), QStringLiteral("premio"), 122, 18, kAmount, Align::Right},
                     {QStringLiteral("Taxa"), QStringLiteral("taxa"), 141, 11, kRate, Align::Right},
                     {QStringLiteral("Parc"), QStringLiteral("parcelas"), 153, 8, {}, Align::Right},
                     {QStringLiteral("Entrada"), QStringLiteral("credito"), 162, 19, kAmount, Align::Right},
                     {QStringLiteral("Saída"), QStringLiteral("debito"), 182, 19, kAmount, Align::Right},
                     {QStringLiteral("Saldo"), QStringLiteral("saldo"), 202, 20, kAmount, Align::Right},
                     {QStringLiteral("Histórico"), QStringLiteral("historico"), 224, w - 224}});
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  // The totals sit under their columns. Credit and debit are summed over all rows, while saldo is
  // printed as the field's text rather than summed, because each row's balance already carries the
  // earlier ones.
  r.summary(8)
      .rule(0.5)
      .text({122, 1.5, 38, 5}, QStringLiteral("Total:"), total)
      .expr(
          {162, 1.5, 19, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("credito"))); },
          total)
      .expr(
          {182, 1.5, 19, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("debito"))); },
          total)
      .expr(
          {202, 1.5, 20, 5}, [](const Report::Context &c) { return c.text(QStringLiteral("saldo"), kAmount); }, total);
  footer(r);
  return r;
}

Report::Definition payments(const QString &paymentDate, const Ledger::ProducerDetails &p) {
  Report::Definition r;
  const double w = r.width();  // 190 mm
  // Only "S" gives "Corrente"; any other tipocc, the empty one included, prints "Poupança".
  const QString kind = p.tipocc == QLatin1String("S") ? QStringLiteral("Corrente") : QStringLiteral("Poupança");
  r.pageHeader(24)
      .text({0, 0, w, 7}, QStringLiteral("Relatório - Recebimento"), {.size = 12, .bold = true})
      .text({0, 8, w, 5}, QStringLiteral("Data do Pagamento: ") + paymentDate, {.bold = true})
      .text({0, 14, 90, 5}, QStringLiteral("Repasse: ") + p.nome, {.bold = true})
      .text({0, 19, 60, 5}, QStringLiteral("Banco: ") + p.banco)
      .text({62, 19, 34, 5}, QStringLiteral("Agência: ") + p.agencia)
      .text({98, 19, 92, 5}, QStringLiteral("Conta: ") + kind + QStringLiteral("  Nº: ") + p.cc);
  // Valor takes the rest of the 190 mm width, 21 mm from 169. The summary's total uses the same x
  // and width, so it lines up under the column.
  declareColumns(r, {{QStringLiteral("Data"), QStringLiteral("data"), 0, 16, QStringLiteral("dd/MM/yyyy")},
                     {QStringLiteral("Segurado"), QStringLiteral("nome"), 17, 42},
                     {QStringLiteral("CIA"), QStringLiteral("fantasia"), 60, 18},
                     {QStringLiteral("Com. %"), QStringLiteral("comissao"), 79, 10, kRate, Align::Right},
                     {QStringLiteral("Desc."), QStringLiteral("desconto"), 90, 11, kRate, Align::Right},
                     {QStringLiteral("Prêmio"), QStringLiteral("premio"), 102, 17, kAmount, Align::Right},
                     {QStringLiteral("Taxa"), QStringLiteral("taxa"), 120, 9, kRate, Align::Right},
                     {QStringLiteral("Parc"), QStringLiteral("parcelas"), 130, 7, {}, Align::Right},
                     {QStringLiteral("Proposta"), QStringLiteral("proposta"), 138, 30},
                     {QStringLiteral("Valor"), QStringLiteral("debito"), 169, w - 169, kAmount, Align::Right}});
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  r.summary(8)
      .rule(0.5)
      .text({130, 1.5, 38, 5}, QStringLiteral("Total:"), total)
      .expr(
          {169, 1.5, w - 169, 5},
          [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("debito"))); }, total);
  footer(r);
  return r;
}

Report::Definition receiptPage(const Receipts::Printed &rc, const ReceiptStyle &style) {
  Report::Definition r;
  const double w = r.width();
  // The title band, 150 high, is laid out once over the single row. The title (60% of the width)
  // and the value (40%) share the line at 10, and the wrapped, justified body runs from 35 over
  // 60. The signature line spans 20% to 80% of the width at 110, with the signer and the document
  // under it, and the place and date follow at 135, aligned by style.
  r.title(150)
      .text({0, 10, w * 0.6, 10}, rc.title, {.size = 16, .bold = true})
      .asColumn(QStringLiteral("Recibo"))
      .text({w * 0.6, 10, w * 0.4, 10}, rc.valueLine, {.size = 14, .bold = true, .align = Align::Right})
      .asColumn(QStringLiteral("Valor"))
      .text({0, 35, w, 60}, rc.body, {.size = style.bodySize, .align = Align::Justify, .wrap = true})
      .asColumn(QStringLiteral("Texto"))
      .line({w * 0.2, 110}, {w * 0.8, 110})
      .text({0, 112, w, 6}, rc.signature, {.size = 11, .align = Align::Center})
      .asColumn(QStringLiteral("Assinatura"))
      .text({0, 118, w, 6}, rc.document, {.size = 11, .align = Align::Center})
      .asColumn(QStringLiteral("Documento"))
      .text({0, 135, w, 6}, rc.placeDate, {.size = 11, .align = style.placeAlign})
      .asColumn(QStringLiteral("Local e data"));
  return r;
}

Report::Definition receipt(const Ledger::Receipt &rc) {
  // The ledger receipt is assigned to the printed page, so only the document line is set here; the
  // default ReceiptStyle gives a body of 12 and right-aligned place and date.
  Receipts::Printed page = rc;
  page.document = QStringLiteral("CPF: ") + Shown::masked(rc.cpf, QStringLiteral("999.999.999-99"));
  return receiptPage(page);
}

namespace {

using K = Report::Filter::Kind;

// A date filter as a header shows it: the date, or the text typed when it is no date.
QString shown(const Report::Values &values, const QString &name) {
  // A date filter typed as text that is no date still reaches the header as it was typed, instead
  // of being dropped.
  const QVariant v = values.value(name);
  return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

Report::Query queryOf(const Ledger::Statement &s) { return {s.sql, s.values}; }

bool bankOf(QSqlDatabase db, const Report::Values &values, Ledger::ProducerDetails *details, QString *error) {
  const int producer = int(values.integer(QStringLiteral("repasse")));
  // A code of zero or less skips the lookup and succeeds, leaving details at their defaults, so
  // the header prints its labels with empty values.
  return producer <= 0 || Ledger::producerDetails(db, producer, details, error);
}

}  // namespace

Ledger::Filter filterOf(const Report::Values &values) {
  Ledger::Filter f;
  // The period applies only when both ends are valid dates. --de alone leaves start and end unset,
  // and the listing is then not limited by date.
  const QDate start = values.date(QStringLiteral("de")), end = values.date(QStringLiteral("ate"));
  if (start.isValid() && end.isValid()) {
    f.start = start;
    f.end = end;
  }
  // Producer and insurer are set only when present, so their absence leaves those fields null; the
  // producer's nullness is tested in the rows callback. The text filters are copied as given.
  if (values.has(QStringLiteral("repasse"))) f.producer = values.integer(QStringLiteral("repasse"));
  f.insured = values.text(QStringLiteral("segurado"));
  if (values.has(QStringLiteral("seguradora"))) f.insurer = values.integer(QStringLiteral("seguradora"));
  f.history = values.text(QStringLiteral("historico"));
  f.proposal = values.text(QStringLiteral("proposta"));
  f.policy = values.text(QStringLiteral("apolice"));
  return f;
}

const Report::Declaration &statementReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("extrato-produtor"),
      .caption = QStringLiteral("Extrato de Conta"),
      .description = QStringLiteral("extrato de conta do produtor (Movimentação > Conta do Vendedor, \"Extrato\")"),
      .screen = QStringLiteral("TFrmContaVendedor"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início do período (com --ate)")},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período (com --de)")},
                  {QStringLiteral("repasse"), K::Integer, QStringLiteral("código do produtor (repasse)")},
                  {QStringLiteral("segurado"), K::Text, QStringLiteral("início do nome do segurado")},
                  {QStringLiteral("seguradora"), K::Integer, QStringLiteral("código da seguradora")},
                  {QStringLiteral("historico"), K::Text, QStringLiteral("texto do histórico")},
                  {QStringLiteral("proposta"), K::Text, QStringLiteral("número da proposta")},
                  {QStringLiteral("apolice"), K::Text, QStringLiteral("número da apólice")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            const Ledger::Filter f = filterOf(values);
            if (!Report::queryRows(db, queryOf(Ledger::listing(f)), rows, error)) return false;
            // Without a producer there is no balance to run, so the rows keep the saldo the
            // listing query returned.
            if (f.producer.isNull()) return true;
            // The running balance the screen's filter stores with the balance routine, worked out here the
            // same way (the opening balance of the period, then credits less debits in the listing's order)
            // so that reading the report writes nothing.
            const QDate from = f.start.isValid() && f.end.isValid() ? f.start : QDate();
            Money balance;
            if (!Ledger::openingBalance(db, f.producer.toInt(), from, &balance, error)) return false;
            // Worked example: an opening balance of 100.00, then a row crediting 50.00 gives a
            // saldo of 150.00, and a next row debiting 30.00 gives 120.00. The rows are taken in
            // the listing's order, so a change to that order changes every balance.
            for (int i = 0; i < rows->rowCount(); ++i) {
              balance += Money::fromStored(rows->value(i, QStringLiteral("credito"))) -
                         Money::fromStored(rows->value(i, QStringLiteral("debito")));
              rows->setValue(i, QStringLiteral("saldo"), balance.toVariant());
            }
            return true;
          },
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            Ledger::ProducerDetails bank;
            // The details are fetched first because the header prints the producer's apelido and
            // the bank fields beside it; a failed lookup stops the report.
            if (!bankOf(db, values, &bank, error)) return false;
            *report = statement(shown(values, QStringLiteral("de")), shown(values, QStringLiteral("ate")),
                                bank.apelido, bank);
            return true;
          },
  };
  return report;
}

const Report::Declaration &receiptReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("recibo-produtor"),
      .caption = QStringLiteral("Recibo"),
      .description = QStringLiteral("emite o recibo do produtor, numerado e auditado (Conta do Vendedor, \"Recibo\")"),
      .screen = QStringLiteral("TFrmContaVendedor"),
      .filters = {{QStringLiteral("repasse"), K::Integer, QStringLiteral("código do produtor (repasse)"), true},
                  {QStringLiteral("valor"), K::Amount, QStringLiteral("valor do recibo"), true},
                  {QStringLiteral("pagamento"), K::Choice, QStringLiteral("forma de pagamento"), true, {},
                   {QStringLiteral("DINHEIRO"), QStringLiteral("TRANSFERÊNCIA"), QStringLiteral("CHEQUE")}},
                  {QStringLiteral("cheque"), K::Text, QStringLiteral("número do cheque")},
                  {QStringLiteral("obs"), K::Text, QStringLiteral("histórico")}},
      .query = {},
      .rows = Report::oneRow,
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            Ledger::Receipt receipt;
            // The receipt is issued while the layout is built, and rows is Report::oneRow, so the
            // page has its single row. A failure to issue stops the report before anything prints.
            // A missing valor becomes a default Money.
            if (!Ledger::issueReceipt(db,
                                      {.producer = int(values.integer(QStringLiteral("repasse"))),
                                       .value = values.amount(QStringLiteral("valor")).value_or(Money()),
                                       .payment = Ledger::paymentOf(values.text(QStringLiteral("pagamento"))),
                                       .cheque = values.text(QStringLiteral("cheque")),
                                       .description = values.text(QStringLiteral("obs"))},
                                      &receipt, error))
              return false;
            *report = LedgerReports::receipt(receipt);
            return true;
          },
  };
  return report;
}

const Report::Declaration &paymentsReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("recebimento-produtor"),
      .caption = QStringLiteral("Relatório - Recebimento"),
      .description = QStringLiteral("débitos do produtor no período (Conta do Vendedor, \"Pagamento\")"),
      .screen = QStringLiteral("TFrmContaVendedor"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início do período"), true},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período"), true},
                  {QStringLiteral("repasse"), K::Integer, QStringLiteral("código do produtor (repasse)"), true},
                  {QStringLiteral("data"), K::Date, QStringLiteral("data do pagamento impressa no cabeçalho")}},
      .query =
          [](const Report::Values &values) {
            // Here the rows come from a query built from the values. The data filter takes no part
            // in it and only feeds the header through shown().
            return queryOf(Ledger::payments(values.date(QStringLiteral("de")), values.date(QStringLiteral("ate")),
                                            int(values.integer(QStringLiteral("repasse")))));
          },
      .rows = {},
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            Ledger::ProducerDetails details;
            if (!bankOf(db, values, &details, error)) return false;
            *report = payments(shown(values, QStringLiteral("data")), details);
            return true;
          },
  };
  return report;
}

}  // namespace LedgerReports

// The three ledger declarations are the statics above, so the registry receives the same objects
// those functions return.
void registerCommissionReports() {
  Report::Registry::add(LedgerReports::statementReport());
  Report::Registry::add(LedgerReports::paymentsReport());
  Report::Registry::add(LedgerReports::receiptReport());
  Report::Registry::add(StatementReport::declaration());
  Report::Registry::add(AutoReReport::declaration());
  Report::Registry::add(PaymentReports::detailedReport());
  Report::Registry::add(PaymentReports::paymentReport());
  Report::Registry::add(ReconciliationReport::declaration());
}
