/*
 * Drives the supplier and producer registration screen, TFrmCadFornecedores, against a test
 * database and checks both the widgets and the rows it writes. initTestCase starts the registry
 * fixture once and adds users whose "cadastro" and "rh" levels grade what the screen allows. init
 * empties every table the tests touch before each test and logs in as the RH user, so each test
 * starts on empty tables with full rights unless it logs in as someone else. Tests open the screen
 * with openScreen, call its slots or send it keys and clicks, and collect every message it raises
 * in ScriptedMessages. They then compare focus, state, grid cells and written rows, including the
 * "rastro" rows each write leaves behind. The first group covers the record itself; the second
 * covers the employee tabs: loans, absences, overtime, branch assignment and the resignation
 * notice.
 */
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "common/report/render.h"
#include "data/session.h"
#include "registries/frmcadfornecedores.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/testdatabase.h"

// Qt Test runs each private slot as one test, with init before each. A slot that has a "_data"
// partner runs once for every row that partner adds with newRow, and reads that row's columns with
// QFETCH.
class TestFornecedores : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void rightsGradeTheButtons_data();
  void rightsGradeTheButtons();
  void rightsAreReadAgainOnReturningToBrowse();
  void kindLeadsToItsOwnDocuments_data();
  void kindLeadsToItsOwnDocuments();
  void invalidDocumentKeepsTheFocus_data();
  void invalidDocumentKeepsTheFocus();
  void changedRowKeepsItsStoredDocument_data();
  void changedRowKeepsItsStoredDocument();
  void missingDocumentAsksToGoOn_data();
  void missingDocumentAsksToGoOn();
  void duplicateDocumentCancelsTheNewRecord();
  void sellerNeedsANickname();
  void insertThenChangeWriteTheirColumns();
  void generalTabShowsEveryFieldInItsOrder();
  void deletionRefusedWhileInUse_data();
  void deletionRefusedWhileInUse();
  void copyIntoClientsOnlyOnce_data();
  void copyIntoClientsOnlyOnce();
  void brokersBecomeSellersOnce();
  void aRefusedBrokerLeavesNoneImported();
  void reportOpensTheListingWithItsTitle();
  void lookupHandsTheChosenRowBack_data();
  void lookupHandsTheChosenRowBack();

  void confidentialPayStaysForUsersWithoutRh();
  void employeeChangeNeedsAPerson();
  void movementsWaitWhileARecordIsEdited();
  void loansKeepARunningBalance();
  void loanBalanceIsExact_data();
  void loanBalanceIsExact();
  void absencesAreRecordedOnLeaving_data();
  void absencesAreRecordedOnLeaving();
  void overtimeIsRecordedOnLeavingTheQuantity();
  void sellersAreAssignedOneAfterAnother();
  void aRefusedAuditRowUndoesItsWrite_data();
  void aRefusedAuditRowUndoesItsWrite();
  void resignationNoticeNamesThePersonAndTheEmployer();
};

namespace {

// Default caption for the screen. The report test shows that the screen picks which report to
// open, and its title, from this window title, so tests that care about the caption pass another
// one to openScreen.
const QString kProdutores = QStringLiteral("Cadastro de Produtores/Vendedores");

// Shorthand for looking up a QPushButton of the screen by its object name, used by most of the
// button checks.
QPushButton *button(QWidget *s, const QString &name) { return child<QPushButton>(s, name); }

// A row of fornecedores from column values; returns its code.
int supplier(const QVariantMap &columns) { return insertRow(QStringLiteral("fornecedores"), columns); }

// Adds a user with a fixed password and level "5" for tabelas and financeiro. Only cadastro and rh
// vary. Cadastro grades the record buttons, as rightsGradeTheButtons shows. Rh decides whether pay
// and loans are visible and which kind a new record starts on: rh "5" starts on "F", rh "1" starts
// on an empty kind.
void addUser(const QString &name, const QString &cadastro, const QString &rh) {
  run(QStringLiteral("insert into usuarios (nome, senha, cadastro, tabelas, financeiro, rh) values (?, 'X', ?, '5', '5', ?)"),
       {name, cadastro, rh});
}

// Returns an owning pointer, so each test's screen is destroyed when the test's scope ends and no
// window carries over into the next test.
std::unique_ptr<TFrmCadFornecedores> openScreen(const QString &caption = kProdutores) {
  auto s = std::make_unique<TFrmCadFornecedores>();
  s->setWindowTitle(caption);
  s->show();
  s->activateWindow();
  // The focus checks read QApplication::focusWidget, which only reports a widget in the active
  // window, so the test waits for activation. A failed wait only warns, and the focus comparisons
  // that follow then fail with their own messages.
  if (!QTest::qWaitForWindowActive(s.get())) qWarning("screen not active");
  return s;
}

// Finds the row by its code on the search tab and shows it on "Dados Gerais".
void showRow(TFrmCadFornecedores *s, int codigo) {
  // The order matters. Picking the code search and typing the code come first; the exit handler
  // then lists the match, and only after that does the double-click handler have a current grid
  // row to load into "Dados Gerais".
  child<QRadioButton>(s, "rbcodigo")->setChecked(true);
  s->searchField()->setText(QString::number(codigo));
  s->edpesquisaExit();
  s->DBGrid1DblClick();
}

// Widget that holds keyboard focus now. The focus-walking tests compare it after every Enter.
QWidget *focused() { return QApplication::focusWidget(); }

// The screen treats Return in a field as a move to the next field, so most tests walk the form
// with this instead of Tab.
void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

}  // namespace

void TestFornecedores::initTestCase() {
  QString error;
  // Fixture start-up runs once for the whole run; on failure it fills error and the run stops with
  // that text.
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  // RH holds full rights on both scales. BALCAO has full record rights but rh "1", which hides pay
  // and leaves a new record's kind empty.
  addUser(QStringLiteral("RH"), QStringLiteral("5"), QStringLiteral("5"));
  addUser(QStringLiteral("BALCAO"), QStringLiteral("5"), QStringLiteral("1"));
  // CAD0 to CAD5 carry cadastro levels 0 to 5 with rh "1", one user for each row of
  // rightsGradeTheButtons.
  for (const QString level : {"0", "1", "2", "3", "4", "5"})
    addUser(QStringLiteral("CAD") + level, level, QStringLiteral("1"));
}

void TestFornecedores::init() {
  QString error;
  // Every table a test writes, directly or through the screen, has to be listed here. Otherwise
  // its rows would leak into the next test's counts, such as "select count(*) from rastro" being
  // expected to be 0.
  QVERIFY2(RegistryFixture::clean({"fornecedores", "clientes", "corretores", "emprestimos", "faltasfunc", "horasextras",
                                   "rastro", "seguros", "docpagar"}, &error), qPrintable(error));
  // Logging back in as RH undoes any login a previous test made, since the session is shared by
  // all tests.
  Session::instance().login(QStringLiteral("RH"));
}

// ---- the record ----

void TestFornecedores::rightsGradeTheButtons_data() {
  // Each row maps one cadastro level to the expected enabled state of the grouped buttons. Level 0
  // behaves like level 1, and only level 5 enables first and last on the employee tab.
  QTest::addColumn<QString>("cadastro");
  QTest::addColumn<bool>("novo");
  QTest::addColumn<bool>("alterar");
  QTest::addColumn<bool>("excluir");
  QTest::addColumn<bool>("firstAndLast");  // of the employee tab
  QTest::newRow("1 looks only") << "1" << false << false << false << false;
  QTest::newRow("2 adds") << "2" << true << false << false << false;
  QTest::newRow("3 adds and changes") << "3" << true << true << false << false;
  QTest::newRow("4 also deletes and reports") << "4" << true << true << true << false;
  QTest::newRow("5 also first and last") << "5" << true << true << true << true;
  QTest::newRow("0 is treated as looking only") << "0" << false << false << false << false;
}

