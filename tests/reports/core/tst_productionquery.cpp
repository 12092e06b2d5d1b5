// The production listings' rows over a small brokerage: each filter alone and combined, both dates, the
// ends of a period, the lines of each report, the status PME leaves out, the lives range, sales whose
// linked rows are missing, names with apostrophes, the refusals, the per-operator sums and the titles.
#include <QtTest>

#include "common/money.h"
#include "reports/core/productionquery.h"
#include "tests/reports/productionfixture.h"
#include "tests/support/testdatabase.h"

using ProductionQuery::Filter;
using ProductionQuery::Kind;
using ProductionQuery::Line;
using ProductionQuery::Period;

// Lets Filter be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(ProductionQuery::Filter)

class TestProductionQuery : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void saleRows_data();
  void saleRows();
  void refusals_data();
  void refusals();
  void operatorRows_data();
  void operatorRows();
  void titles_data();
  void titles();
  void sheetCells();
};

using namespace ProductionFixture;

namespace {

// A filter of one kind with every other field at its default, which is the base each data row
// starts from.
Filter of(Kind kind) {
  Filter f;
  f.kind = kind;
  return f;
}

// Keeps the rows' order, so each case checks both which sales are listed and the order they come
// in.
QStringList proposals(const QList<QVariantMap> &rows) {
  QStringList out;
  for (const QVariantMap &r : rows) out << r.value(QStringLiteral("proposta")).toString();
  return out;
}

}  // namespace

void TestProductionQuery::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(ProductionFixture::insert());
}

