/*
 * Tests the client registry screen through its widgets: the document field's exit check, typing a
 * new client through with Enter and F12, the empty rates, the save checks, clients that share a
 * name, the guarded deletion, the client sheet and the F10 look-up. initTestCase opens a fresh
 * database once, applies the pt_BR locale, logs in as TESTE and registers the registry screens so
 * that a look-up can open TFrmClientes by name. Before each test, init empties clientes, rastro,
 * seguros and docreceber and builds new ScriptedMessages, so every test counts only its own
 * messages and trail rows. cleanup removes the screen and preview hooks a test installed.
 */
#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/amountedit.h"
#include "common/report/render.h"
#include "registries/clientsheet.h"
#include "registries/frmclientes.h"
#include "registries/registryscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// A client row for addClient; fantasia is empty unless given.
struct Client {
  QString nome;
  QString cnpj_cpf;
  QString fantasia = {};
};

// Inserts the client with a fixed address, district and city, so fillRequired's fields are not
// needed for it.
int addClient(const Client &c) {
  run(QStringLiteral("insert into clientes (nome, cnpj_cpf, fantasia, endereco, bairro, cidade) "
                     "values (?, ?, ?, 'RUA A', 'CENTRO', 'SAO LUIS')"),
      {c.nome, c.cnpj_cpf, c.fantasia});
  // init empties clientes, so the highest code is the row just inserted.
  return scalar(QStringLiteral("select max(codigo) from clientes")).toInt();
}

// Finds the button by object name; a wrong name gives null.
QPushButton *button(QWidget *screen, const char *name) { return screen->findChild<QPushButton *>(QLatin1String(name)); }

// Defaults to QLineEdit; MaskedEdit and AmountEdit are named where their own members are needed.
template <class T = QLineEdit>
T *field(QWidget *screen, const char *name) {
  return screen->findChild<T *>(QLatin1String(name));
}

// Finds the client by name on the search tab and shows it on the record tab, as a person does.
void showByName(TFrmClientes &screen, const QString &name) {
  screen.searchField()->setFocus();
  QTest::keyClicks(screen.searchField(), name);
  pressEnter();  // leaving the search field runs the search; the focus lands in the grid
  // Return on the grid shows the current row on the record tab.
  QTest::keyClick(screen.grid(), Qt::Key_Return);
}

// Types key by key, so the widget's own input rules (mask, upper case, refused characters) apply.
void typeInto(QWidget *w, const QString &text) {
  w->setFocus();
  QTest::keyClicks(w, text);
}

// Fills every required field of the record tab (by hand, not by typing: no exit checks run).
void fillRequired(TFrmClientes &screen, const QString &document) {
  // setText puts the digits in without typing, so no mask is laid and no duplicate check runs.
  field<MaskedEdit>(&screen, "mecgc")->setText(document);
  field(&screen, "ednome")->setText(QStringLiteral("JOANA LIMA"));
  field(&screen, "EdEndereco")->setText(QStringLiteral("RUA B"));
  field(&screen, "EdBairro")->setText(QStringLiteral("CENTRO"));
  field(&screen, "EdCidade")->setText(QStringLiteral("SAO LUIS"));
}

}  // namespace

class TestClientes : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void documentLeftLaysItsMaskOrRefusesADuplicate_data();
  void documentLeftLaysItsMaskOrRefusesADuplicate();
  void documentOfAnotherLengthAsksAndGoesOn_data();
  void documentOfAnotherLengthAsksAndGoesOn();
  void changeToAnotherClientsDocumentIsAccepted();
  void documentTakesNoMoreDigitsThanItsColumn_data();
  void documentTakesNoMoreDigitsThanItsColumn();

  void newClientIsTypedThroughAndSavedWithF12();
  void emptyDeductionIsNoValueOnInsertAndZeroOnChange();
  void saveChecksRunInOrder_data();
  void saveChecksRunInOrder();
  void clientsSharingANameShowTheOneSaved();

  void deletion_data();
  void deletion();

  void clientSheet_data();
  void clientSheet();
  void clientSheetNeedsAClient();

  void lookupWritesTheCodeIntoTheCallingField();
  void lookupWithNoRowsChoosesNothing();

 private:
  // Records each message shown with its text, title, icon and buttons, and replies with the
  // scripted answer.
  std::unique_ptr<ScriptedMessages> messages_;
};

