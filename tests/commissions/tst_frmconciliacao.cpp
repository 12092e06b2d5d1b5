// The reconciliation screen's wiring: the refusal without a period, "Conciliar" listing the lines with
// their situation and the totals, a reason given to the chosen line (stored, shown, kept next time),
// "Visualizar" previewing the declared report, and the menu entry that the registered screen enables.
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/messages.h"
#include "app/record/maskededit.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmconciliacao.h"
#include "common/report/render.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// Focus comes first so that the screen treats the date edit as the one being used. The text is set
// whole, in dd/MM/yyyy form.
void typeDate(DateEdit *edit, const QString &text) {
  edit->setFocus();
  edit->setText(text);
}

// Reads column c top to bottom. It expects an item in that column for every row.
QStringList column(QTableWidget *grid, int c) {
  QStringList out;
  for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, c)->text();
  return out;
}

}  // namespace

// initTestCase logs an operator in once. init runs before each test and rebuilds the same data:
// one insurer, one sale of it and two installments of that sale, each 100 gross and 60 net.
// Installment 1 is marked paid and installment 2 is left unpaid.
class TestFrmConciliacao : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void refusedWithoutPeriod();
  void listsTheLinesAndKeepsAReason();
  void previewShowsTheDeclaredReport();
  void menuEntryOpensTheScreen();

 private:
  // Sets the start and end dates and the insurer, which is all that "Conciliar" needs to list both
  // installments.
  void fill(TFrmConciliacao &screen);
};

void TestFrmConciliacao::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("OPERADOR"));
}

void TestFrmConciliacao::init() {
  QString error;
  // The clients table is emptied too, so the insurer's id is new on each run and the sale refers
  // to the current one.
  QVERIFY2(RegistryFixture::clean({QStringLiteral("seguros"), QStringLiteral("clientes"), QStringLiteral("docreceber"),
                                   QStringLiteral("parcela_prevista"), QStringLiteral("conciliacao_motivo"),
                                   QStringLiteral("rastro")},
                                  &error),
           qPrintable(error));
  const int azul = insertRow(QStringLiteral("clientes"), {{"nome", "AZUL SAUDE SA"}, {"fantasia", "AZUL"}});
  const int sale = insertRow(QStringLiteral("seguros"), {{"proposta", "AZ-1"}, {"produto", 1}, {"seguradora", azul},
                                                         {"vendedor", 1}, {"producao", QDate(2023, 12, 1)}});
  // insertRow returns the new id, and a zero makes the installments below point at nothing, so
  // both ids are checked first.
  QVERIFY(azul && sale);
  for (int parc : {1, 2})
    QVERIFY(insertRow(QStringLiteral("docreceber"),
                      {{"cliente", azul}, {"doc", "AZ-1"}, {"parc", parc}, {"emissao", QDate(2024, 1, 1)},
                       {"vencto", QDate(2024, 1, 10)}, {"valor", 100.0}, {"liquido", 60.0}, {"producao", sale}}));
  // installment 1 received in full, installment 2 long overdue
  QVERIFY(run(QStringLiteral("update docreceber set pgto = '2024-01-12', valorpago = 60, docorigem = 'AZUL.XLSX' "
                             "where parc = 1")));
}

void TestFrmConciliacao::fill(TFrmConciliacao &screen) {
  typeDate(child<DateEdit>(&screen, "mede"), QStringLiteral("01/01/2024"));
  typeDate(child<DateEdit>(&screen, "meate"), QStringLiteral("31/01/2024"));
  child<QComboBox>(&screen, "cboperadora")->setCurrentText(QStringLiteral("AZUL"));
}

// Only the end date is typed. The missing start date is refused, the grid stays empty and focus
// goes back to the start date.
void TestFrmConciliacao::refusedWithoutPeriod() {
  TFrmConciliacao screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  typeDate(child<DateEdit>(&screen, "meate"), QStringLiteral("31/01/2024"));
  child<QPushButton>(&screen, "btconciliar")->click();
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Digite o Período!")});
  QCOMPARE(child<QTableWidget>(&screen, "grdlinhas")->rowCount(), 0);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("mede"));
}

