// The company sale's core called directly: saving new and changed sales, the status notes, the
// duplicate proposal, the deletion of a sale and its own installments, each command whole or not at all.
#include <QtTest>

#include <QThread>

#include "data/session.h"
#include "data/connection.h"
#include "production/core/pmelist.h"
#include "production/core/proposallist.h"
#include "production/core/pmesale.h"
#include "tests/production/core/salelist.h"
#include "tests/production/salesdata.h"
#include "tests/support/testdatabase.h"

// Each private slot is a test run against a fresh database. initTestCase runs once, and init runs
// before every test, so each test starts from empty tables and a newly seeded catalogue.
class TestPmeSale : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void newSaleTakesTheOperatorsPercentagesAndNotesItsStatus();
  void newSaleUsesARegisteredCompanyUnchanged();
  void newSaleKeepsTheFirstInstallmentsPayment();
  void proposalOfTheSameOperatorIsRefused();
  void changeRunsTheScheduleOnlyForALiveSaleWithCover_data();
  void changeRunsTheScheduleOnlyForALiveSaleWithCover();
  void statusIsNotedOncePerStatus();
  void failedSaveLeavesNothing();
  void saveDuringRegenerationGivesOneSchedule();
  void deletionKeepsAnotherSalesDocuments();
  void listFindsCompanyProposalsInOrder_data();
  void listFindsCompanyProposalsInOrder();

 private:
  // Holds the ids that seedCatalogue returns: operators, product and seller. Every proposal() call
  // and direct insert reads these ids. It is refilled in init, so ids never carry over between
  // tests.
  Catalogue cat_;
};

// Runs once for the whole class. The login name TESTE is what later tests expect in the operador
// columns of sales and history notes.
void TestPmeSale::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("TESTE"));
}

void TestPmeSale::init() {
  // Lifts any refusal still in place. failedSaveLeavesNothing installs one and only lifts it after
  // its save, so a failure before that point would otherwise block history inserts in every later
  // test.
  QVERIFY(TestDatabase::allow());
  // Every table the tests read or count is emptied. This lets the counts compare against zero and
  // keeps proposal numbers from colliding across tests.
  for (const char *table : {"seguros", "seguros_clientes", "seguros_idclientes", "seguros_idterceiros",
                            "historico_seguros", "docreceber", "conta_produtor", "rastro", "clientes", "produtos",
                            "fornecedores", "com_prod_filial"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // Seeding has to come after the deletes, because produtos, fornecedores and com_prod_filial are
  // among the tables just emptied.
  cat_ = seedCatalogue();
}

void TestPmeSale::newSaleTakesTheOperatorsPercentagesAndNotesItsStatus() {
  PmeSale::Saved saved;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-100"), cat_.bradesco), &saved, &error),
           qPrintable(error));
  QVERIFY(saved.codigo > 0);
  // A new proposal saved without a start of cover produces no installment schedule.
  QVERIFY(!saved.scheduled);
  // The company row is found by its CNPJ so the sale's segurado can be checked against the code
  // that saveNew created.
  const int party = scalar(QStringLiteral("select codigo from seguros_clientes where cnpj_cpf = '11222333000181'")).toInt();
  // Expected fields in order: type 01, the operator's six commission percentages 50 down to 5, the
  // logged-in operator TESTE, then empresa 1 and the company's party code as segurado.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, segurado, com1, com2, com3, com4, com5, com6, "
                                 "operador, empresa) from seguros where codigo = ?"),
                  {saved.codigo})
               .toString(),
           QStringLiteral("01|%1|50|40|30|20|10|5|TESTE|1").arg(party));
  // A sale of an operator without a commission row earns nothing until one is set.
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-100"), cat_.amil), &saved, &error),
           qPrintable(error));
  // The second operator has no commission row, so com1 + com6 is 0 + 0.
  QCOMPARE(scalar(QStringLiteral("select com1 + com6 from seguros where codigo = ?"), {saved.codigo}).toDouble(), 0.0);
  // Exactly one history note is written for the new sale's starting status.
  QCOMPARE(rows(QStringLiteral("select count(*) from historico_seguros where seguro = ? and historico = ?"),
                {saved.codigo, QStringLiteral("AGUARDANDO IMPLANTAÇÃO")}),
           1);
  // The filter matches only the second sale's audit row. It is an insert (operacao I) whose
  // historico joins the company name and operator, with value 1000 and obs of the proposal number
  // and CNPJ.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, valor, obs) from rastro "
                                 "where obs like '%AMIL%' or historico like '%AMIL'"))
               .toString(),
           QStringLiteral("EMPRESARIAL|I|PADARIA BOM PAO LTDA AMIL|1000|P-100 11222333000181"));
}

