// The ABC curves' rankings over a small brokerage: each filter alone and combined, both date options, the
// period's ends, the lines of each report choice and "Ramo", sellers and producers with code 0 or without
// a registry row, ties, the classes at and across their limits, names that match nothing, and two Auto
// curves ranked at once on two connections.
#include <QtTest>

#include <atomic>
#include <thread>

#include "data/connection.h"
#include "reports/core/abccurve.h"
#include "tests/support/testdatabase.h"

using namespace AbcCurve;

// Registers Curve and Filter as metatypes so they can be QTest data columns that QFETCH reads
// back; without it, addColumn<Curve> and addColumn<Filter> would not compile.
Q_DECLARE_METATYPE(AbcCurve::Curve)
Q_DECLARE_METATYPE(AbcCurve::Filter)

namespace {

// Producers (J) and sellers (F). BETO's code is below ANA's, so a tie ranked by name is not the codes'
// order.
constexpr int kAlfa = 1, kObrien = 2, kBeto = 10, kAna = 11, kCaio = 12, kSuper = 20, kNoRow = 99;
// Insurer codes. The seguradora column refers to clientes.codigo, and each Sale defaults to SAUDE
// MAIS unless a row names VIDA BOA.
constexpr int kSaude = 100, kVidaBoa = 101;

// One seguros row. Fields follow the insert's column order and the rows below fill them by
// position, so a row that sets status must also spell out vidas, v18, v23, seguradora and
// adm_super. For example, BETO's company sale reads as vidas 0, v18 1, v23 null, insurer VIDA BOA,
// supervisor SUPER, status 1 and administrator 1.
struct Sale {
  const char *tipo;
  QDate producao;
  QDate efetivacao;
  int vendedor, produtor;
  double valor;
  // The company-plan lives that are expected come from v18 and v23. ANA's 7 is her first sale's
  // v18 3 and v23 2 plus the third sale's v18 2. Lines "02" and "05" are expected to count vidas
  // instead.
  int vidas = 0, v18 = 0;
  // A QVariant so the column can be inserted as null; rows that go on to later fields pass {} here
  // to keep it null.
  QVariant v23 = {};
  int seguradora = kSaude, adm_super = 0, status = 0, administradora = 0, canal = 0, origem = 0;
};

// The month every inMay filter spans; day must be valid for May.
QDate may(int day) { return QDate(2024, 5, day); }

// Returns false if any statement fails, and `ok && run(...)` stops running statements after the
// first failure. Tables are emptied first so that rows from an earlier run never mix in.
bool fixture() {
  bool ok = true;
  for (const char *table : {"seguros", "clientes", "fornecedores", "adma", "statusprop", "canalvendas", "origemvendas"})
    ok = ok && run(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
  // The ? placeholders bind in list order to the codes. A doubled quote inside the SQL literal
  // stores the names as O'BRIEN. Only SUPER has funcao SUPERVISOR, and the supervisor filter
  // expects to match it by apelido.
  ok = ok && run("insert into fornecedores (codigo, tipo, nome, fantasia, apelido, funcao) values "
                 "(?, 'J', 'REPASSE ALFA LTDA', 'REPASSE ALFA', 'ALFA', ''), "
                 "(?, 'J', 'O''BRIEN CORRETORA LTDA', 'O''BRIEN CORRETORA', 'OBRIEN', ''), "
                 "(?, 'F', 'BETO LIMA', '', 'BETO', 'VENDEDOR'), (?, 'F', 'ANA SOUZA', '', 'ANA', 'VENDEDOR'), "
                 "(?, 'F', 'CAIO DIAS', '', 'CAIO', 'VENDEDOR'), (?, 'F', 'SUPER VISOR', '', 'SUPER', 'SUPERVISOR')",
                 {kAlfa, kObrien, kBeto, kAna, kCaio, kSuper});
  ok = ok && run("insert into clientes (codigo, nome, fantasia) values (?, 'SAUDE MAIS SA', 'SAUDE MAIS'), "
                 "(?, 'VIDA BOA SA', 'VIDA BOA')",
                 {kSaude, kVidaBoa});
  // ADM VELHA is inactive ('N'); the refused cases expect it to be rejected even though the row
  // exists.
  ok = ok && run("insert into adma (codigo, nome, ativo) values (1, 'ADM UM', 'S'), (2, 'ADM VELHA', 'N')");
  ok = ok && run("insert into statusprop (codigo, nome, ativo) values (1, '01-IMPLANTADA', 'S')");
  ok = ok && run("insert into canalvendas (codigo, descricao) values (1, 'INTERNET')");
  ok = ok && run("insert into origemvendas (codigo, descricao) values (1, 'INDICACAO')");
  // An invalid date, stored as null by the insert below; a sale with it has no effective date and
  // drops out of the effective-date curve.
  const QDate none;
  // The period edges are deliberate. The sales of April 30 and June 1 are outside May, while May 1
  // and May 31 are inside. The first sale takes effect in June, so under the effective date only
  // the April sale that took effect on May 20 counts for REPASSE ALFA (70000).
  const QList<Sale> sales{
      // company plans
      {"01", may(1), QDate(2024, 6, 10), kAna, kAlfa, 1000.00, 0, 3, 2},
      {"01", may(31), may(15), kBeto, kObrien, 500.00, 0, 1, {}, kVidaBoa, kSuper, 1, 1},
      {"01", may(15), none, kAna, 0, 250.00, 0, 2, {}, kVidaBoa},
      {"01", may(20), none, 0, kAlfa, 100.00},
      {"01", QDate(2024, 6, 1), none, kCaio, kAlfa, 999.99},
      {"01", QDate(2024, 4, 30), may(20), kCaio, kAlfa, 700.00},
      {"01", may(10), none, kNoRow, kAlfa, 50.00},
      // individual and Adesão plans
      {"02", may(5), none, kBeto, kAlfa, 300.00, 2},
      {"05", may(6), none, kCaio, kObrien, 200.00, 4},
      // Auto, RE and life: no pass-through producer
      {"03", may(2), none, kAna, 0, 800.00, 0, 0, {}, kSaude, 0, 1, 0, 1, 1},
      {"03", may(3), none, kBeto, 0, 800.00, 0, 0, {}, kVidaBoa, 0, 1},
      {"03", may(4), none, kCaio, 0, 5000.00, 0, 0, {}, kSaude, 0, 7},
      {"03", may(4), none, kCaio, 0, 100.00, 0, 0, {}, kSaude, 0, 8},
      {"03", may(4), none, 0, 0, 900.00, 0, 0, {}, kSaude, 0, 1},
      {"04", may(7), none, kBeto, 0, 123.45, 0, 0, {}, kSaude, 0, 1},
      {"07", may(8), none, kAna, 0, 100.00, 0, 0, {}, kSaude, 0, 1},
      {"17", may(9), none, kAna, 0, 50.00, 0, 0, {}, kSaude, 0, 1},
      {"07", may(9), none, kBeto, 0, 120.00, 0, 0, {}, kSaude, 0, 1},
  };
  // Numbers each sale's proposta from 1 upwards, so no two sales share one.
  int proposal = 0;
  // Inserts one row per sale, with produto fixed at 1 and efetivacao null when the date is
  // invalid.
  for (const Sale &s : sales)
    ok = ok && run("insert into seguros (tipo, producao, efetivacao, vendedor, produtor, vlrcomissionado, vidas, v18, "
                   "v23, seguradora, adm_super, status_prop, administradora, canalV, origemV, produto, proposta) "
                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?)",
                   {QString::fromLatin1(s.tipo), s.producao, s.efetivacao.isValid() ? QVariant(s.efetivacao) : QVariant(),
                    s.vendedor, s.produtor, s.valor, s.vidas, s.v18, s.v23, s.seguradora, s.adm_super, s.status,
                    s.administradora, s.canal, s.origem, QString::number(++proposal)});
  return ok;
}

// `more` is optional: an empty std::function leaves the May 1 to 31 filter as it is, otherwise it
// adjusts the copy before the copy is returned.
Filter inMay(const std::function<void(Filter &)> &more = {}) {
  Filter f;
  f.start = may(1);
  f.end = may(31);
  if (more) more(f);
  return f;
}

// "NAME amount lives grade" per line, as compact as the cases read.
QStringList lines(const Ranking &r) {
  // Amounts are compared as whole centavos, so the expected lines depend on no locale or float
  // rounding; e.g. 1150.00 reads as 115000.
  QStringList out;
  for (const Entry &e : r.entries)
    out << QStringLiteral("%1 %2 %3 %4").arg(e.name, QString::number(e.amount.centavos()), QString::number(e.lives), e.grade);
  return out;
}

}  // namespace

