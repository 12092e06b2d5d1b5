// The installment schedules of the health-plan sales called directly: the company-plan schedule over
// its operators' rules and the brokerage's commission table, the individual-plan schedule, and what a
// second run adds (only what is missing, never touching a stored installment).
#include <QtTest>

#include "data/session.h"
#include "data/transaction.h"
#include "production/core/schedules.h"
#include "tests/production/core/productionfixture.h"

using namespace ProductionFixture;

class TestSchedules : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void companySchedule_data();
  void companySchedule();
  void regenerationAddsOnlyWhatIsMissing();
  void noScheduleWithoutStartOrProposal_data();
  void noScheduleWithoutStartOrProposal();
  void databaseErrorLeavesNothing();
  void individualSchedule();
  void individualScheduleDueDatesAndRates_data();
  void individualScheduleDueDatesAndRates();
};

namespace {

// Runs generateCompany for `sale` inside inTransaction and returns the outcome it filled. When the
// caller passes no `ok` pointer and the run fails, the failure text is printed as a warning, so a
// test that checks only counts still shows why it failed.
Schedules::Outcome generate(int sale, bool *ok = nullptr, QString *error = nullptr) {
  Schedules::Outcome outcome;
  QString failure;
  const bool done = inTransaction(
      [&](QString *e) { return Schedules::generateCompany(programDatabase(), sale, &outcome, e); }, &failure);
  if (ok) *ok = done;
  if (error) *error = failure;
  if (!ok && !done) qWarning("%s", qPrintable(failure));
  return outcome;
}

}  // namespace

// The audit rows that companySchedule expects begin with this login name, so it has to be set
// before any generation runs.
void TestSchedules::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("PARCELAS"));
}

// Both calls must succeed before every test, so each test starts from the same tables whatever the
// test before it inserted or set up.
void TestSchedules::init() {
  QVERIFY(TestDatabase::allow());
  QVERIFY(reset());
}

