// The receivables screen's wiring: opening, the consultation's modes and totals, a partial settlement
// through its questions, "Novo" keeping the data with the installment box, the cancellation refused below the
// full level, and the main window's ways in.
#include <QtTest>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "data/session.h"
#include "finance/financescreens.h"
#include "finance/core/receivablesmaintenance.h"
#include "finance/frmreceber.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/support/closing.h"
#include "tests/finance/financefixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

namespace {
// Every date the tests write or compare is an offset from this one day, so "overdue" (before it)
// and "upcoming" (after it) are the same for each test in the run.
const QDate kToday = QDate::currentDate();
}

// Each slot runs against the one database that initTestCase starts; init empties the document,
// entry and trail tables before every slot and puts the operator back at financial level 5, so a
// slot never sees another slot's documents.
class TestFrmReceber : public QObject {
  Q_OBJECT
 private slots:
  // Starts the finance screens logged in as OPERADOR at level "5" and adds the rows the slots
  // share: ACME, four more insurers, the bank account BB1 and the revenue account 11101001.
  void initTestCase();
  // Runs before every slot: leaves only the shared rows from initTestCase and restores the full
  // level that some slots lower.
  void init();

  void openingCleansAndConsultationShowsModes_data();
  void openingCleansAndConsultationShowsModes();
  void byInsurerKeepsItsOrderAcrossInsurersAndPages_data();
  void byInsurerKeepsItsOrderAcrossInsurersAndPages();
  void partialSettlementThroughTheScreen();
  void newKeepsTheDataAndWarnsOfTheSameNumber();
  void cancellationNeedsTheFullLevel();
  void otherPaymentDateNeedsTheFullLevel_data();
  void otherPaymentDateNeedsTheFullLevel();
  void menuAndToolButtonOpenTheScreen();
  void gridShowsAmountsAndProposalsWhole();
  void closingAsksWhileADocumentIsNotSaved_data();
  void closingAsksWhileADocumentIsNotSaved();
  void reportPrintsTheConsultation_data();
  void reportPrintsTheConsultation();
  void reportTicksChooseTheOutput();
  void maintenanceCommandsAskAndSayWhatTheyDid();
  void linkCommandsTakeTheListedDocumentAndSayWhatTheyDid();

 private:
  // Returns null when the screen could not be shown and made active, so each caller checks it with
  // QVERIFY before using it.
  std::unique_ptr<TFrmReceber> open();
  // Opens the screen, consults and shows the document `cod` from the grid; null when it is not listed.
  std::unique_ptr<TFrmReceber> openOn(int cod);
  // Inserts a receivable for ACME issued 40 days before kToday, with valor and liquido both set to
  // `liquido`; a null `pgto` leaves it open, and a date marks it settled. The returned value is
  // the row's key, used as "cod" by openOn.
  int document(const QString &doc, double liquido, const QDate &vencto, const QVariant &pgto = {});
  // Lowers or restores the operator's financial level; the screen compares it with "5" to allow
  // cancelling a settlement or paying on an earlier date.
  void setLevel(const QString &level) {
    QVERIFY(run(QStringLiteral("update usuarios set financeiro = ? where nome = 'OPERADOR'"), {level}));
  }
  // The insurer of every document made by document(); its nome shows in the settlement's entry
  // history and its fantasia "ACME" shows in reports.
  int acme_ = 0;
  // Insurers with no documents in the other tests: two of one name in different case, one without a name.
  int beta_ = 0, betaUpper_ = 0, alfa_ = 0, unnamed_ = 0;
};

// Insurer rows are inserted once here, not in init, so their codes stay fixed across slots and
// init's cleaning leaves them alone.
void TestFrmReceber::initTestCase() {
  QString error;
  QVERIFY2(startFinanceScreens(QStringLiteral("OPERADOR"), QStringLiteral("5"), &error), qPrintable(error));
  // Any zero from insertRow fails here, since later slots use these codes as the documents'
  // "cliente".
  acme_ = insertRow(QStringLiteral("clientes"),
                    {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE SA")}, {QStringLiteral("fantasia"), "ACME"}});
  QVERIFY(acme_);
  // Builds a client row from a Latin-1 name and a fantasia that may be a null variant.
  const auto insurer = [](const char *nome, const QVariant &fantasia) {
    return insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QString::fromLatin1(nome)},
                                                  {QStringLiteral("fantasia"), fantasia}});
  };
  // "beta" and "BETA" differ only in case, so the by-insurer listing has to group them as a single
  // name.
  beta_ = insurer("BETA SAUDE SA", QStringLiteral("beta"));
  betaUpper_ = insurer("BETA VIDA SA", QStringLiteral("BETA"));
  alfa_ = insurer("ALFA SEGUROS SA", QStringLiteral("ALFA"));
  // A typed null QString makes fantasia NULL; the by-insurer order puts this insurer first, as the
  // empty name.
  unnamed_ = insurer("SEM FANTASIA SA", QVariant(QMetaType(QMetaType::QString)));
  QVERIFY(beta_ && betaUpper_ && alfa_ && unnamed_);
  // The settlement slot selects BB1 by code, and the opening slot looks for "BANCO DO BRASIL" in
  // the account combo.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
  // The settlement slot types this account into the chart-of-accounts field.
  QVERIFY(run(QStringLiteral("insert into planocontas (codigo, descricao, chave) values ('11101001', 'RECEITAS', 'x')")));
}

