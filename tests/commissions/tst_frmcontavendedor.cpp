// The producer ledger screen's wiring: opening, filter and balance, a save with its payable, deletion, the
// printed pieces (the receipt read back from its PDF), and the main window's ways in.
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmcontavendedor.h"
#include "data/session.h"
#include "app/record/recordgrid.h"
#include "production/frmconssegurado.h"
#include "production/productionscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/closing.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "commissions/core/ledgercorrections.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "tests/common/mail/smtpfixture.h"
#include "tests/common/spreadsheet/fixtures.h"

// initTestCase creates, once, a producer (a supplier row), an insurer, an insured and one current
// account, and keeps their ids in the fields. init clears the ledger and the tables it writes
// before every test and data row. Most tests open a fresh screen and script the messages it shows.
class TestFrmContaVendedor : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void openingSetsTheMonthAndCleansItsEmptyEntries();
  void filterListsTheProducerWithItsRunningBalance();
  void newEntryByChequeIsSavedWithItsPayable();
  void newWithoutProducerAsksForOne();
  void cancelLeavesInsertingWithoutWriting();
  void f10OnTheInsuredOpensTheInsuredLookup();
  void deleteAsksAndRemovesTheEntry();
  void receiptPdfCarriesTheAmountInWords();
  void statementNeedsListedEntries();
  void menuAndToolButtonOpenTheScreen();
  void closingAsksWhileAnEntryIsNotSaved_data();
  void closingAsksWhileAnEntryIsNotSaved();
  void promptsAreCheckedBeforeAnythingChanges_data();
  void promptsAreCheckedBeforeAnythingChanges();
  void rawListDeletesTheEntryDoubleClicked();
  void deletionsOfTheListAndOfTheDay();
  void commandsOverADayNameTheirInsurerAndProducer();
  void spreadsheetOfTheListedEntries();
  void emailChecksThenSendsTheStatement();

 private:
  // Opens the screen shown and active; the test owns it.
  std::unique_ptr<TFrmContaVendedor> open();
  // Picks a combo entry by its shown text. The combo is found by object name.
  void choose(TFrmContaVendedor *screen, const char *combo, const QString &text);

  // An entry of the producer in the current month (day 1 + `day`).
  int entry(int day, double credit, double debit, int insurer = 0, int producer = 0, int sale = 0, int installment = 0);
  // Day 0 is the first of the current month. Because opening the screen sets the period to the
  // current month, dates built this way are listed by default, while fixed dates such as 2001 fall
  // outside it.
  QDate day(int d) const { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addDays(d); }

  // These stay 0 until initTestCase fills them. entry() reads a producer of 0 as "use producer_".
  int producer_ = 0, insurer_ = 0, insured_ = 0;
  // Used as HOME and the configuration home, so spreadsheets and the mail settings are written
  // inside it and are removed with it.
  QTemporaryDir home_;
};

void TestFrmContaVendedor::initTestCase() {
  // spreadsheets are saved under the user's documents, and velmora.ini read from the user's configuration
  QVERIFY(home_.isValid());
  // The environment is set before the registry starts and before any screen reads a path from it.
  qputenv("HOME", home_.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  // The CPF is later checked in formatted form on the receipt. The bank shows in the statement and
  // the spreadsheet.
  producer_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                         {QStringLiteral("nome"), QStringLiteral("REPASSE UM LTDA")},
                                                         {QStringLiteral("apelido"), QStringLiteral("REPASSE UM")},
                                                         {QStringLiteral("cpf"), QStringLiteral("12345678909")},
                                                         {QStringLiteral("banco"), QStringLiteral("BANCO AZUL")}});
  insurer_ = insertRow(QStringLiteral("clientes"),
                       {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")}, {QStringLiteral("fantasia"), "ACME"}});
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA SOUZA")}});
  QVERIFY(producer_ && insurer_ && insured_);
  // The account is chosen on screen by its description, while the code BB1 is what gets stored.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

// fornecedores, clientes and seguros_clientes are not cleared, so rows added to them by a test
// stay for the tests after it.
void TestFrmContaVendedor::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("conta_produtor"), QStringLiteral("docpagar"),
                                   QStringLiteral("financeiro"), QStringLiteral("rastro"), QStringLiteral("seguros"),
                                   QStringLiteral("conta_produtor_supervisor")},
                                  &error),
           qPrintable(error));
}

// Returns null when the screen cannot be shown active, so each test's QVERIFY(screen) stops before
// using it. The unique_ptr deletes the screen when the test ends.
std::unique_ptr<TFrmContaVendedor> TestFrmContaVendedor::open() {
  auto screen = std::make_unique<TFrmContaVendedor>();
  if (!showActive(screen.get())) return nullptr;
  return screen;
}

void TestFrmContaVendedor::choose(TFrmContaVendedor *screen, const char *combo, const QString &text) {
  child<QComboBox>(screen, QLatin1String(combo))->setCurrentText(text);
}

