// The individual and Adesão sale's core called directly: the commission row by line and administrator
// with the typed "Com. %", the deduction, the individual-plan schedule on both saves, the repeated
// proposal, a refused write taking the whole command back, the deletion, the line change, the
// commission advance, the list of every line, the regeneration over the individual sales and the
// sale's documents.
#include <QTemporaryDir>
#include <QtTest>

#include "data/session.h"
#include "production/core/indsale.h"
#include "production/core/pmelist.h"
#include "production/core/proposallist.h"
#include "tests/production/core/salelist.h"
#include "tests/support/testdatabase.h"

// Calls IndSale, PmeList and ProposalList inside the test process, against the test database
// opened in initTestCase. Before each slot, init empties every table a sale touches and inserts
// fresh operators, products, a seller, a producer, two administrators and three commission rows.
// Their new codes go into the fields.
class TestIndSale : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void newSaleTakesTheRowOfItsLineAndTheDeduction_data();
  void newSaleTakesTheRowOfItsLineAndTheDeduction();
  void changeAddsOnlyTheMissingInstallments();
  void repeatedProposalIsRefused();
  void refusedWriteLeavesNothing_data();
  void refusedWriteLeavesNothing();
  void deletionKeepsTheInstallments();
  void lineChange_data();
  void lineChange();
  void advanceIsPostedOncePerProposal();
  void listSearchesEveryLine_data();
  void listSearchesEveryLine();
  void regenerationVisitsOnlyIndividualSales();
  void dossierListsTheSalesPdfFiles();

 private:
  // Codes of the rows init inserts. They change on every init, so expected strings are built from
  // them rather than written out.
  int bradesco_ = 0, unimed_ = 0, produto_ = 0, vendedor_ = 0, produtor_ = 0, admaA_ = 0, admaB_ = 0;
};

namespace {

// CPF used for the insured in most sales. It also appears in the expected audit obs and in the
// deletion's audit row.
const QString kCpf = QStringLiteral("52998224725");

// Fills every insured field. Passing the same CPF with another name lets a change show that the
// stored insured's name is updated.
IndSale::Insured insured(const QString &cpf = kCpf, const QString &nome = QStringLiteral("MARIA DA SILVA")) {
  IndSale::Insured i;
  i.cpf = cpf;
  i.nome = nome;
  i.dtnasc = QDate(1980, 5, 17);
  i.endereco = QStringLiteral("RUA DAS FLORES, 5");
  i.bairro = QStringLiteral("CENTRO");
  i.cep = QStringLiteral("65010000");
  i.cidade = QStringLiteral("SAO LUIS");
  i.estado = QStringLiteral("MA");
  i.fone1 = QStringLiteral("98988887777");
  i.mae = QStringLiteral("ANA DA SILVA");
  return i;
}

// The sale's line, percentages, deduction and type as one text.
QString stored(int sale) {
  // One row's text, as in "02|15|90|30|5|2|1|3.5|0". coalesce prints '-' only for a null
  // administradora; the Individual rows here expect 0, while a changed line expects '-'.
  return scalar(QStringLiteral("select concat_ws('|', tipo, com1, com2, com3, com4, com5, com6, desccom, "
                               "coalesce(administradora, '-')) from seguros where codigo = ?"),
                {sale})
      .toString();
}

// "count|liquido of 3|liquido of 4" of the sale's installments.
QString schedule(int sale) {
  // For a 500,00 sale on the 02 row, this gives "22|150|25": 22 installments, 150 being 30% of 500
  // (com3) and 25 being 5% (com4).
  return scalar(QStringLiteral("select concat_ws('|', count(*), "
                               "max(case when parc = 3 then liquido end), max(case when parc = 4 then liquido end)) "
                               "from docreceber where producao = ?"),
                {sale})
      .toString();
}

}  // namespace

