/*
 * Describes the commission report for the report registry. declaration() names its filters and
 * takes its rows from AutoReCommission::reportRows, which first rewrites first-installment rates.
 * Its layout comes from definition(), titled from the same filters. The layout places thirteen
 * columns across a landscape page by left edge and width in millimetres, totals the amount fields
 * in the summary and prints product name, date, time and page in the footer.
 */
#include "commissions/autorereport.h"

#include "app/frmprincipal.h"
#include "commissions/core/autorecommission.h"
#include "common/report/columns.h"

namespace AutoReReport {

namespace {

using Report::Align;
using K = Report::Filter::Kind;

const QString kAmount = QStringLiteral("#,##0.00");

using Report::Column;

// What the summary prints under a column: the sum of its field.
Report::TextFn total(const QString &field) {
  // The field is captured by value because the lambda runs when the summary is printed, after this
  // call returns.
  return [field](const Report::Context &c) { return Report::format(c.sum(field)); };
}

}  // namespace

Report::Definition definition(const QString &title) {
  Report::Definition r;
  r.setLandscape();
  const double w = r.width();  // 277 mm
  r.pageHeader(10).text({0, 0, w, 8}, title, {.size = 12, .bold = true, .align = Align::Center});

  // Each column's left edge leaves a 1 mm gap after the previous one: Nome ends at 0+50=50, so
  // Seguradora starts at 51, and 51+26=77 puts Veículo at 78. The last column takes whatever
  // remains of the width.
  const QList<Column> columns{
      {QStringLiteral("Nome do Segurado"), QStringLiteral("nomecliente"), 0, 50},
      {QStringLiteral("Seguradora"), QStringLiteral("nomeseguradora"), 51, 26},
      {QStringLiteral("Veículo"), QStringLiteral("veiculo"), 78, 34},
      {QStringLiteral("Nº Proposta"), QStringLiteral("proposta"), 113, 22},
      {QStringLiteral("Vigência"), QStringLiteral("efetivacao"), 136, 16, QStringLiteral("dd/MM/yyyy")},
      {QStringLiteral("P. Liq."), QStringLiteral("vlrcomissionado"), 153, 18, kAmount, Align::Right},
      {QStringLiteral("Com %"), QStringLiteral("comA"), 172, 10, kAmount, Align::Right},
      {QStringLiteral("Desc. %"), QStringLiteral("descA"), 183, 11, kAmount, Align::Right},
      {QStringLiteral("Comissão"), QStringLiteral("comissao"), 195, 16, kAmount, Align::Right},
      {QStringLiteral("Produtor"), QStringLiteral("produtor"), 212, 16, kAmount, Align::Right},
      {QStringLiteral("Imposto"), QStringLiteral("imposto"), 229, 15, kAmount, Align::Right},
      {QStringLiteral("Ger. Geral"), QStringLiteral("gergeral"), 245, 15, kAmount, Align::Right},
      {QStringLiteral("Corretora"), QStringLiteral("corretora"), 261, w - 261, kAmount, Align::Right},
  };
  auto &header = r.columnHeader(7);
  header.rule(0.5);
  Report::declareColumns(r, header, 1, columns);

  const Report::Style bold{.size = 7.5, .bold = true, .align = Align::Right};
  // Summary boxes reuse the left edge and width of the column they total, so the premium sum at
  // 153, width 18, sits under P. Liq.
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 10, 5}, QStringLiteral("QTD:"), {.size = 7.5, .bold = true})
      .expr({10, 1.5, 20, 5}, [](const Report::Context &c) { return QString::number(c.count()); },
            {.size = 7.5, .bold = true})
      .text({113, 1.5, 39, 5}, QStringLiteral("Total . . . :"), bold)
      .expr({153, 1.5, 18, 5}, total(QStringLiteral("vlrcomissionado")), bold)
      .expr({195, 1.5, 16, 5}, total(QStringLiteral("comissao")), bold)
      .expr({212, 1.5, 16, 5}, total(QStringLiteral("produtor")), bold)
      .expr({229, 1.5, 15, 5}, total(QStringLiteral("imposto")), bold)
      .expr({245, 1.5, 15, 5}, total(QStringLiteral("gergeral")), bold)
      // what is left of the commission after the other shares
      .expr(
          {261, 1.5, w - 261, 5},
          [](const Report::Context &c) {
            // With totals 100.00, 70.00, 3.00 and 2.70, this prints 24.30.
            return Report::format(c.sum(QStringLiteral("comissao")) - c.sum(QStringLiteral("produtor")) -
                                  c.sum(QStringLiteral("imposto")) - c.sum(QStringLiteral("gergeral")));
          },
          bold);

  // Footer items are placed from half the page width (138.5): the label at w/2, the date 16 mm on,
  // a slash at +33 and the time at +36. The page number is right-aligned in the last 30 mm.
  r.pageFooter(8)
      .rule(1)
      .text({0, 2, w / 2, 5}, TFrmPrincipal::kBaseCaption, {.size = 7})
      .text({w / 2, 2, 20, 5}, QStringLiteral("Data/Hora:"), {.size = 7})
      .date({w / 2 + 16, 2, 18, 5}, {.size = 7})
      .text({w / 2 + 33, 2, 3, 5}, QStringLiteral("/"), {.size = 7})
      .time({w / 2 + 36, 2, 16, 5}, {.size = 7})
      .page({w - 30, 2, 30, 5}, {.size = 7, .align = Align::Right}, QStringLiteral("Pág: %1"));
  return r;
}

namespace {

AutoReCommission::Filter filterOf(const Report::Values &values) {
  // The keys match the filter names declared below; an empty seguradora adds no insurer condition
  // in selection().
  return {values.date(QStringLiteral("de")), values.date(QStringLiteral("ate")), values.text(QStringLiteral("ramo")),
          values.text(QStringLiteral("seguradora"))};
}

QString shown(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

const Report::Declaration &declaration() {
  // Built on first call and kept for the process. The first three filters are required, and ramo
  // offers the names from AutoReCommission::lines().
  static const Report::Declaration report{
      .name = QStringLiteral("comissao-auto-re"),
      .caption = kCaption,
      .description = QStringLiteral("comissões das vendas Auto/RE/Consórcio/Vidas do período e sua divisão; "
                                    "regrava a comissão da 1ª parcela das vendas listadas (auditado)"),
      .screen = QStringLiteral("TFrmComissaoAutoRE"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início da produção"), true},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim da produção"), true},
                  {QStringLiteral("ramo"), K::Choice, QStringLiteral("ramo"), true, {}, AutoReCommission::lines()},
                  {QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da seguradora")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            QList<QVariantMap> lines;
            // Fetching rows runs the audited rate rewrite, so previewing this report changes
            // stored data.
            if (!AutoReCommission::reportRows(db, filterOf(values), &lines, error)) return false;
            *rows = Report::MapSource(lines);
            return true;
          },
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            // The layout is rebuilt on each run because the title carries the chosen line, period
            // and insurer; an unknown line gives an empty title.
            const AutoReCommission::Filter f = filterOf(values);
            *report = definition(AutoReCommission::title(f.line, shown(f.start), shown(f.end), f.insurer));
            return true;
          },
  };
  return report;
}

}  // namespace AutoReReport
