// The receivables' bulk deletions on one fixture of settled and open, generated and hand-typed documents:
// what each deletes, what it must spare (settled documents always), its audit rows, its summary; and one
// command run at two workstations at once deleting each document once. The links to the sales on the same
// fixture: what each links, the refusals that change nothing, and one link run at two workstations at once.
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

// Chooses which bulk deletion runCommand calls for a data row.
enum class Command { Consulted, Zeroed, PaidCopies, Orphans };
// Chooses which link function linking() calls: linkAll, linkRow or linkToSale.
enum class Link { All, Row, Proposal };

// Sends the row's command to its deletion; deleteOrphans takes no filter, so the row's filter has
// no effect on that command.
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
  // Reached only for a value outside the enum; returning false then fails the test.
  return false;
}

// doc/parc of every document left, in key order.
QStringList documents() {
  // The expected lists follow the order of docs[] in init, and position is what keeps the two P1/1
  // entries apart.
  return firstColumn(QStringLiteral("select concat(doc, '/', parc) from docreceber order by cod"));
}

// `command` run at two workstations at once, each on a connection of its own (workstation 0 and 1); both
// must succeed.
void atTwoWorkstations(const std::function<bool(QSqlDatabase, int, QString *)> &command) {
  // Each thread writes only its own slot of ok and errors, chosen by i, and the main thread reads
  // them only after the waits.
  bool ok[2] = {false, false};
  QString errors[2];
  QList<QThread *> threads;
  for (int i = 0; i < 2; ++i) {
    // A Qt connection belongs to the thread that opened it, so each thread opens its own copy,
    // named estacao0 or estacao1, instead of using the default connection.
    threads << QThread::create([&, i] {
      const QString name = QStringLiteral("estacao%1").arg(i);
      {
        // If the open fails, ok stays false and errors[i] keeps the reason for the message below.
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
        ok[i] = command(QSqlDatabase::database(name), i, &errors[i]);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  }
  for (QThread *t : threads) t->start();
  // A thread still running after 60 seconds fails the test; QVERIFY returns only from this helper,
  // so the callers check currentTestFailed afterwards.
  for (QThread *t : threads) QVERIFY(t->wait(60000));
  qDeleteAll(threads);
  QVERIFY2(ok[0] && ok[1], qPrintable(errors[0] + u' ' + errors[1]));
}

// doc/parc and the proposal of the sale each document is linked to ("-" for none), in key order.
QStringList links() {
  // The left join keeps documents that have no sale and shows "-" as their proposal.
  return firstColumn(QStringLiteral("select concat(D.doc, '/', D.parc, ':', coalesce(S.proposta, '-')) "
                                    "from docreceber D left join seguros S on S.codigo = D.producao order by D.cod"));
}

}  // namespace

// QTest::addColumn needs these enums registered as metatypes.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Link)

class TestReceivablesMaintenance : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void commands_data();
  void commands();
  void summaryText();
  void twoWorkstationsDeleteOnce();
  void linking_data();
  void linking();
  void twoWorkstationsLinkOnce();

 private:
  // The debtor of every document: init uses it as cliente, and the audit counts use it as
  // favorecido.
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

// QtTest runs init before each test function and each data row, so every row starts from the same
// nine documents, two sales and an empty audit table.
void TestReceivablesMaintenance::init() {
  QVERIFY(run(QStringLiteral("delete from docreceber")));
  QVERIFY(run(QStringLiteral("delete from seguros")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  // Two sales of the insurer: P1 with status_prop 1 and P6 with status_prop 6.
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
  // Settled documents are issued 2026-01-05 and open ones 2026-01-06, and only settled ones get
  // pgto and valorpago; the issue-period rows rely on that one-day gap.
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
  // Index i of this list is docs[i] in init, which is how without() picks entries.
  const QStringList all{"P1/1", "P1/1", "P1/2", "P6/1", "P6/2", "X9/1", "X9/2", "Z0/1", "Z0/2"};
  // Drops the given indexes; for example, without({1}) removes only the second P1/1, which is the
  // open copy.
  auto without = [&](std::initializer_list<int> gone) {
    QStringList l;
    for (int i = 0; i < all.size(); ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) l << all[i];
    return l;
  };
  const Filter general{.mode = Mode::General};
  // General lists all nine documents: the five open ones (indexes 1, 2, 4, 5 and 7) are deleted
  // and the four settled ones are counted as spared.
  QTest::newRow("consulted: every open listed document, settled kept")
      << Command::Consulted << general << QStringList{"P1/1", "P6/1", "X9/2", "Z0/2"} << 4;
  // Doc "X" lists X9/1 and X9/2: the open one goes, and the settled one is the single document
  // spared.
  QTest::newRow("consulted: only what the filter lists")
      << Command::Consulted << Filter{.mode = Mode::General, .doc = QStringLiteral("X")} << without({5}) << 1;
  // Open mode with "P" lists only the open P1/1 copy, P1/2 and P6/2, so nothing is spared.
  QTest::newRow("consulted: an open mode lists no settled document")
      << Command::Consulted << Filter{.mode = Mode::Open, .doc = QStringLiteral("P")} << without({1, 2, 4}) << 0;
  // Only Z0/1 is both open and zero-valued; Z0/2 is also zero-valued but settled, so it is spared.
  QTest::newRow("zeroed: the open one, the settled one kept") << Command::Zeroed << general << without({7}) << 1;
  // No P document is zero-valued, so nothing is deleted and nothing is spared.
  QTest::newRow("zeroed: the filters hold")
      << Command::Zeroed << Filter{.mode = Mode::General, .doc = QStringLiteral("P")} << all << 0;
  // The open P1/1 has no nf and sits beside the settled P1/1 with nf AP1; the settled P6/1 has no
  // open twin, so only index 1 goes.
  QTest::newRow("paid copies: the open copy without policy, never the settled one")
      << Command::PaidCopies << general << without({1}) << 0;
  // An issue period starting 2026-01-06 holds no settled document, so there is no paid original
  // for a copy to match.
  QTest::newRow("paid copies: settled documents outside the issue period give nothing")
      << Command::PaidCopies
      << Filter{.mode = Mode::General, .emissaoStart = QDate(2026, 1, 6), .emissaoEnd = QDate(2026, 1, 31)} << all
      << 0;
  // X9/1 and Z0/1 belong to no sale and P6/2 belongs to the status 6 sale; the spared count is 2.
  QTest::newRow("orphans: open documents of no sale or a cancelled one; settled of no sale kept")
      << Command::Orphans << general << without({4, 5, 7}) << 2;
}

void TestReceivablesMaintenance::commands() {
  QFETCH(Command, command);
  QFETCH(Filter, filter);
  QFETCH(QStringList, left);
  QFETCH(int, spared);
  // Every row starts with nine documents, from init.
  const int before = documents().size();
  Outcome outcome;
  QString error;
  QVERIFY2(runCommand(QSqlDatabase::database(), command, filter, &outcome, &error), qPrintable(error));
  QCOMPARE(documents(), left);
  // The deleted count must equal the drop in documents, for example 9 - 4 = 5 in the first row.
  QCOMPARE(outcome.deleted, before - int(left.size()));
  QCOMPARE(outcome.spared, spared);
  // No settled document ever goes.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where pgto is not null")), 4);
  // One audit row per document deleted, naming it.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER' and operacao = 'E' "
                               "and favorecido = ?"),
                {insurer_}),
           outcome.deleted);
  // init emptied the audit table, so any row beyond one per deletion fails here.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), outcome.deleted);
}

void TestReceivablesMaintenance::summaryText() {
  // With spared at zero the summary is a single line; a spared count adds a second line, and a
  // deleted count of zero is still written out.
  QCOMPARE(summary({.deleted = 3}), QStringLiteral("3 documentos excluídos"));
  QCOMPARE(linkSummary(2), QStringLiteral("2 documentos vinculados"));
  QCOMPARE(summary({.deleted = 0, .spared = 2}), QStringLiteral("0 documentos excluídos\n2 documentos baixados mantidos"));
}

void TestReceivablesMaintenance::twoWorkstationsDeleteOnce() {
  // Three rounds, each from a fresh fixture, give the two deletions more chances to overlap.
  for (int round = 0; round < 3; ++round) {
    init();
    Outcome outcomes[2];
    atTwoWorkstations([&](QSqlDatabase db, int i, QString *error) {
      // Open mode with no filter lists the same five open documents at both workstations.
      return deleteConsulted(db, {.mode = Mode::Open}, &outcomes[i], error);
    });
    // A failure inside atTwoWorkstations returned only from the helper, so the test stops here.
    if (QTest::currentTestFailed()) return;
    // The counts add up to five only if no document was counted by both workstations; the five
    // audit rows below also rule out doubled audit rows.
    QCOMPARE(outcomes[0].deleted + outcomes[1].deleted, 5);
    QCOMPARE(documents(), (QStringList{"P1/1", "P6/1", "X9/2", "Z0/2"}));
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 5);
  }
}

