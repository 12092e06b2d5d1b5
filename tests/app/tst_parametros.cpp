/*
 * Drives the parameters screen against a fresh test database: two query combos pick the cash and
 * bank accounts by their descriptions, F5 writes their codes to the one-row parametros table, and
 * a date field with a button closes or reopens the period. Each test starts with the accounts
 * reset to CX and 001 and a new ScriptedMessages, which records every message box and returns the
 * answer scripted before the action; cleanup drops it. Whether the period button is enabled
 * depends on the logged-in user, so closingThePeriod logs in the user of each data row and logs
 * ADMIN back in at its end.
 */
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/frmparametros.h"
#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/maskededit.h"
#include "data/session.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// Finds the combo by object name and returns null if the screen has none, so a mistyped name fails
// at its first use.
QueryCombo *combo(QWidget *screen, const char *name) { return screen->findChild<QueryCombo *>(QLatin1String(name)); }

QString stored(const char *column) {
  // Reads parametros through scalar as a single row; a null value converts to an empty string, so
  // this helper cannot tell null from empty, which is why f5SavesBothAccounts checks nullness
  // separately.
  return scalar(QStringLiteral("select %1 from parametros").arg(QLatin1String(column))).toString();
}

// Puts a text in the combo with the focus in it (the list's inline completion left aside).
void retype(QueryCombo *c, const QString &text) {
  // The focus comes first so the key presses that follow, F5 or Enter, reach this combo and leave
  // from it.
  c->setFocus();
  c->setEditText(text);
}

// An editable combo passes its focus on to its line edit, so either one having it counts.
bool focused(QueryCombo *c) { return c->hasFocus() || c->lineEdit()->hasFocus(); }

}  // namespace

class TestParametros : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void showsTheStoredAccounts();
  void f5SavesBothAccounts_data();
  void f5SavesBothAccounts();
  void leavingAComboWithAnUnknownTextKeepsTheFocus();
  void closingAsksWhileAChangeIsNotSaved();
  void closingThePeriod_data();
  void closingThePeriod();

 private:
  // Made anew in init for each test, so recorded calls and scripted answers never carry from one
  // test to the next.
  std::unique_ptr<ScriptedMessages> messages_;
};

void TestParametros::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // CAIXA is "CX" from the first rows; two accounts share a description.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values "
                             "('001', 'BANCO DO BRASIL'), ('104', 'CAIXA ECONOMICA'), "
                             "('201', 'CONTA DUPLA'), ('202', 'CONTA DUPLA')")));
  // The parametros column of usuarios gives each user a level; closingThePeriod expects the button
  // enabled for the '5' user and disabled for the '4' user.
  QVERIFY(run(QStringLiteral("insert into usuarios (nome, senha, parametros) values ('CHEFE', 'X', '5'), "
                             "('AUXILIAR', 'X', '4')")));
  Session::instance().login(QStringLiteral("ADMIN"));
}

void TestParametros::init() {
  // Every F5 test writes this same row, so both codes are put back before each test.
  QVERIFY(run(QStringLiteral("update parametros set contacaixa = 'CX', contabanco = '001'")));
  messages_ = std::make_unique<ScriptedMessages>();
}

void TestParametros::cleanup() { messages_.reset(); }

void TestParametros::showsTheStoredAccounts() {
  TFrmParametros screen;
  QCOMPARE(screen.windowTitle(), QStringLiteral("Parâmetros"));
  QVERIFY(showActive(&screen));
  QCOMPARE(combo(&screen, "cbcontacaixa")->currentText(), QStringLiteral("CAIXA"));
  QCOMPARE(combo(&screen, "cbcontabanco")->currentText(), QStringLiteral("BANCO DO BRASIL"));
  // Five items: CX and the four inserted accounts, both CONTA DUPLA rows included.
  QCOMPARE(combo(&screen, "cbcontabanco")->count(), 5);
  QVERIFY(screen.findChild<QLabel *>(QStringLiteral("lbgravacao"))->text() ==
          QStringLiteral("Pressione F5 para efetuar gravação"));

  // A code that is no longer an account shows an empty combo.
  QVERIFY(run(QStringLiteral("update parametros set contabanco = '999'")));
  TFrmParametros again;
  QVERIFY(showActive(&again));
  // Code 999 matches no account: the combo loads empty and no message is shown for it.
  QVERIFY(combo(&again, "cbcontabanco")->currentText().isEmpty());
  QVERIFY(messages_->calls.isEmpty());
}

