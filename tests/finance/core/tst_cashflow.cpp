// The cash-flow ledger typed by hand: entries and transfers (both sides or neither), their change and
// deletion reaching the other side of a transfer, refused input writing nothing, the consultation's filter,
// cost-centre shares, and two workstations deleting one transfer at once.
#include <QtTest>
#include <QSqlQuery>
#include <QThread>

#include "data/connection.h"
#include "data/session.h"
#include "finance/core/cashflow.h"
#include "tests/support/testdatabase.h"

using CashFlow::Entry;

namespace {

// The single day every helper entry carries, so the ledger and audit strings below can be compared
// literally.
const QDate kDay(2026, 3, 10);

// Builds an entry with fixed origin, history and plan account, so each test varies only the
// account, side, amount and document; 100000 centavos is the amount the expectations print as
// "1.000,00". The expectations show the stored account and history in upper case even when the
// test passes "aa".
Entry entry(const QString &conta, bool credit, qint64 centavos, const QString &doc = QStringLiteral("TR1")) {
  return {.conta = conta,
          .data = kDay,
          .doc = doc,
          .docorigem = QStringLiteral("ORIG"),
          .historico = QStringLiteral("transf. entre contas"),
          .planoconta = QStringLiteral("1.01"),
          .credit = credit,
          .valor = Money::fromCentavos(centavos)};
}

// conta|tipo|credito|debito|doc|historico of every ledger row, in key order; null amounts as "-".
QStringList ledger() {
  // Ordering by codigo lists a transfer's rows in writing order; the expectations put the entry's
  // own account first and the counter-entry second.
  QSqlQuery q(QStringLiteral("select conta, tipo, credito, debito, doc, historico, data from financeiro "
                             "order by codigo"));
  QStringList out;
  // An empty credit or debit column prints as "-", so each row shows which side carries the
  // amount.
  auto amount = [](const QVariant &v) { return v.isNull() ? QStringLiteral("-") : Money::fromStored(v).toString(); };
  // The date is printed as ISO so this column does not follow the Brazilian default locale that
  // the amounts use.
  while (q.next())
    out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
               .arg(q.value(0).toString(), q.value(1).toString(), amount(q.value(2)), amount(q.value(3)),
                    q.value(4).toString(), q.value(5).toString(), q.value(6).toDate().toString(Qt::ISODate));
  return out;
}

// In the order written: the table has no key, so a full read follows its insertion order.
QStringList audits() {
  // coalesce turns a missing reason into an empty last field, so insert audits still end in "|",
  // as the cost-centre expectations show.
  return firstColumn(QStringLiteral("select concat(rotina, '|', operacao, '|', historico, '|', valor, '|', "
                                    "coalesce(obs, '')) from rastro"));
}

}  // namespace

// QtTest calls initTestCase once, then init before every test function and before every data row
// of a data-driven one.
class TestCashFlow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void entryAndTransfer_data();
  void entryAndTransfer();
  void refusedCounterEntryLeavesNeither();
  void badInputWritesNothing_data();
  void badInputWritesNothing();
  void changeTakesTheCounterEntry_data();
  void changeTakesTheCounterEntry();
  void deleteTakesTheCounterEntry_data();
  void deleteTakesTheCounterEntry();
  void twoWorkstationsDeleteOneTransferOnce();
  void filter_data();
  void filter();
  void historiesIncludeOtherWriters();
  void costCentreShares();
  void transferDocument();
};

// The login name becomes the operator stamped on written rows, and the two accounts inserted here
// persist, because init never clears contascorrente.
void TestCashFlow::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Set before any amount is formatted, so values read "1.000,00" with a dot for thousands and a
  // comma for decimals.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("CAIXA"));
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('AA', 'BANCO A'), "
                             "('BB', 'BANCO B')")));
}

