/*
 * Drives the user registration screen TFrmCadUsuarios, the password dialog TFrmAlterarSenha and
 * the login window TFrmBemVindo with simulated keys and clicks on one test database, then checks
 * the usuarios and rastro tables. Before each test, init empties both tables, inserts ADMIN with
 * the clear password ADMIN, logs in as ADMIN and creates a fresh ScriptedMessages, which records
 * each message's text, icon and title and answers questions with a scripted button. Stored
 * passwords are always compared with Scramble::scramble of the clear text, never read back in
 * clear. cleanup drops the scripted messages and calls TestDatabase::allow after every test,
 * whether or not it installed a refusal with TestDatabase::refuse.
 */
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "app/corescreens.h"
#include "app/frmalterarsenha.h"
#include "app/frmbemvindo.h"
#include "app/frmcadusuarios.h"
#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/passwordedit.h"
#include "app/screens.h"
#include "common/scramble.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/support/closing.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// The user init inserts and logs in; logsIn returns the session to it after every try.
const QString kAdmin = QStringLiteral("ADMIN");

// Logs in through the login window with the keys a person presses; true when it lets the user in.
bool logsIn(const QString &user, const QString &password) {
  // The name and the password are each typed and confirmed with Return, as a person would.
  TFrmBemVindo login;
  // A window that cannot be shown and made active counts as a refused login.
  if (!showActive(&login)) return false;
  auto *edusuario = login.findChild<QLineEdit *>(QStringLiteral("edusuario"));
  auto *edsenha = login.findChild<QLineEdit *>(QStringLiteral("edsenha"));
  QTest::keyClicks(edusuario, user);
  QTest::keyClick(edusuario, Qt::Key_Return);
  QTest::keyClicks(edsenha, password);
  QTest::keyClick(edsenha, Qt::Key_Return);
  // Both the accepted dialog and the session's user count, so a window that closes accepted with
  // another user logged in still fails.
  const bool in = login.result() == QDialog::Accepted && Session::instance().user() == user;
  // Runs whatever the outcome, so the steps after a failed or foreign login still run as ADMIN.
  Session::instance().login(kAdmin);
  return in;
}

QString storedPassword(const QString &user) {
  // Returns the password exactly as the column holds it, that is scrambled.
  return scalar(QStringLiteral("select senha from usuarios where nome = ?"), {user}).toString();
}

QLineEdit *edit(QWidget *screen, const QString &name) { return screen->findChild<QLineEdit *>(name); }
// Object names are given as plain ASCII literals and wrapped with QLatin1String.
QPushButton *button(QWidget *screen, const char *name) { return screen->findChild<QPushButton *>(QLatin1String(name)); }

// Stands the user screen on the user of that name, as clicking it in the grid would.
bool showUser(TFrmCadUsuarios &screen, const QString &name) {
  // Moving the dataset is not enough: the name field must show the located user before the test
  // goes on.
  if (!screen.dataset()->locate(QStringLiteral("nome"), name)) return false;
  return edit(&screen, QStringLiteral("ednome"))->text() == name;
}

}  // namespace

class TestUsers : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void isRegisteredAndShowsTheFirstUser();
  void newUserWithSixLettersLogsIn();
  void passingThroughThePasswordKeepsIt_data();
  void passingThroughThePasswordKeepsIt();
  void rightLevels_data();
  void rightLevels();
  void gravarRefusesAnEmptyOrUsedName_data();
  void gravarRefusesAnEmptyOrUsedName();
  void newUserGetsThePasswordTypedForIt_data();
  void newUserGetsThePasswordTypedForIt();
  void deletingAUserRemovesItsRows();
  void aRefusedDeletionLeavesEveryRow();
  void passwordChange_data();
  void passwordChange();
  void closingAsksWhilePasswordsAreTyped_data();
  void closingAsksWhilePasswordsAreTyped();

 private:
  // Recreated in init and reset in cleanup, so texts() and calls start empty in every test.
  std::unique_ptr<ScriptedMessages> messages_;
};