// The first screen lives in its own block and is destroyed before the second opens, so the second
// screen must read the reason back from the table.
void TestFrmConciliacao::listsTheLinesAndKeepsAReason() {
  QList<int> keptRows;
  {
    TFrmConciliacao screen;
    QVERIFY(showActive(&screen));
    ScriptedMessages messages;
    fill(screen);
    child<QPushButton>(&screen, "btconciliar")->click();
    QCOMPARE(messages.texts(), QStringList());
    auto *grid = child<QTableWidget>(&screen, "grdlinhas");
    // Installment 1, paid 60 of a net 60, is "RECEBIDA". Installment 2, unpaid, is "EM ATRASO".
    // Column 5 shows the net 60,00 for both. The totals count one of each, and only the overdue
    // 60,00 is counted as "A recuperar".
    QCOMPARE(column(grid, 0), (QStringList{"RECEBIDA", "EM ATRASO"}));
    QCOMPARE(column(grid, 3), (QStringList{"01", "02"}));
    QCOMPARE(column(grid, 5), (QStringList{"60,00", "60,00"}));
    QCOMPARE(child<QLabel>(&screen, "lbtotais")->text(),
             QStringLiteral("RECEBIDA: 1   EM ATRASO: 1   A recuperar: 60,00"));

    // a reason needs a line and a reason
    child<QPushButton>(&screen, "btmotivo")->click();
    // The checks run in order: with no current cell the refusal asks for a line, and once a line
    // is chosen it asks for a reason. Neither refusal writes a row.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha uma linha!")});
    grid->setCurrentCell(1, 0);
    messages.clear();
    child<QPushButton>(&screen, "btmotivo")->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Escolha o Motivo!")});
    QCOMPARE(rows(QStringLiteral("select count(*) from conciliacao_motivo")), 0);

    auto *reason = child<QComboBox>(&screen, "cbmotivo");
    reason->setCurrentIndex(reason->findText(QStringLiteral("Cliente inadimplente")));
    child<QLineEdit>(&screen, "edobs")->setText(QStringLiteral("cobrar em março"));
    messages.clear();
    child<QPushButton>(&screen, "btmotivo")->click();
    QCOMPARE(messages.texts(), QStringList());
    // Once given, the reason shows at once in column 10 of the chosen line.
    QCOMPARE(grid->item(1, 10)->text(), QStringLiteral("Cliente inadimplente"));
    // The key is "P", the sale's code, "/" and the installment number, e.g. "P7/2" for a sale with
    // code 7. The note and the logged-in user are stored with it.
    QCOMPARE(firstColumn(QStringLiteral("select concat(chave, '|', motivo, '|', obs, '|', usuario) "
                                        "from conciliacao_motivo")),
             QStringList{QStringLiteral("P%1/2|2|cobrar em março|OPERADOR")
                             .arg(scalar(QStringLiteral("select codigo from seguros")).toInt())});
    // Giving a reason writes exactly one trail row under the reconciliation routine.
    QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CONCILIACAO'")), 1);
  }
  // opened again: the line shows its reason, and the reason filter finds it alone
  TFrmConciliacao again;
  QVERIFY(showActive(&again));
  ScriptedMessages messages;
  fill(again);
  // The reason filter applies on the next "Conciliar". Choosing the stored reason leaves only the
  // overdue line, which shows its note in column 11.
  auto *byReason = child<QComboBox>(&again, "cbfiltromotivo");
  byReason->setCurrentIndex(byReason->findText(QStringLiteral("Cliente inadimplente")));
  child<QPushButton>(&again, "btconciliar")->click();
  auto *grid = child<QTableWidget>(&again, "grdlinhas");
  QCOMPARE(column(grid, 0), QStringList{"EM ATRASO"});
  QCOMPARE(column(grid, 11), QStringList{"cobrar em março"});
  // "(sem motivo)" keeps only the lines without a reason, here the received installment.
  byReason->setCurrentIndex(byReason->findText(QStringLiteral("(sem motivo)")));
  child<QPushButton>(&again, "btconciliar")->click();
  QCOMPARE(column(grid, 0), QStringList{"RECEBIDA"});
}

// The situation filter is set to the overdue lines before previewing, so the report should carry
// one situation and not the other.
void TestFrmConciliacao::previewShowsTheDeclaredReport() {
  TFrmConciliacao screen;
  QVERIFY(showActive(&screen));
  ScriptedMessages messages;
  fill(screen);
  auto *situation = child<QComboBox>(&screen, "cbsituacao");
  situation->setCurrentIndex(situation->findText(QStringLiteral("EM ATRASO")));
  QStringList captions, texts;
  // The hook captures the caption and every page's texts instead of showing a preview.
  // setPreviewHook returns the hook it replaces, and that hook is put back right after the click
  // so no later preview is captured.
  const Report::PreviewHook previous = Report::setPreviewHook([&](const Report::Document &doc, const QString &c) {
    captions << c;
    for (int i = 0; i < doc.pageCount(); ++i) texts << doc.pageTexts(i);
  });
  child<QPushButton>(&screen, "btrelatorio")->click();
  Report::setPreviewHook(previous);
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(captions, QStringList{QStringLiteral("Conciliação de Comissões")});
  // The report's header states the period and the insurer in the same format the dates were typed
  // in.
  QVERIFY(texts.contains(QStringLiteral("Período: 01/01/2024 a 31/01/2024   Operadora: AZUL")));
  QVERIFY(texts.contains(QStringLiteral("EM ATRASO")));
  QVERIFY(!texts.contains(QStringLiteral("RECEBIDA")));
}

// The entry must be enabled, must open exactly one screen with this title and must show no
// message.
void TestFrmConciliacao::menuEntryOpensTheScreen() {
  const MenuOutcome chosen = chooseMenuEntry(QStringLiteral("Movimentação > Conciliação de Comissões"));
  QVERIFY(chosen.enabled);
  QCOMPARE(chosen.opened, QStringList{QStringLiteral("Conciliação de Comissões")});
  QCOMPARE(chosen.said, QStringList());
}

QTEST_MAIN(TestFrmConciliacao)
#include "tst_frmconciliacao.moc"
