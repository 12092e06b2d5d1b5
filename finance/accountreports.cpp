/*
 * Declares two reports for the finance screens, the account statement and the month's chart of
 * accounts, and exports a statement to a spreadsheet. Each Declaration pairs a rows callback,
 * which fills a MapSource from lines worked out by AccountStatement or Chart, with a bands
 * callback that builds the page layout. The keys the rows use must match the field names given to
 * declareColumns. Both declarations are function-local statics built once and handed to
 * Report::Registry by registerAccountReports. The layouts share the stamp and footer helpers.
 */
#include "finance/accountreports.h"

#include <QSqlQuery>

#include "app/frmprincipal.h"
#include "common/report/columns.h"
#include "common/spreadsheet/templateexport.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "finance/core/balances.h"
#include "finance/core/chartofaccounts.h"

namespace AccountReports {

namespace {

using Report::Align;
using K = Report::Filter::Kind;

// Format of every amount column: two decimals with thousands grouping.
const QString kAmount = QStringLiteral("#,##0.00");

using Report::Column;
using Report::declareColumns;

// Date, time and page with their labels, at the right of a page header.
void stamp(Report::Band &band, double w) {
  // Labels start 52 units left of the right edge and values 30 left of it, in three rows 4 high.
  // This is why both headers stop their titles at w - 54.
  const Report::Style s{.size = 7.5};
  band.text({w - 52, 0, 20, 4}, QStringLiteral("Data       :"), s)
      .date({w - 30, 0, 30, 4}, s)
      .text({w - 52, 4, 20, 4}, QStringLiteral("Hora       :"), s)
      .time({w - 30, 4, 30, 4}, s)
      .text({w - 52, 8, 20, 4}, QStringLiteral("Página    :"), s)
      .page({w - 30, 8, 30, 4}, s);
}

// Page footer shared by both reports: a rule, then the program's base caption in small type.
void footer(Report::Definition &r) {
  r.pageFooter(7).rule(1).text({0, 2, r.width(), 4}, TFrmPrincipal::kBaseCaption, {.size = 7});
}

// Formats a date filter as dd/MM/yyyy for the statement's title.
QString shown(const Report::Values &values, const QString &name) {
  return values.date(name).toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// Portrait Letter: the title and "Saldo Anterior" in the page header, a line per movement with its running
// balance, the credits' and debits' totals.
Report::Definition statementLayout(const QString &title, Money opening) {
  Report::Definition r;
  // The page size is set before w is read, and every position measured from the right edge below
  // uses w.
  r.page.size = QPageSize::Letter;
  const double w = r.width();
  auto &header = r.pageHeader(24);
  stamp(header, w);
  header.text({0, 0, w - 54, 12}, title, {.size = 11, .bold = true, .wrap = true})
      .text({0, 16, w, 5}, QStringLiteral("Saldo Anterior R$. . . . . . . . . . : ") + Report::format(opening),
            {.size = 9, .bold = true});
  // Each column starts one unit after the previous one ends (0 + 17 = 17, next at 18; 18 + 10 =
  // 28, next at 29), and the balance column stretches to the page edge. The field names are the
  // keys the rows callback writes.
  declareColumns(r, {{QStringLiteral("Data"), QStringLiteral("data"), 0, 17, QStringLiteral("dd/MM/yyyy")},
                     {QStringLiteral("Conta"), QStringLiteral("conta"), 18, 10},
                     {QStringLiteral("Historico"), QStringLiteral("historico"), 29, 66},
                     {QStringLiteral("Documento"), QStringLiteral("doc"), 96, 24},
                     {QStringLiteral("Entrada"), QStringLiteral("credito"), 121, 22, kAmount, Align::Right},
                     {QStringLiteral("Saída"), QStringLiteral("debito"), 144, 22, kAmount, Align::Right},
                     {QStringLiteral("Saldo"), QStringLiteral("saldoconta"), 167, w - 167, kAmount, Align::Right}});
  // The totals sit at the same x and width as the Entrada and Saída columns (121/22 and 144/22)
  // and sum the credito and debito fields over all rows; the running balance gets no total.
  const Report::Style total{.size = 7.5, .bold = true, .align = Align::Right};
  r.summary(8)
      .rule(0.5)
      .text({80, 1.5, 40, 5}, QStringLiteral("Total Geral"), total)
      .expr({121, 1.5, 22, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("credito"))); },
            total)
      .expr({144, 1.5, 22, 5}, [](const Report::Context &c) { return Report::format(c.sum(QStringLiteral("debito"))); },
            total);
  footer(r);
  return r;
}

namespace {

// The account statement's rows, worked out for this statement (nothing stored is changed).
bool statementRows(QSqlDatabase db, const Report::Values &values, AccountStatement::Statement *s, QString *error) {
  const QDate start = values.date(QStringLiteral("de")), end = values.date(QStringLiteral("ate"));
  // Only an end earlier than the start is refused, so a one-day period passes.
  if (end < start) {
    if (error) *error = QStringLiteral("Data inferior à data inicial de pesquisa!!");
    return false;
  }
  // The account code is trimmed and upper-cased as in the title and the opening balance; an empty
  // code means every account, as the filter says.
  return AccountStatement::build(db, values.text(QStringLiteral("conta")).trimmed().toUpper(), start, end, s, error);
}

bool statementTitle(QSqlDatabase db, const Report::Values &values, QString *title, QString *error) {
  const QString account = values.text(QStringLiteral("conta")).trimmed().toUpper();
  QString name;
  // The account's name is looked up only when a code is given; with no code the title is built
  // with an empty name.
  if (!account.isEmpty() && !AccountStatement::accountName(db, account, &name, error)) return false;
  *title = AccountStatement::title(account, name, shown(values, QStringLiteral("de")), shown(values, QStringLiteral("ate")));
  return true;
}

}  // namespace

const Report::Declaration &statementReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("extrato-conta"),
      .caption = QStringLiteral("Extrato de Conta"),
      .description = QStringLiteral("extrato de conta corrente com saldo anterior e saldo a cada movimento "
                                    "(Financeiro > Contas Corrente, \"Relatório\")"),
      .screen = QStringLiteral("TFrmContasCorrentes"),
      .filters = {{QStringLiteral("de"), K::Date, QStringLiteral("início do período"), true},
                  {QStringLiteral("ate"), K::Date, QStringLiteral("fim do período"), true},
                  {QStringLiteral("conta"), K::Text, QStringLiteral("código da conta corrente (todas sem ela)")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            AccountStatement::Statement s;
            if (!statementRows(db, values, &s, error)) return false;
            // One map per statement line, keyed as the layout's columns, with the Money amounts
            // turned into variants.
            for (const AccountStatement::Line &l : s.lines)
              rows->append({{QStringLiteral("data"), l.data},
                            {QStringLiteral("conta"), l.conta},
                            {QStringLiteral("historico"), l.historico},
                            {QStringLiteral("doc"), l.doc},
                            {QStringLiteral("credito"), l.credito.toVariant()},
                            {QStringLiteral("debito"), l.debito.toVariant()},
                            {QStringLiteral("saldoconta"), l.saldo.toVariant()}});
            return true;
          },
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            QString title;
            if (!statementTitle(db, values, &title, error)) return false;
            // The opening balance of the same normalised account at the period's start goes into
            // the page header as "Saldo Anterior".
            Money opening;
            if (!Balances::openingBalance(db, values.text(QStringLiteral("conta")).trimmed().toUpper(),
                                          values.date(QStringLiteral("de")), &opening, error))
              return false;
            *report = statementLayout(title, opening);
            return true;
          },
  };
  return report;
}