void TestUsers::initTestCase() {
  QString error;
  // The database is opened once for the whole test case; init empties its tables before each test.
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Without this registration Screens::create and Screens::has would not find the screens by name.
  registerCoreScreens();
}

void TestUsers::init() {
  QVERIFY(run(QStringLiteral("delete from usuarios")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QString error;
  QVERIFY2(insertUser(kAdmin, QStringLiteral("ADMIN"), QStringLiteral("5"), &error), qPrintable(error));
  Session::instance().login(kAdmin);
  messages_ = std::make_unique<ScriptedMessages>();
}

void TestUsers::cleanup() {
  messages_.reset();
  QVERIFY(TestDatabase::allow());
}

void TestUsers::isRegisteredAndShowsTheFirstUser() {
  QString error;
  // The test expects this user, not ADMIN, in the fields when the screen opens.
  QVERIFY2(insertUser(QStringLiteral("AAA"), QStringLiteral("X"), QStringLiteral("3"), &error), qPrintable(error));
  std::unique_ptr<QDialog> dialog(Screens::create(QStringLiteral("TFrmCadUsuarios"), nullptr));
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Cadastro de Usuários"));
  QVERIFY(showActive(dialog.get()));
  QCOMPARE(edit(dialog.get(), QStringLiteral("ednome"))->text(), QStringLiteral("AAA"));
  // The password field shows the scrambled text from the column, hidden by password echo.
  QCOMPARE(edit(dialog.get(), QStringLiteral("edsenha"))->text(), Scramble::scramble(QStringLiteral("X")));
  QCOMPARE(edit(dialog.get(), QStringLiteral("edsenha"))->echoMode(), QLineEdit::Password);
  QCOMPARE(edit(dialog.get(), QStringLiteral("edrh"))->text(), QStringLiteral("3"));
  QVERIFY(Screens::has(QStringLiteral("TFrmAlterarSenha")));
  QVERIFY(Screens::has(QStringLiteral("TFrmParametros")));
}

void TestUsers::newUserWithSixLettersLogsIn() {
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  button(&screen, "btnovo")->click();
  auto *ednome = edit(&screen, QStringLiteral("ednome"));
  QCOMPARE(QApplication::focusWidget(), ednome);
  // Cleared because "Novo" leaves the shown user's name in the field.
  ednome->clear();
  // Typed in lower case; the row is looked up as CARLOS and the password as scramble("ABCDEF"), so
  // both are stored in upper case.
  QTest::keyClicks(ednome, QStringLiteral("carlos"));
  pressEnter();
  auto *edsenha = edit(&screen, QStringLiteral("edsenha"));
  QCOMPARE(QApplication::focusWidget(), edsenha);
  QTest::keyClicks(edsenha, QStringLiteral("abcdef"));
  pressEnter();  // leaving the field scrambles what was typed
  QCOMPARE(edsenha->text(), Scramble::scramble(QStringLiteral("ABCDEF")));
  // Enter through every right: the seven that "Novo" emptied become "0".
  for (int i = 0; i < 11; ++i) pressEnter();
  button(&screen, "btgravar")->click();

  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Gravação efetuada")});
  QCOMPARE(storedPassword(QStringLiteral("CARLOS")), Scramble::scramble(QStringLiteral("ABCDEF")));
  // Scrambling keeps one character per typed character: six letters, six stored.
  QCOMPARE(storedPassword(QStringLiteral("CARLOS")).size(), 6);
  // producao keeps "5", a right that "Novo" did not empty.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'CARLOS' and cadastro = '0' and "
                               "usuarios = '0' and parametros = '0' and producao = '5'")),
           1);
  // Saving a new user writes one audit row: operation I, the new name as history and the logged-in
  // ADMIN as operator.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'USUARIOS' and operacao = 'I' and "
                               "historico = 'CARLOS' and operador = 'ADMIN'")),
           1);
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(QApplication::focusWidget(), button(&screen, "btnovo"));
  QVERIFY(logsIn(QStringLiteral("CARLOS"), QStringLiteral("ABCDEF")));
  // A password one letter off must not log in.
  QVERIFY(!logsIn(QStringLiteral("CARLOS"), QStringLiteral("ABCDEG")));
}

