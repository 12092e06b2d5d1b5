// Two workstations writing the same sales' installments at once: schedule generations run together (as the
// program itself, twice), a generation beside a statement import over the same sales, and the server's own
// refusal of a second open installment. Each must end as one run would: one installment per sale and number,
// never an open one beside another of the same number, one audit row per installment written.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "common/scramble.h"
#include "data/session.h"
#include "production/core/proposallist.h"
#include "tests/commissions/core/statementfixture.h"
#include "tests/production/core/commandprocess.h"

using namespace StatementFixture;
using Statement::ImportOptions;
using Statement::ImportSummary;

class TestConcurrentWrites : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void twoGenerationsAtOnce_data();
  void twoGenerationsAtOnce();
  void generationDuringStatementImport();
  void serverRefusesSecondOpenInstallment_data();
  void serverRefusesSecondOpenInstallment();

 private:
  QTemporaryDir dir_;
};

namespace {

const QString kDatabase = QStringLiteral("t_tst_concurrentwrites");
constexpr int kOperator = 102;  // HUMANA SAUDE: no built-in rule, so its schedule comes from its commission table
constexpr int kInstallments = 24;

// Company sales of the operator, proposals P1…Pn, all with a schedule to generate.
QList<int> companySales(int count, const QString &prefix = QStringLiteral("P")) {
  QList<int> codes;
  for (int i = 1; i <= count; ++i)
    codes << sale(QStringLiteral("%1;%2%3;;01;10/10/10/10/10/10;20;2024-01-05;0;0").arg(kOperator).arg(prefix).arg(i));
  return codes;
}

// Installment keys stored more than once, and open installments beside another row of the same key.
int repeatedKeys() {
  return rows("select count(*) from (select cliente, doc, parc from docreceber group by cliente, doc, parc "
              "having count(*) > 1) d");
}
int openBesideAnother() {
  return rows("select count(*) from docreceber o join docreceber t on t.cliente = o.cliente and t.doc = o.doc "
              "and t.parc = o.parc and t.cod <> o.cod where o.pgto is null");
}

// "parcelas geradas: N; parcelas já existentes: M" of a run's summary line.
std::pair<int, int> addedAndExisting(const QString &out) {
  static const QRegularExpression summary(QStringLiteral("parcelas geradas: (\\d+); parcelas já existentes: (\\d+)"));
  const QRegularExpressionMatch m = summary.match(out);
  return m.hasMatch() ? std::pair{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair{-1, -1};
}

}  // namespace

void TestConcurrentWrites::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  QVERIFY(dir_.isValid());
  QVERIFY(CommandProcess::writeConfig(dir_.path(), kDatabase));
  Session::instance().login(QStringLiteral("GERADOR"));
}

void TestConcurrentWrites::init() {
  QVERIFY(reset());
  QVERIFY(run("delete from com_segur_corretora"));
  QVERIFY(run("insert into com_segur_corretora (seguradora, tipo, com1, com2, com3, com4, com5, vitalicio) "
              "values (?, '01', 10, 10, 10, 10, 10, 'S')",
              {kOperator}));
  // a user with every right, as the commands check them
  QVERIFY(userWithEveryRight("GERADOR", Scramble::scramble("SEGR3D")));
}

void TestConcurrentWrites::twoGenerationsAtOnce_data() {
  QTest::addColumn<int>("sales");
  QTest::addColumn<bool>("named");  // both runs name the sales (--venda), else each finds those lacking some
  QTest::addColumn<int>("rounds");
  QTest::newRow("every sale lacking installments") << 80 << false << 1;
  QTest::newRow("the same sale named by both") << 1 << true << 6;
}

void TestConcurrentWrites::twoGenerationsAtOnce() {
  QFETCH(int, sales);
  QFETCH(bool, named);
  QFETCH(int, rounds);
  for (int round = 0; round < rounds; ++round) {
    const QList<int> codes = companySales(sales, QStringLiteral("R%1-").arg(round));
    QStringList arguments{"--gerar-parcelas", "--usuario", "GERADOR"};
    if (named)
      for (int code : codes) arguments << "--venda" << QString::number(code);
    QProcess runs[2];
    for (QProcess &p : runs) {
      p.setProcessEnvironment(CommandProcess::environment(dir_.path(), "segr3d"));
      p.start(VELMORA_EXECUTABLE, arguments);
    }
    int added = 0, existing = 0;
    for (QProcess &p : runs) {
      QVERIFY(p.waitForFinished(120000));
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      const QString err = QString::fromUtf8(p.readAllStandardError());
      QCOMPARE(p.exitCode(), 0);
      QVERIFY2(out.contains("com erro: 0"), qPrintable(out + err));
      const auto [a, e] = addedAndExisting(out);
      QVERIFY2(a >= 0, qPrintable(out));
      added += a;
      existing += e;
    }
    const int expected = sales * kInstallments;
    // the installments of one run, each with its one audit row; the runs' summaries add up to it
    QCOMPARE(added, expected);
    if (named) QCOMPARE(existing, expected);  // the second run says it found them all there
    QCOMPARE(rows("select count(*) from docreceber where producao in (select codigo from seguros where "
                  "proposta like ?)",
                  {QStringLiteral("R%1-%").arg(round)}),
             expected);
    QCOMPARE(repeatedKeys(), 0);
  }
  QCOMPARE(rows("select count(*) from rastro where rotina = 'DOC. RECEBER'"), rows("select count(*) from docreceber"));
}

