// The seller commission table: generation for one or every producer and insurer, generating twice,
// "Atualizar" of the listed rows only, pushing a row into the sales, the filters of the list, and a
// write refused half-way that leaves the tables and the audit trail as they were.
#include <QtTest>
#include <QSqlQuery>

#include "commissions/core/personalcommissions.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using PersonalCommissions::Percentages;
using PersonalCommissions::Row;

// Exercises the PersonalCommissions functions against the com_prod_filial table, the seguros sales
// and the rastro audit trail. Each test starts from empty tables and reads results back as sorted
// '|'-joined text.
class TestPersonalCommissions : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void generate_data();
  void generate();
  void generateTwiceReplaces();
  void generateRefusesWithoutLine();
  void list_data();
  void list();
  void updateTouchesOnlyListed();
  void updateSales_data();
  void updateSales();
  void updateSalesRefused_data();
  void updateSalesRefused();
  void readBaseDate_data();
  void readBaseDate();
  void readPercentages_data();
  void readPercentages();
  void remove_data();
  void remove();
  void refusedWriteLeavesEverything_data();
  void refusedWriteLeavesEverything();

 private:
  // Each helper renders a table as sorted '|'-joined strings, so comparisons do not depend on
  // insertion order.
  static QStringList tableRows();
  static QStringList auditRows();
  static QStringList salesRows();
  // Writes one sale for product_ with person_ as the seller and returns its code.
  int sale(int insurer, const QString &tipo, const QDate &producao, int adma, int producer);
  // Inserts one commission row with filial 1, the given com1 and zeros for com2 to com6.
  static void put(int seguradora, int vendedor, int produto, const QString &tipo, int adma, double com1);

  // Codes of the rows written by initTestCase, shared by every test function. producerA_ is in
  // state MA, producerB_ in PI and person_ in MA.
  int producerA_ = 0, producerB_ = 0, person_ = 0, product_ = 0, adma_ = 0;
  // The two insurer codes are written explicitly into clientes, so data rows and expected strings
  // can name them (fantasia OP10 and OP11).
  static constexpr int kInsurerX = 10, kInsurerY = 11;
};

void TestPersonalCommissions::initTestCase() {
  // Sets the Brazilian Portuguese default locale for the whole run, the locale the comma decimals
  // typed in readPercentages_data are written for.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("COMISSAO"));
  producerA_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                          {QStringLiteral("nome"), QStringLiteral("REPASSE A LTDA")},
                                                          {QStringLiteral("apelido"), QStringLiteral("REP A")},
                                                          {QStringLiteral("estado"), QStringLiteral("MA")}});
  // The second producer is in PI while the first is in MA, which is what the state filter rows of
  // list_data tell apart.
  producerB_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                          {QStringLiteral("nome"), QStringLiteral("REPASSE B LTDA")},
                                                          {QStringLiteral("apelido"), QStringLiteral("REP B")},
                                                          {QStringLiteral("estado"), QStringLiteral("PI")}});
  // A person is no pass-through producer: generation for every producer leaves it out.
  person_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                       {QStringLiteral("nome"), QStringLiteral("VENDEDORA")},
                                                       {QStringLiteral("apelido"), QStringLiteral("VEND")},
                                                       {QStringLiteral("estado"), QStringLiteral("MA")}});
  // The fantasia OP<code> of each insurer is the text the functions put into audit rows and that
  // listByState receives.
  for (int codigo : {kInsurerX, kInsurerY})
    QVERIFY(insertRow(QStringLiteral("clientes"), {{QStringLiteral("codigo"), codigo},
                                                   {QStringLiteral("nome"), QStringLiteral("OPERADORA %1").arg(codigo)},
                                                   {QStringLiteral("fantasia"), QStringLiteral("OP%1").arg(codigo)}}));
  product_ = insertRow(QStringLiteral("produtos"), {{QStringLiteral("nome"), QStringLiteral("PLANO OURO")}});
  adma_ = insertRow(QStringLiteral("adma"), {{QStringLiteral("nome"), QStringLiteral("ADM SUL")},
                                             {QStringLiteral("ativo"), QStringLiteral("S")}});
  QVERIFY(producerA_ && producerB_ && person_ && product_ && adma_);
}

