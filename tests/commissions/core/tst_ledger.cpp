// The producer ledger's logic on a database of its own: balances, the opening clean-up, saves with their
// payment side effects, deletions and receipts, each command whole or not at all.
#include <QtTest>
#include <QSqlQuery>

#include "commissions/core/ledger.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using Sides = QList<QPair<double, double>>;  // credit and debit of each entry

namespace {

// The period that the balance, listing and payment tests filter on. An entry dated on kStart
// belongs to the period, so it never counts toward the opening balance.
const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);

// Row codes created once in initTestCase and read by every test. init empties only the ledger-side
// tables, so these parties stay in place from test to test.
struct Ids {
  int producer = 0, other = 0;     // fornecedores
  int acme = 0, zeta = 0;          // clientes (insurers)
  // ana and bruno are found through the name filters. pct's name holds a percent sign, which shows
  // whether typed filter text is matched literally.
  int ana = 0, bruno = 0, pct = 0; // seguros_clientes
};

// One ledger entry; amounts as the decimal text they are stored from.
int entry(const QDate &date, int producer, double credit, double debit, int insurer, int insured,
          const QString &history = {}, const QString &proposal = {}) {
  // Inserts straight into the table without going through Ledger, with vendedor equal to repasse
  // and saldo set to -1.0. A row still holding -1.0 after computeBalance is one the computation
  // never gave a balance.
  return insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), date},
                                                      {QStringLiteral("repasse"), producer},
                                                      {QStringLiteral("vendedor"), producer},
                                                      {QStringLiteral("credito"), credit},
                                                      {QStringLiteral("debito"), debit},
                                                      {QStringLiteral("seguradora"), insurer},
                                                      {QStringLiteral("segurado"), insured},
                                                      {QStringLiteral("historico"), history},
                                                      {QStringLiteral("proposta"), proposal},
                                                      {QStringLiteral("saldo"), -1.0}});
}

}  // namespace

// QtTest runs each private slot against one shared database. init runs before every test function
// and every data row, and cleanup lifts any refusal installed with TestDatabase::refuse, so a
// refused write in one test cannot affect the next.
class TestLedger : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup() { TestDatabase::allow(); }

  void openingBalance_data();
  void openingBalance();
  void runningBalanceCoversTheFilteredEntries_data();
  void runningBalanceCoversTheFilteredEntries();
  void setBasedBalanceEqualsTheWalk_data();
  void setBasedBalanceEqualsTheWalk();
  void listingFindsEntriesWithoutInsurerAndTakesTypedTextLiterally();
  void openingCleanUpTakesOnlyTheMonthsEmptyGeneratedEntries();
  void paymentReportTakesTheProducersDebitsOfThePeriod();
  void saveWritesThePaymentSideEffect_data();
  void saveWritesThePaymentSideEffect();
  void refusedWriteLeavesNothing_data();
  void refusedWriteLeavesNothing();
  void saveRefusesAnIncompletePayment_data();
  void saveRefusesAnIncompletePayment();
  void removeAuditsAndKeepsThePayable();
  void receiptsFromTwoConnectionsGetDifferentNumbers();
  void receiptRefusesWhatCannotBeWritten_data();
  void receiptRefusesWhatCannotBeWritten();

 private:
  // Codes of the parties inserted in initTestCase. The entry helper also uses 0 to mean "no
  // insurer" or "no insured".
  Ids ids_;
};

void TestLedger::initTestCase() {
  QString error;
  // A fresh database for the whole run; every insert below goes into it.
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Sets the Brazilian Portuguese locale. Money::toString expectations such as "120,15", and the
  // month name in the receipt's date line, are written for it.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The logged-in name is the OPERADOR value the save test expects in the operador columns of
  // docpagar and financeiro.
  Session::instance().login(QStringLiteral("OPERADOR"));
  ids_.producer = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                             {QStringLiteral("nome"), QStringLiteral("REPASSE UM LTDA")},
                                                             {QStringLiteral("apelido"), QStringLiteral("REPASSE UM")},
                                                             {QStringLiteral("cpf"), QStringLiteral("12345678909")}});
  ids_.other = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                          {QStringLiteral("apelido"), QStringLiteral("OUTRO")}});
  // The clientes rows act as insurers; the tests refer to them only by code, plus the names held
  // in ids_.
  ids_.acme = insertRow(QStringLiteral("clientes"),
                        {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")}, {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  ids_.zeta = insertRow(QStringLiteral("clientes"),
                        {{QStringLiteral("nome"), QStringLiteral("ZETA SAUDE")}, {QStringLiteral("fantasia"), QStringLiteral("ZETA")}});
  ids_.ana = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA SOUZA")}});
  ids_.bruno = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("BRUNO LIMA")}});
  ids_.pct = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("100% SAUDE")}});
  // Every code has to be non-zero, because 0 is the "none" the entry helper passes for insurer and
  // insured. A zero id would look like an absent party.
  QVERIFY(ids_.producer && ids_.other && ids_.acme && ids_.zeta && ids_.ana && ids_.bruno && ids_.pct);
  // The bank account BB1 that the cheque, transfer and cash-to-account saves name.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

