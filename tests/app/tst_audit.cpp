/*
 * Exercises the audit trail in the rastro table in three ways. First, Audit::write and AuditWriter
 * writing entries inside the caller's transaction. Second, the users screen writing its deletion
 * entry before the user's row goes. Third, the TFrmRastro screen filtering the trail, checking its
 * dates and printing it grouped by operator and date. initTestCase opens one fresh database for
 * all cases, applies pt_BR and registers the core screens, and init logs MARIA in before each
 * case. Cases that read the trail rebuild it from kRows through insertRows. ScriptedMessages and
 * PreviewCapture collect the message boxes and report documents the screen would otherwise show.
 */
#include <QtTest>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>

#include "app/audit.h"
#include "app/corescreens.h"
#include "app/frmrastro.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/record/dataset.h"
#include "app/record/recordgrid.h"
#include "app/record/recordscreen.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/report/render.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/testdatabase.h"

// Cases share one database and the session; rastro is reset by each case that depends on its
// contents, not in init.
class TestAudit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void writesTheRowInsideTheCallersTransaction();
  void deletionLeavesItsRowWrittenBeforeTheRowGoes();
  void reportsTheServerMessageWhenItCannotWrite();

  void filters_data();
  void filters();
  void filterDoesNothingWithABlankDate();
  void unreadableAmountIsReportedAndNothingIsFiltered();
  void databaseErrorIsShownAndTheScreenStaysUsable();
  void datesFillTodayAndAreCheckedOnLeaving();
  void screenIsRegisteredWithItsColumnsAndLegend();

  void reportHasOneGroupPerOperatorAndDate();
  void reportWithoutAFilterPrintsNoRows();
};

namespace {

// Field order follows the column list of the insert in insertRows; data is ISO text turned into a
// date when inserted.
struct Row {
  QString data, hora, operador, rotina, operacao, historico;
  int favorecido;
  double valor;
  QString obs;
};

// The trail the filters run over. One row lies outside May and one amount carries floating-point noise.
const QList<Row> kRows = {
    {"2024-05-02", "08:00:00", "ANA", "CLIENTE", "I", "JOSE DA SILVA", 10, 0, ""},
    {"2024-05-02", "09:00:00", "ANA", "DOC. RECEBER", "B", "PROPOSTA 123 PARC 1", 20, 1234.5, "BANCO ITAU"},
    {"2024-05-03", "10:00:00", "BETO", "DOC. RECEBER", "A", "PROPOSTA 124 PARC 2", 20, 1234.55, ""},
    {"2024-05-03", "11:00:00", "BETO", "Retorno", "C", "D'AVILA SEGUROS", 30, 0.1 + 0.2, "O'HARA"},
    {"2024-05-10", "12:00:00", "ANA", "DOC. PAGAR", "E", "ALUGUEL 50% MAIO", 0, 1234.5, "CHEQUE 100"},
    {"2024-05-31", "13:00:00", "ANA", "REL FLUXO CAIXA", "R", "ROTINA A SER ENVIADA", 0, 0, ""},
    {"2024-04-30", "14:00:00", "ANA", "CLIENTE", "I", "FORA DO PERIODO", 10, 1234.5, "CHEQUE 100"},
};

// Empties rastro first, so after each successful call it holds exactly the seven kRows rows.
bool insertRows(QString *error) {
  QSqlQuery q;
  // The comma expression stores the server's message and then returns false.
  if (!q.exec("DELETE FROM rastro")) return *error = q.lastError().text(), false;
  q.prepare("INSERT INTO rastro (data, hora, operador, rotina, operacao, historico, favorecido, valor, obs) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Row &r : kRows) {
    // The date goes in as a QDate so the column gets a date value; hora stays text.
    const QVariantList values{QDate::fromString(r.data, Qt::ISODate), r.hora, r.operador, r.rotina, r.operacao,
                              r.historico, r.favorecido, r.valor, r.obs};
    // Values are bound by position, so the order must match the columns named in the prepare.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
    if (!q.exec()) return *error = q.lastError().text(), false;
  }
  return true;
}

// qFatal ends the run with the control's name, rather than handing a null pointer back to a test.
template <class T>
T *child(QWidget *screen, const char *name) {
  T *w = screen->findChild<T *>(QString::fromLatin1(name));
  if (!w) qFatal("control %s not found", name);
  return w;
}

// Types a text key by key, accented letters included (QTest::keyClicks takes ASCII only).
void type(QWidget *widget, const QString &text) {
  for (const QChar ch : text) {
    // ASCII characters map to the upper-case key code, since Qt's letter keys carry upper-case
    // values ('b' gives Qt::Key_B); other characters travel only as the event text.
    const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
  }
}

// Dataset order is the grid's order, which the filter cases compare against.
QStringList histories(const Dataset *rows) {
  QStringList list;
  for (int r = 0; r < rows->rowCount(); ++r) list << rows->record(r).value("historico").toString();
  return list;
}

// Page texts are joined in page order, so a report spanning pages is searched as one list.
QStringList allTexts(const Report::Document &doc) {
  QStringList texts;
  for (int p = 0; p < doc.pageCount(); ++p) texts << doc.pageTexts(p);
  return texts;
}

}  // namespace