// An entry dated today with zero credit and the history "Pgto Com. Parc. 3", and the insured with
// code 0 renamed, are both set up so that opening the screen has something to undo.
void TestFrmContaVendedor::openingSetsTheMonthAndCleansItsEmptyEntries() {
  const QDate today = QDate::currentDate();
  insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), today},
                                               {QStringLiteral("repasse"), producer_},
                                               {QStringLiteral("historico"), QStringLiteral("Pgto Com. Parc. 3")},
                                               {QStringLiteral("credito"), 0.0}});
  QVERIFY(run(QStringLiteral("update seguros_clientes set nome = 'X' where codigo = 0")));
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  QCOMPARE(screen->windowTitle(), QStringLiteral("Conta Produtor"));
  QCOMPARE(child<DateEdit>(screen.get(), "medatainicial")->date(), QDate(today.year(), today.month(), 1));
  QCOMPARE(child<DateEdit>(screen.get(), "medatafinal")->date(),
           QDate(today.year(), today.month(), today.daysInMonth()));
  // No ledger row is left, so opening deleted the empty entry. The insured with code 0 is also
  // renamed back to "N/I".
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = 0")).toString(), QStringLiteral("N/I"));
  // While browsing, the data panel and "Gravar" are disabled and the cancel button reads "Sair".
  QVERIFY(!child<QWidget>(screen.get(), "p_dados")->isEnabled());
  QVERIFY(!child<QPushButton>(screen.get(), "btgravar")->isEnabled());
  QCOMPARE(child<QPushButton>(screen.get(), "btcancelar")->text(), QStringLiteral("Sair"));
  QCOMPARE(messages.texts(), QStringList());
}

// One credit of 100 is dated three days before the month. A credit of 50.5 falls on day 0 and a
// debit of 20 on day 1.
void TestFrmContaVendedor::filterListsTheProducerWithItsRunningBalance() {
  const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
  auto add = [&](const QDate &date, double credit, double debit, int insurer) {
    return insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), date},
                                                        {QStringLiteral("repasse"), producer_},
                                                        {QStringLiteral("vendedor"), producer_},
                                                        {QStringLiteral("seguradora"), insurer},
                                                        {QStringLiteral("segurado"), insured_},
                                                        {QStringLiteral("credito"), credit},
                                                        {QStringLiteral("debito"), debit}});
  };
  add(first.addDays(-3), 100, 0, insurer_);
  add(first, 50.5, 0, insurer_);
  const int payment = add(first.addDays(1), 0, 20, 0);  // a payment without insurer is listed too
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btfiltrar")->click();
  Dataset *list = screen->dataset();
  // Only the two entries inside the period are listed. The earlier 100 becomes the opening
  // balance.
  QCOMPARE(list->rowCount(), 2);
  QCOMPARE(screen->openingBalance().toString(), QStringLiteral("100,00"));
  // Standing on the last entry, the panel shows it.
  QCOMPARE(list->value(QStringLiteral("codigo")).toInt(), payment);
  // The running balance on the last row is 100 + 50.5 − 20 = 130.50.
  QCOMPARE(Money::fromStored(list->value(QStringLiteral("saldo"))).toString(), QStringLiteral("130,50"));
  // The current row is a debit, so the debit option is checked and the value shows 20,00.
  QVERIFY(child<QRadioButton>(screen.get(), "rbdebito")->isChecked());
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("20,00"));
  QCOMPARE(child<QLabel>(screen.get(), "lbRepasse")->text(), QStringLiteral("REPASSE UM"));
  QCOMPARE(messages.texts(), QStringList());
}