void TestIndSale::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // "TESTE" is the operator expected in the rastro rows written by the sales.
  Session::instance().login(QStringLiteral("TESTE"));
}

void TestIndSale::init() {
  // Lifts any write refusal that an earlier slot set with TestDatabase::refuse, so the deletes and
  // inserts below can run.
  QVERIFY(TestDatabase::allow());
  for (const char *table : {"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
                            "historico_seguros", "docreceber", "conta_produtor", "rastro", "clientes", "produtos",
                            "fornecedores", "com_prod_filial", "adma"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // BRADESCO's 3.5 reappears as desccom in stored(). UNIMED's -2 ends as desccom 0.
  bradesco_ = insertRow(QStringLiteral("clientes"), {{"nome", "BRADESCO SAUDE SA"}, {"fantasia", "BRADESCO"}, {"taxaind", 3.5}});
  unimed_ = insertRow(QStringLiteral("clientes"), {{"nome", "UNIMED"}, {"fantasia", "UNIMED"}, {"taxaind", -2}});
  produto_ = insertRow(QStringLiteral("produtos"), {{"nome", "INDIVIDUAL SAUDE"}, {"ativo", "S"}});
  // Product with the fixed code 5, used by the productFive row, whose deduction is 0.
  insertRow(QStringLiteral("produtos"), {{"codigo", 5}, {"nome", "PRODUTO CINCO"}, {"ativo", "S"}});
  vendedor_ = insertRow(QStringLiteral("fornecedores"),
                        {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}});
  produtor_ = insertRow(QStringLiteral("fornecedores"),
                        {{"tipo", "J"}, {"nome", "REPASSE CORRETORA LTDA"}, {"fantasia", "REPASSE"}});
  admaA_ = insertRow(QStringLiteral("adma"), {{"nome", "QUALICORP"}, {"ativo", "S"}});
  admaB_ = insertRow(QStringLiteral("adma"), {{"nome", "ALLCARE"}, {"ativo", "S"}});
  // A commission row keyed by operator, producer, branch 1, product, line and administrator, with
  // com1..com6 taken in order from the list.
  const auto row = [&](int seguradora, const char *tipo, int adma, QList<double> com) {
    insertRow(QStringLiteral("com_prod_filial"),
              {{"seguradora", seguradora}, {"vendedor", produtor_}, {"filial", 1}, {"produto", produto_},
               {"tipo", tipo}, {"adma", adma}, {"com1", com[0]}, {"com2", com[1]}, {"com3", com[2]},
               {"com4", com[3]}, {"com5", com[4]}, {"com6", com[5]}});
  };
  // Individual row with no administrator. Its com3 of 30 and com4 of 5 give the 150/25 schedules
  // on 500 and 30/5 on 100.
  row(bradesco_, "02", 0, {100, 90, 30, 5, 2, 1});
  // Adesão row for admaA_ only, so an Adesão sale under admaB_ finds no row.
  row(bradesco_, "05", admaA_, {80, 70, 60, 10, 3, 2});
  // A PME row that no expected value in these slots reads; UNIMED gets no row at all.
  row(bradesco_, "01", 0, {50, 40, 33, 22, 11, 9});
}

// Proposal with status 5, production on 2024-03-10, cover from 2024-04-01, two lives and 500,00
// (50000 centavos). It leaves com1, administradora and codigo as the callers need.
IndSale::Proposal proposalOf(const QString &proposta, int seguradora, int produto, int vendedor, int produtor) {
  IndSale::Proposal p;
  p.produto = produto;
  p.proposta = proposta;
  p.seguradora = seguradora;
  p.vendedor = vendedor;
  p.produtor = produtor;
  p.statusProp = 5;
  p.statusNome = QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO");
  p.producao = QDate(2024, 3, 10);
  p.efetivacao = QDate(2024, 4, 1);
  p.vidas = 2;
  p.vlrcomissionado = Money::fromCentavos(50000);
  return p;
}

void TestIndSale::newSaleTakesTheRowOfItsLineAndTheDeduction_data() {
  QTest::addColumn<QString>("operatorName");
  QTest::addColumn<int>("adma");  // 0 none, 1 the one with a row, 2 the one without
  QTest::addColumn<bool>("productFive");
  QTest::addColumn<double>("com1");  // the "Com. %" typed
  QTest::addColumn<QString>("sale");
  QTest::addColumn<QString>("installments");  // over 500,00
  // The typed 15 replaces the row's com1 of 100, while com2..com6 come from the 02 row and 3.5
  // from BRADESCO.
  QTest::newRow("Individual: the row of 02, Com. % typed, the operator's deduction")
      << "BRADESCO" << 0 << false << 15.0 << "02|15|90|30|5|2|1|3.5|0" << "22|150|25";
  // com1 is stored as the typed 0, not the row's 80. The schedule takes 60% and 10% of 500, giving
  // 300 and 50.
  QTest::newRow("Adesão: its administrator's row of 05")
      << "BRADESCO" << 1 << false << 0.0 << "05|0|70|60|10|3|2|3.5|A" << "22|300|50";
  // With no row for admaB_, com2..com6 are zero, yet 22 installments are still written, each worth
  // 0.
  QTest::newRow("Adesão without an administrator commission row: zeros but the Com. %")
      << "BRADESCO" << 2 << false << 12.5 << "05|12.5|0|0|0|0|0|3.5|B" << "22|0|0";
  // desccom is 0 although BRADESCO's rate is 3.5, while com2..com6 and the 150/25 schedule match
  // the 02 row.
  QTest::newRow("product 5: no deduction whatever the operator's rate")
      << "BRADESCO" << 0 << true << 0.0 << "02|0|90|30|5|2|1|0|0" << "22|150|25";
  // UNIMED has no row and a negative rate, so everything but the typed com1 is zero.
  QTest::newRow("operator without commission row, negative rate: nothing")
      << "UNIMED" << 0 << false << 10.0 << "02|10|0|0|0|0|0|0|0" << "22|0|0";
}

void TestIndSale::newSaleTakesTheRowOfItsLineAndTheDeduction() {
  QFETCH(QString, operatorName);
  QFETCH(int, adma);
  QFETCH(bool, productFive);
  QFETCH(double, com1);
  QFETCH(QString, sale);
  QFETCH(QString, installments);
  IndSale::Proposal p = proposalOf(QStringLiteral("IND-1"), operatorName == QLatin1String("BRADESCO") ? bradesco_ : unimed_,
                                   productFive ? 5 : produto_, vendedor_, produtor_);
  // Data value 1 selects admaA_, 2 selects admaB_, and anything else means none (0).
  p.administradora = adma == 1 ? admaA_ : adma == 2 ? admaB_ : 0;
  p.com1 = com1;
  IndSale::Saved saved;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), p, &saved, &error), qPrintable(error));
  QVERIFY(saved.codigo > 0);
  // The A and B placeholders become the current administrator codes, which change with every init.
  QCOMPARE(stored(saved.codigo),
           QString(sale).replace(QLatin1String("|A"), QStringLiteral("|%1").arg(admaA_))
               .replace(QLatin1String("|B"), QStringLiteral("|%1").arg(admaB_)));
  QCOMPARE(schedule(saved.codigo), installments);
  QCOMPARE(saved.schedule.added, 22);
  // The insured was registered, the status noted, the audit row written.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', F.nome, F.dtnasc, F.mae) from seguros S join seguros_clientes F "
                                 "on F.codigo = S.segurado where S.codigo = ?"),
                  {saved.codigo})
               .toString(),
           QStringLiteral("MARIA DA SILVA|1980-05-17|ANA DA SILVA"));
  QCOMPARE(rows(QStringLiteral("select count(*) from historico_seguros where seguro = ? and historico = ?"),
                {saved.codigo, QStringLiteral("AGUARDANDO IMPLANTAÇÃO")}),
           1);
  // The audit row holds the operator, routine, operation I, the insured, the value 500, and the
  // proposal followed by a space and the CPF.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operador, rotina, operacao, historico, valor, obs) from rastro")),
           QStringList{QStringLiteral("TESTE|ADESÃO|I|MARIA DA SILVA|500|IND-1 ") + kCpf});
}