void TestReceivablesMaintenance::linking_data() {
  QTest::addColumn<QStringList>("setup");  // statements run first, %1 the insurer's code
  QTest::addColumn<Link>("command");
  QTest::addColumn<Filter>("filter");       // Link::All
  QTest::addColumn<QString>("doc");         // the listed document's number (Row, Proposal)
  QTest::addColumn<QString>("apolice");     // Row: the "Apólice" filter
  QTest::addColumn<bool>("byProposal");     // Row: the "Proposta" filter filled
  QTest::addColumn<QString>("sale");        // Proposal: the proposal of the sale typed, empty for a code of none
  QTest::addColumn<QStringList>("after");   // links() afterwards
  QTest::addColumn<QString>("error");       // the refusal, empty when it runs
  // What links() reads when nothing is linked.
  const QStringList none{"P1/1:-", "P1/1:-", "P1/2:-", "P6/1:-", "P6/2:-", "X9/1:-", "X9/2:-", "Z0/1:-", "Z0/2:-"};
  // What links() reads after linkAll in General mode: every P1 and P6 document, settled or open,
  // has its sale, and X9 and Z0 have none.
  const QStringList sales{"P1/1:P1", "P1/1:P1", "P1/2:P1", "P6/1:P6", "P6/2:P6",
                          "X9/1:-",  "X9/2:-",  "Z0/1:-",  "Z0/2:-"};
  const Filter general{.mode = Mode::General};
  // One more open document, issued 2026-01-07; %1 is the debtor, %2 the doc and %3 the
  // installment.
  const QString extraOpen = QStringLiteral(
      "insert into docreceber (cliente, doc, parc, emissao, vencto, valor, liquido) "
      "values (%1, '%2', %3, '2026-01-07', '2026-02-05', 10, 10)");
  QTest::newRow("all: each proposal's documents, settled and open, to its sale; no sale, no link")
      << QStringList{} << Link::All << general << QString() << QString() << false << QString() << sales << QString();
  QTest::newRow("all: the proposal filter holds")
      << QStringList{} << Link::All << Filter{.mode = Mode::General, .doc = QStringLiteral("P6")} << QString()
      << QString() << false << QString()
      << QStringList{"P1/1:-", "P1/1:-", "P1/2:-", "P6/1:P6", "P6/2:P6", "X9/1:-", "X9/2:-", "Z0/1:-", "Z0/2:-"}
      << QString();
  QTest::newRow("all: no document issued in the period")
      << QStringList{} << Link::All
      << Filter{.mode = Mode::General, .emissaoStart = QDate(2026, 3, 1), .emissaoEnd = QDate(2026, 3, 31)}
      << QString() << QString() << false << QString() << none << QString();
  // arg("%1", "P1", "2") fills %2 and %3 and writes "%1" back, so linking() later puts the
  // insurer's code there; the second open P1/2 makes linkAll refuse and link nothing at all.
  QTest::newRow("all: a second open installment 2 of P1 refuses the whole run")
      << QStringList{extraOpen.arg("%1", "P1", "2")} << Link::All << general << QString() << QString() << false
      << QString() << none + QStringList{"P1/2:-"} << ReceivablesMaintenance::linkClash(QStringLiteral("P1"), 2);
  // P6/2 starts linked to P1's sale; linkAll with the P6 filter moves it to P6 and also links
  // P6/1, so two documents change.
  QTest::newRow("all: every document of the pair, one linked to another sale too")
      << QStringList{QStringLiteral("update docreceber set producao = (select codigo from seguros where proposta "
                                    "= 'P1') where doc = 'P6' and parc = 2")}
      << Link::All << Filter{.mode = Mode::General, .doc = QStringLiteral("P6")} << QString() << QString() << false
      << QString()
      << QStringList{"P1/1:-", "P1/1:-", "P1/2:-", "P6/1:P6", "P6/2:P6", "X9/1:-", "X9/2:-", "Z0/1:-", "Z0/2:-"}
      << QString();
  QTest::newRow("row: by proposal")
      << QStringList{} << Link::Row << general << QStringLiteral("P6") << QString() << true << QString()
      << QStringList{"P1/1:-", "P1/1:-", "P1/2:-", "P6/1:P6", "P6/2:P6", "X9/1:-", "X9/2:-", "Z0/1:-", "Z0/2:-"}
      << QString();
  // Sale P1's contract becomes AP1, so the documents with nf AP1, indexes 0 and 2, are linked and
  // the open P1/1 copy with no nf stays unlinked.
  QTest::newRow("row: by policy, only the documents of that policy")
      << QStringList{QStringLiteral("update seguros set contrato = 'AP1' where proposta = 'P1'")} << Link::Row
      << general << QStringLiteral("P1") << QStringLiteral("AP1") << false << QString()
      << QStringList{"P1/1:P1", "P1/1:-", "P1/2:P1", "P6/1:-", "P6/2:-", "X9/1:-", "X9/2:-", "Z0/1:-", "Z0/2:-"}
      << QString();
  // With neither apolice nor byProposal set, the link would reach every document of the insurer,
  // so it is refused with kLinkNeedsFilter.
  QTest::newRow("row: neither filter would take every document of the insurer")
      << QStringList{} << Link::Row << general << QStringLiteral("P1") << QString() << false << QString() << none
      << ReceivablesMaintenance::kLinkNeedsFilter;
  // A proposal with no sale is not a refusal: the call succeeds and links nothing.
  QTest::newRow("row: no sale of that proposal links nothing")
      << QStringList{} << Link::Row << general << QStringLiteral("X9") << QString() << true << QString() << none
      << QString();
  QTest::newRow("proposal: the typed sale")
      << QStringList{} << Link::Proposal << general << QStringLiteral("X9") << QString() << false
      << QStringLiteral("P1")
      << QStringList{"P1/1:-", "P1/1:-", "P1/2:-", "P6/1:-", "P6/2:-", "X9/1:P1", "X9/2:P1", "Z0/1:-", "Z0/2:-"}
      << QString();
  // An empty sale makes linking() pass code 999999, which no sale in this fixture has.
  QTest::newRow("proposal: a code of no sale")
      << QStringList{} << Link::Proposal << general << QStringLiteral("X9") << QString() << false << QString()
      << none << ReceivablesMaintenance::kSaleNotFound;
  // The X9/1 issued 2026-01-07 is already open on sale P1, so linking the other X9 documents to P1
  // would give that sale two open X9/1, and the call is refused.
  QTest::newRow("proposal: beside an open installment of that sale and number already")
      << QStringList{extraOpen.arg("%1", "X9", "1"),
                     QStringLiteral("update docreceber set producao = (select codigo from seguros where proposta "
                                    "= 'P1') where doc = 'X9' and parc = 1 and emissao = '2026-01-07'")}
      << Link::Proposal << general << QStringLiteral("X9") << QString() << false << QStringLiteral("P1")
      << none + QStringList{"X9/1:P1"} << ReceivablesMaintenance::linkClash(QStringLiteral("X9"), 1);
}