void TestFrmReceber::init() {
  QString error;
  // Only these three tables are emptied; clientes, contascorrente and planocontas keep what
  // initTestCase inserted.
  QVERIFY2(RegistryFixture::clean({QStringLiteral("docreceber"), QStringLiteral("financeiro"), QStringLiteral("rastro")},
                                  &error),
           qPrintable(error));
  // Slots that set level 4 would otherwise leave the next slot without the full level.
  setLevel(QStringLiteral("5"));
}

std::unique_ptr<TFrmReceber> TestFrmReceber::open() {
  auto screen = std::make_unique<TFrmReceber>();
  // showActive failing gives null, not a hidden screen, so a test cannot go on without a visible
  // window.
  if (!showActive(screen.get())) return nullptr;
  return screen;
}

// The consultation uses whatever filters the screen opens with; if they do not list `cod`, locate
// fails and the caller gets null.
std::unique_ptr<TFrmReceber> TestFrmReceber::openOn(int cod) {
  auto screen = open();
  if (!screen) return nullptr;
  child<QPushButton>(screen.get(), "btconsultar")->click();
  if (!screen->dataset()->locate(QStringLiteral("cod"), cod)) return nullptr;
  // The grid's double-click handler loads the current row into the edit fields, which is how the
  // later slots reach the Baixar/Novo/Alterar buttons on that document.
  screen->DBGrid1DblClick();
  return screen;
}

int TestFrmReceber::document(const QString &doc, double liquido, const QDate &vencto, const QVariant &pgto) {
  return insertRow(QStringLiteral("docreceber"), {{QStringLiteral("cliente"), acme_},
                                                  {QStringLiteral("doc"), doc},
                                                  {QStringLiteral("emissao"), kToday.addDays(-40)},
                                                  {QStringLiteral("vencto"), vencto},
                                                  {QStringLiteral("valor"), liquido},
                                                  {QStringLiteral("liquido"), liquido},
                                                  {QStringLiteral("pgto"), pgto}});
}

// V1 (10, due 3 days ago, open), F1 (20, due in 3 days, open) and P1 (30, settled today) give one
// total per mode: overdue 10, upcoming 20, open 10+20 = 30 over 2 rows, general 10+20+30 = 60 over
// 3 rows.
void TestFrmReceber::openingCleansAndConsultationShowsModes_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("total");
  QTest::addColumn<int>("rows");
  QTest::newRow("overdue listed") << "rb1" << "lbvencidos" << "10,00" << 1;
  QTest::newRow("upcoming listed") << "rb2" << "lbvencer" << "20,00" << 1;
  QTest::newRow("open") << "rb5" << "lbaberto" << "30,00" << 2;
  QTest::newRow("general") << "rbgeral" << "lbtotal" << "60,00" << 3;
}

// Checks that only the selected mode's total label is filled, that the grid row count matches that
// mode, and that opening the screen removes documents with no debtor.
void TestFrmReceber::openingCleansAndConsultationShowsModes() {
  QFETCH(QString, radio);
  QFETCH(QString, label);
  QFETCH(QString, total);
  QFETCH(int, rows);
  document(QStringLiteral("V1"), 10, kToday.addDays(-3));
  document(QStringLiteral("F1"), 20, kToday.addDays(3));
  document(QStringLiteral("P1"), 30, kToday.addDays(-9), kToday);
  // A document with cliente 0 and no liquido; it must be gone as soon as the screen opens, before
  // any consultation.
  insertRow(QStringLiteral("docreceber"), {{QStringLiteral("cliente"), 0}, {QStringLiteral("doc"), "ORFAO"},
                                           {QStringLiteral("emissao"), kToday}, {QStringLiteral("vencto"), kToday},
                                           {QStringLiteral("valor"), 1}});
  // Records every message box and input the screen asks for; the last check requires that none was
  // shown.
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where cliente = 0")), 0);
  // The account combo is filled from contascorrente when the screen opens.
  QVERIFY(child<QueryCombo>(screen.get(), "cbconta")->findText(QStringLiteral("BANCO DO BRASIL")) >= 0);
  child<QRadioButton>(screen.get(), radio)->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QCOMPARE(child<QLabel>(screen.get(), label)->text(), total);
  // lbliquidados matches no row's label, so it is checked as empty in every case.
  for (const char *other : {"lbvencidos", "lbvencer", "lbaberto", "lbtotal", "lbliquidados"})
    if (label != QLatin1String(other)) QCOMPARE(child<QLabel>(screen.get(), other)->text(), QString());
  // The grid holds only the rows of the chosen mode, e.g. 2 for "open" (V1 and F1, not the settled
  // P1).
  QCOMPARE(screen->dataset()->rowCount(), rows);
  // A number nothing has: empty total and grid, not "0,00".
  child<QLineEdit>(screen.get(), "eddoc")->setText(QStringLiteral("ZZZ"));
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QCOMPARE(child<QLabel>(screen.get(), label)->text(), QString());
  QCOMPARE(screen->dataset()->rowCount(), 0);
  QCOMPARE(messages.texts(), QStringList());
}

