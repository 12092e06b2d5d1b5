#pragma once
// The installation's own files that are not compiled into the program: the spreadsheet templates
// ("base.xlsx", "adesao.xlsx"), which a brokerage may replace with its own.
//
// They are looked for beside the program first (a build, where they are copied next to the executable;
// an installation that keeps its own templates with the program), then in ../share/velmora beside the
// program's folder (the Debian package: /usr/bin/velmora and /usr/share/velmora; a package unpacked
// anywhere with `dpkg -x` works the same). The schema scripts travel inside the program, so a program
// never installs a schema other than its own; the package installs a copy in share/velmora/db for
// applying them by hand.

#include <QString>
#include <QStringList>

namespace Resources {

// The folders looked in, in order, for a program in programFolder (default: the running program's).
QStringList folders(const QString &programFolder = QString());

// The path of the installation's file `name` in the first of folders() that holds it, or empty.
QString find(const QString &name, const QString &programFolder = QString());

// Where the installation's files belong, for a message that names the folder of a missing one: the
// share/velmora folder when the program has one, else the program's own folder.
QString home(const QString &programFolder = QString());

}  // namespace Resources
