#include <QtTest>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/messages.h"
#include "app/programlocale.h"

namespace {

// What a real box showed: the text of each of its buttons, left to right.
struct Seen {
  QStringList buttons;
};

// Reads the buttons of the next modal box or input dialog, then presses its last button.
void readNextBox(Seen *seen) {
  QTimer::singleShot(0, [seen] {
    QWidget *modal = QApplication::activeModalWidget();
    QTRY_VERIFY(modal = QApplication::activeModalWidget());
    auto *buttons = modal->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QList<QAbstractButton *> shown = buttons->buttons();
    std::sort(shown.begin(), shown.end(),
              [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
    for (QAbstractButton *b : shown) seen->buttons << b->text();
    shown.last()->click();
  });
}

}  // namespace

// The toolkit's own dialogs speak the program's language: their standard buttons come from the
// toolkit's translations of the program's locale, never from texts written here.
class TestProgramLocale : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { ProgramLocale::apply(QStringLiteral("pt_BR")); }
  void standardButtons_data();
  void standardButtons();
  void inputBoxButtons();
  void anotherLocaleReplacesTheTranslations();
};

void TestProgramLocale::standardButtons_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("question") << int(QMessageBox::Yes | QMessageBox::No) << QStringList{"&Sim", "&Não"};
  QTest::newRow("question with cancel") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                        << QStringList{"&Sim", "&Não", "Cancelar"};
  QTest::newRow("information") << int(QMessageBox::Ok) << QStringList{"OK"};
}

void TestProgramLocale::standardButtons() {
  QFETCH(int, buttons);
  QFETCH(QStringList, texts);
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  Seen seen;
  readNextBox(&seen);
  Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                Messages::Buttons(buttons), QMessageBox::NoButton);
  QStringList sorted = seen.buttons, expected = texts;
  sorted.sort();
  expected.sort();
  QCOMPARE(sorted, expected);
  // The accelerators: Alt+S answers yes, Alt+N no.
  if (texts.contains(QStringLiteral("&Sim"))) {
    QCOMPARE(QKeySequence::mnemonic(QStringLiteral("&Sim")), QKeySequence(Qt::ALT | Qt::Key_S));
    QCOMPARE(QKeySequence::mnemonic(QStringLiteral("&Não")), QKeySequence(Qt::ALT | Qt::Key_N));
  }
}

void TestProgramLocale::inputBoxButtons() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  Seen seen;
  readNextBox(&seen);
  Messages::prompt(QStringLiteral("Velmora"), QStringLiteral("Informe o valor"));
  QStringList sorted = seen.buttons;
  sorted.sort();
  QCOMPARE(sorted, (QStringList{"Cancelar", "OK"}));
}

void TestProgramLocale::anotherLocaleReplacesTheTranslations() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  ProgramLocale::apply(QStringLiteral("en_US"));
  Seen seen;
  readNextBox(&seen);
  Messages::confirm(QStringLiteral("Deseja sair do sistemas"));
  QStringList sorted = seen.buttons;
  sorted.sort();
  QCOMPARE(sorted, (QStringList{"&No", "&Yes"}));
}

QTEST_MAIN(TestProgramLocale)
#include "tst_programlocale.moc"