// pt_BR fixes the dd/MM/yyyy dates and "1.234,50" amounts the cases type and read; the
// registration lets Screens::create find screens by name.
void TestAudit::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  registerCoreScreens();
}

// The logged-in name becomes the operator of each audit row written during the case.
void TestAudit::init() { Session::instance().login(QStringLiteral("MARIA")); }

void TestAudit::writesTheRowInsideTheCallersTransaction() {
  QSqlDatabase db = QSqlDatabase::database();
  QSqlQuery(db).exec("DELETE FROM rastro");
  // 80 and 75 characters, both longer than the 70 the columns keep.
  const QString longHistory = QString(80, u'H');
  const QString longObs = QString(75, u'O');
  // 123450 centavos is 1234,50; it is read back as 1234.5.
  const AuditEntry change{u'A', QStringLiteral("CONTAS CORRENTE X"), longHistory, 12, Money::fromCentavos(123450),
                          longObs};

  // rolled back with the caller's write: the routine neither commits nor opens a transaction
  QVERIFY(db.transaction());
  QString error;
  QVERIFY2(Audit::write(change, &error, db), qPrintable(error));
  // The count runs on the same connection inside the open transaction, so it sees the uncommitted
  // row.
  QCOMPARE(rows("SELECT COUNT(*) FROM rastro"), 1);
  // The rollback takes the row with it, showing Audit::write neither committed nor opened a
  // transaction of its own.
  QVERIFY(db.rollback());
  QCOMPARE(rows("SELECT COUNT(*) FROM rastro"), 0);

  // committed with it: one prepared call serves several rows; long texts are cut to their columns
  Session::instance().login(QString(25, u'U'));
  AuditWriter writer(db);
  QVERIFY(db.transaction());
  QVERIFY2(writer.write(change, &error), qPrintable(error));
  // Only operation, routine and history are given; the favorecido 0, amount 0.0 and empty,
  // non-null remark below are what the entry defaults to.
  QVERIFY2(writer.write({u'I', QStringLiteral("CLIENTE"), QStringLiteral("JOSÉ D'ÁVILA")}, &error), qPrintable(error));
  QVERIFY(db.commit());

  QSqlQuery q(db);
  // ORDER BY operacao puts the 'A' row before the 'I' row.
  QVERIFY(q.exec("SELECT data, hora, operador, rotina, operacao, historico, favorecido, valor, obs, obs IS NULL "
                 "FROM rastro ORDER BY operacao"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toDate(), QDate::currentDate());
  const QTime hora = QTime::fromString(q.value(1).toString(), QStringLiteral("hh:mm:ss"));
  QVERIFY2(hora.isValid(), qPrintable(q.value(1).toString()));
  // The time is within a minute of now, allowing for the clock moving between write and read.
  QVERIFY(qAbs(hora.secsTo(QTime::currentTime())) < 60);
  QCOMPARE(q.value(2).toString(), QString(20, u'U'));
  // "CONTAS CORRENTE X" is cut to its first 15 characters.
  QCOMPARE(q.value(3).toString(), QStringLiteral("CONTAS CORRENTE"));
  QCOMPARE(q.value(4).toString(), QStringLiteral("A"));
  QCOMPARE(q.value(5).toString(), QString(70, u'H'));
  QCOMPARE(q.value(6).toInt(), 12);
  QCOMPARE(q.value(7).toDouble(), 1234.5);
  QCOMPARE(q.value(8).toString(), QString(70, u'O'));
  QVERIFY(q.next());
  QCOMPARE(q.value(4).toString(), QStringLiteral("I"));
  QCOMPARE(q.value(5).toString(), QStringLiteral("JOSÉ D'ÁVILA"));
  QCOMPARE(q.value(6).toInt(), 0);
  QCOMPARE(q.value(7).toDouble(), 0.0);
  QCOMPARE(q.value(9).toBool(), false);  // an empty remark is stored empty, not as no value
}

void TestAudit::deletionLeavesItsRowWrittenBeforeTheRowGoes() {
  QSqlDatabase db = QSqlDatabase::database();
  QSqlQuery q(db);
  QVERIFY(q.exec("DELETE FROM rastro"));
  QVERIFY(q.exec("INSERT INTO usuarios (nome, senha) VALUES ('JOAO', 'X')"));
  // Each audit row notes whether the user it names was still there when it was written.
  QVERIFY(q.exec("CREATE OR REPLACE TRIGGER tst_sees_the_row BEFORE INSERT ON rastro FOR EACH ROW "
                 "SET NEW.obs = CONCAT('usuarios: ', (SELECT COUNT(*) FROM usuarios WHERE nome = NEW.historico))"));
  // The destructor drops the trigger even when a check returns early, so later cases write plain
  // remarks.
  struct DropTrigger {
    ~DropTrigger() { QSqlQuery().exec("DROP TRIGGER IF EXISTS tst_sees_the_row"); }
  } dropTrigger;

  // The deletion as a person runs it on the users screen: the row shown, "Excluir", Yes.
  ScriptedMessages messages;
  // The scripted Yes answers the confirmation the deletion asks for.
  messages.answer(QMessageBox::Yes);
  std::unique_ptr<QDialog> screen(Screens::create(QStringLiteral("TFrmCadUsuarios"), nullptr));
  QVERIFY(screen);
  QVERIFY(showActive(screen.get()));
  auto *record = qobject_cast<RecordScreen *>(screen.get());
  // locate moves the screen's dataset onto JOAO, the row that Excluir then deletes.
  QVERIFY(record && record->dataset()->locate(QStringLiteral("nome"), QStringLiteral("JOAO")));
  QCOMPARE(child<QLineEdit>(screen.get(), QStringLiteral("ednome"))->text(), QStringLiteral("JOAO"));
  child<QPushButton>(screen.get(), QStringLiteral("btexcluir"))->click();

  // Only the confirmation was shown; an error message would appear here too.
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Deseja Excluir o Usuário?")});
  QCOMPARE(rows("SELECT COUNT(*) FROM usuarios WHERE nome = 'JOAO'"), 0);
  QCOMPARE(rows("SELECT COUNT(*) FROM rastro WHERE operacao = 'E' AND rotina = 'USUARIOS' AND historico = 'JOAO' "
                "AND operador = 'MARIA' AND obs = 'usuarios: 1'"),
           1);
  // The deletion wrote exactly one audit row.
  QCOMPARE(rows("SELECT COUNT(*) FROM rastro"), 1);
}

void TestAudit::reportsTheServerMessageWhenItCannotWrite() {
  QSqlDatabase db = QSqlDatabase::database();
  QSqlQuery(db).exec("DELETE FROM rastro");
  // the trail out of reach: the call fails and says why in the server's words
  QString error;
  // Renaming makes the table unreachable; it is renamed back before any check, so a failure cannot
  // leave later cases without it.
  QVERIFY(QSqlQuery(db).exec("RENAME TABLE rastro TO rastro_off"));
  const bool ok = Audit::write({u'I', QStringLiteral("CLIENTE"), QStringLiteral("X")}, &error, db);
  QVERIFY(QSqlQuery(db).exec("RENAME TABLE rastro_off TO rastro"));
  QVERIFY(!ok);
  // The server names the missing table, so its message is what reached the caller.
  QVERIFY2(error.contains(QStringLiteral("rastro")), qPrintable(error));
  QCOMPARE(rows("SELECT COUNT(*) FROM rastro"), 0);
}

// Dates are typed dd/MM/yyyy; the other filters are left blank when empty.
void TestAudit::filters_data() {
  QTest::addColumn<QString>("inicial");
  QTest::addColumn<QString>("final");
  QTest::addColumn<QString>("operador");
  QTest::addColumn<QString>("operacao");
  QTest::addColumn<QString>("rotina");
  QTest::addColumn<QString>("historico");
  QTest::addColumn<QString>("valor");
  QTest::addColumn<QString>("obs");
  QTest::addColumn<QStringList>("expected");  // histories, in the grid's order

  const QString may1 = "01/05/2024", may31 = "31/05/2024";
  // The 30 April row falls outside the period; the six May rows come by date, then operator.
  QTest::newRow("period only, ordered by date and operator")
      << may1 << may31 << "" << "" << "" << "" << "" << ""
      << QStringList{"JOSE DA SILVA", "PROPOSTA 123 PARC 1", "PROPOSTA 124 PARC 2", "D'AVILA SEGUROS",
                     "ALUGUEL 50% MAIO", "ROTINA A SER ENVIADA"};
  // Rows on both the 2nd and the 3rd come back, so both ends of the period count.
  QTest::newRow("period ends are included")
      << "02/05/2024" << "03/05/2024" << "" << "" << "" << "" << "" << ""
      << QStringList{"JOSE DA SILVA", "PROPOSTA 123 PARC 1", "PROPOSTA 124 PARC 2", "D'AVILA SEGUROS"};
  // The combo upper-cases "beto" as it is typed, so it finds BETO.
  QTest::newRow("operator, typed in lower case")
      << may1 << may31 << "beto" << "" << "" << "" << "" << ""
      << QStringList{"PROPOSTA 124 PARC 2", "D'AVILA SEGUROS"};
  // The operation is typed as a word and matched against the one-letter code stored.
  QTest::newRow("operation BAIXA is B") << may1 << may31 << "" << "BAIXA" << "" << "" << "" << ""
                                        << QStringList{"PROPOSTA 123 PARC 1"};
  QTest::newRow("operation EXCLUSÃO is E") << may1 << may31 << "" << "exclusão" << "" << "" << "" << ""
                                            << QStringList{"ALUGUEL 50% MAIO"};
  QTest::newRow("routine compares the whole name")
      << may1 << may31 << "" << "" << "DOC. RECEBER" << "" << "" << ""
      << QStringList{"PROPOSTA 123 PARC 1", "PROPOSTA 124 PARC 2"};
  // The row is stored as "Retorno", and the typed text reaches the filter upper-cased, so the
  // comparison has to ignore case.
  QTest::newRow("routine stored in mixed case") << may1 << may31 << "" << "" << "retorno" << "" << "" << ""
                                                << QStringList{"D'AVILA SEGUROS"};
  QTest::newRow("history contains, anywhere")
      << may1 << may31 << "" << "" << "" << "PARC" << "" << ""
      << QStringList{"PROPOSTA 123 PARC 1", "PROPOSTA 124 PARC 2"};
  QTest::newRow("history contains, at the end") << may1 << may31 << "" << "" << "" << "parc 2" << "" << ""
                                                << QStringList{"PROPOSTA 124 PARC 2"};
  // If % acted as a wildcard, all six May rows would match.
  QTest::newRow("a percent sign is just a character") << may1 << may31 << "" << "" << "" << "%" << "" << ""
                                                      << QStringList{"ALUGUEL 50% MAIO"};
  QTest::newRow("a quote in the history is just a character")
      << may1 << may31 << "" << "" << "" << "D'AVILA" << "" << "" << QStringList{"D'AVILA SEGUROS"};
  // Finding nobody with no message shows the quote reaches the server as text.
  QTest::newRow("a quote in the operator finds nobody")
      << may1 << may31 << "O'BRIEN" << "" << "" << "" << "" << "" << QStringList{};
  QTest::newRow("remark contains") << may1 << may31 << "" << "" << "" << "" << "" << "cheque"
                                   << QStringList{"ALUGUEL 50% MAIO"};
  QTest::newRow("a quote in the remark") << may1 << may31 << "" << "" << "" << "" << "" << "O'HA"
                                         << QStringList{"D'AVILA SEGUROS"};
  // 1234,50 matches both May rows holding 1234.5, but not 1234.55 or the April row.
  QTest::newRow("amount with thousands point and decimal comma")
      << may1 << may31 << "" << "" << "" << "" << "1.234,50" << ""
      << QStringList{"PROPOSTA 123 PARC 1", "ALUGUEL 50% MAIO"};
  // 0.1 + 0.2 is stored as 0.30000000000000004, yet 0,30 finds it.
  QTest::newRow("amount stored with floating-point noise") << may1 << may31 << "" << "" << "" << "" << "0,30" << ""
                                                           << QStringList{"D'AVILA SEGUROS"};
  // Each filter narrows the others; only one row passes all of them.
  QTest::newRow("filters combine") << may1 << may31 << "ANA" << "BAIXA" << "DOC. RECEBER" << "PROPOSTA"
                                   << "1.234,50" << "ITAU" << QStringList{"PROPOSTA 123 PARC 1"};
}

void TestAudit::filters() {
  QFETCH(QString, inicial);
  QFETCH(QString, final);
  QFETCH(QString, operador);
  QFETCH(QString, operacao);
  QFETCH(QString, rotina);
  QFETCH(QString, historico);
  QFETCH(QString, valor);
  QFETCH(QString, obs);
  QFETCH(QStringList, expected);

  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  TFrmRastro screen;
  child<QLineEdit>(&screen, "medatainicial")->setText(inicial);
  child<QLineEdit>(&screen, "medatafinal")->setText(final);
  // typed key by key, so the fields' upper case applies as it does for the user
  type(child<QComboBox>(&screen, "cboperador"), operador);
  type(child<QComboBox>(&screen, "cboperacao"), operacao);
  type(child<QLineEdit>(&screen, "edrotina"), rotina);
  type(child<QLineEdit>(&screen, "edhistorico"), historico);
  type(child<QLineEdit>(&screen, "edvalor"), valor);
  type(child<QLineEdit>(&screen, "edobs"), obs);
  child<QPushButton>(&screen, "btfiltrar")->click();

  // No case, not even those with quotes or a percent sign, may show a message.
  QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join(" | ")));
  QCOMPARE(histories(screen.rastro()), expected);
}