void TestPmeSale::newSaleUsesARegisteredCompanyUnchanged() {
  // The company is registered first with a different name and city, to show that saveNew neither
  // duplicates nor overwrites it.
  const int stored = insertRow(QStringLiteral("seguros_clientes"),
                               {{"cnpj_cpf", "11222333000181"}, {"nome", "NOME GUARDADO"}, {"cidade", "CAXIAS"}});
  PmeSale::Saved saved;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-1"), cat_.bradesco), &saved, &error),
           qPrintable(error));
  // The sale links to the row that already existed, the CNPJ still has a single row, and its
  // stored name and city are untouched.
  QCOMPARE(scalar(QStringLiteral("select segurado from seguros where codigo = ?"), {saved.codigo}).toInt(), stored);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = '11222333000181'")), 1);
  QCOMPARE(scalar(QStringLiteral("select concat(nome, '|', cidade) from seguros_clientes where codigo = ?"), {stored})
               .toString(),
           QStringLiteral("NOME GUARDADO|CAXIAS"));
  // A change-save is where the company's data is changed.
  PmeSale::Proposal p = proposal(cat_, QStringLiteral("P-1"), cat_.bradesco);
  // Setting codigo turns the same proposal into a change of the stored sale.
  p.codigo = saved.codigo;
  QVERIFY2(PmeSale::saveChange(company(), p, &saved, &error), qPrintable(error));
  // After the change-save, the company row carries the name and city from the proposal's company
  // data.
  QCOMPARE(scalar(QStringLiteral("select concat(nome, '|', cidade) from seguros_clientes where codigo = ?"), {stored})
               .toString(),
           QStringLiteral("PADARIA BOM PAO LTDA|SAO LUIS"));
  // A CNPJ corrected on a change is the sale's company from then on; the other company stays as it was.
  QVERIFY2(PmeSale::saveChange(company(QStringLiteral("12345678000195"), QStringLiteral("PADARIA NOVA LTDA")), p, &saved,
                               &error),
           qPrintable(error));
  // The corrected CNPJ links the sale to the new company row, which holds the new name.
  QCOMPARE(scalar(QStringLiteral("select concat(F.cnpj_cpf, '|', F.nome) from seguros S join seguros_clientes F "
                                 "on F.codigo = S.segurado where S.codigo = ?"),
                  {saved.codigo})
               .toString(),
           QStringLiteral("12345678000195|PADARIA NOVA LTDA"));
  // The old company row keeps the name the first change-save gave it; it is not removed or
  // renamed.
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = ?"), {stored}).toString(),
           QStringLiteral("PADARIA BOM PAO LTDA"));
}

void TestPmeSale::newSaleKeepsTheFirstInstallmentsPayment() {
  PmeSale::Proposal p = proposal(cat_, QStringLiteral("P-2"), cat_.bradesco);
  p.pgto1a = QDate(2024, 4, 5);
  p.vencto1a = QDate(2024, 4, 1);
  PmeSale::Saved saved;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), p, &saved, &error), qPrintable(error));
  // Both first-installment dates are stored as given, and efetivacao stays null ('-'), so a
  // payment date does not set the start of cover.
  QCOMPARE(scalar(QStringLiteral("select concat(vencto1a, ' ', pgto1a, ' ', coalesce(efetivacao, '-')) from seguros "
                                 "where codigo = ?"),
                  {saved.codigo})
               .toString(),
           QStringLiteral("2024-04-01 2024-04-05 -"));
}

