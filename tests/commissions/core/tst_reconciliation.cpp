// The commission reconciliation read from the rows the schedules, the statements and the hand settlements
// leave: each situation and its edges, the installment a statement settled by replacement or under another
// proposal, the lines no schedule expected, the totals and the amount to recover to the centavo, and the
// reasons given to lines (kept, shown again, written once by two workstations at once).
#include <QtTest>

#include <QThread>

#include "commissions/core/reconciliation.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using namespace Reconciliation;

class TestReconciliation : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void situation_data();
  void situation();
  void toleranceText_data();
  void toleranceText();
  void unexpectedLines();
  void totalsAndToRecover();
  void reasonKeptAndShownAgain();
  void reasonRefused_data();
  void reasonRefused();
  void sameReasonAtOnceWrittenOnce();
};

namespace {

const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 1, 31);
const QDate kDue(2024, 1, 10);

// A sale of `operatorCode` with proposal `proposal`; cancelled on `cancelled` when given.
int sale(int operatorCode, const QString &proposal, const QDate &cancelled = {}, int producer = 20) {
  // Every sale has seller 10, the insured 1 and product 1, and a production date before the
  // period; dtcancel is null unless a date is given.
  return insertRow("seguros", {{"seguradora", operatorCode}, {"proposta", proposal}, {"vendedor", 10},
                               {"produtor", producer}, {"segurado", 1}, {"produto", 1},
                               {"producao", QDate(2023, 12, 1)}, {"tipo", "01"},
                               {"dtcancel", cancelled.isValid() ? QVariant(cancelled) : QVariant()}});
}

// The schedule's open installment, as the sale's screen writes it.
int installment(int saleCode, int operatorCode, const QString &proposal, int parc, const QDate &due, double net) {
  // The operator is the receivable's client, and the proposal goes in doc; valor is fixed at 1000
  // and liquido carries the net expected, while the sale's code goes in producao.
  return insertRow("docreceber", {{"cliente", operatorCode}, {"tipo", "OU"}, {"doc", proposal}, {"emissao", kFrom},
                                  {"vencto", due}, {"valor", 1000.0}, {"liquido", net}, {"parc", parc},
                                  {"producao", saleCode}});
}

// Settled where it stands, as a statement settling by look-up or a hand settlement does: the net amount
// becomes the amount received.
bool settle(int cod, double paid, const QDate &on, const QString &file) {
  // conta is fixed at BB1 and docorigem names the statement file that the reconciliation shows on
  // the line.
  return run("update docreceber set pgto = ?, valorpago = ?, liquido = ?, conta = 'BB1', docorigem = ? where cod = ?",
             {on, paid, paid, file, cod});
}

// Settled by replacement: the open row deleted and a settled one inserted dated on the credit.
bool replace(int saleCode, int operatorCode, const QString &doc, int parc, double paid, const QDate &on,
             const QString &file) {
  // The delete removes only the open row of that installment, so when no schedule row exists, as
  // for installment 2 in unexpectedLines, it deletes nothing and only the settled row is added.
  return run("delete from docreceber where producao = ? and parc = ? and pgto is null", {saleCode, parc}) &&
         insertRow("docreceber", {{"cliente", operatorCode}, {"tipo", "OU"}, {"doc", doc}, {"emissao", on},
                                  {"vencto", on}, {"valor", 500.0}, {"liquido", paid}, {"valorpago", paid},
                                  {"pgto", on}, {"nf", doc}, {"parc", parc}, {"docorigem", file},
                                  {"producao", saleCode}}) > 0;
}

// operatorCode 0 reconciles every operator; the situation, reason and tolerance are left at
// Filter's own defaults.
Filter period(const QDate &today, int operatorCode = 0) {
  Filter f;
  f.from = kFrom;
  f.to = kTo;
  f.today = today;
  f.operatorCode = operatorCode;
  return f;
}

Result reconciled(const Filter &filter) {
  Result result;
  QString error;
  // On failure the error is logged and an empty Result comes back, so the caller's comparisons
  // fail instead of the test stopping here.
  if (!reconcile(QSqlDatabase::database(), filter, &result, &error)) qWarning("%s", qPrintable(error));
  return result;
}

