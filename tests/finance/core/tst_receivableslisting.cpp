// The receivables' report outputs on a small database: the totals per insurer by mode and filter, exact
// to the centavo; their titles; the spreadsheet's rows with the sale's data and the payment only where
// something was paid; the CPF/CNPJ as the sheet shows it.
#include <QtTest>
#include <QSqlQuery>

#include "data/session.h"
#include "finance/core/receivableslisting.h"
#include "tests/support/testdatabase.h"

using namespace Receivables;
using namespace ReceivablesListing;

namespace {

// Every filter in insurerTotals_data passes this as .today, so overdue and upcoming are judged
// against it and not against the clock; each due date in the fixture is an offset from it.
const QDate kToday(2026, 3, 10);

// Inserts one docreceber row for installment 1, issued 2026-01-05, with valor and liquido both set
// to the net amount; the columns in more are added to these or replace them.
int document(int cliente, const QString &doc, double liquido, const QDate &vencto, const QVariantMap &more = {}) {
  QVariantMap columns{{QStringLiteral("cliente"), cliente}, {QStringLiteral("doc"), doc},
                      {QStringLiteral("parc"), 1},          {QStringLiteral("emissao"), QDate(2026, 1, 5)},
                      {QStringLiteral("vencto"), vencto},   {QStringLiteral("valor"), liquido},
                      {QStringLiteral("liquido"), liquido}};
  // QMap::insert of a whole map overwrites equal keys, so more can add columns such as adma, pgto
  // and valorpago, and can also change a default.
  columns.insert(more);
  return insertRow(QStringLiteral("docreceber"), columns);
}

// "name=amount" per row of the statement, amounts as the report shows them.
QStringList lines(const Statement &s, const QString &field) {
  // Runs the statement and reads the rows in the order it returns them, so the QCOMPARE in
  // insurerTotals also checks the report's order.
  QSqlQuery q;
  QString error;
  // A failed statement becomes a one-item list holding its error, so the comparison prints the
  // database's message instead of an empty list.
  if (!execBound(q, s.sql, s.values, &error)) return {error};
  QStringList out;
  // Each amount goes through Money under the pt-BR default locale set in initTestCase, so a stored
  // 1000.35 reads "1.000,35".
  while (q.next())
    out << q.value(QStringLiteral("nome")).toString() + u'=' + Money::fromStored(q.value(field)).toString();
  return out;
}

}  // namespace

class TestReceivablesListing : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void insurerTotals_data();
  void insurerTotals();
  void insurerTotalsTitles_data();
  void insurerTotalsTitles();
  void spreadsheetRowsCarryTheSale();
  void taxNumbers_data();
  void taxNumbers();

 private:
  // Codes of the two insurers and the administrator, set in initTestCase; QtTest calls the _data
  // functions after initTestCase, so the "administrator" row binds the real code.
  int acme_ = 0, zeta_ = 0, adm_ = 0;
};

void TestReceivablesListing::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Money's text and the dates in the titles follow this locale, as the decimal comma in "0,30"
  // shows.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("OPERADOR"));
  acme_ = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE SA")},
                                                 {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  zeta_ = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ZETA SEGUROS SA")},
                                                 {QStringLiteral("fantasia"), QStringLiteral("ZETA")}});
  adm_ = insertRow(QStringLiteral("adma"), {{QStringLiteral("nome"), QStringLiteral("ADM UM")}});
  // A zero code from insertRow fails the test here, before any document is inserted under it.
  QVERIFY(acme_ && zeta_ && adm_);
  // ACME: two overdue of 0,10 and 0,20 (summed as doubles they would not make 0,30), one upcoming of the
  // administrator, one settled. ZETA: one upcoming.
  document(acme_, QStringLiteral("A1"), 0.1, kToday.addDays(-5));
  document(acme_, QStringLiteral("A2"), 0.2, kToday.addDays(-1));
  document(acme_, QStringLiteral("A3"), 1000.05, kToday.addDays(20), {{QStringLiteral("adma"), adm_}});
  // A4 carries a payment date and valorpago, which keeps it out of every open mode; only General
  // adds its 50, giving ACME 1.000,35 + 50 = 1.050,35.
  document(acme_, QStringLiteral("A4"), 50, kToday.addDays(-30),
           {{QStringLiteral("pgto"), kToday.addDays(-2)}, {QStringLiteral("valorpago"), 50}});
  // Z1 falls due exactly on kToday, so it counts as upcoming and not overdue, which is why ZETA
  // has no row in "overdue".
  document(zeta_, QStringLiteral("Z1"), 7.77, kToday);
}

