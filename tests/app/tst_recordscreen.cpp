/*
 * Exercises the shared record-screen framework against a fresh test database: the grid family
 * through the user registry screen, the tabbed family through ClientesDeTeste declared below as a
 * registry screen would declare itself, the field factories and their keys, the lookup-list family
 * over regiao, and RecordGrid with its column fitter. initTestCase applies the pt_BR locale, opens
 * the database and logs in TESTE at level 5; init empties every table the tests write and installs
 * a ScriptedMessages, which records each message box and returns the answers scripted before the
 * action. cleanup clears the Screens hook, which would otherwise keep driving every dialog opened
 * through Screens, and drops the messages.
 */
#include <QtTest>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>

#include "app/frmcadusuarios.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/buttonbar.h"
#include "app/record/columnfit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/lookuplist.h"
#include "app/record/recordgrid.h"
#include "app/record/recordscreen.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// A tabbed record screen over `clientes` as a later registry screen declares one: its fields, its
// checks in order, its audit routine, the rows that keep a client and its texts. Nothing else.
class ClientesDeTeste : public RecordScreen {
 public:
  // `ownAmountValue`: the amount is written by the screen's own value function, as screens do for
  // amounts some users may not see.
  explicit ClientesDeTeste(QWidget *parent = nullptr, bool ownAmountValue = false)
      : RecordScreen(parent, Family::Tabbed, QStringLiteral("Cadastro de Clientes/Seguradoras"),
                     ButtonBar::Buttons(ButtonBar::kStandard | ButtonBar::Report)) {
    // Every field is created on fieldsPanel, the record tab; the same panel is later handed to the
    // Up-arrow and F12 behaviours, which act only inside it.
    QWidget *p = fieldsPanel();
    auto *form = new QFormLayout(p);
    EdCodigo = Fields::upper(p, QStringLiteral("EdCodigo"));
    // The code is shown but never typed: its binding below keeps it out of the written columns,
    // and after an insert the screen shows the code the database assigned.
    EdCodigo->setReadOnly(true);
    // The name field's own rules (upper case, plain letters for accented ones, no digits or
    // symbols) come from this factory; Fields::upper and Fields::lower apply only their case rule,
    // as nameFieldRefusesTheNameRule checks with the e-mail field.
    ednome = Fields::personName(p, QStringLiteral("ednome"), 70);
    EdEndereco = Fields::upper(p, QStringLiteral("EdEndereco"));
    medtnasc = Fields::date(p, QStringLiteral("medtnasc"));
    edtaxaPME = Fields::amount(p, QStringLiteral("edtaxaPME"));
    // Stored codes map to shown texts; a stored value outside the list, such as X, leaves the
    // combo empty.
    cbsexo = Fields::codes(p, QStringLiteral("cbsexo"), {{QStringLiteral("M"), QStringLiteral("MASCULINO")},
                                                         {QStringLiteral("F"), QStringLiteral("FEMININO")}});
    Memo1 = Fields::memo(p, QStringLiteral("Memo1"), 250);
    Edemail = Fields::lower(p, QStringLiteral("Edemail"), 60);
    // The casts give the initializer list one element type; each row is labelled with its widget's
    // object name.
    for (QWidget *w : {static_cast<QWidget *>(EdCodigo), static_cast<QWidget *>(ednome), static_cast<QWidget *>(EdEndereco),
                       static_cast<QWidget *>(medtnasc), static_cast<QWidget *>(edtaxaPME), static_cast<QWidget *>(cbsexo),
                       static_cast<QWidget *>(Memo1), static_cast<QWidget *>(Edemail)})
      form->addRow(w->objectName(), w);

    // The table is set before any binding, which names that table's columns.
    setTable(QStringLiteral("clientes"));
    // Bound for reading only: shown from each row but left out of the inserted and updated
    // columns.
    bind(EdCodigo, QStringLiteral("codigo")).notWritten();
    bind(ednome, QStringLiteral("nome"));
    bind(EdEndereco, QStringLiteral("endereco"));
    bind(medtnasc, QStringLiteral("dtnasc"));
    // The two flags split insert from change: as blankDateIsStoredAsNull and
    // changeWritesTheShownRow show, an emptied rate is stored as null on an insert and as 0 on a
    // change.
    Binding &taxa = bind(edtaxaPME, QStringLiteral("taxapme")).emptyAsNull(true, false);
    // With the option, this function replaces the field's own reading and writes 0.0 for a blank
    // field; unreadableAmountIsRefusedOnSave shows that an unreadable text is still refused before
    // anything is written.
    if (ownAmountValue)
      taxa.value = [this](Mode) {
        const std::optional<Money> amount = edtaxaPME->readValue();
        return amount ? amount->toVariant() : QVariant(0.0);
      };
    bind(cbsexo, QStringLiteral("sexo"));
    bind(Memo1, QStringLiteral("obs"));
    bind(Edemail, QStringLiteral("email"));
    // A column with no field: the value is computed when saving, and being insert-only today's
    // date is written when the row is created and left as it was on a change.
    bindValue(QStringLiteral("cadastro"), [](Mode) { return QDate::currentDate(); }).insertOnly();
    // After Novo and after Alterar the keyboard starts in the name field.
    setFirstField(Mode::Insert, ednome);
    setFirstField(Mode::Change, ednome);
    // Checks run in the order they are declared and the first failure stops the save, showing its
    // text and focusing its field; with both fields empty only the name message is shown.
    requireFilled(ednome, QStringLiteral("Nome do Cliente Deve Ser Preenchido"));
    requireFilled(EdEndereco, QStringLiteral("Endereço do Cliente Deve Ser Preenchido"));
    // Runs within the save's transaction and gets the row's key: the history takes the name as it
    // stands and favorecido the numeric code, so an insert is audited with the code just assigned.
    setAudit(QStringLiteral("CLIENTE"), [this](AuditEntry &e, const QVariant &key) {
      e.historico = ednome->text();
      e.favorecido = key.toInt();
    });
    // The shown row's key fills the placeholder; any row returned refuses the deletion with this
    // warning before the delete question is asked.
    addInUse(QStringLiteral("select 1 from docreceber where cliente = ? limit 1"),
             QStringLiteral("Cliente com Movimentação"));
    // Three buttons with Yes as the default; only Yes deletes, as
    // deletionIsRefusedInUseAndAsksFirst checks with No and Cancel.
    setDeleteQuestion(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                      Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), QMessageBox::Yes);
    setSelectMessage(QStringLiteral("Selecione um Cliente"));
    // Search by code, by a name containing the typed text, and a general list; the final true
    // marks the name option as the one checked when the screen opens.
    addSearchOption(QStringLiteral("Código"), SearchBy::Code, QStringLiteral("codigo"), QStringLiteral("rbcodigo"));
    addSearchOption(QStringLiteral("Nome"), SearchBy::Contains, QStringLiteral("nome"), QStringLiteral("rbnome"), true);
    addSearchOption(QStringLiteral("Geral"), SearchBy::General, {}, QStringLiteral("rbgeral"));
    // Column 1 is the name, which the tests read with cellText(row, 1); the rate column uses the
    // amount format.
    grid()->setColumns({{QStringLiteral("codigo"), QStringLiteral("Código")},
                        {QStringLiteral("nome"), QStringLiteral("Nome")},
                        {QStringLiteral("taxapme"), QStringLiteral("Taxa"), GridColumn::Format::Amount}});
    // Esc closes the screen but still asks before unsaved typing is lost; Up moves back a field
    // and F12 saves, both only within the record panel.
    behaviour().setEscapeCloses(true);
    behaviour().setUpArrowBack(p);
    behaviour().addKey(QKeyCombination(Qt::Key_F12), [this] { btgravarClick(); }, p);
  }

  QLineEdit *EdCodigo, *ednome, *EdEndereco, *Edemail;
  DateEdit *medtnasc;
  AmountEdit *edtaxaPME;
  CodeCombo *cbsexo;
  MemoEdit *Memo1;
};

// The regions list as the registries declare it.
LookupListDeclaration regioes() {
  // The declaration every lookup-list test builds its screen from: with deleteDefault No an
  // unanswered delete question deletes nothing, and emptyNameAfterDelete leaves the name field
  // empty after a deletion.
  LookupListDeclaration d;
  d.caption = QStringLiteral("Cadastro de Regiões");
  d.table = QStringLiteral("regiao");
  // The deletion audit row carries this routine name, as
  // lookupListDeletionIsRefusedWhileASaleUsesIt checks.
  d.rotina = QStringLiteral("REGIÃO");
  d.inUse = {{QStringLiteral("select 1 from seguros where regiao = ? limit 1"), QStringLiteral("Região com Movimentação")}};
  d.deleteText = QStringLiteral("Confima Operação?");
  d.deleteTitle = QStringLiteral("Excluir Item?");
  d.deleteDefault = QMessageBox::No;
  d.emptyNameAfterDelete = true;
  return d;
}

