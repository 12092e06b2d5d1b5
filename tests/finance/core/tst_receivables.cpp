// The receivables' logic on a database of its own: settlements in full and in part with their remainder and
// cash-flow credit, cancellations with their reversing debit, the level rules, two workstations at once, a
// refused ledger entry, the audited saves, and the consultation's modes, filters and totals.
#include <QtTest>
#include <QSqlQuery>

#include <thread>

#include "data/session.h"
#include "finance/core/receivables.h"
#include "tests/support/testdatabase.h"

using namespace Receivables;

namespace {

// Read once when the program starts; every date in the tests is an offset from it, and
// settlementOf passes it as .today, so the code under test and the expected values share one
// "today".
const QDate kToday = QDate::currentDate();
// Marks a blank bound in the settlementFilters_data columns; settlementFilters then leaves
// pgtoStart or pgtoEnd unset. It lies far outside the offsets the rows use, which run from -15 to
// 0.
constexpr int kNoDate = 9999;

// Inserts one receivable and returns its cod. Both valor and liquido get the net amount, and
// emissao is 30 days back. Keys in `more` are merged last, so they replace a base column such as
// docorigem or add ones such as pgto and valorpago.
int document(int cliente, const QString &doc, double liquido, const QDate &vencto = kToday.addDays(10),
             const QVariantMap &more = {}) {
  QVariantMap columns{{QStringLiteral("cliente"), cliente},
                      {QStringLiteral("doc"), doc},
                      {QStringLiteral("nf"), QStringLiteral("AP-1")},
                      {QStringLiteral("emissao"), kToday.addDays(-30)},
                      {QStringLiteral("vencto"), vencto},
                      {QStringLiteral("valor"), liquido},
                      {QStringLiteral("liquido"), liquido}};
  columns.insert(more);
  return insertRow(QStringLiteral("docreceber"), columns);
}

// Builds a valid settlement on account BB1 with payment today and level "1". Tests change single
// fields from here. The default passes the level rules because a level below "5" may still settle
// on today's date.
Settlement settlementOf(int cod, const QString &paid, bool remainder = true) {
  return {.cod = cod,
          .conta = QStringLiteral("BB1"),
          .planoconta = QStringLiteral("11101001"),
          .pgto = kToday,
          .valorpago = Money::parse(paid),
          .docorigem = QStringLiteral("FAT-9"),
          .remainder = remainder,
          .level = QStringLiteral("1"),
          .today = kToday};
}

// The account's balance in the cash-flow ledger, in centavos.
qlonglong balance() {
  // Rounds each row to centavos before summing, so float columns add up exactly. For example, a
  // credit of 250.5 gives 25050. The inner coalesce covers rows that have only a credit or only a
  // debit; the outer one gives 0 on an empty ledger.
  return scalar(QStringLiteral("select coalesce(sum(round(coalesce(credito, 0) * 100) - round(coalesce(debito, 0) * 100)), 0) "
                               "from financeiro where conta = 'BB1'"))
      .toLongLong();
}

// A NULL column comes back as the text "null", so a compare shows it apart from any amount.
// Otherwise the value is formatted in the pt_BR locale set in initTestCase, for example "60,00".
QString amountOf(const QString &sql, const QVariantList &values) {
  const QVariant v = scalar(sql, values);
  return v.isNull() ? QStringLiteral("null") : Money::fromStored(v).toString();
}

}  // namespace

// Each test function, and each data row of a data-driven one, starts on docreceber, financeiro and
// rastro emptied by init. The debtors and the account made in initTestCase are kept.
class TestReceivables : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  // Runs after every test function, even one that failed partway, so TestDatabase::allow is called
  // before the next test whatever the previous one set with TestDatabase::refuse.
  void cleanup() { TestDatabase::allow(); }

  void settlement_data();
  void settlement();
  void levelRules_data();
  void levelRules();
  void incompleteSettlementWritesNothing_data();
  void incompleteSettlementWritesNothing();
  void cancellationReturnsTheAccountBalance();
  void secondWorkstationBooksNothing_data();
  void secondWorkstationBooksNothing();
  void refusedLedgerEntryLeavesTheDocumentOpen();
  void savesAndDeletionAreAudited();
  void consultation_data();
  void consultation();
  void settlementFilters_data();
  void settlementFilters();
  void rowStates();

 private:
  // Ids made once in initTestCase and reused by every test, since init never clears clientes or
  // adma.
  int acme_ = 0, zeta_ = 0, adm_ = 0;
};