// Runs before every test function and every data row. It deletes entries, payables, cash-flow
// rows, audit rows and sales, and leaves the parties from initTestCase alone.
void TestLedger::init() {
  for (const char *table : {"conta_produtor", "docpagar", "financeiro", "rastro", "seguros"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

void TestLedger::openingBalance_data() {
  QTest::addColumn<Sides>("before");  // credit, debit of entries dated before the period
  QTest::addColumn<QString>("expected");
  QTest::newRow("nothing before") << Sides{} << "0,00";
  // 100 + 50,25 − 30,10 = 120,15.
  QTest::newRow("credits less debits") << Sides{{100.0, 0}, {50.25, 0}, {0, 30.1}} << "120,15";
  QTest::newRow("debits above credits") << Sides{{10.0, 0}, {0, 25.0}} << "-15,00";
  // These amounts are inexact as binary doubles, yet they must sum to exactly 0,00.
  QTest::newRow("centavos add exactly") << Sides{{0.1, 0}, {0.2, 0}, {0, 0.3}} << "0,00";
  // A side whose sum is not above 0 counts as 0.
  QTest::newRow("negative credit sum") << Sides{{-5.0, 0}, {0, 3.0}} << "-3,00";
}

void TestLedger::openingBalance() {
  QFETCH(Sides, before);
  QFETCH(QString, expected);
  // Each earlier entry gets a February day of its own, starting on the 1st.
  int day = 1;
  for (const auto &[credit, debit] : before) entry(QDate(2026, 2, day++), ids_.producer, credit, debit, ids_.acme, 0);
  // Never counted: the first day of the period, and another producer's entry.
  entry(kStart, ids_.producer, 1000, 0, ids_.acme, 0);
  // Same day as the first February entry but a different producer, so openingBalance has to filter
  // on producer as well as date.
  entry(QDate(2026, 2, 1), ids_.other, 500, 0, ids_.acme, 0);
  Money opening;
  QString error;
  // The opening balance is this producer's credits minus debits over the entries dated strictly
  // before kStart.
  QVERIFY2(Ledger::openingBalance(QSqlDatabase::database(), ids_.producer, kStart, &opening, &error), qPrintable(error));
  QCOMPARE(opening.toString(), expected);
}

void TestLedger::runningBalanceCoversTheFilteredEntries_data() {
  QTest::addColumn<QString>("insured");
  QTest::addColumn<QString>("insurer");  // "zeta" or empty
  QTest::addColumn<QString>("history");
  QTest::addColumn<QStringList>("expected");  // saldo of the six entries in their order; "-" for not listed
  // Opening 40,00. The entries: 03/03 ana acme +100 "Pgto Com. Parc. 1"; 03/03 bruno zeta +50;
  // 10/03 ana zeta -30 "PAGAMENTO"; 10/03 payment debit without insurer -20 "PAGAMENTO";
  // 20/03 bruno acme +12,34 "Pgto Com. Parc. 2"; 01/04 ana acme +999 (after the period).
  QTest::newRow("period only") << "" << "" << ""
                               << QStringList{"140,00", "190,00", "160,00", "140,00", "152,34", "-"};
  // The opening stays 40,00 under every filter. Only ANA's entries are listed: 40 + 100 = 140,
  // then 140 − 30 = 110.
  QTest::newRow("insured") << "AN" << "" << "" << QStringList{"140,00", "-", "110,00", "-", "-", "-"};
  // For zeta: 40 + 50 = 90, then 90 − 30 = 60. The payment with no insurer is not listed.
  QTest::newRow("insurer") << "" << "zeta" << "" << QStringList{"-", "90,00", "60,00", "-", "-", "-"};
  // History matching ignores case. "pgto com" finds both "Pgto Com." entries: 40 + 100 = 140, then
  // 140 + 12,34 = 152,34.
  QTest::newRow("history") << "" << "" << "pgto com" << QStringList{"140,00", "-", "-", "-", "152,34", "-"};
  // Only the 20/03 entry meets both conditions: 40 + 12,34 = 52,34.
  QTest::newRow("insured and history") << "BRUNO" << "" << "PARC. 2" << QStringList{"-", "-", "-", "-", "52,34", "-"};
}

void TestLedger::runningBalanceCoversTheFilteredEntries() {
  QFETCH(QString, insured);
  QFETCH(QString, insurer);
  QFETCH(QString, history);
  QFETCH(QStringList, expected);
  // These two February entries make the opening 60 − 20 = 40,00 in every data row, even when the
  // filter's insured or insurer would not match them.
  entry(QDate(2026, 2, 27), ids_.producer, 60, 0, ids_.acme, ids_.ana);
  entry(QDate(2026, 2, 28), ids_.producer, 0, 20, ids_.zeta, ids_.bruno);
  // The codes follow the order of the expected column. The fourth entry has neither insurer nor
  // insured, and the last one lies after kEnd.
  const QList<int> codes{
      entry(QDate(2026, 3, 3), ids_.producer, 100, 0, ids_.acme, ids_.ana, QStringLiteral("Pgto Com. Parc. 1")),
      entry(QDate(2026, 3, 3), ids_.producer, 50, 0, ids_.zeta, ids_.bruno),
      entry(QDate(2026, 3, 10), ids_.producer, 0, 30, ids_.zeta, ids_.ana, QStringLiteral("PAGAMENTO")),
      entry(QDate(2026, 3, 10), ids_.producer, 0, 20, 0, 0, QStringLiteral("PAGAMENTO")),
      entry(QDate(2026, 3, 20), ids_.producer, 12.34, 0, ids_.acme, ids_.bruno, QStringLiteral("Pgto Com. Parc. 2")),
      entry(QDate(2026, 4, 1), ids_.producer, 999, 0, ids_.acme, ids_.ana)};
  // Another producer's entry inside the period; its saldo is expected to stay at -1.0.
  const int foreign = entry(QDate(2026, 3, 5), ids_.other, 7, 0, ids_.acme, ids_.ana);

  // insurer keeps its default unless the data row names zeta.
  Ledger::Filter f{.start = kStart, .end = kEnd, .producer = ids_.producer, .insured = insured, .history = history};
  if (insurer == QLatin1String("zeta")) f.insurer = ids_.zeta;
  Money opening;
  QString error;
  // computeBalance returns the opening balance and also writes a saldo into each entry it covers.
  QVERIFY2(Ledger::computeBalance(QSqlDatabase::database(), f, &opening, &error), qPrintable(error));
  QCOMPARE(opening.toString(), QStringLiteral("40,00"));
  QStringList got;
  for (int code : codes) {
    const QVariant saldo = scalar(QStringLiteral("select saldo from conta_produtor where codigo = ?"), {code});
    // -1.0 is the value the helper inserted, so here it marks an entry the computation did not
    // reach.
    got << (saldo.toDouble() == -1.0 ? QStringLiteral("-") : Money::fromStored(saldo).toString());
  }
  QCOMPARE(got, expected);
  QCOMPARE(scalar(QStringLiteral("select saldo from conta_produtor where codigo = ?"), {foreign}).toDouble(), -1.0);

  // The listing shows exactly the entries that took a balance.
  const Ledger::Statement s = Ledger::listing(f);
  QSqlQuery q;
  QVERIFY(execBound(q, s.sql, s.values, &error));
  QStringList listed;
  while (q.next()) listed << Money::fromStored(q.value(QStringLiteral("saldo"))).toString();
  expected.removeAll(QStringLiteral("-"));
  QCOMPARE(listed, expected);
}

void TestLedger::setBasedBalanceEqualsTheWalk_data() {
  QTest::addColumn<QString>("insured");
  QTest::addColumn<bool>("period");
  QTest::newRow("the period") << "" << true;
  QTest::newRow("one insured") << "ANA" << true;
  // With no start or end, the test expects the opening to equal a default-constructed Money, and
  // the walk covers every entry.
  QTest::newRow("no period") << "" << false;
}

void TestLedger::setBasedBalanceEqualsTheWalk() {
  QFETCH(QString, insured);
  QFETCH(bool, period);
  // Amounts whose binary doubles are inexact, some with a third decimal as older rows hold them (half a
  // centavo rounds away from zero), several entries a day, entries before and after the period.
  const double amounts[] = {0.1, 0.2, 2.675, 1.005, 1234.56, 99.99, 0.01, 10.7, 8.025, 3.015, 0.3, 45.555, 7.0};
  const int parties[] = {ids_.ana, ids_.bruno, 0};
  // Makes 180 entries, three a day from 25/01, over 60 days. Every fourth (i % 4 == 3) is a debit,
  // every seventh (i % 7 == 0) is on zeta, and the insured cycles through ana, bruno and none.
  for (int i = 0; i < 180; ++i) {
    const QDate date = QDate(2026, 1, 25).addDays(i / 3);
    const double amount = amounts[i % 13];
    entry(date, ids_.producer, i % 4 == 3 ? 0 : amount, i % 4 == 3 ? amount : 0, i % 7 ? ids_.acme : ids_.zeta,
          parties[i % 3]);
  }
  // The insured filter narrows the listing but, as expectedOpening shows, not the opening balance.
  Ledger::Filter f{.producer = ids_.producer, .insured = insured};
  if (period) {
    // 10/02 to 05/03 is 24 days, or 72 entries. ana holds 24 of them, the i % 3 == 0 entry of each
    // day.
    f.start = QDate(2026, 2, 10);
    f.end = QDate(2026, 3, 5);
  }
  Money opening;
  QString error;
  QVERIFY2(Ledger::computeBalance(QSqlDatabase::database(), f, &opening, &error), qPrintable(error));

  // The walk of the entries as listed: opening + credit − debit, entry after entry.
  Money expectedOpening;
  if (period) {
    QSqlQuery before;
    // Computed independently of computeBalance: every entry of this producer before the start,
    // whatever its insured, summed as Money from the stored values.
    QVERIFY(execBound(before, QStringLiteral("select credito, debito from conta_produtor where repasse = ? and data < ?"),
                      {ids_.producer, f.start}, &error));
    Money credits, debits;
    while (before.next()) {
      credits += Money::fromStored(before.value(0));
      debits += Money::fromStored(before.value(1));
    }
    expectedOpening = credits - debits;
  }
  QCOMPARE(opening, expectedOpening);
  const Ledger::Statement s = Ledger::listing(f);
  QSqlQuery q;
  QVERIFY(execBound(q, s.sql, s.values, &error));
  // The walk starts from the opening and adds each listed row's credit minus its debit, in listing
  // order.
  Money running = expectedOpening;
  int walked = 0;
  while (q.next()) {
    running += Money::fromStored(q.value(QStringLiteral("credito"))) - Money::fromStored(q.value(QStringLiteral("debito")));
    const double saldo = q.value(QStringLiteral("saldo")).toDouble();
    // The very double the walk stores (QCOMPARE would compare doubles loosely).
    QVERIFY2(saldo == running.toDouble(), qPrintable(QStringLiteral("%1 stored, %2 walked").arg(saldo, 0, 'g', 17).arg(running.toString())));
    ++walked;
  }
  // Guards against an empty or tiny listing passing without checking anything. The smallest case,
  // ana within the period, lists 24 rows.
  QVERIFY(walked > 20);
}

void TestLedger::listingFindsEntriesWithoutInsurerAndTakesTypedTextLiterally() {
  // A payment debit with no insurer and no insured; the history filter has to find it all the
  // same.
  const int payment = entry(kStart, ids_.producer, 0, 80, 0, 0, QStringLiteral("Pagto de Comissão"));
  const int percent = entry(kStart, ids_.producer, 5, 0, ids_.acme, ids_.pct, QStringLiteral("50% DESCONTO"));
  entry(kStart, ids_.producer, 6, 0, ids_.acme, ids_.ana, QStringLiteral("500 DESCONTO"));
  // Runs a listing and returns the codes of its rows. A failed query returns {-1}, so the
  // comparison fails with a value that can be seen.
  auto codes = [](const Ledger::Filter &f) {
    const Ledger::Statement s = Ledger::listing(f);
    QSqlQuery q;
    QString error;
    QList<int> out;
    if (!execBound(q, s.sql, s.values, &error)) return QList<int>{-1};
    while (q.next()) out << q.value(0).toInt();
    return out;
  };
  QCOMPARE(codes({.producer = ids_.producer, .history = QStringLiteral("Pagto")}), QList<int>{payment});
  // "100%" finds only the insured whose name contains that exact text.
  QCOMPARE(codes({.producer = ids_.producer, .insured = QStringLiteral("100%")}), QList<int>{percent});
  // "0% D" finds "50% DESCONTO" but not "500 DESCONTO", which a "%" wildcard would match as well.
  QCOMPARE(codes({.producer = ids_.producer, .history = QStringLiteral("0% D")}), QList<int>{percent});
}

void TestLedger::openingCleanUpTakesOnlyTheMonthsEmptyGeneratedEntries() {
  // The clean-up works on the month of this date, March 2026.
  const QDate today(2026, 3, 15);
  // Renames insured code 0 so the last check can show that openingCleanUp sets its name back.
  QVERIFY(run(QStringLiteral("update seguros_clientes set nome = 'X' where codigo = 0")));
  // Each kept entry misses one removal condition: kept1 has a credit, kept2 is dated in February,
  // kept3 has a history of its own, and kept4 has a debit.
  const int kept1 = entry(QDate(2026, 3, 2), ids_.producer, 10, 0, ids_.acme, 0, QStringLiteral("Pgto Com. Parc. 1"));
  const int kept2 = entry(QDate(2026, 2, 28), ids_.producer, 0, 0, ids_.acme, 0, QStringLiteral("Pgto Com. Parc. 1"));
  const int kept3 = entry(QDate(2026, 3, 31), ids_.producer, 0, 0, ids_.acme, 0, QStringLiteral("MANUAL"));
  const int kept4 = entry(QDate(2026, 3, 5), ids_.producer, 0, 4, ids_.acme, 0, QStringLiteral("Encargos de produção"));
  // The two removed entries are zero-valued March entries with a generated history. They sit on
  // the first and last day of the month, so both ends of the month count.
  entry(QDate(2026, 3, 1), ids_.producer, 0, 0, ids_.acme, 0, QStringLiteral("Pgto Com. Parc. 2"));
  entry(QDate(2026, 3, 31), ids_.producer, 0, 0, ids_.acme, 0, QStringLiteral("Encargos de produção"));
  QString error;
  QVERIFY2(Ledger::openingCleanUp(QSqlDatabase::database(), today, &error), qPrintable(error));
  QCOMPARE(firstColumn(QStringLiteral("select codigo from conta_produtor order by codigo")),
           (QStringList{QString::number(kept1), QString::number(kept2), QString::number(kept3), QString::number(kept4)}));
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = 0")).toString(), QStringLiteral("N/I"));
}

void TestLedger::paymentReportTakesTheProducersDebitsOfThePeriod() {
  const int typedFirst = entry(QDate(2026, 3, 25), ids_.producer, 0, 30, ids_.acme, ids_.ana);
  const int datedFirst = entry(QDate(2026, 3, 20), ids_.producer, 0, 10, 0, 0);
  entry(QDate(2026, 3, 5), ids_.producer, 15, 0, ids_.acme, ids_.ana);  // a credit
  entry(QDate(2026, 4, 1), ids_.producer, 0, 40, ids_.acme, ids_.ana);  // after the period
  entry(QDate(2026, 3, 5), ids_.other, 0, 50, ids_.acme, ids_.ana);     // another producer's
  // The statement is only built here; execBound runs it with its bound values.
  const Ledger::Statement s = Ledger::payments(kStart, kEnd, ids_.producer);
  QSqlQuery q;
  QString error;
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QList<int> codes;
  while (q.next()) codes << q.value(0).toInt();
  QCOMPARE(codes, (QList<int>{typedFirst, datedFirst}));  // by code, not by date
}

void TestLedger::saveWritesThePaymentSideEffect_data() {
  QTest::addColumn<QString>("payment");
  QTest::addColumn<QString>("account");
  QTest::addColumn<bool>("credit");
  QTest::addColumn<int>("payables");
  QTest::addColumn<QString>("cashAccount");  // the financeiro row's account, empty for none
  // A cheque creates one payable (docpagar) and no cash-flow row.
  QTest::newRow("cheque") << "CHEQUE" << "BB1" << false << 1 << "";
  QTest::newRow("transfer") << "TRANSFERÊNCIA" << "BB1" << false << 0 << "BB1";
  QTest::newRow("cash to an account") << "DINHEIRO" << "BB1" << false << 0 << "BB1";
  // Cash with no account chosen is expected in the cash-flow account CX.
  QTest::newRow("cash without account") << "DINHEIRO" << "" << false << 0 << "CX";
  // A credit with no payment form writes neither a payable nor a cash-flow row.
  QTest::newRow("no payment, credit") << "" << "" << true << 0 << "";
}

void TestLedger::saveWritesThePaymentSideEffect() {
  QFETCH(QString, payment);
  QFETCH(QString, account);
  QFETCH(bool, credit);
  QFETCH(int, payables);
  QFETCH(QString, cashAccount);
  // The sale whose proposal and insurer match the entry. The saved entry's producao is expected to
  // hold its code.
  const int sale = insertRow(QStringLiteral("seguros"), {{QStringLiteral("produto"), 1},
                                                         {QStringLiteral("proposta"), QStringLiteral("P-77")},
                                                         {QStringLiteral("seguradora"), ids_.acme},
                                                         {QStringLiteral("vendedor"), 0},
                                                         {QStringLiteral("producao"), QDate(2026, 1, 1)}});
  // 123456 centavos is 1234.56, the amount expected in credito or debito, in docpagar and in
  // financeiro.
  Ledger::Entry e{.date = QDate(2026, 3, 9),
                  .insured = ids_.ana,
                  .insurer = ids_.acme,
                  .proposal = QStringLiteral("P-77"),
                  .producer = ids_.producer,
                  .premium = 1000.0,
                  .installments = 2,
                  .description = QStringLiteral("COMISSAO MARCO"),
                  .brokerage = 1,
                  .credit = credit,
                  .value = Money::fromCentavos(123456),
                  .payment = Ledger::paymentOf(payment),
                  .account = account};
  // Only a cheque gets a number; the other forms leave cheque unset.
  if (e.payment == Ledger::Payment::Cheque) e.cheque = 4711;
  int codigo = 0;
  QString error;
  // save puts the new entry's code into codigo, which is used to read the row back below.
  QVERIFY2(Ledger::save(QSqlDatabase::database(), e, &codigo, &error), qPrintable(error));

  QSqlQuery q;
  QVERIFY(execBound(q, QStringLiteral("select producao, vendedor, repasse, credito, debito, pgtoem, segurado, historico "
                                      "from conta_produtor where codigo = ?"),
                    {codigo}, &error));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), sale);
  QCOMPARE(q.value(1).toInt(), ids_.producer);
  QCOMPARE(q.value(2).toInt(), ids_.producer);
  // The value goes to credito for a credit and to debito otherwise; the other side stays 0.
  QCOMPARE(q.value(credit ? 3 : 4).toDouble(), 1234.56);
  QCOMPARE(q.value(credit ? 4 : 3).toDouble(), 0.0);
  // pgtoem holds the first character of the payment form's name.
  QCOMPARE(q.value(5).toString(), payment.left(1));
  QCOMPARE(q.value(6).toInt(), ids_.ana);

  // One audit row per save: operation I, the producer's name in the history, the producer's code
  // as favorecido, the amount, and the description as obs.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', rotina, operacao, historico, favorecido, valor, obs) from rastro")),
           QStringList{QStringLiteral("CONTA_PRODUTOR|I|%1REPASSE UM|%2|1234.56|COMISSAO MARCO")
                           .arg(credit ? QStringLiteral("Crédito ") : QStringLiteral("Dédito "))
                           .arg(ids_.producer)});
  // Only the cheque row expects a payable, with the entry's day as both issue date and due date.
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), payables);
  if (payables)
    QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', fornecedor, fixa, tipo, doc, emissao, vencto, valor, "
                                        "obs, operador, vale) from docpagar")),
             QStringList{QStringLiteral("%1|N|CH|4711|2026-03-09|2026-03-09|1234.56|COMISSAO MARCO|OPERADOR|N")
                             .arg(ids_.producer)});
  if (cashAccount.isEmpty()) {
    QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
  } else {
    // doc is the entry date as yyyyMMdd, and the row debits the full amount.
    QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', conta, data, doc, historico, tipo, debito, operador) "
                                        "from financeiro")),
             QStringList{cashAccount + QStringLiteral("|2026-03-09|20260309|Vlr ref pagto REPASSE UM|D|1234.56|OPERADOR")});
  }
}

