// The producers' payment run on a database of its own: who is paid and how much, each entry paid once
// whatever the date and the filters of a later run, a run of the same date replacing only what that date's
// run wrote, the whole run or nothing, and two runs at once paying once.
#include <QtTest>
#include <QSqlQuery>
#include <QThread>

#include "commissions/core/producerpayments.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using ProducerPayments::Advances;
using ProducerPayments::Filter;
using ProducerPayments::Run;

namespace {

// Both period edges are January, so the extra rows a test writes outside January check that the
// period filter excludes them; the two run dates sit one day apart, which lets a test tell a rerun
// of the same date from a run of another date.
const QDate kJanuary1(2026, 1, 1), kJanuary31(2026, 1, 31);
const QDate kFeb5(2026, 2, 5), kFeb6(2026, 2, 6);

// Codes returned by insertRow for the rows that initTestCase creates; a zero or negative value
// means the insert failed.
struct Ids {
  QHash<QString, int> producers;  // by nickname
  int acme = 0, zeta = 0;         // insurers
};

// "NICK;day of January;credit;debit;ACME|ZETA|-;history"
using Entries = QStringList;
// nickname → centavos paid, for the producers paid
using Paid = QMap<QString, qlonglong>;

// Covers the whole of January and sets neither insurer, producer nor advances, so most tests pay
// every January credit.
Filter january() { return Filter{.start = kJanuary1, .end = kJanuary31}; }

// The producers' run debits as "NICK=centavos", by nickname.
QStringList runDebits() {
  // Only debits whose history is exactly 'Pagto de Comissão' are counted, so a hand-typed debit
  // with a different history, such as BETA's 'Pagamento de comissão.', is left out. The sum is
  // rounded to centavos: ALFA's 150.05 reads "ALFA=15005".
  return firstColumn(QStringLiteral(
      "select concat(F.apelido, '=', round(sum(C.debito) * 100)) from conta_produtor C join fornecedores F "
      "on F.codigo = C.repasse where C.historico = 'Pagto de Comissão' group by F.apelido order by F.apelido"));
}

// QMap iterates in key order, which matches the order by nickname in runDebits, so the two lists
// compare element by element; an empty Paid gives an empty list.
QStringList expectedDebits(const Paid &paid) {
  QStringList out;
  for (auto it = paid.cbegin(); it != paid.cend(); ++it) out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
  return out;
}

// Every table a run writes, as counts: what "nothing changed" compares.
QString footprint() {
  // A count per table, plus a count of ledger rows marked paid, joined by slashes. A run that
  // added one row and removed another would leave the same counts, so this string checks row
  // numbers and not row contents.
  return QStringLiteral("%1/%2/%3/%4/%5/%6")
      .arg(rows("select count(*) from conta_produtor"))
      .arg(rows("select count(*) from financeiro"))
      .arg(rows("select count(*) from rastro"))
      .arg(rows("select count(*) from pagamento_repasse"))
      .arg(rows("select count(*) from pagamento_repasse_lanc"))
      .arg(rows("select count(*) from conta_produtor where pago = 'S'"));
}

}  // namespace

class TestProducerPayments : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  // Drops any refusal a test installed, so a refusedWriteLeavesNothing row that fails before its
  // own allow() cannot block the tests after it.
  void cleanup() { TestDatabase::allow(); }

  void paysPositiveBalancesOfTheFilter_data();
  void paysPositiveBalancesOfTheFilter();
  void anEntryIsPaidOnce_data();
  void anEntryIsPaidOnce();
  void rerunTakesBackOnlyWhatTheRunWrote();
  void refusedWriteLeavesNothing_data();
  void refusedWriteLeavesNothing();
  void simulationWritesNothing();
  void twoRunsAtOncePayOnce_data();
  void twoRunsAtOncePayOnce();
  void listsAndSaleZero();

 private:
  // Runs QVERIFY inside a void helper, so a failed insert ends only this helper and the test goes
  // on to fail on its later checks.
  void write(const Entries &entries);
  Ids ids_;
};