void TestPmeSale::proposalOfTheSameOperatorIsRefused() {
  PmeSale::Saved first;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-7"), cat_.bradesco), &first, &error),
           qPrintable(error));
  // These counts are taken before the refused save so the test can show that the refusal wrote
  // nothing anywhere.
  const int sales = rows(QStringLiteral("select count(*) from seguros"));
  const int notes = rows(QStringLiteral("select count(*) from historico_seguros"));
  const int audit = rows(QStringLiteral("select count(*) from rastro"));

  PmeSale::Saved second;
  // The company is different, but the proposal number and operator are the same, and that is
  // enough for refusal.
  QVERIFY(!PmeSale::saveNew(company(QStringLiteral("12345678000195"), QStringLiteral("OUTRA EMPRESA LTDA")),
                            proposal(cat_, QStringLiteral("P-7"), cat_.bradesco), &second, &error));
  QCOMPARE(error, QStringLiteral("Proposta já Cadastrada!"));
  // The refusal reports which stored sale already holds the proposal.
  QCOMPARE(second.storedSale, first.codigo);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), sales);
  // The other company's row is not created, even though it was a new CNPJ.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = '12345678000195'")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from historico_seguros")), notes);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), audit);

  // The same number at another operator is another sale.
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-7"), cat_.amil), &second, &error),
           qPrintable(error));
  // The same number at the other operator gets its own new code.
  QVERIFY(second.codigo != first.codigo);
}

void TestPmeSale::changeRunsTheScheduleOnlyForALiveSaleWithCover_data() {
  // status is the proposal status for the change, efetivacao is the start of cover (an invalid
  // date means none), scheduled is the expected flag, and added is how many installments the
  // change writes.
  QTest::addColumn<int>("status");
  QTest::addColumn<QDate>("efetivacao");
  QTest::addColumn<bool>("scheduled");
  QTest::addColumn<int>("added");  // BRADESCO's 24 installments, the first already stored
  // Only statuses 5 and 6 with a start of cover schedule: 24 installments minus the one already
  // stored gives 23. Status 8, or a missing start of cover, adds none.
  QTest::newRow("awaiting, with cover") << 5 << QDate(2024, 4, 1) << true << 23;
  QTest::newRow("finished, with cover") << 6 << QDate(2024, 4, 1) << true << 23;
  QTest::newRow("cancelled, with cover") << 8 << QDate(2024, 4, 1) << false << 0;
  QTest::newRow("awaiting, no cover") << 5 << QDate() << false << 0;
}

void TestPmeSale::changeRunsTheScheduleOnlyForALiveSaleWithCover() {
  QFETCH(int, status);
  QFETCH(QDate, efetivacao);
  QFETCH(bool, scheduled);
  QFETCH(int, added);
  PmeSale::Saved saved;
  QString error;
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-9"), cat_.bradesco), &saved, &error),
           qPrintable(error));
  const int sale = saved.codigo;
  // A producer-account row for the sale. Its apolice takes the proposal number only when the
  // schedule runs.
  insertRow(QStringLiteral("conta_produtor"), {{"producao", sale}, {"historico", "ANTECIPAÇÃO PME"}});
  // An installment stored under the old document number takes the proposal's.
  addInstallment(cat_.bradesco, sale, 1, QStringLiteral("ANTIGA"));

  // The change also renames the proposal from P-9 to P-9B, so every document written must carry
  // the new number.
  PmeSale::Proposal p = proposal(cat_, QStringLiteral("P-9B"), cat_.bradesco, status);
  p.codigo = sale;
  p.efetivacao = efetivacao;
  QVERIFY2(PmeSale::saveChange(company(), p, &saved, &error), qPrintable(error));
  QCOMPARE(saved.scheduled, scheduled);
  QCOMPARE(saved.schedule.added, added);
  // The schedule is reported complete in every row, including those where nothing was scheduled.
  QVERIFY(saved.schedule.complete);
  // The renamed first installment plus the added ones: 1 + 23 when scheduled, 1 otherwise.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and doc = 'P-9B'"), {sale}),
           1 + added);
  QCOMPARE(scalar(QStringLiteral("select doc from docreceber where producao = ? and parc = 1"), {sale}).toString(),
           QStringLiteral("P-9B"));
  QCOMPARE(scalar(QStringLiteral("select coalesce(apolice, '-') from conta_produtor where producao = ?"), {sale})
               .toString(),
           scheduled ? QStringLiteral("P-9B") : QStringLiteral("-"));
  // The sale stores the new number, status and start of cover; a missing date reads as '-'.
  QCOMPARE(scalar(QStringLiteral("select concat(proposta, ' ', status_prop, ' ', coalesce(efetivacao, '-')) "
                                 "from seguros where codigo = ?"),
                  {sale})
               .toString(),
           QStringLiteral("P-9B %1 %2").arg(status).arg(efetivacao.isValid() ? efetivacao.toString(Qt::ISODate)
                                                                              : QStringLiteral("-")));
  // The insert's audit row has obs starting with 'P-9 ', so this pattern matches only the change,
  // which is audited once with operacao A.
  QCOMPARE(scalar(QStringLiteral("select group_concat(concat(rotina, operacao)) from rastro where obs like 'P-9B %'"))
               .toString(),
           QStringLiteral("EMPRESARIALA"));
  // Saved again, nothing more.
  QVERIFY2(PmeSale::saveChange(company(), p, &saved, &error), qPrintable(error));
  QCOMPARE(saved.schedule.added, 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {sale}), 1 + added);
}

