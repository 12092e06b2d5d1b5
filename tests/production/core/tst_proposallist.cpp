// The company proposal list's commands called directly: cancelling from a date, regenerating the
// installments of many sales, finding the sales that lack installments, copying proposal numbers into
// the producers' ledger and the commission advance. Each writes whole with its audit rows or not at all.
#include <QtTest>

#include "data/session.h"
#include "production/core/proposallist.h"
#include "tests/production/core/productionfixture.h"

using namespace ProductionFixture;

class TestProposalList : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void typedDate_data();
  void typedDate();
  void cancelFrom_data();
  void cancelFrom();
  void cancelIsOneTransaction();

  void regenerateGoesOnPastEachSale_data();
  void regenerateGoesOnPastEachSale();
  void regenerateSeesWhatEarlierSalesAdded_data();
  void regenerateSeesWhatEarlierSalesAdded();
  void salesLackingInstallments();

  void copyProposalNumbers();
  void advanceStep_data();
  void advanceStep();
  void advanceCommission_data();
  void advanceCommission();
  void advanceIsOneTransaction();
};

namespace {

// A BRADESCO sale from 10/01/2024 with its 24 installments (the first received), and the audit rows
// of the generation cleared.
// The run over one connection, or over `connections` at once.
ProposalList::RunSummary regenerate(int connections, const QList<int> &sales, const ProposalList::Progress &progress) {
  return connections > 1 ? ProposalList::regenerateInParallel(programDatabase(), sales, connections, progress)
                         : ProposalList::regenerate(programDatabase(), sales, progress);
}

void connectionCounts() {
  QTest::addColumn<int>("connections");
  QTest::newRow("one connection") << 1;
  QTest::newRow("two connections") << 2;
  QTest::newRow("three connections") << 3;
}

int bradescoWithSchedule(const QString &proposal) {
  const int code = sale("BRADESCO", proposal, QDate(2024, 1, 10), 1000);
  Schedules::Outcome outcome;
  QString error;
  if (!Schedules::generateCompany(programDatabase(), code, &outcome, &error)) qWarning("%s", qPrintable(error));
  run("delete from rastro");
  return code;
}

QList<int> parcs(int sale) {
  QList<int> out;
  for (const QString &row : installments(sale)) out << row.section(u'|', 0, 0).toInt();
  return out;
}

}  // namespace

void TestProposalList::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("LISTA"), QStringLiteral("4"));
}

void TestProposalList::init() {
  QVERIFY(TestDatabase::allow());
  QVERIFY(reset());
}

// ---- cancelling from a date ----

void TestProposalList::typedDate_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("date");
  QTest::newRow("a date") << "31/05/2024" << QDate(2024, 5, 31);
  QTest::newRow("blanks around it") << " 01/02/2024 " << QDate(2024, 2, 1);
  QTest::newRow("29 February of a leap year") << "29/02/2024" << QDate(2024, 2, 29);
  QTest::newRow("29 February of another year") << "29/02/2023" << QDate();
  QTest::newRow("31 April") << "31/04/2024" << QDate();
  QTest::newRow("month 13") << "01/13/2024" << QDate();
  QTest::newRow("the mask left blank") << "  /  /    " << QDate();
  QTest::newRow("year first") << "2024/05/31" << QDate();
}

void TestProposalList::typedDate() {
  QFETCH(QString, typed);
  QFETCH(QDate, date);
  QCOMPARE(ProposalList::typedDate(typed).value_or(QDate()), date);
}

void TestProposalList::cancelFrom_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QList<int>>("settled");
  QTest::addColumn<int>("removed");
  QTest::addColumn<QList<int>>("remaining");

  QList<int> all;
  for (int p = 1; p <= 24; ++p) all << p;
  QTest::newRow("a date after every due date removes nothing") << QDate(2030, 1, 1) << QList<int>{} << 0 << all;
  QTest::newRow("from a due date on, the open installments go; a settled one stays")
      << QDate(2024, 6, 10) << QList<int>{8} << 18 << QList<int>{1, 2, 3, 4, 5, 8};
  QTest::newRow("before the start of cover: all but the received first")
      << QDate(2023, 12, 1) << QList<int>{} << 23 << QList<int>{1};
}

