// The producers' payment printed and exported, read back as a person reads them: the detailed list and
// the payment report through pdftotext, the bank payment spreadsheet through openpyxl.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include "commissions/paymentreports.h"
#include "common/report/pdf.h"
#include "data/session.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/support/testdatabase.h"

// Qt Test fixture for the payment reports: initTestCase fills one database and runs one payment,
// and each later test only reads that state, so the tests depend on it but not on each other.
class TestPaymentReports : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void detailedListGroupsTheProducers();
  void paymentReportTotalsWhatThePaymentPays_data();
  void paymentReportTotalsWhatThePaymentPays();
  void bankSpreadsheetListsThePayments();

 private:
  // Renders a report to PDF in the temporary folder and returns its text; when preparing or
  // writing fails it returns the error text instead, so the failing assertion prints the reason.
  QString pdfText(const Report::Declaration &report, const Report::Values &values);
  QTemporaryDir dir_;
  // Codes of the two producers inserted in initTestCase, zero until then.
  int alfa_ = 0, beta_ = 0;
};

namespace {

// The day the payment run in initTestCase pays on; the reports filter on it and print it as
// 05/02/2026.
const QDate kPaymentDate(2026, 2, 5);

// January 2026 options with the payment date; the insurer option is set only for a non-empty name,
// so the default leaves every insurer in.
Report::Values january(const QString &insurer = {}) {
  Report::Values v{{QStringLiteral("de"), QDate(2026, 1, 1)},
                   {QStringLiteral("ate"), QDate(2026, 1, 31)},
                   {QStringLiteral("data-pagamento"), kPaymentDate}};
  if (!insurer.isEmpty()) v.set(QStringLiteral("seguradora"), insurer);
  return v;
}

}  // namespace

