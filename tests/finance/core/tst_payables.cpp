// The payables' logic on a database of its own: payments in full and in part with their remainder and
// cash-flow debit, interest and discount, cancellations that give back exactly what was taken, two
// workstations at once, a refused write in the middle, the checks and audit rows of the saves, the
// authorisation toggle, the fixed expense's next due date, and the consultation's modes and totals.
#include <QtTest>
#include <QSqlQuery>

#include <thread>

#include "data/connection.h"
#include "data/session.h"
#include "finance/core/payables.h"
#include "tests/support/testdatabase.h"

using namespace Payables;

namespace {

// Taken once per run, so every date in the fixtures and the expected audit text is relative to the
// day the tests execute.
const QDate kToday = QDate::currentDate();

// Inserts an open bill straight into docpagar and returns its cod. It is dated thirty days back,
// with localcob and vlrjuros set so that remainder rows can be checked for copied fields. The map
// in more overrides or adds columns, for example a pgto and valorpago to make a bill already paid.
int bill(int fornecedor, const QString &doc, double valor, const QDate &vencto = kToday.addDays(10),
         const QVariantMap &more = {}) {
  QVariantMap columns{{QStringLiteral("fornecedor"), fornecedor},
                      {QStringLiteral("fixa"), QStringLiteral("N")},
                      {QStringLiteral("tipo"), QStringLiteral("BL")},
                      {QStringLiteral("doc"), doc},
                      {QStringLiteral("emissao"), kToday.addDays(-30)},
                      {QStringLiteral("vencto"), vencto},
                      {QStringLiteral("valor"), valor},
                      {QStringLiteral("localcob"), QStringLiteral("BANCO")},
                      {QStringLiteral("vlrjuros"), 1.5}};
  // insert replaces keys that already exist, so a caller's fixa or vencto wins over the defaults
  // above.
  columns.insert(more);
  return insertRow(QStringLiteral("docpagar"), columns);
}

// Builds a Payment against account BB1 from Brazilian-formatted amounts. An empty juros or
// desconto becomes a zero Money rather than a parse of an empty string. remainder is the
// operator's answer to whether an unpaid balance becomes a new bill.
Payment paymentOf(int cod, const QString &paid, const QString &juros = {}, const QString &desconto = {},
                  bool remainder = true) {
  return {.cod = cod,
          .conta = QStringLiteral("BB1"),
          .planoconta = QStringLiteral("21101001"),
          .pgto = kToday,
          .juros = juros.isEmpty() ? Money() : Money::parse(juros),
          .desconto = desconto.isEmpty() ? Money() : Money::parse(desconto),
          .valorpago = Money::parse(paid),
          .docorigem = QStringLiteral("cheque-9"),
          .pagtoem = QStringLiteral("2-CHEQUE"),
          .remainder = remainder,
          .today = kToday};
}

// The account's balance in the cash-flow ledger, in centavos.
qlonglong balance() {
  // Each row is rounded to centavos before summing, so the comparisons in the cancellation tests
  // are exact integers rather than float sums.
  return scalar(QStringLiteral("select coalesce(sum(round(coalesce(credito, 0) * 100) - "
                               "round(coalesce(debito, 0) * 100)), 0) from financeiro where conta = 'BB1'"))
      .toLongLong();
}

// Returns the literal text null for a null column, so a missing value fails the comparison visibly
// instead of reading as zero.
QString amountOf(const QString &sql, const QVariantList &values = {}) {
  const QVariant v = scalar(sql, values);
  return v.isNull() ? QStringLiteral("null") : Money::fromStored(v).toString();
}

// Minimal valid fields for insert and update; the amount is 120,00 and the due date is five days
// after issue.
BillFields fieldsOf(int fornecedor, const QString &doc) {
  return {.fornecedor = fornecedor,
          .tipo = QStringLiteral("BL"),
          .doc = doc,
          .emissao = kToday,
          .vencto = kToday.addDays(5),
          .valor = Money::parse(QStringLiteral("120,00"))};
}

}  // namespace