void TestReceivables::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // The expected amounts in the data tables use comma decimals, such as "100,00", so Money text
  // must be formatted in this locale.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The settlement test expects the ledger credit's operador column to carry this login.
  Session::instance().login(QStringLiteral("OPERADOR"));
  acme_ = insertRow(QStringLiteral("clientes"),
                    {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE SA")}, {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  zeta_ = insertRow(QStringLiteral("clientes"),
                    {{QStringLiteral("nome"), QStringLiteral("ZETA SEGUROS SA")}, {QStringLiteral("fantasia"), QStringLiteral("ZETA")}});
  adm_ = insertRow(QStringLiteral("adma"), {{QStringLiteral("nome"), QStringLiteral("ADM UM")}, {QStringLiteral("ativo"), QStringLiteral("S")}});
  // All three ids must be non-zero, since document(0, ...) stands for a document without a debtor
  // in savesAndDeletionAreAudited.
  QVERIFY(acme_ && zeta_ && adm_);
  // Account BB1 is the one settlementOf books into and the one balance() sums.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

// Counts such as count(*) from financeiro assume these tables start empty for each data row.
void TestReceivables::init() {
  for (const char *table : {"docreceber", "financeiro", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

// The rows trace the split of a partial payment. For 100,00 paid 60,00, the document's liquido
// drops to 60,00 and a remainder "12345/01" of 40,00 is made. A document that already ends in /NN
// gets the next number in its last segment: /01 becomes /02, and A/B/07 becomes A/B/08. The
// history reads "por conta" whenever less than the net is paid, even when no remainder is wanted.
// A full payment or an overpayment keeps liquido at 100,00 and makes no remainder.
void TestReceivables::settlement_data() {
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QString>("net");
  QTest::addColumn<QString>("paid");
  QTest::addColumn<bool>("remainder");  // the answer to "Confirma Lançamento?"
  QTest::addColumn<QString>("history");
  QTest::addColumn<QString>("liquidoAfter");
  QTest::addColumn<QString>("remainderDoc");  // empty: none made
  QTest::addColumn<QString>("remainderValue");
  QTest::newRow("partial makes /01") << "12345" << "100,00" << "60,00" << true << "Vlr ref rec por conta ACME SAUDE SA"
                                     << "60,00" << "12345/01" << "40,00";
  QTest::newRow("remainder paid partly again") << "12345/01" << "40,00" << "10,00" << true
                                               << "Vlr ref rec por conta ACME SAUDE SA" << "10,00" << "12345/02" << "30,00";
  QTest::newRow("several slashes") << "A/B/07" << "50,00" << "20,00" << true << "Vlr ref rec por conta ACME SAUDE SA"
                                   << "20,00" << "A/B/08" << "30,00";
  QTest::newRow("whole centavos") << "777" << "100,00" << "33,33" << true << "Vlr ref rec por conta ACME SAUDE SA"
                                  << "33,33" << "777/01" << "66,67";
  QTest::newRow("no to the remainder") << "12345" << "100,00" << "60,00" << false
                                       << "Vlr ref rec por conta ACME SAUDE SA" << "100,00" << "" << "";
  QTest::newRow("overpayment") << "12345" << "100,00" << "120,00" << true << "Vlr ref rec ACME SAUDE SA" << "100,00" << ""
                               << "";
  QTest::newRow("paid in full") << "12345" << "100,00" << "100,00" << true << "Vlr ref rec ACME SAUDE SA" << "100,00"
                                << "" << "";
}

void TestReceivables::settlement() {
  QFETCH(QString, doc);
  QFETCH(QString, net);
  QFETCH(QString, paid);
  QFETCH(bool, remainder);
  QFETCH(QString, history);
  QFETCH(QString, liquidoAfter);
  QFETCH(QString, remainderDoc);
  QFETCH(QString, remainderValue);
  const QDate due = kToday.addDays(5);
  // The adma value is set so the remainder document can be checked for having copied it.
  const int cod = document(acme_, doc, Money::parse(net).toDouble(), due, {{QStringLiteral("adma"), adm_}});
  Settled settled;
  QString error;
  QVERIFY2(settle(QSqlDatabase::database(), settlementOf(cod, paid, remainder), &settled, &error), qPrintable(error));

  QCOMPARE(storedDate(scalar(QStringLiteral("select pgto from docreceber where cod = ?"), {cod})), kToday);
  QCOMPARE(amountOf(QStringLiteral("select valorpago from docreceber where cod = ?"), {cod}), paid);
  QCOMPARE(amountOf(QStringLiteral("select liquido from docreceber where cod = ?"), {cod}), liquidoAfter);
  QCOMPARE(scalar(QStringLiteral("select concat(conta, '|', planoconta, '|', docorigem) from docreceber where cod = ?"), {cod})
               .toString(),
           QStringLiteral("BB1|11101001|FAT-9"));
  // One credit of the amount paid.
  QCOMPARE(firstColumn(QStringLiteral("select concat(tipo, '|', historico, '|', doc, '|', operador) from financeiro")),
           QStringList{QStringLiteral("C|%1|%2|OPERADOR").arg(history, doc.left(15))});
  // init emptied the ledger, so the balance is just this credit. For example, 33,33 paid gives
  // 3333 centavos.
  QCOMPARE(balance(), Money::parse(paid).centavos());
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', obs) from rastro")),
           QStringList{QStringLiteral("B|BAIXA MANUAL")});

  QCOMPARE(settled.remainderDoc, remainderDoc);
  // The only second row can be the remainder document.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), remainderDoc.isEmpty() ? 1 : 2);
  if (!remainderDoc.isEmpty()) {
    QSqlQuery q;
    // Selects the remainder row by excluding the original cod.
    QVERIFY(q.exec(QStringLiteral("select * from docreceber where cod <> %1").arg(cod)) && q.next());
    QCOMPARE(q.value("doc").toString(), remainderDoc);
    QCOMPARE(Money::fromStored(q.value("valor")).toString(), remainderValue);
    QCOMPARE(Money::fromStored(q.value("liquido")).toString(), remainderValue);
    QCOMPARE(q.value("cliente").toInt(), acme_);
    QCOMPARE(q.value("adma").toInt(), adm_);
    // The remainder keeps the original due date, but its emissao is the settlement day and it is
    // still unpaid.
    QCOMPARE(storedDate(q.value("vencto")), due);
    QCOMPARE(storedDate(q.value("emissao")), kToday);
    QVERIFY(q.value("pgto").isNull());
  }
}

// A level below "5", or an empty one, may settle only with today's payment date; "5" may backdate.
// Only "5" may cancel. In the cancel rows the settlement itself runs at full access, so only
// cancel's level is under test.
void TestReceivables::levelRules_data() {
  QTest::addColumn<QString>("level");
  QTest::addColumn<int>("daysBefore");  // the payment date, days before today
  QTest::addColumn<bool>("cancelToo");  // then cancel it
  QTest::addColumn<QString>("refusal");  // empty: allowed
  QTest::newRow("below 5 today") << "4" << 0 << false << "";
  QTest::newRow("below 5 another date") << "4" << 3 << false << kOtherDate;
  QTest::newRow("no level another date") << "" << 3 << false << kOtherDate;
  QTest::newRow("full level another date") << "5" << 3 << false << "";
  QTest::newRow("below 5 cancels") << "4" << 0 << true << kNoCancelRight;
  QTest::newRow("full level cancels") << "5" << 0 << true << "";
}

void TestReceivables::levelRules() {
  QFETCH(QString, level);
  QFETCH(int, daysBefore);
  QFETCH(bool, cancelToo);
  QFETCH(QString, refusal);
  const int cod = document(acme_, QStringLiteral("L1"), 80.0);
  Settlement s = settlementOf(cod, QStringLiteral("80,00"));
  s.pgto = kToday.addDays(-daysBefore);
  // For a cancel row the settlement must succeed, so the row's level is kept for the cancel call
  // alone.
  s.level = cancelToo ? kFullAccess : level;
  Settled settled;
  QString error;
  const bool settledOk = settle(QSqlDatabase::database(), s, &settled, &error);
  if (!cancelToo) {
    QCOMPARE(settledOk, refusal.isEmpty());
    QCOMPARE(error, refusal);
    // A refused settlement writes nothing: no ledger entry, and pgto stays null.
    QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where pgto is not null")), refusal.isEmpty() ? 1 : 0);
    return;
  }
  QVERIFY2(settledOk, qPrintable(error));
  // The row's level is passed to cancel.
  const bool cancelled = cancel(QSqlDatabase::database(), cod, QStringLiteral("ENGANO"), level, &error);
  QCOMPARE(cancelled, refusal.isEmpty());
  QCOMPARE(error, refusal);
  // A refused cancellation leaves the document settled and books no reversing debit.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where pgto is null")), refusal.isEmpty() ? 1 : 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro where tipo = 'D'")), refusal.isEmpty() ? 1 : 0);
}

// Each row removes one required field. A zero amount and a negative amount count as incomplete
// too.
void TestReceivables::incompleteSettlementWritesNothing_data() {
  QTest::addColumn<QString>("missing");
  QTest::newRow("account") << "conta";
  QTest::newRow("chart account") << "planoconta";
  QTest::newRow("payment date") << "pgto";
  QTest::newRow("nothing paid") << "zero";
  QTest::newRow("negative amount") << "negative";
}

void TestReceivables::incompleteSettlementWritesNothing() {
  QFETCH(QString, missing);
  const int cod = document(acme_, QStringLiteral("I1"), 100.0);
  Settlement s = settlementOf(cod, QStringLiteral("100,00"));
  if (missing == u"conta") s.conta.clear();
  if (missing == u"planoconta") s.planoconta.clear();
  if (missing == u"pgto") s.pgto = {};
  if (missing == u"zero") s.valorpago = Money();
  if (missing == u"negative") s.valorpago = Money::fromCentavos(-10000);
  Settled settled;
  QString error;
  // Every row is refused with the same kIncomplete text and leaves the document open, with no
  // ledger entry.
  QVERIFY(!settle(QSqlDatabase::database(), s, &settled, &error));
  QCOMPARE(error, kIncomplete);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where pgto is null")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
}

void TestReceivables::cancellationReturnsTheAccountBalance() {
  // An entry already in the account, and a settlement on an earlier day.
  QVERIFY(run(QStringLiteral("insert into financeiro (conta, data, tipo, credito) values ('BB1', ?, 'C', 250.5)"), {kToday}));
  // The earlier 250,50 credit makes this non-zero, so the test shows that cancelling removes only
  // this settlement's amount rather than clearing the account.
  const qlonglong before = balance();
  const int cod = document(acme_, QStringLiteral("C1"), 100.0);
  // 99,99 on a net of 100,00 with no remainder. The payment is backdated 7 days, which needs
  // kFullAccess.
  Settlement s = settlementOf(cod, QStringLiteral("99,99"), false);
  s.pgto = kToday.addDays(-7);
  s.level = kFullAccess;
  Settled settled;
  QString error;
  QVERIFY2(settle(QSqlDatabase::database(), s, &settled, &error), qPrintable(error));
  // 99,99 adds 9999 centavos.
  QCOMPARE(balance(), before + 9999);
  QVERIFY2(cancel(QSqlDatabase::database(), cod, QStringLiteral("PAGO EM DUPLICIDADE"), kFullAccess, &error),
           qPrintable(error));
  QCOMPARE(balance(), before);
  // The reversing debit is dated on the original payment date, not on today. It carries the
  // settlement's chart account, and its operador stays NULL.
  QCOMPARE(firstColumn(QStringLiteral("select concat(historico, '|', planoconta, '|', coalesce(operador, 'null')) "
                                      "from financeiro where tipo = 'D' and data = ?"),
                       {s.pgto}),
           QStringList{QStringLiteral("Vlr ref cancelamento da baixa ACME SAUDE SA|11101001|null")});
  // Cancelling clears every settlement field on the document, so it is open again.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where cod = ? and pgto is null and conta is null and "
                               "planoconta is null and valorpago is null and docorigem is null"),
                {cod}),
           1);
  // The trail keeps one row for the settlement (B) and one for the cancellation (C), each with the
  // amount paid, stored with a dot.
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', obs, '|', valor) from rastro order by operacao")),
           (QStringList{QStringLiteral("B|BAIXA MANUAL|99.99"), QStringLiteral("C|PAGO EM DUPLICIDADE|99.99")}));
}