// "key|situation|expected|paid|difference|file" per line
QStringList described(const Result &result) {
  QStringList out;
  // Keeps only the first character of the key, the line's kind (P, D, C or R), since the rest
  // holds generated codes; amounts use the C locale, with a point.
  for (const Line &l : result.lines)
    out << QStringList{l.key.left(1), situationText(l.situation), l.expected.toString(QLocale::c()),
                       l.paid.toString(QLocale::c()), l.difference.toString(QLocale::c()), l.file}
               .join(u'|');
  return out;
}

}  // namespace

void TestReconciliation::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("CONCILIADOR"));
}

void TestReconciliation::init() {
  for (const char *table : {"seguros", "clientes", "docreceber", "parcela_prevista", "conta_produtor", "retorno",
                            "conciliacao_motivo", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // The two operators 101 and 102 that sales and receivables refer to; fantasia is the name the
  // totals show by operator.
  QVERIFY(run("insert into clientes (codigo, nome, fantasia) values (101, 'OPERADORA A S.A.', 'OPERADORA A'), "
              "(102, 'OPERADORA B S.A.', 'OPERADORA B')"));
  // The defaults of every test: an amount tolerance of 0.05, no percentage tolerance and 45 days
  // of grace.
  QVERIFY(run("update parametros set conc_tolerancia = 0.05, conc_tolerancia_perc = 0, conc_carencia = 45"));
}

void TestReconciliation::situation_data() {
  QTest::addColumn<QString>("settlement");  // "", "lookup", "replace", "other proposal", "partial"
  QTest::addColumn<double>("paid");
  QTest::addColumn<QString>("tolerance");  // empty: the parameters' (0,05)
  QTest::addColumn<int>("grace");
  QTest::addColumn<bool>("cancelled");
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QString>("expected");  // situation|paid|difference

  const QDate later(2024, 6, 1);
  // Expected is 100.10 each time, so the difference is paid less 100.10.
  QTest::newRow("paid exactly") << "lookup" << 100.10 << "" << 45 << false << later << "RECEBIDA|100.10|0.00";
  // A shortfall equal to the tolerance still counts as received; one more centavo either way makes
  // the line DIVERGENTE.
  QTest::newRow("short exactly at the tolerance") << "lookup" << 100.05 << "" << 45 << false << later
                                                  << "RECEBIDA|100.05|-0.05";
  QTest::newRow("short one centavo past") << "lookup" << 100.04 << "" << 45 << false << later
                                          << "DIVERGENTE|100.04|-0.06";
  QTest::newRow("over one centavo past") << "lookup" << 100.16 << "" << 45 << false << later
                                         << "DIVERGENTE|100.16|0.06";
  // 2% of 100.10 is 2.002, so a difference of -2.00 is inside and -2.01 is outside.
  QTest::newRow("percentage at the edge") << "lookup" << 98.10 << "2%" << 45 << false << later
                                          << "RECEBIDA|98.10|-2.00";
  QTest::newRow("percentage one centavo past") << "lookup" << 98.09 << "2%" << 45 << false << later
                                               << "DIVERGENTE|98.09|-2.01";
  // "1,00" typed on the run overrides the parameters' 0.05, so a shortfall of 1.00 is accepted.
  QTest::newRow("amount typed on the run") << "lookup" << 99.10 << "1,00" << 45 << false << later
                                           << "RECEBIDA|99.10|-1.00";
  QTest::newRow("replaced by the statement, short") << "replace" << 80.00 << "" << 45 << false << later
                                                    << "DIVERGENTE|80.00|-20.10";
  // The installment settled under the contract "C-77" still matches the sale and the installment
  // number, so the line is received in full.
  QTest::newRow("paid under another proposal of the sale") << "other proposal" << 100.10 << "" << 45 << false
                                                           << later << "RECEBIDA|100.10|0.00";
  QTest::newRow("paid in part, the remainder open") << "partial" << 60.00 << "" << 45 << false << later
                                                   << "DIVERGENTE|60.00|-40.10";
  // Due on the 10th with 45 days of grace: the 45th day after the due date is still A VENCER and
  // the next day is EM ATRASO.
  QTest::newRow("unpaid on the last day of grace") << "" << 0.0 << "" << 45 << false << QDate(2024, 2, 24)
                                                   << "A VENCER|0.00|0.00";
  QTest::newRow("unpaid a day past the grace") << "" << 0.0 << "" << 45 << false << QDate(2024, 2, 25)
                                               << "EM ATRASO|0.00|0.00";
  // Due on the 10th with 10 days of grace, so the 21st is already past it.
  QTest::newRow("unpaid, grace of 10 days passed") << "" << 0.0 << "" << 10 << false << QDate(2024, 1, 21)
                                                   << "EM ATRASO|0.00|0.00";
  QTest::newRow("not due yet") << "" << 0.0 << "" << 45 << false << QDate(2024, 1, 5) << "A VENCER|0.00|0.00";
  QTest::newRow("sale cancelled, unpaid") << "" << 0.0 << "" << 45 << true << later << "CANCELADA|0.00|0.00";
  // A payment counts before the cancellation: the sale was cancelled on the 20th, after the credit
  // of the 15th.
  QTest::newRow("sale cancelled after it paid") << "lookup" << 100.10 << "" << 45 << true << later
                                                << "RECEBIDA|100.10|0.00";
}

void TestReconciliation::situation() {
  QFETCH(QString, settlement);
  QFETCH(double, paid);
  QFETCH(QString, tolerance);
  QFETCH(int, grace);
  QFETCH(bool, cancelled);
  QFETCH(QDate, today);
  QFETCH(QString, expected);
  // The grace is set per row, on top of the default that init restores.
  QVERIFY(run("update parametros set conc_carencia = ?", {grace}));
  const int s = sale(101, "P1", cancelled ? QDate(2024, 1, 20) : QDate());
  const int cod = installment(s, 101, "P1", 1, kDue, 100.10);
  QVERIFY(cod > 0);
  const QDate credit(2024, 1, 15);
  if (settlement == "lookup") QVERIFY(settle(cod, paid, credit, "EXTRATO.XLSX"));
  if (settlement == "replace") QVERIFY(replace(s, 101, "P1", 1, paid, credit, "EXTRATO.XLSX"));
  // a statement that keyed the sale by its contract: the installment inserted settled under that number
  if (settlement == "other proposal") QVERIFY(replace(s, 101, "C-77", 1, paid, credit, "EXTRATO.XLSX"));
  // a partial settlement: the rest stays open as a document of its own, which expects no installment anew
  if (settlement == "partial") {
    QVERIFY(settle(cod, paid, credit, "EXTRATO.XLSX"));
    QVERIFY(installment(s, 101, "P1/01", 1, kDue, 40.10) > 0);
  }

  Filter filter = period(today);
  if (!tolerance.isEmpty()) {
    Tolerance t;
    QString error;
    QVERIFY2(Tolerance::parse(tolerance, &t, &error), qPrintable(error));
    filter.tolerance = t;
  }
  const Result result = reconciled(filter);
  QCOMPARE(result.lines.size(), 1);
  const Line &line = result.lines.first();
  // An installment's key is P, the sale's code, a slash and the installment number.
  QCOMPARE(line.key, QStringLiteral("P%1/1").arg(s));
  // Expected stays 100.10 even after settle writes the paid amount into liquido.
  QCOMPARE(line.expected, Money::fromCentavos(10010));
  QCOMPARE(line.due, kDue);
  QCOMPARE(QStringList({situationText(line.situation), line.paid.toString(QLocale::c()),
                        line.difference.toString(QLocale::c())})
               .join(u'|'),
           expected);
}

void TestReconciliation::toleranceText_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("read");  // amount centavos or percent; empty: refused
  // An amount is read in centavos, with a comma or a point as decimal separator; a trailing %,
  // with or without a blank, makes it a percentage.
  QTest::newRow("amount") << "0,05" << "5|0";
  QTest::newRow("amount with a point") << "1.5" << "150|0";
  QTest::newRow("percentage") << "2,5%" << "0|2.5";
  QTest::newRow("percentage with a blank") << "3 %" << "0|3";
  // Negative, non-numeric and empty text are refused; the check below needs only the start of the
  // message.
  QTest::newRow("negative") << "-0,05" << "";
  QTest::newRow("text") << "cinco" << "";
  QTest::newRow("empty") << "" << "";
}

void TestReconciliation::toleranceText() {
  QFETCH(QString, typed);
  QFETCH(QString, read);
  Tolerance t;
  QString error;
  const bool ok = Tolerance::parse(typed, &t, &error);
  QCOMPARE(ok, !read.isEmpty());
  if (ok)
    QCOMPARE(QStringLiteral("%1|%2").arg(t.amount.centavos()).arg(t.percent), read);
  else
    QVERIFY(error.startsWith(QStringLiteral("Tolerância inválida")));
}

void TestReconciliation::unexpectedLines() {
  const int s = sale(101, "P1");
  const int other = sale(102, "Q1");
  // a statement inserted installment 2 settled: no schedule expected it
  QVERIFY(replace(s, 101, "P1", 2, 40.00, QDate(2024, 1, 12), "UNIHOSP.XLSX"));
  // a credit written for installment 3 of the other operator's sale, without any receivable
  QVERIFY(insertRow("conta_produtor", {{"producao", other}, {"parcelas", 3}, {"seguradora", 102}, {"repasse", 20},
                                       {"data", QDate(2024, 1, 14)}, {"credito", 7.5}, {"debito", 0.0},
                                       {"docorigem", "HUMANA.XLSX"}}) > 0);
  // a hand credit of the ledger is no statement's
  QVERIFY(insertRow("conta_produtor", {{"producao", other}, {"parcelas", 4}, {"seguradora", 102}, {"repasse", 20},
                                       {"data", QDate(2024, 1, 14)}, {"credito", 9.0}, {"debito", 0.0}}) > 0);
  // statement lines: one without sale in each spelling, one that found its sale, one outside the period
  for (const auto &[obs, when] : QList<std::pair<QString, QDate>>{{"NÃO LOC.", QDate(2024, 1, 20)},
                                                                  {"N LOC", QDate(2024, 1, 21)},
                                                                  {"COM.GERADA", QDate(2024, 1, 21)},
                                                                  {"NÃO LOC.", QDate(2024, 2, 1)}})
    QVERIFY(insertRow("retorno", {{"data_pgto", when}, {"valor_doc", 3.25}, {"apolice", "X9"}, {"parcela", 1},
                                  {"obs", obs}}) > 0);

  const Result all = reconciled(period(QDate(2024, 6, 1)));
  // Four lines without schedule in the period: installment 2 inserted settled (D), the statement's
  // credit (C), and the two statement lines without a sale (R), one for each way of writing it.
  QCOMPARE(described(all), (QStringList{"D|SEM PREVISÃO|0.00|40.00|40.00|UNIHOSP.XLSX",
                                        "C|SEM PREVISÃO|0.00|7.50|7.50|HUMANA.XLSX", "R|SEM PREVISÃO|0.00|3.25|3.25|",
                                        "R|SEM PREVISÃO|0.00|3.25|3.25|"}));
  // 40.00 + 7.50 + 3.25 + 3.25 = 54.00.
  QCOMPARE(all.bySituation.value(Situation::SemPrevisao).paid, Money::fromCentavos(5400));
  // Lines that no schedule expected add nothing to the amount to recover.
  QCOMPARE(all.toRecover, Money());
  // an operator's reconciliation: its own only, and no line without sale, which names no operator
  QCOMPARE(described(reconciled(period(QDate(2024, 6, 1), 102))),
           QStringList{"C|SEM PREVISÃO|0.00|7.50|7.50|HUMANA.XLSX"});
}

void TestReconciliation::totalsAndToRecover() {
  const QDate today(2024, 6, 1);
  const int a1 = sale(101, "A1"), a2 = sale(101, "A2"), a3 = sale(101, "A3"), b1 = sale(102, "B1");
  // Short by 100.10 - 90.05 = 10.05.
  QVERIFY(settle(installment(a1, 101, "A1", 1, kDue, 100.10), 90.05, QDate(2024, 1, 15), "A.XLSX"));  // short 10,05
  QVERIFY(settle(installment(a1, 101, "A1", 2, QDate(2024, 1, 20), 100.10), 100.10, QDate(2024, 1, 25), "A.XLSX"));
  QVERIFY(settle(installment(a2, 101, "A2", 1, kDue, 50.00), 55.00, QDate(2024, 1, 15), "A.XLSX"));  // paid over
  QVERIFY(installment(a3, 101, "A3", 1, kDue, 100.10) > 0);                                         // overdue
  // Due the month after the period ends, so it gives no line.
  QVERIFY(installment(a3, 101, "A3", 2, QDate(2024, 2, 10), 100.10) > 0);  // outside the period
  // Due on the last day of the period; with 45 days of grace it is overdue well before today.
  QVERIFY(installment(b1, 102, "B1", 1, QDate(2024, 1, 31), 33.33) > 0);   // overdue
  QVERIFY(replace(b1, 102, "B1", 9, 12.34, QDate(2024, 1, 5), "B.XLSX"));   // no schedule expected it

  const Result r = reconciled(period(today));
  QCOMPARE(r.lines.size(), 6);
  const auto totals = [](const Totals &t) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(t.lines)
        .arg(t.expected.toString(QLocale::c()), t.paid.toString(QLocale::c()), t.difference.toString(QLocale::c()));
  };
  QCOMPARE(totals(r.bySituation.value(Situation::Recebida)), QStringLiteral("1|100.10|100.10|0.00"));
  // Expected 100.10 + 50.00 = 150.10 and paid 90.05 + 55.00 = 145.05; the differences -10.05 and
  // +5.00 add up to -5.05.
  QCOMPARE(totals(r.bySituation.value(Situation::Divergente)), QStringLiteral("2|150.10|145.05|-5.05"));
  // 100.10 + 33.33, nothing paid; an overdue line shows a difference of 0.
  QCOMPARE(totals(r.bySituation.value(Situation::EmAtraso)), QStringLiteral("2|133.43|0.00|0.00"));
  QCOMPARE(totals(r.bySituation.value(Situation::SemPrevisao)), QStringLiteral("1|0.00|12.34|12.34"));
  // Operator 101's four lines: expected 3 × 100.10 + 50 = 350.30 and paid 90.05 + 100.10 + 55 =
  // 245.15.
  QCOMPARE(totals(r.byOperator.value(101)), QStringLiteral("4|350.30|245.15|-5.05"));
  QCOMPARE(totals(r.byOperator.value(102)), QStringLiteral("2|33.33|12.34|12.34"));
  QCOMPARE(r.operatorNames.value(102), QStringLiteral("OPERADORA B"));
  // paid short 10,05 (the over-payment does not offset it) + overdue 100,10 + 33,33
  QCOMPARE(r.toRecover, Money::fromCentavos(1005 + 10010 + 3333));

  // the situation filter keeps the totals of what it lists
  Filter overdue = period(today);
  overdue.situations = {Situation::EmAtraso};
  const Result o = reconciled(overdue);
  QCOMPARE(o.lines.size(), 2);
  // With only overdue lines listed, the shortfall of A1's first installment drops out: 100.10 +
  // 33.33.
  QCOMPARE(o.toRecover, Money::fromCentavos(10010 + 3333));
  QCOMPARE(o.bySituation.size(), 1);
}

