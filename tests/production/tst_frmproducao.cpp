// The Auto/RE sale screen's wiring: the menu entry, "Novo" with its preconditions and defaults, the save
// checks in order, saving new and changed sales (with the proposed installment amount and the
// installments), the filter, the F10 look-up, the claims tab, the advance and the deletion.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "production/frmproducao.h"
#include "tests/app/menuhelpers.h"
#include "tests/production/salescreentests.h"

namespace {

// The order of these pairs is the order in which "Gravar" checks the fields. saveChecksRunInOrder
// makes one data row per pair and empties that field and every later one, so each row expects only
// its own message; reordering the pairs changes the message every row expects.
const SaveChecks kChecks{
    {"edcliente", "Segurado Deve Ser Preenchido"},
    {"edveiculo", "Veículo do Seguro Deve Ser Preenchido"},
    {"cbseguradora", "Seguradora Deve Ser Preenchida"},
    {"cbvendedor", "Produtor do Seguro Deve Ser Preenchido"},
    {"edcomissao", "Comissão do Seguro Deve Ser Preenchido"},
    {"edparc", "Parcelas do Seguro Deve Ser Preenchido"},
    {"edpremio", "Prêmio Liquido do Seguro Deve Ser Preenchido"},
    {"cbformapgto", "Forma de Pagamento do Seguro Deve Ser Preenchido"},
    {"edproposta", "Proposta do Seguro Deve Ser Preenchido"},
    {"medata", "Data do Seguro Deve Ser Preenchido"},
    {"edvlrparcelas", "Valor das Parcelas do Seguro Deve Ser Preenchido"},
    {"mevencto1a", "Vencimento da 1ª Parcela do Seguro Deve Ser Preenchido"},
    {"mevigencia", "Vigência do Seguro Deve Ser Preenchido"},
};

// Chooses an item by its text, as picking it from the list does.
void choose(QWidget *screen, const QString &name, const QString &text) {
  // findText gives -1 for a text the list lacks, and index -1 leaves nothing chosen; an editable
  // combo still gets the text written into its edit line.
  QComboBox *c = combo(screen, name);
  c->setCurrentIndex(c->findText(text));
  if (c->isEditable()) c->setEditText(text);
}

// The selection "Novo" needs: operator, product and "Ramo".
void chooseLine(TFrmProducao &s) {
  // "PORTO SEGURO" and "AUTO PASSEIO" match the fantasia and the product that init inserts; "AUTO"
  // is the line under which the vehicle is required, as saveChecksRunInOrder shows.
  choose(&s, QStringLiteral("cbseguradora"), QStringLiteral("PORTO SEGURO"));
  choose(&s, QStringLiteral("cbproduto"), QStringLiteral("AUTO PASSEIO"));
  choose(&s, QStringLiteral("cbramo"), QStringLiteral("AUTO"));
}

// Every field "Gravar" requires, as a person would leave them (without running the exit checks).
void fillRequired(TFrmProducao &s, int insured) {
  edit(&s, QStringLiteral("edcliente"))->setText(QString::number(insured));
  edit(&s, QStringLiteral("edveiculo"))->setText(QStringLiteral("GOL 1.0"));
  choose(&s, QStringLiteral("cbvendedor"), QStringLiteral("JOANA"));
  // Amounts are in pt_BR form: commission 20,00, discount 5,00, 4 installments and a premium of
  // 1.000,00, from which the advance test derives its 105.
  edit(&s, QStringLiteral("edcomissao"))->setText(QStringLiteral("20,00"));
  edit(&s, QStringLiteral("eddesc"))->setText(QStringLiteral("5,00"));
  edit(&s, QStringLiteral("edparc"))->setText(QStringLiteral("4"));
  edit(&s, QStringLiteral("edpremio"))->setText(QStringLiteral("1.000,00"));
  choose(&s, QStringLiteral("cbformapgto"), QStringLiteral("BOLETO"));
  edit(&s, QStringLiteral("edproposta"))->setText(QStringLiteral("A-100"));
  // The production date 02/10/2024 is the day filterNarrowsTheList widens its period to reach.
  child<DateEdit>(&s, QStringLiteral("medata"))->setDate(QDate(2024, 10, 2));
  // 250,00 is 1.000,00 over 4 installments, the amount the premium's exit check would propose for
  // these values.
  edit(&s, QStringLiteral("edvlrparcelas"))->setText(QStringLiteral("250,00"));
  child<DateEdit>(&s, QStringLiteral("mevencto1a"))->setDate(QDate(2024, 11, 10));
  child<DateEdit>(&s, QStringLiteral("mevigencia"))->setDate(QDate(2024, 10, 31));
}

}  // namespace

