// The cash-flow screen's wiring: a transfer typed with its contra account (the document made when none was
// typed), shown in the grid and back to browsing; a change of one side reaching the other; a deletion asking
// and taking both sides; the refusals of the panel and the filter; the cost-centre panel; "Relatório" opening
// the account statement; the menu entry opening the screen.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "data/session.h"
#include "finance/financescreens.h"
#include "finance/frmfinanceiro.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/finance/financefixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// conta|tipo|credito|debito|doc of every ledger row in key order.
QStringList ledger() {
  // Each ledger row is rendered as one string; a null credit or debit shows as '-' and a null
  // document as an empty tail. For example, the row seeded by init reads "BB|C|1|-|": account BB,
  // type C, credit 1, no debit, no document.
  return firstColumn(QStringLiteral("select concat(conta, '|', tipo, '|', coalesce(credito, '-'), '|', "
                                    "coalesce(debito, '-'), '|', coalesce(doc, '')) from financeiro order by codigo"));
}

// Types a new entry into the panel after "Novo".
void typeEntry(TFrmFinanceiro *screen, const QString &conta, bool credit, const QString &valor, const QString &doc,
               const QString &contra) {
  // "Novo" is clicked first so the panel is in entry mode before any field is filled. Every field
  // is then set directly, with no key presses; contraAccountMakesTheDocument types and presses
  // Enter itself when the key path matters.
  child<QPushButton>(screen, "btnovo")->click();
  child<QLineEdit>(screen, "edconta")->setText(conta);
  child<DateEdit>(screen, "medata")->setDate(QDate::currentDate());
  child<QLineEdit>(screen, "eddoc")->setText(doc);
  child<QComboBox>(screen, "edhistorico")->setEditText(QStringLiteral("TRANSFERENCIA"));
  // A credit checks rbentrada and a debit checks rbsaida. transferTypedAndShown passes false here
  // and expects the typed account AA stored with type D.
  child<QRadioButton>(screen, credit ? "rbentrada" : "rbsaida")->setChecked(true);
  child<AmountEdit>(screen, "edvalor")->setText(valor);
  // An empty contra leaves a plain entry with no second side, as costCentrePanel and the refusal
  // rows use it.
  child<QLineEdit>(screen, "edcontrapartida")->setText(contra);
}

}  // namespace

// Each slot starts from the tables rebuilt by init. The login done once in initTestCase is shared
// by every slot.
class TestFrmFinanceiro : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void transferTypedAndShown();
  void contraAccountMakesTheDocument();
  void changeAndDeleteTakeBothSides();
  void refusals_data();
  void refusals();
  void costCentrePanel();
  void valuesThatDoNotFitAreRefused_data();
  void valuesThatDoNotFitAreRefused();
  void reportOpensTheAccountStatement();
  void menuEntryOpensTheScreen();
};

// Logs in once as TESOURARIA with level "5" for the whole run. Any failure text filled in by
// startFinanceScreens becomes the QVERIFY2 message.
void TestFrmFinanceiro::initTestCase() {
  QString error;
  QVERIFY2(startFinanceScreens(QStringLiteral("TESOURARIA"), QStringLiteral("5"), &error), qPrintable(error));
}

// Before each slot, five tables are emptied, accounts AA and BB are inserted, and one BB credit of
// 1 dated 2020-01-02 is added. That credit is always the first entry of ledger(). Its history "VLR
// REF REC 7" is what the history combo is checked for.
void TestFrmFinanceiro::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({"contascorrente", "financeiro", "rastro", "centrocusto", "planocontas"}, &error),
           qPrintable(error));
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('AA', 'BANCO A'), "
                             "('BB', 'BANCO B')")));
  QVERIFY(run(QStringLiteral("insert into financeiro (conta, data, historico, tipo, credito) "
                             "values ('BB', '2020-01-02', 'VLR REF REC 7', 'C', 1)")));
}

