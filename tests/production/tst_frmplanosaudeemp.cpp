// The PME screen's wiring: the save checks in order, saves through the sale's core with the stored sale
// shown for a repeated proposal, the deletion, the list that reads on as it scrolls, and the holder and
// dependent tabs.
#include <QtTest>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "production/frmplanosaudeemp.h"
#include "tests/app/menuhelpers.h"
#include "tests/production/salesdata.h"
#include "tests/production/salescreentests.h"

namespace {

// The order the screen must report refusals in: the CNPJ, the shared proposal checks, the
// commission value, the shared address checks, then the installments and the number of lives.
// addSaveCheckRows makes one data row per entry, and emptyFrom uses the same order to empty the
// entry under test and every entry after it.
const SaveChecks kChecks = SaveChecks{{"mecgc", "CNPJ do Segurado Deve Ser Preenchido"}} + proposalChecks() +
                           SaveChecks{{"edvlrcomissionado", "Valor Comissionado Deve Ser Preenchido"}} +
                           addressChecks() +
                           SaveChecks{{"edvlr1a", "Valor da 1ª Parcela Deve Ser Preenchido"},
                                      {"edvlrparcelas", "Valor das Parcelas Deve Ser Preenchido"},
                                      {"ed18", "Nº de Vidas Deve Ser Preenchido"}};

// Every field "Gravar" requires, as a person would leave them (without running the exit checks).
void fillRequired(TFrmPlanoSaudeEmp &s, const QString &proposta = QStringLiteral("P-100")) {
  // The same CNPJ is asserted absent from seguros_clientes in repeatedProposalShowsTheStoredSale,
  // which proves a refused save registers no company.
  child<MaskedEdit>(&s, QStringLiteral("mecgc"))->setValue(QStringLiteral("11222333000181"));
  // The proposal defaults to P-100. A test that saves a second new sale on the same screen passes
  // another number (P-200), so the repeated-proposal refusal does not stop it.
  fillSale(&s, QStringLiteral("PADARIA BOM PAO LTDA"), QStringLiteral("PME SAUDE"), proposta,
           QStringLiteral("RUA DO SOL, 10"));
  // The amounts are typed in Brazilian format, so "1.000,00" is stored as 1000 in vlrcomissionado,
  // as newSaleIsSavedAndShownWithItsNote checks.
  edit(&s, QStringLiteral("edvlrcomissionado"))->setText(QStringLiteral("1.000,00"));
  edit(&s, QStringLiteral("edvlr1a"))->setText(QStringLiteral("1.000,00"));
  edit(&s, QStringLiteral("edvlrparcelas"))->setText(QStringLiteral("1.000,00"));
  // The 12 typed here is the v18 value the saved-sale test expects.
  edit(&s, QStringLiteral("ed18"))->setText(QStringLiteral("12"));
}

}  // namespace

// QtTest runs each private slot as a test. It calls initTestCase once, calls init and cleanup
// around every test function and around every data row, and runs an _data slot's rows through its
// test one by one.
class TestFrmPlanoSaudeEmp : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menuAndToolButtonOpenTheScreens();
  void saveChecksRunInOrder_data();
  void saveChecksRunInOrder();
  void newSaleIsSavedAndShownWithItsNote();
  void repeatedProposalShowsTheStoredSale();
  void deletionAsksAndKeepsAnotherOperatorsDocument();
  void generalListReadsOnAsItScrolls();
  void saleListShowsProposalsWholeAsPagesArrive();
  void buttonsFollowThePmeRight_data();
  void buttonsFollowThePmeRight();
  void holdersAndDependentsOfTheSaleShown();
  void noteIsAddedOnlyWhenComplete();
  void changeWithCoverGeneratesTheInstallments();
  void listCommandsActOnTheListedSales();
  void commissionAdvanceAsksFirst();
  void keyboardLeavesTheAdministratorAfterItsMessage_data();
  void keyboardLeavesTheAdministratorAfterItsMessage();

 private:
  // A scripted message double that is recreated for each test.
  // keyboardLeavesTheAdministratorAfterItsMessage resets it so that real boxes are shown.
  std::unique_ptr<ScriptedMessages> messages_;
  // The ids of the insurers, product and seller seeded in init. They are used when building
  // proposals and in the expected stored values.
  Catalogue cat_;
};

// The operator started here is the one recorded as TESTE in historico_seguros, as
// noteIsAddedOnlyWhenComplete checks.
void TestFrmPlanoSaudeEmp::initTestCase() { startAsTeste(); }

