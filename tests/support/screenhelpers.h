#pragma once
// Small helpers for driving screens offscreen and reading back what they wrote.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QAbstractItemDelegate>
#include <QMessageBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "common/report/layout.h"
#include "common/report/render.h"
#include "tests/support/testdatabase.h"

// Shows the window and waits until it has the keyboard, so focus moves and key clicks act as typed.
inline bool showActive(QWidget *window) {
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

// A control by its name; a missing one ends the test at once instead of crashing it later.
template <class T>
T *child(QObject *parent, const QString &name) {
  T *w = parent->findChild<T *>(name);
  if (!w) qFatal("control %s not found", qPrintable(name));
  return w;
}

// Types text key by key, accented letters included (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *widget, const QString &text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(widget, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
  }
}

// Empties a field the save checks look at, of any kind: an edit or masked edit loses its text, a combo its
// choice and any text typed in it.
inline void emptyField(QWidget *w) {
  if (auto *c = qobject_cast<QComboBox *>(w)) {
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(QString());
  } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
    e->setText(QString());
  }
}

// Answers the program's real message boxes as a person does, Enter on the box's default button, and
// keeps their texts: for what the box's own window does to the screen under it (its activation, the
// keyboard). The test's scripted Messages must not be installed meanwhile.
struct BoxAnswerer {
  QTimer timer;
  QStringList texts;
  BoxAnswerer() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        texts << box->text();
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    timer.start();
  }
};

// The texts of `column` that the grid draws cut: wider, with the margins a cell keeps around its text and
// the grid line, than the column's width (and the plain text's own width in the grid's font).
inline QStringList cutCells(const QTableView *grid, int column) {
  QStringList cut;
  const QAbstractItemModel *model = grid->model();
  QStyleOptionViewItem option;
  option.initFrom(grid->viewport());
  option.font = grid->font();
  const int room = grid->columnWidth(column) - (grid->showGrid() ? 1 : 0);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, column);
    const QString text = index.data().toString();
    const int wanted = qMax(grid->itemDelegateForIndex(index)->sizeHint(option, index).width(),
                            grid->fontMetrics().horizontalAdvance(text));
    if (wanted > room) cut << text;
  }
  return cut;
}

// Enter where the focus is, as the user presses it.
inline void pressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

// Captures the reports a screen would preview, instead of opening the preview window.
struct PreviewCapture {
  QList<Report::Document> docs;
  QStringList captions;
  Report::PreviewHook previous;
  PreviewCapture() {
    previous = Report::setPreviewHook([this](const Report::Document &d, const QString &c) {
      docs << d;
      captions << c;
    });
  }
  ~PreviewCapture() { Report::setPreviewHook(previous); }
  // Every laid-out text of one captured report, page after page.
  QStringList texts(int doc = 0) const {
    QStringList all;
    for (int p = 0; p < docs.at(doc).pageCount(); ++p) all << docs.at(doc).pageTexts(p);
    return all;
  }
};

// A calling window with a code field `edcliente` (and a second field to leave to) whose F10 opens the
// look-up screen `screen`; `checked` collects the field's text each time its exit check runs.
struct LookupCaller {
  QDialog dialog;
  ScreenBehaviour behaviour{&dialog};
  QLineEdit *edcliente = Fields::upper(&dialog, QStringLiteral("edcliente"));
  QLineEdit *other = Fields::upper(&dialog, QStringLiteral("other"));
  QStringList checked;

  explicit LookupCaller(const QString &screen) {
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edcliente);
    layout->addWidget(other);
    behaviour.onExit(edcliente, [this] {
      checked << edcliente->text();
      return true;
    });
    behaviour.addLookup(edcliente, screen, QStringLiteral("codigo"));
  }
  // Shows the window and presses F10 in the code field; false when the window never became active.
  bool pressF10() {
    if (!showActive(&dialog)) return false;
    edcliente->setFocus();
    QTest::keyClick(edcliente, Qt::Key_F10);
    return true;
  }
};
