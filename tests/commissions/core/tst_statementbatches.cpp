// Statement imports as batches: the same file refused unless asked again, a batch undone back to the very
// rows it found, undo refused after a payment or by a failure half-way, undone once however often asked,
// and the file imported again after an undo giving what the first import gave.
#include <QtTest>

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include "commissions/core/reconciliation.h"
#include "commissions/core/statementbatches.h"
#include "data/runlease.h"
#include "data/session.h"
#include "tests/commissions/core/statementfixture.h"

using namespace StatementFixture;
using Statement::ImportOptions;
using Statement::ImportSummary;
namespace Batches = Statement::Batches;

namespace {

// Imports statements as numbered batches and undoes them, checking each step against the database
// tables. The import helper writes a statement file only when its name is new in dir_, and then
// calls Statement::runImport with two groups per transaction. Statement::Batches is checked on
// three fronts: the file hash that spots a repeat, undoBatch and each of its refusals, and
// listBatches. dump turns a query into sorted text rows, so a table taken before an import can be
// compared with the same table after its undo. init clears the data before each test, and
// someSales gives most tests the sales and earlier installments that the statements are matched
// against.
const Columns kHumana{2, 1, 10, 8, 12, 0, 13, 2};
// Column layout handed to writeStatement for every MEDPLAN SAUDE statement, as kHumana is for
// HUMANA SAUDE.
const Columns kMedplan{2, 10, 19, 22, 25, 0, 28, 14};
// Payment date written into every statement line, as the text the sheet holds.
const QString kDay = QStringLiteral("15/03/2024");

// Every row of a table, every column but those left out, one text a row, sorted.
QStringList dump(const QString &sql, const QStringList &without = {}, const QVariantList &values = {}) {
  // Uses the default connection, so it reads whatever the tests' own connection sees at that
  // moment.
  QSqlQuery q;
  QString error;
  // A failed query gives one "<failed>" row carrying the error, so a comparison fails and shows
  // the reason instead of matching two empty lists.
  if (!execBound(q, sql, values, &error)) return {QStringLiteral("<failed> ") + error};
  QStringList out;
  while (q.next()) {
    QStringList fields;
    const QSqlRecord record = q.record();
    // Columns are written by name, and NULL is written as the word NULL so that a null and an
    // empty text stay apart in comparisons.
    for (int i = 0; i < record.count(); ++i)
      if (!without.contains(record.fieldName(i)))
        fields << record.fieldName(i) + u'=' + (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    out << fields.join(u'|');
  }
  // Sorting removes the server's row order from the comparison, so only the content counts.
  out.sort();
  return out;
}

// The tables an import writes and an undo puts back: the installments whole, the ledger but the batch's
// own rows (its credits and their reversals stay).
QStringList installmentsTable() { return dump(QStringLiteral("select * from docreceber")); }
// Called with 0, it keeps the whole ledger, because batch numbers are above 0. "lote is null" is
// needed because a null lote compared with <> gives null and would drop the rows that belong to no
// batch.
QStringList ledgerTable(int batch) {
  return dump(QStringLiteral("select * from conta_produtor where lote is null or lote <> ?"), {}, {batch});
}

}  // namespace

// QTest runs the slots in declared order and calls init before each one; each *_data slot feeds
// rows to the slot of the same name.
class TestStatementBatches : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void sameFileIsRefusedUnlessAskedAgain();
  void undoPutsBackWhatTheImportFound_data();
  void undoPutsBackWhatTheImportFound();
  void undoRefusedAfterAPayment();
  void undoRefusedAfterALaterChange_data();
  void undoRefusedAfterALaterChange();
  void failureHalfWayLeavesTheBatch();
  void laterBatchIsUndoneFirst();
  void twoUndosAtOnceUndoOnce();
  void notWhileAnImportRuns();
  void batchesAreListed();
  void everyBatchKeepsItsLines();

 private:
  // The file is written only if its name is not yet in dir_. A second call with the same name
  // therefore reads the first call's bytes, and its columns and lines are ignored; the tests use
  // this to import the same file again.
  bool import(const QString &insurer, const QString &file, const Columns &columns, const QStringList &lines,
              bool reimport, ImportSummary *summary, QString *error);
  // The sales and installments of both settlements: HUMANA replaces the open installment, MEDPLAN looks it
  // up by document (and inserts it when there is none); one installment settled by hand is kept.
  void someSales();

  // Holds every statement written during the run; the directory and its files go when the test
  // object is destroyed.
  QTemporaryDir dir_;
};

