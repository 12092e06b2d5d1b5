// The receipt screen's wiring: its defaults by finance level, the name look-up on leaving the document,
// the F10 registries by direction, and "Confirmar" issuing numbered receipts read back from their PDF.
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/lookup.h"
#include "app/record/memoedit.h"
#include "app/screens.h"
#include "data/session.h"
#include "finance/financescreens.h"
#include "finance/frmreceber.h"
#include "finance/frmrecibo.h"
#include "tests/app/loginfixture.h"
#include "tests/support/closing.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

// Every slot runs against the registry started once in initTestCase. init resets the finance
// tables, the receipt counter and the logged-in user before each slot, so no slot depends on what
// an earlier one left behind.
class TestFrmRecibo : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void openingAndLookUpByLevel_data();
  void openingAndLookUpByLevel();
  void directionSetsTheHintAndFocus();
  void f10OpensTheRegistryOfTheDirection();
  void confirmIssuesNumberedReceiptsReadBackFromThePdf();
  void receivablesReciboOpensItPrefilled();
  void closingAsksWhileAReceiptIsNotConfirmed_data();
  void closingAsksWhileAReceiptIsNotConfirmed();

 private:
  std::unique_ptr<TFrmRecibo> open();
};

// Runs once. It starts the registry and registers the finance screens, so "TFrmRecibo" can be
// created by name. It then adds the users the level rows log in as.
void TestFrmRecibo::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerFinanceScreens();
  // Each login is NIVEL followed by its level digit, with the level equal to that digit and the
  // same password, SENHA.
  for (const char *level : {"2", "3", "5"})
    QVERIFY2(insertUser(QStringLiteral("NIVEL") + QLatin1String(level), QStringLiteral("SENHA"), QLatin1String(level),
                        &error),
             qPrintable(error));
  // One document that both registries hold, under different names.
  insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                             {QStringLiteral("nome"), QStringLiteral("JOSE PINTOR")},
                                             {QStringLiteral("cpf"), QStringLiteral("12345678909")}});
  // The client carries the supplier's document under another name, so the name that appears shows
  // which registry was read: JOSE PINTOR comes from the suppliers, MARIA CLIENTE from the clients.
  insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("MARIA CLIENTE")},
                                         {QStringLiteral("cnpj_cpf"), QStringLiteral("12345678909")}});
}

void TestFrmRecibo::init() {
  QString error;
  // Emptying financeiro and rastro lets the confirm slot count exactly the rows its two receipts
  // add.
  QVERIFY2(RegistryFixture::clean({QStringLiteral("financeiro"), QStringLiteral("rastro")}, &error),
           qPrintable(error));
  // With the counter at 9, the first receipt issued in a slot is expected to carry number 10 and
  // the next one 11.
  QVERIFY(run(QStringLiteral("update parametros set recibo = 9")));
  // NIVEL5 is the default user; only openingAndLookUpByLevel logs in as someone else.
  Session::instance().login(QStringLiteral("NIVEL5"));
}

// Returns null when the screen cannot be shown active, so each caller's QVERIFY(screen) ends the
// slot rather than driving a window that lacks the focus.
std::unique_ptr<TFrmRecibo> TestFrmRecibo::open() {
  auto screen = std::make_unique<TFrmRecibo>();
  if (!showActive(screen.get())) return nullptr;
  return screen;
}

// Level 2 is expected to open on "entrada" and keep the typed name after the look-up. Levels 3 and
// 5 open on "saída" and take the supplier's name for the document.
void TestFrmRecibo::openingAndLookUpByLevel_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<bool>("entrada");
  QTest::addColumn<QString>("name");
  QTest::newRow("level 2: received, named by hand") << "NIVEL2" << true << "DIGITADO";
  QTest::newRow("level 3: paid, supplier's name") << "NIVEL3" << false << "JOSE PINTOR";
  QTest::newRow("level 5: paid, supplier's name") << "NIVEL5" << false << "JOSE PINTOR";
}