// Each row refuses every insert into one table that the save writes to for that payment form.
void TestLedger::refusedWriteLeavesNothing_data() {
  QTest::addColumn<QString>("payment");
  QTest::addColumn<QString>("table");
  QTest::newRow("cash, cash-flow refused") << "DINHEIRO" << "financeiro";
  QTest::newRow("cheque, payable refused") << "CHEQUE" << "docpagar";
  // A transfer also writes financeiro, but here the refusal is on the audit table.
  QTest::newRow("audit refused") << "TRANSFERÊNCIA" << "rastro";
}

void TestLedger::refusedWriteLeavesNothing() {
  QFETCH(QString, payment);
  QFETCH(QString, table);
  // Every insert into the named table fails with "Recusado" until cleanup lifts the refusal.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), table, QStringLiteral("true"), QStringLiteral("Recusado")));
  // The cheque number and account are always filled, so the incomplete-payment checks cannot stop
  // the save before it writes.
  const Ledger::Entry e{.date = kStart,
                        .producer = ids_.producer,
                        .value = Money::fromCentavos(5000),
                        .payment = Ledger::paymentOf(payment),
                        .cheque = 12,
                        .account = QStringLiteral("BB1")};
  int codigo = -1;
  QString error;
  QVERIFY(!Ledger::save(QSqlDatabase::database(), e, &codigo, &error));
  QCOMPARE(error, QStringLiteral("Recusado"));
  // codigo keeps its -1, so no code of a rolled-back row reaches the caller.
  QCOMPARE(codigo, -1);
  // All four tables are still empty, so the entry and its side effects were written together or
  // not at all.
  for (const char *t : {"conta_produtor", "docpagar", "financeiro", "rastro"})
    QCOMPARE(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0);
}

