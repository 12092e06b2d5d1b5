// The Auto/RE commission report's logic: the split of one sale's commission (rates zero and not, comA
// equal to descA, rounding), the line codes and titles, the listing's filters, and the rewrite of com1
// from the seller commission table with one audit row per sale it changes.
#include <QtTest>
#include <QSqlError>
#include <QSqlQuery>

#include "commissions/core/autorecommission.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using namespace AutoReCommission;

// Registers Filter so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(AutoReCommission::Filter)

namespace {

// The codes cover two insurers, a seller with a commission-table row, a seller without one, and
// the insured that every sale names.
constexpr int kInsurer = 11, kOther = 12, kSeller = 21, kNoTable = 22, kInsured = 31;

// Parses money typed in Brazilian form, such as "1.000,00" for one thousand.
Money m(const char *typed) { return Money::parse(QString::fromLatin1(typed), QLocale(QLocale::Portuguese, QLocale::Brazil)); }

// One row of seguros. An invalid com1 is written as a typed null.
struct Sale {
  int codigo;
  const char *tipo;
  QDate producao;
  const char *proposta;
  int seguradora, vendedor, produto;
  QVariant com1;
  double premio, comA, descA;
};

// Empties the tables the tests touch and writes the same rows again. Once a statement fails, ok
// stays false and the remaining statements are skipped.
bool fixture() {
  bool ok = true;
  for (const char *table : {"seguros", "clientes", "fornecedores", "seguros_clientes", "com_prod_filial", "rastro"})
    ok = ok && run(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
  ok = ok && run(QStringLiteral("insert into clientes (codigo, nome, fantasia) values (?, ?, ?), (?, ?, ?)"),
                 {kInsurer, "SEGURADORA AZUL SA", "AZUL", kOther, "SEGURADORA VERDE SA", "VERDE"});
  ok = ok && run(QStringLiteral("insert into fornecedores (codigo, tipo, nome, apelido) values (?, 'F', ?, ?), "
                                "(?, 'F', ?, ?)"),
                 {kSeller, "VENDEDOR UM", "VEND UM", kNoTable, "VENDEDOR DOIS", "VEND DOIS"});
  ok = ok && run(QStringLiteral("insert into seguros_clientes (codigo, nome) values (?, ?)"), {kInsured, "ANA SEGURADA"});
  // the table has a rate for the first seller's product 7 at AZUL only
  ok = ok && run(QStringLiteral("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, com1) "
                                "values (?, ?, 1, 7, '03', 12.5)"),
                 {kInsurer, kSeller});
  // In May 2024 on line '03' fall sales 1 (May 10), 2 (May 1), 3 (May 4) and 6 (May 13). Sale 4
  // falls on June 10, and sale 5 is line '04'. Sale 3 is at the other insurer and has a null com1.
  const QDate may(2024, 5, 1);
  for (const Sale &s : {Sale{1, "03", may.addDays(9), "P-2", kInsurer, kSeller, 7, 10.0, 1000, 20, 5},
                        Sale{2, "03", may, "P-1", kInsurer, kNoTable, 7, 15.0, 2000, 10, 10},
                        Sale{3, "03", may.addDays(3), "P-3", kOther, kSeller, 7, QVariant(), 500, 15, 0},
                        Sale{4, "03", may.addDays(40), "FORA", kInsurer, kSeller, 7, 1.0, 100, 10, 0},
                        Sale{5, "04", may, "RE-1", kInsurer, kSeller, 7, 1.0, 100, 10, 0},
                        Sale{6, "03", may.addDays(12), "P-4", kInsurer, kSeller, 7, 12.5, 300, 10, 0}})
    ok = ok && run(QStringLiteral("insert into seguros (codigo, tipo, producao, proposta, seguradora, vendedor, produto, "
                                  "com1, vlrcomissionado, comA, descA, segurado) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {s.codigo, s.tipo, s.producao, s.proposta, s.seguradora, s.vendedor, s.produto,
                    s.com1.isValid() ? s.com1 : QVariant(QMetaType::fromType<double>()), s.premio, s.comA, s.descA,
                    kInsured});
  return ok;
}

// A Filter for May 2024, given as first day, last day, line and insurer name.
Filter may(const QString &line = QStringLiteral("AUTO"), const QString &insurer = {}) {
  return {QDate(2024, 5, 1), QDate(2024, 5, 31), line, insurer};
}

}  // namespace

class TestAutoReCommission : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void split_data();
  void split();
  void linesAndTitles_data();
  void linesAndTitles();
  void listing_data();
  void listing();
  void rewriteSetsTheTableRateWithAnAuditRow();
  void rowsCarryTheSplitAtTheParameterRates();
  void failedAuditLeavesEveryRateAsItWas();
  void commissionBeyondTheMoneyLimitIsNoReport();
};

