// The Auto/RE commission report screen's wiring: the refusals without a line or a period, the end date
// before the start, "Visualizar" previewing the declared report with the screen's filters (and the rates
// it rewrote), the insurer list, and the menu entry that the registered screen enables.
#include <QtTest>
#include <QComboBox>
#include <QPushButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/maskededit.h"
#include "app/screens.h"
#include "commissions/autorereport.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmcomissaoautore.h"
#include "common/report/render.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// One preview the hook captured: the caption passed to it and the texts of every page, in page
// order.
struct Previewed {
  QString caption;
  QStringList texts;  // every page's
};

// Runs `action` with the preview hook set; gives what would have been previewed.
QList<Previewed> previewed(const std::function<void()> &action) {
  QList<Previewed> seen;
  // Setting the hook returns the hook already in place, which is put back after the action so
  // later previews go through it again.
  const Report::PreviewHook previous = Report::setPreviewHook([&seen](const Report::Document &doc, const QString &c) {
    Previewed p{c, {}};
    for (int i = 0; i < doc.pageCount(); ++i) p.texts << doc.pageTexts(i);
    seen << p;
  });
  action();
  Report::setPreviewHook(previous);
  return seen;
}

// Focus comes first so that this field is the one a following Enter or click leaves, then the text
// arrives as if typed.
void typeDate(DateEdit *edit, const QString &text) {
  edit->setFocus();
  edit->setText(text);
}

}  // namespace

class TestFrmComissaoAutoRE : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void refusals_data();
  void refusals();
  void endBeforeStartClearsBothDates();
  void previewShowsTheDeclaredReportOfTheFilters();
  void insurerListIsSortedTradeNames();
  void menuEntryOpensTheScreen();

 private:
  // Insurer ids are recreated by init before each test, because init also cleans the clients
  // table.
  int azul_ = 0, verde_ = 0;
};

void TestFrmComissaoAutoRE::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
}

void TestFrmComissaoAutoRE::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("seguros"), QStringLiteral("clientes"), QStringLiteral("fornecedores"),
                                   QStringLiteral("seguros_clientes"), QStringLiteral("com_prod_filial"),
                                   QStringLiteral("rastro")},
                                  &error),
           qPrintable(error));
  // VERDE's trade name is stored in lowercase, and insurerListIsSortedTradeNames expects it listed
  // as "VERDE".
  azul_ = insertRow(QStringLiteral("clientes"), {{"nome", "AZUL SEGUROS SA"}, {"fantasia", "AZUL"}});
  verde_ = insertRow(QStringLiteral("clientes"), {{"nome", "VERDE SEGUROS SA"}, {"fantasia", "verde"}});
  const int seller = insertRow(QStringLiteral("fornecedores"), {{"tipo", "F"}, {"nome", "VENDEDOR"}, {"apelido", "VEND"}});
  const int insured = insertRow(QStringLiteral("seguros_clientes"), {{"nome", "ANA SEGURADA"}});
  QVERIFY(azul_ && verde_ && seller && insured);
  // One table rate, 12.5, exists for AZUL, this seller, branch 1, product 3 and type 03. Only a
  // listed sale matching it can have its com1 rewritten.
  QVERIFY(run(QStringLiteral("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, com1) "
                             "values (?, ?, 1, 3, '03', 12.5)"),
              {azul_, seller}));
  // Three sales, all dated 10/05/2024 with com1 1: AZUL's Auto AZ-1, VERDE's Auto VE-1 and AZUL's
  // type 04 RE-1. The insurer filter and the line filter each leave one of them out.
  for (const auto &[insurer, tipo, proposta] : {std::tuple{azul_, "03", "AZ-1"}, std::tuple{verde_, "03", "VE-1"},
                                                std::tuple{azul_, "04", "RE-1"}})
    QVERIFY(insertRow(QStringLiteral("seguros"),
                      {{"tipo", tipo}, {"proposta", proposta}, {"produto", 3}, {"seguradora", insurer},
                       {"vendedor", seller}, {"segurado", insured}, {"producao", QDate(2024, 5, 10)},
                       {"vlrcomissionado", 1000}, {"comA", 20}, {"descA", 5}, {"com1", 1}}));
}