// Each mode is tried with several page sizes, and each must list the same documents in the same
// order.
void TestFrmReceber::byInsurerKeepsItsOrderAcrossInsurersAndPages_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("pageSize");
  QTest::addColumn<QStringList>("listed");
  // By the insurer's name ("" first, then ACME, ALFA, beta = BETA), then due date, then entry order: the two
  // insurers named beta/BETA are one name, their documents merged by due date.
  const QStringList general{"N1", "A4", "A1", "A2", "A3", "L1", "B1", "C1", "C2", "B2"};
  // "Open" drops the settled A4 and L1; "overdue" keeps only the open documents due 3 days ago,
  // one per insurer name: A1, then B1 and C1, which tie on date and so follow entry order.
  const QStringList open{"N1", "A1", "A2", "A3", "B1", "C1", "C2", "B2"};
  // Sizes 1, 2 and 3 split insurers and tied dates across page edges; 200 fits every row into the
  // first page.
  for (int pageSize : {1, 2, 3, 200}) {
    QTest::addRow("general, pages of %d", pageSize) << "rbgeral" << int(Receivables::Mode::General) << pageSize << general;
    QTest::addRow("open, pages of %d", pageSize) << "rb5" << int(Receivables::Mode::Open) << pageSize << open;
    QTest::addRow("overdue, pages of %d", pageSize) << "rb1" << int(Receivables::Mode::Overdue) << pageSize << QStringList{"A1", "B1", "C1"};
  }
}

void TestFrmReceber::byInsurerKeepsItsOrderAcrossInsurersAndPages() {
  QFETCH(QString, radio);
  QFETCH(int, mode);
  QFETCH(int, pageSize);
  QFETCH(QStringList, listed);
  // Inserts a document of value 1 for `cliente`, due `days` from kToday, settled when `pgto` is
  // given.
  const auto add = [](int cliente, const char *doc, int days, const QVariant &pgto = {}) {
    return insertRow(QStringLiteral("docreceber"), {{QStringLiteral("cliente"), cliente},
                                                    {QStringLiteral("doc"), QString::fromLatin1(doc)},
                                                    {QStringLiteral("emissao"), kToday.addDays(-40)},
                                                    {QStringLiteral("vencto"), kToday.addDays(days)},
                                                    {QStringLiteral("valor"), 1},
                                                    {QStringLiteral("liquido"), 1},
                                                    {QStringLiteral("pgto"), pgto}});
  };
  // The insert order differs from the expected order, so sorting by entry order only decides ties:
  // B1 before C1 (same due date), A2 before A3.
  add(betaUpper_, "C2", 1);
  add(beta_, "B1", -3);
  add(acme_, "A1", -3);
  add(betaUpper_, "C1", -3);
  add(acme_, "A2", 5);
  add(beta_, "B2", 5);
  add(acme_, "A3", 5);
  add(acme_, "A4", -10, kToday.addDays(-1));
  add(alfa_, "L1", -1, kToday);  // settled: ALFA has nothing open
  add(unnamed_, "N1", 2);

  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QRadioButton>(screen.get(), radio)->setChecked(true);
  // Ticking chquebrar sets byInsurer, the same filter the test builds by hand just below.
  child<QCheckBox>(screen.get(), "chquebrar")->setChecked(true);
  const Receivables::Filter f{.mode = Receivables::Mode(mode), .byInsurer = true, .today = kToday};
  const auto docsOf = [](const Dataset &d) {
    QStringList docs;
    for (int r = 0; r < d.rowCount(); ++r) docs << d.record(r).value(QStringLiteral("doc")).toString();
    return docs;
  };

  // The whole list sorted by the server in the listing's order.
  const Receivables::Statement s = Receivables::listing(f);
  QSqlQuery q;
  QString error;
  // The listing keys are joined with commas into an order-by clause, with the statement's bound
  // values passed along.
  QVERIFY2(execBound(q, s.sql + QStringLiteral(" order by ") + Receivables::listingKeys(f).join(u','), s.values,
                     &error),
           qPrintable(error));
  QStringList sorted;
  while (q.next()) sorted << q.value(QStringLiteral("doc")).toString();
  QCOMPARE(sorted, listed);

  // Read a page at a time, one insurer's name after another: the same rows in the same order, and a page
  // never holds more than its size.
  Dataset d;
  // The dataset pages by the same keys, asking for at most `pageSize` rows at a time, and
  // continues from the last row's key columns.
  d.setPagedStatement(s.sql, s.values, Receivables::listingKeys(f), Receivables::listingKeyColumns(f), pageSize);
  const Receivables::Statement groups = Receivables::insurerGroups(f);
  // The insurer-group statement gives the names one after another, so pages move from one
  // insurer's name to the next.
  d.setPageGroups(groups.sql, groups.values, Receivables::kGroupMember);
  QVERIFY2(d.open(&error), qPrintable(error));
  // The first page holds pageSize rows or every row if fewer, e.g. 3 rows for size 3 but all 10
  // general rows for size 200.
  QCOMPARE(d.rowCount(), qMin(pageSize, int(listed.size())));
  // Allowing at most one page per listed row ends the loop with a failure if fetchMore keeps
  // reporting more rows without ever finishing.
  for (int pages = 1; d.hasMore(); ++pages) {
    QVERIFY(pages <= listed.size());
    const int before = d.rowCount();
    QVERIFY2(d.fetchMore(&error), qPrintable(error));
    // Each fetch may add fewer rows than the page size, at an insurer's end, but never more.
    QVERIFY(d.rowCount() - before <= pageSize);
  }
  QCOMPARE(docsOf(d), listed);
  // Opened again it starts over from the first insurer.
  QVERIFY2(d.open(&error), qPrintable(error));
  QCOMPARE(docsOf(d), listed.mid(0, pageSize));

  // The screen reads it the same way.
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QCOMPARE(docsOf(*screen->dataset()), listed);
  QCOMPARE(messages.texts(), QStringList());
}

