// The manual settlement screen's wiring: the search by option, the grid filling the amount, the checks of
// both commands in order, "Baixar" and the advance through the shared core, the mode switch and the menu.
#include <QtTest>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmbaixarparcmanual.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/closing.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

// Each slot runs against one registry started in initTestCase; init empties the tables that
// settling and advancing write, so every count checked in a test comes from that test alone.
class TestFrmBaixarParcManual : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void searchByOption_data();
  void searchByOption();
  void commandChecksInOrder_data();
  void commandChecksInOrder();
  void settleAnsweredNoWritesNothing();
  void settleCreditsAndSettles();
  void modeSwitchNamesTheCredit();
  void menuEntryOpensTheScreen();
  void closingAsksWhileAnInstallmentIsTyped_data();
  void closingAsksWhileAnInstallmentIsTyped();

 private:
  // Shows the screen and types "ANA" into the search with whichever option the screen starts on,
  // so ANA SOUZA's sale is listed. It gives nullptr when the screen cannot be made active, and
  // callers catch that with QVERIFY.
  std::unique_ptr<TFrmBaixarParcManual> openWithSale();
  // Types installment 1, amount 300,00, payment date 18/05/2026 and invoice NF9. The account BANCO
  // DO BRASIL is chosen only when withAccount is true, so a test can leave out the one field that
  // settling requires and advancing does not.
  void fill(TFrmBaixarParcManual *screen, bool withAccount);
  // Id of ANA SOUZA's sale (proposal P100, contract C900), used to find the rows a settlement
  // writes for it.
  int sale_ = 0;
};

// Seeds one seller, one insurer, one product, two insured people with a sale each, and one bank
// account. init cleans only the movement tables, so these rows stay for every test.
void TestFrmBaixarParcManual::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  const int seller = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                                {QStringLiteral("nome"), QStringLiteral("VENDEDORA")},
                                                                {QStringLiteral("apelido"), QStringLiteral("VEND")}});
  const int insurer = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")},
                                                             {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  const int product = insertRow(QStringLiteral("produtos"), {{QStringLiteral("nome"), QStringLiteral("OURO")}});
  QList<int> insured;
  for (const char *name : {"ANA SOUZA", "BRUNO LIMA"})
    insured << insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QLatin1String(name)}});
  // Both sales share every field except the insured person, proposal and contract. Each has
  // commissioned value 250 and first two rates 20 and 10, so the grid fills 250,00 whichever row
  // is clicked.
  auto sale = [&](int who, const QString &proposal, const QString &contract) {
    return insertRow(QStringLiteral("seguros"), {{QStringLiteral("tipo"), QStringLiteral("02")},
                                                 {QStringLiteral("segurado"), who},
                                                 {QStringLiteral("produto"), product},
                                                 {QStringLiteral("proposta"), proposal},
                                                 {QStringLiteral("contrato"), contract},
                                                 {QStringLiteral("seguradora"), insurer},
                                                 {QStringLiteral("vendedor"), seller},
                                                 {QStringLiteral("produtor"), seller},
                                                 {QStringLiteral("producao"), QDate(2026, 1, 5)},
                                                 {QStringLiteral("vlrcomissionado"), 250.0},
                                                 {QStringLiteral("com1"), 20.0},
                                                 {QStringLiteral("com2"), 10.0}});
  };
  sale_ = sale(insured[0], QStringLiteral("P100"), QStringLiteral("C900"));
  // BRUNO LIMA's sale (P200, C800) serves only the searches, so its id is not kept.
  sale(insured[1], QStringLiteral("P200"), QStringLiteral("C800"));
  QVERIFY(sale_);
  // The account's code BB1 is what a settlement stores, while the combo shows its description
  // BANCO DO BRASIL.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

void TestFrmBaixarParcManual::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("conta_produtor"), QStringLiteral("docreceber"),
                                   QStringLiteral("financeiro"), QStringLiteral("rastro")},
                                  &error),
           qPrintable(error));
}