void TestUsers::passingThroughThePasswordKeepsIt_data() {
  QTest::addColumn<QString>("typed");      // typed over the stored password; empty: only passed through
  QTest::addColumn<QString>("password");   // the one that logs in afterwards
  QTest::newRow("Enter through the field") << "" << "SENHA1";
  QTest::newRow("typing replaces it") << "NOVA" << "NOVA";
}

void TestUsers::passingThroughThePasswordKeepsIt() {
  QFETCH(QString, typed);
  QFETCH(QString, password);
  QString error;
  QVERIFY2(insertUser(QStringLiteral("BIA"), QStringLiteral("SENHA1"), QStringLiteral("5"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, QStringLiteral("BIA")));
  button(&screen, "btalterar")->click();
  // "Alterar" puts the focus on the first right, so the password field is focused by hand.
  QCOMPARE(QApplication::focusWidget(), edit(&screen, QStringLiteral("edcadastro")));
  auto *edsenha = edit(&screen, QStringLiteral("edsenha"));
  edsenha->setFocus();
  // With an empty typed value nothing is typed and Enter only leaves the field.
  QTest::keyClicks(edsenha, typed);
  pressEnter();
  pressEnter();
  button(&screen, "btgravar")->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Gravação efetuada")});
  // The stored value must be one scramble of the clear password: leaving the field unchanged must
  // not scramble the stored text again, since a second scramble moves every code further.
  QCOMPARE(storedPassword(QStringLiteral("BIA")), Scramble::scramble(password));
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'BIA'")), 1);
  QVERIFY(logsIn(QStringLiteral("BIA"), password));

  // A second change passing through the field again still keeps it.
  QVERIFY(showActive(&screen));
  button(&screen, "btalterar")->click();
  edsenha->setFocus();
  pressEnter();
  button(&screen, "btgravar")->click();
  QCOMPARE(storedPassword(QStringLiteral("BIA")), Scramble::scramble(password));
}

void TestUsers::rightLevels_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("before");  // stored before the change, other than what is typed
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<bool>("fullLegend");
  QTest::newRow("3 in Parâmetros") << "edparametros" << "0" << "3" << false << "0" << false;
  QTest::newRow("3 in Cadastro") << "edcadastro" << "0" << "3" << true << "3" << true;
  QTest::newRow("4 in Financeiro") << "edfinanceiro" << "0" << "4" << true << "4" << false;
  QTest::newRow("1 in PME") << "edPME" << "0" << "1" << false << "0" << false;
  QTest::newRow("5 in Produção") << "edproducao" << "0" << "5" << true << "5" << false;
  QTest::newRow("2 in R.H.") << "edrh" << "0" << "2" << true << "2" << true;
  QTest::newRow("a letter") << "edmovimentacao" << "0" << "x" << false << "0" << true;
  QTest::newRow("left empty") << "edusuarios" << "5" << "" << true << "0" << false;
}

