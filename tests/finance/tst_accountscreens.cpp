// The accounts, chart and statement screens' wiring: a chart account checked as its code is left and saved as
// its description is left, a delete refused while accounts hang below it, the look-up handing a code to its
// field; an account saved with the opening balance of the year shown, "Iniciar Exercicio"; the processing
// screen's refusal and its question; the statement screen running the processing first and previewing the
// statement of the account chosen; the chart statement; the menu entries the registered screens enable.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "common/report/render.h"
#include "data/session.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "finance/accountreports.h"
#include "finance/financescreens.h"
#include "finance/frmcontascorrentes.h"
#include "finance/frmplanocontas.h"
#include "finance/frmplanocontascons.h"
#include "finance/frmprocfinanceiro.h"
#include "finance/frmrelccimp.h"
#include "finance/frmrelplano.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/finance/financefixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// Every page's texts of what `action` would have previewed, one list per preview.
QList<QStringList> previewed(const std::function<void()> &action) {
  // Each preview adds one flat list, with the pages' texts joined in page order, so callers can
  // search a report's texts without caring where the pages break.
  QList<QStringList> seen;
  // The hook's lambda holds `seen` by reference, so the previous hook has to be put back before
  // `seen` goes out of scope. A failing QVERIFY inside `action` only returns from that lambda, so
  // the restore below still runs.
  const Report::PreviewHook previous = Report::setPreviewHook([&seen](const Report::Document &doc, const QString &) {
    QStringList texts;
    for (int i = 0; i < doc.pageCount(); ++i) texts << doc.pageTexts(i);
    seen << texts;
  });
  action();
  Report::setPreviewHook(previous);
  return seen;
}

// The key is stored as code, three spaces, then name; for example "11" and "CIRCULANTE" give "11
// CIRCULANTE". This is the raw form the seeded rows use, unlike the dotted key the screen writes.
void chart(const QString &code, const QString &name) {
  QVERIFY(run("insert into planocontas (codigo, descricao, chave) values (?, ?, ?)", {code, name, code + "   " + name}));
}

// Shows the row whose `column` is `value` of a record screen's grid.
void standOn(RecordScreen *screen, const QString &column, const QVariant &value) {
  // `locate` only moves the dataset's current row. Emitting the grid's rowClicked with that row
  // acts like a click, so the screen loads the record into its edit fields, as the description
  // check after it relies on.
  QVERIFY(screen->dataset()->locate(column, value));
  emit screen->grid()->rowClicked(screen->dataset()->row());
}

}  // namespace

// QtTest runs each private slot as a test. initTestCase runs once and init runs before every test,
// so each test starts from the same three chart accounts and empty movement tables.
class TestAccountScreens : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void chartNewAccount();
  void chartDeleteRefusedWithAccountsBelow();
  void chartLookupFillsTheField();
  void accountSavedWithItsOpeningBalance();
  void startNextYearFromTheScreen();
  void processingScreen();
  void statementScreenProcessesFirst();
  void chartStatementScreen();
  void statementSpreadsheet();
  void reportButtonsOpenTheStatements();
  void menuEntriesOpenTheScreens_data();
  void menuEntriesOpenTheScreens();
};

// The login is done once for the whole run: user TESOURARIA at finance level "5". Every screen
// below opens under that session.
void TestAccountScreens::initTestCase() {
  QString error;
  QVERIFY2(startFinanceScreens(QStringLiteral("TESOURARIA"), QStringLiteral("5"), &error), qPrintable(error));
}

// Every table a test writes to is emptied first, including the audit table `rastro`, so each audit
// count below sees only its own test's rows. Then levels 1, 11 and 111 are seeded, and 111 is the
// parent the new account 11101 needs.
void TestAccountScreens::init() {
  QString error;
  QVERIFY2(RegistryFixture::clean({"planocontas", "contascorrente", "contascorrente_saldo", "financeiro", "rastro"},
                                  &error),
           qPrintable(error));
  chart("1", "ATIVO");
  chart("11", "CIRCULANTE");
  chart("111", "DISPONIVEL");
}

