// The brokerage's commission table: a save with its audit row and its blanks stored empty, one row per
// insurer and line, a deletion with its audit row, the list's order and line names, a refused write that
// leaves the table as it was, the key added to a table that holds repeated rows, and the company-plan
// schedule of an operator whose row was saved here.
#include <QtTest>
#include <QFile>
#include <QSqlQuery>

#include "commissions/core/commissiontables.h"
#include "data/session.h"
#include "data/transaction.h"
#include "production/core/schedules.h"
#include "tests/production/core/productionfixture.h"
#include "tests/support/testdatabase.h"

using namespace CommissionTables;

namespace {

using Percentages = QStringList;  // com1..com5 as typed

// Every row of the table as "seguradora|tipo|com1|...|com5|vitalicio|filial", "-" for an empty column.
QStringList tableRows() {
  // COALESCE turns each null column into "-". The rows are sorted so the comparison does not
  // depend on the order the server returns them in.
  QStringList out = firstColumn(QStringLiteral(
      "select concat_ws('|', seguradora, tipo, coalesce(com1, '-'), coalesce(com2, '-'), coalesce(com3, '-'), "
      "coalesce(com4, '-'), coalesce(com5, '-'), coalesce(vitalicio, '-'), coalesce(filial, '-')) "
      "from com_segur_corretora"));
  out.sort();
  return out;
}

// Every audit row as "operacao|rotina|historico|favorecido|valor|obs".
QStringList auditRows() {
  // Sorted the same way as tableRows.
  QStringList out = firstColumn(
      QStringLiteral("select concat_ws('|', operacao, rotina, historico, favorecido, valor, obs) from rastro"));
  out.sort();
  return out;
}

// Copies at most kPercentages typed values into `com`. A shorter list leaves the remaining slots
// as Entry's default.
Entry entry(int insurer, const QString &fantasia, const QString &tipo, const Percentages &com, bool vitalicio) {
  Entry e{.seguradora = insurer, .fantasia = fantasia, .tipo = tipo, .vitalicio = vitalicio};
  for (int i = 0; i < kPercentages && i < com.size(); ++i) e.com[i] = com[i];
  return e;
}

}  // namespace

class TestCommissionTables : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void lineNames();
  void save_data();
  void save();
  void refusedSave_data();
  void refusedSave();
  void secondSaveOfThePairIsRefused_data();
  void secondSaveOfThePairIsRefused();
  void removeDeletesThePairWithItsAuditRow();
  void listOrderAndNames();
  void refusedAuditRowLeavesTheTableAsItWas();
  void keyKeepsTheRowTheScheduleRead();
  void scheduleFollowsASavedRow();

 private:
  // Operator codes looked up again after each reset; 0 means the name was not found.
  int acme_ = 0, zeta_ = 0;
};

void TestCommissionTables::initTestCase() {
  // Brazilian Portuguese makes percentText write "12,50", and the typed values use a comma for
  // decimals and a dot for thousands.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("COMISSAO"));
}

void TestCommissionTables::init() {
  // Lifts any write refusal left by TestDatabase::refuse, so each test starts able to write the
  // audit table.
  QVERIFY(TestDatabase::allow());
  QVERIFY(ProductionFixture::reset());
  acme_ = ProductionFixture::operatorNamed(QStringLiteral("ACME D'OURO"));
  zeta_ = ProductionFixture::operatorNamed(QStringLiteral("ZETA"));
  QVERIFY(acme_ && zeta_);
}

// The list pairs each two-digit code with its name. Asking lineName for a code outside the list,
// such as "09", returns the code itself.
void TestCommissionTables::lineNames() {
  QCOMPARE(lineEntries(), (QStringList{"01-PME", "02-INDIVIDUAL", "03-AUTO", "04-RE", "05-ADESÃO", "06-VIDAS",
                                       "07-CONSORCIO", "08-CARTAO DE CREDITO"}));
  QCOMPARE(lineName(QStringLiteral("06")), QStringLiteral("VIDAS"));
  QCOMPARE(lineName(QStringLiteral("07")), QStringLiteral("CONSORCIO"));
  QCOMPARE(lineName(QStringLiteral("09")), QStringLiteral("09"));
}

