// Settling and advancing one installment by hand: the producer's credit by the sale's percentage over the
// lines of business, the receivable and its cash entry, no second credit, a refused write that leaves
// nothing behind, and the sale search with its text bound.
#include <QtTest>
#include <QSqlQuery>

#include <thread>

#include "commissions/core/manualsettlement.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using ManualSettlement::Command;

// Each slot runs against one shared test database; init clears the per-test tables, while the
// people, insurer and product rows made in initTestCase persist for every slot.
class TestManualSettlement : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void commandByLineOfBusiness_data();
  void commandByLineOfBusiness();
  void advanceThenSettlementCreditsOnce();
  void refusedLedgerEntryLeavesTheInstallmentOpen();
  void twoWorkstationsAtOnceSettleOnce();
  void refusedRequests_data();
  void refusedRequests();
  void searchBindsTheText();

 private:
  int sale(const QString &tipo, int installment, double percent, double desccom, const QString &proposal = {});
  int openReceivable(int sale, int installment, double value);
  static QString creditRow(int sale);
  static QString receivableRow(int sale, int installment);
  static QStringList cashRows();

  // IDs of the fixture rows from initTestCase; next_ only grows, and the sale helper uses it to
  // give each generated proposal and contract a distinct number.
  int seller_ = 0, producer_ = 0, insurer_ = 0, product_ = 0, insured_ = 0, next_ = 0;
  // The received date is what a settlement writes as the payment date and as the cash entry date;
  // today_ is passed separately in each request.
  const QDate today_{2026, 5, 20}, received_{2026, 5, 18};
};

