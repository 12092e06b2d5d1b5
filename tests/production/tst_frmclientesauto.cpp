// The Auto clients screen's wiring: a known number on a new client, the person's checks, the
// deletion refused for a client with sales, the vehicle group (policy look-up, dates, change by the
// number selected, delete by double click), the documents folder, the client card and the look-up
// use from a calling field.
#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "common/report/render.h"
#include "data/session.h"
#include "production/frmclientesauto.h"
#include "production/productionscreens.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

// Drives the Auto clients screen through its widgets and checks the outcome in the registry tables
// and the rastro audit table.
class TestFrmClientesAuto : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void aKnownNumberOnANewClientCreatesNoSecondParty();
  void aPersonNeedsBirthDateAndSex_data();
  void aPersonNeedsBirthDateAndSex();
  void aClientWithSalesIsNotDeleted_data();
  void aClientWithSalesIsNotDeleted();
  void aRefusedChangeIsSaidAndNothingIsAudited();
  void vehiclesAreAddedChangedAndDeleted();
  void vehicleSearchByPlateIgnoresTheDash();
  void anEndBeforeTheStartIsRefused();
  void loadingAClientShowsItsNumbersAndDocuments();
  void relatorioPrintsTheClientCard();
  void lookupWritesTheCodeIntoTheCallingField();
};

namespace {

// Finds a push button on the screen by its object name.
QPushButton *button(QWidget *screen, const char *name) { return child<QPushButton>(screen, QLatin1String(name)); }

// Inserts a person with every column the screen checks filled in, including birth date and sex,
// and returns the new code.
int addParty(const QString &nome, const QString &cpf) {
  return insertRow("seguros_clientes", {{"nome", nome},
                                        {"cnpj_cpf", cpf},
                                        {"endereco", "RUA A"},
                                        {"bairro", "CENTRO"},
                                        {"cidade", "SAO LUIS"},
                                        {"estado", "MA"},
                                        {"cep", "65000000"},
                                        {"fone1", "9832321234"},
                                        {"dtnasc", QDate(1980, 5, 17)},
                                        {"sexo", "F"}});
}

// Types into a field as the user does and leaves it with Tab.
void type(QWidget *field, const QString &text) {
  // The field takes focus so the key clicks reach it, and a QLineEdit's text is selected so the
  // typed text replaces it.
  field->setFocus();
  if (auto *e = qobject_cast<QLineEdit *>(field)) e->selectAll();
  QTest::keyClicks(field, text);
  // Tab moves focus away, and the screen's checks that run when a field is left, such as the
  // known-number message, fire on that.
  QTest::keyClick(field, Qt::Key_Tab);
}

// The screen shown, standing on the client found by name on the record tab.
void load(TFrmClientesAuto &screen, const QString &name) {
  // Enter runs the search for the typed name. Double-clicking the grid then opens the row on the
  // record tab, which is page index 1.
  screen.searchField()->setFocus();
  QTest::keyClicks(screen.searchField(), name);
  pressEnter();
  QVERIFY(screen.dataset()->rowCount() > 0);
  screen.DBGrid1DblClick();
  QCOMPARE(screen.pages()->currentIndex(), 1);
}

}  // namespace

// Production screens are registered so they can be created by class name, as the look-up test does
// through LookupCaller.
void TestFrmClientesAuto::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
}

// Each test starts logged in with a clean set of tables, so codes and audit rows from earlier
// tests cannot leak into its comparisons.
void TestFrmClientesAuto::init() {
  Session::instance().login(QStringLiteral("MARIA"));
  QString error;
  QVERIFY2(RegistryFixture::clean({"seguros_clientes", "segurosauto", "seguros", "conta_produtor", "fornecedores",
                                   "clientes", "rastro"},
                                  &error),
           qPrintable(error));
  // Clears any dialog hook a look-up test left set, so dialogs in later tests run unintercepted.
  Screens::setHook({});
}