void TestLedger::saveRefusesAnIncompletePayment_data() {
  QTest::addColumn<QString>("payment");
  QTest::addColumn<QVariant>("cheque");
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("message");
  // The expected messages are the texts save returns to the user.
  QTest::newRow("cheque without number") << "CHEQUE" << QVariant() << "BB1" << "Digite o Nº do Cheque";
  QTest::newRow("cheque without account") << "CHEQUE" << QVariant(5) << "" << "Escolha a Conta Corrente";
  QTest::newRow("transfer without account") << "TRANSFERÊNCIA" << QVariant() << "" << "Escolha a Conta Corrente";
}

void TestLedger::saveRefusesAnIncompletePayment() {
  QFETCH(QString, payment);
  QFETCH(QVariant, cheque);
  QFETCH(QString, account);
  QFETCH(QString, message);
  const Ledger::Entry e{.date = kStart, .producer = ids_.producer, .value = Money::fromCentavos(100),
                        .payment = Ledger::paymentOf(payment), .cheque = cheque, .account = account};
  QString error;
  // nullptr is passed for codigo because this caller has no use for the code.
  QVERIFY(!Ledger::save(QSqlDatabase::database(), e, nullptr, &error));
  QCOMPARE(error, message);
  // The refused save wrote no entry.
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
}