void TestFornecedores::rightsGradeTheButtons() {
  QFETCH(QString, cadastro);
  QFETCH(bool, novo);
  QFETCH(bool, alterar);
  QFETCH(bool, excluir);
  QFETCH(bool, firstAndLast);
  // The login comes before openScreen because the tests show the screen reading the user's rights
  // when it opens and when it returns to browsing.
  Session::instance().login(QStringLiteral("CAD") + cadastro);
  // Collects the messages the screen raises so they can be compared, and answers questions with
  // whatever the test scripted through answer().
  ScriptedMessages messages;
  auto s = openScreen();

  QCOMPARE(button(s.get(), "btnovo")->isEnabled(), novo);
  QCOMPARE(button(s.get(), "btalterar")->isEnabled(), alterar);
  QCOMPARE(button(s.get(), "btalterar2")->isEnabled(), alterar);
  QCOMPARE(button(s.get(), "btexcluir")->isEnabled(), excluir);
  // The report button follows the delete right, which level 4 is the first to grant.
  QCOMPARE(button(s.get(), "btrelatorio")->isEnabled(), excluir);
  QCOMPARE(button(s.get(), "btprimeiro2")->isEnabled(), firstAndLast);
  QCOMPARE(button(s.get(), "btultimo2")->isEnabled(), firstAndLast);
  // whatever the level: previous and next, "Cliente", no "Gravar", and both cancel buttons read "Sair"
  for (const QString name : {"btanterior", "btproximo", "btanterior2", "btproximo2", "btcliente"})
    QVERIFY2(button(s.get(), name)->isEnabled(), qPrintable(name));
  // In browse state nothing is being edited, so neither save button is enabled and both cancel
  // buttons offer to leave the screen.
  QVERIFY(!button(s.get(), "btgravar")->isEnabled());
  QVERIFY(!button(s.get(), "btgravar2")->isEnabled());
  QCOMPARE(button(s.get(), "btcancelar")->text(), QStringLiteral("Sair"));
  QCOMPARE(button(s.get(), "btcancelar2")->text(), QStringLiteral("Sair"));
  // the general tab has no first and last buttons
  QVERIFY(!s->findChild<QPushButton *>("btprimeiro"));
  QVERIFY(!s->findChild<QPushButton *>("btultimo"));
  // Opening the screen must not raise any message at any level.
  QVERIFY(messages.calls.isEmpty());
}

// Lowers CAD5 to level 1 while a new record is open, then cancels. The buttons end up disabled, so
// the rights were read again on returning to browse. The level is restored right after the cancel,
// so any later re-read would have found level 5 and enabled them again.
void TestFornecedores::rightsAreReadAgainOnReturningToBrowse() {
  Session::instance().login(QStringLiteral("CAD5"));
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  QVERIFY(run(QStringLiteral("update usuarios set cadastro = '1' where nome = 'CAD5'")));
  s->btcancelarClick();
  QVERIFY(run(QStringLiteral("update usuarios set cadastro = '5' where nome = 'CAD5'")));
  // Cancelling a new record returns to browse. The later isVisible check shows it does not close
  // the screen the way "Sair" would.
  QCOMPARE(s->state(), RecordScreen::State::Browse);
  QVERIFY(!button(s.get(), "btnovo")->isEnabled());
  QVERIFY(!button(s.get(), "btalterar")->isEnabled());
  // The screen is still open after the cancel, so cancelling a new record does not close it.
  QVERIFY(s->isVisible());
}

void TestFornecedores::kindLeadsToItsOwnDocuments_data() {
  // Kind "F" leads Enter to the CPF field and then RG and issuing body; kind "J" leads to the CNPJ
  // field and then the IE and IM fields. Both paths end on the name.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("digits");
  QTest::addColumn<QStringList>("after");  // the fields Enter then walks, ending at the name
  // The document values in both rows pass their check digits, so Enter moves on without an error
  // message.
  QTest::newRow("person") << "F" << "mecpf" << "11144477735" << QStringList{"edrg", "meorgao", "ednome"};
  QTest::newRow("company") << "J" << "mecgc" << "11222333000181" << QStringList{"edie", "edim", "ednome"};
}

void TestFornecedores::kindLeadsToItsOwnDocuments() {
  QFETCH(QString, kind);
  QFETCH(QString, document);
  QFETCH(QString, digits);
  QFETCH(QStringList, after);
  Session::instance().login(QStringLiteral("BALCAO"));  // starts on an empty kind
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  auto *cbtipo = child<CodeCombo>(s.get(), "cbtipo");
  // A new record puts focus on the kind combo first, and for BALCAO the kind starts with no code.
  QCOMPARE(focused(), cbtipo);
  QCOMPARE(cbtipo->code(), QString());
  cbtipo->setCode(kind);
  enter(cbtipo);
  auto *doc = child<MaskedEdit>(s.get(), document);
  QCOMPARE(focused(), doc);
  doc->setValue(digits);
  // Each Enter moves focus one field along the path for the chosen kind; the names are compared so
  // a failure shows which field was reached.
  for (const QString &name : after) {
    enter(focused());
    QCOMPARE(focused()->objectName(), name);
  }
  QVERIFY(messages.calls.isEmpty());
}

void TestFornecedores::invalidDocumentKeepsTheFocus_data() {
  // For each kind, a document that fails validation raises an error and holds the focus, and the
  // valid value given next moves on to the field named in "next".
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("bad");
  QTest::addColumn<QString>("good");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("next");
  QTest::newRow("CPF check digit") << "F" << "mecpf" << "11144477730" << "11144477735" << "C.P.F. inválido" << "edrg";
  // Seven digits are too few for a CPF, so a short value gets the same "C.P.F. inválido" message
  // as a wrong check digit.
  QTest::newRow("CPF too short") << "F" << "mecpf" << "1114447" << "52998224725" << "C.P.F. inválido" << "edrg";
  QTest::newRow("CNPJ check digit") << "J" << "mecgc" << "11222333000180" << "11222333000181" << "CNPJ inválido" << "edie";
}

void TestFornecedores::invalidDocumentKeepsTheFocus() {
  QFETCH(QString, kind);
  QFETCH(QString, field);
  QFETCH(QString, bad);
  QFETCH(QString, good);
  QFETCH(QString, message);
  QFETCH(QString, next);
  Session::instance().login(QStringLiteral("BALCAO"));
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  child<CodeCombo>(s.get(), "cbtipo")->setCode(kind);
  // Enter on the kind combo moves focus to that kind's document field.
  enter(focused());
  auto *doc = child<MaskedEdit>(s.get(), field);
  QCOMPARE(focused(), doc);

  doc->setValue(bad);
  enter(doc);
  // Exactly one message is raised. It has the error icon and the "Atenção" title, and its text
  // depends on the document kind.
  QCOMPARE(messages.texts(), QStringList{message});
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Atenção"));
  QCOMPARE(focused(), doc);
  // a button pressed meanwhile does not run
  QTest::mouseClick(button(s.get(), "btgravar"), Qt::LeftButton);
  QCOMPARE(focused(), doc);
  QCOMPARE(rows("select count(*) from fornecedores"), 0);

  // Clears the captured messages so that only what the valid value raises is checked next.
  messages.clear();
  doc->setValue(good);
  enter(doc);
  QVERIFY(messages.calls.isEmpty());
  QCOMPARE(focused()->objectName(), next);
}

// A stored row whose document fails the check digits can still be changed and saved. The stored
// document is written back unchanged and only the edited field differs.
void TestFornecedores::changedRowKeepsItsStoredDocument_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("next");
  // documents that fail the check digits, as rows brought in from elsewhere may hold them
  QTest::newRow("person's CPF") << "F" << "cpf" << "mecpf" << "11144477730" << "edrg";
  QTest::newRow("company's CNPJ") << "J" << "cnpj" << "mecgc" << "11222333000180" << "edie";
}

void TestFornecedores::changedRowKeepsItsStoredDocument() {
  QFETCH(QString, kind);
  QFETCH(QString, column);
  QFETCH(QString, field);
  QFETCH(QString, stored);
  QFETCH(QString, next);
  // supplier returns the new row's code, which showRow uses to search for and load the row.
  const int codigo = supplier({{"tipo", kind}, {column, stored}, {"nome", "ANTIGO"}});
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  s->btalterarClick();
  // Changing a record puts focus on the kind combo, and one Enter moves on to that kind's document
  // field.
  QCOMPARE(focused()->objectName(), QStringLiteral("cbtipo"));
  enter(focused());
  QCOMPARE(focused()->objectName(), field);
  enter(focused());  // the check digits are not asked of a row being changed
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QCOMPARE(focused()->objectName(), next);
  child<QLineEdit>(s.get(), "edfantasia")->setText(QStringLiteral("NOVA"));
  s->btgravarClick();
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QCOMPARE(s->state(), RecordScreen::State::Browse);
  // concat joins the stored document and fantasia with "|", so one query checks both. For the
  // person row the expected value is the stored CPF followed by "|NOVA".
  QCOMPARE(scalar(QStringLiteral("select concat(%1, '|', fantasia) from fornecedores where codigo = ?").arg(column),
                  {codigo}).toString(),
           stored + QStringLiteral("|NOVA"));
}

void TestFornecedores::missingDocumentAsksToGoOn_data() {
  // Leaving an empty document asks "Deseja prosseguir?" under a title that names the missing
  // document. No gives up the whole new record; Yes stays in the form and moves on.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("goesOn");
  QTest::newRow("company, No cancels") << "J" << "CNPJ não Informado" << int(QMessageBox::No) << false;
  QTest::newRow("company, Yes goes on") << "J" << "CNPJ não Informado" << int(QMessageBox::Yes) << true;
  QTest::newRow("person, No cancels") << "F" << "CPF não Informado" << int(QMessageBox::No) << false;
}