void TestPmeSale::statusIsNotedOncePerStatus() {
  PmeSale::Saved saved;
  QString error;
  // The sale starts at status 1, which is noted once by saveNew.
  QVERIFY2(PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-3"), cat_.bradesco, 1), &saved, &error),
           qPrintable(error));
  const int sale = saved.codigo;
  // New status 1 noted; saved again as 1, then 4, then 1 again: each status once.
  for (int status : {1, 4, 1, 4}) {
    PmeSale::Proposal p = proposal(cat_, QStringLiteral("P-3"), cat_.bradesco, status);
    p.codigo = sale;
    QVERIFY2(PmeSale::saveChange(company(), p, &saved, &error), qPrintable(error));
  }
  QCOMPARE(scalar(QStringLiteral("select group_concat(historico order by codigo separator '|') from historico_seguros "
                                 "where seguro = ?"),
                  {sale})
               .toString(),
           QStringLiteral("AGUARDANDO RETORNO PROCESSO|PROPOSTA APROVADA"));
  // The first note records operator TESTE, has its data equal to its operacao column (1), and a
  // hora four characters long.
  QCOMPARE(scalar(QStringLiteral("select concat(operador, ' ', data = operacao, ' ', length(hora)) "
                                 "from historico_seguros where seguro = ? limit 1"),
                  {sale})
               .toString(),
           QStringLiteral("TESTE 1 4"));
}

void TestPmeSale::failedSaveLeavesNothing() {
  // The history note is written after the company and the sale: its refusal takes them back too.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("historico_seguros"), QStringLiteral("1 = 1"),
                               QStringLiteral("recusado")));
  PmeSale::Saved saved;
  QString error;
  // The save fails, and its error carries the database's refusal message.
  QVERIFY(!PmeSale::saveNew(company(), proposal(cat_, QStringLiteral("P-4"), cat_.bradesco), &saved, &error));
  QVERIFY2(error.contains(QStringLiteral("recusado")), qPrintable(error));
  // The refusal is lifted before the checks, so a failing check cannot leave it in place.
  QVERIFY(TestDatabase::allow());
  // No sale, company or audit row remains; the whole command is taken back.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = '11222333000181'")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

