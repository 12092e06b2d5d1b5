// The payables screen's wiring: a fixed bill paid in part through its questions (the remainder, the next
// month's bill started), interest applied once however often its field is left, the payment cancelled, the
// required fields on saving, F5 by level, the consultation's totals, and the main window's ways in.
#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/columnfit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "data/connection.h"
#include "data/session.h"
#include "finance/core/accountstatement.h"
#include "finance/core/summary.h"
#include "finance/financescreens.h"
#include "finance/frmpagar.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/finance/financefixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

namespace {
// Evaluated once when the program starts; every emission and due date below is relative to it.
const QDate kToday = QDate::currentDate();
}

// Every slot uses the supplier, bank account and chart entry created once in initTestCase. init
// empties the documents, ledger, audit and cost-centre tables before each slot.
class TestFrmPagar : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void fixedBillPaidInPart();
  void interestAppliedOnce();
  void cancellingThePayment();
  void savingNeedsTypeAndNumber();
  void amountsThatDoNotFitAreRefused_data();
  void amountsThatDoNotFitAreRefused();
  void authorisationByLevel_data();
  void authorisationByLevel();
  void consultationTotals_data();
  void consultationTotals();
  void menuAndToolButtonOpenTheScreen();
  void billPaidInTwoPartsThroughTheStatementAndSummary();

 private:
  // Shows a new screen, runs the consultation, locates the bill by cod and double-clicks it into
  // the panel. Returns nullptr if showing or locating fails, which callers catch with
  // QVERIFY(screen).
  std::unique_ptr<TFrmPagar> openOn(int cod);
  // Inserts an unpaid, non-fixed BL bill for the ACME supplier, issued 20 days before today. Keys
  // given in `more` replace these defaults, since QVariantMap::insert of a map overwrites existing
  // keys.
  int bill(const QString &doc, double valor, const QDate &vencto, const QVariantMap &more = {});
  // Sets the finance level of the logged-in user OPERADOR; init restores "5" because
  // authorisationByLevel lowers it.
  void setLevel(const QString &level) {
    QVERIFY(run(QStringLiteral("update usuarios set financeiro = ? where nome = 'OPERADOR'"), {level}));
  }
  // Code of the ACME supplier row created in initTestCase; 0 until then.
  int acme_ = 0;
};

// Logs in as OPERADOR at level 5. The supplier, bank account BB1 and chart entry 21101001 are
// created once and kept, because init never empties their tables.
void TestFrmPagar::initTestCase() {
  QString error;
  QVERIFY2(startFinanceScreens(QStringLiteral("OPERADOR"), QStringLiteral("5"), &error), qPrintable(error));
  acme_ = insertRow(QStringLiteral("fornecedores"),
                    {{QStringLiteral("tipo"), QStringLiteral("F")}, {QStringLiteral("nome"), QStringLiteral("ACME LUZ SA")}});
  QVERIFY(acme_);
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
  QVERIFY(run(QStringLiteral("insert into planocontas (codigo, descricao, chave) values ('21101001', 'DESPESAS', 'x')")));
}

// Besides cleaning the four tables, the level is reset to 5 so a lowered level never leaks into
// the next slot.
void TestFrmPagar::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({QStringLiteral("docpagar"), QStringLiteral("financeiro"), QStringLiteral("rastro"),
                                   QStringLiteral("centrocusto")},
                                  &error),
           qPrintable(error));
  setLevel(QStringLiteral("5"));
}

std::unique_ptr<TFrmPagar> TestFrmPagar::openOn(int cod) {
  auto screen = std::make_unique<TFrmPagar>();
  if (!showActive(screen.get())) return nullptr;
  child<QPushButton>(screen.get(), "btconsultar")->click();
  if (!screen->dataset()->locate(QStringLiteral("cod"), cod)) return nullptr;
  screen->DBGrid1DblClick();
  return screen;
}

int TestFrmPagar::bill(const QString &doc, double valor, const QDate &vencto, const QVariantMap &more) {
  QVariantMap columns{{QStringLiteral("fornecedor"), acme_},          {QStringLiteral("fixa"), QStringLiteral("N")},
                      {QStringLiteral("tipo"), QStringLiteral("BL")},  {QStringLiteral("doc"), doc},
                      {QStringLiteral("emissao"), kToday.addDays(-20)}, {QStringLiteral("vencto"), vencto},
                      {QStringLiteral("valor"), valor}};
  columns.insert(more);
  return insertRow(QStringLiteral("docpagar"), columns);
}

