// The producers' payment screen's wiring: the period's checks and documents, "Visualizar" with the payment
// date answered or cancelled, "PDF" writing a file per producer and paying nothing, "Excel", and the main
// window's ways in.
#include <QtTest>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/maskededit.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmpgtovendedores.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

class TestFrmPgtoVendedores : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void endBeforeStartClearsThePeriod();
  void periodListsItsDocuments();
  void visualizarPreviewsAndPays_data();
  void visualizarPreviewsAndPays();
  void aFilePerProducer_data();
  void aFilePerProducer();
  void menuAndToolButtonOpenTheScreen();

 private:
  std::unique_ptr<TFrmPgtoVendedores> open();
  // Ids of the two producer rows inserted in initTestCase; init uses each as both repasse and
  // vendedor of its credits, and aFilePerProducer expects them as the prefix of each PDF's name.
  int alfa_ = 0, beta_ = 0;
};

namespace {

// The period each test starts with covers all of January 2026, so init's third credit, dated 11
// February, falls outside it.
const QDate kStart(2026, 1, 1), kEnd(2026, 1, 31);

// Counts the debit lines a payment writes to the producers' account, one per producer paid,
// whatever the number of clicks.
int runDebits() { return rows("select count(*) from conta_produtor where historico = 'Pagto de Comissão'"); }

// The message boxes shown, without the input boxes; each input box must be the payment date's.
QStringList boxes(const ScriptedMessages &messages) {
  QStringList out;
  for (const ScriptedMessages::Call &c : messages.calls) {
    if (!c.isInput) {
      out << c.text;
    } else if (c.title != QLatin1String("Digite a Data do Pagamento") || c.text != QLatin1String("Data do Pagamento")) {
      out << QStringLiteral("input %1 / %2").arg(c.title, c.text);
    }
  }
  return out;
}

}  // namespace

// Runs once for the class: starts the registry, registers the commission screens, logs an operator
// in and inserts the two producers both periods use.
void TestFrmPgtoVendedores::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
  alfa_ = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "ALFA REPASSES LTDA"}, {"apelido", "ALFA"}});
  beta_ = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "BETA REPASSES LTDA"}, {"apelido", "BETA"}});
  QVERIFY(alfa_ > 0 && beta_ > 0);
}

void TestFrmPgtoVendedores::init() {
  QString error;
  // Cleared before every test so debits and financeiro rows from an earlier payment never add to
  // the counts checked here.
  QVERIFY2(RegistryFixture::clean({"conta_produtor", "financeiro", "rastro", "pagamento_repasse",
                                   "pagamento_repasse_lanc"},
                                  &error),
           qPrintable(error));
  const QString insert = QStringLiteral(
      "insert into conta_produtor (data, repasse, vendedor, seguradora, segurado, producao, credito, debito, "
      "historico, docorigem) values (?, ?, ?, 0, 0, 0, ?, 0, 'COMISSAO', ?)");
  // Credits of 120 for ALFA and 80 for BETA in January, plus 5 for BETA in February; the January
  // total of 200 is what a full payment moves.
  QVERIFY(run(insert, {QDate(2026, 1, 10), alfa_, alfa_, 120.0, "EXTRATO-A.xlsx"}));
  QVERIFY(run(insert, {QDate(2026, 1, 11), beta_, beta_, 80.0, "EXTRATO-B.xlsx"}));
  QVERIFY(run(insert, {QDate(2026, 2, 11), beta_, beta_, 5.0, "EXTRATO-C.xlsx"}));
}

std::unique_ptr<TFrmPgtoVendedores> TestFrmPgtoVendedores::open() {
  auto screen = std::make_unique<TFrmPgtoVendedores>();
  // A screen that cannot be shown gives nullptr, which every caller checks with QVERIFY before
  // touching a child widget.
  if (!showActive(screen.get())) return nullptr;
  child<DateEdit>(screen.get(), "meinicial")->setDate(kStart);
  child<DateEdit>(screen.get(), "mefinal")->setDate(kEnd);
  return screen;
}