void TestFrmRecibo::openingAndLookUpByLevel() {
  QFETCH(QString, user);
  QFETCH(bool, entrada);
  QFETCH(QString, name);
  Session::instance().login(user);
  ScriptedMessages messages;
  auto screen = open();
  QVERIFY(screen);
  QCOMPARE(child<QRadioButton>(screen.get(), "rbentrada")->isChecked(), entrada);
  QCOMPARE(child<QRadioButton>(screen.get(), "rbsaida")->isChecked(), !entrada);
  auto *mecpf = child<QLineEdit>(screen.get(), "mecpf");
  // The document field must hold the focus as soon as the screen opens, because the keystrokes
  // below are aimed at it.
  QCOMPARE(QApplication::focusWidget(), mecpf);

  // Leaving the document empties the reference, also one the receivables screen filled.
  screen->prefill({.valor = Money::fromCentavos(5000),
                   .sacado = QStringLiteral("DIGITADO"),
                   .referente = QStringLiteral("Quitação do documento 77")});
  QTest::keyClicks(mecpf, QStringLiteral("12345678909"));
  // Enter leaves the document field. The name then stays "DIGITADO" at level 2 and becomes "JOSE
  // PINTOR" at the other levels; in every row the reference is emptied and no message appears.
  pressEnter();
  QCOMPARE(child<MemoEdit>(screen.get(), "Memo1")->text(), QString());
  QCOMPARE(child<QLineEdit>(screen.get(), "edsacado")->text(), name);
  QCOMPARE(messages.texts(), QStringList());
}

// The focus is first moved to the name field, so its return to the document after each direction
// click can be seen.
void TestFrmRecibo::directionSetsTheHintAndFocus() {
  auto screen = open();
  QVERIFY(screen);
  auto *lbcons = child<QLabel>(screen.get(), "lbcons");
  // Until a direction is clicked, the hint names no registry.
  QCOMPARE(lbcons->text(), QStringLiteral("F10 para Consultar"));
  child<QLineEdit>(screen.get(), "edsacado")->setFocus();
  QTest::mouseClick(child<QRadioButton>(screen.get(), "rbentrada"), Qt::LeftButton);
  QCOMPARE(lbcons->text(), QStringLiteral("F10 para Consultar Cliente"));
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(screen.get(), "mecpf"));
  QTest::mouseClick(child<QRadioButton>(screen.get(), "rbsaida"), Qt::LeftButton);
  QCOMPARE(lbcons->text(), QStringLiteral("F10 para Consultar Fornecedor"));
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(screen.get(), "mecpf"));
}

void TestFrmRecibo::f10OpensTheRegistryOfTheDirection() {
  QStringList opened;
  // The hook replaces the showing of each dialog. It records the class name, adds " look-up" when
  // the dialog is a LookupSource in look-up mode, and answers Rejected so nothing is picked.
  Screens::setHook([&opened](QDialog *d) {
    auto *source = dynamic_cast<LookupSource *>(d);
    opened << QLatin1String(d->metaObject()->className()) +
                  (source && source->isLookup() ? QStringLiteral(" look-up") : QString());
    return int(QDialog::Rejected);
  });
  {
    // The block destroys the screen and its scripted messages before the hook is cleared.
    ScriptedMessages messages;
    auto screen = open();
    QVERIFY(screen);
    auto *mecpf = child<QLineEdit>(screen.get(), "mecpf");
    auto *edsacado = child<QLineEdit>(screen.get(), "edsacado");
    QTest::keyClick(mecpf, Qt::Key_F10);     // paid: the suppliers hand back a document
    edsacado->setFocus();
    QTest::keyClick(edsacado, Qt::Key_F10);  // paid: the name has no registry
    QTest::mouseClick(child<QRadioButton>(screen.get(), "rbentrada"), Qt::LeftButton);
    QTest::keyClick(mecpf, Qt::Key_F10);  // received: the clients, for consultation
    edsacado->setFocus();
    QTest::keyClick(edsacado, Qt::Key_F10);
  }
  // The hook is cleared before the comparison, because a failing QCOMPARE returns at once and
  // would otherwise leave later slots with the recording hook.
  Screens::setHook({});
  // Four F10 presses yield three dialogs. On "saída" the name field opens nothing; on "entrada"
  // both fields open the clients' screen, not in look-up mode.
  QCOMPARE(opened, (QStringList{QStringLiteral("TFrmCadFornecedores look-up"), QStringLiteral("TFrmClientes"),
                                QStringLiteral("TFrmClientes")}));
}