void TestPaymentReports::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY(dir_.isValid());
  // Brazilian Portuguese by default, so amounts print as 1.000,00 and dates as 05/02/2026, as
  // every expected string here assumes.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("PAGADOR"));
  // ALFA has account type S, which the detailed list prints as Conta: Corrente and the bank sheet
  // as C.C.; its homepage value is what the sheet shows as the PIX key.
  alfa_ = insertRow("fornecedores", {{"tipo", "J"},        {"nome", "ALFA REPASSES LTDA"}, {"apelido", "ALFA"},
                                     {"banco", "BANCO AZUL"}, {"agencia", "1234-5"},       {"cc", "998877"},
                                     {"tipocc", "S"},       {"cnpj", "11222333000181"},  {"homepage", "alfa@pix.com"}});
  // BETA has account type N, printed as Poupança and C.P., and no CNPJ.
  beta_ = insertRow("fornecedores", {{"tipo", "J"},          {"nome", "BETA REPASSES LTDA"}, {"apelido", "BETA"},
                                     {"banco", "BANCO VERDE"}, {"agencia", "42"},          {"cc", "5566"},
                                     {"tipocc", "N"},          {"homepage", "11999998888"}});
  const int acme = insertRow("clientes", {{"nome", "ACME SAUDE"}, {"fantasia", "ACME"}});
  const int zeta = insertRow("clientes", {{"nome", "ZETA SAUDE"}, {"fantasia", "ZETA"}});
  const int ana = insertRow("seguros_clientes", {{"nome", "ANA SOUZA"}});
  // The sale that ALFA's first two ledger entries point at through producao; its receivables
  // decide the Recebido column.
  const int sale = insertRow("seguros", {{"produto", 1}, {"proposta", "P1"}, {"seguradora", acme}, {"vendedor", alfa_},
                                         {"producao", QDate(2025, 12, 1)}, {"segurado", ana}});
  QVERIFY(alfa_ > 0 && beta_ > 0 && acme > 0 && zeta > 0 && ana > 0 && sale > 0);
  // installment 1 of the sale received, installment 2 not
  QVERIFY(insertRow("docreceber", {{"cliente", acme}, {"doc", "P1"}, {"parc", 1}, {"valor", 100.0}, {"producao", sale}, {"emissao", QDate(2026, 1, 1)}, {"vencto", QDate(2026, 1, 1)},
                                   {"pgto", QDate(2026, 1, 9)}}) > 0);
  // No pgto here, so the entry for installment 2 prints NÃO.
  QVERIFY(insertRow("docreceber", {{"cliente", acme}, {"doc", "P1"}, {"parc", 2}, {"valor", 100.0}, {"producao", sale}, {"emissao", QDate(2026, 1, 1)}, {"vencto", QDate(2026, 2, 1)}}) > 0);
  // Commission 10 and proposal P1 are fixed for every row; the eleven placeholders take data,
  // repasse, vendedor, seguradora, segurado, producao, parcelas, premio, credito, debito and
  // historico in that order.
  const QString insert = QStringLiteral(
      "insert into conta_produtor (data, repasse, vendedor, seguradora, segurado, producao, parcelas, premio, "
      "comissao, proposta, credito, debito, historico) values (?, ?, ?, ?, ?, ?, ?, ?, 10, 'P1', ?, ?, ?)");
  // ALFA's credits 100,00 + 100,00 + 50,50 make the 250,50 that the run must pay.
  QVERIFY(run(insert, {QDate(2026, 1, 10), alfa_, alfa_, acme, ana, sale, 1, 1000.0, 100.0, 0.0, "COMISSAO PARC 1"}));
  QVERIFY(run(insert, {QDate(2026, 1, 11), alfa_, alfa_, acme, ana, sale, 2, 1000.0, 100.0, 0.0, "COMISSAO PARC 2"}));
  // Producao 0 ties the BONUS entry to no sale, which the detailed list prints as N/L.
  QVERIFY(run(insert, {QDate(2026, 1, 12), alfa_, alfa_, zeta, ana, 0, 0, 500.0, 50.5, 0.0, "BONUS"}));
  // BETA was paid by hand on the ledger screen: its debit cancels its credit
  QVERIFY(run(insert, {QDate(2026, 1, 13), beta_, beta_, acme, ana, 0, 0, 300.0, 30.0, 0.0, "COMISSAO"}));
  QVERIFY(run(insert, {QDate(2026, 1, 20), beta_, beta_, acme, ana, 0, 0, 0.0, 0.0, 30.0, "Pagamento de comissão."}));
  ProducerPayments::Run paid;
  // Pays January on 05/02/2026; every test reads the database as this run leaves it.
  QVERIFY2(ProducerPayments::pay(QSqlDatabase::database(),
                                 ProducerPayments::Filter{.start = QDate(2026, 1, 1), .end = QDate(2026, 1, 31)},
                                 kPaymentDate, false, &paid, &error),
           qPrintable(error));
  // Only ALFA's balance is paid: BETA's 30,00 credit minus its 30,00 debit leaves nothing.
  QCOMPARE(paid.total.toString(), QStringLiteral("250,50"));
}

