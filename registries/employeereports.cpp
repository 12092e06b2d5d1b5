/*
 * Builds the two employee printouts on the report framework: the loan statement, which is a page
 * header plus one detail line per loan row, and the resignation notice, which is a single title
 * band laid out once. loanReport and noticeReport register them by name with a shared codigo
 * filter. Their bands callback fetches the employee's fornecedores row through personOf, fails
 * with a message when the code is unknown, and builds the definition from that row. employer reads
 * the letter's addressee and city from parametros.
 */
#include "registries/employeereports.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

#include "app/tdm.h"
#include "data/connection.h"
#include "common/report/format.h"
#include "common/report/report.h"
#include "registries/core/employeemovements.h"

#include <QSqlRecord>

namespace EmployeeReports {

using Report::Align;

Report::Definition loanDefinition(const QString &name) {
  Report::Definition r;
  // Coordinates start at the left margin; boxes that run to the right edge are sized from w, so
  // they follow the page width.
  const double w = r.width();
  // Each header label sits at the same x and width as its detail field below, so titles line up
  // over their columns; the rule at 23 closes the 24-high band.
  r.pageHeader(24)
      .text({0, 0, 120, 7}, QStringLiteral("EXTRATO EMPRÉSTIMO"), {.size = 13, .bold = true})
      .date({130, 0, 30, 5}, {.align = Align::Right})
      .page({160, 0, w - 160, 5}, {.align = Align::Right}, QStringLiteral("Página %1"))
      .text({0, 9, 25, 5}, QStringLiteral("Funcionário:"), {.bold = true})
      .text({25, 9, w - 25, 5}, name)
      .text({0, 17, 30, 5}, QStringLiteral("Data"), {.bold = true})
      .text({40, 17, 40, 5}, QStringLiteral("Crédito"), {.bold = true, .align = Align::Right})
      .text({90, 17, 40, 5}, QStringLiteral("Débito"), {.bold = true, .align = Align::Right})
      .text({140, 17, 40, 5}, QStringLiteral("Saldo"), {.bold = true, .align = Align::Right})
      .rule(23);
  const Report::Style money{.align = Align::Right};
  // Each detail line is 5 high; the field names must match the columns of emprestimos and the keys
  // of the row maps the screen builds.
  r.detail(5)
      .field({0, 0, 30, 5}, QStringLiteral("data"), QStringLiteral("dd/MM/yyyy"))
      .asColumn(QStringLiteral("Data"))
      .field({40, 0, 40, 5}, QStringLiteral("credito"), QStringLiteral("#,##0.00"), money)
      .asColumn(QStringLiteral("Crédito"))
      .field({90, 0, 40, 5}, QStringLiteral("debito"), QStringLiteral("#,##0.00"), money)
      .asColumn(QStringLiteral("Débito"))
      .field({140, 0, 40, 5}, QStringLiteral("saldo"), QStringLiteral("#,##0.00"), money)
      .asColumn(QStringLiteral("Saldo"));
  return r;
}

Report::Document loanStatement(const QString &name, const QList<QVariantMap> &rows) {
  // Only lays out the rows it is given; no query runs here.
  return loanDefinition(name).layout(rows);
}

Employer employer() {
  QSqlQuery q(dm().database());
  // A failed query or an empty parametros yields an Employer with empty texts; the error output is
  // null, so nothing is reported.
  if (execBound(q, QStringLiteral("select razaosocial, cidade from parametros limit 1"), {}, nullptr) && q.next())
    return {q.value(0).toString(), q.value(1).toString()};
  return {};
}

// The admission date lands mid-sentence, so it must arrive already formatted; noticeDefinition
// passes it as dd/MM/yyyy.
QString noticeText(const QString &admission) {
  return QStringLiteral(
             "Por motivo de ordem particular venho pela presente comunicar à V.  Sas., em caráter irrevogável e "
             "irretratável, que a partir de 0 dias contados a partir do dia subsequente ") +
         QStringLiteral(
             "a esta data deixarei por minha livre e espontânea vontade, o emprego que ocupo nesta empresa desde ") +
         admission + QStringLiteral(". Assim sendo, queiram receber esta para os efeitos ") +
         QStringLiteral("previstos  nas  disposiçöes legais vigentes. Sem outro motivo para o momento, firmo-me");
}

Report::Definition noticeDefinition(const QSqlRecord &person, const Employer &employer, const QDate &today) {
  Report::Definition r;
  const double w = r.width();
  // The admission date is formatted once, then embedded in the letter body.
  const QString admission = Report::format(person.value(QStringLiteral("dtadmissao")), QStringLiteral("dd/MM/yyyy"));
  // With cidade set, the place line reads as the city, a comma, then the day, the month name and
  // the year in Report::locale(); without a city only the date is printed.
  const QString place = employer.cidade.isEmpty()
                            ? Report::locale().toString(today, QStringLiteral("dd 'de' MMMM 'de' yyyy"))
                            : employer.cidade + QStringLiteral(", ") +
                                  Report::locale().toString(today, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
  const Report::Style body{.size = 11, .align = Align::Justify, .wrap = true};
  const Report::Style plain{.size = 11};
  // The whole letter is one title band 250 high and is laid out once, so it prints as a single
  // page; labels take the left 72 units and values follow them.
  r.title(250)
      .text({0, 0, w, 9}, QStringLiteral("AVISO PREVIO DO EMPREGADO"),
            {.size = 15, .bold = true, .align = Align::Center})
      .text({0, 20, w, 6}, QStringLiteral("À"), plain)
      .text({0, 26, w, 6}, employer.razaosocial, {.size = 11, .bold = true})
      .asColumn(QStringLiteral("Empregador"))
      .text({0, 42, 72, 6}, QStringLiteral("Nome completo do funcionário(a) :"), plain)
      .text({72, 42, w - 72, 6}, person.value(QStringLiteral("nome")).toString(), {.size = 11, .bold = true})
      .asColumn(QStringLiteral("Funcionário(a)"))
      .text({0, 49, 72, 6}, QStringLiteral("Departamento :"), plain)
      .text({72, 49, w - 72, 6}, person.value(QStringLiteral("departamento")).toString(), plain)
      .asColumn(QStringLiteral("Departamento"))
      .text({0, 56, 72, 6}, QStringLiteral("CTPS / Série :"), plain)
      .text({72, 56, w - 72, 6}, person.value(QStringLiteral("ctps")).toString(), plain)
      .asColumn(QStringLiteral("CTPS / Série"))
      .text({0, 70, w, 45}, noticeText(admission), body)
      .text({0, 122, w, 6}, QStringLiteral("Atenciosamente"), plain)
      .text({0, 132, w, 6}, place, plain)
      .asColumn(QStringLiteral("Local e data"))
      .line({0, 160}, {90, 160})
      .text({0, 161, 90, 6}, QStringLiteral("Funcionário(a)"), {.size = 10, .align = Align::Center})
      .line({w - 90, 190}, {w, 190})
      .text({w - 90, 191, 90, 6}, QStringLiteral("ass. empregador"), {.size = 10, .align = Align::Center})
      .text({w - 90, 200, 90, 6}, QStringLiteral("ciente da empresa: _____ / _____ / ________"),
            {.size = 10, .align = Align::Center});
  return r;
}

Report::Document resignationNotice(const QSqlRecord &person, const Employer &employer, const QDate &today) {
  // A single empty row is enough because every value is already placed in the title band as text.
  return noticeDefinition(person, employer, today).layout(QList<QVariantMap>{QVariantMap{}});
}

namespace {

using K = Report::Filter::Kind;

// Both reports take this one filter, the employee code.
const QList<Report::Filter> kEmployee{
    {QStringLiteral("codigo"), K::Integer, QStringLiteral("código do funcionário(a) (Produtores/Vendedores)"), true}};

// The employee's row of `fornecedores`; false with a message when there is none.
bool personOf(QSqlDatabase db, const Report::Values &values, QSqlRecord *person, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select * from fornecedores where codigo = ?"), {values.integer(QStringLiteral("codigo"))},
                 error))
    return false;
  // An unknown code becomes a message that names it, instead of an empty report.
  if (!q.next()) {
    *error = QStringLiteral("Funcionário(a) não encontrado(a): código %1").arg(values.integer(QStringLiteral("codigo")));
    return false;
  }
  *person = q.record();
  return true;
}

}  // namespace

