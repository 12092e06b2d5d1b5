// The finance receipt: the party's document as printed, the name look-up, what one receipt writes by its
// direction and the user's level, the number shared with the producer ledger across connections, and a
// refused cash entry that leaves nothing behind.
#include <QtTest>
#include <QSqlQuery>

#include <thread>

#include "commissions/core/ledger.h"
#include "data/session.h"
#include "finance/core/receipt.h"
#include "tests/support/testdatabase.h"

using Receipt::Direction;

// Tests receipts against a fresh database, with one supplier as producer, one supplier person and
// one client.
class TestReceipt : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void partyDocumentByLength_data();
  void partyDocumentByLength();
  void nameLookUp_data();
  void nameLookUp();
  void issueWritesByDirectionAndLevel_data();
  void issueWritesByDirectionAndLevel();
  void numbersNeverRepeatAcrossReceiptsAndLedgerConnections();
  void refusedCashEntryTakesNoNumberAndAuditsNothing();
  void valueWithoutWordsIsRefused();

 private:
  // Code of the supplier used as the producer in the ledger receipts of the concurrency test.
  int producer_ = 0;
};

void TestReceipt::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // Audit and cash rows written during these tests are expected under this operator.
  Session::instance().login(QStringLiteral("CAIXA"));
  producer_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                         {QStringLiteral("nome"), QStringLiteral("REPASSE UM LTDA")},
                                                         {QStringLiteral("apelido"), QStringLiteral("REPASSE UM")},
                                                         {QStringLiteral("cnpj"), QStringLiteral("12345678000195")}});
  insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                             {QStringLiteral("nome"), QStringLiteral("JOSE PINTOR")},
                                             {QStringLiteral("cpf"), QStringLiteral("12345678909")}});
  insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("MARIA CLIENTE")},
                                         {QStringLiteral("cnpj_cpf"), QStringLiteral("98765432100")}});
  QVERIFY(producer_);
}

void TestReceipt::init() {
  QVERIFY(run(QStringLiteral("delete from financeiro")));
  QVERIFY(run(QStringLiteral("delete from rastro")));
  // Resetting the shared counter to 41 before every test makes the next receipt number 42.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 41")));
}

// Up to eleven characters get the CPF mask and twelve or more the CNPJ mask. Missing digits leave
// the mask's groups empty, as 1234 shows.
void TestReceipt::partyDocumentByLength_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("printed");
  QTest::newRow("CPF, 11 digits") << "12345678909" << "CPF: 123.456.789-09";
  QTest::newRow("short text is still a CPF") << "1234" << "CPF: 123.4.-";
  QTest::newRow("12 digits are a CNPJ") << "123456789012" << "CNPJ: 12.345.678/9012-";
  QTest::newRow("CNPJ, 14 digits") << "12345678000195" << "CNPJ: 12.345.678/0001-95";
}

void TestReceipt::partyDocumentByLength() {
  QFETCH(QString, typed);
  QFETCH(QString, printed);
  QCOMPARE(Receipt::partyDocument(typed), printed);
}

// Payments look in fornecedores and receipts look in clientes. A document nobody owns leaves the
// name as typed.
void TestReceipt::nameLookUp_data() {
  QTest::addColumn<Direction>("direction");
  QTest::addColumn<QString>("document");
  QTest::addColumn<QString>("name");
  QTest::newRow("paid: supplier by CPF") << Direction::Out << "12345678909" << "JOSE PINTOR";
  QTest::newRow("paid: supplier by CNPJ") << Direction::Out << "12345678000195" << "REPASSE UM LTDA";
  // Twelve characters or more search the CNPJ column only.
  QTest::newRow("paid: 12 characters are no CPF") << Direction::Out << "123456789090" << "AS TYPED";
  QTest::newRow("received: client by CPF or CNPJ") << Direction::In << "98765432100" << "MARIA CLIENTE";
  QTest::newRow("received: a supplier is no client") << Direction::In << "12345678909" << "AS TYPED";
  QTest::newRow("paid: a client is no supplier") << Direction::Out << "98765432100" << "AS TYPED";
}

void TestReceipt::nameLookUp() {
  QFETCH(Direction, direction);
  QFETCH(QString, document);
  QFETCH(QString, name);
  // The name is preset, so a lookup that finds nothing can be seen returning true with the name
  // untouched.
  QString found = QStringLiteral("AS TYPED"), error;
  QVERIFY2(Receipt::lookUpName(QSqlDatabase::database(), direction, document, &found, &error), qPrintable(error));
  QCOMPARE(found, name);
}