void TestFrmPgtoVendedores::endBeforeStartClearsThePeriod() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  // 31/12/2025 is one day before the start, so leaving the end date must fail, show one message
  // and blank both dates.
  child<DateEdit>(screen.get(), "mefinal")->setDate(QDate(2025, 12, 31));
  QVERIFY(!screen->mefinalExit());
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
  QVERIFY(child<DateEdit>(screen.get(), "meinicial")->isBlank());
  QVERIFY(child<DateEdit>(screen.get(), "mefinal")->isBlank());
  // "Visualizar" without a period does nothing
  child<QPushButton>(screen.get(), "btrelatorio")->click();
  // The count stays at one, so the click neither showed a message nor asked for a date.
  QCOMPARE(messages.texts().size(), 1);
}

void TestFrmPgtoVendedores::periodListsItsDocuments() {
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  // Leaving the end date with a valid period fills the document list; EXTRATO-C.xlsx is left out
  // because its February date is after 31/01/2026.
  QVERIFY(screen->mefinalExit());
  auto *documents = child<QComboBox>(screen.get(), "cbdocorigem");
  QStringList items;
  for (int i = 0; i < documents->count(); ++i) items << documents->itemText(i);
  QCOMPARE(items, (QStringList{"EXTRATO-A.xlsx", "EXTRATO-B.xlsx"}));
  QCOMPARE(messages.texts(), QStringList());
}

void TestFrmPgtoVendedores::visualizarPreviewsAndPays_data() {
  QTest::addColumn<QStringList>("answers");  // the payment date typed at each "Visualizar"; "-" cancels
  QTest::addColumn<QString>("producer");     // typed in "Repasse"
  QTest::addColumn<int>("previews");
  QTest::addColumn<int>("debits");
  QTest::addColumn<QStringList>("messages");
  // Each paying row expects two previews per click, the detailed report and the payment report,
  // and two debits, one per producer with January credits; repeating the click, with any date,
  // adds previews but no debits.
  QTest::newRow("paid") << QStringList{"05/02/2026"} << QString() << 2 << 2 << QStringList();
  QTest::newRow("the same date twice pays once") << QStringList{"05/02/2026", "05/02/2026"} << QString() << 4 << 2
                                                 << QStringList();
  QTest::newRow("another date pays nothing more") << QStringList{"05/02/2026", "06/02/2026"} << QString() << 4 << 2
                                                  << QStringList();
  QTest::newRow("one producer") << QStringList{"05/02/2026"} << "BETA" << 2 << 1 << QStringList();
  QTest::newRow("date prompt cancelled: the reports, no payment") << QStringList{"-"} << QString() << 2 << 0
                                                                  << QStringList();
  QTest::newRow("a date that is no date") << QStringList{"31/02/2026"} << QString() << 0 << 0
                                          << QStringList{"Data Inválida!"};
  QTest::newRow("a producer not registered") << QStringList() << "NINGUEM" << 0 << 0
                                             << QStringList{"Vendedor(a) não Localizado(a)"};
}

void TestFrmPgtoVendedores::visualizarPreviewsAndPays() {
  QFETCH(QStringList, answers);
  QFETCH(QString, producer);
  QFETCH(int, previews);
  QFETCH(int, debits);
  QFETCH(QStringList, messages);
  ScriptedMessages scripted;
  PreviewCapture captured;
  auto screen = open();
  QVERIFY(screen);
  child<QComboBox>(screen.get(), "cbvendedor")->setCurrentText(producer);
  // With no answers the button is still clicked once, queuing an empty answer; "-" queues nothing,
  // so that click's date prompt gets no typed date.
  for (const QString &answer : answers.isEmpty() ? QStringList{QString()} : answers) {
    if (answer != QLatin1String("-")) scripted.answerInput(answer);
    child<QPushButton>(screen.get(), "btrelatorio")->click();
  }
  QCOMPARE(boxes(scripted), messages);
  QCOMPARE(captured.docs.size(), previews);
  QCOMPARE(runDebits(), debits);
  if (previews == 0) return;
  QCOMPARE(captured.captions.at(0), QStringLiteral("Relatório - Pagamento dos Repasses"));
  const QStringList detailed = captured.texts(0);
  const QStringList payment = captured.texts(1);
  // A cancelled prompt leaves the date blank, so the reports' date lines are expected to end right
  // after the label.
  const QString date = answers.first() == QLatin1String("-") ? QString() : answers.first();
  QVERIFY2(detailed.contains("Data do Pagamento: " + date), qPrintable(detailed.join(u'|')));
  QVERIFY2(payment.contains("Pagamento dos Repasses em " + date), qPrintable(payment.join(u'|')));
  // ALFA appears in the detailed report only when no producer was typed; with "BETA" typed the
  // report is limited to that producer.
  QCOMPARE(detailed.contains("Repasse: ALFA REPASSES LTDA"), producer.isEmpty());
  if (debits > 0)
    QCOMPARE(scalar("select round(sum(debito) * 100) from financeiro").toLongLong(), producer.isEmpty() ? 20000 : 8000);
}