void TestPmeSale::deletionKeepsAnotherSalesDocuments() {
  // Two sales at different operators sharing the proposal number P-5.
  const auto [mine, other] = salesSharingANumber(cat_, QStringLiteral("P-5"));
  addInstallment(cat_.bradesco, mine, 2, QStringLiteral("P-5"));
  for (int sale : {mine, other}) {
    // Both sales get one client link and one third-party link, so the test can show that only the
    // deleted sale's links go.
    insertRow(QStringLiteral("seguros_idclientes"), {{"seguro", sale}, {"favorecido", 900}, {"tipo", "P"}});
    insertRow(QStringLiteral("seguros_idterceiros"), {{"seguro", sale}, {"favorecido", 900}, {"terceiro", 901}});
  }

  // The name, operator, proposal and CNPJ given here are what the deletion's audit row records.
  PmeSale::Deletion d;
  QString error;
  d.codigo = mine;
  d.nome = QStringLiteral("PADARIA BOM PAO LTDA");
  d.seguradora = QStringLiteral("BRADESCO");
  d.proposta = QStringLiteral("P-5");
  d.cnpj = QStringLiteral("11222333000181");
  QVERIFY2(PmeSale::remove(d, &error), qPrintable(error));

  // The sale, its installments and both kinds of link are gone.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros where codigo = ?"), {mine}), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {mine}), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes where seguro = ?"), {mine}), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros where seguro = ?"), {mine}), 0);
  // The other operator's sale with the same number keeps its installment and links.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and doc = 'P-5'"), {other}),
           1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes where seguro = ?"), {other}), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros where seguro = ?"), {other}), 1);
  // The company and the history stay; the audit row names the sale deleted.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where cnpj_cpf = '11222333000181'")), 1);
  // The history note written when the sale was created is kept.
  QCOMPARE(rows(QStringLiteral("select count(*) from historico_seguros where seguro = ?"), {mine}), 1);
  // The deletion is audited with operacao E; historico joins name and operator, and obs joins
  // proposal and CNPJ.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, obs) from rastro "
                                 "where operacao = 'E'"))
               .toString(),
           QStringLiteral("EMPRESARIAL|E|PADARIA BOM PAO LTDA BRADESCO|P-5 11222333000181"));
}

void TestPmeSale::listFindsCompanyProposalsInOrder_data() {
  // The columns are option, text and proposals, where proposals is the space-separated list
  // expected in order.
  addListSearchColumns();
  // Geral lists every listed sale, ordered by proposal number, whatever order they were inserted
  // in.
  QTest::newRow("Geral") << int(PmeList::Option::Geral) << "" << "P-1 P-2 P-3";
  QTest::newRow("Proposta") << int(PmeList::Option::Proposta) << "P-2" << "P-2";
  QTest::newRow("Contrato") << int(PmeList::Option::Contrato) << "C-1" << "P-3";
  QTest::newRow("Nome, a part of it") << int(PmeList::Option::Nome) << "BOM" << "P-2 P-3";
  // The % in the search text matches only itself, so only the name that contains "50%" is found.
  QTest::newRow("Nome, % as itself") << int(PmeList::Option::Nome) << "50%" << "P-1";
  QTest::newRow("Fantasia") << int(PmeList::Option::Fantasia) << "CENT" << "P-1";
  QTest::newRow("CNPJ") << int(PmeList::Option::Cnpj) << "11222333000181" << "P-2 P-3";
  // The CNPJ is matched as given, so a punctuated CNPJ finds nothing against the stored digits.
  QTest::newRow("CNPJ with punctuation") << int(PmeList::Option::Cnpj) << "11.222.333/0001-81" << "";
}

void TestPmeSale::listFindsCompanyProposalsInOrder() {
  QFETCH(int, option);
  QFETCH(QString, text);
  QFETCH(QString, proposals);
  const int bakery = insertRow(QStringLiteral("seguros_clientes"),
                               {{"cnpj_cpf", "11222333000181"}, {"nome", "PADARIA BOM PAO"}, {"fantasia", "BOM PAO"}});
  const int market = insertRow(QStringLiteral("seguros_clientes"),
                               {{"cnpj_cpf", "12345678000195"}, {"nome", "MERCADO 50% OFF"}, {"fantasia", "CENTRAL"}});
  // Sales are inserted directly, without PmeSale, so the search is tested on fixed rows alone.
  const auto sale = [&](const char *proposta, int segurado, const char *tipo, int vendedor, const char *contrato) {
    insertRow(QStringLiteral("seguros"), {{"tipo", tipo},
                                          {"segurado", segurado},
                                          {"produto", cat_.produto},
                                          {"proposta", proposta},
                                          {"contrato", contrato},
                                          {"seguradora", cat_.bradesco},
                                          {"vendedor", vendedor},
                                          {"producao", "2024-03-10"}});
  };
  // Inserted out of order, so the listing's ordering is what puts them in sequence.
  sale("P-3", bakery, "01", cat_.vendedor, "C-1");
  sale("P-1", market, "01", cat_.vendedor, "");
  sale("P-2", bakery, "01", cat_.vendedor, "");
  // Another line of business, and a sale without a seller, are not listed.
  sale("P-0", bakery, "02", cat_.vendedor, "C-1");
  sale("P-4", bakery, "01", 0, "C-1");

  // search builds the statement for the option and text, and listedProposals runs it and joins the
  // proposal numbers found.
  const PmeList::Statement statement = PmeList::search(PmeList::Option(option), text);
  QString found, error;
  QVERIFY2(listedProposals(statement, &found, &error), qPrintable(error));
  QCOMPARE(found, proposals);
}

