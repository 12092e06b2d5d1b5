// The personalised commissioning screen's wiring: the filters that list again, "Gerar Comissões" with its
// confirmation and gauge, "Atualizar" of the listed rows, "Excluir Comissionamento" after asking, the
// push into the sales from the pop-up menu, and the menu entry that the registered screen enables.
#include <QtTest>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmcompersonal.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

class TestFrmComPersonal : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void filtersListAgain();
  void generateAsksAndMovesTheGauge();
  void generateWithoutLineIsRefused();
  void atualizarChangesTheListedRows();
  void excluirAsksFirst_data();
  void excluirAsksFirst();
  void salesTakeTheSelectedRow_data();
  void salesTakeTheSelectedRow();
  void menuEntryOpensTheScreen();

 private:
  static void choose(QWidget *screen, const char *name, const QString &text);
  static void type(QWidget *screen, int installment, const QString &text);
  static QStringList gridRows(TFrmComPersonal *screen);
  void put(int insurer, int producer, const QString &tipo, double com1);

  // Client, producer and administrator ids created once in initTestCase. init cleans only
  // com_prod_filial, rastro and seguros, so these ids stay valid for all tests.
  int acme_ = 0, beta_ = 0, repA_ = 0, repB_ = 0, adma_ = 0;
};

void TestFrmComPersonal::initTestCase() {
  // Sets a Brazilian default locale. Expected amounts use the decimal comma, as in "1,00", and
  // typed rates such as "12,5" use it too.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  acme_ = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ACME SA")},
                                                 {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  beta_ = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("BETA SA")},
                                                 {QStringLiteral("fantasia"), QStringLiteral("BETA")}});
  // Two producers of type J, in states MA and PI. The state filter and the generation's expected
  // count of two both rely on exactly these two.
  repA_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                     {QStringLiteral("nome"), QStringLiteral("REPASSE A")},
                                                     {QStringLiteral("apelido"), QStringLiteral("REP A")},
                                                     {QStringLiteral("estado"), QStringLiteral("MA")}});
  repB_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                     {QStringLiteral("nome"), QStringLiteral("REPASSE B")},
                                                     {QStringLiteral("apelido"), QStringLiteral("REP B")},
                                                     {QStringLiteral("estado"), QStringLiteral("PI")}});
  // Active administrator. put links every commissioning row to it, which is why grid rows show ADM
  // SUL.
  adma_ = insertRow(QStringLiteral("adma"), {{QStringLiteral("nome"), QStringLiteral("ADM SUL")},
                                             {QStringLiteral("ativo"), QStringLiteral("S")}});
  QVERIFY(acme_ && beta_ && repA_ && repB_ && adma_);
}

void TestFrmComPersonal::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("com_prod_filial"), QStringLiteral("rastro"),
                                   QStringLiteral("seguros")},
                                  &error),
           qPrintable(error));
}

// Chooses or types a combo's text and leaves it with Enter, as the user would.
void TestFrmComPersonal::choose(QWidget *screen, const char *name, const QString &text) {
  auto *combo = child<QComboBox>(screen, name);
  combo->setFocus();
  if (combo->isEditable()) combo->setCurrentText(text);
  else combo->setCurrentIndex(combo->findText(text));
  pressEnter();
}

void TestFrmComPersonal::type(QWidget *screen, int installment, const QString &text) {
  // The rate edits are named edcom1 to edcom6 by installment. Each is cleared first so the typed
  // text replaces the old value instead of adding to it.
  auto *edit = child<QLineEdit>(screen, QStringLiteral("edcom%1").arg(installment));
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, text);
}

QStringList TestFrmComPersonal::gridRows(TFrmComPersonal *screen) {
  // Reads the first six columns of each dataset row and joins them with '|', so expectations read
  // like "ACME|ADM SUL|REP A|AUTO||1,00".
  auto *grid = child<RecordGrid>(screen, "DBGrid1");
  QStringList out;
  for (int r = 0; r < screen->dataset()->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < 6; ++c) cells << grid->cellText(r, c);
    out << cells.join(u'|');
  }
  return out;
}

void TestFrmComPersonal::put(int insurer, int producer, const QString &tipo, double com1) {
  // Every row gets branch 1, product 0 and the given first rate, with com2 to com6 set to 0.
  QVERIFY(run(QStringLiteral("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, adma, com1, "
                             "com2, com3, com4, com5, com6) values (?, ?, 1, 0, ?, ?, ?, 0, 0, 0, 0, 0)"),
              {insurer, producer, tipo, adma_, com1}));
}