void TestFornecedores::missingDocumentAsksToGoOn() {
  QFETCH(QString, kind);
  QFETCH(QString, title);
  QFETCH(int, answer);
  QFETCH(bool, goesOn);
  Session::instance().login(QStringLiteral("BALCAO"));
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  child<CodeCombo>(s.get(), "cbtipo")->setCode(kind);
  enter(focused());
  child<QLineEdit>(s.get(), "edfantasia")->setText(QStringLiteral("TYPED"));
  // The answer has to be scripted before the Enter that raises the question, because the question
  // is asked during that key press.
  messages.answer(QMessageBox::StandardButton(answer));
  enter(focused());  // leaves the empty document
  QCOMPARE(messages.texts(), QStringList{"Deseja prosseguir?"});
  QCOMPARE(messages.calls.at(0).title, title);
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Question);
  QCOMPARE(messages.calls.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
  // A new record in progress reads as State::Edit, so only a No answer brings the screen back to
  // browse.
  QCOMPARE(s->state(), goesOn ? RecordScreen::State::Edit : RecordScreen::State::Browse);
  if (goesOn) {
    // Only the company case answers Yes, so the next field is the IE field, which follows the
    // CNPJ.
    QCOMPARE(focused()->objectName(), QStringLiteral("edie"));
  } else {
    // the record is given up: nothing typed stays, nothing is written
    QCOMPARE(child<QLineEdit>(s.get(), "edfantasia")->text(), QString());
    QCOMPARE(rows("select count(*) from fornecedores"), 0);
    QCOMPARE(rows("select count(*) from rastro"), 0);
  }
}

void TestFornecedores::duplicateDocumentCancelsTheNewRecord() {
  // Stores a supplier whose CPF the new record then repeats.
  supplier({{"tipo", "F"}, {"cpf", "52998224725"}, {"nome", "ANA"}});
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();  // a user with rh "5" starts on a person's CPF
  auto *mecpf = child<MaskedEdit>(s.get(), "mecpf");
  QCOMPARE(child<CodeCombo>(s.get(), "cbtipo")->code(), QStringLiteral("F"));
  QCOMPARE(focused(), mecpf);
  mecpf->setValue(QStringLiteral("52998224725"));
  enter(mecpf);
  // A CPF that is already stored gives up the new record at once, back in browse, and the table
  // still holds only the earlier row.
  QCOMPARE(messages.texts(), QStringList{"Registro já cadastrado!"});
  QCOMPARE(s->state(), RecordScreen::State::Browse);
  QCOMPARE(rows("select count(*) from fornecedores"), 1);
}

// A function of "VENDEDOR" requires a nickname. It is asked for both when leaving the function
// field and when saving, and once filled in the record saves.
void TestFornecedores::sellerNeedsANickname() {
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  child<MaskedEdit>(s.get(), "mecpf")->setValue(QStringLiteral("11144477735"));
  child<QLineEdit>(s.get(), "ednome")->setText(QStringLiteral("JOSE"));
  auto *funcao = child<QLineEdit>(s.get(), "EdFuncao");
  // Focus is set on the function field first, so the Enter that follows leaves that field and runs
  // its check.
  funcao->setFocus();
  funcao->setText(QStringLiteral("VENDEDOR"));
  enter(funcao);
  QCOMPARE(messages.texts(), QStringList{"Preencha o Apelido do Vendedor(a)!"});
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Information);
  // After the information message focus goes to the nickname field, ready for the missing value.
  QCOMPARE(focused(), child<QLineEdit>(s.get(), "edapelido"));

  // saving without it is refused the same way
  messages.clear();
  s->btgravarClick();
  QCOMPARE(messages.texts(), QStringList{"Preencha o Apelido do Vendedor(a)!"});
  // The save refused for the missing nickname writes no row.
  QCOMPARE(rows("select count(*) from fornecedores"), 0);

  messages.clear();
  child<QLineEdit>(s.get(), "edapelido")->setText(QStringLiteral("ZE"));
  s->btgravarClick();
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  // After the nickname is filled in the same save goes through without a message, and the row
  // keeps it.
  QCOMPARE(scalar("select apelido from fornecedores where nome = 'JOSE'").toString(), QStringLiteral("ZE"));
}

void TestFornecedores::generalTabShowsEveryFieldInItsOrder() {
  // The general tab's controls in the order they are entered. Each must be visible, lie inside the
  // fields panel, overlap no other visible control, and be reached by the focus chain in exactly
  // this order.
  const QStringList order{"cbtipo",     "mecgc",    "edie",       "edim",      "mecpf",        "edrg",
                          "meorgao",    "EdCodigo", "ednome",     "edfantasia", "EdContato",   "EdEndereco",
                          "EdBairro",   "EdCidade", "cbestado",   "mecep",     "mefone1",      "mefone2",
                          "mefone3",    "Edemail",  "edhome",     "edapelido", "EdFuncao",     "cbsituacao",
                          "edbanco",    "edagencia", "edcc",      "chtipocc",  "medtnasc",     "cbsexo",
                          "edplanoconta", "chpagarvital", "chDebencargos", "Memo1"};
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  // Sizes the window to its minimum size hint so that cramped layouts show up as overlaps.
  // QTRY_COMPARE waits because the window system can apply the resize later.
  s->resize(s->minimumSizeHint());
  QTRY_COMPARE(s->size(), s->minimumSizeHint());
  QWidget *panel = s->fieldsPanel();
  QVERIFY(panel->isVisible());

  // Seen whole: inside the panel, and no control drawn over another.
  QList<QWidget *> shown;
  // Only the panel's direct visible children are tested for overlap; the field check below looks
  // up each named control by name.
  for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown << w;
  for (const QString &name : order) {
    QWidget *w = child<QWidget>(panel, name);
    // contains on the panel's rect requires the whole control, not just part of it, to lie inside
    // the panel.
    QVERIFY2(w->isVisible() && panel->rect().contains(w->geometry()), qPrintable(name));
  }
  // Compares every pair once (j starts after i), so n controls take n·(n−1)/2 checks, and the
  // failure names both controls.
  for (int i = 0; i < shown.size(); ++i)
    for (int j = i + 1; j < shown.size(); ++j)
      QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
               qPrintable(shown[i]->objectName() + QStringLiteral(" and ") + shown[j]->objectName() +
                          QStringLiteral(" overlap")));

  // Reached from the keyboard in the order of entry: the chain that Tab and Enter follow.
  QStringList reached;
  QWidget *w = child<QWidget>(panel, QStringLiteral("cbtipo"));
  // Follows nextInFocusChain from the kind combo and keeps only widgets the keyboard can reach. A
  // widget with a focus proxy is skipped because its proxy is what takes the focus. The 500-step
  // cap ends the walk if the chain never comes back round.
  for (int steps = 0; steps < 500 && w; ++steps, w = w->nextInFocusChain()) {
    if (!panel->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
        w->focusProxy())
      continue;
    // an editable combo takes the focus through its own edit
    QWidget *control = qobject_cast<QComboBox *>(w->parentWidget()) ? w->parentWidget() : w;
    // The first name seen twice means the chain has come back round, so the walk ends there.
    if (reached.contains(control->objectName())) break;
    reached << control->objectName();
  }
  QCOMPARE(reached, order);
}

