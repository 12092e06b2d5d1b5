/*
 * Declares the production reports and builds their layouts: sale-by-sale listings for PME,
 * Individual and Auto sales, and per-operator summaries closed by a bar chart page. declare wraps
 * each kind and mode in a Report::Declaration. Its rows and bands callbacks both turn the entered
 * values into a ProductionQuery::Filter through filterOf, read rows through ProductionQuery, and
 * pick the layout through saleDefinition or perOperatorDefinition. prepare does the same for the
 * screens, from a filter they built. declaration keeps the six declarations in one table built on
 * first use, and registerProductionListingReports registers each of them.
 */
#include "reports/productionlistings.h"

#include "app/frmprincipal.h"
#include "common/report/chart.h"
#include "common/report/columns.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

namespace ProductionListings {

namespace {

using ProductionQuery::Kind;
using Report::Align;
using K = Report::Filter::Kind;

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kChartTitle = QStringLiteral("Valor por Seguradora");
const QString kChartAxis = QStringLiteral("Valor (R$)");
const QString kChartEmpty = QStringLiteral("Nenhuma venda no período.");
const QString kOthers = QStringLiteral("Demais");
constexpr int kChartBars = 30;  // the largest operators, then the rest as one bar

using Report::Column;

// The column header with a rule above the titles too.
void declareRuledColumns(Report::Definition &r, const QList<Column> &columns, double size) {
  // The header band is 6 high. The rule is added first, at the band's top, so it lies above the
  // titles that declareColumns lays out after it.
  auto &header = r.columnHeader(6);
  header.rule(0.3);
  Report::declareColumns(r, header, 0.3, columns, size);
}

// The page header of the listings: the title on the left, the run's date, time and page on the right.
void header(Report::Definition &r, const QString &title) {
  const double w = r.width();
  const Report::Style label{.size = 8};
  r.pageHeader(17)
      .text({0, 0, w - 50, 6}, TFrmPrincipal::kBaseCaption, {.size = 8, .italic = true})
      .text({0, 7, w - 50, 9}, title, {.size = 11, .bold = true, .wrap = true})
      .text({w - 48, 0, 18, 4.5}, QStringLiteral("Data       :"), label)
      .date({w - 28, 0, 28, 4.5}, label)
      .text({w - 48, 4.5, 18, 4.5}, QStringLiteral("Hora       :"), label)
      .time({w - 28, 4.5, 28, 4.5}, label)
      .text({w - 48, 9, 18, 4.5}, QStringLiteral("Página    :"), label)
      .page({w - 28, 9, 28, 4.5}, label);
}

// Declared ahead because saleListing uses it before its definition below.
Report::TextFn lineCount();

// A landscape sale-by-sale listing: the header, the columns, and the summary opened with the number of
// lines; the caller adds its totals to the summary it gives back.
Report::Band &saleListing(Report::Definition &r, const QString &title, const QList<Column> &columns, double size) {
  // Every listing is landscape. Its summary opens with a rule, "QTD:" and the line count, and the
  // returned reference lets the caller add its totals on that same band.
  r.setLandscape();
  header(r, title);
  declareRuledColumns(r, columns, size);
  return r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 10, 5}, QStringLiteral("QTD:"), {.size = 7, .bold = true})
      .expr({10, 1.5, 20, 5}, lineCount(), {.size = 7, .bold = true});
}

// Sums of a whole-number column (lives, sales), exact: the engine's sums are of centavos.
qlonglong wholeSum(const Report::Context &c, const QString &field) {
  // Each value is passed off as that many centavos, so the engine's exact integer sum comes back
  // unchanged: lives of 3 and 4 sum to 7 centavos, which is read back as 7. A value that
  // toLongLong cannot read counts as 0.
  return c.sum([&field](const Report::Row &row) { return Money::fromCentavos(row.value(field).toLongLong()); })
      .centavos();
}

Report::TextFn wholeTotal(const QString &field) {
  // Written as a plain whole number, with no amount formatting.
  return [field](const Report::Context &c) { return QString::number(wholeSum(c, field)); };
}
Report::TextFn amountTotal(const QString &field) {
  // Summed by the engine as money and written through Report::format.
  return [field](const Report::Context &c) { return Report::format(c.sum(field)); };
}
Report::TextFn lineCount() {
  return [](const Report::Context &c) { return QString::number(c.count()); };
}