// With the final date blank the click is ignored: the six rows of the earlier filter stay and
// "PARC 1" is not applied.
void TestAudit::filterDoesNothingWithABlankDate() {
  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  TFrmRastro screen;
  child<QLineEdit>(&screen, "medatainicial")->setText("01/05/2024");
  child<QLineEdit>(&screen, "medatafinal")->setText("31/05/2024");
  child<QPushButton>(&screen, "btfiltrar")->click();
  QCOMPARE(screen.rastro()->rowCount(), 6);

  child<QLineEdit>(&screen, "medatafinal")->clear();
  type(child<QLineEdit>(&screen, "edhistorico"), "PARC 1");
  child<QPushButton>(&screen, "btfiltrar")->click();
  QCOMPARE(screen.rastro()->rowCount(), 6);
  QVERIFY(messages.calls.isEmpty());
}

// The conversion message is shown and no query runs, so the grid stays empty.
void TestAudit::unreadableAmountIsReportedAndNothingIsFiltered() {
  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  TFrmRastro screen;
  child<QLineEdit>(&screen, "medatainicial")->setText("01/05/2024");
  child<QLineEdit>(&screen, "medatafinal")->setText("31/05/2024");
  type(child<QLineEdit>(&screen, "edvalor"), "abc");
  child<QPushButton>(&screen, "btfiltrar")->click();
  QCOMPARE(messages.texts(), QStringList{"'abc' não é um valor numérico válido"});
  QCOMPARE(screen.rastro()->rowCount(), 0);
}