void TestFrmFinanceiro::transferTypedAndShown() {
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  // ScriptedMessages records every message shown; an empty texts() list means nothing was said.
  ScriptedMessages messages;
  // The history list offers what other screens wrote.
  child<QPushButton>(&screen, "btnovo")->click();
  QVERIFY(child<QComboBox>(&screen, "edhistorico")->findText(QStringLiteral("VLR REF REC 7")) >= 0);
  QCOMPARE(child<QPushButton>(&screen, "btsair")->text(), QStringLiteral("Cancelar"));
  QVERIFY(!child<QPushButton>(&screen, "btnovo")->isEnabled());
  child<QPushButton>(&screen, "btsair")->click();

  typeEntry(&screen, QStringLiteral("AA"), false, QStringLiteral("1.000,00"), QStringLiteral("T1"), QStringLiteral("BB"));
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  // The debit of "1.000,00" in AA with document T1 is stored as 1000 and brings a matching BB
  // credit with the same document. The seed row stays first because rows are ordered by codigo.
  QCOMPARE(ledger(), (QStringList{"BB|C|1|-|", "AA|D|-|1000|T1", "BB|C|1000|-|T1"}));
  QCOMPARE(child<QPushButton>(&screen, "btsair")->text(), QStringLiteral("Sair"));
  QVERIFY(!child<QWidget>(&screen, "pnentrada")->isEnabled());
  // Today's ledger in the grid, the saved row shown.
  auto *grid = child<RecordGrid>(&screen, "DBGrid1");
  // Only today's rows are listed, so the two transfer sides count and the 2020 seed credit does
  // not.
  QCOMPARE(grid->model()->rowCount(), 2);
  QCOMPARE(child<QLineEdit>(&screen, "edconta")->text(), QStringLiteral("AA"));
  QCOMPARE(child<AmountEdit>(&screen, "edvalor")->text(), QStringLiteral("1.000,00"));
  QVERIFY(child<QRadioButton>(&screen, "rbsaida")->isChecked());
}

void TestFrmFinanceiro::contraAccountMakesTheDocument() {
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  // No account yet: leaving its code would move the focus on to the date.
  typeEntry(&screen, QString(), true, QStringLiteral("50,00"), QString(), QString());
  // Here the contra account is typed key by key and confirmed with Enter, unlike typeEntry, so the
  // key handling runs. Lower-case "bb" is expected to find BANCO B.
  auto *contra = child<QLineEdit>(&screen, "edcontrapartida");
  contra->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), contra);
  typeText(contra, QStringLiteral("bb"));
  pressEnter();
  const QString doc = child<QLineEdit>(&screen, "eddoc")->text();
  // Only the shape is checked, two runs of six digits separated by a space, because the digits
  // differ from run to run.
  QVERIFY2(QRegularExpression(QStringLiteral("^\\d{6} \\d{6}$")).match(doc).hasMatch(), qPrintable(doc));
  QCOMPARE(child<QueryCombo>(&screen, "cbcontrapartida")->currentText(), QStringLiteral("BANCO B"));
  // QTRY_COMPARE waits for the focus to reach btgravar once Enter has been handled.
  QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(&screen, "btgravar"));
  // An unknown contra account is refused and cleared.
  contra->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), contra);
  // The field still holds "bb" from the first pass, so it is cleared before "ZZ" is typed.
  contra->clear();
  typeText(contra, QStringLiteral("ZZ"));
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{"Conta não Cadastrada"});
  QCOMPARE(contra->text(), QString());
}