void TestStatementBatches::initTestCase() {
  QString error;
  // Each test program gets a fresh database of its own name, so its batches and ledger start
  // empty.
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_tst_statementbatches"), &error), qPrintable(error));
  QVERIFY(dir_.isValid());
  // BAIXADOR is the name the refusal messages, desfeito_por and the listed batch's user are
  // compared with.
  Session::instance().login(QStringLiteral("BAIXADOR"));
}

void TestStatementBatches::init() {
  // reset restores the fixture's data; the payment tables are emptied separately, the links before
  // the payments they name, so no link outlives its payment.
  QVERIFY(reset());
  QVERIFY(run(QStringLiteral("delete from pagamento_repasse_lanc")));
  QVERIFY(run(QStringLiteral("delete from pagamento_repasse")));
}

bool TestStatementBatches::import(const QString &insurer, const QString &file, const Columns &columns,
                                  const QStringList &lines, bool reimport, ImportSummary *summary, QString *error) {
  const QString path = dir_.filePath(file);
  // An existing file is never rewritten, which keeps its bytes and therefore its hash unchanged
  // between imports.
  if (!QFile::exists(path) && !writeStatement(path, columns, lines, false, error)) return false;
  ImportOptions options;
  // The empty administrator, false and true pick the insurer's route in its current layout without
  // PME, the same choice the import helper of the other test makes for a route with no flags.
  if (!Statement::chooseRoute(QSqlDatabase::database(), insurer, {}, false, true, &options, error)) return false;
  options.path = path;
  options.creditDate = kCreditDate;
  options.account = QStringLiteral("BB1");
  options.groupsPerTransaction = 2;  // more than one transaction per import
  // With reimport false, a file whose hash matches a batch not undone is refused before anything
  // is written.
  options.reimport = reimport;
  return Statement::runImport(QSqlDatabase::database(), options, summary, error);
}

void TestStatementBatches::someSales() {
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(sale("102;H2;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(sale("102;H3;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  QVERIFY(sale("106;12345678901;;01;5/5/5/5/0/0;20;;0;0") > 0);
  QVERIFY(sale("106;12345678902;;01;5/5/5/5/0/0;20;;0;0") > 0);
  QVERIFY(sale("106;12345678903;;01;5/5/5/5/0/0;20;;0;0") > 0);
  // H2 and 12345678902 are given earlier installments settled by hand, which the imports must
  // keep.
  QVERIFY(before("R;102;H1;;1;100;10;;;H1"));
  QVERIFY(before("R;102;H2;;1;100;10;2024-02-01;MANUAL;H2"));
  QVERIFY(before("R;102;H3;;2;100;10;;;H3"));
  QVERIFY(before("R;106;12345678901;;1;100;10;;;12345678901"));
  QVERIFY(before("R;106;12345678902;;1;100;10;2024-02-01;MANUAL;12345678902"));
  QVERIFY(before("C;H3;1;102;20"));  // H3's first installment credited before: not again
  // the open installment a replacement deletes, with amounts of its own, comes back with them
  QVERIFY(run(QStringLiteral("update docreceber set obsI = 'PREVISTA', valor = 123.45, desconto = 1.5 "
                             "where doc = 'H1'")));
}

void TestStatementBatches::sameFileIsRefusedUnlessAskedAgain() {
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  const QStringList lines{"H1|" + kDay + "|1|100|0|9|"};
  ImportSummary summary;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "a.xlsx", kHumana, lines, false, &summary, &error), qPrintable(error));
  // Batch numbers grow with each import; later steps rely on this to tell the first batch from the
  // second.
  const int first = summary.batch;
  QVERIFY(first > 0);
  const QString today = QDate::currentDate().toString("dd/MM/yyyy");
  // The message names the day of the first import, its user and its batch; it is built from
  // today's date because the batch was recorded today.
  const QString said = QStringLiteral("Este extrato já foi importado em %1 por BAIXADOR (lote %2).").arg(today).arg(first);

  // the same bytes under another name: refused, nothing written
  QVERIFY(QFile::copy(dir_.filePath("a.xlsx"), dir_.filePath("copia.xlsx")));
  const QStringList ledger = ledgerTable(0), installments = installmentsTable();
  // The lines are empty because copia.xlsx already exists; the helper reads the copied bytes
  // unchanged.
  QVERIFY(!import("HUMANA SAUDE", "copia.xlsx", kHumana, {}, false, &summary, &error));
  QCOMPARE(error, said);
  QCOMPARE(ledgerTable(0), ledger);
  QCOMPARE(installmentsTable(), installments);
  // A refused import leaves no batch row behind, not even an empty one.
  QCOMPARE(rows("select count(*) from lote_extrato"), 1);

  std::optional<Batches::EarlierImport> earlier;
  QString hash;
  QVERIFY2(Batches::fileSha256(dir_.filePath("a.xlsx"), &hash, &error), qPrintable(error));
  // A SHA-256 digest is 32 bytes, which is 64 hexadecimal characters.
  QCOMPARE(hash.size(), 64);
  QVERIFY2(Batches::findEarlierImport(QSqlDatabase::database(), hash, &earlier, &error), qPrintable(error));
  QVERIFY(earlier);
  // The question is the refusal sentence plus the request to confirm, so the user sees the same
  // facts in both.
  QCOMPARE(Batches::earlierImportQuestion(*earlier), said + " Importar mesmo assim?");

  // asked again: a second batch, which finds the credit given
  QVERIFY2(import("HUMANA SAUDE", "copia.xlsx", kHumana, {}, true, &summary, &error), qPrintable(error));
  QVERIFY(summary.batch > first);
  // H1's first installment was credited by the first batch, so the second finds the credit already
  // given and adds none.
  QCOMPARE(summary.credits, 0);

  // once both are undone the file is new again
  Batches::UndoSummary undone;
  // The second batch is undone first; while the first still stands, the file is refused again with
  // the first batch's message.
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error), qPrintable(error));
  QVERIFY(!import("HUMANA SAUDE", "a.xlsx", kHumana, {}, false, &summary, &error));
  QCOMPARE(error, said);
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), first, &undone, &error), qPrintable(error));
  // Once neither batch stands, the file counts as new and credits H1 once more.
  QVERIFY2(import("HUMANA SAUDE", "a.xlsx", kHumana, {}, false, &summary, &error), qPrintable(error));
  QCOMPARE(summary.credits, 1);
}