void TestAccountScreens::chartNewAccount() {
  TFrmPlanoContas screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  child<QPushButton>(&screen, "btnovo")->click();
  auto *code = child<MaskedEdit>(&screen, "dbclassificacao");
  auto *name = child<QLineEdit>(&screen, "eddescricao");
  // Focus reaches the code field only after the click has been handled, so this waits with QTRY
  // instead of checking at once.
  QTRY_COMPARE(QApplication::focusWidget(), code);
  // a level-5 account whose parent is missing, then a code of no level: refused, the focus stays
  for (const auto &[typed, said] : {std::pair{"11101001", "Conta Superior não Localizada"},
                                    std::pair{"1110", "Preenchimento Incorreto..."}}) {
    code->clear();
    typeText(code, typed);
    pressEnter();
    QCOMPARE(messages.texts(), QStringList{said});
    QCOMPARE(QApplication::focusWidget(), code);
    messages.clear();
  }
  // 11101 passes because its parent 111 was seeded, so no message is shown and focus moves on to
  // the description.
  code->clear();
  typeText(code, "11101");
  pressEnter();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(QApplication::focusWidget(), name);
  typeText(name, "BANCOS");
  pressEnter();  // leaving the filled description saves
  QTRY_COMPARE(screen.state(), RecordScreen::State::Browse);
  // The screen stores the key with the code dotted by level and padded before the description,
  // unlike the raw key the `chart` helper writes.
  QCOMPARE(scalar("select chave from planocontas where codigo = '11101'").toString(),
           QStringLiteral("1.1.1.01.      BANCOS"));
  // An insert leaves exactly one audit row: operation 'I', with the code and description as its
  // history.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PLANO CONTAS' and operacao = 'I' and "
                "historico = '11101 BANCOS'"),
           1);
  // the level-5 account now finds its parent
  child<QPushButton>(&screen, "btnovo")->click();
  QTRY_COMPARE(QApplication::focusWidget(), code);
  typeText(code, "11101001");
  pressEnter();
  typeText(name, "BANCO DO BRASIL");
  pressEnter();
  QTRY_COMPARE(rows("select count(*) from planocontas where codigo = '11101001'"), 1);
  // the first level twice: said, and the entry is given up
  messages.clear();
  child<QPushButton>(&screen, "btnovo")->click();
  QTRY_COMPARE(QApplication::focusWidget(), code);
  typeText(code, "1");
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{"Conta já Cadastrada"});
  QTRY_COMPARE(screen.state(), RecordScreen::State::Browse);
  // Five rows: the three seeded accounts plus 11101 and 11101001. The duplicate "1" added nothing.
  QCOMPARE(rows("select count(*) from planocontas"), 5);
}

void TestAccountScreens::chartDeleteRefusedWithAccountsBelow() {
  TFrmPlanoContas screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  standOn(&screen, "codigo", "11");
  QCOMPARE(child<QLineEdit>(&screen, "eddescricao")->text(), QStringLiteral("CIRCULANTE"));
  child<QPushButton>(&screen, "btexcluir")->click();
  // Only the refusal is shown. The delete question is never asked, and the row stays.
  QCOMPARE(messages.texts(), QStringList{"Esta conta possui contas abaixo dela e não pode ser excluída."});
  QCOMPARE(rows("select count(*) from planocontas where codigo = '11'"), 1);
  // a leaf goes, after the question, with its audit row
  messages.clear();
  // The answer is set before the click, so the question is answered Yes.
  messages.answer(QMessageBox::Yes);
  standOn(&screen, "codigo", "111");
  child<QPushButton>(&screen, "btexcluir")->click();
  QCOMPARE(messages.texts(), QStringList{"Deseja apagar o registro?"});
  // The question's title is the only thing checked here. The audit row below records the deleted
  // code and description under operation 'E'.
  QCOMPARE(messages.calls.first().title, QStringLiteral("Administrador"));
  QCOMPARE(rows("select count(*) from planocontas where codigo = '111'"), 0);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PLANO CONTAS' and operacao = 'E' and historico = "
                "'111 DISPONIVEL'"),
           1);
}