// Each slot builds its own TFrmProducao, and init rebuilds the fixture rows before every slot, so
// a sale saved in one slot never reaches another.
class TestFrmProducao : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menuOpensTheScreen();
  void newNeedsTheSelection_data();
  void newNeedsTheSelection();
  void saveChecksRunInOrder_data();
  void saveChecksRunInOrder();
  void newThenChangedSaleGetsItsInstallments();
  void filterNarrowsTheList();
  void f10OnTheInsuredOpensTheClients();
  void claimNeedsTheStatusSinistro();
  void advanceAsksAndPostsOnce();
  void deletionAsksAndKeepsInstallments();

 private:
  // Drives "Novo", the fields and "Gravar" as a person would and returns currentSale(), which is 0
  // when no sale is shown; callers check for a positive code before going on.
  int saveNewSale(TFrmProducao &screen);

  // Records each message shown (text, title, icon) and replies with the scripted answer; rebuilt
  // in init and dropped in cleanup.
  std::unique_ptr<ScriptedMessages> messages_;
  // Code of the operator's client row, referenced by the commission row; insured_ is the code
  // fillRequired writes into "edcliente".
  int operator_ = 0;
  int insured_ = 0;
};

void TestFrmProducao::initTestCase() { startAsTeste(); }

void TestFrmProducao::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  QString error;
  // A failed clean fills error, and its text becomes the failure message.
  QVERIFY2(RegistryFixture::clean({"seguros", "seguros_clientes", "historico_seguros", "docreceber", "conta_produtor",
                                   "rastro", "clientes", "produtos", "fornecedores", "com_prod_filial",
                                   "com_segur_corretora", "formapagto", "sinistros"},
                                  &error),
           qPrintable(error));
  // The SINISTRO status is removed so that claimNeedsTheStatusSinistro starts without it and adds
  // it itself.
  QVERIFY(run(QStringLiteral("delete from statusprop where nome = 'SINISTRO'")));
  operator_ = insertRow(QStringLiteral("clientes"), {{"nome", "PORTO SEGURO CIA"}, {"fantasia", "PORTO SEGURO"}});
  insertRow(QStringLiteral("produtos"), {{"nome", "AUTO PASSEIO"}, {"ativo", "S"}});
  insertRow(QStringLiteral("fornecedores"),
            {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}, {"ativo", "S"}});
  insertRow(QStringLiteral("formapagto"), {{"codigo", "BO"}, {"descricao", "BOLETO"}});
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{"nome", "CARLOS MOTA"}, {"cnpj_cpf", "52998224725"}});
  // Commission rates for the operator under tipo "03", the tipo the saved Auto sale carries.
  insertRow(QStringLiteral("com_segur_corretora"),
            {{"seguradora", operator_}, {"tipo", "03"}, {"com2", 10}, {"com3", 5}, {"com4", 2}, {"com5", 1}});
}

void TestFrmProducao::cleanup() {
  // Clears any screen hook a test installed, so later tests open screens normally.
  Screens::setHook({});
  messages_.reset();
}

int TestFrmProducao::saveNewSale(TFrmProducao &screen) {
  chooseLine(screen);
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen, insured_);
  button(&screen, QStringLiteral("btgravar"))->click();
  return screen.currentSale();
}

void TestFrmProducao::menuOpensTheScreen() {
  QStringList opened;
  noteOpenedScreens(&opened);
  TFrmPrincipal window;
  findMenuAction(window.menuBar(), QStringLiteral("Produção > AUTO/RE/Consorcio/Vidas > Cadastro"))->trigger();
  // Exactly one screen opens for that menu path, and it is TFrmProducao.
  QCOMPARE(opened, QStringList{QStringLiteral("TFrmProducao")});
}

// Each row leaves one of the three selections empty; the last leaves none and expects no message.
void TestFrmProducao::newNeedsTheSelection_data() {
  QTest::addColumn<QString>("missing");
  QTest::addColumn<QString>("message");
  QTest::newRow("operator") << "cbseguradora" << "Escolha uma Seguradora!!!";
  QTest::newRow("product") << "cbproduto" << "Escolha um Produto!!!";
  QTest::newRow("line") << "cbramo" << "Escolha um Ramo!!!";
  QTest::newRow("all chosen") << "" << "";
}