// Each row names the insurer, its lines, the credits expected and the installments the undo must
// restore. The insurer also chooses the file name, the columns and whether installments are
// replaced or looked up.
void TestStatementBatches::undoPutsBackWhatTheImportFound_data() {
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<int>("credits");
  QTest::addColumn<int>("installments");  // inserted, changed or deleted by the import
  // The three credits are H1, H2 (credited although its hand settlement is kept) and H3's second
  // installment. H3's first was credited before, and NADA has no sale.
  QTest::newRow("replacement") << "HUMANA SAUDE"
                               << QStringList{"H1|" + kDay + "|1|100|0|9|", "H2|" + kDay + "|1|100|0|9|",
                                              "H3|" + kDay + "|1|100|0|9|", "H3|" + kDay + "|2|100|0|9|",
                                              "NADA|" + kDay + "|1|100|0|9|"}
                               << 3 << 5;  // H1 and H3/2 each deleted and inserted, H3/1 inserted
  // The three credits are 01, 02 (its hand settlement kept) and 03; NADA has no sale.
  QTest::newRow("look-up") << "MEDPLAN SAUDE"
                           << QStringList{"12345678901|" + kDay + "|1|100|0|9|", "12345678902|" + kDay + "|1|100|0|9|",
                                          "12345678903|" + kDay + "|1|100|0|9|", "NADA|" + kDay + "|1|100|0|9|"}
                           << 3 << 2;  // 01 changed, 03 inserted; 02 settled by hand stays
}

