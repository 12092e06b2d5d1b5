// The individual and Adesão screen's wiring: the menu and tool button, the save checks in order, a new
// Adesão sale saved with its schedule and shown with its documents, the CPF/CNPJ check by length, the
// stored proposal shown instead of a second one, the list of every line with F3 and F5, the deletion,
// the commission advance and the dependents of the sale.
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "production/core/indsale.h"
#include "production/frmplanosaudeind.h"
#include "tests/app/menuhelpers.h"
#include "tests/production/salescreentests.h"

namespace {

// Tests the individual/Adesão sale screen against a test database. init empties the sale-related
// tables and seeds one operator, product, seller and administrator. It also adds a type 05
// commission row (80/70/60/10) and keeps the new ids in fields. Screens are built directly, shown
// active and driven through their child widgets with the shared sale-screen helpers. saleOf stores
// a sale through IndSale::saveNew for the tests that start from a saved one. Message boxes are
// recorded with scripted answers, except in the last test, which uses real boxes answered by
// BoxAnswerer.
const QString kCpf = QStringLiteral("52998224725");

// The order matters: saveChecksRunInOrder empties one field and every later one, so the first
// empty field's message must be the one shown. CPF comes first, then the proposal checks, value,
// lives and the address.
const SaveChecks kChecks = SaveChecks{{"mecpf", "CPF do Segurado Deve Ser Preenchido"}} + proposalChecks() +
                           SaveChecks{{"edvalor", "Valor Deve Ser Preenchido"},
                                      {"edvidas", "Nº de Vidas Deve Ser Preenchido"}} +
                           addressChecks();

// Every field "Gravar" requires, as a person would leave them (without running the exit checks).
void fillRequired(TFrmPlanoSaudeInd &s, const QString &proposta = QStringLiteral("IND-1")) {
  // setValue fills the masked field without its exit check, the same as the other setText calls
  // here.
  child<MaskedEdit>(&s, QStringLiteral("mecpf"))->setValue(kCpf);
  fillSale(&s, QStringLiteral("MARIA DA SILVA"), QStringLiteral("INDIVIDUAL SAUDE"), proposta,
           QStringLiteral("RUA DAS FLORES, 5"));
  // Comma decimal, stored as 500 in vlrcomissionado.
  edit(&s, QStringLiteral("edvalor"))->setText(QStringLiteral("500,00"));
  edit(&s, QStringLiteral("edvidas"))->setText(QStringLiteral("2"));
}

}  // namespace

class TestFrmPlanoSaudeInd : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menuAndToolButtonOpenTheScreen();
  void saveChecksRunInOrder_data();
  void saveChecksRunInOrder();
  void adesaoSaleIsSavedWithItsScheduleAndDocuments();
  void documentIsCheckedByItsLength_data();
  void documentIsCheckedByItsLength();
  void storedProposalIsShownInstead();
  void listCommandsOverEveryLine();
  void deletionAsksAndKeepsTheInstallments();
  void commissionAdvanceAsksFirst();
  void dependentsAreLinkedToTheSale();
  void enterLeavesTheEmptiedAdministratorAfterItsMessage();

 private:
  // Returns the code of the saved sale; administradora 0 is passed when no administrator is
  // wanted.
  int saleOf(const QString &proposta, int administradora = 0);

  std::unique_ptr<ScriptedMessages> messages_;
  // Ids returned by insertRow in init, used to build expected values such as the administrator in
  // the saved row.
  int bradesco_ = 0, produto_ = 0, vendedor_ = 0, adma_ = 0;
};

void TestFrmPlanoSaudeInd::initTestCase() { startAsTeste(); }