void TestAutoReCommission::initTestCase() {
  // The Brazilian locale governs Money parsing and the formatted amounts, such as "15,00" in the
  // audit texts. COMISSAO is the operator that the audit rows carry.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("COMISSAO"));
}

// QtTest calls init before each test function, so the sales, the rate table and the audit rows are
// rewritten before every test.
void TestAutoReCommission::init() { QVERIFY(fixture()); }

void TestAutoReCommission::split_data() {
  QTest::addColumn<Money>("premium");
  QTest::addColumn<double>("comA");
  QTest::addColumn<double>("descA");
  QTest::addColumn<double>("txadm");
  QTest::addColumn<double>("comga");
  QTest::addColumn<QList<Money>>("parts");  // commission, producer, tax, manager, brokerage

  // A premium of 1000 at comA 20 less descA 5 gives 150. The producer's 70% is 105, and the
  // brokerage keeps 45.
  QTest::newRow("rates 0: the brokerage keeps 30 %")
      << m("1.000,00") << 20.0 << 5.0 << 0.0 << 0.0 << QList<Money>{m("150"), m("105"), m("0"), m("0"), m("45")};
  // Tax is 10% of 45, giving 4.50. The manager gets 5% of the remaining 40.50, so 2.025 rounds to
  // 2.03, and the brokerage keeps 45 − 4.50 − 2.03 = 38.47.
  QTest::newRow("tax and manager") << m("1.000,00") << 20.0 << 5.0 << 10.0 << 5.0
                                   << QList<Money>{m("150"), m("105"), m("4,50"), m("2,03"), m("38,47")};
  QTest::newRow("comA equal to descA: every part 0")
      << m("2.345,67") << 12.5 << 12.5 << 10.0 << 5.0 << QList<Money>{m("0"), m("0"), m("0"), m("0"), m("0")};
  // 333.33 × 10% = 33.333, which rounds to 33.33, and 70% of that is 23.33. The remaining 10.00
  // gives a tax of 0.70 and a manager share of 3% of 9.30, so 0.279 rounds to 0.28, leaving 9.02.
  QTest::newRow("odd centavos: the parts still add up")
      << m("333,33") << 10.0 << 0.0 << 7.0 << 3.0 << QList<Money>{m("33,33"), m("23,33"), m("0,70"), m("0,28"), m("9,02")};
  // 100 × (5 − 10)% gives −5, which splits 70/30 into −3.50 and −1.50.
  QTest::newRow("discount above the commission: negative")
      << m("100,00") << 5.0 << 10.0 << 0.0 << 0.0 << QList<Money>{m("-5"), m("-3,50"), m("0"), m("0"), m("-1,50")};
}

void TestAutoReCommission::split() {
  QFETCH(Money, premium);
  QFETCH(double, comA);
  QFETCH(double, descA);
  QFETCH(double, txadm);
  QFETCH(double, comga);
  QFETCH(QList<Money>, parts);
  const Split s = AutoReCommission::split(premium, comA, descA, txadm, comga);
  QCOMPARE((QList<Money>{s.commission, s.producer, s.tax, s.manager, s.brokerage}), parts);
  // Whatever the rounding, the four parts must add back to the commission exactly.
  QCOMPARE(s.producer + s.tax + s.manager + s.brokerage, s.commission);
}