// A single import's batch must undo to exactly the tables it found. A repeated undo must change
// nothing, and an import of the same file afterwards must give what the first import gave.
void TestStatementBatches::undoPutsBackWhatTheImportFound() {
  QFETCH(QString, insurer);
  QFETCH(QStringList, lines);
  QFETCH(int, credits);
  QFETCH(int, installments);
  someSales();
  // Snapshots taken after the sales but before the import, so the undo is judged against them.
  const QStringList ledgerBefore = ledgerTable(0), installmentsBefore = installmentsTable();

  ImportSummary first;
  QString error;
  // The first three letters of the insurer name the file, so the two rows do not share a file.
  QVERIFY2(import(insurer, insurer.left(3) + ".xlsx", insurer == "HUMANA SAUDE" ? kHumana : kMedplan, lines, false, &first, &error),
           qPrintable(error));
  QCOMPARE(first.credits, credits);
  const int batch = first.batch;
  const QStringList outcomesFirst = outcomes();
  // cod and lote are left out because a second import gives new codes and a new batch number;
  // every other column must come back equal.
  const QStringList installmentsFirst = dump("select * from docreceber", {"cod", "lote"});
  const QStringList creditsFirst =
      dump(QStringLiteral("select * from conta_produtor where lote = ?"), {"codigo", "lote"}, {batch});
  QCOMPARE(creditsFirst.size(), credits);
  // The import must change the installments, or the restore check below would prove nothing.
  QVERIFY(installmentsTable() != installmentsBefore);
  // The batch row records its credit count and total, and fim, set once the import has ended.
  QCOMPARE(rows("select creditos from lote_extrato where lote = ?", {batch}), credits);
  QCOMPARE(scalar("select total from lote_extrato where lote = ?", {batch}).toDouble(), first.credited.toDouble());
  QVERIFY(!scalar("select fim from lote_extrato where lote = ?", {batch}).isNull());

  Batches::UndoSummary undone;
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), batch, &undone, &error), qPrintable(error));
  QVERIFY(!undone.alreadyUndone);
  QCOMPARE(undone.reversed, credits);
  QCOMPARE(undone.total, first.credited);
  QCOMPARE(undone.installments, installments);
  // The installments come back whole, and the ledger does too apart from this batch's own credits
  // and reversals.
  QCOMPARE(installmentsTable(), installmentsBefore);
  QCOMPARE(ledgerTable(batch), ledgerBefore);
  // each credit beside its reversal, the producer's balance of the batch nil
  QCOMPARE(rows("select count(*) from conta_produtor where lote = ? and historico = ? and debito > 0",
                {batch, QStringLiteral("Estorno lote %1").arg(batch)}),
           credits);
  // Rounded to two places so that binary fractions of the amounts cannot leave a nonzero balance.
  QCOMPARE(scalar("select round(sum(credito) - sum(debito), 2) from conta_produtor where lote = ?", {batch}).toDouble(),
           0.0);
  QCOMPARE(scalar("select desfeito_por from lote_extrato where lote = ?", {batch}).toString(), QString("BAIXADOR"));
  // One audit row for the undo itself and one per reversal.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'Retorno' and historico = ?",
                {QStringLiteral("Desfazer lote %1").arg(batch)}),
           1);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONTA_PRODUTOR' and historico like 'Estorno lote%'"),
           credits);

  // a second undo does nothing
  const QStringList ledgerUndone = dump("select * from conta_produtor"), auditUndone = dump("select * from rastro");
  // A batch already undone is not an error; alreadyUndone reports it.
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), batch, &undone, &error), qPrintable(error));
  QVERIFY(undone.alreadyUndone);
  QCOMPARE(dump("select * from conta_produtor"), ledgerUndone);
  QCOMPARE(installmentsTable(), installmentsBefore);
  QCOMPARE(dump("select * from rastro"), auditUndone);

  // imported again: what the first import gave
  ImportSummary again;
  // Empty columns and lines reuse the existing file. reimport false passes because the only batch
  // with this hash is undone.
  QVERIFY2(import(insurer, insurer.left(3) + ".xlsx", {}, {}, false, &again, &error), qPrintable(error));
  QVERIFY(again.batch > batch);
  QCOMPARE(again.credits, first.credits);
  QCOMPARE(again.credited, first.credited);
  QCOMPARE(again.outcomes, first.outcomes);
  QCOMPARE(outcomes(), outcomesFirst);
  // The same installment rows as the first import except for code and batch, so the re-import
  // lands in the same state.
  QCOMPARE(dump("select * from docreceber", {"cod", "lote"}), installmentsFirst);
  QCOMPARE(dump(QStringLiteral("select * from conta_produtor where lote = ?"), {"codigo", "lote"}, {again.batch}),
           creditsFirst);
}

// A credit already paid to the producer blocks the undo, and nothing is touched. An unknown batch
// number is refused with a message of its own.
void TestStatementBatches::undoRefusedAfterAPayment() {
  someSales();
  ImportSummary summary;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "p.xlsx", kHumana, {"H1|" + kDay + "|1|100|0|9|"}, false, &summary, &error),
           qPrintable(error));
  // rows() reads the single value, here the lowest ledger code of the batch: the credit the
  // payment will cover.
  const int credit = rows("select min(codigo) from conta_produtor where lote = ?", {summary.batch});
  QVERIFY(credit > 0);
  // A payment with code 1, linked below to the batch's credit, is all the undo needs to find.
  QVERIFY(run("insert into pagamento_repasse (codigo, data, repasse, valor) values (1, '2024-05-01', 20, 1)"));
  QVERIFY(run("insert into pagamento_repasse_lanc (lancamento, pagamento) values (?, 1)", {credit}));
  const QStringList ledger = dump("select * from conta_produtor"), installments = installmentsTable();
  Batches::UndoSummary undone;
  QVERIFY(!Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error));
  QCOMPARE(error,
           QStringLiteral("O lote %1 não pode ser desfeito: há créditos dele já pagos ao produtor.").arg(summary.batch));
  QCOMPARE(dump("select * from conta_produtor"), ledger);
  QCOMPARE(installmentsTable(), installments);
  // desfeito_em stays null, so the batch is still recorded as standing.
  QVERIFY(scalar("select desfeito_em from lote_extrato where lote = ?", {summary.batch}).isNull());

  // 9999 is above any batch this test creates, so it names no batch.
  QVERIFY(!Batches::undoBatch(QSqlDatabase::database(), 9999, &undone, &error));
  QCOMPARE(error, QStringLiteral("Lote de importação 9999 não encontrado."));
}