void TestReconciliation::reasonKeptAndShownAgain() {
  const int s = sale(101, "P1");
  QVERIFY(installment(s, 101, "P1", 1, kDue, 100.10) > 0);
  QVERIFY(installment(sale(101, "P2"), 101, "P2", 1, kDue, 20.00) > 0);
  const QString key = QStringLiteral("P%1/1").arg(s);
  QSqlDatabase db = QSqlDatabase::database();
  bool written = false;
  QString error;
  // The note is given with blanks around it; the next call passes the same note without them and
  // writes nothing.
  QVERIFY2(giveReason(db, key, 1, "  protocolo 123  ", &written, &error), qPrintable(error));
  QVERIFY(written);
  // the same reason and note again: nothing new
  QVERIFY2(giveReason(db, key, 1, "protocolo 123", &written, &error), qPrintable(error));
  QVERIFY(!written);
  QCOMPARE(rows("select count(*) from conciliacao_motivo"), 1);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONCILIACAO'"), 1);

  // next month, still overdue: the line shows its reason, and the reason filter finds it
  Filter next = period(QDate(2024, 3, 10));
  next.reason = 1;
  Result r = reconciled(next);
  QCOMPARE(r.lines.size(), 1);
  QCOMPARE(r.lines.first().key, key);
  QCOMPARE(r.lines.first().situation, Situation::EmAtraso);
  QCOMPARE(r.lines.first().reasonText, QStringLiteral("Contestado com a operadora"));
  QCOMPARE(r.lines.first().note, QStringLiteral("protocolo 123"));
  // The user is the one logged in by initTestCase.
  QCOMPARE(r.lines.first().reasonUser, QStringLiteral("CONCILIADOR"));
  next.reason = 0;
  QCOMPARE(reconciled(next).lines.size(), 1);  // the other sale's line, without reason

  // a new reason replaces it on the line and the old one stays in the history
  QVERIFY2(giveReason(db, key, 2, {}, &written, &error), qPrintable(error));
  QVERIFY(written);
  // Every line is listed again, with or without a reason.
  next.reason = -1;
  r = reconciled(next);
  QCOMPARE(r.lines.size(), 2);
  QCOMPARE(r.lines.first().reasonText, QStringLiteral("Cliente inadimplente"));
  QCOMPARE(r.lines.first().note, QString());
  QList<ReasonEntry> entries;
  QVERIFY2(history(db, key, &entries, &error), qPrintable(error));
  QCOMPARE(entries.size(), 2);
  QCOMPARE(entries.at(0).reasonText, QStringLiteral("Contestado com a operadora"));
  // History lists both reasons in the order they were given, first the earlier one.
  QCOMPARE(entries.at(1).reasonText, QStringLiteral("Cliente inadimplente"));
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONCILIACAO' and operador = 'CONCILIADOR'"), 2);
}