void TestFrmPlanoSaudeInd::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  QString error;
  QVERIFY2(RegistryFixture::clean({"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
                                   "historico_seguros", "docreceber", "conta_produtor", "rastro", "clientes",
                                   "produtos", "fornecedores", "com_prod_filial", "adma"},
                                  &error),
           qPrintable(error));
  QVERIFY(run(QStringLiteral("update usuarios set individual = '5'")));
  // Each insertRow returns the new row's code, kept for the expected values and for saleOf.
  bradesco_ = insertRow(QStringLiteral("clientes"), {{"nome", "BRADESCO SAUDE SA"}, {"fantasia", "BRADESCO"}});
  produto_ = insertRow(QStringLiteral("produtos"), {{"nome", "INDIVIDUAL SAUDE"}, {"ativo", "S"}});
  vendedor_ = insertRow(QStringLiteral("fornecedores"),
                        {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}});
  adma_ = insertRow(QStringLiteral("adma"), {{"nome", "QUALICORP"}, {"ativo", "S"}});
  // Commission for this operator, product and administrator, with seller 0. The saved Adesão sale
  // shows com3 60 and com4 10 from here, while com1 takes the 12,5 typed on the screen.
  insertRow(QStringLiteral("com_prod_filial"), {{"seguradora", bradesco_}, {"vendedor", 0}, {"filial", 1},
                                               {"produto", produto_}, {"tipo", "05"}, {"adma", adma_},
                                               {"com1", 80}, {"com2", 70}, {"com3", 60}, {"com4", 10}});
}

void TestFrmPlanoSaudeInd::cleanup() {
  Screens::setHook({});
  messages_.reset();
}

// A sale saved through the core, with a start of cover.
int TestFrmPlanoSaudeInd::saleOf(const QString &proposta, int administradora) {
  // An insured and a proposal are built as the core expects them. A failed save is only logged,
  // leaving the caller's own checks to fail.
  IndSale::Insured i;
  i.cpf = kCpf;
  i.nome = QStringLiteral("MARIA DA SILVA");
  IndSale::Proposal p;
  p.produto = produto_;
  p.proposta = proposta;
  p.seguradora = bradesco_;
  p.vendedor = vendedor_;
  p.statusProp = 5;
  p.statusNome = QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO");
  p.producao = QDate(2024, 3, 10);
  p.efetivacao = QDate(2024, 4, 1);
  // 50000 centavos is 500.00, the credit later seen in conta_produtor.
  p.vlrcomissionado = Money::fromCentavos(50000);
  p.administradora = administradora;
  IndSale::Saved saved;
  QString error;
  if (!IndSale::saveNew(i, p, &saved, &error)) qWarning("%s", qPrintable(error));
  return saved.codigo;
}

void TestFrmPlanoSaudeInd::menuAndToolButtonOpenTheScreen() {
  QStringList opened;
  // Records every screen opened, so the tool button and the menu entry must each add one.
  noteOpenedScreens(&opened);
  TFrmPrincipal window;
  child<QToolButton>(&window, QStringLiteral("tbadesao"))->click();
  findMenuAction(window.menuBar(), QStringLiteral("Produção > Individual/Adesão > Cadastro"))->trigger();
  QCOMPARE(opened, (QStringList{QStringLiteral("TFrmPlanoSaudeInd"), QStringLiteral("TFrmPlanoSaudeInd")}));
}

void TestFrmPlanoSaudeInd::saveChecksRunInOrder_data() { addSaveCheckRows(kChecks); }

void TestFrmPlanoSaudeInd::saveChecksRunInOrder() {
  QFETCH(QString, field);
  QFETCH(QString, message);
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen);
  // This field and every later one left empty: this field's message comes first.
  emptyFrom(&screen, kChecks, field);
  button(&screen, QStringLiteral("btgravar"))->click();

  // fieldOf maps the focused widget, which may be an inner editor, to its field; focus must rest
  // on the field that failed.
  QCOMPARE(screen.behaviour().fieldOf(QApplication::focusWidget())->objectName(), field);
  verifySaveRefused(*messages_, screen, message);
}

