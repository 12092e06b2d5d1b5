// The receivables' bulk deletions on one fixture of settled and open, generated and hand-typed documents:
// what each deletes, what it must spare (settled documents always), its audit rows, its summary; and one
// command run at two workstations at once deleting each document once.
#include <QtTest>
#include <QSqlQuery>
#include <QThread>

#include "data/connection.h"
#include "data/session.h"
#include "finance/core/receivablesmaintenance.h"
#include "tests/support/testdatabase.h"

using Receivables::Filter;
using Receivables::Mode;
using namespace ReceivablesMaintenance;

namespace {

enum class Command { Consulted, Zeroed, PaidCopies, Orphans };

bool runCommand(QSqlDatabase db, Command command, const Filter &filter, Outcome *outcome, QString *error) {
  switch (command) {
    case Command::Consulted:
      return deleteConsulted(db, filter, outcome, error);
    case Command::Zeroed:
      return deleteZeroed(db, filter, outcome, error);
    case Command::PaidCopies:
      return deletePaidCopies(db, filter, outcome, error);
    case Command::Orphans:
      return deleteOrphans(db, outcome, error);
  }
  return false;
}

// doc/parc of every document left, in key order.
QStringList documents() {
  return firstColumn(QStringLiteral("select concat(doc, '/', parc) from docreceber order by cod"));
}

}  // namespace

Q_DECLARE_METATYPE(Command)

class TestReceivablesMaintenance : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void commands_data();
  void commands();
  void summaryText();
  void twoWorkstationsDeleteOnce();

 private:
  int insurer_ = 0;
};

void TestReceivablesMaintenance::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("CAIXA"));
  insurer_ = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("SEGURADORA UM")},
                                                    {QStringLiteral("fantasia"), QStringLiteral("SEG UM")}});
  QVERIFY(insurer_);
}