// "Novo" needs a producer. It then switches to inserting: the panel is enabled, "Novo", "Excluir"
// and "Extrato" are disabled, the cancel button reads "Cancelar" and the date is today.
void TestFrmContaVendedor::newEntryByChequeIsSavedWithItsPayable() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btnovo")->click();
  QVERIFY(screen->isInserting());
  QVERIFY(child<QWidget>(screen.get(), "p_dados")->isEnabled());
  QVERIFY(!child<QPushButton>(screen.get(), "btnovo")->isEnabled());
  QVERIFY(!child<QPushButton>(screen.get(), "btexcluir")->isEnabled());
  QVERIFY(!child<QPushButton>(screen.get(), "btextrato")->isEnabled());
  QCOMPARE(child<QPushButton>(screen.get(), "btcancelar")->text(), QStringLiteral("Cancelar"));
  QCOMPARE(child<DateEdit>(screen.get(), "medata")->date(), QDate::currentDate());

  // Commission and premium make the value as the premium is left.
  auto *comissao = child<QLineEdit>(screen.get(), "edcomissao");
  auto *premio = child<AmountEdit>(screen.get(), "edpremio");
  comissao->setFocus();
  typeText(comissao, QStringLiteral("2,5"));
  premio->setFocus();
  typeText(premio, QStringLiteral("1.234,57"));
  child<QLineEdit>(screen.get(), "edobs")->setFocus();
  // Leaving the premium computes value = premium × commission%. For example, 1234.57 × 2.5% =
  // 30.86425, shown as 30,86.
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("30,86"));

  child<QLineEdit>(screen.get(), "edobs")->setText(QStringLiteral("COMISSAO PAGA"));
  choose(screen.get(), "cbpagamento", QStringLiteral("CHEQUE"));
  // A cheque without its number or account is not saved.
  child<QPushButton>(screen.get(), "btgravar")->click();
  child<QLineEdit>(screen.get(), "edncheque")->setText(QStringLiteral("321"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  // Each click stops at the first missing item: first the cheque number, then, with the number
  // typed, the account. Nothing is written and the screen stays in inserting.
  QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Digite o Nº do Cheque"), QStringLiteral("Escolha a Conta Corrente")}));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QVERIFY(screen->isInserting());
  messages.clear();
  choose(screen.get(), "cbconta", QStringLiteral("BANCO DO BRASIL"));
  // With the account chosen the save goes through. The ledger gets a debit paid by 'C' with its
  // number and account code. A payable of type CH is also written for the producer with the same
  // number and amount, plus one insertion trail row.
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QVERIFY(!screen->isInserting());
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', repasse, debito, pgtoem, ncheque, conta, historico, comissao, "
                                      "premio) from conta_produtor")),
           QStringList{QStringLiteral("%1|30.86|C|321|BB1|COMISSAO PAGA|2.5|1234.57").arg(producer_)});
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', fornecedor, tipo, doc, valor) from docpagar")),
           QStringList{QStringLiteral("%1|CH|321|30.86").arg(producer_)});
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CONTA_PRODUTOR' and operacao = 'I'")), 1);
  // Back to browsing, the new entry listed.
  QCOMPARE(screen->dataset()->rowCount(), 1);
  QVERIFY(child<QPushButton>(screen.get(), "btnovo")->isEnabled());
  QCOMPARE(child<QPushButton>(screen.get(), "btcancelar")->text(), QStringLiteral("Sair"));
}

// Without a chosen producer, "Novo" only warns and does not start inserting.
void TestFrmContaVendedor::newWithoutProducerAsksForOne() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btnovo")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha um Produtor!")});
  QVERIFY(!screen->isInserting());
}

// The same button cancels while inserting and closes while browsing. Cancelling clears the typed
// value, disables the panel and writes nothing.
void TestFrmContaVendedor::cancelLeavesInsertingWithoutWriting() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btnovo")->click();
  child<AmountEdit>(screen.get(), "edvalor")->setText(QStringLiteral("10,00"));
  child<QPushButton>(screen.get(), "btcancelar")->click();
  QVERIFY(!screen->isInserting());
  QVERIFY(screen->isVisible());
  QVERIFY(!child<QWidget>(screen.get(), "p_dados")->isEnabled());
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QString());
  QCOMPARE(child<QPushButton>(screen.get(), "btcancelar")->text(), QStringLiteral("Sair"));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  child<QPushButton>(screen.get(), "btcancelar")->click();  // browsing: "Sair" closes
  QVERIFY(!screen->isVisible());
  QCOMPARE(messages.texts(), QStringList());
}

void TestFrmContaVendedor::f10OnTheInsuredOpensTheInsuredLookup() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btnovo")->click();
  // The hook takes the place of running the dialog. It searches for the insured, presses Return on
  // the lookup grid to pick the row and hands back the dialog's result.
  Screens::setHook([](QDialog *d) {
    auto *lookup = qobject_cast<TFrmConsSegurado *>(d);
    if (!lookup || !showActive(lookup)) return int(QDialog::Rejected);
    child<QLineEdit>(lookup, QStringLiteral("edpesquisa"))->setText(QStringLiteral("ANA SOU"));
    pressEnter();
    QTest::keyClick(child<RecordGrid>(lookup, QStringLiteral("DBGrid1")), Qt::Key_Return);
    return lookup->result();
  });
  auto *edcliente = child<QLineEdit>(screen.get(), "edcliente");
  edcliente->setFocus();
  QTest::keyClick(edcliente, Qt::Key_F10);
  // The hook is reset so that later dialogs are no longer intercepted.
  Screens::setHook({});
  // The picked insured fills in its code, and its name shows in the label next to the field.
  QCOMPARE(edcliente->text(), QString::number(insured_));
  QCOMPARE(child<QLabel>(screen.get(), "lbcliente")->text(), QStringLiteral("ANA SOUZA"));
  QCOMPARE(messages.texts(), QStringList());
}

// A credit dated today falls inside the default period, so filtering lists it as the current row.
void TestFrmContaVendedor::deleteAsksAndRemovesTheEntry() {
  const int kept = insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate::currentDate()},
                                                                {QStringLiteral("repasse"), producer_},
                                                                {QStringLiteral("seguradora"), insurer_},
                                                                {QStringLiteral("segurado"), insured_},
                                                                {QStringLiteral("credito"), 5.0}});
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btfiltrar")->click();
  QCOMPARE(screen->dataset()->rowCount(), 1);
  messages.answer(QMessageBox::No);
  // "Não" keeps the entry and "Sim" removes it. Both times the same question is asked.
  child<QPushButton>(screen.get(), "btexcluir")->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor where codigo = ?"), {kept}), 1);
  messages.answer(QMessageBox::Yes);
  child<QPushButton>(screen.get(), "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList(2, QStringLiteral("Deseja excluir o registro?")));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  // The deletion's trail history is "Crédito " followed by the insured's name.
  QCOMPARE(scalar(QStringLiteral("select historico from rastro where operacao = 'E'")).toString(),
           QStringLiteral("Crédito ANA SOUZA"));
  QCOMPARE(screen->dataset()->rowCount(), 0);
}