// Null when the screen has no such button; the user screen has no report button, for instance.
QPushButton *button(QWidget *screen, const char *name) { return screen->findChild<QPushButton *>(QLatin1String(name)); }

// Enabled buttons of the bar, as their object names.
QStringList enabledButtons(QWidget *screen) {
  // The result follows the order of the list below, so each expected list in the tests is written
  // in that same order; absent buttons are skipped.
  QStringList names;
  for (const char *n : {"btprimeiro", "btanterior", "btproximo", "btultimo", "btnovo", "btgravar", "btalterar",
                        "btexcluir", "btrelatorio", "btcancelar"})
    if (QPushButton *b = button(screen, n); b && b->isEnabled()) names << QLatin1String(n);
  return names;
}

// A person's double click: the press and release of the first click, then the second.
void doubleClick(RecordGrid *grid, QPoint at) {
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void typeInto(QWidget *field, const QString &text) {
  // The focus is set first so the key clicks go through the field's own key handling, as when a
  // user types.
  field->setFocus();
  QTest::keyClicks(field, text);
}

int addClient(const QString &name, const QVariant &dtnasc = QVariant(), const QVariant &taxa = QVariant(),
              const QString &sexo = QString()) {
  // Every client gets a fixed address, so a later save of the row passes the address check; the
  // result of the insert itself is not checked here.
  run(QStringLiteral("insert into clientes (nome, endereco, dtnasc, taxapme, sexo) values (?, 'RUA A', ?, ?, ?)"),
      {name, dtnasc, taxa, sexo});
  // The new row's code is read back as the highest one, which assumes each insert gets a higher
  // code than those before it.
  return scalar(QStringLiteral("select max(codigo) from clientes")).toInt();
}

}  // namespace

class TestRecordScreen : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  // the grid family, through the user screen
  void gridStatesAndButtons();
  void navigationStaysAtTheEnds();
  void rightsGradeTheBrowseButtons_data();
  void rightsGradeTheBrowseButtons();

  // the tabbed family
  void opensOnTheSearchTabAndFindsContainedNames();
  void nameSearchTakesWildcardsAsTyped_data();
  void nameSearchTakesWildcardsAsTyped();
  void checksRunInOrderAndFocusTheirField_data();
  void checksRunInOrderAndFocusTheirField();
  void escapeAsksBeforeDiscardingChanges_data();
  void escapeAsksBeforeDiscardingChanges();
  void savedOrCancelledRecordClosesAtOnce();
  void blankDateIsStoredAsNull();
  void showsStoredValues_data();
  void showsStoredValues();
  void unreadableDateKeepsTheFocus();
  void unreadableAmountIsRefusedOnSave_data();
  void unreadableAmountIsRefusedOnSave();
  void saveAndAuditShareOneTransaction();
  void changeWritesTheShownRow();
  void deletionIsRefusedInUseAndAsksFirst();

  // fields and keys
  void queryComboRefusesOnlyUnknownNames_data();
  void queryComboRefusesOnlyUnknownNames();
  void accentedLettersHaveTheirPlainLetters_data();
  void accentedLettersHaveTheirPlainLetters();
  void nameFieldTypesAndPastesAccentsAsPlainLetters();
  void nameFieldRefusesTheNameRule_data();
  void nameFieldRefusesTheNameRule();
  void enterMovesOnAndFocusIsPainted();
  void dateFillsTodayOnEntering_data();
  void dateFillsTodayOnEntering();
  void f10LookupWritesBackAndRunsTheExitCheck();
  void gridShowsMasksColoursAndTakesCommands();

  // the lookup-list family
  void lookupListAddsOnLeavingTheName();
  void lookupListF12TogglesTheSameEntry();
  void gridColumnsFitTitlesAndNames();
  void gridColumnsFitARowsOwnFont();
  void fitterLetsAWidgetGoWithItsModel_data();
  void fitterLetsAWidgetGoWithItsModel();
  void lookupListDeletionIsRefusedWhileASaleUsesIt();

 private:
  std::unique_ptr<ScriptedMessages> messages_;
};

void TestRecordScreen::initTestCase() {
  // The locale is applied before the database or any screen is set up.
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // The third argument is the level the user screen shows in edcadastro, as gridStatesAndButtons
  // shows with level 1; TESTE gets 5.
  QVERIFY2(insertUser(QStringLiteral("TESTE"), QStringLiteral("TESTE"), QStringLiteral("5"), &error), qPrintable(error));
  Session::instance().login(QStringLiteral("TESTE"));
}