// An installment the batch settled, inserted or deleted and changed afterwards by someone else: the undo
// would overwrite that change, so it refuses naming the installment and leaves everything as it was.
void TestStatementBatches::undoRefusedAfterALaterChange_data() {
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QString>("change");
  // An empty proposal means the change touches an installment the batch left alone, so the undo
  // goes through.
  QTest::addColumn<QString>("proposal");  // of the installment named; empty: the undo goes through
  QTest::addColumn<int>("installment");
  const QString humana = QStringLiteral("HUMANA SAUDE"), medplan = QStringLiteral("MEDPLAN SAUDE");
  // replacement: H1/1 deleted open and inserted settled, H3/1 inserted settled
  QTest::newRow("replaced, reopened by hand")
      << humana << "update docreceber set pgto = null, valorpago = null, conta = null, docorigem = null "
                   "where doc = 'H1' and parc = 1"
      << "H1" << 1;
  QTest::newRow("replaced, the settled one deleted") << humana << "delete from docreceber where doc = 'H1'" << "H1" << 1;
  // Another open installment inserted for H1 counts as a later change to the installment the batch
  // replaced.
  QTest::newRow("replaced, an open one generated again")
      << humana << "insert into docreceber (cliente, doc, emissao, vencto, valor, liquido, parc, producao) "
                   "select cliente, doc, emissao, '2024-05-01', 100, 10, parc, producao from docreceber where doc = 'H1'"
      << "H1" << 1;
  QTest::newRow("inserted, given a discount") << humana << "update docreceber set desconto = 2 where doc = 'H3' and parc = 1"
                                              << "H3" << 1;
  QTest::newRow("inserted, paid on another day")
      << humana << "update docreceber set pgto = '2024-04-11' where doc = 'H3' and parc = 1" << "H3" << 1;
  QTest::newRow("inserted, its net amount changed")
      << humana << "update docreceber set liquido = 8 where doc = 'H3' and parc = 1" << "H3" << 1;
  // H2 was not in the statement, so a discount on it does not block the undo.
  QTest::newRow("replacement, another installment changed") << humana
                                                            << "update docreceber set desconto = 2 where doc = 'H2'" << ""
                                                            << 0;
  // look-up: ...01 settled in place, ...03 inserted settled
  QTest::newRow("settled, amount changed by hand")
      << medplan << "update docreceber set valorpago = 5, liquido = 5 where doc = '12345678901'" << "12345678901" << 1;
  QTest::newRow("settled, into another account")
      << medplan << "update docreceber set conta = 'CX' where doc = '12345678901'" << "12345678901" << 1;
  // The check covers columns the import never wrote, so a change to the due date alone is enough
  // to refuse.
  QTest::newRow("settled, a column the import left alone")
      << medplan << "update docreceber set vencto = '2024-02-01' where doc = '12345678901'" << "12345678901" << 1;
  QTest::newRow("settled, then deleted") << medplan << "delete from docreceber where doc = '12345678901'"
                                         << "12345678901" << 1;
  QTest::newRow("inserted, reopened") << medplan
                                      << "update docreceber set pgto = null where doc = '12345678903'"
                                      << "12345678903" << 1;
  QTest::newRow("look-up, another installment changed")
      << medplan << "update docreceber set desconto = 2 where doc = '12345678902'" << "" << 0;
}