// Also checks that a second save after a change adds no installments.
void TestFrmPlanoSaudeInd::adesaoSaleIsSavedWithItsScheduleAndDocuments() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  TFrmPlanoSaudeInd screen;
  screen.setDocumentsFolder(folder.path());
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  fillRequired(screen);
  // Naming the administrator makes this an Adesão sale; its id is expected in the saved row.
  combo(&screen, QStringLiteral("cbadministradora"))->setEditText(QStringLiteral("QUALICORP"));
  edit(&screen, QStringLiteral("edcom1"))->setText(QStringLiteral("12,5"));
  child<DateEdit>(&screen, QStringLiteral("meefetivacao"))->setDate(QDate(2024, 4, 1));
  button(&screen, QStringLiteral("btgravar"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));

  const int sale = scalar(QStringLiteral("select codigo from seguros where proposta = 'IND-1'")).toInt();
  QVERIFY(sale > 0);
  QCOMPARE(screen.currentSale(), sale);
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, administradora, com1, com3, com4, vidas, vlrcomissionado) "
                                 "from seguros"))
               .toString(),
           QStringLiteral("05|%1|12.5|60|10|2|500").arg(adma_));
  // The schedule of receivables created by the save; the same count is checked after the change to
  // show nothing is added twice.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 22);
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid3"))->dataset()->rowCount(), 1);
  // The CPF is shown formatted: 52998224725 becomes 529.982.247-25.
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbcnpjT"))->text(), QStringLiteral("529.982.247-25"));
  QCOMPARE(QApplication::focusWidget(), button(&screen, QStringLiteral("btnovo")));

  // Its documents are listed when the sale is shown.
  const QString number = QStringLiteral("%1").arg(sale, 6, 10, QLatin1Char('0'));
  for (const QString &name : {number + QStringLiteral(" proposta.pdf"), QStringLiteral("999999.pdf")}) {
    QFile f(QDir(folder.path()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  screen.loadSale(sale);
  auto *dossier = child<QListWidget>(&screen, QStringLiteral("lbdossie"));
  QCOMPARE(dossier->count(), 1);
  QCOMPARE(dossier->item(0)->text(), number + QStringLiteral(" proposta.pdf"));
  QCOMPARE(dossier->toolTip(), QStringLiteral("Dê um duplo clique para abrir o documento"));

  // A change keeps the line and adds no installment twice.
  button(&screen, QStringLiteral("btalterar"))->click();
  combo(&screen, QStringLiteral("cbstatus"))->setEditText(QStringLiteral("06-PROCESSO FINALIZADO"));
  button(&screen, QStringLiteral("btgravar"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 22);
  // tipo 05, status 6 and com1 12.5 concatenate to "05612.5".
  QCOMPARE(scalar(QStringLiteral("select concat(tipo, status_prop, com1) from seguros")).toString(),
           QStringLiteral("05612.5"));
  // One trace row for the insert and one for the change.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'ADESÃO'")), 2);
}

void TestFrmPlanoSaudeInd::documentIsCheckedByItsLength_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("question");  // the title asked, empty: none
  QTest::addColumn<QString>("name");      // the name shown after leaving the field
  // The length decides the check: up to eleven digits is a CPF (even "1234"), fourteen a CNPJ. A
  // valid CPF of a stored person fills the name.
  QTest::newRow("valid CPF of a registered person") << kCpf << "" << "JOSE REGISTRADO";
  QTest::newRow("invalid CPF") << "52998224700" << "C.P.F. inválido" << "";
  QTest::newRow("short number is a CPF") << "1234" << "C.P.F. inválido" << "";
  QTest::newRow("valid CNPJ, nobody registered") << "11222333000181" << "" << "";
  QTest::newRow("invalid CNPJ") << "11222333000100" << "CNPJ inválido" << "";
}

void TestFrmPlanoSaudeInd::documentIsCheckedByItsLength() {
  QFETCH(QString, typed);
  QFETCH(QString, question);
  QFETCH(QString, name);
  insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", kCpf}, {"nome", "JOSE REGISTRADO"}, {"mae", "ANA"}});
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  button(&screen, QStringLiteral("btnovo"))->click();
  auto *mecpf = child<MaskedEdit>(&screen, QStringLiteral("mecpf"));
  mecpf->setText(typed);
  // Answered before the exit runs, so an invalid document leads the user back to the field.
  messages_->answer(QMessageBox::No);
  // The exit check is run directly instead of by moving the focus, and its result tells whether
  // leaving is allowed.
  const bool passed = screen.behaviour().runExit(mecpf);
  if (question.isEmpty()) {
    QVERIFY(passed);
    QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  } else {
    QVERIFY(!passed);  // "Não" returns to the field
    QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Deseja Prosseguir?")});
    QCOMPARE(messages_->calls.at(0).title, question);
  }
  QCOMPARE(edit(&screen, QStringLiteral("ednomeS"))->text(), name);
}

void TestFrmPlanoSaudeInd::storedProposalIsShownInstead() {
  const int stored = saleOf(QStringLiteral("IND-7"));
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(stored);
  // Novo clears the current sale to 0 before the repeated proposal is typed.
  button(&screen, QStringLiteral("btnovo"))->click();
  QCOMPARE(screen.currentSale(), 0);
  combo(&screen, QStringLiteral("cbseguradora"))->setEditText(QStringLiteral("BRADESCO"));
  edit(&screen, QStringLiteral("edproposta"))->setText(QStringLiteral("IND-7"));
  QVERIFY(!screen.behaviour().runExit(edit(&screen, QStringLiteral("edproposta"))));
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Proposta já Cadastrada!")});
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Atenção"));
  // The switch back to browsing, with the stored sale loaded, comes after the message, hence the
  // retrying compare.
  QTRY_COMPARE(screen.state(), RecordScreen::State::Browse);
  QCOMPARE(screen.currentSale(), stored);
  QCOMPARE(edit(&screen, QStringLiteral("ednomeS"))->text(), QStringLiteral("MARIA DA SILVA"));
  // Still one sale: no second one is created for the same proposal.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 1);
}

void TestFrmPlanoSaudeInd::listCommandsOverEveryLine() {
  const int individual = saleOf(QStringLiteral("IND-1"));
  const int adesao = saleOf(QStringLiteral("IND-2"), adma_);
  // Empties the receivables so that the counts below come from F5 alone.
  QVERIFY(run(QStringLiteral("delete from docreceber")));
  // A company sale with a start of cover is listed but keeps its own schedule.
  const int company = insertRow(QStringLiteral("seguros"),
                                {{"tipo", "01"}, {"segurado", scalar(QStringLiteral("select segurado from seguros limit 1"))},
                                 {"produto", produto_}, {"proposta", "PME-1"}, {"seguradora", bradesco_},
                                 {"vendedor", vendedor_}, {"producao", "2024-03-10"}, {"efetivacao", "2024-04-01"},
                                 {"vlrcomissionado", 100}});
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  // rbgeral lists every line, so all three sales appear.
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  QCOMPARE(screen.dataset()->rowCount(), 3);
  RecordGrid *grid = screen.grid();

  // F5: the individual-plan schedule of the Individual and Adesão sales, nothing for the company sale.
  messages_->answer(QMessageBox::Yes);
  QTest::keyClick(grid, Qt::Key_F5);
  QCOMPARE(messages_->texts(),
           (QStringList{QStringLiteral("Confirma Operação?"), QStringLiteral("Processamento Finalizado!")}));
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Atualizar Contas a Receber"));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {adesao}), 22);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {company}), 0);
  Q_UNUSED(individual);
  messages_->clear();

  // F3 on the Adesão sale: a line code that is none is refused; "02" makes it Individual.
  QVERIFY(screen.dataset()->locate(QStringLiteral("codigo"), adesao));
  // 99 is refused as a line code and the type stays 05.
  messages_->answerInput(QStringLiteral("99"));
  QTest::keyClick(grid, Qt::Key_F3);
  QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Alterar Proposta de Adesão/Individual"),
                                            QStringLiteral("Ramo Inválido!")}));
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Confirma Alteração?"));
  QCOMPARE(scalar(QStringLiteral("select tipo from seguros where codigo = ?"), {adesao}).toString(), QStringLiteral("05"));
  // 02 makes the sale Individual and clears its administrator, shown as '-' by the coalesce.
  messages_->answerInput(QStringLiteral("02"));
  QTest::keyClick(grid, Qt::Key_F3);
  QCOMPARE(scalar(QStringLiteral("select concat(tipo, coalesce(administradora, '-')) from seguros where codigo = ?"),
                  {adesao})
               .toString(),
           QStringLiteral("02-"));
}