void TestFrmProducao::newNeedsTheSelection() {
  QFETCH(QString, missing);
  QFETCH(QString, message);
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  // Before any selection, the filter's start date is today.
  QCOMPARE(child<DateEdit>(&screen, QStringLiteral("medatainicial"))->date(), QDate::currentDate());
  chooseLine(screen);
  // chooseLine set all three combos; only the row's combo is emptied again.
  if (!missing.isEmpty()) emptyField(combo(&screen, missing));
  button(&screen, QStringLiteral("btnovo"))->click();
  // A refused "Novo" shows one message, stays in Browse and puts the focus on the empty combo.
  if (!missing.isEmpty()) {
    QCOMPARE(messages_->texts(), QStringList{message});
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
    QCOMPARE(QApplication::focusWidget(), combo(&screen, missing));
    return;
  }
  QCOMPARE(messages_->texts(), QStringList{});
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(child<DateEdit>(&screen, QStringLiteral("medata"))->date(), QDate::currentDate());
  QCOMPARE(combo(&screen, QStringLiteral("cbstatus"))->currentText(), QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO"));
  // Of the six boxes, only "chsn" and "chMercado" start checked.
  for (const char *name : {"chsn", "chrn", "chendosso", "chrea", "chRede", "chMercado"})
    QCOMPARE(child<QCheckBox>(&screen, QLatin1String(name))->isChecked(),
             qstrcmp(name, "chsn") == 0 || qstrcmp(name, "chMercado") == 0);
  QCOMPARE(QApplication::focusWidget(), edit(&screen, QStringLiteral("edcliente")));
}

void TestFrmProducao::saveChecksRunInOrder_data() { addSaveCheckRows(kChecks); }

void TestFrmProducao::saveChecksRunInOrder() {
  QFETCH(QString, field);
  QFETCH(QString, message);
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  chooseLine(screen);
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen, insured_);
  // This field and every later one left empty: this field's message comes first.
  emptyFrom(&screen, kChecks, field);
  // Only the message from "Gravar" is counted.
  messages_->clear();
  button(&screen, QStringLiteral("btgravar"))->click();
  verifySaveRefused(*messages_, screen, message);
  // A failed comparison inside verifySaveRefused marks the test failed but still returns here, so
  // the extra check is skipped.
  if (QTest::currentTestFailed()) return;
  // A vehicle is required for "AUTO" only.
  if (field == QLatin1String("edveiculo")) {
    // emptyFrom also emptied the later fields, "cbseguradora" among them, which fillRequired does
    // not set; chooseLine sets it again before the line is switched to "RE".
    chooseLine(screen);
    fillRequired(screen, insured_);
    emptyField(edit(&screen, QStringLiteral("edveiculo")));
    choose(&screen, QStringLiteral("cbramo"), QStringLiteral("RE"));
    messages_->clear();
    button(&screen, QStringLiteral("btgravar"))->click();
    QCOMPARE(messages_->texts(), QStringList{});
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
    // Only one sale row exists, so the scalar reads it: the RE sale is saved with tipo "04", where
    // the Auto sale is saved with "03".
    QCOMPARE(scalar(QStringLiteral("select tipo from seguros")).toString(), QStringLiteral("04"));
  }
}

