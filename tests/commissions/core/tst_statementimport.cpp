// The commission statement import over every layout: statements written in the formats the operators
// send, the sales matched, the producers credited at most once, the installments settled, the outcomes;
// then what must hold around it: a statement that cannot be read, the same statement twice, a connection
// cut half-way, a second import at the same time, the analysis read.
#include <QtTest>

#include <QTemporaryDir>
#include <QThread>

#include "data/runlease.h"
#include "data/session.h"
#include "data/transaction.h"
#include "tests/commissions/core/statementfixture.h"

using namespace StatementFixture;
using Statement::ImportOptions;
using Statement::ImportSummary;

// Imports statements through every route and layout and checks the result through the fixture's
// text views of outcomes, credits, receivables and audits. The import helper always writes the
// file from the given lines, splits the route text into insurer or administrator, and imports with
// reimport set, so repeats are not refused by hash. layouts runs one data row per layout; the
// other tests cover a statement that cannot be read, overflowing amounts, two imports of one
// statement, a connection cut mid-import, concurrent imports under the run lease, analysis mode,
// and the credit date. Each test starts from the fixture's reset data, after which the sales and
// earlier rows it needs are added.
class TestStatementImport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void layouts_data();
  void layouts();
  void unreadableStatementKeepsThePreviousLines_data();
  void unreadableStatementKeepsThePreviousLines();
  void reversalThenTheCorrectLine();
  void overflowIsSaidNotEscaped();
  void sameStatementTwice();
  void connectionCutAfterSomeGroups_data();
  void connectionCutAfterSomeGroups();
  void secondImportIsRefused();
  void twoImportsAtOnce();
  void analysisComparesToTheCentavo();
  void creditsDatedTheImportsDay_data();
  void creditsDatedTheImportsDay();

 private:
  // The import of `file` (written from the lines) on the route "S:insurer", "A:administrator" or "G:".
  bool import(const QString &route, const QString &flags, const QString &file, const Columns &columns,
              const QStringList &lines, bool ymd, ImportSummary *summary, QString *error, int perTransaction = 500,
              bool analysis = false, const Statement::ImportProgress &progress = {});

  // Holds every statement file the tests write; removed with the test object.
  QTemporaryDir dir_;
};

namespace {

// The HUMANA layout and the QUALICORP layout, shared by several tests.
const Columns kHumana{2, 1, 10, 8, 12, 0, 13, 2};
const Columns kQualicorp{2, 2, 3, 22, 16, 0, 20, 12};

// One receivables() row of an installment settled by the statement: the paid amount twice, then a
// fixed date, the account BB1 and the file name.
QString settled(int client, const QString &doc, const QString &nf, int parc, const QString &base, const QString &paid,
                const QString &file) {
  return QStringList{QString::number(client), doc, nf, QString::number(parc), base, paid, paid, "2024-04-10", "BB1",
                     file}
      .join(u'|');
}

// One credits() row: the proposal, installment, percentage, base, amount and discount, then the
// producer, and a history naming the installment.
QString credit(const QString &proposal, int parc, const QString &percent, const QString &base, const QString &amount,
               int producer, const QString &discount = "0.00") {
  return QStringList{proposal, QString::number(parc), percent, base, amount, discount, QString::number(producer),
                     QStringLiteral("Pgto Com. Parc. %1").arg(parc)}
      .join(u'|');
}

// The audit row each credit writes, for the fixture's client, carrying the installment and the
// base value.
QString creditAudit(int parc, const QString &value) {
  return QStringLiteral("CONTA_PRODUTOR|I|ZECA - Parc. %1|0|%2|CRED. - SEGURADO UM").arg(parc).arg(value);
}

// The audit row written once per statement read, naming the layout and the file, with a zero
// value.
QString readAudit(const QString &layout, const QString &file) {
  return QStringLiteral("Retorno|I|Baixar %1|0|0.00|%2").arg(layout, file);
}

}  // namespace

void TestStatementImport::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_tst_statementimport"), &error), qPrintable(error));
  QVERIFY(dir_.isValid());
  Session::instance().login(QStringLiteral("BAIXADOR"));
}

void TestStatementImport::init() { QVERIFY(reset()); }

bool TestStatementImport::import(const QString &route, const QString &flags, const QString &file,
                                 const Columns &columns, const QStringList &lines, bool ymd, ImportSummary *summary,
                                 QString *error, int perTransaction, bool analysis,
                                 const Statement::ImportProgress &progress) {
  const QString path = dir_.filePath(file);
  // Always rewrites the file, so the same name can carry different lines across calls.
  if (!writeStatement(path, columns, lines, ymd, error)) return false;
  ImportOptions options;
  // The two-character prefix is dropped. "G:" leaves an empty name, and so neither an insurer nor
  // an administrator is given.
  const QString name = route.mid(2);
  // "pme" selects the PME route, and "antigo" turns off the current layout, so the former one is
  // read.
  if (!Statement::chooseRoute(QSqlDatabase::database(), route.startsWith(u'S') ? name : QString(),
                              route.startsWith(u'A') ? name : QString(), flags.contains("pme"),
                              !flags.contains("antigo"), &options, error))
    return false;
  options.path = path;
  options.creditDate = kCreditDate;
  options.account = QStringLiteral("BB1");
  options.groupsPerTransaction = perTransaction;
  options.analysis = analysis;
  options.reimport = true;  // the same statement imported twice on purpose, as before batches
  return Statement::runImport(QSqlDatabase::database(), options, summary, error, progress);
}

