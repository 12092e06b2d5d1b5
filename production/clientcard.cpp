/*
 * Defines the Auto insurance client card report: a query for one client by code, and one detail
 * block of label/value lines with that client's data. The layout does not depend on the values, so
 * the bands callback always returns the same definition. registerProductionReports adds this
 * declaration to the report registry.
 */
#include "production/clientcard.h"

#include "app/record/fields.h"
#include "common/report/format.h"

namespace ClientCard {

// The client card: the page header with the product's name, date, time and page, and one block of the
// client's data.
Report::Definition definition() {
  Report::Definition r;
  const double width = r.width();
  const Report::Style small{.size = 8};
  r.pageHeader(24)
      .text({0, 0, width - 50, 8}, QStringLiteral("Velmora"), {.size = 13, .bold = true})
      .text({0, 9, width - 50, 7}, QStringLiteral("Ficha do Cliente"), {.size = 11, .bold = true})
      .text({width - 48, 0, 20, 5}, QStringLiteral("Data       :"), small)
      .date({width - 27, 0, 27, 5}, small)
      .text({width - 48, 5, 20, 5}, QStringLiteral("Hora       :"), small)
      .time({width - 27, 5, 27, 5}, small)
      .text({width - 48, 10, 20, 5}, QStringLiteral("Página    :"), small)
      .page({width - 27, 10, 27, 5}, small)
      .rule(20);
  const auto column = [](const QString &name, const QString &mask = {}) -> Report::TextFn {
    return [name, mask](const Report::Context &c) { return c.text(name, mask); };
  };
  // Formats the raw value with the mask directly, rather than through c.text; it is used for the
  // postal code.
  const auto masked = [](const QString &name, const QString &mask) -> Report::TextFn {
    return [name, mask](const Report::Context &c) { return Report::format(c.value(name), mask); };
  };
  // The mask is chosen by the length of the stored value. Only the first ;-separated part of what
  // Fields::documentMask returns is used.
  const Report::TextFn document = [](const Report::Context &c) {
    const QVariant v = c.value(QStringLiteral("cnpj_cpf"));
    return Report::format(v, Fields::documentMask(v.toString().size()).section(u';', 0, 0));
  };
  // Each non-empty phone is masked by its length. A value of 11 digits takes the mask with a
  // five-digit prefix, and any other length takes the four-digit one. The shown numbers are joined
  // with two spaces, and empty phones are skipped.
  const Report::TextFn phones = [](const Report::Context &c) {
    QStringList shown;
    for (const char *name : {"fone1", "fone2", "fone3"}) {
      const QString digits = c.value(QString::fromLatin1(name)).toString();
      if (!digits.isEmpty())
        shown << Report::format(
            digits, digits.size() == 11 ? QStringLiteral("(99)99999-9999") : QStringLiteral("(99)9999-9999"));
    }
    return shown.join(QStringLiteral("  "));
  };
  // the date of birth also as a date in the report's table
  const auto dtnasc = [](const Report::Context &c) { return c.value(QStringLiteral("dtnasc")); };
  const QList<std::pair<QString, Report::TextFn>> lines{
      {QStringLiteral("Código:"), column(QStringLiteral("codigo"), QStringLiteral("000000"))},
      {QStringLiteral("Nome:"), column(QStringLiteral("nome"))},
      {QStringLiteral("CPF/CNPJ:"), document},
      {QStringLiteral("Endereço:"), column(QStringLiteral("endereco"))},
      {QStringLiteral("Bairro:"), column(QStringLiteral("bairro"))},
      {QStringLiteral("Cidade:"), column(QStringLiteral("cidade"))},
      {QStringLiteral("Estado:"), column(QStringLiteral("estado"))},
      {QStringLiteral("Cep:"), masked(QStringLiteral("cep"), QStringLiteral("99.999-999"))},
      {QStringLiteral("Telefones:"), phones},
      {QStringLiteral("Data de Nascimento:"), column(QStringLiteral("dtnasc"), QStringLiteral("dd/MM/yyyy"))},
  };
  // The block starts at height 0 and is sized after the loop to the lines it holds. Ten lines of 6
  // units from y 2 end at 62, so the band becomes 64 high.
  Report::Band &block = r.detail(0);
  double y = 2;
  for (const auto &[label, value] : lines) {
    block.text({0, y, 42, 6}, label, {.size = 9, .bold = true})
        .expr({44, y, width - 44, 6}, value, {.size = 9})
        .asColumn(QString(label).remove(u':'), label == QLatin1String("Data de Nascimento:") ? Report::ValueFn(dtnasc)
                                                                                          : Report::ValueFn());
    y += 6;
  }
  block.setHeight(y + 2);
  return r;
}

// Selects every column of the client with that code.
Report::Query query(int code) { return {QStringLiteral("select * from seguros_clientes where codigo = ?"), {code}}; }

const Report::Declaration &declaration() {
  static const Report::Declaration report{
      .name = QStringLiteral("ficha-cliente-auto"),
      .caption = QStringLiteral("Ficha do Cliente"),
      .description = QStringLiteral("ficha do cliente de seguro Auto (Clientes Seguro Auto, \"Relatório\")"),
      .screen = QStringLiteral("TFrmClientesAuto"),
      .filters = {{QStringLiteral("codigo"), Report::Filter::Kind::Integer, QStringLiteral("código do cliente"), true}},
      .query = [](const Report::Values &values) { return query(int(values.integer(QStringLiteral("codigo")))); },
      .rows = {},
      .bands =
          [](QSqlDatabase, const Report::Values &, Report::Definition *report, QString *) {
            *report = definition();
            return true;
          },
  };
  return report;
}

}  // namespace ClientCard

// Only the client card is registered here.
void registerProductionReports() { Report::Registry::add(ClientCard::declaration()); }
