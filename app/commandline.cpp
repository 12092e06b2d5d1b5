/*
 * Collects a command's declared options, a handler for unnamed arguments and the checks that
 * follow the walk; read() then walks the arguments once against them. Each handler returns an
 * empty string on success or the reason for a wrong use. The first non-empty reason stops
 * everything, and the checks run only after every argument was taken, in the order declared. The
 * typed helpers are built on value(), others() and require()/check(), and they write through
 * pointers that must stay valid until read() returns.
 */
#include "app/commandline.h"

#include <algorithm>

CommandLine::CommandLine(QString usage) : usage_(std::move(usage)) {}

CommandLine &CommandLine::flag(const QString &name, bool *on) {
  // With no Take, read() treats the option as a switch and sets *on only when a pointer was given.
  options_ << Option{name, {}, on};
  return *this;
}

CommandLine &CommandLine::value(const QString &name, Take take) {
  options_ << Option{name, std::move(take)};
  return *this;
}

CommandLine &CommandLine::text(const QString &name, QString *into) {
  return value(name, [into](const QString &value) {
    *into = value;
    return QString();
  });
}

CommandLine &CommandLine::date(const QString &name, QDate *into) {
  return value(name, [into](const QString &value) {
    *into = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
    // An unparseable value leaves *into invalid; for "abc" the reason is "Data Inválida! abc".
    return into->isValid() ? QString() : QStringLiteral("Data Inválida! %1").arg(value);
  });
}

CommandLine &CommandLine::others(Take take) {
  others_ = std::move(take);
  return *this;
}

CommandLine &CommandLine::file(QString *into) {
  return others([into](const QString &argument) {
    if (argument.startsWith(QLatin1String("--"))) return QStringLiteral("Opção desconhecida: %1").arg(argument);
    // A non-empty *into counts as a file already taken, so the caller must start with an empty
    // string.
    if (!into->isEmpty()) return QStringLiteral("Informe um só arquivo: %1").arg(argument);
    *into = argument;
    return QString();
  });
}

CommandLine &CommandLine::require(std::function<bool()> holds, QString reason) {
  return check([holds = std::move(holds), reason = std::move(reason)] { return holds() ? QString() : reason; });
}

CommandLine &CommandLine::check(std::function<QString()> reason) {
  checks_ << std::move(reason);
  return *this;
}

CommandLine &CommandLine::period(QDate *start, QDate *end) {
  return date(QStringLiteral("--de"), start)
      .date(QStringLiteral("--ate"), end)
      .require([=] { return start->isValid() && end->isValid(); },
               QStringLiteral("Informe o período com --de dd/mm/aaaa --ate dd/mm/aaaa."))
      .require([=] { return !(*end < *start); }, QStringLiteral("Data inferior à data inicial de pesquisa!!"));
}

CommandLine &CommandLine::user(QString *into) {
  text(QStringLiteral("--usuario"), into);
  return require([into] { return !into->isEmpty(); }, QStringLiteral("Informe o usuário com --usuario NOME."));
}

bool CommandLine::read(const QStringList &arguments, QString *wrong) const {
  wrong->clear();
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    // Options match by exact name, and when two share a name the first one declared wins.
    const auto option =
        std::find_if(options_.cbegin(), options_.cend(), [&](const Option &o) { return o.name == argument; });
    // An argument no option names goes to others_ when set, and its returned reason counts as an
    // option's would.
    if (option == options_.cend()) {
      *wrong = others_ ? others_(argument) : QStringLiteral("Opção desconhecida: %1").arg(argument);
    } else if (!option->take) {
      if (option->on) *option->on = true;
    } else if (i + 1 >= arguments.size()) {
      *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
    } else {
      *wrong = option->take(arguments.at(++i));
    }
    // The first wrong use ends the walk, so later arguments are neither taken nor checked.
    if (!wrong->isEmpty()) return false;
  }
  for (const auto &check : checks_) {
    *wrong = check();
    if (!wrong->isEmpty()) return false;
  }
  return true;
}

bool CommandLine::read(const QStringList &arguments, QTextStream &err) const {
  QString wrong;
  if (read(arguments, &wrong)) return true;
  wrongUse(err, wrong, usage_);
  return false;
}

int CommandLine::wrongUse(QTextStream &err, const QString &reason, const QString &usage) {
  err << reason << Qt::endl << usage << Qt::endl;
  return 2;
}

int CommandLine::failure(QTextStream &err, const QString &message) {
  err << message << Qt::endl;
  return 1;
}
