/*
 * Every event passes through notify, so a MoneyOverflow thrown by any handler becomes an error
 * message and the event counts as unhandled.
 */
#include "app/guardedapplication.h"

#include "app/messages.h"
#include "common/money.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const MoneyOverflow &overflow) {
    Messages::error(overflow.message());
    return false;
  }
}
