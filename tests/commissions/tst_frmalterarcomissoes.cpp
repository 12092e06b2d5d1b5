// The commission change screen's wiring: the search by option filling the grid, the current sale in the
// fields, "Atualizar" through the shared core (and a text that is no number refused), F12 and F11 with
// their confirmations and the end message, and the menu entry.
#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmalterarcomissoes.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

// Each slot runs against one registry started once in initTestCase; init puts both sales back to
// their starting percentages and empties the trail table, so a slot that writes does not change
// what a later slot sees.
class TestFrmAlterarComissoes : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void searchShowsTheSale_data();
  void searchShowsTheSale();
  void atualizarWritesTheFields();
  void atualizarRefusesATextThatIsNoNumber();
  void keyCommandAsksThenFillsAndEnds_data();
  void keyCommandAsksThenFillsAndEnds();
  void menuEntryOpensTheScreen();

 private:
  // Returns null unless the chosen option's radio button both empties the search field and gives
  // it focus; the field is filled with leftover text first so that clearing can be seen. The text
  // is then typed and Enter pressed, so the caller gets a screen whose grid holds the search
  // result.
  std::unique_ptr<TFrmAlterarComissoes> openSearched(const char *option, const QString &text);
  // Reads com1 to com6 and then the discount, in the same order as the concat_ws columns the
  // queries compare against.
  static QStringList fields(TFrmAlterarComissoes *screen);
  // Ids of the two sales created in initTestCase. They stay 0 if an insert fails, which the
  // QVERIFY at the end of initTestCase catches.
  int withPercentages_ = 0, without_ = 0;
};

// Builds one seller, insurer code 2, one product, two insured people and two sales. The sales
// differ only in insured person, proposal and percentages.
void TestFrmAlterarComissoes::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  const int seller = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                                {QStringLiteral("nome"), QStringLiteral("VENDEDORA")},
                                                                {QStringLiteral("apelido"), QStringLiteral("VEND")}});
  // Insurer 2 is one of those whose PME sales F12 fills.
  QVERIFY(insertRow(QStringLiteral("clientes"), {{QStringLiteral("codigo"), 2},
                                                 {QStringLiteral("nome"), QStringLiteral("ACME SAUDE")},
                                                 {QStringLiteral("fantasia"), QStringLiteral("ACME")}}));
  const int product = insertRow(QStringLiteral("produtos"), {{QStringLiteral("nome"), QStringLiteral("OURO")}});
  QList<int> insured;
  for (const char *name : {"ANA SOUZA", "BRUNO LIMA"})
    insured << insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QLatin1String(name)}});
  // A null QVariant leaves that column null. searchShowsTheSale shows that the screen displays
  // such a column as "0,00".
  auto sale = [&](int who, const QString &proposal, const QVariant &com1, const QVariant &com2,
                  const QVariant &desccom) {
    return insertRow(QStringLiteral("seguros"), {{QStringLiteral("tipo"), QStringLiteral("01")},
                                                 {QStringLiteral("segurado"), who},
                                                 {QStringLiteral("produto"), product},
                                                 {QStringLiteral("proposta"), proposal},
                                                 {QStringLiteral("seguradora"), 2},
                                                 {QStringLiteral("vendedor"), seller},
                                                 {QStringLiteral("producao"), QDate(2026, 1, 5)},
                                                 {QStringLiteral("vlrcomissionado"), 250.0},
                                                 {QStringLiteral("com1"), com1},
                                                 {QStringLiteral("com2"), com2},
                                                 {QStringLiteral("desccom"), desccom}});
  };
  withPercentages_ = sale(insured[0], QStringLiteral("P100"), 20.5, 10.0, 12.0);
  without_ = sale(insured[1], QStringLiteral("P200"), QVariant(), QVariant(), QVariant());
  QVERIFY(withPercentages_ && without_);
}

// Clears the rastro trail so each slot counts only its own rows. taxapme goes back to null so that
// only keyCommandAsksThenFillsAndEnds sees a PME fee. Both sales' percentages are reset because
// Atualizar, F12 and F11 write them.
void TestFrmAlterarComissoes::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("rastro")}, &error), qPrintable(error));
  QVERIFY(run(QStringLiteral("update clientes set taxapme = null where codigo = 2")));
  QVERIFY(run(QStringLiteral("update seguros set com1 = 20.5, com2 = 10, com3 = null, com4 = null, com5 = null, "
                             "com6 = null, desccom = 12 where codigo = ?"),
              {withPercentages_}));
  QVERIFY(run(QStringLiteral("update seguros set com1 = null, com2 = null, com3 = null, com4 = null, com5 = null, "
                             "com6 = null, desccom = null where codigo = ?"),
              {without_}));
}