void TestLedger::removeAuditsAndKeepsThePayable() {
  // A cheque save, which creates one payable; remove is expected to leave that payable in place.
  const Ledger::Entry e{.date = kStart, .insured = ids_.bruno, .producer = ids_.producer,
                        .description = QStringLiteral("PAGTO CHEQUE"), .value = Money::fromCentavos(2550),
                        .payment = Ledger::Payment::Cheque, .cheque = 99, .account = QStringLiteral("BB1")};
  int codigo = 0;
  QString error;
  QVERIFY2(Ledger::save(QSqlDatabase::database(), e, &codigo, &error), qPrintable(error));
  // Clears the save's audit row so that only the removal's row is compared.
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QVERIFY2(Ledger::remove(QSqlDatabase::database(), codigo, &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), 1);
  // On removal, the audit history names the insured and favorecido holds the insured's code,
  // whereas the save used the producer. 2550 centavos prints as 25.5.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', rotina, operacao, historico, favorecido, valor, obs) from rastro")),
           QStringList{QStringLiteral("CONTA_PRODUTOR|E|Dédito BRUNO LIMA|%1|25.5|PAGTO CHEQUE").arg(ids_.bruno)});

  // The delete refused: the audit row goes with it.
  const int other = entry(kStart, ids_.producer, 10, 0, ids_.acme, ids_.ana);
  // Every delete from conta_produtor is refused with "Bloqueado".
  QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("conta_produtor"), QStringLiteral("true"),
                               QStringLiteral("Bloqueado")));
  QVERIFY(!Ledger::remove(QSqlDatabase::database(), other, &error));
  QCOMPARE(error, QStringLiteral("Bloqueado"));
  // Still only the earlier removal's row: the failed remove's audit insert was undone along with
  // the refused delete.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 1);
  QVERIFY(TestDatabase::allow());
  // A code no entry is expected to hold also fails and writes no audit row.
  QVERIFY(!Ledger::remove(QSqlDatabase::database(), other + 1000, &error));
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 1);
}