void TestUsers::rightLevels() {
  QFETCH(QString, field);
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  QFETCH(QString, stored);
  QFETCH(bool, fullLegend);
  // Field names map to columns by dropping "ed" and lowering the rest, for example "edPME" to
  // "pme" and "edrh" to "rh".
  const QString column = field.mid(2).toLower();
  const auto inDatabase = [&] {
    return scalar(QStringLiteral("select %1 from usuarios where nome = 'ADMIN'").arg(column)).toString();
  };
  // The value stored first differs from what is typed, so the final read proves whether the typed
  // value was written.
  QVERIFY(run(QStringLiteral("update usuarios set %1 = ? where nome = 'ADMIN'").arg(column), {before}));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, kAdmin));
  button(&screen, "btalterar")->click();
  QLineEdit *right = edit(&screen, field);
  QCOMPARE(right->text(), before);
  right->setFocus();
  // Legends lbnivel0 to lbnivel5: 0 and 5 are always enabled, the others only for the rights whose
  // rows set fullLegend.
  for (int level = 0; level < 6; ++level) {
    auto *label = screen.findChild<QLabel *>(QStringLiteral("lbnivel%1").arg(level));
    QCOMPARE(label->isEnabled(), fullLegend || level == 0 || level == 5);
  }
  // Cleared first, so the empty row leaves the field empty, which is saved as "0".
  right->clear();
  QTest::keyClicks(right, typed);
  pressEnter();
  if (accepted) {
    // An accepted value shows no message and the focus moves on.
    QVERIFY(messages_->calls.isEmpty());
    QVERIFY(QApplication::focusWidget() != right);
    screen.btgravarClick();
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Gravação efetuada")});
  } else {
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Tipo de Acesso inválido!")});
    // The refusal shows no icon, unlike the refusals on the name.
    QCOMPARE(messages_->calls.first().icon, Messages::Icon::None);
    QCOMPARE(QApplication::focusWidget(), right);
    // "Gravar" cannot store it either, even by a click that skips leaving the field.
    messages_->clear();
    screen.btgravarClick();
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Tipo de Acesso inválido!")});
    QCOMPARE(screen.state(), RecordScreen::State::Edit);
    // While the screen stays in Edit, the database still holds the value from before.
    QCOMPARE(inDatabase(), before);
    button(&screen, "btcancelar")->click();
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
  }
  // Refused rows end with the value from before, because the change was cancelled.
  QCOMPARE(inDatabase(), stored);
}

void TestUsers::gravarRefusesAnEmptyOrUsedName_data() {
  QTest::addColumn<bool>("change");  // "Alterar" on ADMIN, else "Novo"
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  QTest::newRow("new, empty") << false << "" << "Nome do Usuário Deve Ser Preenchido";
  QTest::newRow("new, blanks") << false << "  " << "Nome do Usuário Deve Ser Preenchido";
  // "Novo" keeps the shown name, so saving without changing it meets ADMIN itself.
  QTest::newRow("new, the shown name kept") << false << "ADMIN" << "Usuário já cadastrado";
  QTest::newRow("change to another's name") << true << "OUTRO" << "Usuário já cadastrado";
  QTest::newRow("change keeping its own") << true << "ADMIN" << "Gravação efetuada";
  // The duplicate check tells an accented letter from a plain one, unlike the server's comparison
  // in the deletion test.
  QTest::newRow("new, with an accent only") << false << "ADMÍN" << "Gravação efetuada";
}

