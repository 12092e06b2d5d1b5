/*
 * Builds the report declarations of the receivables consultation and its spreadsheet export. Each
 * declaration turns the runner's values back into a Receivables::Filter with filterOf, asks
 * ReceivablesListing for the SQL with its bound values, and builds its page layout in a bands
 * callback. valuesOf goes the other way, from a screen's filter to those values. Both listings
 * come from one declaration builder, parametrised by whether rows are broken by insurer. Each
 * declaration is a function-local static, built on its first call. The printed spreadsheet table
 * and the xlsx export read their rows through the same helper, so both show the CPF/CNPJ the same
 * way.
 */
#include "finance/receivablesreports.h"

#include <QSqlQuery>

#include "common/spreadsheet/templateexport.h"

#include "common/report/columns.h"
#include "data/connection.h"
#include "finance/documentreports.h"
#include "finance/reportstamp.h"
#include "finance/core/receivableslisting.h"

namespace ReceivablesReports {

namespace {

using K = Report::Filter::Kind;
using Report::Align;
using Receivables::Mode;

// Number mask for money columns and totals: a thousands separator and two decimals.
const QString kAmount = QStringLiteral("#,##0.00");
// Date mask for emission, due and payment dates, day first.
const QString kDate = QStringLiteral("dd/MM/yyyy");

// Shared by the two listings and the spreadsheet report. The consultation mode comes first, then
// date ranges as from/to pairs, then the code and text filters. Each name is a key that filterOf
// reads and valuesOf writes.
QList<Report::Filter> filters() {
  return {DocumentReports::modeFilter(),
          {QStringLiteral("tipo"), K::Text, QStringLiteral("tipo do documento (duas letras)")},
          {QStringLiteral("emissao-de"), K::Date, QStringLiteral("emissão: início (com --emissao-ate)")},
          {QStringLiteral("emissao-ate"), K::Date, QStringLiteral("emissão: fim")},
          {QStringLiteral("vencto-de"), K::Date, QStringLiteral("vencimento: início (com --vencto-ate)")},
          {QStringLiteral("vencto-ate"), K::Date, QStringLiteral("vencimento: fim")},
          {QStringLiteral("pgto-de"), K::Date, QStringLiteral("pagamento: início (com --pgto-ate)")},
          {QStringLiteral("pgto-ate"), K::Date, QStringLiteral("pagamento: fim")},
          {QStringLiteral("seguradora"), K::Integer, QStringLiteral("código da seguradora")},
          {QStringLiteral("administradora"), K::Integer, QStringLiteral("código da administradora")},
          {QStringLiteral("docorigem"), K::Text, QStringLiteral("documento de origem")},
          {QStringLiteral("proposta"), K::Text, QStringLiteral("início do número da proposta")},
          {QStringLiteral("apolice"), K::Text, QStringLiteral("início do número da apólice")}};
}

// Fetches the name of the filtered administrator, which goes into the title. A null or invalid
// code is no error and leaves *name untouched, so it stays empty for the callers here. A code with
// no matching row also leaves it untouched. Returns false only when the query itself fails, and
// then *error holds the failure text.
bool administratorName(QSqlDatabase db, const Receivables::Filter &f, QString *name, QString *error) {
  if (f.adma.isNull() || !f.adma.isValid()) return true;
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select nome from adma where codigo = ?"), {f.adma.toInt()}, error)) return false;
  if (q.next()) *name = q.value(0).toString();
  return true;
}

using Report::Column;

// A landscape Letter page whose header carries the title and the page stamp; the header band back.
Report::Band &landscapePage(Report::Definition &r, const QString &title) {
  r.page.size = QPageSize::Letter;
  r.setLandscape();
  auto &header = r.pageHeader(24);
  // The title box ends 50 units before the right edge. This leaves room for the stamp, whose
  // labels pageStamp starts at width - 48.
  header.text({0, 2, r.width() - 50, 8}, title, {.size = 12, .bold = true});
  pageStamp(header, r.width());
  return header;
}

// The plain listing: one line per document on landscape Letter, plus a grand total of valor in the
// summary. Columns sit one or two units apart. The last column, Apólice, takes whatever width
// remains to the right of x 239.
Report::Definition landscape(const QString &title) {
  Report::Definition r;
  auto &header = landscapePage(r, title);
  const double w = r.width();
  const QList<Column> columns{
      {QStringLiteral("Seguradora"), QStringLiteral("nome"), 0, 40},
      {QStringLiteral("Valor"), QStringLiteral("valor"), 41, 20, kAmount, Align::Right},
      {QStringLiteral("Proposta"), QStringLiteral("doc"), 63, 26},
      {QStringLiteral("Emissão"), QStringLiteral("emissao"), 90, 18, kDate},
      {QStringLiteral("Vencto"), QStringLiteral("vencto"), 109, 18, kDate},
      {QStringLiteral("Parcela"), QStringLiteral("parc"), 128, 12, {}, Align::Right},
      {QStringLiteral("Cliente"), QStringLiteral("segurado"), 142, 44},
      {QStringLiteral("Repasse"), QStringLiteral("repasse"), 187, 28},
      {QStringLiteral("Vendedor"), QStringLiteral("vendedor"), 216, 22},
      {QStringLiteral("Apólice"), QStringLiteral("nf"), 239, w - 239}};
  Report::declareColumns(r, header, 18, columns, 7.5, 8);
  // Shared by the total's figure so it is right-aligned like the amounts above it.
  const Report::Style total{.size = 8, .bold = true, .align = Align::Right};
  // The total's box (x 41, width 20) matches the Valor column, so the sum of valor over all rows
  // prints under the amounts.
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 40, 5}, QStringLiteral("Total Geral . . . :"), {.size = 8, .bold = true})
      .expr({41, 1.5, 20, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  return r;
}

// The listing broken by insurer, on portrait Letter. Rows are grouped on nome. Each group opens
// with a line carrying the client code and name, and closes with a subtotal of valor. The summary
// then adds the grand total over all rows.
Report::Definition byInsurer(const QString &title) {
  Report::Definition r;
  r.page.size = QPageSize::Letter;
  const double w = r.width();
  auto &header = r.pageHeader(24);
  header.text({0, 2, w - 50, 8}, title, {.size = 12, .bold = true});
  pageStamp(header, w);
  const QList<Column> columns{{QStringLiteral("Documento"), QStringLiteral("doc"), 0, 40},
                              {QStringLiteral("Valor R$"), QStringLiteral("valor"), 42, 26, kAmount, Align::Right},
                              {QStringLiteral("Nosso Número"), QStringLiteral("n_numero"), 72, 34, QStringLiteral("0"), Align::Right},
                              {QStringLiteral("Emissão"), QStringLiteral("emissao"), 110, 22, kDate},
                              {QStringLiteral("Vencto"), QStringLiteral("vencto"), 134, 22, kDate}};
  // A group starts whenever nome changes from one row to the next.
  auto &group = r.group({QStringLiteral("nome")});
  // The group line joins the cliente code and the nome, and is also given the column caption "Nome
  // do Cliente".
  group.header.setHeight(7)
      .expr({0, 1, w, 5},
            [](const Report::Context &c) {
              return QStringLiteral("Nome do Cliente :  ") + c.text(QStringLiteral("cliente")) + QStringLiteral("  ") +
                     c.text(QStringLiteral("nome"));
            },
            {.size = 8.5, .bold = true})
      .asColumn(QStringLiteral("Nome do Cliente"));
  Report::declareColumns(r, header, 18, columns, 8);
  const Report::Style total{.size = 8, .bold = true, .align = Align::Right};
  // The rule from x 42 to 68 spans exactly the Valor R$ column (42 + 26) and sits above the
  // subtotal, whose box uses the same x and width.
  group.footer.setHeight(7)
      .line({42, 0.5}, {68, 0.5})
      .text({0, 1.5, 40, 5}, QStringLiteral("Sub-Total"), {.size = 8, .bold = true})
      .expr({42, 1.5, 26, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  // Same figure as the subtotal, but summed over every row of the report rather than one group.
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 40, 5}, QStringLiteral("Total Geral"), {.size = 8, .bold = true})
      .expr({42, 1.5, 26, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  return r;
}

// brokenByInsurer picks the name, the description, the statement's byInsurer flag and the layout.
// query stays empty because rows fills the source itself, running the statement and bound values
// that ReceivablesListing returns.
Report::Declaration declaration(bool brokenByInsurer) {
  return {
      .name = brokenByInsurer ? QStringLiteral("receber-seguradora") : QStringLiteral("receber"),
      .caption = QStringLiteral("Documentos à Receber"),
      .description = brokenByInsurer
                         ? QStringLiteral("documentos a receber por seguradora, com subtotais (Contas a Receber, "
                                          "\"Relatório\" com \"Quebrar/Seguradora\")")
                         : QStringLiteral("documentos a receber com os dados da venda (Contas a Receber, \"Relatório\")"),
      .screen = QStringLiteral("TFrmReceber"),
      .filters = filters(),
      .query = {},
      .rows =
          [brokenByInsurer](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            // byInsurer is set after filterOf because no filter value carries it. It is the only
            // difference in the rows between the two listings.
            Receivables::Filter f = filterOf(values);
            f.byInsurer = brokenByInsurer;
            const Receivables::Statement s = ReceivablesListing::rows(f);
            return Report::queryRows(db, {s.sql, s.values}, rows, error);
          },
      .bands =
          [brokenByInsurer](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            // A failed administrator lookup fails the run with its error before any layout is
            // built. An unknown code only leaves the name empty.
            const Receivables::Filter f = filterOf(values);
            QString administrator;
            if (!administratorName(db, f, &administrator, error)) return false;
            const QString title = ReceivablesListing::title(f, administrator);
            *report = brokenByInsurer ? byInsurer(title) : landscape(title);
            return true;
          },
  };
}

// "Agrupar/Seguradora": the screen's one-page layout, a line per insurer and the total.
Report::Definition insurerTotalsLayout(const QString &title) {
  // A portrait A4 page with two columns: the insurer name, 110 wide, and the amount, from x 112. A
  // summary total is aligned with the amount column. The title box is 12 high and wraps, so a long
  // title takes a second line.
  Report::Definition r;
  r.page.size = QPageSize::A4;
  const double w = r.width();
  auto &header = r.pageHeader(24);
  header.text({0, 2, w - 50, 12}, title, {.size = 12, .bold = true, .wrap = true});
  pageStamp(header, w);
  Report::declareColumns(r, header, 18,
                         {{QStringLiteral("Seguradora"), QStringLiteral("nome"), 0, 110},
                          {QStringLiteral("Valor R$"), QStringLiteral("valor"), 112, 30, kAmount, Align::Right}},
                         8.5);
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 60, 5}, QStringLiteral("Total Geral"), {.size = 8.5, .bold = true})
      .expr({112, 1.5, 30, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            {.size = 8.5, .bold = true, .align = Align::Right});
  return r;
}

// Only the mode, the due-date range, the insurer and the administrator apply to the totals.
// filterOf still reads the other keys, which are then absent from the values.
QList<Report::Filter> insurerTotalsFilters() {
  return {DocumentReports::modeFilter(),
          {QStringLiteral("vencto-de"), K::Date, QStringLiteral("vencimento: início (com --vencto-ate)")},
          {QStringLiteral("vencto-ate"), K::Date, QStringLiteral("vencimento: fim")},
          {QStringLiteral("seguradora"), K::Integer, QStringLiteral("código da seguradora")},
          {QStringLiteral("administradora"), K::Integer, QStringLiteral("código da administradora")}};
}

// "Excel" as a printed or exported table: the sheet's columns.
Report::Definition spreadsheetLayout(const QString &title) {
  Report::Definition r;
  auto &header = landscapePage(r, title);
  const double w = r.width();
  // Headings and field names are paired by index with each other and with looks.
  const QStringList &titles = ReceivablesListing::spreadsheetHeadings();
  const QStringList &fields = ReceivablesListing::spreadsheetFields();
  // Width and look of each column, in the sheet's order.
  const QList<std::tuple<double, QString, Align>> looks{
      {26, {}, Align::Left},      {32, {}, Align::Left},       {24, {}, Align::Left},     {18, {}, Align::Left},
      {16, {}, Align::Left},      {18, {}, Align::Left},       {16, {}, Align::Left},     {10, {}, Align::Right},
      {15, kDate, Align::Left},   {17, kAmount, Align::Right}, {15, kDate, Align::Left},  {15, kDate, Align::Left},
      {0, kAmount, Align::Right}};
  QList<Column> columns;
  double x = 0;
  // Each column starts where the previous one ended and is drawn one unit narrower, leaving a gap.
  // A width of 0, the last entry, takes all that is left of the page. For example, the first three
  // columns start at 0, 26 and 58, with widths 25, 31 and 23. titles must not outnumber the 13
  // entries of looks, since looks.at(i) is read for every heading.
  for (int i = 0; i < titles.size(); ++i) {
    const auto &[width, mask, align] = looks.at(i);
    const double wide = width > 0 ? width : w - x;
    columns << Column{titles.at(i), fields.at(i), x, wide - 1, mask, align};
    x += wide;
  }
  Report::declareColumns(r, header, 18, columns, 6.5, 7);
  return r;
}

// The spreadsheet's rows with the CPF/CNPJ as the sheet shows it.
bool spreadsheetRows(QSqlDatabase db, const Receivables::Filter &f, Report::MapSource *rows, QString *error) {
  const Receivables::Statement s = ReceivablesListing::spreadsheetRows(f);
  // When the query fails, the rows are left as the query left them and the error is passed on.
  if (!Report::queryRows(db, {s.sql, s.values}, rows, error)) return false;
  // Each row's cnpj_cpf is overwritten in place with taxNumber's rendering, before the rows reach
  // the layout or the export.
  for (int r = 0; r < rows->rowCount(); ++r)
    rows->setValue(r, QStringLiteral("cnpj_cpf"),
                   ReceivablesListing::taxNumber(rows->value(r, QStringLiteral("cnpj_cpf")).toString()));
  return true;
}

}  // namespace

// Writes only the filters that are set. An empty tipo, a null or invalid code, and a blank
// document or policy number are left out. proposta and apolice are stored trimmed. The client code
// goes under the seguradora key. setConsultation writes the consultation's mode and dates.
Report::Values valuesOf(const Receivables::Filter &f) {
  Report::Values v;
  DocumentReports::setConsultation(v, f);
  if (!f.tipo.isEmpty()) v.set(QStringLiteral("tipo"), f.tipo);
  if (!f.cliente.isNull() && f.cliente.isValid()) v.set(QStringLiteral("seguradora"), f.cliente.toLongLong());
  if (!f.adma.isNull() && f.adma.isValid()) v.set(QStringLiteral("administradora"), f.adma.toLongLong());
  if (!f.docorigem.isEmpty()) v.set(QStringLiteral("docorigem"), f.docorigem);
  if (!f.doc.trimmed().isEmpty()) v.set(QStringLiteral("proposta"), f.doc.trimmed());
  if (!f.nf.trimmed().isEmpty()) v.set(QStringLiteral("apolice"), f.nf.trimmed());
  return v;
}

// The reverse of valuesOf. tipo is trimmed, upper-cased and cut to two letters, so " ab c" becomes
// "AB". The insurer and administrator codes are set only when present; otherwise they stay null,
// and administratorName then treats the administrator as unfiltered. proposta and apolice are read
// untrimmed.
Receivables::Filter filterOf(const Report::Values &v) {
  Receivables::Filter f;
  DocumentReports::readConsultation(v, f);
  f.tipo = v.text(QStringLiteral("tipo")).trimmed().toUpper().left(2);
  if (v.has(QStringLiteral("seguradora"))) f.cliente = int(v.integer(QStringLiteral("seguradora")));
  if (v.has(QStringLiteral("administradora"))) f.adma = int(v.integer(QStringLiteral("administradora")));
  f.docorigem = v.text(QStringLiteral("docorigem")).trimmed();
  f.doc = v.text(QStringLiteral("proposta"));
  f.nf = v.text(QStringLiteral("apolice"));
  return f;
}

// Function-local static: built once, on its first call, and returned by reference after that.
const Report::Declaration &listingReport() {
  static const Report::Declaration report = declaration(false);
  return report;
}

const Report::Declaration &byInsurerReport() {
  static const Report::Declaration report = declaration(true);
  return report;
}

// Unlike the listings, this declaration gives a query and no rows callback, so the runner executes
// the returned statement itself.
const Report::Declaration &insurerTotalsReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("receber-agrupado"),
      .caption = QStringLiteral("Documentos à Receber por Seguradora"),
      .description = QStringLiteral("total a receber de cada seguradora (Contas a Receber, \"Relatório\" com "
                                    "\"Agrupar/Seguradora\")"),
      .screen = QStringLiteral("TFrmReceber"),
      .filters = insurerTotalsFilters(),
      .query =
          [](const Report::Values &values) {
            // The totals statement is built from the same filter the bands callback reads, so the
            // title and the figures agree.
            const Receivables::Statement s = ReceivablesListing::insurerTotals(filterOf(values));
            return Report::Query{s.sql, s.values};
          },
      .rows = {},
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            const Receivables::Filter f = filterOf(values);
            QString administrator;
            if (!administratorName(db, f, &administrator, error)) return false;
            *report = insurerTotalsLayout(ReceivablesListing::insurerTotalsTitle(f, administrator));
            return true;
          },
  };
  return report;
}