void TestFrmRecibo::confirmIssuesNumberedReceiptsReadBackFromThePdf() {
  ScriptedMessages messages;
  PreviewCapture previews;
  // Opened as the receivables screen opens it: created by name, the document's values in its property.
  std::unique_ptr<QDialog> created(Screens::create(QStringLiteral("TFrmRecibo"), nullptr));
  // qobject_cast gives null if the registered name creates some other class, and the QVERIFY below
  // catches that.
  auto *screen = qobject_cast<TFrmRecibo *>(created.get());
  QVERIFY(screen);
  // 110101 centavos must appear as "1.101,01" once the screen is shown. The prefill is handed over
  // as a map in the "receiptPrefill" property.
  screen->setProperty("receiptPrefill", Receivables::ReceiptPrefill{.valor = Money::fromCentavos(110101),
                                                                    .referente = QStringLiteral(
                                                                        "Quitação do documento 77")}
                                            .toMap());
  QVERIFY(showActive(screen));
  QCOMPARE(child<AmountEdit>(screen, "edvalor")->text(), QStringLiteral("1.101,01"));
  QCOMPARE(child<MemoEdit>(screen, "Memo1")->text(), QStringLiteral("Quitação do documento 77"));
  // The receipt is issued as received; the ledger check below expects such a receipt as a credit
  // "C" in account CX.
  QTest::mouseClick(child<QRadioButton>(screen, "rbentrada"), Qt::LeftButton);
  auto *btgravar = child<QPushButton>(screen, "btgravar");
  btgravar->click();  // no name: nothing, not even a message
  QCOMPARE(previews.docs.size(), 0);
  // The refused attempt must not use up a number: the counter is still 9.
  QCOMPARE(scalar(QStringLiteral("select recibo from parametros")).toInt(), 9);

  child<QLineEdit>(screen, "edsacado")->setText(QStringLiteral("MARIA CLIENTE"));
  child<QLineEdit>(screen, "mecpf")->setText(QStringLiteral("12345678909"));
  // Each of the two clicks issues a receipt, and neither raises a message.
  btgravar->click();
  btgravar->click();  // the fields stay: the same receipt again, with the next number
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(previews.docs.size(), 2);
  // After issuing, the focus is back on the document field with its whole text selected, so typing
  // the next document replaces it.
  QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(screen, "mecpf"));
  QCOMPARE(child<QLineEdit>(screen, "mecpf")->selectedText(), QStringLiteral("12345678909"));

  // Each captured document is written to a PDF in a temporary folder and read back with pdftotext.
  // Its "-" argument sends the text to standard output, and simplified() joins the lines so each
  // phrase can be matched whole.
  QTemporaryDir dir;
  const QString year = QString::number(QDate::currentDate().year());
  for (int i = 0; i < 2; ++i) {
    const QString pdf = dir.filePath(QStringLiteral("recibo%1.pdf").arg(i));
    QString error;
    QVERIFY2(Report::writePdf(previews.docs[i], pdf, &error), qPrintable(error));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // waitForFinished returns false on a 30-second timeout or when pdftotext cannot start, so a
    // missing tool fails the slot here.
    QVERIFY(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    // 10 + i, padded to five digits with zeros, gives "00010" for the first document and "00011"
    // for the second, each followed by "/" and the current year.
    QVERIFY2(read.contains(QStringLiteral("RECIBO - Nº: %1/").arg(10 + i, 5, 10, QLatin1Char('0')) + year),
             qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("Valor R$ 1.101,01")), qPrintable(read));
    // The document number is printed as 123.456.789-09. The amount is also written in words:
    // 1.101,01 reads "Um mil cento e Um reais e Um centavo".
    QVERIFY2(read.contains(QStringLiteral("Recebi do(a) Sr(a). MARIA CLIENTE, CPF: 123.456.789-09, a importância de "
                                          "R$ 1.101,01 (Um mil cento e Um reais e Um centavo), referente ao "
                                          "Quitação do documento 77")),
             qPrintable(read));
    QVERIFY2(read.contains(QStringLiteral("VELMORA CORRETORA DE SEGUROS LTDA 11.222.333/0001-81")), qPrintable(read));
  }
  // Level "5": each receipt booked in the cash account under its own number.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', conta, tipo, credito, doc) from financeiro order by doc")),
           (QStringList{QStringLiteral("CX|C|1101.01|00010/") + year, QStringLiteral("CX|C|1101.01|00011/") + year}));
  // Across both receipts the trail holds four rows under the routines RECIBO and FINANCEIRO.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina in ('RECIBO', 'FINANCEIRO')")), 4);
}