void TestClientes::initTestCase() {
  // pt_BR makes amounts read and show with a comma decimal, as in "1.234,5" and "0,00".
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("TESTE"), QStringLiteral("TESTE"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("TESTE"));
  // Lets a look-up open TFrmClientes by name.
  registerRegistryScreens();
}

void TestClientes::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  // rastro holds the trail rows that several tests read back; seguros and docreceber are emptied
  // so deletion starts with no sales or receivables.
  for (const char *table : {"clientes", "rastro", "seguros", "docreceber"})
    QVERIFY(run(QStringLiteral("delete from ") + QLatin1String(table)));
}

void TestClientes::cleanup() {
  Screens::setHook({});
  // Without this reset, a later test's report would still go to a finished test's lambda.
  Report::setPreviewHook({});
  messages_.reset();
}

// 11 digits get the CPF mask and 14 the CNPJ mask; a document another client already has cancels
// the new record.
void TestClientes::documentLeftLaysItsMaskOrRefusesADuplicate_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("existing");
  QTest::addColumn<QString>("shown");  // empty: the edit was cancelled

  QTest::newRow("new CPF") << "12345678901" << false << "123.456.789-01";
  QTest::newRow("new CNPJ") << "12345678000195" << false << "12.345.678/0001-95";
  QTest::newRow("CPF of another client") << "12345678901" << true << "";
  QTest::newRow("CNPJ of another client") << "12345678000195" << true << "";
}

void TestClientes::documentLeftLaysItsMaskOrRefusesADuplicate() {
  QFETCH(QString, typed);
  QFETCH(bool, existing);
  QFETCH(QString, shown);
  // The same document is saved first under another client.
  if (existing) addClient({QStringLiteral("UNIMED"), typed});
  const int before = rows(QStringLiteral("select count(*) from clientes"));

  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  // Index 1 is the record tab; "Novo" is pressed from there.
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  auto *mecgc = field<MaskedEdit>(&screen, "mecgc");
  QCOMPARE(QApplication::focusWidget(), mecgc);
  // No mask is laid until the field is left, so any number of digits can be typed first.
  QVERIFY(mecgc->editMask().isEmpty());
  QTest::keyClicks(mecgc, typed);
  pressEnter();

  if (existing) {
    // The duplicate is refused with no icon, the edit is cancelled back to Browse, the field is
    // emptied and "Gravar" is disabled.
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Registro já cadastrado!")});
    QCOMPARE(messages_->calls.at(0).icon, Messages::Icon::None);
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
    QVERIFY(mecgc->isBlank());
    QVERIFY(!button(&screen, "btgravar")->isEnabled());
  } else {
    QVERIFY(messages_->calls.isEmpty());
    QCOMPARE(screen.state(), RecordScreen::State::Edit);
    // The typed digits show in their mask, and the focus moves on to "edie".
    QCOMPARE(mecgc->displayText(), shown);
    QCOMPARE(QApplication::focusWidget(), field(&screen, "edie"));
  }
  // Leaving the field never saves: the row count is the same either way.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), before);
}

void TestClientes::documentOfAnotherLengthAsksAndGoesOn_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("focused");
  // The field is left by a click in the name: Yes still sends the user to "I.E./RG".
  QTest::newRow("Yes") << int(QMessageBox::Yes) << "edie";
  QTest::newRow("No") << int(QMessageBox::No) << "ednome";
}