// Runs the Payables functions against a fresh test database, with two suppliers and one current
// account created once per run.
class TestPayables : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  // Lifts any refusal a test installed with TestDatabase::refuse, so a failing test cannot leave
  // writes blocked for the next one.
  void cleanup() { TestDatabase::allow(); }

  void payment_data();
  void payment();
  void payThenCancelRestoresTheBalance_data();
  void payThenCancelRestoresTheBalance();
  void amountWithoutDateIsNotPaid();
  void refusedPaymentsWriteNothing_data();
  void refusedPaymentsWriteNothing();
  void secondWorkstationBooksNothing_data();
  void secondWorkstationBooksNothing();
  void checks_data();
  void checks();
  void savesAndDeletionAreAudited();
  void authorisationToggles();
  void fixedExpenseNextDue();
  void costCentreShares();
  void consultation_data();
  void consultation();
  void listingTitles_data();
  void listingTitles();

 private:
  // Supplier codes returned by insertRow in initTestCase; the tests compare them against
  // favorecido and fornecedor columns.
  int acme_ = 0, zeta_ = 0;
};

void TestPayables::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Money::parse and toString use this locale, which is why every amount in the rows uses a
  // decimal comma.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The logged-in user is the operator that later shows up in autorizadopor.
  Session::instance().login(QStringLiteral("OPERADOR"));
  acme_ = insertRow(QStringLiteral("fornecedores"),
                    {{QStringLiteral("tipo"), QStringLiteral("F")}, {QStringLiteral("nome"), QStringLiteral("ACME LUZ SA")}});
  zeta_ = insertRow(QStringLiteral("fornecedores"),
                    {{QStringLiteral("tipo"), QStringLiteral("F")}, {QStringLiteral("nome"), QStringLiteral("ZETA ALUGUEIS")}});
  QVERIFY(acme_ && zeta_);
  // BB1 is the only account paymentOf uses, and balance() reads only its ledger rows.
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
}

// Clears bills, ledger and audit before every test so row counts start at zero. Suppliers and the
// account survive from initTestCase.
void TestPayables::init() {
  for (const char *table : {"docpagar", "financeiro", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

// The debit column is what leaves the account. For example, 510,00 paid with 10,00 interest debits
// 500,00, while 480,00 paid with a 20,00 discount debits the full 480,00.
void TestPayables::payment_data() {
  QTest::addColumn<QString>("doc");
  QTest::addColumn<double>("valor");
  QTest::addColumn<QString>("paid");
  QTest::addColumn<QString>("juros");
  QTest::addColumn<QString>("desconto");
  QTest::addColumn<bool>("remainder");  // the answer to "Confirma Lançamento?"
  QTest::addColumn<QString>("debit");
  QTest::addColumn<QString>("remainderDoc");  // empty: none made
  QTest::addColumn<QString>("remainderValue");
  QTest::newRow("interest is not taken from the account") << "500" << 500.0 << "510,00" << "10,00" << "" << true
                                                          << "500,00" << "" << "";
  // A 500,00 bill paid 300,00 with remainder wanted yields NF123/01 for the 200,00 left.
  QTest::newRow("partial makes /01") << "NF123" << 500.0 << "300,00" << "" << "" << true << "300,00" << "NF123/01"
                                     << "200,00";
  // Paying part of a remainder counts the suffix up through remainderOf, giving NF123/02.
  QTest::newRow("remainder paid partly again") << "NF123/01" << 200.0 << "50,00" << "" << "" << true << "50,00"
                                               << "NF123/02" << "150,00";
  QTest::newRow("partial, no remainder wanted") << "NF7" << 500.0 << "300,00" << "" << "" << false << "300,00" << ""
                                                << "";
  QTest::newRow("discount") << "NF8" << 500.0 << "480,00" << "" << "20,00" << false << "480,00" << "" << "";
  QTest::newRow("full") << "NF9" << 99.99 << "99,99" << "" << "" << true << "99,99" << "" << "";
}

// For each row, pays a bill and checks the bill, the single ledger debit, the single audit row
// and, when one is expected, the remainder bill.
void TestPayables::payment() {
  QFETCH(QString, doc);
  QFETCH(double, valor);
  QFETCH(QString, paid);
  QFETCH(QString, juros);
  QFETCH(QString, desconto);
  QFETCH(bool, remainder);
  QFETCH(QString, debit);
  QFETCH(QString, remainderDoc);
  QFETCH(QString, remainderValue);
  // The paid bill is marked fixed so that the remainder check can show fixa is not carried over.
  const int cod = bill(acme_, doc, valor, kToday.addDays(3), {{QStringLiteral("fixa"), QStringLiteral("S")}});
  Paid result;
  QString error;
  QVERIFY2(pay(QSqlDatabase::database(), paymentOf(cod, paid, juros, desconto, remainder), &result, &error),
           qPrintable(error));
  QCOMPARE(result.debit.toString(), debit);
  QCOMPARE(result.remainderDoc, remainderDoc);
  // The bill paid keeps its amount.
  QCOMPARE(amountOf(QStringLiteral("select valor from docpagar where cod = ?"), {cod}), Money::fromStored(valor).toString());
  QCOMPARE(amountOf(QStringLiteral("select valorpago from docpagar where cod = ? and pgto = ? and conta = 'BB1'"),
                    {cod, kToday}),
           paid);
  // The ledger row is expected to name the supplier in historico, carry docorigem in upper case
  // and hold the debit, not the amount paid.
  QCOMPARE(firstColumn(QStringLiteral("select concat(historico, '|', doc, '|', docorigem, '|', tipo, '|', "
                                      "round(debito * 100), '|', planoconta) from financeiro")),
           QStringList{QStringLiteral("Vlr ref pagto ACME LUZ SA|%1|CHEQUE-9|D|%2|21101001")
                           .arg(doc)
                           .arg(Money::parse(debit).centavos())});
  // The audit row uses operation B and records the amount paid, with obs built from the account
  // and the payment date.
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', valor, '|', obs) from rastro")),
           QStringList{QStringLiteral("B|%1|BB1 %2").arg(Money::parse(paid).toDouble()).arg(kToday.toString("dd/MM/yyyy"))});
  // Without a remainder, the original bill must be the only row.
  if (remainderDoc.isEmpty()) {
    QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), 1);
    return;
  }
  QCOMPARE(result.remainderValue.toString(), remainderValue);
  // The remainder is expected to be issued today, keep the original due date, copy localcob and
  // vlrjuros, reset fixa to N and stay unpaid.
  QCOMPARE(firstColumn(QStringLiteral("select concat(doc, '|', fixa, '|', tipo, '|', emissao = ?, '|', vencto = ?, '|', "
                                      "round(valor * 100), '|', localcob, '|', vlrjuros, '|', pgto is null) "
                                      "from docpagar where cod = ?"),
                       {kToday, kToday.addDays(3), result.remainderCod}),
           QStringList{QStringLiteral("%1|N|BL|1|1|%2|BANCO|1.5|1").arg(remainderDoc).arg(Money::parse(remainderValue).centavos())});
}