void TestManualSettlement::initTestCase() {
  // Fixes the default locale for the whole run, so locale-dependent text produced by the code
  // under test, such as the date inside the "already settled" message, compares the same on every
  // machine.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Logs in as BAIXA; the expected cash rows and audit rows carry this name as the operator.
  Session::instance().login(QStringLiteral("BAIXA"));
  seller_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                       {QStringLiteral("nome"), QStringLiteral("VENDEDORA UM")},
                                                       {QStringLiteral("apelido"), QStringLiteral("VEND UM")}});
  producer_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                         {QStringLiteral("nome"), QStringLiteral("REPASSE LTDA")},
                                                         {QStringLiteral("apelido"), QStringLiteral("REPASSE")}});
  insurer_ = insertRow(QStringLiteral("clientes"),
                       {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE SA")}, {QStringLiteral("fantasia"), "ACME"}});
  product_ = insertRow(QStringLiteral("produtos"), {{QStringLiteral("nome"), QStringLiteral("PLANO OURO")}});
  // The insured's name contains a literal percent sign so that searchBindsTheText can check that a
  // percent in search text is matched as itself.
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA 100% SOUZA")}});
  QVERIFY(seller_ && producer_ && insurer_ && product_ && insured_);
}

void TestManualSettlement::init() {
  // Lifts any write refusal left over from an earlier slot before deleting; otherwise the cleanup
  // or the next slot's writes could fail for reasons unrelated to that slot.
  QVERIFY(TestDatabase::allow());
  for (const char *table : {"conta_produtor", "docreceber", "financeiro", "rastro", "seguros"})
    QVERIFY(run(QStringLiteral("delete from ") + QLatin1String(table)));
}

int TestManualSettlement::sale(const QString &tipo, int installment, double percent, double desccom,
                               const QString &proposal) {
  // A proposal passed in is stored exactly as given, even a single space; only an empty one is
  // replaced by a generated "P<n>", and the contract reuses the same counter value.
  QVariantMap columns{{QStringLiteral("tipo"), tipo},
                      {QStringLiteral("segurado"), insured_},
                      {QStringLiteral("produto"), product_},
                      {QStringLiteral("proposta"), proposal.isEmpty() ? QStringLiteral("P%1").arg(++next_) : proposal},
                      {QStringLiteral("contrato"), QStringLiteral("CT%1").arg(next_)},
                      {QStringLiteral("seguradora"), insurer_},
                      {QStringLiteral("vendedor"), seller_},
                      {QStringLiteral("produtor"), producer_},
                      {QStringLiteral("producao"), QDate(2026, 1, 10)},
                      {QStringLiteral("desccom"), desccom}};
  // Only the chosen installment gets the test's percentage; every other com column is 5. For
  // example, sale("02", 2, 30, 15) stores com2 = 30 and 5 in com1 and com3 to com6.
  for (int i = 1; i <= 6; ++i) columns.insert(QStringLiteral("com%1").arg(i), i == installment ? percent : 5.0);
  return insertRow(QStringLiteral("seguros"), columns);
}

int TestManualSettlement::openReceivable(int sale, int installment, double value) {
  // The receivable is tied to the sale through producao and to the installment through parc, and
  // it copies the sale's proposal as doc; valor and liquido are both the given amount.
  return insertRow(QStringLiteral("docreceber"),
                   {{QStringLiteral("cliente"), insurer_},
                    {QStringLiteral("doc"), scalar(QStringLiteral("select proposta from seguros where codigo = ?"), {sale})},
                    {QStringLiteral("emissao"), QDate(2026, 1, 10)},
                    {QStringLiteral("vencto"), QDate(2026, 5, 10)},
                    {QStringLiteral("valor"), value},
                    {QStringLiteral("liquido"), value},
                    {QStringLiteral("parc"), installment},
                    {QStringLiteral("producao"), sale}});
}

// comissao|desconto|premio|credito|historico of the sale's credits, or empty.
QString TestManualSettlement::creditRow(int sale) {
  // The last field is 1 when the credit's repasse matches the sale's producer. Several credits for
  // one sale are joined with ';', so a second credit would show up as a longer string.
  return firstColumn(QStringLiteral("select concat_ws('|', comissao, desconto, premio, credito, historico, repasse = "
                                    "produtor_ok) from (select C.*, S.produtor as produtor_ok from conta_produtor C "
                                    "join seguros S on S.codigo = C.producao where C.producao = ?) x"),
                     {sale})
      .join(u';');
}

// pgto|conta|valorpago|liquido|docorigem|tipo of the installment, or empty.
QString TestManualSettlement::receivableRow(int sale, int installment) {
  // A null payment date reads as "aberto", so an untouched installment looks like
  // "aberto|||<liquido>|<docorigem>|<tipo>".
  return firstColumn(QStringLiteral("select concat_ws('|', coalesce(pgto, 'aberto'), coalesce(conta, ''), "
                                    "coalesce(valorpago, ''), liquido, coalesce(docorigem, ''), tipo) from docreceber "
                                    "where producao = ? and parc = ?"),
                     {sale, installment})
      .join(u';');
}

QStringList TestManualSettlement::cashRows() {
  // Reads every cash row in the table, not just one sale's, so any unexpected extra entry makes
  // the comparison fail.
  return firstColumn(QStringLiteral(
      "select concat_ws('|', conta, data, tipo, credito, historico, docorigem, operador) from financeiro"));
}

void TestManualSettlement::commandByLineOfBusiness_data() {
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<int>("installment");
  QTest::addColumn<double>("percent");
  QTest::addColumn<double>("desccom");
  QTest::addColumn<qint64>("amount");  // centavos
  QTest::addColumn<bool>("generated");  // the installment exists among the receivables
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("credit");
  QTest::addColumn<QString>("receivable");
  QTest::addColumn<QStringList>("cash");
  // Common prefix of each expected cash row: account BB1, the received date, and the entry type C.
  const QString bank = QStringLiteral("BB1|2026-05-18|C|");
  // 100% of 1000.00 gives a 1000 credit. The receivable is settled on the received date with the
  // invoice as docorigem, and one cash entry is booked.
  QTest::newRow("PME, installment 1") << "01" << 1 << 100.0 << 0.0 << qint64(100000) << true << Command::Settle
                                      << "100|0|1000|1000|Pgto Com. Parc. 1|1"
                                      << "2026-05-18|BB1|1000|1000|NF 77|OU"
                                      << QStringList{bank + "1000|Vlr Ref Rec ACME - Parc 1|NF 77|BAIXA"};
  // For tipo 02 on installment 2, desccom is taken off: 30% of 200 is 60, and 60 − 15 leaves 45
  // credited.
  QTest::newRow("Individual, installment 2 less desccom")
      << "02" << 2 << 30.0 << 15.0 << qint64(20000) << true << Command::Settle << "30|15|200|45|Pgto Com. Parc. 2|1"
      << "2026-05-18|BB1|200|200|NF 77|OU" << QStringList{bank + "200|Vlr Ref Rec ACME - Parc 2|NF 77|BAIXA"};
  // The same sale read on installment 3 keeps its full 60 and reports discount 0, so desccom is
  // only applied on installment 2 here.
  QTest::newRow("Individual, desccom only on installment 2")
      << "02" << 3 << 30.0 << 15.0 << qint64(20000) << true << Command::Settle << "30|0|200|60|Pgto Com. Parc. 3|1"
      << "2026-05-18|BB1|200|200|NF 77|OU" << QStringList{bank + "200|Vlr Ref Rec ACME - Parc 3|NF 77|BAIXA"};
  // No receivable exists, so run writes one already settled with an empty docorigem and books no
  // cash. The credit is 50% of 333.33 = 166.665, stored as 166.67.
  QTest::newRow("Adesão, installment not generated: written settled, no cash entry")
      << "05" << 1 << 50.0 << 0.0 << qint64(33333) << false << Command::Settle
      << "50|0|333.33|166.67|Pgto Com. Parc. 1|1"
      << "2026-05-18|BB1|333.33|333.33||OU" << QStringList();
  // With a zero percentage no credit row is written and credited is false, yet the receivable is
  // still settled and the cash entry booked.
  QTest::newRow("Auto, percentage 0: settled, nothing credited")
      << "03" << 1 << 0.0 << 0.0 << qint64(50000) << true << Command::Settle << ""
      << "2026-05-18|BB1|500|500|NF 77|OU" << QStringList{bank + "500|Vlr Ref Rec ACME - Parc 1|NF 77|BAIXA"};
  // An advance credits 10% of 500 = 50 under the "Antecipação" history, leaves the receivable open
  // and books no cash.
  QTest::newRow("PME advance: the receivable stays open")
      << "01" << 4 << 10.0 << 0.0 << qint64(50000) << true << Command::Advance
      << "10|0|500|50|Antecipação Com. Parc. 4|1"
      << "aberto|||500|NF 77|OU" << QStringList();
  // Pay credits exactly as a settlement would, desccom included, but touches neither the
  // receivable nor the cash table.
  QTest::newRow("Individual commission paid ahead, desccom on 2")
      << "02" << 2 << 30.0 << 15.0 << qint64(20000) << true << Command::Pay << "30|15|200|45|Pgto Com. Parc. 2|1"
      << "aberto|||200|NF 77|OU" << QStringList();
}

void TestManualSettlement::commandByLineOfBusiness() {
  QFETCH(QString, tipo);
  QFETCH(int, installment);
  QFETCH(double, percent);
  QFETCH(double, desccom);
  QFETCH(qint64, amount);
  QFETCH(bool, generated);
  QFETCH(Command, command);
  QFETCH(QString, credit);
  QFETCH(QString, receivable);
  QFETCH(QStringList, cash);
  const int codigo = sale(tipo, installment, percent, desccom);
  // The receivable is created only for rows marked generated; the other rows check how run behaves
  // when the installment is missing.
  if (generated) QVERIFY(openReceivable(codigo, installment, Money::fromCentavos(amount).toDouble()));
  ManualSettlement::Result result;
  QString error;
  QVERIFY2(ManualSettlement::run(QSqlDatabase::database(),
                                 {.command = command,
                                  .sale = codigo,
                                  .installment = installment,
                                  .amount = Money::fromCentavos(amount),
                                  .account = QStringLiteral("BB1"),
                                  .received = received_,
                                  .invoice = QStringLiteral("NF 77"),
                                  .today = today_},
                                 &result, &error),
           qPrintable(error));
  QCOMPARE(creditRow(codigo), credit);
  // credited must be true exactly when a credit row is expected, so the zero-percentage row also
  // checks the false case.
  QCOMPARE(result.credited, !credit.isEmpty());
  QCOMPARE(receivableRow(codigo, installment), receivable);
  QCOMPARE(cashRows(), cash);
  // One audit row per credit, one per settlement.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CONTA_PRODUTOR' and historico = ? and "
                               "obs = 'CRED. - ANA 100% SOUZA'"),
                {QStringLiteral("VEND UM - Parc. %1").arg(installment)}),
           credit.isEmpty() ? 0 : 1);
  // Only Settle writes the manual-settlement audit row, keyed by the insured; Advance and Pay
  // write none.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER' and operacao = 'B' and "
                               "obs = 'BAIXA MANUAL' and favorecido = ?"),
                {insured_}),
           command == Command::Settle ? 1 : 0);
}

