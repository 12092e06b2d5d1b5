/*
 * Drives the login window TFrmBemVindo offscreen with key clicks against a fresh test database
 * holding ADMIN / ADMIN and JOSÉ / 123, both with rights "5". init clears the session, installs
 * ScriptedMessages to record each box instead of showing it, and shows a new window whose focus
 * must start in edusuario. cleanup destroys both, reopens the default connection if a test closed
 * it, and puts back ADMIN's stored scramble, which passwordIsComparedWhole rewrites. Leaving the
 * user field checks the user, and leaving the password field checks the password. After each key
 * the tests look at the focus, the recorded boxes, the dialog result and the Session user.
 */
#include <QtTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "app/frmbemvindo.h"
#include "app/messages.h"
#include "app/session.h"
#include "tests/app/loginfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

// The login window driven by keys, offscreen, with every box answered by the script.
class TestLogin : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void userFieldForcesUpperCase();
  void unknownUserIsReported_data();
  void unknownUserIsReported();
  void emptyPasswordIsRequired();
  void passwordIsComparedWhole_data();
  void passwordIsComparedWhole();
  void wrongThenRightPassword();
  void enterInPasswordFieldRunsTheCheck();
  void escapeAfterAFailureLeavesTheProgram();
  void bothFieldsLeftEmptyLeaveTheProgram();
  void closingFromOutsideIsRefused();
  void databaseFailureKeepsTheTypedPassword();
  void realMessageBoxesKeepTheFocusRules();

 private:
  // Looks the field up by object name each time; a name with no field gives null.
  QLineEdit *field(const char *name) const { return window_->findChild<QLineEdit *>(QLatin1String(name)); }
  // Gives the field the focus before typing, so the key that follows leaves that field, as it
  // would for someone typing there.
  void type(const char *fieldName, const QString &text);
  // The key goes straight to the named field, whichever widget holds the focus.
  void press(const char *fieldName, Qt::Key key) { QTest::keyClick(field(fieldName), key); }

  std::unique_ptr<ScriptedMessages> messages_;
  std::unique_ptr<TFrmBemVindo> window_;
};

void TestLogin::initTestCase() {
  QString error;
  // Each run starts from a fresh database, so only the two users added next exist.
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("5"), &error),
           qPrintable(error));
  // JOSÉ with its accent is used by the accent-missing row and by the Enter test.
  QVERIFY2(insertUser(QStringLiteral("JOSÉ"), QStringLiteral("123"), QStringLiteral("5"), &error), qPrintable(error));
}

void TestLogin::init() {
  // Clears any user logged in by the previous test, so an empty user means this test logged no one
  // in.
  Session::instance().clear();
  messages_ = std::make_unique<ScriptedMessages>();
  window_ = std::make_unique<TFrmBemVindo>();
  window_->show();
  // The focus checks need the window active, so the test waits for that before reading the focus
  // widget.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  QCOMPARE(QApplication::focusWidget(), field("edusuario"));
}

void TestLogin::cleanup() {
  // The window goes before the scripted messages, so the script is in place for as long as the
  // window exists.
  window_.reset();
  messages_.reset();
  // databaseFailureKeepsTheTypedPassword closes the default connection; it is reopened before the
  // UPDATE needs it.
  if (!QSqlDatabase::database().isOpen()) QVERIFY(QSqlDatabase::database().open());
  QVERIFY(run(QStringLiteral("UPDATE usuarios SET senha = ? WHERE nome = 'ADMIN'"),
              {Scramble::scramble(QStringLiteral("ADMIN"))}));
}

void TestLogin::type(const char *fieldName, const QString &text) {
  field(fieldName)->setFocus();
  QTest::keyClicks(field(fieldName), text);
}

void TestLogin::userFieldForcesUpperCase() {
  type("edusuario", QStringLiteral("admin"));
  QCOMPARE(field("edusuario")->text(), QStringLiteral("ADMIN"));
  QCOMPARE(field("edsenha")->echoMode(), QLineEdit::Password);
  QCOMPARE(window_->windowTitle(), QStringLiteral("Bem Vindo"));
  QCOMPARE(field("edusuario")->toolTip(), QStringLiteral("Pressione ESC para sair"));
  QCOMPARE(field("edsenha")->toolTip(), QStringLiteral("Pressione ESC para sair"));
}

void TestLogin::unknownUserIsReported_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("never registered") << QStringLiteral("FULANO");
  // The server would take "JOSE" for "JOSÉ"; the login compares exactly.
  QTest::newRow("accent missing") << QStringLiteral("JOSE");
}

void TestLogin::unknownUserIsReported() {
  QFETCH(QString, typed);
  // setText fills the field without key input; only the Tab then leaves it and runs the user
  // check.
  field("edusuario")->setText(typed);
  press("edusuario", Qt::Key_Tab);
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(messages_->calls[0].icon, Messages::Icon::Warning);
  QCOMPARE(messages_->calls[0].title, QStringLiteral("Atenção"));
  QCOMPARE(messages_->calls[0].text, QStringLiteral("Usuário não cadastrado"));
  // After an unknown user the focus stays in the user field, and the window stays open.
  QCOMPARE(QApplication::focusWidget(), field("edusuario"));
  QVERIFY(window_->isVisible());
}