// Pays 60 of a 100 document: the original is settled, the 40 left stays open as "12345/01", and 60
// is credited to the bank account.
void TestFrmReceber::partialSettlementThroughTheScreen() {
  const int cod = document(QStringLiteral("12345"), 100, kToday.addDays(5));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  QCOMPARE(child<QLineEdit>(screen.get(), "EdDocumento")->text(), QStringLiteral("12345"));
  child<QPushButton>(screen.get(), "btbaixar")->click();
  // Baixar switches to settle mode and fills the paid amount with the document's net value,
  // 100,00.
  QCOMPARE(screen->mode(), TFrmReceber::Mode::Settle);
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalorpago")->text(), QStringLiteral("100,00"));
  child<QueryCombo>(screen.get(), "cbconta")->setCode(QStringLiteral("BB1"));
  child<QLineEdit>(screen.get(), "edplanoconta")->setText(QStringLiteral("11101001"));
  child<AmountEdit>(screen.get(), "edvalorpago")->setText(QStringLiteral("60,00"));
  // The two answers are used in order: the settlement confirmation, then the question about
  // posting the entry.
  messages.answer(QMessageBox::Yes);  // Confirma Baixa?
  messages.answer(QMessageBox::Yes);  // Confirma Lançamento?
  child<QPushButton>(screen.get(), "btconfirmar")->click();
  QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Confirma Baixa?"), QStringLiteral("Confirma Lançamento?")}));
  // The second question's title says the payment is partial.
  QCOMPARE(messages.calls.at(1).title, QStringLiteral("Pagamento por Conta"));
  QCOMPARE(screen->mode(), TFrmReceber::Mode::Browse);
  // 100 − 60 = 40 stays open under the number with "/01" added.
  QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where doc = '12345/01' and liquido = 40 and pgto is null")), 1);
  // The entry's history text ends with the debtor's nome, not its fantasia.
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro where credito = 60 and historico = 'Vlr ref rec por conta ACME SAUDE SA'")), 1);
  // After saving, the screen shows the remainder document it created.
  QCOMPARE(child<QLineEdit>(screen.get(), "EdDocumento")->text(), QStringLiteral("12345/01"));
}

// Novo keeps the current document's fields for a copy; leaving the number field warns when the
// debtor already has that number, and saving asks for the installment.
void TestFrmReceber::newKeepsTheDataAndWarnsOfTheSameNumber() {
  const int cod = document(QStringLiteral("N1"), 70, kToday.addDays(5));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  // In New mode Sair reads "Cancelar" and Baixar is disabled until the new document is saved or
  // dropped.
  child<QPushButton>(screen.get(), "btnovo")->click();
  QCOMPARE(screen->mode(), TFrmReceber::Mode::New);
  QCOMPARE(child<QLineEdit>(screen.get(), "EdDocumento")->text(), QStringLiteral("N1"));
  QCOMPARE(child<QPushButton>(screen.get(), "btsair")->text(), QStringLiteral("Cancelar"));
  QVERIFY(!child<QPushButton>(screen.get(), "btbaixar")->isEnabled());
  // Leaving the number that the debtor already has warns and keeps the focus there.
  auto *number = child<QLineEdit>(screen.get(), "EdDocumento");
  number->setFocus();
  // Return leaves the number field, which runs the check for a repeated number for the same
  // debtor.
  QTest::keyClick(number, Qt::Key_Return);
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Documento já Lançado")});
  // After the warning the focus stays on the number, so it can be fixed there.
  QCOMPARE(QApplication::focusWidget(), number);
  // Saving another number asks the installment and inserts a second document.
  messages.clear();
  number->setText(QStringLiteral("N2"));
  // The installment typed into the input box becomes "parc" of the inserted row.
  messages.answerInput(QStringLiteral("3"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.calls.size(), 1);
  QVERIFY(messages.calls.at(0).isInput);
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Digite N. da Parcela"));
  QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where doc = 'N2' and parc = 3 and liquido = 70")), 1);
  // The insert is written to the trail as one 'I' row; the original N1 is untouched.
  QCOMPARE(::rows(QStringLiteral("select count(*) from rastro where operacao = 'I'")), 1);
  QCOMPARE(screen->mode(), TFrmReceber::Mode::Browse);
}

// With level 4, Baixar on a settled document shows only a refusal: the payment date stays and no
// entry is written.
void TestFrmReceber::cancellationNeedsTheFullLevel() {
  const int cod = document(QStringLiteral("P9"), 50, kToday.addDays(-2), kToday);
  setLevel(QStringLiteral("4"));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btbaixar")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Contate o Atenção para cancelar baixa")});
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Título Já Baixado"));
  QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where cod = ? and pgto is not null"), {cod}), 1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro")), 0);
}

