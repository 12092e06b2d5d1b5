// A small demo brokerage built into a fresh database: the rows it holds, each sale's installments against
// what the schedule generator makes of that sale, and its people and companies plainly fictional.
#include <QtTest>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "commissions/core/ledger.h"
#include "commissions/core/reconciliation.h"
#include "common/routines.h"
#include "data/session.h"
#include "data/transaction.h"
#include "demo/core/demobuilder.h"
#include "demo/core/fictional.h"
#include "finance/core/balances.h"
#include "production/core/schedules.h"
#include "tests/support/testdatabase.h"

namespace {

// The demo's last day, given to the plan and to the reconciliation filter; the counts below repeat
// it as the literal '2026-06-15' and expect balance rows for 2026, so changing it means changing
// those too.
const QDate kToday(2026, 6, 15);

// A short demo: every kind of sale, fewer of each.
Demo::Plan smallPlan(const QString &folder) {
  Demo::Plan plan;
  plan.today = kToday;
  plan.statementsFolder = folder;
  // These are the numbers the count rows check exactly: 24 company ('01'), 12 individual ('02'), 6
  // Adesão ('05'), 10 Auto ('03') and 4 RE ('04') sales. The 42 health-plan sales that
  // installmentsAreTheGeneratorsOwn regenerates are 24 + 12 + 6.
  plan.companySales = 24;
  plan.individualSales = 12;
  plan.adesaoSales = 6;
  plan.autoSales = 10;
  plan.propertySales = 4;
  return plan;
}

// "installment|due|amount|expected", amounts in centavos, of a sale's open installments, by number.
QStringList openInstallments(int sale) {
  // Amounts go to whole centavos as integers, so lists compare without decimal formatting: a valor
  // of 123.456 becomes 12346. A null liquido reads as 0. Rows come in parc order so two lists made
  // for one sale line up, and settled rows (pgto set) are left out.
  return firstColumn(QStringLiteral("select concat_ws('|', parc, vencto, cast(round(valor * 100) as signed), "
                                    "cast(round(coalesce(liquido, 0) * 100) as signed)) "
                                    "from docreceber where producao = ? and pgto is null order by parc"),
                     {sale});
}

// The numbers of a sale's installments, open or settled, each once.
QStringList installmentNumbers(int sale) {
  // distinct lists a number once even when several rows carry it, so the list compares installment
  // numbers, not rows.
  return firstColumn(
      QStringLiteral("select distinct parc from docreceber where producao = ? order by parc"), {sale});
}

}  // namespace

// QtTest runs these slots in declaration order after initTestCase. Every slot reads the one
// database that initTestCase built, and none of them changes it for good.
class TestDemoBuilder : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void checkDigits_data();
  void checkDigits();
  void counts_data();
  void counts();
  void installmentsAreTheGeneratorsOwn();
  void peopleAndCompaniesAreFictional();
  void statementsAsTheOperatorsSendThem();
  void producersLedgerBalances();
  void reconciliationShowsEverySituation();
  void monthlyProcessingIsTheLedgersSums();

 private:
  // The statements the build writes, kept until the test object is destroyed, so
  // statementsAsTheOperatorsSendThem can still list them after the build.
  QTemporaryDir folder_;
  // Step names the build reported, in order, each one once per run of equal reports.
  QStringList steps_;
};

void TestDemoBuilder::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Logging in before the build makes every audit row the build writes belong to ADMIN, which the
  // two audit counts rely on.
  Session::instance().login(QStringLiteral("ADMIN"));
  // done and total are ignored. A step is appended only when it differs from the last one, so
  // reports "A", "A", "B" leave ["A", "B"].
  const Demo::Progress progress = [this](const QString &step, int, int) {
    if (steps_.isEmpty() || steps_.last() != step) steps_ << step;
  };
  QVERIFY(folder_.isValid());
  // The plan's statement folder is the temporary directory, so the operators' files land where the
  // statements test lists them.
  QVERIFY2(Demo::build(QSqlDatabase::database(), smallPlan(folder_.path()), progress, &error), qPrintable(error));
  bool built = false;
  // The built flag is read back separately from build's own success, so a build that returned true
  // but left the database unmarked still fails here.
  QVERIFY2(Demo::isBuilt(QSqlDatabase::database(), &built, &error), qPrintable(error));
  QVERIFY(built);
  // The last reported step must be the final one, so a build that stopped reporting early fails.
  QCOMPARE(steps_.last(), QStringLiteral("Concluindo"));
}

