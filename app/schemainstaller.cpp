/*
 * Installs the program's database schema from the SQL scripts bundled as resources under :/db,
 * taken in file-name order. Each script is cut into statements by a scanner that respects quotes,
 * comments and DELIMITER lines. The statements run one by one on db_, stopping at the first
 * failure and reporting the script name and statement number. install runs every script but the
 * completion script, then creates the first user, then runs the completion script. A step hook, if
 * set, hears of each finished statement and the first-user step.
 */
#include "app/schemainstaller.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "common/scramble.h"
#include "data/connection.h"

// Outside any namespace: the resource's initialiser is a global function.
static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace {

// Scanner state for one script: inside a quoted text or a comment nothing ends a statement.
struct Splitter {
  QStringList statements;
  QString current;
  // Set only by a non-space character outside comments, so a piece holding only comments and
  // blanks is never sent as a statement.
  bool hasCode = false;

  void flush() {
    if (hasCode) statements << current.trimmed();
    current.clear();
    hasCode = false;
  }
};

// A function-local static; while the hook is empty, stepDone does nothing.
std::function<void(const QString &)> &stepHook() {
  static std::function<void(const QString &)> hook;
  return hook;
}

void stepDone(const QString &step) {
  if (stepHook()) stepHook()(step);
}

}  // namespace

void SchemaInstaller::setStepHook(std::function<void(const QString &)> hook) { stepHook() = std::move(hook); }

QList<SchemaInstaller::Script> SchemaInstaller::bundledScripts() {
  initSchemaResources();
  QList<Script> scripts;
  const QDir dir(QStringLiteral(":/db"));
  for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) scripts.append({name, QString::fromUtf8(f.readAll())});
  }
  return scripts;
}

QStringList SchemaInstaller::splitStatements(const QString &sql) {
  // A whole line such as DELIMITER $$ switches the terminator, so the semicolons inside a
  // procedure body stay in one statement; it is matched only outside quotes and block comments,
  // and the line itself is dropped.
  static const QRegularExpression delimiterLine(QStringLiteral("^\\s*DELIMITER\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
  Splitter s;
  QString delimiter = QStringLiteral(";");
  QChar quote;  // the open quote character, or null
  bool blockComment = false;

  const QStringList lines = sql.split(u'\n');
  for (const QString &line : lines) {
    if (quote.isNull() && !blockComment) {
      const auto m = delimiterLine.match(line);
      if (m.hasMatch()) {
        s.flush();
        delimiter = m.captured(1);
        continue;
      }
    }
    for (int i = 0; i < line.size(); ++i) {
      const QChar c = line.at(i);
      if (blockComment) {
        s.current += c;
        if (c == u'*' && i + 1 < line.size() && line.at(i + 1) == u'/') {
          s.current += u'/';
          ++i;
          blockComment = false;
        }
        continue;
      }
      if (!quote.isNull()) {
        s.current += c;
        // A backslash keeps the next character inside the quote, except within backticks, so
        // 'it\'s' stays one text.
        if (c == u'\\' && quote != u'`' && i + 1 < line.size()) {
          s.current += line.at(++i);
        } else if (c == quote) {
          if (i + 1 < line.size() && line.at(i + 1) == quote)
            s.current += line.at(++i);  // doubled quote
          else
            quote = QChar();
        }
        continue;
      }
      // Two dashes start a comment only when followed by whitespace or the line end, so a--b stays
      // code; the comment text stays in the statement.
      if (c == u'#' || (c == u'-' && line.mid(i, 3).startsWith(QLatin1String("--")) &&
                        (i + 2 >= line.size() || line.at(i + 2).isSpace()))) {
        s.current += line.mid(i);
        break;  // the rest of the line is a comment
      }
      if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'*') {
        blockComment = true;
        s.current += QLatin1String("/*");
        ++i;
        continue;
      }
      // For a two-character delimiter such as $$, i skips one extra character after the flush.
      if (line.mid(i, delimiter.size()) == delimiter) {
        s.flush();
        i += delimiter.size() - 1;
        continue;
      }
      if (c == u'\'' || c == u'"' || c == u'`') quote = c;
      if (!c.isSpace()) s.hasCode = true;
      s.current += c;
    }
    // The newline is restored so a trailing # or -- comment ends there when the statement reaches
    // the server.
    s.current += u'\n';
  }
  s.flush();
  return s.statements;
}

bool SchemaInstaller::createDatabase(QSqlDatabase serverConnection, const QString &name, QString *error) {
  // A database name cannot be a bound value, so only plain names are accepted.
  static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
  if (!plainName.match(name).hasMatch()) {
    *error = QStringLiteral("Nome de banco de dados inválido: %1").arg(name);
    return false;
  }
  QSqlQuery q(serverConnection);
  // IF NOT EXISTS lets a second call succeed on an existing database.
  if (!q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                  .arg(name))) {
    *error = QStringLiteral("Não foi possível criar o banco de dados %1:\n%2").arg(name, serverText(q.lastError()));
    return false;
  }
  return true;
}