void TestManualSettlement::advanceThenSettlementCreditsOnce() {
  const int codigo = sale(QStringLiteral("01"), 1, 20, 0);
  openReceivable(codigo, 1, 300);
  ManualSettlement::Request request{.command = Command::Advance,
                                    .sale = codigo,
                                    .installment = 1,
                                    .amount = Money::fromCentavos(30000),
                                    .account = QStringLiteral("BB1"),
                                    .received = received_,
                                    .today = today_};
  ManualSettlement::Result result;
  QString error;
  QVERIFY2(ManualSettlement::run(QSqlDatabase::database(), request, &result, &error), qPrintable(error));
  // The advance credits 20% of the 300 receivable and leaves it open, so the settlement below
  // still has something to settle.
  QVERIFY(result.credited);
  // The settlement later finds the advance's credit, whatever its insurer.
  QVERIFY(run(QStringLiteral("update conta_produtor set seguradora = 0")));
  request.command = Command::Settle;
  QVERIFY2(ManualSettlement::run(QSqlDatabase::database(), request, &result, &error), qPrintable(error));
  // The settlement finds the advance's credit, writes no second one and reports it through
  // earlierCredit; the single credit row and single cash entry confirm this.
  QVERIFY(!result.credited);
  QVERIFY(result.earlierCredit);
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
  QCOMPARE(cashRows().size(), 1);

  // A second settlement of the settled installment books nothing more.
  QVERIFY(!ManualSettlement::run(QSqlDatabase::database(), request, &result, &error));
  QCOMPARE(error, QStringLiteral("Parcela já baixada em 18/05/2026!"));
  QCOMPARE(cashRows().size(), 1);
  // The refused attempt must not add any audit row; the one from the first settlement remains
  // alone.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'DOC. RECEBER'")), 1);
}