void TestIndSale::changeAddsOnlyTheMissingInstallments() {
  // Saved new without a start of cover: no installment yet.
  IndSale::Proposal p = proposalOf(QStringLiteral("IND-2"), bradesco_, produto_, vendedor_, produtor_);
  // An invalid date means no start of cover, and saveNew then writes no installment.
  p.efetivacao = QDate();
  p.com1 = 15;
  IndSale::Saved saved;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), p, &saved, &error), qPrintable(error));
  const int sale = saved.codigo;
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);

  // The cover given on a change: the whole schedule from the start of cover on the 31st.
  p.codigo = sale;
  // With cover from 31 January, installment 3 falls due on 2024-03-31 and installment 7 on
  // 2024-07-31, each on the 31st.
  p.efetivacao = QDate(2024, 1, 31);
  QVERIFY2(IndSale::saveChange(insured(), p, &saved, &error), qPrintable(error));
  QCOMPARE(saved.schedule.added, 22);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', vencto, liquido) from docreceber where producao = ? and parc = 3"),
                  {sale})
               .toString(),
           QStringLiteral("2024-03-31|150"));

  // One installment settled with an amount of its own, one gone, a ledger entry under the old number.
  QVERIFY(run(QStringLiteral("update docreceber set liquido = 1, pgto = '2024-05-01' where producao = ? and parc = 4"),
              {sale}));
  // Only installment 7 is missing, so the next save adds exactly one (added 1).
  QVERIFY(run(QStringLiteral("delete from docreceber where producao = ? and parc = 7"), {sale}));
  insertRow(QStringLiteral("conta_produtor"), {{"producao", sale}, {"proposta", "IND-2"}, {"credito", 10}});

  // Saved again with a new proposal number, another status, a new Com. % and another seller.
  p.proposta = QStringLiteral("IND-2B");
  p.statusProp = 6;
  p.statusNome = QStringLiteral("06-PROCESSO FINALIZADO");
  p.com1 = 20;
  QVERIFY2(IndSale::saveChange(insured(kCpf, QStringLiteral("MARIA DA SILVA SOUSA")), p, &saved, &error),
           qPrintable(error));
  QCOMPARE(saved.schedule.added, 1);
  // All 22 installments, the 21 kept included, now carry the new proposal number.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and doc = 'IND-2B'"), {sale}), 22);
  // The recreated installment 7 is worth 25, the same 5% of 500 as installment 4.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', vencto, liquido) from docreceber where producao = ? and parc = 7"),
                  {sale})
               .toString(),
           QStringLiteral("2024-07-31|25"));
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', liquido, pgto) from docreceber where producao = ? and parc = 4"),
                  {sale})
               .toString(),
           QStringLiteral("1|2024-05-01"));
  QCOMPARE(scalar(QStringLiteral("select proposta from conta_produtor where producao = ?"), {sale}).toString(),
           QStringLiteral("IND-2B"));
  // The line, com2..com6 and the deduction stay; com1 is the typed one; the insured is changed.
  QCOMPARE(stored(sale), QStringLiteral("02|20|90|30|5|2|1|3.5|0"));
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where cnpj_cpf = ?"), {kCpf}).toString(),
           QStringLiteral("MARIA DA SILVA SOUSA"));
  // One history row per status, stored as the name after the code prefix.
  QCOMPARE(firstColumn(QStringLiteral("select historico from historico_seguros where seguro = ? order by codigo"), {sale}),
           (QStringList{QStringLiteral("AGUARDANDO IMPLANTAÇÃO"), QStringLiteral("PROCESSO FINALIZADO")}));
  // Two change audits: the save that gave the cover and this one.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'ADESÃO' and operacao = 'A'")), 2);

  // Saved once more as it is: nothing added.
  QVERIFY2(IndSale::saveChange(insured(), p, &saved, &error), qPrintable(error));
  // A save with nothing missing adds no installment and leaves the count at 22.
  QCOMPARE(saved.schedule.added, 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 22);
}