// The operators' amounts in the report's order (largest first): the first bars by name, the rest summed
// into one.
QList<QPair<QString, Money>> chartBars(const Report::Context &c) {
  QList<QPair<QString, Money>> bars;
  // the engine hands a band's rows to its sums: read each one there
  c.sum([&bars](const Report::Row &row) {
    bars.append({row.text(QStringLiteral("fantasia")), row.amount(QStringLiteral("total"))});
    return Money();
  });
  // Up to kChartBars operators are drawn by name. Beyond that, the first kChartBars-1 stay and the
  // rest become one "Demais" bar, so the chart has at most kChartBars bars: 40 operators give 29
  // named bars plus "Demais" holding the last 11.
  if (bars.size() <= kChartBars) return bars;
  Money others;
  for (qsizetype i = kChartBars - 1; i < bars.size(); ++i) others += bars.at(i).second;
  bars.resize(kChartBars - 1);
  bars.append({kOthers, others});
  return bars;
}

QChart *barChart(const QList<QPair<QString, Money>> &bars) {
  auto *chart = new QChart;
  auto *set = new QBarSet(QStringLiteral("Valor"));
  QStringList names;
  for (const auto &[name, amount] : bars) {
    names << name;
    *set << double(amount.centavos()) / 100;
  }
  auto *series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(false);
  chart->addSeries(series);
  auto *x = new QBarCategoryAxis;
  x->append(names);
  // With more than 8 bars, the names are tilted -60 degrees so they fit side by side.
  x->setLabelsAngle(bars.size() > 8 ? -60 : 0);
  auto *y = new QValueAxis;
  y->setTitleText(kChartAxis);
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setMin(0);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  chart->setTitle(kChartTitle);
  // The chart has a single set, so the legend is hidden.
  chart->legend()->hide();
  return chart;
}

// The last page of a per-operator report: the bars of the period's amount per operator, or a line
// saying there was nothing to draw.
void chartPage(Report::Definition &r) {
  const double w = r.width();
  // The page is 190 high: a 6-high line for the empty message at the top, then the 180-high chart
  // from 8 down.
  r.closingPage(190)
      .expr({0, 0, w, 6}, [](const Report::Context &c) { return c.count() ? QString() : kChartEmpty; },
            {.size = 10, .bold = true})
      .drawing({0, 8, w, 180}, [](const Report::Context &c) {
        // With no rows nothing is drawn, and the expression above prints kChartEmpty; otherwise
        // that expression prints an empty string.
        if (!c.count()) return Report::Drawing{};
        const QList<QPair<QString, Money>> bars = chartBars(c);
        // The words the chart writes: its title, its axis title and each bar's name.
        QStringList texts{kChartTitle, kChartAxis};
        for (const auto &bar : bars) texts << bar.first;
        return Report::chartDrawing([bars] { return barChart(bars); }, texts);
      });
}

Report::Definition pmeSales(const QString &title) {
  Report::Definition r;
  // Each column gives its title, field, left position and width, then optionally a format and an
  // alignment; the positions run on across the landscape page.
  Report::Band &summary =
      saleListing(r, title,
                  {{QStringLiteral("Produção"), QStringLiteral("producao"), 0, 15, kDate},
                   {QStringLiteral("Nome do Cliente"), QStringLiteral("nomesegurado"), 16, 42},
                   {QStringLiteral("CNPJ"), QStringLiteral("cnpj_cpf"), 59, 22},
                   {QStringLiteral("Produtor"), QStringLiteral("apelido"), 82, 20},
                   {QStringLiteral("Repasse"), QStringLiteral("repasse"), 103, 22},
                   {QStringLiteral("Supervisor"), QStringLiteral("supervisor"), 126, 18},
                   {QStringLiteral("Vlr Parcela"), QStringLiteral("vlrparcelas"), 145, 17, kAmount, Align::Right},
                   {QStringLiteral("Proposta"), QStringLiteral("proposta"), 164, 17},
                   {QStringLiteral("Cont.Saúde"), QStringLiteral("contrato"), 182, 17},
                   {QStringLiteral("Vidas"), QStringLiteral("v18"), 200, 8, {}, Align::Right},
                   {QStringLiteral("Cont.Dental"), QStringLiteral("contratoii"), 210, 17},
                   {QStringLiteral("Vidas"), QStringLiteral("v23"), 228, 8, {}, Align::Right},
                   {QStringLiteral("Telefone"), QStringLiteral("fone1"), 238, 19},
                   {QStringLiteral("Vigência"), QStringLiteral("efetivacao"), 258, 15, kDate}},
                  6.5);
  const Report::Style bold{.size = 7, .bold = true, .align = Align::Right};
  // Each total is right-aligned with its right edge on its column's right edge. For vlrparcelas
  // 140+22 = 162 = 145+17, for v18 196+12 = 208 = 200+8, and for v23 224+12 = 236 = 228+8.
  summary.text({110, 1.5, 30, 5}, QStringLiteral("Total Geral"), bold)
      .expr({140, 1.5, 22, 5}, amountTotal(QStringLiteral("vlrparcelas")), bold)
      .expr({196, 1.5, 12, 5}, wholeTotal(QStringLiteral("v18")), bold)
      .expr({224, 1.5, 12, 5}, wholeTotal(QStringLiteral("v23")), bold);
  return r;
}

