// An installment advanced by hand and later paid by the operator's statement: the import finds the manual
// credit, credits nothing more and settles the installment.
#include <QtTest>
#include <QTemporaryDir>

#include "commissions/core/manualsettlement.h"
#include "commissions/core/statementimport.h"
#include "data/session.h"
#include "tests/commissions/core/statementfixture.h"

using namespace StatementFixture;

class TestManualThenStatement : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QString error;
    QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
    Session::instance().login(QStringLiteral("BAIXADOR"));
  }
  void advanceThenImportCreditsOnce();
};

// Advances installment 1 by hand, then imports a statement that pays the same installment. It
// checks that the statement adds no second credit and still settles the installment.
void TestManualThenStatement::advanceThenImportCreditsOnce() {
  QVERIFY(reset());
  const int codigo = sale(QStringLiteral("107;55566677788;CT1;02;20/10/0/0/0/0;20;;0;0"));
  QVERIFY(codigo);
  ManualSettlement::Result manual;
  QString error;
  QVERIFY2(ManualSettlement::run(QSqlDatabase::database(),
                                 {.command = ManualSettlement::Command::Advance,
                                  .sale = codigo,
                                  .installment = 1,
                                  .amount = Money::fromCentavos(10000),
                                  .today = kCreditDate},
                                 &manual, &error),
           qPrintable(error));
  // An advance of 10000 centavos (100,00) yields a producer credit of 2000 centavos (20,00). The
  // ledger check after the import expects exactly this 20 and nothing else.
  QCOMPARE(manual.credit, Money::fromCentavos(2000));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("c.ods"));
  // The single statement row carries the same 11-digit number as the sale line above, which is
  // what lets the import reach the sale that was advanced.
  QVERIFY2(writeStatement(path, {2, 3, 10, 15, 16, 0, 18, 4},
                          {QStringLiteral("55566677788|05/04/2024|1|100|0|90|SEGURADO UM")}, false, &error),
           qPrintable(error));
  Statement::ImportOptions options;
  QVERIFY2(Statement::chooseRoute(QSqlDatabase::database(), QStringLiteral("CNU"), {}, false, true, &options, &error),
           qPrintable(error));
  // Path, credit date and account are set only after chooseRoute has filled in the options for the
  // route.
  options.path = path;
  options.creditDate = kCreditDate;
  options.account = QStringLiteral("BB1");
  Statement::ImportSummary summary;
  QVERIFY2(Statement::runImport(QSqlDatabase::database(), options, &summary, &error), qPrintable(error));
  // Zero credits means the import recognised the manual advance instead of crediting the
  // installment a second time.
  QCOMPARE(summary.credits, 0);
  // The ledger still holds one row, the manual advance with its history text, so the import wrote
  // no producer entry of its own.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', credito, historico) from conta_produtor")),
           QStringList{QStringLiteral("20|Antecipação Com. Parc. 1")});
  // Exactly one receivable row for installment 1 with the credit date as its payment date shows
  // that the installment was settled.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and parc = 1 and pgto = ?"),
                {codigo, kCreditDate}),
           1);
}

QTEST_GUILESS_MAIN(TestManualThenStatement)
#include "tst_manualthenstatement.moc"