// The failed query shows one error naming the table and leaves no rows; a second click, with the
// table back, loads all six and adds no message.
void TestAudit::databaseErrorIsShownAndTheScreenStaysUsable() {
  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  TFrmRastro screen;
  child<QLineEdit>(&screen, "medatainicial")->setText("01/05/2024");
  child<QLineEdit>(&screen, "medatafinal")->setText("31/05/2024");

  QVERIFY(QSqlQuery().exec("RENAME TABLE rastro TO rastro_off"));
  child<QPushButton>(&screen, "btfiltrar")->click();
  QVERIFY(QSqlQuery().exec("RENAME TABLE rastro_off TO rastro"));
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
  QVERIFY2(messages.calls.at(0).text.contains("rastro"), qPrintable(messages.calls.at(0).text));
  QCOMPARE(screen.rastro()->rowCount(), 0);

  child<QPushButton>(&screen, "btfiltrar")->click();
  QCOMPARE(screen.rastro()->rowCount(), 6);
  QCOMPARE(messages.calls.size(), 1);
}

// Covers how the date fields behave when opened, left with Enter or Tab, and checked.
void TestAudit::datesFillTodayAndAreCheckedOnLeaving() {
  ScriptedMessages messages;
  TFrmRastro screen;
  screen.show();
  screen.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&screen));
  auto *inicial = child<QLineEdit>(&screen, "medatainicial");
  auto *final = child<QLineEdit>(&screen, "medatafinal");
  const QString today = QDate::currentDate().toString("dd/MM/yyyy");

  // the screen opens in the initial date, filled with today and selected; the focused field is light yellow
  QCOMPARE(QApplication::focusWidget(), inicial);
  QCOMPARE(inicial->text(), today);
  QCOMPARE(inicial->selectedText(), today);
  // Light yellow (255, 255, 128) marks the focused field; leaving it restores another colour.
  QCOMPARE(inicial->palette().color(QPalette::Base), QColor(255, 255, 128));

  // Enter moves on; the final date fills too
  QTest::keyClick(inicial, Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), final);
  QCOMPARE(final->text(), today);
  QVERIFY(inicial->palette().color(QPalette::Base) != QColor(255, 255, 128));

  // a final date before the initial one is refused on leaving
  final->setText(QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"));
  QTest::keyClick(final, Qt::Key_Return);
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, QStringLiteral("Data inferior à data inicial de pesquisa!!"));
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Atenção"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Warning);
  QCOMPARE(QApplication::focusWidget(), final);

  // an impossible date is refused on leaving, with the error icon
  messages.clear();
  // 2024 has no 31 February, so the date is impossible and the error icon is used.
  final->setText("31/02/2024");
  QTest::keyClick(final, Qt::Key_Tab);
  QCOMPARE(messages.texts(), QStringList{"Data Inválida!"});
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
  QCOMPARE(QApplication::focusWidget(), final);

  // a good date leaves quietly
  messages.clear();
  final->setText(today);
  QTest::keyClick(final, Qt::Key_Return);
  QVERIFY(messages.calls.isEmpty());
  // A good final date passes the focus on to the operator combo.
  QCOMPARE(QApplication::focusWidget(), child<QComboBox>(&screen, "cboperador"));
}