// Clearing the three written tables before each row keeps ledger() and audits() showing only what
// the current row wrote.
void TestCashFlow::init() {
  QVERIFY(run(QStringLiteral("delete from financeiro")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QVERIFY(run(QStringLiteral("delete from centrocusto")));
}

void TestCashFlow::entryAndTransfer_data() {
  QTest::addColumn<bool>("credit");
  QTest::addColumn<QString>("contra");
  QTest::addColumn<QStringList>("expected");
  const QString h = QStringLiteral("|TR1|TRANSF. ENTRE CONTAS|2026-03-10");
  QTest::newRow("entrada, no contra account") << true << QString() << QStringList{"AA|C|1.000,00|-" + h};
  QTest::newRow("saida, no contra account") << false << QString() << QStringList{"AA|D|-|1.000,00" + h};
  // The lowercase "bb" shows the contra account is matched regardless of case and stored as "BB".
  QTest::newRow("saida from A to B") << false << "bb" << QStringList{"AA|D|-|1.000,00" + h, "BB|C|1.000,00|-" + h};
  QTest::newRow("entrada into A from B") << true << "BB"
                                         << QStringList{"AA|C|1.000,00|-" + h, "BB|D|-|1.000,00" + h};
}

// One entry of 1000,00 from AA, with or without a contra account, then a check of the rows, their
// mutual links, the operator stamp and the audit trail.
void TestCashFlow::entryAndTransfer() {
  QFETCH(bool, credit);
  QFETCH(QString, contra);
  QFETCH(QStringList, expected);
  CashFlow::Saved saved;
  QString error;
  QVERIFY2(CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("aa"), credit, 100000), contra, &saved,
                            &error),
           qPrintable(error));
  QCOMPARE(ledger(), expected);
  QVERIFY(saved.codigo > 0);
  // A counter-entry code is returned only when a contra account was given; otherwise it stays
  // zero.
  QCOMPARE(saved.contrapartida > 0, !contra.isEmpty());
  // The two sides name each other; a single entry names nothing.
  QCOMPARE(scalar(QStringLiteral("select coalesce(contrapartida, 0) from financeiro where codigo = ?"),
                  {saved.codigo})
               .toInt(),
           saved.contrapartida);
  if (saved.contrapartida)
    QCOMPARE(scalar(QStringLiteral("select contrapartida from financeiro where codigo = ?"), {saved.contrapartida})
                 .toInt(),
             saved.codigo);
  // Every written row must carry operator CAIXA, an operation date and a time shaped hh:mm:ss,
  // since each "_" in LIKE matches exactly one character.
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro where operador = 'CAIXA' and data_operacao is not "
                               "null and hora_operacao like '__:__:__'")),
           expected.size());
  const QStringList written = audits();
  // One audit row per ledger row: one for a single entry, two for a transfer.
  QCOMPARE(written.size(), expected.size());
  // The audit value is in whole reais (1000 for 100000 centavos), and its reason field holds the
  // type letter, the day as dd/MM/yyyy and the plan account.
  QCOMPARE(written.first(), QStringLiteral("FINANCEIRO|I|AA - TR1 TRANSF. ENTRE CONTAS|1000|%1 10/03/2026 1.01")
                                .arg(credit ? "C" : "D"));
}

void TestCashFlow::refusedCounterEntryLeavesNeither() {
  // The refusal hits only the BB row, which is written after AA in the same call; the empty ledger
  // then proves AA's row was undone too.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("financeiro"), QStringLiteral("NEW.conta = 'BB'"),
                               QStringLiteral("conta bloqueada")));
  CashFlow::Saved saved;
  QString error;
  const bool ok = CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("AA"), false, 100000),
                                   QStringLiteral("BB"), &saved, &error);
  // Lifted before any check, so a failing QVERIFY, which returns at once, cannot leave the refusal
  // active for later tests.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("conta bloqueada")), qPrintable(error));
  QCOMPARE(ledger(), QStringList());
  QCOMPARE(audits(), QStringList());
}

// Each row breaks one rule and names the exact message expected; the zero-value row uses a contra
// account, so the value check applies to transfers as well.
void TestCashFlow::badInputWritesNothing_data() {
  QTest::addColumn<QString>("conta");
  QTest::addColumn<QString>("contra");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QDate>("data");
  QTest::addColumn<qint64>("centavos");
  QTest::addColumn<QString>("message");
  QTest::newRow("unknown account") << "ZZ" << "" << "D1" << kDay << qint64(100) << CashFlow::kAccountNotFound;
  QTest::newRow("unknown contra account") << "AA" << "ZZ" << "D1" << kDay << qint64(100) << CashFlow::kAccountNotFound;
  QTest::newRow("contra account without document") << "AA" << "BB" << "" << kDay << qint64(100)
                                                   << CashFlow::kContraNeedsDoc;
  QTest::newRow("no date") << "AA" << "" << "D1" << QDate() << qint64(100) << CashFlow::kInvalidDate;
  QTest::newRow("zero value") << "AA" << "BB" << "D1" << kDay << qint64(0) << CashFlow::kInvalidValue;
  QTest::newRow("negative value") << "AA" << "" << "D1" << kDay << qint64(-100) << CashFlow::kInvalidValue;
}

