/*
 * Looks a user up by exact name and checks a typed password against the stored scramble.
 */
#include "data/userlogin.h"

#include <QSqlQuery>
#include <QVariant>

#include "common/scramble.h"
#include "data/connection.h"

namespace UserLogin {

bool find(QSqlDatabase db, const QString &name, StoredUser *user, QString *error) {
  *user = {};
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT nome, senha FROM usuarios WHERE nome = ?"), {name}, error)) return false;
  while (q.next()) {
    // The query may return rows that differ in case or accents, so only an exact match counts.
    if (q.value(0).toString() == name) {
      user->found = true;
      user->senha = q.value(1).toString();
      break;
    }
  }
  return true;
}

bool accepts(const StoredUser &user, const QString &typed) {
  return user.found && Scramble::matches(typed, user.senha);
}

}  // namespace UserLogin