std::unique_ptr<TFrmBaixarParcManual> TestFrmBaixarParcManual::openWithSale() {
  auto screen = std::make_unique<TFrmBaixarParcManual>();
  if (!showActive(screen.get())) return nullptr;
  QTest::keyClicks(child<QLineEdit>(screen.get(), "edpesquisa"), QStringLiteral("ANA"));
  pressEnter();
  return screen;
}

void TestFrmBaixarParcManual::fill(TFrmBaixarParcManual *screen, bool withAccount) {
  child<QLineEdit>(screen, "edparcela")->setText(QStringLiteral("1"));
  child<AmountEdit>(screen, "edvlrparcela")->setText(QStringLiteral("300,00"));
  if (withAccount) child<QComboBox>(screen, "cbconta")->setCurrentText(QStringLiteral("BANCO DO BRASIL"));
  child<DateEdit>(screen, "mepagto")->setDate(QDate(2026, 5, 18));
  child<QLineEdit>(screen, "ednfatura")->setText(QStringLiteral("NF9"));
}

void TestFrmBaixarParcManual::searchByOption_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("proposals");
  // "O" occurs in both "ANA SOUZA" and "BRUNO LIMA", so a name search that matches anywhere in the
  // name lists both sales, P100 first.
  QTest::newRow("name, anywhere in it") << "rbnome" << "O" << QStringList{"P100", "P200"};
  QTest::newRow("proposal, exact") << "rbProposta" << "P200" << QStringList{"P200"};
  QTest::newRow("contract, exact") << "rbContrato" << "C900" << QStringList{"P100"};
  // P100 is a proposal and not a contract, so a contract search for it lists nothing, and the grid
  // click below is skipped.
  QTest::newRow("contract, a proposal is no contract") << "rbContrato" << "P100" << QStringList();
}

void TestFrmBaixarParcManual::searchByOption() {
  QFETCH(QString, option);
  QFETCH(QString, text);
  QFETCH(QStringList, proposals);
  ScriptedMessages messages;
  TFrmBaixarParcManual screen;
  QVERIFY(showActive(&screen));
  auto *edpesquisa = child<QLineEdit>(&screen, "edpesquisa");
  // Leftover text lets the test prove that clicking an option clears the search field and puts
  // focus back in it.
  edpesquisa->setText(QStringLiteral("LEFT OVER"));
  QTest::mouseClick(child<QRadioButton>(&screen, option), Qt::LeftButton);
  QCOMPARE(edpesquisa->text(), QString());
  QCOMPARE(QApplication::focusWidget(), edpesquisa);
  QTest::keyClicks(edpesquisa, text);
  pressEnter();
  QStringList listed;
  for (int r = 0; r < screen.dataset()->rowCount(); ++r)
    listed << screen.dataset()->record(r).value(QStringLiteral("proposta")).toString();
  QCOMPARE(listed, proposals);
  if (!proposals.isEmpty()) {
    auto *grid = child<RecordGrid>(&screen, "DBGrid1");
    // Emitting rowClicked stands for the user's click on the first listed sale. Its commissioned
    // value 250 reaches the installment amount as 250,00.
    emit grid->rowClicked(0);
    QCOMPARE(child<AmountEdit>(&screen, "edvlrparcela")->text(), QStringLiteral("250,00"));
  }
}

void TestFrmBaixarParcManual::commandChecksInOrder_data() {
  QTest::addColumn<bool>("search");
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("filled");
  QTest::addColumn<QString>("message");
  QTest::newRow("settle without a sale") << false << "btgravar" << true << "Consulte um Seguro!";
  QTest::newRow("advance without a sale") << false << "btAntecipar" << true << "Consulte um Seguro!";
  QTest::newRow("settle without account") << true << "btgravar" << false
                                          << "Preencha: Parcela, Vlr. da Parcela e a Conta!";
  QTest::newRow("advance without installment") << true << "btAntecipar" << false
                                               << "Preencha: Parcela e o Vlr. da Parcela!";
}