// f is reused between rows, and each newRow stores a copy of it as it stands. Rows that reassign
// of(...) start again, while the others build on the previous row's filter.
void TestProductionQuery::saleRows_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QStringList>("expected");

  const Period march{d(3, 1), d(3, 31)};
  Filter f = of(Kind::Pme);
  // no status: status 7 left out, a sale without status kept; a missing seller or product never listed
  QTest::newRow("PME, no filter") << f << QStringList{"P1", "P5", "P2", "P4"};
  f.sale = march;
  // A March period drops P4; its limits d(3, 1) and d(3, 31) both count.
  QTest::newRow("PME, sale period with both ends") << f << QStringList{"P1", "P5", "P2"};
  f = of(Kind::Pme);
  f.cover = {d(4, 1), d(4, 30)};
  QTest::newRow("PME, cover period") << f << QStringList{"P1"};
  f = of(Kind::Pme);
  f.status = QStringLiteral("07-DECLINIO");
  QTest::newRow("PME, status 7 chosen") << f << QStringList{"P3"};
  f = of(Kind::Pme);
  f.livesFrom = QStringLiteral("2");
  f.livesTo = QStringLiteral("29");
  QTest::newRow("PME, lives 2 to 29") << f << QStringList{"P1", "P2"};
  f.livesTo = QString();
  // With livesTo empty, the range is ignored and the result equals the unfiltered list, even
  // though livesFrom is still 2.
  QTest::newRow("PME, lives with one end only") << f << QStringList{"P1", "P5", "P2", "P4"};
  f = of(Kind::Pme);
  f.insurer = QStringLiteral("SAUDE D'OURO");
  QTest::newRow("PME, operator with an apostrophe") << f << QStringList{"P2"};
  f = of(Kind::Pme);
  f.seller = QStringLiteral("ANA");
  QTest::newRow("PME, seller") << f << QStringList{"P1", "P4"};
  f = of(Kind::Pme);
  f.seller = QStringLiteral("D'AVILA");
  QTest::newRow("PME, seller with an apostrophe") << f << QStringList{"P5", "P2"};
  f = of(Kind::Pme);
  f.producer = QStringLiteral("O'NEIL CORRETORA");
  QTest::newRow("PME, producer") << f << QStringList{"P2"};
  f = of(Kind::Pme);
  f.supervisor = QStringLiteral("SUPER");
  QTest::newRow("PME, supervisor") << f << QStringList{"P1"};
  f = of(Kind::Pme);
  f.product = QStringLiteral("PLANO B");
  QTest::newRow("PME, product") << f << QStringList{"P2"};
  f = of(Kind::Pme);
  f.administrator = QStringLiteral("ADM X");
  QTest::newRow("PME, administrator") << f << QStringList{"P1"};
  f = of(Kind::Pme);
  f.sale = march;
  f.seller = QStringLiteral("ANA");
  f.livesFrom = QStringLiteral("2");
  f.livesTo = QStringLiteral("29");
  f.status = QStringLiteral("03-PENDENTE DE DOCUMENTAÇÃO");
  QTest::newRow("PME, combined") << f << QStringList{"P1"};

  f = of(Kind::Individual);
  // a sale whose insured party is missing is never listed
  QTest::newRow("Individual, GERAL lists lines 02 and 05") << f << QStringList{"I1", "I2"};
  f.line = Line::Individual;
  QTest::newRow("Individual, INDIVIDUAL lists line 02") << f << QStringList{"I1"};
  f.line = Line::Adesao;
  QTest::newRow("Individual, ADESÃO lists line 05") << f << QStringList{"I2"};
  f = of(Kind::Individual);
  f.entry = {d(2, 1), d(2, 20)};
  QTest::newRow("Individual, entry period with its end") << f << QStringList{"I1"};
  f = of(Kind::Individual);
  f.cover = {d(5, 1), d(5, 1)};
  QTest::newRow("Individual, cover period of one day") << f << QStringList{"I2"};
  f = of(Kind::Individual);
  f.status = QStringLiteral("07-DECLINIO");
  // For PME the same status would be left out by default, but for Individual a status-7 sale is
  // listed like any other.
  QTest::newRow("Individual, status 7 is not left out") << f << QStringList{"I1"};
  f = of(Kind::Individual);
  f.producer = QStringLiteral("O'NEIL CORRETORA");
  f.supervisor = QStringLiteral("SUPER");
  f.administrator = QStringLiteral("ADM X");
  QTest::newRow("Individual, producer, supervisor and administrator") << f << QStringList{"I2"};
  f = of(Kind::Individual);
  f.insurer = QStringLiteral("OPERA");
  f.seller = QStringLiteral("D'AVILA");
  // Filters are combined with AND. OPERA and D'AVILA each match an Individual sale, but never the
  // same one, so nothing is listed.
  QTest::newRow("Individual, operator and seller of different sales") << f << QStringList{};

  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  QTest::newRow("Auto, line 03 without the sale of a missing seller") << f << QStringList{"A1", "A4"};
  f.branch = QStringLiteral("RE");
  QTest::newRow("Auto, RE is line 04") << f << QStringList{"A2"};
  f.branch = QStringLiteral("EMPRESARIAL");
  QTest::newRow("Auto, EMPRESARIAL is line 04") << f << QStringList{"A2"};
  f.branch = QStringLiteral("VIDA COLETIVO");
  QTest::newRow("Auto, VIDA COLETIVO is line 07") << f << QStringList{"A3"};
  f.branch = QStringLiteral("VIDA INDIVIDUAL");
  QTest::newRow("Auto, VIDA INDIVIDUAL is line 07") << f << QStringList{"A3"};
  f.branch = QStringLiteral("AUTO");
  f.status = QStringLiteral("06-SINISTRO");
  // The full entry "06-SINISTRO" matches. Digits alone ("01") are accepted without a refusal but
  // list nothing here, while "SINISTRO" without digits is refused below.
  QTest::newRow("Auto, status by its entry") << f << QStringList{"A1", "A4"};
  f.status = QStringLiteral("01");
  QTest::newRow("Auto, status by its digits") << f << QStringList{};
  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  f.insurer = QStringLiteral("SEGURA AUTO");
  f.seller = QStringLiteral("ANA");
  // A sale period of one day, March 2, together with insurer and seller, narrows AUTO to A1.
  f.sale = {d(3, 2), d(3, 2)};
  QTest::newRow("Auto, insurer, seller and sale period") << f << QStringList{"A1"};
  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  f.cover = {d(4, 10), d(4, 30)};
  QTest::newRow("Auto, cover period") << f << QStringList{"A4"};
}

void TestProductionQuery::saleRows() {
  QFETCH(Filter, filter);
  QFETCH(QStringList, expected);
  QList<QVariantMap> rows;
  QString error;
  QVERIFY2(ProductionQuery::saleRows(QSqlDatabase::database(), filter, &rows, &error), qPrintable(error));
  QCOMPARE(proposals(rows), expected);
}