void TestStatementImport::layouts_data() {
  QTest::addColumn<QString>("route");
  QTest::addColumn<QString>("flags");
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("ymd");
  // The eight column numbers are given as a list and turned into Columns in layouts.
  QTest::addColumn<QList<int>>("columns");
  QTest::addColumn<QStringList>("sales");
  QTest::addColumn<QStringList>("earlier");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("outcomes");
  QTest::addColumn<QStringList>("credits");
  QTest::addColumn<QStringList>("receivables");
  QTest::addColumn<QStringList>("audits");

  // d is the date as the sheet holds it; day is the same date in the form the outcomes report.
  const QString d = "15/03/2024", day = "2024-03-15";

  // by proposal within the administrator; lines of one key summed whatever their installment; base 0 dropped;
  // a total line looked up as any key, finding no sale; the open installment replaced by a settled one
  QTest::newRow("QUALICORP xlsx")
      << "A:QUALICORP" << "" << "q.xlsx" << false << QList<int>{2, 2, 3, 22, 16, 0, 20, 12}
      << QStringList{"99;Q100;K100;02;20/0/0/0/0/0;20;;0;1", "99;Q200;K200;02;20/0/0/0/0/0;20;;0;1",
                     "99;Q400;K400;02;20/0/0/0/0/0;20;;0;2"}
      << QStringList{"R;99;Q100;;1;999;0;;;Q100"}
      << QStringList{"Q100|" + d + "|1|100|0|10|ANA", "Q100|" + d + "|1|50|0|5|ANA", "Q200|" + d + "|0|80|0|8|BIA",
                     "Q400|" + d + "|1|70|0|7|CAIO", "Q200|" + d + "|1|0|0|0|BIA", "TOTAL|" + d + "|1|220|0|22|"}
      << QStringList{"Q100|1|" + day + "|COM.GERADA", "Q100|1|" + day + "|", "Q200|0|" + day + "|SEM COMISSÃO",
                     "Q400|1|" + day + "|N LOC", "TOTAL|1|" + day + "|N LOC"}
      << QStringList{credit("Q100", 1, "20", "150.00", "30.00", 20)}
      << QStringList{settled(99, "Q100", "Q100", 1, "150.00", "15.00", "q.xlsx")}
      << QStringList{creditAudit(1, "150.00"), readAudit("QUALICORP", "q.xlsx")};

  // an empty key cell in the first data row: nothing read, the reading still audited
  QTest::newRow("QUALICORP empty") << "A:QUALICORP" << "" << "vazio.xlsx" << false
                                   << QList<int>{2, 2, 3, 22, 16, 0, 20, 12}
                                   << QStringList{"99;Q100;K100;02;20/0/0/0/0/0;20;;0;1"} << QStringList{}
                                   << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                   << QStringList{readAudit("QUALICORP", "vazio.xlsx")};

  // the operator of the sale decides: 48 → 50 % then 10 %, 54 → 30 %, 47 → 20 %, any other nothing
  QTest::newRow("AFFIX csv")
      << "A:AFFIX" << "" << "a.csv" << false << QList<int>{2, 6, 9, 11, 14, 0, 17, 0}
      << QStringList{"48;A1;;02;0/0/0/0/0/0;20;;0;2", "48;A2;;02;0/0/0/0/0/0;20;;0;2", "54;A3;;02;0/0/0/0/0/0;20;;0;2",
                     "47;A4;;02;0/0/0/0/0/0;20;;0;2", "99;A5;;02;0/0/0/0/0/0;20;;0;2", "48;A6;;02;0/0/0/0/0/0;20;;0;2"}
      << QStringList{}
      << QStringList{"A1|" + d + "|1|100|0|10|", "A2|" + d + "|3|100|0|10|", "A3|" + d + "|1|100|0|10|",
                     "A4|" + d + "|1|100|0|10|", "A5|" + d + "|1|100|0|10|", "A6|" + d + "|2|200|0|20|"}
      << QStringList{"A1|1|" + day + "|COM.GERADA", "A2|3|" + day + "|SEM COMISSÃO", "A3|1|" + day + "|COM.GERADA",
                     "A4|1|" + day + "|COM.GERADA", "A5|1|" + day + "|SEM COMISSÃO", "A6|2|" + day + "|COM.GERADA"}
      << QStringList{credit("A1", 1, "50", "100.00", "50.00", 20), credit("A3", 1, "30", "100.00", "30.00", 20),
                     credit("A4", 1, "20", "100.00", "20.00", 20), credit("A6", 2, "10", "200.00", "20.00", 20)}
      << QStringList{settled(48, "A1", "A1", 1, "100.00", "10.00", "a.csv"),
                     settled(48, "A2", "A2", 3, "100.00", "10.00", "a.csv"),
                     settled(54, "A3", "A3", 1, "100.00", "10.00", "a.csv"),
                     settled(47, "A4", "A4", 1, "100.00", "10.00", "a.csv"),
                     settled(99, "A5", "A5", 1, "100.00", "10.00", "a.csv"),
                     settled(48, "A6", "A6", 2, "200.00", "20.00", "a.csv")}
      << QStringList{creditAudit(1, "100.00"), creditAudit(1, "100.00"), creditAudit(1, "100.00"),
                     creditAudit(2, "200.00"), readAudit("AFFIX", "a.csv")};

  // The same columns as AFFIX. L1 is credited at 50 % and settled, while L2 is reported N LOC
  // though a sale with that proposal exists.
  QTest::newRow("ALTER xls") << "A:ALTER" << "" << "l.xls" << false << QList<int>{2, 6, 9, 11, 14, 0, 17, 0}
                             << QStringList{"48;L1;;02;0/0/0/0/0/0;20;;0;3", "48;L2;;02;0/0/0/0/0/0;20;;0;2"}
                             << QStringList{}
                             << QStringList{"L1|" + d + "|1|80|0|8|", "L2|" + d + "|1|80|0|8|"}
                             << QStringList{"L1|1|" + day + "|COM.GERADA", "L2|1|" + day + "|N LOC"}
                             << QStringList{credit("L1", 1, "50", "80.00", "40.00", 20)}
                             << QStringList{settled(48, "L1", "L1", 1, "80.00", "8.00", "l.xls")}
                             << QStringList{creditAudit(1, "80.00"), readAudit("ALTER", "l.xls")};

  // by contract, "ODC" keys cut; the paid amount credited less the individual-plan fee on installment 2;
  // settled by look-up of nf: the open installment settled (and audited), the missing ones inserted settled
  QTest::newRow("UNIHOSP xlsx")
      << "S:UNIHOSP" << "" << "u.xlsx" << false << QList<int>{10, 2, 9, 6, 14, 0, 15, 0}
      << QStringList{"101;P500;0000C500;02;20/20/20/20/0/0;20;;0;0", "101;P600;0000C600;01;20/20/20/20/0/0;20;;0;0",
                     "101;P700;0000C700;02;0/0/0/0/0/0;20;;0;0"}
      << QStringList{"R;101;P500;0000C500;2;300;30;;;P500"}
      << QStringList{"ODC0000C500|" + d + "|2|120|0|100|", "0000C600|" + d + "|2|120|0|100|",
                     "0000C500|" + d + "|5|120|0|100|", "0000C700|" + d + "|1|120|0|100|", "C999|" + d + "|1|50|0|5|"}
      << QStringList{"0000C500|2|" + day + "|COM.GERADA", "0000C600|2|" + day + "|COM.GERADA",
                     "0000C500|5|" + day + "|SEM COMISSÃO", "0000C700|1|" + day + "|SEM COMISSÃO",
                     "C999|1|" + day + "|N LOC"}
      << QStringList{credit("P500", 2, "20", "120.00", "10.00", 20, "10.00"),
                     credit("P600", 2, "20", "120.00", "20.00", 20)}
      << QStringList{"101|P500|0000C500|2|300.00|100.00|100.00|2024-04-10|BB1|u.xlsx",
                     settled(101, "P600", "0000C600", 2, "120.00", "100.00", "u.xlsx"),
                     settled(101, "P500", "0000C500", 5, "120.00", "100.00", "u.xlsx"),
                     settled(101, "P700", "0000C700", 1, "120.00", "100.00", "u.xlsx")}
      << QStringList{creditAudit(2, "100.00"), creditAudit(2, "100.00"),
                     "DOC. RECEBER|B|A: 0000C500 - Parc. 2|101|100.00|BAIXA AUTOMÁTICA", readAudit("UniHosp", "u.xlsx")};

  // the group contracts; 1,5 % for lifelong sales effective before 01/07/2024, nothing after it; 1 % from the
  // fifth for sales effective from 2026; by proposal or contract; an earlier credit; a hand settlement kept
  QTest::newRow("HUMANA xlsx")
      << "S:HUMANA SAUDE" << "" << "h.xlsx" << false << QList<int>{2, 1, 10, 8, 12, 0, 13, 2}
      << QStringList{"102;MAHSPJ152503001;;01;10/10/10/10/10/10;20;2023-01-01;0;0",
                     "102;H1;;01;10/10/10/10/10/10;21;2024-03-15;1;0", "102;H2;;01;10/10/10/10/10/10;21;2024-08-15;1;0",
                     "102;H3;;01;10/10/10/10/10/10;21;2026-02-01;0;0", "102;H4;K4;01;10/12/10/10/8/10;20;2025-01-01;0;0"}
      << QStringList{"R;102;H1;;7;100;1;2024-02-01;MANUAL;H1", "C;H4;2;102;20"}
      << QStringList{"MAHSPJ152503001|" + d + "|7|1000|0|25|GRUPO", "MAHSPJ152503001|" + d + "|3|1000|0|100|GRUPO",
                     "H1|" + d + "|7|1000|0|15|UM",      "H2|" + d + "|7|1000|0|15|DOIS",
                     "H3|" + d + "|5|1000|0|10|TRES",    "H4|" + d + "|5|1000|0|8|QUATRO",
                     "K4|" + d + "|1|1000|0|10|QUATRO",  "H4|" + d + "|2|1000|0|12|QUATRO",
                     "H9|" + d + "|1|10|0|1|NADA",       "H4|" + d + "|5|500|0|4|QUATRO"}
      << QStringList{"MAHSPJ152503001|7|" + day + "|COM.GERADA", "MAHSPJ152503001|3|" + day + "|COM.GERADA",
                     "H1|7|" + day + "|COM.GERADA (BAIXA MANTIDA)", "H2|7|" + day + "|SEM COMISSÃO",
                     "H3|5|" + day + "|COM.GERADA", "H4|5|" + day + "|COM.GERADA", "H4|5|" + day + "|",
                     "K4|1|" + day + "|COM.GERADA", "H4|2|" + day + "|COM. JÁ GERADA", "H9|1|" + day + "|NÃO LOC."}
      << QStringList{"H4|2|0|0.00|5.00|0.00|20|ANTERIOR",
                     credit("MAHSPJ152503001", 7, "2.5", "1000.00", "25.00", 20),
                     credit("MAHSPJ152503001", 3, "10", "1000.00", "100.00", 20),
                     credit("H1", 7, "1.5", "1000.00", "15.00", 21), credit("H3", 5, "1", "1000.00", "10.00", 21),
                     credit("H4", 5, "8", "1500.00", "120.00", 20), credit("H4", 1, "10", "1000.00", "100.00", 20)}
      << QStringList{settled(102, "MAHSPJ152503001", "MAHSPJ152503001", 7, "1000.00", "25.00", "h.xlsx"),
                     settled(102, "MAHSPJ152503001", "MAHSPJ152503001", 3, "1000.00", "100.00", "h.xlsx"),
                     "102|H1||7|100.00|1.00|1.00|2024-02-01|CX|MANUAL",
                     settled(102, "H2", "H2", 7, "1000.00", "15.00", "h.xlsx"),
                     settled(102, "H3", "H3", 5, "1000.00", "10.00", "h.xlsx"),
                     settled(102, "H4", "H4", 5, "1500.00", "12.00", "h.xlsx"),
                     settled(102, "H4", "K4", 1, "1000.00", "10.00", "h.xlsx"),
                     settled(102, "H4", "H4", 2, "1000.00", "12.00", "h.xlsx")}
      << QStringList{creditAudit(7, "1000.00"), creditAudit(3, "1000.00"), creditAudit(7, "1000.00"),
                     creditAudit(5, "1000.00"), creditAudit(5, "1500.00"), creditAudit(1, "1000.00"),
                     readAudit("Humana", "h.xlsx")};

  // The "antigo" flag reads HUMANA's former layout, whose columns are those of the MEDPLAN layout.
  QTest::newRow("HUMANA former layout ods")
      << "S:HUMANA SAUDE" << "antigo" << "ho.ods" << false << QList<int>{2, 10, 19, 22, 25, 0, 28, 14}
      << QStringList{"102;H5;;01;10/10/10/10/10/10;20;2025-01-01;0;0"} << QStringList{}
      << QStringList{"H5|" + d + "|1|200|0|20|CINCO"} << QStringList{"H5|1|" + day + "|COM.GERADA"}
      << QStringList{credit("H5", 1, "10", "200.00", "20.00", 20)}
      << QStringList{settled(102, "H5", "H5", 1, "200.00", "20.00", "ho.ods")}
      << QStringList{creditAudit(1, "200.00"), readAudit("Humana", "ho.ods")};

  // base = two cells; producer 1015 from the third installment at 3 %; an earlier credit of another producer
  // does not count; no audit of the credits, no installment touched
  QTest::newRow("GEAP SAUDE xlsx")
      << "S:GEAP SAUDE" << "" << "g.xlsx" << false << QList<int>{25, 5, 17, 22, 16, 19, 25, 2}
      << QStringList{"103;G1P;G1;02;10/10/0/0/0/0;1015;;0;0", "103;G2P;G2;02;10/10/0/0/0/0;20;;0;0"}
      << QStringList{"C;G1P;2;103;999"}
      << QStringList{"G1|" + d + "|1|60|40|9|GEAP UM", "G1|" + d + "|4|100|0|3|", "G2|" + d + "|4|100|0|3|",
                     "G1|" + d + "|2|100|0|10|", "G9|" + d + "|1|1|0|1|"}
      << QStringList{"G1|1|" + day + "|COM.GERADA", "G1|4|" + day + "|COM.GERADA", "G2|4|" + day + "|SEM COMISSÃO",
                     "G1|2|" + day + "|COM.GERADA", "G9|1|" + day + "|NÃO LOC."}
      << QStringList{"G1P|2|0|0.00|5.00|0.00|999|ANTERIOR", credit("G1P", 1, "10", "100.00", "10.00", 1015),
                     credit("G1P", 4, "3", "100.00", "3.00", 1015), credit("G1P", 2, "10", "100.00", "10.00", 1015)}
      << QStringList{} << QStringList{readAudit("Geap", "g.xlsx")};

  // dates written year-month-day; installments up to the third
  QTest::newRow("SUL AMERICA csv")
      << "S:SUL AMERICA" << "" << "s.csv" << true << QList<int>{2, 25, 1, 8, 10, 0, 11, 6}
      << QStringList{"104;S1;;02;10/10/10/10/0/0;20;;0;0"} << QStringList{}
      << QStringList{"S1|" + d + "|3|100|0|10|SUL", "S1|" + d + "|4|100|0|10|SUL", "S9|" + d + "|1|100|0|10|SUL"}
      << QStringList{"S1|3|" + day + "|COM.GERADA", "S1|4|" + day + "|SEM COMISSÃO", "S9|1|" + day + "|NÃO LOC."}
      << QStringList{credit("S1", 3, "10", "100.00", "10.00", 20)}
      << QStringList{settled(104, "S1", "S1", 3, "100.00", "10.00", "s.csv"),
                     settled(104, "S1", "S1", 4, "100.00", "10.00", "s.csv")}
      << QStringList{creditAudit(3, "100.00"), readAudit("SulAmerica", "s.csv")};

  // the PME key column; a key matches the sale whose proposal begins with it; a line paid 0 is not stored;
  // installments up to the fourth with a percentage
  QTest::newRow("HAPVIDA PME xlsx")
      << "S:HAPVIDA SAUDE" << "pme" << "hp.xlsx" << false << QList<int>{2, 8, 11, 18, 12, 0, 15, 0}
      << QStringList{"105;123456789012345;;01;10/0/0/10/0/0;20;;0;0"} << QStringList{}
      << QStringList{"123456789012|" + d + "|1|100|0|50|", "123456789012|" + d + "|1|100|0|0|",
                     "123456789012|" + d + "|2|100|0|5|", "123456789012|" + d + "|4|100|0|5|",
                     "999999999999|" + d + "|1|1|0|1|"}
      << QStringList{"123456789012|1|" + day + "|COM.GERADA", "123456789012|2|" + day + "|SEM COMISSÃO",
                     "123456789012|4|" + day + "|COM.GERADA", "999999999999|1|" + day + "|N LOC"}
      << QStringList{credit("123456789012345", 1, "10", "100.00", "10.00", 20),
                     credit("123456789012345", 4, "10", "100.00", "10.00", 20)}
      << QStringList{settled(105, "123456789012345", "123456789012", 1, "100.00", "50.00", "hp.xlsx"),
                     settled(105, "123456789012345", "123456789012", 2, "100.00", "5.00", "hp.xlsx"),
                     settled(105, "123456789012345", "123456789012", 4, "100.00", "5.00", "hp.xlsx")}
      << QStringList{creditAudit(1, "100.00"), creditAudit(4, "100.00"), readAudit("Hapvida", "hp.xlsx")};

  // Without the "pme" flag, the key is read from another column than in the PME row.
  QTest::newRow("HAPVIDA individual xls")
      << "S:HAPVIDA SAUDE" << "" << "hi.xls" << false << QList<int>{2, 16, 11, 18, 12, 0, 15, 0}
      << QStringList{"105;H7788;;02;10/0/0/0/0/0;20;;0;0"} << QStringList{}
      << QStringList{"H7788|" + d + "|1|100|0|10|"} << QStringList{"H7788|1|" + day + "|COM.GERADA"}
      << QStringList{credit("H7788", 1, "10", "100.00", "10.00", 20)}
      << QStringList{settled(105, "H7788", "H7788", 1, "100.00", "10.00", "hi.xls")}
      << QStringList{creditAudit(1, "100.00"), readAudit("Hapvida", "hi.xls")};

  // keys cut to 11 characters; the fourth installment only for PME; settled by look-up of doc
  QTest::newRow("MEDPLAN xlsx")
      << "S:MEDPLAN SAUDE" << "" << "m.xlsx" << false << QList<int>{2, 10, 19, 22, 25, 0, 28, 14}
      << QStringList{"106;12345678901;;01;5/5/5/5/0/0;20;;0;0", "106;22345678901;;02;5/5/5/5/0/0;20;;0;0"}
      << QStringList{"R;106;12345678901;;4;300;30;;;12345678901"}
      << QStringList{"12345678901-XX|" + d + "|4|100|0|7|PME", "22345678901-YY|" + d + "|4|100|0|7|IND",
                     "32345678901|" + d + "|1|100|0|7|NINGUEM"}
      << QStringList{"12345678901|4|" + day + "|COM.GERADA", "22345678901|4|" + day + "|SEM COMISSÃO",
                     "32345678901|1|" + day + "|N LOC"}
      << QStringList{credit("12345678901", 4, "5", "100.00", "5.00", 20)}
      << QStringList{"106|12345678901||4|300.00|7.00|7.00|2024-04-10|BB1|m.xlsx",
                     settled(106, "22345678901", "22345678901", 4, "100.00", "7.00", "m.xlsx")}
      << QStringList{creditAudit(4, "100.00"), "DOC. RECEBER|B|A: 12345678901 - Parc. 4|106|7.00|BAIXA AUTOMÁTICA",
                     readAudit("MEDPLAN", "m.xlsx")};

  // Installment 4 is settled but not credited, while installment 3 is both.
  QTest::newRow("CNU ods") << "S:CNU" << "" << "c.ods" << false << QList<int>{2, 3, 10, 15, 16, 0, 18, 4}
                           << QStringList{"107;55566677788;;02;10/10/10/10/0/0;20;;0;0"} << QStringList{}
                           << QStringList{"55566677788|" + d + "|3|100|0|9|CNU", "55566677788|" + d + "|4|100|0|9|CNU"}
                           << QStringList{"55566677788|3|" + day + "|COM.GERADA",
                                          "55566677788|4|" + day + "|SEM COMISSÃO"}
                           << QStringList{credit("55566677788", 3, "10", "100.00", "10.00", 20)}
                           << QStringList{settled(107, "55566677788", "55566677788", 3, "100.00", "9.00", "c.ods"),
                                          settled(107, "55566677788", "55566677788", 4, "100.00", "9.00", "c.ods")}
                           << QStringList{creditAudit(3, "100.00"), readAudit("CNU", "c.ods")};

  // keys without a digit are keys all the same: a contract of letters finds its sale and is credited, a title
  // line finds none and is settled nowhere
  QTest::newRow("HUMANA keys of letters")
      << "S:HUMANA SAUDE" << "" << "hl.xlsx" << false << QList<int>{2, 1, 10, 8, 12, 0, 13, 2}
      << QStringList{"102;PHNC;HNC;01;10/10/10/10/10/10;20;2025-01-01;0;0"} << QStringList{}
      << QStringList{"HNC|" + d + "|1|300|0|30|LETRAS", "Sub-Total|" + d + "|1|300|0|30|"}
      << QStringList{"HNC|1|" + day + "|COM.GERADA", "Sub-Total|1|" + day + "|NÃO LOC."}
      << QStringList{credit("PHNC", 1, "10", "300.00", "30.00", 20)}
      << QStringList{settled(102, "PHNC", "HNC", 1, "300.00", "30.00", "hl.xlsx")}
      << QStringList{creditAudit(1, "300.00"), readAudit("Humana", "hl.xlsx")};
  // A key of letters with no sale is reported NÃO LOC. and neither credits nor settles anything.
  QTest::newRow("SUL AMERICA key of letters without sale")
      << "S:SUL AMERICA" << "" << "sx.csv" << true << QList<int>{2, 25, 1, 8, 10, 0, 11, 6}
      << QStringList{"104;S1;;02;10/10/10/10/0/0;20;;0;0"} << QStringList{}
      << QStringList{"SAX|" + d + "|1|100|0|10|SUL"} << QStringList{"SAX|1|" + day + "|NÃO LOC."} << QStringList{}
      << QStringList{} << QStringList{readAudit("SulAmerica", "sx.csv")};

  // one sale's installment under its proposal and under its contract: the groups are settled in key order, so
  // the contract "K1" (listed second) is credited and settles the installment, and the proposal "P2" then
  // finds the credit made
  QTest::newRow("HUMANA one installment under two keys")
      << "S:HUMANA SAUDE" << "" << "hk.xlsx" << false << QList<int>{2, 1, 10, 8, 12, 0, 13, 2}
      << QStringList{"102;P2;K1;01;10/10/10/10/10/10;20;2025-01-01;0;0"} << QStringList{"R;102;P2;;1;200;20;;;P2"}
      << QStringList{"P2|" + d + "|1|100|0|10|PELA PROPOSTA", "K1|" + d + "|1|200|0|20|PELO CONTRATO"}
      << QStringList{"K1|1|" + day + "|COM.GERADA", "P2|1|" + day + "|COM. JÁ GERADA"}
      << QStringList{credit("P2", 1, "10", "200.00", "20.00", 20)}
      << QStringList{settled(102, "P2", "K1", 1, "200.00", "20.00", "hk.xlsx")}
      << QStringList{creditAudit(1, "200.00"), readAudit("Humana", "hk.xlsx")};

  // the proposal before the first blank, a key without one skipped; the paid amount of one line, not summed;
  // the installment's debtor is the sale's operator
  QTest::newRow("generic administrators xlsx")
      << "G:" << "" << "adm.xlsx" << false << QList<int>{6, 4, 9, 16, 17, 0, 23, 0}
      << QStringList{"99;7001;;02;10/0/0/0/0/0;20;;0;0", "104;7003;;02;0/0/0/0/0/0;20;;0;0"} << QStringList{}
      << QStringList{"7001 - EMPRESA|" + d + "|1|100|0|10|", "7001 - EMPRESA|" + d + "|1|50|0|20|",
                     "7002|" + d + "|1|100|0|10|", "7003 - X|" + d + "|1|100|0|10|", "7009 - Y|" + d + "|1|100|0|10|"}
      << QStringList{"7001|1|" + day + "|COM.GERADA", "7001|1|" + day + "|", "7003|1|" + day + "|SEM COMISSÃO",
                     "7009|1|" + day + "|N LOC"}
      << QStringList{credit("7001", 1, "10", "150.00", "15.00", 20)}
      << QStringList{settled(99, "7001", "7001", 1, "150.00", "10.00", "adm.xlsx"),
                     settled(104, "7003", "7003", 1, "100.00", "10.00", "adm.xlsx")}
      << QStringList{creditAudit(1, "150.00"), readAudit("Adms", "adm.xlsx")};
}