const Report::Declaration &loanReport() {
  // Built on first call and returned by reference, so every caller gets the same declaration.
  static const Report::Declaration report{
      .name = QStringLiteral("extrato-emprestimo"),
      .caption = QStringLiteral("EXTRATO EMPRÉSTIMO"),
      .description = QStringLiteral("empréstimos do funcionário(a) (Produtores/Vendedores, aba Empréstimos)"),
      .screen = QStringLiteral("TFrmCadFornecedores"),
      .filters = kEmployee,
      .query =
          [](const Report::Values &values) {
            // The loan statement ordered by codigo, bound to the filter's code.
            return Report::Query{EmployeeMovements::loansStatement(), {values.integer(QStringLiteral("codigo"))}};
          },
      .rows = {},
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            QSqlRecord person;
            if (!personOf(db, values, &person, error)) return false;
            *report = loanDefinition(person.value(QStringLiteral("nome")).toString());
            return true;
          },
  };
  return report;
}

const Report::Declaration &noticeReport() {
  static const Report::Declaration report{
      .name = QStringLiteral("aviso-previo"),
      .caption = QStringLiteral("Aviso Prévio"),
      .description = QStringLiteral("aviso prévio do funcionário(a), com a data de hoje (Produtores/Vendedores)"),
      .screen = QStringLiteral("TFrmCadFornecedores"),
      .filters = kEmployee,
      .query = {},
      .rows = Report::oneRow,
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            QSqlRecord person;
            if (!personOf(db, values, &person, error)) return false;
            *report = noticeDefinition(person, employer(), QDate::currentDate());
            return true;
          },
  };
  return report;
}

}  // namespace EmployeeReports