void TestReceivablesMaintenance::linking() {
  QFETCH(QStringList, setup);
  QFETCH(Link, command);
  QFETCH(Filter, filter);
  QFETCH(QString, doc);
  QFETCH(QString, apolice);
  QFETCH(bool, byProposal);
  QFETCH(QString, sale);
  QFETCH(QStringList, after);
  QFETCH(QString, error);
  for (const QString &statement : setup)
    QVERIFY(run(statement.contains(u'%') ? statement.arg(insurer_) : statement));
  const QStringList before = links();
  const QSqlDatabase db = QSqlDatabase::database();
  const int saleCode =
      sale.isEmpty() ? 999999 : rows(QStringLiteral("select codigo from seguros where proposta = ?"), {sale});
  // Because it starts at -1, a count that the function never sets cannot match the changes counted
  // below.
  int linked = -1;
  QString why;
  bool ok = false;
  switch (command) {
    case Link::All:
      ok = linkAll(db, filter, &linked, &why);
      break;
    case Link::Row:
      ok = linkRow(db, insurer_, doc, apolice, byProposal, &linked, &why);
      break;
    case Link::Proposal:
      ok = linkToSale(db, insurer_, doc, saleCode, &linked, &why);
      break;
  }
  // Compared before the outcome, so a refused call must leave every link exactly as it was.
  QCOMPARE(links(), after);
  if (!error.isEmpty()) {
    QVERIFY(!ok);
    QCOMPARE(why, error);
    // A refusal writes no audit row.
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
    return;
  }
  QVERIFY2(ok, qPrintable(why));
  int changed = 0;
  // Counts the positions whose link changed, for example 2 in the row that moves P6/2; setup runs
  // before before is read, so both lists have the same length.
  for (int i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  QCOMPARE(linked, changed);
  // One audit row per document linked, naming the debtor.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER' and operacao = 'A' "
                               "and favorecido = ?"),
                {insurer_}),
           linked);
  // The total count rules out audit rows of any other kind.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), linked);
}

void TestReceivablesMaintenance::twoWorkstationsLinkOnce() {
  for (int round = 0; round < 3; ++round) {
    init();
    int linked[2] = {0, 0};
    atTwoWorkstations([&](QSqlDatabase db, int i, QString *error) {
      // Both workstations link, in General mode, the same five documents of P1 and P6.
      return linkAll(db, {.mode = Mode::General}, &linked[i], error);
    });
    if (QTest::currentTestFailed()) return;
    // A total of five means each document was linked by only one workstation; the filter counts
    // entries whose proposal begins with P.
    QCOMPARE(linked[0] + linked[1], 5);
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 5);
    QCOMPARE(links().filter(QStringLiteral(":P")).size(), 5);
  }
}

QTEST_GUILESS_MAIN(TestReceivablesMaintenance)
#include "tst_receivablesmaintenance.moc"