void TestFrmContaVendedor::receiptPdfCarriesTheAmountInWords() {
  // The receipt counter starts at 9. Issuing a receipt uses 10, printed as "00010/" and the
  // current year, and stores 10 back.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 9")));
  ScriptedMessages messages;
  PreviewCapture previews;
  auto screen = open();
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btrecibo")->click();  // no payment form: nothing
  QCOMPARE(previews.docs.size(), 0);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  choose(screen.get(), "cbpagamento", QStringLiteral("DINHEIRO"));
  child<AmountEdit>(screen.get(), "edvalor")->setText(QStringLiteral("1.101,01"));
  child<QLineEdit>(screen.get(), "edobs")->setText(QStringLiteral("COMISSOES"));
  child<QPushButton>(screen.get(), "btrecibo")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(previews.docs.size(), 1);
  QCOMPARE(previews.docs[0].pageCount(), 1);

  // The captured document is written to a PDF and read back as text, so the check covers what is
  // actually printed.
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
  QString error;
  QVERIFY2(Report::writePdf(previews.docs[0], pdf, &error), qPrintable(error));
  QProcess text;
  // The external pdftotext tool must be on the path, and the test allows it 30 seconds.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(30000));
  // simplified() joins line breaks and repeated spaces, so a phrase that wraps on the page still
  // matches as one string.
  const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
  const QString year = QString::number(QDate::currentDate().year());
  QVERIFY2(read.contains(QStringLiteral("RECIBO - Nº: 00010/") + year), qPrintable(read));
  QVERIFY2(read.contains(QStringLiteral("Valor R$ 1.101,01")), qPrintable(read));
  QVERIFY2(read.contains(QStringLiteral("Recebi da VELMORA CORRETORA DE SEGUROS LTDA, a importância de R$ 1.101,01 "
                                        "(Um mil cento e Um reais e Um centavo), DINHEIRO, referente a(o) COMISSOES")),
           qPrintable(read));
  QVERIFY2(read.contains(QStringLiteral("CPF: 123.456.789-09")), qPrintable(read));
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 10);
}

// With nothing listed the statement only warns. After filtering one credit of 1234.5, exactly one
// document is previewed.
void TestFrmContaVendedor::statementNeedsListedEntries() {
  ScriptedMessages messages;
  PreviewCapture previews;
  auto screen = open();
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btextrato")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Registros Inexistentes")});
  QCOMPARE(previews.docs.size(), 0);

  insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate::currentDate()},
                                               {QStringLiteral("repasse"), producer_},
                                               {QStringLiteral("seguradora"), insurer_},
                                               {QStringLiteral("segurado"), insured_},
                                               {QStringLiteral("credito"), 1234.5}});
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  child<QPushButton>(screen.get(), "btfiltrar")->click();
  child<QPushButton>(screen.get(), "btextrato")->click();
  QCOMPARE(previews.docs.size(), 1);
  const QStringList texts = previews.texts();
  // The statement header carries the producer's short name and its bank, each after a label.
  QVERIFY2(texts.contains(QStringLiteral("Repasse:REPASSE UM")), qPrintable(texts.join(u'|')));
  QVERIFY(texts.contains(QStringLiteral("Banco:BANCO AZUL")));
  QVERIFY(texts.contains(QStringLiteral("ANA SOUZA")));
  QCOMPARE(texts.count(QStringLiteral("1.234,50")), 4);  // the credit and its balance, their totals
}

void TestFrmContaVendedor::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  // The hook records the title of every ledger screen that is asked to open and rejects it, so
  // neither way leaves a screen open.
  Screens::setHook([&opened](QDialog *d) {
    if (qobject_cast<TFrmContaVendedor *>(d)) opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    // The window is destroyed at the end of this block, before the hook is reset.
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Movimentação > Conta do Vendedor"));
    QVERIFY(entry);
    entry->trigger();
    QToolButton *button = nullptr;
    // The tool button is found by its text, and the last match is the one used.
    for (QToolButton *b : window.findChildren<QToolButton *>())
      if (b->text() == QLatin1String("Conta do Vendedor")) button = b;
    QVERIFY(button);
    button->click();
  }
  Screens::setHook({});
  // Both the menu entry and the tool button open a screen titled "Conta Produtor".
  QCOMPARE(opened, QStringList(2, QStringLiteral("Conta Produtor")));
  QCOMPARE(messages.texts(), QStringList());
}