void TestParametros::f5SavesBothAccounts_data() {
  QTest::addColumn<QString>("caixa");
  QTest::addColumn<QString>("banco");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("storedCaixa");
  QTest::addColumn<QString>("storedBanco");
  // Each row types a description into each combo and gives the codes expected in the table: CAIXA
  // ECONOMICA resolves to 104 and CAIXA to CX.
  QTest::newRow("both changed") << "CAIXA ECONOMICA" << "CAIXA" << "" << "104" << "CX";
  QTest::newRow("bank emptied") << "CAIXA" << "" << "" << "CX" << "";
  QTest::newRow("both emptied") << "" << "" << "" << "" << "";
  // Two accounts share the description CONTA DUPLA; the first of them, 201, is the one stored.
  QTest::newRow("two with one description: the first") << "CAIXA" << "CONTA DUPLA" << "" << "CX" << "201";
  // An unknown bank text is refused with an information box, and neither column changes, so the
  // table still holds CX and 001.
  QTest::newRow("unknown text refused") << "CAIXA" << "BANCO INEXISTENTE" << "Conta não Cadastrada" << "CX" << "001";
}

void TestParametros::f5SavesBothAccounts() {
  QFETCH(QString, caixa);
  QFETCH(QString, banco);
  QFETCH(QString, message);
  QFETCH(QString, storedCaixa);
  QFETCH(QString, storedBanco);
  TFrmParametros screen;
  QVERIFY(showActive(&screen));
  QueryCombo *cbcaixa = combo(&screen, "cbcontacaixa");
  QueryCombo *cbbanco = combo(&screen, "cbcontabanco");
  retype(cbcaixa, caixa);
  retype(cbbanco, banco);
  // F5 in the bank combo; the focus never left it, so only the save can refuse the text.
  QTest::keyClick(cbbanco->lineEdit(), Qt::Key_F5);
  // An empty message in the data row means no box at all.
  QCOMPARE(messages_->texts(), message.isEmpty() ? QStringList() : QStringList{message});
  if (!message.isEmpty()) {
    QCOMPARE(messages_->calls.first().icon, Messages::Icon::Information);
    QCOMPARE(messages_->calls.first().title, QStringLiteral("Atenção"));
    // After the refusal the keyboard is still in the bank combo, ready for a correction.
    QVERIFY(focused(cbbanco));
  }
  QCOMPARE(stored("contacaixa"), storedCaixa);
  QCOMPARE(stored("contabanco"), storedBanco);
  // An emptied account is stored as an empty string, not as null; stored() alone could not tell
  // the two apart.
  QVERIFY(!scalar(QStringLiteral("select contabanco from parametros")).isNull());
  // Saving the accounts writes no audit row.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
  // F5 saves and leaves the screen open.
  QVERIFY(screen.isVisible());
}

void TestParametros::leavingAComboWithAnUnknownTextKeepsTheFocus() {
  TFrmParametros screen;
  QVERIFY(showActive(&screen));
  QueryCombo *cbcaixa = combo(&screen, "cbcontacaixa");
  QueryCombo *cbbanco = combo(&screen, "cbcontabanco");
  retype(cbcaixa, QStringLiteral("XYZ"));
  // Enter leaves the combo, which runs its exit check against the list of accounts.
  pressEnter();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
  QVERIFY(focused(cbcaixa));
  // A known description moves on; Enter goes to the next combo.
  messages_->clear();
  cbcaixa->setEditText(QStringLiteral("CAIXA ECONOMICA"));
  pressEnter();
  QVERIFY(messages_->calls.isEmpty());
  QVERIFY(focused(cbbanco));
  // F5 from the cash combo saves too.
  cbcaixa->setFocus();
  QTest::keyClick(cbcaixa->lineEdit(), Qt::Key_F5);
  // F5 from the cash combo saved its new code 104 and the bank account it did not touch, 001.
  QCOMPARE(stored("contacaixa"), QStringLiteral("104"));
  QCOMPARE(stored("contabanco"), QStringLiteral("001"));
}

void TestParametros::closingAsksWhileAChangeIsNotSaved() {
  TFrmParametros screen;
  QVERIFY(showActive(&screen));
  QueryCombo *cbbanco = combo(&screen, "cbcontabanco");
  // Shown from the table: nothing to lose.
  screen.close();
  QVERIFY(!screen.isVisible());
  QVERIFY(messages_->calls.isEmpty());
  QVERIFY(showActive(&screen));
  cbbanco->setFocus();
  cbbanco->lineEdit()->selectAll();
  // The whole text is selected and then typed over, replacing the bank description key by key as a
  // user would.
  QTest::keyClicks(cbbanco->lineEdit(), QStringLiteral("CAIXA ECONOMICA"));
  // The answer No to the discard question keeps the screen open with the typed text.
  messages_->answer(QMessageBox::No);
  screen.close();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja descartar as alterações?")});
  QVERIFY(screen.isVisible());
  QCOMPARE(cbbanco->currentText(), QStringLiteral("CAIXA ECONOMICA"));
  // Saved with F5, it closes without a word.
  messages_->clear();
  QTest::keyClick(cbbanco->lineEdit(), Qt::Key_F5);
  // F5 stored 104; from then on nothing is unsaved and closing asks nothing.
  QCOMPARE(stored("contabanco"), QStringLiteral("104"));
  screen.close();
  QVERIFY(!screen.isVisible());
  QVERIFY(messages_->calls.isEmpty());
}