void TestFrmPlanoSaudeEmp::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  QString error;
  // Emptying every table a test writes to means row counts such as "select count(*) from seguros"
  // see only that test's rows.
  QVERIFY2(RegistryFixture::clean({"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
                                   "historico_seguros", "docreceber", "conta_produtor", "rastro", "clientes",
                                   "produtos", "fornecedores", "com_prod_filial"},
                                  &error),
           qPrintable(error));
  // Every user gets the PME right '5', which enables new, change and delete.
  // buttonsFollowThePmeRight overrides this after init for its own rows.
  QVERIFY(run(QStringLiteral("update usuarios set pme = '5'")));
  // The catalogue is seeded again after the clean, so its ids are new in each test.
  cat_ = seedCatalogue();
}

void TestFrmPlanoSaudeEmp::cleanup() {
  // Clears any screen hook a test installed, so the next test's opened screens are not recorded
  // into a list that no longer exists.
  Screens::setHook({});
  messages_.reset();
}

// The tool button and the "Cadastro" menu entry both open the PME screen, and the consult entry
// opens the insured/third-party search. The list compares in trigger order.
void TestFrmPlanoSaudeEmp::menuAndToolButtonOpenTheScreens() {
  QStringList opened;
  noteOpenedScreens(&opened);
  TFrmPrincipal window;
  child<QToolButton>(&window, QStringLiteral("tbpme"))->click();
  findMenuAction(window.menuBar(), QStringLiteral("Produção > PME > Cadastro"))->trigger();
  findMenuAction(window.menuBar(), QStringLiteral("Produção > Consultar Segurado/Terceiro"))->trigger();
  QCOMPARE(opened, (QStringList{QStringLiteral("TFrmPlanoSaudeEmp"), QStringLiteral("TFrmPlanoSaudeEmp"),
                                QStringLiteral("TFrmConsSegurado")}));
}

void TestFrmPlanoSaudeEmp::saveChecksRunInOrder_data() { addSaveCheckRows(kChecks); }

// Each row names the field whose check must fail. Everything is filled first, so every earlier
// check passes.
void TestFrmPlanoSaudeEmp::saveChecksRunInOrder() {
  QFETCH(QString, field);
  QFETCH(QString, message);
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen);
  // This field and every later one left empty: this field's message comes first. Both lives 0 fail too.
  emptyFrom(&screen, kChecks, field);
  // The CNPJ is emptied only in its own row. Every other row sets it back to the filled value.
  child<MaskedEdit>(&screen, QStringLiteral("mecgc"))->setText(field == QLatin1String("mecgc") ? QString()
                                                                                              : QStringLiteral("11222333000181"));
  // ed23 is zero in every row. In the ed18 row, ed18 is then set to "0" rather than left empty, so
  // that row refuses on a zero count.
  edit(&screen, QStringLiteral("ed23"))->setText(QStringLiteral("0"));
  if (field == QLatin1String("ed18")) edit(&screen, QStringLiteral("ed18"))->setText(QStringLiteral("0"));
  button(&screen, QStringLiteral("btgravar"))->click();

  // fieldOf maps whatever widget holds focus back to the screen's field. The refused save must
  // leave focus on the field whose check failed.
  QCOMPARE(screen.behaviour().fieldOf(QApplication::focusWidget())->objectName(), field);
  // verifySaveRefused checks, against the scripted messages, that the save was refused with this
  // row's text.
  verifySaveRefused(*messages_, screen, message);
}

