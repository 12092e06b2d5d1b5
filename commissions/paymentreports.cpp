/*
 * Builds the printed layouts, the filters and the report declarations for the producers' payment,
 * plus the bank payment spreadsheet. Both declarations share `filters()` and `rowsOf()`. These
 * turn the report values into a `ProducerPayments::Filter` through `filterOf`, then run the SQL
 * statement that `ProducerPayments` builds for that filter. Each declaration's `bands` callback
 * then lays out the page with `detailed()` or `payment()`, titled from the payment date.
 * `fillBankSheet` runs `ProducerPayments::bankSheet` on its own and writes a heading row, then one
 * spreadsheet row per result row.
 */
#include "commissions/paymentreports.h"

#include <QSqlQuery>

#include "commissions/ledgerreports.h"
#include "common/report/columns.h"
#include "data/connection.h"

namespace PaymentReports {

namespace {

using Report::Align;
using K = Report::Filter::Kind;

// Number pattern for money columns: grouped thousands and two decimals, so 1234.5 prints as
// "1,234.50".
const QString kAmount = QStringLiteral("#,##0.00");
// Number pattern for the commission and discount percentages: two decimals without grouping.
const QString kRate = QStringLiteral("0.00");

using Report::Column;

// Returns a closure that formats the sum of `field` over the rows of whatever context evaluates
// it. The same closure serves the producer footer and the report summary.
Report::TextFn sumOf(const QString &field) {
  return [field](const Report::Context &c) { return Report::format(c.sum(field)); };
}

Report::TextFn balanceOf() {
  return [](const Report::Context &c) {
    return Report::format(c.sum(QStringLiteral("credito")) - c.sum(QStringLiteral("debito")));
  };
}

// Formats a date as dd/MM/yyyy. An invalid or null QDate formats as an empty string, so a title
// then ends right after its label.
QString shown(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Used for the detailed report, whose payment date is optional; with no date the title is just
// "Data do Pagamento: ".
QString detailedTitle(const QDate &paymentDate) { return QStringLiteral("Data do Pagamento: ") + shown(paymentDate); }

QString paymentTitle(const QDate &paymentDate, const QString &insurer) {
  QString title = QStringLiteral("Pagamento dos Repasses em ") + shown(paymentDate);
  // The insurer is appended only when it is not blank, and in trimmed form: "  X " gives " -
  // Filial: X".
  if (!insurer.trimmed().isEmpty()) title += QStringLiteral(" - Filial: ") + insurer.trimmed();
  return title;
}

Report::Definition detailed(const QString &title) {
  Report::Definition r;
  r.setLandscape();
  const double w = r.width();  // 277 mm
  // One group keyed on "produtor": its header and footer are emitted for each producer's run of
  // rows.
  auto &producer = r.group(QStringList{QStringLiteral("produtor")});
  producer.header.setHeight(24)
      .expr({0, 1, 100, 5},
            [](const Report::Context &c) { return QStringLiteral("Repasse: ") + c.text(QStringLiteral("nomerepasse")); },
            {.bold = true})
      .asColumn(QStringLiteral("Repasse"))
      .expr({102, 1, 55, 5},
            [](const Report::Context &c) { return QStringLiteral("Banco: ") + c.text(QStringLiteral("banco")); })
      .expr({158, 1, 30, 5},
            [](const Report::Context &c) { return QStringLiteral("Agência: ") + c.text(QStringLiteral("agencia")); })
      .expr({189, 1, 88, 5},
            [](const Report::Context &c) {
              // Only "S" in "tipocc" reads as a checking account ("Corrente"). Any other value,
              // empty included, is shown as "Poupança".
              const QString kind = c.text(QStringLiteral("tipocc")) == QLatin1String("S") ? QStringLiteral("Corrente")
                                                                                          : QStringLiteral("Poupança");
              return QStringLiteral("Conta: ") + kind + QStringLiteral("  Nº: ") + c.text(QStringLiteral("cc"));
            })
      .text({0, 8, w, 6}, title, {.size = 11, .bold = true});
  // The headings sit 16 mm into the 24 mm producer header, below the title, which spans 8 to 14
  // mm. Each entry gives the heading, the field, x, width and, optionally, a format and an
  // alignment. The last column takes the rest of the width: 277 − 260 = 17 mm.
  Report::declareColumns(r, producer.header, 16,
                 {{QStringLiteral("Data"), QStringLiteral("data"), 0, 17, QStringLiteral("dd/MM/yyyy")},
                  {QStringLiteral("Segurado"), QStringLiteral("nome"), 18, 48},
                  {QStringLiteral("CIA"), QStringLiteral("fantasia"), 67, 22},
                  {QStringLiteral("Com. %"), QStringLiteral("comissao"), 90, 11, kRate, Align::Right},
                  {QStringLiteral("Desc."), QStringLiteral("desconto"), 102, 11, kRate, Align::Right},
                  {QStringLiteral("Prêmio"), QStringLiteral("premio"), 114, 18, kAmount, Align::Right},
                  {QStringLiteral("Parc"), QStringLiteral("parcelas"), 133, 8, {}, Align::Right},
                  {QStringLiteral("Proposta"), QStringLiteral("proposta"), 143, 22},
                  {QStringLiteral("Crédito"), QStringLiteral("credito"), 166, 19, kAmount, Align::Right},
                  {QStringLiteral("Débito"), QStringLiteral("debito"), 186, 19, kAmount, Align::Right},
                  {QStringLiteral("Histórico"), QStringLiteral("historico"), 207, 52},
                  {QStringLiteral("Recebido"), QStringLiteral("recebido"), 260, w - 260}});
  // One bold, right-aligned style shared by every total in the footer.
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  // The producer footer holds two lines. First, a rule with the credit and debit totals under
  // their columns. Second, the producer's name and "cnpj", then the credit-minus-debit balance.
  producer.footer.setHeight(14)
      .rule(0.5)
      .text({143, 1.5, 22, 5}, QStringLiteral("Total:"), total)
      .expr({166, 1.5, 19, 5}, sumOf(QStringLiteral("credito")), total)
      .expr({186, 1.5, 19, 5}, sumOf(QStringLiteral("debito")), total)
      .expr({0, 7, 110, 5}, [](const Report::Context &c) { return c.text(QStringLiteral("nomerepasse")); },
            {.size = 7.5, .bold = true})
      .expr({112, 7, 50, 5}, [](const Report::Context &c) { return c.text(QStringLiteral("cnpj")); }, {.size = 7.5})
      .text({166, 7, 39, 5}, QStringLiteral("Valor a Receber:"), total)
      .expr({207, 7, 25, 5}, balanceOf(), {.size = 7.5, .bold = true});
  // Adds the page footer shared with the ledger reports.
  LedgerReports::pageFooter(r);
  return r;
}

Report::Definition payment(const QString &title) {
  Report::Definition r;
  const double w = r.width();  // 190 mm
  // A 10 mm page-header band holding the title, which includes the payment date and, when given,
  // the insurer.
  r.pageHeader(10).text({0, 0, w, 7}, title, {.size = 12, .bold = true});
  auto &producer = r.group(QStringList{QStringLiteral("produtor")});
  producer.header.setHeight(13)
      .expr({0, 1, w, 5}, [](const Report::Context &c) { return QStringLiteral("Corretor: ") + c.text(QStringLiteral("nome")); },
            {.bold = true})
      .asColumn(QStringLiteral("Corretor"));
  // The headings go 7 mm into the 13 mm producer header, under the "Corretor:" line, which spans 1
  // to 6 mm.
  Report::declareColumns(r, producer.header, 7,
                 {{QStringLiteral("Seguradora"), QStringLiteral("fantasia"), 0, 70},
                  {QStringLiteral("Prêmio"), QStringLiteral("premio"), 72, 38, kAmount, Align::Right},
                  {QStringLiteral("Crédito"), QStringLiteral("credito"), 112, 38, kAmount, Align::Right},
                  {QStringLiteral("Débito"), QStringLiteral("debito"), 152, 38, kAmount, Align::Right}});
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  producer.footer.setHeight(8)
      .rule(0.5)
      .text({0, 1.5, 70, 5}, QStringLiteral("Total:"), total)
      .expr({72, 1.5, 38, 5}, sumOf(QStringLiteral("premio")), total)
      .expr({112, 1.5, 38, 5}, sumOf(QStringLiteral("credito")), total)
      .expr({152, 1.5, 38, 5}, sumOf(QStringLiteral("debito")), total);
  // The summary repeats the three totals over all rows and adds the overall credit-minus-debit
  // balance as the amount to pay.
  r.summary(14)
      .rule(0.5, 0.4)
      .text({0, 1.5, 70, 5}, QStringLiteral("Total Geral:"), total)
      .expr({72, 1.5, 38, 5}, sumOf(QStringLiteral("premio")), total)
      .expr({112, 1.5, 38, 5}, sumOf(QStringLiteral("credito")), total)
      .expr({152, 1.5, 38, 5}, sumOf(QStringLiteral("debito")), total)
      .text({72, 7.5, 78, 5}, QStringLiteral("Total à Pagar:"), total)
      .expr({152, 7.5, 38, 5}, balanceOf(), total);
  LedgerReports::pageFooter(r);
  return r;
}

// Returns false with `execBound`'s message when the query fails; nothing is written to the sheet
// in that case.
bool fillBankSheet(QSqlDatabase db, const ProducerPayments::Filter &filter, const QDate &paymentDate,
                   Spreadsheet::TemplateExport *sheet, int *rows, QString *error) {
  const Ledger::Statement s = ProducerPayments::bankSheet(filter, paymentDate);
  QSqlQuery q(db);
  // Forward-only, because the rows are read once, in order.
  q.setForwardOnly(true);
  if (!execBound(q, s.sql, s.values, error)) return false;
  const QStringList headings{QStringLiteral("Data"),  QStringLiteral("Nome do Repasse"), QStringLiteral("Banco"),
                             QStringLiteral("Agência"), QStringLiteral("Conta"),         QStringLiteral("Tipo"),
                             QStringLiteral("Valor"), QStringLiteral("Chave PIX")};
  // Sheet coordinates are 1-based, so heading `c` goes to column `c + 1` of row 1.
  for (int c = 0; c < headings.size(); ++c) sheet->setText(1, c + 1, headings.at(c));
  // `row` starts at the heading row and is incremented before each write. Three result rows
  // therefore end at row 4, and `*rows` becomes 3; an empty result gives 0.
  int row = 1;
  while (q.next()) {
    ++row;
    sheet->setDate(row, 1, storedDate(q.value(QStringLiteral("data"))));
    sheet->setText(row, 2, q.value(QStringLiteral("nome")).toString());
    sheet->setText(row, 3, q.value(QStringLiteral("banco")).toString());
    sheet->setText(row, 4, q.value(QStringLiteral("agencia")).toString());
    sheet->setText(row, 5, q.value(QStringLiteral("cc")).toString());
    // "S" becomes "C.C." (checking); any other value becomes "C.P.", the same rule the detailed
    // header uses.
    sheet->setText(row, 6, q.value(QStringLiteral("tipocc")).toString() == QLatin1String("S") ? QStringLiteral("C.C.")
                                                                                           : QStringLiteral("C.P."));
    // The "Valor" column takes the row's "debito", the amount the payment run pays to that
    // producer.
    sheet->setAmount(row, 7, Money::fromStored(q.value(QStringLiteral("debito"))));
    sheet->setText(row, 8, q.value(QStringLiteral("homepage")).toString());
  }
  // `rows` is optional; a null pointer skips the count.
  if (rows) *rows = row - 1;
  return true;
}

// Builds the filter from the report values. `*filter` is written only when every step succeeds, so
// on failure the caller's filter stays as it was.
bool filterOf(QSqlDatabase db, const Report::Values &values, ProducerPayments::Filter *filter, QString *error) {
  ProducerPayments::Filter f;
  f.start = values.date(QStringLiteral("de"));
  f.end = values.date(QStringLiteral("ate"));
  // The two advance flags exclude each other. With neither set, `f.advances` keeps the Filter's
  // default.
  if (values.flag(QStringLiteral("antecipacao")) && values.flag(QStringLiteral("nao-antecipacao"))) {
    *error = QStringLiteral("Informe --antecipacao ou --nao-antecipacao, não as duas.");
    return false;
  }
  if (values.flag(QStringLiteral("antecipacao"))) f.advances = ProducerPayments::Advances::Only;
  if (values.flag(QStringLiteral("nao-antecipacao"))) f.advances = ProducerPayments::Advances::Excluded;
  f.document = values.text(QStringLiteral("docorigem"));
  // The installment is set only when `--parcela` was given; otherwise the Filter's default stands.
  if (values.has(QStringLiteral("parcela"))) f.installment = values.integer(QStringLiteral("parcela"));
  // `resolve` turns the insurer trade name, administrator name and producer nickname into the
  // filter's codes. It fails with its own message in `error`.
  if (!ProducerPayments::resolve(db,
                                 {values.text(QStringLiteral("seguradora")), values.text(QStringLiteral("administradora")),
                                  values.text(QStringLiteral("repasse"))},
                                 &f, error))
    return false;
  *filter = f;
  return true;
}

namespace {

// "de" and "ate" are always required. "data-pagamento" is required only for the payment report
// (true); the detailed report passes false, since its date only feeds the title.
QList<Report::Filter> filters(bool paymentDateRequired) {
  return {{QStringLiteral("de"), K::Date, QStringLiteral("início do período"), true},
          {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período"), true},
          {QStringLiteral("data-pagamento"), K::Date, QStringLiteral("data do pagamento"), paymentDateRequired},
          {QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da seguradora")},
          {QStringLiteral("administradora"), K::Text, QStringLiteral("nome da administradora")},
          {QStringLiteral("repasse"), K::Text, QStringLiteral("apelido do produtor (repasse)")},
          {QStringLiteral("antecipacao"), K::Flag, QStringLiteral("só as antecipações")},
          {QStringLiteral("nao-antecipacao"), K::Flag, QStringLiteral("tudo menos as antecipações")},
          {QStringLiteral("docorigem"), K::Text, QStringLiteral("documento de origem")},
          {QStringLiteral("parcela"), K::Integer, QStringLiteral("número da parcela")}};
}

using StatementOf = std::function<Ledger::Statement(const ProducerPayments::Filter &, const QDate &)>;

// The rows of a report: its statement over the filter the values name.
std::function<bool(QSqlDatabase, const Report::Values &, Report::MapSource *, QString *)> rowsOf(StatementOf statement) {
  // Every report built this way validates the values through `filterOf` first. The payment date
  // passed to the statement may be an invalid QDate when it was not given.
  return [statement](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
    ProducerPayments::Filter f;
    if (!filterOf(db, values, &f, error)) return false;
    const Ledger::Statement s = statement(f, values.date(QStringLiteral("data-pagamento")));
    return Report::queryRows(db, {s.sql, s.values}, rows, error);
  };
}

}  // namespace

// The declaration is built once, on the first call, and returned by reference afterwards. Its rows
// ignore the payment date; the date is used only in the title.
const Report::Declaration &detailedReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("repasses-detalhado"),
      .caption = kCaption,
      .description = QStringLiteral("lançamentos dos repasses no período, por repasse, com \"Recebido\" "
                                    "(Movimentação > Relatórios > Pagamento Vendedores, \"Visualizar\")"),
      .screen = QStringLiteral("TFrmPgtoVendedores"),
      .filters = filters(false),
      .query = {},
      .rows = rowsOf([](const ProducerPayments::Filter &f, const QDate &) { return ProducerPayments::detailed(f); }),
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = detailed(detailedTitle(values.date(QStringLiteral("data-pagamento"))));
            return true;
          },
  };
  return report;
}

// Same pattern as the detailed report, but the rows come from `perInsurer`, which receives the
// payment date. The title gets the raw `--seguradora` text, which `paymentTitle` trims.
const Report::Declaration &paymentReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("pagamento-repasses"),
      .caption = kCaption,
      .description = QStringLiteral("pagamento dos repasses de uma data, por repasse e seguradora, com o total a "
                                    "pagar (Pagamento Vendedores); não grava pagamento"),
      .screen = QStringLiteral("TFrmPgtoVendedores"),
      .filters = filters(true),
      .query = {},
      .rows = rowsOf(ProducerPayments::perInsurer),
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = payment(
                paymentTitle(values.date(QStringLiteral("data-pagamento")), values.text(QStringLiteral("seguradora"))));
            return true;
          },
  };
  return report;
}

}  // namespace PaymentReports