void TestFrmPlanoSaudeInd::deletionAsksAndKeepsTheInstallments() {
  const int sale = saleOf(QStringLiteral("IND-5"));
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  // Without a loaded sale, deletion only asks for a record to be selected.
  button(&screen, QStringLiteral("btexcluir"))->click();
  QCOMPARE(messages_->texts(), QStringList{QStringLiteral("Selecione um Registro")});
  messages_->clear();

  screen.loadSale(sale);
  // "No" keeps the sale; the following "Yes" deletes it, but its 22 receivables stay.
  messages_->answer(QMessageBox::No);
  button(&screen, QStringLiteral("btexcluir"))->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 1);
  messages_->answer(QMessageBox::Yes);
  button(&screen, QStringLiteral("btexcluir"))->click();
  // The first call is the question answered No: title Velmora, with Yes, No and Cancel offered.
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Velmora"));
  QCOMPARE(messages_->calls.at(0).buttons, Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 22);
  QCOMPARE(screen.currentSale(), 0);
  QVERIFY(edit(&screen, QStringLiteral("ednomeS"))->text().isEmpty());
}

void TestFrmPlanoSaudeInd::commissionAdvanceAsksFirst() {
  // The saved sale has a commissioned value of 500 and the commission row seeded in init.
  const int sale = saleOf(QStringLiteral("IND-3"));
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(sale);
  // "No" releases nothing; then two confirmed releases still leave a single conta_produtor row.
  messages_->answer(QMessageBox::No);
  button(&screen, QStringLiteral("btcalcular"))->click();
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  messages_->answer(QMessageBox::Yes);
  button(&screen, QStringLiteral("btcalcular"))->click();
  messages_->answer(QMessageBox::Yes);
  button(&screen, QStringLiteral("btcalcular"))->click();
  QCOMPARE(messages_->texts(), (QStringList{QStringLiteral("Confirma Liberação?"), QStringLiteral("Confirma Liberação?"),
                                            QStringLiteral("Confirma Liberação?")}));
  QCOMPARE(messages_->calls.at(0).title, QStringLiteral("Liberar Comissão"));
  // One row, commission 100, credit 500 and proposal IND-3, the same after the second release.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', count(*), max(comissao), max(credito), max(proposta)) "
                                 "from conta_produtor where producao = ?"),
                  {sale})
               .toString(),
           QStringLiteral("1|100|500|IND-3"));
}