// With a cash entry, a receipt writes two audit rows and one cash row in account CX, a credit when
// received and a debit when paid. Without one, it writes only the RECIBO audit row.
void TestReceipt::issueWritesByDirectionAndLevel_data() {
  QTest::addColumn<Direction>("direction");
  QTest::addColumn<bool>("cashEntry");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("signature");
  QTest::addColumn<QString>("document");
  QTest::addColumn<QStringList>("audit");  // rotina|historico|valor|obs
  QTest::addColumn<QString>("cash");       // tipo|historico|credito|debito|doc, empty for none
  const QString words = QStringLiteral("Um mil  cento e Um reais e Um centavo");
  // A received receipt names the party in the body and the firm under the signature; a paid one
  // swaps them.
  QTest::newRow("received, level 5")
      << Direction::In << true
      << QStringLiteral("Recebi do(a) Sr(a). MARIA CLIENTE, CPF: 987.654.321-00, a importância de R$ 1.101,01 (") +
             words + QStringLiteral("), referente ao ALUGUEL DE MARCO")
      << "VELMORA CORRETORA DE SEGUROS LTDA" << "11.222.333/0001-81"
      << QStringList{"RECIBO|Vlr ref rec MARIA CLIENTE|1101.01|ALUGUEL DE MARCO",
                     "FINANCEIRO|Vlr ref rec MARIA CLIENTE|1101.01|"}
      << "C|Vlr. ref rec ALUGUEL DE MARCO - MARIA CLIENTE|1101.01||00042/2026";
  QTest::newRow("paid, level 5")
      << Direction::Out << true
      << QStringLiteral("Recebi do(a) Sr(a). VELMORA CORRETORA DE SEGUROS LTDA, 11.222.333/0001-81, a importância de "
                        "R$ 1.101,01 (") +
             words + QStringLiteral("), referente ao ALUGUEL DE MARCO")
      << "MARIA CLIENTE" << "CPF: 987.654.321-00"
      << QStringList{"RECIBO|Vlr ref pagto MARIA CLIENTE|1101.01|ALUGUEL DE MARCO",
                     "FINANCEIRO|Vlr ref pagto MARIA CLIENTE|1101.01|"}
      << "D|Vlr. ref pagto ALUGUEL DE MARCO - MARIA CLIENTE||1101.01|00042/2026";
  QTest::newRow("received, other level: no cash entry")
      << Direction::In << false
      << QStringLiteral("Recebi do(a) Sr(a). MARIA CLIENTE, CPF: 987.654.321-00, a importância de R$ 1.101,01 (") +
             words + QStringLiteral("), referente ao ALUGUEL DE MARCO")
      << "VELMORA CORRETORA DE SEGUROS LTDA" << "11.222.333/0001-81"
      << QStringList{"RECIBO|Vlr ref rec MARIA CLIENTE|1101.01|ALUGUEL DE MARCO"} << QString();
}

void TestReceipt::issueWritesByDirectionAndLevel() {
  QFETCH(Direction, direction);
  QFETCH(bool, cashEntry);
  QFETCH(QString, body);
  QFETCH(QString, signature);
  QFETCH(QString, document);
  QFETCH(QStringList, audit);
  QFETCH(QString, cash);
  // A fixed date makes the receipt number suffix, the cash row date and the place-and-date line
  // predictable.
  const QDate today(2026, 3, 7);
  Receipts::Printed receipt;
  QString error;
  QVERIFY2(Receipt::issue(QSqlDatabase::database(),
                          {.direction = direction,
                           .name = QStringLiteral("MARIA CLIENTE"),
                           .document = QStringLiteral("98765432100"),
                           .reference = QStringLiteral("ALUGUEL DE MARCO"),
                           .value = Money::fromCentavos(110101),
                           .cashEntry = cashEntry,
                           .today = today},
                          &receipt, &error),
           qPrintable(error));
  QCOMPARE(receipt.number, 42);
  QCOMPARE(receipt.title, QStringLiteral("RECIBO - Nº: 00042/2026"));
  QCOMPARE(receipt.valueLine, QStringLiteral("Valor R$ 1.101,01"));
  QCOMPARE(receipt.body, body);
  QCOMPARE(receipt.signature, signature);
  QCOMPARE(receipt.document, document);
  QCOMPARE(receipt.placeDate, QStringLiteral("Rud Orir, 07 de março de 2026"));
  // Ordering by rotina descending puts RECIBO before FINANCEIRO.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', rotina, historico, valor, coalesce(obs, '')) from rastro "
                                      "where operacao = 'I' and operador = 'CAIXA' order by rotina desc")),
           audit);
  const QStringList booked = firstColumn(QStringLiteral(
      "select concat_ws('|', tipo, historico, coalesce(credito, ''), coalesce(debito, ''), doc) from financeiro "
      "where conta = 'CX' and data = '2026-03-07' and operador = 'CAIXA'"));
  QCOMPARE(booked, cash.isEmpty() ? QStringList() : QStringList{cash});
  // No ledger row other than the expected cash entry may exist.
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), booked.size());
}

