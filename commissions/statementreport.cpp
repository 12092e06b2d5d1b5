/*
 * Describes the "extrato-importado" report, whose rows are the lines that Statement::reportLines
 * returns for the "analisar" and "ordem" filters. The declaration's rows callback loads those
 * lines and maps them with rowsOf into a MapSource. Its bands callback builds the page layout with
 * definition, titled by title from the same filters. Three lists must stay in the same order:
 * headings, the field names in definition and the keys written by rowsOf.
 */
#include "commissions/statementreport.h"

namespace StatementReport {

// Built once on first call. Its order is the column order that definition's field list assumes for
// each index.
const QStringList &headings() {
  static const QStringList headings{QStringLiteral("Data Pagto"),   QStringLiteral("Valor Base"),
                                          QStringLiteral("Valor Comis."), QStringLiteral("Data Baixa"),
                                          QStringLiteral("Valor Doc."),   QStringLiteral("Proposta / Apólice"),
                                          QStringLiteral("Parcela"),      QStringLiteral("Nome")};
  return headings;
}

QString title(bool analysis, const QString &insurer) {
  QString title = analysis ? QStringLiteral("Relatório de Valores Divergentes: Valor Base X Valor Comissionado")
                           : QStringLiteral("Relatório de Comissões");
  // The name is trimmed both for the test and for the text, so a name made only of blanks adds
  // nothing.
  if (!insurer.trimmed().isEmpty()) title += QStringLiteral(" - Seguradora: ") + insurer.trimmed();
  return title;
}

// Landscape A4, the columns of the statement lines.
Report::Definition definition(const QString &title) {
  using Report::Align;
  Report::Definition r;
  r.setLandscape();
  // Nine edges bound eight columns. Column i runs from x[i] to x[i+1] less 2 as a gap, so
  // "Proposta / Apólice" starts at 132 with width 38. The last edge, 277, is also where the title
  // (60 + 217) and the footer end.
  const double x[] = {0, 24, 52, 80, 104, 132, 172, 186, 277};
  r.pageHeader(24)
      .text({0, 0, 30, 5}, QStringLiteral("Página    :"))
      .page({30, 0, 30, 5})
      .text({0, 5, 30, 5}, QStringLiteral("Data       :"))
      .date({30, 5, 30, 5})
      .text({0, 10, 30, 5}, QStringLiteral("Hora       :"))
      .time({30, 10, 30, 5})
      .text({60, 2, 217, 7}, title, {.size = 12, .bold = true})
      .rule(17);
  for (int i = 0; i < headings().size(); ++i) {
    // Indices 1, 2 and 4 are the three amount columns; the detail loop picks the same indices so
    // headings sit over their right-aligned values.
    const bool amount = i == 1 || i == 2 || i == 4;
    r.pageHeader().text({x[i], 18, x[i + 1] - x[i] - 2, 5}, headings().at(i),
                        {.bold = true, .align = amount ? Align::Right : Align::Left});
  }
  const Report::Style line{.size = 8};
  Report::Style amount = line;
  amount.align = Align::Right;
  // Each name must equal a key that rowsOf writes. A name with no key leaves its column empty.
  const QString fields[] = {QStringLiteral("data_pgto"),       QStringLiteral("valor_base"),
                            QStringLiteral("vlrcomissionado"), QStringLiteral("data_baixa"),
                            QStringLiteral("valor_doc"),       QStringLiteral("apolice"),
                            QStringLiteral("parcela"),         QStringLiteral("nome")};
  auto &detail = r.detail(4.5);
  for (int i = 0; i < 8; ++i) {
    const bool isAmount = i == 1 || i == 2 || i == 4;
    const bool isDate = i == 0 || i == 3;
    // Amounts get thousands grouping and two decimals, the two date columns day/month/year, and
    // the text columns no format.
    detail
        .field({x[i], 0, x[i + 1] - x[i] - 2, 4.5}, fields[i],
               isAmount ? QStringLiteral("#,##0.00")
               : isDate ? QStringLiteral("dd/MM/yyyy")
                        : QString(),
               isAmount ? amount : line)
        .asColumn(headings().at(i));
  }
  r.pageFooter(8).rule(1).text({0, 2, 277, 5}, QStringLiteral("Velmora"), {.size = 8});
  return r;
}


// One map per line, keyed by definition's field names. Money amounts go through toVariant; dates
// and texts are passed as they are.
Report::MapSource rowsOf(const QList<Statement::ReportLine> &lines) {
  Report::MapSource rows;
  for (const Statement::ReportLine &l : lines)
    rows.append({{QStringLiteral("data_pgto"), l.dataPgto},
                 {QStringLiteral("valor_base"), l.valorBase.toVariant()},
                 {QStringLiteral("vlrcomissionado"), l.vlrComissionado.toVariant()},
                 {QStringLiteral("data_baixa"), l.dataBaixa},
                 {QStringLiteral("valor_doc"), l.valorDoc.toVariant()},
                 {QStringLiteral("apolice"), l.apolice},
                 {QStringLiteral("parcela"), l.parcela},
                 {QStringLiteral("nome"), l.nome}});
  return rows;
}

const Report::Declaration &declaration() {
  using K = Report::Filter::Kind;
  // Built once and returned by reference. The query stays empty because the rows come from the
  // rows callback.
  static const Report::Declaration report{
      .name = QStringLiteral("extrato-importado"),
      .caption = QStringLiteral("Relatório de Comissões"),
      .description = QStringLiteral("linhas do último extrato importado (Baixar Extrato de Comissões, \"Relatório\")"),
      .screen = QStringLiteral("TFrmBaixarParcAut"),
      .filters = {{QStringLiteral("analisar"), K::Flag,
                   QStringLiteral("as linhas de valor base divergente (\"Analisar\"), senão as não localizadas")},
                  {QStringLiteral("ordem"), K::Choice, QStringLiteral("ordem das linhas"), false,
                   QStringLiteral("proposta"), {QStringLiteral("proposta"), QStringLiteral("nome")}},
                  {QStringLiteral("seguradora"), K::Text, QStringLiteral("seguradora nomeada no título")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            QList<Statement::ReportLine> lines;
            // Lines are ordered by name only when "ordem" is exactly "nome"; the default
            // "proposta" or any other value orders by proposal. A failure of reportLines passes
            // its error through unchanged.
            if (!Statement::reportLines(db, values.flag(QStringLiteral("analisar")),
                                        values.text(QStringLiteral("ordem")) == QLatin1String("nome"), &lines, error))
              return false;
            *rows = rowsOf(lines);
            return true;
          },
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = definition(title(values.flag(QStringLiteral("analisar")), values.text(QStringLiteral("seguradora"))));
            return true;
          },
  };
  return report;
}

}  // namespace StatementReport