// Only an entry typed and not yet saved asks before closing. A saved entry, or typed filter
// fields, close at once by either way.
void TestFrmContaVendedor::closingAsksWhileAnEntryIsNotSaved_data() {
  QTest::addColumn<QString>("before");  // "entry": typed in "Novo"; "saved": typed and saved; "filter": the filter typed
  QTest::addColumn<bool>("viaSair");    // "Sair" (browsing only), or the close box
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  QTest::newRow("entry typed, close box, Não keeps it") << "entry" << false << int(QMessageBox::No) << true << false;
  QTest::newRow("entry typed, close box, Sim closes") << "entry" << false << int(QMessageBox::Yes) << true << true;
  QTest::newRow("entry saved, Sair closes at once") << "saved" << true << int(QMessageBox::No) << false << true;
  QTest::newRow("filter typed, Sair closes at once") << "filter" << true << int(QMessageBox::No) << false << true;
  QTest::newRow("filter typed, close box closes at once") << "filter" << false << int(QMessageBox::No) << false << true;
}

void TestFrmContaVendedor::closingAsksWhileAnEntryIsNotSaved() {
  QFETCH(QString, before);
  QFETCH(bool, viaSair);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  auto *obs = child<QLineEdit>(screen.get(), "edobs");
  // The filter fields and the producer's line edit are typed into with focus, which is what the
  // user would leave behind before closing.
  if (before == QLatin1String("filter")) {
    for (const char *name : {"edsegurado", "edhistoricoI", "edpropostaI"}) {
      auto *field = child<QLineEdit>(screen.get(), name);
      field->setFocus();
      typeText(field, QStringLiteral("ANA"));
    }
    auto *repasse = child<QComboBox>(screen.get(), "cbvendedor");
    repasse->setFocus();
    typeText(repasse->lineEdit(), QStringLiteral("REPASSE UM"));
    child<QPushButton>(screen.get(), "btfiltrar")->click();
  } else {
    choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
    child<QPushButton>(screen.get(), "btnovo")->click();
    obs->setFocus();
    typeText(obs, QStringLiteral("ACERTO"));
    auto *valor = child<AmountEdit>(screen.get(), "edvalor");
    valor->setFocus();
    typeText(valor, QStringLiteral("10,00"));
    // Saving returns the screen to browsing, and that is what lets "Sair" close it at once.
    if (before == QLatin1String("saved")) {
      child<QPushButton>(screen.get(), "btgravar")->click();
      QVERIFY(!screen->isInserting());
      QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
    }
  }
  QCOMPARE(messages.texts(), QStringList());
  // With a button, closeAsUser clicks "Sair". With nullptr, it uses the window's close box. Either
  // way it answers the question it is asked with the scripted answer.
  const Closing c = closeAsUser(screen.get(), messages, QMessageBox::StandardButton(answer),
                                viaSair ? child<QPushButton>(screen.get(), "btcancelar") : nullptr);
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  // When the user keeps the screen, it is still inserting and the typed note and value are
  // untouched.
  if (!closes) {
    QVERIFY(screen->isInserting());
    QCOMPARE(obs->text(), QStringLiteral("ACERTO"));
    QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("10,00"));
  }
  // An unsaved entry never reaches the table, whatever the answer.
  if (before == QLatin1String("entry")) QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
}

int TestFrmContaVendedor::entry(int d, double credit, double debit, int insurer, int producer, int sale,
                                int installment) {
  // The producer goes into both repasse and vendedor. Every entry gets a premium of 1000 and the
  // insured_ insured, and the new id is returned.
  return insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), day(d)},
                                                      {QStringLiteral("repasse"), producer ? producer : producer_},
                                                      {QStringLiteral("vendedor"), producer ? producer : producer_},
                                                      {QStringLiteral("seguradora"), insurer},
                                                      {QStringLiteral("segurado"), insured_},
                                                      {QStringLiteral("credito"), credit},
                                                      {QStringLiteral("debito"), debit},
                                                      {QStringLiteral("producao"), sale},
                                                      {QStringLiteral("parcelas"), installment},
                                                      {QStringLiteral("premio"), 1000.0}});
}

// Each row answers one command's input prompt. An accepted answer changes the entry and writes one
// trail row. A refused answer is followed by its message and changes nothing.
void TestFrmContaVendedor::promptsAreCheckedBeforeAnythingChanges_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("said");     // empty: accepted
  QTest::addColumn<QString>("expected"); // the entry's "data|credito|debito" after, or the sale's listing size
  const QString date = day(2).toString("dd/MM/yyyy");
  QTest::newRow("date accepted") << "data" << date << "" << day(2).toString("yyyy-MM-dd") + "|100|0";
  QTest::newRow("impossible date") << "data" << "31/02/2026" << "Data Inválida!" << day(0).toString("yyyy-MM-dd") + "|100|0";
  QTest::newRow("words for a date") << "data" << "amanhã" << "Data Inválida!" << day(0).toString("yyyy-MM-dd") + "|100|0";
  QTest::newRow("debit accepted, credit kept") << "debito" << "45,50" << "" << day(0).toString("yyyy-MM-dd") + "|100|45.5";
  QTest::newRow("no amount") << "debito" << "45x" << "Valor Inválido! Digite o valor do débito, por exemplo 1.234,56."
                             << day(0).toString("yyyy-MM-dd") + "|100|0";
  // Searching by sale lists both entries of sale 777, including the one from 2001 outside the
  // period. Input that is not digits alone is refused and leaves the single row listed.
  QTest::newRow("sale found whatever the period") << "producao" << "777" << "" << "2";
  QTest::newRow("no sale number") << "producao" << "77 or 1=1"
                                  << "Número da Produção Inválido! Digite só os algarismos da produção." << "1";
}