void TestIndSale::repeatedProposalIsRefused() {
  IndSale::Saved first, second;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), proposalOf(QStringLiteral("IND-3"), bradesco_, produto_, vendedor_, produtor_),
                            &first, &error),
           qPrintable(error));
  const QString other = QStringLiteral("11144477735");
  QVERIFY(!IndSale::saveNew(insured(other), proposalOf(QStringLiteral("IND-3"), bradesco_, produto_, vendedor_, produtor_),
                            &second, &error));
  // A second sale with the same proposal and operator is refused. storedSale gives the existing
  // sale's code, and no insured, sale or audit row is added.
  QCOMPARE(error, QStringLiteral("Proposta já Cadastrada!"));
  QCOMPARE(second.storedSale, first.codigo);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = ?"), {other}), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 1);
  // Another operator may have the same number.
  QVERIFY2(IndSale::saveNew(insured(), proposalOf(QStringLiteral("IND-3"), unimed_, produto_, vendedor_, produtor_),
                            &second, &error),
           qPrintable(error));
}

void TestIndSale::refusedWriteLeavesNothing_data() {
  QTest::addColumn<bool>("change");
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("table");
  // Each row names the event and table that TestDatabase::refuse makes fail with "recusado", one
  // write inside the save command.
  QTest::newRow("new: an installment refused") << false << "insert" << "docreceber";
  QTest::newRow("new: the audit row refused") << false << "insert" << "rastro";
  QTest::newRow("change: an installment refused") << true << "insert" << "docreceber";
  QTest::newRow("change: the history note refused") << true << "insert" << "historico_seguros";
  QTest::newRow("change: the ledger's proposal number refused") << true << "update" << "conta_produtor";
}

