/*
 * Describes the audit-trail report: the statement built from the filters, the page layout, and the
 * declaration that registers both under the name "rastro". query turns Report::Values into SQL
 * with one placeholder per filter used, keeping the values in the same order. definition lays out
 * the bands around a given title. declaration ties query, filters and bands together once, and
 * registerCoreReports adds that declaration to the Report registry. TFrmRastro runs query for its
 * grid and the declaration's bands for printing.
 */
#include "app/rastroreport.h"

#include "data/likepattern.h"

namespace RastroReport {

namespace {
// Landscape A4: 277 mm of printable width, room for history and remark at their full 70 characters.
constexpr double kHora = 0, kRotina = 18, kOp = 46, kHistorico = 56, kValor = 152, kObs = 180, kEnd = 277;
}  // namespace

// Spelt "Lengeda", as the screen's status bar is.
QString footerLegend() {
  return QStringLiteral(
      "Lengeda: A - Alteração   |    B - Baixa   |   C - Cancelamento    |    E - Exclusão   |    I - Inclusão"
      "   |   R - Relatório");
}

// "Rastro no Período de " followed by both dates joined by " à ".
QString title(const QString &initialDate, const QString &finalDate) {
  return QStringLiteral("Rastro no Período de ") + initialDate + QStringLiteral(" à ") + finalDate;
}

// Each rectangle is x, y, width, height in millimetres; a column's width is the gap to the next
// constant, so Histórico spans 152 − 56 = 96 mm, and Valor stops 2 mm short of Observação (180 −
// 152 − 2 = 26 mm).
Report::Definition definition(const QString &reportTitle) {
  using Report::Align;
  Report::Definition r;
  r.setLandscape();

  // Title row at 0, column headings at 10 with 5 mm height, and the rule at 15.5, just below the
  // headings and inside the 16 mm band.
  r.pageHeader(16)
      .text({0, 0, 200, 7}, reportTitle, {.size = 12, .bold = true})
      .date({205, 0, 24, 5}, {.align = Align::Right})
      .time({230, 0, 18, 5}, {.align = Align::Right})
      .page({250, 0, 27, 5}, {.align = Align::Right}, QStringLiteral("Página %1"))
      .text({kHora, 10, kRotina - kHora, 5}, QStringLiteral("Hora"), {.bold = true})
      .text({kRotina, 10, kOp - kRotina, 5}, QStringLiteral("Rotina"), {.bold = true})
      .text({kOp, 10, kHistorico - kOp, 5}, QStringLiteral("Op"), {.bold = true})
      .text({kHistorico, 10, kValor - kHistorico, 5}, QStringLiteral("Histórico"), {.bold = true})
      .text({kValor, 10, kObs - kValor - 2, 5}, QStringLiteral("Valor R$"), {.bold = true, .align = Align::Right})
      .text({kObs, 10, kEnd - kObs, 5}, QStringLiteral("Observação"), {.bold = true})
      .rule(15.5);

  // one group per change of operator and date
  auto &group = r.group(QStringList{QStringLiteral("operador"), QStringLiteral("data")});
  // Names the operator and the date once above each group's rows.
  group.header.setHeight(7)
      .text({0, 1, 24, 5}, QStringLiteral("Operador(a):"), {.bold = true})
      .field({24, 1, 60, 5}, QStringLiteral("operador"), {}, {.bold = true})
      .asColumn(QStringLiteral("Operador(a)"))
      .text({90, 1, 12, 5}, QStringLiteral("Data:"), {.bold = true})
      .field({102, 1, 30, 5}, QStringLiteral("data"), QStringLiteral("dd/MM/yyyy"), {.bold = true})
      .asColumn(QStringLiteral("Data"));

  // The amount style copies the line style's 8-point size and only adds right alignment.
  const Report::Style line{.size = 8};
  Report::Style amount = line;
  amount.align = Align::Right;
  // Detail rows are 4.5 mm high and use the same x positions as the headings, so each value sits
  // under its heading.
  r.detail(4.5)
      .field({kHora, 0, kRotina - kHora, 4.5}, QStringLiteral("hora"), {}, line)
      .asColumn(QStringLiteral("Hora"))
      .field({kRotina, 0, kOp - kRotina, 4.5}, QStringLiteral("rotina"), {}, line)
      .asColumn(QStringLiteral("Rotina"))
      .field({kOp, 0, kHistorico - kOp, 4.5}, QStringLiteral("operacao"), {}, line)
      .asColumn(QStringLiteral("Op"))
      .field({kHistorico, 0, kValor - kHistorico, 4.5}, QStringLiteral("historico"), {}, line)
      .asColumn(QStringLiteral("Histórico"))
      .field({kValor, 0, kObs - kValor - 2, 4.5}, QStringLiteral("valor"), QStringLiteral("#,##0.00"), amount)
      .asColumn(QStringLiteral("Valor R$"))
      .field({kObs, 0, kEnd - kObs, 4.5}, QStringLiteral("obs"), {}, line)
      .asColumn(QStringLiteral("Observação"));

  // An 8 mm footer band with a rule at the top and the legend below it across the full width.
  r.pageFooter(8).rule(1).text({0, 2, kEnd, 5}, footerLegend(), {.size = 8});
  return r;
}

namespace {

// A date filter as the title shows it: the date, or the text typed when it is no date.
QString shown(const Report::Values &values, const QString &name) {
  // Dates print as dd/MM/yyyy, and anything else prints as its text; the screen passes typed
  // strings, so they show as typed and a blank date shows nothing.
  const QVariant v = values.value(name);
  return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

}  // namespace

// The period's two placeholders are always present; each further filter appends one condition line
// and one value, so the order of the lines and the order of the values always agree.
Report::Query query(const Report::Values &values) {
  Report::Query q;
  QStringList sql{
      QStringLiteral("select data, hora, operador, rotina, favorecido, valor, operacao, historico, obs from rastro"),
      QStringLiteral("where (data between ? and ?)")};
  q.values = {values.date(QStringLiteral("de")), values.date(QStringLiteral("ate"))};
  auto add = [&](const QString &line, const QVariant &value) {
    sql << line;
    q.values << value;
  };
  // A filter that is empty or only whitespace adds nothing.
  auto filled = [&](const QString &name) { return !values.text(name).trimmed().isEmpty(); };
  if (filled(QStringLiteral("operador"))) add(QStringLiteral("and (operador = ?)"), values.text(QStringLiteral("operador")));
  if (filled(QStringLiteral("rotina"))) add(QStringLiteral("and (rotina = ?)"), values.text(QStringLiteral("rotina")));
  // Only the first letter after trimming is compared: "ALTERAÇÃO" gives "A". filled() guarantees
  // that a character exists after the trim.
  if (filled(QStringLiteral("operacao")))
    add(QStringLiteral("and (operacao = ?)"), QString(values.text(QStringLiteral("operacao")).trimmed().at(0)));
  // History and remark match as substrings through LikePattern, not as equal text.
  if (filled(QStringLiteral("historico")))
    add(QStringLiteral("and (%1)").arg(LikePattern::condition(QStringLiteral("historico"))),
        LikePattern::contains(values.text(QStringLiteral("historico"))));
  if (filled(QStringLiteral("obs")))
    add(QStringLiteral("and (%1)").arg(LikePattern::condition(QStringLiteral("obs"))),
        LikePattern::contains(values.text(QStringLiteral("obs"))));
  // rows written before amounts were whole centavos: a row matches when it shows as the amount typed
  if (const std::optional<Money> amount = values.amount(QStringLiteral("valor")))
    add(QStringLiteral("and (abs(valor - ?) < 0.005)"), amount->toVariant());
  // Sorted by date first, so each day lists its operators in turn and each operator-and-date pair
  // opens one group.
  sql << QStringLiteral("order by data, operador, hora");
  q.sql = sql.join(u'\n');
  return q;
}

// Built once. Its bands callback ignores the database and the error text, builds the definition
// with the period as the title and returns true.
const Report::Declaration &declaration() {
  using K = Report::Filter::Kind;
  static const Report::Declaration report{
      .name = QStringLiteral("rastro"),
      .caption = QStringLiteral("Auditoria"),
      .description = QStringLiteral("trilha de auditoria por operador e data (Ferramentas > Auditoria)"),
      .screen = QStringLiteral("TFrmRastro"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início do período"), true},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período"), true},
                  {QStringLiteral("operador"), K::Text, QStringLiteral("operador(a)")},
                  {QStringLiteral("operacao"), K::Choice, QStringLiteral("operação"), false, {},
                   {QStringLiteral("ALTERAÇÃO"), QStringLiteral("BAIXA"), QStringLiteral("CANCELAMENTO"),
                    QStringLiteral("EXCLUSÃO"), QStringLiteral("INCLUSÃO"), QStringLiteral("RELATÓRIO")}},
                  {QStringLiteral("rotina"), K::Text, QStringLiteral("rotina")},
                  {QStringLiteral("historico"), K::Text, QStringLiteral("texto do histórico")},
                  {QStringLiteral("valor"), K::Amount, QStringLiteral("valor")},
                  {QStringLiteral("obs"), K::Text, QStringLiteral("texto da observação")}},
      .query = query,
      .rows = {},
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = definition(title(shown(values, QStringLiteral("de")), shown(values, QStringLiteral("ate"))));
            return true;
          },
  };
  return report;
}

}  // namespace RastroReport

// Adds the audit report to the Report registry.
void registerCoreReports() { Report::Registry::add(RastroReport::declaration()); }