void TestDemoBuilder::checkDigits_data() {
  QTest::addColumn<QString>("given");
  QTest::addColumn<QString>("whole");
  // numbers whose check digits are known from the registration offices' own examples
  QTest::newRow("cpf") << "111444777" << "11144477735";
  // Leading zeros must survive the computation, since every fictional number starts with them (see
  // peopleAndCompaniesAreFictional).
  QTest::newRow("cpf whose first digit is 0") << "000000001" << "00000000191";
  QTest::newRow("cnpj") << "112223330001" << "11222333000181";
  QTest::newRow("cnpj whose second digit is 0") << "000000000001" << "00000000000191";
}

void TestDemoBuilder::checkDigits() {
  QFETCH(QString, given);
  QFETCH(QString, whole);
  // Nine given digits are taken as a CPF and anything else as a CNPJ, so each row's whole number
  // is 11 or 14 digits long.
  QCOMPARE(given.size() == 9 ? Fictional::withCpfCheckDigits(given) : Fictional::withCnpjCheckDigits(given), whole);
}

// Each row is one scalar query with inclusive bounds. Equal bounds demand an exact count; wide
// ones cover quantities that depend on the dates and statements of the build rather than on the
// plan's numbers.
void TestDemoBuilder::counts_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<int>("low");
  QTest::addColumn<int>("high");
  QTest::newRow("operators and insurers") << "select count(*) from clientes" << 8 << 8;
  QTest::newRow("operators with a statement layout")
      << "select count(*) from clientes where fantasia in ('HUMANA', 'SUL AMERICA', 'HAPVIDA', 'MEDPLAN', 'CNU', "
         "'UNIHOSP')"
      << 6 << 6;
  QTest::newRow("administrators") << "select count(*) from adma where ativo = 'S'" << 3 << 3;
  QTest::newRow("producers")
      << "select count(*) from fornecedores where tipo = 'J' and coalesce(funcao, '') <> 'FORNECEDOR'" << 10 << 10;
  QTest::newRow("suppliers of the bills") << "select count(*) from fornecedores where funcao = 'FORNECEDOR'" << 4 << 4;
  QTest::newRow("sellers, each through a producer")
      << "select count(*) from fornecedores s join fornecedores p on p.codigo = s.empresa and p.tipo = 'J' "
         "where s.tipo = 'F' and s.funcao = 'VENDEDOR'"
      << 15 << 15;
  // 25 matches the 10 producers plus the 15 sellers, so none of the four suppliers of the bills
  // may carry all three bank fields.
  QTest::newRow("producers and sellers with bank data")
      << "select count(*) from fornecedores where banco <> '' and agencia <> '' and cc <> ''" << 25 << 25;
  QTest::newRow("PME sales") << "select count(*) from seguros where tipo = '01'" << 24 << 24;
  QTest::newRow("individual sales") << "select count(*) from seguros where tipo = '02'" << 12 << 12;
  // status_prop 8 with a cancellation day, and no open installment due on or after that day.
  QTest::newRow("PME plans given up: cancelled from a day, nothing open after it")
      << "select count(*) from seguros s where s.tipo = '01' and s.status_prop = 8 and s.dtcancel is not null "
         "and not exists (select 1 from docreceber d where d.producao = s.codigo and d.pgto is null "
         "and d.vencto >= s.dtcancel)"
      << 1 << 1;
  QTest::newRow("Adesão sales, each with its administrator")
      << "select count(*) from seguros where tipo = '05' and administradora > 0" << 6 << 6;
  QTest::newRow("Auto sales") << "select count(*) from seguros where tipo = '03'" << 10 << 10;
  QTest::newRow("RE sales") << "select count(*) from seguros where tipo = '04'" << 4 << 4;
  QTest::newRow("vehicles of the Auto sales") << "select count(*) from segurosauto" << 10 << 10;
  // 24 companies with one to three holders each, plus 18 single holders (12 individual and 6
  // Adesão sales): at least 24 + 18 = 42 and at most 72 + 18 = 90.
  QTest::newRow("holders of the health-plan sales: one to three a company, one a person")
      << "select count(*) from seguros_idclientes" << 24 + 18 << 3 * 24 + 18;
  // 42 is every health-plan sale, 24 + 12 + 6.
  QTest::newRow("sales with a producer's percentages")
      << "select count(*) from seguros where tipo in ('01', '02', '05') and com1 > 0" << 42 << 42;
  QTest::newRow("sales without installments") << "select count(*) from seguros s where not exists "
                                                 "(select 1 from docreceber d where d.producao = s.codigo)"
                                              << 0 << 0;
  // The date literal repeats kToday; 2024-12-01 is the earliest production day a sale may carry.
  QTest::newRow("sales started after the demo's last day")
      << "select count(*) from seguros where efetivacao > '2026-06-15' or producao < '2024-12-01'" << 0 << 0;
  // 4 lines × 18 months = 72.
  QTest::newRow("goals: four lines a month for 18 months") << "select count(*) from metas" << 72 << 72;
  QTest::newRow("statements imported, one batch each") << "select count(*) from lote_extrato" << 60 << 170;
  QTest::newRow("installments settled by the statements")
      << "select count(*) from docreceber where lote > 0 and pgto is not null" << 50 << 2000;
  // No number of a sale may be both open and settled, which would happen if a statement line
  // settled a row other than the open one.
  QTest::newRow("statement lines settling an installment beside its open row")
      << "select count(*) from docreceber a join docreceber b on b.producao = a.producao and b.parc = a.parc "
         "and b.cod <> a.cod where a.pgto is null and b.pgto is not null"
      << 0 << 0;
  // (the import inserts the installment it cannot find, due the day it is paid)
  QTest::newRow("UNIHOSP's installments settled by their contract")
      << "select count(*) from docreceber d join clientes c on c.codigo = d.cliente "
         "join seguros s on s.codigo = d.producao where c.fantasia = 'UNIHOSP' and d.pgto is not null "
         "and d.lote > 0 and d.nf = s.contrato and d.vencto <> d.pgto"
      << 5 << 2000;
  QTest::newRow("Auto and RE installments settled by hand")
      << "select count(*) from docreceber d join seguros s on s.codigo = d.producao where s.tipo in ('03', '04') "
         "and d.parc > 1 and d.pgto is not null"
      << 10 << 60;
  // Rows ending in '/01' are the open rest of the award paid in part, counted below, so they are
  // left out here.
  QTest::newRow("insurers' awards typed on the receivables screen, one a month")
      << "select count(*) from docreceber where doc like 'PREM%' and doc not like '%/01'" << 17 << 17;
  QTest::newRow("awards settled, those due by two months before the last day")
      << "select count(*) from docreceber where doc like 'PREM%' and pgto is not null" << 14 << 15;
  // The difference of two counts must be 0: each settled award has exactly one credit row in the
  // chart account the query names.
  QTest::newRow("awards settled without their credit in the cash-flow ledger")
      << "select (select count(*) from docreceber where doc like 'PREM%' and pgto is not null) - "
         "(select count(*) from financeiro where planoconta = '11201001' and tipo = 'C')"
      << 0 << 0;
  QTest::newRow("the award paid in part: its rest open") << "select count(*) from docreceber where doc like 'PREM%/01' "
                                                           "and pgto is null" << 1 << 1;
  QTest::newRow("producers' credits") << "select count(*) from conta_produtor where credito > 0" << 50 << 3000;
  QTest::newRow("producers' monthly payments")
      << "select count(distinct data) from conta_produtor where historico = 'Pagto de Comissão'" << 10 << 17;
  // 4 suppliers × 18 months = 72 bills.
  QTest::newRow("bills: four suppliers a month") << "select count(*) from docpagar" << 72 << 72;
  QTest::newRow("bills paid, those due by the last day")
      << "select count(*) from docpagar where pgto is not null" << 68 << 68;
  QTest::newRow("transfers, both sides") << "select count(*) from financeiro where contrapartida > 0" << 36 << 200;
  // Five distinct code lengths stand for five levels of the chart.
  QTest::newRow("chart accounts of five levels") << "select count(distinct length(codigo)) from planocontas" << 5 << 5;
  QTest::newRow("ledger rows without a chart account")
      << "select count(*) from financeiro where coalesce(planoconta, '') = '' and historico not like 'Vlr ref%'"
      << 0 << 0;
  QTest::newRow("audit rows of ADMIN") << "select count(*) from rastro where operador = 'ADMIN'" << 500 << 100000;
  // Zero only because initTestCase logged in as ADMIN before building.
  QTest::newRow("audit rows of anyone else") << "select count(*) from rastro where operador <> 'ADMIN'" << 0 << 0;
}