void TestAccountScreens::chartLookupFillsTheField() {
  // Pressing F10 on the caller's field opens TFrmPlanoContasCons. The hook below runs in place of
  // the dialog's exec, and its return value becomes the dialog's result.
  LookupCaller caller(QStringLiteral("TFrmPlanoContasCons"));
  QStringList captions, listed;
  Screens::setHook([&](QDialog *d) {
    captions << d->windowTitle();
    auto *lookup = qobject_cast<TFrmPlanoContasCons *>(d);
    if (!lookup) return int(QDialog::Rejected);
    // the description filter lists by description
    auto *filter = child<QLineEdit>(lookup, "eddescricao");
    filter->setText(QStringLiteral("CIRC"));
    // Setting the text does not trigger the field's exit handler, so it is called directly to
    // apply the filter.
    lookup->eddescricaoExit();
    for (int r = 0; r < lookup->dataset()->rowCount(); ++r)
      listed << lookup->dataset()->record(r).value("codigo").toString();
    // "CIRC" matches only CIRCULANTE, so row 0 is account 11. The double-click picks it and hands
    // its code back to the caller.
    lookup->dataset()->setRow(0);
    lookup->DBGrid1DblClick();
    return int(QDialog::Accepted);
  });
  QVERIFY(caller.pressF10());
  // The hook is cleared so that later dialogs in other tests are not intercepted.
  Screens::setHook({});
  QCOMPARE(captions, QStringList{"Plano Contas - Consulta"});
  QCOMPARE(listed, QStringList{"11"});
  QCOMPARE(caller.edcliente->text(), QStringLiteral("11"));
  QCOMPARE(caller.checked, QStringList{"11"});
}

void TestAccountScreens::accountSavedWithItsOpeningBalance() {
  TFrmContasCorrentes screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  auto *year = child<QLineEdit>(&screen, "edano");
  QCOMPARE(year->text(), QString::number(QDate::currentDate().year()));
  // The opening balance is stored per year, so 2024 here becomes `ano` '2024' in
  // contascorrente_saldo.
  year->setText("2024");
  child<QPushButton>(&screen, "btnovo")->click();
  typeText(child<QLineEdit>(&screen, "EdConta"), "bb");
  typeText(child<QLineEdit>(&screen, "EdDescricao"), "banco do brasil");
  child<QLineEdit>(&screen, "EdBanco")->setText("1");
  // The amount is typed in the Brazilian format and saved as 1234.56.
  child<AmountEdit>(&screen, "EdSaldoAnt")->setText("1.234,56");
  child<QPushButton>(&screen, "btgravar")->click();
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // The lowercase input is saved in uppercase. The untouched `carteira` stays null, which shows as
  // "nulo".
  QCOMPARE(firstColumn("select concat(conta, ' ', descricao, ' ', banco, ' ', coalesce(carteira, 'nulo')) from "
                       "contascorrente"),
           QStringList{"BB BANCO DO BRASIL 1 nulo"});
  QCOMPARE(scalar("select saldoant from contascorrente_saldo where conta = 'BB' and ano = '2024'").toDouble(), 1234.56);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONTAS CORRENTE' and operacao = 'I' and "
                "historico = 'BB BANCO DO BRASIL'"),
           1);
  // the months of the year shown
  QVERIFY(run("update contascorrente_saldo set cred1 = 100, deb1 = 34.56 where conta = 'BB'"));
  standOn(&screen, "conta", "BB");
  auto *months = child<QTableWidget>(&screen, "gridmeses");
  // Row 0 is January. Column 0 holds the credits and column 2 the balance: 1234,56 + 100,00 -
  // 34,56 = 1.300,00. December, row 11, keeps that balance because no later month has movement.
  QCOMPARE(months->item(0, 0)->text(), QStringLiteral("100,00"));
  QCOMPARE(months->item(0, 2)->text(), QStringLiteral("1.300,00"));
  QCOMPARE(months->item(11, 2)->text(), QStringLiteral("1.300,00"));
  // a second account of the same code is said at once, and nothing is saved
  child<QPushButton>(&screen, "btnovo")->click();
  auto *code = child<QLineEdit>(&screen, "EdConta");
  // The field gets focus first so that Enter leaves it, which runs the duplicate check before
  // anything is saved.
  code->setFocus();
  typeText(code, "BB");
  pressEnter();
  QCOMPARE(messages.texts(), QStringList{"Conta Corrente já Cadastrada"});
  QTRY_COMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(rows("select count(*) from contascorrente"), 1);
}