void TestFrmPlanoSaudeEmp::newSaleIsSavedAndShownWithItsNote() {
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen);
  // The first-installment date is stored as pgto1a and appears as 2024-04-02 in the concatenated
  // row below.
  child<DateEdit>(&screen, QStringLiteral("mepgto1a"))->setDate(QDate(2024, 4, 2));
  button(&screen, QStringLiteral("btgravar"))->click();
  // A save that succeeds shows no message at all. If any appear, their texts are joined into the
  // failure report.
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));

  const int sale = scalar(QStringLiteral("select codigo from seguros where proposta = 'P-100'")).toInt();
  QVERIFY(sale > 0);
  QCOMPARE(screen.currentSale(), sale);
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // The code label pads the sale code to six digits, so code 42 would show as "000042".
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbcodigo"))->text(), QStringLiteral("%1").arg(sale, 6, 10, QLatin1Char('0')));
  // This checks the stored columns in one string. Status 5 is the new-sale status, 12 comes from
  // ed18, 0 from the empty ed23, 1000 from "1.000,00", and ntitular, tipoSPG and tipoAdesao are
  // stored as 1, 1 and O.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', seguradora, produto, vendedor, status_prop, v18, v23, "
                                 "vlrcomissionado, pgto1a, ntitular, tipoSPG, tipoAdesao) from seguros")).toString(),
           QStringLiteral("%1|%2|%3|5|12|0|1000|2024-04-02|1|1|O").arg(cat_.bradesco).arg(cat_.produto).arg(cat_.vendedor));
  // The note grid's first row holds the status note written by the save itself.
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid3"))->cellText(0, 2), QStringLiteral("AGUARDANDO IMPLANTAÇÃO"));
  // The fields stay as saved; the holder tab now works on this sale.
  QCOMPARE(edit(&screen, QStringLiteral("edvlrcomissionado"))->text(), QStringLiteral("1.000,00"));
  // The holder tab's proposal label is filled from the saved sale.
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbpropostaP"))->text(), QStringLiteral("P-100"));
  // After a successful save, focus goes back to the "new" button.
  QCOMPARE(QApplication::focusWidget(), button(&screen, QStringLiteral("btnovo")));

  // A change with a cancelled status is saved and noted, with no schedule.
  button(&screen, QStringLiteral("btalterar"))->click();
  // The status combo's text starts with its code, and "08-PROPOSTA CANCELADA" is stored as
  // status_prop 8.
  combo(&screen, QStringLiteral("cbstatus"))->setEditText(QStringLiteral("08-PROPOSTA CANCELADA"));
  child<DateEdit>(&screen, QStringLiteral("meefetivacao"))->setDate(QDate(2024, 4, 1));
  button(&screen, QStringLiteral("btgravar"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  QCOMPARE(scalar(QStringLiteral("select concat(status_prop, ' ', efetivacao) from seguros")).toString(),
           QStringLiteral("8 2024-04-01"));
  // A start of cover is set, yet no installment is generated, because the status is cancelled.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  // The change adds a second note, so the note grid holds two rows.
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid3"))->dataset()->rowCount(), 2);

  // A double click on the empty list empties the sale's tabs.
  screen.pages()->setCurrentIndex(0);
  // Nothing has been listed on page 0, so the double click opens no sale and instead clears every
  // tab's sale data.
  QTest::mouseDClick(screen.grid()->viewport(), Qt::LeftButton);
  QCOMPARE(screen.currentSale(), 0);
  QVERIFY(edit(&screen, QStringLiteral("ednomeS"))->text().isEmpty());
  QVERIFY(!child<RecordGrid>(&screen, QStringLiteral("DBGrid3"))->dataset()->isOpen());
  QVERIFY(child<QLabel>(&screen, QStringLiteral("lbpropostaP"))->text().isEmpty());
}

void TestFrmPlanoSaudeEmp::repeatedProposalShowsTheStoredSale() {
  // The sale is stored through PmeSale directly for another company, so the screen's save meets an
  // existing P-7.
  PmeSale::Saved stored;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(QStringLiteral("12345678000195"), QStringLiteral("OUTRA EMPRESA LTDA")),
                            proposal(cat_, QStringLiteral("P-7"), cat_.bradesco), &stored, &error),
           qPrintable(error));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen, QStringLiteral("P-7"));
  button(&screen, QStringLiteral("btgravar"))->click();

  // Exactly one message is shown, with the "Atenção" title.
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Proposta já Cadastrada!")});
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Atenção"));
  // The refused insert does not stay in edit state. The screen loads the stored sale, showing its
  // company name rather than the typed one.
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(screen.currentSale(), stored.codigo);
  QCOMPARE(edit(&screen, QStringLiteral("ednomeS"))->text(), QStringLiteral("OUTRA EMPRESA LTDA"));
  // Neither the sale nor the typed company is inserted.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = '11222333000181'")), 0);
}