const Report::Declaration &chartReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("extrato-plano-contas"),
      .caption = QStringLiteral("Financeiro - Plano de Contas"),
      .description = QStringLiteral("saldo anterior, entradas, saídas e saldo atual de cada conta do plano de contas "
                                    "no mês (Financeiro > Plano de Contas, \"Relatório\")"),
      .screen = QStringLiteral("TFrmPlanoContas"),
      .filters = {{QStringLiteral("mes"), K::Integer, QStringLiteral("mês, de 1 a 12"), true}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            QList<Chart::MonthLine> lines;
            if (!Chart::monthLines(db, int(values.integer(QStringLiteral("mes"))), &lines, error)) return false;
            // The account code is shown in its dotted form.
            for (const Chart::MonthLine &l : lines)
              rows->append({{QStringLiteral("codigo"), Chart::dotted(l.codigo)},
                            {QStringLiteral("descricao"), l.descricao},
                            {QStringLiteral("anterior"), l.anterior.toVariant()},
                            {QStringLiteral("entrada"), l.entrada.toVariant()},
                            {QStringLiteral("saida"), l.saida.toVariant()},
                            {QStringLiteral("atual"), l.atual.toVariant()}});
            return true;
          },
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            const QString month = Chart::monthName(int(values.integer(QStringLiteral("mes"))));
            // An empty month name is taken as a month outside 1 to 12 and stops the report with a
            // message.
            if (month.isEmpty()) {
              if (error) *error = QStringLiteral("Escolha o Mês!");
              return false;
            }
            QSqlQuery q(db);
            if (!execBound(q, QStringLiteral("select razaosocial, endereco, cnpj, cidade from parametros limit 1"), {},
                           error))
              return false;
            // With no parametros row the company lines are left blank rather than failing.
            const bool found = q.next();
            const auto p = [&](int i) { return found ? q.value(i).toString() : QString(); };
            Report::Definition &r = *report;
            // Starting from a fresh Definition means nothing from an earlier layout carries over;
            // unlike statementLayout, no page size is set here.
            r = Report::Definition();
            const double w = r.width();
            auto &header = r.pageHeader(28);
            stamp(header, w);
            const Report::Style s{.size = 8};
            header.text({0, 0, w - 54, 5}, p(0), {.size = 10, .bold = true})
                .text({0, 5, w - 54, 4}, p(1), s)
                .text({0, 9, w - 54, 4}, QStringLiteral("CNPJ: ") + p(2) + QStringLiteral("   CIDADE: ") + p(3), s)
                .text({0, 16, w, 6}, QStringLiteral("Demonstrativo Plano de Contas - Mês: ") + month,
                      {.size = 11, .bold = true});
            declareColumns(r, {{QStringLiteral("Código"), QStringLiteral("codigo"), 0, 24},
                               {QStringLiteral("Descrição"), QStringLiteral("descricao"), 25, 65},
                               {QStringLiteral("Saldo Anterior"), QStringLiteral("anterior"), 91, 24, kAmount, Align::Right},
                               {QStringLiteral("Entrada R$"), QStringLiteral("entrada"), 116, 24, kAmount, Align::Right},
                               {QStringLiteral("Saída R$"), QStringLiteral("saida"), 141, 24, kAmount, Align::Right},
                               {QStringLiteral("Saldo Atual"), QStringLiteral("atual"), 166, w - 166, kAmount,
                                Align::Right}});
            footer(r);
            return true;
          },
  };
  return report;
}

