// The closed period: every money command refused on a closed day with nothing written, and allowed the day
// after; the server refusing the same rows written by hand; closing and reopening kept to level 5, each
// change with its audit row.
#include <QtTest>

#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

#include "commissions/core/ledger.h"
#include "commissions/core/ledgercorrections.h"
#include "commissions/core/manualsettlement.h"
#include "commissions/core/producerpayments.h"
#include "commissions/core/statementbatches.h"
#include "data/closedperiod.h"
#include "data/session.h"
#include "finance/core/cashflow.h"
#include "finance/core/payables.h"
#include "finance/core/receivables.h"
#include "tests/commissions/core/statementfixture.h"

using namespace StatementFixture;

namespace {

const QDate kClosed(2024, 3, 31);
const QDate kOpen = kClosed.addDays(1);
const QString kRefusal = QStringLiteral("Período fechado até 31/03/2024");
const Columns kHumana{2, 1, 10, 8, 12, 0, 13, 2};

QSqlDatabase db() { return QSqlDatabase::database(); }

// Writes periodo_fechado straight into parametros, with no check of level and no audit row. A null
// QVariant leaves nothing closed. It returns run()'s result, so callers wrap it in QVERIFY.
bool closeBooks(const QVariant &until) {
  return run(QStringLiteral("update parametros set periodo_fechado = ?"), {until});
}

// Every table a money command writes, as the server's checksums: equal when nothing changed.
QString footprint() {
  // CHECKSUM TABLE gives one row per listed table: its name and a checksum. Each row becomes
  // "name=sum" and the rows are joined by spaces, so two footprints are equal only if every
  // table's checksum is the same. Calls compare one footprint taken before a write with one taken
  // after it.
  QSqlQuery q;
  if (!q.exec(QStringLiteral("checksum table conta_produtor, financeiro, docreceber, docpagar, pagamento_repasse, "
                             "pagamento_repasse_lanc, rastro, lote_extrato, lote_extrato_parcela, retorno, centrocusto")))
    return QStringLiteral("<failed>");
  // The rows come back in the order the tables are listed, so the joined string keeps the same
  // order on every call.
  QStringList sums;
  while (q.next()) sums << q.value(0).toString() + u'=' + q.value(1).toString();
  return sums.join(u' ');
}

// Inserts a credit of 30 for producer 20 on `day`. The insurer defaults to 102; the
// day's-settlement case passes 104 so it can remove by insurer. insertRow's result is checked to
// be > 0 and kept as the row's key.
int ledgerEntry(const QDate &day, int insurer = 102) {
  return insertRow("conta_produtor", {{"data", day},       {"repasse", 20},     {"vendedor", 20},
                                      {"seguradora", insurer}, {"producao", 0}, {"credito", 30.0},
                                      {"debito", 0.0},      {"historico", "CREDITO"}});
}

// Inserts one credit of 10 on account BB1 dated `day`, as cash entry F1.
int cashRow(const QDate &day) {
  return insertRow("financeiro", {{"conta", "BB1"}, {"data", day}, {"tipo", "C"}, {"credito", 10.0},
                                  {"historico", "ENTRADA"}, {"doc", "F1"}});
}

// A null `pgto` gives an open receivable, with valorpago, conta and planoconta all null. A date
// gives one settled for 10 on BB1 on that date. Either way it is issued 01/03/2024 and falls due
// 10/03/2024, both inside the month that kClosed ends.
int receivable(const QVariant &pgto) {
  const bool settled = !pgto.isNull();
  return insertRow("docreceber", {{"cliente", 101},
                                  {"doc", "R1"},
                                  {"emissao", QDate(2024, 3, 1)},
                                  {"vencto", QDate(2024, 3, 10)},  // due in the closed month
                                  {"valor", 10.0},
                                  {"liquido", 10.0},
                                  {"pgto", pgto},
                                  {"valorpago", settled ? QVariant(10.0) : QVariant()},
                                  {"conta", settled ? QVariant("BB1") : QVariant()},
                                  {"planoconta", settled ? QVariant("1") : QVariant()}});
}

// Same shape as receivable() for a payable of 50 to supplier 20: open when `pgto` is null,
// otherwise paid in full from BB1 on that date.
int payable(const QVariant &pgto) {
  const bool paid = !pgto.isNull();
  return insertRow("docpagar", {{"fornecedor", 20},
                                {"fixa", "N"},
                                {"tipo", "BO"},
                                {"doc", "P1"},
                                {"emissao", QDate(2024, 3, 1)},
                                {"vencto", QDate(2024, 3, 10)},
                                {"valor", 50.0},
                                {"pgto", pgto},
                                {"valorpago", paid ? QVariant(50.0) : QVariant()},
                                {"conta", paid ? QVariant("BB1") : QVariant()},
                                {"planoconta", paid ? QVariant("1") : QVariant()}});
}

// A money command: what it needs written while the books are open, then the command on `day`.
struct Command {
  // Runs before closeBooks(kClosed), so nothing it writes is refused even when `day` is the
  // closing day. Setting key_ here passes the row or batch on to act.
  std::function<void(const QDate &day)> arrange;
  // Runs once the books are closed on kClosed. It returns false and fills `error` when refused,
  // and true once its rows are written.
  std::function<bool(const QDate &day, QString *error)> act;
};

}  // namespace

