// The producer ledger's correction commands on a database of their own: what the prompts accept, the date
// and debit changes, the deletions of a day's settlement and of the listed entries (whole, one audit row per
// entry with its amount), the 2% update of older sales and the supervisor's credit, once per entry however
// often and however many at once it runs.
#include <QtTest>
#include <QSqlQuery>
#include <QThread>

#include "commissions/core/ledgercorrections.h"
#include "data/connection.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

namespace {

// kDay is the day the settlement and supervisor tests use. kToday, two days later, is the date
// supervisor credits are expected to carry.
const QDate kDay(2026, 3, 10);
const QDate kToday(2026, 3, 12);

// supervisor starts as the fixed Ledger::kSupervisorProducer code and is inserted with that code
// in initTestCase; the other codes come from insertRow.
struct Ids {
  int producer = 0, other = 0, supervisor = Ledger::kSupervisorProducer;
  int geap = 0, acme = 0;
  int ana = 0;
};

// A sale made on `made`; entries point to it through their producao column.
int sale(const QDate &made, int insurer, const QString &proposal) {
  return insertRow(QStringLiteral("seguros"), {{QStringLiteral("produto"), 1},
                                               {QStringLiteral("proposta"), proposal},
                                               {QStringLiteral("seguradora"), insurer},
                                               {QStringLiteral("vendedor"), 0},
                                               {QStringLiteral("producao"), made}});
}

// Every entry gets commission 5, proposal P1 and the same generated history. The tests tell
// entries apart by date, producer, insurer, amounts, sale, installment and premium.
int entry(const QDate &date, int producer, int insurer, double credit, double debit, int sale = 0, int installment = 0,
          double premium = 0, int insured = 0) {
  return insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), date},
                                                      {QStringLiteral("repasse"), producer},
                                                      {QStringLiteral("vendedor"), producer},
                                                      {QStringLiteral("seguradora"), insurer},
                                                      {QStringLiteral("credito"), credit},
                                                      {QStringLiteral("debito"), debit},
                                                      {QStringLiteral("producao"), sale},
                                                      {QStringLiteral("parcelas"), installment},
                                                      {QStringLiteral("premio"), premium},
                                                      {QStringLiteral("comissao"), 5.0},
                                                      {QStringLiteral("segurado"), insured},
                                                      {QStringLiteral("historico"), QStringLiteral("Pgto Com. Parc. ")},
                                                      {QStringLiteral("proposta"), QStringLiteral("P1")}});
}

// "operacao|historico|valor|obs" of the audit rows, in the order written (the table's own: it has no key).
QStringList audit() {
  // round(valor, 2) keeps two decimals in the text, as in 45.50 and 10.00, and coalesce turns a
  // null obs into an empty string.
  return firstColumn(QStringLiteral("select concat(operacao, '|', historico, '|', round(valor, 2), '|', "
                                    "coalesce(obs, '')) from rastro"));
}

int count(const QString &table) { return rows(QStringLiteral("select count(*) from %1").arg(table)); }

// `work` run by two workstations at once, each on a connection of its own; false when a thread did not end.
bool twoAtOnce(const std::function<void(QSqlDatabase db, int workstation)> &work) {
  // Each thread opens, uses and removes a named connection of its own, because a Qt SQL connection
  // may only be used in the thread that created it.
  QList<QThread *> threads;
  for (int t = 0; t < 2; ++t) {
    // work is captured by reference and stays valid, because both threads are waited for before
    // twoAtOnce returns.
    threads << QThread::create([&work, t] {
      const QString name = QStringLiteral("estacao%1").arg(t);
      {
        QString error;
        // If the copy cannot be opened, work never runs and the caller's outcome keeps its failing
        // default.
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &error)) return;
        work(QSqlDatabase::database(name), t);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  }
  for (QThread *t : threads) t->start();
  bool ended = true;
  for (QThread *t : threads) {
    // wait runs before the &&, so every thread is waited for even after one has timed out. 120000
    // ms is two minutes per thread.
    ended = t->wait(120000) && ended;
    delete t;
  }
  return ended;
}

}  // namespace