void TestProducerPayments::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Amounts in runText are compared in the Brazilian format, comma as decimal separator, as in
  // "pago 150,05".
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The login name is what the audit rows record as operador, checked as PAGADOR in
  // paysPositiveBalancesOfTheFilter.
  Session::instance().login(QStringLiteral("PAGADOR"));
  // The three producers are supplier rows of type J whose name is the nickname plus " LTDA"; that
  // name shows up in the outcomes, in the cash history and in the audit rows.
  for (const QString nick : {"ALFA", "BETA", "GAMA"}) {
    ids_.producers[nick] = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                                      {QStringLiteral("nome"), nick + " LTDA"},
                                                                      {QStringLiteral("apelido"), nick}});
    QVERIFY(ids_.producers[nick] > 0);
  }
  ids_.acme = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")},
                                                     {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  ids_.zeta = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ZETA SAUDE")},
                                                     {QStringLiteral("fantasia"), QStringLiteral("ZETA")}});
  QVERIFY(ids_.acme > 0 && ids_.zeta > 0);
}

void TestProducerPayments::init() {
  // Empties every table a run reads or writes, trava_execucao included, so no lock or payment left
  // by an earlier test carries into the next one.
  for (const char *table : {"conta_produtor", "financeiro", "rastro", "pagamento_repasse", "pagamento_repasse_lanc",
                            "docpagar", "trava_execucao"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

// Each entry is split on ';' into nickname, day of January, credit, debit, insurer and history,
// and the entry needs all six fields. An insurer other than ACME or ZETA, such as "-", is stored
// as 0, and an unknown nickname gives producer 0.
void TestProducerPayments::write(const Entries &entries) {
  for (const QString &e : entries) {
    const QStringList f = e.split(u';');
    const int insurer = f.at(4) == QLatin1String("ACME") ? ids_.acme : f.at(4) == QLatin1String("ZETA") ? ids_.zeta : 0;
    // The producer is written as both repasse and vendedor; the run and runDebits group by
    // repasse.
    QVERIFY(insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate(2026, 1, f.at(1).toInt())},
                                                         {QStringLiteral("repasse"), ids_.producers.value(f.at(0))},
                                                         {QStringLiteral("vendedor"), ids_.producers.value(f.at(0))},
                                                         {QStringLiteral("credito"), f.at(2).toDouble()},
                                                         {QStringLiteral("debito"), f.at(3).toDouble()},
                                                         {QStringLiteral("seguradora"), insurer},
                                                         {QStringLiteral("segurado"), 0},
                                                         {QStringLiteral("producao"), 0},
                                                         {QStringLiteral("historico"), f.at(5)}}) > 0);
  }
}