Report::Definition individualSales(const QString &title) {
  Report::Definition r;
  Report::Band &summary =
      saleListing(r, title,
                  {{QStringLiteral("Produção"), QStringLiteral("producao"), 0, 15, kDate},
                   {QStringLiteral("Nome do Cliente"), QStringLiteral("nomesegurado"), 16, 50},
                   {QStringLiteral("Vidas"), QStringLiteral("vidas"), 67, 9, {}, Align::Right},
                   {QStringLiteral("Valor"), QStringLiteral("vlrcomissionado"), 77, 18, kAmount, Align::Right},
                   {QStringLiteral("Repasse"), QStringLiteral("repasse"), 97, 25},
                   {QStringLiteral("Nome do Vendedor"), QStringLiteral("apelido"), 123, 25},
                   {QStringLiteral("Vendedor"), QStringLiteral("vendedor"), 149, 12, {}, Align::Right},
                   {QStringLiteral("Proposta"), QStringLiteral("proposta"), 163, 18},
                   {QStringLiteral("Produto"), QStringLiteral("nome"), 182, 30},
                   {QStringLiteral("Telefone"), QStringLiteral("fone1"), 213, 20},
                   {QStringLiteral("CPF"), QStringLiteral("cnpj_cpf"), 234, 22},
                   {QStringLiteral("Vigência"), QStringLiteral("efetivacao"), 257, 16, kDate}},
                  7);
  const Report::Style bold{.size = 7, .bold = true, .align = Align::Right};
  // The same rule applies: the vidas total ends at 62+14 = 76 = 67+9, and the amount total at
  // 77+18 = 95, directly under its column.
  summary.text({30, 1.5, 30, 5}, QStringLiteral("Total Geral"), bold)
      .expr({62, 1.5, 14, 5}, wholeTotal(QStringLiteral("vidas")), bold)
      .expr({77, 1.5, 18, 5}, amountTotal(QStringLiteral("vlrcomissionado")), bold);
  return r;
}

Report::Definition autoSales(const QString &title) {
  Report::Definition r;
  Report::Band &summary =
      saleListing(r, title,
                  {{QStringLiteral("Produção"), QStringLiteral("producao"), 0, 15, kDate},
                   {QStringLiteral("Nome do Segurado"), QStringLiteral("nomecliente"), 16, 45},
                   {QStringLiteral("Seguradora"), QStringLiteral("nomeseguradora"), 62, 24},
                   {QStringLiteral("Produtor"), QStringLiteral("nomevendedor"), 87, 20},
                   {QStringLiteral("Nº Proposta"), QStringLiteral("proposta"), 108, 18},
                   {QStringLiteral("Nº Apólice"), QStringLiteral("apolice"), 127, 18},
                   {QStringLiteral("Vigência"), QStringLiteral("efetivacao"), 146, 15, kDate},
                   {QStringLiteral("Veículo"), QStringLiteral("veiculo"), 162, 36},
                   {QStringLiteral("P. Liq."), QStringLiteral("vlrcomissionado"), 199, 18, kAmount, Align::Right},
                   {QStringLiteral("Parc"), QStringLiteral("parcA"), 218, 8, {}, Align::Right},
                   {QStringLiteral("Com %"), QStringLiteral("comA"), 227, 12, QStringLiteral("0.00"), Align::Right},
                   {QStringLiteral("Desc."), QStringLiteral("descA"), 240, 12, QStringLiteral("0.00"), Align::Right},
                   {QStringLiteral("Vlr. Parcela"), QStringLiteral("vlrparcelas"), 253, 20, kAmount, Align::Right}},
                  7);
  const Report::Style bold{.size = 7, .bold = true, .align = Align::Right};
  // The label fills the Veículo column, and the total ends at 199+18 = 217, under "P. Liq.".
  summary.text({162, 1.5, 36, 5}, QStringLiteral("Total . . . :"), bold)
      .expr({199, 1.5, 18, 5}, amountTotal(QStringLiteral("vlrcomissionado")), bold);
  const double w = r.width();
  // Only the Auto listing has a page footer: a rule, the run's date and time starting at the
  // page's middle, and "Pág: n" on the right.
  r.pageFooter(8)
      .rule(1)
      .text({w / 2, 2, 20, 5}, QStringLiteral("Data/Hora:"), {.size = 7})
      .date({w / 2 + 16, 2, 18, 5}, {.size = 7})
      .text({w / 2 + 33, 2, 3, 5}, QStringLiteral("/"), {.size = 7})
      .time({w / 2 + 36, 2, 16, 5}, {.size = 7})
      .page({w - 30, 2, 30, 5}, {.size = 7, .align = Align::Right}, QStringLiteral("Pág: %1"));
  return r;
}