// Each row pays a 500,00 bill and cancels it. With interest 13,33 and discount 10,00, paying
// 503,33 debits 490,00, and the cancellation must credit back exactly that.
void TestPayables::payThenCancelRestoresTheBalance_data() {
  QTest::addColumn<QString>("paid");
  QTest::addColumn<QString>("juros");
  QTest::addColumn<QString>("desconto");
  QTest::newRow("plain") << "500,00" << "" << "";
  QTest::newRow("with interest") << "510,00" << "10,00" << "";
  QTest::newRow("with discount") << "480,00" << "" << "20,00";
  QTest::newRow("interest and discount") << "503,33" << "13,33" << "10,00";
}

void TestPayables::payThenCancelRestoresTheBalance() {
  QFETCH(QString, paid);
  QFETCH(QString, juros);
  QFETCH(QString, desconto);
  // Seeds a credit so the starting balance is not zero and the drop after paying can be seen.
  QVERIFY(run(QStringLiteral("insert into financeiro (conta, data, tipo, credito) values ('BB1', ?, 'C', 1250.5)"), {kToday}));
  const qlonglong before = balance();
  const int cod = bill(acme_, QStringLiteral("C1"), 500.0);
  Payment p = paymentOf(cod, paid, juros, desconto, false);
  // Back-dating the payment shows that the reversing credit takes the payment date, not today.
  p.pgto = kToday.addDays(-7);
  Paid result;
  QString error;
  QVERIFY2(pay(QSqlDatabase::database(), p, &result, &error), qPrintable(error));
  QVERIFY(balance() < before);
  QVERIFY2(cancel(QSqlDatabase::database(), cod, QStringLiteral("PAGO EM DUPLICIDADE"), &error), qPrintable(error));
  QCOMPARE(balance(), before);
  QCOMPARE(firstColumn(QStringLiteral("select concat(historico, '|', planoconta, '|', doc) from financeiro "
                                      "where tipo = 'C' and data = ?"),
                       {p.pgto}),
           QStringList{QStringLiteral("Vlr ref cancel. da baixa ACME LUZ SA|21101001|C1")});
  // The bill is expected to return to open with every payment column nulled.
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar where cod = ? and pgto is null and conta is null and "
                               "planoconta is null and valorpago is null and juros is null and desconto is null "
                               "and docorigem is null"),
                {cod}),
           1);
  // Ordered by operation, the payment's B row is followed by the cancellation's C row, which
  // carries the reason in obs.
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', obs) from rastro order by operacao")),
           (QStringList{QStringLiteral("B|BB1 ") + p.pgto.toString("dd/MM/yyyy"), QStringLiteral("C|PAGO EM DUPLICIDADE")}));
  // A second cancellation finds it open and books nothing.
  QVERIFY(!cancel(QSqlDatabase::database(), cod, QStringLiteral("DE NOVO"), &error));
  // The second attempt fails on the bill being open, so nothing is credited twice.
  QCOMPARE(error, kAlreadyOpen);
  QCOMPARE(balance(), before);
}