// QtTest runs these slots in declaration order after initTestCase, and every case reads the one
// fixture loaded there.
class TestAbcCurve : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void ranking_data();
  void ranking();
  void grades_data();
  void grades();
  void refused_data();
  void refused();
  void totalsAndTitles();
  void twoAutoCurvesAtOnce();
};

void TestAbcCurve::initTestCase() {
  // Makes Brazilian Portuguese the default locale for everything the code under test formats.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(fixture());
}

void TestAbcCurve::ranking_data() {
  QTest::addColumn<Curve>("curve");
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QStringList>("expected");

  // Company plans per producer: the sale without producer is out, the one whose seller has no row and
  // the one without seller are in; both ends of the period count, the day after and before do not.
  QTest::newRow("pme per producer") << Curve::Pme << inMay()
                                    << QStringList{"REPASSE ALFA 115000 5 A", "O'BRIEN CORRETORA 50000 1 A"};
  // Per seller, only ANA and BETO appear. CAIO's company sales fall on April 30 and June 1, and
  // the sales of seller 0 and seller 99 (no registry row) are dropped. Traced: ANA 1000.00 +
  // 250.00 = 125000 with lives 5 + 2 = 7.
  QTest::newRow("pme per seller: code 0 and no registry row left out")
      << Curve::Pme << inMay([](Filter &f) { f.bySeller = true; }) << QStringList{"ANA 125000 7 A", "BETO 50000 1 A"};
  QTest::newRow("pme by effective date") << Curve::Pme << inMay([](Filter &f) { f.effective = true; })
                                         << QStringList{"REPASSE ALFA 70000 0 A", "O'BRIEN CORRETORA 50000 1 A"};
  // Lower-case "beto" still selects BETO's sale, so the seller name is expected to match without
  // regard to case.
  QTest::newRow("pme seller") << Curve::Pme << inMay([](Filter &f) { f.seller = "beto"; })
                              << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  QTest::newRow("pme producer with an apostrophe")
      << Curve::Pme << inMay([](Filter &f) { f.producer = "O'BRIEN CORRETORA"; }) << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  // Both company sales with VIDA BOA remain: BETO's 500.00 and ANA's 250.00, which has v18 2 and
  // so 2 lives.
  QTest::newRow("pme insurer") << Curve::Pme << inMay([](Filter &f) {
    f.insurer = "VIDA BOA";
    f.bySeller = true;
  }) << QStringList{"BETO 50000 1 A", "ANA 25000 2 A"};
  QTest::newRow("pme supervisor") << Curve::Pme << inMay([](Filter &f) { f.supervisor = "SUPER"; })
                                  << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  QTest::newRow("pme status") << Curve::Pme << inMay([](Filter &f) { f.status = "01-IMPLANTADA"; })
                              << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  QTest::newRow("pme administrator") << Curve::Pme << inMay([](Filter &f) { f.administrator = "ADM UM"; })
                                     << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  QTest::newRow("pme insurer and seller combined") << Curve::Pme << inMay([](Filter &f) {
    f.insurer = "SAUDE MAIS";
    f.seller = "ANA";
    f.bySeller = true;
  }) << QStringList{"ANA 100000 5 A"};
  // A period of one day keeps only the May 31 sale, showing that start and end are both inclusive.
  QTest::newRow("pme period ends: one day") << Curve::Pme << inMay([](Filter &f) { f.start = f.end = may(31); })
                                            << QStringList{"O'BRIEN CORRETORA 50000 1 A"};
  // A period with no sales gives an empty ranking, not a refusal.
  QTest::newRow("empty period") << Curve::Pme << inMay([](Filter &f) {
    f.start = QDate(2020, 1, 1);
    f.end = QDate(2020, 1, 31);
  }) << QStringList{};

  // Health plans other than company plans: "GERAL" takes lines "02" and "05" (not the sellers' Auto, RE and
  // life sales), "INDIVIDUAL" line "02", "ADESÃO" line "05".
  QTest::newRow("geral") << Curve::Individual << inMay() << QStringList{"REPASSE ALFA 30000 2 A", "O'BRIEN CORRETORA 20000 4 A"};
  QTest::newRow("geral per seller") << Curve::Individual << inMay([](Filter &f) { f.bySeller = true; })
                                    << QStringList{"BETO 30000 2 A", "CAIO 20000 4 A"};
  QTest::newRow("individual") << Curve::Individual << inMay([](Filter &f) { f.report = "INDIVIDUAL"; })
                              << QStringList{"REPASSE ALFA 30000 2 A"};
  QTest::newRow("adesão per seller") << Curve::Individual << inMay([](Filter &f) {
    f.report = "ADESÃO";
    f.bySeller = true;
  }) << QStringList{"CAIO 20000 4 A"};

  // Auto: status 7 and 8 out, the seller 0 out, a tie by name; life counts both of its lines.
  QTest::newRow("auto tie by name") << Curve::Auto << inMay([](Filter &f) { f.line = "AUTO"; })
                                    << QStringList{"ANA SOUZA 80000 0 A", "BETO LIMA 80000 0 A"};
  QTest::newRow("auto insurer") << Curve::Auto << inMay([](Filter &f) {
    f.line = "AUTO";
    f.insurer = "VIDA BOA";
  }) << QStringList{"BETO LIMA 80000 0 A"};
  // Only ANA's Auto sale carries canal 1 and origem 1.
  QTest::newRow("auto channel and origin") << Curve::Auto << inMay([](Filter &f) {
    f.line = "AUTO";
    f.channel = "INTERNET";
    f.origin = "INDICACAO";
  }) << QStringList{"ANA SOUZA 80000 0 A"};
  // EMPRESARIAL picks line "04", where BETO's 123.45 is the only sale.
  QTest::newRow("empresarial is RE") << Curve::Auto << inMay([](Filter &f) { f.line = "EMPRESARIAL"; })
                                     << QStringList{"BETO LIMA 12345 0 A"};
  // Lines "07" and "17" both count: ANA 100.00 + 50.00 = 15000 and BETO 120.00 = 12000.
  QTest::newRow("vida coletivo: both life lines") << Curve::Auto << inMay([](Filter &f) { f.line = "VIDA COLETIVO"; })
                                                  << QStringList{"ANA SOUZA 15000 0 A", "BETO LIMA 12000 0 A"};
  QTest::newRow("vida individual the same") << Curve::Auto << inMay([](Filter &f) { f.line = "VIDA INDIVIDUAL"; })
                                            << QStringList{"ANA SOUZA 15000 0 A", "BETO LIMA 12000 0 A"};
  QTest::newRow("consórcio: none") << Curve::Auto << inMay([](Filter &f) { f.line = "CONSORCIO"; }) << QStringList{};
}