void TestProducerPayments::paysPositiveBalancesOfTheFilter_data() {
  QTest::addColumn<Entries>("entries");
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<int>("advances");
  QTest::addColumn<Paid>("paid");
  QTest::addColumn<QStringList>("outcomes");

  // ALFA's credits add up to 100.10 + 49.95 = 150.05. BETA's credit of 80 is cancelled by a debit
  // of 80, so the balance is zero. GAMA's 10 - 30.50 gives -20.50.
  const Entries mixed{"ALFA;3;100.10;0;ACME;COMISSAO", "ALFA;9;49.95;0;ZETA;COMISSAO",
                      "BETA;4;80;0;ACME;COMISSAO",     "BETA;5;0;80;ACME;Pagamento de comissão.",
                      "GAMA;6;10;0;ZETA;COMISSAO",     "GAMA;7;0;30.5;ZETA;ESTORNO"};
  // Only a positive balance is paid; a zero or negative balance still gets an outcome line that
  // gives the reason.
  QTest::newRow("positive paid, zero and negative not")
      << mixed << QString() << int(Advances::All) << Paid{{"ALFA", 15005}}
      << QStringList{"ALFA LTDA (ALFA): pago 150,05", "BETA LTDA (BETA): não pago, saldo zerado",
                     "GAMA LTDA (GAMA): não pago, saldo negativo -20,50"};
  // With ZETA chosen, only ALFA's 49.95 and GAMA's two entries count; BETA has no ZETA entry and
  // gets no outcome line at all.
  QTest::newRow("an insurer chosen: its entries only") << mixed << "ZETA" << int(Advances::All)
                                                       << Paid{{"ALFA", 4995}}
                                                       << QStringList{"ALFA LTDA (ALFA): pago 49,95",
                                                                      "GAMA LTDA (GAMA): não pago, saldo negativo -20,50"};
  // Only ALFA's first entry has a history that starts with ANTECIPAÇÃO; the other two entries are
  // ordinary commissions.
  const Entries advances{"ALFA;3;100;0;ACME;ANTECIPAÇÃO PARC 1", "ALFA;4;50;0;ACME;COMISSAO PARC 2",
                         "BETA;4;30;0;ACME;COMISSAO PARC 1"};
  // Only the advance is paid, so ALFA gets 100.00 and BETA, who has no advance, is not listed.
  QTest::newRow("advances only") << advances << QString() << int(Advances::Only) << Paid{{"ALFA", 10000}}
                                 << QStringList{"ALFA LTDA (ALFA): pago 100,00"};
  // The advance is left out, so ALFA gets 50.00 and BETA gets 30.00.
  QTest::newRow("all but advances") << advances << QString() << int(Advances::Excluded)
                                    << Paid{{"ALFA", 5000}, {"BETA", 3000}}
                                    << QStringList{"ALFA LTDA (ALFA): pago 50,00", "BETA LTDA (BETA): pago 30,00"};
}

void TestProducerPayments::paysPositiveBalancesOfTheFilter() {
  QFETCH(Entries, entries);
  QFETCH(QString, insurer);
  QFETCH(int, advances);
  QFETCH(Paid, paid);
  QFETCH(QStringList, outcomes);
  write(entries);
  // a credit of December and one of February: outside the period
  QVERIFY(run("insert into conta_produtor (data, repasse, credito, debito, seguradora) values "
              "('2025-12-31', ?, 7, 0, ?), ('2026-02-01', ?, 9, 0, ?)",
              {ids_.producers["ALFA"], ids_.acme, ids_.producers["ALFA"], ids_.acme}));
  // A fresh filter for each row, with the row's advances mode cast back from the int column.
  Filter f = january();
  f.advances = Advances(advances);
  QString error;
  // resolve turns the insurer's name into the filter's insurer; rows with an empty name keep every
  // insurer.
  if (!insurer.isEmpty()) QVERIFY2(ProducerPayments::resolve(QSqlDatabase::database(), {insurer, {}, {}}, &f, &error), qPrintable(error));
  Run r;
  // The false argument makes a real run that writes, unlike simulationWritesNothing.
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), f, kFeb5, false, &r, &error), qPrintable(error));

  // the outcomes name each producer by its code, written here as its nickname
  for (QString &line : outcomes)
    for (auto it = ids_.producers.cbegin(); it != ids_.producers.cend(); ++it)
      line.replace(QStringLiteral("(%1)").arg(it.key()), QStringLiteral("(%1)").arg(it.value()));
  // Takes off the header and the total line, so what is left is the outcome lines in order, which
  // are compared as a whole.
  QStringList shown = ProducerPayments::runText(r).split(u'\n');
  QCOMPARE(shown.takeFirst(), QStringLiteral("Pagamento dos Repasses em 05/02/2026"));
  // The last line counts the producers paid, which is the size of Paid, and shows the run's own
  // total in the locale's format.
  QCOMPARE(shown.takeLast(), QStringLiteral("Total pago: %1 (%2 repasse(s))").arg(r.total.toString()).arg(paid.size()));
  QCOMPARE(shown, outcomes);
  // Each paid producer gets its amount as a 'Pagto de Comissão' debit; producers not paid get no
  // such debit.
  QCOMPARE(runDebits(), expectedDebits(paid));
  qlonglong total = 0;
  for (qlonglong c : paid) total += c;
  // The run's total in centavos must equal the sum of the expected payments: 15005 for the first
  // row.
  QCOMPARE(r.total.centavos(), total);
  // each payment: its cash outflow from the cash account, dated D, and its audit row
  QCOMPARE(rows("select count(*) from financeiro where conta = 'CX' and data = ? and doc = '20260205' and tipo = 'D' "
                "and historico like 'Vlr ref pagto %'",
                {kFeb5}),
           paid.size());
  // Every cash outflow sums to the total paid, so the run writes no other cash debit.
  QCOMPARE(rows("select round(coalesce(sum(debito), 0) * 100) from financeiro"), total);
  // One insert audit row in CONTA_PRODUTOR per paid producer; the loop below then checks each
  // row's fields.
  QCOMPARE(firstColumn("select concat(historico, '|', favorecido, '|', round(valor * 100), '|', obs, '|', operador) "
                       "from rastro where rotina = 'CONTA_PRODUTOR' and operacao = 'I' order by historico")
               .size(),
           paid.size());
  // Each producer's audit row carries its name, its code as favorecido, the amount in centavos,
  // the history of the run's debit and the operator who logged in.
  for (auto it = paid.cbegin(); it != paid.cend(); ++it)
    QCOMPARE(scalar("select concat(historico, '|', favorecido, '|', round(valor * 100), '|', obs, '|', operador) "
                    "from rastro where favorecido = ?",
                    {ids_.producers[it.key()]})
                 .toString(),
             QStringLiteral("%1 LTDA|%2|%3|Pagto de Comissão|PAGADOR").arg(it.key()).arg(ids_.producers[it.key()]).arg(it.value()));
}