void TestFrmPlanoSaudeEmp::deletionAsksAndKeepsAnotherOperatorsDocument() {
  // Two sales with the same proposal number. Only the one loaded on screen may lose its
  // receivables.
  const auto [mine, other] = salesSharingANumber(cat_, QStringLiteral("P-5"));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  // With no sale loaded, delete only warns and keeps the list page.
  button(&screen, QStringLiteral("btexcluir"))->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Selecione um Registro")});
  QCOMPARE(screen.pages()->currentIndex(), 0);
  messages_->clear();

  screen.loadSale(mine);
  // Answering No leaves both sales in place, but the question is still asked, which is why it
  // appears twice in the texts checked below.
  messages_->answer(QMessageBox::No);
  button(&screen, QStringLiteral("btexcluir"))->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 2);
  messages_->answer(QMessageBox::Yes);
  button(&screen, QStringLiteral("btexcluir"))->click();
  QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Deseja excluir o registro?"),
                                            QStringLiteral("Deseja excluir o registro?")}));
  QCOMPARE(messages_->calls.at(0).icon, Messages::Icon::Question);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros where codigo = ?"), {mine}), 0);
  // Only the other sale's receivables remain. If both had remained, group_concat would give "a,b",
  // whose toInt would not equal other.
  QCOMPARE(scalar(QStringLiteral("select group_concat(producao) from docreceber")).toInt(), other);
  QCOMPARE(screen.currentSale(), 0);
  QVERIFY(edit(&screen, QStringLiteral("edproposta"))->text().isEmpty());
}