void TestDemoBuilder::counts() {
  QFETCH(QString, sql);
  QFETCH(int, low);
  QFETCH(int, high);
  // An invalid variant, such as one from a failed query, does not convert to int, so it fails here
  // instead of reading as 0. The message prints the value and the bounds in Portuguese.
  const QVariant value = scalar(sql);
  QVERIFY2(value.canConvert<int>() && value.toInt() >= low && value.toInt() <= high,
           qPrintable(value.toString() + QStringLiteral(" não está entre %1 e %2").arg(low).arg(high)));
}

void TestDemoBuilder::installmentsAreTheGeneratorsOwn() {
  // Each health-plan sale's installments thrown away and made again by the generator, in a transaction
  // rolled back: the same numbers, and the installments still open the same to the centavo (a settled one
  // carries what the statement paid).
  QSqlQuery sales;
  QString error;
  // com3 and com4 are passed to the individual generator as its percentages.
  QVERIFY2(execBound(sales,
                     QStringLiteral("select codigo, tipo, com3, com4 from seguros where tipo in ('01', '02', '05') "
                                    "order by codigo"),
                     {}, &error),
           qPrintable(error));
  int compared = 0;
  while (sales.next()) {
    const int sale = sales.value(0).toInt();
    const QStringList stored = openInstallments(sale);
    const QStringList numbers = installmentNumbers(sale);
    QVERIFY2(!numbers.isEmpty(), qPrintable(QString::number(sale)));
    QStringList made, madeNumbers;
    QSqlDatabase db = QSqlDatabase::database();
    // Each sale gets its own transaction, so deleting and regenerating its installments never
    // outlives the comparison.
    QVERIFY(db.transaction());
    Schedules::Outcome outcome;
    Schedules::Generator generator(db);
    // The generator runs only if the delete succeeded. '01' sales go through company(); '02' and
    // '05' go through individual() with the sale's com3 and com4.
    const bool ok =
        run(QStringLiteral("delete from docreceber where producao = ?"), {sale}, &error) &&
        (sales.value(1).toString() == QLatin1String("01")
             ? generator.company(sale, &outcome, &error)
             : generator.individual(sale, sales.value(2).toDouble(), sales.value(3).toDouble(), &outcome, &error));
    // Only the regenerated rows whose numbers are still open in the demo are kept. Settled ones
    // carry what the statement paid and would differ. Both loops run in parc order, so made keeps
    // the order of stored.
    if (ok) {
      madeNumbers = installmentNumbers(sale);
      // the generator's rows of the numbers still open in the demo
      for (const QString &row : openInstallments(sale))
        for (const QString &open : stored)
          if (open.section(u'|', 0, 0) == row.section(u'|', 0, 0)) made << row;
    }
    // The rollback comes before the checks: an early return from a failed QVERIFY would otherwise
    // leave the transaction open with the sale's installments deleted, for every slot after this
    // one.
    QVERIFY(db.rollback());
    QVERIFY2(ok, qPrintable(error));
    // The numbers are compared whether open or settled, so a generator making more or fewer
    // installments fails even when the open ones match.
    QCOMPARE(madeNumbers, numbers);
    QCOMPARE(made, stored);
    ++compared;
  }
  // 42 is every health-plan sale of the plan, so no sale was skipped.
  QCOMPARE(compared, 42);
  // the Auto and RE sales: the 24 installments of a policy, each once, the first one received
  QCOMPARE(firstColumn(QStringLiteral("select distinct concat(count(*), '|', count(distinct parc), '|', "
                                      "sum(parc = 1 and pgto is not null)) from docreceber d "
                                      "join seguros s on s.codigo = d.producao where s.tipo in ('03', '04') "
                                      "group by s.codigo")),
           QStringList{QStringLiteral("24|24|1")});
}