void TestUsers::gravarRefusesAnEmptyOrUsedName() {
  QFETCH(bool, change);
  QFETCH(QString, name);
  QFETCH(QString, message);
  QString error;
  QVERIFY2(insertUser(QStringLiteral("OUTRO"), QStringLiteral("X"), QStringLiteral("1"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, kAdmin));
  const int before = rows(QStringLiteral("select count(*) from usuarios"));
  button(&screen, change ? "btalterar" : "btnovo")->click();
  auto *ednome = edit(&screen, QStringLiteral("ednome"));
  // Set without key events, so no leave-the-field handling runs before saving.
  ednome->setText(name);
  // "Novo" empties the password; a new user needs one typed for it
  if (!change) QTest::keyClicks(edit(&screen, QStringLiteral("edsenha")), QStringLiteral("X"));
  screen.btgravarClick();
  QCOMPARE(messages_->texts(), QStringList{message});
  const bool saved = message == QStringLiteral("Gravação efetuada");
  QCOMPARE(screen.state(), saved ? RecordScreen::State::Browse : RecordScreen::State::Edit);
  // Only a saved new user adds a row; a saved change keeps the count.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios")), before + (saved && !change ? 1 : 0));
  if (!saved) {
    QCOMPARE(QApplication::focusWidget(), ednome);
    // An empty or blank name gets the error icon, a name already used gets the warning icon.
    QCOMPARE(messages_->calls.first().icon, name.trimmed().isEmpty() ? Messages::Icon::Error : Messages::Icon::Warning);
    // A refused save writes no audit row.
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
  }
}

void TestUsers::newUserGetsThePasswordTypedForIt_data() {
  QTest::addColumn<QString>("typed");  // typed into the password after "Novo"; empty: passed through
  QTest::newRow("passed through") << "";
  QTest::newRow("typed") << "NOVA";
}

void TestUsers::newUserGetsThePasswordTypedForIt() {
  QFETCH(QString, typed);
  QString error;
  QVERIFY2(insertUser(QStringLiteral("BIA"), QStringLiteral("SENHA1"), QStringLiteral("5"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, QStringLiteral("BIA")));
  button(&screen, "btnovo")->click();
  auto *ednome = edit(&screen, QStringLiteral("ednome"));
  auto *edsenha = edit(&screen, QStringLiteral("edsenha"));
  QCOMPARE(ednome->text(), QStringLiteral("BIA"));  // the name stays for the user to change
  QVERIFY(edsenha->text().isEmpty());              // the shown user's password does not
  ednome->setText(QStringLiteral("CARLA"));
  edsenha->setFocus();
  QTest::keyClicks(edsenha, typed);
  pressEnter();
  button(&screen, "btgravar")->click();

  if (typed.isEmpty()) {
    // Passing through the emptied password refuses the save with a warning titled "Atenção" and
    // keeps the screen in Edit, focused on the password.
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Senha Obrigatória")});
    QCOMPARE(messages_->calls.first().icon, Messages::Icon::Warning);
    QCOMPARE(messages_->calls.first().title, QStringLiteral("Atenção"));
    QCOMPARE(screen.state(), RecordScreen::State::Edit);
    QCOMPARE(QApplication::focusWidget(), edsenha);
    QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'CARLA'")), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
    return;
  }
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Gravação efetuada")});
  QCOMPARE(storedPassword(QStringLiteral("CARLA")), Scramble::scramble(typed));
  // The user that was shown when "Novo" was clicked keeps its own password.
  QCOMPARE(storedPassword(QStringLiteral("BIA")), Scramble::scramble(QStringLiteral("SENHA1")));
  QVERIFY(logsIn(QStringLiteral("CARLA"), typed));
  // The new user did not inherit the shown user's password.
  QVERIFY(!logsIn(QStringLiteral("CARLA"), QStringLiteral("SENHA1")));
}

void TestUsers::deletingAUserRemovesItsRows() {
  QString error;
  // Two rows of one name, left by an older installation, and a name the server takes for the same.
  for (const char *name : {"DUPLO", "DUPLO", "DÚPLO"})
    QVERIFY2(insertUser(QString::fromUtf8(name), QStringLiteral("X"), QStringLiteral("1"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, QStringLiteral("DUPLO")));

  button(&screen, "btexcluir")->click();  // unanswered: the default is No
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja Excluir o Usuário?")});
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Question);
  // ADMIN plus the three inserted rows: the unanswered question deleted nothing.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios")), 4);

  messages_->answer(QMessageBox::Yes);
  button(&screen, "btexcluir")->click();
  // Both exact DUPLO rows go; the binary comparison excludes the accented name, which must
  // survive.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'DUPLO' and binary nome = 'DUPLO'")), 0);
  // What remains is ADMIN and the accented name.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios")), 2);
  // One audit row for the deletion, though two rows were removed.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'USUARIOS' and operacao = 'E' and historico = 'DUPLO'")), 1);
  // The screen's dataset is reloaded to the two remaining rows.
  QCOMPARE(screen.dataset()->rowCount(), 2);
}

void TestUsers::aRefusedDeletionLeavesEveryRow() {
  QString error;
  for (int i = 0; i < 2; ++i)
    QVERIFY2(insertUser(QStringLiteral("DUPLO"), QStringLiteral("X"), QStringLiteral("1"), &error), qPrintable(error));
  // the server refuses only the second of the two rows: the first may already be gone when it does
  const int second = rows(QStringLiteral("select max(codigo) from usuarios where nome = 'DUPLO'"));
  // Installs a server refusal of deleting that one row, with the given text as the server's
  // message.
  QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("usuarios"), QStringLiteral("old.codigo = %1").arg(second),
                 QStringLiteral("Exclusão recusada")));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  QVERIFY(showUser(screen, QStringLiteral("DUPLO")));
  messages_->answer(QMessageBox::Yes);
  button(&screen, "btexcluir")->click();
  // The server's text is shown after the confirmation question.
  QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Deseja Excluir o Usuário?"), QStringLiteral("Exclusão recusada")}));
  // Both rows remain: the first row's deletion went back with the refused second.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'DUPLO'")), 2);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);  // the audit row went back with the rows
  QVERIFY(screen.isVisible());
  // The screen stays open on the same user.
  QCOMPARE(edit(&screen, QStringLiteral("ednome"))->text(), QStringLiteral("DUPLO"));
}