void TestRecordScreen::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  // Every table a test writes is emptied, so each count in the tests starts from zero.
  QVERIFY(run(QStringLiteral("delete from clientes")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QVERIFY(run(QStringLiteral("delete from regiao")));
  QVERIFY(run(QStringLiteral("delete from seguros")));
  QVERIFY(run(QStringLiteral("delete from docreceber")));
  // Only TESTE survives among the users, and its cadastro goes back to 5 because
  // rightsGradeTheBrowseButtons lowers it.
  QVERIFY(run(QStringLiteral("delete from usuarios where nome <> 'TESTE'")));
  QVERIFY(run(QStringLiteral("update usuarios set cadastro = '5'")));
}

void TestRecordScreen::cleanup() {
  // An empty hook undoes the one set by f10LookupWritesBackAndRunsTheExitCheck.
  Screens::setHook({});
  messages_.reset();
}

void TestRecordScreen::gridStatesAndButtons() {
  QString error;
  // The new user is the first by name and has level 1.
  QVERIFY2(insertUser(QStringLiteral("ANA"), QStringLiteral("ANA123"), QStringLiteral("1"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  auto *panel = child<QWidget>(&screen, QStringLiteral("P_dados"));
  auto *ednome = child<QLineEdit>(&screen, QStringLiteral("ednome"));
  QCOMPARE(ednome->text(), QStringLiteral("ANA"));  // the first user, by name

  // The browse state enables everything but save; the user screen has no btrelatorio at all.
  const QStringList browse{"btprimeiro", "btanterior", "btproximo", "btultimo", "btnovo", "btalterar", "btexcluir",
                           "btcancelar"};
  QCOMPARE(enabledButtons(&screen), browse);
  QVERIFY(!panel->isEnabled());
  QCOMPARE(button(&screen, "btnovo")->toolTip(), QStringLiteral("Adicionar Novo Registro"));
  QCOMPARE(button(&screen, "btproximo")->toolTip(), QStringLiteral("Próximo Registro"));
  QVERIFY(button(&screen, "btproximo")->text().isEmpty());
  QVERIFY(!button(&screen, "btrelatorio"));

  // Alterar enters the edit state in change mode: only save and cancel stay enabled, the fields
  // panel opens and the grid is disabled.
  button(&screen, "btalterar")->click();
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(screen.mode(), RecordScreen::Mode::Change);
  QCOMPARE(enabledButtons(&screen), (QStringList{"btgravar", "btcancelar"}));
  QVERIFY(panel->isEnabled());
  QVERIFY(!screen.grid()->isEnabled());
  // edcadastro is the first field the user screen focuses on a change.
  QCOMPARE(QApplication::focusWidget(), child<QWidget>(&screen, QStringLiteral("edcadastro")));
  QCOMPARE(button(&screen, "btcancelar")->text(), QStringLiteral("Sair"));  // the user screen keeps "Sair"

  // Cancelling writes nothing and shows the stored row again.
  child<QLineEdit>(&screen, QStringLiteral("edcadastro"))->setText(QStringLiteral("5"));
  ednome->setText(QStringLiteral("OUTRO"));
  // Cancel in the edit state reloads the stored row instead of writing the typed values.
  button(&screen, "btcancelar")->click();
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(enabledButtons(&screen), browse);
  QCOMPARE(ednome->text(), QStringLiteral("ANA"));
  QCOMPARE(child<QLineEdit>(&screen, QStringLiteral("edcadastro"))->text(), QStringLiteral("1"));
  // The table still holds level 1 for this user and nothing was audited.
  QCOMPARE(rows(QStringLiteral("select count(*) from usuarios where nome = 'ANA' and cadastro = '1'")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
  QVERIFY(screen.isVisible());

  // In the browse state the cancel button closes the screen.
  button(&screen, "btcancelar")->click();
  QVERIFY(!screen.isVisible());
}

void TestRecordScreen::navigationStaysAtTheEnds() {
  QString error;
  // Inserted out of order; ordered by name the four users, TESTE included, read ANA, BRUNO, CARLA,
  // TESTE.
  for (const char *name : {"BRUNO", "ANA", "CARLA"})
    QVERIFY2(insertUser(QLatin1String(name), QStringLiteral("X"), QStringLiteral("0"), &error), qPrintable(error));
  TFrmCadUsuarios screen;
  QVERIFY(showActive(&screen));
  auto *ednome = child<QLineEdit>(&screen, QStringLiteral("ednome"));
  const auto shown = [&] { return ednome->text(); };

  QCOMPARE(shown(), QStringLiteral("ANA"));
  // At the first row, Anterior stays where it is.
  button(&screen, "btanterior")->click();
  QCOMPARE(shown(), QStringLiteral("ANA"));
  button(&screen, "btproximo")->click();
  QCOMPARE(shown(), QStringLiteral("BRUNO"));
  button(&screen, "btultimo")->click();
  QCOMPARE(shown(), QStringLiteral("TESTE"));
  // At the last row, Próximo stays there too, and the dataset's row index stays rowCount() - 1, 3
  // for four users.
  button(&screen, "btproximo")->click();
  QCOMPARE(shown(), QStringLiteral("TESTE"));
  QCOMPARE(screen.dataset()->row(), screen.dataset()->rowCount() - 1);
  button(&screen, "btprimeiro")->click();
  QCOMPARE(shown(), QStringLiteral("ANA"));

  // A row clicked in the grid is shown.
  const QModelIndex third = screen.grid()->model()->index(2, 0);
  QTest::mouseClick(screen.grid()->viewport(), Qt::LeftButton, {}, screen.grid()->visualRect(third).center());
  QCOMPARE(shown(), QStringLiteral("CARLA"));
}

void TestRecordScreen::rightsGradeTheBrowseButtons_data() {
  QTest::addColumn<QString>("level");
  QTest::addColumn<QStringList>("enabled");
  const QStringList nav{"btanterior", "btproximo"};
  // Level 1 lists only the two arrows of its grade and Cancel; btcancelar is expected at every
  // level without appearing in any grade.
  QTest::newRow("1 looks only") << "1" << (nav + QStringList{"btcancelar"});
  QTest::newRow("2 adds") << "2" << (nav + QStringList{"btnovo", "btcancelar"});
  QTest::newRow("3 changes") << "3" << (nav + QStringList{"btnovo", "btalterar", "btcancelar"});
  // Level 4's grade has no first or last button, so even with deletion and the report enabled
  // btprimeiro and btultimo stay off.
  QTest::newRow("4 deletes") << "4" << (nav + QStringList{"btnovo", "btalterar", "btexcluir", "btrelatorio", "btcancelar"});
  QTest::newRow("5 everything") << "5"
                                << QStringList{"btprimeiro", "btanterior", "btproximo", "btultimo", "btnovo",
                                               "btalterar", "btexcluir", "btrelatorio", "btcancelar"};
}

void TestRecordScreen::rightsGradeTheBrowseButtons() {
  QFETCH(QString, level);
  QFETCH(QStringList, enabled);
  // The grade is looked up by the value of the logged-in user's cadastro column.
  QVERIFY(run(QStringLiteral("update usuarios set cadastro = ? where nome = 'TESTE'"), {level}));
  using B = ButtonBar;
  const B::Buttons nav(B::Prior | B::Next);
  const Rights::Grade grade(QStringLiteral("cadastro"),
                            {{QStringLiteral("1"), nav},
                             {QStringLiteral("2"), nav | B::New},
                             {QStringLiteral("3"), nav | B::New | B::Change},
                             {QStringLiteral("4"), nav | B::New | B::Change | B::Delete | B::Report},
                             {QStringLiteral("5"), B::Buttons(0x3FF)}});
  // A local subclass sets the grade in its constructor, so it is in place before showActive shows
  // the screen.
  struct Graded : ClientesDeTeste {
    explicit Graded(const Rights::Grade &g) { setBrowseGrade(g); }
  } screen(grade);
  QVERIFY(showActive(&screen));
  QCOMPARE(enabledButtons(&screen), enabled);

  // Back from the edit state, the grade is read again.
  if (level == QLatin1String("1")) return;
  button(&screen, "btnovo")->click();
  // The level is lowered while the screen is in the edit state.
  QVERIFY(run(QStringLiteral("update usuarios set cadastro = '1' where nome = 'TESTE'")));
  // Cancel returns to browse and reads the grade again, so the buttons are now those of level 1.
  button(&screen, "btcancelar")->click();
  QCOMPARE(enabledButtons(&screen), (QStringList{"btanterior", "btproximo", "btcancelar"}));
}

void TestRecordScreen::opensOnTheSearchTabAndFindsContainedNames() {
  addClient(QStringLiteral("MARIA SILVA"));
  addClient(QStringLiteral("ANA SILVEIRA"));
  addClient(QStringLiteral("JOSE SOUZA"));
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  // Page 0 is the search tab, and its search field has the keyboard.
  QCOMPARE(screen.pages()->currentIndex(), 0);
  QCOMPARE(QApplication::focusWidget(), screen.searchField());
  QVERIFY(child<QRadioButton>(&screen, QStringLiteral("rbnome"))->isChecked());
  QCOMPARE(screen.state(), RecordScreen::State::Browse);

  // A name search finds the text anywhere in the name, ordered by name; Enter goes to the grid.
  typeInto(screen.searchField(), QStringLiteral("SILV"));
  pressEnter();
  // Ordered by name, the name that sorts first is in row 0.
  QCOMPARE(screen.dataset()->rowCount(), 2);
  QCOMPARE(screen.grid()->cellText(0, 1), QStringLiteral("ANA SILVEIRA"));
  QCOMPARE(screen.grid()->cellText(1, 1), QStringLiteral("MARIA SILVA"));
  QCOMPARE(QApplication::focusWidget(), screen.grid());

  // Enter on a row shows it on the record tab.
  QTest::keyClick(screen.grid(), Qt::Key_Down);
  pressEnter();
  QCOMPARE(screen.pages()->currentIndex(), 1);
  QCOMPARE(screen.ednome->text(), QStringLiteral("MARIA SILVA"));

  // Another option empties the search; "Geral" lists everything.
  screen.pages()->setCurrentIndex(0);
  // Choosing another option closes the dataset and empties the search field.
  child<QRadioButton>(&screen, QStringLiteral("rbcodigo"))->click();
  QVERIFY(!screen.dataset()->isOpen());
  QVERIFY(screen.searchField()->text().isEmpty());
  // The general option lists all three clients at once, with no Enter, and moves the keyboard to
  // the grid.
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  QCOMPARE(screen.dataset()->rowCount(), 3);
  QCOMPARE(QApplication::focusWidget(), screen.grid());
}

void TestRecordScreen::nameSearchTakesWildcardsAsTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("found");
  QTest::newRow("percent") << "100%" << QStringList{"100% SEGURO"};
  QTest::newRow("underscore") << "A_B" << QStringList{"A_B LTDA"};
  QTest::newRow("backslash") << "C\\D" << QStringList{"C\\D LTDA"};
  QTest::newRow("exclamation") << "!%" << QStringList{"OI!% LTDA"};
  // Plain text is still found anywhere in the name: the five names ending in LTDA.
  QTest::newRow("plain text still anywhere") << "LTDA" << QStringList{"A_B LTDA", "AXB LTDA", "C\\D LTDA", "CD LTDA", "OI!% LTDA"};
}

void TestRecordScreen::nameSearchTakesWildcardsAsTyped() {
  QFETCH(QString, typed);
  QFETCH(QStringList, found);
  // Each special name has a twin that matches only if the typed character works as a pattern: 100%
  // against 1000, A_B against AXB, C\D against CD; !% is typed text containing both an exclamation
  // mark and a percent sign.
  for (const char *name : {"100% SEGURO", "1000 SEGUROS", "A_B LTDA", "AXB LTDA", "C\\D LTDA", "CD LTDA", "OI!% LTDA"})
    addClient(QString::fromLatin1(name));
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  typeInto(screen.searchField(), typed);
  pressEnter();
  QStringList names;
  for (int row = 0; row < screen.dataset()->rowCount(); ++row) names << screen.grid()->cellText(row, 1);
  // the server's collation orders the symbols among the letters as it will
  names.sort();
  found.sort();
  QCOMPARE(names, found);
}

void TestRecordScreen::checksRunInOrderAndFocusTheirField_data() {
  QTest::addColumn<QString>("nome");
  QTest::addColumn<QString>("endereco");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focused");
  QTest::newRow("both empty: the first check") << "" << "" << "Nome do Cliente Deve Ser Preenchido" << "ednome";
  // A name of blanks alone counts as empty.
  QTest::newRow("blanks count as empty") << "   " << "RUA" << "Nome do Cliente Deve Ser Preenchido" << "ednome";
  QTest::newRow("name typed: the second") << "ANA" << "" << "Endereço do Cliente Deve Ser Preenchido" << "EdEndereco";
}

void TestRecordScreen::checksRunInOrderAndFocusTheirField() {
  QFETCH(QString, nome);
  QFETCH(QString, endereco);
  QFETCH(QString, message);
  QFETCH(QString, focused);
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  // Page 1 is the record tab, where Novo is pressed.
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  // Novo puts the keyboard in the name field.
  QCOMPARE(QApplication::focusWidget(), screen.ednome);
  screen.ednome->setText(nome);
  screen.EdEndereco->setText(endereco);
  messages_->clear();
  button(&screen, "btgravar")->click();
  QCOMPARE(messages_->texts(), QStringList{message});
  // Every fill check uses this title and the error icon.
  QCOMPARE(messages_->calls.first().title, QStringLiteral("Erro de Preenchimento de Campo"));
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Error);
  QCOMPARE(QApplication::focusWidget()->objectName(), focused);
  // The screen stays in the edit state and nothing reaches the table.
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);
}

void TestRecordScreen::escapeAsksBeforeDiscardingChanges_data() {
  QTest::addColumn<QString>("typed");   // typed into the name; empty: nothing typed
  QTest::addColumn<QString>("how");     // "esc" or the close box
  QTest::addColumn<int>("answer");      // to "Deseja descartar as alterações?"
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  QTest::newRow("changed, Esc, Não keeps") << "ANA" << "esc" << int(QMessageBox::No) << true << false;
  QTest::newRow("changed, Esc, Sim closes") << "ANA" << "esc" << int(QMessageBox::Yes) << true << true;
  QTest::newRow("changed, close box, Não keeps") << "ANA" << "close" << int(QMessageBox::No) << true << false;
  QTest::newRow("unchanged, Esc closes at once") << "" << "esc" << int(QMessageBox::No) << false << true;
}

void TestRecordScreen::escapeAsksBeforeDiscardingChanges() {
  QFETCH(QString, typed);
  QFETCH(QString, how);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  // Novo clears the fields for the new record.
  button(&screen, "btnovo")->click();
  // "Novo" filled nothing by the user's hand: the fields it emptied are no change.
  QVERIFY(!screen.behaviour().hasChanges());
  if (!typed.isEmpty()) {
    typeInto(screen.ednome, typed);
    typeInto(screen.EdEndereco, QStringLiteral("RUA B"));
  }
  // The answer is scripted before the key and is used only if a question is asked.
  messages_->answer(static_cast<QMessageBox::StandardButton>(answer));
  if (how == QLatin1String("esc"))
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  else
    screen.close();
  if (asked) {
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja descartar as alterações?")});
    QCOMPARE(messages_->calls[0].title, QStringLiteral("Atenção"));
    QCOMPARE(messages_->calls[0].icon, Messages::Icon::Question);
    // The discard question offers only Yes and No.
    QCOMPARE(messages_->calls[0].buttons, QMessageBox::Yes | QMessageBox::No);
  } else {
    QVERIFY(messages_->calls.isEmpty());
  }
  QCOMPARE(!screen.isVisible(), closes);
  if (closes) {
    // Closing, by Esc or by the close box, ends the dialog as rejected.
    QCOMPARE(screen.result(), int(QDialog::Rejected));
  } else {
    // Kept as typed, still in the edit state, and the keyboard goes on where it was.
    QCOMPARE(screen.state(), RecordScreen::State::Edit);
    QCOMPARE(screen.ednome->text(), typed);
    QCOMPARE(screen.EdEndereco->text(), QStringLiteral("RUA B"));
    // The window keeps the keyboard after the answer No.
    QVERIFY(screen.isActiveWindow());
  }
  // Nothing is ever saved by closing.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

void TestRecordScreen::savedOrCancelledRecordClosesAtOnce() {
  // Typed and saved, then changed again: nothing to lose, Esc closes at once.
  {
    ClientesDeTeste screen;
    QVERIFY(showActive(&screen));
    screen.pages()->setCurrentIndex(1);
    button(&screen, "btnovo")->click();
    typeInto(screen.ednome, QStringLiteral("ANA"));
    typeInto(screen.EdEndereco, QStringLiteral("RUA B"));
    // Saving returns to browse; Alterar then enters edit again with nothing typed.
    button(&screen, "btgravar")->click();
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
    button(&screen, "btalterar")->click();
    QCOMPARE(screen.state(), RecordScreen::State::Edit);
    // Nothing has changed since the save, so Esc closes without a question.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
  }
  // Typed and cancelled, then a new record begun: the same.
  {
    ClientesDeTeste screen;
    QVERIFY(showActive(&screen));
    screen.pages()->setCurrentIndex(1);
    button(&screen, "btnovo")->click();
    typeInto(screen.ednome, QStringLiteral("BETO"));
    QVERIFY(screen.behaviour().hasChanges());
    button(&screen, "btcancelar")->click();
    // Cancel clears the change state, and a fresh Novo starts with none.
    QVERIFY(!screen.behaviour().hasChanges());
    button(&screen, "btnovo")->click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
  }
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  // Only the first block saved a row, and neither block showed any message.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 1);
}

void TestRecordScreen::blankDateIsStoredAsNull() {
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  typeInto(screen.ednome, QStringLiteral("ANA"));
  typeInto(screen.EdEndereco, QStringLiteral("RUA B"));
  // A new record starts with a blank date.
  QVERIFY(screen.medtnasc->isBlank());
  QTest::keyClick(screen.EdEndereco, Qt::Key_F12);  // F12 saves from the record fields

  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(QLatin1Char('|'))));
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // The blank date is stored as null, not as a zero date.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where nome = 'ANA' and dtnasc is null")), 1);
  // An empty rate stores no value on an insert.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where nome = 'ANA' and taxapme is null")), 1);
  // cadastro was written by the insert-only value with today's date.
  QCOMPARE(scalar(QStringLiteral("select cadastro from clientes")).toDate(), QDate::currentDate());
  // The saved row is shown again with its new code, and audited.
  const int code = scalar(QStringLiteral("select codigo from clientes")).toInt();
  QCOMPARE(screen.EdCodigo->text(), QString::number(code));
  QVERIFY(screen.medtnasc->isBlank());
  // The audit row has routine CLIENTE, operation I, the name as history, the new code as
  // favorecido and the logged-in user as operator.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CLIENTE' and operacao = 'I' and "
                               "historico = 'ANA' and favorecido = ? and operador = 'TESTE'"),
                {code}),
           1);
}