// A party with the same digits already exists. The warning shows when the number field is left and
// again on saving. Only the old row stays, no audit row is written, and the screen stays in Edit.
void TestFrmClientesAuto::aKnownNumberOnANewClientCreatesNoSecondParty() {
  addParty("ANA SOUSA", "12345678909");
  ScriptedMessages messages;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  // Opens the record tab before pressing "Novo".
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  type(child<MaskedEdit>(&screen, "mecgc"), "12345678909");
  QCOMPARE(messages.texts(), QStringList{"Cliente já cadastrado!"});
  // the number is laid into a CPF's mask
  QCOMPARE(child<MaskedEdit>(&screen, "mecgc")->text(), QStringLiteral("123.456.789-09"));

  // These texts are set directly rather than typed, so none of their on-leave checks run.
  for (auto [name, text] : {std::pair{"ednome", "OUTRA"}, std::pair{"EdEndereco", "RUA B"},
                            std::pair{"EdBairro", "COHAMA"}, std::pair{"EdCidade", "SAO LUIS"}})
    child<QLineEdit>(&screen, name)->setText(text);
  child<QComboBox>(&screen, "cbestado")->setCurrentText("MA");
  child<MaskedEdit>(&screen, "mecep")->setValue("65000000");
  child<MaskedEdit>(&screen, "medtnasc")->setValue("01/02/1990");
  child<QComboBox>(&screen, "cbsexo")->setCurrentIndex(0);
  // Clears the warning from leaving the number field, so the next comparison sees only what saving
  // reported.
  messages.clear();
  button(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{"Cliente já cadastrado!"});
  QCOMPARE(firstColumn("select nome from seguros_clientes"), QStringList{"ANA SOUSA"});
  QCOMPARE(rows("select count(*) from rastro"), 0);
  // The screen stays in Edit so the user can correct the record and save again.
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
}

// "sex" is the combo index, and -1 leaves nothing selected. An empty message means the save must
// succeed. A 14-digit number is a company, which needs neither birth date nor sex.
void TestFrmClientesAuto::aPersonNeedsBirthDateAndSex_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("birth");
  QTest::addColumn<int>("sex");
  QTest::addColumn<QString>("message");
  QTest::newRow("person without birth date") << "12345678909" << "" << 0 << "Data de Nascimento do Segurado Deve Ser Preenchido";
  QTest::newRow("person without sex") << "12345678909" << "01/02/1990" << -1 << "Sexo do Segurado Deve Ser Preenchido";
  QTest::newRow("company without either") << "11222333000181" << "" << -1 << "";
  QTest::newRow("person with both") << "12345678909" << "01/02/1990" << 1 << "";
}

void TestFrmClientesAuto::aPersonNeedsBirthDateAndSex() {
  QFETCH(QString, number);
  QFETCH(QString, birth);
  QFETCH(int, sex);
  QFETCH(QString, message);
  ScriptedMessages messages;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  type(child<MaskedEdit>(&screen, "mecgc"), number);
  for (auto [name, text] : {std::pair{"ednome", "BIA LIMA"}, std::pair{"EdEndereco", "RUA B"},
                            std::pair{"EdBairro", "COHAMA"}, std::pair{"EdCidade", "SAO LUIS"}})
    child<QLineEdit>(&screen, name)->setText(text);
  child<QComboBox>(&screen, "cbestado")->setCurrentText("MA");
  child<MaskedEdit>(&screen, "mecep")->setValue("65000000");
  // With no birth date, the mask is left untouched and so stays blank.
  if (!birth.isEmpty()) child<MaskedEdit>(&screen, "medtnasc")->setValue(birth);
  child<QComboBox>(&screen, "cbsexo")->setCurrentIndex(sex);
  button(&screen, "btgravar")->click();
  if (message.isEmpty()) {
    QCOMPARE(messages.texts(), QStringList());
    // coalesce turns a null sex into an empty string, so a saved company row reads "name|digits|"
    // with nothing after the last bar.
    QCOMPARE(firstColumn("select concat_ws('|', nome, cnpj_cpf, coalesce(sexo, '')) from seguros_clientes"),
             QStringList{"BIA LIMA|" + number + "|" + (sex == 1 ? "F" : "")});
    // An insert is audited with operation I, the routine name, the client's name as history and
    // the number in obs.
    QCOMPARE(firstColumn("select concat_ws('|', operacao, rotina, historico, obs) from rastro"),
             QStringList{"I|CLIENTE/AUTO|BIA LIMA|" + number});
    // After the insert, the screen shows the code the new row was given.
    QVERIFY(!child<QLineEdit>(&screen, "EdCodigo")->text().isEmpty());
  } else {
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(rows("select count(*) from seguros_clientes"), 0);
  }
}