void TestFrmPlanoSaudeInd::dependentsAreLinkedToTheSale() {
  const int sale = saleOf(QStringLiteral("IND-9"));
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  screen.loadSale(sale);
  // Page 2 holds the dependents, headed by the sale's proposal in lbpropostaT.
  screen.pages()->setCurrentIndex(2);
  QCOMPARE(child<QLabel>(&screen, QStringLiteral("lbpropostaT"))->text(), QStringLiteral("IND-9"));
  button(&screen, QStringLiteral("btnovoT"))->click();
  child<DateEdit>(&screen, QStringLiteral("medtnascT"))->setDate(QDate(2015, 6, 1));
  for (auto [name, text] : {std::pair{"ednomeT", "PEDRO DA SILVA"}, {"edparentesco", "FILHO"}, {"edpesoT", "30"},
                            {"edalturaT", "1,30"}, {"edmaeT", "MARIA DA SILVA"}})
    edit(&screen, QString::fromLatin1(name))->setText(QString::fromLatin1(text));
  combo(&screen, QStringLiteral("cbsexoT"))->setCurrentIndex(0);
  combo(&screen, QStringLiteral("cbestcivilT"))->setCurrentIndex(0);
  button(&screen, QStringLiteral("btgravarT"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  const int dependent = scalar(QStringLiteral("select codigo from seguros_clientes where nome = 'PEDRO DA SILVA'")).toInt();
  // A new dependent is linked with favorecido and terceiro both set to its own code.
  QCOMPARE(scalar(QStringLiteral("select concat(favorecido, '|', terceiro) from seguros_idterceiros where seguro = ?"),
                  {sale})
               .toString(),
           QStringLiteral("%1|%1").arg(dependent));
  auto *list = child<RecordGrid>(&screen, QStringLiteral("DBGrid2"));
  QCOMPARE(list->dataset()->rowCount(), 1);
  // The trace for the dependent holds the mother's name typed in edmaeT.
  QCOMPARE(scalar(QStringLiteral("select obs from rastro where rotina = 'TERCEIRO'")).toString(),
           QStringLiteral("MARIA DA SILVA"));

  // A dependent linked under another party (a sale that was a company sale) is listed too, and changed
  // under that link.
  const int other = insertRow(QStringLiteral("seguros_clientes"), {{"nome", "ANA DA SILVA"}, {"mae", "JOANA"}});
  // This link names 4242 as favorecido, not the dependent, and the change below must keep it.
  insertRow(QStringLiteral("seguros_idterceiros"), {{"seguro", sale}, {"favorecido", 4242}, {"terceiro", other}});
  screen.loadSale(sale);
  screen.pages()->setCurrentIndex(2);
  QCOMPARE(list->dataset()->rowCount(), 2);
  QVERIFY(list->dataset()->locate(QStringLiteral("codigo"), other));
  // Clicking the located row loads that dependent into the fields before Alterar.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(list->dataset()->row(), 0)).center());
  QCOMPARE(edit(&screen, QStringLiteral("ednomeT"))->text(), QStringLiteral("ANA DA SILVA"));
  button(&screen, QStringLiteral("btalterarT"))->click();
  for (auto [name, text] : {std::pair{"edparentesco", "FILHA"}, {"edpesoT", "20"}, {"edalturaT", "1,10"}})
    edit(&screen, QString::fromLatin1(name))->setText(QString::fromLatin1(text));
  child<DateEdit>(&screen, QStringLiteral("medtnascT"))->setDate(QDate(2018, 2, 1));
  combo(&screen, QStringLiteral("cbsexoT"))->setCurrentIndex(1);
  combo(&screen, QStringLiteral("cbestcivilT"))->setCurrentIndex(0);
  combo(&screen, QStringLiteral("cbcarenciaT"))->setCurrentIndex(1);
  edit(&screen, QStringLiteral("edconvenioT"))->setText(QStringLiteral("sesc"));
  button(&screen, QStringLiteral("btgravarT"))->click();
  QVERIFY2(messages_->calls.isEmpty(), qPrintable(messages_->texts().join(u'|')));
  // favorecido 4242 is kept; carencia index 1 is stored as S along with the convenio.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', favorecido, carencia, convenio) from seguros_idterceiros "
                                  "where seguro = ? and terceiro = ?"),
                  {sale, other})
               .toString(),
           QStringLiteral("4242|S|sesc"));
}