// Besides the lines, checks that r.total equals the sum of the listed amounts.
void TestAbcCurve::ranking() {
  QFETCH(Curve, curve);
  QFETCH(Filter, filter);
  QFETCH(QStringList, expected);
  Ranking r;
  QString error;
  QVERIFY2(rank(QSqlDatabase::database(), curve, filter, &r, &error), qPrintable(error));
  QCOMPARE(lines(r), expected);
  Money total;
  for (const Entry &e : r.entries) total += e.amount;
  QCOMPARE(r.total, total);
}

// Every case fits a grade taken from the cumulative share before the entry: below 80 % gives A,
// below 95 % gives B, otherwise C. For {80, 15, 5} the shares before each entry are 0, 80 and 95,
// giving A, B and C.
void TestAbcCurve::grades_data() {
  QTest::addColumn<QList<qint64>>("centavos");
  QTest::addColumn<QStringList>("expected");  // grade and cumulative share per entry

  QTest::newRow("exactly at 80 % is A, the next starts B, at 95 % C")
      << QList<qint64>{80, 15, 5} << QStringList{"A 80.00", "B 95.00", "C 100.00"};
  QTest::newRow("crossing 80 % stays A") << QList<qint64>{70, 20, 10} << QStringList{"A 70.00", "A 90.00", "B 100.00"};
  QTest::newRow("crossing 95 % stays B") << QList<qint64>{50, 30, 14, 6}
                                         << QStringList{"A 50.00", "A 80.00", "B 94.00", "B 100.00"};
  QTest::newRow("a centavo below 80 %") << QList<qint64>{7999, 2001} << QStringList{"A 79.99", "A 100.00"};
  QTest::newRow("one seller") << QList<qint64>{12345} << QStringList{"A 100.00"};
  // With a zero total, each entry keeps an empty grade and a cumulative of 0.00 instead of
  // dividing by zero.
  QTest::newRow("nothing sold") << QList<qint64>{0, 0} << QStringList{" 0.00", " 0.00"};
}