// Each row adds one kind of movement tied to the client. The empty row adds none, so the deletion
// goes ahead.
void TestFrmClientesAuto::aClientWithSalesIsNotDeleted_data() {
  QTest::addColumn<QString>("movement");
  QTest::newRow("insured of a cancelled sale") << "seguros";
  QTest::newRow("seller-ledger entry") << "conta_produtor";
  QTest::newRow("none") << "";
}

void TestFrmClientesAuto::aClientWithSalesIsNotDeleted() {
  QFETCH(QString, movement);
  const int ana = addParty("ANA SOUSA", "12345678909");
  // Adds a vehicle for the client, so the test can check later that a deletion leaves vehicles in
  // place.
  QVERIFY(run("insert into segurosauto (chassi, cliente, placa, modelo, apolice) values ('X', ?, 'ABC1234', 'GOL', "
              "'P1')",
              {ana}));
  if (movement == "seguros")
    insertRow("seguros", {{"produto", 1}, {"proposta", "X"}, {"seguradora", 1}, {"vendedor", 0},
                          {"producao", QDate(2024, 1, 2)}, {"segurado", ana}, {"status_prop", 8}});
  else if (movement == "conta_produtor")
    insertRow("conta_produtor", {{"segurado", ana}});
  ScriptedMessages messages;
  // Yes is scripted for the confirmation question. When a movement exists, the warning is the only
  // message, so the question is never asked.
  messages.answer(QMessageBox::Yes);
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  load(screen, "ANA");
  button(&screen, "btexcluir")->click();
  if (movement.isEmpty()) {
    QCOMPARE(messages.texts(), QStringList{"Deseja excluir o registro?"});
    QCOMPARE(messages.calls.first().title, QStringLiteral("Velmora"));
    QCOMPARE(rows("select count(*) from seguros_clientes"), 0);
    QCOMPARE(firstColumn("select concat_ws('|', operacao, rotina, historico, obs) from rastro"),
             QStringList{"E|CLIENTE/AUTO|ANA SOUSA|12345678909"});
    QCOMPARE(rows("select count(*) from segurosauto"), 1);  // its vehicles stay
  } else {
    QCOMPARE(messages.texts(), QStringList{"Cliente com Movimentação de Seguros"});
    QCOMPARE(messages.calls.first().icon, Messages::Icon::Warning);
    // A refused deletion leaves the client's row in place and writes no audit row.
    QCOMPARE(rows("select count(*) from seguros_clientes"), 1);
    QCOMPARE(rows("select count(*) from rastro"), 0);
  }
}