void TestCommissionTables::save_data() {
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<Percentages>("typed");
  QTest::addColumn<bool>("vitalicio");
  QTest::addColumn<QString>("stored");  // tipo|com1..com5|vitalicio|filial
  QTest::addColumn<QString>("obs");

  // How the typed text is stored: "100,00" becomes 100, "52,5" becomes 52.5 and "1.002,25" becomes
  // 1002.25. A lifetime entry stores S, and the row is saved for branch 1.
  QTest::newRow("all five, lifetime") << "01" << Percentages{"100", "100,00", "80", "52,5", "1.002,25"} << true
                                      << "01|100|100|80|52.5|1002.25|S|1" << "PME - ACME D'OURO";
  // An empty or blank-only percentage is stored as null, shown "-", not as zero.
  QTest::newRow("only the first: the blanks stored empty")
      << "06" << Percentages{"12,5", "", " ", "", ""} << false << "06|12.5|-|-|-|-|N|1" << "VIDAS - ACME D'OURO";
  QTest::newRow("a blank between two percentages") << "08" << Percentages{"10", "", "5", "", ""} << false
                                                   << "08|10|-|5|-|-|N|1" << "CARTAO DE CREDITO - ACME D'OURO";
}

void TestCommissionTables::save() {
  QFETCH(QString, tipo);
  QFETCH(Percentages, typed);
  QFETCH(bool, vitalicio);
  QFETCH(QString, stored);
  QFETCH(QString, obs);
  QString error;
  // The audit row has operation I, routine COMISSÃO and the insurer's name as history, 0 in the
  // two following fields, and "line name - insurer" as note.
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(), entry(acme_, "ACME D'OURO", tipo, typed, vitalicio), &error),
           Outcome::Saved);
  QCOMPARE(tableRows(), QStringList{QString::number(acme_) + u'|' + stored});
  QCOMPARE(auditRows(), QStringList{QStringLiteral("I|COMISSÃO|ACME D'OURO|0|0|") + obs});
}

void TestCommissionTables::refusedSave_data() {
  QTest::addColumn<bool>("withInsurer");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<Percentages>("typed");
  QTest::addColumn<QString>("message");
  // A missing insurer, line or first percentage gives kMissing. A percentage with no digits gives
  // a message that quotes the typed text, such as "dez".
  QTest::newRow("no insurer") << false << "01" << Percentages{"10"} << kMissing;
  QTest::newRow("no line") << true << "" << Percentages{"10"} << kMissing;
  QTest::newRow("no first percentage") << true << "01" << Percentages{" ", "10"} << kMissing;
  QTest::newRow("a percentage without digits") << true << "01" << Percentages{"10", "dez"} << "dez";
}

void TestCommissionTables::refusedSave() {
  QFETCH(bool, withInsurer);
  QFETCH(QString, tipo);
  QFETCH(Percentages, typed);
  QFETCH(QString, message);
  QString error;
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(),
                                  entry(withInsurer ? acme_ : 0, "ACME D'OURO", tipo, typed, false), &error),
           Outcome::Refused);
  QVERIFY2(error.contains(message), qPrintable(error));
  // A refused save writes neither the table row nor an audit row.
  QCOMPARE(tableRows(), QStringList());
  QCOMPARE(auditRows(), QStringList());
}

void TestCommissionTables::secondSaveOfThePairIsRefused_data() {
  QTest::addColumn<int>("filial");  // branch of the row already stored
  QTest::newRow("saved here before") << 1;
  QTest::newRow("stored for another branch") << 2;
}

