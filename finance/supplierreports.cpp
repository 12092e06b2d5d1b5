/*
 * Builds the supplier and producer report declaration. Its layout filter picks between a
 * one-supplier sheet and two landscape listings. The rows and bands callbacks each decide on the
 * sheet separately, from the same values, through sheetOf. This way the sheet query and the sheet
 * page always go together. A sheet requested without a positive codigo falls back to the synthetic
 * listing. valuesOf turns the registry screen's choices into those values, and filterOf reads the
 * listing filters back.
 */
#include "finance/supplierreports.h"

#include "app/frmprincipal.h"
#include "finance/reportstamp.h"
#include "registries/clientsheet.h"

namespace SupplierReports {

namespace {

using K = Report::Filter::Kind;
using Report::Align;

// The layout choice strings. The incoming layout text is lower-cased before it is compared with
// them.
const QString kSheet = QStringLiteral("ficha"), kAnalytic = QStringLiteral("analitico"),
              kSynthetic = QStringLiteral("sintetico");


// Puts a rule and the program's base caption at the foot of every page.
void footer(Report::Definition &r) {
  r.pageFooter(8).rule(1).text({0, 2, r.width(), 5}, TFrmPrincipal::kBaseCaption, {.size = 7});
}

// One supplier per page: the group on codigo opens a new page for each code. The detail band is
// 112 high, and its label/value lines are stacked 7 units apart from y 2.
Report::Definition sheet() {
  Report::Definition r;
  r.page.size = QPageSize::Letter;
  const double w = r.width();
  auto &header = r.pageHeader(20);
  header.text({0, 2, w - 50, 8}, QStringLiteral("Ficha - Fornecedor"), {.size = 13, .bold = true}).rule(17);
  pageStamp(header, w);
  auto &person = r.group({QStringLiteral("codigo")});
  person.newPage = true;
  auto &detail = r.detail(112);
  const Report::Style label{.size = 9, .bold = true}, value{.size = 9};
  double y = 2;
  // Draws a caption and its value at the current y, then advances y by 7. Because y is captured by
  // reference, the order of the calls is the order of the lines on the page.
  auto line = [&](const QString &caption, Report::TextFn text) {
    detail.text({0, y, 32, 6}, caption, label).expr({34, y, w - 34, 6}, std::move(text), value).asColumn(caption);
    y += 7;
  };
  auto column = [](const QString &name, const QString &mask = {}) {
    return [name, mask](const Report::Context &c) { return c.text(name, mask); };
  };
  // A tipo of exactly "F" marks a natural person. Any other value, empty included, gets the
  // company's documents.
  auto person_ = [](const Report::Context &c) { return c.text(QStringLiteral("tipo")) == QLatin1String("F"); };
  line(QStringLiteral("Código:"), column(QStringLiteral("codigo"), QStringLiteral("00000")));
  line(QStringLiteral("Nome:"), column(QStringLiteral("nome")));
  line(QStringLiteral("Endereço:"), column(QStringLiteral("endereco")));
  line(QStringLiteral("Bairro:"), column(QStringLiteral("bairro")));
  line(QStringLiteral("Cidade:"), column(QStringLiteral("cidade")));
  line(QStringLiteral("Estado:"), column(QStringLiteral("estado")));
  line(QStringLiteral("Cep:"), [](const Report::Context &c) { return ClientSheet::postalCode(c.value("cep")); });
  line(QStringLiteral("Telefone:"), [](const Report::Context &c) { return ClientSheet::telephone(c.value("fone1")); });
  line(QStringLiteral("Celular:"), [](const Report::Context &c) { return ClientSheet::telephone(c.value("fone2")); });
  line(QStringLiteral("Fax:"), [](const Report::Context &c) { return ClientSheet::telephone(c.value("fone3")); });
  // The document pair: a person's CPF and RG, a company's CNPJ and state registration.
  detail
      .expr({0, y, 32, 6},
            [person_](const Report::Context &c) { return person_(c) ? QStringLiteral("C.P.F.:") : QStringLiteral("C.N.P.J"); },
            label)
      .expr({34, y, w - 34, 6},
            [person_](const Report::Context &c) {
              return ClientSheet::document(c.value(person_(c) ? QStringLiteral("cpf") : QStringLiteral("cnpj")));
            },
            value)
      .asColumn(QStringLiteral("C.P.F./C.N.P.J"));
  // Advanced by hand, with the same 7-unit step that line() uses.
  y += 7;
  detail
      .expr({0, y, 32, 6},
            [person_](const Report::Context &c) { return person_(c) ? QStringLiteral("R.G.:") : QStringLiteral("I.E."); },
            label)
      .expr({34, y, w - 34, 6},
            [person_](const Report::Context &c) {
              return c.text(person_(c) ? QStringLiteral("rg") : QStringLiteral("ie"));
            },
            value)
      .asColumn(QStringLiteral("R.G./I.E."));
  y += 7;
  line(QStringLiteral("E-mail:"), column(QStringLiteral("email")));
  line(QStringLiteral("Home Page:"), column(QStringLiteral("homepage")));
  // The observation is a wrapping field 14 high, taller than the other lines. It is drawn last, so
  // nothing follows it.
  detail.text({0, y, 32, 6}, QStringLiteral("Observação:"), label)
      .field({34, y, w - 34, 14}, QStringLiteral("obs"), {}, {.size = 9, .wrap = true})
      .asColumn(QStringLiteral("Observação:"));
  footer(r);
  return r;
}

// A listing column: its caption, how its cell text is built, and its x and width. typed is an
// optional value for the table column, set only for the birth date so that it is also available as
// a date.
struct Column {
  QString title;
  Report::TextFn text;
  double x, width;
  Report::ValueFn typed = {};
};

// The analytic layout (addresses) uses landscape Letter. The synthetic layout (phones, CPF, birth
// date and pass-through company) uses landscape A4. In each, the last column takes the rest of the
// width from its x. Headings sit at y 18, and a rule at 23.5 closes the 24-high header.
Report::Definition listing(bool analytic, const QString &title) {
  Report::Definition r;
  r.page.size = analytic ? QPageSize::Letter : QPageSize::A4;
  r.setLandscape();
  const double w = r.width();
  auto &header = r.pageHeader(24);
  header.text({0, 2, w - 50, 8}, title, {.size = 12, .bold = true});
  pageStamp(header, w);
  auto field = [](const QString &name, const QString &mask = {}) {
    return [name, mask](const Report::Context &c) { return c.text(name, mask); };
  };
  auto phone = [](const QString &name) {
    return [name](const Report::Context &c) { return ClientSheet::telephone(c.value(name)); };
  };
  const QList<Column> columns =
      analytic ? QList<Column>{{QStringLiteral("Nome"), field(QStringLiteral("nome")), 0, 70},
                               {QStringLiteral("Tipo/Pessoa"), field(QStringLiteral("tipo")), 72, 20},
                               {QStringLiteral("Endereço"), field(QStringLiteral("endereco")), 94, 66},
                               {QStringLiteral("Bairro"), field(QStringLiteral("bairro")), 162, 32},
                               {QStringLiteral("Cidade"), field(QStringLiteral("cidade")), 196, 32},
                               {QStringLiteral("UF"), field(QStringLiteral("estado")), 230, 8},
                               {QStringLiteral("Cep"),
                                [](const Report::Context &c) { return ClientSheet::postalCode(c.value("cep")); }, 239,
                                w - 239}}
               : QList<Column>{{QStringLiteral("Nome"), field(QStringLiteral("nome")), 0, 80},
                               {QStringLiteral("Telefone"), phone(QStringLiteral("fone1")), 82, 30},
                               {QStringLiteral("Celular"), phone(QStringLiteral("fone2")), 114, 30},
                               {QStringLiteral("CPF"),
                                [](const Report::Context &c) { return ClientSheet::document(c.value("cpf")); }, 146,
                                30},
                               {QStringLiteral("Data Nascimento"), field(QStringLiteral("dtnasc"), QStringLiteral("dd/MM/yyyy")),
                                178, 26, [](const Report::Context &c) { return c.value(QStringLiteral("dtnasc")); }},
                               {QStringLiteral("Repasse"), field(QStringLiteral("repasse_apelido")), 206, w - 206}};
  auto &detail = r.detail(4.5);
  // Each column contributes a heading and one detail cell at the same x and width, so the two
  // always line up.
  for (const Column &c : columns) {
    header.text({c.x, 18, c.width, 5}, c.title, {.size = 8, .bold = true});
    detail.expr({c.x, 0, c.width, 4.5}, c.text, {.size = 7.5}).asColumn(c.title, c.typed);
  }
  header.rule(23.5);
  footer(r);
  return r;
}

// The ativo text goes through activeFlag. The repasse nickname is not read here, because it has to
// be resolved to a company code against the database in the rows callback.
SupplierListing::Filter filterOf(const Report::Values &v) {
  SupplierListing::Filter f;
  f.producers = v.flag(QStringLiteral("produtores"));
  f.month = int(v.integer(QStringLiteral("mes")));
  f.active = SupplierListing::activeFlag(v.text(QStringLiteral("ativo")));
  return f;
}

// Both conditions are needed: layout ficha, in any case, and a code above 0.
bool sheetOf(const Report::Values &v) {
  return v.text(QStringLiteral("layout")).toLower() == kSheet && v.integer(QStringLiteral("codigo")) > 0;
}

}  // namespace

// The shown code is written only when it is positive, so Sheet with shown 0 yields the synthetic
// listing. An active value of "S" becomes SIM and any other non-empty value becomes NÃO, the two
// choices the filter accepts. The nickname is stored trimmed, and only when it is not blank.
Report::Values valuesOf(Layout layout, const SupplierListing::Filter &f, const QString &nickname, int shown) {
  Report::Values v;
  v.set(QStringLiteral("layout"), layout == Layout::Sheet ? kSheet : layout == Layout::Analytic ? kAnalytic : kSynthetic);
  if (shown > 0) v.set(QStringLiteral("codigo"), qlonglong(shown));
  v.set(QStringLiteral("produtores"), f.producers);
  if (f.month > 0) v.set(QStringLiteral("mes"), qlonglong(f.month));
  if (!f.active.isEmpty()) v.set(QStringLiteral("ativo"), f.active == QLatin1String("S") ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
  if (!nickname.trimmed().isEmpty()) v.set(QStringLiteral("repasse"), nickname.trimmed());
  return v;
}

const Report::Declaration &declaration() {
  static const Report::Declaration report{
      .name = QStringLiteral("fornecedores"),
      .caption = QStringLiteral("Relatório - Fornecedor"),
      .description = QStringLiteral("fornecedores e produtores: ficha, analítico ou sintético (Fornecedores e "
                                    "Produtores/Vendedores, \"Relatório\")"),
      .screen = QStringLiteral("TFrmCadFornecedores"),
      .filters = {{QStringLiteral("layout"), K::Choice,
                   QStringLiteral("ficha (com --codigo; sem ele, o sintético), analítico ou sintético"), false, kSheet,
                   {kSheet, kAnalytic, kSynthetic}},
                  {QStringLiteral("codigo"), K::Integer, QStringLiteral("código do fornecedor da ficha")},
                  {QStringLiteral("produtores"), K::Flag, QStringLiteral("só os produtores/vendedores")},
                  {QStringLiteral("mes"), K::Integer, QStringLiteral("mês de nascimento")},
                  {QStringLiteral("ativo"), K::Choice, QStringLiteral("ativo"), false, {},
                   {QStringLiteral("SIM"), QStringLiteral("NÃO")}},
                  {QStringLiteral("repasse"), K::Text, QStringLiteral("apelido da empresa de repasse")}},
      .query = {},
      .rows =
          [](QSqlDatabase db, const Report::Values &values, Report::MapSource *rows, QString *error) {
            SupplierListing::Statement s;
            // The sheet reads one supplier by code and ignores every listing filter.
            if (sheetOf(values)) {
              s = SupplierListing::sheet(int(values.integer(QStringLiteral("codigo"))));
            } else {
              SupplierListing::Filter f = filterOf(values);
              const QString nickname = values.text(QStringLiteral("repasse")).trimmed();
              // A nickname must name a company. A null result from the lookup stops the run with
              // an error rather than listing every supplier.
              if (!nickname.isEmpty()) {
                if (!SupplierListing::companyOf(db, nickname, &f.company, error)) return false;
                if (f.company.isNull()) {
                  *error = QStringLiteral("Repasse não Localizado!");
                  return false;
                }
              }
              s = SupplierListing::listing(f);
            }
            return Report::queryRows(db, {s.sql, s.values}, rows, error);
          },
      .bands =
          [](QSqlDatabase, const Report::Values &values, Report::Definition *report, QString *) {
            if (sheetOf(values)) {
              *report = sheet();
              return true;
            }
            // The title uses the raw repasse text, not the resolved company.
            const QString title =
                SupplierListing::title(values.flag(QStringLiteral("produtores")), values.text(QStringLiteral("repasse")));
            *report = listing(values.text(QStringLiteral("layout")).toLower() == kAnalytic, title);
            return true;
          },
  };
  return report;
}

}  // namespace SupplierReports