void TestFrmProducao::newThenChangedSaleGetsItsInstallments() {
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  chooseLine(screen);
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen, insured_);
  // Leaving "Prêmio Liq." with "Parcelas" filled proposes the installment amount.
  edit(&screen, QStringLiteral("edpremio"))->setFocus();
  // Typed without separators; Enter leaves the field and runs its exit check.
  edit(&screen, QStringLiteral("edpremio"))->setText(QStringLiteral("1200"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(edit(&screen, QStringLiteral("edpremio"))->text(), QStringLiteral("1.200,00"));
  // 1.200,00 over the 4 installments of "edparc" gives 300,00, which replaces the 250,00
  // fillRequired wrote.
  QCOMPARE(edit(&screen, QStringLiteral("edvlrparcelas"))->text(), QStringLiteral("300,00"));
  // An unknown insured is refused on leaving the field.
  auto *cliente = edit(&screen, QStringLiteral("edcliente"));
  cliente->setFocus();
  // Init inserted a single insured row, so this code names none.
  cliente->setText(QString::number(insured_ + 100));
  QTest::keyClick(cliente, Qt::Key_Return);
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Segurado não Localizado")});
  QCOMPARE(QApplication::focusWidget(), cliente);
  cliente->setText(QString::number(insured_));
  QTest::keyClick(cliente, Qt::Key_Return);
  // The known code fills the insured's name label.
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbnomecliente"))->text(), QStringLiteral("CARLOS MOTA"));
  button(&screen, QStringLiteral("btgravar"))->click();
  // messages_ was not cleared after the refusal, so the one message is "Segurado não Localizado":
  // "Gravar" added none.
  QCOMPARE(messages_->texts().size(), 1);
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  const int sale = screen.currentSale();
  QVERIFY(sale > 0);
  // The code is shown zero-padded to six digits, so code 37 reads "000037".
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbcodigo"))->text(), QStringLiteral("%1").arg(sale, 6, 10, QChar('0')));
  // Read back: tipo 03, the 1200 premium as commissioned value, 300 per installment, 4
  // installments, 20 commission, 5 discount, BO as the payment code of BOLETO, and status 5.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, vlrcomissionado, vlrparcelas, parcA, comA, descA, "
                                 "formapgtoA, status_prop) from seguros where codigo = ?"),
                  {sale})
               .toString(),
           QStringLiteral("03|1200|300|4|20|5|BO|5"));
  // Saving a new sale posts no receivables.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  // The initial list holds the new Auto sale.
  QCOMPARE(screen.dataset()->value(QStringLiteral("codigo")).toInt(), sale);

  button(&screen, QStringLiteral("btalterar"))->click();
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  edit(&screen, QStringLiteral("edapolice"))->setText(QStringLiteral("POL-1"));
  button(&screen, QStringLiteral("btgravar"))->click();
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // Saving the change that sets a policy number posts 24 receivable rows, each tied to the sale by
  // producao and carrying the policy in nf.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and nf = 'POL-1'"), {sale}), 24);
  QCOMPARE(screen.dataset()->value(QStringLiteral("apolice")).toString(), QStringLiteral("POL-1"));
  QCOMPARE(edit(&screen, QStringLiteral("edapolice"))->text(), QStringLiteral("POL-1"));
  // Two trail rows under AUTO follow the two saves, the insert and the change.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'AUTO'")), 2);
}

void TestFrmProducao::filterNarrowsTheList() {
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  const int sale = saveNewSale(screen);
  QVERIFY(sale > 0);
  auto *nome = edit(&screen, QStringLiteral("ednomesegurado"));
  // In the same widened period, "MOTA" matches "CARLOS MOTA" and lists 1 sale; "OUTRO" lists none.
  for (const auto &[text, listed] : {std::pair{"MOTA", 1}, std::pair{"OUTRO", 0}}) {
    nome->setText(QLatin1String(text));
    // The sale was produced on 02/10/2024: the period of today finds nothing until it is widened.
    child<DateEdit>(&screen, QStringLiteral("medatainicial"))->setDate(QDate(2024, 10, 1));
    button(&screen, QStringLiteral("btfiltrar"))->click();
    QCOMPARE(screen.dataset()->rowCount(), listed);
  }
  // Back to the default filter, with no name and today's date, the list is empty and no sale stays
  // current.
  nome->clear();
  child<DateEdit>(&screen, QStringLiteral("medatainicial"))->setDate(QDate::currentDate());
  button(&screen, QStringLiteral("btfiltrar"))->click();
  QCOMPARE(screen.dataset()->rowCount(), 0);
  QCOMPARE(screen.currentSale(), 0);
}