// init empties the ledger, the supervisor link table, the audit rows and the sales before each
// test and data row; cleanup lifts any refusal.
class TestLedgerCorrections : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup() { TestDatabase::allow(); }

  void typedDate_data();
  void typedDate();
  void typedAmount_data();
  void typedAmount();
  void typedNumber_data();
  void typedNumber();
  void changeDateAndDebit();
  void changeOfAMissingEntryWritesNothing();
  void settlementGoesForEveryProducerOfThatInsurerAndDay();
  void deletionsAreWholeOrNothing_data();
  void deletionsAreWholeOrNothing();
  void rawDeletionAuditsTheEntry();
  void saleEntriesWhateverPeriodAndProducer();
  void olderCommissionUpdate();
  void commandsOverADayRequireTheSameDate();
  void supervisorCredit_data();
  void supervisorCredit();
  void supervisorCreditsOnceOverRuns();
  void supervisorRunsAtOnceCreditOnce();
  void settlementDeletedTwiceAtOnceIsAuditedOnce();

 private:
  Ids ids_;
  // A single day, kDay, for the supervisor's entries on geap; every supervisor-credit test runs on
  // this filter.
  Ledger::Filter supervisorDay() const {
    return {.start = kDay, .end = kDay, .producer = ids_.supervisor, .insurer = ids_.geap};
  }
};

