// A small demo brokerage built into a fresh database: the rows it holds, each sale's installments against
// what the schedule generator makes of that sale, and its people and companies plainly fictional.
#include <QtTest>
#include <QSqlQuery>

#include "common/routines.h"
#include "data/session.h"
#include "data/transaction.h"
#include "demo/core/demobuilder.h"
#include "demo/core/fictional.h"
#include "production/core/schedules.h"
#include "tests/support/testdatabase.h"

namespace {

// A short demo: every kind of sale, fewer of each.
Demo::Plan smallPlan() {
  Demo::Plan plan;
  plan.today = QDate(2026, 6, 15);
  plan.companySales = 24;
  plan.individualSales = 12;
  plan.adesaoSales = 6;
  plan.autoSales = 10;
  plan.propertySales = 4;
  return plan;
}

// "installment|due|amount|expected", amounts in centavos, of a sale's installments, by number.
QStringList installments(int sale) {
  return firstColumn(QStringLiteral("select concat_ws('|', parc, vencto, cast(round(valor * 100) as signed), "
                                    "cast(round(coalesce(liquido, 0) * 100) as signed)) "
                                    "from docreceber where producao = ? order by parc"),
                     {sale});
}

}  // namespace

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

 private:
  QStringList steps_;
};

void TestDemoBuilder::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("ADMIN"));
  const Demo::Progress progress = [this](const QString &step, int, int) {
    if (steps_.isEmpty() || steps_.last() != step) steps_ << step;
  };
  QVERIFY2(Demo::build(QSqlDatabase::database(), smallPlan(), progress, &error), qPrintable(error));
  bool built = false;
  QVERIFY2(Demo::isBuilt(QSqlDatabase::database(), &built, &error), qPrintable(error));
  QVERIFY(built);
  QCOMPARE(steps_.last(), QStringLiteral("Concluindo"));
}

void TestDemoBuilder::checkDigits_data() {
  QTest::addColumn<QString>("given");
  QTest::addColumn<QString>("whole");
  // numbers whose check digits are known from the registration offices' own examples
  QTest::newRow("cpf") << "111444777" << "11144477735";
  QTest::newRow("cpf whose first digit is 0") << "000000001" << "00000000191";
  QTest::newRow("cnpj") << "112223330001" << "11222333000181";
  QTest::newRow("cnpj whose second digit is 0") << "000000000001" << "00000000000191";
}

void TestDemoBuilder::checkDigits() {
  QFETCH(QString, given);
  QFETCH(QString, whole);
  QCOMPARE(given.size() == 9 ? Fictional::withCpfCheckDigits(given) : Fictional::withCnpjCheckDigits(given), whole);
}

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
  QTest::newRow("producers") << "select count(*) from fornecedores where tipo = 'J'" << 10 << 10;
  QTest::newRow("sellers, each through a producer")
      << "select count(*) from fornecedores s join fornecedores p on p.codigo = s.empresa and p.tipo = 'J' "
         "where s.tipo = 'F' and s.funcao = 'VENDEDOR'"
      << 15 << 15;
  QTest::newRow("producers and sellers with bank data")
      << "select count(*) from fornecedores where banco <> '' and agencia <> '' and cc <> ''" << 25 << 25;
  QTest::newRow("PME sales") << "select count(*) from seguros where tipo = '01'" << 24 << 24;
  QTest::newRow("individual sales") << "select count(*) from seguros where tipo = '02'" << 12 << 12;
  QTest::newRow("Adesão sales, each with its administrator")
      << "select count(*) from seguros where tipo = '05' and administradora > 0" << 6 << 6;
  QTest::newRow("Auto sales") << "select count(*) from seguros where tipo = '03'" << 10 << 10;
  QTest::newRow("RE sales") << "select count(*) from seguros where tipo = '04'" << 4 << 4;
  QTest::newRow("vehicles of the Auto sales") << "select count(*) from segurosauto" << 10 << 10;
  QTest::newRow("holders of the health-plan sales: one to three a company, one a person")
      << "select count(*) from seguros_idclientes" << 24 + 18 << 3 * 24 + 18;
  QTest::newRow("sales with a producer's percentages")
      << "select count(*) from seguros where tipo in ('01', '02', '05') and com1 > 0" << 42 << 42;
  QTest::newRow("sales without installments") << "select count(*) from seguros s where not exists "
                                                 "(select 1 from docreceber d where d.producao = s.codigo)"
                                              << 0 << 0;
  QTest::newRow("sales started after the demo's last day")
      << "select count(*) from seguros where efetivacao > '2026-06-15' or producao < '2024-12-01'" << 0 << 0;
  QTest::newRow("goals: four lines a month for 18 months") << "select count(*) from metas" << 72 << 72;
  QTest::newRow("audit rows of ADMIN") << "select count(*) from rastro where operador = 'ADMIN'" << 500 << 100000;
  QTest::newRow("audit rows of anyone else") << "select count(*) from rastro where operador <> 'ADMIN'" << 0 << 0;
}