// The date is overwritten after building the entry so a row can pass an invalid QDate; neither a
// ledger row nor an audit row may appear.
void TestCashFlow::badInputWritesNothing() {
  QFETCH(QString, conta);
  QFETCH(QString, contra);
  QFETCH(QString, doc);
  QFETCH(QDate, data);
  QFETCH(qint64, centavos);
  QFETCH(QString, message);
  Entry e = entry(conta, true, centavos, doc);
  e.data = data;
  CashFlow::Saved saved;
  QString error;
  QVERIFY(!CashFlow::insert(QSqlDatabase::database(), e, contra, &saved, &error));
  QCOMPARE(error, message);
  QCOMPARE(ledger(), QStringList());
  QCOMPARE(audits(), QStringList());
}

// The change turns a 1000,00 withdrawal from AA into 700,00 with a new document, day and history;
// h is the tail every resulting row shares.
void TestCashFlow::changeTakesTheCounterEntry_data() {
  QTest::addColumn<QString>("contra");
  QTest::addColumn<bool>("changeSecond");  // change the counter-entry's side instead of the entry's
  QTest::addColumn<bool>("credit");        // the changed row's new type
  QTest::addColumn<QStringList>("expected");
  const QString h = QStringLiteral("|TR2|OUTRO|2026-03-12");
  QTest::newRow("entry alone, saida becomes entrada") << "" << false << true << QStringList{"AA|C|700,00|-" + h};
  QTest::newRow("transfer changed from its first side")
      << "BB" << false << false << QStringList{"AA|D|-|700,00" + h, "BB|C|700,00|-" + h};
  // Editing BB, the counter-entry, as a credit leaves the transfer's direction unchanged, so the
  // expectation matches the previous row's.
  QTest::newRow("transfer changed from its counter-entry")
      << "BB" << true << true << QStringList{"AA|D|-|700,00" + h, "BB|C|700,00|-" + h};
  // Making AA's side a credit flips the counter-entry to a debit.
  QTest::newRow("transfer turned round") << "BB" << false << true
                                         << QStringList{"AA|C|700,00|-" + h, "BB|D|-|700,00" + h};
}

void TestCashFlow::changeTakesTheCounterEntry() {
  QFETCH(QString, contra);
  QFETCH(bool, changeSecond);
  QFETCH(bool, credit);
  QFETCH(QStringList, expected);
  CashFlow::Saved saved;
  QString error;
  QVERIFY2(CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("AA"), false, 100000), contra, &saved,
                            &error),
           qPrintable(error));
  // Picks which row of the pair is edited; the entry built next names that row's account.
  const int changed = changeSecond ? saved.contrapartida : saved.codigo;
  Entry e = entry(changeSecond ? QStringLiteral("BB") : QStringLiteral("AA"), credit, 70000, QStringLiteral("TR2"));
  e.data = QDate(2026, 3, 12);
  e.historico = QStringLiteral("outro");
  QVERIFY2(CashFlow::update(QSqlDatabase::database(), changed, e, &error), qPrintable(error));
  QCOMPARE(ledger(), expected);
  // One 'A' audit per row changed, at the new value of 700 whole reais, so a transfer yields two.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'A' and valor = 700")), expected.size());
  // Both accounts still balance each other across a transfer.
  if (!contra.isEmpty())
    QCOMPARE(scalar(QStringLiteral("select sum(coalesce(credito, 0) - coalesce(debito, 0)) from financeiro")).toDouble(),
             0.0);
}

// removed is how many ledger rows a deletion must take: one for a lone entry, two for a transfer
// from either side.
void TestCashFlow::deleteTakesTheCounterEntry_data() {
  QTest::addColumn<QString>("contra");
  QTest::addColumn<bool>("fromSecond");
  QTest::addColumn<int>("removed");
  QTest::newRow("entry alone") << "" << false << 1;
  QTest::newRow("transfer from its first side") << "BB" << false << 2;
  QTest::newRow("transfer from its counter-entry") << "BB" << true << 2;
}