void TestFrmProducao::f10OnTheInsuredOpensTheClients() {
  QStringList opened;
  noteOpenedScreens(&opened);
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  chooseLine(screen);
  button(&screen, QStringLiteral("btnovo"))->click();
  QCOMPARE(QApplication::focusWidget(), edit(&screen, QStringLiteral("edcliente")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
  // F10 on the insured field opens the client screen for Auto insureds.
  QCOMPARE(opened, QStringList{QStringLiteral("TFrmClientesAuto")});
}

void TestFrmProducao::claimNeedsTheStatusSinistro() {
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  const int sale = saveNewSale(screen);
  QVERIFY(sale > 0);
  auto *tabs = child<QTabWidget>(&screen, QStringLiteral("PageControl1"));
  // Index 2 holds the claim fields; a refusal sends the user back to index 0.
  tabs->setCurrentIndex(2);
  child<DateEdit>(&screen, QStringLiteral("medatasinistro"))->setDate(QDate(2024, 11, 3));
  choose(&screen, QStringLiteral("cbtiposinistro"), QStringLiteral("TOTAL"));
  choose(&screen, QStringLiteral("cbutilizado"), QStringLiteral("AMBOS"));
  messages_->clear();
  // The sale still has its default status, so the claim is refused, the focus goes to "Alterar"
  // and no claim row is written.
  button(&screen, QStringLiteral("btinserir"))->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Altere o Status da Apólice para Sinistro!")});
  QCOMPARE(tabs->currentIndex(), 0);
  QCOMPARE(QApplication::focusWidget(), button(&screen, QStringLiteral("btalterar")));
  QCOMPARE(rows(QStringLiteral("select count(*) from sinistros")), 0);

  // The SINISTRO status is added before a second screen is built, and the sale is then loaded into
  // it by code.
  insertRow(QStringLiteral("statusprop"), {{"nome", "SINISTRO"}, {"ativo", "S"}});
  screen.close();
  TFrmProducao again;
  QVERIFY(showActive(&again));
  again.loadSale(sale);
  choose(&again, QStringLiteral("cbstatus"), QStringLiteral("SINISTRO"));
  child<DateEdit>(&again, QStringLiteral("medatasinistro"))->setDate(QDate(2024, 11, 3));
  choose(&again, QStringLiteral("cbtiposinistro"), QStringLiteral("TOTAL"));
  choose(&again, QStringLiteral("cbutilizado"), QStringLiteral("AMBOS"));
  messages_->clear();
  button(&again, QStringLiteral("btinserir"))->click();
  QCOMPARE(messages_->texts(), QStringList{});
  auto *claims = child<RecordGrid>(&again, QStringLiteral("DBGrid2"));
  QCOMPARE(claims->dataset()->rowCount(), 1);
  // Claim grid cells: column 0 is the date as dd/MM/yyyy, 1 is the type and 5 is the "utilizado"
  // choice.
  QCOMPARE(claims->cellText(0, 0), QStringLiteral("03/11/2024"));
  QCOMPARE(claims->cellText(0, 1), QStringLiteral("TOTAL"));
  QCOMPARE(claims->cellText(0, 5), QStringLiteral("AMBOS"));
}

void TestFrmProducao::advanceAsksAndPostsOnce() {
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  const int sale = saveNewSale(screen);
  QVERIFY(sale > 0);
  // "Não" posts nothing; "Sim" the one entry of 105,00 (1.000,00 × 15 % × 70 %); again, nothing more.
  for (auto answer : {QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes}) {
    messages_->clear();
    messages_->answer(answer);
    button(&screen, QStringLiteral("btcalcular"))->click();
    // Each click asks the same question under the same title, whatever the earlier answers were.
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Confirma Liberação?")});
    QCOMPARE(messages_->calls.first().title, QStringLiteral("Liberar Comissão"));
  }
  // After No, Yes and Yes, one credit row exists, of 105.
  QCOMPARE(firstColumn(QStringLiteral("select credito from conta_produtor where producao = ?"), {sale}),
           QStringList{QStringLiteral("105")});
}

void TestFrmProducao::deletionAsksAndKeepsInstallments() {
  TFrmProducao screen;
  QVERIFY(showActive(&screen));
  const int sale = saveNewSale(screen);
  QVERIFY(sale > 0);
  // Setting a policy number posts the 24 receivables, which deletion must leave in place.
  button(&screen, QStringLiteral("btalterar"))->click();
  edit(&screen, QStringLiteral("edapolice"))->setText(QStringLiteral("POL-1"));
  button(&screen, QStringLiteral("btgravar"))->click();
  // Cancel keeps the sale row; Yes deletes it.
  for (auto answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
    messages_->clear();
    messages_->answer(answer);
    button(&screen, QStringLiteral("btexcluir"))->click();
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja excluir o registro?")});
    QCOMPARE(messages_->calls.first().title, QStringLiteral("Velmora"));
    QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), answer == QMessageBox::Yes ? 0 : 1);
  }
  // Once the sale is deleted, no sale is current.
  QCOMPARE(screen.currentSale(), 0);
  // The 24 receivables of the deleted sale remain.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 24);
  // The deletion writes one trail row, with operation E.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'AUTO' and operacao = 'E'")), 1);
}

QTEST_MAIN(TestFrmProducao)
#include "tst_frmproducao.moc"