// A valorpago without a pgto does not count as paid. Cancelling is refused, and paying still
// works.
void TestPayables::amountWithoutDateIsNotPaid() {
  const int cod = bill(acme_, QStringLiteral("V1"), 80.0, kToday, {{QStringLiteral("valorpago"), 80.0}});
  Bill b;
  QString error;
  QVERIFY2(load(QSqlDatabase::database(), cod, &b, &error), qPrintable(error));
  QVERIFY(!b.isPaid());
  QVERIFY(!cancel(QSqlDatabase::database(), cod, QStringLiteral("X"), &error));
  QCOMPARE(error, kAlreadyOpen);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
  // It can be paid: the money leaves the account once.
  Paid result;
  QVERIFY2(pay(QSqlDatabase::database(), paymentOf(cod, QStringLiteral("80,00")), &result, &error), qPrintable(error));
  // Only the one 80,00 debit was booked, which is -8000 centavos, because init emptied the ledger.
  QCOMPARE(balance(), -8000);
}

// Each row makes payment fail at a different point; the test then checks that nothing at all was
// written.
void TestPayables::refusedPaymentsWriteNothing_data() {
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QString>("refusedTable");  // empty: none
  QTest::addColumn<QString>("refusedEvent");
  QTest::addColumn<QString>("paid");
  QTest::addColumn<QString>("message");
  // refuse blocks inserts into the named table with the given message, so the ledger or remainder
  // write fails mid-payment.
  QTest::newRow("ledger refused") << "F1" << "financeiro" << "insert" << "300,00" << "Lançamento recusado";
  QTest::newRow("remainder refused") << "F2" << "docpagar" << "insert" << "300,00" << "Lançamento recusado";
  // The remainder number would be this doc plus /01, and the test expects the refusal message
  // built from that number.
  QTest::newRow("remainder number too long") << "123456789012345" << "" << "" << "300,00"
                                             << remainderTooLong(QStringLiteral("123456789012345/01"));
  // A zero amount paid is expected to be refused as incomplete before anything is written.
  QTest::newRow("nothing paid") << "F3" << "" << "" << "0,00" << kIncomplete;
}

void TestPayables::refusedPaymentsWriteNothing() {
  QFETCH(QString, doc);
  QFETCH(QString, refusedTable);
  QFETCH(QString, refusedEvent);
  QFETCH(QString, paid);
  QFETCH(QString, message);
  const int cod = bill(acme_, doc, 500.0);
  if (!refusedTable.isEmpty())
    QVERIFY(TestDatabase::refuse(refusedEvent, refusedTable, QStringLiteral("1=1"), QStringLiteral("Lançamento recusado")));
  Paid result;
  QString error;
  QVERIFY(!pay(QSqlDatabase::database(), paymentOf(cod, paid), &result, &error));
  QVERIFY2(error.contains(message), qPrintable(error));
  // The bill must still be open, with no remainder, ledger or audit row, which shows the payment
  // is all or nothing.
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar where cod = ? and pgto is null and valorpago is null"),
                {cod}),
           1);
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

// Runs the same payment, or the same cancellation, from two connections at once.
void TestPayables::secondWorkstationBooksNothing_data() {
  QTest::addColumn<bool>("cancelling");
  QTest::newRow("paid twice") << false;
  QTest::newRow("cancelled twice") << true;
}