// Inserts an unrelated entry and the entry under test, clears the insert audits, then deletes from
// the chosen side and checks what is left.
void TestCashFlow::deleteTakesTheCounterEntry() {
  QFETCH(QString, contra);
  QFETCH(bool, fromSecond);
  QFETCH(int, removed);
  QString error;
  CashFlow::Saved other, saved;
  // A movement of another document on the same day stays.
  QVERIFY2(CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("CX"), true, 5000, QStringLiteral("X9")),
                            QString(), &other, &error),
           qPrintable(error));
  QVERIFY2(CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("AA"), false, 100000), contra, &saved,
                            &error),
           qPrintable(error));
  // Only the deletion's audits remain after this, so their count equals the rows removed.
  QVERIFY(run(QStringLiteral("delete from rastro")));
  int count = 0;
  QVERIFY2(CashFlow::remove(QSqlDatabase::database(), fromSecond ? saved.contrapartida : saved.codigo,
                            QStringLiteral("lancado em duplicidade"), &count, &error),
           qPrintable(error));
  QCOMPARE(count, removed);
  // 5000 centavos prints as "50,00"; this row shares the day but has document X9 and must survive.
  QCOMPARE(ledger(), QStringList{"CX|C|50,00|-|X9|TRANSF. ENTRE CONTAS|2026-03-10"});
  const QStringList written = audits();
  QCOMPARE(written.size(), removed);
  // Each deletion audit has operation E, the old value of 1000 reais and the given reason at the
  // end.
  for (const QString &a : written)
    QVERIFY2(a.startsWith(QStringLiteral("FINANCEIRO|E|")) && a.endsWith(QStringLiteral("|1000|lancado em duplicidade")),
             qPrintable(a));
  // Gone meanwhile: nothing to delete, said so.
  QVERIFY(!CashFlow::remove(QSqlDatabase::database(), saved.codigo, QStringLiteral("x"), &count, &error));
  QCOMPARE(error, CashFlow::kRowGone);
}

// Two threads delete the same transfer at once, one from each side; three rounds give the race
// more chances to overlap.
void TestCashFlow::twoWorkstationsDeleteOneTransferOnce() {
  for (int round = 0; round < 3; ++round) {
    QVERIFY(run(QStringLiteral("delete from financeiro")));
    QVERIFY(run(QStringLiteral("delete from rastro")));
    CashFlow::Saved saved;
    QString error;
    QVERIFY2(CashFlow::insert(QSqlDatabase::database(), entry(QStringLiteral("AA"), false, 100000),
                              QStringLiteral("BB"), &saved, &error),
             qPrintable(error));
    QVERIFY(run(QStringLiteral("delete from rastro")));
    bool ok[2] = {false, false};
    QString errors[2];
    int counts[2] = {0, 0};
    QList<QThread *> threads;
    for (int i = 0; i < 2; ++i) {
      // One workstation at each side of the transfer.
      const int codigo = i == 0 ? saved.codigo : saved.contrapartida;
      // i and codigo are captured by value because the loop variables change; each thread writes
      // only its own slot of ok, errors and counts.
      threads << QThread::create([&, i, codigo] {
        const QString name = QStringLiteral("estacao%1").arg(i);
        {
          // A QSqlDatabase connection is used only in the thread that created it, so each thread
          // opens its own copy under its own name.
          if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
          ok[i] = CashFlow::remove(QSqlDatabase::database(name), codigo, QStringLiteral("motivo"), &counts[i],
                                   &errors[i]);
          QSqlDatabase::database(name).close();
        }
        // Called after the inner block ends so no handle to the connection remains in scope when
        // it is removed.
        QSqlDatabase::removeDatabase(name);
      });
    }
    for (QThread *t : threads) t->start();
    for (QThread *t : threads) QVERIFY(t->wait(60000));
    qDeleteAll(threads);
    // Exactly one workstation may succeed; the other must find the rows already gone.
    QCOMPARE(int(ok[0]) + int(ok[1]), 1);
    const int loser = ok[0] ? 1 : 0;
    QCOMPARE(errors[loser], CashFlow::kRowGone);
    // The winner removes both rows, and only two 'E' audits exist, so nothing is deleted or
    // audited twice.
    QCOMPARE(counts[1 - loser], 2);
    QCOMPARE(ledger(), QStringList());
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = 'E'")), 2);
  }
}