void TestFrmFinanceiro::changeAndDeleteTakeBothSides() {
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  typeEntry(&screen, QStringLiteral("AA"), false, QStringLiteral("1.000,00"), QStringLiteral("T1"), QStringLiteral("BB"));
  child<QPushButton>(&screen, "btgravar")->click();
  // In edit mode the contra account is disabled, so only the amount changes. Saving 400,00 is
  // expected to rewrite both sides of the pair.
  child<QPushButton>(&screen, "btalterar")->click();
  QVERIFY(!child<QLineEdit>(&screen, "edcontrapartida")->isEnabled());
  child<AmountEdit>(&screen, "edvalor")->setText(QStringLiteral("400,00"));
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(ledger(), (QStringList{"BB|C|1|-|", "AA|D|-|400|T1", "BB|C|400|-|T1"}));

  // Deleting: "No" keeps everything, "Yes" with a reason takes both sides.
  messages.answer(QMessageBox::No);
  child<QPushButton>(&screen, "btexcluir")->click();
  // Answering No leaves the seed row and both transfer sides, three rows in all.
  QCOMPARE(ledger().size(), 3);
  messages.answer(QMessageBox::Yes);
  // The reason given to the input prompt is stored as obs in rastro, once for each deleted side,
  // hence the count of 2.
  messages.answerInput(QStringLiteral("DIGITADO ERRADO"));
  child<QPushButton>(&screen, "btexcluir")->click();
  QCOMPARE(ledger(), QStringList{"BB|C|1|-|"});
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'E' and obs = 'DIGITADO ERRADO'")), 2);
  QCOMPARE(child<RecordGrid>(&screen, "DBGrid1")->model()->rowCount(), 0);
  // Nothing shown any more.
  messages.clear();
  // messages.clear() drops the earlier deletion prompts, so the comparison sees only the refusal
  // for an empty selection.
  child<QPushButton>(&screen, "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList{"Selecione um Registro"});
}

// Two refusal cases: a contra account typed with no document, and an account ZZ that init never
// inserted, which fails even with document D1.
void TestFrmFinanceiro::refusals_data() {
  QTest::addColumn<QString>("conta");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QString>("contra");
  QTest::addColumn<QString>("said");
  QTest::newRow("contra account without document")
      << "AA" << "" << "BB" << "Preenchimento Obrigatório de Documento para Contra Partida";
  QTest::newRow("unknown account") << "ZZ" << "D1" << "" << "Conta não Cadastrada";
}

void TestFrmFinanceiro::refusals() {
  QFETCH(QString, conta);
  QFETCH(QString, doc);
  QFETCH(QString, contra);
  QFETCH(QString, said);
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  // Each case saves a credit of 10,00, so any row written would show up in the ledger count below.
  typeEntry(&screen, conta, true, QStringLiteral("10,00"), doc, contra);
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{said});
  // Only the seed row may remain after a refusal.
  QCOMPARE(ledger().size(), 1);
  // Still entering: what was typed is kept for the user to mend.
  QCOMPARE(child<QPushButton>(&screen, "btsair")->text(), QStringLiteral("Cancelar"));
}

// The cost-centre panel stays hidden until btcentrocusto is clicked, and a second click hides it
// again. For this debit entry, a share is expected with tipo 'P', its amount in saida, and the
// entry's document and history copied.
void TestFrmFinanceiro::costCentrePanel() {
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  typeEntry(&screen, QStringLiteral("AA"), false, QStringLiteral("300,00"), QStringLiteral("NF9"), QString());
  child<QPushButton>(&screen, "btgravar")->click();
  auto *panel = child<QWidget>(&screen, "pncentrocusto");
  QVERIFY(!panel->isVisible());
  child<QPushButton>(&screen, "btcentrocusto")->click();
  QVERIFY(panel->isVisible());
  child<QLineEdit>(&screen, "edsigla")->setText(QStringLiteral("SP"));
  child<AmountEdit>(&screen, "edvalorcc")->setText(QStringLiteral("120,00"));
  child<QPushButton>(&screen, "btinserir")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(child<RecordGrid>(&screen, "DBGrid2")->model()->rowCount(), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from centrocusto where documento = 'NF9' and tipo = 'P' and saida = 120 "
                               "and historico = 'TRANSFERENCIA'")),
           1);
  auto *shares = child<RecordGrid>(&screen, "DBGrid2");
  messages.answer(QMessageBox::Yes);
  messages.answerInput(QStringLiteral("ERRADO"));
  // Double-clicking row 0 of the share grid, with Yes and a reason queued, is expected to delete
  // the share from the table and the grid.
  emit shares->rowDoubleClicked(0);
  QCOMPARE(rows(QStringLiteral("select count(*) from centrocusto")), 0);
  QCOMPARE(shares->model()->rowCount(), 0);
  child<QPushButton>(&screen, "btcentrocusto")->click();
  QVERIFY(!panel->isVisible());
}