// Per operator, portrait: the operator, its number of sales and amount (and lives for PME), the totals,
// then the chart page.
Report::Definition perOperator(Kind kind, const QString &title) {
  Report::Definition r;
  header(r, title);
  const bool pme = kind == Kind::Pme;
  // The first column names the product on Individual and the insurer otherwise, read from the
  // "fantasia" field in both cases. PME counts "Propostas" and adds a lives column.
  const QString name = kind == Kind::Individual ? QStringLiteral("Produto") : QStringLiteral("Seguradora");
  const QString count = pme ? QStringLiteral("Propostas") : QStringLiteral("QTD");
  QList<Column> columns{{name, QStringLiteral("fantasia"), 0, 90},
                        {count, QStringLiteral("qtd"), 92, 25, {}, Align::Right},
                        {QStringLiteral("VALOR"), QStringLiteral("total"), 119, 35, kAmount, Align::Right}};
  if (pme) columns.append({QStringLiteral("Vidas"), QStringLiteral("vidas"), 156, 25, {}, Align::Right});
  declareRuledColumns(r, columns, 8);
  const Report::Style bold{.size = 8, .bold = true, .align = Align::Right};
  // The totals end on the same right edges as their columns, for example 119+35 for the amount.
  auto &summary = r.summary(8)
                      .rule(0.5)
                      .text({0, 1.5, 60, 5}, QStringLiteral("Total Geral"), {.size = 8, .bold = true})
                      .expr({92, 1.5, 25, 5}, wholeTotal(QStringLiteral("qtd")), bold)
                      .expr({119, 1.5, 35, 5}, amountTotal(QStringLiteral("total")), bold);
  // the summary's lives are the health and dental lives of every sale
  if (pme) summary.expr({156, 1.5, 25, 5}, wholeTotal(QStringLiteral("vidasresumo")), bold);
  // The chart page closes every per-operator report.
  chartPage(r);
  return r;
}

// Lower-cased, so "Efetivacao" and "efetivacao" choose the same period.
QString opcaoOf(const Report::Values &values) { return values.text(QStringLiteral("opcao")).toLower(); }

// Pme per operator gives "producao-pme-operadora" and AutoRe per operator gives
// "producao-auto-re-seguradora"; a listing keeps the bare base name.
QString reportName(Kind kind, bool perOperator) {
  const QString base = kind == Kind::Pme          ? QStringLiteral("producao-pme")
                       : kind == Kind::Individual ? QStringLiteral("producao-individual")
                                                  : QStringLiteral("producao-auto-re");
  if (!perOperator) return base;
  return base + (kind == Kind::AutoRe ? QStringLiteral("-seguradora") : QStringLiteral("-operadora"));
}

QString screenOf(Kind kind) {
  // These match the object names the screens set, so each declaration names the screen of its own
  // kind.
  return kind == Kind::Pme          ? QStringLiteral("TFrmPlanoSaudeEmpRel")
         : kind == Kind::Individual ? QStringLiteral("TFrmPlanoSaudeIndRel")
                                    : QStringLiteral("TFrmSegurosAutoRel");
}

QString captionOf(Kind kind) {
  // The same captions the screens use as window titles.
  return kind == Kind::Pme          ? QStringLiteral("Relatório - Plano de Saúde Empresarial")
         : kind == Kind::Individual ? QStringLiteral("Relatório - Planos de Saúde")
                                    : QStringLiteral("Relatório - Seguros Auto/RE/Consórcio/Vidas");
}