// Saves a new record with values of several types, then changes it. The test checks how each
// widget's value is stored and which columns a change resets, and that each write leaves one
// rastro row of its own.
void TestFornecedores::insertThenChangeWriteTheirColumns() {
  // A company row whose nickname "NORTE" is the branch picked below, so the new row's "empresa"
  // must hold this row's code.
  const int repasse = supplier({{"tipo", "J"}, {"nome", "REPASSE NORTE LTDA"}, {"apelido", "NORTE"}});
  ScriptedMessages messages;
  auto s = openScreen();
  s->btnovoClick();
  child<MaskedEdit>(s.get(), "mecpf")->setValue(QStringLiteral("11144477735"));
  child<QLineEdit>(s.get(), "ednome")->setText(QStringLiteral("MARIA DAS DORES"));
  child<QComboBox>(s.get(), "cbestado")->setEditText(QStringLiteral("SP"));
  child<MaskedEdit>(s.get(), "mefone1")->setValue(QStringLiteral("98981234567"));
  // Checkboxes are stored in different forms: chtipocc as "S" or "N", chpagarvital and
  // chDebencargos as 1 or 0.
  child<QCheckBox>(s.get(), "chtipocc")->setChecked(true);
  child<QCheckBox>(s.get(), "chpagarvital")->setChecked(true);
  child<CodeCombo>(s.get(), "cbsexo")->setCode(QStringLiteral("F"));
  child<QComboBox>(s.get(), "cbfilial")->setEditText(QStringLiteral("NORTE"));
  // Amounts are typed with "." for thousands and "," for decimals, so "1.500,50" is stored as
  // 1500.5.
  child<AmountEdit>(s.get(), "edsalario")->setText(QStringLiteral("1.500,50"));
  // Dates are typed day first, so this text is stored as the date QDate(2020, 1, 2), which the
  // query below compares.
  child<MaskedEdit>(s.get(), "medtadmissao")->setText(QStringLiteral("02/01/2020"));
  s->btgravarClick();
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QCOMPARE(s->state(), RecordScreen::State::Browse);

  const int codigo = scalar("select codigo from fornecedores where nome = 'MARIA DAS DORES'").toInt();
  QVERIFY(codigo > 0);
  // After saving, the code field shows the code the database gave the new row.
  QCOMPARE(child<QLineEdit>(s.get(), "EdCodigo")->text(), QString::number(codigo));
  QSqlQuery q;
  QVERIFY(q.exec(QStringLiteral("select tipo, cpf, estado, fone1, tipocc, pagarvital, debencargos, sexo, empresa, salario, "
                                "premio, dtadmissao, nfilhos is null, dtdemissao is null, contacontabil is null "
                                "from fornecedores where codigo = %1").arg(codigo)));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("F"));
  QCOMPARE(q.value(1).toString(), QStringLiteral("11144477735"));
  QCOMPARE(q.value(2).toString(), QStringLiteral("SP"));
  QCOMPARE(q.value(3).toString(), QStringLiteral("98981234567"));
  QCOMPARE(q.value(4).toString(), QStringLiteral("S"));
  QCOMPARE(q.value(5).toInt(), 1);
  QCOMPARE(q.value(6).toInt(), 0);
  QCOMPARE(q.value(7).toString(), QStringLiteral("F"));
  QCOMPARE(q.value(8).toInt(), repasse);
  QCOMPARE(q.value(9).toDouble(), 1500.5);
  // The premio field was left empty, and a new row stores it as 0.
  QCOMPARE(q.value(10).toDouble(), 0.0);
  QCOMPARE(q.value(11).toDate(), QDate(2020, 1, 2));
  // The counts, resignation date and account stay null on an insert, unlike the change below.
  QVERIFY(q.value(12).toBool());  // an empty count is no value on a new row
  QVERIFY(q.value(13).toBool());
  QVERIFY(q.value(14).toBool());
  QCOMPARE(rows("select count(*) from rastro where rotina = 'FORNECEDOR' and operacao = 'I' and "
                 "historico = 'MARIA DAS DORES' and favorecido = ?", {codigo}),
           1);

  // a change writes the counts as 0 and resets the columns the screen does not show
  QVERIFY(run("update fornecedores set contacontabil = 7, com2setorpme = 'S' where codigo = ?", {codigo}));
  showRow(s.get(), codigo);
  // Changing a row puts focus on the kind combo, the same as a new record.
  s->btalterarClick();
  QCOMPARE(focused(), child<CodeCombo>(s.get(), "cbtipo"));
  child<QLineEdit>(s.get(), "ednome")->setText(QStringLiteral("MARIA DAS DORES SILVA"));
  // Clearing the admission date stores null rather than an empty or zero date.
  child<MaskedEdit>(s.get(), "medtadmissao")->setText(QString());
  child<QCheckBox>(s.get(), "chtipocc")->setChecked(false);
  s->btgravarClick();
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QVERIFY(q.exec(QStringLiteral("select nome, nfilhos, ndependentes, contacontabil, com2setorpme, dtadmissao is null, "
                                "tipocc, salario, empresa from fornecedores where codigo = %1").arg(codigo)));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("MARIA DAS DORES SILVA"));
  // After a change the counts are written as 0, not left null, and the hidden columns are reset:
  // the account to 0 and com2setorpme to an empty string that is not null.
  QCOMPARE(q.value(1).toInt(), 0);
  QVERIFY(!q.value(1).isNull());
  QCOMPARE(q.value(2).toInt(), 0);
  QCOMPARE(q.value(3).toInt(), 0);
  QCOMPARE(q.value(4).toString(), QString(""));
  QVERIFY(!q.value(4).isNull());
  QVERIFY(q.value(5).toBool());
  QCOMPARE(q.value(6).toString(), QStringLiteral("N"));
  // Salary and branch, untouched in this change, keep the values from the insert.
  QCOMPARE(q.value(7).toDouble(), 1500.5);
  QCOMPARE(q.value(8).toInt(), repasse);
  // The change's rastro row uses operation "A" and the new name, apart from the "I" row of the
  // insert.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'FORNECEDOR' and operacao = 'A' and "
                 "historico = 'MARIA DAS DORES SILVA' and favorecido = ?", {codigo}),
           1);
}

void TestFornecedores::deletionRefusedWhileInUse_data() {
  // Names the table given a row that refers to the supplier: a sale whose seller it is, or a
  // payable whose supplier it is. The empty row leaves the supplier unreferenced, so it can be
  // deleted.
  QTest::addColumn<QString>("user");  // the row that refers to the supplier
  QTest::newRow("seller with a sale") << "seguros";
  QTest::newRow("supplier with a payable") << "docpagar";
  QTest::newRow("free") << "";
}

void TestFornecedores::deletionRefusedWhileInUse() {
  QFETCH(QString, user);
  // The CPF is set empty on purpose, since the rastro row of a deletion below is matched on an obs
  // built from the documents.
  const int codigo = supplier({{"tipo", "J"}, {"cnpj", "11222333000181"}, {"cpf", ""}, {"nome", "PAPELARIA"}});
  if (user == "seguros")
    QVERIFY(run("insert into seguros (produto, proposta, seguradora, vendedor, producao) values (1, 'P1', 1, ?, '2024-01-01')", {codigo}));
  if (user == "docpagar")
    QVERIFY(run("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                 "values (?, 'N', '01', 'NF1', '2024-01-01', '2024-02-01', 10)",
                 {codigo}));
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  // Yes is scripted for every case, but in the refused cases the only message is the warning, so
  // it goes unused.
  messages.answer(QMessageBox::Yes);
  s->btexcluirClick();
  if (!user.isEmpty()) {
    // A referenced supplier is refused with a warning before any confirmation, and neither the row
    // nor rastro changes.
    QCOMPARE(messages.texts(), QStringList{"Fornecedor com Movimentação"});
    QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Warning);
    QCOMPARE(rows("select count(*) from fornecedores"), 1);
    QCOMPARE(rows("select count(*) from rastro"), 0);
    return;
  }
  QCOMPARE(messages.texts(), QStringList{"Deseja excluir o registro?"});
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Velmora"));
  // An unreferenced supplier is confirmed with Yes, No and Cancel, and Yes deletes it.
  QCOMPARE(messages.calls.at(0).buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QCOMPARE(rows("select count(*) from fornecedores"), 0);
  // The deletion leaves an "E" rastro row. Its obs must be exactly the CNPJ with one trailing
  // space, given this row's empty CPF.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'FORNECEDOR' and operacao = 'E' and historico = 'PAPELARIA' "
                 "and favorecido = ? and obs = '11222333000181 '",
                 {codigo}),
           1);
  // After the deletion the form is cleared.
  QCOMPARE(child<QLineEdit>(s.get(), "ednome")->text(), QString());
}

void TestFornecedores::copyIntoClientsOnlyOnce_data() {
  // A supplier is copied into clients once. It is matched by CPF for a person, by CNPJ for a
  // company, and by name when it has no document.
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("registration");
  QTest::newRow("person by CPF") << "F" << "52998224725" << "123456 SSP";
  QTest::newRow("company by CNPJ") << "J" << "11222333000181" << "IE998877";
  QTest::newRow("no document, by name") << "F" << "" << "";
}

