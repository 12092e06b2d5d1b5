/*
 * Builds the SQL text and bound values for the supplier listing, the spreadsheet export and one
 * supplier's sheet. All three use the same select, which joins fornecedores to itself to fetch the
 * nickname of the company each supplier passes its commission through. The statements come back
 * unexecuted, with their "?" placeholders in the same order as their values, for the caller to
 * run. companyOf and companies run their own queries on the given connection and report failure
 * through the error text; the rest maps the screen's captions and flags to column values.
 */
#include "finance/core/supplierlisting.h"

#include <QSqlQuery>

#include "data/connection.h"

namespace SupplierListing {

namespace {

// The left join keeps suppliers that have no company, and for them the coalesce gives an empty
// repasse_apelido. The F.empresa > 0 term stops a zero or negative empresa from matching any row.
const QString kSelect = QStringLiteral(
    "select F.*, coalesce(E.apelido, '') as repasse_apelido from fornecedores F "
    "left join fornecedores E on F.empresa > 0 and E.codigo = F.empresa");

// Adds one where term for each filter that is set, joined with "and", and appends each bound value
// in the same order as its "?". With `every` false the month and company filters are dropped, so
// only producers and active apply. Example: producers, month 3 and active "S" give two
// placeholders with values [3, "S"].
Statement filtered(const Filter &f, bool every) {
  QStringList terms;
  Statement s{kSelect, {}};
  if (f.producers) terms << QStringLiteral("F.funcao like '%VEND%'");
  // A month of 0 or below means any month and adds no term.
  if (every && f.month > 0) {
    terms << QStringLiteral("extract(month from F.dtnasc) = ?");
    s.values << f.month;
  }
  if (!f.active.isEmpty()) {
    terms << QStringLiteral("F.ativo = ?");
    // Only the first character is bound, so "SIM" would bind "S", as would the flag returned by
    // activeFlag.
    s.values << f.active.left(1);
  }
  if (every && !f.company.isNull() && f.company.isValid()) {
    terms << QStringLiteral("F.empresa = ?");
    s.values << f.company.toInt();
  }
  if (!terms.isEmpty()) s.sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
  // Ordering by codigo after nome keeps suppliers with the same name in a fixed order.
  s.sql += QStringLiteral(" order by F.nome, F.codigo");
  return s;
}

}  // namespace

Statement listing(const Filter &f) { return filtered(f, true); }

Statement spreadsheet(const Filter &f) { return filtered(f, false); }

// Uses the same select and join as the listing, so the sheet also carries repasse_apelido.
Statement sheet(int codigo) { return {kSelect + QStringLiteral(" where F.codigo = ?"), {codigo}}; }

bool companyOf(QSqlDatabase db, const QString &nickname, QVariant *codigo, QString *error) {
  QSqlQuery q(db);
  // The nickname is trimmed before binding. When several suppliers share it, the lowest codigo is
  // taken.
  if (!execBound(q, QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
                 {nickname.trimmed()}, error))
    return false;
  *codigo = q.next() ? q.value(0) : QVariant();
  return true;
}

bool companies(QSqlDatabase db, QStringList *nicknames, QString *error) {
  QSqlQuery q(db);
  // Takes only suppliers of type 'J' with a non-empty nickname, each nickname once, sorted.
  if (!execBound(q,
                 QStringLiteral("select distinct apelido from fornecedores where tipo = 'J' and apelido is not null "
                                "and apelido <> '' order by apelido"),
                 {}, error))
    return false;
  while (q.next()) *nicknames << q.value(0).toString();
  return true;
}

QString title(bool producers, const QString &nickname) {
  QString t = producers ? QStringLiteral("Relatório de Produtores") : QStringLiteral("Relatório de Fornecedores");
  // A blank nickname leaves the plain title.
  if (!nickname.trimmed().isEmpty()) t += QStringLiteral(" - Repasse: ") + nickname.trimmed();
  return t;
}

const QStringList &spreadsheetHeadings() {
  static const QStringList headings{
      QStringLiteral("CODIGO"),   QStringLiteral("TIPO"),       QStringLiteral("CNPJ"),     QStringLiteral("IE"),
      QStringLiteral("IM"),       QStringLiteral("CPF"),        QStringLiteral("RG"),       QStringLiteral("NOME"),
      QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"),     QStringLiteral("CIDADE"),   QStringLiteral("ESTADO"),
      QStringLiteral("CEP"),      QStringLiteral("FONE1"),      QStringLiteral("FONE2"),    QStringLiteral("FONE3"),
      QStringLiteral("E-MAIL"),   QStringLiteral("FUNÇÃO"),     QStringLiteral("APELIDO"),  QStringLiteral("SEXO"),
      QStringLiteral("PLANO CONTA"), QStringLiteral("SALARIO"), QStringLiteral("BANCO"),    QStringLiteral("AGENCIA"),
      QStringLiteral("Nº CONTA"), QStringLiteral("TIPO CONTA"), QStringLiteral("REPASSE")};
  return headings;
}

// These must stay in the same order and count as spreadsheetHeadings, because heading i names
// column i. The last one, repasse_apelido, is the join's alias and not a column of the table.
const QStringList &spreadsheetColumns() {
  static const QStringList columns{
      QStringLiteral("codigo"),   QStringLiteral("tipo"),    QStringLiteral("cnpj"),       QStringLiteral("ie"),
      QStringLiteral("im"),       QStringLiteral("cpf"),     QStringLiteral("rg"),         QStringLiteral("nome"),
      QStringLiteral("endereco"), QStringLiteral("bairro"),  QStringLiteral("cidade"),     QStringLiteral("estado"),
      QStringLiteral("cep"),      QStringLiteral("fone1"),   QStringLiteral("fone2"),      QStringLiteral("fone3"),
      QStringLiteral("email"),    QStringLiteral("funcao"),  QStringLiteral("apelido"),    QStringLiteral("sexo"),
      QStringLiteral("planoconta"), QStringLiteral("salario"), QStringLiteral("banco"),    QStringLiteral("agencia"),
      QStringLiteral("cc"),       QStringLiteral("tipocc"),  QStringLiteral("repasse_apelido")};
  return columns;
}

QString activeFlag(const QString &shown) {
  const QString s = shown.trimmed().toUpper();
  // The comparison is made after trimming and upper-casing, so "não", " Sim " and "n" are all
  // recognised. Anything else, including empty, gives empty.
  if (s == QStringLiteral("NÃO") || s == QLatin1String("NAO") || s == QLatin1String("N")) return QStringLiteral("N");
  if (s == QLatin1String("SIM") || s == QLatin1String("S")) return QStringLiteral("S");
  return {};
}

}  // namespace SupplierListing