void TestFrmPagar::fixedBillPaidInPart() {
  // A fixed due date makes the 30-day step exact: 2027-01-10 plus 30 days gives 2027-02-09.
  const QDate due(2027, 1, 10);
  const int cod = bill(QStringLiteral("LUZ-01"), 500, due, {{QStringLiteral("fixa"), QStringLiteral("S")}});
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  // The type combo shows code and description, and rbsim reflects fixa = 'S'.
  QCOMPARE(child<QComboBox>(screen.get(), "cbtipo")->currentText(), QStringLiteral("BL - BOLETO BANCÁRIO"));
  QVERIFY(child<QRadioButton>(screen.get(), "rbsim")->isChecked());
  child<QPushButton>(screen.get(), "btbaixar")->click();
  // Paying enters Pay mode with the paid amount prefilled at the full 500,00.
  QCOMPARE(screen->mode(), TFrmPagar::Mode::Pay);
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalorpago")->text(), QStringLiteral("500,00"));
  child<QueryCombo>(screen.get(), "cbconta")->setCode(QStringLiteral("BB1"));
  child<QLineEdit>(screen.get(), "edplanoconta")->setText(QStringLiteral("21101001"));
  child<AmountEdit>(screen.get(), "edvalorpago")->setText(QStringLiteral("300,00"));
  // Answers are queued in the order the questions come. Yes confirms the payment, Yes confirms the
  // account posting of a partial payment, and No declines cost-centre shares.
  messages.answer(QMessageBox::Yes);  // Confirma Baixa?
  messages.answer(QMessageBox::Yes);  // Confirma Lançamento?
  messages.answer(QMessageBox::No);   // Deseja Inserir Registros?
  child<QPushButton>(screen.get(), "btconfirmar")->click();
  // Between the questions, an informational "Documento: LUZ-01/01" names the remainder bill.
  QCOMPARE(messages.texts(), (QStringList{QStringLiteral("Confirma Baixa?"), QStringLiteral("Confirma Lançamento?"),
                                          QStringLiteral("Documento: LUZ-01/01"), QStringLiteral("Deseja Inserir Registros?")}));
  QCOMPARE(messages.calls.at(1).title, QStringLiteral("Pagamento por Conta"));
  QCOMPARE(messages.calls.at(3).title, QStringLiteral("Centro de Custo"));
  // Paying 300 of 500 leaves a remainder of 500 − 300 = 200 as LUZ-01/01, unpaid and issued today.
  // The original keeps valor 500 with valorpago 300. The ledger gets a debit of 300 whose history
  // carries the supplier's name.
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where doc = 'LUZ-01/01' and valor = 200 and pgto is null "
                                 "and emissao = ?"),
                  {kToday}),
           1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where cod = ? and valor = 500 and valorpago = 300"), {cod}),
           1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro where debito = 300 and historico = 'Vlr ref pagto ACME LUZ SA'")),
           1);
  // The fixed expense: next month's bill is started with the same data, due 30 days later.
  QCOMPARE(screen->mode(), TFrmPagar::Mode::New);
  QCOMPARE(child<DateEdit>(screen.get(), "mevencto")->date(), QDate(2027, 2, 9));
  QCOMPARE(child<QLineEdit>(screen.get(), "EdDocumento")->text(), QStringLiteral("LUZ-01"));
}