void TestProposalList::cancelFrom() {
  QFETCH(QDate, date);
  QFETCH(QList<int>, settled);
  QFETCH(int, removed);
  QFETCH(QList<int>, remaining);

  // The quote in the proposal number checks that it passes intact through the queries and into the
  // audit text.
  const int code = bradescoWithSchedule("PR'9");
  // A payment date and amount mark these installments as settled, which cancelFrom keeps whatever
  // their due date.
  for (int p : settled)
    QVERIFY(run("update docreceber set pgto = '2024-05-02', valorpago = 10 where producao = ? and parc = ?", {code, p}));
  // another operator's document with the same number is not this sale's
  insertRow("docreceber", {{"cliente", operatorNamed("AMIL")},
                           {"doc", "PR'9"},
                           {"parc", 24},
                           {"emissao", QDate(2024, 1, 1)},
                           {"vencto", QDate(2026, 1, 1)},
                           {"valor", 5}});

  // Starting at -1 shows that cancelFrom wrote the count, even in the row where it removes
  // nothing.
  int count = -1;
  QString error;
  QVERIFY2(ProposalList::cancelFrom(programDatabase(), code, date, &count, &error), qPrintable(error));
  QCOMPARE(count, removed);
  QCOMPARE(parcs(code), remaining);
  QCOMPARE(rows("select count(*) from docreceber where doc = ? and cliente = ?", {"PR'9", operatorNamed("AMIL")}), 1);
  // Status 8 and the cancel date are written even when no installment goes, as in the 2030 row.
  QCOMPARE(scalar("select status_prop from seguros where codigo = ?", {code}).toInt(), 8);
  QCOMPARE(scalar("select dtcancel from seguros where codigo = ?", {code}).toDate(), date);
  // Only one audit row is written for the whole cancellation, however many installments go, with
  // the date shown as dd/MM/yyyy.
  QCOMPARE(auditRows(), QStringList{QStringLiteral("LISTA|E|DOC. RECEBER|P: PR'9 %1|0|Cancelamento da Proposta em %2")
                                        .arg(kCompany, date.toString("dd/MM/yyyy"))});
}

void TestProposalList::cancelIsOneTransaction() {
  const int code = bradescoWithSchedule("PR-10");
  // The status write on seguros is made to fail, so the asserts below show that neither the
  // deletions nor the audit row outlived the failure.
  QVERIFY(TestDatabase::refuse("update", "seguros", "true", "venda bloqueada"));
  QString error;
  // A null count pointer is accepted.
  QVERIFY(!ProposalList::cancelFrom(programDatabase(), code, QDate(2024, 2, 1), nullptr, &error));
  QVERIFY2(error.contains("venda bloqueada"), qPrintable(error));
  QCOMPARE(parcs(code).size(), 24);
  QCOMPARE(rows("select count(*) from rastro"), 0);
  QVERIFY(scalar("select status_prop from seguros where codigo = ?", {code}).isNull());
}

// ---- regenerating ----

void TestProposalList::regenerateGoesOnPastEachSale_data() { connectionCounts(); }