void TestFrmPlanoSaudeInd::enterLeavesTheEmptiedAdministratorAfterItsMessage() {
  // The real box, answered with Enter; the keys as the window receives them.
  messages_.reset();
  BoxAnswerer boxes;
  TFrmPlanoSaudeInd screen;
  QVERIFY(showActive(&screen));
  child<QPushButton>(&screen, QStringLiteral("btnovo"))->click();
  auto *adm = child<QComboBox>(&screen, QStringLiteral("cbadministradora"));
  adm->setFocus();
  // Keys go to the window so that they reach the combo as they would from a user.
  QWindow *window = screen.windowHandle();
  QTest::keyClicks(adm, QStringLiteral("XYZ"));
  // Leaving with an unknown name shows one message and brings focus back to the combo.
  QTest::keyClick(window, Qt::Key_Return);
  QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Administradora não Cadastrada!")});
  QTRY_COMPARE(QApplication::focusWidget(), adm);
  // Select all and delete empty the field; the second Return then moves to the address with no
  // further message.
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_Delete);
  QCOMPARE(adm->currentText(), QString());
  QTest::keyClick(window, Qt::Key_Return);
  QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, QStringLiteral("edenderecoS")));
  QCOMPARE(boxes.texts.size(), 1);
}

QTEST_MAIN(TestFrmPlanoSaudeInd)
#include "tst_frmplanosaudeind.moc"
