#pragma once

#include <QSqlDatabase>
#include <QString>

// The login check shared by the login window and the command line: a user of `usuarios` found by its
// exact name, and the typed password compared with the stored scramble.
namespace UserLogin {

struct StoredUser {
  bool found = false;
  QString senha;  // the stored scramble
};

// The row whose nome equals `name` exactly (the server's comparison ignores case and accents, the login
// does not). False with the server's text in *error when the database fails; a missing user is no error.
bool find(QSqlDatabase db, const QString &name, StoredUser *user, QString *error);

// Whether `typed` opens the account of `user`.
bool accepts(const StoredUser &user, const QString &typed);

}  // namespace UserLogin