// Interest of 10 is set and Return pressed twice. The paid amount must read 500 + 10 = 510,00
// after both passes, never 520,00.
void TestFrmPagar::interestAppliedOnce() {
  const int cod = bill(QStringLiteral("J1"), 500, kToday.addDays(3));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  child<QPushButton>(screen.get(), "btbaixar")->click();
  auto *juros = child<AmountEdit>(screen.get(), "EdJuros");
  auto *paid = child<AmountEdit>(screen.get(), "edvalorpago");
  for (int pass = 0; pass < 2; ++pass) {
    juros->setFocus();
    juros->setText(QStringLiteral("10,00"));
    QTest::keyClick(juros, Qt::Key_Return);
    QCOMPARE(paid->text(), QStringLiteral("510,00"));
  }
  child<QueryCombo>(screen.get(), "cbconta")->setCode(QStringLiteral("BB1"));
  child<QLineEdit>(screen.get(), "edplanoconta")->setText(QStringLiteral("21101001"));
  messages.answer(QMessageBox::Yes);  // Confirma Baixa?
  // A full payment asks no "Confirma Lançamento?", so only two answers are queued.
  messages.answer(QMessageBox::No);   // Deseja Inserir Registros?
  child<QPushButton>(screen.get(), "btconfirmar")->click();
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where cod = ? and valorpago = 510 and juros = 10"), {cod}), 1);
  // The bill records valorpago 510 and juros 10, while the ledger debit expected is 500.
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro where debito = 500")), 1);
  // A non-fixed bill returns to browsing rather than starting a next bill.
  QCOMPARE(screen->mode(), TFrmPagar::Mode::Browse);
}

void TestFrmPagar::cancellingThePayment() {
  // The bill is inserted already paid, so btbaixar offers to cancel the payment under the title
  // "Título Já Baixado".
  const int cod = bill(QStringLiteral("C1"), 80, kToday.addDays(-3),
                       {{QStringLiteral("pgto"), kToday}, {QStringLiteral("valorpago"), 80}, {QStringLiteral("conta"), "BB1"},
                        {QStringLiteral("planoconta"), "21101001"}});
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  messages.answer(QMessageBox::Yes);
  // Yes and the reason reverse the payment: pgto and valorpago are cleared, a credit of 80 is
  // posted with a cancellation history, and a 'C' audit row keeps the reason.
  messages.answerInput(QStringLiteral("PAGO EM DUPLICIDADE"));
  child<QPushButton>(screen.get(), "btbaixar")->click();
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Título Já Baixado"));
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where cod = ? and pgto is null and valorpago is null"), {cod}), 1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro where credito = 80 and historico = 'Vlr ref cancel. da baixa ACME LUZ SA'")),
           1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from rastro where operacao = 'C' and obs = 'PAGO EM DUPLICIDADE'")), 1);
}

void TestFrmPagar::savingNeedsTypeAndNumber() {
  const int cod = bill(QStringLiteral("S1"), 10, kToday.addDays(3));
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  // "Novo" is clicked from a loaded bill. With the type cleared to index −1, saving gives
  // kRequiredTypeDoc and the table still holds only S1.
  child<QPushButton>(screen.get(), "btnovo")->click();
  QCOMPARE(child<QPushButton>(screen.get(), "btsair")->text(), QStringLiteral("Cancelar"));
  child<QComboBox>(screen.get(), "cbtipo")->setCurrentIndex(-1);
  child<QLineEdit>(screen.get(), "EdDocumento")->setText(QStringLiteral("S2"));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{Payables::kRequiredTypeDoc});
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar")), 1);
  messages.clear();
  auto *type = child<QComboBox>(screen.get(), "cbtipo");
  // Once NF is chosen the save passes. The amount 10 is never typed here, yet the new row is
  // expected with valor 10, the figure shown for S1.
  type->setCurrentIndex(type->findText(QStringLiteral("NF - NOTA FISCAL")));
  child<QPushButton>(screen.get(), "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList{});
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where doc = 'S2' and tipo = 'NF' and valor = 10")), 1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from rastro where operacao = 'I' and rotina = 'DOC. PAGAR'")), 1);
  QCOMPARE(screen->mode(), TFrmPagar::Mode::Browse);
}