void TestManualSettlement::refusedLedgerEntryLeavesTheInstallmentOpen() {
  const int codigo = sale(QStringLiteral("02"), 1, 40, 0);
  openReceivable(codigo, 1, 250);
  // From here every insert into conta_produtor fails with the given text, which run must pass on
  // through its error.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("conta_produtor"), QStringLiteral("1"),
                               QStringLiteral("razao fechada")));
  ManualSettlement::Result result;
  QString error;
  const bool ok = ManualSettlement::run(QSqlDatabase::database(),
                                        {.command = Command::Settle,
                                         .sale = codigo,
                                         .installment = 1,
                                         .amount = Money::fromCentavos(25000),
                                         .account = QStringLiteral("BB1"),
                                         .received = received_,
                                         .today = today_},
                                        &result, &error);
  // Writes are allowed again before any check, because a failing QVERIFY returns at once and would
  // otherwise leave the refusal in place.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("razao fechada")), qPrintable(error));
  // The installment is still open with its original value, and no cash, audit or credit row
  // survives, so nothing written before the failed credit is kept.
  QCOMPARE(receivableRow(codigo, 1), QStringLiteral("aberto|||250||OU"));
  QCOMPARE(cashRows(), QStringList());
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
}

void TestManualSettlement::twoWorkstationsAtOnceSettleOnce() {
  const int codigo = sale(QStringLiteral("01"), 1, 10, 0);
  openReceivable(codigo, 1, 400);
  const QString database = QSqlDatabase::database().databaseName();
  bool ok[2] = {};
  QString errors[2];
  // Each thread opens its own named connection to the same database, because a Qt connection must
  // be used only from the thread that created it.
  auto workstation = [&](int w) {
    const QString name = QStringLiteral("workstation-%1").arg(w);
    {
      ConnectionSettings settings = TestDatabase::serverSettings();
      settings.database = database;
      if (!settings.open(name, &errors[w])) return;
      ManualSettlement::Result result;
      // The request leaves command at its default; the expected single cash entry and the loser's
      // "already settled" message show that the default settles.
      ok[w] = ManualSettlement::run(QSqlDatabase::database(name),
                                    {.sale = codigo,
                                     .installment = 1,
                                     .amount = Money::fromCentavos(40000),
                                     .account = QStringLiteral("BB1"),
                                     .received = received_,
                                     .today = today_},
                                    &result, &errors[w]);
      QSqlDatabase::database(name).close();
    }
    QSqlDatabase::removeDatabase(name);
  };
  std::thread a(workstation, 0), b(workstation, 1);
  a.join();
  b.join();
  QCOMPARE(int(ok[0]) + int(ok[1]), 1);
  // Takes the error of whichever workstation failed; the winner's error string is not checked.
  QCOMPARE(errors[ok[0] ? 1 : 0], QStringLiteral("Parcela já baixada em 18/05/2026!"));
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 1);
  QCOMPARE(cashRows().size(), 1);
}