void TestFornecedores::copyIntoClientsOnlyOnce() {
  QFETCH(QString, tipo);
  QFETCH(QString, document);
  QFETCH(QString, registration);
  const bool company = tipo == "J";
  // The document goes into cnpj or cpf, and the registration into ie or rg, according to the kind.
  const int codigo = supplier({{"tipo", tipo},
                               {company ? "cnpj" : "cpf", document},
                               {company ? "ie" : "rg", registration},
                               {"nome", "JOAO DO PASTEL"},
                               {"cidade", "SAO LUIS"},
                               {"fone1", "9832321234"}});
  // another client without a document must not pass for this one
  QVERIFY(run("insert into clientes (cnpj_cpf, nome) values ('', 'OUTRO CLIENTE')"));
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  messages.answer(QMessageBox::Yes);
  QTest::mouseClick(button(s.get(), "btcliente"), Qt::LeftButton);
  QCOMPARE(messages.texts(), QStringList{"Deseja Inserir o Fornecedor em Cliente?"});
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Velmora"));
  // the shown supplier became the client (the columns it takes: tst_registries_core)
  QCOMPARE(rows("select count(*) from clientes where nome = 'JOAO DO PASTEL' and coalesce(cnpj_cpf, '') = ? "
                 "and coalesce(ie_rg, '') = ?", {document, registration}),
           1);
  // One client was added, and one "CLIENTE" "I" rastro row goes with it.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CLIENTE' and operacao = 'I'"), 1);

  messages.clear();
  messages.answer(QMessageBox::Yes);
  QTest::mouseClick(button(s.get(), "btcliente"), Qt::LeftButton);
  // A second click still asks first and then reports, with an information icon, that the client
  // exists. The count stays at 2, the copied client plus "OUTRO CLIENTE", and no new rastro row is
  // added.
  QCOMPARE(messages.texts(), (QStringList{"Deseja Inserir o Fornecedor em Cliente?", "Cliente já Inserido"}));
  QCOMPARE(messages.calls.at(1).icon, Messages::Icon::Information);
  QCOMPARE(rows("select count(*) from clientes"), 2);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CLIENTE'"), 1);
}

void TestFornecedores::brokersBecomeSellersOnce() {
  // A supplier already holding the CPF that the third broker has in formatted form.
  supplier({{"tipo", "F"}, {"cpf", "52998224725"}, {"nome", "JA CADASTRADO"}});
  const QString insert = QStringLiteral(
      "insert into corretores (sit_corretor, nome_corretor, rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
      "bairro_corretor, cidade_corretor, estado_corretor, fone_corretor1, fone_corretor2, email_corretor) "
      "values ('A', ?, ?, ?, ?, ?, 'CENTRO', 'X', 'X', ?, '', ?)");
  // Four active brokers. The first two share a formatted CPF; the third matches the supplier above
  // once its punctuation is dropped; the fourth has a zero birth date.
  QVERIFY(run(insert, {"CORRETOR PRIMEIRO DA SILVA", "111", "111.444.777-35", "1980-05-01", "RUA A", "(98) 3232-1234",
                        "um@x.com"}));
  QVERIFY(run(insert, {"MESMO CPF OUTRA VEZ", "222", "111.444.777-35", "1981-01-01", "RUA B", "(98) 1111-2222", ""}));
  QVERIFY(run(insert, {"JA CADASTRADO NO SISTEMA", "333", "529.982.247-25", "1982-01-01", "RUA C", "(98) 1111-2222", ""}));
  QVERIFY(run(insert, {"SEM NASCIMENTO", "444", "123.456.789-09", "0000-00-00", "RUA D", "(98) 9999-8888", ""}));

  ScriptedMessages messages;
  auto s = openScreen();
  // F12 on the grid imports the brokers as sellers and ends with "FIM". The result is 3 rows: the
  // existing supplier and one new row each for the CPFs ending 35 and 09. A second run adds
  // nothing, so the import only takes brokers whose CPF is not stored yet.
  for (int run = 0; run < 2; ++run) {
    messages.clear();
    QTest::keyClick(s->grid(), Qt::Key_F12);
    QCOMPARE(messages.texts(), QStringList{"FIM"});
    QCOMPARE(rows("select count(*) from fornecedores"), 3);
    // The shared CPF is stored as plain digits, and only once.
    QCOMPARE(rows("select count(*) from fornecedores where cpf = '11144477735'"), 1);
  }
  // what each new seller holds: tst_registries_core
}

void TestFornecedores::aRefusedBrokerLeavesNoneImported() {
  const QString insert = QStringLiteral(
      "insert into corretores (sit_corretor, nome_corretor, rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
      "bairro_corretor, cidade_corretor, estado_corretor, fone_corretor1, fone_corretor2, email_corretor) "
      "values ('A', ?, '', ?, '1980-05-01', '', '', '', '', '', '', '')");
  QVERIFY(run(insert, {"PRIMEIRO", "111.444.777-35"}));
  QVERIFY(run(insert, {"SEGUNDO", "123.456.789-09"}));
  // Has the database refuse the insert of the second broker with the given message, so the import
  // fails partway.
  QVERIFY(TestDatabase::refuse("insert", "fornecedores", "new.nome = 'SEGUNDO'", "Corretor recusado"));
  ScriptedMessages messages;
  auto s = openScreen();
  QTest::keyClick(s->grid(), Qt::Key_F12);
  QCOMPARE(messages.texts(), QStringList{"Corretor recusado"});  // and no "FIM"
  // The first broker, inserted before the refusal, is not kept either: a refused broker undoes the
  // whole import.
  QCOMPARE(rows("select count(*) from fornecedores"), 0);
}

void TestFornecedores::reportOpensTheListingWithItsTitle() {
  {
    ScriptedMessages messages;
    auto s = openScreen();
    s->btrelatorioClick();
    QCOMPARE(messages.texts(), QStringList{"Relatório ainda não disponível nesta versão."});
  }
  QStringList titles;
  // Registers a plain dialog as the report screen. The hook receives each dialog the screen opens
  // and returns the result it is taken to end with, so no dialog waits for input.
  Screens::add(QStringLiteral("TFrmRelFornecedor"), [](QWidget *p) { return new QDialog(p); });
  Screens::setHook([&titles](QDialog *d) {
    titles << d->windowTitle();
    return int(QDialog::Accepted);
  });
  // The report title follows the screen's caption: the producers caption gives the producers
  // report, any other gives the suppliers report.
  for (const QString &caption : {kProdutores, QStringLiteral("Cadastro de Fornecedores")}) {
    ScriptedMessages messages;
    auto s = openScreen(caption);
    s->btrelatorioClick();
    QVERIFY(messages.calls.isEmpty());
  }
  // the supplier shown goes along for the listing's "&Ficha"
  const int codigo = supplier({{"tipo", "F"}, {"nome", "FICHADO"}, {"cpf", "11144477735"}});
  QVariant handed;
  // A second hook records the "fornecedor" property the screen sets on the report dialog.
  Screens::setHook([&handed](QDialog *d) {
    handed = d->property("fornecedor");
    return int(QDialog::Accepted);
  });
  {
    ScriptedMessages messages;
    auto s = openScreen(QStringLiteral("Cadastro de Fornecedores"));
    showRow(s.get(), codigo);
    s->btrelatorioClick();
  }
  // Clears the hook before titles and handed go out of scope, because both lambdas hold references
  // to these locals.
  Screens::setHook({});
  QCOMPARE(titles, (QStringList{"Relatório de Produtores/Vendedores", "Relatório de Fornecedores"}));
  // The report receives the code of the supplier shown when it is opened.
  QCOMPARE(handed.toInt(), codigo);
}

void TestFornecedores::lookupHandsTheChosenRowBack_data() {
  // The chosen row is handed back either by Enter on the grid or by a double click; the row names
  // say which screen uses each gesture.
  QTest::addColumn<bool>("doubleClick");
  QTest::newRow("Enter (payables)") << false;
  QTest::newRow("double click (receipts)") << true;
}

void TestFornecedores::lookupHandsTheChosenRowBack() {
  QFETCH(bool, doubleClick);
  // A second supplier under another document shows that the CNPJ search lists only the match.
  supplier({{"tipo", "F"}, {"nome", "OUTRO"}, {"cpf", "11144477735"}});
  const int codigo = supplier({{"tipo", "J"}, {"nome", "GRAFICA"}, {"cnpj", "11222333000181"}});
  ScriptedMessages messages;
  auto s = openScreen(QStringLiteral("Cadastro de Fornecedores"));
  QSqlRecord chosen;
  // Turns the screen into a lookup: choosing a row passes its record to this callback instead of
  // loading it into the form.
  s->useAsLookup([&chosen](const QSqlRecord &row) { chosen = row; });
  child<QRadioButton>(s.get(), "rbcnpj")->setChecked(true);
  s->searchField()->setText(QStringLiteral("11222333000181"));
  QTest::keyClick(s->searchField(), Qt::Key_Return);  // leaving the search field lists the match
  // Nothing is handed back until a row is chosen.
  QCOMPARE(s->grid()->model()->rowCount(), 1);
  QVERIFY(chosen.isEmpty());
  if (doubleClick) s->DBGrid1DblClick();
  else QTest::keyClick(s->grid(), Qt::Key_Return);
  QCOMPARE(chosen.value("codigo").toInt(), codigo);
  QCOMPARE(chosen.value("cnpj").toString(), QStringLiteral("11222333000181"));
  // Choosing a row closes the lookup as accepted, with the whole row, code and CNPJ included.
  QCOMPARE(s->result(), int(QDialog::Accepted));
  QVERIFY(messages.calls.isEmpty());
}