void TestAudit::screenIsRegisteredWithItsColumnsAndLegend() {
  QSqlQuery q;
  // Inserting ZULEIDE before BRUNO shows that the combo's order comes from sorting, not from
  // insertion.
  QVERIFY(q.exec("DELETE FROM usuarios WHERE nome IN ('ZULEIDE', 'BRUNO')"));
  QVERIFY(q.exec("INSERT INTO usuarios (nome, senha) VALUES ('ZULEIDE', 'X'), ('BRUNO', 'X')"));
  ScriptedMessages messages;
  std::unique_ptr<QDialog> screen(Screens::create("TFrmRastro", nullptr));
  QVERIFY(qobject_cast<TFrmRastro *>(screen.get()));

  auto *operators = child<QComboBox>(screen.get(), "cboperador");
  // No operator is chosen when the screen opens.
  QVERIFY(operators->currentText().isEmpty());
  QVERIFY(operators->findText("BRUNO") >= 0);
  QVERIFY(operators->findText("BRUNO") < operators->findText("ZULEIDE"));

  auto *grid = child<QTableView>(screen.get(), "DBGrid1");
  QStringList titles;
  for (int c = 0; c < grid->model()->columnCount(); ++c) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
  QCOMPARE(titles, (QStringList{"Data", "Hora", "Operador", "Rotina", "Favorecido", "Valor R$", "Op", "Histórico",
                                "Observação"}));

  QStringList legend;
  for (QLabel *l : child<QStatusBar>(screen.get(), "StatusBar1")->findChildren<QLabel *>()) legend << l->text();
  // The legend's first label reads "Lengeda:" as it stands.
  QCOMPARE(legend, (QStringList{"Lengeda:", "A - Alteração", "B - Baixa", "C - Cancelamento", "E - Exclusão",
                                "I - Inclusão", "R - Relatório"}));
}