void TestDemoBuilder::peopleAndCompaniesAreFictional() {
  const QStringList documents =
      firstColumn(QStringLiteral("select concat('clientes ', codigo, ' ', coalesce(cnpj_cpf, '')) from clientes "
                                 "union all select concat('fornecedores ', codigo, ' ', coalesce(cnpj, cpf, '')) "
                                 "from fornecedores union all select concat('seguros_clientes ', codigo, ' ', "
                                 "coalesce(cnpj_cpf, '')) from seguros_clientes where codigo <> 0"));
  // (the party 0 is the program's own placeholder of sales without an insured)
  QVERIFY(documents.size() > 100);
  for (const QString &row : documents) {
    // Everything from the third space-separated field onward is the document. A null one was
    // turned into '' by coalesce and fails the length check.
    const QString number = row.section(u' ', 2);
    // 11 digits are read as a CPF and 14 as a CNPJ; any other length fails the next check.
    const bool cpf = number.size() == 11;
    QVERIFY2(cpf || number.size() == 14, qPrintable(row));
    QVERIFY2(cpf ? Routines::cpfIsValid(number) : Routines::cnpjIsValid(number), qPrintable(row));
    // The fictional numbers begin with 000 (CPF) or 00 (CNPJ), prefixes the check digits alone
    // don't require.
    QVERIFY2(number.startsWith(cpf ? QLatin1String("000") : QLatin1String("00")), qPrintable(row));
  }
  // Empty emails are allowed; any other must end in '@example.com.br'.
  QCOMPARE(rows(QStringLiteral("select count(*) from (select email from clientes union all select email from "
                               "fornecedores union all select email from seguros_clientes) e "
                               "where email <> '' and email not like '%@example.com.br'")),
           0);
  // The comparison yields 1 only when no two insured parties share a document.
  QCOMPARE(rows(QStringLiteral("select count(distinct cnpj_cpf) = count(*) from seguros_clientes where codigo <> 0")), 1);
}