void TestAccountScreens::startNextYearFromTheScreen() {
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA')"));
  // December 2023 closes at saldoant 10 plus cred12 5, which is 15.
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred12) values ('CX', '2023', 10, 5)"));
  TFrmContasCorrentes screen;
  QVERIFY(showActive(&screen));
  child<QLineEdit>(&screen, "edano")->setText("2023");
  standOn(&screen, "conta", "CX");
  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  child<QPushButton>(&screen, "btiniciar")->click();
  // Answering No to the question creates no 2024 row.
  QCOMPARE(rows("select count(*) from contascorrente_saldo where ano = '2024'"), 0);
  messages.answer(QMessageBox::Yes);
  child<QPushButton>(&screen, "btiniciar")->click();
  // Messages are not cleared between the two clicks, so the count covers both presses. The first
  // text is the question that was answered No.
  QCOMPARE(messages.texts().size(), 2);
  QVERIFY(messages.texts().first().startsWith("Ao realizar esse procedimento o Saldo Final de Dezembro"));
  // The next year's opening balance is December's closing balance: 10 + 5 = 15.
  QCOMPARE(scalar("select saldoant from contascorrente_saldo where conta = 'CX' and ano = '2024'").toDouble(), 15.0);
}

void TestAccountScreens::processingScreen() {
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA')"));
  QVERIFY(run("insert into financeiro (conta, data, tipo, credito, planoconta) values ('CX', '2024-03-10', 'C', 50, '111')"));
  TFrmProcFinanceiro screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  child<QPushButton>(&screen, "btok")->click();
  // Pressing OK with an empty month gives a warning, not a question.
  QCOMPARE(messages.texts(), QStringList{"Para realizar este procedimento, Preencha o Mês e o Ano"});
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Warning);
  messages.clear();
  auto *month = child<QLineEdit>(&screen, "edmes");
  month->setFocus();
  typeText(month, "03");
  pressEnter();
  // The month is typed as "03" and normalised to "3" when the field is left.
  QCOMPARE(month->text(), QStringLiteral("3"));
  QCOMPARE(child<QLineEdit>(&screen, "edano")->text(), QString::number(QDate::currentDate().year()));
  child<QLineEdit>(&screen, "edano")->setText("2024");
  // With this box checked, processing also totals the chart accounts.
  child<QCheckBox>(&screen, "ChAtualizarPl")->setChecked(true);
  messages.answer(QMessageBox::No);
  child<QPushButton>(&screen, "btok")->click();
  QCOMPARE(messages.texts(), QStringList{"Processar outro Mês?"});
  QCOMPARE(messages.calls.first().title, QStringLiteral("Processamento Financeiro"));
  QCOMPARE(screen.result(), int(QDialog::Accepted));
  QCOMPARE(scalar("select cred3 from contascorrente_saldo where conta = 'CX' and ano = '2024'").toDouble(), 50.0);
  // The March credit posted to 111 lands in cred3 of the top account '1', so the total rolls up
  // through the levels.
  QCOMPARE(scalar("select cred3 from planocontas where codigo = '1'").toDouble(), 50.0);
}

void TestAccountScreens::statementScreenProcessesFirst() {
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('CX', 'Caixa'), ('BB', 'BANCO')"));
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant) values ('CX', '2024', 1000), ('BB', '2024', 7)"));
  QVERIFY(run("insert into financeiro (conta, data, tipo, credito, debito, doc, historico) values "
              "('CX', '2024-01-10', 'C', 200, null, 'A1', 'JANEIRO'), ('CX', '2024-02-03', 'D', null, 50.5, 'B1', 'SAIDA'), "
              "('CX', '2024-02-03', 'C', 10, null, 'B2', 'ENTRADA'), ('BB', '2024-02-04', 'C', 99, null, 'X', 'OUTRA')"));
  QStringList opened;
  // the processing the screen opens first: January, as a person would run it before a February statement
  Screens::setHook([&](QDialog *d) {
    opened << d->windowTitle();
    if (auto *processing = qobject_cast<TFrmProcFinanceiro *>(d)) {
      child<QLineEdit>(processing, "edmes")->setText("1");
      child<QLineEdit>(processing, "edano")->setText("2024");
      ScriptedMessages inner;
      inner.answer(QMessageBox::No);
      processing->btokClick();
    }
    return int(QDialog::Accepted);
  });
  // `messages` is created before the screen is shown, so it catches the screen's own message about
  // the processing.
  ScriptedMessages messages;
  TFrmRelCCImp screen;
  QVERIFY(showActive(&screen));
  QTRY_COMPARE(opened, QStringList{"Processamento Financeiro"});
  Screens::setHook({});
  QCOMPARE(messages.texts(), QStringList{"Para realizar este procedimento, realize\no processamento financeiro"});
  auto *accounts = child<QComboBox>(&screen, "cbconta");
  QTRY_COMPARE(accounts->count(), 2);
  QCOMPARE(accounts->itemText(1), QStringLiteral("CAIXA"));
  messages.clear();
  child<QPushButton>(&screen, "btok")->click();
  // Pressing OK with no dates gives "Período Inválido" and no preview.
  QCOMPARE(messages.texts(), QStringList{"Período Inválido"});
  child<DateEdit>(&screen, "medataini")->setText("01/02/2024");
  child<DateEdit>(&screen, "medatafin")->setText("29/02/2024");
  accounts->setCurrentIndex(1);
  messages.clear();
  const QList<QStringList> seen = previewed([&] { child<QPushButton>(&screen, "btok")->click(); });
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(seen.size(), 1);
  const QStringList &texts = seen.first();
  QVERIFY(texts.contains("Relatório - Conta Corrente - CX - Caixa - Período: 01/02/2024 à 29/02/2024"));
  // The opening balance on 01/02 is 1000 from the saldo row plus the processed January credit of
  // 200.
  QVERIFY(texts.contains("Saldo Anterior R$. . . . . . . . . . : 1.200,00"));
  // the day's credit before its debit, each with its running balance
  const qsizetype credit = texts.indexOf("ENTRADA"), debit = texts.indexOf("SAIDA");
  QVERIFY(credit >= 0 && debit > credit);
  // Running balance: 1.200,00 + 10,00 = 1.210,00, then 1.210,00 - 50,50 = 1.159,50. The BB
  // movement does not appear.
  QVERIFY(texts.contains("1.210,00") && texts.contains("1.159,50"));
  QVERIFY(!texts.contains("OUTRA"));
}