// ---- the employee tabs ----

void TestFornecedores::confidentialPayStaysForUsersWithoutRh() {
  // A person row with salary, bonus and one loan, opened first by a user without rh "5" and then
  // by RH.
  const int codigo = supplier({{"tipo", "F"}, {"nome", "CAIXA DA LOJA"}, {"salario", 1500.0}, {"premio", 200.0}});
  QVERIFY(run("insert into emprestimos (funcionario, data, credito, saldo) values (?, '2024-01-01', 50, 50)", {codigo}));
  {
    Session::instance().login(QStringLiteral("BALCAO"));
    ScriptedMessages messages;
    auto s = openScreen();
    showRow(s.get(), codigo);
    auto *salario = child<AmountEdit>(s.get(), "edsalario");
    // For BALCAO the salary and bonus fields show nothing and salary uses password echo, so the
    // stored 1500 is not visible. The loan grid and the statement button are hidden.
    QCOMPARE(salario->text(), QString());
    QCOMPARE(child<AmountEdit>(s.get(), "edpremio")->text(), QString());
    QCOMPARE(salario->echoMode(), QLineEdit::Password);
    QVERIFY(child<RecordGrid>(s.get(), "DBGridE")->isHidden());
    QVERIFY(button(s.get(), "btrelatorioE")->isHidden());

    // Saving a change made by this user must not write the hidden empty pay fields over the stored
    // values.
    s->btalterarClick();
    child<QLineEdit>(s.get(), "ednome")->setText(QStringLiteral("CAIXA DA LOJA CENTRO"));
    s->btgravarClick();
    QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
    QCOMPARE(scalar("select nome from fornecedores where codigo = ?", {codigo}).toString(),
             QStringLiteral("CAIXA DA LOJA CENTRO"));
    // Salary and bonus keep their stored values after that save.
    QCOMPARE(scalar("select salario from fornecedores where codigo = ?", {codigo}).toDouble(), 1500.0);
    QCOMPARE(scalar("select premio from fornecedores where codigo = ?", {codigo}).toDouble(), 200.0);
    QCOMPARE(salario->text(), QString());  // the saved row is shown again, still hidden
  }
  Session::instance().login(QStringLiteral("RH"));
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  // RH sees the salary formatted with "." and ",", normal echo, and the loan grid with its one
  // row.
  QCOMPARE(child<AmountEdit>(s.get(), "edsalario")->text(), QStringLiteral("1.500,00"));
  QCOMPARE(child<AmountEdit>(s.get(), "edsalario")->echoMode(), QLineEdit::Normal);
  QVERIFY(!child<RecordGrid>(s.get(), "DBGridE")->isHidden());
  QCOMPARE(child<RecordGrid>(s.get(), "DBGridE")->model()->rowCount(), 1);
}

void TestFornecedores::employeeChangeNeedsAPerson() {
  ScriptedMessages messages;
  auto s = openScreen();
  // Index 2 is the tab that holds btalterar2 and btavisoprevio.
  s->pages()->setCurrentIndex(2);
  QTest::mouseClick(button(s.get(), "btalterar2"), Qt::LeftButton);
  // With no row loaded, changing from the employee tab is refused with a message, goes back to the
  // first tab and stays in browse.
  QCOMPARE(messages.texts(), QStringList{"Consulte um Registro"});
  QCOMPARE(s->pages()->currentIndex(), 0);
  QCOMPARE(s->state(), RecordScreen::State::Browse);

  const int codigo = supplier({{"tipo", "F"}, {"nome", "PESSOA"}});
  showRow(s.get(), codigo);
  s->pages()->setCurrentIndex(2);
  messages.clear();
  QTest::mouseClick(button(s.get(), "btalterar2"), Qt::LeftButton);
  QVERIFY(messages.calls.isEmpty());
  QCOMPARE(s->state(), RecordScreen::State::Edit);
  // With a row loaded, the employee tab's change button edits it and puts focus on the branch
  // combo instead of the kind.
  QCOMPARE(focused(), child<QComboBox>(s.get(), "cbfilial"));
}

// While a row is being edited, the movement tabs, the copy-to-client button and the notice button
// are disabled, and cancelling enables them again.
void TestFornecedores::movementsWaitWhileARecordIsEdited() {
  const int codigo = supplier({{"tipo", "F"}, {"nome", "EM EDICAO"}});
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  // tsE is enabled while the row is only shown, so the disabling below comes from the edit.
  QVERIFY(child<QWidget>(s.get(), "tsE")->isEnabled());
  s->btalterarClick();
  for (const char *name : {"tsE", "tsF", "tsHE", "tsFF", "btcliente", "btavisoprevio"})
    QVERIFY2(!child<QWidget>(s.get(), name)->isEnabled(), name);
  s->btcancelarClick();
  for (const char *name : {"tsE", "tsF", "tsHE", "tsFF", "btcliente", "btavisoprevio"})
    QVERIFY2(child<QWidget>(s.get(), name)->isEnabled(), name);
  // the edit was given up, so no person is shown to the movement tabs
  QCOMPARE(child<QLabel>(s.get(), "lbnomeE")->text(), QString());
}

// Loans keep a running balance in grid column 3, with credits in column 1 and debits in column 2.
// For example, a credit of 100 then a debit of 30 gives balances of 100,00 and 70,00.
void TestFornecedores::loansKeepARunningBalance() {
  const int codigo = supplier({{"tipo", "F"}, {"nome", "TOMADOR"}});
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsE"));
  QCOMPARE(child<QLabel>(s.get(), "lbnomeE")->text(), QStringLiteral("TOMADOR"));
  auto *data = child<MaskedEdit>(s.get(), "medataE");
  auto *valor = child<AmountEdit>(s.get(), "edvalorE");
  auto *grid = child<RecordGrid>(s.get(), "DBGridE");

  data->setFocus();
  // Entering the date field fills in today's date.
  QCOMPARE(data->text(), QDate::currentDate().toString("dd/MM/yyyy"));
  valor->setFocus();
  valor->setText(QStringLiteral("100,00"));
  // With no kind picked the amount goes in as a credit. Enter records it, empties the amount and
  // returns focus to the date field for the next entry.
  enter(valor);
  QCOMPARE(focused(), data);
  QCOMPARE(valor->text(), QString());
  child<QRadioButton>(s.get(), "rbdebitoE")->setChecked(true);
  valor->setFocus();
  valor->setText(QStringLiteral("30"));
  enter(valor);
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));

  QCOMPARE(grid->model()->rowCount(), 2);
  QCOMPARE(grid->cellText(0, 1), QStringLiteral("100,00"));
  QCOMPARE(grid->cellText(0, 3), QStringLiteral("100,00"));
  QCOMPARE(grid->cellText(1, 2), QStringLiteral("30,00"));
  QCOMPARE(grid->cellText(1, 3), QStringLiteral("70,00"));
  QCOMPARE(rows("select count(*) from rastro where rotina = 'EMPRESTIMO' and operacao = 'I' and historico = 'TOMADOR' "
                 "and favorecido = ?",
                 {codigo}),
           2);
  // Each loan row leaves an "I" rastro row, and the debit's row stores its amount and obs
  // "DEBITO".
  QCOMPARE(rows("select count(*) from rastro where rotina = 'EMPRESTIMO' and valor = 30 and obs = 'DEBITO'"), 1);

  // the statement lists both rows with their balances
  {
    // Captures the print preview instead of showing it, so the statement's caption and text can be
    // checked.
    PreviewCapture preview;
    QTest::mouseClick(button(s.get(), "btrelatorioE"), Qt::LeftButton);
    QCOMPARE(preview.captions, QStringList{"EXTRATO EMPRÉSTIMO"});
    const QStringList texts = preview.texts();
    QVERIFY(texts.contains("EXTRATO EMPRÉSTIMO"));
    QVERIFY(texts.contains("TOMADOR"));
    // 100,00 appears twice: as the first row's credit and as its balance.
    QCOMPARE(texts.count("100,00"), 2);
    QVERIFY(texts.contains("70,00"));
  }

  // deleting the first leaves the second as it was
  grid->dataset()->setRow(0);
  messages.answer(QMessageBox::Yes);
  // Double-clicking a loan row asks for confirmation and, on Yes, deletes it.
  emit grid->rowDoubleClicked(0);
  QCOMPARE(messages.texts(), QStringList{"Deseja excluir o registro?"});
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Velmora"));
  QCOMPARE(grid->model()->rowCount(), 1);
  // The remaining debit row keeps its stored balance of 70,00 and is not recomputed.
  QCOMPARE(grid->cellText(0, 3), QStringLiteral("70,00"));
  // The deletion's rastro row records the removed credit of 100 with obs "CREDITO".
  QCOMPARE(rows("select count(*) from rastro where rotina = 'EMPRESTIMO' and operacao = 'E' and valor = 100 "
                 "and obs = 'CREDITO'"),
           1);

  // a new loan goes on from the last balance
  valor->setFocus();
  child<QRadioButton>(s.get(), "rbcreditoE")->setChecked(true);
  valor->setText(QStringLiteral("5"));
  enter(valor);
  // The new credit of 5 adds to the last stored balance, 70 + 5 = 75,00.
  QCOMPARE(grid->cellText(1, 3), QStringLiteral("75,00"));
}

