#pragma once

#include <QApplication>

// The windowed program's application: an amount beyond what the money type holds, met while a screen
// handles a click or a key outside any write (a total of stored rows, a field loaded from another tool's
// data), is said in a message and the screen stays open, instead of ending the program. Writes already
// turn it into their rolled-back transaction's message.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};