void TestFrmRecibo::receivablesReciboOpensItPrefilled() {
  // The debtor has a full name and a fantasia, and the document's valor (80) differs from its
  // liquido (75.5). The expected texts therefore show which of each pair the receipt takes.
  const int debtor = insertRow(QStringLiteral("clientes"), {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE SA")},
                                                            {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  const int cod = insertRow(QStringLiteral("docreceber"), {{QStringLiteral("cliente"), debtor},
                                                           {QStringLiteral("doc"), QStringLiteral("D-55")},
                                                           {QStringLiteral("emissao"), QDate::currentDate()},
                                                           {QStringLiteral("vencto"), QDate::currentDate()},
                                                           {QStringLiteral("valor"), 80.0},
                                                           {QStringLiteral("liquido"), 75.5}});
  QStringList shown;
  // The hook shows the receipt before reading its name, amount and reference, then answers
  // Rejected in place of running it.
  Screens::setHook([&shown](QDialog *d) {
    if (auto *receipt = qobject_cast<TFrmRecibo *>(d)) {
      receipt->show();
      shown << child<QLineEdit>(receipt, "edsacado")->text() << child<AmountEdit>(receipt, "edvalor")->text()
            << child<MemoEdit>(receipt, "Memo1")->text();
    }
    return int(QDialog::Rejected);
  });
  {
    ScriptedMessages messages;
    TFrmReceber receivables;
    QVERIFY(showActive(&receivables));
    // Consultar loads the documents; locate moves to the inserted cod, and the double click on the
    // grid selects it before btrecibo is clicked.
    child<QPushButton>(&receivables, "btconsultar")->click();
    QVERIFY(receivables.dataset()->locate(QStringLiteral("cod"), cod));
    receivables.DBGrid1DblClick();
    child<QPushButton>(&receivables, "btrecibo")->click();
  }
  // Cleared before comparing, for the same reason as in the F10 slot.
  Screens::setHook({});
  // The receipt takes the full name rather than "ACME", the liquido 75,50 rather than the valor,
  // and a reference naming document D-55.
  QCOMPARE(shown, (QStringList{QStringLiteral("ACME SAUDE SA"), QStringLiteral("75,50"),
                               QStringLiteral("Quitação do documento D-55")}));
}

void TestFrmRecibo::closingAsksWhileAReceiptIsNotConfirmed_data() {
  QTest::addColumn<QString>("before");  // "typed": name, reference and amount; "issued": typed and confirmed;
                                        // "prefilled": the receivables screen's values and a direction chosen
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("closes");
  // Only typed values that were never confirmed should make closing ask.
  QTest::newRow("typed, Não keeps it") << "typed" << int(QMessageBox::No) << true << false;
  QTest::newRow("typed, Sim closes") << "typed" << int(QMessageBox::Yes) << true << true;
  QTest::newRow("issued, closes at once") << "issued" << int(QMessageBox::No) << false << true;
  QTest::newRow("prefilled, closes at once") << "prefilled" << int(QMessageBox::No) << false << true;
}

void TestFrmRecibo::closingAsksWhileAReceiptIsNotConfirmed() {
  QFETCH(QString, before);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, closes);
  ScriptedMessages messages;
  PreviewCapture previews;
  auto screen = open();
  QVERIFY(screen);
  auto *sacado = child<QLineEdit>(screen.get(), "edsacado");
  auto *memo = child<MemoEdit>(screen.get(), "Memo1");
  auto *valor = child<AmountEdit>(screen.get(), "edvalor");
  // Values from the prefill plus a clicked direction are expected not to count as unconfirmed
  // work.
  if (before == QLatin1String("prefilled")) {
    screen->prefill({.valor = Money::fromCentavos(5000),
                     .sacado = QStringLiteral("ACME"),
                     .referente = QStringLiteral("Quitação do documento 77")});
    QTest::mouseClick(child<QRadioButton>(screen.get(), "rbentrada"), Qt::LeftButton);
  } else {
    // Each field gets the focus and real key events, as a person typing would produce.
    sacado->setFocus();
    QTest::keyClicks(sacado, QStringLiteral("JOAO"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("ALUGUEL"));
    valor->setFocus();
    QTest::keyClicks(valor, QStringLiteral("12,00"));
  }
  if (before == QLatin1String("issued")) {
    child<QPushButton>(screen.get(), "btgravar")->click();
    // Confirming the typed receipt sends exactly one document to the preview.
    QCOMPARE(previews.docs.size(), 1);
  }
  // No path may raise a message before the close.
  QCOMPARE(messages.texts(), QStringList());
  // closeAsUser answers the close question, if one comes, with the row's button, and reports what
  // was asked and whether the window closed.
  const Closing c = closeAsUser(screen.get(), messages, QMessageBox::StandardButton(answer));
  QCOMPARE(c.asked, asked ? discardQuestion() : QStringList());
  QCOMPARE(c.closed, closes);
  // When "Não" keeps the screen open, the typed values must still be there.
  if (!closes) {
    QCOMPARE(sacado->text(), QStringLiteral("JOAO"));
    QCOMPARE(memo->text(), QStringLiteral("ALUGUEL"));
    QCOMPARE(valor->text(), QStringLiteral("12,00"));
  }
}

QTEST_MAIN(TestFrmRecibo)
#include "tst_frmrecibo.moc"