// Imports two lines and applies the row's change. It then expects either the undo to pass, with
// every credit reversed, or a refusal naming the installment and sale, with all tables unchanged.
void TestStatementBatches::undoRefusedAfterALaterChange() {
  QFETCH(QString, insurer);
  QFETCH(QString, change);
  QFETCH(QString, proposal);
  QFETCH(int, installment);
  someSales();
  const QStringList lines = insurer == "HUMANA SAUDE"
                                ? QStringList{"H1|" + kDay + "|1|100|0|9|", "H3|" + kDay + "|1|100|0|9|"}
                                : QStringList{"12345678901|" + kDay + "|1|100|0|9|", "12345678903|" + kDay + "|1|100|0|9|"};
  ImportSummary summary;
  QString error;
  // The data tag becomes the file name, so each row writes a fresh file instead of reading an
  // earlier row's.
  QVERIFY2(import(insurer, QString(QTest::currentDataTag()).replace(' ', '_').remove(',') + ".xlsx",
                  insurer == "HUMANA SAUDE" ? kHumana : kMedplan, lines, false, &summary, &error),
           qPrintable(error));
  QVERIFY(run(change));
  const QStringList ledger = dump("select * from conta_produtor"), installments = installmentsTable(),
                    audit = dump("select * from rastro");
  Batches::UndoSummary undone;
  // The result is held in ok so both paths can be checked below.
  const bool ok = Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error);
  if (proposal.isEmpty()) {
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(undone.reversed, summary.credits);
    return;
  }
  QVERIFY(!ok);
  // saleOf gives the sale number of the proposal, which the message names beside the installment
  // and the proposal.
  QCOMPARE(error, QStringLiteral("O lote %1 não pode ser desfeito: a parcela %2 da venda %3 (proposta %4) foi alterada "
                                 "depois da importação.")
                      .arg(summary.batch)
                      .arg(installment)
                      .arg(saleOf(proposal))
                      .arg(proposal));
  QCOMPARE(dump("select * from conta_produtor"), ledger);
  QCOMPARE(installmentsTable(), installments);
  QCOMPARE(dump("select * from rastro"), audit);
  // Nothing of a refused undo is kept, including the batch's undone mark.
  QVERIFY(scalar("select desfeito_em from lote_extrato where lote = ?", {summary.batch}).isNull());
}

void TestStatementBatches::failureHalfWayLeavesTheBatch() {
  someSales();
  ImportSummary summary;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "f.xlsx", kHumana, {"H1|" + kDay + "|1|100|0|9|", "H3|" + kDay + "|2|100|0|9|"},
                  false, &summary, &error),
           qPrintable(error));
  // the last write of the undo refused by the server
  QVERIFY(run("create trigger t_recusa_desfazer before update on lote_extrato for each row "
              "if new.desfeito_em is not null then signal sqlstate '45000' set message_text = 'recusado'; end if"));
  const QStringList ledger = dump("select * from conta_produtor"), installments = installmentsTable(),
                    audit = dump("select * from rastro");
  Batches::UndoSummary undone;
  const bool ok = Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error);
  // Dropped before any check, because a failing QVERIFY returns at once and would leave the
  // trigger to block later tests.
  QVERIFY(run("drop trigger t_recusa_desfazer"));
  QVERIFY(!ok);
  // The server's own message text is passed back through the error.
  QVERIFY2(error.contains("recusado"), qPrintable(error));
  // The ledger, installments and audit rows are as before, so the writes made before the failure
  // were all undone with it.
  QCOMPARE(dump("select * from conta_produtor"), ledger);
  QCOMPARE(installmentsTable(), installments);
  QCOMPARE(dump("select * from rastro"), audit);
  QVERIFY(scalar("select desfeito_em from lote_extrato where lote = ?", {summary.batch}).isNull());
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error), qPrintable(error));
  // Once the trigger is gone the same batch undoes in full: two credits, H1's first installment
  // and H3's second.
  QCOMPARE(undone.reversed, 2);
}

// A look-up statement imported again settles the first batch's installments once more: undoing the first
// alone would take them from under the second.
void TestStatementBatches::laterBatchIsUndoneFirst() {
  someSales();
  const QStringList ledgerBefore = ledgerTable(0), installmentsBefore = installmentsTable();
  ImportSummary first, second;
  QString error;
  const QStringList lines{"12345678901|" + kDay + "|1|100|0|9|", "12345678903|" + kDay + "|1|100|0|9|"};
  // Two installments are settled by look-up in the first batch. The second import of the same
  // bytes, allowed by reimport true, settles them again without crediting.
  QVERIFY2(import("MEDPLAN SAUDE", "r.xlsx", kMedplan, lines, false, &first, &error), qPrintable(error));
  const QStringList afterFirst = installmentsTable();
  QVERIFY2(import("MEDPLAN SAUDE", "r.xlsx", kMedplan, lines, true, &second, &error), qPrintable(error));
  QCOMPARE(second.credits, 0);
  Batches::UndoSummary undone;
  const QStringList ledger = dump("select * from conta_produtor"), installments = installmentsTable();
  // Undoing the first batch would take installments that the second batch also settled, so it is
  // refused, naming the batch to undo first.
  QVERIFY(!Batches::undoBatch(QSqlDatabase::database(), first.batch, &undone, &error));
  QCOMPARE(error, QStringLiteral("O lote %1 não pode ser desfeito: o lote %2, importado depois, baixou parcelas dele. "
                                 "Desfaça o lote %2 primeiro.")
                      .arg(first.batch)
                      .arg(second.batch));
  QCOMPARE(dump("select * from conta_produtor"), ledger);
  QCOMPARE(installmentsTable(), installments);
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), second.batch, &undone, &error), qPrintable(error));
  // Undoing the second returns the installments to what the first left, not to what existed before
  // either.
  QCOMPARE(installmentsTable(), afterFirst);  // the second put back what the first left
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), first.batch, &undone, &error), qPrintable(error));
  QCOMPARE(installmentsTable(), installmentsBefore);
  // Both batches' own ledger rows are left out; the rest of the ledger is as it was before the
  // first import.
  QCOMPARE(dump(QStringLiteral("select * from conta_produtor where lote is null or lote not in (?, ?)"), {},
                {first.batch, second.batch}),
           ledgerBefore);
}