// Both fields get an unreadable text row and a 17-digit amount row. The entry's own amount also
// refuses negative and zero values with "Valor Inválido!". A share refuses a negative value with
// its own wording, and no zero row is listed for it.
void TestFrmFinanceiro::valuesThatDoNotFitAreRefused_data() {
  QTest::addColumn<QString>("field");  // "edvalor" of the entry, or "edvalorcc" of a cost-centre share
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("said");  // what the message says (contains)
  for (const char *field : {"edvalor", "edvalorcc"}) {
    QTest::addRow("%s: text", field) << field << "abc" << "'abc' não é um valor numérico válido";
    QTest::addRow("%s: too many digits", field) << field << "12345678901234567,00" << "excede o limite de";
  }
  QTest::newRow("edvalor: negative") << "edvalor" << "-10,00" << "Valor Inválido!";
  QTest::newRow("edvalor: zero") << "edvalor" << "0,00" << "Valor Inválido!";
  QTest::newRow("edvalorcc: negative") << "edvalorcc" << "-10,00" << "O valor -10,00 não pode ser negativo.";
}

// A value that does not fit is said and nothing is written: no ledger row beyond the one saved first, no
// share, no audit row.
void TestFrmFinanceiro::valuesThatDoNotFitAreRefused() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, said);
  TFrmFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  // For a share row, the entry is first saved with a valid 300,00 so the bad value goes into the
  // share. Otherwise the bad value is the entry's own amount and the save itself must refuse it.
  const bool share = field == u"edvalorcc";
  typeEntry(&screen, QStringLiteral("AA"), false, share ? QStringLiteral("300,00") : typed, QStringLiteral("NF7"),
            QString());
  child<QPushButton>(&screen, "btgravar")->click();
  // The ledger and the audit count are taken after the save, so the share case compares against
  // the saved entry.
  const QStringList before = ledger();
  const int audited = rows(QStringLiteral("select count(*) from rastro"));
  if (share) {
    // The valid 300,00 entry must be saved without any message before the share is tried.
    QCOMPARE(messages.texts(), QStringList());
    child<QPushButton>(&screen, "btcentrocusto")->click();
    child<QLineEdit>(&screen, "edsigla")->setText(QStringLiteral("SP"));
    child<AmountEdit>(&screen, "edvalorcc")->setText(typed);
    child<QPushButton>(&screen, "btinserir")->click();
  }
  // Exactly one message is expected, shown with the error icon, whichever field was refused.
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().first().contains(said), qPrintable(messages.texts().first()));
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Error);
  QCOMPARE(ledger(), before);
  // Two rows in the share case (the seed plus the saved entry), otherwise only the seed.
  QCOMPARE(ledger().size(), share ? 2 : 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from centrocusto")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), audited);
}

void TestFrmFinanceiro::reportOpensTheAccountStatement() {
  QStringList opened;
  // The hook takes every dialog opened through Screens, records its title and returns Rejected, so
  // no modal window blocks the test.
  Screens::setHook([&](QDialog *d) {
    opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  {
    TFrmFinanceiro screen;
    QVERIFY(showActive(&screen));
    child<QPushButton>(&screen, "btrelatorio")->click();
  }
  // Clearing the hook lets later slots open dialogs normally.
  Screens::setHook({});
  QCOMPARE(opened, QStringList{"Extrato de Conta"});
}

void TestFrmFinanceiro::menuEntryOpensTheScreen() {
  // The menu path is matched by its visible labels. The entry must be enabled, open exactly one
  // screen with the given title, and say nothing.
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Financeiro > Fluxo de Caixa"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{"Financeiro - Fluxo Caixa"});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmFinanceiro)
#include "tst_frmfinanceiro.moc"