void TestProductionQuery::refusals_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QString>("message");
  // The same four refusals apply to each kind. branch is set to AUTO so that the AutoRe kind does
  // not stop first at the missing branch.
  for (Kind kind : {Kind::Pme, Kind::Individual, Kind::AutoRe}) {
    const char *name = kind == Kind::Pme ? "PME" : kind == Kind::Individual ? "Individual" : "Auto";
    Filter f = of(kind);
    f.branch = QStringLiteral("AUTO");
    f.sale.start = d(3, 1);
    QTest::addRow("%s, sale period without its end", name) << f << ProductionQuery::kFillPeriod;
    // Cleared before the next row, so that each refusal comes from exactly one bad field.
    f.sale = {};
    f.cover.end = d(3, 1);
    QTest::addRow("%s, cover period without its start", name) << f << ProductionQuery::kFillPeriod;
    f.cover = {};
    f.insurer = QStringLiteral("NINGUEM");
    QTest::addRow("%s, unknown operator", name) << f << QStringLiteral("Seguradora não Cadastrada!");
    f.insurer = QString();
    f.seller = QStringLiteral("O'HARA");
    QTest::addRow("%s, unknown seller", name)
        << f << (kind == Kind::Pme ? QStringLiteral("Vendedor não Cadastrado!") : QStringLiteral("Vendedor não Cadastrada!"));
  }
  Filter f = of(Kind::Individual);
  f.entry.end = d(3, 1);
  QTest::newRow("Individual, entry period without its start") << f << ProductionQuery::kFillPeriod;
  f = of(Kind::Pme);
  f.producer = QStringLiteral("REP1");  // a nickname, not the producer's trade name
  QTest::newRow("PME, unknown producer") << f << QStringLiteral("Repasse não Cadastrado!");
  f = of(Kind::Pme);
  f.supervisor = QStringLiteral("NINGUEM");
  QTest::newRow("PME, unknown supervisor") << f << QStringLiteral("Supervisor não Cadastrado!");
  f = of(Kind::Individual);
  f.administrator = QStringLiteral("ADM Z");
  QTest::newRow("Individual, unknown administrator") << f << QStringLiteral("Administradora não Cadastrada!");
  f = of(Kind::Pme);
  f.product = QStringLiteral("PLANO Z");
  QTest::newRow("PME, unknown product") << f << QStringLiteral("Produto não Cadastrado!");
  f = of(Kind::Pme);
  f.status = QStringLiteral("11-NENHUM");
  QTest::newRow("PME, unknown status") << f << QStringLiteral("Status não Cadastrado!");
  f = of(Kind::AutoRe);
  // With no branch, AutoRe is refused with kChooseBranch before any other check.
  QTest::newRow("Auto, no branch") << f << ProductionQuery::kChooseBranch;
  f.branch = QStringLiteral("AUTO");
  f.status = QStringLiteral("SINISTRO");
  QTest::newRow("Auto, status without its digits") << f << QStringLiteral("Status não Cadastrado!");
}

void TestProductionQuery::refusals() {
  QFETCH(Filter, filter);
  QFETCH(QString, message);
  // The sale and per-operator queries must refuse the same filter with the same message. rows
  // starts non-empty so the calls do not see an empty output list.
  for (bool perOperator : {false, true}) {
    QList<QVariantMap> rows{{{QStringLiteral("left"), 1}}};
    QString error;
    const bool ok = perOperator ? ProductionQuery::operatorRows(QSqlDatabase::database(), filter, &rows, &error)
                                : ProductionQuery::saleRows(QSqlDatabase::database(), filter, &rows, &error);
    QVERIFY(!ok);
    QCOMPARE(error, message);
  }
}