void TestAccountScreens::chartStatementScreen() {
  QVERIFY(run("update planocontas set saldoant = 10, cred1 = 5, deb1 = 1, cred2 = 3 where codigo = '1'"));
  TFrmRelplano screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  auto *button = child<QPushButton>(&screen, "btrelatorio");
  // The button's caption follows the chosen radio button: Visualizar for the screen, Imprimir for
  // printing.
  QCOMPARE(button->text(), QStringLiteral("Visualizar"));
  child<QRadioButton>(&screen, "rbimprimir")->setChecked(true);
  QCOMPARE(button->text(), QStringLiteral("Imprimir"));
  child<QRadioButton>(&screen, "rbtela")->setChecked(true);
  // With no month chosen, the screen warns and previews nothing.
  QVERIFY(previewed([&] { button->click(); }).isEmpty());
  QCOMPARE(messages.texts(), QStringList{"Escolha o Mês!"});
  child<QComboBox>(&screen, "cbmes")->setCurrentIndex(0);
  const QList<QStringList> seen = previewed([&] { button->click(); });
  QCOMPARE(seen.size(), 1);
  QVERIFY(seen.first().contains("Demonstrativo Plano de Contas - Mês: JANEIRO"));
  // January opens with the opening balance: 10,00 before, 14,00 after
  const qsizetype at = seen.first().indexOf("ATIVO");
  QVERIFY(at >= 0);
  // The four cells after the account name hold the opening balance, credit, debit and final
  // balance: 10 + 5 - 1 = 14. cred2 does not count in January.
  QCOMPARE(seen.first().mid(at + 1, 4), (QStringList{"10,00", "5,00", "1,00", "14,00"}));
}