void TestClientes::documentOfAnotherLengthAsksAndGoesOn() {
  QFETCH(int, answer);
  QFETCH(QString, focused);
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  QTest::keyClicks(field<MaskedEdit>(&screen, "mecgc"), QStringLiteral("1234567"));
  messages_->answer(QMessageBox::StandardButton(answer));
  // Moving the focus away runs the exit check, just as Enter does.
  field(&screen, "ednome")->setFocus();

  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("CNPJ/CPJ Inválido. Deseja Prosseguir?")});
  QCOMPARE(messages_->calls.at(0).icon, Messages::Icon::Question);
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Atenção"));
  // Yes sends the focus to "edie"; No leaves it on "ednome", where the click put it.
  QCOMPARE(QApplication::focusWidget()->objectName(), focused);
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  // Either answer keeps the seven digits as typed and the record in Edit.
  QCOMPARE(field<MaskedEdit>(&screen, "mecgc")->text(), QStringLiteral("1234567"));
}

void TestClientes::documentTakesNoMoreDigitsThanItsColumn_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  // Thirty digits stop at 14, the first 14 typed.
  QTest::newRow("thirty digits") << "123456789012345678901234567890" << "12345678901234";
  QTest::newRow("a CNPJ with its punctuation") << "12.345.678/0001-95" << "12.345.678/0001-95";
  // Punctuation is kept and not counted: 19 characters hold 15 digits, and the 15th is refused.
  QTest::newRow("fifteen digits with punctuation") << "12.345.678/0001-956" << "12.345.678/0001-95";
}

void TestClientes::documentTakesNoMoreDigitsThanItsColumn() {
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  auto *mecgc = field<MaskedEdit>(&screen, "mecgc");
  QTest::keyClicks(mecgc, typed);
  QCOMPARE(mecgc->text(), kept);
  pressEnter();
  // 14 digits: laid into the CNPJ's mask, and the field goes on taking no more
  QCOMPARE(mecgc->value(), QString(kept).remove(QRegularExpression(QStringLiteral("[^0-9]"))));
}

// Changing a client's document to one another client has is accepted with no message.
void TestClientes::changeToAnotherClientsDocumentIsAccepted() {
  addClient({QStringLiteral("BRADESCO SAUDE"), QStringLiteral("60746948000112")});
  const int other = addClient({QStringLiteral("AMIL"), QStringLiteral("29309127000179")});

  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  showByName(screen, QStringLiteral("AMIL"));
  auto *mecgc = field<MaskedEdit>(&screen, "mecgc");
  QCOMPARE(mecgc->displayText(), QStringLiteral("29.309.127/0001-79"));
  button(&screen, "btalterar")->click();
  // "Alterar" puts the focus on the document field.
  QCOMPARE(QApplication::focusWidget(), mecgc);
  // Selecting everything first makes the typed digits replace the old document.
  mecgc->selectAll();
  QTest::keyClicks(mecgc, QStringLiteral("60746948000112"));
  pressEnter();
  button(&screen, "btgravar")->click();

  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(scalar(QStringLiteral("select cnpj_cpf from clientes where codigo = ?"), {other}).toString(),
           QStringLiteral("60746948000112"));
  // Both clients now share the document.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where cnpj_cpf = '60746948000112'")), 2);
  // One change trail row: routine CLIENTE, operation A, the client's name, its code, value 0 and
  // the new document.
  QCOMPARE(scalar(QStringLiteral(
                      "select concat(rotina, '|', operacao, '|', historico, '|', favorecido, '|', valor, '|', obs) "
                      "from rastro"))
               .toString(),
           QStringLiteral("CLIENTE|A|AMIL|%1|0|60746948000112").arg(other));
}

