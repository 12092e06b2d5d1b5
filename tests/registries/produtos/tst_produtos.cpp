/*
 * Drives the products registry screen through Qt Test. Each slot seeds clients, which serve as
 * insurers, and products with SQL, then opens a fresh TFrmProdutos through the Screen helper. It
 * clicks buttons or presses keys on it, then checks the product rows, the rastro audit rows and
 * the calls ScriptedMessages recorded. initTestCase must start the registry fixture once. init
 * then opens a session and empties the products, clients, sales and audit tables before every
 * slot, so each slot starts with no rows. Each slot builds its messages object before the Screen
 * and reads its calls afterwards.
 */
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "data/session.h"
#include "registries/frmprodutos.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/testdatabase.h"

// The products screen: insurer by trade name, save and its audit, the computed insurer column,
// F11 commission, F12 active flag and the refusal to delete a product a sale uses.
class TestProdutos : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void savesAProductUnderTheFirstInsurerOfThatTradeName();
  void saveNeedsInsurerAndName_data();
  void saveNeedsInsurerAndName();
  void unknownInsurerKeepsTheFocus();
  void insurerColumn_data();
  void insurerColumn();
  void f11StoresTheCommission_data();
  void f11StoresTheCommission();
  void f11OffersTheLastTextTyped();
  void f12TogglesTheActiveFlag();
  void productUsedByASaleIsNotDeleted();
};

namespace {

// Remembers the default button and the default text each box was given.
class RecordingMessages : public ScriptedMessages {
 public:
  // Records the default button and then forwards to the base class, so the scripted answers still
  // come back in their queued order.
  Button box(Icon icon, const QString &title, const QString &text, Buttons buttons, Button defaultButton) override {
    defaults << defaultButton;
    return ScriptedMessages::box(icon, title, text, buttons, defaultButton);
  }
  // Records the text offered before forwarding; f11OffersTheLastTextTyped reads the second entry
  // to see what the prompt offered after the first prompt was answered.
  std::optional<QString> input(const QString &caption, const QString &prompt, const QString &defaultText) override {
    inputDefaults << defaultText;
    return ScriptedMessages::input(caption, prompt, defaultText);
  }
  // One entry per box, in call order.
  QList<Button> defaults;
  QStringList inputDefaults;
};

void click(QWidget *screen, const char *button) {
  QTest::mouseClick(child<QPushButton>(screen, button), Qt::LeftButton);
}

// The legal name is the trade name plus " LTDA"; the insurer column of a product holds the code
// returned here.
int insertClient(const QString &fantasia) {
  QVariant id;
  run("INSERT INTO clientes (nome, fantasia) VALUES (?, ?)", {fantasia + " LTDA", fantasia}, &id);
  return id.toInt();
}

// With the default of 0, the grid and the insurer box show an empty insurer, as the "zero" row of
// insurerColumn checks.
int insertProduct(const QString &nome, const QVariant &seguradora = 0) {
  QVariant id;
  run("INSERT INTO produtos (nome, seguradora) VALUES (?, ?)", {nome, seguradora}, &id);
  return id.toInt();
}

struct Screen {
  TFrmProdutos screen;
  Screen() {
    screen.show();
    // A window that never becomes active only warns, but later focus and key checks in the test
    // will then fail.
    if (!QTest::qWaitForWindowActive(&screen)) qWarning("screen not active");
  }
  QComboBox *insurer() { return child<QComboBox>(&screen, "cbseguradora"); }
  QLineEdit *name() { return child<QLineEdit>(&screen, "ednome"); }
  RecordGrid *grid() { return child<RecordGrid>(&screen, "DBGrid1"); }
  Dataset *rows() { return screen.dataset(); }
  // Makes the product with that code the dataset's current row; a failed QVERIFY inside this
  // helper marks the test failed but returns only from the helper.
  void standOn(int codigo) { QVERIFY(rows()->locate("codigo", codigo)); }
  void clickRow(int row) {
    // Clicks the centre of the row's first cell; a click on a row is what loads its name and
    // insurer into the fields.
    const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
  }
  void key(Qt::Key k) {
    // F11 and F12 are sent to the grid, so the grid takes focus first.
    grid()->setFocus();
    QTest::keyClick(grid(), k);
  }
};

}  // namespace