// message "-" means the filter is accepted; any other value, including an empty one, is the exact
// error expected from mayFilter.
void TestCashFlow::filter_data() {
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QDate>("end");
  QTest::addColumn<QString>("conta");
  QTest::addColumn<QString>("historico");
  QTest::addColumn<QString>("message");  // "-" when the filter runs
  QTest::addColumn<QStringList>("docs");
  const QDate d1(2026, 3, 1), d2(2026, 3, 31);
  // A missing end date is refused with an empty message rather than an error text.
  QTest::newRow("no end date does nothing") << d1 << QDate() << "" << "" << "" << QStringList();
  QTest::newRow("end before start") << d2 << d1 << "" << "" << CashFlow::kEndBeforeStart << QStringList();
  QTest::newRow("the period, by date, type and document")
      << d1 << d2 << "" << "" << "-" << QStringList{"A2", "A1", "B1", "P%1"};
  QTest::newRow("one account") << d1 << d2 << "bb" << "" << "-" << QStringList{"B1"};
  // "ALUG" matches anywhere within the history, so both March rent rows come back.
  QTest::newRow("history contained") << d1 << d2 << "" << "ALUG" << "-" << QStringList{"A2", "A1"};
  QTest::newRow("a typed % is a percent sign") << d1 << d2 << "" << "10%" << "-" << QStringList{"P%1"};
  QTest::newRow("one day") << QDate(2026, 3, 5) << QDate(2026, 3, 5) << "" << "" << "-" << QStringList{"B1", "P%1"};
}

// Rows are written straight with SQL, then the built statement and its bound values are run and
// the documents listed.
void TestCashFlow::filter() {
  QFETCH(QDate, start);
  QFETCH(QDate, end);
  QFETCH(QString, conta);
  QFETCH(QString, historico);
  QFETCH(QString, message);
  QFETCH(QStringList, docs);
  const QString insert = QStringLiteral("insert into financeiro (conta, data, doc, historico, tipo, credito, debito) "
                                        "values (?, ?, ?, ?, ?, ?, ?)");
  QVERIFY(run(insert, {"AA", QDate(2026, 3, 2), "A1", "ALUGUEL", "D", QVariant(), 10}));
  QVERIFY(run(insert, {"AA", QDate(2026, 3, 2), "A2", "ALUGUEL", "C", 10, QVariant()}));
  QVERIFY(run(insert, {"BB", QDate(2026, 3, 5), "B1", "TARIFA", "C", 5, QVariant()}));
  QVERIFY(run(insert, {"CX", QDate(2026, 3, 5), "P%1", "JUROS 10%", "D", QVariant(), 1}));
  QVERIFY(run(insert, {"AA", QDate(2026, 4, 1), "A3", "ALUGUEL", "D", QVariant(), 10}));
  const CashFlow::Filter f{.start = start, .end = end, .conta = conta, .historico = historico};
  QString error;
  // Acceptance must match exactly the rows marked "-"; for the others the error text is checked
  // and the row ends early.
  QCOMPARE(CashFlow::mayFilter(f, &error), message == QStringLiteral("-"));
  if (message != QStringLiteral("-")) {
    QCOMPARE(error, message);
    return;
  }
  const CashFlow::Statement s = CashFlow::listing(f);
  QSqlQuery q;
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QStringList got;
  while (q.next()) got << q.value(QStringLiteral("doc")).toString();
  QCOMPARE(got, docs);
}

// Rows typed directly mimic other writers: a repeated history must appear once, the null one not
// at all, and mixed case must be kept.
void TestCashFlow::historiesIncludeOtherWriters() {
  QVERIFY(run(QStringLiteral("insert into financeiro (conta, data, historico, tipo, credito) values "
                             "('AA', '2026-01-01', 'Vlr ref rec 12', 'C', 1), ('AA', '2026-01-02', 'Vlr ref rec 12', "
                             "'C', 1), ('BB', '2026-01-02', 'TARIFA', 'D', 1), ('BB', '2026-01-02', null, 'D', 1)")));
  QStringList list;
  QString error;
  QVERIFY2(CashFlow::histories(QSqlDatabase::database(), &list, &error), qPrintable(error));
  // Sorted first, because the comparison ignores the order histories() returns.
  list.sort();
  QCOMPARE(list, (QStringList{"TARIFA", "Vlr ref rec 12"}));
}