void TestAutoReCommission::linesAndTitles_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("title");
  QTest::newRow("auto") << "AUTO" << "" << "03" << "Relatório de Comissões de Auto em 01/05/2024 à 31/05/2024";
  QTest::newRow("RE") << "RE" << "" << "04" << "Relatório de Comissões de RE em 01/05/2024 à 31/05/2024";
  // The insurer is appended to the title only when one is given.
  QTest::newRow("empresarial is RE") << "EMPRESARIAL" << "AZUL" << "04"
                                     << "Relatório de Comissões de RE em 01/05/2024 à 31/05/2024 - Seguradora: AZUL";
  QTest::newRow("consórcio") << "CONSORCIO" << "" << "06"
                             << "Relatório de Comissões de Consórcio em 01/05/2024 à 31/05/2024";
  QTest::newRow("vida coletivo") << "VIDA COLETIVO" << "" << "07"
                                 << "Relatório de Comissões de Vidas em 01/05/2024 à 31/05/2024";
  QTest::newRow("vida individual") << "VIDA INDIVIDUAL" << "" << "07"
                                   << "Relatório de Comissões de Vidas em 01/05/2024 à 31/05/2024";
  // An unknown line gives both an empty code and an empty title.
  QTest::newRow("unknown line") << "SAUDE" << "" << "" << "";
}

void TestAutoReCommission::linesAndTitles() {
  QFETCH(QString, line);
  QFETCH(QString, insurer);
  QFETCH(QString, code);
  QFETCH(QString, title);
  QCOMPARE(lineCode(line), code);
  QCOMPARE(AutoReCommission::title(line, QStringLiteral("01/05/2024"), QStringLiteral("31/05/2024"), insurer), title);
}

void TestAutoReCommission::listing_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QStringList>("proposals");
  QTest::newRow("auto in May, by date") << may() << QStringList{"P-1", "P-3", "P-2", "P-4"};
  // VERDE is the fantasia of kOther, which only sale 3 uses.
  QTest::newRow("one insurer") << may(QStringLiteral("AUTO"), QStringLiteral("VERDE")) << QStringList{"P-3"};
  QTest::newRow("RE") << may(QStringLiteral("RE")) << QStringList{"RE-1"};
  QTest::newRow("empresarial: the same sales") << may(QStringLiteral("EMPRESARIAL")) << QStringList{"RE-1"};
  QTest::newRow("an insurer name of nobody lists nothing")
      << may(QStringLiteral("AUTO"), QStringLiteral("NENHUMA")) << QStringList{};
  // The quote reaches the query as a bound value, so the statement still runs and matches no
  // insurer.
  QTest::newRow("a quote is just a character") << may(QStringLiteral("AUTO"), QStringLiteral("AZ'UL")) << QStringList{};
}

void TestAutoReCommission::listing() {
  QFETCH(Filter, filter);
  QFETCH(QStringList, proposals);
  const Statement s = AutoReCommission::listing(filter);
  QSqlQuery q;
  QVERIFY(q.prepare(s.sql));
  // Values are bound by position, in the order of the statement's placeholders.
  for (const QVariant &v : s.values) q.addBindValue(v);
  QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
  QStringList got;
  while (q.next()) got << q.value(QStringLiteral("proposta")).toString();
  QCOMPARE(got, proposals);
}

void TestAutoReCommission::rewriteSetsTheTableRateWithAnAuditRow() {
  int changed = -1;
  QString error;
  QVERIFY2(rewriteFirstRates(QSqlDatabase::database(), may(), &changed, &error), qPrintable(error));
  // P-2 takes the table's 12.5; P-1 (no row for its seller) and P-3 (none at its insurer, com1 empty)
  // get 0; P-4 already had 12.5; the sales outside the period and line keep theirs
  QCOMPARE(changed, 3);
  QCOMPARE(firstColumn(QStringLiteral("select concat(proposta, '=', coalesce(com1, '-')) from seguros order by codigo")),
           (QStringList{"P-2=12.5", "P-1=0", "P-3=0", "FORA=1", "RE-1=1", "P-4=12.5"}));
  QStringList audit = firstColumn(QStringLiteral(
      "select concat_ws('|', operador, operacao, rotina, historico, favorecido, obs) from rastro order by historico"));
  // There is one audit row per changed sale, with the seller code as favorecido. A null com1
  // appears as "-".
  QCOMPARE(audit, (QStringList{
                      "COMISSAO|A|COMISSÃO|REL. COMISSÃO AUTO/RE - PROPOSTA P-1|22|COM1 DE 15,00 PARA 0,00",
                      "COMISSAO|A|COMISSÃO|REL. COMISSÃO AUTO/RE - PROPOSTA P-2|21|COM1 DE 10,00 PARA 12,50",
                      "COMISSAO|A|COMISSÃO|REL. COMISSÃO AUTO/RE - PROPOSTA P-3|21|COM1 DE - PARA 0,00",
                  }));
  // a second run finds nothing to change and writes no audit row
  QVERIFY2(rewriteFirstRates(QSqlDatabase::database(), may(), &changed, &error), qPrintable(error));
  // The second run finds nothing to change, and the audit count stays at three.
  QCOMPARE(changed, 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 3);
}