// Seven amount fields times three cases give 21 rows. The two percent fields add two rows each,
// with no too-many-digits case.
void TestFrmPagar::amountsThatDoNotFitAreRefused_data() {
  QTest::addColumn<QString>("stage");  // where it is typed: saving the bill, paying it, or a cost-centre share
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("said");  // what the message says (contains)
  const QString unreadable = QStringLiteral("não é um valor numérico válido");
  const QString tooLong = QStringLiteral("excede o limite de");
  struct Field {
    const char *stage, *name;
  };
  for (const Field &f : {Field{"bill", "edvalor"}, Field{"bill", "EdJurosVlr"}, Field{"bill", "eddesc"},
                         Field{"payment", "edvalorpago"}, Field{"payment", "EdJuros"}, Field{"payment", "EdDesconto"},
                         Field{"share", "edvalorc"}}) {
    QTest::addRow("%s: text", f.name) << f.stage << f.name << "abc" << unreadable;
    QTest::addRow("%s: too many digits", f.name) << f.stage << f.name << "12345678901234567,00" << tooLong;
    QTest::addRow("%s: negative", f.name) << f.stage << f.name << "-10,00" << "O valor -10,00 não pode ser negativo.";
  }
  for (const char *name : {"EdJurosPerc", "EdMultaPerc"}) {
    QTest::addRow("%s: text", name) << "bill" << name << "abc" << unreadable;
    QTest::addRow("%s: negative", name) << "bill" << name << "-2" << "O percentual -2 não pode ser negativo.";
  }
}

// Whatever the field, a text that is no amount, an amount beyond the limit or a negative one is said and
// nothing is written: the bill keeps its data, stays open, and no share is added.
void TestFrmPagar::amountsThatDoNotFitAreRefused() {
  QFETCH(QString, stage);
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, said);
  // Only the share stage inserts the bill already paid, with account and chart entry. The bill and
  // payment stages use an open bill.
  const bool paid = stage == u"share";
  const int cod = bill(QStringLiteral("R1"), 100, kToday.addDays(3),
                       paid ? QVariantMap{{QStringLiteral("pgto"), kToday}, {QStringLiteral("valorpago"), 100},
                                          {QStringLiteral("conta"), "BB1"}, {QStringLiteral("planoconta"), "21101001"}}
                            : QVariantMap{});
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  if (stage == u"bill") {
    child<QPushButton>(screen.get(), "btalterar")->click();
    child<QLineEdit>(screen.get(), field)->setText(typed);
    child<QPushButton>(screen.get(), "btgravar")->click();
  } else if (stage == u"payment") {
    child<QPushButton>(screen.get(), "btbaixar")->click();
    child<QueryCombo>(screen.get(), "cbconta")->setCode(QStringLiteral("BB1"));
    child<QLineEdit>(screen.get(), "edplanoconta")->setText(QStringLiteral("21101001"));
    child<QLineEdit>(screen.get(), field)->setText(typed);
    // One Yes is queued for the payment confirmation, yet exactly one message, the error, is
    // expected below.
    messages.answer(QMessageBox::Yes);
    child<QPushButton>(screen.get(), "btconfirmar")->click();
  } else {
    child<QPushButton>(screen.get(), "btcentrocusto")->click();
    child<QLineEdit>(screen.get(), "edsigla_transp")->setText(QStringLiteral("SP"));
    child<QLineEdit>(screen.get(), field)->setText(typed);
    child<QPushButton>(screen.get(), "btinserir")->click();
  }
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().first().contains(said), qPrintable(messages.texts().first()));
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Error);
  // The bill must keep valor 100 with no interest, discount, interest percentage or fine written.
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where cod = ? and valor = 100 and vlrjuros is null "
                                 "and descontopgto is null and percjuros is null and multa is null"),
                  {cod}),
           1);
  // The share stage inserted a paid bill, so no unpaid bill is expected (0); otherwise the one
  // bill stays unpaid (1).
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where pgto is null")), paid ? 0 : 1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar")), 1);
  QCOMPARE(::rows(QStringLiteral("select count(*) from financeiro")), 0);
  QCOMPARE(::rows(QStringLiteral("select count(*) from centrocusto")), 0);
  QCOMPARE(::rows(QStringLiteral("select count(*) from rastro")), 0);
}

// At level 5 each F5 toggles autorizado, first to 'S' then to 'N'. Below level 5 it stays null,
// read as '' through coalesce, and a no-right message is shown.
void TestFrmPagar::authorisationByLevel_data() {
  QTest::addColumn<QString>("level");
  QTest::addColumn<QStringList>("states");  // autorizado after each F5
  QTest::newRow("level 5 toggles") << "5" << QStringList{"S", "N"};
  QTest::newRow("below level 5") << "4" << QStringList{"", ""};
}