// Makes the server refuse one update. The screen reports it, keeps the edit and writes nothing.
// Once updates are allowed again, a second "Gravar" saves the same edit and audits it with
// operation A.
void TestFrmClientesAuto::aRefusedChangeIsSaidAndNothingIsAudited() {
  addParty("ANA SOUSA", "12345678909");
  ScriptedMessages messages;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  load(screen, "ANA");
  button(&screen, "btalterar")->click();
  child<QLineEdit>(&screen, "ednome")->setText("ANA SOUSA LIMA");
  // Updates to seguros_clientes are refused until TestDatabase::allow is called.
  QVERIFY(TestDatabase::refuse("update", "seguros_clientes", "1", "recusado"));
  button(&screen, "btgravar")->click();
  // Allowing updates right after the failed save is what lets the second save below succeed.
  QVERIFY(TestDatabase::allow());
  QCOMPARE(messages.texts().size(), 1);
  // Only the start of the message is fixed. On failure, QVERIFY2 prints the whole text.
  QVERIFY2(messages.texts().first().startsWith("Erro ao Atualizar Dados"), qPrintable(messages.texts().first()));
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(firstColumn("select nome from seguros_clientes"), QStringList{"ANA SOUSA"});
  QCOMPARE(rows("select count(*) from rastro"), 0);

  // saved again once the server takes it
  messages.clear();
  button(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(firstColumn("select nome from seguros_clientes"), QStringList{"ANA SOUSA LIMA"});
  QCOMPARE(firstColumn("select concat_ws('|', operacao, rotina, historico) from rastro"),
           QStringList{"A|CLIENTE/AUTO|ANA SOUSA LIMA"});
}

// Two vehicles of one client, each using its plate as its policy number too. Typing a plate with a
// dash still finds exactly one, and the general option lists both.
void TestFrmClientesAuto::vehicleSearchByPlateIgnoresTheDash() {
  const int ana = addParty("ANA SOUSA", "12345678909");
  const int seller = insertRow("fornecedores", {{"tipo", "F"}, {"apelido", "JOAO"}, {"funcao", "VENDEDOR"}});
  const int insurer = insertRow("clientes", {{"nome", "PORTO SEGURO CIA"}, {"fantasia", "PORTO"}});
  for (const char *plate : {"ABC1234", "XYZ9876"})
    QVERIFY(run("insert into segurosauto (chassi, cliente, placa, modelo, apolice, vendedor, seguradora) "
                "values ('X', ?, ?, 'GOL', ?, ?, ?)",
                {ana, plate, plate, seller, insurer}));
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  // Page index 2 is the vehicle search tab.
  screen.pages()->setCurrentIndex(2);
  child<QRadioButton>(&screen, "rbplaca")->click();
  type(child<QLineEdit>(&screen, "edpesquisav"), "ABC-1234");
  QCOMPARE(screen.vehicleSearch()->rowCount(), 1);
  QCOMPARE(screen.vehicleSearch()->value("nome").toString(), QStringLiteral("ANA SOUSA"));
  // Choosing the general option runs the search again without a filter.
  child<QRadioButton>(&screen, "rbgeralv")->click();
  QCOMPARE(screen.vehicleSearch()->rowCount(), 2);
}

// Walks one vehicle through insert, change by a new policy number, and deletion by double click,
// then checks the three audit rows these left.
void TestFrmClientesAuto::vehiclesAreAddedChangedAndDeleted() {
  const int ana = addParty("ANA SOUSA", "12345678909");
  const int seller = insertRow("fornecedores", {{"tipo", "F"}, {"apelido", "JOAO"}, {"funcao", "VENDEDOR"}});
  // A fornecedor whose funcao is not a seller; the count of 1 on the seller combo shows it is left
  // out.
  insertRow("fornecedores", {{"tipo", "F"}, {"apelido", "CAIXA"}, {"funcao", "FINANCEIRO"}});
  const int insurer = insertRow("clientes", {{"nome", "PORTO SEGURO CIA"}, {"fantasia", "PORTO"}});
  // A sale under policy AP-1 supplies the insurer, the seller and the model once that policy
  // number is typed.
  insertRow("seguros", {{"produto", 1}, {"proposta", "X"}, {"seguradora", insurer}, {"vendedor", seller},
                        {"producao", QDate(2024, 1, 2)}, {"tipo", "03"}, {"apolice", "AP-1"}, {"veiculo", "CIVIC"}});
  ScriptedMessages messages;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  load(screen, "ANA");

  button(&screen, "btnovoveiculo")->click();
  // the sellers are the fornecedores whose function names a seller
  QCOMPARE(child<QueryCombo>(&screen, "cbvendedor")->count(), 1);
  type(child<QLineEdit>(&screen, "edapolice"), "AP-1");
  QCOMPARE(child<QueryCombo>(&screen, "cbseguradora")->currentText(), QStringLiteral("PORTO"));
  QCOMPARE(child<QueryCombo>(&screen, "cbvendedor")->currentText(), QStringLiteral("JOAO"));
  QCOMPARE(child<QLineEdit>(&screen, "edmodelo")->text(), QStringLiteral("CIVIC"));
  // "Confirmar" does nothing while a required field is empty
  button(&screen, "btconfirmar")->click();
  // The policy look-up alone does not fill every field the confirm needs, so nothing is saved yet.
  QCOMPARE(rows("select count(*) from segurosauto"), 0);

  // The amount typed with Brazilian separators is stored as 1500, and the dates typed as ddmmyyyy
  // digits are stored in ISO form.
  type(child<AmountEdit>(&screen, "edfranquia"), "1.500,00");
  type(child<MaskedEdit>(&screen, "meinicio"), "10012024");
  type(child<MaskedEdit>(&screen, "metermino"), "10012025");
  // The plate typed in lower case is stored in upper case, as the row compared below shows.
  type(child<MaskedEdit>(&screen, "meplaca"), "abc1234");
  type(child<QLineEdit>(&screen, "edchassi"), "9BWZZZ377VT004251");
  button(&screen, "btconfirmar")->click();
  QCOMPARE(messages.texts(), QStringList());
  // "vendedor = ?" and "seguradora = ?" print 1 when they match the bound codes, so the row is
  // checked without writing the codes into the expected text.
  QCOMPARE(firstColumn("select concat_ws('|', cliente, apolice, placa, modelo, franquia, inicio, termino, "
                       "vendedor = ?, seguradora = ?) from segurosauto",
                       {seller, insurer}),
           QStringList{QString::number(ana) + "|AP-1|ABC1234|CIVIC|1500|2024-01-10|2025-01-10|1|1"});
  QCOMPARE(screen.vehicles()->rowCount(), 1);
  // After confirming, the vehicle panel is disabled until another vehicle action is chosen.
  QVERIFY(!child<QWidget>(&screen, "P_veiculo")->isEnabled());

  // clicking the vehicle shows it; a new policy number changes the vehicle selected
  auto *grid = child<RecordGrid>(&screen, "DBGrid2");
  // Clicking a row loads that vehicle into the fields, with the amount formatted again as
  // 1.500,00.
  emit grid->rowClicked(0);
  QCOMPARE(child<AmountEdit>(&screen, "edfranquia")->text(), QStringLiteral("1.500,00"));
  button(&screen, "btalteraveiculo")->click();
  // The new policy number replaces the old one on the selected vehicle, and the plate stays as it
  // was.
  type(child<QLineEdit>(&screen, "edapolice"), "AP-2");
  button(&screen, "btconfirmar")->click();
  QCOMPARE(firstColumn("select concat_ws('|', apolice, placa) from segurosauto"), QStringList{"AP-2|ABC1234"});

  // A double click asks first, and Yes is scripted so the vehicle is deleted.
  messages.answer(QMessageBox::Yes);
  emit grid->rowDoubleClicked(0);
  QCOMPARE(messages.texts(), QStringList{"Deseja excluir o registro?"});
  QCOMPARE(messages.calls.first().title, QStringLiteral("Velmora"));
  QCOMPARE(rows("select count(*) from segurosauto"), 0);
  QCOMPARE(screen.vehicles()->rowCount(), 0);
  // The rows come ordered by operation: A, E, I. Insert and change are audited under AUTOS with
  // policy and model. The deletion is audited under SEGURO with the client's name, the client's
  // code as favorecido, the franchise as valor, and the insurer's and seller's short names in obs.
  QCOMPARE(firstColumn("select concat_ws('|', operacao, rotina, historico, favorecido, valor, obs) from rastro "
                       "order by operacao"),
           (QStringList{"A|AUTOS|AP-2 CIVIC|0|0|ABC1234 9BWZZZ377VT004251",
                        "E|SEGURO|AP-2 ANA SOUSA|" + QString::number(ana) + "|1500|ABC1234 PORTO JOAO",
                        "I|AUTOS|AP-1 CIVIC|0|0|ABC1234 9BWZZZ377VT004251"}));
}

// An end date one day before the start date is refused when the end field is left, and focus goes
// back to that field.
void TestFrmClientesAuto::anEndBeforeTheStartIsRefused() {
  addParty("ANA SOUSA", "12345678909");
  ScriptedMessages messages;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  load(screen, "ANA");
  button(&screen, "btnovoveiculo")->click();
  type(child<MaskedEdit>(&screen, "meinicio"), "10012024");
  type(child<MaskedEdit>(&screen, "metermino"), "09012024");
  QCOMPARE(messages.texts(), QStringList{"Data inferior à data inicial!!"});
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(child<MaskedEdit>(&screen, "metermino")));
}