void TestReconciliation::reasonRefused_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<int>("reason");
  QTest::addColumn<int>("noteLength");
  QTest::addColumn<QString>("message");
  QTest::newRow("unknown reason") << "P1/1" << 99 << 0 << "Motivo não cadastrado.";
  // A key with a blank and a semicolon is refused, and the message repeats the key as given.
  QTest::newRow("line of no form") << "P1; delete" << 1 << 0 << "Linha da conciliação inválida: P1; delete";
  // "D5" has a valid form, so the refusal here comes from the 201 characters of the note, one past
  // the limit.
  QTest::newRow("note too long") << "D5" << 1 << 201 << "A observação tem mais de 200 caracteres.";
}

void TestReconciliation::reasonRefused() {
  QFETCH(QString, key);
  QFETCH(int, reason);
  QFETCH(int, noteLength);
  QFETCH(QString, message);
  // Starts as true, to show that a refused call sets written back to false.
  bool written = true;
  QString error;
  QVERIFY(!giveReason(QSqlDatabase::database(), key, reason, QString(noteLength, u'x'), &written, &error));
  QVERIFY(!written);
  QCOMPARE(error, message);
  // A refusal writes neither the reason nor the audit row.
  QCOMPARE(rows("select count(*) from conciliacao_motivo"), 0);
  QCOMPARE(rows("select count(*) from rastro"), 0);
}