void TestCommissionTables::secondSaveOfThePairIsRefused() {
  QFETCH(int, filial);
  // The existing row is written directly; its branch is the only thing that differs between the
  // two cases.
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, vitalicio, filial) values (?, '01', 30, 'N', ?)",
              {acme_, filial}));
  const QStringList before = tableRows();
  QString error;
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(),
                                  entry(acme_, "ACME D'OURO", "01", {"90", "90"}, true), &error),
           Outcome::Refused);
  // The pair is refused whatever branch stored it, and the table stays as it was.
  QCOMPARE(error, kDuplicate);
  QCOMPARE(tableRows(), before);
  QCOMPARE(auditRows(), QStringList());
  // the same line of another insurer, and another line of this one, are saved
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(), entry(zeta_, "ZETA", "01", {"5"}, false), &error),
           Outcome::Saved);
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(), entry(acme_, "ACME D'OURO", "02", {"5"}, false), &error),
           Outcome::Saved);
  QCOMPARE(tableRows().size(), 3);
  // and the key itself refuses a second row of the pair written past the check
  QVERIFY(!run("insert into com_segur_corretora (seguradora, tipo, com1) values (?, '02', 7)", {acme_}, &error));
  QVERIFY2(error.contains(QStringLiteral("Duplicate")), qPrintable(error));
}

void TestCommissionTables::removeDeletesThePairWithItsAuditRow() {
  QString error;
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(), entry(acme_, "ACME D'OURO", "05", {"20"}, false), &error),
           Outcome::Saved);
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(), entry(acme_, "ACME D'OURO", "01", {"30"}, false), &error),
           Outcome::Saved);
  // The two saves' audit rows are cleared, so only the removal's audit row is checked.
  QVERIFY(run("delete from rastro"));
  const Row row{.seguradora = acme_, .tipo = QStringLiteral("05"), .fantasia = QStringLiteral("ACME D'OURO")};
  QVERIFY2(remove(QSqlDatabase::database(), row, &error), qPrintable(error));
  QCOMPARE(tableRows(), QStringList{QStringLiteral("%1|01|30|-|-|-|-|N|1").arg(acme_)});
  // The removal's audit row uses operation E, with the same name and note layout as a save.
  QCOMPARE(auditRows(), QStringList{QStringLiteral("E|COMISSÃO|ACME D'OURO|0|0|ADESÃO - ACME D'OURO")});
}

void TestCommissionTables::listOrderAndNames() {
  // Inserted out of order. The list comes back sorted by insurer name, then by line.
  for (const auto &[insurer, tipo] : QList<std::pair<int, const char *>>{{zeta_, "01"}, {acme_, "07"}, {acme_, "01"}})
    QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, com2, vitalicio) values (?, ?, 12.5, null, 'S')",
                {insurer, QLatin1String(tipo)}));
  // a row of an insurer no longer registered is not listed
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1) values (?, '01', 1)", {zeta_ + 1000}));
  // The row of the unregistered insurer code, zeta_ + 1000, must not appear in `rows`.
  QList<Row> rows;
  QString error;
  QVERIFY2(list(QSqlDatabase::database(), &rows, &error), qPrintable(error));
  QStringList shown;
  for (const Row &r : rows)
    shown << QStringList{r.fantasia, lineName(r.tipo), percentText(r.com[0]), percentText(r.com[1]), r.vitalicio}.join(u'|');
  QCOMPARE(shown, (QStringList{"ACME D'OURO|PME|12,50||S", "ACME D'OURO|CONSORCIO|12,50||S", "ZETA|PME|12,50||S"}));
}

void TestCommissionTables::refusedAuditRowLeavesTheTableAsItWas() {
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, vitalicio) values (?, '01', 30, 'N')", {acme_}));
  const QStringList before = tableRows();
  // From here on, inserts into rastro are refused with "rastro fechado", so both the save and the
  // removal fail at their audit row.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("rastro"), QStringLiteral("1"),
                               QStringLiteral("rastro fechado")));
  QString saveError, removeError;
  const Outcome saved = CommissionTables::save(QSqlDatabase::database(),
                                               entry(acme_, "ACME D'OURO", "02", {"10"}, false), &saveError);
  const Row row{.seguradora = acme_, .tipo = QStringLiteral("01"), .fantasia = QStringLiteral("ACME D'OURO")};
  const bool removed = remove(QSqlDatabase::database(), row, &removeError);
  // Lifted before the QCOMPARE checks, so a failing check cannot leave the refusal in place.
  QVERIFY(TestDatabase::allow());
  QCOMPARE(saved, Outcome::Failed);
  QVERIFY2(saveError.contains(QStringLiteral("rastro fechado")), qPrintable(saveError));
  QVERIFY(!removed);
  QVERIFY2(removeError.contains(QStringLiteral("rastro fechado")), qPrintable(removeError));
  QCOMPARE(tableRows(), before);
  QCOMPARE(auditRows(), QStringList());
}