void TestFrmBaixarParcManual::commandChecksInOrder() {
  QFETCH(bool, search);
  QFETCH(QString, button);
  QFETCH(bool, filled);
  QFETCH(QString, message);
  ScriptedMessages messages;
  std::unique_ptr<TFrmBaixarParcManual> screen;
  // Without a search the screen holds no sale, so the first check must refuse even with every
  // field filled.
  if (search) {
    screen = openWithSale();
  } else {
    screen = std::make_unique<TFrmBaixarParcManual>();
    QVERIFY(showActive(screen.get()));
  }
  QVERIFY(screen);
  // Refusal rows differ in what is left empty: settling gets every field except the account, while
  // advancing gets nothing typed at all.
  if (filled) fill(screen.get(), true);
  if (!filled && button == QLatin1String("btgravar")) fill(screen.get(), false);
  child<QPushButton>(screen.get(), button)->click();
  // Exactly one message shows that the checks stop at the first one that fails instead of
  // reporting each.
  QCOMPARE(messages.texts(), QStringList{message});
  // Neither refusal may write a producer credit or a receivable.
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")) + rows("select count(*) from docreceber"), 0);
}

void TestFrmBaixarParcManual::settleAnsweredNoWritesNothing() {
  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  auto screen = openWithSale();
  QVERIFY(screen);
  fill(screen.get(), true);
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls[0].title, QStringLiteral("Baixar Parcela Manual"));
  QCOMPARE(messages.calls[0].text, QStringLiteral("Confirma Procedimento?"));
  // Answering No still clears the installment and puts focus in it, and nothing reaches the
  // credit, receivable or trail tables.
  QCOMPARE(child<QLineEdit>(screen.get(), "edparcela")->text(), QString());
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(screen.get(), "edparcela"));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")) + rows("select count(*) from docreceber") +
               rows("select count(*) from rastro"),
           0);
}

void TestFrmBaixarParcManual::settleCreditsAndSettles() {
  ScriptedMessages messages;
  messages.answer(QMessageBox::Yes);
  auto screen = openWithSale();
  QVERIFY(screen);
  fill(screen.get(), true);
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Confirma Procedimento?")});
  // A credit of 60 equals the 20 percent rate com1 applied to the 300 typed, and its history names
  // installment 1.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', credito, historico) from conta_produtor where producao = ?"),
                  {sale_})
               .toString(),
           QStringLiteral("60|Pgto Com. Parc. 1"));
  // The receivable gets the payment date, the account code BB1 rather than the chosen description,
  // and the amount paid, 300.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', pgto, conta, valorpago) from docreceber where producao = ?"),
                  {sale_})
               .toString(),
           QStringLiteral("2026-05-18|BB1|300"));
  // After a settlement the installment, amount and invoice fields are empty, so the next
  // installment starts fresh.
  for (const char *field : {"edparcela", "edvlrparcela", "ednfatura"})
    QCOMPARE(child<QLineEdit>(screen.get(), field)->text(), QString());
  QCOMPARE(child<QComboBox>(screen.get(), "cbconta")->currentText(), QString());
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(screen.get(), "edparcela"));
}

void TestFrmBaixarParcManual::modeSwitchNamesTheCredit() {
  ScriptedMessages messages;
  auto screen = openWithSale();
  QVERIFY(screen);
  auto *check = child<QCheckBox>(screen.get(), "chantecipar");
  auto *button = child<QPushButton>(screen.get(), "btAntecipar");
  QCOMPARE(button->text(), QStringLiteral("Antecipar Comissão"));
  // Checking chantecipar swaps the labels. The check then reads "Antecipar Comissão", and the
  // button and its tooltip read "Pagar Comissão".
  check->click();
  QCOMPARE(check->text(), QStringLiteral("Antecipar Comissão"));
  QCOMPARE(button->text(), QStringLiteral("Pagar Comissão"));
  QCOMPARE(button->toolTip(), QStringLiteral("Pagar Comissão"));
  messages.answer(QMessageBox::Yes);
  // No account is chosen here, and advancing still goes ahead, unlike settling.
  fill(screen.get(), false);
  button->click();
  QCOMPARE(messages.calls.size(), 1);
  // The confirmation keeps the title "Antecipar Comissão" even while the button reads "Pagar
  // Comissão".
  QCOMPARE(messages.calls[0].title, QStringLiteral("Antecipar Comissão"));
  check->click();
  QCOMPARE(button->text(), QStringLiteral("Antecipar Comissão"));
  messages.answer(QMessageBox::Yes);
  fill(screen.get(), false);
  // Installment 2 marks the run made with the check cleared, so ordering by installment puts the
  // checked-mode credit first.
  child<QLineEdit>(screen.get(), "edparcela")->setText(QStringLiteral("2"));
  button->click();
  // Checked mode records a payment ("Pgto") and cleared mode an advance ("Antecipação"). Neither
  // mode writes to financeiro.
  QCOMPARE(firstColumn(QStringLiteral("select historico from conta_produtor order by parcelas")),
           (QStringList{QStringLiteral("Pgto Com. Parc. 1"), QStringLiteral("Antecipação Com. Parc. 2")}));
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
}