void TestProdutos::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
}

void TestProdutos::init() {
  Session::instance().login(QStringLiteral("MARIA"));
  QString error;
  // Emptying these four tables is what makes counts such as COUNT(*) = 0 true at the start of each
  // slot.
  QVERIFY2(RegistryFixture::clean({"produtos", "clientes", "seguros", "rastro"}, &error), qPrintable(error));
}

void TestProdutos::savesAProductUnderTheFirstInsurerOfThatTradeName() {
  const int alfa = insertClient("ALFA SAUDE");
  const int gama1 = insertClient("GAMA");
  // A second client with the same trade name; the save must pick gama1, the one inserted first.
  insertClient("GAMA");
  ScriptedMessages messages;
  Screen s;
  QVERIFY(Screens::has("TFrmProdutos"));
  QCOMPARE(s.screen.windowTitle(), QStringLiteral("Cadastro de Produtos"));
  // The screen has no "first record" navigation button.
  QVERIFY(!s.screen.findChild<QPushButton *>("btprimeiro"));

  click(&s.screen, "btnovo");
  QCOMPARE(QApplication::focusWidget(), s.insurer());
  QTest::keyClicks(s.insurer()->lineEdit(), "gama");  // typed in lower case, kept in upper case
  // Tab accepts a known trade name and moves the focus on to the name field.
  QTest::keyClick(s.insurer()->lineEdit(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), s.name());
  QTest::keyClicks(s.name(), "plano ouro");
  click(&s.screen, "btgravar");
  // A valid save raises no box; the joined texts show in the failure message if one does appear.
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));

  const QVariant codigo = scalar("SELECT codigo FROM produtos WHERE nome = 'PLANO OURO'");
  // The stored insurer is the code of the first GAMA, not the second.
  QCOMPARE(scalar("SELECT seguradora FROM produtos WHERE codigo = ?", {codigo}).toInt(), gama1);
  // The insert writes one audit row: routine PRODUTOS, operation I, the product name as history, 0
  // for favorecido and valor, and the insurer's trade name in obs.
  QCOMPARE(scalar("SELECT CONCAT_WS('|', rotina, operacao, historico, favorecido, valor, obs) FROM rastro").toString(),
           QStringLiteral("PRODUTOS|I|PLANO OURO|0|0|GAMA"));
  // After saving, the screen is back in Browse with the focus on "Novo", and the new product is
  // the current row.
  QCOMPARE(s.screen.state(), RecordScreen::State::Browse);
  QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&s.screen, "btnovo"));
  QCOMPARE(s.rows()->value("codigo"), codigo);
  QCOMPARE(s.grid()->cellText(s.rows()->row(), 1), QStringLiteral("GAMA"));
  // the fields are left empty for the next product, so "Alterar" waits for a row to be shown
  QCOMPARE(s.name()->text(), QString());
  QCOMPARE(s.insurer()->currentText(), QString());
  click(&s.screen, "btalterar");
  QCOMPARE(s.screen.state(), RecordScreen::State::Browse);
  s.clickRow(s.rows()->row());
  QCOMPARE(s.name()->text(), QStringLiteral("PLANO OURO"));
  QCOMPARE(s.insurer()->currentText(), QStringLiteral("GAMA"));

  // "Cancelar" gives up what was typed and empties the fields
  click(&s.screen, "btalterar");
  s.name()->setText("PLANO BRONZE");
  click(&s.screen, "btcancelar");
  QCOMPARE(s.screen.state(), RecordScreen::State::Browse);
  QCOMPARE(s.name()->text(), QString());
  QCOMPARE(scalar("SELECT nome FROM produtos WHERE codigo = ?", {codigo}).toString(), QStringLiteral("PLANO OURO"));
  s.clickRow(s.rows()->row());

  // a change rewrites name and insurer of the same row and leaves no audit row
  click(&s.screen, "btalterar");
  // The trade name is set directly, without Tab, and the save still stores the matching client
  // code (alfa).
  s.insurer()->setEditText("ALFA SAUDE");
  s.name()->setText("PLANO PRATA");
  click(&s.screen, "btgravar");
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos").toInt(), 1);
  QCOMPARE(scalar("SELECT CONCAT(nome, '|', seguradora) FROM produtos WHERE codigo = ?", {codigo}).toString(),
           QStringLiteral("PLANO PRATA|%1").arg(alfa));
  // The single audit row is still the one written by the insert.
  QCOMPARE(scalar("SELECT COUNT(*) FROM rastro").toInt(), 1);
  QCOMPARE(s.grid()->cellText(s.rows()->row(), 1), QStringLiteral("ALFA SAUDE"));
}