void TestParametros::closingThePeriod_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QDate>("before");
  QTest::addColumn<QDate>("typed");
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<QStringList>("said");
  QTest::addColumn<QDate>("after");
  const QDate march(2024, 3, 31), february(2024, 2, 29);
  // No period closed yet: the typed date is asked about once and, when confirmed, stored.
  QTest::newRow("closed by level 5")
      << "CHEFE" << QDate() << march << true
      << QStringList{"Fechar o período até 31/03/2024? Nada datado até esse dia poderá ser gravado, alterado ou "
                     "excluído."}
      << march;
  // The same question answered No leaves the column null.
  QTest::newRow("not confirmed") << "CHEFE" << QDate() << march << false
                                 << QStringList{"Fechar o período até 31/03/2024? Nada datado até esse dia poderá "
                                                "ser gravado, alterado ou excluído."}
                                 << QDate();
  // A date earlier than the one held reopens the days between them; the question runs from the day
  // after the typed date to the held one, and the typed date is stored.
  QTest::newRow("reopened a month") << "CHEFE" << march << february << true
                                    << QStringList{"Reabrir o período de 01/03/2024 a 31/03/2024?"} << february;
  // A blank field reopens everything: the question names the held date and the column becomes
  // null.
  QTest::newRow("reopened whole: the field blank")
      << "CHEFE" << march << QDate() << true << QStringList{"Reabrir todo o período fechado até 31/03/2024?"}
      << QDate();
  // Clicking with the date already held asks nothing and writes no audit row.
  QTest::newRow("the date it holds: nothing asked") << "CHEFE" << march << march << true << QStringList() << march;
  // For the level-4 user the button is disabled, the click does nothing and the held date stays.
  QTest::newRow("level 4: the button is off") << "AUXILIAR" << march << QDate() << true << QStringList() << march;
}

void TestParametros::closingThePeriod() {
  QFETCH(QString, user);
  QFETCH(QDate, before);
  QFETCH(QDate, typed);
  QFETCH(bool, confirmed);
  QFETCH(QStringList, said);
  QFETCH(QDate, after);
  QVERIFY(run(QStringLiteral("update parametros set periodo_fechado = ?"),
              {before.isValid() ? QVariant(before) : QVariant(QMetaType(QMetaType::QDate))}));
  // Emptied for each row so the count below sees only the audit row this click writes.
  QVERIFY(run(QStringLiteral("delete from rastro")));
  Session::instance().login(user);
  TFrmParametros screen;
  QVERIFY(showActive(&screen));
  auto *field = screen.findChild<DateEdit *>(QStringLiteral("edperiodofechado"));
  auto *button = screen.findChild<QPushButton *>(QStringLiteral("btfecharperiodo"));
  QVERIFY(field && button);
  QCOMPARE(button->text(), QStringLiteral("Fechar Período"));
  QCOMPARE(field->date(), before);
  QCOMPARE(button->isEnabled(), user == QLatin1String("CHEFE"));
  if (typed.isValid())
    field->setDate(typed);
  else
    field->clearDate();
  // The answer is scripted before the click and is used only if the click asks something.
  messages_->answer(confirmed ? QMessageBox::Yes : QMessageBox::No);
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(messages_->texts(), said);
  const QVariant stored = scalar(QStringLiteral("select periodo_fechado from parametros"));
  QCOMPARE(stored.isNull() ? QDate() : stored.toDate(), after);
  // Exactly one PARAMETROS audit row when the stored date changed, none when it stayed the same.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'PARAMETROS'")), after == before ? 0 : 1);
  // Applied at once: closing the screen asks nothing.
  messages_->clear();
  screen.close();
  QVERIFY(!screen.isVisible());
  QVERIFY(messages_->calls.isEmpty());
  // Logs ADMIN back in for the data rows and tests that follow, which expect it.
  Session::instance().login(QStringLiteral("ADMIN"));
}

QTEST_MAIN(TestParametros)
#include "tst_parametros.moc"