void TestReceivables::secondWorkstationBooksNothing_data() {
  QTest::addColumn<bool>("cancelling");
  QTest::newRow("settled twice") << false;
  QTest::newRow("cancelled twice") << true;
}

// Two connections act on one document. The first changes it and books a ledger row inside an open
// transaction. The second runs settle or cancel from another thread. After the first commits, the
// second must refuse because the document's state has changed.
void TestReceivables::secondWorkstationBooksNothing() {
  QFETCH(bool, cancelling);
  const int cod = document(acme_, QStringLiteral("W1"), 100.0);
  QString error;
  Settled settled;
  // When testing cancel, the document is settled first so there is something to undo. ledgerBefore
  // includes that credit.
  if (cancelling) QVERIFY2(settle(QSqlDatabase::database(), settlementOf(cod, "100,00"), &settled, &error), qPrintable(error));
  const int ledgerBefore = rows(QStringLiteral("select count(*) from financeiro"));

  // The first workstation is in the middle of its command: the document changed, not yet committed.
  QVERIFY2(openCopy(QSqlDatabase::defaultConnection, QStringLiteral("first"), &error), qPrintable(error));
  {
    QSqlDatabase first = QSqlDatabase::database(QStringLiteral("first"));
    QVERIFY(first.transaction());
    // Raw SQL plays the first workstation's command, so it writes no trail row.
    QVERIFY(execBound(first,
                      cancelling ? QStringLiteral("update docreceber set pgto = null, valorpago = null where cod = ?")
                                 : QStringLiteral("update docreceber set pgto = curdate(), valorpago = 100 where cod = ?"),
                      {cod}, &error));
    QVERIFY(execBound(first, QStringLiteral("insert into financeiro (conta, data, tipo, credito) values ('BB1', curdate(), 'C', 1)"),
                      {}, &error));

    // The second workstation runs the same command meanwhile, on a connection of its own.
    bool secondOk = true;
    QString secondError;
    // A Qt SQL connection may be used only in the thread that created it, so the second opens,
    // uses and removes its own connection inside the thread.
    std::thread second([&] {
      QString e;
      if (!openCopy(QSqlDatabase::defaultConnection, QStringLiteral("second"), &e)) {
        secondError = e;
        // secondOk is set to true so the QVERIFY(!secondOk) below fails when no connection could
        // be opened.
        secondOk = true;  // reported below as a failure to connect
        return;
      }
      {
        // This inner scope drops the QSqlDatabase handle before removeDatabase, which Qt expects
        // when it removes a connection.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("second"));
        Settled s2;
        secondOk = cancelling ? cancel(db, cod, QStringLiteral("DE NOVO"), kFullAccess, &secondError)
                              : settle(db, settlementOf(cod, QStringLiteral("100,00")), &s2, &secondError);
      }
      QSqlDatabase::removeDatabase(QStringLiteral("second"));
    });
    // Gives the second thread time to reach the document while the first still holds its
    // uncommitted change, so the concurrent path is exercised rather than a plain second run after
    // the commit.
    QTest::qWait(400);  // the second is waiting on the document
    QVERIFY(first.commit());
    // Join before reading secondOk and secondError, which the thread writes.
    second.join();
    QVERIFY(!secondOk);
    QCOMPARE(secondError, cancelling ? kAlreadyOpen : kAlreadySettled);
  }
  // Runs after `first` went out of scope at the closing brace above.
  QSqlDatabase::removeDatabase(QStringLiteral("first"));
  // Only the first workstation's entry was booked.
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), ledgerBefore + 1);
  // The first wrote no trail and the second was refused, so no trail row exists for the operation.
  // In the cancel case the settlement's own B row is left out of the count by the operacao filter.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where operacao = ?"), {cancelling ? "C" : "B"}), 0);
}