// Entries are built in the given order with only an amount, and grade() fills in share, cumulative
// and grade in place.
void TestAbcCurve::grades() {
  QFETCH(QList<qint64>, centavos);
  QFETCH(QStringList, expected);
  QList<Entry> entries;
  for (qint64 c : centavos) {
    Entry e;
    e.amount = Money::fromCentavos(c);
    entries.append(e);
  }
  grade(&entries);
  QStringList got;
  double shares = 0;
  for (const Entry &e : entries) {
    got << e.grade + QLatin1Char(' ') + QString::number(e.cumulative, 'f', 2);
    shares += e.share;
  }
  QCOMPARE(got, expected);
  // Shares are percentages, so they must add up to 100 (10000 after scaling by 100 and rounding).
  // In the all-zero case, marked by an empty first grade, they must add up to 0.
  QCOMPARE(qRound(shares * 100), entries.first().grade.isEmpty() ? 0 : 10000);
}

void TestAbcCurve::refused_data() {
  QTest::addColumn<Curve>("curve");
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QString>("message");

  QTest::newRow("no end date") << Curve::Pme << inMay([](Filter &f) { f.end = {}; }) << "Preencha o Período!";
  QTest::newRow("no start date") << Curve::Individual << inMay([](Filter &f) { f.start = {}; }) << "Preencha o Período!";
  QTest::newRow("end before start") << Curve::Pme << inMay([](Filter &f) { f.end = may(1).addDays(-1); })
                                    << "Data inferior à data inicial de pesquisa!!";
  // The line is checked before the dates: a default Filter without any period still gets the
  // message about choosing a line.
  QTest::newRow("no line") << Curve::Auto << inMay() << "Escolha um Ramo!!!";
  QTest::newRow("no line before no date") << Curve::Auto << Filter{} << "Escolha um Ramo!!!";
  QTest::newRow("auto, one date") << Curve::Auto << inMay([](Filter &f) {
    f.line = "AUTO";
    f.start = {};
  }) << "Preencha o Período!";
  // "REPASSE" is only the start of "REPASSE ALFA", so names must match whole, unlike the
  // case-insensitive seller match above.
  QTest::newRow("partial producer name") << Curve::Pme << inMay([](Filter &f) { f.producer = "REPASSE"; })
                                         << "Repasse não Cadastrado!";
  QTest::newRow("unknown seller") << Curve::Individual << inMay([](Filter &f) { f.seller = "AN"; })
                                  << "Vendedor não Cadastrada!";
  QTest::newRow("unknown insurer") << Curve::Pme << inMay([](Filter &f) { f.insurer = "NENHUMA"; })
                                   << "Seguradora não Cadastrada!";
  QTest::newRow("inactive administrator") << Curve::Pme << inMay([](Filter &f) { f.administrator = "ADM VELHA"; })
                                          << "Administradora não Cadastrada!";
  QTest::newRow("unknown supervisor") << Curve::Pme << inMay([](Filter &f) { f.supervisor = "X"; })
                                      << "Supervisor não Cadastrado!";
  QTest::newRow("unknown status") << Curve::Individual << inMay([](Filter &f) { f.status = "99-X"; })
                                  << "Status não Cadastrado!";
  QTest::newRow("unknown channel") << Curve::Auto << inMay([](Filter &f) {
    f.line = "AUTO";
    f.channel = "TV";
  }) << "Canal da Venda não Cadastrado!";
  QTest::newRow("unknown origin") << Curve::Auto << inMay([](Filter &f) {
    f.line = "AUTO";
    f.origin = "RADIO";
  }) << "Origem da Venda não Cadastrado!";
}

