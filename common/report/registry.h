#pragma once
// The reports the program can print, each declared once: its name, its filters, the query of its rows
// and its bands. The screen that prints a report fills the filters from its fields and previews the
// declaration; `velmora --relatorio NOME` reads the same filters from its options and writes the same
// report as PDF, CSV or spreadsheet. Qt Gui and Qt Sql only: no display is needed.

#include "common/report/report.h"
#include "common/report/source.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace Report {

struct Filter {
  enum class Kind {
    Date,     // dd/mm/aaaa
    Text,     // any text
    Integer,  // a whole number
    Amount,   // an amount as typed in a field: 1.234,56
    Choice,   // one of `choices`, without regard to case
    Flag,     // present or not, no value
  };
  QString name;  // the option without its dashes, named after the screen's field: "de" is --de
  Kind kind = Kind::Text;
  QString label;  // what it is, in Portuguese, for the listing
  bool required = false;
  QVariant defaultValue = {};  // when not given (flags default to false)
  QStringList choices = {};
};

// The filters' values: a date as QDate, an integer as qlonglong, an amount as Money, a text or a choice
// as QString, a flag as bool. A filter not given and without default is absent.
class Values {
 public:
  Values() = default;
  Values(std::initializer_list<std::pair<const QString, QVariant>> values) : m_values(values) {}
  bool has(const QString &name) const { return m_values.contains(name); }
  QVariant value(const QString &name) const { return m_values.value(name); }
  QDate date(const QString &name) const { return m_values.value(name).toDate(); }
  QString text(const QString &name) const { return m_values.value(name).toString(); }
  qlonglong integer(const QString &name) const { return m_values.value(name).toLongLong(); }
  bool flag(const QString &name) const { return m_values.value(name).toBool(); }
  std::optional<Money> amount(const QString &name) const;
  void set(const QString &name, const QVariant &value) { m_values.insert(name, value); }
  void setAmount(const QString &name, Money value);

 private:
  QVariantMap m_values;
};

// A statement and its values bound in order.
struct Query {
  QString sql;
  QVariantList values;
};

struct Declaration {
  QString name;     // velmora --relatorio <name>
  QString caption;  // the preview window's title
  QString description;
  // The screen that prints it: the command checks the right of that screen's menu entry.
  QString screen;
  QList<Filter> filters;
  // The rows: one statement with bound values, or (`rows`) rows the subsystem's logic composes.
  std::function<Query(const Values &)> query;
  std::function<bool(QSqlDatabase db, const Values &, MapSource *rows, QString *error)> rows;
  // The bands, with what their headers read (a producer's bank, a title made of the filters).
  std::function<bool(QSqlDatabase db, const Values &, Definition *report, QString *error)> bands;

  const Filter *filter(const QString &name) const;
};

// Runs the declaration: its bands and its rows. False with the server's or the logic's message.
bool prepare(const Declaration &report, QSqlDatabase db, const Values &values, Definition *definition,
             MapSource *rows, QString *error);
// The rows of a page printed once (a receipt, a letter): one empty row, for Declaration::rows.
bool oneRow(QSqlDatabase db, const Values &values, MapSource *rows, QString *error);
// The rows of one bound statement.
bool queryRows(QSqlDatabase db, const Query &query, MapSource *rows, QString *error);

// Reads "--name value" and "--flag" options into values: each option a filter of the report, each
// value of its kind, the required ones present, the defaults filled in. False with the reason.
bool parseFilters(const Declaration &report, const QStringList &options, Values *values, QString *wrong);

// "  --de dd/mm/aaaa (obrigatório)  Data inicial", one line per filter, for the usage and the listing.
QStringList describeFilters(const Declaration &report);

// The reports registered so far, by name.
class Registry {
 public:
  static void add(Declaration report);
  static const Declaration *find(const QString &name);
  static QList<const Declaration *> all();  // by name
};

}  // namespace Report
