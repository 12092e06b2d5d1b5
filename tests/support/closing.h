#pragma once
// Closing a screen as the user does, and what it asked on the way.

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTest>

#include "app/messages.h"

// The question asked before typed data is lost, as the tests compare it: title and text.
inline QStringList discardQuestion() { return {QStringLiteral("Atenção: Deseja descartar as alterações?")}; }

struct Closing {
  QStringList asked;  // title and text of every box shown meanwhile
  bool closed = false;
};

// Closes `screen` through `button` (its "Sair"), or through the window's close box when null. A question is
// answered `answer`: Não is the box's default, what an empty script answers; Sim is queued.
inline Closing closeAsUser(QDialog *screen, ScriptedMessages &messages, QMessageBox::StandardButton answer,
                           QAbstractButton *button = nullptr) {
  messages.clear();
  if (answer != QMessageBox::No) messages.answer(answer);
  if (button)
    QTest::mouseClick(button, Qt::LeftButton);
  else
    screen->close();
  Closing c;
  for (const ScriptedMessages::Call &call : messages.calls) {
    c.asked << call.title + QStringLiteral(": ") + call.text;
    if (call.text == QStringLiteral("Deseja descartar as alterações?") &&
        call.buttons != Messages::Buttons(QMessageBox::Yes | QMessageBox::No))
      c.asked << QStringLiteral("(not Sim/Não)");
  }
  c.closed = !screen->isVisible();
  return c;
}