void TestRecordScreen::showsStoredValues_data() {
  QTest::addColumn<QString>("dtnasc");  // as the row holds it
  QTest::addColumn<QVariant>("taxa");
  QTest::addColumn<QString>("sexo");
  QTest::addColumn<QString>("shownDate");
  QTest::addColumn<QString>("shownTaxa");
  QTest::addColumn<QString>("shownSexo");
  // A null rate shows as 0,00 and a null sex leaves the combo empty.
  QTest::newRow("no date, no rate") << QString() << QVariant() << "" << "" << "0,00" << "";
  // A zero date shows as a blank date.
  QTest::newRow("the zero date") << "0000-00-00" << QVariant(0.0) << "M" << "" << "0,00" << "MASCULINO";
  // 1234.5 shows with a dot for thousands and a comma for decimals, 1.234,50; this row's date,
  // though a valid one, shows blank as well.
  QTest::newRow("30/12/1899") << "1899-12-30" << QVariant(1234.5) << "F" << "" << "1.234,50" << "FEMININO";
  // 98765.4 shows as 98.765,40; X is none of the combo's codes, so it shows nothing.
  QTest::newRow("a date") << "1980-07-05" << QVariant(98765.4) << "X" << "05/07/1980" << "98.765,40" << "";
}

void TestRecordScreen::showsStoredValues() {
  QFETCH(QString, dtnasc);
  QFETCH(QVariant, taxa);
  QFETCH(QString, sexo);
  QFETCH(QString, shownDate);
  QFETCH(QString, shownTaxa);
  QFETCH(QString, shownSexo);
  // Older rows hold zero dates; the server is told to take them as they are.
  QVERIFY(run(QStringLiteral("set session sql_mode = ''")));
  QString error;
  QVERIFY2(run(QStringLiteral("insert into clientes (nome, endereco, dtnasc, taxapme, sexo) values ('ANA', 'RUA', ?, ?, ?)"),
               {dtnasc.isNull() ? QVariant() : QVariant(dtnasc), taxa, sexo}, &error),
           qPrintable(error));
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  // The general option lists the single row, and Enter shows it on the record tab.
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  pressEnter();
  QCOMPARE(screen.ednome->text(), QStringLiteral("ANA"));
  // The cursor is at 0, so the name is shown from its start.
  QCOMPARE(screen.ednome->cursorPosition(), 0);  // shown from its beginning, however narrow the field
  QCOMPARE(screen.medtnasc->isBlank(), shownDate.isEmpty());
  // A blank date shows the mask's placeholder.
  if (shownDate.isEmpty()) QCOMPARE(screen.medtnasc->displayText(), QStringLiteral("__/__/____"));
  else QCOMPARE(screen.medtnasc->text(), shownDate);
  QCOMPARE(screen.edtaxaPME->text(), shownTaxa);
  QCOMPARE(screen.cbsexo->currentText(), shownSexo);
}