void TestLogin::emptyPasswordIsRequired() {
  type("edusuario", QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QVERIFY2(messages_->calls.isEmpty(), "a registered user passes silently");
  QCOMPARE(QApplication::focusWidget(), field("edsenha"));
  // Tab on an empty password with a known user shows a warning instead of leaving.
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Senha Obrigatória")});
  QCOMPARE(messages_->calls[0].icon, Messages::Icon::Warning);
  QCOMPARE(QApplication::focusWidget(), field("edsenha"));
  QVERIFY(window_->isVisible());
  QVERIFY(Session::instance().user().isEmpty());
}

void TestLogin::passwordIsComparedWhole_data() {
  // The row names record what each stored or typed password scrambles to; the test compares only
  // whether the login succeeds.
  QTest::addColumn<QString>("stored");  // the clear password whose scramble is stored
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("logsIn");
  // "-" in the sixth place and "." in the seventh scramble to a blank; "," in the sixth to a control code.
  QTest::newRow("the stored password") << "ABCDEF" << "ABCDEF" << true;
  QTest::newRow("seven characters, last one blank") << "ABCDEF" << "ABCDEF." << false;
  QTest::newRow("seven characters") << "ABCDEF" << "ABCDEFG" << false;
  QTest::newRow("seven of twice the same") << "ABCDEF" << "ABCDEFABCDEF" << false;
  QTest::newRow("one character more, a blank") << "ADMIN" << "ADMIN-" << false;
  QTest::newRow("one character more, a control code") << "ADMIN" << "ADMIN," << false;
  QTest::newRow("one character less") << "ADMIN-" << "ADMIN" << false;
  QTest::newRow("stored blank at the end") << "ADMIN-" << "ADMIN-" << true;
  QTest::newRow("another character where the blank is") << "ADMIN-" << "ADMIN," << false;
  QTest::newRow("stored control code at the end") << "ADMIN," << "ADMIN," << true;
  QTest::newRow("blank at the start") << "(ABC" << "(ABC" << true;
  QTest::newRow("blank at the start left out") << "(ABC" << "ABC" << false;
}

void TestLogin::passwordIsComparedWhole() {
  QFETCH(QString, stored);
  QFETCH(QString, typed);
  QFETCH(bool, logsIn);
  QString error;
  // Each row stores its own scramble for ADMIN; cleanup puts back the scramble of "ADMIN".
  QVERIFY2(run(QStringLiteral("UPDATE usuarios SET senha = ? WHERE nome = 'ADMIN'"),
               {Scramble::scramble(stored)}, &error),
           qPrintable(error));
  // The scramble is stored as it is: a blank or control code at either end stays in the column.
  QCOMPARE(scalar(QStringLiteral("SELECT CHAR_LENGTH(senha) FROM usuarios WHERE nome = 'ADMIN'")).toInt(),
           stored.size());
  type("edusuario", QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QTest::keyClicks(field("edsenha"), typed);
  press("edsenha", Qt::Key_Tab);
  // A success shows no box and accepts the dialog; a failure shows one warning and keeps the
  // window open with no user.
  if (logsIn) {
    QCOMPARE(messages_->texts(), QStringList());
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    QCOMPARE(Session::instance().user(), QStringLiteral("ADMIN"));
  } else {
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Acesso não permitido")});
    QVERIFY(window_->isVisible());
    QVERIFY(Session::instance().user().isEmpty());
  }
}

void TestLogin::wrongThenRightPassword() {
  type("edusuario", QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QTest::keyClicks(field("edsenha"), QStringLiteral("ADMIM"));
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Acesso não permitido")});
  QCOMPARE(messages_->calls[0].icon, Messages::Icon::Warning);
  // A failed password empties the password field and sends the focus back to the user field, whose
  // text stays.
  QVERIFY(field("edsenha")->text().isEmpty());
  QCOMPARE(field("edusuario")->text(), QStringLiteral("ADMIN"));
  QCOMPARE(QApplication::focusWidget(), field("edusuario"));
  QVERIFY(window_->isVisible());

  // Second attempt, typed in lower case: the field turns it upper case, and what is compared is the
  // scramble of what was typed this time.
  press("edusuario", Qt::Key_Tab);
  QTest::keyClicks(field("edsenha"), QStringLiteral("admin"));
  press("edsenha", Qt::Key_Tab);
  // Still one box, the one from the first attempt: the second attempt added none.
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(window_->result(), int(QDialog::Accepted));
  QVERIFY(!window_->isVisible());
  QVERIFY(!window_->leftProgram());
  QCOMPARE(Session::instance().user(), QStringLiteral("ADMIN"));
  // A successful login also sets the brokerage, which reads "1" here.
  QCOMPARE(Session::instance().brokerage(), QStringLiteral("1"));
}

void TestLogin::enterInPasswordFieldRunsTheCheck() {
  field("edusuario")->setText(QStringLiteral("JOSÉ"));
  press("edusuario", Qt::Key_Return);  // Enter moves on as Tab does
  QCOMPARE(QApplication::focusWidget(), field("edsenha"));
  QTest::keyClicks(field("edsenha"), QStringLiteral("123"));
  // Key_Enter, the keypad key, runs the check just as Return moved on from the user field.
  press("edsenha", Qt::Key_Enter);
  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(window_->result(), int(QDialog::Accepted));
  QCOMPARE(Session::instance().user(), QStringLiteral("JOSÉ"));
}

void TestLogin::escapeAfterAFailureLeavesTheProgram() {
  type("edusuario", QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QTest::keyClicks(field("edsenha"), QStringLiteral("X"));
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Acesso não permitido")});
  // The failure moved the focus to the user field, so the focus is put back before Escape is sent
  // to the password field.
  field("edsenha")->setFocus();
  press("edsenha", Qt::Key_Escape);
  // Escape after a failure leaves the program: the dialog is rejected, hidden, and no further box
  // appears.
  QVERIFY(window_->leftProgram());
  QCOMPARE(window_->result(), int(QDialog::Rejected));
  QVERIFY(!window_->isVisible());
  QCOMPARE(messages_->calls.size(), 1);
  QVERIFY(Session::instance().user().isEmpty());
}

void TestLogin::bothFieldsLeftEmptyLeaveTheProgram() {
  // An empty user field passes on Tab with no box; only when the password is left empty too does
  // the window leave the program.
  press("edusuario", Qt::Key_Tab);
  QVERIFY(window_->isVisible());
  press("edsenha", Qt::Key_Tab);
  QVERIFY(window_->leftProgram());
  QVERIFY(!window_->isVisible());
  QVERIFY(messages_->calls.isEmpty());
}

void TestLogin::closingFromOutsideIsRefused() {
  // close() returning false means the window refused to close; reject() is refused too, and the
  // frame offers no close button.
  QVERIFY(!window_->close());
  window_->reject();
  QVERIFY(window_->isVisible());
  QVERIFY(!window_->leftProgram());
  QVERIFY(!(window_->windowFlags() & Qt::WindowCloseButtonHint));
}

void TestLogin::databaseFailureKeepsTheTypedPassword() {
  type("edusuario", QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QTest::keyClicks(field("edsenha"), QStringLiteral("ADMIN"));
  // With the default connection closed, the password check fails with an error box instead of a
  // refusal.
  QSqlDatabase::database().close();
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(messages_->calls[0].icon, Messages::Icon::Error);
  QVERIFY(window_->isVisible());
  // The field still holds what was typed, not its scramble, so the retry checks the same password.
  QCOMPARE(field("edsenha")->text(), QStringLiteral("ADMIN"));
  QCOMPARE(QApplication::focusWidget(), field("edsenha"));

  QVERIFY(QSqlDatabase::database().open());
  // After reopening, Tab on the same field checks the same password again and logs in without
  // another box.
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(window_->result(), int(QDialog::Accepted));
  QCOMPARE(Session::instance().user(), QStringLiteral("ADMIN"));
}

void TestLogin::realMessageBoxesKeepTheFocusRules() {
  // The real boxes take the focus away while they are shown; that must not count as leaving a field.
  // (The field that gets the focus back is the window's focus widget once the box is gone.)
  messages_.reset();
  QStringList shown;
  QTimer closer;
  closer.setInterval(20);
  connect(&closer, &QTimer::timeout, [&] {
    // The box is modal, so activeModalWidget finds it while the key click is still waiting for the
    // box to end.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      shown << box->text();
      box->accept();
    }
  });
  closer.start();

  field("edusuario")->setText(QStringLiteral("FULANO"));
  press("edusuario", Qt::Key_Tab);
  QCOMPARE(shown, QStringList{QStringLiteral("Usuário não cadastrado")});
  // Polled, because the focus comes back only after the box has closed.
  QTRY_COMPARE(window_->focusWidget(), field("edusuario"));
  // The desktop gives the window back its activation once the box is gone.
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  QCOMPARE(QApplication::focusWidget(), field("edusuario"));

  field("edusuario")->setText(QStringLiteral("ADMIN"));
  press("edusuario", Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), field("edsenha"));
  QTest::keyClicks(field("edsenha"), QStringLiteral("ERRADA"));
  press("edsenha", Qt::Key_Tab);
  QCOMPARE(shown, (QStringList{QStringLiteral("Usuário não cadastrado"), QStringLiteral("Acesso não permitido")}));
  QTRY_COMPARE(window_->focusWidget(), field("edusuario"));
  QVERIFY(field("edsenha")->text().isEmpty());
  // The pause lets any box raised by the focus coming back appear; the count must still be two.
  QTest::qWait(100);
  QCOMPARE(shown.size(), 2);
  QVERIFY(window_->isVisible());
}

// QTEST_MAIN makes a QApplication, which the widgets need.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
