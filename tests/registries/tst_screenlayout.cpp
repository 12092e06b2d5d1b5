#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QSqlQuery>

#include <limits>

#include "app/messages.h"
#include "app/record/columnfit.h"
#include "app/record/maskededit.h"
#include "app/record/memoedit.h"
#include "app/record/recordscreen.h"
#include "app/screens.h"
#include "data/session.h"
#include "program/everyscreen.h"
#include "tests/app/loginfixture.h"
#include "tests/support/registryfixture.h"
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
  void everyFieldFitsItsColumn_data() { everyScreenFitsALaptop_data(); }
  void everyFieldFitsItsColumn();
  void everyGridFitsItsColumns_data() { everyScreenFitsALaptop_data(); }
  void everyGridFitsItsColumns();
};

void TestScreenLayout::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("ADMIN"));
  // The program's own screens as well, as it registers them at start-up.
  registerEveryScreen();
  // A screen that opens another as it first shows (the account statement opens the monthly processing) opens
  // it through the hook: the layout of each screen is measured on its own.
  Screens::setHook([](QDialog *) { return int(QDialog::Rejected); });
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

void TestScreenLayout::everyFieldFitsItsColumn() {
  QFETCH(QString, screen);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  auto *record = qobject_cast<RecordScreen *>(dialog.get());
  if (!record) QSKIP("not a record screen");
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  QSqlQuery q;
  q.prepare(QStringLiteral("select lower(column_name), character_maximum_length from information_schema.columns "
                           "where table_schema = database() and table_name = ? and character_maximum_length is not null"));
  q.addBindValue(record->table());
  QVERIFY(q.exec());
  QHash<QString, int> widths;
  while (q.next()) widths.insert(q.value(0).toString(), q.value(1).toInt());
  QVERIFY(!widths.isEmpty());
  int checked = 0;
  for (QWidget *w : dialog->findChildren<QWidget *>()) {
    const QString column = record->columnOf(w).toLower();
    if (!widths.contains(column)) continue;
    int accepts = -1;
    if (auto *m = qobject_cast<MaskedEdit *>(w))
      accepts = m->maxValueLength();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
      accepts = e->maxLength();
    else if (auto *c = qobject_cast<QComboBox *>(w))
      accepts = c->lineEdit() ? c->lineEdit()->maxLength() : 0;  // fixed items are the screen's own
    else if (auto *t = qobject_cast<MemoEdit *>(w))
      accepts = t->maxLength() ? t->maxLength() : std::numeric_limits<int>::max();
    if (accepts < 0) continue;
    ++checked;
    QVERIFY2(accepts <= widths.value(column), qPrintable(QStringLiteral("%1 takes %2 characters, %3 holds %4")
                                                            .arg(w->objectName())
                                                            .arg(accepts)
                                                            .arg(column)
                                                            .arg(widths.value(column))));
  }
  QVERIFY(checked > 0);
}

// Every grid of every screen sizes its columns to their titles and contents through the one fitter.
void TestScreenLayout::everyGridFitsItsColumns() {
  QFETCH(QString, screen);
  ScriptedMessages messages;
  std::unique_ptr<QDialog> dialog(Screens::create(screen, nullptr));
  QVERIFY(dialog);
  const QList<QTableView *> grids = dialog->findChildren<QTableView *>();
  if (grids.isEmpty()) QSKIP("no grid");
  for (QTableView *grid : grids) {
    const ColumnFit *fit = ColumnFit::of(grid);
    QVERIFY2(fit, qPrintable(grid->objectName()));
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      QVERIFY2(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c),
               qPrintable(QStringLiteral("%1, column %2").arg(grid->objectName()).arg(c)));
  }
}

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
