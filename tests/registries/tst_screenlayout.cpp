#include <QtTest>
#include <QDialog>

#include "app/corescreens.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/screens.h"
#include "app/session.h"
#include "registries/registryscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/support/testdatabase.h"

namespace {

// A 1366×768 laptop display less the window's title bar and the main window's tool and status bars.
constexpr QSize kRoom(1366, 768 - 100);

}  // namespace

// Every screen the program registers, shown at its smallest, fits a laptop display.
class TestScreenLayout : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void everyScreenFitsALaptop_data();
  void everyScreenFitsALaptop();
};

void TestScreenLayout::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("ADMIN"));
  // Each code folder registers its screens, as the program does at start-up.
  registerCoreScreens();
  registerRegistryScreens();
}

void TestScreenLayout::everyScreenFitsALaptop_data() {
  QTest::addColumn<QString>("screen");
  QVERIFY(!Screens::names().isEmpty());
  for (const QString &name : Screens::names()) QTest::newRow(qPrintable(name)) << name;
}

void TestScreenLayout::everyScreenFitsALaptop() {
  QFETCH(QString, screen);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  const QSize smallest = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
  QVERIFY2(smallest.width() <= kRoom.width() && smallest.height() <= kRoom.height(),
           qPrintable(QStringLiteral("%1 needs %2×%3").arg(screen).arg(smallest.width()).arg(smallest.height())));
  // Shown at that size, nothing of it lies outside the window.
  dialog->resize(smallest);
  QTRY_COMPARE(dialog->size(), smallest);
  for (QWidget *w : dialog->findChildren<QWidget *>()) {
    if (!w->isVisible() || w->isWindow()) continue;
    const QRect inWindow(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
    QVERIFY2(dialog->rect().contains(inWindow),
             qPrintable(QStringLiteral("%1: %2 lies outside").arg(screen, w->objectName())));
  }
}

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