void TestFrmPlanoSaudeEmp::generalListReadsOnAsItScrolls() {
  // Each listed proposal belongs to this company, whose name shows in column 0.
  const int company = insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", "11222333000181"}, {"nome", "PADARIA"}});
  // 450 proposals, the first of them cancelled; a sale of another line is not listed.
  QVERIFY(run(QStringLiteral("insert into seguros (tipo, segurado, produto, proposta, seguradora, vendedor, status_prop, "
                             "producao) select '01', ?, ?, concat('P', lpad(seq, 4, '0')), ?, ?, if(seq = 1, 8, 5), "
                             "'2024-03-10' from seq_1_to_450"),
              {company, cat_.produto, cat_.bradesco, cat_.vendedor}));
  // P0000 would sort first if it were listed. Row 0 holding P0001 shows that the type '02' sale is
  // left out.
  insertRow(QStringLiteral("seguros"), {{"tipo", "02"}, {"segurado", company}, {"produto", cat_.produto},
                                        {"proposta", "P0000"}, {"seguradora", cat_.bradesco},
                                        {"vendedor", cat_.vendedor}, {"producao", "2024-03-10"}});
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  screen.resize(1200, 640);
  // The general list is loaded in pages, and the click hands focus to the grid.
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  RecordGrid *grid = screen.grid();
  QCOMPARE(QApplication::focusWidget(), grid);
  QVERIFY(screen.dataset()->isPaged());
  const int firstPage = screen.dataset()->rowCount();
  // The first page must be partial, so the loop below has pages to read.
  QVERIFY2(firstPage > 0 && firstPage < 450, qPrintable(QString::number(firstPage)));
  QCOMPARE(grid->cellText(0, 1), QStringLiteral("P0001"));
  QCOMPARE(grid->cellText(0, 0), QStringLiteral("PADARIA"));
  // A cancelled proposal is drawn in red, and a proposal with status 5 in the light blue
  // 0x80,0x80,0xFF.
  QCOMPARE(grid->model()->data(grid->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  QCOMPARE(grid->model()->data(grid->model()->index(1, 0), Qt::ForegroundRole).value<QColor>(),
           QColor(0x80, 0x80, 0xFF));
  // Scrolled to the end again and again, the grid reads the rest in order, each proposal once.
  for (int i = 0; i < 10 && screen.dataset()->rowCount() < 450; ++i) {
    grid->scrollToBottom();
    QCoreApplication::processEvents();
  }
  QCOMPARE(screen.dataset()->rowCount(), 450);
  QVERIFY(!screen.dataset()->hasMore());
  QCOMPARE(grid->cellText(449, 1), QStringLiteral("P0450"));
  // The first row of the second page follows the first page's last row with no gap or repeat. For
  // example, if firstPage is 100, row 100 holds P0101.
  QCOMPARE(grid->cellText(firstPage, 1), QStringLiteral("P%1").arg(firstPage + 1, 4, 10, QLatin1Char('0')));
  // Opening a row of a later page shows that sale.
  screen.dataset()->setRow(300);
  QTest::keyClick(grid, Qt::Key_Return);
  QCOMPARE(screen.pages()->currentIndex(), 1);
  QCOMPARE(edit(&screen, QStringLiteral("edproposta"))->text(), QStringLiteral("P0301"));
}

void TestFrmPlanoSaudeEmp::saleListShowsProposalsWholeAsPagesArrive() {
  const int company = insertRow(QStringLiteral("seguros_clientes"),
                                {{"cnpj_cpf", "11222333000181"}, {"nome", "PADARIA E CONFEITARIA BOM PAO DO MARANHAO LTDA"}});
  // Short proposals on the first page, the widest ones (all 15 characters) only on the last, in the list's
  // order by proposal.
  QVERIFY(run(QStringLiteral("insert into seguros (tipo, segurado, produto, proposta, contrato, seguradora, vendedor, "
                             "status_prop, producao) select '01', ?, ?, if(seq > 440, concat('PZ', lpad(seq, 13, "
                             "'0')), concat('P', lpad(seq, 3, '0'))), if(seq > 440, 'WWWWWWWWWWWWWWW', ''), ?, ?, 5, '2024-03-10' "
                             "from seq_1_to_450"),
              {company, cat_.produto, cat_.bradesco, cat_.vendedor}));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  RecordGrid *grid = screen.grid();
  QVERIFY(screen.dataset()->hasMore());
  // Before any later page, the proposal column is already at least as wide as its header needs.
  const int firstWidth = grid->columnWidth(1);
  QVERIFY(firstWidth >= grid->horizontalHeader()->sectionSizeHint(1));
  // cutCells lists the cells of a column whose text does not fit. An empty list means every cell
  // is shown whole.
  for (int column = 1; column < grid->model()->columnCount(); ++column)
    QCOMPARE(cutCells(grid, column), QStringList());
  // The later pages widen the columns for what they bring.
  for (int i = 0; i < 10 && screen.dataset()->hasMore(); ++i) {
    grid->scrollToBottom();
    QCoreApplication::processEvents();
  }
  QCOMPARE(screen.dataset()->rowCount(), 450);
  QCOMPARE(grid->cellText(449, 1), QStringLiteral("PZ0000000000450"));
  // Once the 15-character proposals have arrived, the proposal column is wider than on the first
  // page.
  QVERIFY(grid->columnWidth(1) > firstWidth);
  for (int column = 1; column < grid->model()->columnCount(); ++column)
    QCOMPARE(cutCells(grid, column), QStringList());
  // The name, free text, is whole too when it fits in 40 capitals.
  QCOMPARE(cutCells(grid, 0), QStringList());
}

void TestFrmPlanoSaudeEmp::buttonsFollowThePmeRight_data() {
  // Two PME right values: '5' enables new, change and delete, and '1' disables them.
  QTest::addColumn<QString>("right");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("5") << "5" << true;
  QTest::newRow("1") << "1" << false;
}

void TestFrmPlanoSaudeEmp::buttonsFollowThePmeRight() {
  QFETCH(QString, right);
  QFETCH(bool, enabled);
  QVERIFY(run(QStringLiteral("update usuarios set pme = ?"), {right}));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  for (const char *name : {"btnovo", "btalterar", "btexcluir"})
    QCOMPARE(button(&screen, QString::fromLatin1(name))->isEnabled(), enabled);
  // The report button and the "Sair" caption do not depend on the right, and save stays disabled
  // while browsing.
  QVERIFY(button(&screen, QStringLiteral("btrelatorio"))->isEnabled());
  QVERIFY(!button(&screen, QStringLiteral("btgravar"))->isEnabled());
  QCOMPARE(button(&screen, QStringLiteral("btcancelar"))->text(), QStringLiteral("Sair"));
}

void TestFrmPlanoSaudeEmp::holdersAndDependentsOfTheSaleShown() {
  PmeSale::Saved sale;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-8"), cat_.bradesco), &sale, &error),
           qPrintable(error));
  const int stored = insertRow(QStringLiteral("seguros_clientes"),
                               {{"cnpj_cpf", "52998224725"}, {"nome", "MARIA DO SOCORRO"}, {"rg", "777"}});
  // The profession's code is typed into edprofissao below, so the holder's profession points to an
  // existing active row.
  const int profession = insertRow(QStringLiteral("profissoes"), {{"nome", "PADEIRO"}, {"ativo", "S"}});
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(sale.codigo);
  // Page 2 is the holder tab, and its CNPJ label shows the sale's company CNPJ with the mask
  // applied.
  screen.pages()->setCurrentIndex(2);
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbcnpjP"))->text(), QStringLiteral("11.222.333/0001-81"));

  // A holder whose CPF is registered is linked as it is stored.
  button(&screen, QStringLiteral("btnovoP"))->click();
  // This CPF is already registered as MARIA DO SOCORRO, so saving links that client instead of
  // creating one.
  child<MaskedEdit>(&screen, QStringLiteral("mecpf"))->setValue(QStringLiteral("52998224725"));
  for (auto [name, text] : {std::pair{"edrg", "123"}, {"edorgao", "SSP"}, {"ednome", "MARIA LIMA"},
                            {"EdEndereco", "RUA A"}, {"EdBairro", "CENTRO"}, {"edpeso", "60"}, {"edaltura", "1,60"},
                            {"edmae", "ANA LIMA"}})
    edit(&screen, QString::fromLatin1(name))->setText(QString::fromLatin1(text));
  edit(&screen, QStringLiteral("edprofissao"))->setText(QString::number(profession));
  child<DateEdit>(&screen, QStringLiteral("meexpedicao"))->setDate(QDate(2000, 1, 1));
  child<DateEdit>(&screen, QStringLiteral("medtnasc"))->setDate(QDate(1980, 1, 1));
  combo(&screen, QStringLiteral("cbsexo"))->setCurrentIndex(1);
  combo(&screen, QStringLiteral("cbestcivil"))->setCurrentIndex(0);
  button(&screen, QStringLiteral("btgravarP"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  // The link points to the stored client, and its stored name is kept, not replaced by the typed
  // "MARIA LIMA".
  QCOMPARE(scalar(QStringLiteral("select favorecido from seguros_idclientes where seguro = ?"), {sale.codigo}).toInt(),
           stored);
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = ?"), {stored}).toString(),
           QStringLiteral("MARIA DO SOCORRO"));
  // The holder label shows the linked client's code padded to six digits.
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbtitular"))->text(), QStringLiteral("%1").arg(stored, 6, 10, QLatin1Char('0')));
  auto *holders = child<RecordGrid>(&screen, QStringLiteral("DBGrid4"));
  QCOMPARE(holders->dataset()->rowCount(), 1);

  // Its dependent, then the holder's removal: asked first, the dependent's link stays.
  const int son = insertRow(QStringLiteral("seguros_clientes"), {{"nome", "JOAO LIMA"}, {"mae", "MARIA"}});
  insertRow(QStringLiteral("seguros_idterceiros"), {{"seguro", sale.codigo}, {"favorecido", stored}, {"terceiro", son}});
  // Clicking the holder's row loads its dependents into DBGrid2.
  QTest::mouseClick(holders->viewport(), Qt::LeftButton, {}, holders->visualRect(holders->model()->index(0, 2)).center());
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid2"))->dataset()->rowCount(), 1);
  messages_->answer(QMessageBox::Yes);
  holders->setFocus();
  // The Delete key in the holder grid asks once and, on Yes, removes the holder's link.
  QTest::keyClick(holders, Qt::Key_Delete);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja excluir o registro?")});
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes")), 0);
  // The dependent's link row is left in place, while both grids are emptied.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros")), 1);
  QCOMPARE(holders->dataset()->rowCount(), 0);
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid2"))->dataset()->rowCount(), 0);
}

void TestFrmPlanoSaudeEmp::noteIsAddedOnlyWhenComplete() {
  PmeSale::Saved sale;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-6"), cat_.bradesco), &sale, &error),
           qPrintable(error));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(sale.codigo);
  // Page 4 is the notes tab.
  screen.pages()->setCurrentIndex(4);
  auto *note = edit(&screen, QStringLiteral("edobservacao"));
  auto *hora = child<MaskedEdit>(&screen, QStringLiteral("mehoraobs"));
  note->setText(QStringLiteral("LIGAR PARA O RH"));
  child<DateEdit>(&screen, QStringLiteral("medataobs"))->setDate(QDate(2024, 5, 2));
  // Without the time nothing is added.
  button(&screen, QStringLiteral("btincluir"))->click();
  // The count stays at the one note that saveNew already wrote, because a note without its time is
  // not added.
  QCOMPARE(rows(QStringLiteral("select count(*) from historico_seguros where seguro = ?"), {sale.codigo}), 1);
  hora->setValue(QStringLiteral("0930"));
  button(&screen, QStringLiteral("btincluir"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  // The note keeps the typed date and the time as "0930", the operator, and today's date in
  // operacao.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', data, hora, operador, historico, operacao = curdate()) "
                                 "from historico_seguros where seguro = ? and historico like 'LIGAR%'"),
                  {sale.codigo})
               .toString(),
           QStringLiteral("2024-05-02|0930|TESTE|LIGAR PARA O RH|1"));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid3"));
  QCOMPARE(grid->dataset()->rowCount(), 2);
  // in the order of the notes' dates: the typed one is older than the status note of today
  QCOMPARE(grid->cellText(0, 1), QStringLiteral("09:30"));
  // After a note is added, the text and time fields are cleared.
  QVERIFY(note->text().isEmpty());
  QVERIFY(hora->isBlank());
}