bool exportStatement(const QString &title, const AccountStatement::Statement &statement, QString *message,
                     QString *error, const QString &templateFolder, const QString &exportFolder) {
  // Fills the base.xlsx template: the title in row 1, the headings in row 3, and one row per
  // statement line from row 4, with the history text worked out per line by exportHistory.
  Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"), templateFolder);
  sheet.setText(1, 1, title);
  const QStringList headings{QStringLiteral("Data"),  QStringLiteral("Histórico"), QStringLiteral("Documento"),
                             QStringLiteral("Doc. Origem"), QStringLiteral("Entrada"), QStringLiteral("Saída"),
                             QStringLiteral("Conta")};
  for (int c = 0; c < headings.size(); ++c) sheet.setText(3, c + 1, headings.at(c));
  QSqlDatabase db = programDatabase();
  int row = 4;
  for (const AccountStatement::Line &l : statement.lines) {
    QString history;
    // A failing history lookup stops the export before any audit row is written or any file is
    // saved.
    if (!AccountStatement::exportHistory(db, l, &history, error)) return false;
    sheet.setDate(row, 1, l.data);
    sheet.setText(row, 2, history);
    sheet.setText(row, 3, l.doc);
    sheet.setText(row, 4, l.docorigem);
    sheet.setAmount(row, 5, l.credito);
    sheet.setAmount(row, 6, l.debito);
    sheet.setText(row, 7, l.conta);
    ++row;
  }
  // The audit row with operation R is written after the sheet is filled but before it is saved, so
  // a failed audit leaves no file.
  if (!Audit::write({.operacao = u'R',
                     .rotina = AccountStatement::kExportRoutine,
                     .historico = QStringLiteral("Rotina a ser enviada para ZADE")},
                    error, db))
    return false;
  *message = sheet.saveAndOpen(exportFolder).message();
  return true;
}

}  // namespace AccountReports

// Both declarations are registered under their names, extrato-conta and extrato-plano-contas.
void registerAccountReports() {
  Report::Registry::add(AccountReports::statementReport());
  Report::Registry::add(AccountReports::chartReport());
}