std::unique_ptr<TFrmAlterarComissoes> TestFrmAlterarComissoes::openSearched(const char *option, const QString &text) {
  auto screen = std::make_unique<TFrmAlterarComissoes>();
  if (!showActive(screen.get())) return nullptr;
  auto *edpesquisa = child<QLineEdit>(screen.get(), "edpesquisa");
  edpesquisa->setText(QStringLiteral("LEFT OVER"));
  QTest::mouseClick(child<QRadioButton>(screen.get(), option), Qt::LeftButton);
  // The radio click must clear the field and focus it, or the search would start from stale text.
  if (!edpesquisa->text().isEmpty() || QApplication::focusWidget() != edpesquisa) return nullptr;
  QTest::keyClicks(edpesquisa, text);
  pressEnter();
  return screen;
}

QStringList TestFrmAlterarComissoes::fields(TFrmAlterarComissoes *screen) {
  QStringList out;
  for (const char *name : {"edcom1", "edcom2", "edcom3", "edcom4", "edcom5", "edcom6", "eddesccom"})
    out << child<QLineEdit>(screen, name)->text();
  return out;
}

// Name and seller match anywhere in the text and a proposal matches exactly. "END" lies inside the
// seller's name, so both sales come back in the order P100, P200. "ANA" is in an insured person's
// name, but under the seller option it finds nothing, which shows the option chooses the column
// searched.
void TestFrmAlterarComissoes::searchShowsTheSale_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("proposals");
  QTest::newRow("name, anywhere in it") << "rbnome" << "LIMA" << QStringList{"P200"};
  QTest::newRow("proposal, exact") << "rbProposta" << "P100" << QStringList{"P100"};
  QTest::newRow("seller, anywhere in it") << "rbVendedor" << "END" << QStringList{"P100", "P200"};
  QTest::newRow("seller, a name is no seller") << "rbVendedor" << "ANA" << QStringList();
}

// Moving the dataset to each listed row must refresh the fields. P100 shows its stored 20.5, 10
// and 12 with two decimals and a comma, and its null columns as "0,00". The search itself raises
// no message.
void TestFrmAlterarComissoes::searchShowsTheSale() {
  QFETCH(QString, option);
  QFETCH(QString, text);
  QFETCH(QStringList, proposals);
  ScriptedMessages messages;
  auto screen = openSearched(qPrintable(option), text);
  QVERIFY(screen);
  QStringList listed;
  for (int r = 0; r < screen->dataset()->rowCount(); ++r)
    listed << screen->dataset()->record(r).value(QStringLiteral("proposta")).toString();
  QCOMPARE(listed, proposals);
  const QStringList shown{"20,50", "10,00", "0,00", "0,00", "0,00", "0,00", "12,00"};
  const QStringList none(7, QStringLiteral("0,00"));
  for (int r = 0; r < proposals.size(); ++r) {
    QVERIFY(screen->dataset()->setRow(r));
    QCOMPARE(fields(screen.get()), proposals[r] == QLatin1String("P100") ? shown : none);
  }
  QCOMPARE(messages.texts(), QStringList());
}

// P200 starts with every percentage null. "25,5" is stored as 25.5, the blank com3 as 0, "15,00"
// as 15, and the untouched nulls as 0. The single trail row holds operation A, the proposal, and
// an old-to-new text in which the old nulls read 0, the discount has two decimals, and the new
// percentages keep the text as typed.
void TestFrmAlterarComissoes::atualizarWritesTheFields() {
  ScriptedMessages messages;
  auto screen = openSearched("rbProposta", QStringLiteral("P200"));
  QVERIFY(screen);
  QCOMPARE(fields(screen.get()), QStringList(7, QStringLiteral("0,00")));
  child<QLineEdit>(screen.get(), "edcom1")->setText(QStringLiteral("25,5"));
  child<QLineEdit>(screen.get(), "edcom3")->clear();  // blank counts as 0
  child<QLineEdit>(screen.get(), "eddesccom")->setText(QStringLiteral("15,00"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', com1, com2, com3, com4, com5, com6, desccom) from seguros "
                                 "where codigo = ?"),
                  {without_})
               .toString(),
           QStringLiteral("25.5|0|0|0|0|0|15"));
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operacao, historico, obs) from rastro")),
           QStringList{QStringLiteral("A|P: P200|Com.: 0/0/0/0/0/0 Desc.: 0,00 -> 25,5/0/0/0/0/0 Desc.: 15,00")});
  // The list read again, on the same sale.
  QCOMPARE(screen->dataset()->value(QStringLiteral("proposta")).toString(), QStringLiteral("P200"));
  // After the reread the typed "25,5" comes back formatted as "25,50".
  QCOMPARE(fields(screen.get()).first(), QStringLiteral("25,50"));
}