// Runs before every test function and every data row. allow() pairs with the refuse() of
// refusedWriteLeavesEverything, and calling it before the deletes means no refusal left behind can
// block them.
void TestPersonalCommissions::init() {
  TestDatabase::allow();
  QVERIFY(run(QStringLiteral("delete from com_prod_filial")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QVERIFY(run(QStringLiteral("delete from seguros")));
}

// seguradora|vendedor|filial|produto|tipo|adma|com1..com6, sorted.
QStringList TestPersonalCommissions::tableRows() {
  // ifnull shows a NULL tipo or adma as '-', so a missing value differs from a zero. Sorting by
  // the joined text gives a stable order.
  return firstColumn(QStringLiteral(
      "select concat_ws('|', seguradora, vendedor, filial, produto, ifnull(tipo, '-'), ifnull(adma, '-'), com1, com2, "
      "com3, com4, com5, com6) as r from com_prod_filial order by r"));
}

QStringList TestPersonalCommissions::auditRows() {
  return firstColumn(QStringLiteral(
      "select concat_ws('|', operacao, rotina, historico, favorecido, valor, obs) as r from rastro order by r"));
}

// A sale never touched by updateSales keeps NULL com1 and com6 and reads codigo|-|-.
QStringList TestPersonalCommissions::salesRows() {
  return firstColumn(QStringLiteral(
      "select concat_ws('|', codigo, ifnull(com1, '-'), ifnull(com6, '-')) from seguros order by codigo"));
}

// Returns a value, which QVERIFY cannot do, so a failed insert stops the whole run with qFatal
// instead.
int TestPersonalCommissions::sale(int insurer, const QString &tipo, const QDate &producao, int adma, int producer) {
  const int codigo = insertRow(QStringLiteral("seguros"), {{QStringLiteral("tipo"), tipo},
                                                          {QStringLiteral("seguradora"), insurer},
                                                          {QStringLiteral("produto"), product_},
                                                          {QStringLiteral("proposta"), QStringLiteral("P")},
                                                          {QStringLiteral("vendedor"), person_},
                                                          {QStringLiteral("produtor"), producer},
                                                          {QStringLiteral("administradora"), adma},
                                                          {QStringLiteral("producao"), producao}});
  if (!codigo) qFatal("the sale was not written");
  return codigo;
}

void TestPersonalCommissions::put(int seguradora, int vendedor, int produto, const QString &tipo, int adma,
                                  double com1) {
  // A failing QVERIFY here returns only from put, not from the calling test; the caller's later
  // comparisons then expose the missing row.
  QVERIFY(run(QStringLiteral("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, adma, com1, "
                             "com2, com3, com4, com5, com6) values (?, ?, 1, ?, ?, ?, ?, 0, 0, 0, 0, 0)"),
              {seguradora, vendedor, produto, tipo, adma, com1}));
}

// expectedRows is producers × insurers: person_ has tipo F and is left out, so "every producer"
// means 2. For example, every producer and every insurer give 2 × 2 = 4.
void TestPersonalCommissions::generate_data() {
  QTest::addColumn<bool>("oneProducer");
  QTest::addColumn<bool>("oneInsurer");
  QTest::addColumn<bool>("withProduct");
  QTest::addColumn<int>("expectedRows");
  QTest::newRow("one producer, one insurer, a product") << true << true << true << 1;
  QTest::newRow("one producer, every insurer") << true << false << false << 2;
  QTest::newRow("every producer, one insurer") << false << true << false << 2;
  QTest::newRow("every producer, every insurer") << false << false << false << 4;
}

void TestPersonalCommissions::generate() {
  QFETCH(bool, oneProducer);
  QFETCH(bool, oneInsurer);
  QFETCH(bool, withProduct);
  QFETCH(int, expectedRows);
  PersonalCommissions::Generation g;
  // Zero asks for every insurer or every producer; an empty fantasia goes with every insurer.
  g.seguradora = oneInsurer ? kInsurerX : 0;
  g.fantasia = oneInsurer ? QStringLiteral("OP10") : QString();
  g.vendedor = oneProducer ? producerB_ : 0;
  g.produto = withProduct ? product_ : 0;
  // The line text's leading code is what lands in the tipo column, as the "|03|" in the expected
  // tail shows.
  g.lineText = QStringLiteral("03-AUTO");
  g.adma = adma_;
  g.com = {10, 5.5, 0, 0, 0, 1};
  QList<std::pair<int, int>> steps;
  QString error;
  // The progress callback records each (done, total) pair so the count and the final step can be
  // checked.
  QVERIFY2(PersonalCommissions::generate(QSqlDatabase::database(), g,
                                         [&](int done, int total) { steps << std::pair{done, total}; }, &error),
           qPrintable(error));
  const QStringList rows = tableRows();
  QCOMPARE(rows.size(), expectedRows);
  const QString tail = QStringLiteral("|1|%1|03|%2|10|5.5|0|0|0|1").arg(withProduct ? product_ : 0).arg(adma_);
  for (const QString &r : rows) {
    QVERIFY2(r.endsWith(tail), qPrintable(r));
    const int insurer = r.section(u'|', 0, 0).toInt();
    const int producer = r.section(u'|', 1, 1).toInt();
    QVERIFY(!oneInsurer || insurer == kInsurerX);
    QVERIFY(producer == producerB_ || (!oneProducer && producer == producerA_));
  }
  // The gauge moves once per producer.
  const int producers = oneProducer ? 1 : 2;
  QCOMPARE(steps.size(), producers);
  QCOMPARE(steps.last(), (std::pair{producers, producers}));
  // A single audit row is written per generation, however many rows it inserted. It carries the
  // insurer's fantasia, empty for every insurer, and the line text as obs.
  QCOMPARE(auditRows(), QStringList{QStringLiteral("I|COM.PERSON.|INCLUSÃO GERAL - %1|0|0|03-AUTO")
                                        .arg(oneInsurer ? QStringLiteral("OP10") : QString())});
}

void TestPersonalCommissions::generateTwiceReplaces() {
  // Every other field stays zero, so this generates for every producer and every insurer with no
  // product and no administrator.
  PersonalCommissions::Generation g{.lineText = QStringLiteral("01-PME"), .com = {10, 0, 0, 0, 0, 0}};
  QString error;
  QVERIFY2(PersonalCommissions::generate(QSqlDatabase::database(), g, {}, &error), qPrintable(error));
  g.com = {20, 15, 0, 0, 0, 0};
  QVERIFY2(PersonalCommissions::generate(QSqlDatabase::database(), g, {}, &error), qPrintable(error));
  const QStringList rows = tableRows();
  // Still 2 × 2 = 4 rows after the second run: regenerating replaces the percentages instead of
  // adding rows. Only the second run's 20 and 15 remain.
  QCOMPARE(rows.size(), 4);
  for (const QString &r : rows) QVERIFY2(r.endsWith(QStringLiteral("|1|0|01|0|20|15|0|0|0|0")), qPrintable(r));
  // Each of the two generations leaves its own audit row.
  QCOMPARE(auditRows().size(), 2);
}

void TestPersonalCommissions::generateRefusesWithoutLine() {
  QString error;
  // A Generation with no line text is refused with kNoLine, and nothing is written, not even an
  // audit row.
  QVERIFY(!PersonalCommissions::generate(QSqlDatabase::database(), {}, {}, &error));
  QCOMPARE(error, PersonalCommissions::kNoLine);
  QVERIFY(tableRows().isEmpty());
  QVERIFY(auditRows().isEmpty());
}

// Each row gives the filters and the expected list as fantasia|apelido|line name|administrator
// name|product name|com1. Names are empty where the row has no product or administrator.
void TestPersonalCommissions::list_data() {
  QTest::addColumn<int>("seguradora");
  QTest::addColumn<bool>("byProducerA");
  QTest::addColumn<bool>("byProduct");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<bool>("byAdma");
  QTest::addColumn<QString>("estado");
  QTest::addColumn<QStringList>("found");  // fantasia|apelido|tipo name|adma name|product name|com1
  QTest::newRow("no filter") << 0 << false << false << QString() << false << QString()
                             << QStringList{"OP10|REP A|AUTO|ADM SUL||1", "OP10|REP A|PME|||2",
                                            "OP10|REP B|AUTO||PLANO OURO|3", "OP11|REP A|AUTO|ADM SUL|PLANO OURO|4"};
  QTest::newRow("insurer") << kInsurerY << false << false << QString() << false << QString()
                           << QStringList{"OP11|REP A|AUTO|ADM SUL|PLANO OURO|4"};
  QTest::newRow("producer and line") << 0 << true << false << QStringLiteral("03-AUTO") << false << QString()
                                     << QStringList{"OP10|REP A|AUTO|ADM SUL||1",
                                                    "OP11|REP A|AUTO|ADM SUL|PLANO OURO|4"};
  QTest::newRow("product") << 0 << false << true << QString() << false << QString()
                           << QStringList{"OP10|REP B|AUTO||PLANO OURO|3", "OP11|REP A|AUTO|ADM SUL|PLANO OURO|4"};
  QTest::newRow("administrator") << kInsurerX << false << false << QString() << true << QString()
                                 << QStringList{"OP10|REP A|AUTO|ADM SUL||1"};
  // A line text holding a quote simply finds nothing and the call still succeeds.
  QTest::newRow("a line with quote") << 0 << false << false << QStringLiteral("0'") << false << QString()
                                     << QStringList{};
  // The state filter goes by the producer's state: PI is producer B only.
  QTest::newRow("state") << 0 << false << false << QString() << false << QStringLiteral("PI")
                         << QStringList{"OP10|REP B|AUTO||PLANO OURO|3"};
  // State MA together with insurer OP11 leaves only producer A's row on that insurer; person_ is
  // also in MA but has no rows.
  QTest::newRow("state and insurer") << kInsurerY << false << false << QString() << false << QStringLiteral("MA")
                                     << QStringList{"OP11|REP A|AUTO|ADM SUL|PLANO OURO|4"};
}

// Puts the same four rows for every data row (com1 1 to 4 identify them). An empty estado goes
// through list with a Filter; otherwise listByState receives the insurer's fantasia and the state.
void TestPersonalCommissions::list() {
  QFETCH(int, seguradora);
  QFETCH(bool, byProducerA);
  QFETCH(bool, byProduct);
  QFETCH(QString, tipo);
  QFETCH(bool, byAdma);
  QFETCH(QString, estado);
  QFETCH(QStringList, found);
  put(kInsurerX, producerA_, 0, QStringLiteral("03"), adma_, 1);
  put(kInsurerX, producerA_, 0, QStringLiteral("01"), 0, 2);
  put(kInsurerX, producerB_, product_, QStringLiteral("03"), 0, 3);
  put(kInsurerY, producerA_, product_, QStringLiteral("03"), adma_, 4);
  QList<Row> rows;
  QString error;
  bool ok;
  if (estado.isEmpty()) {
    PersonalCommissions::Filter f{.seguradora = seguradora,
                                  .vendedor = byProducerA ? producerA_ : 0,
                                  .produto = byProduct ? product_ : 0,
                                  .tipo = tipo,
                                  .adma = byAdma ? adma_ : 0};
    ok = PersonalCommissions::list(QSqlDatabase::database(), f, &rows, &error);
  } else {
    ok = PersonalCommissions::listByState(QSqlDatabase::database(),
                                          seguradora ? QStringLiteral("OP%1").arg(seguradora) : QString(), estado,
                                          &rows, &error);
  }
  QVERIFY2(ok, qPrintable(error));
  QStringList got;
  for (const Row &r : rows)
    got << QStringList{r.fantasia, r.apelido, PersonalCommissions::lineName(r.tipo), r.admaNome, r.produtoNome,
                       QString::number(r.com[0])}
               .join(u'|');
  // Sorted because the order list returns is not part of what is checked.
  got.sort();
  QCOMPARE(got, found);
}

// update must rewrite only the rows that list returned, matched on insurer, producer, line,
// administrator and product. Rows that differ in any one of these keep com1 1 and zeros elsewhere.
void TestPersonalCommissions::updateTouchesOnlyListed() {
  // Listed: insurer X, producer A, line 03, administrator adma_, product 0 and product_.
  put(kInsurerX, producerA_, 0, QStringLiteral("03"), adma_, 1);
  put(kInsurerX, producerA_, product_, QStringLiteral("03"), adma_, 1);
  // Same insurer and producer, not listed: another line, another administrator.
  put(kInsurerX, producerA_, 0, QStringLiteral("01"), adma_, 1);
  put(kInsurerX, producerA_, product_, QStringLiteral("03"), 0, 1);
  put(kInsurerX, producerB_, 0, QStringLiteral("03"), adma_, 1);
  QList<Row> listed;
  QString error;
  QVERIFY2(PersonalCommissions::list(QSqlDatabase::database(),
                                     {.seguradora = kInsurerX, .vendedor = producerA_, .tipo = "03", .adma = adma_},
                                     &listed, &error),
           qPrintable(error));
  QCOMPARE(listed.size(), 2);
  QVERIFY2(PersonalCommissions::update(QSqlDatabase::database(), listed, {7, 6, 5, 4, 3, 2}, &error),
           qPrintable(error));
  const QString a = QString::number(adma_), p = QString::number(product_), x = QString::number(kInsurerX);
  const QString pa = QString::number(producerA_), pb = QString::number(producerB_);
  QStringList expected{x + "|" + pa + "|1|0|03|" + a + "|7|6|5|4|3|2",
                       x + "|" + pa + "|1|" + p + "|03|" + a + "|7|6|5|4|3|2",
                       x + "|" + pa + "|1|0|01|" + a + "|1|0|0|0|0|0",
                       x + "|" + pa + "|1|" + p + "|03|0|1|0|0|0|0|0",
                       x + "|" + pb + "|1|0|03|" + a + "|1|0|0|0|0|0"};
  expected.sort();
  QCOMPARE(tableRows(), expected);
  // update writes no audit row.
  QVERIFY(auditRows().isEmpty());
}

// Each row gives the sales filters and the indexes of the sales expected to receive the selected
// row's percentages.
void TestPersonalCommissions::updateSales_data() {
  QTest::addColumn<QString>("baseDate");
  QTest::addColumn<int>("seguradora");
  QTest::addColumn<bool>("byAdma");
  QTest::addColumn<bool>("byProducer");
  QTest::addColumn<QList<int>>("changed");  // indexes of the sales below
  // Sales: 0 X/03/jan/adma/A, 1 X/03/mar/none/B, 2 Y/03/mar/adma/A, 3 X/01/mar/adma/A.
  QTest::newRow("every date") << QString() << 0 << false << false << QList<int>{0, 1, 2};
  // A base date of 01/02/2026 drops sale 0, made on 10/01.
  QTest::newRow("from the base date") << QStringLiteral("01/02/2026") << 0 << false << false << QList<int>{1, 2};
  // A base date equal to the production day still includes that sale: the bound is inclusive.
  QTest::newRow("base date is the production day") << QStringLiteral("10/01/2026") << 0 << false << false
                                                    << QList<int>{0, 1, 2};
  QTest::newRow("insurer") << QString() << kInsurerX << false << false << QList<int>{0, 1};
  // Sale 1 has no administrator, so filtering by adma_ leaves sales 0 and 2.
  QTest::newRow("administrator") << QString() << 0 << true << false << QList<int>{0, 2};
  QTest::newRow("producer") << QString() << 0 << false << true << QList<int>{0, 2};
  // The short form 1/3/2026 is accepted. Insurer Y, adma_ and producer A leave only sale 2, made
  // on 5 March.
  QTest::newRow("every filter") << QStringLiteral("1/3/2026") << kInsurerY << true << true << QList<int>{2};
}

// Writes four sales, then applies com1 12.5 and com6 3 from the selected row. The reported count
// and the number of progress calls must both equal the number of sales changed.
void TestPersonalCommissions::updateSales() {
  QFETCH(QString, baseDate);
  QFETCH(int, seguradora);
  QFETCH(bool, byAdma);
  QFETCH(bool, byProducer);
  QFETCH(QList<int>, changed);
  const QList<int> sales{sale(kInsurerX, "03", QDate(2026, 1, 10), adma_, producerA_),
                         sale(kInsurerX, "03", QDate(2026, 3, 1), 0, producerB_),
                         sale(kInsurerY, "03", QDate(2026, 3, 5), adma_, producerA_),
                         sale(kInsurerX, "01", QDate(2026, 3, 5), adma_, producerA_)};
  Row selected;
  selected.com = {12.5, 0, 0, 0, 0, 3};
  PersonalCommissions::SalesUpdate u{.lineText = QStringLiteral("03-AUTO"),
                                     .baseDate = baseDate,
                                     .seguradora = seguradora,
                                     .fantasia = seguradora ? QStringLiteral("OP%1").arg(seguradora) : QString(),
                                     .adma = byAdma ? adma_ : 0,
                                     .admaNome = byAdma ? QStringLiteral("ADM SUL") : QString(),
                                     .vendedor = byProducer ? producerA_ : 0};
  int count = -1, steps = 0;
  QString error;
  QVERIFY2(PersonalCommissions::updateSales(QSqlDatabase::database(), u, &selected,
                                            [&](int, int) { ++steps; }, &count, &error),
           qPrintable(error));
  QCOMPARE(count, changed.size());
  QCOMPARE(steps, changed.size());
  QStringList expected;
  for (int i = 0; i < sales.size(); ++i)
    expected << QStringLiteral("%1|%2").arg(sales[i]).arg(changed.contains(i) ? "12.5|3" : "-|-");
  QCOMPARE(salesRows(), expected);
  // One audit row with fantasia, line and administrator name in the history, and the base date as
  // typed in obs (empty when none).
  QCOMPARE(auditRows(), QStringList{QStringLiteral("A|COM.PERSON.|%1 - 03-AUTO - %2|0|0|Alteração do Com. "
                                                   "Data Base: %3")
                                        .arg(u.fantasia, u.admaNome, baseDate)});
}

// Three reasons updateSales refuses before writing, each with its own message constant.
void TestPersonalCommissions::updateSalesRefused_data() {
  QTest::addColumn<QString>("lineText");
  QTest::addColumn<bool>("withRow");
  QTest::addColumn<QString>("baseDate");
  QTest::addColumn<QString>("message");
  QTest::newRow("no line") << QString() << true << QString() << PersonalCommissions::kNoLineForSales;
  QTest::newRow("no row selected") << QStringLiteral("03-AUTO") << false << QString()
                                   << PersonalCommissions::kNoRowSelected;
  QTest::newRow("impossible base date") << QStringLiteral("03-AUTO") << true << QStringLiteral("30/02/2026")
                                        << PersonalCommissions::kInvalidDate;
}

void TestPersonalCommissions::updateSalesRefused() {
  QFETCH(QString, lineText);
  QFETCH(bool, withRow);
  QFETCH(QString, baseDate);
  QFETCH(QString, message);
  // A sale exists, so an unchanged salesRows shows that nothing was written rather than that there
  // was nothing to write.
  sale(kInsurerX, "03", QDate(2026, 1, 10), 0, producerA_);
  const QStringList before = salesRows();
  Row selected;
  selected.com = {9, 9, 9, 9, 9, 9};
  QString error;
  // No progress callback and a null count pointer; withRow false passes a null row pointer.
  QVERIFY(!PersonalCommissions::updateSales(QSqlDatabase::database(),
                                            {.lineText = lineText, .baseDate = baseDate},
                                            withRow ? &selected : nullptr, {}, nullptr, &error));
  QCOMPARE(error, message);
  QCOMPARE(salesRows(), before);
  QVERIFY(auditRows().isEmpty());
}

// A blank field, or the blank input mask, is accepted as no base date (a null QDate). Impossible
// days, non-leap 29 February, plain text and trailing extra text are refused.
void TestPersonalCommissions::readBaseDate_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QDate>("date");
  QTest::newRow("blank") << "" << true << QDate();
  QTest::newRow("blank mask") << "  /  /    " << true << QDate();
  QTest::newRow("full") << "28/02/2026" << true << QDate(2026, 2, 28);
  QTest::newRow("short") << "1/3/2026" << true << QDate(2026, 3, 1);
  QTest::newRow("impossible day") << "31/02/2026" << false << QDate();
  QTest::newRow("not leap") << "29/02/2025" << false << QDate();
  QTest::newRow("text") << "ontem" << false << QDate();
  QTest::newRow("quote") << "01/01/2026' or '1" << false << QDate();
}

void TestPersonalCommissions::readBaseDate() {
  QFETCH(QString, typed);
  QFETCH(bool, ok);
  QFETCH(QDate, date);
  // Starts from a real date so that a blank input only passes if readBaseDate actively sets the
  // null date.
  QDate got(1900, 1, 1);
  QString error;
  QCOMPARE(PersonalCommissions::readBaseDate(typed, &got, &error), ok);
  if (ok) QCOMPARE(got, date);
  else QCOMPARE(error, PersonalCommissions::kInvalidDate);
}

// Blank fields read as 0 and a comma is the decimal separator. A non-number in the second field
// fails with a message naming that field.
void TestPersonalCommissions::readPercentages_data() {
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("read");
  QTest::newRow("blank gives 0") << QStringList{"10", "", "2,5"} << true << "10|0|2.5|0|0|0";
  QTest::newRow("every field") << QStringList{"1", "2", "3", "4", "5", "6,25"} << true << "1|2|3|4|5|6.25";
  QTest::newRow("no number") << QStringList{"10", "abc"} << false << "";
}

void TestPersonalCommissions::readPercentages() {
  QFETCH(QStringList, typed);
  QFETCH(bool, ok);
  QFETCH(QString, read);
  Percentages p{};
  QString error;
  QCOMPARE(PersonalCommissions::readPercentages(typed, &p, &error), ok);
  if (!ok) {
    QVERIFY(error.startsWith(QStringLiteral("Com. 2ª")));
    return;
  }
  QStringList parts;
  // QString::number ignores the locale, so the expected text uses a dot whatever the default
  // locale.
  for (double v : p) parts << QString::number(v);
  QCOMPARE(parts.join(u'|'), read);
}

void TestPersonalCommissions::remove_data() {
  QTest::addColumn<QString>("lineText");
  QTest::addColumn<int>("left");
  QTest::newRow("a line") << QStringLiteral("03-AUTO") << 2;
  QTest::newRow("every line") << QString() << 1;
}

void TestPersonalCommissions::remove() {
  QFETCH(QString, lineText);
  QFETCH(int, left);
  put(kInsurerX, producerA_, 0, QStringLiteral("03"), 0, 1);
  put(kInsurerX, producerB_, 0, QStringLiteral("01"), 0, 1);
  put(kInsurerY, producerA_, 0, QStringLiteral("03"), 0, 1);
  QString error;
  // Insurer 0 is refused with kNoInsurer before anything is deleted.
  QVERIFY(!PersonalCommissions::remove(QSqlDatabase::database(), 0, {}, lineText, &error));
  QCOMPARE(error, PersonalCommissions::kNoInsurer);
  QVERIFY2(PersonalCommissions::remove(QSqlDatabase::database(), kInsurerX, "OP10", lineText, &error),
           qPrintable(error));
  QCOMPARE(tableRows().size(), left);
  // The insurer Y row survives both variants.
  QCOMPARE(rows(QStringLiteral("select count(*) from com_prod_filial where seguradora = ?"), {kInsurerY}), 1);
  // The audit obs is the line text, empty when every line was removed.
  QCOMPARE(auditRows(), QStringList{"E|COM.PERSON.|EXCLUSÃO GERAL - OP10|0|0|" + lineText});
}

// Selects which write refusedWriteLeavesEverything runs; the metatype declaration lets it serve as
// a data column.
enum class Command { Generate, Update, Remove, Sales };
Q_DECLARE_METATYPE(Command)

void TestPersonalCommissions::refusedWriteLeavesEverything_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("when");
  QTest::newRow("Gerar, second insurer refused") << Command::Generate << "insert" << "com_prod_filial"
                                                 << "new.seguradora = 11";
  QTest::newRow("Gerar, replacing refused") << Command::Generate << "update" << "com_prod_filial" << "1";
  QTest::newRow("Gerar, audit row refused") << Command::Generate << "insert" << "rastro" << "1";
  QTest::newRow("Atualizar, second row refused") << Command::Update << "update" << "com_prod_filial"
                                                 << "old.tipo = '01'";
  QTest::newRow("Excluir, audit row refused") << Command::Remove << "insert" << "rastro" << "1";
  QTest::newRow("Seguros, second sale refused") << Command::Sales << "update" << "seguros"
                                                << "old.seguradora = 11";
  QTest::newRow("Seguros, audit row refused") << Command::Sales << "insert" << "rastro" << "1";
}

