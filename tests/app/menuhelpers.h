#pragma once
// Finding the main window's menu entries the way a person does: by their captions, menu by menu.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

// The action at "Produção > PME > Cadastro" of `bar`, or nullptr.
inline QAction *findMenuAction(QMenuBar *bar, const QString &path) {
  const QStringList parts = path.split(QStringLiteral(" > "));
  QList<QAction *> actions = bar->actions();
  for (int i = 0; i < parts.size(); ++i) {
    QAction *found = nullptr;
    for (QAction *a : actions)
      if (!a->isSeparator() && a->text() == parts[i]) found = a;
    if (!found) return nullptr;
    if (i == parts.size() - 1) return found;
    if (!found->menu()) return nullptr;
    actions = found->menu()->actions();
  }
  return nullptr;
}

#include <QDialog>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/screens.h"

// What a person meets choosing the main window's entry `path`: whether it could be chosen (present, enabled,
// without the "Em construção" tip), the titles of the screens it opened (through the screens' hook, never
// shown) and the messages it said.
struct MenuOutcome {
  bool enabled = false;
  QStringList opened;
  QStringList said;
};

inline MenuOutcome chooseMenuEntry(const QString &path) {
  MenuOutcome outcome;
  Screens::setHook([&outcome](QDialog *d) {
    outcome.opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), path);
    outcome.enabled = entry && entry->isEnabled() && entry->toolTip() != QStringLiteral("Em construção");
    if (outcome.enabled) entry->trigger();
  }
  Screens::setHook({});
  outcome.said = messages.texts();
  return outcome;
}
