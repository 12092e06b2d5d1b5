/*
 * Turns the three ABC curves into report declarations for the report runner. Each declaration
 * carries its screen, its filters and two callbacks. The rows callback ranks the sales through
 * AbcCurve::rank and flattens the entries into maps. The bands callback rebuilds the title from
 * the same filter values and picks the printed layout. filterOf is the one translation from filter
 * values to AbcCurve::Filter, so the data and the title read the fields alike, and each
 * declaration is built once and kept for the life of the program.
 */
#include "reports/abccurvereports.h"

#include "app/frmprincipal.h"
#include "reports/paretochart.h"

namespace AbcCurveReports {

namespace {

using AbcCurve::Curve;
using Report::Align;
using K = Report::Filter::Kind;

// Display mask for money columns; the PME curve's value column goes without it.
const QString kAmount = QStringLiteral("#,##0.00");
const QString kPercent = QStringLiteral("0.00");

// Trimmed, so surrounding spaces never change a match or a choice.
QString fieldText(const Report::Values &values, const char *name) {
  return values.text(QString::fromLatin1(name)).trimmed();
}

// A column of the report as a table that the page does not print.
void tableOnly(Report::Band &band, const QString &title, const QString &field, const QString &mask = {}) {
  // An empty rectangle and empty text give the element no printed area; asColumn makes it read the
  // field from each row for the table output.
  band.text({}, QString()).asColumn(title, [field](const Report::Context &c) { return c.value(field); });
  // The mask goes on the element text() just appended, the last one in the band's list.
  band.elements.last().mask = mask;
}

// Share, cumulative share and class, in that order, after the printed columns; rowsOf leaves the
// first two null when a ranking has no grades.
void shareColumns(Report::Band &detail) {
  tableOnly(detail, kShare, QStringLiteral("parte"), kPercent);
  tableOnly(detail, kCumulative, QStringLiteral("acumulado"), kPercent);
  tableOnly(detail, kGrade, QStringLiteral("classe"));
}

// Letter paper with 15 mm sides: the title, date, time and page; the first heading, "VALOR" and
// "Nº VIDAS"; a line per producer or seller; the totals; the product name at the foot.
Report::Definition healthLayout(Curve curve, const QString &title, const QString &heading) {
  Report::Definition r;
  r.page.size = QPageSize::Letter;
  r.page.margins = {15, 10, 15, 10};
  // Right-hand blocks are placed as offsets from the width, so the date, time and page stay flush
  // right.
  const double w = r.width();
  const Report::Style small{.size = 8};
  r.pageHeader(16)
      .text({0, 0, w - 40, 12}, title, {.size = 11, .bold = true, .wrap = true})
      .date({w - 38, 0, 38, 4}, {.size = 8, .align = Align::Right})
      .time({w - 38, 4, 38, 4}, {.size = 8, .align = Align::Right})
      .page({w - 38, 8, 38, 4}, {.size = 8, .align = Align::Right}, QStringLiteral("Página: %1"))
      .rule(15);
  const Report::Style bold{.size = 9, .bold = true};
  const Report::Style boldRight{.size = 9, .bold = true, .align = Align::Right};
  // The first column's heading is the caller's, Produtor or Repasse depending on the tipo filter.
  r.columnHeader(7)
      .text({0, 1, 110, 5}, heading, bold)
      .text({112, 1, 40, 5}, QStringLiteral("VALOR"), boldRight)
      .text({155, 1, w - 155, 5}, QStringLiteral("Nº VIDAS"), boldRight)
      .rule(6.5);
  auto &detail = r.detail(5);
  detail.field({0, 0, 110, 5}, QStringLiteral("fantasia"), {}, {.size = 9}).asColumn(heading);
  // the PME curve prints its value as it comes, without a display format
  detail.field({112, 0, 40, 5}, QStringLiteral("total"), curve == Curve::Pme ? QString() : kAmount,
               {.size = 9, .align = Align::Right})
      .asColumn(QStringLiteral("VALOR"));
  // Lives per line from tvidas: vidas for Individual, v18 plus v23 for PME.
  detail.field({155, 0, w - 155, 5}, QStringLiteral("tvidas"), {}, {.size = 9, .align = Align::Right})
      .asColumn(QStringLiteral("Nº VIDAS"));
  shareColumns(detail);
  // The value total is summed over every row's total field, while the lives total is printed as
  // text from vidastotal, which each row carries.
  r.summary(9)
      .rule(1)
      .text({40, 2.5, 70, 5}, QStringLiteral("Total Geral . . . :"), boldRight)
      .expr({112, 2.5, 40, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("total"))); },
            boldRight)
      .expr({155, 2.5, w - 155, 5}, [](const Report::Context &c) { return c.text(QStringLiteral("vidastotal")); },
            boldRight);
  r.pageFooter(7).rule(1).text({0, 2, w, 4}, TFrmPrincipal::kBaseCaption, small);
  // Adds the Pareto chart, drawn from each line's name and amount.
  ParetoChart::declare(r, QStringLiteral("fantasia"), QStringLiteral("total"));
  return r;
}