void TestFrmComissaoAutoRE::refusals_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  // The line is checked before the period, so when both are missing only the line message comes.
  QTest::newRow("no line") << "01/05/2024" << "31/05/2024" << "" << "Escolha um Ramo!!!" << "cbramo";
  QTest::newRow("no line nor period") << "" << "" << "" << "Escolha um Ramo!!!" << "cbramo";
  // A half-filled period is refused as a whole, and focus goes to the start date even when only
  // the end date is missing.
  QTest::newRow("no start") << "" << "31/05/2024" << "AUTO" << "Digite o Período da Produção!" << "meproducaoini";
  QTest::newRow("no end") << "01/05/2024" << "" << "AUTO" << "Digite o Período da Produção!" << "meproducaoini";
}

void TestFrmComissaoAutoRE::refusals() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, line);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  TFrmComissaoAutoRE screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  if (!start.isEmpty()) typeDate(child<DateEdit>(&screen, "meproducaoini"), start);
  if (!end.isEmpty()) typeDate(child<DateEdit>(&screen, "meproducaofin"), end);
  auto *ramo = child<QComboBox>(&screen, "cbramo");
  // findText("") finds no item and returns -1, so the no-line rows leave the line combo with no
  // current item.
  ramo->setCurrentIndex(ramo->findText(line));
  const QList<Previewed> seen = previewed([&] { child<QPushButton>(&screen, "btrelatorio")->click(); });
  QVERIFY(seen.isEmpty());
  QCOMPARE(messages.texts(), QStringList{message});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Information);
  QCOMPARE(messages.calls.first().title, QStringLiteral("Atenção"));
  QCOMPARE(QApplication::focusWidget()->objectName(), focus);
  // All three sales still have com1 1, so each refusal comes before any rate is rewritten.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros where com1 = 1")), 3);  // nothing rewritten
}

void TestFrmComissaoAutoRE::endBeforeStartClearsBothDates() {
  TFrmComissaoAutoRE screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  auto *start = child<DateEdit>(&screen, "meproducaoini");
  auto *end = child<DateEdit>(&screen, "meproducaofin");
  typeDate(start, QStringLiteral("10/05/2024"));
  // Enter in the start date moves focus on to the end date.
  pressEnter();
  QCOMPARE(QApplication::focusWidget(), end);
  typeDate(end, QStringLiteral("09/05/2024"));
  // Leaving the end date with Enter triggers the date check, which warns and blanks both dates.
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Warning);
  QVERIFY(start->isBlank() && end->isBlank());
  // QTRY_COMPARE keeps processing events until focus reaches the start date, so a refocus posted
  // after the warning still passes.
  QTRY_COMPARE(QApplication::focusWidget(), start);

  // left by a click on "Visualizar": the warning alone, and no report
  typeDate(start, QStringLiteral("10/05/2024"));
  typeDate(end, QStringLiteral("09/05/2024"));
  auto *ramo = child<QComboBox>(&screen, "cbramo");
  ramo->setCurrentIndex(ramo->findText(QStringLiteral("AUTO")));
  // Focus goes back into the end date, so that clicking Visualizar is what makes it lose focus.
  end->setFocus();
  messages.clear();
  auto *button = child<QPushButton>(&screen, "btrelatorio");
  // A real mouse click makes the end date lose focus before the button acts. Only the date warning
  // may come, with no preview and no rewritten rate.
  const QList<Previewed> seen = previewed([&] { QTest::mouseClick(button, Qt::LeftButton); });
  QVERIFY(seen.isEmpty());
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
  QTRY_COMPARE(QApplication::focusWidget(), start);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros where com1 = 1")), 3);
}