void TestLedger::receiptsFromTwoConnectionsGetDifferentNumbers() {
  // The next receipt number comes from parametros.recibo: 41 makes the first receipt 42.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 41")));
  QString error;
  // A second connection to the same database under the name "second".
  QVERIFY2(openCopy(QSqlDatabase::defaultConnection, QStringLiteral("second"), &error), qPrintable(error));
  const Ledger::ReceiptRequest request{.producer = ids_.producer,
                                       .value = Money::fromCentavos(250),
                                       .payment = Ledger::Payment::Cheque,
                                       .cheque = QStringLiteral("123"),
                                       .description = QStringLiteral("COMISSOES DE MARCO"),
                                       .today = QDate(2026, 3, 7)};
  Ledger::Receipt first, second;
  {
    // The handle is scoped so that no QSqlDatabase copy of "second" is alive when removeDatabase
    // runs, as Qt requires.
    QSqlDatabase other = QSqlDatabase::database(QStringLiteral("second"));
    QVERIFY2(Ledger::issueReceipt(QSqlDatabase::database(), request, &first, &error), qPrintable(error));
    // The receipt is issued on the other connection right after the first; its number has to be
    // the next one, not a repeat.
    QVERIFY2(Ledger::issueReceipt(other, request, &second, &error), qPrintable(error));
    other.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("second"));
  QCOMPARE(first.number, 42);
  QCOMPARE(second.number, 43);
  // The number is zero-padded to five digits and followed by the year of request.today.
  QCOMPARE(first.title, QStringLiteral("RECIBO - Nº: 00042/2026"));
  QCOMPARE(first.valueLine, QStringLiteral("Valor R$ 2,50"));
  QCOMPARE(first.body, QStringLiteral("Recebi da VELMORA CORRETORA DE SEGUROS LTDA, a importância de R$ 2,50 (Dois reais e "
                                      "Cinquenta  centavos), CHEQUE Nº 123,  referente a(o) COMISSOES DE MARCO"));
  QCOMPARE(first.signature, QStringLiteral("REPASSE UM"));
  QCOMPARE(first.cpf, QStringLiteral("12345678909"));
  // The date line takes the day and the month name from request.today, in the pt_BR locale.
  QCOMPARE(first.placeDate, QStringLiteral("Rud Orir, 07 de março de 2026"));
  // Each receipt writes one audit row, with favorecido 0 and the value in dot notation.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', rotina, operacao, historico, favorecido, valor, obs) from rastro")),
           QStringList(2, QStringLiteral("RECIBO|I|Vlr ref pagto REPASSE UM|0|2.5|COMISSOES DE MARCO")));
}