// With every insert into financeiro refused, a partial settlement of 60,00 must roll back all of
// its writes. liquido stays 100 rather than 60, no "/01" remainder is made, and no trail row is
// written.
void TestReceivables::refusedLedgerEntryLeavesTheDocumentOpen() {
  const int cod = document(acme_, QStringLiteral("F1"), 100.0);
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("financeiro"), QStringLiteral("1=1"),
                               QStringLiteral("Lançamento recusado")));
  Settled settled;
  QString error;
  QVERIFY(!settle(QSqlDatabase::database(), settlementOf(cod, QStringLiteral("60,00")), &settled, &error));
  QVERIFY2(error.contains(QStringLiteral("Lançamento recusado")), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where cod = ? and pgto is null and valorpago is null and "
                               "liquido = 100"),
                {cod}),
           1);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

// Insert, update and remove each leave one trail row. Its historico joins doc, debtor name and nf,
// and its favorecido holds the debtor id. Ordered by operacao, the rows read A, E, I.
void TestReceivables::savesAndDeletionAreAudited() {
  QSqlDatabase db = QSqlDatabase::database();
  DocumentFields f{.cliente = acme_,
           .doc = QStringLiteral("N1"),
           .nf = QStringLiteral("AP9"),
           .emissao = kToday,
           .vencto = kToday.addDays(30),
           .valor = Money::parse(QStringLiteral("10,10")),
           .liquido = Money::parse(QStringLiteral("9,90")),
           .parc = 2};
  int cod = 0;
  QString error;
  QVERIFY2(insert(db, f, &cod, &error), qPrintable(error));
  bool found = false;
  QVERIFY(exists(db, acme_, QStringLiteral("N1"), &found, &error) && found);
  QVERIFY(exists(db, zeta_, QStringLiteral("N1"), &found, &error) && !found);
  Document d;
  QVERIFY2(load(db, cod, &d, &error), qPrintable(error));
  QCOMPARE(d.parc.toInt(), 2);
  QCOMPARE(d.clienteNome, QStringLiteral("ACME SAUDE SA"));
  QCOMPARE(Money::fromStored(d.liquido).toString(), QStringLiteral("9,90"));
  // Insert stores tipo "OU", though DocumentFields sets no tipo here.
  QCOMPARE(scalar(QStringLiteral("select tipo from docreceber where cod = ?"), {cod}).toString(), QStringLiteral("OU"));

  f.cliente = zeta_;
  // An empty liquido is written as NULL by update, not left at the old 9,90.
  f.liquido.reset();
  QVERIFY2(update(db, cod, f, &error), qPrintable(error));
  QVERIFY(scalar(QStringLiteral("select liquido from docreceber where cod = ?"), {cod}).isNull());
  QVERIFY2(remove(db, cod, QStringLiteral("LANÇADO ERRADO"), &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', historico, '|', favorecido, '|', coalesce(obs, '')) "
                                      "from rastro order by operacao")),
           (QStringList{QStringLiteral("A|N1 ZETA SEGUROS SA AP9|%1|").arg(zeta_),
                        QStringLiteral("E|N1 ZETA SEGUROS SA AP9|%1|LANÇADO ERRADO").arg(zeta_),
                        QStringLiteral("I|N1 ACME SAUDE SA AP9|%1|").arg(acme_)}));
  // A document that is gone is an error, not a silent success.
  QVERIFY(!update(db, cod, f, &error));
  // The row was removed above, so update has no document to change.
  QCOMPARE(error, kNotFound);

  // The opening removes the documents left without a debtor, and only those.
  document(0, QStringLiteral("LIXO"), 1.0);
  // Inserted beside the debtor-less "LIXO" row (cliente 0): after the clean-up only this one may
  // remain.
  document(acme_, QStringLiteral("BOM"), 1.0);
  QVERIFY2(openingCleanUp(db, &error), qPrintable(error));
  QCOMPARE(firstColumn(QStringLiteral("select doc from docreceber")), QStringList{QStringLiteral("BOM")});
}