void TestFrmContaVendedor::promptsAreCheckedBeforeAnythingChanges() {
  QFETCH(QString, command);
  QFETCH(QString, typed);
  QFETCH(QString, said);
  QFETCH(QString, expected);
  // Entry e falls inside the period. The 2001 entry shares its sale but falls outside the period,
  // so filtering lists e alone.
  const int e = entry(0, 100, 0, insurer_, 0, 777);
  insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate(2001, 1, 1)},
                                               {QStringLiteral("repasse"), producer_},
                                               {QStringLiteral("producao"), 777}});
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  screen->btfiltrarClick();
  QCOMPARE(screen->dataset()->rowCount(), 1);
  messages.clear();
  messages.answerInput(typed);
  if (command == "data") screen->AlterarDataClick();
  if (command == "debito") screen->AlterarDebitoClick();
  if (command == "producao") screen->LocalizarProducaoClick();
  // The first call is the input prompt. mid(1) drops it and leaves only the messages shown
  // afterwards.
  QVERIFY(messages.calls.first().isInput);
  QCOMPARE(messages.texts().mid(1), said.isEmpty() ? QStringList() : QStringList{said});
  if (command == "producao") {
    QCOMPARE(QString::number(screen->dataset()->rowCount()), expected);
    return;
  }
  // The expected value is the stored "data|credito|debito". For example, the accepted debit keeps
  // the credit and gives "…|100|45.5".
  QCOMPARE(scalar("select concat(data, '|', credito, '|', debito) from conta_produtor where codigo = ?", {e}).toString(),
           expected);
  QCOMPARE(rows("select count(*) from rastro"), said.isEmpty() ? 1 : 0);
}

// F10 on the list without a producer only warns. Once a producer is filtered, F10 swaps to the raw
// list, which shows every entry of the producer whatever the period. The raw list stands on the
// 2001 entry.
void TestFrmContaVendedor::rawListDeletesTheEntryDoubleClicked() {
  entry(0, 100, 0, insurer_);
  const int old = insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate(2001, 1, 1)},
                                                               {QStringLiteral("repasse"), producer_},
                                                               {QStringLiteral("credito"), 7.0}});
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  auto *grid = child<RecordGrid>(screen.get(), "DBGrid1");
  auto *raw = child<RecordGrid>(screen.get(), "DBGrid2");
  QTest::keyClick(grid, Qt::Key_F10);
  QCOMPARE(messages.texts(), QStringList{"Escolha um Produtor!"});
  QVERIFY(!raw->isVisible());
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  screen->btfiltrarClick();
  QTest::keyClick(grid, Qt::Key_F10);
  QVERIFY(raw->isVisible() && !grid->isVisible());
  QCOMPARE(screen->rawDataset()->rowCount(), 2);  // every entry of the producer, the period left aside
  QCOMPARE(screen->rawDataset()->value("codigo").toInt(), old);
  messages.clear();
  messages.answer(QMessageBox::No);
  // Double-clicking the raw list deletes its current entry once the question is answered "Sim".
  // The raw list then drops to one row, and the trail records the credit's value of 7.
  screen->DBGrid2DblClick();
  QCOMPARE(rows("select count(*) from conta_produtor"), 2);
  messages.answer(QMessageBox::Yes);
  screen->DBGrid2DblClick();
  QCOMPARE(messages.texts(), (QStringList{"Deseja excluir o registro?", "Deseja excluir o registro?"}));
  QCOMPARE(rows("select count(*) from conta_produtor where codigo = ?", {old}), 0);
  QCOMPARE(screen->rawDataset()->rowCount(), 1);
  QCOMPARE(firstColumn("select concat(historico, '|', valor) from rastro"), QStringList{"Exclusao do Crédito|7"});
  // F10 on the raw list swaps back to the filtered list.
  QTest::keyClick(raw, Qt::Key_F10);
  QVERIFY(grid->isVisible() && !raw->isVisible());
}