void TestFrmPlanoSaudeEmp::changeWithCoverGeneratesTheInstallments() {
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  // Saved new with no start of cover, then changed with one: BRADESCO's 24 installments.
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen);
  // Saved with no start of cover, the sale gets no receivables.
  button(&screen, QStringLiteral("btgravar"))->click();
  const int sale = screen.currentSale();
  QVERIFY(sale > 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  button(&screen, QStringLiteral("btalterar"))->click();
  child<DateEdit>(&screen, QStringLiteral("meefetivacao"))->setDate(QDate(2024, 4, 1));
  button(&screen, QStringLiteral("btgravar"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  // With a start of cover on change, BRADESCO's sale gets 24 receivables, each with the proposal
  // as its doc.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and doc = 'P-100'"), {sale}), 24);

  // An operator whose commission table gives nothing from the fourth installment: three installments,
  // and its name said once the sale is saved.
  QVERIFY(run(QStringLiteral("insert into com_segur_corretora (seguradora, tipo, com1, com2, com3, com4, com5, "
                             "vitalicio) values (?, '01', 100, 80, 50, 0, 10, 'S')"),
              {cat_.amil}));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen, QStringLiteral("P-200"));
  combo(&screen, QStringLiteral("cbseguradora"))->setEditText(QStringLiteral("AMIL"));
  child<DateEdit>(&screen, QStringLiteral("meefetivacao"))->setDate(QDate(2024, 4, 1));
  // Save, change and save again. The only message over all three steps is the insurer's name.
  button(&screen, QStringLiteral("btgravar"))->click();
  button(&screen, QStringLiteral("btalterar"))->click();
  button(&screen, QStringLiteral("btgravar"))->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("AMIL")});
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // Only the three installments with commission are generated.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {screen.currentSale()}), 3);
}

