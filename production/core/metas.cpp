/*
 * Holds the fixed table of eight lines of business, looked up by two-digit code for the screen's
 * list, for the names in audit histories and by other modules such as the line check of IndSale.
 * Goals are written through Audit::commitAudited, so each insert or delete and its audit row
 * commit together. An addition takes the history the caller composed, while a deletion builds its
 * own from the reference, the line's name and the quantity.
 */
#include "production/core/metas.h"

#include <QLocale>
#include <QVariant>

#include "data/audit.h"

namespace Metas {

namespace {

const QString kRotina = QStringLiteral("METAS");

struct Line {
  const char *code;
  QString description;  // the grid's name of the line
  QString item;         // the screen's list entry (spelled as the list spells it)
};

// Built once on first use and then shared; its order is the order productItems returns.
const QList<Line> &lines() {
  static const QList<Line> all{
      {"01", QStringLiteral("PME"), QStringLiteral("01-PME")},
      {"02", QStringLiteral("INDIVIDUAL"), QStringLiteral("02-INDIVIDUAL")},
      {"03", QStringLiteral("AUTO"), QStringLiteral("03-AUTO")},
      {"04", QStringLiteral("RE"), QStringLiteral("04-RE")},
      {"05", QStringLiteral("ADESÃO"), QStringLiteral("05-ADESÃO")},
      {"06", QStringLiteral("CONSÓRCIO"), QStringLiteral("06-CONSORCIO")},
      {"07", QStringLiteral("VIDAS"), QStringLiteral("07-VIDAS")},
      {"08", QStringLiteral("CARTÃO CREDITO"), QStringLiteral("08-CARTÃO CREDITO")},
  };
  return all;
}

}  // namespace

QStringList productItems() {
  QStringList items;
  for (const Line &l : lines()) items << l.item;
  return items;
}

QString description(const QString &opcao) {
  // Codes compare as whole texts, so "3" or " 03" finds nothing and yields an empty name.
  for (const Line &l : lines())
    if (opcao == QLatin1String(l.code)) return l.description;
  return {};
}

QString listing() { return QStringLiteral("select * from metas order by referencia, opcao"); }

QString plainNumber(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // The default locale decides the decimal mark; 'g' with 15 significant digits drops trailing
  // zeros, so 1234567.5 shows as "1234567,5" under a comma locale.
  return locale.toString(value, 'g', 15);
}

bool referenceIsValid(const QString &referencia) {
  if (referencia.size() != 6) return false;
  for (QChar c : referencia)
    if (!c.isDigit()) return false;
  // Only the month is checked: "132024" is refused, "012024" accepted, and any four digits pass as
  // the year.
  const int month = referencia.left(2).toInt();
  return month >= 1 && month <= 12;
}

bool add(const QString &referencia, const QString &opcao, double qtd, const QString &historico, QString *error,
         QSqlDatabase db) {
  return Audit::commitAudited({u'I', kRotina, historico},
                              QStringLiteral("insert into metas (referencia, opcao, qtd) values (?, ?, ?)"),
                              {referencia, opcao, qtd}, error, db);
}

bool remove(const QString &referencia, const QString &opcao, double qtd, QString *error, QSqlDatabase db) {
  const QString historico =
      referencia + QStringLiteral(" - ") + description(opcao) + QStringLiteral(" - ") + plainNumber(qtd);
  // qtd only shapes the history; the delete matches on reference and line alone.
  return Audit::commitAudited({u'E', kRotina, historico},
                              QStringLiteral("delete from metas where referencia = ? and opcao = ?"),
                              {referencia, opcao}, error, db);
}

}  // namespace Metas