// Due dates are days from today: V2 -9, V1 -5, F1 0, 5%OFF +1, F2 +20, P1 -20 (paid yesterday). A
// document due today is upcoming, not overdue. Ordered by due date, overdue totals 10+20 = 30,00,
// upcoming 30+1,11+40 = 71,11, and open 101,11. General adds the settled P1 at its liquido:
// 151,11.
void TestReceivables::consultation_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QString>("insurer");  // "acme", "zeta" or empty
  QTest::addColumn<bool>("byInsurer");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QString>("total");
  // Documents: V1 acme overdue 10,00; V2 zeta overdue 20,00; F1 zeta due later 30,00; F2 acme due later 40,00;
  // P1 acme settled 50,00; "5%OFF" acme due later 1,11.
  QTest::newRow("overdue") << int(Mode::Overdue) << "" << "" << false << QStringList{"V2", "V1"} << "30,00";
  QTest::newRow("upcoming") << int(Mode::Upcoming) << "" << "" << false << QStringList{"F1", "5%OFF", "F2"} << "71,11";
  QTest::newRow("open") << int(Mode::Open) << "" << "" << false << QStringList{"V2", "V1", "F1", "5%OFF", "F2"}
                        << "101,11";
  QTest::newRow("general") << int(Mode::General) << "" << "" << false
                           << QStringList{"P1", "V2", "V1", "F1", "5%OFF", "F2"} << "151,11";
  // The same open documents, grouped by debtor: ACME's V1, 5%OFF and F2, then ZETA's V2 and F1,
  // each group by due date.
  QTest::newRow("by insurer") << int(Mode::Open) << "" << "" << true << QStringList{"V1", "5%OFF", "F2", "V2", "F1"}
                              << "101,11";
  // Only ZETA's documents: 20,00 + 30,00.
  QTest::newRow("insurer") << int(Mode::General) << "" << "zeta" << false << QStringList{"V2", "F1"} << "50,00";
  // doc is matched as a prefix of the document number.
  QTest::newRow("number prefix") << int(Mode::General) << "V" << "" << false << QStringList{"V2", "V1"} << "30,00";
  QTest::newRow("typed wildcard is literal") << int(Mode::General) << "5%" << "" << false << QStringList{"5%OFF"}
                                             << "1,11";
  // Typed text with a quote is matched as plain text, so the query still runs and lists nothing.
  QTest::newRow("typed quote") << int(Mode::General) << "X' OR '1'='1" << "" << false << QStringList{} << "";
  // With no rows the total prints as an empty string, not "0,00".
  QTest::newRow("nothing matches: empty total") << int(Mode::Overdue) << "F" << "" << false << QStringList{} << "";
}