void TestConcurrentWrites::generationDuringStatementImport() {
  // The statement pays installments 1 and 2 of every sale while a generation writes the sales' schedules: an
  // installment is settled by the import or generated open, never both.
  constexpr int kSales = 60;
  for (int round = 0; round < 3; ++round) {
    QVERIFY(reset());
    const QList<int> codes = companySales(kSales);
    QStringList lines;
    for (int i = 1; i <= kSales; ++i)
      lines << QStringLiteral("P%1|15/03/2024|1|100|0|9|").arg(i) << QStringLiteral("P%1|15/03/2024|2|100|0|9|").arg(i);
    const QString path = dir_.filePath(QStringLiteral("concorrente.xlsx"));
    QString error;
    QVERIFY2(writeStatement(path, {2, 1, 10, 8, 12, 0, 13, 2}, lines, false, &error), qPrintable(error));
    ImportOptions options;
    QVERIFY2(Statement::chooseRoute(QSqlDatabase::database(), "HUMANA SAUDE", {}, false, true, &options, &error),
             qPrintable(error));
    options.path = path;
    options.creditDate = kCreditDate;
    options.account = QStringLiteral("BB1");
    options.groupsPerTransaction = 5;

    bool imported = false;
    QString importError;
    ProposalList::RunSummary generated;
    QThread *importer = QThread::create([&] {
      const QString name = QStringLiteral("importador");
      {
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &importError)) return;
        ImportSummary summary;
        imported = Statement::runImport(QSqlDatabase::database(name), options, &summary, &importError);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
    QThread *generator = QThread::create([&] {
      const QString name = QStringLiteral("gerador");
      {
        QString failure;
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &failure)) return;
        generated = ProposalList::regenerate(QSqlDatabase::database(name), codes);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
    importer->start();
    generator->start();
    QVERIFY(importer->wait(120000) && generator->wait(120000));
    delete importer;
    delete generator;
    QVERIFY2(imported, qPrintable(importError));
    QCOMPARE(generated.failed, 0);
    QCOMPARE(generated.sales, kSales);

    QCOMPARE(rows("select count(*) from docreceber"), kSales * kInstallments);
    QCOMPARE(repeatedKeys(), 0);
    QCOMPARE(openBesideAnother(), 0);
    QCOMPARE(rows("select count(*) from docreceber where parc in (1, 2) and pgto is not null"), 2 * kSales);
    QCOMPARE(rows("select count(*) from conta_produtor"), 2 * kSales);
  }
}

void TestConcurrentWrites::serverRefusesSecondOpenInstallment_data() {
  QTest::addColumn<QString>("second");  // the row written beside an open installment 1 of sale S, proposal "G1"
  QTest::addColumn<bool>("refused");
  QTest::newRow("a second open installment of the sale") << "open;G1;1;S" << true;
  QTest::newRow("the same number settled") << "settled;G1;1;S" << false;
  QTest::newRow("another installment number") << "open;G1;2;S" << false;
  QTest::newRow("a remainder of a partial payment") << "open;G1/01;1;S" << false;
  QTest::newRow("a hand-typed document of the same number") << "open;G1;1;" << false;
}

void TestConcurrentWrites::serverRefusesSecondOpenInstallment() {
  QFETCH(QString, second);
  QFETCH(bool, refused);
  const int codigo = sale(QStringLiteral("%1;G1;;01;10/10/10/10/10/10;20;2024-01-05;0;0").arg(kOperator));
  const QString insert = QStringLiteral(
      "insert into docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, parc, producao, pgto) "
      "values (?, 'OU', ?, '2024-01-05', '2024-01-05', 100, 10, ?, ?, ?)");
  QVERIFY(run(insert, {kOperator, "G1", 1, codigo, QVariant()}));
  const QStringList f = second.split(u';');
  const QVariant sale = f.at(3).isEmpty() ? QVariant() : QVariant(codigo);
  const QVariant paid = f.at(0) == QLatin1String("settled") ? QVariant(QDate(2024, 2, 1)) : QVariant();
  QString error;
  const bool written = execBound(QSqlDatabase::database(), insert, {kOperator, f.at(1), f.at(2).toInt(), sale, paid},
                                 &error);
  QCOMPARE(!written, refused);
  if (refused) QVERIFY2(error.contains(QStringLiteral("Duplicate")), qPrintable(error));
  QCOMPARE(rows("select count(*) from docreceber"), refused ? 1 : 2);
  // a settled installment reopened beside an open one of its number is refused too
  if (!refused && paid.isValid())
    QVERIFY(!execBound(QSqlDatabase::database(), "update docreceber set pgto = null where pgto is not null", {},
                       nullptr));
}

QTEST_GUILESS_MAIN(TestConcurrentWrites)
#include "tst_concurrentwrites.moc"