void TestRecordScreen::unreadableDateKeepsTheFocus() {
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  screen.medtnasc->setFocus();
  // The mask puts in the separators: eight digits fill day, month and year, naming a day that
  // month does not have.
  QTest::keyClicks(screen.medtnasc, QStringLiteral("31022024"));
  QCOMPARE(screen.medtnasc->text(), QStringLiteral("31/02/2024"));
  // Enter leaves the field, which checks the date and refuses it.
  pressEnter();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Data Inválida!")});
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Error);
  QCOMPARE(messages_->calls.first().title, QStringLiteral("Atenção"));
  QCOMPARE(QApplication::focusWidget(), screen.medtnasc);

  // "Gravar" refuses it too: a mistyped date is never stored as no date.
  screen.ednome->setText(QStringLiteral("ANA"));
  screen.EdEndereco->setText(QStringLiteral("RUA"));
  messages_->clear();
  // Save is called directly, while the focus is still in the date field.
  screen.btgravarClick();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Data Inválida!")});
  // Nothing is stored; the bad date is not saved as a blank one.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);

  // A readable one goes through.
  screen.medtnasc->setDate(QDate(2024, 2, 29));
  messages_->clear();
  screen.btgravarClick();
  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(scalar(QStringLiteral("select dtnasc from clientes")).toDate(), QDate(2024, 2, 29));
}

void TestRecordScreen::unreadableAmountIsRefusedOnSave_data() {
  QTest::addColumn<bool>("ownValue");
  QTest::newRow("bound as the field reads it") << false;
  QTest::newRow("written the screen's own way") << true;
}

// A mistyped amount is never stored as 0, however the screen writes it.
void TestRecordScreen::unreadableAmountIsRefusedOnSave() {
  QFETCH(bool, ownValue);
  // The same test runs with the field's own reading and with the screen's value function.
  ClientesDeTeste screen(nullptr, ownValue);
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  screen.ednome->setText(QStringLiteral("ANA"));
  screen.EdEndereco->setText(QStringLiteral("RUA"));
  screen.edtaxaPME->setText(QStringLiteral("abc"));
  screen.btgravarClick();
  // The message quotes the typed text.
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("'abc' não é um valor numérico válido")});
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Error);
  // The focus goes to the amount and the screen stays in edit.
  QCOMPARE(QApplication::focusWidget(), screen.edtaxaPME);
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);

  // A readable one goes through.
  screen.edtaxaPME->setText(QStringLiteral("1.234,5"));
  messages_->clear();
  screen.btgravarClick();
  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(scalar(QStringLiteral("select taxapme from clientes")).toDouble(), 1234.5);
}

void TestRecordScreen::saveAndAuditShareOneTransaction() {
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  screen.ednome->setText(QStringLiteral("ANA"));
  screen.EdEndereco->setText(QStringLiteral("RUA"));
  // The audit trail cannot be written: the client row must not stay behind alone.
  QVERIFY(run(QStringLiteral("rename table rastro to rastro_fora")));
  screen.btgravarClick();
  // The table is renamed back before the checks, so the later assertions and the tests that follow
  // find it.
  QVERIFY(run(QStringLiteral("rename table rastro_fora to rastro")));
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Error);
  // The error text carries the database's message, which names the missing table.
  QVERIFY2(messages_->calls.first().text.contains(QStringLiteral("rastro")), qPrintable(messages_->calls.first().text));
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  // The screen keeps the edit state and the typed name, so the same save can be tried again.
  QCOMPARE(screen.ednome->text(), QStringLiteral("ANA"));

  // Once the trail is back the same save goes through.
  messages_->clear();
  screen.btgravarClick();
  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'I'")), 1);
}

void TestRecordScreen::changeWritesTheShownRow() {
  // The first client has a date and a 5.0 rate; the second has neither.
  const int ana = addClient(QStringLiteral("ANA"), QDate(1990, 1, 2), 5.0);
  const int beto = addClient(QStringLiteral("BETO"));
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  pressEnter();  // the first row, ANA
  button(&screen, "btalterar")->click();
  QCOMPARE(screen.mode(), RecordScreen::Mode::Change);
  QCOMPARE(QApplication::focusWidget(), screen.ednome);
  screen.ednome->setText(QStringLiteral("ANA MARIA"));
  // The date and the rate are both emptied on a change.
  screen.medtnasc->clearDate();
  screen.edtaxaPME->clear();
  screen.btgravarClick();
  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(scalar(QStringLiteral("select nome from clientes where codigo = ?"), {ana}).toString(), QStringLiteral("ANA MARIA"));
  QVERIFY(scalar(QStringLiteral("select dtnasc from clientes where codigo = ?"), {ana}).isNull());
  // an empty rate stores 0 on a change
  QCOMPARE(scalar(QStringLiteral("select taxapme from clientes where codigo = ?"), {ana}), QVariant(0.0));
  // The other row is untouched: the update is keyed by the shown row's code.
  QCOMPARE(scalar(QStringLiteral("select nome from clientes where codigo = ?"), {beto}).toString(), QStringLiteral("BETO"));
  // The change is audited as operation A with the new name.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'A' and historico = 'ANA MARIA' and favorecido = ?"), {ana}), 1);
  // The code field still shows the changed row's code.
  QCOMPARE(screen.EdCodigo->text(), QString::number(ana));
}

void TestRecordScreen::deletionIsRefusedInUseAndAsksFirst() {
  const int used = addClient(QStringLiteral("ANA"));
  const int free = addClient(QStringLiteral("BETO"));
  // A receivable that refers to the first client, which the in-use query finds.
  QVERIFY(run(QStringLiteral("insert into docreceber (cliente, doc, emissao, vencto, valor) values (?, '1', '2024-01-01', '2024-02-01', 10)"), {used}));
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));

  // Nothing shown: the select message and back to the search tab.
  screen.pages()->setCurrentIndex(1);
  // With no row shown, Excluir shows the select message and returns to the search tab.
  button(&screen, "btexcluir")->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Selecione um Cliente")});
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Information);
  QCOMPARE(screen.pages()->currentIndex(), 0);

  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  pressEnter();  // ANA, who has a receivable
  messages_->clear();
  button(&screen, "btexcluir")->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Cliente com Movimentação")});
  // In use: a warning, and both rows remain.
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Warning);
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 2);

  screen.pages()->setCurrentIndex(0);
  screen.grid()->setFocus();
  QTest::keyClick(screen.grid(), Qt::Key_Down);
  pressEnter();  // BETO
  QCOMPARE(screen.ednome->text(), QStringLiteral("BETO"));
  // No and Cancel both leave the row in place and write no audit row.
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
    messages_->clear();
    messages_->answer(answer);
    button(&screen, "btexcluir")->click();
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja excluir o registro?")});
    QCOMPARE(messages_->calls.first().title, QStringLiteral("Velmora"));
    QCOMPARE(rows(QStringLiteral("select count(*) from clientes where codigo = ?"), {free}), 1);
  }
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);

  messages_->clear();
  messages_->answer(QMessageBox::Yes);
  button(&screen, "btexcluir")->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where codigo = ?"), {free}), 0);
  // The deletion is audited as E with the name the row had.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'E' and historico = 'BETO' and favorecido = ?"), {free}), 1);
  // The fields are emptied, the screen is in browse and the dataset has been reloaded with the one
  // row left.
  QVERIFY(screen.ednome->text().isEmpty());
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(screen.dataset()->rowCount(), 1);
}