// The rows are those of the xlsx export, with the tax number already formatted.
const Report::Declaration &spreadsheetReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("receber-planilha"),
      .caption = QStringLiteral("Documentos à Receber"),
      .description = QStringLiteral("documentos a receber com o segurado, o CPF/CNPJ, a proposta e a apólice da "
                                    "venda (Contas a Receber, \"Relatório\" com \"Excel\")"),
      .screen = QStringLiteral("TFrmReceber"),
      .filters = filters(),
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            return spreadsheetRows(db, filterOf(values), rows, error);
          },
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            *report = spreadsheetLayout(ReceivablesListing::spreadsheetTitle(filterOf(values).mode));
            return true;
          },
  };
  return report;
}

// Writes into a copy of base.xlsx the same rows the spreadsheet report prints, read from the
// program's database.
bool exportSpreadsheet(const Receivables::Filter &f, QString *message, QString *error, const QString &templateFolder,
                       const QString &exportFolder) {
  Report::MapSource rows;
  if (!spreadsheetRows(programDatabase(), f, &rows, error)) return false;
  Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"), templateFolder);
  sheet.setText(1, 1, ReceivablesListing::spreadsheetTitle(f.mode));
  const QStringList &headings = ReceivablesListing::spreadsheetHeadings();
  const QStringList &fields = ReceivablesListing::spreadsheetFields();
  // Headings fill row 3 from column 1. The field at index c goes to sheet column c + 1.
  for (int c = 0; c < headings.size(); ++c) sheet.setText(3, c + 1, headings.at(c));
  const QStringList amounts{QStringLiteral("valor"), QStringLiteral("vlrpago")};
  // Source row r lands on sheet row r + 4, so the first document sits on row 4, right under the
  // headings.
  for (int r = 0; r < rows.rowCount(); ++r)
    for (int c = 0; c < fields.size(); ++c) {
      const QVariant v = rows.value(r, fields.at(c));
      // valor and vlrpago are stored amounts. They are converted with Money::fromStored and
      // written as amounts. A null amount falls through to setValue, like any other field.
      if (amounts.contains(fields.at(c)) && !v.isNull())
        sheet.setAmount(r + 4, c + 1, Money::fromStored(v));
      else
        sheet.setValue(r + 4, c + 1, v);
    }
  *message = sheet.saveAndOpen(exportFolder).message();
  // True once the copy is saved; *message carries the text of saveAndOpen's result.
  return true;
}

}  // namespace ReceivablesReports