void TestFrmComissaoAutoRE::previewShowsTheDeclaredReportOfTheFilters() {
  TFrmComissaoAutoRE screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  typeDate(child<DateEdit>(&screen, "meproducaoini"), QStringLiteral("01/05/2024"));
  typeDate(child<DateEdit>(&screen, "meproducaofin"), QStringLiteral("31/05/2024"));
  child<QComboBox>(&screen, "cbseguradora")->setCurrentText(QStringLiteral("AZUL"));
  auto *ramo = child<QComboBox>(&screen, "cbramo");
  ramo->setCurrentIndex(ramo->findText(QStringLiteral("AUTO")));
  const QList<Previewed> seen = previewed([&] { child<QPushButton>(&screen, "btrelatorio")->click(); });
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(seen.size(), 1);
  QCOMPARE(seen.first().caption, QStringLiteral("Relatório de Comissão Auto/RE/Consórcio/Vidas"));
  const QStringList &texts = seen.first().texts;
  // The heading carries the line, both ends of the period and the insurer's trade name.
  QVERIFY(texts.contains(QStringLiteral("Relatório de Comissões de Auto em 01/05/2024 à 31/05/2024 - Seguradora: AZUL")));
  // the Auto sale of AZUL only, with its split at rates 0
  QVERIFY(texts.contains(QStringLiteral("AZ-1")));
  QVERIFY(!texts.contains(QStringLiteral("VE-1")) && !texts.contains(QStringLiteral("RE-1")));
  // 150,00 equals 1000 at a rate of 20 less a discount of 5 percent, and 105,00 plus 45,00 sums to
  // it.
  for (const char *amount : {"150,00", "105,00", "45,00"}) QVERIFY2(texts.contains(QLatin1String(amount)), amount);
  // the listed sale's first rate came from the table, the others kept theirs
  QCOMPARE(firstColumn(QStringLiteral("select concat(proposta, '=', com1) from seguros order by proposta")),
           (QStringList{"AZ-1=12.5", "RE-1=1", "VE-1=1"}));
  // The rewrite of AZ-1's rate leaves exactly one trail row of routine COMISSÃO, operation A.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'COMISSÃO' and operacao = 'A'")), 1);

  // the preview is the declaration run with the screen's fields
  const Report::Declaration *declared = &AutoReReport::declaration();
  Report::Values values{{QStringLiteral("de"), QDate(2024, 5, 1)},
                        {QStringLiteral("ate"), QDate(2024, 5, 31)},
                        {QStringLiteral("ramo"), QStringLiteral("AUTO")},
                        {QStringLiteral("seguradora"), QStringLiteral("AZUL")}};
  Report::Definition definition;
  Report::MapSource source;
  QString error;
  QVERIFY2(Report::prepare(*declared, QSqlDatabase::database(), values, &definition, &source, &error),
           qPrintable(error));
  const Report::Document doc = definition.layout(source);
  // Times printed as hh:mm:ss become T in both lists, so the clock moving between the two layouts
  // cannot fail the comparison.
  static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
  QStringList expected;
  for (int i = 0; i < doc.pageCount(); ++i) expected << doc.pageTexts(i);
  QStringList got = texts;
  got.replaceInStrings(time, QStringLiteral("T"));
  expected.replaceInStrings(time, QStringLiteral("T"));
  QCOMPARE(got, expected);
}

void TestFrmComissaoAutoRE::insurerListIsSortedTradeNames() {
  TFrmComissaoAutoRE screen;
  // The screen is never shown, because its lists are checked as they stand once it is constructed.
  auto *insurers = child<QComboBox>(&screen, "cbseguradora");
  QStringList items;
  for (int i = 0; i < insurers->count(); ++i) items << insurers->itemText(i);
  // Trade names come sorted, with the stored "verde" shown as "VERDE", and no insurer is chosen at
  // start.
  QCOMPARE(items, (QStringList{"AZUL", "VERDE"}));
  QCOMPARE(insurers->currentText(), QString());
  auto *ramo = child<QComboBox>(&screen, "cbramo");
  QStringList lines;
  for (int i = 0; i < ramo->count(); ++i) lines << ramo->itemText(i);
  // The fixed list of lines, each of which the line filter can name.
  QCOMPARE(lines, (QStringList{"AUTO", "CONSORCIO", "EMPRESARIAL", "RE", "VIDA COLETIVO", "VIDA INDIVIDUAL"}));
  QCOMPARE(child<QPushButton>(&screen, "btrelatorio")->text(), QStringLiteral("Visualizar"));
  QCOMPARE(child<QPushButton>(&screen, "BitBtn1")->text(), QStringLiteral("Sair"));
}

void TestFrmComissaoAutoRE::menuEntryOpensTheScreen() {
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Produção > AUTO/RE/Consorcio/Vidas > Relatório de Comissão Auto/RE/Consórcio/Vidas"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Relatório de Comissão Auto/RE/Consórcio/Vidas")});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmComissaoAutoRE)
#include "tst_frmcomissaoautore.moc"
