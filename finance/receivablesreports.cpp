#include "finance/receivablesreports.h"

#include <QSqlQuery>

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

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");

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

bool administratorName(QSqlDatabase db, const Receivables::Filter &f, QString *name, QString *error) {
  if (f.adma.isNull() || !f.adma.isValid()) return true;
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select nome from adma where codigo = ?"), {f.adma.toInt()}, error)) return false;
  if (q.next()) *name = q.value(0).toString();
  return true;
}

using Report::Column;

Report::Definition landscape(const QString &title) {
  Report::Definition r;
  r.page.size = QPageSize::Letter;
  r.setLandscape();
  const double w = r.width();
  auto &header = r.pageHeader(24);
  header.text({0, 2, w - 50, 8}, title, {.size = 12, .bold = true});
  pageStamp(header, w);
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
  const Report::Style total{.size = 8, .bold = true, .align = Align::Right};
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 40, 5}, QStringLiteral("Total Geral . . . :"), {.size = 8, .bold = true})
      .expr({41, 1.5, 20, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  return r;
}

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
  auto &group = r.group({QStringLiteral("nome")});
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
  group.footer.setHeight(7)
      .line({42, 0.5}, {68, 0.5})
      .text({0, 1.5, 40, 5}, QStringLiteral("Sub-Total"), {.size = 8, .bold = true})
      .expr({42, 1.5, 26, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  r.summary(8)
      .rule(0.5)
      .text({0, 1.5, 40, 5}, QStringLiteral("Total Geral"), {.size = 8, .bold = true})
      .expr({42, 1.5, 26, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("valor"))); },
            total);
  return r;
}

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
            Receivables::Filter f = filterOf(values);
            f.byInsurer = brokenByInsurer;
            const Receivables::Statement s = ReceivablesListing::rows(f);
            return Report::queryRows(db, {s.sql, s.values}, rows, error);
          },
      .bands =
          [brokenByInsurer](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            const Receivables::Filter f = filterOf(values);
            QString administrator;
            if (!administratorName(db, f, &administrator, error)) return false;
            const QString title = ReceivablesListing::title(f, administrator);
            *report = brokenByInsurer ? byInsurer(title) : landscape(title);
            return true;
          },
  };
}

// The consultation's three periods and their filters.
QList<DocumentReports::Period> periodsOf(Receivables::Filter &f) {
  return {{QStringLiteral("emissao-de"), QStringLiteral("emissao-ate"), &f.emissaoStart, &f.emissaoEnd},
          {QStringLiteral("vencto-de"), QStringLiteral("vencto-ate"), &f.venctoStart, &f.venctoEnd},
          {QStringLiteral("pgto-de"), QStringLiteral("pgto-ate"), &f.pgtoStart, &f.pgtoEnd}};
}

}  // namespace

Report::Values valuesOf(const Receivables::Filter &f) {
  Report::Values v;
  DocumentReports::setMode(v, f.mode);
  if (!f.tipo.isEmpty()) v.set(QStringLiteral("tipo"), f.tipo);
  Receivables::Filter dates = f;
  DocumentReports::setPeriods(v, periodsOf(dates));
  if (!f.cliente.isNull() && f.cliente.isValid()) v.set(QStringLiteral("seguradora"), f.cliente.toLongLong());
  if (!f.adma.isNull() && f.adma.isValid()) v.set(QStringLiteral("administradora"), f.adma.toLongLong());
  if (!f.docorigem.isEmpty()) v.set(QStringLiteral("docorigem"), f.docorigem);
  if (!f.doc.trimmed().isEmpty()) v.set(QStringLiteral("proposta"), f.doc.trimmed());
  if (!f.nf.trimmed().isEmpty()) v.set(QStringLiteral("apolice"), f.nf.trimmed());
  return v;
}

Receivables::Filter filterOf(const Report::Values &v) {
  Receivables::Filter f;
  f.mode = DocumentReports::modeOf(v);
  f.tipo = v.text(QStringLiteral("tipo")).trimmed().toUpper().left(2);
  DocumentReports::readPeriods(v, periodsOf(f));
  if (v.has(QStringLiteral("seguradora"))) f.cliente = int(v.integer(QStringLiteral("seguradora")));
  if (v.has(QStringLiteral("administradora"))) f.adma = int(v.integer(QStringLiteral("administradora")));
  f.docorigem = v.text(QStringLiteral("docorigem")).trimmed();
  f.doc = v.text(QStringLiteral("proposta"));
  f.nf = v.text(QStringLiteral("apolice"));
  return f;
}

const Report::Declaration &listingReport() {
  static const Report::Declaration report = declaration(false);
  return report;
}

const Report::Declaration &byInsurerReport() {
  static const Report::Declaration report = declaration(true);
  return report;
}

}  // namespace ReceivablesReports