void TestFrmComPersonal::filtersListAgain() {
  put(acme_, repA_, QStringLiteral("03"), 1);
  put(acme_, repB_, QStringLiteral("01"), 2);
  put(beta_, repA_, QStringLiteral("03"), 3);
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  QCOMPARE(screen.windowTitle(), QStringLiteral("Comissionamento Personalizado"));
  // With no filter chosen, all three rows are listed on opening.
  QCOMPARE(gridRows(&screen).size(), 3);
  choose(&screen, "cbseguradora", QStringLiteral("ACME"));
  // Choosing ACME lists only its two rows, where type 03 shows as AUTO and type 01 as PME.
  QCOMPARE(gridRows(&screen), (QStringList{"ACME|ADM SUL|REP A|AUTO||1,00", "ACME|ADM SUL|REP B|PME||2,00"}));
  choose(&screen, "cbtipoprod", QStringLiteral("03-AUTO"));
  QCOMPARE(gridRows(&screen), QStringList{"ACME|ADM SUL|REP A|AUTO||1,00"});
  // After PI only REP B's PME row is listed, so the 03-AUTO chosen before does not narrow this
  // listing.
  choose(&screen, "cbestado", QStringLiteral("PI"));
  QCOMPARE(gridRows(&screen), QStringList{"ACME|ADM SUL|REP B|PME||2,00"});
  QCOMPARE(messages.texts(), QStringList());
  // an unknown insurer is named and does not list
  choose(&screen, "cbseguradora", QStringLiteral("NINGUEM"));
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Seguradora não Cadastrada!")});
  QCOMPARE(gridRows(&screen), QStringList{"ACME|ADM SUL|REP B|PME||2,00"});
}

void TestFrmComPersonal::generateAsksAndMovesTheGauge() {
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  choose(&screen, "cbseguradora", QStringLiteral("BETA"));
  choose(&screen, "cbtipoprod", QStringLiteral("04-RE"));
  type(&screen, 1, QStringLiteral("12,5"));
  // Rates for installments 1 and 6 are typed. The check of com6 below proves the last edit is also
  // saved.
  type(&screen, 6, QStringLiteral("1"));
  messages.answer(QMessageBox::Yes);
  child<QPushButton>(&screen, "btnovo")->click();
  QCOMPARE(messages.texts(), (QStringList{"Confirma Procedimento?", "Processamento Finalizado"}));
  QCOMPARE(messages.calls[0].title, QStringLiteral("Gerar Comissões"));
  auto *gauge = child<QProgressBar>(&screen, "Gauge1");
  // The gauge counts the two producers of initTestCase, one generated row each, and both are done:
  // maximum 2, value 2.
  QCOMPARE(gauge->maximum(), 2);
  QCOMPARE(gauge->value(), 2);
  // Generated rows carry no administrator, and the grid lists them after the generation.
  QCOMPARE(gridRows(&screen), (QStringList{"BETA||REP A|RE||12,50", "BETA||REP B|RE||12,50"}));
  // One trail row for the whole generation, with the insurer in the history and the chosen type in
  // obs.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operacao, rotina, historico, obs) from rastro")),
           QStringList{QStringLiteral("I|COM.PERSON.|INCLUSÃO GERAL - BETA|04-RE")});
  QCOMPARE(rows(QStringLiteral("select count(*) from com_prod_filial where com6 = 1")), 2);
}

void TestFrmComPersonal::generateWithoutLineIsRefused() {
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  type(&screen, 1, QStringLiteral("10"));
  // With no type chosen, the generation is refused before any confirmation is asked.
  child<QPushButton>(&screen, "btnovo")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha o Tipo do Produto!!!")});
  // and "Não" to the confirmation writes nothing
  choose(&screen, "cbtipoprod", QStringLiteral("01-PME"));
  messages.clear();
  messages.answer(QMessageBox::No);
  child<QPushButton>(&screen, "btnovo")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Confirma Procedimento?")});
  // After answering Não, neither a commissioning row nor a trail row exists.
  QCOMPARE(rows(QStringLiteral("select count(*) from com_prod_filial")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

void TestFrmComPersonal::atualizarChangesTheListedRows() {
  put(acme_, repA_, QStringLiteral("03"), 1);
  // ACME's type 01 row is also REP A's, so only the type filter keeps it out of the update.
  put(acme_, repA_, QStringLiteral("01"), 2);
  put(beta_, repA_, QStringLiteral("03"), 3);
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  choose(&screen, "cbseguradora", QStringLiteral("ACME"));
  choose(&screen, "cbtipoprod", QStringLiteral("03-AUTO"));
  type(&screen, 1, QStringLiteral("20"));
  // "Atualizar" asks nothing and changes only the rows listed under the current filters.
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(gridRows(&screen), QStringList{"ACME|ADM SUL|REP A|AUTO||20,00"});
  // Only ACME's type 03 row goes to 20. ACME's type 01 keeps 2 and BETA's type 03 keeps 3.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', seguradora, tipo, com1) as r from com_prod_filial "
                                      "order by seguradora, tipo")),
           (QStringList{QStringLiteral("%1|01|2").arg(acme_), QStringLiteral("%1|03|20").arg(acme_),
                        QStringLiteral("%1|03|3").arg(beta_)}));
}