// A row's `expected` lists installments as installments() renders them: parc|vencto|valor|liquido,
// then, when payment is set, the amount paid, account and payment date. An empty `message` means
// the schedule must report itself complete.
void TestSchedules::companySchedule_data() {
  QTest::addColumn<QString>("operatorName");
  QTest::addColumn<QVariantList>("table");  // com1..com5, vitalicio of com_segur_corretora; empty: no row
  QTest::addColumn<double>("amount");
  QTest::addColumn<QDate>("start");
  // Holders plus dependents make the lives count. The two HAPVIDA rows differ only by 20+10=30
  // against 19+10=29 lives, and that moves installments 5 to 8 from 500.00 to 100.00.
  QTest::addColumn<int>("holders");
  QTest::addColumn<int>("dependents");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("message");

  // Day 10 exists in every month, so these rows never reach the day-28 fallback that the row
  // starting on the 31st covers.
  const QDate nov(2024, 11, 10);
  // The account on installments counted as received or marked. AMIL and HAPVIDA AFFIX carry it
  // with 0.00 paid, and the others carry it with the full amount.
  const QString b = kBankAccount;
  // Twenty-four installments in all: 1 paid in full on the start date, 2 and 3 at 100%, 4 and 5 at
  // 520.00 on 1000.00, and 6 to 24 at 20.00.
  QTest::newRow("BRADESCO: first received, 52% on 4 and 5, 2% from 6")
      << "BRADESCO" << QVariantList{} << 1000.0 << nov << 0 << 0
      << QStringList{installment(1, nov, "1000.00", "1000.00", "1000.00", b, nov)} +
             monthly(2, 3, nov, "1000.00", "1000.00") + monthly(4, 5, nov, "1000.00", "520.00") +
             monthly(6, 24, nov, "1000.00", "20.00")
      << "";
  QTest::newRow("HAPVIDA with 30 lives: 50% from 5")
      << "HAPVIDA" << QVariantList{} << 1000.0 << nov << 20 << 10
      << QStringList{installment(1, nov, "1000.00", "1000.00", "1000.00", b, nov)} +
             monthly(2, 8, nov, "1000.00", "500.00")
      << "";
  QTest::newRow("HAPVIDA with 29 lives: 10% from 5")
      << "HAPVIDA" << QVariantList{} << 1000.0 << nov << 19 << 10
      << QStringList{installment(1, nov, "1000.00", "1000.00", "1000.00", b, nov)} +
             monthly(2, 4, nov, "1000.00", "500.00") + monthly(5, 8, nov, "1000.00", "100.00")
      << "";
  // The installment value is three times the 100.00 amount, that is 300.00. There are only four
  // installments, and none of them is received.
  QTest::newRow("CNU: three monthly amounts") << "CNU" << QVariantList{} << 100.0 << nov << 0 << 0
                                              << QStringList{installment(1, nov, "300.00", "99.00")} +
                                                     monthly(2, 3, nov, "300.00", "75.00") +
                                                     monthly(4, 4, nov, "300.00", "51.00")
                                              << "";
  QTest::newRow("AMIL: first marked, nothing received")
      << "AMIL BLUE" << QVariantList{} << 1000.0 << nov << 0 << 0
      << QStringList{installment(1, nov, "1000.00", "1000.00", "0.00", b, nov)} +
             monthly(2, 4, nov, "1000.00", "700.00")
      << "";
  QTest::newRow("HAPVIDA AFFIX: three installments, first marked")
      << "HAPVIDA AFFIX" << QVariantList{} << 1000.0 << nov << 0 << 0
      << QStringList{installment(1, nov, "1000.00", "1000.00", "0.00", b, nov)} +
             monthly(2, 3, nov, "1000.00", "1000.00")
      << "";
  QTest::newRow("ODONTOPREV: 2% from 4") << "ODONTOPREV" << QVariantList{} << 1000.0 << nov << 0 << 0
                                         << QStringList{installment(1, nov, "1000.00", "1000.00", "1000.00", b, nov)} +
                                                monthly(2, 3, nov, "1000.00", "1000.00") +
                                                monthly(4, 24, nov, "1000.00", "20.00")
                                         << "";
  // 5% of 333.33 is 16.6665, which is stored as 16.67.
  QTest::newRow("SULAMÉRICA: 5% rounded once to the centavo")
      << "SULAMÉRICA" << QVariantList{} << 333.33 << nov << 0 << 0
      << QStringList{installment(1, nov, "333.33", "333.33", "333.33", b, nov)} +
             monthly(2, 3, nov, "333.33", "333.33") + monthly(4, 24, nov, "333.33", "16.67")
      << "";
  // February 2024 is a leap month, yet it still gets day 28, so the fallback is a fixed 28 and not
  // the month's last day. Months with 31 days keep the 31st.
  QTest::newRow("start of cover on the 31st: day 28 where the month lacks it")
      << "HAPVIDA" << QVariantList{} << 1000.0 << QDate(2024, 1, 31) << 0 << 0
      << QStringList{installment(1, QDate(2024, 1, 31), "1000.00", "1000.00", "1000.00", b, QDate(2024, 1, 31)),
                     installment(2, QDate(2024, 2, 28), "1000.00", "500.00"),
                     installment(3, QDate(2024, 3, 31), "1000.00", "500.00"),
                     installment(4, QDate(2024, 4, 28), "1000.00", "500.00"),
                     installment(5, QDate(2024, 5, 31), "1000.00", "100.00"),
                     installment(6, QDate(2024, 6, 28), "1000.00", "100.00"),
                     installment(7, QDate(2024, 7, 31), "1000.00", "100.00"),
                     installment(8, QDate(2024, 8, 31), "1000.00", "100.00")}
      << "";
  // The schedule stops before installment 4 because com4 is 0. None of the three installments
  // carries a payment, and the message names the operator.
  QTest::newRow("commission table with com4 0: three installments, then the operator's name")
      << "UNIMED NORTE" << QVariantList{100, 80, 50, 0, 10, "S"} << 1000.0 << nov << 0 << 0
      << QStringList{installment(1, nov, "1000.00", "1000.00"), installment(2, nov.addMonths(1), "1000.00", "800.00"),
                     installment(3, nov.addMonths(2), "1000.00", "500.00")}
      << "UNIMED NORTE";
  // Without the table, BRADESCO would give 1000, 1000, 1000, 520, 520. The table's 90 to 50
  // replace those, and vitalicio 'S' continues with 20.00 from installment 6 to 24.
  QTest::newRow("commission table wins over the operator's rule; lifelong 2% from 6")
      << "BRADESCO" << QVariantList{90, 80, 70, 60, 50, "S"} << 1000.0 << nov << 0 << 0
      << QStringList{installment(1, nov, "1000.00", "900.00"), installment(2, nov.addMonths(1), "1000.00", "800.00"),
                     installment(3, nov.addMonths(2), "1000.00", "700.00"),
                     installment(4, nov.addMonths(3), "1000.00", "600.00"),
                     installment(5, nov.addMonths(4), "1000.00", "500.00")} +
             monthly(6, 24, nov, "1000.00", "20.00")
      << "";
  // With vitalicio 'N', nothing follows installment 5, and the message reports the schedule as
  // incomplete.
  QTest::newRow("commission table not lifelong: five installments, then the name")
      << "SULAMÉRICA" << QVariantList{100, 100, 100, 5, 5, "N"} << 1000.0 << nov << 0 << 0
      << monthly(1, 3, nov, "1000.00", "1000.00") + monthly(4, 5, nov, "1000.00", "50.00") << "SULAMÉRICA";
  QTest::newRow("UNIHOSP: no amount from the first installment")
      << "UNIHOSP" << QVariantList{} << 1000.0 << nov << 0 << 0 << QStringList{} << "UNIHOSP";
  // The name differs only in case from the BRADESCO rows, and it gets no installments and a
  // message.
  QTest::newRow("names compared with their capitals: Bradesco is another operator")
      << "Bradesco" << QVariantList{} << 1000.0 << nov << 0 << 0 << QStringList{} << "Bradesco";
}