// Portrait A4: the title, "Data       :" and "Hora       :", the headings "Produtor" and "VALOR"; a line
// per seller with his full name; "Total Geral"; the product name and "Página    :" at the foot.
Report::Definition autoLayout(const QString &title) {
  Report::Definition r;
  const double w = r.width();
  const Report::Style small{.size = 8};
  r.pageHeader(18)
      .text({0, 0, w - 50, 12}, title, {.size = 11, .bold = true, .wrap = true})
      .text({w - 48, 0, 20, 4}, QStringLiteral("Data       :"), small)
      .date({w - 26, 0, 26, 4}, {.size = 8, .align = Align::Right})
      .text({w - 48, 4, 20, 4}, QStringLiteral("Hora       :"), small)
      .time({w - 26, 4, 26, 4}, {.size = 8, .align = Align::Right})
      .rule(17);
  const Report::Style bold{.size = 9, .bold = true};
  const Report::Style boldRight{.size = 9, .bold = true, .align = Align::Right};
  r.columnHeader(7)
      .text({0, 1, 130, 5}, QStringLiteral("Produtor"), bold)
      .text({w - 50, 1, 50, 5}, QStringLiteral("VALOR"), boldRight)
      .rule(6.5);
  auto &detail = r.detail(5);
  // The first column is always Produtor here, since the Auto curve ranks sellers only.
  detail.field({0, 0, 130, 5}, QStringLiteral("fantasia"), {}, {.size = 9}).asColumn(QStringLiteral("Produtor"));
  detail.field({w - 50, 0, 50, 5}, QStringLiteral("total"), kAmount, {.size = 9, .align = Align::Right})
      .asColumn(QStringLiteral("VALOR"));
  // The same table-only share columns as the health layout, so exports of all three curves end
  // alike.
  shareColumns(detail);
  r.summary(9)
      .rule(1)
      .text({w - 110, 2.5, 58, 5}, QStringLiteral("Total Geral"), boldRight)
      .expr({w - 50, 2.5, 50, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("total"))); },
            boldRight);
  // Unlike the health layout, the page number sits in the footer.
  r.pageFooter(7)
      .rule(1)
      .text({0, 2, w / 2, 4}, TFrmPrincipal::kBaseCaption, small)
      .page({w - 40, 2, 40, 4}, {.size = 8, .align = Align::Right}, QStringLiteral("Página    : %1"));
  ParetoChart::declare(r, QStringLiteral("fantasia"), QStringLiteral("total"));
  return r;
}

// One map per entry, keyed by the field names the layouts and the table columns read.
QList<QVariantMap> rowsOf(const AbcCurve::Ranking &ranking) {
  QList<QVariantMap> rows;
  for (const AbcCurve::Entry &e : ranking.entries) {
    // Without a grade the total was not positive, so share and cumulative go out as null values
    // rather than 0.
    const bool graded = !e.grade.isEmpty();
    // vidastotal repeats the ranking-wide lives text on every row; it is empty for Auto and for an
    // empty ranking.
    rows.append({{QStringLiteral("vendedor"), e.code},
                 {QStringLiteral("fantasia"), e.name},
                 {QStringLiteral("total"), e.amount.toDouble()},
                 {QStringLiteral("tvidas"), e.lives},
                 {QStringLiteral("parte"), graded ? QVariant(e.share) : QVariant()},
                 {QStringLiteral("acumulado"), graded ? QVariant(e.cumulative) : QVariant()},
                 {QStringLiteral("classe"), e.grade},
                 {QStringLiteral("vidastotal"), ranking.livesTotal}});
  }
  return rows;
}