void TestClientes::newClientIsTypedThroughAndSavedWithF12() {
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  const auto typeAndEnter = [](const QString &text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    pressEnter();
  };
  // Each Enter moves on: document, "edie", "edtaxaPME", "edtaxaInd", then the name.
  typeAndEnter(QStringLiteral("12345678901"));  // mecgc
  typeAndEnter(QStringLiteral("mA1234"));       // edie
  typeAndEnter(QStringLiteral("1.234,5"));      // edtaxaPME
  typeAndEnter(QString());                      // edtaxaInd, left empty
  // the code is never typed: Enter goes on to the name
  QCOMPARE(QApplication::focusWidget(), field(&screen, "ednome"));
  // The digit is refused and both spaces remain, so the saved name is "MARIA  SOUSA" in upper
  // case.
  typeAndEnter(QStringLiteral("Maria 2 Sousa"));  // the digit is refused
  typeAndEnter(QStringLiteral("jose"));           // EdContato
  typeAndEnter(QString());                        // EdFantasia
  typeAndEnter(QStringLiteral("rua das flores 10"));
  typeAndEnter(QStringLiteral("centro"));
  // entering the empty city offers SAO LUIS, selected: typing replaces it, leaving drops the accents
  QCOMPARE(field(&screen, "EdCidade")->text(), QStringLiteral("SAO LUIS"));
  QCOMPARE(field(&screen, "EdCidade")->selectedText(), QStringLiteral("SAO LUIS"));
  // Set directly with accents; F12 saves from the city field itself.
  field(&screen, "EdCidade")->setText(QStringLiteral("SÃO JOSÉ DE RIBAMAR"));
  QTest::keyClick(field(&screen, "EdCidade"), Qt::Key_F12);

  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QSqlQuery q;
  QVERIFY(q.exec(QStringLiteral("select * from clientes")));
  QVERIFY(q.next());
  const QSqlRecord r = q.record();
  const int code = r.value("codigo").toInt();
  QCOMPARE(r.value("cnpj_cpf").toString(), QStringLiteral("12345678901"));
  // Lower case typed into "edie" is saved in upper case.
  QCOMPARE(r.value("ie_rg").toString(), QStringLiteral("MA1234"));
  // "1.234,5" in pt_BR is 1234.5.
  QCOMPARE(r.value("taxapme").toDouble(), 1234.5);
  // The rate left empty is saved as no value.
  QVERIFY(r.value("taxaind").isNull());
  QCOMPARE(r.value("nome").toString(), QStringLiteral("MARIA  SOUSA"));
  QCOMPARE(r.value("contato").toString(), QStringLiteral("JOSE"));
  QCOMPARE(r.value("endereco").toString(), QStringLiteral("RUA DAS FLORES 10"));
  // The accents are dropped on saving.
  QCOMPARE(r.value("cidade").toString(), QStringLiteral("SAO JOSE DE RIBAMAR"));
  QVERIFY(r.value("dtnasc").isNull());
  QCOMPARE(r.value("cadastro").toDate(), QDate::currentDate());
  // cadastro is set to today, while dtnasc and tipo are left empty.
  QCOMPARE(r.value("tipo").toString(), QString());
  QVERIFY(!q.next());
  // the saved row is shown again, its code included
  QCOMPARE(field(&screen, "EdCodigo")->text(), QString::number(code));
  // The rate stored as no value shows as "0,00".
  QCOMPARE(field<AmountEdit>(&screen, "edtaxaInd")->text(), QStringLiteral("0,00"));
  // One insert trail row: routine CLIENTE, operation I, the name, the code and the document.
  QCOMPARE(scalar(QStringLiteral("select concat(rotina, '|', operacao, '|', historico, '|', favorecido, '|', obs) "
                                 "from rastro"))
               .toString(),
           QStringLiteral("CLIENTE|I|MARIA  SOUSA|%1|12345678901").arg(code));
}