void TestSchedules::companySchedule() {
  QFETCH(QString, operatorName);
  QFETCH(QVariantList, table);
  QFETCH(double, amount);
  QFETCH(QDate, start);
  QFETCH(int, holders);
  QFETCH(int, dependents);
  QFETCH(QStringList, expected);
  QFETCH(QString, message);

  // The apostrophe checks that the proposal reaches doc and the audit text unchanged.
  const QString proposal = QStringLiteral("PR'01");
  const int code = sale(operatorName, proposal, start, amount);
  const int op = operatorNamed(operatorName);
  if (!table.isEmpty())
    QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, com2, com3, com4, com5, vitalicio) "
                "values (?, '01', ?, ?, ?, ?, ?, ?)",
                QVariantList{op} + table));
  // another line's table row of the operator does not count
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, vitalicio) values (?, '02', 1, 'S')", {op}));
  // Holders count as rows of seguros_idclientes. The dependents all name holder 1 and get distinct
  // terceiro values from 100.
  for (int i = 0; i < holders; ++i) QVERIFY(run("insert into seguros_idclientes (seguro, favorecido) values (?, ?)", {code, i + 1}));
  for (int i = 0; i < dependents; ++i)
    QVERIFY(run("insert into seguros_idterceiros (seguro, favorecido, terceiro) values (?, 1, ?)", {code, i + 100}));

  bool ok = false;
  const Schedules::Outcome outcome = generate(code, &ok);
  QVERIFY(ok);
  QCOMPARE(installments(code), expected);
  // The table starts empty, so each expected row must have been inserted by this run.
  QCOMPARE(outcome.added, expected.size());
  QCOMPARE(outcome.complete, message.isEmpty());
  QCOMPARE(outcome.message, message);
  // every row names the operator, the proposal, the start of cover and the sale
  QCOMPARE(rows("select count(*) from docreceber where not (cliente = ? and tipo = 'OU' and doc = ? and emissao = ? "
                "and producao = ?)",
                {op, proposal, start, code}),
           0);
  // one audit row per installment inserted
  QStringList audit;
  // For 1000.0 and the first row this gives "PARCELAS|I|DOC. RECEBER|P: PR'01
  // <kCompany>|1000|Geração das Parcelas - Parc: 1", and QString::number drops the decimals of a
  // whole amount.
  for (const QString &row : expected)
    audit << QStringLiteral("PARCELAS|I|DOC. RECEBER|P: PR'01 %1|%2|Geração das Parcelas - Parc: %3")
                 .arg(kCompany, QString::number(amount), row.section(u'|', 0, 0));
  // The list is sorted as text, so "Parc: 10" comes before "Parc: 2". auditRows() must list the
  // rows in that same order for the comparison to hold.
  audit.sort();
  QCOMPARE(auditRows(), audit);
}