// Adds the row's sales and earlier rows, imports the statement, and compares every fixture view.
// It then checks the report and the summary's credited count against the expected outcomes.
void TestStatementImport::layouts() {
  QFETCH(QString, route);
  QFETCH(QString, flags);
  QFETCH(QString, file);
  QFETCH(bool, ymd);
  QFETCH(QList<int>, columns);
  QFETCH(QStringList, sales);
  QFETCH(QStringList, earlier);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, outcomes);
  QFETCH(QStringList, credits);
  QFETCH(QStringList, receivables);
  QFETCH(QStringList, audits);

  for (const QString &s : sales) QVERIFY(sale(s) > 0);
  for (const QString &e : earlier) QVERIFY(before(e));
  // Rebuilt from the list in the order of the data row.
  const Columns c{columns[0], columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7]};
  ImportSummary summary;
  QString error;
  QVERIFY2(import(route, flags, file, c, lines, ymd, &summary, &error), qPrintable(error));

  // The expected rows are sorted before comparing, so each data row can list them in statement
  // order.
  outcomes.sort();
  credits.sort();
  receivables.sort();
  audits.sort();
  QCOMPARE(StatementFixture::outcomes(), outcomes);
  QCOMPARE(StatementFixture::credits(), credits);
  QCOMPARE(StatementFixture::receivables(), receivables);
  QCOMPARE(StatementFixture::audits(), audits);
  // the report without analysis: the lines without sale of the second family, and only those
  QList<Statement::ReportLine> report;
  QVERIFY2(Statement::reportLines(QSqlDatabase::database(), false, false, &report, &error), qPrintable(error));
  QStringList listed;
  for (const Statement::ReportLine &line : report) listed << line.apolice;
  QStringList notFound;
  // Only outcomes ending in "NÃO LOC." are reported: in the HUMANA row H9 is listed, while
  // QUALICORP's TOTAL, marked N LOC, is not.
  for (const QString &o : std::as_const(outcomes))
    if (o.endsWith(QStringLiteral("|NÃO LOC."))) notFound << o.section(u'|', 0, 0);
  QCOMPARE(listed, notFound);
  // The pattern is anchored at the end, so "COM.GERADA (BAIXA MANTIDA)" is not counted. In the
  // HUMANA row this gives 5, leaving out H1.
  QCOMPARE(summary.outcomes.value(Statement::Outcome::kCredited),
           int(outcomes.filter(QRegularExpression(QStringLiteral("\\|COM\\.GERADA$"))).size()));
}

