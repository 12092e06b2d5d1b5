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

 private:
  // Opens the screen shown and active; the test owns it.
  std::unique_ptr<TFrmContaVendedor> open();
  void choose(TFrmContaVendedor *screen, const char *combo, const QString &text);

  int producer_ = 0, insurer_ = 0, insured_ = 0;
};

void TestFrmContaVendedor::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  producer_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                         {QStringLiteral("nome"), QStringLiteral("REPASSE UM LTDA")},
                                                         {QStringLiteral("apelido"), QStringLiteral("REPASSE UM")},
                                                         {QStringLiteral("cpf"), QStringLiteral("12345678909")},
                                                         {QStringLiteral("banco"), QStringLiteral("BANCO AZUL")}});
  insurer_ = insertRow(QStringLiteral("clientes"),
                       {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")}, {QStringLiteral("fantasia"), "ACME"}});
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA SOUZA")}});
  QVERIFY(producer_ && insurer_ && insured_);
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

void TestFrmContaVendedor::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("conta_produtor"), QStringLiteral("docpagar"),
                                   QStringLiteral("financeiro"), QStringLiteral("rastro")},
                                  &error),
           qPrintable(error));
}

std::unique_ptr<TFrmContaVendedor> TestFrmContaVendedor::open() {
  auto screen = std::make_unique<TFrmContaVendedor>();
  if (!showActive(screen.get())) return nullptr;
  return screen;
}

void TestFrmContaVendedor::choose(TFrmContaVendedor *screen, const char *combo, const QString &text) {
  child<QComboBox>(screen, QLatin1String(combo))->setCurrentText(text);
}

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
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = 0")).toString(), QStringLiteral("N/I"));
  QVERIFY(!child<QWidget>(screen.get(), "p_dados")->isEnabled());
  QVERIFY(!child<QPushButton>(screen.get(), "btgravar")->isEnabled());
  QCOMPARE(child<QPushButton>(screen.get(), "btcancelar")->text(), QStringLiteral("Sair"));
  QCOMPARE(messages.texts(), QStringList());
}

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
  QCOMPARE(list->rowCount(), 2);
  QCOMPARE(screen->openingBalance().toString(), QStringLiteral("100,00"));
  // Standing on the last entry, the panel shows it.
  QCOMPARE(list->value(QStringLiteral("codigo")).toInt(), payment);
  QCOMPARE(Money::fromStored(list->value(QStringLiteral("saldo"))).toString(), QStringLiteral("130,50"));
  QVERIFY(child<QRadioButton>(screen.get(), "rbdebito")->isChecked());
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("20,00"));
  QCOMPARE(child<QLabel>(screen.get(), "lbRepasse")->text(), QStringLiteral("REPASSE UM"));
  QCOMPARE(messages.texts(), QStringList());
}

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
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("30,86"));

  child<QLineEdit>(screen.get(), "edobs")->setText(QStringLiteral("COMISSAO PAGA"));
  choose(screen.get(), "cbpagamento", QStringLiteral("CHEQUE"));
  // A cheque without its number or account is not saved.
  child<QPushButton>(screen.get(), "btgravar")->click();
  child<QLineEdit>(screen.get(), "edncheque")->setText(QStringLiteral("321"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Digite o Nº do Cheque"), QStringLiteral("Escolha a Conta Corrente")}));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QVERIFY(screen->isInserting());
  messages.clear();
  choose(screen.get(), "cbconta", QStringLiteral("BANCO DO BRASIL"));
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

void TestFrmContaVendedor::newWithoutProducerAsksForOne() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btnovo")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha um Produtor!")});
  QVERIFY(!screen->isInserting());
}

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
  Screens::setHook({});
  QCOMPARE(edcliente->text(), QString::number(insured_));
  QCOMPARE(child<QLabel>(screen.get(), "lbcliente")->text(), QStringLiteral("ANA SOUZA"));
  QCOMPARE(messages.texts(), QStringList());
}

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
  child<QPushButton>(screen.get(), "btexcluir")->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor where codigo = ?"), {kept}), 1);
  messages.answer(QMessageBox::Yes);
  child<QPushButton>(screen.get(), "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList(2, QStringLiteral("Deseja excluir o registro?")));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QCOMPARE(scalar(QStringLiteral("select historico from rastro where operacao = 'E'")).toString(),
           QStringLiteral("Crédito ANA SOUZA"));
  QCOMPARE(screen->dataset()->rowCount(), 0);
}

void TestFrmContaVendedor::receiptPdfCarriesTheAmountInWords() {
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

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
  QString error;
  QVERIFY2(Report::writePdf(previews.docs[0], pdf, &error), qPrintable(error));
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(30000));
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
  QVERIFY2(texts.contains(QStringLiteral("Repasse:REPASSE UM")), qPrintable(texts.join(u'|')));
  QVERIFY(texts.contains(QStringLiteral("Banco:BANCO AZUL")));
  QVERIFY(texts.contains(QStringLiteral("ANA SOUZA")));
  QCOMPARE(texts.count(QStringLiteral("1.234,50")), 4);  // the credit and its balance, their totals
}

void TestFrmContaVendedor::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  Screens::setHook([&opened](QDialog *d) {
    if (qobject_cast<TFrmContaVendedor *>(d)) opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Movimentação > Conta do Vendedor"));
    QVERIFY(entry);
    entry->trigger();
    QToolButton *button = nullptr;
    for (QToolButton *b : window.findChildren<QToolButton *>())
      if (b->text() == QLatin1String("Conta do Vendedor")) button = b;
    QVERIFY(button);
    button->click();
  }
  Screens::setHook({});
  QCOMPARE(opened, QStringList(2, QStringLiteral("Conta Produtor")));
  QCOMPARE(messages.texts(), QStringList());
}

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
    if (before == QLatin1String("saved")) {
      child<QPushButton>(screen.get(), "btgravar")->click();
      QVERIFY(!screen->isInserting());
      QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
    }
  }
  QCOMPARE(messages.texts(), QStringList());
  const Closing c = closeAsUser(screen.get(), messages, QMessageBox::StandardButton(answer),
                                viaSair ? child<QPushButton>(screen.get(), "btcancelar") : nullptr);
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  if (!closes) {
    QVERIFY(screen->isInserting());
    QCOMPARE(obs->text(), QStringLiteral("ACERTO"));
    QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("10,00"));
  }
  if (before == QLatin1String("entry")) QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
}

QTEST_MAIN(TestFrmContaVendedor)
#include "tst_frmcontavendedor.moc"