// The dossier list shows only the files named for the loaded client's code, padded to six digits:
// code 7 gives rg_000007.pdf, and the file for another code is left out.
void TestFrmClientesAuto::loadingAClientShowsItsNumbersAndDocuments() {
  const int ana = addParty("ANA SOUSA", "12345678909");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Both files are created empty; only their names matter.
  const QString own = QStringLiteral("rg_%1.pdf").arg(ana, 6, 10, QLatin1Char('0'));
  for (const QString &name : {own, QStringLiteral("rg_999999.pdf")}) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  TFrmClientesAuto screen;
  // The folder must be set before the client is loaded, since loading fills the list.
  screen.setDocumentsFolder(dir.path());
  QVERIFY(showActive(&screen));
  load(screen, "ANA");
  // The stored digits in the masks of their kinds: a CPF, a landline without the mobile's ninth digit.
  QCOMPARE(child<MaskedEdit>(&screen, "mecgc")->displayText(), QStringLiteral("123.456.789-09"));
  QCOMPARE(child<MaskedEdit>(&screen, "mefone1")->displayText(), QStringLiteral("(98)_3232-1234"));
  auto *list = child<QListWidget>(&screen, "lbdossie");
  QCOMPARE(list->count(), 1);
  QCOMPARE(list->item(0)->text(), own);
}