void TestFrmPagar::authorisationByLevel() {
  QFETCH(QString, level);
  QFETCH(QStringList, states);
  const int cod = bill(QStringLiteral("A1"), 10, kToday.addDays(3));
  setLevel(level);
  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  for (const QString &state : states) {
    messages.clear();
    messages.answer(QMessageBox::Yes);
    // F5 is sent to the grid with a Yes queued for any question it asks.
    QTest::keyClick(child<RecordGrid>(screen.get(), "DBGrid1"), Qt::Key_F5);
    QCOMPARE(scalar(QStringLiteral("select coalesce(autorizado, '') from docpagar where cod = ?"), {cod}).toString(), state);
    // The listed bill is drawn in bold while it is authorised, and its columns fit the bold text.
    auto *grid = child<RecordGrid>(screen.get(), "DBGrid1");
    QCOMPARE(screen->dataset()->value(QStringLiteral("cod")).toInt(), cod);
    const QModelIndex name = grid->model()->index(screen->dataset()->row(), 0);
    const QFont font = grid->model()->data(name, Qt::FontRole).value<QFont>();
    QCOMPARE(font.bold(), state == u"S");
    const QString text = name.data().toString();
    // The margins are what needed() adds beyond the text's advance in the grid's normal font.
    // Column 0 must be wide enough for the advance in the row's font plus those same margins, so a
    // bold row still fits.
    const int margins = ColumnFit::of(grid)->needed(text) - grid->fontMetrics().horizontalAdvance(text);
    QVERIFY(ColumnFit::of(grid)->widths().value(0) >= QFontMetrics(font).horizontalAdvance(text) + margins);
    if (level != QLatin1String("5")) {
      QCOMPARE(messages.texts(), QStringList{Payables::kNoRight});
      QCOMPARE(messages.calls.at(0).title, Payables::kNoRightTitle);
    }
  }
}

// Three bills are used: V1 for 10 due yesterday (overdue), F1 for 20 due today (upcoming), and P1
// for 30 already paid. Open totals 10 + 20 = 30 over two rows, and general totals all three, 60.
void TestFrmPagar::consultationTotals_data() {
  QTest::addColumn<QString>("radio");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("total");
  QTest::addColumn<int>("rows");
  QTest::newRow("overdue") << "rb1" << "lbvencidos" << "10,00" << 1;
  QTest::newRow("upcoming") << "rb2" << "lbvencer" << "20,00" << 1;
  QTest::newRow("open") << "rb5" << "lbaberto" << "30,00" << 2;
  QTest::newRow("general") << "rbgeral" << "lbtotal" << "60,00" << 3;
}

void TestFrmPagar::consultationTotals() {
  QFETCH(QString, radio);
  QFETCH(QString, label);
  QFETCH(QString, total);
  QFETCH(int, rows);
  bill(QStringLiteral("V1"), 10, kToday.addDays(-1));
  bill(QStringLiteral("F1"), 20, kToday);
  bill(QStringLiteral("P1"), 30, kToday.addDays(-5), {{QStringLiteral("pgto"), kToday}, {QStringLiteral("valorpago"), 30}});
  auto screen = std::make_unique<TFrmPagar>();
  QVERIFY(showActive(screen.get()));
  child<QRadioButton>(screen.get(), radio)->setChecked(true);
  child<QPushButton>(screen.get(), "btconsultar")->click();
  QCOMPARE(screen->dataset()->rowCount(), rows);
  QCOMPARE(child<QLabel>(screen.get(), label)->text(), total);
}