void TestReceivablesListing::insurerTotals_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QStringList>("expected");
  // Overdue sums A1 and A2, 0,10 + 0,20, to exactly 0,30; an insurer with nothing in the mode gets
  // no row.
  QTest::newRow("overdue") << Filter{.mode = Mode::Overdue, .today = kToday} << QStringList{"ACME=0,30"};
  QTest::newRow("upcoming") << Filter{.mode = Mode::Upcoming, .today = kToday}
                            << QStringList{"ACME=1.000,05", "ZETA=7,77"};
  // Open is overdue plus upcoming, 0,30 + 1.000,05 = 1.000,35 for ACME, with the settled A4 left
  // out.
  QTest::newRow("open") << Filter{.mode = Mode::Open, .today = kToday} << QStringList{"ACME=1.000,35", "ZETA=7,77"};
  QTest::newRow("general takes the settled") << Filter{.mode = Mode::General, .today = kToday}
                                             << QStringList{"ACME=1.050,35", "ZETA=7,77"};
  // The period from kToday-2 to kToday keeps A2 (one day back) and Z1 (today) and drops A1 (five
  // days back) and A3 (twenty ahead); Z1 shows that the end date is inclusive.
  QTest::newRow("due period") << Filter{.mode = Mode::Open, .venctoStart = kToday.addDays(-2),
                                        .venctoEnd = kToday, .today = kToday}
                              << QStringList{"ACME=0,20", "ZETA=7,77"};
  // Only A3 names the administrator, so General mode with adma set leaves ACME's 1.000,05 and no
  // ZETA row.
  QTest::newRow("administrator") << Filter{.mode = Mode::General, .adma = adm_, .today = kToday}
                                 << QStringList{"ACME=1.000,05"};
  // Filters the output does not take (the proposal) list what the consultation would not.
  QTest::newRow("proposal filter not applied") << Filter{.mode = Mode::Overdue, .doc = "Z", .today = kToday}
                                               << QStringList{"ACME=0,30"};
}

void TestReceivablesListing::insurerTotals() {
  QFETCH(Filter, filter);
  QFETCH(QStringList, expected);
  // The totals are read from the statement's valor column.
  QCOMPARE(lines(ReceivablesListing::insurerTotals(filter), QStringLiteral("valor")), expected);
}

void TestReceivablesListing::insurerTotalsTitles_data() {
  QTest::addColumn<Filter>("filter");
  QTest::addColumn<QString>("administrator");
  QTest::addColumn<QString>("title");
  // These filters carry no today: the title depends only on the mode, the due period and the
  // administrator's name passed beside the filter.
  QTest::newRow("overdue") << Filter{.mode = Mode::Overdue} << QString()
                           << "Relatório de Inadimplência por Seguradora";
  QTest::newRow("upcoming") << Filter{.mode = Mode::Upcoming} << QString() << "Relatório a Receber por Seguradora";
  // A full due period adds both dates as dd/MM/yyyy joined by "à", and a non-empty name adds the
  // administrator part after it.
  QTest::newRow("open, due period and administrator")
      << Filter{.mode = Mode::Open, .venctoStart = QDate(2026, 1, 1), .venctoEnd = QDate(2026, 1, 31)}
      << QStringLiteral("ADM UM")
      << "Relatório de Inadimplência e a Receber por Seguradora - Vencimento em 01/01/2026 à 31/01/2026 - "
         "Administradora: ADM UM";
  // With only the start date given, the period is left out of the title altogether.
  QTest::newRow("general, half a period") << Filter{.mode = Mode::General, .venctoStart = QDate(2026, 1, 1)}
                                          << QString() << "Relatório Geral por Seguradora";
}