void TestIndSale::refusedWriteLeavesNothing() {
  QFETCH(bool, change);
  QFETCH(QString, event);
  QFETCH(QString, table);
  IndSale::Proposal p = proposalOf(QStringLiteral("IND-4"), bradesco_, produto_, vendedor_, produtor_);
  IndSale::Saved saved;
  QString error;
  int sale = 0;
  // The change case saves a sale without cover and with a ledger row under IND-4. The change then
  // adds installments, a status note, a new proposal number and a renamed ledger entry, so every
  // refused table has a write to fail.
  if (change) {
    p.efetivacao = QDate();
    QVERIFY2(IndSale::saveNew(insured(), p, &saved, &error), qPrintable(error));
    sale = saved.codigo;
    insertRow(QStringLiteral("conta_produtor"), {{"producao", sale}, {"proposta", "IND-4"}});
    p.codigo = sale;
    p.proposta = QStringLiteral("IND-4B");
    p.statusProp = 6;
    p.statusNome = QStringLiteral("06-PROCESSO FINALIZADO");
    p.efetivacao = QDate(2024, 4, 1);
  }
  // Snapshot taken before the save: the counts of installments, history and audit rows, plus each
  // sale's proposal, status and cover. It must equal the snapshot taken after.
  const QString before = QStringLiteral("%1/%2/%3/%4")
                             .arg(rows(QStringLiteral("select count(*) from docreceber")))
                             .arg(rows(QStringLiteral("select count(*) from historico_seguros")))
                             .arg(rows(QStringLiteral("select count(*) from rastro")))
                             .arg(firstColumn(QStringLiteral("select concat_ws('|', proposta, status_prop, efetivacao) "
                                                             "from seguros")).join(u','));
  // The condition "1 = 1" refuses every write of that event on that table.
  QVERIFY(TestDatabase::refuse(event, table, QStringLiteral("1 = 1"), QStringLiteral("recusado")));
  const bool ok = change ? IndSale::saveChange(insured(kCpf, QStringLiteral("OUTRO NOME")), p, &saved, &error)
                         : IndSale::saveNew(insured(), p, &saved, &error);
  // The refusal is lifted before any check can end the slot early.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("recusado")), qPrintable(error));
  const QString after = QStringLiteral("%1/%2/%3/%4")
                            .arg(rows(QStringLiteral("select count(*) from docreceber")))
                            .arg(rows(QStringLiteral("select count(*) from historico_seguros")))
                            .arg(rows(QStringLiteral("select count(*) from rastro")))
                            .arg(firstColumn(QStringLiteral("select concat_ws('|', proposta, status_prop, efetivacao) "
                                                            "from seguros")).join(u','));
  QCOMPARE(after, before);
  // A refused new sale leaves no insured at all. A refused change keeps the old name instead of
  // "OUTRO NOME".
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where nome = 'MARIA DA SILVA'")), change ? 1 : 0);
  if (change)
    QCOMPARE(scalar(QStringLiteral("select proposta from conta_produtor where producao = ?"), {sale}).toString(),
             QStringLiteral("IND-4"));
}