void TestProdutos::saveNeedsInsurerAndName_data() {
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QString>("name");
  QTest::newRow("no insurer") << ""
                              << "PLANO OURO";
  QTest::newRow("no name") << "ALFA SAUDE"
                           << "";
}

// A missing field refuses the save silently: no box, no product row and no audit row, and the
// screen stays in Edit.
void TestProdutos::saveNeedsInsurerAndName() {
  QFETCH(QString, insurer);
  QFETCH(QString, name);
  insertClient("ALFA SAUDE");
  ScriptedMessages messages;
  Screen s;
  click(&s.screen, "btnovo");
  s.insurer()->setEditText(insurer);
  s.name()->setText(name);
  click(&s.screen, "btgravar");
  QVERIFY(messages.calls.isEmpty());
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos").toInt(), 0);
  QCOMPARE(scalar("SELECT COUNT(*) FROM rastro").toInt(), 0);
  QCOMPARE(s.screen.state(), RecordScreen::State::Edit);
}

void TestProdutos::unknownInsurerKeepsTheFocus() {
  insertClient("ALFA SAUDE");
  ScriptedMessages messages;
  Screen s;
  click(&s.screen, "btnovo");
  QTest::keyClicks(s.insurer()->lineEdit(), "OMEGA");
  QTest::keyClick(s.insurer()->lineEdit(), Qt::Key_Tab);
  // Leaving the insurer box with an unknown trade name raises exactly one information box, and the
  // focus stays in the box.
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, QStringLiteral("Seguradora não Cadastrada!"));
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Atenção"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Information);
  QCOMPARE(QApplication::focusWidget(), s.insurer());

  // nor can "Gravar" be reached with it
  s.name()->setText("PLANO OURO");
  // "Gravar" writes nothing while the insurer is unknown.
  click(&s.screen, "btgravar");
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos").toInt(), 0);
}

void TestProdutos::insurerColumn_data() {
  QTest::addColumn<QString>("seguradora");  // "client": the code of a client; else the stored value
  QTest::addColumn<QString>("shown");
  QTest::newRow("an insurer") << "client"
                              << "BETA SEGUROS";
  QTest::newRow("zero") << "0"
                        << "";
  QTest::newRow("negative") << "-1"
                            << "";
  QTest::newRow("no value") << "null"
                            << "";
  QTest::newRow("insurer deleted") << "deleted"
                                   << "";
}