void TestFrmPagar::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  // Only dialogs that are TFrmPagar are recorded, and each is rejected at once so the window never
  // blocks.
  Screens::setHook([&opened](QDialog *d) {
    if (qobject_cast<TFrmPagar *>(d)) opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  ScriptedMessages messages;
  {
    TFrmPrincipal window;
    QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Financeiro > Documentos a Pagar"));
    QVERIFY(entry);
    entry->trigger();
    QToolButton *button = nullptr;
    // The loop keeps the last tool button whose text matches.
    for (QToolButton *b : window.findChildren<QToolButton *>())
      if (b->text() == QLatin1String("Doc Pagar")) button = b;
    QVERIFY(button);
    button->click();
  }
  Screens::setHook({});
  // The menu entry and the tool button must each open the screen once, so the same title appears
  // twice.
  QCOMPARE(opened, QStringList(2, QStringLiteral("Financeiro - Contas a Pagar")));
}

// The finance road: a bill paid in part, its remainder paid, the account statement showing both debits and
// the balance they leave, the management summary with nothing left to pay.
void TestFrmPagar::billPaidInTwoPartsThroughTheStatementAndSummary() {
  // BB1's opening balance for the current year is set to 1000; the delete leaves that single
  // balance row.
  QVERIFY(run(QStringLiteral("delete from contascorrente_saldo")));
  QVERIFY(run(QStringLiteral("insert into contascorrente_saldo (conta, ano, saldoant) values ('BB1', ?, 1000)"),
              {QString::number(kToday.year())}));
  const int cod = bill(QStringLiteral("ROAD"), 500, kToday.addDays(5));
  Summary::Figures before;
  QString error;
  // Before any payment, the summary's payable total is the whole 500.
  QVERIFY2(Summary::compute(programDatabase(), &before, &error), qPrintable(error));
  QCOMPARE(before.payable.total().toString(), QStringLiteral("500,00"));

  ScriptedMessages messages;
  auto screen = openOn(cod);
  QVERIFY(screen);
  // Pays the bill shown with the given amount. A partial payment queues the extra "Confirma
  // Lançamento?" answer, and cost-centre shares are always declined.
  auto payShown = [&](const QString &amount, bool partial) {
    child<QPushButton>(screen.get(), "btbaixar")->click();
    child<QueryCombo>(screen.get(), "cbconta")->setCode(QStringLiteral("BB1"));
    child<QLineEdit>(screen.get(), "edplanoconta")->setText(QStringLiteral("21101001"));
    child<AmountEdit>(screen.get(), "edvalorpago")->setText(amount);
    messages.answer(QMessageBox::Yes);                // Confirma Baixa?
    if (partial) messages.answer(QMessageBox::Yes);  // Confirma Lançamento?
    messages.answer(QMessageBox::No);                 // Deseja Inserir Registros?
    child<QPushButton>(screen.get(), "btconfirmar")->click();
  };
  payShown(QStringLiteral("300,00"), true);
  // The remainder of 500 − 300 is located by its derived document ROAD/01 and loaded, showing
  // 200,00.
  QVERIFY(screen->dataset()->locate(QStringLiteral("doc"), QStringLiteral("ROAD/01")));
  screen->DBGrid1DblClick();
  QCOMPARE(child<AmountEdit>(screen.get(), "edvalor")->text(), QStringLiteral("200,00"));
  payShown(QStringLiteral("200,00"), false);
  QCOMPARE(::rows(QStringLiteral("select count(*) from docpagar where pgto is null")), 0);

  AccountStatement::Statement statement;
  QVERIFY2(AccountStatement::build(programDatabase(), QStringLiteral("BB1"), kToday, kToday, &statement, &error),
           qPrintable(error));
  QCOMPARE(statement.opening.toString(), QStringLiteral("1.000,00"));
  QCOMPARE(statement.lines.size(), 2);
  QStringList lines;
  // The lines are sorted before comparing, so only their content is checked, not their order.
  for (const AccountStatement::Line &l : statement.lines) lines << l.doc + u' ' + l.debito.toString();
  lines.sort();
  QCOMPARE(lines, (QStringList{QStringLiteral("ROAD 300,00"), QStringLiteral("ROAD/01 200,00")}));
  // The last balance is 1000 − 300 − 200 = 500.
  QCOMPARE(statement.lines.last().saldo.toString(), QStringLiteral("500,00"));

  Summary::Figures after;
  QVERIFY2(Summary::compute(programDatabase(), &after, &error), qPrintable(error));
  QCOMPARE(after.payable.total().toString(), QStringLiteral("0,00"));
  // Nothing is left to pay, and the bank figure fell by the 500 paid in total.
  QCOMPARE((before.banks - after.banks).toString(), QStringLiteral("500,00"));
}

QTEST_MAIN(TestFrmPagar)
#include "tst_frmpagar.moc"