void TestFrmPgtoVendedores::aFilePerProducer_data() {
  QTest::addColumn<QString>("option");  // the control ticked
  QTest::addColumn<int>("debits");
  QTest::addColumn<QString>("message");  // a part of the one message shown, or none
  QTest::newRow("PDF pays nothing") << "rbPDF" << 0 << QString();
  // no template beside the program here
  QTest::newRow("Tela with Excel pays, then the spreadsheet") << "chExcel" << 2 << "base.xlsx";
}

void TestFrmPgtoVendedores::aFilePerProducer() {
  QFETCH(QString, option);
  QFETCH(int, debits);
  QFETCH(QString, message);
  QTemporaryDir folder;
  // The chooser returns the temporary folder instead of asking, and is reset after the click so
  // later tests do not write there.
  TFrmPgtoVendedores::setFolderChooser([&folder](QWidget *) { return folder.path(); });
  ScriptedMessages messages;
  PreviewCapture captured;
  auto screen = open();
  QVERIFY(screen);
  child<QAbstractButton>(screen.get(), option)->setChecked(true);
  messages.answerInput(QStringLiteral("05/02/2026"));
  child<QPushButton>(screen.get(), "btrelatorio")->click();
  TFrmPgtoVendedores::setFolderChooser({});
  // Neither option shows a preview; each writes one PDF per producer into the chosen folder.
  QCOMPARE(captured.docs.size(), 0);
  // Each file is named after the producer's id and apelido.
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
           (QStringList{QStringLiteral("%1-ALFA.pdf").arg(alfa_), QStringLiteral("%1-BETA.pdf").arg(beta_)}));
  QCOMPARE(runDebits(), debits);
  // The financeiro rows must match the debits: none for PDF, two for Excel.
  QCOMPARE(rows("select count(*) from financeiro"), debits);
  const QStringList shown = boxes(messages);
  QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
  if (!message.isEmpty()) QVERIFY2(shown.at(0).contains(message), qPrintable(shown.at(0)));
}

void TestFrmPgtoVendedores::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  // The hook catches each dialog the main window opens, records the payment screen's title and
  // returns Rejected at once, so no modal loop runs.
  Screens::setHook([&opened](QDialog *d) {
    if (qobject_cast<TFrmPgtoVendedores *>(d)) opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Movimentação > Relatórios > Pagamento Vendedores"));
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    entry->trigger();
    QToolButton *button = nullptr;
    for (QToolButton *b : window.findChildren<QToolButton *>())
      if (b->text() == QLatin1String("Pagamento Vendedores")) button = b;
    QVERIFY(button);
    button->click();
  }
  Screens::setHook({});
  // Two titles are expected, one from the menu entry and one from the tool button, with no message
  // box along the way.
  QCOMPARE(opened, QStringList(2, QStringLiteral("Relatório - Pagamento dos Repasses")));
  QCOMPARE(messages.texts(), QStringList());
}

QTEST_MAIN(TestFrmPgtoVendedores)
#include "tst_frmpgtovendedores.moc"