void TestSchedules::regenerationAddsOnlyWhatIsMissing() {
  const QDate start(2024, 2, 10);
  const int code = sale("BRADESCO", "P-77", start, 1000);
  // an installment typed on the receivables screen for the same operator and proposal counts as stored
  const int typed = insertRow("docreceber", {{"cliente", operatorNamed("BRADESCO")},
                                             {"doc", "P-77"},
                                             {"parc", 2},
                                             {"emissao", start},
                                             {"vencto", start},
                                             {"valor", 1},
                                             {"liquido", 1}});
  // 24 installments minus the typed installment 2 gives 23, with one audit row for each.
  QCOMPARE(generate(code).added, 23);
  QCOMPARE(rows("select count(*) from docreceber where doc = 'P-77' and parc = 2"), 1);
  QCOMPARE(rows("select count(*) from rastro"), 23);

  // the same sale saved again: nothing more
  const QStringList first = installments(code);
  // A second run finds all 24 installments stored, so it inserts nothing and writes no audit rows.
  QCOMPARE(generate(code).added, 0);
  QCOMPARE(installments(code), first);
  QCOMPARE(rows("select count(*) from rastro"), 23);

  // installment 5 settled with other amounts, 6 to 24 removed: only 6 to 24 come back
  QVERIFY(run("update docreceber set pgto = '2024-07-15', valorpago = 400, liquido = 400, conta = 'XX' "
              "where producao = ? and parc = 5",
              {code}));
  const QString settled = installments(code).at(3);
  // From the fourth field on: liquido, amount paid, account and payment date, all taken from the
  // update.
  QCOMPARE(settled.section(u'|', 3), QStringLiteral("400.00|400.00|XX|2024-07-15"));
  const QVariant settledCode = scalar("select cod from docreceber where producao = ? and parc = 5", {code});
  QVERIFY(run("delete from docreceber where producao = ? and parc > 5", {code}));
  // Installments 6 to 24 were deleted, 19 rows. Installments 1 to 5 and the typed row are still
  // stored.
  QCOMPARE(generate(code).added, 19);
  QStringList expected = first;
  expected[3] = settled;  // parc 5: 1, 3 and 4 come before it (2 is the typed one, of no sale)
  QCOMPARE(installments(code), expected);
  // The same cod shows that the settled row was kept and not deleted and inserted again.
  QCOMPARE(scalar("select cod from docreceber where producao = ? and parc = 5", {code}), settledCode);
  QCOMPARE(scalar("select liquido from docreceber where cod = ?", {typed}).toDouble(), 1.0);
  // 23 audit rows from the first run plus 19 from this one.
  QCOMPARE(rows("select count(*) from rastro"), 42);
}

// Each row lacks the start or the proposal. The run must still succeed, add nothing and report
// itself complete, so a missing value counts neither as an error nor as an unfinished schedule.
void TestSchedules::noScheduleWithoutStartOrProposal_data() {
  QTest::addColumn<QVariant>("start");
  QTest::addColumn<QString>("proposal");
  QTest::newRow("no start of cover") << QVariant(QMetaType(QMetaType::QDate)) << "P1";
  QTest::newRow("the blank date of older rows") << QVariant(QDate(1899, 12, 30)) << "P1";
  // Given as text because a QDate cannot hold a zero date.
  QTest::newRow("a zero date") << QVariant(QStringLiteral("0000-00-00")) << "P1";
  QTest::newRow("a blank proposal") << QVariant(QDate(2024, 1, 1)) << "  ";
}

void TestSchedules::noScheduleWithoutStartOrProposal() {
  QFETCH(QVariant, start);
  QFETCH(QString, proposal);
  const int code = sale("BRADESCO", proposal, start, 1000);
  bool ok = false;
  const Schedules::Outcome outcome = generate(code, &ok);
  QVERIFY(ok);
  QCOMPARE(outcome.added, 0);
  QVERIFY(outcome.complete);
  QCOMPARE(rows("select count(*) from docreceber"), 0);
  QCOMPARE(rows("select count(*) from rastro"), 0);
}

