/*
 * Decides whether a user may open a gated menu entry from the one-character right stored in the
 * named column of that user's row. decide() reads the right through Rights::read on every call and
 * maps the rule and the value to a Decision. allows() turns that Decision into a bool, showing the
 * refusal or the server's error through Messages. Only the eight listed right columns reach the
 * read.
 */
#include "app/accessgate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "app/messages.h"
#include "app/record/rights.h"
#include "app/tdm.h"
#include "data/connection.h"
#include "data/session.h"

namespace AccessGate {
namespace {

const QStringList &rightColumns() {
  static const QStringList columns{QStringLiteral("cadastro"),     QStringLiteral("tabelas"),
                                   QStringLiteral("usuarios"),     QStringLiteral("parametros"),
                                   QStringLiteral("producao"),     QStringLiteral("individual"),
                                   QStringLiteral("movimentacao"), QStringLiteral("financeiro")};
  return columns;
}

}  // namespace

bool isRightColumn(const QString &column) { return rightColumns().contains(column); }

Decision decide(const QString &column, Rule rule, const QString &user, QString *error) {
  if (rule == Rule::None) return Decision::Allowed;
  // Under ExactlyFive a missing row or another value refuses silently; under NotZero the same
  // cases refuse with the message.
  const Decision refused = rule == Rule::ExactlyFive ? Decision::RefusedSilently : Decision::Refused;
  if (!isRightColumn(column)) return Decision::RefusedSilently;
  QString value;
  // An empty user skips the query and is treated as a missing row.
  const Rights::Read read = user.isEmpty() ? Rights::Read::NoRow : Rights::read(column, user, &value, error);
  if (read == Rights::Read::Failed) return Decision::Failed;
  if (read == Rights::Read::NoRow) return refused;
  // Example: a right of "4" gives RefusedSilently under ExactlyFive and Allowed under NotZero.
  if (rule == Rule::ExactlyFive) return value == QLatin1String("5") ? Decision::Allowed : refused;
  // any other value than "0", an empty one included, opens
  return value == QLatin1String("0") ? refused : Decision::Allowed;
}

bool allows(const QString &column, Rule rule, const QString &user) {
  QString error;
  switch (decide(column, rule, user, &error)) {
    case Decision::Allowed:
      return true;
    case Decision::Refused:
      Messages::information(QStringLiteral("Acesso não Permitido"));
      return false;
    case Decision::RefusedSilently:
      return false;
    case Decision::Failed:
      Messages::error(error);
      return false;
  }
  // Reached only for a Decision outside the four cases, which then refuses.
  return false;
}

bool allows(const QString &column, Rule rule) { return allows(column, rule, Session::instance().user()); }

}  // namespace AccessGate
