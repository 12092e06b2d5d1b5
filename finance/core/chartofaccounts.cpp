/*
 * Checks and formats the codes of the chart of accounts (planocontas). A valid code is all digits,
 * of length 1, 2, 3, 5 or 8, and the parent of each level is its prefix at the previous length.
 * checkNewCode and deleteRefusal query the tables to decide whether a code may be added or
 * deleted. monthLines reads each account's yearly figures through Balances::Year to give one
 * month's opening, in, out and closing amounts.
 */
#include "finance/core/chartofaccounts.h"

#include <QSqlQuery>

#include "data/connection.h"
#include "finance/core/balances.h"

namespace Chart {

namespace {

// found is true when the statement returns any row; false is returned only when the query fails.
bool exists(QSqlDatabase db, const QString &sql, const QVariantList &values, bool *found, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, sql, values, error)) return false;
  *found = q.next();
  return true;
}

bool allDigits(const QString &code) {
  for (QChar c : code)
    if (!c.isDigit()) return false;
  // An empty code has no digits and is refused.
  return !code.isEmpty();
}

}  // namespace

bool validCode(const QString &code) {
  const qsizetype n = code.size();
  return allDigits(code) && (n == 1 || n == 2 || n == 3 || n == 5 || n == 8);
}

// For example, "11010001" gives "11010" and "11010" gives "110"; a one-digit code, being top
// level, and an invalid code both give an empty string.
QString parentOf(const QString &code) {
  if (!validCode(code)) return {};
  switch (code.size()) {
    case 2:
      return code.left(1);
    case 3:
      return code.left(2);
    case 5:
      return code.left(3);
    case 8:
      return code.left(5);
    default:
      return {};
  }
}

// For example, "11010001" gives "1.1.0.10.001" and "110" gives "1.1.0.  .   ". Only the first
// eight characters are ever shown.
QString dotted(const QString &code) {
  // Mask positions that take a digit; the dots stay whatever is missing.
  static const QString mask = QStringLiteral("#.#.#.##.###");
  QString out;
  qsizetype next = 0;
  for (QChar m : mask) {
    if (m == u'#')
      out += next < code.size() ? code.at(next++) : QLatin1Char(' ');
    else
      out += m;
  }
  return out;
}

QString keyOf(const QString &code, const QString &description) {
  return dotted(code) + QStringLiteral("   ") + description;
}

// False only when a query fails. The tests run in order (length, then existence, then parent), and
// a new top-level code is Fine, since it has no parent.
bool checkNewCode(QSqlDatabase db, const QString &code, NewCode *outcome, QString *error) {
  *outcome = NewCode::Fine;
  if (!validCode(code)) {
    *outcome = NewCode::WrongLength;
    return true;
  }
  bool found = false;
  if (!exists(db, QStringLiteral("select 1 from planocontas where codigo = ?"), {code}, &found, error)) return false;
  if (found) {
    *outcome = NewCode::Exists;
    return true;
  }
  const QString parent = parentOf(code);
  if (parent.isEmpty()) return true;
  if (!exists(db, QStringLiteral("select 1 from planocontas where codigo = ?"), {parent}, &found, error)) return false;
  if (!found) *outcome = NewCode::NoParent;
  return true;
}

QString messageOf(NewCode outcome) {
  switch (outcome) {
    case NewCode::WrongLength:
      return QStringLiteral("Preenchimento Incorreto...");
    case NewCode::Exists:
      return QStringLiteral("Conta já Cadastrada");
    case NewCode::NoParent:
      return QStringLiteral("Conta Superior não Localizada");
    case NewCode::Fine:
      break;
  }
  return {};
}

// An empty refusal means the code may be deleted. The ledger is only searched when the code has no
// sub-accounts.
bool deleteRefusal(QSqlDatabase db, const QString &code, QString *refusal, QString *error) {
  refusal->clear();
  bool found = false;
  // Codes are digits: a code below this one starts with it and is longer.
  if (!exists(db, QStringLiteral("select 1 from planocontas where codigo like concat(?, '_%') limit 1"), {code}, &found,
              error))
    return false;
  if (found) {
    *refusal = QStringLiteral("Esta conta possui contas abaixo dela e não pode ser excluída.");
    return true;
  }
  if (!exists(db, QStringLiteral("select 1 from financeiro where planoconta = ? limit 1"), {code}, &found, error))
    return false;
  if (found) *refusal = QStringLiteral("Esta conta possui lançamentos no fluxo de caixa e não pode ser excluída.");
  return true;
}

QString monthName(int month) {
  static const QStringList names{QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
                                 QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
                                 QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
                                 QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
  // A month outside 1 to 12 gives an empty name.
  return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

bool monthLines(QSqlDatabase db, int month, QList<MonthLine> *lines, QString *error) {
  lines->clear();
  if (month < 1 || month > 12) {
    if (error) *error = QStringLiteral("Escolha o Mês!");
    return false;
  }
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, QStringLiteral("select * from planocontas order by codigo"), {}, error)) return false;
  while (q.next()) {
    const Balances::Year y = Balances::Year::fromRecord(q.record());
    lines->append({.codigo = q.value(QStringLiteral("codigo")).toString(),
                   .descricao = q.value(QStringLiteral("descricao")).toString(),
                   .anterior = y.balanceAfter(month - 1),
                   .entrada = y.credits[size_t(month - 1)],
                   .saida = y.debits[size_t(month - 1)],
                   .atual = y.balanceAfter(month)});
  }
  return true;
}

}  // namespace Chart