void TestRecordScreen::queryComboRefusesOnlyUnknownNames_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("known");
  QTest::addColumn<QVariant>("code");
  QTest::newRow("empty") << "" << true << QVariant();
  // Blanks alone count as empty: accepted, with no code.
  QTest::newRow("blanks look empty") << "   " << true << QVariant();
  QTest::newRow("an item") << "ADM DOIS" << true << QVariant(2);
  // A text that is not an item's text is refused with the combo's message and has no code.
  QTest::newRow("no item's text") << "ADM TRES" << false << QVariant();
}

void TestRecordScreen::queryComboRefusesOnlyUnknownNames() {
  QFETCH(QString, text);
  QFETCH(bool, known);
  QFETCH(QVariant, code);
  QueryCombo *combo = Fields::query(nullptr, QStringLiteral("cbadministradora"), QStringLiteral("Administradora não Cadastrada!"));
  // Created with no parent, so the unique_ptr owns and deletes it.
  std::unique_ptr<QueryCombo> owned(combo);
  // Each item pairs a code with its text; the code is returned for a matching text.
  combo->setItems({{1, QStringLiteral("ADM UM")}, {2, QStringLiteral("ADM DOIS")}});
  combo->setEditText(text);
  // checkOnExit accepts an empty text or an item's text and refuses any other text with the
  // message.
  QCOMPARE(combo->checkOnExit(), known);
  QCOMPARE(combo->code(), code);
  QCOMPARE(messages_->texts(), known ? QStringList() : QStringList{QStringLiteral("Administradora não Cadastrada!")});
}

void TestRecordScreen::accentedLettersHaveTheirPlainLetters_data() {
  QTest::addColumn<QString>("letters");
  QTest::addColumn<QString>("plain");  // "." where the character has no plain letter
  QTest::newRow("A") << "ÁÀÂÃÄáàâãä" << "AAAAAaaaaa";
  QTest::newRow("E") << "ÉÈÊËéèêë" << "EEEEeeee";
  QTest::newRow("I") << "ÍÌÎÏíìîï" << "IIIIiiii";
  QTest::newRow("O") << "ÓÒÔÕÖóòôõö" << "OOOOOooooo";
  QTest::newRow("U") << "ÚÙÛÜúùûü" << "UUUUuuuu";
  QTest::newRow("cedilla and tilde N") << "ÇçÑñ" << "CcNn";
  // Characters that are already plain, digits and symbols all get a null answer: only accented
  // letters, cedillas and tilde N get a letter.
  QTest::newRow("plain letters, digits, symbols") << "Aa1 .@" << "......";
  // Letters with no plain form and lone accent marks get a null answer as well.
  QTest::newRow("letters without a plain one, lone accents") << "ØßÆªº´¨~" << "........";
}

void TestRecordScreen::accentedLettersHaveTheirPlainLetters() {
  QFETCH(QString, letters);
  QFETCH(QString, plain);
  QString got;
  for (QChar c : letters) {
    const QChar p = Fields::plainLetter(c);
    // A null answer is written as '.', so each data row compares one character per input
    // character.
    got.append(p.isNull() ? QChar(u'.') : p);
  }
  QCOMPARE(got, plain);
}

void TestRecordScreen::nameFieldTypesAndPastesAccentsAsPlainLetters() {
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  // Typed key by key (QTest::keyClicks takes no accented letter).
  typeText(screen.ednome, QStringLiteral("Saúde"));
  QCOMPARE(screen.ednome->text(), QStringLiteral("SAUDE"));
  // Pasted in the middle: the accents become plain letters, the refused characters go, the cursor
  // stands after what was pasted.
  screen.ednome->setCursorPosition(2);
  QApplication::clipboard()->setText(QStringLiteral("São João 2º"));
  screen.ednome->paste();
  // The clipboard text becomes SAO JOAO followed by a blank: the accents become plain letters and
  // the digit 2 and the º are dropped.
  QCOMPARE(screen.ednome->text(), QStringLiteral("SASAO JOAO UDE"));
  // The 2 characters before the cursor plus the 9 pasted ones, S A O, blank, J O A O, blank, put
  // the cursor at 11.
  QCOMPARE(screen.ednome->cursorPosition(), 11);
  // Saved as shown.
  typeInto(screen.EdEndereco, QStringLiteral("RUA A"));
  button(&screen, "btgravar")->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  QCOMPARE(scalar(QStringLiteral("select nome from clientes")).toString(), QStringLiteral("SASAO JOAO UDE"));
  // A name shown from the table is left as stored.
  screen.ednome->setText(QStringLiteral("JOSÉ"));
  QCOMPARE(screen.ednome->text(), QStringLiteral("JOSÉ"));
}

void TestRecordScreen::nameFieldRefusesTheNameRule_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  // A digit is dropped, not replaced.
  QTest::newRow("a digit") << "JO5AO" << "JOAO";
  QTest::newRow("symbols") << "A.B-C@D/E'F(G)" << "ABCDEFG";
  QTest::newRow("accents and cedilla as plain letters") << "CONCEIÇÃO é" << "CONCEICAO E";
  QTest::newRow("a word with an accent") << "Saúde" << "SAUDE";
  // Lone accents and letters with no plain form are dropped.
  QTest::newRow("a lone accent or a letter without a plain one") << "A´B¨CØDª" << "ABCD";
  QTest::newRow("lower case goes up") << "maria da silva" << "MARIA DA SILVA";
}

void TestRecordScreen::nameFieldRefusesTheNameRule() {
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  typeText(screen.ednome, typed);
  QCOMPARE(screen.ednome->text(), kept);
  // The same text composed by an input method (dead keys) keeps the same characters.
  screen.ednome->clear();
  // An input method's commit string goes through the same rule as typed keys.
  QInputMethodEvent composed;
  composed.setCommitString(typed);
  QApplication::sendEvent(screen.ednome, &composed);
  QCOMPARE(screen.ednome->text(), kept);
  // Other fields keep their own case rule and take any character.
  QTest::keyClicks(screen.Edemail, QStringLiteral("Ana.5@X.COM"));
  QCOMPARE(screen.Edemail->text(), QStringLiteral("ana.5@x.com"));
}

void TestRecordScreen::enterMovesOnAndFocusIsPainted() {
  ClientesDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  // The standard colour is read from a field that does not have the focus.
  const QColor standard = screen.EdEndereco->palette().color(QPalette::Base);
  // The focused field is painted light yellow, 255, 255, 128.
  QCOMPARE(screen.ednome->palette().color(QPalette::Base), QColor(255, 255, 128));
  pressEnter();
  QCOMPARE(QApplication::focusWidget(), screen.EdEndereco);
  QCOMPARE(screen.EdEndereco->palette().color(QPalette::Base), QColor(255, 255, 128));
  // The field that lost the focus gets its standard colour back.
  QCOMPARE(screen.ednome->palette().color(QPalette::Base), standard);
  // The Up arrow goes back in the record fields.
  QTest::keyClick(screen.EdEndereco, Qt::Key_Up);
  QCOMPARE(QApplication::focusWidget(), screen.ednome);

  // A combo that takes no typing is painted in the colour it is drawn with.
  screen.cbsexo->setFocus();
  // For a combo that takes no typing the colour is set on the Button role, which is the one it is
  // drawn with.
  QCOMPARE(screen.cbsexo->palette().color(QPalette::Button), QColor(255, 255, 128));

  // Enter in a memo moves on as well, Shift+Enter too; neither breaks a line.
  for (Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    screen.Memo1->setPlainText(QString());
    screen.Memo1->setFocus();
    QTest::keyClicks(screen.Memo1, QStringLiteral("LINHA"));
    QTest::keyClick(screen.Memo1, Qt::Key_Return, modifiers);
    // The memo kept its one line and the focus went on to the e-mail field.
    QCOMPARE(screen.Memo1->toPlainText(), QStringLiteral("LINHA"));
    QCOMPARE(QApplication::focusWidget(), screen.Edemail);
  }
  // The combo lost its yellow when the focus left it.
  QVERIFY(screen.cbsexo->palette().color(QPalette::Button) != QColor(255, 255, 128));
  QVERIFY(messages_->calls.isEmpty());
}