void TestPayables::secondWorkstationBooksNothing() {
  QFETCH(bool, cancelling);
  const int cod = bill(acme_, QStringLiteral("W1"), 100.0);
  QString error;
  Paid paidResult;
  // A cancellation needs a paid bill, so the bill is paid first on the default connection.
  if (cancelling)
    QVERIFY2(pay(QSqlDatabase::database(), paymentOf(cod, QStringLiteral("100,00")), &paidResult, &error), qPrintable(error));
  const int ledgerBefore = rows(QStringLiteral("select count(*) from financeiro"));
  const int auditBefore = rows(QStringLiteral("select count(*) from rastro"));

  // Both workstations run the whole command at once; the first to lock the bill wins.
  bool ok[2] = {false, false};
  QString errors[2];
  // Each thread opens its own copy of the connection under its own name, because a QSqlDatabase
  // connection may only be used in the thread that created it.
  auto command = [&](int i) {
    const QString name = QStringLiteral("ws%1").arg(i);
    QString e;
    if (!openCopy(QSqlDatabase::defaultConnection, name, &e)) {
      errors[i] = e;
      return;
    }
    {
      QSqlDatabase db = QSqlDatabase::database(name);
      Paid r;
      ok[i] = cancelling ? cancel(db, cod, QStringLiteral("ENGANO"), &errors[i])
                         : pay(db, paymentOf(cod, QStringLiteral("100,00")), &r, &errors[i]);
    }
    QSqlDatabase::removeDatabase(name);
  };
  std::thread first(command, 0), second(command, 1);
  first.join();
  second.join();
  // Exactly one of the two commands may succeed.
  QCOMPARE(int(ok[0]) + int(ok[1]), 1);
  // The loser reports already paid, or already open when cancelling.
  QCOMPARE(ok[0] ? errors[1] : errors[0], cancelling ? kAlreadyOpen : kAlreadyPaid);
  // Only the winner's ledger row and audit row are added.
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), ledgerBefore + 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), auditBefore + 1);
  // A pay followed by a cancel nets 0. A single payment of 100,00 leaves -10000 centavos.
  QCOMPARE(balance(), cancelling ? 0 : -10000);
}

// In these rows a fornecedor of 1 stands for the supplier acme_ and 0 for none. An empty message
// means the fields are accepted.
void TestPayables::checks_data() {
  QTest::addColumn<int>("fornecedor");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<QDate>("emissao");
  QTest::addColumn<QDate>("vencto");
  QTest::addColumn<bool>("withValor");
  QTest::addColumn<QString>("message");  // empty: accepted
  const QDate d = kToday;
  QTest::newRow("complete") << 1 << "BL" << "N1" << d << d.addDays(1) << true << "";
  QTest::newRow("no supplier") << 0 << "BL" << "N1" << d << d << true << kRequired;
  QTest::newRow("no issue date") << 1 << "BL" << "N1" << QDate() << d << true << kRequired;
  QTest::newRow("no due date") << 1 << "BL" << "N1" << d << QDate() << true << kRequired;
  QTest::newRow("no amount") << 1 << "BL" << "N1" << d << d << false << kRequired;
  QTest::newRow("no type") << 1 << "" << "N1" << d << d << true << kRequiredTypeDoc;
  // A number made only of blanks counts as missing.
  QTest::newRow("blank number") << 1 << "BL" << "  " << d << d << true << kRequiredTypeDoc;
  QTest::newRow("due before issue") << 1 << "BL" << "N1" << d << d.addDays(-1) << true << kLateDue;
}

// check and insert must give the same verdict. A refused insert writes neither a bill nor an audit
// row, and an accepted one writes one of each.
void TestPayables::checks() {
  QFETCH(int, fornecedor);
  QFETCH(QString, tipo);
  QFETCH(QString, doc);
  QFETCH(QDate, emissao);
  QFETCH(QDate, vencto);
  QFETCH(bool, withValor);
  QFETCH(QString, message);
  BillFields f{.fornecedor = fornecedor ? acme_ : 0, .tipo = tipo, .doc = doc, .emissao = emissao, .vencto = vencto};
  if (withValor) f.valor = Money::parse(QStringLiteral("10,00"));
  QCOMPARE(check(f), message);
  int cod = 0;
  QString error;
  QCOMPARE(insert(QSqlDatabase::database(), f, &cod, &error), message.isEmpty());
  QCOMPARE(error, message);
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), message.isEmpty() ? 1 : 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), message.isEmpty() ? 1 : 0);
}