// Each row holds one statement the reader must refuse and the exact message, which names the cell,
// the file and the value read.
void TestStatementImport::unreadableStatementKeepsThePreviousLines_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("message");
  const QString d = "15/03/2024";
  // The bad base is on the second line, which is sheet row 3, hence cell P3.
  QTest::newRow("text in the base") << "b.xlsx" << QStringList{"Q1|" + d + "|1|100|0|10|", "Q2|" + d + "|1|abc|0|10|"}
                                    << "Não foi possível ler a célula P3 da planilha b.xlsx: o valor \"abc\" não é um "
                                       "número.";
  QTest::newRow("an installment with decimals")
      << "i.csv" << QStringList{"Q1|" + d + "|2,5|100|0|10|"}
      << "Não foi possível ler a célula V2 da planilha i.csv: o valor \"2,5\" não é um número inteiro.";
  QTest::newRow("a date that is none") << "d.csv" << QStringList{"Q1|31/02/2024|1|100|0|10|"}
                                       << "Não foi possível ler a célula C2 da planilha d.csv: o valor \"31/02/2024\" "
                                          "não é uma data.";
  QTest::newRow("an empty date") << "e.xlsx" << QStringList{"Q1|" + d + "|1|100|0|10|", "Q2||1|100|0|10|"}
                                 << "Não foi possível ler a célula C3 da planilha e.xlsx: o valor \"\" não é uma data.";
  // numbers that do not fit: refused, where a cast would keep the low bits and the money type its limit
  QTest::newRow("an installment beyond 32 bits")
      << "n.xlsx" << QStringList{"Q1|" + d + "|1|100|0|10|", "Q2|" + d + "|4294967297|100|0|10|"}
      << "Não foi possível ler a célula V3 da planilha n.xlsx: o valor \"4294967297\" não é um número inteiro entre "
         "-2147483648 e 2147483647.";
  // A number cell is shown as the reader formats it ("1E+300"); the text cell in the next row
  // keeps its text ("1e300").
  QTest::newRow("an amount of 1e300")
      << "h.xlsx" << QStringList{"Q1|" + d + "|1|100|0|10|", "Q2|" + d + "|1|1e300|0|10|"}
      << "Não foi possível ler a célula P3 da planilha h.xlsx: o valor \"1E+300\" excede o limite de "
         "9.999.999.999.999,99.";
  QTest::newRow("an amount of 1e300 as text")
      << "t.xlsx" << QStringList{"Q1|" + d + "|1|100|0|10|", "Q2|" + d + "|1|100|0|'1e300|"}
      << "Não foi possível ler a célula T3 da planilha t.xlsx: o valor \"1e300\" excede o limite de "
         "9.999.999.999.999,99.";
  // Each amount fits on its own, but the column of one statement line is above the limit, shown
  // with two decimal places.
  QTest::newRow("an amount of 2e13")
      << "m.csv" << QStringList{"Q1|" + d + "|1|20000000000000|0|10|"}
      << "Não foi possível ler a célula P2 da planilha m.csv: o valor \"20000000000000,00\" excede o limite de "
         "9.999.999.999.999,99.";
  QTest::newRow("an amount of -2e13")
      << "mn.xlsx" << QStringList{"Q1|" + d + "|1|100|0|-20000000000000|"}
      << "Não foi possível ler a célula T2 da planilha mn.xlsx: o valor \"-20000000000000\" excede o limite de "
         "9.999.999.999.999,99.";
  // Each line is within the limit; the two summed for the same key and installment make 18
  // trillion, which is above it.
  QTest::newRow("a group summed beyond the limit")
      << "g.xlsx" << QStringList{"Q1|" + d + "|1|9000000000000|0|10|", "Q1|" + d + "|1|9000000000000|0|10|"}
      << "A soma dos valores da apólice Q1, parcela 1, na planilha g.xlsx excede o limite de 9.999.999.999.999,99.";
}