void TestReconciliation::sameReasonAtOnceWrittenOnce() {
  bool ok[2] = {false, false};
  bool written[2] = {false, false};
  QString errors[2];
  QList<QThread *> threads;
  for (int i = 0; i < 2; ++i)
    threads << QThread::create([&, i] {
      const QString name = QStringLiteral("conciliador%1").arg(i);
      {
        if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &errors[i])) return;
        // Both connections give the same reason and note to the same key at once; each call must
        // succeed.
        ok[i] = giveReason(QSqlDatabase::database(name), QStringLiteral("D42"), 4, QStringLiteral("proposta 77"),
                           &written[i], &errors[i]);
        QSqlDatabase::database(name).close();
      }
      QSqlDatabase::removeDatabase(name);
    });
  for (QThread *t : threads) t->start();
  for (QThread *t : threads) {
    QVERIFY(t->wait(60000));
    delete t;
  }
  QVERIFY2(ok[0] && ok[1], qPrintable(errors[0] + errors[1]));
  // Exactly one of the two reports having written; the other found the same reason and note
  // already in place.
  QCOMPARE(int(written[0]) + int(written[1]), 1);
  QCOMPARE(rows("select count(*) from conciliacao_motivo where chave = 'D42'"), 1);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONCILIACAO'"), 1);
}

QTEST_GUILESS_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"