void TestIndSale::deletionKeepsTheInstallments() {
  IndSale::Saved saved;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), proposalOf(QStringLiteral("IND-5"), bradesco_, produto_, vendedor_, produtor_),
                            &saved, &error),
           qPrintable(error));
  const int sale = saved.codigo;
  // Two link rows belong to the sale and one to sale + 1. Only the sale's own rows must go.
  insertRow(QStringLiteral("seguros_idterceiros"), {{"seguro", sale}, {"favorecido", 900}, {"terceiro", 900}});
  insertRow(QStringLiteral("seguros_idclientes"), {{"seguro", sale}, {"favorecido", 901}, {"tipo", "P"}});
  insertRow(QStringLiteral("seguros_idterceiros"), {{"seguro", sale + 1}, {"favorecido", 902}, {"terceiro", 902}});
  // Deletion removes the sale and its link rows but keeps its 22 installments and the insured, and
  // writes an E audit row with value 0.
  QVERIFY2(IndSale::remove(sale, QStringLiteral("MARIA DA SILVA"), kCpf, &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes")), 0);
  QCOMPARE(firstColumn(QStringLiteral("select seguro from seguros_idterceiros")), QStringList{QString::number(sale + 1)});
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 22);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = ?"), {kCpf}), 1);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, historico, valor, obs) from rastro where operacao = 'E'"))
               .toString(),
           QStringLiteral("ADESÃO|MARIA DA SILVA|0|") + kCpf);
}

void TestIndSale::lineChange_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("result");  // tipo|administradora, or the message
  // Choosing Individual clears the administradora (shown as '-'). The typed text is trimmed, so "
  // 01 " is accepted.
  QTest::newRow("to Individual") << "02" << "02|-";
  QTest::newRow("to PME, spaces around") << " 01 " << "01|-";
  // Only a known two-digit line passes, so 09, 5 and empty are refused with the same message.
  QTest::newRow("no such line") << "09" << "Ramo Inválido!";
  QTest::newRow("one digit") << "5" << "Ramo Inválido!";
  QTest::newRow("empty") << "" << "Ramo Inválido!";
}