QList<Report::Filter> filtersOf(Kind kind, bool perOperator) {
  // The entry-date period is offered only for the Individual listing. "opcao" defaults to
  // "producao" and decides which date "de" and "ate" bound in filterOf.
  QStringList periods{QStringLiteral("producao"), QStringLiteral("efetivacao")};
  if (kind == Kind::Individual && !perOperator) periods << QStringLiteral("cadastro");
  QList<Report::Filter> f{{QStringLiteral("de"), K::Date, QStringLiteral("início do período (com --ate)")},
                          {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período (com --de)")},
                          {QStringLiteral("opcao"), K::Choice, QStringLiteral("a data do período"), false,
                           QStringLiteral("producao"), periods}};
  // Auto takes its branch from the fixed branch list, plus an insurer and a seller, with status
  // only in the listing. It returns before the health-plan filters are added.
  if (kind == Kind::AutoRe) {
    f += {{QStringLiteral("ramo"), K::Choice, QStringLiteral("ramo"), true, {}, ProductionQuery::branches()},
          {QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da seguradora")},
          {QStringLiteral("vendedor"), K::Text, QStringLiteral("apelido do vendedor")}};
    if (!perOperator)
      f.append(
          {QStringLiteral("status"), K::Text, QStringLiteral("status: os dois dígitos (06) ou o item (06-SINISTRO)")});
    return f;
  }
  // Only Individual gets "linha", which defaults to "geral".
  if (kind == Kind::Individual)
    f.append({QStringLiteral("linha"),
              K::Choice,
              QStringLiteral("relatório: geral (02 e 05), individual (02), adesão (05)"),
              false,
              QStringLiteral("geral"),
              {QStringLiteral("geral"), QStringLiteral("individual"), QStringLiteral("adesao")}});
  f += {{QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da operadora")},
        {QStringLiteral("administradora"), K::Text, QStringLiteral("nome da administradora")},
        {QStringLiteral("produtor"), K::Text, QStringLiteral("apelido do vendedor")},
        {QStringLiteral("produto"), K::Text, QStringLiteral("nome do produto")},
        {QStringLiteral("status"), K::Text, QStringLiteral("nome do status da proposta")}};
  // Repasse and supervisor filter only the listings, and the lives range only the PME listing.
  if (!perOperator) {
    f += {{QStringLiteral("repasse"), K::Text, QStringLiteral("nome fantasia do produtor (repasse)")},
          {QStringLiteral("supervisor"), K::Text, QStringLiteral("apelido do supervisor")}};
    if (kind == Kind::Pme)
      f += {{QStringLiteral("vidas-de"), K::Integer, QStringLiteral("vidas de saúde, de (com --vidas-ate)")},
            {QStringLiteral("vidas-ate"), K::Integer, QStringLiteral("vidas de saúde, até (com --vidas-de)")}};
  }
  return f;
}

Report::Declaration declare(Kind kind, bool perOperator) {
  const QString per = kind == Kind::AutoRe ? QStringLiteral("por seguradora") : QStringLiteral("por operadora");
  const QString what = perOperator ? per + QStringLiteral(", com o gráfico dos valores (\"Sintético\")")
                                   : QStringLiteral("venda a venda (\"Analítico\")");
  const QString sales = kind == Kind::Pme          ? QStringLiteral("vendas PME")
                        : kind == Kind::Individual ? QStringLiteral("vendas Individual/Adesão")
                                                   : QStringLiteral("vendas Auto/RE/Consórcio/Vidas");
  // Both callbacks rebuild the filter from the same values, so the rows and the layout always
  // agree. query stays empty because rows reads the data through ProductionQuery.
  return {
      .name = reportName(kind, perOperator),
      .caption = captionOf(kind),
      .description = sales + QStringLiteral(" do período, ") + what,
      .screen = screenOf(kind),
      .filters = filtersOf(kind, perOperator),
      .query = {},
      .rows =
          [kind, perOperator](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            const ProductionQuery::Filter f = filterOf(kind, values);
            QList<QVariantMap> read;
            const bool ok = perOperator ? ProductionQuery::operatorRows(db, f, &read, error)
                                        : ProductionQuery::saleRows(db, f, &read, error);
            // rows is filled only on success; a failed read leaves it as it was and returns false,
            // with the query's error.
            if (ok) *rows = Report::MapSource(read);
            return ok;
          },
      .bands =
          [kind, perOperator](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            const ProductionQuery::Filter f = filterOf(kind, values);
            if (perOperator)
              *report = perOperatorDefinition(f);
            else
              *report = saleDefinition(f);
            // Building the layout uses neither the database nor the error text, and it always
            // succeeds.
            return true;
          },
  };
}

}  // namespace

Report::Definition saleDefinition(const ProductionQuery::Filter &f) {
  const QString title = ProductionQuery::saleTitle(f);
  // Pme and Individual return their own listings. AutoRe, and any other value of the kind, falls
  // through to autoSales after the switch.
  switch (f.kind) {
    case Kind::Pme:
      return pmeSales(title);
    case Kind::Individual:
      return individualSales(title);
    case Kind::AutoRe:
      break;
  }
  return autoSales(title);
}

Report::Definition perOperatorDefinition(const ProductionQuery::Filter &f) {
  return perOperator(f.kind, ProductionQuery::operatorTitle(f));
}

ProductionQuery::Filter filterOf(Kind kind, const Report::Values &values) {
  ProductionQuery::Filter f;
  f.kind = kind;
  // One period serves three dates: "efetivacao" sets the cover dates, "cadastro" the entry dates,
  // and anything else ("producao", or no choice at all) the sale dates. The other two periods keep
  // the Filter's defaults.
  const ProductionQuery::Period period{values.date(QStringLiteral("de")), values.date(QStringLiteral("ate"))};
  const QString opcao = opcaoOf(values);
  if (opcao == QLatin1String("efetivacao"))
    f.cover = period;
  else if (opcao == QLatin1String("cadastro"))
    f.entry = period;
  else
    f.sale = period;
  f.line = ProductionQuery::lineOf(values.text(QStringLiteral("linha")));
  f.branch = values.text(QStringLiteral("ramo"));
  f.insurer = values.text(QStringLiteral("seguradora"));
  f.administrator = values.text(QStringLiteral("administradora"));
  // The seller comes from "vendedor" on Auto and from "produtor" on the health plans, while
  // "repasse" fills the producer.
  f.seller = values.text(kind == Kind::AutoRe ? QStringLiteral("vendedor") : QStringLiteral("produtor"));
  f.producer = values.text(QStringLiteral("repasse"));
  f.supervisor = values.text(QStringLiteral("supervisor"));
  f.product = values.text(QStringLiteral("produto"));
  f.status = values.text(QStringLiteral("status"));
  // The lives bounds are set only when given, as text, so 5 becomes "5"; otherwise they stay
  // empty.
  if (values.has(QStringLiteral("vidas-de"))) f.livesFrom = QString::number(values.integer(QStringLiteral("vidas-de")));
  if (values.has(QStringLiteral("vidas-ate"))) f.livesTo = QString::number(values.integer(QStringLiteral("vidas-ate")));
  return f;
}

const Report::Declaration &declaration(Kind kind, bool perOperator) {
  // Built once, on the first call, and kept for the program's life, so the returned references
  // stay valid. The rows are in the order Pme, Individual, AutoRe, and int(kind) picks the row, so
  // the kinds' values must be 0, 1 and 2 in that order.
  static const Report::Declaration declared[3][2] = {
      {declare(Kind::Pme, false), declare(Kind::Pme, true)},
      {declare(Kind::Individual, false), declare(Kind::Individual, true)},
      {declare(Kind::AutoRe, false), declare(Kind::AutoRe, true)}};
  return declared[int(kind)][perOperator ? 1 : 0];
}

bool prepare(const ProductionQuery::Filter &filter, bool perOperator, QSqlDatabase db, Report::Definition *report,
             Report::MapSource *rows, QString *error) {
  // The screens' path: the same reads and layouts as the declarations use, from a filter the
  // screen built. On failure report and rows are left untouched, and error holds the query's
  // message.
  QList<QVariantMap> read;
  const bool ok = perOperator ? ProductionQuery::operatorRows(db, filter, &read, error)
                              : ProductionQuery::saleRows(db, filter, &read, error);
  if (!ok) return false;
  *rows = Report::MapSource(read);
  *report = perOperator ? perOperatorDefinition(filter) : saleDefinition(filter);
  return true;
}

}  // namespace ProductionListings

void registerProductionListingReports() {
  using ProductionQuery::Kind;
  // Six declarations in all: each kind as a listing and as a per-operator summary.
  for (Kind kind : {Kind::Pme, Kind::Individual, Kind::AutoRe})
    for (bool perOperator : {false, true}) Report::Registry::add(ProductionListings::declaration(kind, perOperator));
}