void TestProducerPayments::anEntryIsPaidOnce_data() {
  QTest::addColumn<QDate>("second");
  QTest::addColumn<QString>("secondInsurer");
  QTest::addColumn<int>("replaced");  // payments of the first run taken back by the second
  // The credits add up to 150 for ALFA and 80 for BETA, so the first run pays 230.00 in two
  // payments; a second run on the same date takes both back.
  QTest::newRow("the same date twice") << kFeb5 << QString() << 2;
  QTest::newRow("another date") << kFeb6 << QString() << 0;
  QTest::newRow("another date with an insurer chosen") << kFeb6 << "ACME" << 0;
  // Both payments of the date are taken back even though the second run pays ACME only, because
  // each producer has an ACME entry.
  QTest::newRow("the same date with an insurer chosen") << kFeb5 << "ACME" << 2;
}

void TestProducerPayments::anEntryIsPaidOnce() {
  QFETCH(QDate, second);
  QFETCH(QString, secondInsurer);
  QFETCH(int, replaced);
  // ALFA has one ACME and one ZETA credit and BETA has one ACME credit, which lets the insurer row
  // pay ALFA less the second time.
  write({"ALFA;3;100;0;ACME;COMISSAO", "ALFA;9;50;0;ZETA;COMISSAO", "BETA;4;80;0;ACME;COMISSAO"});
  QString error;
  Run first, again;
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &first, &error), qPrintable(error));
  // 10000 + 5000 + 8000 centavos: every credit of the period, paid on the first date.
  QCOMPARE(first.total.centavos(), 23000);
  Filter f = january();
  if (!secondInsurer.isEmpty())
    QVERIFY(ProducerPayments::resolve(QSqlDatabase::database(), {secondInsurer, {}, {}}, &f, &error));
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), f, second, false, &again, &error), qPrintable(error));
  // The number of first-run payments that the second run took back before paying again.
  QCOMPARE(again.replaced, replaced);

  if (second == kFeb5 && !secondInsurer.isEmpty()) {
    // the date's payments replaced by the insurer's: ACME's entries paid, ZETA's left for a later run
    QCOMPARE(runDebits(), (QStringList{"ALFA=10000", "BETA=8000"}));
    // After the ACME-only rerun, ALFA's ACME credit and BETA's credit are marked paid and ALFA's
    // ZETA credit of 50 is open again.
    QCOMPARE(rows("select count(*) from conta_produtor where pago = 'S' and historico = 'COMISSAO'"), 2);
  } else if (second == kFeb5) {
    QCOMPARE(again.total.centavos(), 23000);
    QCOMPARE(runDebits(), (QStringList{"ALFA=15000", "BETA=8000"}));
  } else {
    // nothing more to pay: every credit of the period was paid on the 5th
    QCOMPARE(again.total.centavos(), 0);
    for (const ProducerPayments::Outcome &o : again.outcomes) QVERIFY(!o.paid);
    QCOMPARE(runDebits(), (QStringList{"ALFA=15000", "BETA=8000"}));
  }
  // Each payment record must have exactly one cash row and one producer debit, whatever was
  // replaced; a leftover from a payment taken back would break these equalities.
  QCOMPARE(rows("select count(*) from financeiro"), rows("select count(*) from pagamento_repasse"));
  QCOMPARE(rows("select count(*) from conta_produtor where historico = 'Pagto de Comissão'"),
           rows("select count(*) from pagamento_repasse"));
}

