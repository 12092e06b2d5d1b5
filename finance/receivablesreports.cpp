#include "finance/receivablesreports.h"

#include <QSqlQuery>

#include "data/connection.h"
#include "finance/reportstamp.h"
#include "finance/core/receivableslisting.h"

namespace ReceivablesReports {

namespace {

using K = Report::Filter::Kind;
using Report::Align;
using Receivables::Mode;

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");

const QList<QPair<QString, Mode>> kModes{{QStringLiteral("vencidas"), Mode::Overdue},
                                         {QStringLiteral("avencer"), Mode::Upcoming},
                                         {QStringLiteral("aberto"), Mode::Open},
                                         {QStringLiteral("geral"), Mode::General}};

QList<Report::Filter> filters() {
  QStringList modes;
  for (const auto &m : kModes) modes << m.first;
  return {{QStringLiteral("modo"), K::Choice, QStringLiteral("consulta: vencidas, a vencer, em aberto ou geral"), false,
           QStringLiteral("geral"), modes},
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

struct Column {
  QString title, field;
  double x, width;
  QString mask = {};
  Align align = Align::Left;
};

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
  const Report::Style heading{.size = 8, .bold = true};
  const Report::Style line{.size = 7.5};
  auto &detail = r.detail(4.5);
  for (const Column &c : columns) {
    Report::Style h = heading, l = line;
    h.align = l.align = c.align;
    header.text({c.x, 18, c.width, 5}, c.title, h);
    detail.field({c.x, 0, c.width, 4.5}, c.field, c.mask, l).asColumn(c.title);
  }
  header.rule(23.5);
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
  auto &detail = r.detail(4.5);
  for (const Column &c : columns) {
    Report::Style h{.size = 8, .bold = true}, l{.size = 8};
    h.align = l.align = c.align;
    header.text({c.x, 18, c.width, 5}, c.title, h);
    detail.field({c.x, 0, c.width, 4.5}, c.field, c.mask, l).asColumn(c.title);
  }
  header.rule(23.5);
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

}  // namespace

Report::Values valuesOf(const Receivables::Filter &f) {
  Report::Values v;
  for (const auto &m : kModes)
    if (m.second == f.mode) v.set(QStringLiteral("modo"), m.first);
  if (!f.tipo.isEmpty()) v.set(QStringLiteral("tipo"), f.tipo);
  const QList<std::tuple<QString, QString, QDate, QDate>> periods{
      {QStringLiteral("emissao-de"), QStringLiteral("emissao-ate"), f.emissaoStart, f.emissaoEnd},
      {QStringLiteral("vencto-de"), QStringLiteral("vencto-ate"), f.venctoStart, f.venctoEnd},
      {QStringLiteral("pgto-de"), QStringLiteral("pgto-ate"), f.pgtoStart, f.pgtoEnd}};
  for (const auto &[from, to, start, end] : periods) {
    if (start.isValid()) v.set(from, start);
    if (end.isValid()) v.set(to, end);
  }
  if (!f.cliente.isNull() && f.cliente.isValid()) v.set(QStringLiteral("seguradora"), f.cliente.toLongLong());
  if (!f.adma.isNull() && f.adma.isValid()) v.set(QStringLiteral("administradora"), f.adma.toLongLong());
  if (!f.docorigem.isEmpty()) v.set(QStringLiteral("docorigem"), f.docorigem);
  if (!f.doc.trimmed().isEmpty()) v.set(QStringLiteral("proposta"), f.doc.trimmed());
  if (!f.nf.trimmed().isEmpty()) v.set(QStringLiteral("apolice"), f.nf.trimmed());
  return v;
}

Receivables::Filter filterOf(const Report::Values &v) {
  Receivables::Filter f;
  const QString mode = v.text(QStringLiteral("modo")).toLower();
  for (const auto &m : kModes)
    if (m.first == mode) f.mode = m.second;
  f.tipo = v.text(QStringLiteral("tipo")).trimmed().toUpper().left(2);
  f.emissaoStart = v.date(QStringLiteral("emissao-de"));
  f.emissaoEnd = v.date(QStringLiteral("emissao-ate"));
  f.venctoStart = v.date(QStringLiteral("vencto-de"));
  f.venctoEnd = v.date(QStringLiteral("vencto-ate"));
  f.pgtoStart = v.date(QStringLiteral("pgto-de"));
  f.pgtoEnd = v.date(QStringLiteral("pgto-ate"));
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