void TestReceivables::consultation() {
  QFETCH(int, mode);
  QFETCH(QString, doc);
  QFETCH(QString, insurer);
  QFETCH(bool, byInsurer);
  QFETCH(QStringList, listed);
  QFETCH(QString, total);
  document(acme_, QStringLiteral("V1"), 10.0, kToday.addDays(-5));
  document(zeta_, QStringLiteral("V2"), 20.0, kToday.addDays(-9));
  document(zeta_, QStringLiteral("F1"), 30.0, kToday);
  document(acme_, QStringLiteral("F2"), 40.0, kToday.addDays(20));
  // P1 is settled by giving it pgto and valorpago directly.
  document(acme_, QStringLiteral("P1"), 50.0, kToday.addDays(-20),
           {{QStringLiteral("pgto"), kToday.addDays(-1)}, {QStringLiteral("valorpago"), 50.0}});
  document(acme_, QStringLiteral("5%OFF"), 1.11, kToday.addDays(1));

  Filter f{.mode = Mode(mode), .doc = doc, .byInsurer = byInsurer, .today = kToday};
  // The debtor filter is set only for rows that name an insurer.
  if (!insurer.isEmpty()) f.cliente = insurer == u"acme" ? acme_ : zeta_;
  const Statement s = listing(f);
  // The sort keys and their columns must pair up one for one.
  QCOMPARE(listingKeys(f).size(), listingKeyColumns(f).size());
  QSqlQuery q;
  QString error;
  // listing returns the statement without an ordering; the test appends listingKeys so the listed
  // order can be compared exactly.
  QVERIFY2(execBound(q, s.sql + QStringLiteral(" order by ") + listingKeys(f).join(QStringLiteral(", ")), s.values, &error),
           qPrintable(error));
  QStringList docs;
  while (q.next()) docs << q.value(QStringLiteral("doc")).toString();
  QCOMPARE(docs, listed);
  Money sum;
  // The total is computed by its own query, and it must agree with the rows listed.
  QVERIFY2(totalOf(QSqlDatabase::database(), f, &sum, &error), qPrintable(error));
  QCOMPARE(totalText(sum), total);
}

