/*
 * Defines two report declarations over the payables consultation, one for open bills and one for
 * paid bills, each built once on first request. Their filters name the values a report run
 * accepts. The rows callback turns those values into a Payables::Filter and runs the listing SQL.
 * The bands callback looks up the management account's description for the title and builds the
 * page layout. valuesOf and filterOf convert between a consultation filter and report values.
 */
#include "finance/payablesreports.h"

#include "app/frmprincipal.h"
#include "common/report/columns.h"
#include "finance/documentreports.h"
#include "finance/reportstamp.h"

namespace PayablesReports {

namespace {

using K = Report::Filter::Kind;
using Report::Align;
using Payables::Mode;

// Display formats for the amount and date columns.
const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");

// The paid listing takes a payment period in place of the open listing's mode filter. All
// remaining filters are shared by both listings.
QList<Report::Filter> filters(bool paid) {
  QList<Report::Filter> list;
  if (paid)
    list << Report::Filter{QStringLiteral("pgto-de"), K::Date, QStringLiteral("pagamento: início"), true}
         << Report::Filter{QStringLiteral("pgto-ate"), K::Date, QStringLiteral("pagamento: fim"), true};
  else
    list << DocumentReports::modeFilter();
  list << Report::Filter{QStringLiteral("fornecedor"), K::Integer, QStringLiteral("código do fornecedor")}
       << Report::Filter{QStringLiteral("emissao-de"), K::Date, QStringLiteral("emissão: início (com --emissao-ate)")}
       << Report::Filter{QStringLiteral("emissao-ate"), K::Date, QStringLiteral("emissão: fim")}
       << Report::Filter{QStringLiteral("vencto-de"), K::Date, QStringLiteral("vencimento: início (com --vencto-ate)")}
       << Report::Filter{QStringLiteral("vencto-ate"), K::Date, QStringLiteral("vencimento: fim")}
       << Report::Filter{QStringLiteral("tipo"), K::Text, QStringLiteral("tipo do documento (duas letras)")}
       << Report::Filter{QStringLiteral("documento"), K::Text, QStringLiteral("início do número do documento")}
       << Report::Filter{QStringLiteral("conta-gerencial"), K::Text, QStringLiteral("conta gerencial (plano de contas)")};
  return list;
}

using Report::Column;

// An 8-unit footer with a rule above the program's base caption in size 7.
void footer(Report::Definition &r) {
  r.pageFooter(8).rule(1).text({0, 2, r.width(), 5}, TFrmPrincipal::kBaseCaption, {.size = 7});
}

// A4 page whose header holds the title, leaving 50 units on the right for the page stamp, and the
// column headings at 18. The summary row holds the total caption and a sum under each column whose
// field is listed in summed.
Report::Definition layout(const QString &title, const QList<Column> &columns, const QString &totalCaption,
                          const QStringList &summed) {
  Report::Definition r;
  r.page.size = QPageSize::A4;
  const double w = r.width();
  auto &header = r.pageHeader(24);
  header.text({0, 2, w - 50, 8}, title, {.size = 12, .bold = true});
  pageStamp(header, w);
  Report::declareColumns(r, header, 18, columns, 7.5, 8);
  auto &summary = r.summary(8);
  summary.rule(0.5).text({0, 1.5, 40, 5}, totalCaption, {.size = 8, .bold = true});
  // Each total takes its column's x and width, so it lines up under that column. The field is
  // captured by value because the column list does not outlive this call.
  for (const Column &c : columns)
    if (summed.contains(c.field))
      summary.expr({c.x, 1.5, c.width, 5},
                   [field = c.field](const Report::Context &ctx) { return Report::format(ctx.sum(field)); },
                   {.size = 8, .bold = true, .align = Align::Right});
  footer(r);
  return r;
}

// Six columns spanning 0 to 190, with only "valor" summed.
Report::Definition openLayout(const QString &title) {
  return layout(title,
                {{QStringLiteral("Fornecedor"), QStringLiteral("nome"), 0, 60},
                 {QStringLiteral("Documento"), QStringLiteral("doc"), 62, 28},
                 {QStringLiteral("Emissão"), QStringLiteral("emissao"), 92, 18, kDate},
                 {QStringLiteral("Valor R$"), QStringLiteral("valor"), 112, 22, kAmount, Align::Right},
                 {QStringLiteral("Vencto"), QStringLiteral("vencto"), 136, 18, kDate},
                 {QStringLiteral("Observação"), QStringLiteral("obs"), 156, 34}},
                QStringLiteral("Total Geral . . . :"), {QStringLiteral("valor")});
}

// Nine columns spanning 0 to 190, with paid value, interest, discount and value summed.
Report::Definition paidLayout(const QString &title) {
  return layout(title,
                {{QStringLiteral("Fornecedor"), QStringLiteral("nome"), 0, 40},
                 {QStringLiteral("Pagto"), QStringLiteral("pgto"), 41, 17, kDate},
                 {QStringLiteral("Vlr Pago"), QStringLiteral("valorpago"), 59, 19, kAmount, Align::Right},
                 {QStringLiteral("Documento"), QStringLiteral("doc"), 79, 22},
                 {QStringLiteral("Observação"), QStringLiteral("obs"), 102, 30},
                 {QStringLiteral("Vencto"), QStringLiteral("vencto"), 133, 17, kDate},
                 {QStringLiteral("Juros"), QStringLiteral("juros"), 151, 13, kAmount, Align::Right},
                 {QStringLiteral("Desc"), QStringLiteral("desconto"), 165, 12, kAmount, Align::Right},
                 {QStringLiteral("Valor"), QStringLiteral("valor"), 178, 12, kAmount, Align::Right}},
                QStringLiteral("Total Geral"),
                {QStringLiteral("valorpago"), QStringLiteral("juros"), QStringLiteral("desconto"), QStringLiteral("valor")});
}

// The paid listing is the general consultation over the payment period.
Payables::Filter paidFilterOf(const Report::Values &v) {
  // The mode read from the values is overridden with General whatever was passed.
  Payables::Filter f = filterOf(v);
  f.mode = Mode::General;
  return f;
}

// query is left empty because both the rows and the title come from the callbacks below.
Report::Declaration declaration(bool paid) {
  return {
      .name = paid ? QStringLiteral("pagar-pagos") : QStringLiteral("pagar"),
      .caption = paid ? QStringLiteral("Documentos Pagos") : QStringLiteral("Documentos à Pagar"),
      .description = paid ? QStringLiteral("documentos pagos no período (Contas a Pagar, \"Relatório\" com o período "
                                           "de pagamento)")
                          : QStringLiteral("documentos a pagar da consulta (Contas a Pagar, \"Relatório\")"),
      .screen = QStringLiteral("TFrmPagar"),
      .filters = filters(paid),
      .query = {},
      .rows =
          [paid](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            // The rows and bands callbacks build the filter the same way, so the listing and its
            // title describe the same selection.
            const Payables::Filter f = paid ? paidFilterOf(values) : filterOf(values);
            const Payables::Statement s = Payables::listing(f);
            return Report::queryRows(db, {s.sql, s.values}, rows, error);
          },
      .bands =
          [paid](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            const Payables::Filter f = paid ? paidFilterOf(values) : filterOf(values);
            QString account;
            // A failed account lookup fails the whole report with that error.
            if (!Payables::accountDescription(db, f.contaGerencial, &account, error)) return false;
            *report = paid ? paidLayout(Payables::paidListingTitle(f.pgtoStart, f.pgtoEnd, account))
                           : openLayout(Payables::openListingTitle(f.mode, account));
            return true;
          },
  };
}

}  // namespace

// Only fields that carry something are set, so a blank field leaves its option absent. The
// document and account are stored trimmed.
Report::Values valuesOf(const Payables::Filter &f) {
  Report::Values v;
  DocumentReports::setConsultation(v, f);
  // The supplier counts only when its variant is both non-null and valid.
  if (!f.fornecedor.isNull() && f.fornecedor.isValid()) v.set(QStringLiteral("fornecedor"), f.fornecedor.toLongLong());
  if (!f.tipo.isEmpty()) v.set(QStringLiteral("tipo"), f.tipo);
  if (!f.doc.trimmed().isEmpty()) v.set(QStringLiteral("documento"), f.doc.trimmed());
  if (!f.contaGerencial.trimmed().isEmpty()) v.set(QStringLiteral("conta-gerencial"), f.contaGerencial.trimmed());
  return v;
}

// Reverses valuesOf. The type is trimmed, upper-cased and cut to two letters, e.g. " nfe" becomes
// "NF".
Payables::Filter filterOf(const Report::Values &v) {
  Payables::Filter f;
  DocumentReports::readConsultation(v, f);
  // The integer value is narrowed to int.
  if (v.has(QStringLiteral("fornecedor"))) f.fornecedor = int(v.integer(QStringLiteral("fornecedor")));
  f.tipo = v.text(QStringLiteral("tipo")).trimmed().toUpper().left(2);
  f.doc = v.text(QStringLiteral("documento"));
  f.contaGerencial = v.text(QStringLiteral("conta-gerencial")).trimmed();
  return f;
}

// The function-local static is built on the first call, and later calls return the same object.
const Report::Declaration &openReport() {
  static const Report::Declaration report = declaration(false);
  return report;
}

const Report::Declaration &paidReport() {
  static const Report::Declaration report = declaration(true);
  return report;
}

}  // namespace PayablesReports