// Shares of a payment are attached to an entry and found again by its document, day and side; a
// receipt with the same document and day forms a separate list.
void TestCashFlow::costCentreShares() {
  QString error;
  const Entry paid = entry(QStringLiteral("AA"), false, 30000, QStringLiteral("NF77"));
  int first = 0, second = 0;
  QVERIFY2(CashFlow::addShare(QSqlDatabase::database(), paid, {QStringLiteral("sp"), Money::fromCentavos(10000)},
                              &first, &error),
           qPrintable(error));
  QVERIFY2(CashFlow::addShare(QSqlDatabase::database(), paid, {QStringLiteral("RJ"), Money::fromCentavos(20000)},
                              &second, &error),
           qPrintable(error));
  // A receipt of the same document and day is another list.
  QVERIFY2(CashFlow::addShare(QSqlDatabase::database(), entry(QStringLiteral("AA"), true, 100, QStringLiteral("NF77")),
                              {QStringLiteral("MG"), Money::fromCentavos(100)}, nullptr, &error),
           qPrintable(error));
  // An empty code with a value is refused with kShareIncomplete.
  QVERIFY(!CashFlow::addShare(QSqlDatabase::database(), paid, {QString(), Money::fromCentavos(1)}, nullptr, &error));
  QCOMPARE(error, CashFlow::kShareIncomplete);

  // Reads each listed share's code and amount, taking saida and falling back to entrada when saida
  // is null; a failed query yields its error text as the list.
  auto listed = [&](const Entry &e) {
    const CashFlow::Statement s = CashFlow::shares(e);
    QSqlQuery q;
    QStringList out;
    if (!execBound(q, s.sql, s.values, &error)) return QStringList{error};
    while (q.next())
      out << q.value("sigla_transp").toString() + u'|' +
                 Money::fromStored(q.value(q.value("saida").isNull() ? "entrada" : "saida")).toString();
    return out;
  };
  // "sp" is stored upper-cased, and the MG receipt share is absent from the payment's list.
  QCOMPARE(listed(paid), (QStringList{"SP|100,00", "RJ|200,00"}));
  // A payment share is stored as type 'P' with no entrada and no favorecido, and carries the
  // entry's history.
  QCOMPARE(rows(QStringLiteral("select count(*) from centrocusto where tipo = 'P' and entrada is null "
                               "and favorecido is null and historico = 'TRANSF. ENTRE CONTAS'")),
           2);
  QVERIFY2(CashFlow::removeShare(QSqlDatabase::database(), first, QStringLiteral("errado"), &error), qPrintable(error));
  QCOMPARE(listed(paid), QStringList{"RJ|200,00"});
  // Inserts audit in whole reais with an empty reason; only the removal carries the reason given.
  QCOMPARE(audits(), (QStringList{"CENTRO CUSTO|I|SP - TRANSF. ENTRE CONTAS|100|", "CENTRO CUSTO|I|RJ - TRANSF. ENTRE CONTAS|200|",
                                  "CENTRO CUSTO|I|MG - TRANSF. ENTRE CONTAS|1|",
                                  "CENTRO CUSTO|E|SP - TRANSF. ENTRE CONTAS|100|errado"}));
  // The same code cannot be removed twice; the second try reports kRowGone.
  QVERIFY(!CashFlow::removeShare(QSqlDatabase::database(), first, QStringLiteral("de novo"), &error));
  QCOMPARE(error, CashFlow::kRowGone);
}

void TestCashFlow::transferDocument() {
  // The document is day, month and two-digit year, a space, then hour, minute and second, each
  // field padded to two digits.
  QCOMPARE(CashFlow::transferDocument(QDateTime(QDate(2026, 12, 3), QTime(8, 5, 2))), QStringLiteral("031226 080502"));
}

// Runs the tests under QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCashFlow)
#include "tst_cashflow.moc"