// The producer has credits of 10 on day 0 and 20 on day 1. A second producer has 5 on each of
// those days, all with the same insurer.
void TestFrmContaVendedor::deletionsOfTheListAndOfTheDay() {
  const int other = insertRow(QStringLiteral("fornecedores"),
                              {{QStringLiteral("tipo"), QStringLiteral("J")}, {QStringLiteral("apelido"), QStringLiteral("OUTRO")}});
  entry(0, 10, 0, insurer_);
  entry(1, 20, 0, insurer_);
  const int othersSameDay = entry(0, 5, 0, insurer_, other);
  const int othersOtherDay = entry(1, 5, 0, insurer_, other);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  screen->btfiltrarClick();
  // Standing on the first row picks day 0 as the day whose settlement is deleted.
  screen->dataset()->first();
  // the day's settlement of that insurer goes for every producer
  messages.answer(QMessageBox::Yes);
  screen->ExcluirBaixaClick();
  // The day-0 settlement of the current row's insurer removes both producers' day-0 entries. One
  // listed row remains.
  QCOMPARE(rows("select count(*) from conta_produtor where codigo = ?", {othersSameDay}), 0);
  QCOMPARE(screen->dataset()->rowCount(), 1);
  // the listed entries, and only them
  messages.answer(QMessageBox::Yes);
  screen->ExcluirConsultaClick();
  // Deleting the listing removes the remaining day-1 entry of this producer only. The other
  // producer's day-1 entry stays.
  QCOMPARE(messages.texts(), (QStringList{"Deseja excluir o(s) registro(s)?", "Deseja excluir o(s) registro(s)?"}));
  QCOMPARE(screen->dataset()->rowCount(), 0);
  QCOMPARE(firstColumn("select codigo from conta_produtor"), QStringList{QString::number(othersOtherDay)});
  // The three deleted entries (10, 5 and 20) each leave a trail row with a value.
  QCOMPARE(rows("select count(*) from rastro where valor > 0"), 3);
}

// The supervisor command checks, in order, a one-day period, the supervisor producer and the
// Ledger::kGeapInsurer insurer. Each refusal fills in the missing choice, so the next call reaches
// the next check.
void TestFrmContaVendedor::commandsOverADayNameTheirInsurerAndProducer() {
  const int geap = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("GEAP")},
                                                          {QStringLiteral("fantasia"), Ledger::kGeapInsurer}});
  // fornecedores is never cleared and the supervisor's code is fixed, so the row is added only
  // when it is missing.
  if (!rows("select count(*) from fornecedores where codigo = ?", {Ledger::kSupervisorProducer}))
    QVERIFY(insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("codigo"), Ledger::kSupervisorProducer},
                                                       {QStringLiteral("tipo"), QStringLiteral("J")},
                                                       {QStringLiteral("apelido"), Ledger::kSupervisorName}}));
  const int sale = insertRow(QStringLiteral("seguros"), {{QStringLiteral("produto"), 1},
                                                         {QStringLiteral("proposta"), QStringLiteral("S1")},
                                                         {QStringLiteral("seguradora"), geap},
                                                         {QStringLiteral("vendedor"), 0},
                                                         {QStringLiteral("producao"), Ledger::kCommissionCut}});
  // The entry belongs to the supervisor, on day 0, for that insurer's sale, on installment 3, with
  // a credit of 30.
  entry(0, 30, 0, geap, Ledger::kSupervisorProducer, sale, 3);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  screen->SupervisorPremiumClick();  // a month: not one day
  child<DateEdit>(screen.get(), "medatafinal")->setDate(day(0));
  screen->SupervisorPremiumClick();  // another producer: the supervisor is filled in
  screen->SupervisorPremiumClick();  // another insurer: GEAP is filled in
  QCOMPARE(messages.texts(), (QStringList{"Escolha a mesma Data", "Escolha o Repasse: SUPERVISOR PREMIUM",
                                          "Escolha a Seguradora: GEAP SAUDE"}));
  QCOMPARE(child<QComboBox>(screen.get(), "cbvendedor")->currentText(), Ledger::kSupervisorName);
  QCOMPARE(child<QComboBox>(screen.get(), "cbseguradora2")->currentText(), Ledger::kGeapInsurer);
  screen->btfiltrarClick();
  messages.clear();
  // With the listing filtered, the file name is asked for. One credit of 10 is written, tagged
  // with that name.
  messages.answerInput(QStringLiteral("GEAP_MARCO.xlsx"));
  screen->SupervisorPremiumClick();
  QCOMPARE(messages.texts(), QStringList{"Arquivo Processado"});
  QCOMPARE(rows("select count(*) from conta_produtor where docorigem = 'GEAP_MARCO.xlsx' and credito = 10"), 1);
  messages.clear();
  messages.answerInput(QStringLiteral("GEAP_MARCO.xlsx"));
  screen->SupervisorPremiumClick();
  // Running it again over the same listed entries writes nothing and says so.
  QCOMPARE(messages.texts().last(),
           QStringLiteral("Os lançamentos listados já foram creditados ao supervisor: nenhum crédito lançado."));
  QCOMPARE(rows("select count(*) from conta_produtor where docorigem = 'GEAP_MARCO.xlsx'"), 1);
}