void TestFrmPlanoSaudeEmp::listCommandsActOnTheListedSales() {
  // Two sales with a start of cover and no installments yet.
  QList<int> sales;
  for (const char *proposta : {"P-1", "P-2"}) {
    PmeSale::Proposal p = proposal(cat_, QString::fromLatin1(proposta), cat_.bradesco);
    p.efetivacao = QDate(2024, 1, 10);
    PmeSale::Saved saved;
    QString error;
    QVERIFY2(PmeSale::saveNew(company(), p, &saved, &error), qPrintable(error));
    sales << saved.codigo;
  }
  // The second sale has a producer-ledger row with no proposal yet, for F12 to fill.
  insertRow(QStringLiteral("conta_produtor"), {{"producao", sales.at(1)}, {"historico", "PGTO"}});
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  RecordGrid *grid = screen.grid();
  // Both sales are listed, so the list commands act on two sales.
  QCOMPARE(screen.dataset()->rowCount(), 2);

  // F5: every listed sale gets its installments.
  messages_->answer(QMessageBox::Yes);
  // F5 asks first, then builds receivables for every listed sale: 2 × 24 = 48.
  QTest::keyClick(grid, Qt::Key_F5);
  QCOMPARE(messages_->texts(),
           (QStringList{QStringLiteral("Confirma Operação?"), QStringLiteral("Processamento Finalizado!")}));
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Atualizar Contas a Receber"));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 48);
  messages_->clear();

  // F3 on the first proposal: an impossible date is refused; a date cancels from then on.
  screen.dataset()->setRow(0);
  // The input box is answered with 31/02/2024. That date does not exist, so it is refused with no
  // change to the receivables.
  messages_->answerInput(QStringLiteral("31/02/2024"));
  QTest::keyClick(grid, Qt::Key_F3);
  QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Cancelar Proposta"), QStringLiteral("Data Inválida!")}));
  // The question's title gives the expected date format, and its text is the first message.
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Digite a Data do Cancelamento no Formato: 99/99/9999"));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 48);
  // A valid date cancels the first proposal: status 8 and dtcancel are stored.
  messages_->answerInput(QStringLiteral("10/06/2024"));
  QTest::keyClick(grid, Qt::Key_F3);
  QCOMPARE(scalar(QStringLiteral("select concat(status_prop, ' ', dtcancel) from seguros where codigo = ?"),
                  {sales.at(0)})
               .toString(),
           QStringLiteral("8 2024-06-10"));
  // The cancelled sale is left with 5 of its receivables, and the other sale keeps all 24.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sales.at(0)}), 5);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sales.at(1)}), 24);
  // The list is read again: the cancelled proposal shows in red.
  QCOMPARE(grid->model()->data(grid->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  messages_->clear();

  // F12: the proposal numbers into the producers' ledger.
  QTest::keyClick(grid, Qt::Key_F12);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Apólices Atualizadas na Conta do Produtor")});
  QCOMPARE(scalar(QStringLiteral("select proposta from conta_produtor where producao = ?"), {sales.at(1)}).toString(),
           QStringLiteral("P-2"));
}

void TestFrmPlanoSaudeEmp::commissionAdvanceAsksFirst() {
  PmeSale::Saved sale;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-3"), cat_.bradesco), &sale, &error),
           qPrintable(error));
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(sale.codigo);
  // Answering No releases nothing. The question is asked both times, with the title "Liberar
  // Comissão".
  messages_->answer(QMessageBox::No);
  button(&screen, QStringLiteral("btcalcular"))->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  messages_->answer(QMessageBox::Yes);
  button(&screen, QStringLiteral("btcalcular"))->click();
  QCOMPARE(messages_->texts(),
           (QStringList{QStringLiteral("Confirma Liberação?"), QStringLiteral("Confirma Liberação?")}));
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Liberar Comissão"));
  // On Yes, one ledger row is written for the sale: an advance in one installment, crediting 1000,
  // with the sale's proposal.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', historico, parcelas, credito, proposta) from conta_produtor "
                                 "where producao = ?"),
                  {sale.codigo})
               .toString(),
           QStringLiteral("ANTECIPAÇÃO PME|1|1000|P-3"));
}