void TestLedger::receiptRefusesWhatCannotBeWritten_data() {
  QTest::addColumn<QString>("payment");
  QTest::addColumn<qlonglong>("centavos");
  QTest::addColumn<bool>("refuseAudit");
  QTest::newRow("no payment form") << "" << 100LL << false;
  QTest::newRow("zero value") << "DINHEIRO" << 0LL << false;
  // Value and payment form are valid here, but the audit insert is refused.
  QTest::newRow("audit refused") << "DINHEIRO" << 100LL << true;
}

void TestLedger::receiptRefusesWhatCannotBeWritten() {
  QFETCH(QString, payment);
  QFETCH(qlonglong, centavos);
  QFETCH(bool, refuseAudit);
  // A known counter to compare against after the failure.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 7")));
  if (refuseAudit)
    QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("rastro"), QStringLiteral("true"),
                                 QStringLiteral("Recusado")));
  Ledger::Receipt receipt;
  QString error;
  // Only producer, value and payment are set; the rest of the request keeps its defaults.
  QVERIFY(!Ledger::issueReceipt(QSqlDatabase::database(),
                                {.producer = ids_.producer, .value = Money::fromCentavos(centavos),
                                 .payment = Ledger::paymentOf(payment)},
                                &receipt, &error));
  QVERIFY(!error.isEmpty());
  // A refused receipt leaves the receipt's number at 0.
  QCOMPARE(receipt.number, 0);
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 7);  // no number used up
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