void TestProductionQuery::operatorRows_data() {
  QTest::addColumn<Filter>("filter");
  // "operator qtd total" per row; PME adds its ten counters' lives and its health and dental lives
  QTest::addColumn<QStringList>("expected");
  Filter f = of(Kind::Pme);
  // Rows are ordered by total, largest first: SAUDE D'OURO's single 200,20 comes before OPERA's
  // three sales totalling 160,15. For OPERA the two lives columns differ (39 and 34).
  QTest::newRow("PME, the largest amount first")
      << f << QStringList{"SAUDE D'OURO 1 200,20 29 29", "OPERA 3 160,15 39 34"};
  f.status = QStringLiteral("07-DECLINIO");
  // Choosing status 7 brings back the declined sale that PME otherwise leaves out.
  QTest::newRow("PME, status 7 chosen") << f << QStringList{"OPERA 1 999,00 10 10"};
  f = of(Kind::Pme);
  f.sale = {d(3, 31), d(4, 1)};
  f.seller = QStringLiteral("ANA");
  // The period crosses from March 31 to April 1, and with seller ANA only OPERA's 10,00 sale is
  // left.
  QTest::newRow("PME, period and seller") << f << QStringList{"OPERA 1 10,00 1 1"};
  f = of(Kind::Individual);
  // only the operator is joined here: a sale whose insured party is missing is counted
  QTest::newRow("Individual, GERAL") << f << QStringList{"SAUDE D'OURO 1 70,00", "OPERA 2 55,00"};
  f.line = Line::Adesao;
  QTest::newRow("Individual, ADESÃO") << f << QStringList{"SAUDE D'OURO 1 70,00"};
  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  // Amounts use the Brazilian thousands separator, e.g. 1.501,00.
  QTest::newRow("Auto") << f << QStringList{"SEGURA AUTO 2 1.501,00", "OPERA 1 333,33"};
  f.status = QStringLiteral("01-CANCELADO 1ª PARCELA");
  // Unlike the sale listing, the per-operator Auto sums ignore the status: the result equals the
  // unfiltered one.
  QTest::newRow("Auto, the status is not applied") << f << QStringList{"SEGURA AUTO 2 1.501,00", "OPERA 1 333,33"};
  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  f.sale = {d(4, 1), d(4, 30)};
  QTest::newRow("Auto, empty period") << f << QStringList{};
}

void TestProductionQuery::operatorRows() {
  QFETCH(Filter, filter);
  QFETCH(QStringList, expected);
  QList<QVariantMap> rows;
  QString error;
  QVERIFY2(ProductionQuery::operatorRows(QSqlDatabase::database(), filter, &rows, &error), qPrintable(error));
  // The locale is passed explicitly because this test never sets a default, so the expected comma
  // decimals do not depend on the machine.
  const QLocale br(QLocale::Portuguese, QLocale::Brazil);
  QStringList got;
  for (const QVariantMap &r : rows) {
    QString line = QStringLiteral("%1 %2 %3")
                       .arg(r.value("fantasia").toString(), r.value("qtd").toString(),
                            Money::fromStored(r.value("total")).toString(br));
    // Only PME rows carry the vidas and vidasresumo columns that are checked.
    if (filter.kind == Kind::Pme) line += QStringLiteral(" %1 %2").arg(r.value("vidas").toInt()).arg(r.value("vidasresumo").toInt());
    got << line;
  }
  QCOMPARE(got, expected);
}