// Two threads undo the same batch at once. Exactly one must do the work, and the credits must be
// reversed once.
void TestStatementBatches::twoUndosAtOnceUndoOnce() {
  someSales();
  ImportSummary summary;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "c.xlsx", kHumana,
                  {"H1|" + kDay + "|1|100|0|9|", "H2|" + kDay + "|1|100|0|9|", "H3|" + kDay + "|2|100|0|9|"}, false,
                  &summary, &error),
           qPrintable(error));
  const QStringList installmentsBefore = installmentsTable();
  Batches::UndoSummary results[2];
  bool ok[2] = {false, false};
  QString errors[2];
  QList<QThread *> threads;
  for (int i = 0; i < 2; ++i)
    threads << QThread::create([&, i] {
      const QString name = QStringLiteral("desfazer%1").arg(i);
      {
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
        ok[i] = Batches::undoBatch(QSqlDatabase::database(name), summary.batch, &results[i], &errors[i]);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (QThread *t : threads) t->start();
  for (QThread *t : threads) {
    // Up to two minutes per thread; a thread still running fails the test rather than hanging it.
    QVERIFY(t->wait(120000));
    delete t;
  }
  // one undoes; the other finds it undone, or is told that one runs
  int undid = 0;
  for (int i = 0; i < 2; ++i) {
    // The other thread either found the batch already undone or was refused while the first held
    // the run.
    if (ok[i] && !results[i].alreadyUndone) ++undid;
    else if (!ok[i]) QCOMPARE(errors[i], Statement::kImportRunning);
  }
  QCOMPARE(undid, 1);
  // One reversal per credit: a double undo would show twice as many debit rows.
  QCOMPARE(rows("select count(*) from conta_produtor where lote = ? and debito > 0", {summary.batch}), summary.credits);
  QVERIFY(installmentsTable() != installmentsBefore);
  // No installment row stays tagged with the batch after the undo.
  QCOMPARE(rows("select count(*) from docreceber where lote = ?", {summary.batch}), 0);
}

void TestStatementBatches::notWhileAnImportRuns() {
  someSales();
  ImportSummary summary;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "w.xlsx", kHumana, {"H1|" + kDay + "|1|100|0|9|"}, false, &summary, &error),
           qPrintable(error));
  Batches::UndoSummary undone;
  {
    // A lease held under the import's run name blocks undo just as a running import would.
    RunLease running(QSqlDatabase::database(), Statement::kImportRunName);
    QVERIFY2(running.take(&error), qPrintable(error));
    QVERIFY(!Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error));
    QCOMPARE(error, Statement::kImportRunning);
    // The refused undo leaves the batch not marked as undone.
    QVERIFY(scalar("select desfeito_em from lote_extrato where lote = ?", {summary.batch}).isNull());
  }
  // Once the lease's scope has ended, the same undo succeeds.
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error), qPrintable(error));
}

void TestStatementBatches::batchesAreListed() {
  someSales();
  ImportSummary summary;
  QString error;
  // Two lines, only H1 matching a sale, give a batch of two lines and one credit.
  QVERIFY2(import("HUMANA SAUDE", "l.xlsx", kHumana, {"H1|" + kDay + "|1|100|0|9|", "NADA|" + kDay + "|1|1|0|1|"},
                  false, &summary, &error),
           qPrintable(error));
  Batches::UndoSummary undone;
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), summary.batch, &undone, &error), qPrintable(error));
  QList<Batches::BatchRow> list;
  const QDate today = QDate::currentDate();
  QVERIFY2(Batches::listBatches(QSqlDatabase::database(), today, today, &list, &error), qPrintable(error));
  // init left only this batch, and an undone batch is still listed.
  QCOMPARE(list.size(), 1);
  const Batches::BatchRow &row = list.first();
  QCOMPARE(row.batch, summary.batch);
  QCOMPARE(row.file, QString("l.xlsx"));
  // operatorName holds the insurer name the route was chosen with.
  QCOMPARE(row.operatorName, QString("HUMANA SAUDE"));
  QCOMPARE(row.creditDate, kCreditDate);
  QCOMPARE(row.user, QString("BAIXADOR"));
  QCOMPARE(row.lines, 2);
  QCOMPARE(row.credits, 1);
  QCOMPARE(row.total, summary.credited);
  QVERIFY(row.end.isValid());
  QCOMPARE(row.undoneBy, QString("BAIXADOR"));
  QVERIFY(row.undoneAt.isValid());
  // A period starting tomorrow excludes a batch imported today.
  QVERIFY2(Batches::listBatches(QSqlDatabase::database(), today.addDays(1), today.addDays(2), &list, &error),
           qPrintable(error));
  QVERIFY(list.isEmpty());
}