void TestDemoBuilder::statementsAsTheOperatorsSendThem() {
  // In each operator's folder, a statement per month it sent, in the format its portal writes; each one a
  // batch of the import, named by its file.
  QDir folder(folder_.path());
  // QDir sorts names by default, so the list compares in alphabetical order.
  const QStringList operators = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCOMPARE(operators, (QStringList{"AFFIX", "ALTER", "CNU", "HAPVIDA", "HUMANA", "MEDPLAN", "QUALICORP",
                                   "SUL AMERICA", "UNIHOSP"}));
  QStringList files;
  for (const QString &name : operators)
    for (const QString &file : QDir(folder.filePath(name)).entryList(QDir::Files)) files << file;
  // each format sent by someone, each file imported whole as a batch, and lines read from each format
  for (const QString &suffix : {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")}) {
    // suffix() takes what follows the last dot, so "x.xlsx" counts as xlsx and not as xls.
    // Likewise '%.xls' does not match '.xlsx' names.
    const qsizetype sent =
        std::count_if(files.cbegin(), files.cend(), [&](const QString &file) { return QFileInfo(file).suffix() == suffix; });
    QVERIFY2(sent > 0, qPrintable(suffix));
    const QVariantList pattern{QStringLiteral("%.") + suffix};
    // fim set means the batch finished, so each file of the format was imported whole.
    QCOMPARE(rows(QStringLiteral("select count(*) from lote_extrato where arquivo like ? and fim is not null"), pattern),
             sent);
    QVERIFY2(rows(QStringLiteral("select coalesce(sum(linhas), 0) from lote_extrato where arquivo like ?"), pattern) > 0,
             qPrintable(suffix));
  }
  // One batch per file overall, not only per format.
  QCOMPARE(files.size(), rows(QStringLiteral("select count(*) from lote_extrato")));
  QVariantList names;
  for (const QString &file : files) names << file;
  // One "?" per file, so a batch named after no file on disk is counted.
  QCOMPARE(rows(QStringLiteral("select count(*) from lote_extrato where arquivo not in (%1)")
                    .arg(QStringList(files.size(), QStringLiteral("?")).join(u',')),
                names),
           0);
  // the late operator's last statements never came
  QVERIFY(!files.contains(QStringLiteral("UNIHOSP_2026-05.csv")));
  // The two other operators' May 2026 statements exist, so UNIHOSP's absence is its lateness and
  // not a shorter range of months.
  QVERIFY(files.contains(QStringLiteral("HUMANA_2026-05.xlsx")));
  QVERIFY(files.contains(QStringLiteral("HAPVIDA_2026-05.xls")));
}

void TestDemoBuilder::producersLedgerBalances() {
  // The ledger's balance routine over each producer's whole account ends on its credits less its debits,
  // summed here entry by entry; paid every month, no producer owes or is owed more than it earned since.
  QSqlQuery producers;
  QString error;
  // Every producer that has at least one account entry, each once.
  QVERIFY2(execBound(producers, QStringLiteral("select distinct repasse from conta_produtor where repasse > 0 order by 1"), {}, &error),
           qPrintable(error));
  int checked = 0;
  while (producers.next()) {
    const int producer = producers.value(0).toInt();
    Money sum;
    QSqlQuery entries;
    QVERIFY(execBound(entries, QStringLiteral("select credito, debito from conta_produtor where repasse = ?"),
                      {producer}, &error));
    while (entries.next()) sum += Money::fromStored(entries.value(0)) - Money::fromStored(entries.value(1));
    // The start precedes every sale (no production before 2024-12-01), so the balance the routine
    // gives for before it must be zero.
    Ledger::Filter filter{.start = QDate(2024, 1, 1), .end = QDate(2099, 12, 31), .producer = producer};
    Money opening;
    QVERIFY2(Ledger::computeBalance(QSqlDatabase::database(), filter, &opening, &error), qPrintable(error));
    QCOMPARE(opening, Money());
    // Equal dates are ordered by codigo, so the row inserted last gives the closing saldo.
    const Money last = Money::fromStored(scalar(QStringLiteral("select saldo from conta_produtor where repasse = ? "
                                                               "order by data desc, codigo desc limit 1"),
                                                {producer}));
    // Compared in centavos so rounding of the stored decimals can't make equal balances differ.
    QCOMPARE(last.centavos(), sum.centavos());
    QVERIFY2(sum >= Money(), qPrintable(QString::number(producer)));
    ++checked;
  }
  // At least half of the plan's 10 producers must have entries.
  QVERIFY(checked >= 5);
}

void TestDemoBuilder::reconciliationShowsEverySituation() {
  Reconciliation::Filter filter;
  filter.from = QDate(2024, 12, 1);
  // Ending six months after the last day takes in installments not yet due as well as overdue
  // ones, judged against today.
  filter.to = kToday.addMonths(6);
  filter.today = kToday;
  Reconciliation::Result result;
  QString error;
  QVERIFY2(Reconciliation::reconcile(QSqlDatabase::database(), filter, &result, &error), qPrintable(error));
  // Every situation the reconciliation defines must have at least one line in the demo, or the
  // screen would show an empty group.
  for (const Reconciliation::Situation situation : Reconciliation::kSituations)
    QVERIFY2(result.bySituation.value(situation).lines > 0, qPrintable(Reconciliation::situationText(situation)));
}

void TestDemoBuilder::monthlyProcessingIsTheLedgersSums() {
  // Each account's credits and debits of each processed month, as the ledger's rows sum them.
  QSqlQuery months;
  QString error;
  // Each account's rows grouped by year and month, with the sums in integer centavos, the same way
  // openInstallments rounds.
  QVERIFY2(execBound(months,
                     QStringLiteral("select conta, year(data), month(data), "
                                    "sum(cast(round(coalesce(credito, 0) * 100) as signed)), "
                                    "sum(cast(round(coalesce(debito, 0) * 100) as signed)) "
                                    "from financeiro group by conta, year(data), month(data)"),
                     {}, &error),
           qPrintable(error));
  int compared = 0;
  while (months.next()) {
    Balances::Year year;
    // The year is read again for each month; its months are indexed from zero, so June reads index
    // 5.
    QVERIFY2(Balances::readYear(QSqlDatabase::database(), months.value(0).toString(), months.value(1).toInt(), &year,
                                &error),
             qPrintable(error));
    const int month = months.value(2).toInt();
    // A label such as "conta 6/2026" for the failure message.
    const QString where = QStringLiteral("%1 %2/%3").arg(months.value(0).toString()).arg(month).arg(
        months.value(1).toInt());
    QVERIFY2(year.exists, qPrintable(where));
    QCOMPARE(year.credits[month - 1].centavos(), months.value(3).toLongLong());
    QCOMPARE(year.debits[month - 1].centavos(), months.value(4).toLongLong());
    ++compared;
  }
  // At least three accounts each with 17 processed months.
  QVERIFY(compared >= 3 * 17);
  // each year after the first opens on the year before's closing balance
  QCOMPARE(rows(QStringLiteral("select count(*) from contascorrente_saldo where ano = 2026")), 3);
}

// No window is opened, so a core application is enough.
QTEST_GUILESS_MAIN(TestDemoBuilder)
#include "tst_demobuilder.moc"