// A change-save at one workstation while F5 regenerates the same sales at another: whichever locks a sale
// first writes its 24 installments, the other finds them there; no installment is written twice.
void TestPmeSale::saveDuringRegenerationGivesOneSchedule() {
  // 25 sales of 24 installments each gives 600 installments expected in the end.
  constexpr int kSales = 25;
  QList<PmeSale::Proposal> proposals;
  QList<int> codes;
  for (int i = 1; i <= kSales; ++i) {
    PmeSale::Proposal p = proposal(cat_, QStringLiteral("F5-%1").arg(i), cat_.bradesco);
    PmeSale::Saved saved;
    QString error;
    QVERIFY2(PmeSale::saveNew(company(), p, &saved, &error), qPrintable(error));
    p.codigo = saved.codigo;
    // The change-saves carry a start of cover, so each one schedules its sale.
    p.efetivacao = QDate(2024, 4, 1);
    proposals << p;
    codes << saved.codigo;
  }
  // the start of cover the change-save brings is there for F5 as well
  QVERIFY(run(QStringLiteral("update seguros set efetivacao = '2024-04-01'")));

  // saveFailures, saveError and regenerated are each written by only one thread and read only
  // after both threads have finished.
  int saveFailures = 0;
  QString saveError;
  ProposalList::RunSummary regenerated;
  // Each thread works on its own copy of the default connection, since a Qt SQL connection is used
  // only in the thread that opened it.
  const auto onConnection = [](const QString &name, const std::function<void(QSqlDatabase)> &work) {
    {
      QString failure;
      // The inner block ends every handle to the connection before removeDatabase, which expects
      // no handle to it to remain.
      if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &failure)) return;
      work(QSqlDatabase::database(name));
      QSqlDatabase::database(name).close();
    }
    QSqlDatabase::removeDatabase(name);
  };
  QThread *saver = QThread::create([&] {
    onConnection(QStringLiteral("gravar"), [&](QSqlDatabase db) {
      for (const PmeSale::Proposal &p : std::as_const(proposals)) {
        PmeSale::Saved saved;
        // saveChange is given the thread's connection instead of the default one.
        if (!PmeSale::saveChange(company(), p, &saved, &saveError, db)) ++saveFailures;
      }
    });
  });
  QThread *f5 = QThread::create([&] {
    // regenerate works through the same sale codes on its own connection, so both threads contend
    // for the same sales.
    onConnection(QStringLiteral("f5"), [&](QSqlDatabase db) { regenerated = ProposalList::regenerate(db, codes); });
  });
  saver->start();
  f5->start();
  // Both threads must finish within two minutes each before any result is read.
  QVERIFY(saver->wait(120000) && f5->wait(120000));
  delete saver;
  delete f5;
  QVERIFY2(saveFailures == 0, qPrintable(saveError));
  QCOMPARE(regenerated.failed, 0);
  // Since init emptied docreceber and the new sales scheduled nothing, every installment comes
  // from one of the two threads: 25 × 24.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), kSales * 24);
  // No client, document and installment number appears twice.
  QCOMPARE(rows(QStringLiteral("select count(*) from (select cliente, doc, parc from docreceber "
                               "group by cliente, doc, parc having count(*) > 1) d")),
           0);
  // Each installment written has exactly one audit row, again 25 × 24.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER'")), kSales * 24);
}

// Runs the tests with a non-GUI application object, since they use only the database and threads.
QTEST_GUILESS_MAIN(TestPmeSale)
#include "tst_pmesale.moc"