void TestSchedules::databaseErrorLeavesNothing() {
  const int code = sale("BRADESCO", "P-9", QDate(2024, 3, 1), 1000);
  // The refusal hits the audit row of installment 7, after installments 1 to 6 and their audit
  // rows were inserted. The counts of 0 that follow show that the whole run was undone.
  QVERIFY(TestDatabase::refuse("insert", "rastro", "new.obs like '%Parc: 7'", "auditoria recusada"));
  bool ok = true;
  QString error;
  generate(code, &ok, &error);
  QVERIFY(!ok);
  QVERIFY2(error.contains("auditoria recusada"), qPrintable(error));
  QCOMPARE(rows("select count(*) from docreceber"), 0);
  QCOMPARE(rows("select count(*) from rastro"), 0);

  Schedules::Outcome outcome;
  // Called directly, outside any transaction, with a code that no sale in these tables has.
  QVERIFY(!Schedules::generateCompany(programDatabase(), code + 1000, &outcome, &error));
  QCOMPARE(error, QStringLiteral("Venda %1 não encontrada.").arg(code + 1000));
}

void TestSchedules::individualSchedule() {
  const QDate start(2023, 12, 31);
  const int code = sale("QUALICORP", "IND'1", start, 200, "02");
  // installments 3 and 10 already stored with amounts of their own
  for (int p : {3, 10})
    insertRow("docreceber", {{"cliente", operatorNamed("QUALICORP")},
                             {"doc", "IND'1"},
                             {"parc", p},
                             {"producao", code},
                             {"emissao", start},
                             {"vencto", QDate(2000, 1, 1)},
                             {"valor", 7},
                             {"liquido", 7}});
  Schedules::Outcome outcome;
  QString error;
  QVERIFY2(inTransaction([&](QString *e) { return Schedules::generateIndividual(programDatabase(), code, 30, 5, &outcome, e); },
                         &error),
           qPrintable(error));
  // Installments 3 to 24 make 22. Installments 3 and 10 are already stored, so 20 are added.
  QCOMPARE(outcome.added, 20);
  QVERIFY(outcome.complete);

  QStringList expected;
  // the day 31 kept where the month has it, 28 elsewhere; the month counter runs on over stored ones
  const QList<QDate> dues{QDate(2024, 2, 28),  QDate(2024, 3, 31), QDate(2024, 4, 28),  QDate(2024, 5, 31),
                          QDate(2024, 6, 28),  QDate(2024, 7, 31), QDate(2024, 8, 31),  QDate(2024, 9, 28),
                          QDate(2024, 10, 31), QDate(2024, 11, 28), QDate(2024, 12, 31), QDate(2025, 1, 31),
                          QDate(2025, 2, 28),  QDate(2025, 3, 31), QDate(2025, 4, 28),  QDate(2025, 5, 31),
                          QDate(2025, 6, 28),  QDate(2025, 7, 31), QDate(2025, 8, 31),  QDate(2025, 9, 28),
                          QDate(2025, 10, 31), QDate(2025, 11, 28)};
  // dues.at(p - 3): installment 3 falls due two months after the 31/12/2023 start, in February
  // 2024, and each later installment one month after the one before.
  for (int p = 3; p <= 24; ++p)
    expected << (p == 3 || p == 10 ? installment(p, QDate(2000, 1, 1), "7.00", "7.00")
                                   : installment(p, dues.at(p - 3), "200.00", "10.00"));
  QCOMPARE(installments(code), expected);
  // This schedule writes no audit rows.
  QCOMPARE(rows("select count(*) from rastro"), 0);

  // installment 3, once gone, comes back with installment 3's percentage
  QVERIFY(run("delete from docreceber where producao = ? and parc = 3", {code}));
  QVERIFY(inTransaction([&](QString *e) { return Schedules::generateIndividual(programDatabase(), code, 30, 5, &outcome, e); },
                        &error));
  QCOMPARE(outcome.added, 1);
  // 30% of 200.00 is 60.00. Installment 10 keeps its 7.00 because only the missing row is added.
  QCOMPARE(installments(code).first(), installment(3, QDate(2024, 2, 28), "200.00", "60.00"));
}