bool SchemaInstaller::apply(QString *error) { return apply(bundledScripts(), error); }

bool SchemaInstaller::apply(const QList<Script> &scripts, QString *error) {
  if (scripts.isEmpty()) {
    *error = QStringLiteral("O programa não contém os scripts do banco de dados.");
    return false;
  }
  QSqlQuery q(db_);
  for (const Script &script : scripts) {
    const QStringList statements = splitStatements(script.text);
    // The step name is the script name with a 1-based number, e.g. a.sql#2 for its second
    // statement; statements run before a failure are not undone here.
    for (int i = 0; i < statements.size(); ++i) {
      if (!q.exec(statements.at(i))) {
        *error = QStringLiteral("Erro ao aplicar o script %1 (comando %2):\n%3")
                     .arg(script.name)
                     .arg(i + 1)
                     .arg(serverText(q.lastError()));
        return false;
      }
      stepDone(QStringLiteral("%1#%2").arg(script.name).arg(i + 1));
    }
  }
  return true;
}

bool SchemaInstaller::install(const QString &firstUser, const QString &password, QString *error) {
  QList<Script> scripts = bundledScripts();
  // The completion script is held back and runs only after all other scripts and the first user
  // succeed.
  const auto completion = std::find_if(scripts.cbegin(), scripts.cend(), [](const Script &script) {
    return script.name == QLatin1String(kCompletionScript);
  });
  if (completion == scripts.cend()) {
    *error = QStringLiteral("O programa não contém o script %1.").arg(QLatin1String(kCompletionScript));
    return false;
  }
  const Script mark = *completion;
  scripts.erase(completion);
  if (!apply(scripts, error) || !createFirstUser(firstUser, password, error)) return false;
  stepDone(QStringLiteral("first-user"));
  return apply({mark}, error);
}

bool SchemaInstaller::isInstalled() const {
  QSqlQuery q(db_);
  q.prepare(
      QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = DATABASE() "
                     "AND table_name = 'versao_esquema'"));
  // The table's existence is checked first, so a database without it gives false; the table must
  // also hold a row.
  if (!q.exec() || !q.next()) return false;
  return q.exec(QStringLiteral("SELECT 1 FROM versao_esquema")) && q.next();
}

bool SchemaInstaller::isCurrent() const {
  if (!isInstalled()) return false;
  QSqlQuery q(db_);
  // A version above kSchemaVersion also counts as current.
  return q.exec(QStringLiteral("SELECT MAX(versao) FROM versao_esquema")) && q.next() &&
         q.value(0).toInt() >= kSchemaVersion;
}

bool SchemaInstaller::checkFirstUser(const QString &name, const QString &password, QString *error) {
  const QString user = name.trimmed();
  if (user.isEmpty() || user.size() > 30) {
    *error = QStringLiteral("Informe um nome de usuário de 1 a 30 caracteres.");
    return false;
  }
  if (password.isEmpty() || password.size() > 6) {
    *error = QStringLiteral("Informe uma senha de 1 a 6 caracteres.");
    return false;
  }
  return true;
}

bool SchemaInstaller::createFirstUser(const QString &name, const QString &password, QString *error) {
  if (!checkFirstUser(name, password, error)) return false;
  const QString user = name.trimmed().toUpper();
  QSqlQuery q(db_);
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM usuarios")) || !q.next()) {
    *error = serverText(q.lastError());
    return false;
  }
  // An existing user makes this succeed without inserting, so a repeated install adds no second
  // user; otherwise the name is stored uppercased, the password uppercased then scrambled, and
  // each rights column gets full.
  if (q.value(0).toInt() > 0) return true;
  const QString full = QStringLiteral("5");
  return execBound(
      db_,
      QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, tabelas, usuarios, parametros, "
                     "producao, individual, pme, auto, movimentacao, financeiro, rh) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {user, Scramble::scramble(password.toUpper()), full, full, full, full, full, full, full, full, full, full, full},
      error);
}