class TestClosedPeriod : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void refusal_data();
  void refusal();
  void moneyCommands_data();
  void moneyCommands();
  void serverRefusesRowsWrittenByHand_data();
  void serverRefusesRowsWrittenByHand();
  void closingAndReopening_data();
  void closingAndReopening();
  void ledgerOpeningLeavesClosedDays();

 private:
  // Writes a one-line statement for policy H1 into dir_, picks the route for "HUMANA SAUDE" and
  // imports it with `creditDate` as the credit date. The new batch number goes to key_. It stops
  // at the first failing step and returns false, with that step's message left in `error`.
  bool import(const QDate &creditDate, QString *error);
  QMap<QString, Command> commands();

  // Holds the statement files that import() writes; it must be valid before any import runs.
  QTemporaryDir dir_;
  int key_ = 0;  // the row or batch the command works on
};

// Adds three users for closingAndReopening: CHEFE with level "5", AUXILIAR with "4", and SEMNIVEL
// with a null parametros.
void TestClosedPeriod::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(dir_.isValid());
  for (const auto &[name, level] : QList<std::pair<QString, QVariant>>{
           {"CHEFE", "5"}, {"AUXILIAR", "4"}, {"SEMNIVEL", QVariant()}})
    QVERIFY(run(QStringLiteral("insert into usuarios (nome, senha, parametros) values (?, 'X', ?)"), {name, level}));
  // what a new database holds: nothing closed
  QVERIFY(scalar(QStringLiteral("select periodo_fechado from parametros")).isNull());
}