void TestUsers::passwordChange_data() {
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("fresh");
  QTest::addColumn<QString>("confirmed");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("stored");  // the clear password stored afterwards
  QTest::newRow("wrong current") << "ERRADA" << "NOVA1" << "NOVA1" << "Senha Inválida" << "ADMIN";
  QTest::newRow("two different new ones") << "ADMIN" << "NOVA1" << "NOVA2" << "Senhas diferentes" << "ADMIN";
  QTest::newRow("an empty new one") << "ADMIN" << "" << "" << "Senha Obrigatória" << "ADMIN";
  // Lower-case entries still match: "admin" passes as the current password and "nova1" equals
  // "NOVA1", which is stored.
  QTest::newRow("success") << "admin" << "nova1" << "NOVA1" << "Senha alterada com Sucesso" << "NOVA1";
  // the server's own text, and the dialog stays for another try
  QTest::newRow("refused by the server") << "ADMIN" << "NOVA1" << "NOVA1" << "Troca recusada" << "ADMIN";
}

void TestUsers::passwordChange() {
  QFETCH(QString, current);
  QFETCH(QString, fresh);
  QFETCH(QString, confirmed);
  QFETCH(QString, message);
  QFETCH(QString, stored);
  // The refusal of every update is installed only for this row, with the expected message as the
  // server's text.
  if (QByteArray(QTest::currentDataTag()) == "refused by the server")
    QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("usuarios"), QStringLiteral("true"), message));
  TFrmAlterarSenha dialog;
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Alterar Senha"));
  QVERIFY(showActive(&dialog));
  auto *edsenhaatual = edit(&dialog, QStringLiteral("edsenhaatual"));
  auto *ednovasenha = edit(&dialog, QStringLiteral("ednovasenha"));
  auto *edconfirmarsenha = edit(&dialog, QStringLiteral("edconfirmarsenha"));
  QCOMPARE(QApplication::focusWidget(), edsenhaatual);
  QTest::keyClicks(edsenhaatual, current);
  pressEnter();
  if (message == QStringLiteral("Senha Inválida")) {
    // refused on leaving the field: emptied, the focus stays
    QCOMPARE(messages_->texts(), QStringList{message});
    QCOMPARE(messages_->calls.first().icon, Messages::Icon::Information);
    QVERIFY(edsenhaatual->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edsenhaatual);
    // and "&Confirmar" runs the same check
    messages_->clear();
    edsenhaatual->setText(current);
    ednovasenha->setText(fresh);
    edconfirmarsenha->setText(confirmed);
    button(&dialog, "btconfirmar")->click();
  } else {
    QCOMPARE(QApplication::focusWidget(), ednovasenha);
    QTest::keyClicks(ednovasenha, fresh);
    pressEnter();
    QTest::keyClicks(edconfirmarsenha, confirmed);
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), button(&dialog, "btconfirmar"));
    // Space on the focused button presses it, as the keyboard would.
    QTest::keyClick(button(&dialog, "btconfirmar"), Qt::Key_Space);
  }
  QCOMPARE(messages_->texts(), QStringList{message});
  // Only a successful change alters the stored password; every failure leaves ADMIN.
  QCOMPARE(storedPassword(kAdmin), Scramble::scramble(stored));
  const bool changed = message == QStringLiteral("Senha alterada com Sucesso");
  // The dialog closes accepted only on success; every other outcome leaves it open, not yet
  // rejected.
  QCOMPARE(dialog.result(), int(changed ? QDialog::Accepted : QDialog::Rejected));
  QCOMPARE(dialog.isVisible(), !changed);
  if (message == QStringLiteral("Senhas diferentes")) {
    // Different new passwords empty all three fields and send the focus back to the current one.
    for (QLineEdit *e : {edsenhaatual, ednovasenha, edconfirmarsenha}) QVERIFY(e->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edsenhaatual);
  }
  if (changed) QVERIFY(logsIn(kAdmin, stored));
  // Changing a password writes no audit row.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