// An empty one-sheet template is written next to the executable for the export to fill. The opener
// is replaced to record the saved file's path instead of opening it, and both are undone after the
// export.
void TestFrmContaVendedor::spreadsheetOfTheListedEntries() {
  const QString base = QDir(QCoreApplication::applicationDirPath()).filePath("base.xlsx");
  QVERIFY(Fixtures::writeXlsx(base, {{"Planilha1", 1, "worksheets/sheet1.xml", Fixtures::worksheet({})}}, {}));
  QStringList opened;
  Spreadsheet::TemplateExport::setOpener([&](const QString &path) {
    opened << path;
    return true;
  });
  entry(0, 1234.56, 0, insurer_);
  entry(1, 0, 34.56, 0);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  screen->btfiltrarClick();
  screen->GerarExcelClick();
  QFile::remove(base);
  Spreadsheet::TemplateExport::setOpener({});
  QCOMPARE(messages.texts(), QStringList{"Planilha Gerada!!!"});
  QCOMPARE(opened.size(), 1);
  const Spreadsheet::Workbook book(opened.first());
  // Rows 1 to 5 carry the producer's data in label and value pairs. Row 6 holds the column
  // headings, and the entries start on row 7.
  QCOMPARE(book.text(1, 1), QStringLiteral("Nome do Repasse"));
  QCOMPARE(book.text(1, 2), QStringLiteral("REPASSE UM LTDA"));
  QCOMPARE(book.text(2, 2), QStringLiteral("BANCO AZUL"));
  QCOMPARE(book.text(5, 2), QStringLiteral("Poupança"));
  QCOMPARE(book.text(6, 12), QStringLiteral("Saldo"));
  QCOMPARE(book.text(7, 1), day(0).toString("dd/MM/yyyy"));
  QCOMPARE(book.text(7, 2), QStringLiteral("ANA SOUZA"));
  QCOMPARE(book.text(7, 4), QStringLiteral("ACME"));
  // Amounts are written with a decimal comma and no thousands separator.
  QCOMPARE(book.text(7, 10), QStringLiteral("1234,56"));
  QCOMPARE(book.text(8, 11), QStringLiteral("34,56"));
  // The balance is 1234.56 − 34.56 = 1200. Row 9 is empty, so only the two listed entries were
  // written.
  QCOMPARE(book.text(8, 12), QStringLiteral("1200"));  // the running balance the filter stored
  QVERIFY(book.text(9, 1).isEmpty());
}

void TestFrmContaVendedor::emailChecksThenSendsTheStatement() {
  QString error;
  // The certificate for localhost is used both by the local SSL server and as the CA in the
  // settings, so the connection can be verified.
  QVERIFY2(SmtpFixture::makeCertificate(home_.path(), "localhost", "DNS:localhost,IP:127.0.0.1", &error),
           qPrintable(error));
  SmtpFixture::Server server;
  QVERIFY2(server.start(home_.path(), "ssl", "localhost", {}, &error), qPrintable(error));
  QVERIFY(QDir().mkpath(home_.filePath("config/velmora")));
  {
    QSettings ini(home_.filePath("config/velmora/velmora.ini"), QSettings::IniFormat);
    ini.setValue("email/servidor", "localhost");
    ini.setValue("email/porta", server.port());
    ini.setValue("email/remetente", "extratos@corretora.example");
    ini.setValue("email/financeiro", "financeiro@corretora.example");
    ini.setValue("email/ca", home_.filePath("localhost.pem"));
  }
  entry(0, 100, 0, insurer_);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  // The calls run in order: nothing listed, then listed but with no producer chosen, then a
  // producer with no address, then a producer with an address. The expected messages follow that
  // order.
  screen->btemailClick();  // nothing listed
  screen->btfiltrarClick();
  choose(screen.get(), "cbvendedor", QString());  // the row shown fills the producer in: cleared again
  screen->btemailClick();  // every producer listed
  choose(screen.get(), "cbvendedor", QStringLiteral("REPASSE UM"));
  screen->btfiltrarClick();
  screen->btemailClick();  // the producer has no address
  QVERIFY(run("update fornecedores set email = 'repasse@um.example' where codigo = ?", {producer_}));
  screen->btemailClick();
  QCOMPARE(messages.texts(), (QStringList{"Filtre um Período e um Repasse!!!", "Filtre um Repasse!!!",
                                          "Repasse sem E-mail!!!", "E-mail enviado com Sucesso!"}));
  // After sending, the screen is enabled again and the progress label is empty.
  QVERIFY(screen->isEnabled());
  QCOMPARE(child<QLabel>(screen.get(), "lbprogresso")->text(), QString());
  const QList<QJsonObject> received = server.received();
  QCOMPARE(received.size(), 1);
  // The statement goes to the producer's address and to the finance address from the settings, in
  // that order.
  QCOMPARE(received[0].value("rcpt_tos").toVariant().toStringList(),
           (QStringList{"repasse@um.example", "financeiro@corretora.example"}));
  QCOMPARE(rows("select count(*) from rastro where rotina = 'EMAIL EXTRATO' and favorecido = ?", {producer_}), 1);
  // The producer row outlives this test because init does not clear it, so its address is removed
  // again.
  QVERIFY(run("update fornecedores set email = null where codigo = ?", {producer_}));
}

QTEST_MAIN(TestFrmContaVendedor)
#include "tst_frmcontavendedor.moc"