void TestProducerPayments::rerunTakesBackOnlyWhatTheRunWrote() {
  // The hand-typed rows below look like the run's own writes for the same date and producer, yet
  // the rerun must take back only its own rows.
  write({"ALFA;3;100;0;ACME;COMISSAO", "BETA;4;80;0;ACME;COMISSAO"});
  const int alfa = ids_.producers["ALFA"];
  // a bill paid on D in payables, a cash payment typed by hand whose history matches the run's, and a
  // producer's debit typed by hand as the run writes its own
  QVERIFY(run("insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, pgto, valorpago, vale) "
              "values (?, 'N', 'CH', '77', ?, ?, 300, ?, 300, 'N')",
              {alfa, kFeb5, kFeb5, kFeb5}));
  // History 'Vlr ref pagto ALFA' uses the nickname, while the run's history uses the name "ALFA
  // LTDA", so the two differ only in that suffix.
  QVERIFY(run("insert into financeiro (conta, data, historico, tipo, debito) values ('CX', ?, 'Vlr ref pagto ALFA', 'D', 12)",
              {kFeb5}));
  QString error;
  Run r;
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &r, &error), qPrintable(error));
  // again on the same date for ALFA only: BETA's payment of the date is outside the filter and stays
  Filter onlyAlfa = january();
  onlyAlfa.producer = alfa;
  // The same date, limited to ALFA: only ALFA's payment of that date is replaced, and BETA's
  // stays.
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), onlyAlfa, kFeb5, false, &r, &error), qPrintable(error));
  QCOMPARE(r.replaced, 1);
  QCOMPARE(runDebits(), (QStringList{"ALFA=10000", "BETA=8000"}));
  // The bill paid on the same date in payables is left as it was.
  QCOMPARE(rows("select count(*) from docpagar where pgto = ? and valor = 300", {kFeb5}), 1);
  QCOMPARE(rows("select count(*) from financeiro where historico = 'Vlr ref pagto ALFA' and debito = 12"), 1);
  // On that date, cash holds the hand row of 12.00 and one run row for each producer, with ALFA's
  // repaid 100.00 and no leftover first payment.
  QCOMPARE(firstColumn("select concat(historico, '=', round(debito * 100)) from financeiro where data = ? "
                       "order by historico, debito",
                       {kFeb5}),
           (QStringList{"Vlr ref pagto ALFA=1200", "Vlr ref pagto ALFA LTDA=10000", "Vlr ref pagto BETA LTDA=8000"}));
  // the earlier payment taken back is audited with its amount
  QCOMPARE(scalar("select concat(historico, '|', round(valor * 100)) from rastro where operacao = 'E'").toString(),
           QStringLiteral("ALFA LTDA|10000"));
}