void TestReceivablesListing::insurerTotalsTitles() {
  QFETCH(Filter, filter);
  QFETCH(QString, administrator);
  QFETCH(QString, title);
  QCOMPARE(insurerTotalsTitle(filter, administrator), title);
}

void TestReceivablesListing::spreadsheetRowsCarryTheSale() {
  // The CPF is stored already formatted and must reach the sheet unchanged.
  const int insured = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA")},
                                                                     {QStringLiteral("cnpj_cpf"), QStringLiteral("123.456.789-01")}});
  // The expected rows show this producer by its fantasia, PROD, and the seller below by its
  // apelido, VERA, not by their names.
  const int producer = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")}, {QStringLiteral("nome"), QStringLiteral("PRODUTOR")},
                                                                  {QStringLiteral("fantasia"), QStringLiteral("PROD")}});
  const int seller = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")}, {QStringLiteral("nome"), QStringLiteral("VENDEDORA")},
                                                                {QStringLiteral("apelido"), QStringLiteral("VERA")}});
  QVariant sale;
  // The value that run hands back through sale is written into producao below, which ties the sale
  // to the documents.
  QVERIFY(run(QStringLiteral("insert into seguros (produto, proposta, contrato, seguradora, vendedor, produtor, "
                             "segurado, producao) values (1, 'PR-1', 'CT-1', ?, ?, ?, ?, '2026-01-05')"),
              {acme_, seller, producer, insured}, &sale));
  // Only A2 and A4 get the sale, so A1 and A3 must show empty sale cells.
  QVERIFY(run(QStringLiteral("update docreceber set producao = ? where doc in ('A2', 'A4')"), {sale}));
  // General mode takes in the settled A4, and doc "A" keeps ZETA's Z1 out, which leaves ACME's
  // four documents.
  const Statement s = spreadsheetRows({.mode = Mode::General, .doc = QStringLiteral("A"), .today = kToday});
  QSqlQuery q;
  QString error;
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QStringList got;
  while (q.next()) {
    QStringList cells;
    for (const QString &field : spreadsheetFields()) {
      const QVariant v = q.value(field);
      // Nulls become empty cells and dates become dd/MM; any other value goes through
      // QVariant::toString, so amounts appear with a dot, as 0.1 and 1000.05.
      cells << (v.isNull()                       ? QString()
                : v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM"))
                                                 : v.toString());
    }
    got << cells.join(u'|');
  }
  // Each field needs a heading at the same index, or the sheet's columns would not line up.
  QCOMPARE(spreadsheetFields().size(), spreadsheetHeadings().size());
  // By due date; the sale's names on its two documents only, the payment only on the settled one.
  QCOMPARE(got, (QStringList{
                    "ACME|ANA|123.456.789-01|PROD|VERA|PR-1|CT-1|1|05/01|50|08/02|08/03|50",
                    "ACME|||||||1|05/01|0.1|05/03||",
                    "ACME|ANA|123.456.789-01|PROD|VERA|PR-1|CT-1|1|05/01|0.2|09/03||",
                    "ACME|||||||1|05/01|1000.05|30/03||",
                }));
}

void TestReceivablesListing::taxNumbers_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("CPF with its signs") << "123.456.789-01" << "123.456.789-01";
  // Eleven digits get the CPF mask.
  QTest::newRow("CPF digits") << "12345678901" << "123.456.789-01";
  // Ten digits are padded with a leading zero to eleven, then given the CPF mask.
  QTest::newRow("CPF with a leading zero lost") << "2345678901" << "023.456.789-01";
  // Fourteen digits get the CNPJ mask.
  QTest::newRow("CNPJ digits") << "12345678000199" << "12.345.678/0001-99";
  QTest::newRow("CNPJ with its signs") << "12.345.678/0001-99" << "12.345.678/0001-99";
  QTest::newRow("empty") << "" << "";
  // Text that is not digits passes through unchanged, and so does an empty value.
  QTest::newRow("not a number") << "ISENTO" << "ISENTO";
}

void TestReceivablesListing::taxNumbers() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  QCOMPARE(taxNumber(stored), shown);
}

QTEST_GUILESS_MAIN(TestReceivablesListing)
#include "tst_receivableslisting.moc"