void TestProposalList::regenerateGoesOnPastEachSale() {
  QFETCH(int, connections);
  const QDate start(2024, 4, 5);
  const int bradesco = sale("BRADESCO", "R1", start, 1000);
  const int unihosp = sale("UNIHOSP", "R2", start, 1000);
  const int individual = sale("QUALICORP", "R3", start, 200, "02", 7);
  QVERIFY(run("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, com3, com4) "
              "values (1, 1, 1, 7, '02', 30, 5)"));
  const int noCommission = sale("QUALICORP", "R4", start, 200, "05", 8);
  const int autoSale = sale("PORTO", "R5", start, 900, "03");
  const int refused = sale("BRADESCO", "FALHA", start, 1000);
  // No sale exists under this code, which the 'não encontrada' outcome below expects.
  const int missing = refused + 100;
  const int noStart = sale("BRADESCO", "R6", QVariant(), 1000);
  // Only the FALHA sale's installment inserts fail, so the run must record that error and carry on
  // with the next sale.
  QVERIFY(TestDatabase::refuse("insert", "docreceber", "new.doc = 'FALHA'", "parcela recusada"));

  const QList<int> list{bradesco, unihosp, individual, noCommission, autoSale, refused, missing, noStart};
  QList<ProposalList::SaleRun> seen;
  QList<int> counts;
  const ProposalList::RunSummary summary =
      regenerate(connections, list, [&](int done, int total, const ProposalList::SaleRun &run) {
        QCOMPARE(total, list.size());
        counts << done;
        seen << run;
      });

  // The callback fires once per sale with a rising count and, as the outcomes below are compared
  // in list order, reports the sales in that order on any number of connections.
  QCOMPARE(counts, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  QStringList outcomes;
  for (const ProposalList::SaleRun &run : seen)
    outcomes << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(run.proposal)
                    .arg(run.outcome.added)
                    .arg(run.outcome.message)
                    .arg(run.skipped)
                    .arg(run.error.isEmpty() ? "" : run.error.contains("parcela recusada") ? "recusada" : run.error);
  // Each entry reads proposal, added, message, skipped reason and error: UNIHOSP adds none but
  // names itself as message (the one incomplete sale), R4 and R5 are skipped with a reason, FALHA
  // and the missing code fail, and R6, with no start date, adds nothing and is counted nowhere.
  QCOMPARE(outcomes, (QStringList{"R1 24   ", "R2 0 UNIHOSP  ", "R3 22   ", "R4 0  produto sem comissão cadastrada ", "R5 0  não é venda de plano de saúde ",
                                  "FALHA 0   recusada",
                                  QStringLiteral(" 0   Venda %1 não encontrada.").arg(missing), "R6 0   "}));
  QCOMPARE(summary.sales, 8);
  // 46 is R1's 24 plus R3's 22, the only sales that wrote installments.
  QCOMPARE(summary.added, 46);
  QCOMPARE(summary.incomplete, 1);
  QCOMPARE(summary.skipped, 2);
  QCOMPARE(summary.failed, 2);
  // the refused sale left nothing, and the run went on past it
  QCOMPARE(rows("select count(*) from docreceber where doc = 'FALHA'"), 0);
  QCOMPARE(rows("select count(*) from rastro where historico like 'P: FALHA%'"), 0);
  // The individual sale's schedule opens at installment 3, due two months after the 05/04/2024
  // start, and 60.00 equals com3 30 applied to the 200.00 value inserted above.
  QCOMPARE(installments(individual).first(), installment(3, QDate(2024, 6, 5), "200.00", "60.00"));
  // The table holds exactly what the summary reports added, so no other sale left a row.
  QCOMPARE(rows("select count(*) from docreceber"), 46);
}

void TestProposalList::regenerateSeesWhatEarlierSalesAdded_data() { connectionCounts(); }

void TestProposalList::regenerateSeesWhatEarlierSalesAdded() {
  QFETCH(int, connections);
  // two sales of one operator and proposal hold the same installments, and a sale may be listed twice
  const int first = sale("BRADESCO", "DUP", QDate(2024, 4, 5), 1000);
  const int second = sale("BRADESCO", "DUP", QDate(2024, 4, 5), 1000);
  const int other = sale("BRADESCO", "UNICA", QDate(2024, 4, 5), 1000);
  QList<int> added;
  regenerate(connections, {first, other, second, first, other},
             [&](int, int, const ProposalList::SaleRun &run) { added << run.outcome.added; });
  // first adds 24, other adds 24, and second finds the same operator and proposal already filled
  // by first and adds 0, as do the repeats of first and other; the list is the same for every
  // connection count, so parallel runs see earlier sales' writes.
  QCOMPARE(added, (QList<int>{24, 24, 0, 0, 0}));
  // 48 rows: one schedule for DUP and one for UNICA.
  QCOMPARE(rows("select count(*) from docreceber"), 48);
}

void TestProposalList::salesLackingInstallments() {
  const QDate start(2024, 4, 5);
  QList<int> expected;
  const auto generated = [](int code) {
    Schedules::Outcome outcome;
    QString error;
    if (!Schedules::generateCompany(programDatabase(), code, &outcome, &error)) qWarning("%s", qPrintable(error));
    return code;
  };
  const auto generatedIndividual = [](int code) {
    Schedules::Outcome outcome;
    QString error;
    if (!Schedules::generateIndividual(programDatabase(), code, 30, 5, &outcome, &error)) qWarning("%s", qPrintable(error));
    return code;
  };
  // L1, L3 and L5 get full schedules and are left out; L2 and L6 lose one installment each, L4 and
  // L9 get none, L7 is an auto sale, L8 has no start date and the blank proposal is left out.
  generated(sale("BRADESCO", "L1", start, 1000));
  expected << generated(sale("BRADESCO", "L2", start, 1000));
  // One missing installment is enough for the sale to count as lacking.
  QVERIFY(run("delete from docreceber where doc = 'L2' and parc = 24"));
  generated(sale("HAPVIDA", "L3", start, 1000));
  expected << sale("HAPVIDA", "L4", start, 1000);
  generatedIndividual(sale("QUALICORP", "L5", start, 200, "02"));
  expected << generatedIndividual(sale("QUALICORP", "L6", start, 200, "05"));
  QVERIFY(run("delete from docreceber where doc = 'L6' and parc = 3"));
  sale("PORTO", "L7", start, 900, "03");
  sale("BRADESCO", "L8", QVariant(), 1000);
  sale("BRADESCO", " ", start, 1000);
  expected << sale("UNIHOSP", "L9", start, 1000);  // its rule never completes a schedule

  QList<int> found;
  QString error;
  QVERIFY2(ProposalList::salesLackingInstallments(programDatabase(), &found, &error), qPrintable(error));
  // Sales are expected in the order they were created.
  QCOMPARE(found, expected);
}

// ---- the producers' ledger ----

void TestProposalList::copyProposalNumbers() {
  // Only NOVA-1 gets ledger entries; NOVA-2 has none, so copying must not add any for it.
  const int withEntries = sale("BRADESCO", "NOVA-1", QDate(2024, 1, 1), 100);
  sale("BRADESCO", "NOVA-2", QDate(2024, 1, 1), 100);
  for (int parcela : {1, 2}) insertRow("conta_produtor", {{"producao", withEntries}, {"parcelas", parcela}, {"proposta", "VELHA"}});
  // An entry with producao 0 belongs to no sale and keeps its own proposal.
  insertRow("conta_produtor", {{"producao", 0}, {"historico", "A MAO"}, {"proposta", "MAO"}});
  int changed = -1;
  QString error;
  QVERIFY2(ProposalList::copyProposalNumbers(programDatabase(), &changed, &error), qPrintable(error));
  // Two rows changed: the two VELHA entries of NOVA-1 now carry its proposal number.
  QCOMPARE(changed, 2);
  QCOMPARE(sortedColumn("select concat(producao, ' ', proposta) from conta_produtor"),
           (QStringList{"0 MAO", QStringLiteral("%1 NOVA-1").arg(withEntries), QStringLiteral("%1 NOVA-1").arg(withEntries)}));
  // The count stays at 3, so copying only updates and never inserts.
  QCOMPARE(rows("select count(*) from conta_produtor"), 3);
}

void TestProposalList::advanceStep_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("operatorName");
  QTest::addColumn<QString>("companyName");
  QTest::addColumn<int>("step");
  const int refuse = int(ProposalList::AdvanceStep::Refuse), nothing = int(ProposalList::AdvanceStep::Nothing),
            ask = int(ProposalList::AdvanceStep::Ask);
  QTest::newRow("cancelled") << "CANCELADA" << "BRADESCO" << "EMPRESA" << refuse;
  // Refuse wins even with no company on the screen, so the status is checked before the company.
  QTest::newRow("declined, whatever the operator") << "DECLINIO" << "AMIL" << "" << refuse;
  QTest::newRow("a status of the usual list") << "06-PROCESSO FINALIZADO" << "BRADESCO" << "EMPRESA" << ask;
  // Only the exact name AMIL yields Nothing; the AMIL BLUE row below still asks.
  QTest::newRow("the operator AMIL") << "06-PROCESSO FINALIZADO" << "AMIL" << "EMPRESA" << nothing;
  QTest::newRow("another AMIL name asks") << "06-PROCESSO FINALIZADO" << "AMIL BLUE" << "EMPRESA" << ask;
  QTest::newRow("no company on the screen") << "06-PROCESSO FINALIZADO" << "BRADESCO" << "" << nothing;
}