// Level 4 gets a warning for a payment date before today; level 5 gets none.
void TestFrmReceber::otherPaymentDateNeedsTheFullLevel_data() {
  QTest::addColumn<QString>("level");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("below 5") << "4" << QStringList{QStringLiteral("Data de Pagamento Inferior a Data Atual!")};
  QTest::newRow("full level") << "5" << QStringList{};
}

// Enters a payment date two days ago in settle mode and leaves the field with Return.
void TestFrmReceber::otherPaymentDateNeedsTheFullLevel() {
  QFETCH(QString, level);
  QFETCH(QStringList, messages);
  const int cod = document(QStringLiteral("D1"), 80, kToday.addDays(5));
  setLevel(level);
  ScriptedMessages scripted;
  auto screen = openOn(cod);
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btbaixar")->click();
  auto *date = child<DateEdit>(screen.get(), "mepagto");
  auto *paid = child<AmountEdit>(screen.get(), "edvalorpago");
  date->setFocus();
  date->setDate(kToday.addDays(-2));
  // The paid amount is changed before leaving the date, so the test can see the full level put the
  // net value back.
  paid->setText(QStringLiteral("1,00"));
  QTest::keyClick(date, Qt::Key_Return);
  QCOMPARE(scripted.texts(), messages);
  // The focus stays on the date only when the warning was shown.
  QCOMPARE(QApplication::focusWidget() == date, !messages.isEmpty());
  // The full level takes the date and puts the net amount back.
  if (messages.isEmpty()) QCOMPARE(paid->text(), QStringLiteral("80,00"));
}

// The menu entry and the toolbar button must each open this screen once.
void TestFrmReceber::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  // Records the title of each receivables dialog that Screens opens and rejects it at once, so no
  // modal window waits for input.
  Screens::setHook([&opened](QDialog *d) {
    if (qobject_cast<TFrmReceber *>(d)) opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    // The block makes the main window go away before the hook is removed.
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Financeiro > Documentos a Receber"));
    QVERIFY(entry);
    entry->trigger();
    QToolButton *button = nullptr;
    // The button is found by its text, "Doc Receber".
    for (QToolButton *b : window.findChildren<QToolButton *>())
      if (b->text() == QLatin1String("Doc Receber")) button = b;
    QVERIFY(button);
    button->click();
  }
  Screens::setHook({});
  // Two openings, one from the menu and one from the button, both titled "Contas a Receber".
  QCOMPARE(opened, QStringList(2, QStringLiteral("Contas a Receber")));
}

// A long document number and amounts in the millions must show in full in the grid, with no column
// cutting its text.
void TestFrmReceber::gridShowsAmountsAndProposalsWhole() {
  // 12345678.9 is shown as "12.345.678,90", with thousands dots and decimal comma.
  document(QStringLiteral("HUM202400012345"), 12345678.9, kToday.addDays(-3));
  document(QStringLiteral("P1"), 1, kToday.addDays(3), kToday);
  QVERIFY(run(QStringLiteral("update docreceber set nf = 'APOLICE-000000001', valorpago = 9876543.21 where doc = 'P1'")));
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QRadioButton>(screen.get(), "rbgeral")->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  auto *grid = child<RecordGrid>(screen.get(), "DBGrid1");
  QCOMPARE(screen->dataset()->rowCount(), 2);
  // Columns 1, 5 and 8 of both rows are gathered, so the check does not depend on which row comes
  // first.
  const QStringList shown{grid->cellText(0, 1), grid->cellText(1, 1), grid->cellText(0, 5), grid->cellText(1, 5),
                          grid->cellText(0, 8), grid->cellText(1, 8)};
  for (const char *text : {"HUM202400012345", "12.345.678,90", "9.876.543,21"})
    QVERIFY2(shown.contains(QLatin1String(text)), qPrintable(shown.join(u'|')));
  // For every column cutCells must return nothing; on failure the header and the cut texts are
  // printed.
  for (int column = 0; column < grid->model()->columnCount(); ++column)
    QVERIFY2(cutCells(grid, column).isEmpty(),
             qPrintable(grid->model()->headerData(column, Qt::Horizontal).toString() + u':' + cutCells(grid, column).join(u'|')));
  QCOMPARE(messages.texts(), QStringList());
}

void TestFrmReceber::closingAsksWhileADocumentIsNotSaved_data() {
  QTest::addColumn<QString>("before");  // "changed": "Alterar" and the policy typed; "saved": then "Gravar";
                                        // "settling": "Baixar" and the invoice typed; "filters": the consultation's
  QTest::addColumn<QString>("via");     // the "Sair" button pressed, or the close box when empty
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  // Only the unsaved states ("changed" and "settling") ask, and only Sim closes; saved data and
  // consultation filters close at once.
  QTest::newRow("changed, close box, Não keeps it") << "changed" << "" << int(QMessageBox::No) << true << false;
  QTest::newRow("changed, close box, Sim closes") << "changed" << "" << int(QMessageBox::Yes) << true << true;
  QTest::newRow("settling, close box, Não keeps it") << "settling" << "" << int(QMessageBox::No) << true << false;
  QTest::newRow("saved, Sair closes at once") << "saved" << "btsair" << int(QMessageBox::No) << false << true;
  QTest::newRow("filters, Sair closes at once") << "filters" << "btsair2" << int(QMessageBox::No) << false << true;
  QTest::newRow("filters, close box closes at once") << "filters" << "" << int(QMessageBox::No) << false << true;
}

