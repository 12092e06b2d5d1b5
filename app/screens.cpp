/*
 * Keeps a name-to-factory map and a test hook as function-local statics. add() stores a factory,
 * replacing any under the same name, and then signals it; create() builds from the map; open()
 * owns and deletes each dialog.
 */
#include "app/screens.h"

#include <QHash>
#include <memory>

namespace Screens {
namespace {
QHash<QString, Factory> &factories() {
  static QHash<QString, Factory> map;
  return map;
}
Hook &hook() {
  static Hook h;
  return h;
}
}  // namespace

void add(const QString &className, Factory factory) {
  factories().insert(className, std::move(factory));
  emit Registry::instance().added(className);
}

Registry &Registry::instance() {
  static Registry registry;
  return registry;
}
bool has(const QString &className) { return factories().contains(className); }

QStringList names() {
  QStringList all = factories().keys();
  all.sort();
  return all;
}

QDialog *create(const QString &className, QWidget *parent) {
  const auto it = factories().constFind(className);
  return it == factories().constEnd() ? nullptr : (*it)(parent);
}

int open(QDialog *dialog) {
  if (!dialog) return QDialog::Rejected;
  // The dialog is owned before the hook runs, so it is deleted on whichever path returns.
  std::unique_ptr<QDialog> owned(dialog);
  if (hook()) return hook()(dialog);
  return dialog->exec();
}

void setHook(Hook h) { hook() = std::move(h); }

}  // namespace Screens