// The period's two dates and the date it applies to, producao by default; filterOf treats any
// opcao other than efetivacao as producao.
QList<Report::Filter> commonFilters() {
  return {{QStringLiteral("de"), K::Date, QStringLiteral("início do período"), true},
          {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período"), true},
          {QStringLiteral("opcao"), K::Choice, QStringLiteral("data a que o período se aplica"), false,
           QStringLiteral("producao"), {QStringLiteral("producao"), QStringLiteral("efetivacao")}}};
}

// Only the Individual/Adesão curve gets linha; filterOf maps its three choices to GERAL,
// INDIVIDUAL and ADESÃO. The filter repasse names the pass-through producer and produtor names the
// seller.
QList<Report::Filter> healthFilters(bool withLine) {
  QList<Report::Filter> f = commonFilters();
  if (withLine)
    f.append({QStringLiteral("linha"), K::Choice, QStringLiteral("relatório"), false, QStringLiteral("geral"),
              {QStringLiteral("geral"), QStringLiteral("individual"), QStringLiteral("adesao")}});
  // tipo defaults to repasse, one line per pass-through producer, unless produtor is chosen.
  f.append({{QStringLiteral("tipo"), K::Choice, QStringLiteral("uma linha por repasse ou por produtor (vendedor)"),
             false, QStringLiteral("repasse"), {QStringLiteral("repasse"), QStringLiteral("produtor")}},
            {QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da seguradora")},
            {QStringLiteral("administradora"), K::Text, QStringLiteral("nome da administradora")},
            {QStringLiteral("repasse"), K::Text, QStringLiteral("nome fantasia do repasse")},
            {QStringLiteral("produtor"), K::Text, QStringLiteral("apelido do produtor (vendedor)")},
            {QStringLiteral("supervisor"), K::Text, QStringLiteral("apelido do supervisor")},
            {QStringLiteral("status"), K::Text, QStringLiteral("status da proposta")}});
  return f;
}

// Sets the name, caption, screen and filters per curve, then the two callbacks, which capture only
// the curve by value.
Report::Declaration declare(Curve curve) {
  Report::Declaration d;
  switch (curve) {
    case Curve::Individual:
      d.name = QStringLiteral("curva-abc-individual");
      d.caption = kCaptionInd;
      d.description = QStringLiteral("vendedores ou repasses dos planos Individual/Adesão do período, do maior valor "
                                     "ao menor, com participação, acumulado, classe e o gráfico de Pareto");
      d.screen = QStringLiteral("TFrmCurvaABCInd");
      d.filters = healthFilters(true);
      break;
    case Curve::Pme:
      d.name = QStringLiteral("curva-abc-pme");
      d.caption = kCaptionPme;
      d.description = QStringLiteral("vendedores ou repasses dos planos PME do período, do maior valor ao menor, "
                                     "com participação, acumulado, classe e o gráfico de Pareto");
      d.screen = QStringLiteral("TFrmCurvaABCPME");
      d.filters = healthFilters(false);
      break;
    case Curve::Auto:
      d.name = QStringLiteral("curva-abc-auto");
      d.caption = kCaptionAuto;
      d.description = QStringLiteral("vendedores de um ramo (Auto, RE, Consórcio, Vidas) no período, do maior valor "
                                     "ao menor, com participação, acumulado, classe e o gráfico de Pareto");
      d.screen = QStringLiteral("TFrmCurvaABCAuto");
      d.filters = commonFilters();
      // ramo is a choice over the Auto screen's items; rank turns it into the sales' tipo codes.
      d.filters.append({{QStringLiteral("ramo"), K::Choice, QStringLiteral("ramo"), true, {}, AbcCurve::autoLines()},
                        {QStringLiteral("seguradora"), K::Text, QStringLiteral("nome fantasia da seguradora")},
                        {QStringLiteral("canal"), K::Text, QStringLiteral("canal da venda")},
                        {QStringLiteral("origem"), K::Text, QStringLiteral("origem da venda")}});
      break;
  }
  // A refusal, an unknown name or a server error from rank is passed on as the report's error;
  // only on success are the rows replaced.
  d.rows = [curve](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
    AbcCurve::Ranking ranking;
    if (!AbcCurve::rank(db, curve, filterOf(curve, values), &ranking, error)) return false;
    *rows = Report::MapSource(rowsOf(ranking));
    return true;
  };
  // Builds the layout without the database. The title comes from AbcCurve::title on a fresh
  // filterOf of the same values, so it matches the ranking the rows callback ran, and the callback
  // always succeeds.
  d.bands = [curve](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
    const AbcCurve::Filter f = filterOf(curve, values);
    const QString title = AbcCurve::title(curve, f);
    *report = curve == Curve::Auto
                  ? autoLayout(title)
                  : healthLayout(curve, title, f.bySeller ? QStringLiteral("Produtor") : QStringLiteral("Repasse"));
    return true;
  };
  return d;
}

}  // namespace

// Both callbacks call this, so the rows and the title read the filters the same way.
AbcCurve::Filter filterOf(Curve curve, const Report::Values &values) {
  AbcCurve::Filter f;
  f.start = values.date(QStringLiteral("de"));
  f.end = values.date(QStringLiteral("ate"));
  // Only efetivacao, in any case, selects the effective date; an empty or other text means
  // producao.
  f.effective = fieldText(values, "opcao").compare(QLatin1String("efetivacao"), Qt::CaseInsensitive) == 0;
  f.insurer = fieldText(values, "seguradora");
  // Auto reads ramo uppercased, canal and origem and stops here, so the health-only fields stay
  // empty.
  if (curve == Curve::Auto) {
    f.line = fieldText(values, "ramo").toUpper();
    f.channel = fieldText(values, "canal");
    f.origin = fieldText(values, "origem");
    return f;
  }
  // tipo produtor, in any case, means one line per seller; anything else ranks producers.
  f.bySeller = fieldText(values, "tipo").compare(QLatin1String("produtor"), Qt::CaseInsensitive) == 0;
  const QString line = fieldText(values, "linha").toLower();
  // Example: linha Adesao lowercases to adesao and becomes ADESÃO, the accented form AbcCurve
  // compares against; an empty or unknown linha becomes GERAL.
  f.report = line == QLatin1String("individual") ? QStringLiteral("INDIVIDUAL")
             : line == QLatin1String("adesao")   ? QStringLiteral("ADESÃO")
                                                 : QStringLiteral("GERAL");
  f.administrator = fieldText(values, "administradora");
  // The repasse filter fills producer and produtor fills seller, matching the screens' labels.
  f.producer = fieldText(values, "repasse");
  f.seller = fieldText(values, "produtor");
  f.supervisor = fieldText(values, "supervisor");
  f.status = fieldText(values, "status");
  return f;
}

const Report::Declaration &declaration(Curve curve) {
  // Function-local statics: each declaration is built once, on the first call, and the returned
  // reference stays valid for the program's life.
  static const Report::Declaration ind = declare(Curve::Individual);
  static const Report::Declaration pme = declare(Curve::Pme);
  static const Report::Declaration autoCurve = declare(Curve::Auto);
  // Any curve other than Individual or Pme gets the Auto declaration.
  return curve == Curve::Individual ? ind : curve == Curve::Pme ? pme : autoCurve;
}

}  // namespace AbcCurveReports

// Registers the three declarations in Individual, PME, Auto order.
void registerAbcCurveReports() {
  for (AbcCurve::Curve curve : {AbcCurve::Curve::Individual, AbcCurve::Curve::Pme, AbcCurve::Curve::Auto})
    Report::Registry::add(AbcCurveReports::declaration(curve));
}