void TestUsers::closingAsksWhilePasswordsAreTyped_data() {
  QTest::addColumn<QString>("current");  // typed and left with Enter; empty: nothing typed
  QTest::addColumn<QString>("fresh");    // typed as the new one and its confirmation
  QTest::addColumn<QString>("confirmed");
  QTest::addColumn<bool>("confirm");     // "&Confirmar" pressed before closing
  QTest::addColumn<bool>("viaCancelar");  // "Cancelar", or the close box
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  QTest::newRow("typed, Cancelar, Não keeps them") << "ADMIN" << "NOVA1" << "" << false << true << int(QMessageBox::No)
                                                   << true << false;
  QTest::newRow("typed, close box, Sim closes") << "ADMIN" << "NOVA1" << "" << false << false << int(QMessageBox::Yes)
                                                << true << true;
  // the screen itself emptied what was typed: nothing is left to lose
  QTest::newRow("wrong current emptied, Cancelar closes at once")
      << "ERRADA" << "" << "" << false << true << int(QMessageBox::No) << false << true;
  // "&Confirmar" with two different new passwords empties the fields, so the close box finds
  // nothing to lose.
  QTest::newRow("different new ones emptied, close box closes at once")
      << "ADMIN" << "NOVA1" << "NOVA2" << true << false << int(QMessageBox::No) << false << true;
  QTest::newRow("nothing typed, Cancelar closes at once") << "" << "" << "" << false << true << int(QMessageBox::No)
                                                          << false << true;
}

void TestUsers::closingAsksWhilePasswordsAreTyped() {
  QFETCH(QString, current);
  QFETCH(QString, fresh);
  QFETCH(QString, confirmed);
  QFETCH(bool, confirm);
  QFETCH(bool, viaCancelar);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  TFrmAlterarSenha dialog;
  QVERIFY(showActive(&dialog));
  auto *edsenhaatual = edit(&dialog, QStringLiteral("edsenhaatual"));
  auto *ednovasenha = edit(&dialog, QStringLiteral("ednovasenha"));
  auto *edconfirmarsenha = edit(&dialog, QStringLiteral("edconfirmarsenha"));
  if (!current.isEmpty()) {
    QTest::keyClicks(edsenhaatual, current);
    pressEnter();
  }
  if (!fresh.isEmpty()) {
    QTest::keyClicks(ednovasenha, fresh);
    pressEnter();
    QTest::keyClicks(edconfirmarsenha, confirmed);
  }
  if (confirm) button(&dialog, "btconfirmar")->click();
  // The scripted answer replies to any question; a null button closes through the close box
  // instead of "Cancelar".
  const Closing c = closeAsUser(&dialog, *messages_, QMessageBox::StandardButton(answer),
                                viaCancelar ? button(&dialog, "btcancelar") : nullptr);
  // When asked, the questions shown must be exactly discardQuestion(); otherwise none.
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  if (!closes) {
    // A kept dialog still holds what was typed in the current and new fields.
    QCOMPARE(edsenhaatual->text(), current);
    QCOMPARE(ednovasenha->text(), fresh);
  }
  // No way of closing stores a password: ADMIN's stays as init inserted it.
  QCOMPARE(storedPassword(kAdmin), Scramble::scramble(QStringLiteral("ADMIN")));
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