// Inserts, updates and deletes one bill, then checks the saved fields and the three audit rows
// those saves leave.
void TestPayables::savesAndDeletionAreAudited() {
  QSqlDatabase db = QSqlDatabase::database();
  BillFields f = fieldsOf(acme_, QStringLiteral("luz-03"));
  f.fixa = true;
  f.vale = true;
  f.obs = QStringLiteral("conta de março");
  int cod = 0;
  QString error;
  QVERIFY2(insert(db, f, &cod, &error), qPrintable(error));
  bool found = false;
  // The number was typed in lower case but is found in upper case, and only under the supplier it
  // was saved for.
  QVERIFY2(exists(db, acme_, QStringLiteral("LUZ-03"), &found, &error), qPrintable(error));
  QVERIFY(found);
  QVERIFY2(exists(db, zeta_, QStringLiteral("LUZ-03"), &found, &error), qPrintable(error));
  QVERIFY(!found);

  f.fornecedor = zeta_;
  f.valor = Money::parse(QStringLiteral("130,50"));
  f.fixa = false;
  QVERIFY2(update(db, cod, f, &error), qPrintable(error));
  Bill b;
  QVERIFY2(load(db, cod, &b, &error), qPrintable(error));
  QCOMPARE(b.fields.fornecedor, zeta_);
  QCOMPARE(b.fornecedorNome, QStringLiteral("ZETA ALUGUEIS"));
  QCOMPARE(b.fields.doc, QStringLiteral("LUZ-03"));
  QCOMPARE(b.fields.valor->toString(), QStringLiteral("130,50"));
  QVERIFY(!b.fields.fixa);
  QVERIFY(b.fields.vale);
  // The payment date and vlrjuros were never set, so they load as invalid and empty.
  QVERIFY(!b.fields.pgtoI.isValid());
  QVERIFY(!b.fields.vlrjuros);

  QVERIFY2(remove(db, cod, QStringLiteral("LANÇADO ERRADO"), &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar")), 0);
  // Each audit row names the document and the supplier current at that save, with the supplier
  // code in favorecido. Only the deletion carries a reason in obs.
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', rotina, '|', historico, '|', favorecido, '|', "
                                      "valor, '|', coalesce(obs, '')) from rastro order by field(operacao, 'I', 'A', 'E')")),
           (QStringList{QStringLiteral("I|DOC. PAGAR|LUZ-03 ACME LUZ SA|%1|120|").arg(acme_),
                        QStringLiteral("A|DOC. PAGAR|LUZ-03 ZETA ALUGUEIS|%1|130.5|").arg(zeta_),
                        QStringLiteral("E|DOC. PAGAR|LUZ-03 ZETA ALUGUEIS|%1|130.5|LANÇADO ERRADO").arg(zeta_)}));
  // A bill that is gone is an error, and writes no audit row.
  QVERIFY(!update(db, cod, f, &error));
  // Updating a deleted bill fails with kNotFound, and the audit count stays at three.
  QCOMPARE(error, kNotFound);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 3);
}

// A level other than kAuthoriseLevel is refused, leaving both authorisation columns null.
void TestPayables::authorisationToggles() {
  const int cod = bill(acme_, QStringLiteral("A1"), 10.0);
  QString state, error;
  QVERIFY(!toggleAuthorisation(QSqlDatabase::database(), cod, QStringLiteral("4"), &state, &error));
  QCOMPARE(error, kNoRight);
  QCOMPARE(rows(QStringLiteral("select count(*) from docpagar where autorizado is null and autorizadopor is null")), 1);
  // The date argument is stored as dataautorizacao, and the session user is stored in
  // autorizadopor.
  QVERIFY2(toggleAuthorisation(QSqlDatabase::database(), cod, kAuthoriseLevel, &state, &error, kToday.addDays(-1)),
           qPrintable(error));
  QCOMPARE(state, QStringLiteral("S"));
  QCOMPARE(firstColumn(QStringLiteral("select concat(autorizado, '|', autorizadopor, '|', dataautorizacao = ?) "
                                      "from docpagar"),
                       {kToday.addDays(-1)}),
           QStringList{QStringLiteral("S|OPERADOR|1")});
  // A second call on an authorised bill flips it to N.
  QVERIFY2(toggleAuthorisation(QSqlDatabase::database(), cod, kAuthoriseLevel, &state, &error), qPrintable(error));
  QCOMPARE(state, QStringLiteral("N"));
  QCOMPARE(scalar(QStringLiteral("select autorizado from docpagar")).toString(), QStringLiteral("N"));
}