void TestIndSale::lineChange() {
  QFETCH(QString, typed);
  QFETCH(QString, result);
  IndSale::Proposal p = proposalOf(QStringLiteral("IND-6"), bradesco_, produto_, vendedor_, produtor_);
  p.administradora = admaA_;
  IndSale::Saved saved;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), p, &saved, &error), qPrintable(error));
  const bool ok = IndSale::changeLine(saved.codigo, typed, &error);
  const QString now = scalar(QStringLiteral("select concat_ws('|', tipo, coalesce(administradora, '-')) from seguros"))
                          .toString();
  // An expected value containing '|' marks a row that must succeed.
  if (result.contains(u'|')) {
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(now, result);
  } else {
    QVERIFY(!ok);
    QCOMPARE(error, result);
    // A refused change leaves the Adesão line and admaA_ in place.
    QCOMPARE(now, QStringLiteral("05|%1").arg(admaA_));
  }
}

void TestIndSale::advanceIsPostedOncePerProposal() {
  IndSale::Saved saved;
  QString error;
  QVERIFY2(IndSale::saveNew(insured(), proposalOf(QStringLiteral("IND-7"), bradesco_, produto_, vendedor_, produtor_),
                            &saved, &error),
           qPrintable(error));
  bool posted = false;
  QVERIFY2(IndSale::advanceCommission(saved.codigo, &posted, &error), qPrintable(error));
  QVERIFY(posted);
  const int insuredCode = scalar(QStringLiteral("select segurado from seguros")).toInt();
  // The ledger entry takes the brokerage code of the session, the seller and the producer, with
  // credito equal to the sale's 500 and comissao 100.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', producao, data = curdate(), segurado, seguradora, corretora, "
                                 "vendedor, repasse, comissao, desconto, premio, taxa, parcelas, proposta, credito, "
                                 "coalesce(historico, '-')) from conta_produtor"))
               .toString(),
           QStringLiteral("%1|1|%2|%3|%4|%5|%6|100|0|500|0|0|IND-7|500|-")
               .arg(saved.codigo)
               .arg(insuredCode)
               .arg(bradesco_)
               .arg(Session::instance().brokerageCode())
               .arg(vendedor_)
               .arg(produtor_));
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, valor, obs) from rastro "
                                 "where rotina = 'CONTA_PRODUTOR'"))
               .toString(),
           QStringLiteral("CONTA_PRODUTOR|I|JOANA|500|CRED. - MARIA DA SILVA"));
  // Asked again: the operator has an entry for that proposal; nothing more.
  QVERIFY2(IndSale::advanceCommission(saved.codigo, &posted, &error), qPrintable(error));
  // A second call succeeds but posts nothing while the proposal already has an entry.
  QVERIFY(!posted);
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
  // A refused audit row posts nothing.
  QVERIFY(run(QStringLiteral("delete from conta_produtor")));
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("rastro"), QStringLiteral("1 = 1"),
                               QStringLiteral("recusado")));
  QVERIFY(!IndSale::advanceCommission(saved.codigo, &posted, &error));
  QVERIFY(TestDatabase::allow());
  QVERIFY(!posted);
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
}

void TestIndSale::listSearchesEveryLine_data() {
  addListSearchColumns();
  // Geral lists the sales of all three lines, 01, 02 and 05, and gives them as A-1 A-2 A-3
  // although A-3 was inserted first.
  QTest::newRow("Geral: every line") << int(PmeList::Option::Geral) << "" << "A-1 A-2 A-3";
  QTest::newRow("Nome") << int(PmeList::Option::Nome) << "SILVA" << "A-1 A-3";
  QTest::newRow("CNPJ/CPF") << int(PmeList::Option::Cnpj) << "11144477735" << "A-2";
  QTest::newRow("Status by its code") << int(PmeList::Option::Status) << "8" << "A-3";
  // Status matches its code, so the status name finds nothing.
  QTest::newRow("Status by its name finds nothing") << int(PmeList::Option::Status) << "PROPOSTA CANCELADA" << "";
}