void TestProducerPayments::refusedWriteLeavesNothing_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("when");
  QTest::addColumn<bool>("paidBefore");  // a run of the same date was written before the refused one
  // Each row installs a refusal on inserts into one table, set off by the condition, so a write
  // partway through the run fails after ALFA's writes have gone in.
  QTest::newRow("second producer's cash row") << "financeiro" << "new.historico like '%BETA%'" << false;
  QTest::newRow("second producer's audit row") << "rastro" << "new.historico like '%BETA%'" << false;
  // Fires only when an entry being marked for a real payment belongs to BETA, so ALFA's marking
  // goes through first.
  QTest::newRow("marking the second producer's entries") << "pagamento_repasse_lanc" << "new.pagamento > 0 and "
                                                            "(select repasse from conta_produtor where codigo = "
                                                            "new.lancamento) = (select codigo from fornecedores "
                                                            "where apelido = 'BETA')"
                                                         << false;
  // Here a payment of the date already exists, so the refused run has already taken it back before
  // failing; the first payment must be restored too.
  QTest::newRow("a rerun refused after taking back the first") << "financeiro" << "new.historico like '%BETA%'"
                                                               << true;
}

void TestProducerPayments::refusedWriteLeavesNothing() {
  QFETCH(QString, table);
  QFETCH(QString, when);
  QFETCH(bool, paidBefore);
  write({"ALFA;3;100;0;ACME;COMISSAO", "BETA;4;80;0;ACME;COMISSAO"});
  QString error;
  Run r;
  if (paidBefore) {
    QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &r, &error), qPrintable(error));
    // Lowering ALFA's credit to 90 after the first run shows which run's amount is finally in
    // place: 10000 if the first payment survives, 9000 after a successful rerun.
    QVERIFY(run("update conta_produtor set credito = 90 where historico = 'COMISSAO' and repasse = ?",
                {ids_.producers["ALFA"]}));
  }
  // Taken after any earlier run, so "nothing changed" is measured against that state.
  const QString before = footprint();
  const QStringList debitsBefore = runDebits();
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), table, when, QStringLiteral("Recusado pelo servidor")));
  // The refusal has to come back as a failure of pay, with the server's message passed on in
  // error.
  QVERIFY(!ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &r, &error));
  QVERIFY2(error.contains(QStringLiteral("Recusado pelo servidor")), qPrintable(error));
  QCOMPARE(footprint(), before);
  QCOMPARE(runDebits(), debitsBefore);
  // the lease was given back: the next run goes ahead
  QVERIFY(TestDatabase::allow());
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &r, &error), qPrintable(error));
  // After the refusal is lifted, the rerun goes ahead; with paidBefore it replaces the first
  // payment and pays ALFA the lowered 90.00.
  QCOMPARE(runDebits(), (QStringList{paidBefore ? "ALFA=9000" : "ALFA=10000", "BETA=8000"}));
}

void TestProducerPayments::simulationWritesNothing() {
  // BETA has only a debit of 5, a negative balance, so in either run only ALFA's 100.00 is paid.
  write({"ALFA;3;100;0;ACME;COMISSAO", "BETA;4;0;5;ACME;ESTORNO"});
  QString error;
  Run simulated, real;
  const QString before = footprint();
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, true, &simulated, &error),
           qPrintable(error));
  // The simulation leaves every table's count as it was, the lock table aside, which footprint
  // does not count.
  QCOMPARE(footprint(), before);
  QVERIFY(simulated.simulated);
  QVERIFY(ProducerPayments::runText(simulated).startsWith(QStringLiteral("Simulação: nada foi gravado.")));
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(), january(), kFeb5, false, &real, &error), qPrintable(error));
  // The simulation computes the same total and the same number of outcome lines as the real run
  // that follows it on the same data.
  QCOMPARE(simulated.total, real.total);
  QCOMPARE(simulated.outcomes.size(), real.outcomes.size());
  QCOMPARE(real.total.centavos(), 10000);
}

void TestProducerPayments::twoRunsAtOncePayOnce_data() {
  QTest::addColumn<QDate>("otherDate");
  QTest::newRow("the same date") << kFeb5;
  QTest::newRow("two dates") << kFeb6;
}