void TestFornecedores::loanBalanceIsExact_data() {
  // Each row must end on a balance that is exactly zero. Ten credits of 0,10 less 1,00 gives 0. An
  // earlier stored balance of 0.1 + 0.2, which is slightly above 0.3 as a double, less 0,30 gives
  // 0. Two typed 0,005 less 0,02 gives 0, which means each typed 0,005 counts as 0,01.
  QTest::addColumn<QVariant>("earlier");  // the balance of a row written before amounts were centavos
  QTest::addColumn<QStringList>("credits");
  QTest::addColumn<QString>("debit");
  QTest::newRow("ten credits of 0,10 and a debit of 1,00") << QVariant() << QStringList(10, "0,10") << "1,00";
  QTest::newRow("an earlier balance summed as doubles") << QVariant(0.1 + 0.2) << QStringList() << "0,30";
  QTest::newRow("half centavos typed") << QVariant() << QStringList{"0,005", "0,005"} << "0,02";
}

// Summed as doubles the first case leaves -1.1e-16: a balance that shows 0,00 and is not zero.
void TestFornecedores::loanBalanceIsExact() {
  QFETCH(QVariant, earlier);
  QFETCH(QStringList, credits);
  QFETCH(QString, debit);
  const int codigo = supplier({{"tipo", "F"}, {"nome", "TOMADOR"}});
  if (!earlier.isNull())
    QVERIFY(run("insert into emprestimos (funcionario, data, credito, saldo) values (?, '2024-01-01', ?, ?)",
                {codigo, earlier, earlier}));
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsE"));
  auto *valor = child<AmountEdit>(s.get(), "edvalorE");
  auto *grid = child<RecordGrid>(s.get(), "DBGridE");
  child<MaskedEdit>(s.get(), "medataE")->setFocus();
  // Picks the kind, focuses the amount, types it and presses Enter, which records one loan row.
  const auto enterAmount = [&](const char *kind, const QString &amount) {
    child<QRadioButton>(s.get(), kind)->setChecked(true);
    valor->setFocus();
    valor->setText(amount);
    enter(valor);
  };
  for (const QString &credit : credits) enterAmount("rbcreditoE", credit);
  enterAmount("rbdebitoE", debit);
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));

  const int last = grid->model()->rowCount() - 1;
  // One grid row per credit, one for the debit, and one for the earlier row when present. For
  // example, ten credits and no earlier row give 11 rows, so the last index is 10.
  QCOMPARE(last, int(credits.size()) + (earlier.isNull() ? 0 : 1));
  QCOMPARE(grid->cellText(last, 3), QStringLiteral("0,00"));
  // exactly zero: QCOMPARE would take anything below 1e-12 for zero
  const double balance =
      scalar("select saldo from emprestimos where funcionario = ? order by codigo desc limit 1", {codigo}).toDouble();
  // Compared with ==, so a leftover such as -1.1e-16 fails and is printed with 17 digits.
  QVERIFY2(balance == 0.0, qPrintable(QString::number(balance, 'g', 17)));
}

void TestFornecedores::absencesAreRecordedOnLeaving_data() {
  // An absence is recorded when focus leaves the quantity, and an empty quantity counts as one
  // day. A justified absence waits for the remark and is recorded when focus leaves it; without a
  // remark nothing is recorded.
  QTest::addColumn<bool>("justified");
  QTest::addColumn<QString>("qtd");
  QTest::addColumn<QString>("remark");
  QTest::addColumn<QString>("tipo");  // empty: nothing recorded
  QTest::addColumn<double>("days");
  QTest::newRow("absence, on leaving the quantity") << false << "2" << "" << "F" << 2.0;
  QTest::newRow("empty quantity is one day") << false << "" << "" << "F" << 1.0;
  QTest::newRow("justified, on leaving the remark") << true << "" << "CONSULTA MEDICA" << "FJ" << 1.0;
  QTest::newRow("justified without a remark") << true << "3" << "" << "" << 0.0;
}

void TestFornecedores::absencesAreRecordedOnLeaving() {
  QFETCH(bool, justified);
  QFETCH(QString, qtd);
  QFETCH(QString, remark);
  QFETCH(QString, tipo);
  QFETCH(double, days);
  const int codigo = supplier({{"tipo", "F"}, {"nome", "FALTOSO"}});
  ScriptedMessages messages;
  auto s = openScreen();
  showRow(s.get(), codigo);
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsF"));
  auto *data = child<MaskedEdit>(s.get(), "medatafalta");
  auto *edqtd = child<QLineEdit>(s.get(), "edqtdF");
  auto *edobs = child<QLineEdit>(s.get(), "edobsF");
  // Focus goes to the date field first, the way the user enters the form, before the kind and
  // quantity are set.
  data->setFocus();
  child<QRadioButton>(s.get(), justified ? "rbfaltajust" : "rbfalta")->setChecked(true);
  edqtd->setFocus();
  edqtd->setText(qtd);
  // Moving focus to the remark is what leaves the quantity and records a plain absence.
  edobs->setFocus();  // leaves the quantity
  if (justified) {
    // A justified absence is not recorded on leaving the quantity.
    QCOMPARE(rows("select count(*) from faltasfunc"), 0);
    edobs->setText(remark);
    // Moving focus back to the date leaves the remark, which records a justified absence.
    data->setFocus();  // leaves the remark
  }
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  if (tipo.isEmpty()) {
    QCOMPARE(rows("select count(*) from faltasfunc"), 0);
    QCOMPARE(rows("select count(*) from rastro"), 0);
    return;
  }
  QSqlQuery q;
  QVERIFY(q.exec("select funcionario, data, qtd, tipo, obs from faltasfunc"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), codigo);
  // The absence is dated today, since the date field was left as it was filled in.
  QCOMPARE(q.value(1).toDate(), QDate::currentDate());
  QCOMPARE(q.value(2).toDouble(), days);
  QCOMPARE(q.value(3).toString(), tipo);
  QCOMPARE(q.value(4).toString(), remark);
  QVERIFY(!q.next());
  // The rastro obs is "F" for a plain absence and "FJ - " followed by the remark for a justified
  // one.
  const QString obs = justified ? "FJ - " + remark : QStringLiteral("F");
  QCOMPARE(rows("select count(*) from rastro where rotina = 'FALTAS' and operacao = 'I' and obs = ? and favorecido = ?",
                 {obs, codigo}),
           1);
  QCOMPARE(child<RecordGrid>(s.get(), "DBGridF")->model()->rowCount(), 1);
  // After the recording the grid shows the new row and the quantity is cleared.
  QCOMPARE(edqtd->text(), QString());
}

void TestFornecedores::overtimeIsRecordedOnLeavingTheQuantity() {
  const int codigo = supplier({{"tipo", "F"}, {"nome", "HORISTA"}});
  ScriptedMessages messages;
  auto s = openScreen();
  // nothing is recorded while no person is shown
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsHE"));
  auto *data = child<MaskedEdit>(s.get(), "medataHE");
  auto *qtd = child<QLineEdit>(s.get(), "edqtdHE");
  data->setFocus();
  qtd->setFocus();
  qtd->setText(QStringLiteral("2,5"));
  // With no person loaded, this Enter must not record anything.
  enter(qtd);
  QCOMPARE(rows("select count(*) from horasextras"), 0);

  showRow(s.get(), codigo);
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsHE"));
  data->setFocus();
  qtd->setFocus();
  qtd->setText(QStringLiteral("2,5"));
  // With a person loaded, Enter on "2,5" records 2.5 hours and sends focus back to the date.
  enter(qtd);
  QCOMPARE(focused(), data);
  QCOMPARE(scalar("select qtd from horasextras where funcionario = ?", {codigo}).toDouble(), 2.5);
  // The rastro history is the person's name, " - " and the quantity as typed.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'Horas Extras' and historico = 'HORISTA - 2,5'"), 1);

  auto *grid = child<RecordGrid>(s.get(), "DBGridHE");
  // The deletion acts on row 0. A No answer keeps the row; Yes deletes it and leaves an "E" rastro
  // row.
  grid->dataset()->setRow(0);
  messages.answer(QMessageBox::No);
  emit grid->rowDoubleClicked(0);
  QCOMPARE(rows("select count(*) from horasextras"), 1);
  messages.answer(QMessageBox::Yes);
  emit grid->rowDoubleClicked(0);
  QCOMPARE(rows("select count(*) from horasextras"), 0);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'Horas Extras' and operacao = 'E'"), 1);
}