// A first, valid import leaves outcomes, receivables and audits. A refused import must leave all
// three as they were.
void TestStatementImport::unreadableStatementKeepsThePreviousLines() {
  QFETCH(QString, file);
  QFETCH(QStringList, lines);
  QFETCH(QString, message);
  QVERIFY(sale("99;Q1;;02;20/0/0/0/0/0;20;;0;1") > 0);
  ImportSummary summary;
  QString error;
  QVERIFY2(import("A:QUALICORP", "", "first.xlsx", kQualicorp, {"Q9|15/03/2024|1|100|0|10|"}, false, &summary, &error),
           qPrintable(error));
  const QStringList previous = outcomes();
  const QStringList receivablesBefore = receivables();
  const QStringList auditsBefore = audits();

  QVERIFY(!import("A:QUALICORP", "", file, kQualicorp, lines, false, &summary, &error));
  QCOMPARE(error, message);
  QCOMPARE(outcomes(), previous);
  // Q9 has no sale, so the first import credited nothing and the refused one added nothing.
  QCOMPARE(credits(), QStringList{});
  QCOMPARE(receivables(), receivablesBefore);
  QCOMPARE(audits(), auditsBefore);
}

// A line with a negative base takes a payment back: nothing credited or settled, so the correct line of a
// later statement still credits the producer and settles the installment.
void TestStatementImport::reversalThenTheCorrectLine() {
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(before("R;102;H1;;1;500;50;;;H1"));
  // The open installment as receivables() shows it, with no payment date, account or file.
  const QString open = "102|H1||1|500.00|50.00||||";
  QCOMPARE(receivables(), QStringList{open});
  ImportSummary summary;
  QString error;
  QVERIFY2(import("S:HUMANA SAUDE", "", "estorno.xlsx", kHumana, {"H1|15/03/2024|1|-500|0|-50|UM"}, false, &summary,
                  &error),
           qPrintable(error));
  // Only the latest statement's lines appear in outcomes, here the single reversal.
  QCOMPARE(outcomes(), QStringList{"H1|1|2024-03-15|ESTORNO"});
  QCOMPARE(credits(), QStringList{});
  QCOMPARE(receivables(), QStringList{open});
  QCOMPARE(audits().filter("CONTA_PRODUTOR"), QStringList{});
  QCOMPARE(summary.outcomes.value(Statement::Outcome::kReversal), 1);
  QCOMPARE(summary.credits, 0);
  // The summary text shows the reversal count on a line of its own.
  QVERIFY2(Statement::summaryText(summary, false).split(u'\n').contains("ESTORNO: 1"),
           qPrintable(Statement::summaryText(summary, false)));

  // a reversal within a group of the same key and installment makes the whole group one
  QVERIFY2(import("S:HUMANA SAUDE", "", "estorno2.xlsx", kHumana,
                  {"H1|15/03/2024|1|100|0|10|UM", "H1|15/03/2024|1|-500|0|-50|UM"}, false, &summary, &error),
           qPrintable(error));
  // The positive line gets an empty outcome and the negative one ESTORNO; neither credits nor
  // settles.
  QCOMPARE(outcomes(), (QStringList{"H1|1|2024-03-15|", "H1|1|2024-03-15|ESTORNO"}));
  QCOMPARE(credits(), QStringList{});
  QCOMPARE(receivables(), QStringList{open});

  QVERIFY2(import("S:HUMANA SAUDE", "", "correto.xlsx", kHumana, {"H1|15/04/2024|1|500|0|50|UM"}, false, &summary,
                  &error),
           qPrintable(error));
  // The later correct line credits 10 % of 500 and settles the installment the reversals left
  // open.
  QCOMPARE(outcomes(), QStringList{"H1|1|2024-04-15|COM.GERADA"});
  QCOMPARE(credits(), QStringList{credit("H1", 1, "10", "500.00", "50.00", 20)});
  QCOMPARE(receivables(), QStringList{settled(102, "H1", "H1", 1, "500.00", "50.00", "correto.xlsx")});
  QCOMPARE(summary.outcomes.value(Statement::Outcome::kReversal), 0);
  QVERIFY(Statement::summaryText(summary, false).split(u'\n').contains("ESTORNO: 0"));
}