void TestAudit::reportHasOneGroupPerOperatorAndDate() {
  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  PreviewCapture preview;
  TFrmRastro screen;
  child<QLineEdit>(&screen, "medatainicial")->setText("01/05/2024");
  child<QLineEdit>(&screen, "medatafinal")->setText("31/05/2024");
  child<QPushButton>(&screen, "btfiltrar")->click();

  // the grid shows the party's code and the amount masked
  const QAbstractItemModel *grid = child<QTableView>(&screen, "DBGrid1")->model();
  // Row 1 is PROPOSTA 123: favorecido 20 shows as its code and 1234.5 as 1.234,50; row 0 holds 0
  // and shows 0,00.
  QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("02/05/2024"));
  QCOMPARE(grid->index(1, 4).data().toString(), QStringLiteral("20"));
  QCOMPARE(grid->index(1, 5).data().toString(), QStringLiteral("1.234,50"));
  QCOMPARE(grid->index(0, 5).data().toString(), QStringLiteral("0,00"));

  child<QPushButton>(&screen, "btrelatorio")->click();
  QCOMPARE(preview.docs.size(), 1);
  QVERIFY(messages.calls.isEmpty());
  const QStringList texts = allTexts(preview.docs.at(0));

  QVERIFY(texts.contains("Rastro no Período de 01/05/2024 à 31/05/2024"));
  QVERIFY(texts.contains(QDate::currentDate().toString("dd/MM/yyyy")));
  QVERIFY(texts.contains("Lengeda: A - Alteração   |    B - Baixa   |   C - Cancelamento    |    E - Exclusão   |"
                         "    I - Inclusão   |   R - Relatório"));

  // each group header names its operator and date, in the order of the rows
  QStringList groups;
  // Each group header is the four texts "Operador(a):", name, "Data:", date; the bound keeps the
  // reads at i + 1 to i + 3 in range.
  for (int i = 0; i + 3 < texts.size(); ++i)
    if (texts.at(i) == "Operador(a):") {
      QCOMPARE(texts.at(i + 2), QStringLiteral("Data:"));
      groups << texts.at(i + 1) + " " + texts.at(i + 3);
    }
  // Six rows make four groups: ANA on the 2nd, BETO on the 3rd, then ANA again on the 10th and the
  // 31st, because the groups follow the rows' date order.
  QCOMPARE(groups, (QStringList{"ANA 02/05/2024", "BETO 03/05/2024", "ANA 10/05/2024", "ANA 31/05/2024"}));

  // one line per row: time, routine, operation, history, amount, remark
  const int line = texts.indexOf("09:00:00");
  QVERIFY(line > 0);
  QCOMPARE(texts.mid(line, 6), (QStringList{"09:00:00", "DOC. RECEBER", "B", "PROPOSTA 123 PARC 1", "1.234,50",
                                           "BANCO ITAU"}));
  // The April row stays outside the period in the report too.
  QVERIFY(!texts.contains("FORA DO PERIODO"));
}

void TestAudit::reportWithoutAFilterPrintsNoRows() {
  QString error;
  QVERIFY2(insertRows(&error), qPrintable(error));
  ScriptedMessages messages;
  PreviewCapture preview;
  TFrmRastro screen;
  // The report is asked for without filtering first: it still opens a preview, with no group and
  // no row in it.
  child<QPushButton>(&screen, "btrelatorio")->click();
  QCOMPARE(preview.docs.size(), 1);
  const QStringList texts = allTexts(preview.docs.at(0));
  QVERIFY(!texts.contains("Operador(a):"));
  QVERIFY(!texts.contains("JOSE DA SILVA"));
  QVERIFY(messages.calls.isEmpty());
}

QTEST_MAIN(TestAudit)
#include "tst_audit.moc"