void TestProductionQuery::titles_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QString>("sales");
  QTest::addColumn<QString>("perOperator");
  Filter f = of(Kind::Pme);
  f.status = QStringLiteral("03-PENDENTE DE DOCUMENTAÇÃO");
  f.livesFrom = QStringLiteral("2");
  f.livesTo = QStringLiteral("29");
  f.sale = {d(3, 1), d(3, 31)};
  f.insurer = QStringLiteral("OPERA");
  f.seller = QStringLiteral("ANA");
  f.producer = QStringLiteral("REPASSE UM");
  // The sales title shows only the start of the sale period ("Prod: 01/03/2024") and includes
  // lives and producer. The per-operator title shows both ends, omits lives and producer, and puts
  // status last.
  QTest::newRow("PME") << f
                       << "Mapa de Vendas - PME - Status: 03-PENDENTE DE DOCUMENTAÇÃO - Vidas: 2 a 29 - Prod: 01/03/2024 - OPERA - "
                          "Vend: ANA - Produtor: REPASSE UM"
                       << "Mapa de Vendas Sintético - PME - Produção: 01/03/2024 à 31/03/2024 - OPERA - ANA - "
                          "Status: 03-PENDENTE DE DOCUMENTAÇÃO";
  f = of(Kind::Individual);
  f.line = Line::Adesao;
  f.entry = {d(2, 1), d(2, 29)};
  f.cover = {d(4, 1), d(4, 30)};
  f.administrator = QStringLiteral("ADM X");
  // The sales title shows both the entry period and the cover period, while the per-operator title
  // keeps only the cover period.
  QTest::newRow("Adesão") << f
                          << "Mapa de Vendas Analitico - Adesão - Cadastro em 01/02/2024 à 29/02/2024 - Vigência: "
                             "01/04/2024 à 30/04/2024 - ADM X"
                          << "Mapa de Vendas Sintético - Adesão - Vigência: 01/04/2024 à 30/04/2024 - ADM X";
  f = of(Kind::Individual);
  QTest::newRow("GERAL") << f << "Mapa de Vendas Analitico - Individual/Adesão"
                         << "Mapa de Vendas Sintético - Individual/Adesão";
  f = of(Kind::AutoRe);
  f.branch = QStringLiteral("AUTO");
  f.sale = {d(3, 1), d(3, 31)};
  f.status = QStringLiteral("06");
  f.insurer = QStringLiteral("SEGURA AUTO");
  // The status given as "06" appears in the sales title as its name, SINISTRO; the per-operator
  // title has no status.
  QTest::newRow("Auto") << f
                        << "Relatório - Seguros Autos Comercializados em 01/03/2024 à 31/03/2024 - Status: SINISTRO "
                           "- SEGURA AUTO"
                        << "Relatório - Seguros Autos - Produção: 01/03/2024 à 31/03/2024 - SEGURA AUTO";
}

void TestProductionQuery::titles() {
  QFETCH(Filter, filter);
  QFETCH(QString, sales);
  QFETCH(QString, perOperator);
  QCOMPARE(ProductionQuery::saleTitle(filter), sales);
  QCOMPARE(ProductionQuery::operatorTitle(filter), perOperator);
}

// The spreadsheet's cells of a PME and an individual sale: the holders counted, the producer's nickname,
// the amount to the centavo.
void TestProductionQuery::sheetCells() {
  QString error;
  QList<QVariantMap> rows;
  Filter f = of(Kind::Pme);
  f.producer = QStringLiteral("REPASSE UM");
  QVERIFY2(ProductionQuery::saleRows(QSqlDatabase::database(), f, &rows, &error), qPrintable(error));
  QCOMPARE(rows.size(), 1);
  QMap<int, QVariant> cells = ProductionQuery::sheetCells(Kind::Pme, rows.first());
  QCOMPARE(cells.value(1).toDate(), d(3, 1));
  QCOMPARE(cells.value(2).toString(), QStringLiteral("EMPRESA A"));
  QCOMPARE(cells.value(3).toInt(), 2);
  // The amount is stored as Money, so 100,10 is checked exactly as 10010 centavos.
  QCOMPARE(cells.value(4).value<Money>(), Money::fromCentavos(10010));
  QCOMPARE(cells.value(5).toString(), QStringLiteral("ANA"));
  QCOMPARE(cells.value(6).toString(), QStringLiteral("REP1"));
  QCOMPARE(cells.value(7).toInt(), kAna);
  QCOMPARE(cells.value(10).toInt(), 2);
  QCOMPARE(cells.value(24).toString(), QStringLiteral("a@empresa.com"));
  QCOMPARE(cells.value(26).toString(), QStringLiteral("OPERA"));
  // PME fills no cell in column 11.
  QVERIFY(!cells.contains(11));

  f = of(Kind::Individual);
  f.line = Line::Individual;
  QVERIFY2(ProductionQuery::saleRows(QSqlDatabase::database(), f, &rows, &error), qPrintable(error));
  QCOMPARE(rows.size(), 1);
  cells = ProductionQuery::sheetCells(Kind::Individual, rows.first());
  QCOMPARE(cells.value(3).toInt(), 1);
  QCOMPARE(cells.value(5).toString(), QStringLiteral("REP1"));
  QCOMPARE(cells.value(6).toString(), QStringLiteral("ANA"));
  QCOMPARE(cells.value(10).toString(), QStringLiteral("9899998888"));
  QCOMPARE(cells.value(22).toString(), QStringLiteral("b@pessoa.com"));
  QCOMPARE(cells.value(24).toString(), QStringLiteral("OPERA"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestProductionQuery)
#include "tst_productionquery.moc"