void TestAutoReCommission::rowsCarryTheSplitAtTheParameterRates() {
  QVERIFY(run(QStringLiteral("update parametros set txadm = 10, comga = 5")));
  QList<QVariantMap> got;
  QString error;
  QVERIFY2(reportRows(QSqlDatabase::database(), may(QStringLiteral("AUTO"), QStringLiteral("AZUL")), &got, &error),
           qPrintable(error));
  // The AZUL sales on line AUTO in May are P-1, P-2 and P-4; P-3 is at VERDE.
  QCOMPARE(got.size(), 3);
  QStringList lines;
  for (const QVariantMap &r : got)
    lines << QStringList{r.value("proposta").toString(), r.value("nomecliente").toString(),
                         r.value("nomeseguradora").toString(), r.value("comissao").toString(),
                         r.value("produtor").toString(), r.value("imposto").toString(), r.value("gergeral").toString(),
                         r.value("corretora").toString()}
                 .join(u'|');
  // For P-4, 300 × 10% = 30 gives 21 to the producer and a tax of 0.9. The manager gets 5% of
  // 8.10, so 0.405 rounds to 0.41, leaving 7.69. P-1 has comA equal to descA, so every part is 0.
  // The values are read through toString, so 4.5 shows without a trailing zero.
  QCOMPARE(lines, (QStringList{"P-1|ANA SEGURADA|AZUL|0|0|0|0|0", "P-2|ANA SEGURADA|AZUL|150|105|4.5|2.03|38.47",
                               "P-4|ANA SEGURADA|AZUL|30|21|0.9|0.41|7.69"}));
  // the rewrite ran before the rows were read
  QCOMPARE(scalar(QStringLiteral("select com1 from seguros where codigo = 1")).toDouble(), 12.5);
}

// An audit row the server refuses takes the rates written before it back with it.
void TestAutoReCommission::failedAuditLeavesEveryRateAsItWas() {
  // The trigger refuses every insert into rastro with SQLSTATE 45000 and the message "recusado".
  QVERIFY(run(QStringLiteral("create or replace trigger t_refuse_rastro before insert on rastro for each row "
                             "signal sqlstate '45000' set message_text = 'recusado'")));
  int changed = -1;
  QString error;
  const bool ok = rewriteFirstRates(QSqlDatabase::database(), may(), &changed, &error);
  // The trigger is dropped before any check, because a failing QVERIFY returns at once and would
  // leave the trigger in place for the tests that follow.
  QVERIFY(run(QStringLiteral("drop trigger t_refuse_rastro")));
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("recusado")), qPrintable(error));
  // Every rate is as the fixture wrote it: P-2 is still 10, P-1 is still 15, and P-3 is still
  // null.
  QCOMPARE(firstColumn(QStringLiteral("select concat(proposta, '=', coalesce(com1, '-')) from seguros order by codigo")),
           (QStringList{"P-2=10", "P-1=15", "P-3=-", "FORA=1", "RE-1=1", "P-4=12.5"}));
}

// A commission beyond the money limit gives the limit's message and no rows, not a wrong amount.
void TestAutoReCommission::commissionBeyondTheMoneyLimitIsNoReport() {
  // With descA at 0, sale 6's commission becomes five times 9,000,000,000,000.
  QVERIFY(run(QStringLiteral("update seguros set vlrcomissionado = 9000000000000, comA = 500 where codigo = 6")));
  // The list is filled beforehand, so the test can see that reportRows empties it on failure.
  QList<QVariantMap> got{QVariantMap{{"stale", 1}}};
  QString error;
  QVERIFY(!reportRows(QSqlDatabase::database(), may(), &got, &error));
  QVERIFY(got.isEmpty());
  QVERIFY2(error.contains(Money::limitText()), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestAutoReCommission)
#include "tst_autorecommission.moc"