void TestCommissionTables::keyKeepsTheRowTheScheduleRead() {
  // A table installed before the key, with a pair stored three times.
  QVERIFY(run("alter table com_segur_corretora drop index ux_com_segur_corretora, "
              "add key ix_com_segur_corretora_seg_tipo (seguradora, tipo, filial)"));
  // Three rows of the same insurer, line and branch, in the order 40, 90, 10. The LIMIT 1 read
  // below returns 40, the one a schedule would have used.
  for (const int com1 : {40, 90, 10})
    QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, filial) values (?, '01', ?, 1)", {acme_, com1}));
  // The same pair for branch 2, and another insurer's row, must come through the script unchanged.
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, filial) values (?, '01', 70, 2)", {acme_}));
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, filial) values (?, '01', 50, 1)", {zeta_}));
  const QString read = QStringLiteral("select com1 from com_segur_corretora where seguradora = ? and tipo = '01' limit 1");
  QCOMPARE(scalar(read, {acme_}).toInt(), 40);

  QFile script(QStringLiteral(VELMORA_SOURCE_DIR "/db/340_commission_table_key.sql"));
  QVERIFY(script.open(QIODevice::ReadOnly));
  const QString sql = QString::fromUtf8(script.readAll());
  // The script must succeed on a table it has already changed, so running it again is harmless.
  for (int pass = 0; pass < 2; ++pass) QVERIFY2(run(sql), "the script, applied twice");

  // Only the 40 row of the repeated pair is left, next to the branch-2 row and ZETA's row. The
  // lifetime column shows "-" because these inserts never set it.
  QCOMPARE(tableRows(), (QStringList{QStringLiteral("%1|01|40|-|-|-|-|-|1").arg(acme_),
                                     QStringLiteral("%1|01|70|-|-|-|-|-|2").arg(acme_),
                                     QStringLiteral("%1|01|50|-|-|-|-|-|1").arg(zeta_)}));
  // The read that a schedule makes still finds the same percentage as before the key was added.
  QCOMPARE(scalar(read, {acme_}).toInt(), 40);
}

void TestCommissionTables::scheduleFollowsASavedRow() {
  using namespace ProductionFixture;
  QString error;
  QCOMPARE(CommissionTables::save(QSqlDatabase::database(),
                                  entry(acme_, "ACME D'OURO", "01", {"100", "100", "80", "52", "52"}, true), &error),
           Outcome::Saved);
  const QDate start(2025, 3, 15);
  const int code = sale(QStringLiteral("ACME D'OURO"), QStringLiteral("P-77"), start, 1000.0);
  Schedules::Outcome outcome;
  QVERIFY2(inTransaction([&](QString *e) { return Schedules::generateCompany(programDatabase(), code, &outcome, e); },
                         &error),
           qPrintable(error));
  // On 1000.00 per month, the saved percentages give 100% for installments 1 and 2, then 80% for
  // installment 3 (800.00) and 52% for installments 4 and 5 (520.00). Installments 6 to 24 follow
  // at 20.00 each.
  QCOMPARE(installments(code), monthly(1, 2, start, "1000.00", "1000.00") + monthly(3, 3, start, "1000.00", "800.00") +
                                   monthly(4, 5, start, "1000.00", "520.00") + monthly(6, 24, start, "1000.00", "20.00"));
  // Shows the schedule was generated in full.
  QVERIFY(outcome.complete);
}

QTEST_GUILESS_MAIN(TestCommissionTables)
#include "tst_commissiontables.moc"