// An amount beyond the money limit met inside a write, or read from rows some other tool wrote: said as a
// message, never carried on at the limit nor left to end the program.
void TestStatementImport::overflowIsSaidNotEscaped() {
  QString error;
  // Both writes run in one transaction, so the failure of the second must remove the first.
  const bool ok = inTransaction(
      QSqlDatabase::database(),
      [](QString *failure) {
        QSqlQuery q;
        if (!execBound(q,
                       "insert into retorno (apolice, parcela, data_pgto, valor_doc) values ('X1', 1, '2024-04-10', 0)",
                       {}, failure))
          return false;
        // One centavo above the largest amount Money holds must fail as a message, not stop at the
        // limit.
        const Money total = Money::fromCentavos(Money::kMaxCentavos) + Money::fromCentavos(1);
        return execBound(q, "update retorno set valor_base = ?", {total.toVariant()}, failure);
      },
      &error);
  QVERIFY(!ok);
  QCOMPARE(error, QStringLiteral("O valor excede o limite de 9.999.999.999.999,99 para mais ou para menos."));
  // The insert made before the failing update was rolled back with it.
  QCOMPARE(rows("select count(*) from retorno"), 0);

  const QString beyond =
      QStringLiteral("O valor \"1e+300\" excede o limite de 9.999.999.999.999,99 para mais ou para menos.");
  // A row written directly, as another tool might, with an amount Money cannot hold; reading it
  // must fail.
  QVERIFY(run("insert into retorno (apolice, parcela, data_pgto, valor_doc, valor_base, obs) "
              "values ('X1', 1, '2024-04-10', 0, 1e300, 'NÃO LOC.')"));
  QList<Statement::ReportLine> report;
  QVERIFY(!Statement::reportLines(QSqlDatabase::database(), false, false, &report, &error));
  QCOMPARE(error, beyond);
  QVERIFY(report.isEmpty());

  // chooseRoute reads this client's fee for UNIHOSP, so an overflowing fee makes route choice fail
  // with the same message.
  QVERIFY(run("update clientes set taxaind = 1e300 where codigo = 101"));
  ImportOptions options;
  QVERIFY(!Statement::chooseRoute(QSqlDatabase::database(), "UNIHOSP", {}, false, true, &options, &error));
  QCOMPARE(error, beyond);
}

