// The windowed program's application: an amount beyond the money type's limit met while an event is
// handled becomes a message, and the program goes on handling the events after it.
#include <QtTest>

#include <QTimer>

#include "app/guardedapplication.h"
#include "app/messages.h"
#include "common/money.h"

namespace {

// Handles its user events by making an amount of them: the first beyond the limit, the second not.
class Summing : public QObject {
 public:
  int handled = 0;
  bool event(QEvent *e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++handled;
    total += Money::fromStored(handled == 1 ? 2e13 : 10.0);
    return true;
  }
  Money total;
};

}  // namespace

class TestGuardedApplication : public QObject {
  Q_OBJECT
 private slots:
  void overflowInAnEventIsSaid() {
    ScriptedMessages messages;
    Summing summing;
    QEvent first(QEvent::User), second(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&summing, &first));
    QVERIFY(QCoreApplication::sendEvent(&summing, &second));
    QCOMPARE(summing.handled, 2);
    QCOMPARE(summing.total, Money::fromCentavos(1000));
    QCOMPARE(messages.calls.size(), 1);
    QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
    QVERIFY2(messages.calls.at(0).text.contains(QStringLiteral("excede o limite")),
             qPrintable(messages.calls.at(0).text));
  }

  void overflowInATimerLeavesTheLoopRunning() {
    ScriptedMessages messages;
    bool after = false;
    QTimer::singleShot(0, [] { Money::fromCentavos(Money::kMaxCentavos) += Money::fromCentavos(1); });
    QTimer::singleShot(10, [&after] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(messages.calls.size(), 1);
  }
};

int main(int argc, char *argv[]) {
  GuardedApplication app(argc, argv);
  TestGuardedApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