void TestProdutos::insurerColumn() {
  QFETCH(QString, seguradora);
  QFETCH(QString, shown);
  const int beta = insertClient("BETA SEGUROS");
  QVariant stored;
  // A QVariant of type Int with no value binds as SQL NULL. "deleted" uses beta + 100, a code with
  // no client, because this slot inserted only beta.
  if (seguradora == "client")
    stored = beta;
  else if (seguradora == "null")
    stored = QVariant(QMetaType(QMetaType::Int));
  else if (seguradora == "deleted")
    stored = beta + 100;
  else
    stored = seguradora.toInt();
  insertProduct("PLANO", stored);
  Screen s;
  QCOMPARE(s.rows()->rowCount(), 1);
  // Column 1 is the insurer's trade name, computed from the stored code; column 2 is the name. A
  // zero, negative, NULL or dangling code shows an empty insurer.
  QCOMPARE(s.grid()->cellText(0, 1), shown);
  QCOMPARE(s.grid()->cellText(0, 2), QStringLiteral("PLANO"));
  // clicking the row shows its name and its insurer's trade name
  QTest::mouseClick(s.grid()->viewport(), Qt::LeftButton, {},
                    s.grid()->visualRect(s.grid()->model()->index(0, 2)).center());
  QCOMPARE(s.name()->text(), QStringLiteral("PLANO"));
  QCOMPARE(s.insurer()->currentText(), shown);
}

void TestProdutos::f11StoresTheCommission_data() {
  // An empty optional means the prompt is cancelled; a null stored value means the commission
  // column must stay NULL.
  QTest::addColumn<std::optional<QString>>("typed");
  QTest::addColumn<QVariant>("stored");  // null: nothing stored
  QTest::addColumn<QString>("message");
  QTest::newRow("decimal comma") << std::optional<QString>("2,5") << QVariant(2.5) << "";
  // A point groups thousands and a comma marks decimals: "1.234,5" stores 1234.5.
  QTest::newRow("thousands point") << std::optional<QString>("1.234,5") << QVariant(1234.5) << "";
  QTest::newRow("empty is zero") << std::optional<QString>("") << QVariant(0.0) << "";
  QTest::newRow("not a number") << std::optional<QString>("2,5x") << QVariant()
                                << "'2,5x' não é um valor numérico válido";
  QTest::newRow("cancelled") << std::optional<QString>() << QVariant() << "";
}

void TestProdutos::f11StoresTheCommission() {
  QFETCH(std::optional<QString>, typed);
  QFETCH(QVariant, stored);
  QFETCH(QString, message);
  // Three products, so the test can show that F11 changes only the middle one, the current row.
  insertProduct("PLANO A");
  const int b = insertProduct("PLANO B");
  insertProduct("PLANO C");
  ScriptedMessages messages;
  messages.answerInput(typed);
  Screen s;
  s.standOn(b);
  s.key(Qt::Key_F11);
  QCOMPARE(messages.calls.at(0).isInput, true);
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Digite a Comissão"));
  QCOMPARE(messages.calls.at(0).text, QStringLiteral("Alterar Comissão"));
  // A valid or cancelled entry makes one call, the prompt. Text that is not a number adds a second
  // call, an error box quoting the text.
  QCOMPARE(messages.calls.size(), message.isEmpty() ? 1 : 2);
  if (!message.isEmpty()) {
    QCOMPARE(messages.calls.at(1).text, message);
    QCOMPARE(messages.calls.at(1).icon, Messages::Icon::Error);
  }
  const QVariant comissao = scalar("SELECT comissao FROM produtos WHERE codigo = ?", {b});
  QCOMPARE(comissao.isNull(), stored.isNull());
  if (!stored.isNull()) QCOMPARE(comissao.toDouble(), stored.toDouble());
  // Exactly one product has a commission when a value is stored; none has one otherwise.
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos WHERE comissao IS NOT NULL").toInt(), stored.isNull() ? 0 : 1);
  QCOMPARE(s.rows()->value("codigo").toInt(), b);  // still on that product
}