void TestProposalList::advanceStep() {
  QFETCH(QString, status);
  QFETCH(QString, operatorName);
  QFETCH(QString, companyName);
  QFETCH(int, step);
  QCOMPARE(int(ProposalList::advanceStep(status, operatorName, companyName)), step);
}

namespace {

// Fields follow ledger(): installment 1, seller ANA, producer REPASSE SUL, commission 40 (the
// sale's com1), premium and credit 1234.56, the sale's proposal, today's date and the sale's
// insured and operator.
const QString kSellerEntry =
    QStringLiteral("1|ANA|REPASSE SUL|40|0|1234.56|0|1234.56|ANTECIPAÇÃO PME|AD'1|4|1|1");
// CENTRAL's share is 25 percent of the 1234.56 premium, giving the 308.64 credit.
const QString kCentralEntry =
    QStringLiteral("1|CENTRAL|CENTRAL|25|-|1234.56|0|308.64|COM. CENTRAL REL. GER. GERAL|AD'1|4|1|1");

// The sale's ledger entries with the seller and producer by name, whether the date is today and whether
// the insured and the operator are the sale's.
QStringList ledger(int sale) {
  return sortedColumn(
      "select concat_ws('|', coalesce(c.parcelas, '-'), coalesce(v.apelido, c.vendedor, '-'), "
      "coalesce(p.fantasia, c.repasse, '-'), coalesce(c.comissao, '-'), coalesce(c.desconto, '-'), "
      "coalesce(c.premio, '-'), coalesce(c.taxa, '-'), coalesce(c.credito, '-'), coalesce(c.historico, '-'), "
      "coalesce(c.proposta, '-'), coalesce(c.corretora, '-'), coalesce(c.data = curdate(), '-'), "
      "coalesce(c.segurado = s.segurado and c.seguradora = s.seguradora, '-')) "
      "from conta_produtor c left join fornecedores v on v.codigo = c.vendedor "
      "left join fornecedores p on p.codigo = c.repasse left join seguros s on s.codigo = c.producao "
      "where c.producao = ?",
      {sale});
}

// A sale of ANA for the producer REPASSE SUL with the supervisor given; producer 3 is CENTRAL.
int advanceSale(int supervisor) {
  const int ana = insertRow("fornecedores", {{"tipo", "F"}, {"nome", "ANA SILVA"}, {"apelido", "ANA"}});
  const int sul = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "REPASSE SUL LTDA"}, {"fantasia", "REPASSE SUL"}});
  // The central producer is inserted under its fixed code so the central share's entry names
  // CENTRAL.
  insertRow("fornecedores",
            {{"codigo", ProposalList::kCentralProducer}, {"tipo", "J"}, {"nome", "CENTRAL"}, {"apelido", "CENTRAL"},
             {"fantasia", "CENTRAL"}});
  const int code = sale("BRADESCO", "AD'1", QDate(2024, 1, 1), 1234.56);
  // The supervisor value alone decides, in the rows below, whether the central share is posted: 10
  // gives none, 21 and 75 give it.
  run("update seguros set vendedor = ?, produtor = ?, adm_super = ?, com1 = 40 where codigo = ?",
      {ana, sul, supervisor, code});
  return code;
}

}  // namespace