void TestLedgerCorrections::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("OPERADOR"));
  ids_.producer = insertRow(QStringLiteral("fornecedores"),
                            {{QStringLiteral("tipo"), QStringLiteral("J")}, {QStringLiteral("apelido"), QStringLiteral("REPASSE UM")}});
  ids_.other = insertRow(QStringLiteral("fornecedores"),
                         {{QStringLiteral("tipo"), QStringLiteral("J")}, {QStringLiteral("apelido"), QStringLiteral("OUTRO")}});
  // The supervisor is inserted under its fixed code, so entries and the credits Ledger writes can
  // refer to it.
  QVERIFY(insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("codigo"), ids_.supervisor},
                                                     {QStringLiteral("tipo"), QStringLiteral("J")},
                                                     {QStringLiteral("apelido"), Ledger::kSupervisorName}}));
  // geap's fantasia is Ledger::kGeapInsurer rather than a literal.
  ids_.geap = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("GEAP")},
                                                     {QStringLiteral("fantasia"), Ledger::kGeapInsurer}});
  ids_.acme = insertRow(QStringLiteral("clientes"),
                        {{QStringLiteral("nome"), QStringLiteral("ACME")}, {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  ids_.ana = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA SOUZA")}});
  QVERIFY(ids_.producer && ids_.other && ids_.geap && ids_.acme && ids_.ana);
}

void TestLedgerCorrections::init() {
  // conta_produtor_supervisor pairs each supervisor credit with its source entry. Emptying it
  // means no entry starts out already credited.
  for (const char *table : {"conta_produtor", "conta_produtor_supervisor", "rastro", "seguros"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

void TestLedgerCorrections::typedDate_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QDate>("date");  // invalid: refused
  QTest::newRow("as pre-filled") << "05/02/2026" << QDate(2026, 2, 5);
  // Surrounding spaces and a single-digit day and month are accepted.
  QTest::newRow("without zeros") << " 5/2/2026 " << QDate(2026, 2, 5);
  // The form is right but there is no 31 February, so the text is refused rather than rolled over.
  QTest::newRow("impossible day") << "31/02/2026" << QDate();
  QTest::newRow("year first") << "2026-02-05" << QDate();
  QTest::newRow("two-digit year") << "05/02/26" << QDate();
  QTest::newRow("words") << "ontem" << QDate();
  QTest::newRow("empty") << "" << QDate();
}

void TestLedgerCorrections::typedDate() {
  QFETCH(QString, text);
  QFETCH(QDate, date);
  // value_or(QDate()) turns a refusal into an invalid date, which the data uses to mark a refused
  // text.
  QCOMPARE(Ledger::typedDate(text).value_or(QDate()), date);
}

void TestLedgerCorrections::typedAmount_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("amount");  // empty: refused
  // Dots group thousands and the comma separates centavos, as in the pt_BR locale.
  QTest::newRow("thousands and centavos") << "1.234,56" << "1.234,56";
  QTest::newRow("whole") << "80" << "80,00";
  // An "R$" prefix is accepted, and a single decimal digit means tens of centavos.
  QTest::newRow("with R$") << "R$ 12,5" << "12,50";
  QTest::newRow("zero") << "0" << "0,00";
  QTest::newRow("negative") << "-5" << "";
  QTest::newRow("letters after digits") << "12abc" << "";
  QTest::newRow("words") << "cem reais" << "";
  QTest::newRow("empty") << "  " << "";
  // A value past the amount limit is refused rather than truncated.
  QTest::newRow("beyond the limit") << "99999999999999999" << "";
}

void TestLedgerCorrections::typedAmount() {
  QFETCH(QString, text);
  QFETCH(QString, amount);
  const std::optional<Money> m = Ledger::typedAmount(text);
  QCOMPARE(m ? m->toString() : QString(), amount);
}

void TestLedgerCorrections::typedNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("number");  // 0: refused
  QTest::newRow("number") << " 1234 " << 1234;
  QTest::newRow("zero") << "0" << 0;
  QTest::newRow("negative") << "-3" << 0;
  QTest::newRow("decimal") << "12,5" << 0;
  // Text that is not all digits is refused as a whole.
  QTest::newRow("quote") << "1' or '1'='1" << 0;
  // Eleven digits are more than the number accepts.
  QTest::newRow("too long") << "12345678901" << 0;
  QTest::newRow("empty") << "" << 0;
}

void TestLedgerCorrections::typedNumber() {
  QFETCH(QString, text);
  QFETCH(int, number);
  QCOMPARE(Ledger::typedNumber(text).value_or(0), number);
}

void TestLedgerCorrections::changeDateAndDebit() {
  // An entry with credit 100, debit 30, installment 1 and insured ana.
  const int e = entry(kDay, ids_.producer, ids_.acme, 100.0, 30.0, 0, 1, 0, ids_.ana);
  QString error;
  QVERIFY2(Ledger::changeDate(QSqlDatabase::database(), e, QDate(2026, 3, 15), &error), qPrintable(error));
  QVERIFY2(Ledger::changeDebit(QSqlDatabase::database(), e, Money::fromCentavos(4550), &error), qPrintable(error));
  // The date change is audited with the new date in the history, the entry's credit as value and
  // the old date as obs.
  QCOMPARE(scalar("select data from conta_produtor where codigo = ?", {e}).toDate(), QDate(2026, 3, 15));
  // the debit changes, the credit stays as it was
  QCOMPARE(scalar("select debito from conta_produtor where codigo = ?", {e}).toDouble(), 45.5);
  QCOMPARE(scalar("select credito from conta_produtor where codigo = ?", {e}).toDouble(), 100.0);
  // The debit change's audit row holds the new debit as value and the old one, in pt_BR format, as
  // obs.
  QCOMPARE(audit(), (QStringList{"A|Data Atual: 15/03/2026|100.00|Data Ant.: 10/03/2026",
                                 "A|Repasse: REPASSE UM|45.50|Débito Ant.: 30,00"}));
  // Both audit rows give the entry's insured as favorecido.
  QCOMPARE(rows("select count(*) from rastro where favorecido = ?", {ids_.ana}), 2);
}

void TestLedgerCorrections::changeOfAMissingEntryWritesNothing() {
  QString error;
  QVERIFY(!Ledger::changeDate(QSqlDatabase::database(), 999999, kDay, &error));
  QCOMPARE(error, QStringLiteral("Registros Inexistentes"));
  QVERIFY(!Ledger::changeDebit(QSqlDatabase::database(), 999999, Money::fromCentavos(1), &error));
  // A negative debit on a missing entry is refused as well; in every case no audit row is written.
  QVERIFY(!Ledger::changeDebit(QSqlDatabase::database(), 999999, Money::fromCentavos(-1), &error));
  QCOMPARE(count("rastro"), 0);
}

void TestLedgerCorrections::settlementGoesForEveryProducerOfThatInsurerAndDay() {
  entry(kDay, ids_.producer, ids_.geap, 10.0, 0);
  entry(kDay, ids_.other, ids_.geap, 0, 7.25);  // another producer's: goes too
  const int otherDay = entry(kDay.addDays(1), ids_.producer, ids_.geap, 10.0, 0);
  const int otherInsurer = entry(kDay, ids_.producer, ids_.acme, 10.0, 0);
  int removed = -1;
  QString error;
  // removed reports how many entries went: the two on geap on kDay.
  QVERIFY2(Ledger::removeSettlement(QSqlDatabase::database(), ids_.geap, kDay, &removed, &error), qPrintable(error));
  QCOMPARE(removed, 2);
  QCOMPARE(firstColumn("select codigo from conta_produtor order by codigo"),
           (QStringList{QString::number(otherDay), QString::number(otherInsurer)}));
  // One audit row per removed entry, each with its own amount, whether credit or debit.
  QCOMPARE(audit(), (QStringList{"E|Data: 10/03/2026 - Seguradora: GEAP SAUDE|10.00|",
                                 "E|Data: 10/03/2026 - Seguradora: GEAP SAUDE|7.25|"}));
}

void TestLedgerCorrections::deletionsAreWholeOrNothing_data() {
  QTest::addColumn<bool>("settlement");  // "Excuir baixa", else "Excluir a consulta filtrada"
  QTest::newRow("settlement") << true;
  QTest::newRow("listed entries") << false;
}

void TestLedgerCorrections::deletionsAreWholeOrNothing() {
  QFETCH(bool, settlement);
  QList<int> codes;
  // Five entries on geap on kDay, with credits from 10 to 14.
  for (int i = 0; i < 5; ++i) codes << entry(kDay, ids_.producer, ids_.geap, 10.0 + i, 0);
  // the server refuses to delete the fourth: nothing at all goes, not even the audit rows
  QVERIFY(TestDatabase::refuse(QStringLiteral("delete"), QStringLiteral("conta_produtor"),
                               QStringLiteral("OLD.codigo = %1").arg(codes[3]), QStringLiteral("Recusado")));
  QString error;
  int removed = -1;
  // Both commands run over the same five entries, one by insurer and day, the other by their
  // codes.
  const bool ok = settlement ? Ledger::removeSettlement(QSqlDatabase::database(), ids_.geap, kDay, &removed, &error)
                             : Ledger::removeEntries(QSqlDatabase::database(), codes, &removed, &error);
  QVERIFY(!ok);
  QCOMPARE(error, QStringLiteral("Recusado"));
  // On failure removed is set to 0, not left at -1 or a partial count.
  QCOMPARE(removed, 0);
  QCOMPARE(count("conta_produtor"), 5);
  QCOMPARE(count("rastro"), 0);
  TestDatabase::allow();
  // Now the listed deletion takes only the last four codes, 11 to 14, while the settlement takes
  // all five; either way four amounts are above 10.
  QVERIFY2(settlement ? Ledger::removeSettlement(QSqlDatabase::database(), ids_.geap, kDay, &removed, &error)
                      : Ledger::removeEntries(QSqlDatabase::database(), codes.mid(1), &removed, &error),
           qPrintable(error));
  QCOMPARE(removed, settlement ? 5 : 4);
  // One audit row per deleted entry.
  QCOMPARE(count("rastro"), removed);
  QCOMPARE(rows("select count(*) from rastro where valor > 10"), 4);  // each with its own amount
}

void TestLedgerCorrections::rawDeletionAuditsTheEntry() {
  const int credit = entry(kDay, ids_.producer, ids_.geap, 12.0, 0, 0, 0, 0, ids_.ana);
  const int debit = entry(kDay, ids_.producer, ids_.geap, 0, 3.0);
  QString error;
  // Raw removal audits a credit and a debit with different histories and the entry's amount. For
  // the credit it also records the insured as favorecido.
  QVERIFY2(Ledger::removeRaw(QSqlDatabase::database(), credit, &error), qPrintable(error));
  QVERIFY2(Ledger::removeRaw(QSqlDatabase::database(), debit, &error), qPrintable(error));
  // A second removal of the same code fails, because the entry is gone.
  QVERIFY(!Ledger::removeRaw(QSqlDatabase::database(), debit, &error));
  QCOMPARE(count("conta_produtor"), 0);
  QCOMPARE(audit(), (QStringList{"E|Exclusao do Crédito|12.00|", "E|Exclusão do Dédito|3.00|"}));
  QCOMPARE(scalar("select favorecido from rastro where historico = 'Exclusao do Crédito'").toInt(), ids_.ana);
}

void TestLedgerCorrections::saleEntriesWhateverPeriodAndProducer() {
  const int s = sale(QDate(2025, 1, 1), ids_.geap, QStringLiteral("P1"));
  const int a = entry(QDate(2024, 1, 1), ids_.producer, ids_.geap, 1.0, 0, s);
  const int b = entry(QDate(2026, 9, 1), ids_.other, 0, 0, 2.0, s);  // no insurer: listed all the same
  // An entry of another sale, which ofSale must leave out.
  entry(kDay, ids_.producer, ids_.geap, 1.0, 0, s + 1);
  // ofSale selects by sale alone, across dates, producers and insurers.
  const Ledger::Statement st = Ledger::ofSale(s);
  QSqlQuery q;
  QString error;
  QVERIFY2(execBound(q, st.sql, st.values, &error), qPrintable(error));
  QStringList codes;
  while (q.next()) codes << q.value(QStringLiteral("codigo")).toString();
  QCOMPARE(codes, (QStringList{QString::number(a), QString::number(b)}));
}

void TestLedgerCorrections::olderCommissionUpdate() {
  // One sale made before kCommissionCut and one made on it.
  const int older = sale(QDate(2025, 12, 31), ids_.geap, QStringLiteral("A"));
  const int newer = sale(Ledger::kCommissionCut, ids_.geap, QStringLiteral("B"));
  // A credit of 50 on installment 3 of a 1234,56 premium; it is the only entry that meets every
  // condition.
  const int changed = entry(kDay, ids_.producer, ids_.geap, 50.0, 0, older, 3, 1234.56);
  const int noCredit = entry(kDay, ids_.producer, ids_.geap, 0, 5.0, older, 3, 1000.0);
  const int fromNewer = entry(kDay, ids_.producer, ids_.geap, 50.0, 0, newer, 3, 1000.0);
  const int otherDay = entry(kDay.addDays(1), ids_.producer, ids_.geap, 50.0, 0, older, 3, 1000.0);
  int count = -1;
  QString error;
  // The day filter has start equal to end, as the command requires.
  const Ledger::Filter day{.start = kDay, .end = kDay, .insurer = ids_.geap};
  QVERIFY2(Ledger::updateOlderCommission(QSqlDatabase::database(), day, &count, &error), qPrintable(error));
  QCOMPARE(count, 1);
  const QString credit = QStringLiteral("select concat(comissao, '|', credito) from conta_produtor where codigo = ?");
  // The commission becomes 2 and the credit 2% of the premium: 1234,56 × 0,02 = 24,6912, stored as
  // 24.69.
  QCOMPARE(scalar(credit, {changed}).toString(), QStringLiteral("2|24.69"));
  // A debit entry keeps commission 5 and its zero credit.
  QCOMPARE(scalar(credit, {noCredit}).toString(), QStringLiteral("5|0"));
  // A sale made on kCommissionCut counts as newer, so its entry stays as it was.
  QCOMPARE(scalar(credit, {fromNewer}).toString(), QStringLiteral("5|50"));
  QCOMPARE(scalar(credit, {otherDay}).toString(), QStringLiteral("5|50"));
  QCOMPARE(audit(), QStringList{"A|Atualização de Comissão de 2%|24.69|"});
  // The update's audit row uses the entry's code as favorecido.
  QCOMPARE(scalar("select favorecido from rastro").toInt(), changed);
}

void TestLedgerCorrections::commandsOverADayRequireTheSameDate() {
  // From kDay to the next day; both commands refuse a filter whose start and end differ.
  const Ledger::Filter period{.start = kDay, .end = kDay.addDays(1), .producer = ids_.supervisor,
                              .insurer = ids_.geap};
  int changed = 0;
  Ledger::SupervisorRun run;
  QString error;
  QVERIFY(!Ledger::updateOlderCommission(QSqlDatabase::database(), period, &changed, &error));
  QCOMPARE(error, QStringLiteral("Escolha a mesma Data"));
  // Cleared so that the second check cannot pass on the first command's message.
  error.clear();
  QVERIFY(!Ledger::creditSupervisor(QSqlDatabase::database(), period, "ARQ", Ledger::kSupervisorName, kToday, &run,
                                    &error));
  QCOMPARE(error, QStringLiteral("Escolha a mesma Data"));
}

void TestLedgerCorrections::supervisorCredit_data() {
  QTest::addColumn<QDate>("made");       // the sale's day
  QTest::addColumn<int>("installment");  // the entry's
  QTest::addColumn<QString>("credited"); // the supervisor's new credit, empty for none
  // A premium of 1234,56 at commission 1 gives 12,3456, credited as 12.35.
  QTest::newRow("new sale, third installment") << Ledger::kCommissionCut << 3 << "12.35";
  QTest::newRow("second installment") << QDate(2026, 2, 1) << 2 << "";
  QTest::newRow("sale before the cut") << QDate(2025, 12, 31) << 5 << "";
}

void TestLedgerCorrections::supervisorCredit() {
  QFETCH(QDate, made);
  QFETCH(int, installment);
  QFETCH(QString, credited);
  const int s = sale(made, ids_.geap, QStringLiteral("P1"));
  // The source entry: the supervisor's credit of 40 on kDay for this installment of the sale, with
  // insured ana.
  const int source = entry(kDay, ids_.supervisor, ids_.geap, 40.0, 0, s, installment, 1234.56, ids_.ana);
  Ledger::SupervisorRun run;
  QString error;
  // The file name ends up in the new credit's docorigem, and kToday becomes its date.
  QVERIFY2(Ledger::creditSupervisor(QSqlDatabase::database(), supervisorDay(), QStringLiteral("GEAP_03.xlsx"),
                                    Ledger::kSupervisorName, kToday, &run, &error),
           qPrintable(error));
  // Every entry except the source, so the list holds only the credits this run wrote.
  const QStringList made_ = firstColumn(
      "select concat(data, '|', repasse, '|', vendedor, '|', producao, '|', parcelas, '|', comissao, '|', premio, '|', "
      "credito, '|', historico, '|', docorigem, '|', corretora) from conta_produtor where codigo <> ?",
      {source});
  if (credited.isEmpty()) {
    QCOMPARE(made_, QStringList{});
    QCOMPARE(run.credited, 0);
    QCOMPARE(count("rastro"), 0);
    // When nothing was credited, supervisorOutcome returns a message to show.
    QVERIFY(!Ledger::supervisorOutcome(run).isEmpty());
    return;
  }
  QCOMPARE(run.credited, 1);
  QCOMPARE(run.total.toString(), QStringLiteral("12,35"));
  // The new credit is dated kToday for the same sale and installment, with commission 1 and the
  // source's premium. It carries the generated history with the installment number, the file name
  // in docorigem and corretora 1.
  QCOMPARE(made_, QStringList{QStringLiteral("2026-03-12|1284|1284|%1|%2|1|1234.56|%3|Pgto Com. Parc. %2|GEAP_03.xlsx|1")
                                  .arg(s)
                                  .arg(installment)
                                  .arg(credited)});
  // The audit row carries the installment in its history, the premium as value and the insured's
  // name in obs.
  QCOMPARE(audit(), QStringList{QStringLiteral("I|SUPERVISOR PREMIUM - Parc. %1|1234.56|CRED. SUP. - ANA SOUZA")
                                    .arg(installment)});
  QVERIFY(Ledger::supervisorOutcome(run).isEmpty());
}

void TestLedgerCorrections::supervisorCreditsOnceOverRuns() {
  const int s = sale(Ledger::kCommissionCut, ids_.geap, QStringLiteral("P1"));
  // Two sources with premiums 1000 and 2000, so their credits at 1% are 10 and 20.
  entry(kDay, ids_.supervisor, ids_.geap, 40.0, 0, s, 3, 1000.0);
  entry(kDay, ids_.supervisor, ids_.geap, 40.0, 0, s, 4, 2000.0);
  Ledger::SupervisorRun run;
  QString error;
  auto once = [&](const QDate &today) {
    return Ledger::creditSupervisor(QSqlDatabase::database(), supervisorDay(), QStringLiteral("ARQ"),
                                    Ledger::kSupervisorName, today, &run, &error);
  };
  QVERIFY2(once(kDay), qPrintable(error));  // its credits dated the listed day: listed by the next run
  QCOMPARE(run.credited, 2);
  QVERIFY2(once(kDay), qPrintable(error));
  QCOMPARE(run.credited, 0);
  // already counts the listed sources found to be credited. The credits themselves, also dated
  // kDay, are neither counted nor credited again.
  QCOMPARE(run.already, 2);
  QCOMPARE(Ledger::supervisorOutcome(run),
           QStringLiteral("Os lançamentos listados já foram creditados ao supervisor: nenhum crédito lançado."));
  QCOMPARE(count("conta_produtor"), 4);
  QCOMPARE(count("rastro"), 2);
  // a supervisor credit deleted frees its entry for the next run
  const int third = scalar("select credito from conta_produtor_supervisor order by origem desc limit 1").toInt();
  // Removing that credit with removeRaw also frees its source for the next run.
  QVERIFY2(Ledger::removeRaw(QSqlDatabase::database(), third, &error), qPrintable(error));
  QVERIFY2(once(kDay), qPrintable(error));
  QCOMPARE(run.credited, 1);
  QCOMPARE(run.total.toString(), QStringLiteral("20,00"));
  // One credit removed and one written, so there are still four entries.
  QCOMPARE(count("conta_produtor"), 4);
}

void TestLedgerCorrections::supervisorRunsAtOnceCreditOnce() {
  // 40 sales, each with one third-installment source entry on kDay.
  for (int i = 0; i < 40; ++i) {
    const int s = sale(Ledger::kCommissionCut, ids_.geap, QStringLiteral("S%1").arg(i));
    entry(kDay, ids_.supervisor, ids_.geap, 40.0, 0, s, 3, 100.0 + i);
  }
  struct Outcome {
    bool ok = false;
    Ledger::SupervisorRun run;
    QString error;
  };
  Outcome outcomes[2];
  // Both runs cover the same day at the same time, and each writes its outcome into its own slot.
  QVERIFY(twoAtOnce([&](QSqlDatabase db, int t) {
    outcomes[t].ok = Ledger::creditSupervisor(db, supervisorDay(), QStringLiteral("ARQ"), Ledger::kSupervisorName,
                                              kToday, &outcomes[t].run, &outcomes[t].error);
  }));
  for (const Outcome &o : outcomes) QVERIFY2(o.ok, qPrintable(o.error));
  // However the work is split, each source is credited exactly once: 40 credits dated kToday and
  // 40 audit rows.
  QCOMPARE(outcomes[0].run.credited + outcomes[1].run.credited, 40);
  QCOMPARE(rows("select count(*) from conta_produtor where data = ?", {kToday}), 40);
  QCOMPARE(count("rastro"), 40);
}

void TestLedgerCorrections::settlementDeletedTwiceAtOnceIsAuditedOnce() {
  // 60 entries on geap on kDay, split between two producers; a settlement takes both producers'
  // entries.
  for (int i = 0; i < 60; ++i) entry(kDay, i % 2 ? ids_.producer : ids_.other, ids_.geap, 1.0 + i, 0);
  bool ok[2] = {false, false};
  int removed[2] = {-1, -1};
  QString errors[2];
  QVERIFY(twoAtOnce([&](QSqlDatabase db, int t) {
    ok[t] = Ledger::removeSettlement(db, ids_.geap, kDay, &removed[t], &errors[t]);
  }));
  QVERIFY2(ok[0] && ok[1], qPrintable(errors[0] + errors[1]));
  // The two counts add up to 60, and so do the audit rows, so no entry is reported or audited by
  // both runs.
  QCOMPARE(removed[0] + removed[1], 60);
  QCOMPARE(count("conta_produtor"), 0);
  QCOMPARE(count("rastro"), 60);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestLedgerCorrections)
#include "tst_ledgercorrections.moc"