// On insert an empty rate is saved as no value; cleared during a change it is saved as 0.
void TestClientes::emptyDeductionIsNoValueOnInsertAndZeroOnChange() {
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  fillRequired(screen, QStringLiteral("12345678901"));
  typeInto(field(&screen, "mefone1"), QStringLiteral("9832321234"));
  typeInto(field(&screen, "mefone2"), QStringLiteral("98988887777"));
  // The phone and CEP digits are typed, so the masks apply; only the digits are stored.
  typeInto(field(&screen, "mecep"), QStringLiteral("65000123"));
  button(&screen, "btgravar")->click();
  const QVariant code = screen.shownKey();
  QVERIFY(scalar(QStringLiteral("select taxaind from clientes where codigo = ?"), {code}).isNull());
  QVERIFY(scalar(QStringLiteral("select taxapme from clientes where codigo = ?"), {code}).isNull());
  QCOMPARE(scalar(QStringLiteral("select concat(fone1, '|', fone2, '|', cep) from clientes where codigo = ?"), {code})
               .toString(),
           QStringLiteral("9832321234|98988887777|65000123"));
  // an 8-digit number shows with the mask's ninth place blank
  QCOMPARE(field(&screen, "mefone1")->displayText(), QStringLiteral("(98)_3232-1234"));

  button(&screen, "btalterar")->click();
  // Both rates are cleared during the change, not left as they were.
  field(&screen, "edtaxaInd")->clear();
  field(&screen, "edtaxaPME")->clear();
  button(&screen, "btgravar")->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  const QVariant ind = scalar(QStringLiteral("select taxaind from clientes where codigo = ?"), {code});
  QVERIFY(!ind.isNull());
  // The same empty field now saves 0, not no value.
  QCOMPARE(ind.toDouble(), 0.0);
  QCOMPARE(scalar(QStringLiteral("select taxapme from clientes where codigo = ?"), {code}).toDouble(), 0.0);
  // The phones are unchanged by the change.
  QCOMPARE(scalar(QStringLiteral("select concat(fone1, '|', fone2) from clientes where codigo = ?"), {code}).toString(),
           QStringLiteral("9832321234|98988887777"));
}

// Each row blanks its named field and sometimes a later one, and expects only the first field's
// message, so the checks run in the order document, name, address, district, city.
void TestClientes::saveChecksRunInOrder_data() {
  QTest::addColumn<QStringList>("blank");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focused");

  QTest::newRow("document") << QStringList{"mecgc", "ednome"} << "CNPJ/CPF do Cliente Deve Ser Preenchido"
                            << "mecgc";
  QTest::newRow("name before address") << QStringList{"ednome", "EdEndereco"} << "Nome do Cliente Deve Ser Preenchido"
                                       << "ednome";
  // A field of spaces only counts as empty.
  QTest::newRow("blanks only") << QStringList{"EdEndereco"} << "Endereço do Cliente Deve Ser Preenchido"
                               << "EdEndereco";
  QTest::newRow("district") << QStringList{"EdBairro", "EdCidade"} << "Bairro do Cliente Deve Ser Preenchido"
                            << "EdBairro";
  QTest::newRow("city") << QStringList{"EdCidade"} << "Cidade do Cliente Deve Ser Preenchido"
                        << "EdCidade";
}