// The statement written into a copy of "base.xlsx": the title, the headings, a row per movement, a debit's
// history completed from the payable it paid to the centavo; one audit row.
void TestAccountScreens::statementSpreadsheet() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // The template has one empty sheet, Plan1. The export writes a copy of it named base_*.xlsx into
  // `saida`.
  QVERIFY(Fixtures::writeXlsx(folder.filePath("base.xlsx"),
                              {{QStringLiteral("Plan1"), 1, QStringLiteral("worksheets/sheet1.xml"), Fixtures::worksheet({})}},
                              {}));
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA')"));
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant) values ('CX', '2024', 0)"));
  // docpagar is emptied first, so NF9 is the only payable a debit can match.
  QVERIFY(run("delete from docpagar"));
  QVERIFY(run("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, valorpago, obs, pgto) "
              "values (1, 'N', 'NF', 'NF9', '2024-03-01', '2024-03-01', 30, 30.3, 'ALUGUEL MARCO', '2024-03-02')"));
  QVERIFY(run("insert into financeiro (conta, data, tipo, credito, debito, doc, docorigem, historico) values "
              "('CX', '2024-03-02', 'D', null, 30.3, 'NF9', 'CH 1', 'Vlr ref pagto NF9'), "
              "('CX', '2024-03-03', 'D', null, 30.31, 'NF9', null, 'OUTRO'), "
              "('CX', '2024-03-01', 'C', 100, null, 'R1', null, 'RECEBIDO')"));
  AccountStatement::Statement statement;
  QString error, message;
  // build reads account CX for March, and its three movements come out sorted by date into rows 4,
  // 5 and 6.
  QVERIFY2(AccountStatement::build(QSqlDatabase::database(), "CX", QDate(2024, 3, 1), QDate(2024, 3, 31), &statement,
                                   &error),
           qPrintable(error));
  // The opener is replaced by a stub that returns true, so no external program is started. It is
  // reset after the export.
  Spreadsheet::TemplateExport::setOpener([](const QString &) { return true; });
  const bool written = AccountReports::exportStatement("TITULO", statement, &message, &error, folder.path(),
                                                       folder.filePath("saida"));
  Spreadsheet::TemplateExport::setOpener({});
  QVERIFY2(written, qPrintable(error));
  const QStringList copies = QDir(folder.filePath("saida")).entryList({"base_*.xlsx"});
  QCOMPARE(copies.size(), 1);
  const Spreadsheet::Workbook book(folder.filePath("saida/" + copies.first()));
  QCOMPARE(book.text(1, 1), QStringLiteral("TITULO"));
  QStringList headings;
  for (int c = 1; c <= 7; ++c) headings << book.text(3, c);
  QCOMPARE(headings, (QStringList{"Data", "Histórico", "Documento", "Doc. Origem", "Entrada", "Saída", "Conta"}));
  QCOMPARE(book.text(4, 2), QStringLiteral("RECEBIDO"));
  // 10000 centavos is the 100 credited on 03-01.
  QCOMPARE(book.amount(4, 5), Money::fromCentavos(10000));
  // The 30,30 debit matches the payment of NF9 to the centavo, so the payable's note is added to
  // its history. The 30,31 debit misses it by one centavo and keeps "OUTRO".
  QCOMPARE(book.text(5, 2), QStringLiteral("Vlr ref pagto NF9 ALUGUEL MARCO"));
  QCOMPARE(book.text(5, 4), QStringLiteral("CH 1"));
  QCOMPARE(book.text(6, 2), QStringLiteral("OUTRO"));
  QCOMPARE(book.text(6, 7), QStringLiteral("CX"));
  QCOMPARE(rows("select count(*) from rastro where rotina = 'REL FLUXO CAIXA' and operacao = 'R' and "
                "historico = 'Rotina a ser enviada para ZADE'"),
           1);
}

// The hook rejects every dialog, so only the captions are recorded. Each screen sits in its own
// block and is destroyed before the next one is shown.
void TestAccountScreens::reportButtonsOpenTheStatements() {
  QStringList opened;
  Screens::setHook([&](QDialog *d) {
    opened << d->windowTitle();
    return int(QDialog::Rejected);
  });
  {
    TFrmContasCorrentes accounts;
    QVERIFY(showActive(&accounts));
    child<QPushButton>(&accounts, "btrelatorio")->click();
  }
  {
    TFrmPlanoContas chartScreen;
    QVERIFY(showActive(&chartScreen));
    child<QPushButton>(&chartScreen, "btrelatorio")->click();
  }
  Screens::setHook({});
  QCOMPARE(opened, (QStringList{"Extrato de Conta", "Financeiro - Plano de Contas"}));
}

void TestAccountScreens::menuEntriesOpenTheScreens_data() {
  // Each row gives a menu path and the caption of the one screen choosing it should open.
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("caption");
  QTest::newRow("chart") << "Financeiro > Plano de Contas" << "Plano de Contas";
  QTest::newRow("accounts") << "Financeiro > Contas Corrente" << "Financeiro - Contas Correntes";
  QTest::newRow("cost centres") << "Financeiro > Centro de Custo" << "Financeiro - Contas Correntes";
}

void TestAccountScreens::menuEntriesOpenTheScreens() {
  QFETCH(QString, entry);
  QFETCH(QString, caption);
  // chooseMenuEntry reports whether the entry was enabled, the captions of the screens it opened
  // and the messages it showed. The test expects no messages.
  const MenuOutcome chosen = chooseMenuEntry(entry);
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{caption});
  QCOMPARE(chosen.said, QStringList());
}

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccountScreens)
#include "tst_accountscreens.moc"