void TestFornecedores::sellersAreAssignedOneAfterAnother() {
  // Of four rows, only ANA and BIA are listed for assignment: the company and the driver are left
  // out. The grid starts on ANA.
  const int sul = supplier({{"tipo", "J"}, {"nome", "REPASSE SUL LTDA"}, {"apelido", "SUL"}});
  const int ana = supplier({{"tipo", "F"}, {"nome", "ANA"}, {"funcao", "VENDEDOR"}});
  const int bia = supplier({{"tipo", "F"}, {"nome", "BIA"}, {"funcao", "VENDEDORA"}});
  supplier({{"tipo", "F"}, {"nome", "CAIO"}, {"funcao", "MOTORISTA"}});
  ScriptedMessages messages;
  auto s = openScreen();
  s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsFF"));
  // The general option lists the sellers to assign.
  QTest::mouseClick(child<QRadioButton>(s.get(), "rbgeralFF"), Qt::LeftButton);
  auto *grid = child<RecordGrid>(s.get(), "DBGridFF");
  QCOMPARE(grid->model()->rowCount(), 2);
  QCOMPARE(grid->dataset()->row(), 0);

  auto *filial = child<QComboBox>(s.get(), "cbfilialFF");
  // A branch name that matches no nickname is refused with a message and changes nothing.
  filial->setEditText(QStringLiteral("NENHUMA"));
  QTest::mouseClick(button(s.get(), "btatualizar"), Qt::LeftButton);
  QCOMPARE(messages.texts(), QStringList{"Filial não Cadastrada!"});
  QVERIFY(scalar("select empresa from fornecedores where codigo = ?", {ana}).isNull());

  messages.clear();
  filial->setEditText(QStringLiteral("SUL"));
  QTest::mouseClick(button(s.get(), "btatualizar"), Qt::LeftButton);
  // Choosing "SUL" stores that company's code in ANA's empresa, moves the grid on to the next
  // seller and shows the branch in column 2.
  QCOMPARE(scalar("select empresa from fornecedores where codigo = ?", {ana}).toInt(), sul);
  QCOMPARE(grid->dataset()->row(), 1);  // on to the next seller
  QCOMPARE(grid->cellText(0, 2), QStringLiteral("SUL"));
  // A second click assigns the same branch to BIA, the seller now current.
  QTest::mouseClick(button(s.get(), "btatualizar"), Qt::LeftButton);
  QCOMPARE(scalar("select empresa from fornecedores where codigo = ?", {bia}).toInt(), sul);
  QVERIFY(messages.calls.isEmpty());
}

void TestFornecedores::aRefusedAuditRowUndoesItsWrite_data() {
  // Each row names the command whose write must be undone when its rastro row is refused: copying
  // into clients, entering a loan, and assigning a branch.
  QTest::addColumn<QString>("command");
  QTest::newRow("copy into clients") << "btcliente";
  QTest::newRow("loan") << "edvalorE";
  QTest::newRow("branch assignment") << "btatualizar";
}

void TestFornecedores::aRefusedAuditRowUndoesItsWrite() {
  QFETCH(QString, command);
  const int sul = supplier({{"tipo", "J"}, {"cnpj", "11222333000181"}, {"nome", "REPASSE SUL LTDA"}, {"apelido", "SUL"}});
  const int ana = supplier({{"tipo", "F"}, {"nome", "ANA"}, {"funcao", "VENDEDOR"}});
  // Every insert into rastro is refused with this message, so each command's own write must be
  // rolled back with it.
  QVERIFY(TestDatabase::refuse("insert", "rastro", "true", "Auditoria recusada"));
  ScriptedMessages messages;
  auto s = openScreen();
  QStringList expected{"Auditoria recusada"};
  if (command == "btcliente") {
    showRow(s.get(), sul);
    messages.answer(QMessageBox::Yes);
    QTest::mouseClick(button(s.get(), "btcliente"), Qt::LeftButton);
    // The copy still asks for confirmation first, so its question comes before the refusal.
    expected.prepend("Deseja Inserir o Fornecedor em Cliente?");
    QCOMPARE(rows("select count(*) from clientes"), 0);
  } else if (command == "edvalorE") {
    showRow(s.get(), ana);
    s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsE"));
    child<MaskedEdit>(s.get(), "medataE")->setFocus();
    auto *valor = child<AmountEdit>(s.get(), "edvalorE");
    valor->setFocus();
    valor->setText(QStringLiteral("100,00"));
    enter(valor);
    QCOMPARE(rows("select count(*) from emprestimos"), 0);
    // The refused loan leaves its amount typed and keeps focus on the amount, ready to be entered
    // again.
    QCOMPARE(valor->text(), QStringLiteral("100,00"));  // kept, to be entered again
    QCOMPARE(focused(), valor);
  } else {
    s->pages()->setCurrentWidget(child<QWidget>(s.get(), "tsFF"));
    QTest::mouseClick(child<QRadioButton>(s.get(), "rbgeralFF"), Qt::LeftButton);
    child<QComboBox>(s.get(), "cbfilialFF")->setEditText(QStringLiteral("SUL"));
    QTest::mouseClick(button(s.get(), "btatualizar"), Qt::LeftButton);
    QVERIFY(scalar("select empresa from fornecedores where codigo = ?", {ana}).isNull());
    // The refused assignment leaves ANA without a branch, and the grid does not move on to the
    // next seller.
    QCOMPARE(child<RecordGrid>(s.get(), "DBGridFF")->dataset()->row(), 0);  // still on the same seller
  }
  // Each case ends with the refusal message, the screen still open, and no rastro row.
  QCOMPARE(messages.texts(), expected);
  QCOMPARE(rows("select count(*) from rastro"), 0);
  QVERIFY(s->isVisible());
}

void TestFornecedores::resignationNoticeNamesThePersonAndTheEmployer() {
  // A person row with the department, work card and admission date that the notice prints.
  const int codigo = supplier({{"tipo", "F"}, {"nome", "DEMISSIONARIO"}, {"departamento", "COBRANCA"},
                               {"ctps", "12345/001"}, {"dtadmissao", QDate(2020, 1, 2)}});
  ScriptedMessages messages;
  // Created before the screen so that any preview the notice button opens is captured.
  PreviewCapture preview;
  auto s = openScreen();
  s->pages()->setCurrentIndex(2);
  QTest::mouseClick(button(s.get(), "btavisoprevio"), Qt::LeftButton);
  // With no employee loaded, the notice is refused with a message, the first tab is shown again
  // and no document is previewed.
  QCOMPARE(messages.texts(), QStringList{"Consulte um Funcionário(a)!"});
  QCOMPARE(s->pages()->currentIndex(), 0);
  QVERIFY(preview.docs.isEmpty());

  showRow(s.get(), codigo);
  s->pages()->setCurrentIndex(2);
  QTest::mouseClick(button(s.get(), "btavisoprevio"), Qt::LeftButton);
  // With a row loaded, the notice is one document of one page.
  QCOMPARE(preview.docs.size(), 1);
  QCOMPARE(preview.docs.at(0).pageCount(), 1);
  const QStringList texts = preview.texts();
  // Each fixed heading, label and signature line must appear as its own text, along with the
  // person's name, department and work card.
  for (const char *expected : {"AVISO PREVIO DO EMPREGADO", "Nome completo do funcionário(a) :", "DEMISSIONARIO",
                                 "COBRANCA", "12345/001", "VELMORA CORRETORA DE SEGUROS LTDA", "Atenciosamente",
                                 "Funcionário(a)", "ass. empregador", "ciente da empresa: _____ / _____ / ________"})
    QVERIFY2(texts.contains(expected), qPrintable(expected));
  const QString body = texts.filter("Por motivo de ordem particular").value(0);
  // The body text carries the admission date formatted day first.
  QVERIFY(body.contains("o emprego que ocupo nesta empresa desde 02/01/2020. Assim sendo"));
  // Some line starts with the city followed by a comma.
  QVERIFY(!texts.filter(QRegularExpression("^SAO LUIS, ")).isEmpty());
}

QTEST_MAIN(TestFornecedores)
#include "tst_fornecedores.moc"