void TestRecordScreen::dateFillsTodayOnEntering_data() {
  QTest::addColumn<bool>("todayOnEnter");
  QTest::addColumn<QString>("how");  // how the focus reaches the date
  QTest::addColumn<bool>("filled");
  QTest::newRow("as the window first shows") << true << "first showing" << true;
  QTest::newRow("tabbed into") << true << "tab" << true;
  QTest::newRow("back from another window, left blank") << true << "back" << false;
  QTest::newRow("a date without the option") << false << "first showing" << false;
}

void TestRecordScreen::dateFillsTodayOnEntering() {
  QFETCH(bool, todayOnEnter);
  QFETCH(QString, how);
  QFETCH(bool, filled);
  // No focus is set before the window shows: the first control takes it with the window.
  QDialog screen;
  // ScreenBehaviour on a plain dialog gives Enter and focus handling without a RecordScreen.
  ScreenBehaviour behaviour(&screen);
  auto *layout = new QVBoxLayout(&screen);
  const bool tab = how == QLatin1String("tab");
  // The field before the date is made only for the tab case, where it takes the first focus.
  QLineEdit *before = tab ? Fields::upper(&screen, QStringLiteral("edantes")) : nullptr;
  // The third argument turns on filling today's date when the focus enters a blank date.
  DateEdit *date = Fields::date(&screen, QStringLiteral("medata"), todayOnEnter);
  QLineEdit *after = Fields::upper(&screen, QStringLiteral("eddepois"));
  if (before) layout->addWidget(before);
  layout->addWidget(date);
  layout->addWidget(after);
  QVERIFY(showActive(&screen));
  if (tab) {
    QCOMPARE(QApplication::focusWidget(), before);
    QVERIFY(date->isBlank());
    QTest::keyClick(before, Qt::Key_Tab);
  } else if (how == QLatin1String("back")) {
    // The user empties the date, another window takes the keyboard, then this one again.
    date->clearDate();
    QWidget other;
    QVERIFY(showActive(&other));
    QVERIFY(showActive(&screen));
  }
  QCOMPARE(QApplication::focusWidget(), date);
  const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  QCOMPARE(date->isBlank(), !filled);
  if (filled) {
    QCOMPARE(date->text(), today);
    // The filled date is selected whole, so typing replaces it.
    QCOMPARE(date->selectedText(), today);
  }
}

void TestRecordScreen::f10LookupWritesBackAndRunsTheExitCheck() {
  addClient(QStringLiteral("ANA"));
  const int beto = addClient(QStringLiteral("BETO"));
  // The factory is registered under the name LookupCaller opens by.
  Screens::add(QStringLiteral("ClientesDeTeste"), [](QWidget *parent) { return new ClientesDeTeste(parent); });
  // The look-up as a person uses it: list everything, go down a row, Enter.
  Screens::setHook([](QDialog *dialog) {
    if (!showActive(dialog)) return int(QDialog::Rejected);
    dialog->findChild<QRadioButton *>(QStringLiteral("rbgeral"))->click();
    auto *grid = dialog->findChild<RecordGrid *>(QStringLiteral("DBGrid1"));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    return dialog->result();
  });

  LookupCaller caller(QStringLiteral("ClientesDeTeste"));
  QVERIFY(caller.pressF10());
  // The picked client's code is written back into the caller's field.
  QCOMPARE(caller.edcliente->text(), QString::number(beto));
  // The caller's exit check ran once, with that code.
  QCOMPARE(caller.checked, QStringList{QString::number(beto)});
}

void TestRecordScreen::gridShowsMasksColoursAndTakesCommands() {
  Dataset rows;
  // Row 1 fills every column; row 2 has a null amount and date, an empty CPF and a code with no
  // text.
  rows.setStatement(QStringLiteral("select 1 as n, 1234.5e0 as valor, date '2024-05-02' as data, '12345678901' as cpf, "
                                   "'F' as sexo union all select 2, null, null, '', 'X' order by n"));
  QVERIFY(rows.open());
  QDialog screen;
  ScreenBehaviour behaviour(&screen);
  RecordGrid grid(&screen);
  grid.setDataset(&rows);
  GridColumn cpf = {QStringLiteral("cpf"), QStringLiteral("CPF"), GridColumn::Format::Mask};
  // Each 9 in the mask takes one digit of the stored text.
  cpf.mask = QStringLiteral("999.999.999-99");
  GridColumn sexo = {QStringLiteral("sexo"), QStringLiteral("Sexo"), GridColumn::Format::Codes};
  sexo.texts = {{QStringLiteral("M"), QStringLiteral("MASCULINO")}, {QStringLiteral("F"), QStringLiteral("FEMININO")}};
  grid.setColumns({{QStringLiteral("valor"), QStringLiteral("Valor R$"), GridColumn::Format::Amount},
                   {QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date}, cpf, sexo});
  // Called for each row; an invalid colour means the row has none, and the model then gives no
  // ForegroundRole.
  grid.setRowColour([](const QSqlRecord &r) {
    return r.value(QStringLiteral("sexo")).toString() == QLatin1String("F") ? QColor(Qt::red) : QColor();
  });
  QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Valor R$"));
  const QStringList first{grid.cellText(0, 0), grid.cellText(0, 1), grid.cellText(0, 2), grid.cellText(0, 3)};
  // Amount, date, masked CPF and code text, as the columns format them.
  QCOMPARE(first, (QStringList{"1.234,50", "02/05/2024", "123.456.789-01", "FEMININO"}));
  const QStringList second{grid.cellText(1, 0), grid.cellText(1, 1), grid.cellText(1, 2), grid.cellText(1, 3)};
  // Null amount shows 0,00, null date and empty CPF show blank, and the unknown code X shows as
  // stored, unlike the record tab's combo, which shows nothing.
  QCOMPARE(second, (QStringList{"0,00", "", "", "X"}));
  QCOMPARE(grid.model()->data(grid.model()->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  QVERIFY(!grid.model()->data(grid.model()->index(1, 1), Qt::ForegroundRole).isValid());
  // A row's own font: bold where the row says so, the grid's font elsewhere; the columns fit the bold text.
  grid.setRowFont([](const QSqlRecord &r, QFont font) {
    font.setBold(r.value(QStringLiteral("n")).toInt() == 1);
    return font;
  });
  const QFont bold = grid.model()->data(grid.model()->index(0, 3), Qt::FontRole).value<QFont>();
  QVERIFY(bold.bold());
  QVERIFY(!grid.model()->data(grid.model()->index(1, 3), Qt::FontRole).isValid());

  // An F-key runs its command on the row the grid stands on.
  QStringList ran;
  // F11 runs the command on the grid's current record.
  grid.addCommand(QKeyCombination(Qt::Key_F11), QStringLiteral("Comissão"),
                  [&] { ran << grid.currentRecord().value(QStringLiteral("sexo")).toString(); });
  auto *layout = new QVBoxLayout(&screen);
  layout->addWidget(&grid);
  QVERIFY(showActive(&screen));
  grid.setFocus();
  // Down moves to row 2, whose sex is X.
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_F11);
  QCOMPARE(ran, QStringList{QStringLiteral("X")});
  // The grid is a local parented to the local dialog; it is taken out of the layout and the dialog
  // before either is destroyed.
  layout->removeWidget(&grid);
  grid.setParent(nullptr);
}

void TestRecordScreen::lookupListAddsOnLeavingTheName() {
  LookupListScreen screen(regioes());
  QVERIFY(showActive(&screen));
  auto *ednome = child<QLineEdit>(&screen, QStringLiteral("ednome"));
  // The lookup list opens with the keyboard in the name field.
  QCOMPARE(QApplication::focusWidget(), ednome);
  QTest::keyClicks(ednome, QStringLiteral("norte"));
  pressEnter();
  // The name is stored in upper case, with ativo null.
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao where nome = 'NORTE' and ativo is null")), 1);
  // The field is emptied and keeps the keyboard for the next name, and the list is reloaded.
  QVERIFY(ednome->text().isEmpty());
  QCOMPARE(QApplication::focusWidget(), ednome);
  QCOMPARE(screen.dataset()->rowCount(), 1);

  // An existing name adds nothing and says nothing; trailing blanks make another name.
  QTest::keyClicks(ednome, QStringLiteral("NORTE"));
  // Enter on a name that exists adds nothing and shows nothing.
  pressEnter();
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao")), 1);
  ednome->setFocus();
  // With a trailing blank the name is stored as a second, distinct one.
  ednome->setText(QStringLiteral("NORTE "));
  pressEnter();
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao")), 2);
  QVERIFY(messages_->calls.isEmpty());
  // the regions list writes no audit row when adding
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

void TestRecordScreen::lookupListF12TogglesTheSameEntry() {
  // Both regions start with ativo null.
  QVERIFY(run(QStringLiteral("insert into regiao (nome) values ('CENTRO'), ('SUL')")));
  LookupListScreen screen(regioes());
  QVERIFY(showActive(&screen));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  // The grid's column 2 is the active flag.
  QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ativo"));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);  // SUL
  QCOMPARE(screen.dataset()->value(QStringLiteral("nome")).toString(), QStringLiteral("SUL"));
  const auto flag = [] { return scalar(QStringLiteral("select ativo from regiao where nome = 'SUL'")).toString(); };
  // F12 turns null into S, then switches between N and S on the current row only.
  QTest::keyClick(grid, Qt::Key_F12);
  QCOMPARE(flag(), QStringLiteral("S"));
  QTest::keyClick(grid, Qt::Key_F12);
  QCOMPARE(flag(), QStringLiteral("N"));
  QTest::keyClick(grid, Qt::Key_F12);
  QCOMPARE(flag(), QStringLiteral("S"));
  QVERIFY(scalar(QStringLiteral("select ativo from regiao where nome = 'CENTRO'")).isNull());
}

void TestRecordScreen::gridColumnsFitTitlesAndNames() {
  const QString name = QStringLiteral("ADMINISTRADORA DE BENEFICIOS DO NORTE");
  // Seventy W's, wider than the column is allowed to grow.
  const QString tooLong(70, u'W');
  QVERIFY(run(QStringLiteral("insert into regiao (nome, ativo) values (?, 'S'), ('SUL', 'N'), (?, 'S')"), {name, tooLong}));
  LookupListScreen screen(regioes());
  QVERIFY(showActive(&screen));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  const QFontMetrics fm = grid->fontMetrics();
  // Each column as wide as its title and its texts; a very long text stops short of its whole width.
  QVERIFY(grid->columnWidth(0) >= grid->horizontalHeader()->sectionSizeHint(0));
  QVERIFY2(grid->columnWidth(1) > fm.horizontalAdvance(name), qPrintable(QString::number(grid->columnWidth(1))));
  // The long text is cut: the column stops short of its full width.
  QVERIFY(grid->columnWidth(1) < fm.horizontalAdvance(tooLong));
  QVERIFY(grid->columnWidth(2) >= grid->horizontalHeader()->sectionSizeHint(2));
  // The window is wide enough for all of them side by side.
  QVERIFY2(grid->width() >= grid->contentsWidth(),
           qPrintable(QStringLiteral("%1 < %2").arg(grid->width()).arg(grid->contentsWidth())));
  // All columns fit in the window, so there is no horizontal scrolling.
  QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
  // The cut name shows whole as the cell's tip; a whole one shows no tip of its own.
  const auto tipAt = [grid](int row) {
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); });
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // cellText gives the whole stored text, even where the column shows only part of it.
  const QString stored = grid->cellText(2, 1);  // as much of it as the column holds
  QVERIFY(stored.startsWith(QStringLiteral("WWWW")) && grid->columnWidth(1) < fm.horizontalAdvance(stored));
  QCOMPARE(tipAt(2), stored);
  // A name that fits shows no tip.
  QCOMPARE(tipAt(0), QString());
}