void TestProdutos::f11OffersTheLastTextTyped() {
  const int a = insertProduct("PLANO A");
  RecordingMessages messages;
  // The first prompt is answered "7,25" and the second is cancelled.
  messages.answerInput(QString("7,25"));
  messages.answerInput(std::nullopt);
  {
    // With one product and no standOn, F11 acts on product a; this Screen is destroyed at the end
    // of the block.
    Screen s;
    s.key(Qt::Key_F11);
  }
  Screen again;  // kept while the program runs, not only while the screen is open
  again.key(Qt::Key_F11);
  QCOMPARE(messages.inputDefaults.size(), 2);
  // The second prompt offers "7,25" even though the screen it was typed in has closed.
  QCOMPARE(messages.inputDefaults.at(1), QStringLiteral("7,25"));
  // Cancelling the second prompt leaves the 7.25 stored by the first.
  QCOMPARE(scalar("SELECT comissao FROM produtos WHERE codigo = ?", {a}).toDouble(), 7.25);
}

void TestProdutos::f12TogglesTheActiveFlag() {
  insertProduct("PLANO A");
  const int b = insertProduct("PLANO B");
  Screen s;
  s.standOn(b);
  // ativo starts as NULL. The first F12 sets it to "S" and each press after that flips it, with
  // column 3 of the grid following.
  for (const char *expected : {"S", "N", "S"}) {
    s.key(Qt::Key_F12);
    QCOMPARE(scalar("SELECT ativo FROM produtos WHERE codigo = ?", {b}).toString(), QString::fromLatin1(expected));
    QCOMPARE(s.rows()->value("codigo").toInt(), b);
    QCOMPARE(s.grid()->cellText(s.rows()->row(), 3), QString::fromLatin1(expected));
  }
  // The other product's flag is untouched.
  QVERIFY(scalar("SELECT ativo FROM produtos WHERE codigo <> ?", {b}).isNull());
}

void TestProdutos::productUsedByASaleIsNotDeleted() {
  const int a = insertProduct("PLANO A");
  const int b = insertProduct("PLANO B");
  QVariant sale;
  QVERIFY(
      run("INSERT INTO seguros (produto, proposta, seguradora, vendedor, producao) VALUES (?, '1', 1, 0, CURDATE())",
          {b}, &sale));
  RecordingMessages messages;
  Screen s;
  s.standOn(b);
  click(&s.screen, "btexcluir");
  // A product used by a sale is refused with one information box, without asking for confirmation,
  // and no audit row is written.
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, QStringLiteral("Produto com Movimentação no Seguro"));
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Operação Impossível"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Information);
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos").toInt(), 2);
  QCOMPARE(scalar("SELECT COUNT(*) FROM rastro").toInt(), 0);

  // once the sale is gone: the question, No keeps it, Yes deletes it after its audit row
  QVERIFY(run("DELETE FROM seguros WHERE codigo = ?", {sale}));
  messages.clear();
  // Answers are queued in order: the first delete click gets No and the second gets Yes.
  messages.answer(QMessageBox::No);
  messages.answer(QMessageBox::Yes);
  click(&s.screen, "btexcluir");
  // Once no sale uses the product, the click asks a question; No leaves both products in place.
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, QStringLiteral("Deseja excluir o registro?"));
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Velmora"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Question);
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos").toInt(), 2);
  click(&s.screen, "btexcluir");
  QCOMPARE(messages.calls.size(), 2);
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos WHERE codigo = ?", {b}).toInt(), 0);
  QCOMPARE(scalar("SELECT COUNT(*) FROM produtos WHERE codigo = ?", {a}).toInt(), 1);
  // The deletion writes an audit row with operation E and an empty obs, and the grid drops the
  // row.
  QCOMPARE(scalar("SELECT CONCAT_WS('|', rotina, operacao, historico, favorecido, valor, obs) FROM rastro").toString(),
           QStringLiteral("PRODUTOS|E|PLANO B|0|0|"));
  QCOMPARE(s.rows()->rowCount(), 1);
}

QTEST_MAIN(TestProdutos)
#include "tst_produtos.moc"
