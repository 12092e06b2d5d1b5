// One stored amount, one text: the amount field of a record screen, its grid cell and a report line
// over the same rows show the same "#,##0.00"; totals add the amounts as shown; a saved amount is a
// whole number of centavos.

#include <QtTest>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>

#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/recordscreen.h"
#include "common/report/layout.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// A grid record screen over `clientes` with one amount column, as a registry screen declares one.
class ContratosDeTeste : public RecordScreen {
 public:
  ContratosDeTeste() : RecordScreen(nullptr, Family::Grid, QStringLiteral("Contratos")) {
    auto *form = new QFormLayout(fieldsPanel());
    ednome = Fields::upper(fieldsPanel(), QStringLiteral("ednome"), 70);
    edvalorcontrato = Fields::amount(fieldsPanel(), QStringLiteral("edvalorcontrato"));
    form->addRow(QStringLiteral("Nome"), ednome);
    form->addRow(QStringLiteral("Valor"), edvalorcontrato);
    setTable(QStringLiteral("clientes"));
    setListing(QStringLiteral("select codigo, nome, valorcontrato from clientes order by codigo"));
    bind(ednome, QStringLiteral("nome"));
    bind(edvalorcontrato, QStringLiteral("valorcontrato"));
    grid()->setColumns({{QStringLiteral("nome"), QStringLiteral("Nome")},
                        {QStringLiteral("valorcontrato"), QStringLiteral("Valor"), GridColumn::Format::Amount}});
  }
  QLineEdit *ednome;
  AmountEdit *edvalorcontrato;
};

// The screen's rows printed as a listing: one line per row and the total.
Report::Document listing(Dataset *rows) {
  Report::Definition r;
  r.detail(5)
      .field({0, 0, 60, 5}, QStringLiteral("nome"))
      .field({100, 0, 40, 5}, QStringLiteral("valorcontrato"), QStringLiteral("#,##0.00"));
  r.summary(5).expr({100, 0, 40, 5}, [](const Report::Context &c) { return Report::format(c.sum("valorcontrato")); });
  return r.layout(Report::ModelSource(*rows->model(), Report::fieldNames(*rows->model())));
}

bool insertAmounts(const QList<double> &stored) {
  int n = 0;
  for (const double amount : stored)
    if (!run(QStringLiteral("insert into clientes (nome, valorcontrato) values (?, ?)"),
             {QStringLiteral("CONTRATO %1").arg(++n), amount}))
      return false;
  return true;
}

}  // namespace

class TestAmountDisplay : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void oneStoredAmountShowsOneText_data();
  void oneStoredAmountShowsOneText();
  void totalAddsTheAmountsAsShown();
  void savedAmountsAreWholeCentavos_data();
  void savedAmountsAreWholeCentavos();
  void storedBeyondTheLimitIsNeverShownAtIt();
};

void TestAmountDisplay::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
}

void TestAmountDisplay::init() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QVERIFY(run(QStringLiteral("delete from clientes")));
}

void TestAmountDisplay::oneStoredAmountShowsOneText_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<double>("stored");
  QTest::addColumn<QString>("shown");
  // 2.675 and 1.005 are held just below the half in binary; they show as they were written
  QTest::newRow("2,675") << "pt_BR" << 2.675 << "2,68";
  QTest::newRow("1,005") << "pt_BR" << 1.005 << "1,01";
  QTest::newRow("minus half a centavo") << "pt_BR" << -0.005 << "-0,01";
  QTest::newRow("below half a centavo") << "pt_BR" << -0.004 << "0,00";
  QTest::newRow("negative thousands") << "pt_BR" << -1234.565 << "-1.234,57";
  QTest::newRow("millions") << "pt_BR" << 1234567.891 << "1.234.567,89";
  QTest::newRow("sum of doubles") << "pt_BR" << 0.1 + 0.2 << "0,30";
  QTest::newRow("zero") << "pt_BR" << 0.0 << "0,00";
  QTest::newRow("largest amount") << "pt_BR" << 9999999999999.99 << "9.999.999.999.999,99";
  QTest::newRow("another locale") << "en_GB" << -1234.565 << "-1,234.57";
}