// Brings the screen into the state named by `before`, then closes it with the button or the close
// box and checks the question, the result and what stays.
void TestFrmReceber::closingAsksWhileADocumentIsNotSaved() {
  QFETCH(QString, before);
  QFETCH(QString, via);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  const int cod = document(QStringLiteral("D1"), 70, kToday.addDays(5));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  QLineEdit *typed = nullptr;
  // Text in the consultation filters and the chquebrar tick are not document data, so they must
  // not make closing ask.
  if (before == QLatin1String("filters")) {
    child<QTabWidget>(screen.get(), "PageControl1")->setCurrentIndex(1);
    for (const char *name : {"eddoc", "edapolice", "edfatura", "edvlrdoc"}) {
      auto *field = child<QLineEdit>(screen.get(), name);
      field->setFocus();
      QTest::keyClicks(field, QStringLiteral("D1"));
    }
    QTest::mouseClick(child<QCheckBox>(screen.get(), "chquebrar"), Qt::LeftButton);
    child<QPushButton>(screen.get(), "btconsultar")->click();
  } else if (before == QLatin1String("settling")) {
    // In settle mode the origin document field is typed into.
    child<QPushButton>(screen.get(), "btbaixar")->click();
    typed = child<QLineEdit>(screen.get(), "eddocorigem");
  } else {
    // "changed" and "saved" both start from Alterar with the policy field typed.
    child<QPushButton>(screen.get(), "btalterar")->click();
    typed = child<QLineEdit>(screen.get(), "ednf");
  }
  if (typed) {
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("AP9"));
  }
  if (before == QLatin1String("saved")) {
    // Saving returns to browse mode and writes AP9, so closing has nothing left to ask.
    child<QPushButton>(screen.get(), "btgravar")->click();
    QCOMPARE(screen->mode(), TFrmReceber::Mode::Browse);
    QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where nf = 'AP9'")), 1);
  }
  // Nothing must have been asked before closing, so every message counted afterwards comes from
  // closing.
  QCOMPARE(messages.texts(), QStringList());
  // Kept to check that a refused close leaves the screen in the same mode.
  const TFrmReceber::Mode mode = screen->mode();
  // A null button means the window's close box; `answer` is given to the discard question if it is
  // asked.
  const Closing c = closeAsUser(screen.get(), messages, QMessageBox::StandardButton(answer),
                                via.isEmpty() ? nullptr : child<QPushButton>(screen.get(), via));
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  if (!closes) {
    QCOMPARE(screen->mode(), mode);
    // Only "changed" and "settling" rows stay open, and both set `typed`, so the typed text must
    // still be there.
    QCOMPARE(typed->text(), QStringLiteral("AP9"));
  }
  // Except after Gravar, closing, whether it happens or not, never saves AP9.
  if (before != QLatin1String("saved")) QCOMPARE(::rows(QStringLiteral("select count(*) from docreceber where nf = 'AP9'")), 0);
}

void TestFrmReceber::reportPrintsTheConsultation_data() {
  QTest::addColumn<bool>("byInsurer");
  QTest::addColumn<QStringList>("texts");
  // Without chquebrar the report has Seguradora, Cliente and Repasse columns; 30,00 is the open V1
  // 10 + F1 20.
  QTest::newRow("landscape") << false
                             << QStringList{"Documentos à Receber - em Aberto", "Seguradora", "Cliente", "Repasse",
                                            "Total Geral . . . :", "30,00", "V1", "F1"};
  // Broken by insurer, each insurer gets a sub-total and the grand total follows them.
  QTest::newRow("broken by insurer") << true
                                     << QStringList{"Documentos à Receber - em Aberto", "Nosso Número", "Sub-Total",
                                                    "Total Geral", "30,00", "V1", "F1"};
}

void TestFrmReceber::reportPrintsTheConsultation() {
  QFETCH(bool, byInsurer);
  QFETCH(QStringList, texts);
  document(QStringLiteral("V1"), 10, kToday.addDays(-3));
  document(QStringLiteral("F1"), 20, kToday.addDays(3));
  document(QStringLiteral("P1"), 30, kToday.addDays(-9), kToday);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QRadioButton>(screen.get(), "rb5")->setChecked(true);
  child<QCheckBox>(screen.get(), "chquebrar")->setChecked(byInsurer);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  // what was consulted is printed, whatever is typed afterwards
  child<QLineEdit>(screen.get(), "eddoc")->setText(QStringLiteral("ZZZ"));
  QStringList printed;
  QString caption;
  // The preview hook receives the finished document instead of a preview window; every page's
  // texts are collected, and the previous hook is put back afterwards.
  const auto previous = Report::setPreviewHook([&](const Report::Document &doc, const QString &title) {
    caption = title;
    for (int p = 0; p < doc.pageCount(); ++p) printed << doc.pageTexts(p);
  });
  child<QPushButton>(screen.get(), "btrelatorio")->click();
  QCOMPARE(caption, QStringLiteral("Documentos à Receber"));
  for (const QString &t : texts) QVERIFY2(printed.contains(t), qPrintable(t + QStringLiteral(" in ") + printed.join(u'|')));
  // P1 is settled, so the "open" consultation and its report leave it out.
  QVERIFY(!printed.contains(QStringLiteral("P1")));
  if (byInsurer)
    QVERIFY(printed.contains(QStringLiteral("Nome do Cliente :  %1  ACME").arg(acme_)));
  Report::setPreviewHook(previous);
  QCOMPARE(messages.texts(), QStringList());
}

