/*
 * Builds the printed client sheet and its report declaration. The declaration's band callback
 * first reads only the client's document, and isCompany picks the company or person layout from
 * its digit count. definition then lays out a page header and one detail block of label and value
 * rows. The formatting helpers give the postal code, telephones and document their punctuation
 * through those rows' text functions, and query supplies the row the block prints.
 */
#include "registries/clientsheet.h"

#include <QList>

#include "common/routines.h"
#include "data/connection.h"

#include <QSqlQuery>

namespace ClientSheet {

namespace {

// One label and value row of the block: height is the vertical space it takes, wrap lets long text
// break inside it, and typed, when set, gives the row's exported column the raw value instead of
// the printed text.
struct Line {
  QString label;
  Report::TextFn value;
  double height = 6;
  bool wrap = false;
  Report::ValueFn typed = {};  // the table's value when it is a date
};

// The name and mask are captured by value, so the returned function stays valid after this call
// returns.
Report::TextFn column(const QString &name, const QString &mask = {}) {
  return [name, mask](const Report::Context &c) { return c.text(name, mask); };
}

// The value column starts two units right of the label column, which leaves a gap between caption
// and value.
constexpr double kLabelWidth = 42;
constexpr double kValueLeft = 44;

}  // namespace

// Only digits count, so punctuation does not matter: a 14-digit CNPJ gives true, an 11-digit CPF
// false, and an empty document counts as a person.
bool isCompany(const QString &document) { return Routines::digitsOf(document).size() > 11; }

QString title(bool company) {
  return company ? QStringLiteral("Relatório de Clientes - Pessoa Jurídica")
                 : QStringLiteral("Relatório de Clientes - Pessoa Física");
}

QString postalCode(const QVariant &digits) { return Report::format(digits, QStringLiteral("99.999-999")); }

QString telephone(const QVariant &digits) {
  // an 11-digit mobile number takes the extra digit after the area code
  const bool mobile = Routines::digitsOf(digits.toString()).size() == 11;
  // For example, 11 digits take the mobile mask and 10 digits the landline one.
  return Report::format(digits, mobile ? QStringLiteral("(99)99999-9999") : QStringLiteral("(99)9999-9999"));
}

QString document(const QVariant &digits) {
  // The same threshold as isCompany, so the printed mask always matches the chosen layout.
  return Report::format(digits, Routines::digitsOf(digits.toString()).size() > 11 ? QStringLiteral("99.999.999/9999-99")
                                                                                  : QStringLiteral("999.999.999-99"));
}

Report::Definition definition(bool company) {
  using Report::Align;
  Report::Definition r;
  // The right-hand header column is placed from this width, 48 units in from the right edge.
  const double width = r.width();

  const Report::Style label{.size = 9, .bold = true};
  const Report::Style value{.size = 9};
  const Report::Style headerLabel{.size = 8};
  Report::Style headerValue{.size = 8};
  // Title on the left; date, time and page stacked in 5-unit rows on the right; a rule at 18
  // within the 22-unit header.
  r.pageHeader(22)
      .text({0, 0, width - 50, 8}, title(company), {.size = 13, .bold = true})
      .text({width - 48, 0, 20, 5}, QStringLiteral("Data       :"), headerLabel)
      .date({width - 27, 0, 27, 5}, headerValue)
      .text({width - 48, 5, 20, 5}, QStringLiteral("Hora       :"), headerLabel)
      .time({width - 27, 5, 27, 5}, headerValue)
      .text({width - 48, 10, 20, 5}, QStringLiteral("Página    :"), headerLabel)
      .page({width - 27, 10, 27, 5}, headerValue)
      .rule(18);

  const auto code = column(QStringLiteral("codigo"), QStringLiteral("00000"));
  const auto cep = [](const Report::Context &c) { return postalCode(c.value(QStringLiteral("cep"))); };
  const auto fone = [](const QString &name) {
    return [name](const Report::Context &c) { return telephone(c.value(name)); };
  };
  const auto doc = [](const Report::Context &c) { return document(c.value(QStringLiteral("cnpj_cpf"))); };

  // A company and a person are shown alike but for their names, their documents' captions and the
  // person's birth date.
  QList<Line> lines{{QStringLiteral("Código:"), code}};
  // Only a company gets the trade name and contact rows.
  if (company)
    lines += {{QStringLiteral("Razão Social:"), column(QStringLiteral("nome"))},
              {QStringLiteral("Fantasia:"), column(QStringLiteral("fantasia"))},
              {QStringLiteral("Contato:"), column(QStringLiteral("contato"))}};
  else
    lines += {{QStringLiteral("Nome:"), column(QStringLiteral("nome"))}};
  lines += {{QStringLiteral("Endereço:"), column(QStringLiteral("endereco"))},
            {QStringLiteral("Bairro:"), column(QStringLiteral("bairro"))},
            {QStringLiteral("Cidade:"), column(QStringLiteral("cidade"))},
            {QStringLiteral("Estado:"), column(QStringLiteral("estado"))},
            {QStringLiteral("Cep:"), cep},
            {QStringLiteral("Telefone:"), fone(QStringLiteral("fone1"))},
            {QStringLiteral("Celular:"), fone(QStringLiteral("fone2"))},
            {QStringLiteral("Fax:"), fone(QStringLiteral("fone3"))},
            {company ? QStringLiteral("CNPJ:") : QStringLiteral("C.P.F.:"), doc},
            {company ? QStringLiteral("I. Estadual:") : QStringLiteral("RG:"), column(QStringLiteral("ie_rg"))}};
  // The birth date row sets typed, so its exported column holds the stored date rather than the
  // dd/MM/yyyy text.
  if (!company)
    lines += {QStringLiteral("Data de Nascimento:"), column(QStringLiteral("dtnasc"), QStringLiteral("dd/MM/yyyy")), 6,
              false, [](const Report::Context &c) { return c.value(QStringLiteral("dtnasc")); }};
  // The observation row is 20 units tall and wraps, so a long remark stays within the block.
  lines += {company ? QStringLiteral("Observação:") : QStringLiteral("Observação"), column(QStringLiteral("obs")), 20,
            true};

  // one block per client
  Report::Band &block = r.detail(0);
  // y accumulates row heights. For a person, 13 rows of 6 plus the 20-unit observation take y from
  // 2 to 100, so the block is 102 high; a company's 14 rows give 106 and a 108-unit block.
  double y = 2;
  for (const Line &line : lines) {
    Report::Style shown = value;
    shown.wrap = line.wrap;
    // The exported column title drops a trailing colon: "Cep:" becomes "Cep".
    QString title = line.label;
    if (title.endsWith(u':')) title.chop(1);
    block.text({0, y, kLabelWidth, 6}, line.label, label)
        .expr({kValueLeft, y, width - kValueLeft, line.height}, line.value, shown)
        .asColumn(title, line.typed);
    y += line.height;
  }
  block.setHeight(y + 2);
  return r;
}

// The code is bound rather than written into the text.
Report::Query query(int code) { return {QStringLiteral("select * from clientes where codigo = ?"), {code}}; }

const Report::Declaration &declaration() {
  // Built once, on the first call, and shared by every later caller.
  static const Report::Declaration report{
      .name = QStringLiteral("ficha-cliente"),
      .caption = QStringLiteral("Relatório de Clientes"),
      .description = QStringLiteral("ficha do cliente ou seguradora (Cadastro > Clientes/Seguradoras, \"Relatório\")"),
      .screen = QStringLiteral("TFrmClientes"),
      .filters = {{QStringLiteral("codigo"), Report::Filter::Kind::Integer, QStringLiteral("código do cliente"), true}},
      .query = [](const Report::Values &values) { return query(int(values.integer(QStringLiteral("codigo")))); },
      .rows = {},
      .bands =
          [](QSqlDatabase db, const Report::Values &values, Report::Definition *report, QString *error) {
            // Runs before the rows are read, to choose the layout; a code that matches no client
            // fails with a message naming the code.
            QSqlQuery q(db);
            if (!execBound(q, QStringLiteral("select cnpj_cpf from clientes where codigo = ?"),
                           {values.integer(QStringLiteral("codigo"))}, error))
              return false;
            if (!q.next()) {
              *error = QStringLiteral("Cliente não encontrado: código %1").arg(values.integer(QStringLiteral("codigo")));
              return false;
            }
            *report = definition(isCompany(q.value(0).toString()));
            return true;
          },
  };
  return report;
}

}  // namespace ClientSheet