// Logs in as CHEFE and reopens the books before reset() and the deletes. The server refuses
// deleting rows dated on a closed day, as serverRefusesRowsWrittenByHand shows, so clearing with
// the books still closed would fail. The five deletes empty those tables so every row starts from
// no rows there.
void TestClosedPeriod::init() {
  Session::instance().login(QStringLiteral("CHEFE"));
  QVERIFY(closeBooks(QVariant()));
  QVERIFY(reset());
  for (const char *table : {"financeiro", "docpagar", "pagamento_repasse", "pagamento_repasse_lanc", "centrocusto"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // Clears key_ so no command reuses the key from the previous row.
  key_ = 0;
}

bool TestClosedPeriod::import(const QDate &creditDate, QString *error) {
  // The credit date goes into the file name, giving each day its own file. The file is removed
  // first so writeStatement starts from nothing.
  const QString path = dir_.filePath(QStringLiteral("humana-%1.xlsx").arg(creditDate.toString("yyyyMMdd")));
  QFile::remove(path);
  if (!writeStatement(path, kHumana, {"H1|15/03/2024|1|100|0|9|"}, false, error)) return false;
  Statement::ImportOptions options;
  if (!Statement::chooseRoute(db(), QStringLiteral("HUMANA SAUDE"), {}, false, true, &options, error)) return false;
  options.path = path;
  options.creditDate = creditDate;
  options.account = QStringLiteral("BB1");
  options.reimport = true;
  Statement::ImportSummary summary;
  if (!Statement::runImport(db(), options, &summary, error)) return false;
  // The batch number is what "statement batch undone" passes to undoBatch.
  key_ = summary.batch;
  return true;
}

// Cases: with nothing closed, even the closing day is allowed. With 31/03/2024 closed, any earlier
// day and the closing day itself are refused, and the day after is allowed. A null date is never
// refused. The last row checks that one-digit days and months are zero-padded, as in "05/02/2024".
void TestClosedPeriod::refusal_data() {
  QTest::addColumn<QDate>("until");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("nothing closed") << QDate() << kClosed << "";
  QTest::newRow("long before") << kClosed << QDate(2001, 1, 1) << kRefusal;
  QTest::newRow("the closing day") << kClosed << kClosed << kRefusal;
  QTest::newRow("the day after") << kClosed << kOpen << "";
  QTest::newRow("no date") << kClosed << QDate() << "";
  QTest::newRow("day and month of one digit") << QDate(2024, 2, 5) << QDate(2024, 1, 1)
                                              << "Período fechado até 05/02/2024";
}

void TestClosedPeriod::refusal() {
  QFETCH(QDate, until);
  QFETCH(QDate, date);
  QFETCH(QString, refusal);
  // An empty string means the date is allowed; otherwise it is the text shown to the user.
  QCOMPARE(ClosedPeriod(until).refusal(date), refusal);
}

// Builds a fresh map on every call. moneyCommands_data takes the names from it and moneyCommands
// looks each one up again by name, so names must be unique and stay the same between the two
// calls. The lambdas that capture `this` read or set key_.
QMap<QString, Command> TestClosedPeriod::commands() {
  const auto none = [](const QDate &) {};
  QMap<QString, Command> c;
  // The fixture's sale() and before() create sale H1 and its prior rows, which the statement line
  // refers to.
  c["statement import"] = {[](const QDate &) {
                             QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
                             QVERIFY(before("R;102;H1;;1;100;10;;;H1"));
                           },
                           [this](const QDate &day, QString *error) { return import(day, error); }};
  // The import is done while arranging, on `day` and with the books open. On the closing day the
  // batch then sits inside the closed period, so undoing it must be refused.
  c["statement batch undone"] = {[this](const QDate &day) {
                                   QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
                                   QVERIFY(before("R;102;H1;;1;100;10;;;H1"));
                                   QString error;
                                   QVERIFY2(import(day, &error), qPrintable(error));
                                 },
                                 [this](const QDate &, QString *error) {
                                   Statement::Batches::UndoSummary summary;
                                   const bool ok = Statement::Batches::undoBatch(db(), key_, &summary, error);
                                   // The refusal comes prefixed by "O lote N não pode ser
                                   // desfeito: ". Keeping the part after the first ": " turns, for
                                   // batch 7, "O lote 7 não pode ser desfeito: Período fechado até
                                   // 31/03/2024" into exactly kRefusal.
                                   if (!ok && error->startsWith(QStringLiteral("O lote %1 não pode ser desfeito: ")
                                                                    .arg(key_)))
                                     *error = error->section(QStringLiteral(": "), 1);
                                   return ok;
                                 }};
  // Creates sale M1. act then settles installment 1 for 100.00, received on `day` into BB1 with
  // invoice F1, with `today` set to that day too.
  c["manual settlement"] = {[](const QDate &) {
                              QVERIFY(sale("102;M1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
                              QVERIFY(before("R;102;M1;;1;100;10;;;M1"));
                            },
                            [](const QDate &day, QString *error) {
                              ManualSettlement::Result result;
                              return ManualSettlement::run(db(),
                                                           {.command = ManualSettlement::Command::Settle,
                                                            .sale = saleOf("M1"),
                                                            .installment = 1,
                                                            .amount = Money::fromCentavos(10000),
                                                            .account = "BB1",
                                                            .received = day,
                                                            .invoice = "F1",
                                                            .today = day},
                                                           &result, error);
                            }};
  // An open receivable is settled for 10.00 on `day`. Only the settlement date is in question,
  // since the receivable was due inside the closed month in both rows.
  c["receivable settled"] = {[this](const QDate &) { key_ = receivable(QVariant()); },
                             [this](const QDate &day, QString *error) {
                               Receivables::Settled settled;
                               return Receivables::settle(db(),
                                                          {.cod = key_,
                                                           .conta = "BB1",
                                                           .planoconta = "1",
                                                           .pgto = day,
                                                           .valorpago = Money::fromCentavos(1000),
                                                           .level = Receivables::kFullAccess},
                                                          &settled, error);
                             }};
  // The receivable is settled on `day` while arranging. Cancelling that settlement is refused when
  // `day` is closed.
  c["receivable settlement cancelled"] = {
      [this](const QDate &day) { key_ = receivable(day); },
      [this](const QDate &, QString *error) {
        return Receivables::cancel(db(), key_, "ENGANO", Receivables::kFullAccess, error);
      }};
  // An open payable is paid in full, 50.00, on `day`.
  c["payable paid"] = {[this](const QDate &) { key_ = payable(QVariant()); },
                       [this](const QDate &day, QString *error) {
                         Payables::Paid paid;
                         return Payables::pay(db(),
                                              {.cod = key_,
                                               .conta = "BB1",
                                               .planoconta = "1",
                                               .pgto = day,
                                               .valorpago = Money::fromCentavos(5000)},
                                              &paid, error);
                       }};
  // The payable is paid on `day` while arranging. Cancelling that payment is refused when `day` is
  // closed.
  c["payable payment cancelled"] = {[this](const QDate &day) { key_ = payable(day); },
                                    [this](const QDate &, QString *error) {
                                      return Payables::cancel(db(), key_, "ENGANO", error);
                                    }};
  // the credit paid was booked in January, closed: paying it on an open day is that day's event
  c["producers paid"] = {[](const QDate &) { QVERIFY(ledgerEntry(QDate(2024, 1, 15)) > 0); },
                         [](const QDate &day, QString *error) {
                           ProducerPayments::Run done;
                           return ProducerPayments::pay(
                               db(), {.start = QDate(2024, 1, 1), .end = QDate(2024, 1, 31)}, day, false, &done, error);
                         }};
  // Nothing to arrange: a credit of 10.00 is booked on BB1 on `day`.
  c["cash entry"] = {none, [](const QDate &day, QString *error) {
                       CashFlow::Saved saved;
                       return CashFlow::insert(db(),
                                               {.conta = "BB1", .data = day, .historico = "ENTRADA",
                                                .valor = Money::fromCentavos(1000)},
                                               {}, &saved, error);
                     }};
  // A transfer of 10.00 out of BB1 towards "CX" on `day`, with credit set to false.
  c["cash transfer"] = {none, [](const QDate &day, QString *error) {
                          CashFlow::Saved saved;
                          return CashFlow::insert(db(),
                                                  {.conta = "BB1", .data = day, .doc = "T1", .historico = "TRANSF",
                                                   .credit = false, .valor = Money::fromCentavos(1000)},
                                                  "CX", &saved, error);
                        }};
  // The row is written on `day` and keeps that date; only its amount changes, from 10.00 to 20.00.
  c["cash row changed"] = {[this](const QDate &day) { key_ = cashRow(day); },
                           [this](const QDate &day, QString *error) {
                             return CashFlow::update(db(), key_,
                                                     {.conta = "BB1", .data = day, .historico = "ENTRADA",
                                                      .valor = Money::fromCentavos(2000)},
                                                     error);
                           }};
  // The row starts two days after the closing day, 02/04/2024, which stays open. Moving it to
  // 31/03/2024 is refused; moving it to 01/04/2024 is allowed. The new date decides the outcome.
  c["cash row moved into the closed period"] = {
      [this](const QDate &) { key_ = cashRow(kOpen.addDays(1)); },
      [this](const QDate &day, QString *error) {
        return CashFlow::update(db(), key_,
                                {.conta = "BB1", .data = day, .historico = "ENTRADA", .valor = Money::fromCentavos(1000)},
                                error);
      }};
  // Deletes the cash row dated `day`, with "ENGANO" passed as the reason.
  c["cash row deleted"] = {[this](const QDate &day) { key_ = cashRow(day); },
                           [this](const QDate &, QString *error) {
                             return CashFlow::remove(db(), key_, "ENGANO", nullptr, error);
                           }};
  // Types a credit of 10.00 for producer 20 on `day`.
  c["ledger entry typed"] = {none, [](const QDate &day, QString *error) {
                               int codigo = 0;
                               return Ledger::save(db(),
                                                   {.date = day, .producer = 20, .description = "AJUSTE",
                                                    .credit = true, .value = Money::fromCentavos(1000)},
                                                   &codigo, error);
                             }};
  c["ledger entry deleted"] = {[this](const QDate &day) { key_ = ledgerEntry(day); },
                               [this](const QDate &, QString *error) { return Ledger::remove(db(), key_, error); }};
  // Moves an entry from `day` to five days later: from 31/03 to 05/04, or from 01/04 to 06/04.
  // Only the old date can be closed here, and it decides the outcome.
  c["ledger entry redated"] = {[this](const QDate &day) { key_ = ledgerEntry(day); },
                               [this](const QDate &day, QString *error) {
                                 return Ledger::changeDate(db(), key_, day.addDays(5), error);
                               }};
  // The entry starts on 06/04/2024 and is moved back to `day`, so only the new date can be closed.
  c["ledger entry redated into the closed period"] = {
      [this](const QDate &) { key_ = ledgerEntry(kOpen.addDays(5)); },
      [this](const QDate &day, QString *error) { return Ledger::changeDate(db(), key_, day, error); }};
  // Sets the debit of the entry dated `day` to 5.00.
  c["ledger debit changed"] = {[this](const QDate &day) { key_ = ledgerEntry(day); },
                               [this](const QDate &, QString *error) {
                                 return Ledger::changeDebit(db(), key_, Money::fromCentavos(500), error);
                               }};
  c["ledger entries removed"] = {[this](const QDate &day) { key_ = ledgerEntry(day); },
                                 [this](const QDate &, QString *error) {
                                   return Ledger::removeEntries(db(), {key_}, nullptr, error);
                                 }};
  // Uses insurer 104 so the day's settlement is found by insurer and date, not by key.
  c["ledger day's settlement removed"] = {[](const QDate &day) { QVERIFY(ledgerEntry(day, 104) > 0); },
                                          [](const QDate &day, QString *error) {
                                            return Ledger::removeSettlement(db(), 104, day, nullptr, error);
                                          }};
  c["ledger raw entry removed"] = {[this](const QDate &day) { key_ = ledgerEntry(day); },
                                   [this](const QDate &, QString *error) { return Ledger::removeRaw(db(), key_, error); }};
  // Creates sale O1 with no date in its seventh field, plus a ledger credit on `day` tied to that
  // sale's production. The update then runs over the one-day range of `day` for producer 20.
  c["ledger older commission updated"] = {[](const QDate &day) {
                                            QVERIFY(sale("102;O1;;01;10/10/10/10/10/10;20;;0;0") > 0);
                                            QVERIFY(insertRow("conta_produtor",
                                                              {{"data", day}, {"repasse", 20}, {"vendedor", 20},
                                                               {"producao", saleOf("O1")}, {"premio", 100.0},
                                                               {"credito", 10.0}, {"historico", "CREDITO"}}) > 0);
                                          },
                                          [](const QDate &day, QString *error) {
                                            return Ledger::updateOlderCommission(
                                                db(), {.start = day, .end = day, .producer = 20}, nullptr, error);
                                          }};
  return c;
}

// Each command gets two rows: one on the closing day, expected refused, and one on the day after,
// expected written.
void TestClosedPeriod::moneyCommands_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("closed");
  for (const QString &name : commands().keys()) {
    QTest::addRow("%s, closed day", qPrintable(name)) << name << true;
    QTest::addRow("%s, the day after", qPrintable(name)) << name << false;
  }
}

void TestClosedPeriod::moneyCommands() {
  QFETCH(QString, command);
  QFETCH(bool, closed);
  // value() would give an empty Command for an unknown name, but every name comes from the same
  // map's keys.
  const Command c = commands().value(command);
  const QDate day = closed ? kClosed : kOpen;
  // A failed QVERIFY inside arrange only returns from the lambda, not from this test. The check
  // below stops the row before closing the books over an incomplete arrangement.
  c.arrange(day);
  if (QTest::currentTestFailed()) return;
  // The books close only after arranging, so the rows the command needs exist on a day that is now
  // closed.
  QVERIFY(closeBooks(kClosed));
  const QString before = footprint();
  QString error;
  const bool ok = c.act(day, &error);
  // On the closing day the command must fail with exactly kRefusal and leave every checksum
  // unchanged. On the day after it must succeed and change some checksum, which shows it wrote
  // something.
  if (closed) {
    QVERIFY(!ok);
    QCOMPARE(error, kRefusal);
    QCOMPARE(footprint(), before);
  } else {
    QVERIFY2(ok, qPrintable(error));
    QVERIFY(footprint() != before);
  }
}

void TestClosedPeriod::serverRefusesRowsWrittenByHand_data() {
  QTest::addColumn<QString>("sql");
  QTest::addColumn<bool>("refused");
  // :C the closing day, :O the day after; the rows of init(): a ledger entry, a cash row, a settled receivable,
  // a paid payable and a payment run on the closing day, an open receivable due in it
  const auto row = [](const char *name, const char *sql, bool refused) { QTest::newRow(name) << sql << refused; };
  row("ledger: insert on the closing day", "insert into conta_produtor (data, credito) values (:C, 1)", true);
  row("ledger: insert the day after", "insert into conta_produtor (data, credito) values (:O, 1)", false);
  row("ledger: credit changed", "update conta_produtor set credito = 99 where data = :C", true);
  row("ledger: moved out of the closed period", "update conta_produtor set data = :O where data = :C", true);
  // The cached balance and the paid mark may still change on a closed day; the other columns are
  // covered by the rows above and below.
  row("ledger: the cached balance", "update conta_produtor set saldo = 12.34 where data = :C", false);
  row("ledger: marked paid by a later run", "update conta_produtor set pago = 'S' where data = :C", false);
  row("ledger: delete", "delete from conta_produtor where data = :C", true);
  row("cash: insert", "insert into financeiro (conta, data, tipo, debito) values ('CX', :C, 'D', 1)", true);
  row("cash: insert the day after", "insert into financeiro (conta, data, tipo, debito) values ('CX', :O, 'D', 1)",
      false);
  row("cash: moved into the closed period", "update financeiro set data = :C where data = :O", true);
  row("cash: amount changed", "update financeiro set credito = 5 where data = :C", true);
  // Reconciling a closed day's cash row is allowed; changing its date or amount is not.
  row("cash: reconciled", "update financeiro set data_rec = :O, operador_rec = 'X' where data = :C", false);
  row("cash: delete", "delete from financeiro where data = :C", true);
  row("receivable: inserted settled", "insert into docreceber (cliente, doc, emissao, vencto, valor, pgto) "
                                      "values (101, 'X', :C, :C, 1, :C)", true);
  // An open receivable is not money booked yet, so inserting one due inside the closed month is
  // allowed. So is settling it on an open day.
  row("receivable: inserted open, due in the closed period",
      "insert into docreceber (cliente, doc, emissao, vencto, valor) values (101, 'X', :C, :C, 1)", false);
  row("receivable: due in the closed period, settled the day after",
      "update docreceber set pgto = :O, valorpago = 1 where pgto is null", false);
  row("receivable: settled in the closed period", "update docreceber set pgto = :C where pgto is null", true);
  row("receivable: settlement undone", "update docreceber set pgto = null, valorpago = null where pgto = :C", true);
  row("receivable: settled one deleted", "delete from docreceber where pgto = :C", true);
  row("receivable: open one deleted", "delete from docreceber where pgto is null", false);
  row("payable: inserted paid", "insert into docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, pgto) "
                                "values (20, 'N', 'BO', 'X', :C, :C, 1, :C)", true);
  row("payable: payment undone", "update docpagar set pgto = null where pgto = :C", true);
  row("payable: deleted", "delete from docpagar where pgto = :C", true);
  row("payment run: inserted", "insert into pagamento_repasse (data, repasse, valor) values (:C, 20, 1)", true);
  row("payment run: inserted the day after", "insert into pagamento_repasse (data, repasse, valor) values (:O, 20, 1)",
      false);
  row("payment run: deleted", "delete from pagamento_repasse where data = :C", true);
}

void TestClosedPeriod::serverRefusesRowsWrittenByHand() {
  QFETCH(QString, sql);
  QFETCH(bool, refused);
  // These rows are written while init() has the books open, so none of these inserts is refused.
  // Two cash rows are added, one on each side of the closing day, so the moving update has a row
  // dated :O.
  QVERIFY(ledgerEntry(kClosed) > 0);
  QVERIFY(cashRow(kClosed) > 0);
  QVERIFY(cashRow(kOpen) > 0);
  QVERIFY(receivable(kClosed) > 0);
  QVERIFY(receivable(QVariant()) > 0);
  QVERIFY(payable(kClosed) > 0);
  QVERIFY(insertRow("pagamento_repasse", {{"data", kClosed}, {"repasse", 20}, {"valor", 30.0}}) > 0);
  QVERIFY(closeBooks(kClosed));
  const QString before = footprint();
  QSqlQuery q;
  QVERIFY(q.prepare(sql));
  // Binds only the placeholders the SQL uses.
  if (sql.contains(QLatin1String(":C"))) q.bindValue(QStringLiteral(":C"), kClosed);
  if (sql.contains(QLatin1String(":O"))) q.bindValue(QStringLiteral(":O"), kOpen);
  const bool ok = q.exec();
  if (refused) {
    QVERIFY(!ok);
    // serverText gives the message the server raised; it must be exactly the refusal shown by the
    // program.
    QCOMPARE(serverText(q.lastError()), kRefusal);
    QCOMPARE(footprint(), before);
  } else {
    QVERIFY2(ok, qPrintable(serverText(q.lastError())));
    // A count of affected rows above zero shows the statement really hit a closed day's row, so
    // its acceptance is not vacuous.
    QVERIFY(q.numRowsAffected() > 0);
  }
}

// `from` is written straight into parametros and `to` goes through ClosedPeriod::change as `user`.
// `error` is the expected failure, empty on success. `history` is the expected audit text, empty
// when no audit row must exist.
void TestClosedPeriod::closingAndReopening_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QDate>("from");
  QTest::addColumn<QDate>("to");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("history");
  const QString noRight = ClosedPeriod::kNoRight;
  QTest::newRow("closed the first time") << "CHEFE" << QDate() << kClosed << ""
                                         << "Fechar Período até 31/03/2024 (antes: -)";
  QTest::newRow("closed further") << "CHEFE" << QDate(2024, 2, 29) << kClosed << ""
                                  << "Fechar Período até 31/03/2024 (antes: 29/02/2024)";
  QTest::newRow("reopened a month") << "CHEFE" << kClosed << QDate(2024, 2, 29) << ""
                                    << "Reabrir Período: fechado até 29/02/2024 (antes: 31/03/2024)";
  QTest::newRow("reopened whole") << "CHEFE" << kClosed << QDate() << ""
                                  << "Reabrir Período: fechado até - (antes: 31/03/2024)";
  // Changing to the date already closed succeeds but writes no audit row.
  QTest::newRow("the same date: nothing written") << "CHEFE" << kClosed << kClosed << "" << "";
  QTest::newRow("level 4 may not close") << "AUXILIAR" << QDate() << kClosed << noRight << "";
  QTest::newRow("level 4 may not reopen") << "AUXILIAR" << kClosed << QDate() << noRight << "";
  QTest::newRow("no level") << "SEMNIVEL" << kClosed << QDate(2024, 1, 31) << noRight << "";
  // The lookup is case-sensitive: "chefe" is not CHEFE, and it is refused like a user with no
  // level.
  QTest::newRow("a name of another case") << "chefe" << kClosed << QDate() << noRight << "";
}

void TestClosedPeriod::closingAndReopening() {
  QFETCH(QString, user);
  QFETCH(QDate, from);
  QFETCH(QDate, to);
  QFETCH(QString, error);
  QFETCH(QString, history);
  // An invalid `from` stands for nothing closed, so a null is written.
  QVERIFY(closeBooks(from.isValid() ? QVariant(from) : QVariant()));
  Session::instance().login(user);
  QString failure;
  // change() returns true exactly when no failure is expected, and then leaves `failure` empty.
  QCOMPARE(ClosedPeriod::change(db(), to, &failure), error.isEmpty());
  QCOMPARE(failure, error);
  ClosedPeriod now;
  QVERIFY(ClosedPeriod::read(db(), &now, &failure));
  // A refused change leaves the date that was there before.
  QCOMPARE(now.until(), error.isEmpty() ? to : from);
  // Each audit row is joined as "operator|operation|routine|history". A successful change gives
  // exactly one row, of operation A and routine PARAMETROS.
  const QStringList audit = firstColumn(QStringLiteral("select concat(operador, '|', operacao, '|', rotina, '|', "
                                                       "historico) from rastro"));
  QCOMPARE(audit, history.isEmpty() ? QStringList() : QStringList{user + "|A|PARAMETROS|" + history});
}

void TestClosedPeriod::ledgerOpeningLeavesClosedDays() {
  // the screen's opening deletes the month's empty generated credits, but not those of closed days
  const QDate today = QDate::currentDate();
  // Both rows are dated in the current month: the 1st and today.
  const QDate first(today.year(), today.month(), 1);
  // Each row is a zero credit with the generated history text that the opening clean-up looks for.
  for (const QDate &day : {first, today})
    QVERIFY(insertRow("conta_produtor", {{"data", day}, {"credito", 0.0}, {"historico", "Pgto Com. Parc. 1"}}) > 0);
  // Only the 1st is closed, so today's row is on an open day unless today is the 1st.
  QVERIFY(closeBooks(first));
  QString error;
  QVERIFY2(Ledger::openingCleanUp(db(), today, &error), qPrintable(error));
  const QStringList left = firstColumn(QStringLiteral("select data from conta_produtor order by data"));
  // When today is the 1st, both rows sit on the closed day and both are kept; otherwise only the
  // 1st's row is left.
  const QStringList kept = today == first ? QStringList{first.toString(Qt::ISODate), first.toString(Qt::ISODate)}
                                          : QStringList{first.toString(Qt::ISODate)};
  QCOMPARE(left, kept);
}

// The test needs no GUI, so it runs with a core application only.
QTEST_GUILESS_MAIN(TestClosedPeriod)
#include "tst_closedperiod.moc"
