// The insured-party look-up: searches by name anywhere in it or by the stored digits, the list "Geral"
// read a page at a time, and the chosen party's code handed to the calling field.
#include <QtTest>
#include <QLineEdit>
#include <QRadioButton>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "production/frmconssegurado.h"
#include "production/productionscreens.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

// Runs the insured-party look-up against a table large enough that the general list must be read
// in pages.
class TestFrmConsSegurado : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void searches_data();
  void searches();
  void generalListOpensAtOnce();
  void lookupHandsTheCodeToTheCallingField();
  void enterOutsideALookupLeavesTheScreenOpen();

 private:
  // Code of the party that the look-up test expects back in the calling field.
  int maria_ = 0;
};

void TestFrmConsSegurado::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
  // Inserts 600 filler parties from the seq_1_to_600 sequence table, with 11-digit zero-padded
  // numbers and names "PESSOA 0001" to "PESSOA 0600".
  QVERIFY(run(QStringLiteral("insert into seguros_clientes (cnpj_cpf, nome) select lpad(seq, 11, '0'), "
                             "concat('PESSOA ', lpad(seq, 4, '0')) from seq_1_to_600")));
  maria_ = insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", "52998224725"}, {"nome", "ANA MARIA LIMA"}});
  // A name holding "%" checks that the character is matched as itself and not as a LIKE wildcard.
  insertRow(QStringLiteral("seguros_clientes"), {{"cnpj_cpf", "11222333000181"}, {"nome", "PADARIA 100% PAO"}});
}

void TestFrmConsSegurado::searches_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("names");
  QTest::newRow("name, anywhere in it") << "rbnome" << "MARIA" << QStringList{"ANA MARIA LIMA"};
  QTest::newRow("name, % as itself") << "rbnome" << "100%" << QStringList{"PADARIA 100% PAO"};
  QTest::newRow("CPF as stored") << "rbcnpj" << "52998224725" << QStringList{"ANA MARIA LIMA"};
  // The number is compared as stored digits, so a punctuated CPF finds nothing, and no message is
  // shown either.
  QTest::newRow("CPF with its punctuation") << "rbcnpj" << "529.982.247-25" << QStringList{};
}

void TestFrmConsSegurado::searches() {
  QFETCH(QString, option);
  QFETCH(QString, typed);
  QFETCH(QStringList, names);
  ScriptedMessages messages;
  TFrmConsSegurado screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, option)->click();
  auto *edpesquisa = child<QLineEdit>(&screen, QStringLiteral("edpesquisa"));
  // Choosing a search option puts focus in the search field.
  QCOMPARE(QApplication::focusWidget(), edpesquisa);
  edpesquisa->setText(typed);
  pressEnter();
  QStringList found;
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  // Column 1 of the grid holds the name.
  for (int r = 0; r < screen.dataset()->rowCount(); ++r) found << grid->cellText(r, 1);
  QCOMPARE(found, names);
  QVERIFY(messages.calls.isEmpty());
}

void TestFrmConsSegurado::generalListOpensAtOnce() {
  TFrmConsSegurado screen;
  QVERIFY(showActive(&screen));
  child<QLineEdit>(&screen, QStringLiteral("edpesquisa"))->setText(QStringLiteral("X"));
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  QVERIFY(child<QLineEdit>(&screen, QStringLiteral("edpesquisa"))->text().isEmpty());
  // Fewer than 600 rows loaded while hasMore is true shows the list was read only in part.
  QVERIFY(screen.dataset()->rowCount() < 600);
  QVERIFY(screen.dataset()->hasMore());
  // in order of name: ANA MARIA LIMA, N/I, PADARIA 100% PAO, PESSOA 0001, ...
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  QCOMPARE(grid->cellText(0, 1), QStringLiteral("ANA MARIA LIMA"));
  QCOMPARE(grid->cellText(3, 1), QStringLiteral("PESSOA 0001"));
  // Focus moves to the grid so Return can choose a row at once.
  QCOMPARE(QApplication::focusWidget(), grid);
}

void TestFrmConsSegurado::lookupHandsTheCodeToTheCallingField() {
  ScriptedMessages messages;
  LookupCaller caller(QStringLiteral("TFrmConsSegurado"));
  int result = -1;
  Screens::setHook([&](QDialog *d) {
    auto *screen = qobject_cast<TFrmConsSegurado *>(d);
    if (!screen || !showActive(screen)) return int(QDialog::Rejected);
    auto *edpesquisa = child<QLineEdit>(screen, QStringLiteral("edpesquisa"));
    edpesquisa->setText(QStringLiteral("ANA MARIA"));
    pressEnter();
    QTest::keyClick(child<RecordGrid>(screen, QStringLiteral("DBGrid1")), Qt::Key_Return);
    // The result is read inside the hook, while the dialog still exists, and handed back as the
    // modal run's return value.
    result = screen->result();
    return result;
  });
  QVERIFY(caller.pressF10());
  Screens::setHook({});
  QCOMPARE(result, int(QDialog::Accepted));
  QCOMPARE(caller.edcliente->text(), QString::number(maria_));
  QCOMPARE(caller.checked, QStringList{QString::number(maria_)});
}

// Opened directly rather than as a look-up, Return on the grid neither accepts nor closes the
// screen.
void TestFrmConsSegurado::enterOutsideALookupLeavesTheScreenOpen() {
  TFrmConsSegurado screen;
  QVERIFY(showActive(&screen));
  child<QRadioButton>(&screen, QStringLiteral("rbgeral"))->click();
  QTest::keyClick(child<RecordGrid>(&screen, QStringLiteral("DBGrid1")), Qt::Key_Return);
  QVERIFY(screen.isVisible());
  QCOMPARE(screen.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestFrmConsSegurado)
#include "tst_frmconssegurado.moc"