void TestReceivablesMaintenance::init() {
  QVERIFY(run(QStringLiteral("delete from docreceber")));
  QVERIFY(run(QStringLiteral("delete from seguros")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  const QString sale = QStringLiteral("insert into seguros (produto, proposta, seguradora, vendedor, producao, "
                                      "status_prop) values (1, ?, ?, 0, '2026-01-05', ?)");
  QVERIFY(run(sale, {"P1", insurer_, 1}));
  QVERIFY(run(sale, {"P6", insurer_, 6}));
  const QString doc = QStringLiteral("insert into docreceber (cliente, doc, parc, nf, emissao, vencto, valor, liquido, "
                                     "pgto, valorpago) values (?, ?, ?, ?, ?, '2026-02-05', ?, ?, ?, ?)");
  struct D {
    const char *doc;
    int parc;
    const char *nf;
    int valor;
    bool settled;
  };
  // A sale's installment 1 settled beside an open copy without policy (generated twice), its open
  // installment 2; a cancelled sale (status 6) settled and open; hand-typed documents of no sale, one of
  // them zero-valued.
  const D docs[] = {{"P1", 1, "AP1", 100, true}, {"P1", 1, "", 100, false}, {"P1", 2, "AP1", 100, false},
                    {"P6", 1, "", 100, true},    {"P6", 2, "", 100, false}, {"X9", 1, "", 50, false},
                    {"X9", 2, "", 50, true},     {"Z0", 1, "", 0, false},   {"Z0", 2, "", 0, true}};
  for (const D &d : docs)
    QVERIFY(run(doc, {insurer_, d.doc, d.parc, d.nf, d.settled ? QDate(2026, 1, 5) : QDate(2026, 1, 6), d.valor,
                      d.valor, d.settled ? QVariant(QDate(2026, 2, 5)) : QVariant(),
                      d.settled ? QVariant(d.valor) : QVariant()}));
}

void TestReceivablesMaintenance::commands_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QStringList>("left");
  QTest::addColumn<int>("spared");
  const QStringList all{"P1/1", "P1/1", "P1/2", "P6/1", "P6/2", "X9/1", "X9/2", "Z0/1", "Z0/2"};
  auto without = [&](std::initializer_list<int> gone) {
    QStringList l;
    for (int i = 0; i < all.size(); ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) l << all[i];
    return l;
  };
  const Filter general{.mode = Mode::General};
  QTest::newRow("consulted: every open listed document, settled kept")
      << Command::Consulted << general << QStringList{"P1/1", "P6/1", "X9/2", "Z0/2"} << 4;
  QTest::newRow("consulted: only what the filter lists")
      << Command::Consulted << Filter{.mode = Mode::General, .doc = QStringLiteral("X")} << without({5}) << 1;
  QTest::newRow("consulted: an open mode lists no settled document")
      << Command::Consulted << Filter{.mode = Mode::Open, .doc = QStringLiteral("P")} << without({1, 2, 4}) << 0;
  QTest::newRow("zeroed: the open one, the settled one kept") << Command::Zeroed << general << without({7}) << 1;
  QTest::newRow("zeroed: the filters hold")
      << Command::Zeroed << Filter{.mode = Mode::General, .doc = QStringLiteral("P")} << all << 0;
  QTest::newRow("paid copies: the open copy without policy, never the settled one")
      << Command::PaidCopies << general << without({1}) << 0;
  QTest::newRow("paid copies: settled documents outside the issue period give nothing")
      << Command::PaidCopies
      << Filter{.mode = Mode::General, .emissaoStart = QDate(2026, 1, 6), .emissaoEnd = QDate(2026, 1, 31)} << all
      << 0;
  QTest::newRow("orphans: open documents of no sale or a cancelled one; settled of no sale kept")
      << Command::Orphans << general << without({4, 5, 7}) << 2;
}

void TestReceivablesMaintenance::commands() {
  QFETCH(Command, command);
  QFETCH(Filter, filter);
  QFETCH(QStringList, left);
  QFETCH(int, spared);
  const int before = documents().size();
  Outcome outcome;
  QString error;
  QVERIFY2(runCommand(QSqlDatabase::database(), command, filter, &outcome, &error), qPrintable(error));
  QCOMPARE(documents(), left);
  QCOMPARE(outcome.deleted, before - int(left.size()));
  QCOMPARE(outcome.spared, spared);
  // No settled document ever goes.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where pgto is not null")), 4);
  // One audit row per document deleted, naming it.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER' and operacao = 'E' "
                               "and favorecido = ?"),
                {insurer_}),
           outcome.deleted);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), outcome.deleted);
}

void TestReceivablesMaintenance::summaryText() {
  QCOMPARE(summary({.deleted = 3}), QStringLiteral("3 documentos excluídos"));
  QCOMPARE(summary({.deleted = 0, .spared = 2}), QStringLiteral("0 documentos excluídos\n2 documentos baixados mantidos"));
}

void TestReceivablesMaintenance::twoWorkstationsDeleteOnce() {
  for (int round = 0; round < 3; ++round) {
    init();
    bool ok[2] = {false, false};
    QString errors[2];
    Outcome outcomes[2];
    QList<QThread *> threads;
    for (int i = 0; i < 2; ++i) {
      threads << QThread::create([&, i] {
        const QString name = QStringLiteral("estacao%1").arg(i);
        {
          if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
          ok[i] = deleteConsulted(QSqlDatabase::database(name), {.mode = Mode::Open}, &outcomes[i], &errors[i]);
          QSqlDatabase::database(name).close();
        }
        QSqlDatabase::removeDatabase(name);
      });
    }
    for (QThread *t : threads) t->start();
    for (QThread *t : threads) QVERIFY(t->wait(60000));
    qDeleteAll(threads);
    QVERIFY2(ok[0] && ok[1], qPrintable(errors[0] + u' ' + errors[1]));
    QCOMPARE(outcomes[0].deleted + outcomes[1].deleted, 5);
    QCOMPARE(documents(), (QStringList{"P1/1", "P6/1", "X9/2", "Z0/2"}));
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 5);
  }
}

QTEST_GUILESS_MAIN(TestReceivablesMaintenance)
#include "tst_receivablesmaintenance.moc"