void TestAbcCurve::refused() {
  QFETCH(Curve, curve);
  QFETCH(Filter, filter);
  QFETCH(QString, message);
  Ranking r;
  // Pre-filled so the test can show that a refused rank leaves the entries empty.
  r.entries.append(Entry());
  QString error;
  QVERIFY(!rank(QSqlDatabase::database(), curve, filter, &r, &error));
  QCOMPARE(error, message);
  QVERIFY(r.entries.isEmpty());
}

// The lives total of the summary, the heading and the titles with their filters in order.
void TestAbcCurve::totalsAndTitles() {
  Ranking r;
  QString error;
  // Every company filter at once, with the effective date, leaves only BETO's sale for O'BRIEN.
  // The title lists the filters in a fixed order, whatever order they are set in.
  QVERIFY2(rank(QSqlDatabase::database(), Curve::Pme, inMay([](Filter &f) {
             f.bySeller = true;
             f.effective = true;
             f.seller = "BETO";
             f.producer = "O'BRIEN CORRETORA";
             f.insurer = "VIDA BOA";
             f.administrator = "ADM UM";
             f.supervisor = "SUPER";
             f.status = "01-IMPLANTADA";
           }),
                &r, &error),
           qPrintable(error));
  QCOMPARE(r.heading, QStringLiteral("Produtor"));
  QCOMPARE(r.livesTotal, QStringLiteral("1"));
  QCOMPARE(r.title, QStringLiteral("Relatório Curva ABC Curva ABC - Efetivados em 01/05/2024 à 31/05/2024 - Produtor: BETO - "
                                   "Repasse: O'BRIEN CORRETORA - VIDA BOA - ADM UM - Supervisor: SUPER - Status: "
                                   "01-IMPLANTADA"));

  QVERIFY2(rank(QSqlDatabase::database(), Curve::Individual, inMay(), &r, &error), qPrintable(error));
  QCOMPARE(r.heading, QStringLiteral("Repasse"));
  // The lives total is text: 2 + 4 from the "02" and "05" sales, whose amounts of 300.00 + 200.00
  // make the 50000 total.
  QCOMPARE(r.livesTotal, QStringLiteral("6"));
  QCOMPARE(r.total, Money::fromCentavos(50000));
  QCOMPARE(r.title, QStringLiteral("Relatório Curva ABC Individual/Adesão - Produção em 01/05/2024 à 31/05/2024"));

  Filter f = inMay([](Filter &f) {
    f.report = "ADESÃO";
    f.seller = "CAIO";
    f.status = "01-IMPLANTADA";
    f.administrator = "ADM UM";
  });
  // The Adesão title puts status before administrator and names the seller as "Produtor".
  QCOMPARE(title(Curve::Individual, f), QStringLiteral("Relatório Curva ABC Adesão - Produção em 01/05/2024 à 31/05/2024 - "
                                                       "Produtor: CAIO - Status: 01-IMPLANTADA - ADM UM"));
  // f still carries seller, status and administrator, yet the Auto title for a life line is
  // expected to show only the insurer after the period.
  f.line = "VIDA COLETIVO";
  f.insurer = "SAUDE MAIS";
  QCOMPARE(title(Curve::Auto, f), QStringLiteral("Curva ABC Vidas - Produção em 01/05/2024 à 31/05/2024 - SAUDE MAIS"));

  // r still holds the previous ranking, so the empty result shows that rank resets entries,
  // livesTotal and total.
  QVERIFY2(rank(QSqlDatabase::database(), Curve::Individual, inMay([](Filter &f) { f.start = f.end = QDate(2020, 1, 1); }),
                &r, &error),
           qPrintable(error));
  QVERIFY(r.entries.isEmpty());
  QCOMPARE(r.livesTotal, QString());
  QCOMPARE(r.total, Money());
}

