/*
 * Keeps every registered report declaration in one map keyed by name, and turns command-line
 * options into filter values for them. prepare runs a declaration: its bands first, then its rows
 * from the rows function, else from its query, else none. parseFilters checks each option against
 * the declaration's filters, converts its value by the filter's kind, then applies the required
 * and default rules. describeFilters builds the usage lines from the same filters.
 */
#include "common/report/registry.h"

#include "common/report/format.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

namespace Report {

namespace {

// Built on first use, so it exists whenever add is first called, whatever the order of static
// initialisation; the map's ordering by name gives all() its order.
std::map<QString, Declaration> &registered() {
  static std::map<QString, Declaration> reports;
  return reports;
}

// The placeholder shown after an option in the usage: a choice lists its choices, e.g. {"a", "b"}
// gives "a|b", and a flag has none, so its option stands alone.
QString kindText(const Filter &f) {
  switch (f.kind) {
    case Filter::Kind::Date:
      return QStringLiteral("dd/mm/aaaa");
    case Filter::Kind::Text:
      return QStringLiteral("TEXTO");
    case Filter::Kind::Integer:
      return QStringLiteral("NÚMERO");
    case Filter::Kind::Amount:
      return QStringLiteral("VALOR");
    case Filter::Kind::Choice:
      return f.choices.join(u'|');
    case Filter::Kind::Flag:
      return {};
  }
  return {};
}

}  // namespace

// Only a value stored as Money, as setAmount does, gives an amount; a missing name or any other
// type gives nullopt, with no conversion.
std::optional<Money> Values::amount(const QString &name) const {
  const QVariant v = m_values.value(name);
  if (v.metaType() != QMetaType::fromType<Money>()) return std::nullopt;
  return v.value<Money>();
}

void Values::setAmount(const QString &name, Money value) { m_values.insert(name, QVariant::fromValue(value)); }

// The first filter with that name; a later one of the same name is never found.
const Filter *Declaration::filter(const QString &name) const {
  for (const Filter &f : filters)
    if (f.name == name) return &f;
  return nullptr;
}

// Ignores its inputs and gives one row without fields, so the detail band prints exactly once.
bool oneRow(QSqlDatabase, const Values &, MapSource *rows, QString *) {
  *rows = MapSource({QVariantMap{}});
  return true;
}

// Values bind positionally in their order in query.values. On a failed prepare or exec the
// driver's message goes to error and *rows is left untouched.
bool queryRows(QSqlDatabase db, const Query &query, MapSource *rows, QString *error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  bool ok = q.prepare(query.sql);
  if (ok) {
    for (const QVariant &v : query.values) q.addBindValue(v);
    ok = q.exec();
  }
  if (!ok) {
    if (error) *error = q.lastError().text();
    return false;
  }
  *rows = MapSource();
  // Each row becomes a map keyed by column name; two columns with the same name keep only the
  // later value.
  const QSqlRecord record = q.record();
  while (q.next()) {
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), q.value(i));
    rows->append(row);
  }
  return true;
}

// The bands run first, so their failure stops before any query runs; rows takes precedence over
// query, and with neither the report has no rows.
bool prepare(const Declaration &report, QSqlDatabase db, const Values &values, Definition *definition,
             MapSource *rows, QString *error) {
  if (report.bands && !report.bands(db, values, definition, error)) return false;
  if (report.rows) return report.rows(db, values, rows, error);
  if (report.query) return queryRows(db, report.query(values), rows, error);
  *rows = MapSource();
  return true;
}