// The same HUMANA and MEDPLAN statements are imported twice. The second pass credits nothing and
// leaves the receivables equal to the first.
void TestStatementImport::sameStatementTwice() {
  // replacement (HUMANA) and look-up (MEDPLAN): no second credit, the statement's own settlement done
  // again to the same result, a hand settlement kept both times
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(sale("102;H2;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(sale("106;12345678901;;01;5/5/5/5/0/0;20;;0;0") > 0);
  QVERIFY(sale("106;12345678902;;01;5/5/5/5/0/0;20;;0;0") > 0);
  QVERIFY(before("R;102;H1;;1;100;10;;;H1"));
  QVERIFY(before("R;102;H2;;1;100;10;2024-02-01;MANUAL;H2"));
  QVERIFY(before("R;106;12345678901;;1;100;10;;;12345678901"));
  QVERIFY(before("R;106;12345678902;;1;100;10;2024-02-01;MANUAL;12345678902"));
  const QString d = "15/03/2024";
  const QStringList humana{"H1|" + d + "|1|100|0|9|", "H2|" + d + "|1|100|0|9|"};
  const Columns medplan{2, 10, 19, 22, 25, 0, 28, 14};
  const QStringList medplanLines{"12345678901|" + d + "|1|100|0|9|", "12345678902|" + d + "|1|100|0|9|"};

  ImportSummary summary;
  QString error;
  QStringList ledger, installments;
  // Pass 1 records the ledger and receivables; pass 2 must end in exactly that state.
  for (int pass = 1; pass <= 2; ++pass) {
    QVERIFY2(import("S:HUMANA SAUDE", "", "h.xlsx", kHumana, humana, false, &summary, &error), qPrintable(error));
    QCOMPARE(outcomes(), (QStringList{"H1|1|2024-03-15|" + QString(pass == 1 ? "COM.GERADA" : "COM. JÁ GERADA"),
                                      "H2|1|2024-03-15|" + QString(pass == 1 ? "COM.GERADA" : "COM. JÁ GERADA") +
                                          " (BAIXA MANTIDA)"}));
    QVERIFY2(import("S:MEDPLAN SAUDE", "", "m.xlsx", medplan, medplanLines, false, &summary, &error),
             qPrintable(error));
    // Checked after the MEDPLAN import: two credits on the first pass, none on the second.
    QCOMPARE(summary.credits, pass == 1 ? 2 : 0);
    if (pass == 1) {
      ledger = credits();
      installments = receivables();
    }
  }
  QCOMPARE(credits(), ledger);
  QCOMPARE(credits().size(), 4);
  QCOMPARE(receivables(), installments);
  // Both hand settlements keep their own date, account and text; the statement settled only the
  // open installments.
  QCOMPARE(installments, (QStringList{"102|H1|H1|1|100.00|9.00|9.00|2024-04-10|BB1|h.xlsx",
                                      "102|H2||1|100.00|10.00|10.00|2024-02-01|CX|MANUAL",
                                      "106|12345678901||1|100.00|9.00|9.00|2024-04-10|BB1|m.xlsx",
                                      "106|12345678902||1|100.00|10.00|10.00|2024-02-01|CX|MANUAL"}));
}

// groups is the number of groups reported done before the cut, and perTransaction is how many
// groups one transaction commits.
void TestStatementImport::connectionCutAfterSomeGroups_data() {
  QTest::addColumn<int>("groups");
  QTest::addColumn<int>("perTransaction");
  QTest::newRow("before the first") << 0 << 1;
  QTest::newRow("after one") << 1 << 1;
  QTest::newRow("after four") << 4 << 1;
  QTest::newRow("after a batch of three") << 1 << 3;
}

// A clean run records the end state. The same import is then cut at a set point, the partial
// result is checked group by group, and a re-run must reach the clean state.
void TestStatementImport::connectionCutAfterSomeGroups() {
  QFETCH(int, groups);
  QFETCH(int, perTransaction);
  const QString d = "15/03/2024";
  QStringList lines;
  for (int i = 1; i <= 7; ++i) {
    QVERIFY(sale(QStringLiteral("102;C%1;;01;10/10/10/10/10/10;20;2025-01-01;0;0").arg(i)) > 0);
    QVERIFY(before(QStringLiteral("R;102;C%1;;1;100;10;;;C%1").arg(i)));
    // The base 100+i gives each key a different amount, so credits cannot be confused with one
    // another.
    lines << QStringLiteral("C%1|%2|1|%3|0|9|").arg(i).arg(d).arg(100 + i);
  }
  // the state of one clean run
  ImportSummary summary;
  QString error;
  QVERIFY2(import("S:HUMANA SAUDE", "", "k.xlsx", kHumana, lines, false, &summary, &error), qPrintable(error));
  const QStringList cleanLedger = credits(), cleanInstallments = receivables();
  const QStringList cleanAudits = audits().filter("CONTA_PRODUTOR");
  QCOMPARE(cleanLedger.size(), 7);

  // The clean run's effects are wiped and the same sales and open installments are laid down
  // again.
  QVERIFY(reset());
  for (int i = 1; i <= 7; ++i) {
    QVERIFY(sale(QStringLiteral("102;C%1;;01;10/10/10/10/10/10;20;2025-01-01;0;0").arg(i)) > 0);
    QVERIFY(before(QStringLiteral("R;102;C%1;;1;100;10;;;C%1").arg(i)));
  }
  // the import's connection is cut from another one once `groups` groups are reported done
  const int importConnection = scalar("select connection_id()").toInt();
  // A second connection, because the import's own connection cannot kill itself mid-import.
  QSqlDatabase killer = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("killer"));
  QVERIFY(killer.open());
  bool cut = false;
  const auto progress = [&](const QString &, int done, int total) {
    if (total > 0 && done >= groups && !cut) {
      cut = true;
      // KILL CONNECTION ends the import's connection on the server; the short sleep gives the
      // server time to drop it before the import goes on.
      QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(importConnection));
      QThread::msleep(100);
    }
  };
  // a cut before the first group: the connection goes as soon as the lines are stored
  const auto early = [&](const QString &text, int done, int total) {
    // "Dados Importados" is reported once the lines are stored, before any group, which makes it
    // the point for a cut at 0.
    if (text.startsWith("Dados Importados") && !cut) {
      cut = true;
      QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(importConnection));
      QThread::msleep(100);
    }
    progress(text, done, total);
  };
  QVERIFY(!import("S:HUMANA SAUDE", "", "k.xlsx", kHumana, lines, false, &summary, &error, perTransaction, false,
                  groups == 0 ? Statement::ImportProgress(early) : Statement::ImportProgress(progress)));
  killer.close();
  killer = {};
  QSqlDatabase::removeDatabase(QStringLiteral("killer"));
  // The default connection was killed, so it is reopened before the checks read through it.
  QSqlDatabase::database().close();
  QVERIFY(QSqlDatabase::database().open());

  // every group whole or untouched: a credit, its settled installment, its audit row and its outcome together
  const QStringList ledger = credits();
  // Whole transactions commit: the count rounds groups up to a multiple of perTransaction, capped
  // at 7. For groups 1 and 3 per transaction, (1+3-1)/3*3 gives 3; for groups 4 and 1, it gives 4;
  // for a cut at 0 there are none.
  QCOMPARE(ledger.size(), std::min(7, groups == 0 ? 0 : ((groups + perTransaction - 1) / perTransaction) * perTransaction));
  for (int i = 1; i <= 7; ++i) {
    const QString key = QStringLiteral("C%1").arg(i);
    const bool credited = !ledger.filter(QRegularExpression("^" + key + "\\|")).isEmpty();
    // A credited key has its installment settled and a COM.GERADA line; any other key keeps its
    // open installment.
    QCOMPARE(rows("select count(*) from docreceber where doc = ? and pgto is not null", {key}), credited ? 1 : 0);
    QCOMPARE(rows("select count(*) from docreceber where doc = ? and pgto is null", {key}), credited ? 0 : 1);
    QCOMPARE(rows("select count(*) from retorno where apolice = ? and obs = 'COM.GERADA'", {key}), credited ? 1 : 0);
  }
  QCOMPARE(audits().filter("CONTA_PRODUTOR").size(), ledger.size());

  // a re-run completes the rest: the state of one clean run
  QVERIFY2(import("S:HUMANA SAUDE", "", "k.xlsx", kHumana, lines, false, &summary, &error), qPrintable(error));
  // The re-run credits only the groups the cut left undone.
  QCOMPARE(summary.credits, 7 - int(ledger.size()));
  QCOMPARE(credits(), cleanLedger);
  QCOMPARE(receivables(), cleanInstallments);
  QCOMPARE(audits().filter("CONTA_PRODUTOR"), cleanAudits);
}