// Two workstations rank Auto curves of different lines at the same moment, again and again: each gets its
// own line's ranking every time, and the shared work table is left as it was.
void TestAbcCurve::twoAutoCurvesAtOnce() {
  // Seeds curvaabc with one known row (CAIO's code 12 with pme 1); the last check expects the row
  // back unchanged after both threads have ranked.
  QVERIFY(run("delete from curvaabc"));
  QVERIFY(run("insert into curvaabc (vendedor, pme) values (?, 1)", {kCaio}));
  const QStringList lineOf[2] = {{"AUTO"}, {"VIDA COLETIVO"}};
  const QStringList expected[2] = {{"ANA SOUZA 80000 0 A", "BETO LIMA 80000 0 A"},
                                   {"ANA SOUZA 15000 0 A", "BETO LIMA 12000 0 A"}};
  // Each thread writes only its own slot, and the main thread reads the slots only after both
  // joins.
  QString failures[2];
  // A start barrier: each thread counts itself in and spins until both have, so the rankings
  // really overlap.
  std::atomic<int> ready{0};
  auto workstation = [&](int w) {
    const QString name = QStringLiteral("abc-%1").arg(w);
    {
      // A Qt SQL connection may only be used in the thread that created it, so each thread opens
      // its own named copy of the default connection.
      if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &failures[w])) return;
      ++ready;
      while (ready < 2) std::this_thread::yield();
      // 25 rounds per thread, ending early once a round records a failure, whether a refusal or a
      // differing ranking.
      for (int i = 0; i < 25 && failures[w].isEmpty(); ++i) {
        Ranking r;
        QString error;
        Filter f = inMay();
        f.line = lineOf[w].first();
        if (!rank(QSqlDatabase::database(name), Curve::Auto, f, &r, &error))
          failures[w] = error;
        else if (lines(r) != expected[w])
          failures[w] = lines(r).join(QLatin1String(" | "));
      }
      QSqlDatabase::database(name).close();
    }
    // Runs after the block so that no QSqlDatabase handle for the name is left when the connection
    // is removed.
    QSqlDatabase::removeDatabase(name);
  };
  std::thread a(workstation, 0), b(workstation, 1);
  a.join();
  b.join();
  QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
  QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
  // concat turns the row into "12:1", the seeded seller and pme.
  QCOMPARE(firstColumn("select concat(vendedor, ':', pme) from curvaabc"), QStringList{"12:1"});
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAbcCurve)
#include "tst_abccurve.moc"