QString TestPaymentReports::pdfText(const Report::Declaration &report, const Report::Values &values) {
  Report::Definition definition;
  Report::MapSource rows;
  QString error;
  if (!Report::prepare(report, QSqlDatabase::database(), values, &definition, &rows, &error)) return error;
  // The file is named after the report, so the two reports never write over each other's PDF.
  const QString pdf = dir_.filePath(report.name + QStringLiteral(".pdf"));
  if (!Report::writePdf(definition.layout(rows), pdf, &error)) return error;
  QProcess text;
  // -layout keeps each printed row on one text line and - sends the text to standard output; if
  // pdftotext cannot start, the text is empty and the checks fail.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  text.waitForFinished(30000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

void TestPaymentReports::detailedListGroupsTheProducers() {
  const QString text = pdfText(PaymentReports::detailedReport(), january());
  const QStringList lines = text.split(u'\n');
  // Finds the first line holding part, with its runs of spaces collapsed; it gives an empty string
  // when none does, so the check simply fails.
  const auto line = [&](const QString &part) {
    for (const QString &l : lines)
      if (l.contains(part)) return l.simplified();
    return QString();
  };
  QVERIFY2(line("Repasse: ALFA").startsWith("Repasse: ALFA REPASSES LTDA Banco: BANCO AZUL Agência: 1234-5 "
                                            "Conta: Corrente Nº: 998877"),
           qPrintable(text));
  QVERIFY(line("Repasse: BETA").contains("Conta: Poupança Nº: 5566"));
  QCOMPARE(text.count("Data do Pagamento: 05/02/2026"), 2);
  // A row reads in this column order: 10/01/2026, ANA SOUZA, ACME, commission 10,00, premium
  // 1.000,00, installment 1, P1, credit 100,00, debit 0,00, history, then SIM because installment
  // 1 has a pgto.
  QVERIFY(line("Segurado").startsWith("Data Segurado CIA Com. % Desc. Prêmio Parc Proposta Crédito Débito Histórico "
                                      "Recebido"));
  // received, not yet received, and an entry without sale
  QCOMPARE(line("COMISSAO PARC 1"), QStringLiteral("10/01/2026 ANA SOUZA ACME 10,00 1.000,00 1 P1 100,00 0,00 "
                                                   "COMISSAO PARC 1 SIM"));
  // Installment 2 has no pgto, so NÃO; BONUS, tied to no sale, gets N/L.
  QVERIFY(line("COMISSAO PARC 2").endsWith("COMISSAO PARC 2 NÃO"));
  QVERIFY(line("BONUS").endsWith("BONUS N/L"));
  // the run's own debit of 05/02 is outside the period
  QVERIFY(!text.contains("Pagto de Comissão"));
  QVERIFY2(text.contains(QRegularExpression("Total:\\s+250,50\\s+0,00")), qPrintable(text));
  QVERIFY(line("Valor a Receber:").contains("ALFA REPASSES LTDA 11222333000181 Valor a Receber: 250,50"));
  // BETA's group: credit 30,00, debit 30,00, nothing left to receive.
  QVERIFY(text.contains(QRegularExpression("Total:\\s+30,00\\s+30,00")));
  QVERIFY(text.contains(QRegularExpression("Valor a Receber:\\s+0,00")));
  QVERIFY(text.contains("Pág: 1"));
}

void TestPaymentReports::paymentReportTotalsWhatThePaymentPays_data() {
  QTest::addColumn<QString>("insurer");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("lines");  // simplified lines that must be there
  // ALFA's two ACME entries add to premium 2.000,00 and commission 200,00; Total Geral sums 2.000
  // + 500 + 300 = 2.800,00, credits 200 + 50,50 + 30 = 280,50 and BETA's debit 30,00; Total à
  // Pagar is 280,50 − 30,00 = 250,50.
  QTest::newRow("every insurer") << QString() << "Pagamento dos Repasses em 05/02/2026"
                                 << QStringList{"Corretor: ALFA REPASSES LTDA", "ACME 2.000,00 200,00 0,00",
                                                "ZETA 500,00 50,50 0,00", "Total: 2.500,00 250,50 0,00",
                                                "Corretor: BETA REPASSES LTDA", "ACME 300,00 30,00 30,00",
                                                "Total Geral: 2.800,00 280,50 30,00", "Total à Pagar: 250,50"};
  // ZETA leaves only the BONUS entry, so every total is its 500,00 and 50,50.
  QTest::newRow("an insurer chosen") << "ZETA" << "Pagamento dos Repasses em 05/02/2026 - Filial: ZETA"
                                     << QStringList{"ZETA 500,00 50,50 0,00", "Total Geral: 500,00 50,50 0,00",
                                                    "Total à Pagar: 50,50"};
}

void TestPaymentReports::paymentReportTotalsWhatThePaymentPays() {
  QFETCH(QString, insurer);
  QFETCH(QString, title);
  QFETCH(QStringList, lines);
  const QString text = pdfText(PaymentReports::paymentReport(), january(insurer));
  QStringList simplified;
  // Each line is simplified so whole lines compare regardless of pdftotext's column spacing.
  for (const QString &l : text.split(u'\n')) simplified << l.simplified();
  QVERIFY2(simplified.contains(title), qPrintable(text));
  for (const QString &l : lines) QVERIFY2(simplified.contains(l), qPrintable(l + "\n" + text));
  // With ZETA chosen, ACME must appear nowhere in the text.
  if (!insurer.isEmpty()) QVERIFY(!text.contains("ACME"));
  // another payment date covers none of these entries: they were paid on the 5th
  Report::Values later = january();
  later.set(QStringLiteral("data-pagamento"), kPaymentDate.addDays(1));
  const QString next = pdfText(PaymentReports::paymentReport(), later);
  QVERIFY2(!next.contains("ALFA"), qPrintable(next));
  QVERIFY(next.contains("Corretor: BETA REPASSES LTDA"));  // its credit and hand debit, never paid by a run
}

void TestPaymentReports::bankSpreadsheetListsThePayments() {
  // Empty when no python3 with openpyxl is found; the test then fails with that message.
  const QString python = Fixtures::pythonWithOpenpyxl();
  QVERIFY2(!python.isEmpty(), "python3 with openpyxl is needed");
  const QString folder = dir_.filePath(QStringLiteral("programa"));
  QVERIFY(QDir().mkpath(folder));
  const QString base = QDir(folder).filePath(QStringLiteral("base.xlsx"));
  QProcess make;
  // Writes an empty workbook as base.xlsx, the template the export starts from.
  make.start(python, {"-c", "import openpyxl,sys; openpyxl.Workbook().save(sys.argv[1])", base});
  QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);

  Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"), folder);
  int written = 0;
  QString error;
  QVERIFY2(PaymentReports::fillBankSheet(QSqlDatabase::database(),
                                         ProducerPayments::Filter{.start = QDate(2026, 1, 1), .end = QDate(2026, 1, 31)},
                                         kPaymentDate, &sheet, &written, &error),
           qPrintable(error));
  // One row per payment: ALFA's from the run and BETA's hand debit.
  QCOMPARE(written, 2);
  const QString saved = sheet.save(dir_.filePath(QStringLiteral("exportadas")));
  QProcess read;
  // Prints each row of the first sheet joined by |, empty for None, dates as dd/mm/yyyy and other
  // values through str, so amounts keep a point, as in 250.5.
  read.start(python, {"-c",
                      "import openpyxl,sys\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                      "for row in ws.iter_rows(values_only=True):\n"
                      "    print('|'.join('' if v is None else (v.strftime('%d/%m/%Y') if hasattr(v, 'strftime') "
                      "else str(v)) for v in row))\n",
                      saved});
  QVERIFY(read.waitForFinished(30000));
  // trimmed drops the final newline, which would otherwise leave an empty last row.
  const QStringList rowsRead = QString::fromUtf8(read.readAllStandardOutput()).trimmed().split(u'\n');
  // BETA's row carries its hand debit's date 20/01/2026 and 30, ALFA's the run's date and 250.5.
  QCOMPARE(rowsRead, (QStringList{"Data|Nome do Repasse|Banco|Agência|Conta|Tipo|Valor|Chave PIX",
                                  "05/02/2026|ALFA REPASSES LTDA|BANCO AZUL|1234-5|998877|C.C.|250.5|alfa@pix.com",
                                  "20/01/2026|BETA REPASSES LTDA|BANCO VERDE|42|5566|C.P.|30|11999998888"}));
}

QTEST_MAIN(TestPaymentReports)
#include "tst_paymentreports.moc"