// Two connections take numbers at the same time, one issuing finance receipts and the other
// issuing producer ledger receipts. All fifty together must be exactly 1 to 50, with no gap or
// repeat.
void TestReceipt::numbersNeverRepeatAcrossReceiptsAndLedgerConnections() {
  QVERIFY(run(QStringLiteral("update parametros set recibo = 0")));
  const QString database = QSqlDatabase::database().databaseName();
  constexpr int each = 25;
  std::vector<int> numbers[2];
  QString failures[2];
  auto worker = [&](int w) {
    const QString name = QStringLiteral("receipt-%1").arg(w);
    {
      // Each thread opens its own connection to the same test database, since a connection belongs
      // to the thread that created it.
      ConnectionSettings settings = TestDatabase::serverSettings();
      settings.database = database;
      QString error;
      if (!settings.open(name, &error)) {
        failures[w] = error;
        return;
      }
      QSqlDatabase db = QSqlDatabase::database(name);
      // The loop stops at the first failure, and that error is reported after the join.
      for (int i = 0; i < each && failures[w].isEmpty(); ++i) {
        int number = 0;
        bool ok = false;
        if (w == 0) {
          Receipts::Printed r;
          ok = Receipt::issue(db,
                              {.direction = Direction::Out,
                               .name = QStringLiteral("FULANO"),
                               .value = Money::fromCentavos(1000),
                               .cashEntry = true},
                              &r, &error);
          number = r.number;
        } else {
          Ledger::Receipt r;
          ok = Ledger::issueReceipt(db,
                                    {.producer = producer_,
                                     .value = Money::fromCentavos(1000),
                                     .payment = Ledger::Payment::Cash},
                                    &r, &error);
          number = r.number;
        }
        if (ok)
          numbers[w].push_back(number);
        else
          failures[w] = error;
      }
      // The connection is closed and its handle dropped before removeDatabase runs outside the
      // scope.
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  };
  std::thread a(worker, 0), b(worker, 1);
  a.join();
  b.join();
  QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
  QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
  std::vector<int> all = numbers[0];
  all.insert(all.end(), numbers[1].begin(), numbers[1].end());
  std::sort(all.begin(), all.end());
  std::vector<int> expected(2 * each);
  std::iota(expected.begin(), expected.end(), 1);
  QCOMPARE(all, expected);
  // The counter ends at the highest number handed out.
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 2 * each);
  // Every receipt of this screen booked its own cash entry under its own number.
  QCOMPARE(rows(QStringLiteral("select count(distinct doc) from financeiro")), each);
}

// Refuses every cash insert so that the receipt fails after its number would have been taken.
void TestReceipt::refusedCashEntryTakesNoNumberAndAuditsNothing() {
  QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("financeiro"), QStringLiteral("1"),
                               QStringLiteral("caixa fechado")));
  Receipts::Printed receipt;
  QString error;
  const bool issued = Receipt::issue(QSqlDatabase::database(),
                                     {.direction = Direction::In,
                                      .name = QStringLiteral("MARIA CLIENTE"),
                                      .value = Money::fromCentavos(5000),
                                      .cashEntry = true},
                                     &receipt, &error);
  // The refusal is lifted before any assertion, because this class has no cleanup slot to lift it
  // if a check fails.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!issued);
  QVERIFY2(error.contains(QStringLiteral("caixa fechado")), qPrintable(error));
  // The counter is still 41, so the failed receipt consumed no number.
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 41);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from financeiro")), 0);
}

// A receipt without a value is refused with an out-of-range message, and neither the counter nor
// the audit table changes.
void TestReceipt::valueWithoutWordsIsRefused() {
  Receipts::Printed receipt;
  QString error;
  QVERIFY(!Receipt::issue(QSqlDatabase::database(),
                          {.direction = Direction::In, .name = QStringLiteral("MARIA CLIENTE"), .cashEntry = true},
                          &receipt, &error));
  QVERIFY2(error.contains(QStringLiteral("Valor fora da faixa")), qPrintable(error));
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 41);
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 0);
}

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
