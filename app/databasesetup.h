#pragma once

#include <QString>

#include "data/connection.h"

class EmbeddedServer;

// The name of the database the embedded server holds.
inline constexpr const char *kEmbeddedDatabase = "velmora";

// Starts the embedded server (or attaches to the running one) and, on first use or after a first use
// that was cut short, creates its database with the schema, the first rows and the first user
// ADMIN / ADMIN. *settings reaches it. The server stays in use by `server` also on failure, until
// its release. `database` names another database of the same server (the demo brokerage's).
bool prepareEmbeddedDatabase(EmbeddedServer &server, ConnectionSettings *settings, QString *error,
                             const QString &database = QString::fromLatin1(kEmbeddedDatabase));

// The database of `settings` as the embedded server's start leaves it: installed (with ADMIN / ADMIN) when
// it never was or was cut short, brought up to date when an earlier version of the program installed it,
// left alone when current.
bool bringSchemaUpToDate(const ConnectionSettings &settings, QString *error);

// Installs the schema onto a configured server: creates the database when missing, applies every script
// and, when there is no user yet, adds the first user with the given name and password.
bool installSchema(const ConnectionSettings &settings, const QString &firstUser, const QString &password,
                   QString *error);