// The payment period filters on pgto, which only the settled P1 and P2 have. The open modes leave
// settled documents out, so an open mode with a payment period, or with the origin FAT-2 (only
// P2), lists nothing. A period with a start and no end applies no payment filter: all six rows by
// due date, 10+20+30+40+50+60 = 210,00.
void TestReceivables::settlementFilters_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("from");  // the payment period, in days from today; kNoDate leaves a date blank
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("docorigem");
  QTest::addColumn<bool>("byInsurer");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QString>("total");
  // Documents: V1 acme overdue 10,00 "FAT-1"; V2 zeta overdue 20,00; F1 zeta due today 30,00 "FAT-1"; F2 acme
  // due later 40,00; P1 acme settled yesterday 50,00 "FAT-1"; P2 zeta settled 10 days ago 60,00 "FAT-2".
  // Every mode's total sums exactly the documents it lists.
  const int none = kNoDate;
  QTest::newRow("general, payment period") << int(Mode::General) << -2 << 0 << "" << false << QStringList{"P1"}
                                           << "50,00";
  // Origin FAT-1 covers P1, V1 and F1: 50+10+30 = 90,00.
  QTest::newRow("general, origin") << int(Mode::General) << none << none << "FAT-1" << false
                                   << QStringList{"P1", "V1", "F1"} << "90,00";
  // Paid within the last 15 days with origin FAT-2 leaves only P2, paid 10 days ago.
  QTest::newRow("general, both") << int(Mode::General) << -15 << 0 << "FAT-2" << false << QStringList{"P2"} << "60,00";
  QTest::newRow("general, period without its end") << int(Mode::General) << -2 << none << "" << false
                                                   << QStringList{"P2", "P1", "V2", "V1", "F1", "F2"} << "210,00";
  QTest::newRow("overdue, origin") << int(Mode::Overdue) << none << none << "FAT-1" << false << QStringList{"V1"}
                                   << "10,00";
  QTest::newRow("upcoming, origin") << int(Mode::Upcoming) << none << none << "FAT-1" << false << QStringList{"F1"}
                                    << "30,00";
  QTest::newRow("open, origin") << int(Mode::Open) << none << none << "FAT-1" << false << QStringList{"V1", "F1"}
                                << "40,00";
  QTest::newRow("open by insurer, origin") << int(Mode::Open) << none << none << "FAT-1" << true
                                           << QStringList{"V1", "F1"} << "40,00";
  QTest::newRow("open, a settled origin") << int(Mode::Open) << none << none << "FAT-2" << true << QStringList{}
                                          << "";
  QTest::newRow("overdue, payment period") << int(Mode::Overdue) << -15 << 0 << "" << false << QStringList{} << "";
  QTest::newRow("upcoming, payment period") << int(Mode::Upcoming) << -15 << 0 << "" << false << QStringList{}
                                            << "";
  QTest::newRow("open by insurer, payment period") << int(Mode::Open) << -15 << 0 << "" << true << QStringList{}
                                                   << "";
}