// Installment 3 falls due two months after the start and installment 24 falls due 23 months after
// it. `p3` applies to installment 3 and `p4` to the rest.
void TestSchedules::individualScheduleDueDatesAndRates_data() {
  QTest::addColumn<QDate>("start");
  QTest::addColumn<double>("amount");
  QTest::addColumn<double>("p3");
  QTest::addColumn<double>("p4");
  QTest::addColumn<QStringList>("expected");  // installments 3, 4, 5 and 24 as installments() gives them
  const auto rows4 = [](const QList<QDate> &dues, const QString &valor, const QString &l3, const QString &l4) {
    return QStringList{installment(3, dues.at(0), valor, l3), installment(4, dues.at(1), valor, l4),
                       installment(5, dues.at(2), valor, l4), installment(24, dues.at(3), valor, l4)};
  };
  // A start on the 29th keeps the 29th in a leap February. The next row shows the same day falling
  // back to the 28th in a common February.
  QTest::newRow("29th, leap February") << QDate(2023, 12, 29) << 1000.0 << 30.0 << 5.0
                                       << rows4({QDate(2024, 2, 29), QDate(2024, 3, 29), QDate(2024, 4, 29),
                                                 QDate(2025, 11, 29)},
                                                "1000.00", "300.00", "50.00");
  QTest::newRow("29th, common February") << QDate(2024, 12, 29) << 1000.0 << 30.0 << 5.0
                                         << rows4({QDate(2025, 2, 28), QDate(2025, 3, 29), QDate(2025, 4, 29),
                                                   QDate(2026, 11, 29)},
                                                  "1000.00", "300.00", "50.00");
  QTest::newRow("30th") << QDate(2024, 12, 30) << 1000.0 << 30.0 << 5.0
                        << rows4({QDate(2025, 2, 28), QDate(2025, 3, 30), QDate(2025, 4, 30), QDate(2026, 11, 30)},
                                 "1000.00", "300.00", "50.00");
  QTest::newRow("31st, April and November fall back")
      << QDate(2024, 1, 31) << 1000.0 << 30.0 << 5.0
      << rows4({QDate(2024, 3, 31), QDate(2024, 4, 28), QDate(2024, 5, 31), QDate(2025, 12, 31)}, "1000.00", "300.00",
               "50.00");
  // 123.45 × 33.33% is 41.146885, stored as 41.15, and 123.45 × 2.5% is 3.08625, stored as 3.09.
  QTest::newRow("percentages with centavos, rounded half away from zero")
      << QDate(2024, 6, 15) << 123.45 << 33.33 << 2.5
      << rows4({QDate(2024, 8, 15), QDate(2024, 9, 15), QDate(2024, 10, 15), QDate(2026, 5, 15)}, "123.45", "41.15",
               "3.09");
  QTest::newRow("no percentages: installments without commission")
      << QDate(2024, 6, 15) << 500.0 << 0.0 << 0.0
      << rows4({QDate(2024, 8, 15), QDate(2024, 9, 15), QDate(2024, 10, 15), QDate(2026, 5, 15)}, "500.00", "0.00",
               "0.00");
}

void TestSchedules::individualScheduleDueDatesAndRates() {
  QFETCH(QDate, start);
  QFETCH(double, amount);
  QFETCH(double, p3);
  QFETCH(double, p4);
  QFETCH(QStringList, expected);
  const int code = sale("QUALICORP", "IND-T", start, amount, "05");
  Schedules::Outcome outcome;
  QString error;
  QVERIFY2(inTransaction([&](QString *e) { return Schedules::generateIndividual(programDatabase(), code, p3, p4, &outcome, e); },
                         &error),
           qPrintable(error));
  // Installments 3 to 24 are 22 rows, since no row was stored before.
  QCOMPARE(outcome.added, 22);
  const QStringList all = installments(code);
  QCOMPARE(all.size(), 22);
  QStringList picked;
  for (const QString &row : all)
    if (QStringList{"3", "4", "5", "24"}.contains(row.section(u'|', 0, 0))) picked << row;
  QCOMPARE(picked, expected);
}

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
