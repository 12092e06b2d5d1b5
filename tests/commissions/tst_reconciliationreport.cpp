// The reconciliation printed, read back through pdftotext: the lines grouped by operator with its totals,
// the totals per situation and the amount to recover; and the options it refuses.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include "commissions/reconciliationreport.h"
#include "common/report/pdf.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

// Qt Test fixture for the reconciliation report: initTestCase seeds three receivables of two
// operators, one test reads the printed report and the data-driven one checks the options it
// refuses.
class TestReconciliationReport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void printsLinesTotalsAndToRecover();
  void refusedOptions_data();
  void refusedOptions();

 private:
  // Returns the PDF's text, or an empty string with error set when preparing or writing fails;
  // callers check error, not the text.
  QString pdfText(const Report::Values &values, QString *error);
  QTemporaryDir dir_;
};

namespace {

// January 2024; the operator option is set only when a name is given.
Report::Values january(const QString &operatorName = {}) {
  Report::Values v{{QStringLiteral("de"), QDate(2024, 1, 1)}, {QStringLiteral("ate"), QDate(2024, 1, 31)}};
  if (!operatorName.isEmpty()) v.set(QStringLiteral("operadora"), operatorName);
  return v;
}

// A receivable due 10/01/2024 with face value 500,00 and net value net; the report's expected
// amounts follow net, not valor.
int installment(int sale, int operatorCode, const QString &proposal, int parc, double net) {
  return insertRow("docreceber", {{"cliente", operatorCode}, {"doc", proposal}, {"emissao", QDate(2024, 1, 1)},
                                  {"vencto", QDate(2024, 1, 10)}, {"valor", 500.0}, {"liquido", net}, {"parc", parc},
                                  {"producao", sale}});
}

}  // namespace

void TestReconciliationReport::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(dir_.isValid());
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("CONCILIADOR"));
  const int acme = insertRow("clientes", {{"nome", "ACME SAUDE"}, {"fantasia", "ACME"}});
  const int zeta = insertRow("clientes", {{"nome", "ZETA SAUDE"}, {"fantasia", "ZETA"}});
  // A sale of operator op under a proposal; seller and insured are fixed at 1.
  const auto sale = [](int op, const QString &proposal) {
    return insertRow("seguros", {{"produto", 1}, {"proposta", proposal}, {"seguradora", op}, {"vendedor", 1},
                                 {"producao", QDate(2023, 12, 1)}, {"segurado", 1}});
  };
  const int a = sale(acme, "A1"), z = sale(zeta, "Z1");
  // Keeps the code of installment 1 so it can be marked paid below.
  const int paid = installment(a, acme, "A1", 1, 100.00);
  QVERIFY(paid > 0 && installment(a, acme, "A1", 2, 40.00) > 0 && installment(z, zeta, "Z1", 1, 25.50) > 0);
  // installment 1 paid short by 10,01, the others overdue (the grace days long passed)
  QVERIFY(run("update docreceber set pgto = '2024-01-15', valorpago = 89.99, liquido = 89.99, "
              "docorigem = 'ACME-JAN.XLSX' where cod = ?",
              {paid}));
}

QString TestReconciliationReport::pdfText(const Report::Values &values, QString *error) {
  Report::Definition definition;
  Report::MapSource rows;
  if (!Report::prepare(ReconciliationReport::declaration(), QSqlDatabase::database(), values, &definition, &rows, error))
    return {};
  const QString pdf = dir_.filePath(QStringLiteral("conciliacao.pdf"));
  if (!Report::writePdf(definition.layout(rows), pdf, error)) return {};
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  text.waitForFinished(30000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

void TestReconciliationReport::printsLinesTotalsAndToRecover() {
  QString error;
  const QString text = pdfText(january(), &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QStringList lines;
  for (const QString &l : text.split(u'\n'))
    if (!l.trimmed().isEmpty()) lines << l.simplified();
  const auto line = [&](const QString &start) {
    for (const QString &l : lines)
      if (l.startsWith(start)) return l;
    return QStringLiteral("<none> ") + start;
  };
  QVERIFY2(text.contains(QStringLiteral("Conciliação de Comissões")), qPrintable(text));
  QCOMPARE(line("Período:"), QStringLiteral("Período: 01/01/2024 a 31/01/2024"));
  QCOMPARE(line("DIVERGENTE ACME"), QStringLiteral("DIVERGENTE ACME A1 1 10/01/2024 100,00 89,99 -10,01 15/01/2024 "
                                                   "ACME-JAN.XLSX"));
  QCOMPARE(line("EM ATRASO ACME"), QStringLiteral("EM ATRASO ACME A1 2 10/01/2024 40,00 0,00 0,00"));
  // Expected 100,00 + 40,00 = 140,00, paid 89,99, difference -10,01.
  QCOMPARE(line("Total ACME"), QStringLiteral("Total ACME: 2 linha(s) 140,00 89,99 -10,01"));
  QCOMPARE(line("Total ZETA"), QStringLiteral("Total ZETA: 1 linha(s) 25,50 0,00 0,00"));
  // 40,00 from ACME plus 25,50 from ZETA.
  QCOMPARE(line("EM ATRASO:"), QStringLiteral("EM ATRASO: 2 linha(s) 65,50 0,00 0,00"));
  // A situation with no lines still prints, with zero totals.
  QCOMPARE(line("RECEBIDA:"), QStringLiteral("RECEBIDA: 0 linha(s) 0,00 0,00 0,00"));
  // 10,01 short + 40,00 + 25,50 overdue
  QCOMPARE(line("A recuperar"), QStringLiteral("A recuperar 75,51"));

  // one operator only
  const QString zeta = pdfText(january(QStringLiteral("zeta")), &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  // The lowercase zeta given still matches and prints the operator as registered, ZETA.
  QVERIFY(zeta.contains(QStringLiteral("Operadora: ZETA")));
  QVERIFY(!zeta.contains(QStringLiteral("ACME")));
}

void TestReconciliationReport::refusedOptions_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("message");
  QTest::newRow("operator not registered") << "operadora" << "NENHUMA" << "Seguradora não Cadastrada!";
  // A tolerance must be a plain value or a percentage; any other form is refused with its text
  // quoted.
  QTest::newRow("tolerance of no form") << "tolerancia" << "5 reais"
                                        << "Tolerância inválida: 5 reais (um valor como 0,05 ou um percentual como 2%).";
}

void TestReconciliationReport::refusedOptions() {
  QFETCH(QString, option);
  QFETCH(QString, value);
  QFETCH(QString, message);
  Report::Values values = january();
  values.set(option, value);
  QString error;
  // A refused option yields no PDF text and exactly that message.
  QVERIFY(pdfText(values, &error).isEmpty());
  QCOMPARE(error, message);
}

QTEST_MAIN(TestReconciliationReport)
#include "tst_reconciliationreport.moc"