void TestAmountDisplay::oneStoredAmountShowsOneText() {
  QFETCH(QString, locale);
  QFETCH(double, stored);
  QFETCH(QString, shown);
  ProgramLocale::apply(locale);
  QVERIFY(insertAmounts({stored}));
  ScriptedMessages messages;
  ContratosDeTeste screen;
  QVERIFY(showActive(&screen));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  QCOMPARE(grid->model()->rowCount(), 1);

  QCOMPARE(screen.edvalorcontrato->text(), shown);
  QCOMPARE(grid->cellText(0, 1), shown);
  QCOMPARE(listing(screen.dataset()).pageTexts(0), (QStringList{QStringLiteral("CONTRATO 1"), shown, shown}));
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
}

// Summed as stored doubles these make 4,685 and would print 4,69 under rows that show 4,70.
void TestAmountDisplay::totalAddsTheAmountsAsShown() {
  QVERIFY(insertAmounts({1.005, 1.005, 2.675}));
  ScriptedMessages messages;
  ContratosDeTeste screen;
  QVERIFY(showActive(&screen));
  auto *grid = child<RecordGrid>(&screen, QStringLiteral("DBGrid1"));
  QCOMPARE(grid->model()->rowCount(), 3);
  const QStringList shown{grid->cellText(0, 1), grid->cellText(1, 1), grid->cellText(2, 1)};
  QCOMPARE(shown, (QStringList{"1,01", "1,01", "2,68"}));
  const QStringList texts = listing(screen.dataset()).pageTexts(0);
  QCOMPARE(texts.mid(0, 6), (QStringList{"CONTRATO 1", "1,01", "CONTRATO 2", "1,01", "CONTRATO 3", "2,68"}));
  QCOMPARE(texts.value(6), QStringLiteral("4,70"));
}

void TestAmountDisplay::savedAmountsAreWholeCentavos_data() {
  QTest::addColumn<double>("stored");
  QTest::addColumn<QString>("typed");  // empty: saved as shown
  QTest::addColumn<double>("saved");
  QTest::addColumn<QString>("shown");
  QTest::newRow("typed, saved without leaving the field") << 10.0 << "2,675" << 2.68 << "2,68";
  QTest::newRow("typed with currency and thousands") << 10.0 << "R$ 1.234,565" << 1234.57 << "1.234,57";
  QTest::newRow("typed negative") << 10.0 << "-0,005" << -0.01 << "-0,01";
  QTest::newRow("an older stored amount, saved unchanged") << 2.675 << "" << 2.68 << "2,68";
}

void TestAmountDisplay::savedAmountsAreWholeCentavos() {
  QFETCH(double, stored);
  QFETCH(QString, typed);
  QFETCH(double, saved);
  QFETCH(QString, shown);
  QVERIFY(insertAmounts({stored}));
  ScriptedMessages messages;
  ContratosDeTeste screen;
  QVERIFY(showActive(&screen));
  screen.btalterarClick();
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  if (!typed.isEmpty()) {
    screen.edvalorcontrato->setFocus();
    screen.edvalorcontrato->setText(typed);
  }
  screen.btgravarClick();
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));
  QCOMPARE(screen.state(), RecordScreen::State::Browse);
  // the very double of the centavos (QCOMPARE would let a near one pass), so sums of stored amounts
  // are exact as well
  const double written = scalar(QStringLiteral("select valorcontrato from clientes")).toDouble();
  QVERIFY2(written == saved, qPrintable(QString::number(written, 'g', 17)));
  QCOMPARE(screen.edvalorcontrato->text(), shown);
}

// A value beyond the money limit, written by some other tool: the field, the grid and a report line show
// the number it is, never 9.999.999.999.999,99, and saving the record says why it cannot be kept.
void TestAmountDisplay::storedBeyondTheLimitIsNeverShownAtIt() {
  QVERIFY(insertAmounts({2e13}));
  ScriptedMessages messages;
  ContratosDeTeste screen;
  QVERIFY(showActive(&screen));
  const QString shown = QStringLiteral("20.000.000.000.000,00");
  QCOMPARE(screen.edvalorcontrato->text(), shown);
  QCOMPARE(child<RecordGrid>(&screen, QStringLiteral("DBGrid1"))->cellText(0, 1), shown);
  QCOMPARE(Report::format(QVariant(2e13), QStringLiteral("#,##0.00")), shown);
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join('|')));

  screen.btalterarClick();
  screen.btgravarClick();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("O valor \"%1\" excede o limite de 9.999.999.999.999,99 para "
                                                        "mais ou para menos.")
                                             .arg(shown)});
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(scalar(QStringLiteral("select valorcontrato from clientes")).toDouble(), 2e13);
}

QTEST_MAIN(TestAmountDisplay)
#include "tst_amountdisplay.moc"