// Shares of a paid bill among cost centres. A share needs a paid bill, a two-letter code and a
// non-zero amount.
void TestPayables::costCentreShares() {
  QSqlDatabase db = QSqlDatabase::database();
  // init does not clear centrocusto, so this test empties it itself.
  QVERIFY(run(QStringLiteral("delete from centrocusto")));
  const int cod = bill(acme_, QStringLiteral("CC1"), 300.0);
  QString error;
  // Not paid yet: no share, nothing written.
  QVERIFY(!addShare(db, cod, QStringLiteral("sp"), Money::parse(QStringLiteral("100,00")), &error));
  QCOMPARE(error, kNotPaid);
  Paid paid;
  Payment p = paymentOf(cod, QStringLiteral("300,00"));
  p.pgto = kToday.addDays(-1);
  QVERIFY2(pay(db, p, &paid, &error), qPrintable(error));
  // A one-letter code and, on the next call, a zero amount are both refused as incomplete.
  QVERIFY(!addShare(db, cod, QStringLiteral("S"), Money::parse(QStringLiteral("100,00")), &error));
  QCOMPARE(error, kShareIncomplete);
  QVERIFY(!addShare(db, cod, QStringLiteral("SP"), Money(), &error));
  QCOMPARE(error, kShareIncomplete);
  // The code is stored in upper case, as the list shows SP.
  QVERIFY2(addShare(db, cod, QStringLiteral("sp"), Money::parse(QStringLiteral("100,10")), &error), qPrintable(error));
  QVERIFY2(addShare(db, cod, QStringLiteral("RJ"), Money::parse(QStringLiteral("199,90")), &error), qPrintable(error));
  QList<Share> list;
  QVERIFY2(shares(db, acme_, QStringLiteral("CC1"), &list, &error), qPrintable(error));
  QCOMPARE(list.size(), 2);
  QCOMPARE(list[0].sigla, QStringLiteral("SP"));
  // A share takes the bill's payment date, and its historico names the supplier.
  QCOMPARE(list[0].data, p.pgto);
  QCOMPARE(list[0].historico, QStringLiteral("Pagto ACME LUZ SA"));
  QCOMPARE(list[0].saida.toString(), QStringLiteral("100,10"));
  QVERIFY2(removeShare(db, list[0].codigo, QStringLiteral("ERRADO"), &error), qPrintable(error));
  QVERIFY2(shares(db, acme_, QStringLiteral("CC1"), &list, &error), qPrintable(error));
  QCOMPARE(list.size(), 1);
  QCOMPARE(list[0].sigla, QStringLiteral("RJ"));
  // Audit rows for shares are filed under CENTRO CUSTO with favorecido 0 and the share code
  // prefixed to historico.
  QCOMPARE(firstColumn(QStringLiteral("select concat(operacao, '|', historico, '|', favorecido, '|', valor, '|', "
                                      "coalesce(obs, '')) from rastro where rotina = 'CENTRO CUSTO' "
                                      "order by field(operacao, 'I', 'E'), valor")),
           (QStringList{QStringLiteral("I|SP - Pagto ACME LUZ SA|0|100.1|"), QStringLiteral("I|RJ - Pagto ACME LUZ SA|0|199.9|"),
                        QStringLiteral("E|SP - Pagto ACME LUZ SA|0|100.1|ERRADO")}));
  // A refused audit row leaves the share where it was.
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("rastro"), QStringLiteral("1=1"),
                               QStringLiteral("Auditoria recusada")));
  // A refused audit insert makes the removal fail, and the share stays in place.
  QVERIFY(!removeShare(db, list[0].codigo, QStringLiteral("X"), &error));
  QVERIFY2(error.contains(QStringLiteral("Auditoria recusada")), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from centrocusto")), 1);
}

// Each expected date is thirty days after the input, whether the month crossed has thirty-one days
// or is a twenty-eight-day February.
void TestPayables::fixedExpenseNextDue() {
  QCOMPARE(nextFixedDue(QDate(2027, 1, 10)), QDate(2027, 2, 9));
  QCOMPARE(nextFixedDue(QDate(2027, 2, 15)), QDate(2027, 3, 17));
}

// The fixture bills are PAID, paid two days ago; OLD, overdue since yesterday with plconta 31;
// TODAY, due today for the other supplier at 0,25; and NEW%, due tomorrow at 50,00. Rows list the
// docs expected in order of due date and the total expected.
void TestPayables::consultation_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("doc");
  QTest::addColumn<bool>("byZeta");
  QTest::addColumn<QString>("conta");
  QTest::addColumn<bool>("paidPeriod");
  QTest::addColumn<QStringList>("docs");
  QTest::addColumn<QString>("total");
  QTest::newRow("overdue") << int(Mode::Overdue) << "" << false << "" << false << QStringList{"OLD"} << "100,00";
  QTest::newRow("upcoming") << int(Mode::Upcoming) << "" << false << "" << false << QStringList{"TODAY", "NEW%"}
                            << "50,25";
  QTest::newRow("open") << int(Mode::Open) << "" << false << "" << false << QStringList{"OLD", "TODAY", "NEW%"}
                        << "150,25";
  QTest::newRow("general") << int(Mode::General) << "" << false << "" << false
                           << QStringList{"PAID", "OLD", "TODAY", "NEW%"} << "250,25";
  QTest::newRow("general, paid period") << int(Mode::General) << "" << false << "" << true << QStringList{"PAID"}
                                        << "100,00";
  QTest::newRow("prefix, wildcard typed") << int(Mode::General) << "NEW%" << false << "" << false
                                          << QStringList{"NEW%"} << "50,00";
  QTest::newRow("supplier") << int(Mode::Open) << "" << true << "" << false << QStringList{"TODAY"} << "0,25";
  // Bill OLD, whose plconta is 31, is expected to match the typed account 31999.
  QTest::newRow("management account") << int(Mode::General) << "" << false << "31999" << false
                                      << QStringList{"OLD"} << "100,00";
}