// Checks which report the ticks choose: Agrupar gives a per-insurer summary preview, and Excel
// without Agrupar writes a spreadsheet copy instead of a preview.
void TestFrmReceber::reportTicksChooseTheOutput() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  // HOME is pointed at a temporary folder for this slot and restored by the scope guard below.
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.path().toLocal8Bit());
  const QString templatePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("base.xlsx"));
  // The template base.xlsx, with one empty sheet, is written next to the test executable, where
  // the export looks for it.
  QVERIFY(Fixtures::writeXlsx(templatePath, {{QStringLiteral("Planilha1"), 1, QStringLiteral("worksheets/sheet1.xml"),
                                              Fixtures::worksheet({})}},
                              {}));
  // The opener always reports success without opening anything, so the export runs without an
  // outside program.
  Spreadsheet::TemplateExport::setOpener([](const QString &) { return true; });
  const auto restore = qScopeGuard([&] {
    QFile::remove(templatePath);
    Spreadsheet::TemplateExport::setOpener({});
    qputenv("HOME", oldHome);
  });
  // 10.10 + 20.20 = 30,30 is the insurer's open sum in the grouped report.
  document(QStringLiteral("V1"), 10.1, kToday.addDays(-3));
  document(QStringLiteral("F1"), 20.2, kToday.addDays(3));
  document(QStringLiteral("P1"), 30, kToday.addDays(-9), kToday);
  // P1 gets a paid value and installment 2, so its spreadsheet row shows a payment.
  QVERIFY(run(QStringLiteral("update docreceber set valorpago = 30, parc = 2 where doc = 'P1'")));
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  child<QRadioButton>(screen.get(), "rb5")->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QStringList printed;
  QString caption;
  const auto previous = Report::setPreviewHook([&](const Report::Document &doc, const QString &title) {
    caption = title;
    for (int p = 0; p < doc.pageCount(); ++p) printed << doc.pageTexts(p);
  });
  // "Agrupar/Seguradora" wins over the others: one line per insurer with the sum of its open documents.
  for (const char *box : {"chagrupar", "chExcel", "chquebrar"}) child<QCheckBox>(screen.get(), box)->setChecked(true);
  child<QPushButton>(screen.get(), "btrelatorio")->click();
  QCOMPARE(caption, QStringLiteral("Documentos à Receber por Seguradora"));
  for (const char *t : {"Relatório de Inadimplência e a Receber por Seguradora", "Seguradora", "Valor R$", "ACME",
                           "30,30", "Total Geral"})
    QVERIFY2(printed.contains(t), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + printed.join(u'|')));
  // "Excel": no preview, the consultation in a copy of the template.
  printed.clear();
  // With Agrupar cleared, chExcel (still ticked) chooses the spreadsheet; "geral" brings back the
  // settled P1.
  child<QCheckBox>(screen.get(), "chagrupar")->setChecked(false);
  child<QRadioButton>(screen.get(), "rbgeral")->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  child<QPushButton>(screen.get(), "btrelatorio")->click();
  Report::setPreviewHook(previous);
  QCOMPARE(printed, QStringList());
  const QString folder = Spreadsheet::TemplateExport::defaultExportFolder();
  const QStringList files = QDir(folder).entryList({QStringLiteral("base_*.xlsx")}, QDir::Files);
  // Exactly one copy named base_*.xlsx is written to the export folder.
  QCOMPARE(files.size(), 1);
  QCOMPARE(messages.texts().size(), 1);
  // The one message names the written file.
  QVERIFY2(messages.texts().first().contains(files.first()), qPrintable(messages.texts().first()));
  const Spreadsheet::Workbook book(QDir(folder).filePath(files.first()));
  QCOMPARE(book.text(1, 1), QStringLiteral("Documentos à Receber"));
  QCOMPARE(book.text(3, 1), QStringLiteral("Seguradora"));
  QCOMPARE(book.text(3, 13), QStringLiteral("Vlr Pago"));
  // Title in row 1, headers in row 3, then the three documents in rows 4 to 6.
  QCOMPARE(book.rowCount(), 6);
  // By due date: the settled one first, with its payment; the open ones without.
  QCOMPARE(book.text(4, 6), QString());
  QCOMPARE(book.amount(4, 10), Money::fromCentavos(3000));
  QCOMPARE(book.text(4, 8), QStringLiteral("2"));
  QCOMPARE(book.amount(4, 13), Money::fromCentavos(3000));
  QVERIFY(!book.isEmpty(4, 12));
  // Row 5 is V1 (10,10, due 3 days ago) with no payment in columns 12 and 13; row 6 is F1 (20,20).
  QCOMPARE(book.amount(5, 10), Money::fromCentavos(1010));
  QVERIFY(book.isEmpty(5, 12));
  QVERIFY(book.isEmpty(5, 13));
  QCOMPARE(book.amount(6, 10), Money::fromCentavos(2020));
}