void TestPersonalCommissions::refusedWriteLeavesEverything() {
  QFETCH(Command, command);
  QFETCH(QString, event);
  QFETCH(QString, table);
  QFETCH(QString, when);
  put(kInsurerX, producerA_, 0, QStringLiteral("03"), 0, 1);
  put(kInsurerX, producerA_, 0, QStringLiteral("01"), 0, 1);
  sale(kInsurerX, "03", QDate(2026, 1, 10), 0, producerA_);
  sale(kInsurerY, "03", QDate(2026, 1, 10), 0, producerA_);
  const QStringList tableBefore = tableRows(), salesBefore = salesRows();
  QVERIFY(TestDatabase::refuse(event, table, when, QStringLiteral("gravacao recusada")));
  QString error;
  bool ok = true;
  switch (command) {
    case Command::Generate:
      // Generation for producer A on every insurer both replaces the existing X/03 row and inserts
      // the rest, so either the update or the insert can be the refused step.
      ok = PersonalCommissions::generate(QSqlDatabase::database(),
                                         {.vendedor = producerA_, .lineText = "03-AUTO", .com = {5, 0, 0, 0, 0, 0}},
                                         {}, &error);
      break;
    case Command::Update: {
      QList<Row> listed;
      QVERIFY(PersonalCommissions::list(QSqlDatabase::database(), {}, &listed, &error));
      QCOMPARE(listed.size(), 2);
      ok = PersonalCommissions::update(QSqlDatabase::database(), listed, {9, 9, 9, 9, 9, 9}, &error);
      break;
    }
    case Command::Remove:
      // Removing every line of X deletes both rows; the refused audit insert must bring them back.
      ok = PersonalCommissions::remove(QSqlDatabase::database(), kInsurerX, "OP10", {}, &error);
      break;
    case Command::Sales: {
      Row selected;
      selected.com = {9, 9, 9, 9, 9, 9};
      // Without an insurer filter both sales match; the one on insurer 11 is refused.
      ok = PersonalCommissions::updateSales(QSqlDatabase::database(), {.lineText = "03-AUTO"}, &selected, {},
                                            nullptr, &error);
      break;
    }
  }
  // Lifts the refusal before the assertions, so a failing check cannot leave the refusal in place
  // for the next row.
  TestDatabase::allow();
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("gravacao recusada")), qPrintable(error));
  QCOMPARE(tableRows(), tableBefore);
  QCOMPARE(salesRows(), salesBefore);
  QVERIFY(auditRows().isEmpty());
}

QTEST_MAIN(TestPersonalCommissions)
#include "tst_personalcommissions.moc"
