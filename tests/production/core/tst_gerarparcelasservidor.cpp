// velmora --gerar-parcelas as the server leaves it: right after a bulk write and delete of half a million
// installments, with the table's statistics not yet renewed, it ends in about the time of a fresh run; and
// when its connections are killed mid-run it stops at once with one Portuguese message and exit code 1.
#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/production/core/commandprocess.h"
#include "tests/production/core/productionfixture.h"

using namespace ProductionFixture;

class TestGerarParcelasServidor : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void afterBulkWriteAndDelete();
  void connectionLostMidRun();

 private:
  QProcess *start(QProcess &process);
  // Company sales of BRADESCO without installments, written in one statement.
  QList<int> sales(int count, const QString &prefix);

  QTemporaryDir config_;
};

namespace {

const QString kDatabase = QStringLiteral("t_tst_gerarparcelasservidor");

}  // namespace

void TestGerarParcelasServidor::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  QVERIFY(config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

void TestGerarParcelasServidor::init() {
  QVERIFY(reset());
  QVERIFY(userWithEveryRight("GERADOR", Scramble::scramble("SEGR3D")));
}

QProcess *TestGerarParcelasServidor::start(QProcess &process) {
  process.setProcessEnvironment(CommandProcess::environment(config_.path(), "segr3d"));
  process.start(VELMORA_EXECUTABLE, {"--gerar-parcelas", "--usuario", "GERADOR"});
  return &process;
}

QList<int> TestGerarParcelasServidor::sales(int count, const QString &prefix) {
  const int operatorCode = operatorNamed("BRADESCO");
  const int insured = company();
  QList<QVariantList> rows;
  for (int i = 1; i <= count; ++i)
    rows << QVariantList{QStringLiteral("01"), insured, 1, prefix + QString::number(i), operatorCode, 0,
                         QDate(2020, 1, 2), QDate(2024, 1, 10), 1000.0};
  BatchInsert insert(programDatabase(), QStringLiteral("seguros"),
                     {"tipo", "segurado", "produto", "proposta", "seguradora", "vendedor", "producao", "efetivacao",
                      "vlrcomissionado"});
  QString error;
  if (!inTransaction([&](QString *e) { return insert.insert(rows, e); }, &error)) qWarning() << error;
  QList<int> codes;
  for (const QString &code : firstColumn("select codigo from seguros where proposta like ? order by codigo",
                                         {prefix + QStringLiteral("%")}))
    codes << code.toInt();
  return codes;
}

void TestGerarParcelasServidor::afterBulkWriteAndDelete() {
  // A fresh run first, for the time to compare with.
  QVERIFY(sales(1000, QStringLiteral("F")).size() == 1000);
  QElapsedTimer timer;
  timer.start();
  QProcess fresh;
  start(fresh);
  QVERIFY(fresh.waitForFinished(300000));
  QCOMPARE(fresh.exitCode(), 0);
  const qint64 freshMs = timer.elapsed();

  // What a statement import of a large statement leaves: half a million installments of another operator
  // written and deleted, with nothing renewing the statistics in between.
  const int other = operatorNamed("OUTRA OPERADORA");
  QList<QVariantList> bulk;
  constexpr int kBulk = 500000;
  for (int i = 0; i < kBulk; ++i)
    bulk << QVariantList{other, QStringLiteral("B%1").arg(i / 24), QDate(2024, 1, 10),
                         QDate(2024, 1, 10).addMonths(i % 24), 100.0, 2.0, i % 24 + 1};
  BatchInsert insert(programDatabase(), QStringLiteral("docreceber"),
                     {"cliente", "doc", "emissao", "vencto", "valor", "liquido", "parc"});
  QString error;
  QVERIFY2(inTransaction([&](QString *e) { return insert.insert(bulk, e); }, &error), qPrintable(error));
  bulk.clear();
  QVERIFY(sales(1000, QStringLiteral("N")).size() == 1000);
  QVERIFY(run("delete from docreceber where cliente = ?", {other}));

  timer.restart();
  QProcess after;
  start(after);
  QVERIFY(after.waitForFinished(300000));
  const qint64 afterMs = timer.elapsed();
  QCOMPARE(after.exitCode(), 0);
  QVERIFY2(QString::fromUtf8(after.readAllStandardOutput()).contains("parcelas geradas: 24000;"), "");
  qInfo().noquote() << QStringLiteral("primeira geração %1 ms; depois de gravar e apagar %2 parcelas: %3 ms")
                           .arg(freshMs)
                           .arg(kBulk)
                           .arg(afterMs);
  // a generous bound: a stalled plan took minutes
  QVERIFY2(afterMs < std::max<qint64>(60000, 6 * freshMs), qPrintable(QString::number(afterMs)));
}

void TestGerarParcelasServidor::connectionLostMidRun() {
  QVERIFY(sales(6000, QStringLiteral("K")).size() == 6000);
  QProcess process;
  start(process);
  // Once the run writes, every connection of the command is cut, as a server that goes away cuts them.
  QElapsedTimer waited;
  waited.start();
  while (rows("select count(*) from docreceber") < 240 && waited.elapsed() < 60000) QTest::qWait(20);
  QVERIFY(process.state() == QProcess::Running);
  for (const QString &id : firstColumn("select id from information_schema.processlist where db = ? and id <> "
                                       "connection_id()",
                                       {kDatabase}))
    run(QStringLiteral("kill connection %1").arg(id.toLongLong()));
  QVERIFY(process.waitForFinished(60000));
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  const QString err = QString::fromUtf8(process.readAllStandardError());
  QCOMPARE(process.exitCode(), 1);
  // one message, in Portuguese, and no summary as if the run had gone on
  QVERIFY2(err.startsWith(kConnectionLost) && err.count(u'\n') == 1, qPrintable(err));
  QVERIFY2(!err.contains(QLatin1String("QMYSQL")), qPrintable(err));
  QVERIFY2(!out.contains(QLatin1String("Vendas verificadas")), qPrintable(out));
  // what each sale's transaction committed stays whole: every sale has all its installments or none
  QCOMPARE(rows("select count(*) from (select producao from docreceber group by producao having count(*) <> 24) d"),
           0);
}

QTEST_GUILESS_MAIN(TestGerarParcelasServidor)
#include "tst_gerarparcelasservidor.moc"
