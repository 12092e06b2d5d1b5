/*
 * Prints the commission reconciliation. `rowsOf` turns a `Reconciliation::Result` into report rows
 * ordered by operator. `definition` lays out a landscape page: one line per row, a footer with
 * totals per operator, and a summary with the count and amounts per situation plus the amount to
 * recover. `declaration` wires it together: its rows callback parses the values with `filterOf`,
 * runs `Reconciliation::reconcile` and calls `rowsOf`; its bands callback builds the layout from
 * the period and the upper-cased operator name. The summary picks rows by comparing the "situacao"
 * text written by `rowsOf` with `situationText`, so both must use that function.
 */
#include "commissions/reconciliationreport.h"

#include <algorithm>

#include "commissions/core/statementimport.h"
#include "commissions/ledgerreports.h"
#include "common/report/columns.h"

namespace ReconciliationReport {

namespace {

using Report::Align;
using Reconciliation::Situation;

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");

// Reads a money field back from a row. Money values go into rows via `toVariant` and come back
// through `Money::fromStored`.
Money amountOf(const Report::Row &row, const QString &field) { return Money::fromStored(row.value(field)); }

}  // namespace

// The lines are copied, so `result` is left unchanged. A stable sort by operator code makes each
// operator's lines contiguous for the "operadora" group and keeps their original order within an
// operator.
Report::MapSource rowsOf(const Reconciliation::Result &result) {
  QList<Reconciliation::Line> lines = result.lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto &a, const auto &b) { return a.operatorCode < b.operatorCode; });
  Report::MapSource rows;
  // One map per line. The situation is stored as its display text, which is what the summary
  // filters compare against.
  for (const Reconciliation::Line &l : lines)
    rows.append({{QStringLiteral("operadora"), l.operatorCode},
                 {QStringLiteral("fantasia"), l.operatorName},
                 {QStringLiteral("situacao"), Reconciliation::situationText(l.situation)},
                 {QStringLiteral("proposta"), l.proposal},
                 {QStringLiteral("parcela"), l.installment},
                 {QStringLiteral("vencto"), l.due},
                 {QStringLiteral("previsto"), l.expected.toVariant()},
                 {QStringLiteral("pago"), l.paid.toVariant()},
                 {QStringLiteral("diferenca"), l.difference.toVariant()},
                 {QStringLiteral("pgto"), l.paidOn},
                 {QStringLiteral("arquivo"), l.source()},
                 {QStringLiteral("motivo"), l.reasonText},
                 {QStringLiteral("obs"), l.note},
                 {QStringLiteral("chave"), l.key}});
  return rows;
}