void TestProposalList::advanceCommission_data() {
  QTest::addColumn<int>("supervisor");
  QTest::addColumn<QStringList>("before");  // "parcelas|historico" of entries the sale already has
  QTest::addColumn<QStringList>("after");   // the entries posted
  QTest::addColumn<QStringList>("audit");

  const QString sellerAudit = QStringLiteral("LISTA|I|CONTA_PRODUTOR|ANA - Parc. 1|1234.56|CRED. - ") + kCompany;
  const QString centralAudit =
      QStringLiteral("LISTA|I|CONTA_PRODUTOR|COM. CENTRAL REL. GER. GERAL|308.64|CRED. - ") + kCompany;
  // The seller's advance needs a sale with no ledger entry yet; the 21 row shows that an existing
  // entry (installment 2, PGTO) stops it.
  QTest::newRow("no entry yet: the seller's advance") << 10 << QStringList{} << QStringList{kSellerEntry}
                                                      << QStringList{sellerAudit};
  QTest::newRow("supervisor 75: the advance and the central share")
      << 75 << QStringList{} << QStringList{kSellerEntry, kCentralEntry} << QStringList{sellerAudit, centralAudit};
  QTest::newRow("an entry already, supervisor 21: only the central share")
      << 21 << QStringList{"2|PGTO"} << QStringList{kCentralEntry} << QStringList{centralAudit};
  // An entry whose history matches the central share's stops that share from being posted again.
  QTest::newRow("both posted before: nothing")
      << 75 << QStringList{"2|PGTO", "1|COM. CENTRAL REL. GER. GERAL"} << QStringList{} << QStringList{};
}