// The delete-all maintenance command works on the consulted documents, asks first, removes the
// open ones, keeps the settled ones and reports both counts.
void TestFrmReceber::maintenanceCommandsAskAndSayWhatTheyDid() {
  document(QStringLiteral("M1"), 10, kToday.addDays(5));
  document(QStringLiteral("M2"), 20, kToday.addDays(6));
  // M3 is settled today, so it must survive the deletion.
  document(QStringLiteral("M3"), 30, kToday.addDays(-6), kToday);
  auto screen = open();
  QVERIFY(screen);
  ScriptedMessages messages;
  // Nothing consulted yet: nothing is meant, nothing asked.
  screen->runMaintenance(ReceivablesMaintenance::kConsulted);
  QCOMPARE(messages.texts(), QStringList());
  child<QRadioButton>(screen.get(), "rbgeral")->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QCOMPARE(screen->dataset()->rowCount(), 3);
  // Answering Não leaves all three documents.
  messages.answer(QMessageBox::No);
  screen->runMaintenance(ReceivablesMaintenance::kConsulted);
  QCOMPARE(messages.texts(), QStringList{"Deseja excluir os registros?"});
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 3);
  messages.clear();
  messages.answer(QMessageBox::Yes);
  screen->runMaintenance(ReceivablesMaintenance::kConsulted);
  // Sim deletes M1 and M2, keeps the settled M3, and reports both counts in one message.
  QCOMPARE(messages.texts(),
           (QStringList{"Deseja excluir os registros?", "2 documentos excluídos\n1 documentos baixados mantidos"}));
  QCOMPARE(firstColumn(QStringLiteral("select doc from docreceber")), QStringList{"M3"});
  // Each deleted document leaves one 'E' row in the trail.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'E'")), 2);
  // The consultation is run again.
  QCOMPARE(screen->dataset()->rowCount(), 1);
}

// Link commands tie receivables to a sale (producao): one link is for the document under the
// cursor with a typed code, one is for every unlinked document whose proposal matches a sale of
// its insurer, and both need a consultation filter.
void TestFrmReceber::linkCommandsTakeTheListedDocumentAndSayWhatTheyDid() {
  // Empties seguros so the only sale is the one inserted next, whose new key comes back in `sale`.
  QVERIFY(run(QStringLiteral("delete from seguros")));
  QVariant sale;
  QVERIFY(run(QStringLiteral("insert into seguros (produto, proposta, seguradora, vendedor, producao) "
                             "values (1, 'L1', ?, 0, '2026-01-05')"),
              {acme_}, &sale));
  const int l1 = document(QStringLiteral("L1"), 10, kToday.addDays(5));
  const int l2 = document(QStringLiteral("L2"), 20, kToday.addDays(6));
  // Reads a document's producao, giving 0 while it is not linked.
  auto producao = [](int cod) { return rows(QStringLiteral("select coalesce(producao, 0) from docreceber where cod = ?"), {cod}); };
  auto screen = open();
  QVERIFY(screen);
  ScriptedMessages messages;
  // This consultation has no document filter, which the link commands require.
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QVERIFY(screen->dataset()->locate(QStringLiteral("cod"), l2));
  // Without the "Proposta" filter the typed code is not asked, and the listed document's link needs a filter.
  screen->runLink(ReceivablesMaintenance::kLinkProposal);
  QCOMPARE(messages.texts(), QStringList());
  // The row link answers with the message that a filter is needed.
  screen->runLink(ReceivablesMaintenance::kLinkRow);
  QCOMPARE(messages.texts(), QStringList{ReceivablesMaintenance::kLinkNeedsFilter});
  // The typed sale for the document under the cursor, then the consultation again.
  messages.clear();
  // Filtering by "L" lists L1 and L2, so the links may run.
  child<QLineEdit>(screen.get(), "eddoc")->setText(QStringLiteral("L"));
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QVERIFY(screen->dataset()->locate(QStringLiteral("cod"), l2));
  // The sale's key is given as the answer to the code question.
  messages.answerInput(sale.toString());
  screen->runLink(ReceivablesMaintenance::kLinkProposal);
  QCOMPARE(messages.texts(), (QStringList{"Digite o Código da Produção", "1 documentos vinculados"}));
  // Only L2, the row under the cursor, is linked; L1 stays at 0.
  QCOMPARE(producao(l2), sale.toInt());
  QCOMPARE(producao(l1), 0);
  // Every unlinked document whose proposal names a sale of its insurer.
  messages.clear();
  // L1 matches the sale's proposta "L1" for ACME and gets linked; L2 is already linked, so the
  // count is 1.
  screen->runLink(ReceivablesMaintenance::kLinkAll);
  QCOMPARE(messages.texts(), QStringList{"1 documentos vinculados"});
  QCOMPARE(producao(l1), sale.toInt());
  // Each of the two links leaves one 'A' row in the trail.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'A'")), 2);
}

// Builds main(), which creates the application and runs every private slot of the class with its
// data rows.
QTEST_MAIN(TestFrmReceber)
#include "tst_frmreceber.moc"