void TestRecordScreen::gridColumnsFitARowsOwnFont() {
  const QString name = QStringLiteral("ADMINISTRADORA DE BENEFICIOS WW");
  Dataset rows;
  rows.setStatement(QStringLiteral("select 1 as n, 'ADMINISTRADORA DE BENEFICIOS WW' as nome union all "
                                   "select 2, 'X' order by n"));
  QVERIFY(rows.open());
  QCOMPARE(rows.rowCount(), 2);
  RecordGrid grid;
  grid.setDataset(&rows);
  grid.setColumns({{QStringLiteral("nome"), QStringLiteral("Nome")}});
  grid.setRowFont([](const QSqlRecord &r, QFont font) {
    font.setBold(r.value(QStringLiteral("n")).toInt() == 1);
    return font;
  });
  QFont bold = grid.font();
  bold.setBold(true);
  // A precondition: the bold name is wider than the plain one.
  QVERIFY(QFontMetrics(bold).horizontalAdvance(name) > QFontMetrics(grid.font()).horizontalAdvance(name));
  QCOMPARE(grid.cellText(0, 0), name);
  // The bold name fits whole, with the margins the fitter gives every text.
  const int margins = ColumnFit::of(&grid)->needed(name) - QFontMetrics(grid.font()).horizontalAdvance(name);
  const int boldWidth = QFontMetrics(bold).horizontalAdvance(name) + margins;
  const int fitted = ColumnFit::of(&grid)->widths().value(0);
  // The fitted width covers the bold advance plus the same margins.
  QVERIFY2(fitted >= boldWidth, qPrintable(QStringLiteral("%1 < %2").arg(fitted).arg(boldWidth)));
}

void TestRecordScreen::fitterLetsAWidgetGoWithItsModel_data() {
  QTest::addColumn<bool>("shown");
  QTest::addColumn<int>("rows");
  QTest::newRow("never shown, empty") << false << 0;
  QTest::newRow("never shown, with rows") << false << 3;
  QTest::newRow("shown, with rows") << true << 3;
}

// A QTableWidget owns its model, which is torn down (its rows removed) while the widget itself is being
// destroyed: the fitter attached to it lets both go without touching either.
void TestRecordScreen::fitterLetsAWidgetGoWithItsModel() {
  QFETCH(bool, shown);
  QFETCH(int, rows);
  // The table has no parent and is deleted by the test itself.
  auto *table = new QTableWidget(rows, 2);
  table->setHorizontalHeaderLabels({QStringLiteral("Sigla"), QStringLiteral("Histórico")});
  // attach returns the fitter, and of finds that same fitter from the widget.
  ColumnFit *fit = ColumnFit::attach(table);
  QCOMPARE(ColumnFit::of(table), fit);
  const QString history = QStringLiteral("PAGTO FORNECEDOR DE MATERIAL DE ESCRITORIO");
  for (int r = 0; r < rows; ++r) {
    table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("AB")));
    table->setItem(r, 1, new QTableWidgetItem(history));
  }
  // With rows, the history column is widened beyond its text before the table is ever shown.
  if (rows > 0) QVERIFY(table->columnWidth(1) > table->fontMetrics().horizontalAdvance(history));
  if (shown) QVERIFY(showActive(table));
  // The QPointer becomes null when the fitter is destroyed along with the table.
  QPointer<ColumnFit> watched(fit);
  delete table;
  QVERIFY(watched.isNull());
}

void TestRecordScreen::lookupListDeletionIsRefusedWhileASaleUsesIt() {
  QVERIFY(run(QStringLiteral("insert into regiao (nome) values ('LESTE')")));
  const int code = scalar(QStringLiteral("select codigo from regiao")).toInt();
  // A sale that refers to the region, which the in-use query finds.
  QVERIFY(run(QStringLiteral("insert into seguros (produto, proposta, seguradora, vendedor, producao, regiao) "
                             "values (1, 'P1', 1, 0, '2024-01-01', ?)"),
              {code}));
  LookupListScreen screen(regioes());
  QVERIFY(showActive(&screen));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  const QPoint row = grid->visualRect(grid->model()->index(0, 1)).center();
  // A double click on the row asks to delete it.
  doubleClick(grid, row);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Região com Movimentação")});
  // The lookup list refuses with an information box, where the tabbed screen uses a warning.
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Information);
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao")), 1);

  QVERIFY(run(QStringLiteral("delete from seguros")));
  messages_->clear();  // unanswered, the question takes its default: No
  doubleClick(grid, row);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Confima Operação?")});
  QCOMPARE(messages_->calls.first().title, QStringLiteral("Excluir Item?"));
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao")), 1);

  messages_->answer(QMessageBox::Yes);
  doubleClick(grid, row);
  // Answered Yes, the row is deleted.
  QCOMPARE(rows(QStringLiteral("select count(*) from regiao")), 0);
  // The audit row has the list's routine, operation E, the name as history and 0 as favorecido and
  // valor.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'REGIÃO' and operacao = 'E' and "
                               "historico = 'LESTE' and favorecido = 0 and valor = 0")),
           1);
  QCOMPARE(screen.dataset()->rowCount(), 0);
  // The list is empty and the keyboard is back in the name field.
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, QStringLiteral("ednome")));
}

QTEST_MAIN(TestRecordScreen)
#include "tst_recordscreen.moc"