void TestFrmBaixarParcManual::menuEntryOpensTheScreen() {
  // The entry counts as working only if it is enabled, opens exactly the screen with this title
  // and shows no message.
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Movimentação > Baixar/Antecipar Parcela Manualmente"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Baixar Parcela Manual")});
  QCOMPARE(chosen.said, QStringList());
}

void TestFrmBaixarParcManual::closingAsksWhileAnInstallmentIsTyped_data() {
  QTest::addColumn<QString>("before");  // "typed": the installment's fields; "settled": typed and "Baixar";
                                        // "searched": the search text and a sale clicked
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  QTest::newRow("typed, Não keeps it") << "typed" << int(QMessageBox::No) << true << false;
  QTest::newRow("typed, Sim closes") << "typed" << int(QMessageBox::Yes) << true << true;
  QTest::newRow("searched, closes at once") << "searched" << int(QMessageBox::No) << false << true;
  QTest::newRow("settled, closes at once") << "settled" << int(QMessageBox::No) << false << true;
}

void TestFrmBaixarParcManual::closingAsksWhileAnInstallmentIsTyped() {
  QFETCH(QString, before);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  ScriptedMessages messages;
  auto screen = openWithSale();
  QVERIFY(screen);
  // Every case first takes the sale's amount from the grid. "searched" therefore has only the
  // search text and a grid choice, and it is expected to close without asking.
  emit child<RecordGrid>(screen.get(), "DBGrid1")->rowClicked(0);
  auto *parcela = child<QLineEdit>(screen.get(), "edparcela");
  auto *fatura = child<QLineEdit>(screen.get(), "ednfatura");
  if (before != QLatin1String("searched")) {
    // Focus plus key clicks, rather than setText, so the edits reach the screen the way typing
    // would.
    parcela->setFocus();
    QTest::keyClicks(parcela, QStringLiteral("1"));
    fatura->setFocus();
    QTest::keyClicks(fatura, QStringLiteral("NF9"));
  }
  // Settling with Yes clears the typed fields, so nothing typed is left and the screen closes
  // without the discard question.
  if (before == QLatin1String("settled")) {
    child<QComboBox>(screen.get(), "cbconta")->setCurrentText(QStringLiteral("BANCO DO BRASIL"));
    child<DateEdit>(screen.get(), "mepagto")->setDate(QDate(2026, 5, 18));
    messages.answer(QMessageBox::Yes);
    child<QPushButton>(screen.get(), "btgravar")->click();
    QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
  }
  // Rows that expect no question still pass No, and the screen must close anyway.
  const Closing c = closeAsUser(screen.get(), messages, QMessageBox::StandardButton(answer));
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  // When Não keeps the screen open, the typed installment and invoice must still be there.
  if (!closes) {
    QCOMPARE(parcela->text(), QStringLiteral("1"));
    QCOMPARE(fatura->text(), QStringLiteral("NF9"));
  }
}

QTEST_MAIN(TestFrmBaixarParcManual)
#include "tst_frmbaixarparcmanual.moc"