void TestFrmComPersonal::excluirAsksFirst_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("left");
  QTest::newRow("Não keeps them") << int(QMessageBox::No) << 3;
  QTest::newRow("Sim deletes the insurer's") << int(QMessageBox::Yes) << 1;
}

void TestFrmComPersonal::excluirAsksFirst() {
  QFETCH(int, answer);
  QFETCH(int, left);
  put(acme_, repA_, QStringLiteral("03"), 1);
  put(acme_, repB_, QStringLiteral("01"), 2);
  put(beta_, repA_, QStringLiteral("03"), 3);
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  // With no insurer chosen, the deletion is refused before anything is asked.
  child<QPushButton>(&screen, "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha a Seguradora!!!")});
  messages.clear();
  choose(&screen, "cbseguradora", QStringLiteral("ACME"));
  messages.answer(QMessageBox::StandardButton(answer));
  child<QPushButton>(&screen, "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Confima Operação?")});
  QCOMPARE(messages.calls[0].title, QStringLiteral("Excluir o Comissionamento"));
  // With Não, all 3 rows stay and the ACME listing shows 2. With Sim, ACME's 2 rows go, BETA's 1
  // stays and the listing shows 0.
  QCOMPARE(rows(QStringLiteral("select count(*) from com_prod_filial")), left);
  QCOMPARE(gridRows(&screen).size(), left - 1);
  // A trail row naming ACME is written only when the answer is Sim.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operacao, historico) from rastro")),
           answer == QMessageBox::Yes ? QStringList{QStringLiteral("E|EXCLUSÃO GERAL - ACME")} : QStringList());
}

void TestFrmComPersonal::salesTakeTheSelectedRow_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("said");
  QTest::addColumn<QString>("com1");
  // "-" is what ifnull reads while the sale's com1 is still null.
  QTest::newRow("no line") << QString() << QString() << QStringList{"Escolha o TIPO!!!"} << "-";
  // An impossible date is answered at the "Data Base" prompt, then reported, and the sale is left
  // as it was.
  QTest::newRow("impossible date") << "03-AUTO" << "31/02/2026" << QStringList{"Data Base", "Data Inválida!"} << "-";
  // An empty answer covers every date, so the sale of 01/01/2020 takes the row's rate, 7.
  QTest::newRow("every date") << "03-AUTO" << "" << QStringList{"Data Base"} << "7";
}

void TestFrmComPersonal::salesTakeTheSelectedRow() {
  QFETCH(QString, line);
  QFETCH(QString, typed);
  QFETCH(QStringList, said);
  QFETCH(QString, com1);
  // The only commissioning row, ACME with REP A, type 03 and first rate 7, is the one the sale can
  // take its rate from.
  put(acme_, repA_, QStringLiteral("03"), 7);
  // The sale is inserted without com1, so it reads "-" until the screen writes a rate.
  QVERIFY(insertRow(QStringLiteral("seguros"), {{QStringLiteral("tipo"), QStringLiteral("03")},
                                               {QStringLiteral("seguradora"), acme_},
                                               {QStringLiteral("proposta"), QStringLiteral("P1")},
                                               {QStringLiteral("produto"), 0},
                                               {QStringLiteral("vendedor"), 0},
                                               {QStringLiteral("producao"), QDate(2020, 1, 1)}}));
  ScriptedMessages messages;
  TFrmComPersonal screen;
  QVERIFY(showActive(&screen));
  if (!line.isEmpty()) choose(&screen, "cbtipoprod", line);
  // Selects the first and only listed row, the one the pop-up menu acts on.
  QVERIFY(screen.dataset()->setRow(0));
  // Scripts the text given to the screen's input prompt, and an empty string means no date was
  // typed.
  messages.answerInput(typed);
  // The pop-up menu's slot is called directly instead of opening the menu.
  screen.AtualizarComissoesSegurosClick();
  QCOMPARE(messages.texts(), said);
  QCOMPARE(scalar(QStringLiteral("select ifnull(com1, '-') from seguros")).toString(), com1);
}

void TestFrmComPersonal::menuEntryOpensTheScreen() {
  // The entry counts as working only if it is enabled, opens exactly this screen and shows no
  // message.
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Movimentação > Comissionamento Personalizado"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Comissionamento Personalizado")});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmComPersonal)
#include "tst_frmcompersonal.moc"
