#include "app/record/periodcheck.h"

#include "app/messages.h"
#include "app/record/maskededit.h"
#include "app/record/screenbehaviour.h"

#include <QPointer>
#include <QTimer>

bool periodEndAccepted(ScreenBehaviour *behaviour, DateEdit *start, DateEdit *end) {
  const QDate from = start->date(), to = end->date();
  if (!from.isValid() || !to.isValid() || to >= from) return true;
  Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
  start->clearDate();
  end->clearDate();
  // the focus goes to the start date once the refusal has put it back in the end date
  QTimer::singleShot(0, start, [behaviour = QPointer<ScreenBehaviour>(behaviour), start] {
    if (behaviour) behaviour->focusWithoutExit(start);
  });
  return false;
}