// Without a chosen client, "Relatório" shows an error and renders nothing. With one loaded, it
// renders a single document whose text carries the masked number, CEP, phone and birth date.
void TestFrmClientesAuto::relatorioPrintsTheClientCard() {
  addParty("ANA SOUSA", "12345678909");
  ScriptedMessages messages;
  // PreviewCapture collects each rendered document and its caption, so the report's text can be
  // searched.
  PreviewCapture capture;
  TFrmClientesAuto screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btrelatorio")->click();
  QCOMPARE(messages.texts(), QStringList{"Escolha um Cliente"});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Error);
  QCOMPARE(capture.docs.size(), 0);

  load(screen, "ANA");
  button(&screen, "btrelatorio")->click();
  QCOMPARE(capture.docs.size(), 1);
  QCOMPARE(capture.captions, QStringList{"Ficha do Cliente"});
  const QString text = capture.texts().join(u'\n');
  // The printed phone has no "_" placeholder, unlike the masked field's display text.
  for (const char *shown : {"Velmora", "Ficha do Cliente", "ANA SOUSA", "123.456.789-09", "65.000-000",
                            "(98)3232-1234", "17/05/1980", "SAO LUIS"})
    QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
}

// The hook stands in for the modal run of the screen opened by F10. It searches "LIMA" and presses
// Return on the grid, which accepts the dialog, and the caller then receives the chosen code.
void TestFrmClientesAuto::lookupWritesTheCodeIntoTheCallingField() {
  addParty("ANA SOUSA", "12345678909");
  const int bia = addParty("BIA LIMA", "98765432100");
  // Returns Rejected when the screen is not shown or is not the expected class, so the caller gets
  // no code and the comparisons below fail.
  Screens::setHook([&](QDialog *dialog) {
    if (!showActive(dialog)) return int(QDialog::Rejected);
    auto *screen = qobject_cast<TFrmClientesAuto *>(dialog);
    if (!screen) return int(QDialog::Rejected);
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("LIMA"));
    pressEnter();
    screen->grid()->setFocus();
    QTest::keyClick(screen->grid(), Qt::Key_Return);
    return dialog->result();
  });
  // LookupCaller opens the screen by its registered class name when F10 is pressed.
  LookupCaller caller(QStringLiteral("TFrmClientesAuto"));
  QVERIFY(caller.pressF10());
  // The hook is cleared at once, so it cannot catch any later dialog.
  Screens::setHook({});
  QCOMPARE(caller.edcliente->text(), QString::number(bia));
  QCOMPARE(caller.checked, QStringList{QString::number(bia)});
}

// QTEST_MAIN builds the application object and runs every private slot in declaration order, with
// init before each test.
QTEST_MAIN(TestFrmClientesAuto)
#include "tst_frmclientesauto.moc"