void TestProducerPayments::twoRunsAtOncePayOnce() {
  QFETCH(QDate, otherDate);
  // many producers' entries, so that the two runs overlap
  QStringList entries;
  // Odd i goes to ALFA and even i to BETA, 100 credits of 10 each, spread over days 1 to 28:
  // 1000.00, or 100000 centavos, per producer.
  for (int i = 0; i < 200; ++i) entries << QStringLiteral("%1;%2;10;0;ACME;COMISSAO").arg(i % 2 ? "ALFA" : "BETA").arg(1 + i % 28);
  write(entries);
  bool ok[2] = {false, false};
  QString errors[2];
  Run runs[2];
  QList<QThread *> threads;
  for (int i = 0; i < 2; ++i)
    threads << QThread::create([&, i] {
      const QString name = QStringLiteral("pagador%1").arg(i);
      {
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
        ok[i] = ProducerPayments::pay(QSqlDatabase::database(name), january(), i ? otherDate : kFeb5, false, &runs[i],
                                      &errors[i]);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (QThread *t : threads) t->start();
  for (QThread *t : threads) {
    // Waits up to two minutes for each run; a thread that does not finish fails the test.
    QVERIFY(t->wait(120000));
    delete t;
  }
  QVERIFY2(ok[0] && ok[1], qPrintable(errors[0] + errors[1]));
  // one payment per producer in all: the later run replaced the first (same date) or found nothing to pay
  QCOMPARE(runDebits(), (QStringList{"ALFA=100000", "BETA=100000"}));
  QCOMPARE(rows("select count(*) from financeiro"), 2);
  // All 200 credits are marked paid, plus two more marked rows.
  QCOMPARE(rows("select count(*) from conta_produtor where pago = 'S'"), 202);
  // On the same date the later run replaces the earlier one, so each run paid 200000 and the
  // totals add up to 400000. On two dates the later run finds nothing open, so the totals add up
  // to 200000.
  QCOMPARE((runs[0].total + runs[1].total).centavos(), otherDate == kFeb5 ? 400000 : 200000);
}

void TestProducerPayments::listsAndSaleZero() {
  write({"ALFA;3;100;0;ACME;COMISSAO", "BETA;4;80;0;ZETA;ANTECIPAÇÃO"});
  QVERIFY(run("delete from seguros"));
  // A sale with seller and insurer both 0, the same shape ensureSaleZero has to tell apart from
  // its own sale 0.
  QVERIFY(run("insert into seguros (produto, proposta, seguradora, vendedor, producao) values (1, 'X', 0, 0, '2026-01-01')"));
  QString error;
  // Called twice to show that a second call adds no other sale 0.
  QVERIFY2(ProducerPayments::ensureSaleZero(QSqlDatabase::database(), &error), qPrintable(error));
  QVERIFY2(ProducerPayments::ensureSaleZero(QSqlDatabase::database(), &error), qPrintable(error));
  // the sale made is sale 0; the other sale without seller and insurer keeps its code
  QCOMPARE(rows("select count(*) from seguros where codigo = 0"), 1);
  QCOMPARE(rows("select count(*) from seguros where proposta = 'X' and codigo > 0"), 1);

  // typed values are bound: a quote in the document filter is a document like any other
  Filter f = january();
  // The filter's document is passed as a bound value, so this text matches no document and the
  // query returns no row.
  f.document = QStringLiteral("x' or '1'='1");
  const Ledger::Statement s = ProducerPayments::detailed(f);
  QSqlQuery q;
  // Runs the SQL and values that detailed builds on the default connection, as the ledger screen
  // would.
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QVERIFY(!q.next());
  f.document.clear();
  // Only BETA's ANTECIPAÇÃO credit matches, so exactly one row comes back.
  f.advances = Advances::Only;
  const Ledger::Statement advances = ProducerPayments::detailed(f);
  QVERIFY(execBound(q, advances.sql, advances.values, &error));
  QVERIFY(q.next());
  QCOMPARE(q.value(QStringLiteral("produtor")).toInt(), ids_.producers["BETA"]);
  // The advance's recebido column reads N/L for this row.
  QCOMPARE(q.value(QStringLiteral("recebido")).toString(), QStringLiteral("N/L"));
  QVERIFY(!q.next());
}

QTEST_GUILESS_MAIN(TestProducerPayments)
#include "tst_producerpayments.moc"