// The statement lines without sale of every batch of the period show in the reconciliation with their file
// and sheet row; an undone batch's do not, and the file imported again shows them again. The statement
// report keeps to the last statement read.
void TestStatementBatches::everyBatchKeepsItsLines() {
  // Two statements are imported, each with lines that match no sale. Undoing the first, then
  // importing its file again, shows which batch's lines reconciliation and the report see.
  QVERIFY(sale("102;H1;;01;10/10/10/10/10/10;20;2025-01-01;0;0") > 0);
  ImportSummary first, second, again;
  QString error;
  QVERIFY2(import("HUMANA SAUDE", "um.xlsx", kHumana,
                  {"NADA1|" + kDay + "|1|10|0|1|", "H1|" + kDay + "|1|100|0|9|", "NADA2|" + kDay + "|1|20|0|2|"}, false,
                  &first, &error),
           qPrintable(error));
  QVERIFY2(import("HUMANA SAUDE", "dois.xlsx", kHumana, {"H1|" + kDay + "|2|100|0|9|", "NADA3|" + kDay + "|1|30|0|3|"},
                  false, &second, &error),
           qPrintable(error));

  // Reconciles April 2024 with lines in the SemPrevisao situation and keeps those whose key starts
  // with R. Each is written as proposal, paid amount and source, sorted.
  const auto unexpected = [] {
    Reconciliation::Filter filter;
    filter.from = QDate(2024, 4, 1);
    filter.to = QDate(2024, 4, 30);
    filter.today = QDate(2024, 5, 1);
    filter.situations = {Reconciliation::Situation::SemPrevisao};
    Reconciliation::Result result;
    QString failure;
    if (!Reconciliation::reconcile(QSqlDatabase::database(), filter, &result, &failure)) return QStringList{failure};
    QStringList out;
    for (const Reconciliation::Line &l : result.lines)
      if (l.key.startsWith(u'R')) out << l.proposal + u'|' + l.paid.toString(QLocale::c()) + u'|' + l.source();
    out.sort();
    return out;
  };
  // The sheet row is the line's place in its file plus one. NADA1 is first in um.xlsx, so it is
  // row 2; NADA2 is third, so row 4; NADA3 is second in dois.xlsx, so row 3.
  const QStringList both{"NADA1|1.00|um.xlsx, linha 2", "NADA2|2.00|um.xlsx, linha 4",
                         "NADA3|3.00|dois.xlsx, linha 3"};
  QCOMPARE(unexpected(), both);
  // the statement's report lists the last statement read only
  QList<Statement::ReportLine> report;
  QVERIFY2(Statement::reportLines(QSqlDatabase::database(), false, false, &report, &error), qPrintable(error));
  // dois.xlsx was read last, and its only line without a sale is NADA3.
  QCOMPARE(report.size(), 1);
  QCOMPARE(report.first().apolice, QString("NADA3"));

  Batches::UndoSummary undone;
  QVERIFY2(Batches::undoBatch(QSqlDatabase::database(), first.batch, &undone, &error), qPrintable(error));
  // The undone batch's lines leave the reconciliation, while the other batch's remain.
  QCOMPARE(unexpected(), QStringList{"NADA3|3.00|dois.xlsx, linha 3"});

  // Empty lines reuse um.xlsx's bytes, which a standing batch no longer claims.
  QVERIFY2(import("HUMANA SAUDE", "um.xlsx", {}, {}, false, &again, &error), qPrintable(error));
  QCOMPARE(unexpected(), both);
  QVERIFY2(Statement::reportLines(QSqlDatabase::database(), false, false, &report, &error), qPrintable(error));
  QStringList listed;
  for (const auto &line : report) listed << line.apolice;
  // The report now follows um.xlsx, the last statement read, with its two lines without sale.
  QCOMPARE(listed, (QStringList{"NADA1", "NADA2"}));
  // each batch's lines stay its own: the first's, undone, beside the one imported again
  QCOMPARE(rows("select count(*) from retorno where lote = ?", {first.batch}), 3);
  QCOMPARE(rows("select count(*) from retorno where lote = ?", {again.batch}), 3);
}

QTEST_GUILESS_MAIN(TestStatementBatches)
#include "tst_statementbatches.moc"