void TestIndSale::listSearchesEveryLine() {
  QFETCH(int, option);
  QFETCH(QString, text);
  QFETCH(QString, proposals);
  const int maria = insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", kCpf}, {"nome", "MARIA DA SILVA"}});
  const int joao = insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", "11144477735"}, {"nome", "JOAO SOUSA"}});
  // Sales are inserted straight into seguros, without IndSale, so only the search is under test.
  const auto sale = [&](const char *proposta, const char *tipo, int segurado, int status) {
    insertRow(QStringLiteral("seguros"), {{"tipo", tipo},
                                          {"segurado", segurado},
                                          {"produto", produto_},
                                          {"proposta", proposta},
                                          {"seguradora", bradesco_},
                                          {"vendedor", vendedor_},
                                          {"producao", "2024-03-10"},
                                          {"status_prop", status}});
  };
  sale("A-3", "01", maria, 8);
  sale("A-1", "02", maria, 5);
  sale("A-2", "05", joao, 5);
  const PmeList::Statement statement = PmeList::search(PmeList::Option(option), text, QString());
  QString found, error;
  QVERIFY2(listedProposals(statement, &found, &error), qPrintable(error));
  QCOMPARE(found, proposals);
}

void TestIndSale::regenerationVisitsOnlyIndividualSales() {
  const int party = insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", kCpf}, {"nome", "MARIA DA SILVA"}});
  const auto sale = [&](const char *proposta, const char *tipo, int produto) {
    return insertRow(QStringLiteral("seguros"), {{"tipo", tipo},
                                                 {"segurado", party},
                                                 {"produto", produto},
                                                 {"proposta", proposta},
                                                 {"seguradora", bradesco_},
                                                 {"vendedor", vendedor_},
                                                 {"producao", "2024-03-10"},
                                                 {"efetivacao", "2024-04-01"},
                                                 {"vlrcomissionado", 100}});
  };
  const int individual = sale("R-1", "02", produto_);
  const int adesao = sale("R-2", "05", produto_);
  sale("R-3", "01", produto_);  // a company sale: the PME screen's schedule, not this one
  sale("R-4", "03", produto_);  // an Auto sale has no such schedule
  sale("R-5", "02", 0);         // no product
  QList<int> sales;
  QString error;
  // Only the 02 and 05 sales that have a product are returned, in code order.
  QVERIFY2(IndSale::individualSales(&sales, &error), qPrintable(error));
  QCOMPARE(sales, (QList<int>{individual, adesao}));
  const ProposalList::RunSummary summary = ProposalList::regenerate(programDatabase(), sales);
  // 22 installments for each of the two sales make 44.
  QCOMPARE(summary.added, 44);
  QCOMPARE(summary.failed, 0);
  // The product's first commission row gives installment 3's and the later percentages.
  QCOMPARE(schedule(individual), QStringLiteral("22|30|5"));
  // No other sale got installments, so regenerate touches only the codes it is given.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao not in (?, ?)"), {individual, adesao}), 0);
}

void TestIndSale::dossierListsTheSalesPdfFiles() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // A file is listed when its name starts with 000012 and ends in .pdf in any case. "000120.pdf",
  // the .txt file and "x000012.pdf" are excluded.
  for (const char *name : {"000012.pdf", "000012 contrato.pdf", "000012-RG.PDF", "000120.pdf", "000012.txt",
                           "x000012.pdf"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  // Names come in plain character order: a space sorts before '-', which sorts before '.'.
  QCOMPARE(IndSale::dossier(dir.path(), 12),
           (QStringList{QStringLiteral("000012 contrato.pdf"), QStringLiteral("000012-RG.PDF"),
                        QStringLiteral("000012.pdf")}));
  // Code 0 and a folder that does not exist both give an empty list.
  QVERIFY(IndSale::dossier(dir.path(), 0).isEmpty());
  QVERIFY(IndSale::dossier(dir.filePath(QStringLiteral("nenhuma")), 12).isEmpty());
}

QTEST_GUILESS_MAIN(TestIndSale)
#include "tst_indsale.moc"