// Builds into a local Values and copies it into *values only on success, so a failure leaves
// *values as it was; wrong must point to a string.
bool parseFilters(const Declaration &report, const QStringList &options, Values *values, QString *wrong) {
  Values read;
  for (qsizetype i = 0; i < options.size(); ++i) {
    const QString &option = options.at(i);
    // An option without two leading dashes or with an unknown name fails, e.g. "de" or "-de".
    const Filter *f = option.startsWith(QLatin1String("--")) ? report.filter(option.mid(2)) : nullptr;
    if (!f) {
      *wrong = QStringLiteral("Filtro desconhecido para o relatório %1: %2").arg(report.name, option);
      return false;
    }
    // Checked against the values read so far, so a flag given twice fails too.
    if (read.has(f->name)) {
      *wrong = QStringLiteral("Filtro repetido: %1").arg(option);
      return false;
    }
    if (f->kind == Filter::Kind::Flag) {
      read.set(f->name, true);
      continue;
    }
    if (i + 1 >= options.size()) {
      *wrong = QStringLiteral("Falta o valor de %1.").arg(option);
      return false;
    }
    // Advancing i consumes the value; it is taken as given even when it starts with dashes, so
    // ["--nome", "--de"] sets nome to "--de".
    const QString text = options.at(++i);
    switch (f->kind) {
      case Filter::Kind::Date: {
        const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        // A date that does not exist, such as 31/02/2024, is rejected as well as a malformed one.
        if (!date.isValid()) {
          *wrong = QStringLiteral("Data inválida em %1: %2 (use dd/mm/aaaa)").arg(option, text);
          return false;
        }
        read.set(f->name, date);
        break;
      }
      case Filter::Kind::Integer: {
        bool ok = false;
        // Fails on anything but an optional sign and digits after trimming, and on a number beyond
        // qlonglong's range.
        const qlonglong number = text.trimmed().toLongLong(&ok);
        if (!ok) {
          *wrong = QStringLiteral("Número inválido em %1: %2").arg(option, text);
          return false;
        }
        read.set(f->name, number);
        break;
      }
      case Filter::Kind::Amount: {
        try {
          // Any exception from parsing is reported as an invalid amount.
          read.setAmount(f->name, Money::parse(text, locale()));
        } catch (...) {
          *wrong = QStringLiteral("Valor inválido em %1: %2").arg(option, text);
          return false;
        }
        break;
      }
      case Filter::Kind::Choice: {
        QString chosen;
        // Matching ignores case but stores the declared spelling, e.g. "sim" against {"Sim",
        // "Não"} stores "Sim"; of two choices differing only in case the later wins.
        for (const QString &c : f->choices)
          if (c.compare(text.trimmed(), Qt::CaseInsensitive) == 0) chosen = c;
        if (chosen.isEmpty()) {
          *wrong = QStringLiteral("Valor inválido em %1: %2 (use %3)").arg(option, text, f->choices.join(u'|'));
          return false;
        }
        read.set(f->name, chosen);
        break;
      }
      case Filter::Kind::Text:
        read.set(f->name, text);
        break;
      case Filter::Kind::Flag:
        break;
    }
  }
  // Second pass over the declared filters: a missing required one fails; a missing flag becomes
  // its default or false; any other missing filter takes its default, or stays absent when it has
  // none.
  for (const Filter &f : report.filters) {
    if (read.has(f.name)) continue;
    if (f.required) {
      *wrong = QStringLiteral("Falta o filtro obrigatório --%1.").arg(f.name);
      return false;
    }
    if (f.kind == Filter::Kind::Flag)
      read.set(f.name, f.defaultValue.isValid() ? f.defaultValue.toBool() : false);
    else if (f.defaultValue.isValid())
      read.set(f.name, f.defaultValue);
  }
  *values = read;
  return true;
}

QStringList describeFilters(const Declaration &report) {
  QStringList lines;
  for (const Filter &f : report.filters) {
    QString option = QStringLiteral("--") + f.name;
    const QString kind = kindText(f);
    if (!kind.isEmpty()) option += u' ' + kind;
    QStringList notes;
    if (f.required) notes << QStringLiteral("obrigatório");
    // A flag's default is not shown, since it only says whether the flag is on when left out.
    if (f.kind != Filter::Kind::Flag && f.defaultValue.isValid())
      notes << QStringLiteral("padrão %1").arg(f.defaultValue.toString());
    if (!notes.isEmpty()) option += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + u')';
    // A width of -34 pads the option on the right to 34 characters: "--de dd/mm/aaaa
    // (obrigatório)" has 29 and gets 5 spaces before the two that lead to the label.
    lines << QStringLiteral("  %1  %2").arg(option, -34).arg(f.label);
  }
  return lines;
}

void Registry::add(Declaration report) {
  // The name is read before the declaration is moved into the map. A second report under the same
  // name replaces the first.
  const QString name = report.name;
  registered().insert_or_assign(name, std::move(report));
}

const Declaration *Registry::find(const QString &name) {
  const auto it = registered().find(name);
  // The pointer stays valid while the program runs, but a later add under the same name overwrites
  // the declaration it points to.
  return it == registered().end() ? nullptr : &it->second;
}

QList<const Declaration *> Registry::all() {
  QList<const Declaration *> out;
  for (const auto &[name, report] : registered()) out << &report;
  return out;
}

}  // namespace Report