Report::Definition definition(const QString &period, const QString &operatorName) {
  Report::Definition r;
  r.setLandscape();
  const double w = r.width();  // 277 mm
  QString subtitle = QStringLiteral("Período: ") + period;
  // The operator is appended to the subtitle only when a name was given.
  if (!operatorName.isEmpty()) subtitle += QStringLiteral("   Operadora: ") + operatorName;
  r.pageHeader(16)
      .text({0, 0, w, 7}, QStringLiteral("Conciliação de Comissões"), {.size = 12, .bold = true})
      .text({0, 8, w, 5}, subtitle, {.bold = true});
  Report::declareColumns(r, {{QStringLiteral("Situação"), QStringLiteral("situacao"), 0, 24},
                             {QStringLiteral("Operadora"), QStringLiteral("fantasia"), 25, 30},
                             {QStringLiteral("Proposta"), QStringLiteral("proposta"), 56, 24},
                             {QStringLiteral("Parc"), QStringLiteral("parcela"), 81, 8, {}, Align::Right},
                             {QStringLiteral("Vencto"), QStringLiteral("vencto"), 90, 17, kDate},
                             {QStringLiteral("Previsto"), QStringLiteral("previsto"), 108, 19, kAmount, Align::Right},
                             {QStringLiteral("Pago"), QStringLiteral("pago"), 128, 19, kAmount, Align::Right},
                             {QStringLiteral("Diferença"), QStringLiteral("diferenca"), 148, 19, kAmount, Align::Right},
                             {QStringLiteral("Pagto"), QStringLiteral("pgto"), 168, 17, kDate},
                             {QStringLiteral("Arquivo"), QStringLiteral("arquivo"), 186, 36},
                             {QStringLiteral("Motivo"), QStringLiteral("motivo"), 223, 34},
                             {QStringLiteral("Obs."), QStringLiteral("obs"), 258, w - 258}});
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  const Report::Style label{.size = 7.5, .bold = true};
  // The group breaks on the operator code. Its footer labels the total with the group's "fantasia"
  // and row count, e.g. "Total X: 12 linha(s)".
  auto &op = r.group({QStringLiteral("operadora")});
  op.footer.setHeight(7)
      .rule(0.5)
      .expr({0, 1.5, 100, 5},
            [](const Report::Context &c) {
              return QStringLiteral("Total %1: %2 linha(s)").arg(c.text(QStringLiteral("fantasia"))).arg(c.count());
            },
            label)
      .expr({108, 1.5, 19, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("previsto"))); },
            total)
      .expr({128, 1.5, 19, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("pago"))); },
            total)
      .expr({148, 1.5, 19, 5},
            [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("diferenca"))); }, total);

  // The totals per situation, then what is to recover: the short payments and the overdue installments.
  const double lineHeight = 5;
  // Summary height: 10 mm, plus one 5 mm line per situation, plus one for "A recuperar". With n
  // situations that is 10 + 5(n + 1) mm.
  auto &summary = r.summary(10 + lineHeight * (std::size(Reconciliation::kSituations) + 1));
  summary.rule(1).text({0, 2, 100, 5}, QStringLiteral("Totais por situação"), label);
  // The first situation line goes at 7 mm, just under the "Totais por situação" caption at 2 mm.
  double y = 2 + lineHeight;
  for (Situation s : Reconciliation::kSituations) {
    const QString text = Reconciliation::situationText(s);
    // For each field, builds a row function that returns the field's amount for rows of this
    // situation and zero for all others. Summing it over every row gives that situation's total.
    const auto of = [text](const QString &field) {
      return [text, field](const Report::Row &row) {
        return row.value(QStringLiteral("situacao")).toString() == text ? amountOf(row, field) : Money();
      };
    };
    summary.expr({0, y, 100, 5},
                 [text](const Report::Context &c) {
                   // `c.sum` is used here only to visit each row. The callback counts matching
                   // rows in `n` and contributes zero to the sum.
                   int n = 0;
                   c.sum([&](const Report::Row &row) {
                     if (row.value(QStringLiteral("situacao")).toString() == text) ++n;
                     return Money();
                   });
                   return QStringLiteral("%1: %2 linha(s)").arg(text).arg(n);
                 },
                 {.size = 7.5})
        .expr({108, y, 19, 5}, [f = of(QStringLiteral("previsto"))](const Report::Context &c) { return Report::format(c.sum(f)); },
              {.size = 7.5, .align = Align::Right})
        .expr({128, y, 19, 5}, [f = of(QStringLiteral("pago"))](const Report::Context &c) { return Report::format(c.sum(f)); },
              {.size = 7.5, .align = Align::Right})
        .expr({148, y, 19, 5}, [f = of(QStringLiteral("diferenca"))](const Report::Context &c) { return Report::format(c.sum(f)); },
              {.size = 7.5, .align = Align::Right});
    // Each situation takes one 5 mm line; after the loop, `y` is where "A recuperar" goes.
    y += lineHeight;
  }
  summary.text({0, y, 100, 5}, QStringLiteral("A recuperar"), label)
      .expr({148, y, 19, 5},
            [](const Report::Context &c) {
              // An overdue row counts its full expected amount. A divergent row counts only a
              // shortfall, as a positive amount; every other row counts zero. For example,
              // EmAtraso with previsto 200.00 adds 200.00, and Divergente with diferenca −30.00
              // adds 30.00. Divergente with +30.00 adds nothing.
              return Report::format(c.sum([](const Report::Row &row) {
                const QString s = row.value(QStringLiteral("situacao")).toString();
                if (s == Reconciliation::situationText(Situation::EmAtraso)) return amountOf(row, QStringLiteral("previsto"));
                const Money diff = amountOf(row, QStringLiteral("diferenca"));
                if (s == Reconciliation::situationText(Situation::Divergente) && diff.isNegative()) return -diff;
                return Money();
              }));
            },
            total);
  LedgerReports::pageFooter(r);
  return r;
}

