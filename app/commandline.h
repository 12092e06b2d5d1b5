#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// The arguments of a command-line command as the command declares them: switches, "--option value"
// pairs and, for a command that reads a file, bare words, walked left to right; then the command's own
// checks in the order declared. A wrong use prints its reason and the command's usage on standard error,
// and the command ends with exit code 2.
//
//   CommandLine(kUsage).flag("--resumo").user(&user).read(arguments, err)
class CommandLine {
 public:
  // What an argument does with its text: an empty text, or the reason the text is a wrong use.
  using Take = std::function<QString(const QString &text)>;

  explicit CommandLine(QString usage);

  // A switch; `on`, when given, becomes true. The command's own name is a switch that sets nothing.
  CommandLine &flag(const QString &name, bool *on = nullptr);
  // An option followed by its value, which `take` handles; "Falta o valor de --option." when none follows.
  CommandLine &value(const QString &name, Take take);
  // An option whose value is kept as given.
  CommandLine &text(const QString &name, QString *into);
  // An option whose value is a date dd/mm/aaaa; "Data Inválida! value" otherwise.
  CommandLine &date(const QString &name, QDate *into);
  // Every argument no option names, handed to `take`; without it such an argument is
  // "Opção desconhecida: argument".
  CommandLine &others(Take take);
  // The arguments that are no option: one file, kept in *into; an unknown "--option" and a second file
  // are wrong uses.
  CommandLine &file(QString *into);
  // A check after the walk, in the order declared: a wrong use with `reason` unless `holds()`.
  CommandLine &require(std::function<bool()> holds, QString reason);
  // A check after the walk whose reason the command works out: a wrong use when it is not empty.
  CommandLine &check(std::function<QString()> reason);
  // --de dd/mm/aaaa --ate dd/mm/aaaa, a period both ends of which are needed, checked at this place
  // among the checks, the end not before the start.
  CommandLine &period(QDate *start, QDate *end);
  // --usuario NOME, the user a command that writes runs as; its absence is a wrong use, checked at this
  // place among the checks.
  CommandLine &user(QString *into);

  // Walks the arguments and runs the checks; false after printing the reason and the usage on `err`.
  bool read(const QStringList &arguments, QTextStream &err) const;
  // The same, the reason of a wrong use in *wrong and nothing printed.
  bool read(const QStringList &arguments, QString *wrong) const;

  // A wrong use: its reason and the command's usage on `err`, and the exit code 2.
  static int wrongUse(QTextStream &err, const QString &reason, const QString &usage);
  // A failure: its message on `err`, and the exit code 1.
  static int failure(QTextStream &err, const QString &message);

 private:
  struct Option {
    QString name;
    Take take;  // empty for a switch
    bool *on = nullptr;
  };

  QString usage_;
  QList<Option> options_;
  Take others_;
  QList<std::function<QString()>> checks_;
};