// The warning is titled "Atenção" and names the field's label and the rejected text. The sale
// keeps 20.5|10 and no trail row is added.
void TestFrmAlterarComissoes::atualizarRefusesATextThatIsNoNumber() {
  ScriptedMessages messages;
  auto screen = openSearched("rbProposta", QStringLiteral("P100"));
  QVERIFY(screen);
  child<QLineEdit>(screen.get(), "edcom2")->setText(QStringLiteral("dez"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Com. 2ª: 'dez' não é um valor numérico válido")});
  QCOMPARE(messages.calls[0].title, QStringLiteral("Atenção"));
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', com1, com2) from seguros where codigo = ?"), {withPercentages_})
               .toString(),
           QStringLiteral("20.5|10"));
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

// concat_ws skips nulls, so an empty "filled" means com1, com2, com3 and desccom are all still
// null. F12 with Sim fills com1 to com3 and leaves desccom null. F11 with Sim writes only desccom,
// as 7.5, the taxapme set in the test. Não shows only the question, while Sim adds the end
// message.
void TestFrmAlterarComissoes::keyCommandAsksThenFillsAndEnds_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("answer");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("filled");  // com1|com2|com3|desccom of the sale without percentages
  QTest::newRow("F12, Não: nothing") << int(Qt::Key_F12) << int(QMessageBox::No)
                                     << QStringList{"Atualizar Comissões?"} << "";
  QTest::newRow("F12, Sim: filled") << int(Qt::Key_F12) << int(QMessageBox::Yes)
                                    << QStringList{"Atualizar Comissões?", "FIM DE PROCESSAMENTO"} << "100|50|50";
  QTest::newRow("F11, Não: nothing") << int(Qt::Key_F11) << int(QMessageBox::No)
                                     << QStringList{"Atualizar Desconto de Comissões?"} << "";
  QTest::newRow("F11, Sim: the PME fee") << int(Qt::Key_F11) << int(QMessageBox::Yes)
                                         << QStringList{"Atualizar Desconto de Comissões?", "FIM DE PROCESSAMENTO"}
                                         << "7.5";
}

// The answer is scripted before the screen opens, so the confirmation box takes it without a user.
// The search for "LIMA" lists only P200, and the key goes to the focused grid. The sale that
// already has percentages must come through unchanged, and exactly one trail row exists whenever
// something was filled.
void TestFrmAlterarComissoes::keyCommandAsksThenFillsAndEnds() {
  QFETCH(int, key);
  QFETCH(int, answer);
  QFETCH(QStringList, messages);
  QFETCH(QString, filled);
  QVERIFY(run(QStringLiteral("update clientes set taxapme = 7.5 where codigo = 2")));
  ScriptedMessages scripted;
  scripted.answer(QMessageBox::StandardButton(answer));
  auto screen = openSearched("rbnome", QStringLiteral("LIMA"));
  QVERIFY(screen);
  auto *grid = child<RecordGrid>(screen.get(), "DBGrid1");
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key(key));
  QCOMPARE(scripted.texts(), messages);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', com1, com2, com3, desccom) from seguros where codigo = ?"),
                  {without_})
               .toString(),
           filled);
  // The sale already set keeps its percentages.
  QCOMPARE(scalar(QStringLiteral("select com1 from seguros where codigo = ?"), {withPercentages_}).toDouble(), 20.5);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), filled.isEmpty() ? 0 : 1);
  if (filled.isEmpty()) return;
  // The list read again shows the change.
  const QStringList shown = fields(screen.get());
  // After the reread, F12's values appear in the first three fields and F11's fee appears in the
  // discount field, which is the last one.
  if (key == Qt::Key_F12)
    QCOMPARE(shown.mid(0, 3), (QStringList{"100,00", "50,00", "50,00"}));
  else
    QCOMPARE(shown.last(), QStringLiteral("7,50"));
}

// The entry must be enabled, open exactly one window with that title, and show no message.
void TestFrmAlterarComissoes::menuEntryOpensTheScreen() {
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Movimentação > Alterar Comissões"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Alterar Comissões")});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmAlterarComissoes)
#include "tst_frmalterarcomissoes.moc"
