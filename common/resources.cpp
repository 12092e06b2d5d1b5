/*
 * Finds the installation's files. A program folder is taken as given, or the running program's
 * folder when it is empty. folders() lists that folder and then ../share/velmora beside it, and
 * find() returns the first of them that holds the named file. home() names the shared folder when
 * it exists, and the program's folder otherwise.
 */
#include "common/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Resources {

namespace {

QString programFolderOr(const QString &programFolder) {
  return programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
}

// ../share/velmora beside the program's folder, whether or not it exists.
QString sharedFolder(const QString &programFolder) {
  // cleanPath resolves the "..", so "/usr/bin" gives "/usr/share/velmora".
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/velmora"));
}

}  // namespace

QStringList folders(const QString &programFolder) {
  const QString program = programFolderOr(programFolder);
  return {QDir::cleanPath(program), sharedFolder(program)};
}

QString find(const QString &name, const QString &programFolder) {
  for (const QString &folder : folders(programFolder)) {
    const QString path = QDir(folder).filePath(name);
    // Only a regular file matches; a folder with the same name is passed over.
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

QString home(const QString &programFolder) {
  const QString program = programFolderOr(programFolder);
  const QString shared = sharedFolder(program);
  return QFileInfo(shared).isDir() ? shared : QDir::cleanPath(program);
}

}  // namespace Resources