void TestProposalList::advanceCommission() {
  QFETCH(int, supervisor);
  QFETCH(QStringList, before);
  QFETCH(QStringList, after);
  QFETCH(QStringList, audit);

  const int code = advanceSale(supervisor);
  for (const QString &entry : before)
    insertRow("conta_produtor",
              {{"producao", code}, {"parcelas", entry.section(u'|', 0, 0)}, {"historico", entry.section(u'|', 1)}});
  // The entries inserted beforehand are read back first, so the comparison below also proves they
  // were left untouched.
  const QStringList existing = ledger(code);

  ProposalList::AdvanceOutcome outcome;
  QString error;
  QVERIFY2(ProposalList::advanceCommission(programDatabase(), code, &outcome, &error), qPrintable(error));
  QStringList expected = existing + after;
  expected.sort();
  QCOMPARE(ledger(code), expected);
  QCOMPARE(outcome.sellerCredited, after.contains(kSellerEntry));
  QCOMPARE(outcome.centralCredited, after.contains(kCentralEntry));
  audit.sort();
  QCOMPARE(auditRows(), audit);
}

void TestProposalList::advanceIsOneTransaction() {
  const int code = advanceSale(75);
  // Only the central share's audit row is refused, after the seller's entry could already be
  // written; the asserts show nothing of either survives.
  QVERIFY(TestDatabase::refuse("insert", "rastro", "new.historico like 'COM. CENTRAL%'", "auditoria recusada"));
  ProposalList::AdvanceOutcome outcome;
  QString error;
  QVERIFY(!ProposalList::advanceCommission(programDatabase(), code, &outcome, &error));
  QVERIFY2(error.contains("auditoria recusada"), qPrintable(error));
  // On failure both credited flags stay false.
  QVERIFY(!outcome.sellerCredited && !outcome.centralCredited);
  QCOMPARE(ledger(code), QStringList{});
  QCOMPARE(auditRows(), QStringList{});
}

QTEST_GUILESS_MAIN(TestProposalList)
#include "tst_proposallist.moc"