void TestClientes::saveChecksRunInOrder() {
  QFETCH(QStringList, blank);
  QFETCH(QString, message);
  QFETCH(QString, focused);
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btnovo")->click();
  fillRequired(screen, QStringLiteral("12345678901"));
  // Three spaces are used rather than an empty text, so the check must trim.
  for (const QString &name : blank) screen.findChild<QLineEdit *>(name)->setText(QStringLiteral("   "));
  // The save is called directly, not through a click.
  screen.btgravarClick();

  QCOMPARE(messages_->texts(), QStringList{message});
  // Each refusal has the same title and the error icon, and keeps the focus on the refused field.
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Erro de Preenchimento de Campo"));
  QCOMPARE(messages_->calls.at(0).icon, Messages::Icon::Error);
  QCOMPARE(QApplication::focusWidget()->objectName(), focused);
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  // A refused save writes no client and no trail row.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

// Two clients share a name, and the one saved must stay shown after the save.
void TestClientes::clientsSharingANameShowTheOneSaved() {
  addClient({QStringLiteral("SEGURADORA UNIAO"), QStringLiteral("11111111000191")});
  const int second = addClient({QStringLiteral("SEGURADORA UNIAO"), QStringLiteral("22222222000191")});

  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  screen.searchField()->setFocus();
  QTest::keyClicks(screen.searchField(), QStringLiteral("UNIAO"));
  pressEnter();
  QCOMPARE(screen.dataset()->rowCount(), 2);
  // Down moves to the second result, and Return shows it.
  QTest::keyClick(screen.grid(), Qt::Key_Down);
  QTest::keyClick(screen.grid(), Qt::Key_Return);
  QCOMPARE(screen.shownKey().toInt(), second);
  button(&screen, "btalterar")->click();
  field(&screen, "EdFantasia")->setText(QStringLiteral("UNIAO VIDA"));
  button(&screen, "btgravar")->click();

  // Code, fantasia and document all belong to the second client.
  QCOMPARE(field(&screen, "EdCodigo")->text(), QString::number(second));
  QCOMPARE(field(&screen, "EdFantasia")->text(), QStringLiteral("UNIAO VIDA"));
  QCOMPARE(field<MaskedEdit>(&screen, "mecgc")->value(), QStringLiteral("22222222000191"));
  // Only the second client's row changes.
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where fantasia = 'UNIAO VIDA'")), 1);
}

// A receivable blocks deletion without any question; sales alone do not; No and Cancel keep the
// client.
void TestClientes::deletion_data() {
  QTest::addColumn<bool>("receivable");
  QTest::addColumn<bool>("sale");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("deleted");

  QTest::newRow("with a receivable") << true << true << int(QMessageBox::Yes) << false;
  QTest::newRow("with sales only") << false << true << int(QMessageBox::Yes) << true;
  QTest::newRow("answered No") << false << false << int(QMessageBox::No) << false;
  QTest::newRow("answered Cancel") << false << false << int(QMessageBox::Cancel) << false;
}

void TestClientes::deletion() {
  QFETCH(bool, receivable);
  QFETCH(bool, sale);
  QFETCH(int, answer);
  QFETCH(bool, deleted);
  const int code = addClient({QStringLiteral("PORTO SEGURO"), QStringLiteral("61198164000160")});
  // The sale names the client as its operator.
  if (sale)
    QVERIFY(run(QStringLiteral("insert into seguros (produto, proposta, seguradora, vendedor, producao) "
                               "values (1, 'P1', ?, 0, '2024-01-10')"),
                {code}));
  if (receivable)
    QVERIFY(run(QStringLiteral("insert into docreceber (cliente, doc, emissao, vencto, valor) "
                               "values (?, 'P1', '2024-01-10', '2024-02-10', 100)"),
                {code}));

  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  showByName(screen, QStringLiteral("PORTO"));
  messages_->answer(QMessageBox::StandardButton(answer));
  button(&screen, "btexcluir")->click();

  // value(0) gives an empty Call when nothing was shown, so the comparisons fail rather than
  // crash.
  const ScriptedMessages::Call call = messages_->calls.value(0);
  if (receivable) {
    QCOMPARE(call.text, QStringLiteral("Cliente com Movimentação"));
    QCOMPARE(call.icon, Messages::Icon::Warning);
    QCOMPARE(call.title, QStringLiteral("Atenção"));
  } else {
    QCOMPARE(call.text, QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(call.title, QStringLiteral("Velmora"));
    QCOMPARE(call.icon, Messages::Icon::Question);
    QCOMPARE(call.buttons, Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
  }
  // The warning takes the question's place, so exactly one message is shown either way.
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from clientes where codigo = ?"), {code}), deleted ? 0 : 1);
  // Only a deletion writes a trail row: routine CLIENTE, operation E, the name, the code and the
  // document.
  QCOMPARE(scalar(QStringLiteral("select concat(rotina, '|', operacao, '|', historico, '|', favorecido, '|', obs) "
                                 "from rastro"))
               .toString(),
           deleted ? QStringLiteral("CLIENTE|E|PORTO SEGURO|%1|61198164000160").arg(code) : QStringLiteral("<no row>"));
  // Once the client is deleted, the code field is emptied.
  QCOMPARE(field(&screen, "EdCodigo")->text().isEmpty(), deleted);
}

// The document's length picks the layout: 11 digits give the person sheet (C.P.F., RG, birth
// date), 14 the company sheet (Razão Social, Fantasia, Contato, CNPJ, I. Estadual).
void TestClientes::clientSheet_data() {
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("block");  // the client's block: labels and their values

  const QString obs = QStringLiteral("CLIENTE DESDE 2010");
  // The code 42 is padded to "00042"; the CEP "65075440" reads "65.075-440"; the 10- and 11-digit
  // phones take their masks; the empty third phone leaves "Fax:" blank.
  QTest::newRow("person") << "12345678901"
                          << "Relatório de Clientes - Pessoa Física"
                          << QStringList{"Código:",
                                         "00042",
                                         "Nome:",
                                         "ANA PAULA COSTA",
                                         "Endereço:",
                                         "RUA DO SOL 5",
                                         "Bairro:",
                                         "RENASCENCA",
                                         "Cidade:",
                                         "SAO LUIS",
                                         "Estado:",
                                         "MA",
                                         "Cep:",
                                         "65.075-440",
                                         "Telefone:",
                                         "(98)3232-1234",
                                         "Celular:",
                                         "(98)98888-7777",
                                         "Fax:",
                                         "",
                                         "C.P.F.:",
                                         "123.456.789-01",
                                         "RG:",
                                         "0123456",
                                         "Data de Nascimento:",
                                         "15/03/1980",
                                         "Observação",
                                         obs};
  QTest::newRow("company") << "12345678000195"
                           << "Relatório de Clientes - Pessoa Jurídica"
                           << QStringList{"Código:",       "00042",
                                          "Razão Social:", "ANA PAULA COSTA",
                                          "Fantasia:",     "ANA SAUDE",
                                          "Contato:",      "PEDRO",
                                          "Endereço:",     "RUA DO SOL 5",
                                          "Bairro:",       "RENASCENCA",
                                          "Cidade:",       "SAO LUIS",
                                          "Estado:",       "MA",
                                          "Cep:",          "65.075-440",
                                          "Telefone:",     "(98)3232-1234",
                                          "Celular:",      "(98)98888-7777",
                                          "Fax:",          "",
                                          "CNPJ:",         "12.345.678/0001-95",
                                          "I. Estadual:",  "0123456",
                                          "Observação:",   obs};
}

void TestClientes::clientSheet() {
  QFETCH(QString, document);
  QFETCH(QString, title);
  QFETCH(QStringList, block);
  QVERIFY(
      run(QStringLiteral("insert into clientes (codigo, nome, cnpj_cpf, ie_rg, fantasia, contato, endereco, bairro, "
                         "cidade, estado, cep, fone1, fone2, fone3, dtnasc, obs) values (42, 'ANA PAULA COSTA', ?, "
                         "'0123456', 'ANA SAUDE', 'PEDRO', 'RUA DO SOL 5', 'RENASCENCA', 'SAO LUIS', 'MA', "
                         "'65075440', '9832321234', '98988887777', '', '1980-03-15', 'CLIENTE DESDE 2010')"),
          {document}));
  QList<Report::Document> docs;
  QStringList captions;
  // The hook receives each document in place of a preview, so its pages can be read.
  Report::setPreviewHook([&](const Report::Document &doc, const QString &caption) {
    docs << doc;
    captions << caption;
  });

  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  showByName(screen, QStringLiteral("ANA PAULA"));
  button(&screen, "btrelatorio")->click();

  QVERIFY(messages_->calls.isEmpty());
  QCOMPARE(docs.size(), 1);
  QCOMPARE(captions, QStringList{title});
  QCOMPARE(docs.at(0).pageCount(), 1);
  const QStringList texts = docs.at(0).pageTexts(0);
  QCOMPARE(texts.value(0), title);
  // Returns the text that follows a label on the page.
  const auto after = [&texts](const QString &label) { return texts.value(texts.indexOf(label) + 1); };
  QCOMPARE(after(QStringLiteral("Data       :")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
  QVERIFY(QTime::fromString(after(QStringLiteral("Hora       :")), QStringLiteral("hh:mm:ss")).isValid());
  QCOMPARE(after(QStringLiteral("Página    :")), QStringLiteral("1"));
  // Everything from "Código:" to the page's end must match the block exactly, order included.
  QCOMPARE(texts.mid(texts.indexOf(QStringLiteral("Código:"))), block);
}

void TestClientes::clientSheetNeedsAClient() {
  bool previewed = false;
  Report::setPreviewHook([&](const Report::Document &, const QString &) { previewed = true; });
  TFrmClientes screen;
  QVERIFY(showActive(&screen));
  // The record tab with no client shown.
  screen.pages()->setCurrentIndex(1);
  button(&screen, "btrelatorio")->click();
  // With nothing shown, the sheet is refused with an error and no preview.
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Escolha um Destinatário")});
  QCOMPARE(messages_->calls.at(0).icon, Messages::Icon::Error);
  QVERIFY(!previewed);
}

void TestClientes::lookupWritesTheCodeIntoTheCallingField() {
  addClient({QStringLiteral("SULAMERICA"), QStringLiteral("01685053000156"), QStringLiteral("SULAMERICA")});
  const int hapvida = addClient({QStringLiteral("HAPVIDA ASSISTENCIA MEDICA"), QStringLiteral("63554067000198")});
  bool doubleClickChose = true;
  // The hook drives the look-up dialog: searching "HAP" leaves only the HAPVIDA row.
  Screens::setHook([&](QDialog *dialog) {
    if (!showActive(dialog)) return int(QDialog::Rejected);
    auto *screen = qobject_cast<TFrmClientes *>(dialog);
    if (!screen) return int(QDialog::Rejected);
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("HAP"));
    pressEnter();
    // a double click only shows the record
    emit screen->grid()->rowDoubleClicked(0);
    doubleClickChose = dialog->result() == QDialog::Accepted || screen->pages()->currentIndex() != 1;
    screen->pages()->setCurrentIndex(0);
    screen->grid()->setFocus();
    // Return on the grid on the search tab chooses the row and ends the dialog.
    QTest::keyClick(screen->grid(), Qt::Key_Return);
    return dialog->result();
  });

  LookupCaller caller(QStringLiteral("TFrmClientes"));
  QVERIFY(caller.pressF10());

  QVERIFY(!doubleClickChose);
  // The chosen client's code is written into the calling field.
  QCOMPARE(caller.edcliente->text(), QString::number(hapvida));
  // The caller records the one code it received.
  QCOMPARE(caller.checked, QStringList{QString::number(hapvida)});
}

void TestClientes::lookupWithNoRowsChoosesNothing() {
  addClient({QStringLiteral("SULAMERICA"), QStringLiteral("01685053000156")});
  int result = -1;
  // No client matches "NINGUEM", so the grid is empty.
  Screens::setHook([&](QDialog *dialog) {
    if (!showActive(dialog)) return int(QDialog::Rejected);
    auto *screen = qobject_cast<TFrmClientes *>(dialog);
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("NINGUEM"));
    pressEnter();
    QTest::keyClick(screen->grid(), Qt::Key_Return);
    // 0 means the dialog is still open after Return.
    result = dialog->isVisible() ? 0 : 1;
    // Escape then closes the dialog without a choice.
    QTest::keyClick(screen->grid(), Qt::Key_Escape);
    return dialog->result();
  });
  // A bare calling dialog: F10 on "edcliente" opens TFrmClientes and would write the chosen codigo
  // into the field.
  QDialog caller;
  ScreenBehaviour behaviour(&caller);
  auto *edcliente = Fields::upper(&caller, QStringLiteral("edcliente"));
  new QVBoxLayout(&caller);
  caller.layout()->addWidget(edcliente);
  edcliente->setText(QStringLiteral("7"));
  behaviour.addLookup(edcliente, QStringLiteral("TFrmClientes"), QStringLiteral("codigo"));
  QVERIFY(showActive(&caller));
  edcliente->setFocus();
  QTest::keyClick(edcliente, Qt::Key_F10);
  QCOMPARE(result, 0);  // still open after Enter on an empty grid
  // With nothing chosen, the field keeps its "7".
  QCOMPARE(edcliente->text(), QStringLiteral("7"));
}

QTEST_MAIN(TestClientes)
#include "tst_clientes.moc"