void TestFrmPlanoSaudeEmp::keyboardLeavesTheAdministratorAfterItsMessage_data() {
  // The administrator field is left both with Enter and with Tab.
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Tab") << int(Qt::Key_Tab);
}

void TestFrmPlanoSaudeEmp::keyboardLeavesTheAdministratorAfterItsMessage() {
  QFETCH(int, key);
  // The real box: its window takes the keyboard while it stands.
  messages_.reset();
  // Real message boxes are shown and answered here. Their texts are recorded in boxes.texts.
  BoxAnswerer boxes;
  TFrmPlanoSaudeEmp screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  QComboBox *adm = combo(&screen, QStringLiteral("cbadministradora"));
  adm->setFocus();
  // Keys as the window receives them, to whatever holds the keyboard.
  QWindow *window = screen.windowHandle();
  // An administrator name that is not registered is refused when the field is left. Focus returns
  // to the field, and the screen becomes the active window again once the box closes.
  QTest::keyClicks(adm, QStringLiteral("NAO EXISTE"));
  QTest::keyClick(window, Qt::Key(key));
  QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Administradora não Cadastrada!")});
  QTRY_COMPARE(QApplication::focusWidget(), adm);
  QTRY_VERIFY(screen.isActiveWindow());
  // Emptied, the field is left with the same key, and the next field has the keyboard.
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_Backspace);
  QCOMPARE(adm->currentText(), QString());
  QTest::keyClick(window, Qt::Key(key));
  // Emptied, the field is left with the same key, without a message, and the commission value gets
  // focus.
  QTRY_COMPARE(QApplication::focusWidget(), edit(&screen, QStringLiteral("edvlrcomissionado")));
  QTest::keyClick(window, '1');
  QTest::keyClick(window, '2');
  // The typed digits reach the commission field, and no second box has appeared.
  QCOMPARE(edit(&screen, QStringLiteral("edvlrcomissionado"))->text(), QStringLiteral("12"));
  QCOMPARE(boxes.texts.size(), 1);
}

// QTEST_MAIN builds the application and runs every slot of this class.
QTEST_MAIN(TestFrmPlanoSaudeEmp)
#include "tst_frmplanosaudeemp.moc"