void TestManualSettlement::refusedRequests_data() {
  QTest::addColumn<int>("installment");
  QTest::addColumn<QString>("proposal");
  QTest::addColumn<QString>("message");
  QTest::newRow("installment 0") << 0 << "P900" << "Nº da Parcela deve ser de 1 a 6!";
  QTest::newRow("installment 7 has no percentage") << 7 << "P901" << "Nº da Parcela deve ser de 1 a 6!";
  // A proposal of one space is stored as given, since it is not empty, and run still refuses the
  // sale as having no proposal.
  QTest::newRow("sale without proposal") << 1 << " " << "Escolha um Produto com Proposta!";
}

void TestManualSettlement::refusedRequests() {
  QFETCH(int, installment);
  QFETCH(QString, proposal);
  QFETCH(QString, message);
  const int codigo = sale(QStringLiteral("01"), 1, 10, 0, proposal);
  ManualSettlement::Result result;
  QString error;
  QVERIFY(!ManualSettlement::run(QSqlDatabase::database(),
                                 {.sale = codigo,
                                  .installment = installment,
                                  .amount = Money::fromCentavos(100),
                                  .account = QStringLiteral("BB1"),
                                  .received = received_},
                                 &result, &error));
  QCOMPARE(error, message);
  // A refused request must not write anything; all three tables are empty because init cleared
  // them and the sale helper writes only to seguros.
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")) + rows("select count(*) from docreceber") +
               rows("select count(*) from rastro"),
           0);
}

void TestManualSettlement::searchBindsTheText() {
  sale(QStringLiteral("01"), 1, 10, 0, QStringLiteral("B-2"));
  // The single quote in this proposal would break the statement if it were pasted into the SQL, so
  // finding it checks that the text is bound.
  sale(QStringLiteral("01"), 1, 10, 0, QStringLiteral("A'1"));
  // Runs the statement that search builds with its bound values and returns the proposals it
  // finds, or the error text as the only item if execution fails.
  auto found = [](ManualSettlement::SearchBy by, const QString &text) {
    const ManualSettlement::Statement s = ManualSettlement::search(by, text);
    QSqlQuery q;
    QString error;
    if (!execBound(q, s.sql, s.values, &error)) return QStringList{error};
    QStringList out;
    while (q.next()) out << q.value(QStringLiteral("proposta")).toString();
    return out;
  };
  QCOMPARE(found(ManualSettlement::SearchBy::Proposal, QStringLiteral("A'1")), QStringList{QStringLiteral("A'1")});
  // The insured's name holds "100%", so both sales match; they are expected in the opposite order
  // to how they were inserted, which also checks the search's own ordering.
  QCOMPARE(found(ManualSettlement::SearchBy::Name, QStringLiteral("100%")),
           (QStringList{QStringLiteral("A'1"), QStringLiteral("B-2")}));
  // "00%%" matches nothing, although the name contains "00%"; so a percent in the text is matched
  // literally and never acts as a wildcard.
  QCOMPARE(found(ManualSettlement::SearchBy::Name, QStringLiteral("00%%")), QStringList());
  // Quoted text that would turn the condition always true if spliced into the SQL finds nothing,
  // because it is compared as a plain value.
  QCOMPARE(found(ManualSettlement::SearchBy::Contract, QStringLiteral("' or '1'='1")), QStringList());
}

QTEST_GUILESS_MAIN(TestManualSettlement)
#include "tst_manualsettlement.moc"