void TestDemoBuilder::counts() {
  QFETCH(QString, sql);
  QFETCH(int, low);
  QFETCH(int, high);
  const QVariant value = scalar(sql);
  QVERIFY2(value.canConvert<int>() && value.toInt() >= low && value.toInt() <= high,
           qPrintable(value.toString() + QStringLiteral(" não está entre %1 e %2").arg(low).arg(high)));
}

void TestDemoBuilder::installmentsAreTheGeneratorsOwn() {
  // Each health-plan sale's installments thrown away and made again by the generator, in a transaction
  // rolled back: the same installments, to the centavo.
  QSqlQuery sales;
  QString error;
  QVERIFY2(execBound(sales,
                     QStringLiteral("select codigo, tipo, com3, com4 from seguros where tipo in ('01', '02', '05') "
                                    "order by codigo"),
                     {}, &error),
           qPrintable(error));
  int compared = 0;
  while (sales.next()) {
    const int sale = sales.value(0).toInt();
    const QStringList stored = installments(sale);
    QVERIFY2(!stored.isEmpty(), qPrintable(QString::number(sale)));
    QStringList made;
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    Schedules::Outcome outcome;
    Schedules::Generator generator(db);
    const bool ok =
        run(QStringLiteral("delete from docreceber where producao = ?"), {sale}, &error) &&
        (sales.value(1).toString() == QLatin1String("01")
             ? generator.company(sale, &outcome, &error)
             : generator.individual(sale, sales.value(2).toDouble(), sales.value(3).toDouble(), &outcome, &error));
    if (ok) made = installments(sale);
    QVERIFY(db.rollback());
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(made, stored);
    ++compared;
  }
  QCOMPARE(compared, 42);
  // the Auto and RE sales: the 24 installments of a policy, the first one received
  QCOMPARE(firstColumn(QStringLiteral("select distinct concat(count(*), '|', sum(pgto is not null)) from docreceber "
                                      "d join seguros s on s.codigo = d.producao where s.tipo in ('03', '04') "
                                      "group by s.codigo")),
           QStringList{QStringLiteral("24|1")});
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
    const QString number = row.section(u' ', 2);
    const bool cpf = number.size() == 11;
    QVERIFY2(cpf || number.size() == 14, qPrintable(row));
    QVERIFY2(cpf ? Routines::cpfIsValid(number) : Routines::cnpjIsValid(number), qPrintable(row));
    QVERIFY2(number.startsWith(cpf ? QLatin1String("000") : QLatin1String("00")), qPrintable(row));
  }
  QCOMPARE(rows(QStringLiteral("select count(*) from (select email from clientes union all select email from "
                               "fornecedores union all select email from seguros_clientes) e "
                               "where email <> '' and email not like '%@example.com.br'")),
           0);
  QCOMPARE(rows(QStringLiteral("select count(distinct cnpj_cpf) = count(*) from seguros_clientes where codigo <> 0")), 1);
}

QTEST_GUILESS_MAIN(TestDemoBuilder)
#include "tst_demobuilder.moc"
