#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Applies the schema scripts kept in the program (tables, stored procedures, first rows) to a database.
// The scripts are idempotent, so applying them to an installed database changes nothing.
class SchemaInstaller {
 public:
  struct Script {
    QString name;
    QString text;
  };

  explicit SchemaInstaller(QSqlDatabase db) : db_(db) {}

  // The scripts of the program's resources, in the order of their names.
  static QList<Script> bundledScripts();
  // Splits a script into statements the way the stock client does, honouring DELIMITER lines, quotes
  // and comments. Statements come back without their delimiter; comment-only pieces are dropped.
  static QStringList splitStatements(const QString &sql);
  // Creates the database on the server of `serverConnection` when it does not exist.
  static bool createDatabase(QSqlDatabase serverConnection, const QString &name, QString *error);

  // The script that marks a complete installation; the installation writes it last.
  static constexpr const char *kCompletionScript = "990_versao_esquema.sql";

  bool apply(QString *error);
  bool apply(const QList<Script> &scripts, QString *error);
  // The whole installation: every script, the first user (see createFirstUser), and last the mark of
  // completion, so that an installation cut short anywhere is recognised as unfinished. Repeating it on
  // an installed database changes nothing.
  bool install(const QString &firstUser, const QString &password, QString *error);
  // True once an installation was completed (its completion mark is there).
  bool isInstalled() const;
  // The schema version this program installs: the completion script marks it. A database installed by an
  // earlier version has a lower mark and is brought up to date by applying the scripts again.
  static constexpr int kSchemaVersion = 6;
  // True when the installation was completed by this version of the program (or a later one).
  bool isCurrent() const;
  // A first user the users table accepts: 1 to 30 characters of name, 1 to 6 of password.
  static bool checkFirstUser(const QString &name, const QString &password, QString *error);
  // Adds the first user with every right "5" when there is no user yet; its password is stored scrambled.
  // A non-empty table is left alone and counts as success.
  bool createFirstUser(const QString &name, const QString &password, QString *error);

  // Called after each step of an installation: "<script>#<statement>" and "first-user". Tests use it to
  // cut an installation short at a chosen point.
  static void setStepHook(std::function<void(const QString &step)> hook);

 private:
  QSqlDatabase db_;
};