void TestPayables::consultation() {
  QFETCH(int, mode);
  QFETCH(QString, doc);
  QFETCH(bool, byZeta);
  QFETCH(QString, conta);
  QFETCH(bool, paidPeriod);
  QFETCH(QStringList, docs);
  QFETCH(QString, total);
  bill(acme_, QStringLiteral("PAID"), 100.0, kToday.addDays(-20),
       {{QStringLiteral("pgto"), kToday.addDays(-2)}, {QStringLiteral("valorpago"), 100.0}});
  bill(acme_, QStringLiteral("OLD"), 100.0, kToday.addDays(-1), {{QStringLiteral("plconta"), QStringLiteral("31")}});
  bill(zeta_, QStringLiteral("TODAY"), 0.25, kToday);
  bill(acme_, QStringLiteral("NEW%"), 50.0, kToday.addDays(1));
  Filter f{.mode = Mode(mode), .doc = doc, .contaGerencial = conta, .today = kToday};
  if (byZeta) f.fornecedor = zeta_;
  if (paidPeriod) {
    f.pgtoStart = kToday.addDays(-5);
    f.pgtoEnd = kToday;
  }
  // listing only builds the SQL and its values; the test executes them itself to read the doc
  // column.
  const Statement s = listing(f);
  QSqlQuery q(QSqlDatabase::database());
  QString error;
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QStringList listed;
  while (q.next()) listed << q.value("doc").toString();
  QCOMPARE(listed, docs);
  Money sum;
  // The total is computed from the same filter and must agree with the rows listed.
  QVERIFY2(totalOf(QSqlDatabase::database(), f, &sum, &error), qPrintable(error));
  QCOMPARE(sum.toString(), total);
  // A zero total is expected to print as an empty string.
  QCOMPARE(totalText(Money()), QString());
  // A payment date makes a row Paid even if it is past due. Without one, a due date before today
  // is Overdue and today is Upcoming.
  QCOMPARE(rowState(QVariant(kToday), QVariant(kToday.addDays(-3)), kToday), RowState::Paid);
  QCOMPARE(rowState(QVariant(), QVariant(kToday.addDays(-1)), kToday), RowState::Overdue);
  QCOMPARE(rowState(QVariant(), QVariant(kToday), kToday), RowState::Upcoming);
}

void TestPayables::listingTitles_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("title");
  QTest::newRow("upcoming") << int(Mode::Upcoming) << "" << "Relatório Documentos à Pagar - à Vencer";
  QTest::newRow("overdue") << int(Mode::Overdue) << "" << "Relatório Documentos à Pagar - Vencidos";
  QTest::newRow("open") << int(Mode::Open) << "" << "Relatório Documentos à Pagar";
  QTest::newRow("upcoming, account") << int(Mode::Upcoming) << "MATRIZ"
                                     << "Relatório Documentos à Pagar - à Vencer da Empresa: MATRIZ";
  QTest::newRow("general, account") << int(Mode::General) << "MATRIZ"
                                    << "Relatório Documentos à Pagar da Empresa: MATRIZ";
}

// Each mode and account is checked against both the open-bill title and the paid-period title.
void TestPayables::listingTitles() {
  QFETCH(int, mode);
  QFETCH(QString, account);
  QFETCH(QString, title);
  QCOMPARE(openListingTitle(Mode(mode), account), title);
  QCOMPARE(paidListingTitle(QDate(2027, 1, 1), QDate(2027, 1, 31), account),
           account.isEmpty() ? QStringLiteral("Documentos Pagos em 01/01/2027 à 31/01/2027")
                             : QStringLiteral("Documentos Pagos em 01/01/2027 à 31/01/2027 - Empresa: MATRIZ"));
}

QTEST_GUILESS_MAIN(TestPayables)
#include "tst_payables.moc"