// The filter is reset first, so every option not given keeps the Filter default.
bool filterOf(QSqlDatabase db, const Report::Values &values, Reconciliation::Filter *filter, QString *error) {
  *filter = Reconciliation::Filter{};
  filter->from = values.date(QStringLiteral("de"));
  filter->to = values.date(QStringLiteral("ate"));
  const QString operatorName = values.text(QStringLiteral("operadora")).trimmed();
  if (!operatorName.isEmpty()) {
    Money fee;
    // Only the operator code is kept; the fee that the lookup also returns is discarded. An
    // unknown name fails with the lookup's message.
    if (!Statement::findInsurer(db, operatorName, &filter->operatorCode, &fee, error)) return false;
  }
  if (values.has(QStringLiteral("tolerancia"))) {
    Reconciliation::Tolerance tolerance;
    // A tolerance is set only when given and parsed. A parse failure returns its message; without
    // `--tolerancia`, the Filter default applies.
    if (!Reconciliation::Tolerance::parse(values.text(QStringLiteral("tolerancia")), &tolerance, error)) return false;
    filter->tolerance = tolerance;
  }
  if (values.has(QStringLiteral("situacao"))) {
    // A name that `situationNamed` does not recognise leaves `situations` at its default rather
    // than failing.
    if (const auto s = Reconciliation::situationNamed(values.text(QStringLiteral("situacao")))) filter->situations = {*s};
  }
  // Codes are read as integers and narrowed to int. Per the filter's description, a "motivo" of 0
  // selects the lines that have no reason.
  if (values.has(QStringLiteral("motivo"))) filter->reason = int(values.integer(QStringLiteral("motivo")));
  if (values.has(QStringLiteral("repasse"))) filter->producer = int(values.integer(QStringLiteral("repasse")));
  return true;
}

const Report::Declaration &declaration() {
  using K = Report::Filter::Kind;
  // Built once from `kSituations`, in the same order, as the allowed choices for `--situacao`.
  static const QStringList situations = [] {
    QStringList out;
    for (Situation s : Reconciliation::kSituations) out << Reconciliation::situationText(s);
    return out;
  }();
  // A static declaration, built on the first call and shared afterwards.
  static const Report::Declaration report{
      .name = QStringLiteral("conciliacao"),
      .caption = QStringLiteral("Conciliação de Comissões"),
      .description = QStringLiteral("parcelas previstas das vendas contra o que os extratos pagaram, por operadora"),
      .screen = QStringLiteral("TFrmConciliacao"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início do período (vencimento)"), true},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período (vencimento)"), true},
                  {QStringLiteral("operadora"), K::Text, QStringLiteral("nome fantasia da operadora")},
                  {QStringLiteral("tolerancia"), K::Text,
                   QStringLiteral("diferença aceita: valor (0,05) ou percentual (2%); senão a dos parâmetros")},
                  {QStringLiteral("situacao"), K::Choice, QStringLiteral("só as linhas desta situação"), false, {},
                   situations},
                  {QStringLiteral("motivo"), K::Integer, QStringLiteral("código do motivo (0: linhas sem motivo)")},
                  {QStringLiteral("repasse"), K::Integer, QStringLiteral("código do produtor (repasse)")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            Reconciliation::Filter filter;
            if (!filterOf(db, values, &filter, error)) return false;
            Reconciliation::Result result;
            // Any failure in filtering or reconciling stops the report, with the message left in
            // `error`.
            if (!Reconciliation::reconcile(db, filter, &result, error)) return false;
            *rows = rowsOf(result);
            return true;
          },
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = definition(values.date(QStringLiteral("de")).toString(kDate) + QStringLiteral(" a ") +
                                     values.date(QStringLiteral("ate")).toString(kDate),
                                 values.text(QStringLiteral("operadora")).trimmed().toUpper());
            // The header shows the period as "dd/MM/yyyy a dd/MM/yyyy" and the operator name
            // trimmed and upper-cased.
            return true;
          },
  };
  return report;
}

}  // namespace ReconciliationReport