void TestStatementImport::secondImportIsRefused() {
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  ImportSummary summary;
  QString error;
  QVERIFY2(import("S:HUMANA SAUDE", "", "one.xlsx", kHumana, {"H1|15/03/2024|2|100|0|9|"}, false, &summary, &error),
           qPrintable(error));
  const QStringList first = outcomes();

  // another workstation holds the import
  QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("other"));
  QVERIFY(other.open());
  {
    // A lease taken on the other connection stands for another workstation running an import.
    RunLease lease(other, Statement::kImportRunName);
    QString leaseError;
    QVERIFY2(lease.take(&leaseError), qPrintable(leaseError));
    QVERIFY(!import("S:HUMANA SAUDE", "", "two.xlsx", kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, &summary, &error));
    QCOMPARE(error, Statement::kImportRunning);
    QCOMPARE(outcomes(), first);
    QCOMPARE(credits().size(), 1);
  }

  // once it ends, the next import runs
  QVERIFY2(import("S:HUMANA SAUDE", "", "two.xlsx", kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, &summary, &error),
           qPrintable(error));
  QCOMPARE(credits().size(), 2);

  // a lease whose program was killed (expired, never given back) is taken over; one still in time is not
  QVERIFY(execBound(other, "update trava_execucao set titular = 'OUTRA:1:0', expira = now() + interval 1 hour", {},
                    nullptr));
  QVERIFY(!import("S:HUMANA SAUDE", "", "two.xlsx", kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, &summary, &error));
  QCOMPARE(error, Statement::kImportRunning);
  QVERIFY(execBound(other, "update trava_execucao set expira = now() - interval 1 second", {}, nullptr));
  QVERIFY2(import("S:HUMANA SAUDE", "", "two.xlsx", kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, &summary, &error),
           qPrintable(error));

  // a run whose lease changed hands meanwhile is told when it renews
  {
    RunLease lease(other, Statement::kImportRunName, 1);
    QString leaseError;
    QVERIFY2(lease.take(&leaseError), qPrintable(leaseError));
    QVERIFY(lease.renew(&leaseError));
    // The holder is changed from the default connection, so the lease on the other connection no
    // longer owns the row.
    QVERIFY(execBound(QSqlDatabase::database(), "update trava_execucao set titular = 'OUTRA:2:0'", {}, nullptr));
    // Renewal is retried for up to five seconds until it reports the lost lease.
    QTRY_VERIFY_WITH_TIMEOUT(!lease.renew(&leaseError), 5000);
    QVERIFY2(leaseError.contains(QStringLiteral("perdeu sua reserva")), qPrintable(leaseError));
  }
  other.close();
  other = {};
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void TestStatementImport::twoImportsAtOnce() {
  // two workstations start the same statement at the same moment, each on its own connection: whatever the
  // order, one credit per sale and installment, and retorno holds one statement's lines
  QStringList lines;
  // Forty sales with two lines each give 80 groups, so 80 credits and 80 lines are expected
  // however the two runs interleave.
  for (int i = 1; i <= 40; ++i) {
    QVERIFY(sale(QStringLiteral("102;R%1;;01;10/10/10/10/10/10;20;2025-01-01;0;0").arg(i)) > 0);
    lines << QStringLiteral("R%1|15/03/2024|1|100|0|9|").arg(i) << QStringLiteral("R%1|15/03/2024|2|100|0|9|").arg(i);
  }
  const QString path = dir_.filePath("race.xlsx");
  QString error;
  QVERIFY2(writeStatement(path, kHumana, lines, false, &error), qPrintable(error));
  ImportOptions options;
  QVERIFY2(Statement::chooseRoute(QSqlDatabase::database(), "HUMANA SAUDE", {}, false, true, &options, &error),
           qPrintable(error));
  options.path = path;
  options.creditDate = kCreditDate;
  // Five groups per transaction, so the two runs have several commits between which to interleave.
  options.groupsPerTransaction = 5;

  struct Run {
    bool ok = false;
    QString error;
    int credits = 0;
  };
  Run runs[2];
  QList<QThread *> threads;
  for (int t = 0; t < 2; ++t)
    threads << QThread::create([&, t] {
      const QString name = QStringLiteral("race%1").arg(t);
      {
        QString failure;
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &failure)) {
          runs[t].error = failure;
          return;
        }
        ImportSummary summary;
        runs[t].ok = Statement::runImport(QSqlDatabase::database(name), options, &summary, &runs[t].error);
        runs[t].credits = summary.credits;
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (QThread *t : threads) t->start();
  for (QThread *t : threads) {
    QVERIFY(t->wait(60000));
    delete t;
  }
  // A run either succeeds or is refused as already running; any other error fails.
  for (const Run &r : runs) QVERIFY2(r.ok || r.error == Statement::kImportRunning, qPrintable(r.error));
  QVERIFY(runs[0].ok || runs[1].ok);
  QCOMPARE(runs[0].credits + runs[1].credits, 80);
  QCOMPARE(rows("select count(*) from conta_produtor"), 80);
  // No sale and installment is credited twice.
  QCOMPARE(rows("select count(*) from (select producao, parcelas from conta_produtor group by producao, parcelas "
                "having count(*) > 1) d"),
           0);
  // retorno holds one statement's 80 lines, not both runs' lines.
  QCOMPARE(rows("select count(*) from retorno"), 80);
  QCOMPARE(rows("select count(*) from docreceber"), 80);
}

void TestStatementImport::analysisComparesToTheCentavo() {
  // sales of 100,00 commissionable; UNIHOSP finds the sale by the key as read, before the "ODC" clean-up
  QVERIFY(sale("102;H1;K1;01;10/0/0/0/0/0;20;;0;0") > 0);
  QVERIFY(sale("101;ODC0000C500;0000C500;02;10/0/0/0/0/0;20;;0;0") > 0);
  QVERIFY(sale("103;G1P;G1;02;10/0/0/0/0/0;20;;0;0") > 0);
  const QString d = "15/03/2024";
  ImportSummary summary;
  QString error;
  // In analysis mode, 99.999999 and 100.004 round to 100.00 and match the commissionable 100,00,
  // while 100.01 and H9, which has no sale, diverge: divergent is 2.
  QVERIFY2(import("S:HUMANA SAUDE", "", "an.xlsx", kHumana,
                  {"H1|" + d + "|1|99.999999|0|9|UM", "K1|" + d + "|2|100.004|0|9|UM", "H1|" + d + "|3|100.01|0|9|UM",
                   "H9|" + d + "|1|50|0|5|NINGUEM"},
                  false, &summary, &error, 500, true),
           qPrintable(error));
  QCOMPARE(summary.divergent, 2);
  QList<Statement::ReportLine> report;
  QVERIFY2(Statement::reportLines(QSqlDatabase::database(), true, false, &report, &error), qPrintable(error));
  QStringList listed;
  for (const auto &line : report)
    listed << line.apolice + "|" + QString::number(line.parcela) + "|" + line.valorBase.toString(QLocale::c()) + "|" +
                  line.vlrComissionado.toString(QLocale::c());
  QCOMPARE(listed, (QStringList{"H1|3|100.01|100.00", "H9|1|50.00|0.00"}));
  // Analysis credits nothing and writes no audit.
  QCOMPARE(credits(), QStringList{});
  QCOMPARE(audits(), QStringList{});

  QVERIFY2(import("S:UNIHOSP", "", "au.xlsx", {10, 2, 9, 6, 14, 0, 15, 0}, {"ODC0000C500|" + d + "|1|100|0|9|"}, false,
                  &summary, &error, 500, true),
           qPrintable(error));
  QCOMPARE(summary.divergent, 0);
  // UNIHOSP's key matches ODC0000C500 as read, so the line compares equal and is marked OK.
  QCOMPARE(outcomes(), QStringList{"0000C500|1|2024-03-15|OK"});

  // GEAP SAUDE's analysis has columns of its own, from row 24, the base in cells 13 and 16
  QVERIFY2(import("S:GEAP SAUDE", "", "ag.xlsx", {24, 5, 14, 19, 13, 16, 22, 2}, {"G1|" + d + "|1|60|40|9|GEAP"}, false,
                  &summary, &error, 500, true),
           qPrintable(error));
  QCOMPARE(summary.divergent, 0);
  // The base is the sum of the two cells, 60 + 40.
  QCOMPARE(scalar("select valor_base from retorno").toDouble(), 100.0);

  // without analysis, the report lists the lines without sale of the second family only
  QVERIFY2(import("S:HUMANA SAUDE", "", "r.xlsx", kHumana, {"H9|" + d + "|1|50|0|5|ZE", "H1|" + d + "|1|50|0|5|AL"},
                  false, &summary, &error),
           qPrintable(error));
  QVERIFY2(Statement::reportLines(QSqlDatabase::database(), false, true, &report, &error), qPrintable(error));
  QCOMPARE(report.size(), 1);
  // Only ZE's line, which has no sale, is reported; AL's line matched H1.
  QCOMPARE(report.at(0).nome, QStringLiteral("ZE"));
}


void TestStatementImport::creditsDatedTheImportsDay_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QDate>("dated");
  // A null date leaves the import to use the workstation's current date.
  QTest::newRow("the workstation's day") << QDate() << QDate::currentDate();
  QTest::newRow("a day named: an import run on an earlier day") << QDate(2024, 4, 12) << QDate(2024, 4, 12);
}

void TestStatementImport::creditsDatedTheImportsDay() {
  QFETCH(QDate, today);
  QFETCH(QDate, dated);
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(before("R;102;H1;;1;100;10;;;H1"));
  QString error;
  const QString path = dir_.filePath(QStringLiteral("dia.xlsx"));
  QVERIFY2(writeStatement(path, kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, &error), qPrintable(error));
  ImportOptions options;
  QVERIFY2(Statement::chooseRoute(QSqlDatabase::database(), QStringLiteral("HUMANA SAUDE"), {}, false, true, &options,
                                  &error),
           qPrintable(error));
  options.path = path;
  options.creditDate = kCreditDate;
  options.account = QStringLiteral("BB1");
  options.reimport = true;
  options.today = today;
  ImportSummary summary;
  QVERIFY2(Statement::runImport(QSqlDatabase::database(), options, &summary, &error), qPrintable(error));
  QCOMPARE(summary.credits, 1);
  // The credit is dated the import's day: the named day when one is given, today otherwise.
  QCOMPARE(firstColumn(QStringLiteral("select data from conta_produtor")), QStringList{dated.toString(Qt::ISODate)});
  // the installment is settled on the credit date either way
  QCOMPARE(firstColumn(QStringLiteral("select pgto from docreceber where pgto is not null")),
           QStringList{kCreditDate.toString(Qt::ISODate)});
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statementimport.moc"