void TestReceivables::settlementFilters() {
  QFETCH(int, mode);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, docorigem);
  QFETCH(bool, byInsurer);
  QFETCH(QStringList, listed);
  QFETCH(QString, total);
  const QString fat1 = QStringLiteral("FAT-1");
  document(acme_, QStringLiteral("V1"), 10.0, kToday.addDays(-5), {{QStringLiteral("docorigem"), fat1}});
  document(zeta_, QStringLiteral("V2"), 20.0, kToday.addDays(-9));
  document(zeta_, QStringLiteral("F1"), 30.0, kToday, {{QStringLiteral("docorigem"), fat1}});
  document(acme_, QStringLiteral("F2"), 40.0, kToday.addDays(20));
  document(acme_, QStringLiteral("P1"), 50.0, kToday.addDays(-20),
           {{QStringLiteral("pgto"), kToday.addDays(-1)}, {QStringLiteral("valorpago"), 50.0},
            {QStringLiteral("docorigem"), fat1}});
  document(zeta_, QStringLiteral("P2"), 60.0, kToday.addDays(-30),
           {{QStringLiteral("pgto"), kToday.addDays(-10)}, {QStringLiteral("valorpago"), 60.0},
            {QStringLiteral("docorigem"), QStringLiteral("FAT-2")}});

  Filter f{.mode = Mode(mode), .docorigem = docorigem, .byInsurer = byInsurer, .today = kToday};
  // Bounds are set only when the row gives one, so a kNoDate bound stays unset in the Filter.
  if (from != kNoDate) f.pgtoStart = kToday.addDays(from);
  if (to != kNoDate) f.pgtoEnd = kToday.addDays(to);
  const Statement s = listing(f);
  QSqlQuery q;
  QString error;
  QVERIFY2(execBound(q, s.sql + QStringLiteral(" order by ") + listingKeys(f).join(QStringLiteral(", ")), s.values, &error),
           qPrintable(error));
  QStringList docs;
  // The debtors of the listed rows, to compare with the insurer groups below.
  QSet<int> debtors;
  while (q.next()) {
    docs << q.value(QStringLiteral("doc")).toString();
    debtors << q.value(QStringLiteral("cliente")).toInt();
  }
  QCOMPARE(docs, listed);
  // Read by insurer, a page holds the documents of the debtors the groups name: the same filters.
  if (byInsurer) {
    // The group statement must apply the same filters as the listing. Its column 1 holds the
    // debtor id, and the set of grouped debtors must equal the listed debtors, including when both
    // are empty.
    const Statement groups = insurerGroups(f);
    QSet<int> grouped;
    QVERIFY2(execBound(q, groups.sql, groups.values, &error), qPrintable(error));
    while (q.next()) grouped << q.value(1).toInt();
    QCOMPARE(grouped, debtors);
  }
  Money sum;
  QVERIFY2(totalOf(QSqlDatabase::database(), f, &sum, &error), qPrintable(error));
  QCOMPARE(totalText(sum), total);
}

void TestReceivables::rowStates() {
  // A fixed date, so these cases do not depend on kToday.
  const QDate today(2026, 5, 10);
  // An unpaid document due before today is overdue; one due today is upcoming.
  QCOMPARE(rowState(QVariant(), QDate(2026, 5, 9), today), RowState::Overdue);
  QCOMPARE(rowState(QVariant(), today, today), RowState::Upcoming);
  // A payment date makes the row settled whatever its due date.
  QCOMPARE(rowState(QDate(2026, 5, 1), QDate(2026, 4, 1), today), RowState::Settled);
  // The old "no date" counts as open.
  QCOMPARE(rowState(QDate(1899, 12, 30), QDate(2026, 4, 1), today), RowState::Overdue);
}

// Builds main with a QCoreApplication, which QSqlDatabase and the event loop in QTest::qWait need;
// no widgets are used.
QTEST_GUILESS_MAIN(TestReceivables)
#include "tst_receivables.moc"
