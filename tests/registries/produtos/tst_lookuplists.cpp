/*
 * Drives each lookup-list screen through its real widgets against a test database and checks the
 * database, the screen's dataset, keyboard focus and the rastro audit rows after every step.
 * initTestCase starts the registry fixture once, and init logs a user in and empties seguros,
 * seguros_clientes and rastro before each test. ListScreen opens a screen by class name and sends
 * it synthetic typing, Tab and double clicks. RecordingMessages answers message boxes from a
 * script. addAndDelete runs once per row of addAndDelete_data, and the last two tests cover name
 * matching and the F12 key.
 */
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/lookuplist.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "data/session.h"
#include "tests/support/screenhelpers.h"
#include "tests/support/registryfixture.h"
#include "tests/support/testdatabase.h"

// The five lookup lists: adding by name, the exact-name rule, F12, and deleting by double click
// with each list's in-use test, messages, confirmation and audit rows.
class TestLookupLists : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void addAndDelete_data();
  void addAndDelete();
  void onlyAnExactNameIsAnExistingEntry();
  void f12TogglesTheActiveFlag();
};

namespace {

// Notes the default button of each box before passing the call on, so a test can check which
// button a confirmation offers first; defaults grows by one for each call made through box.
class RecordingMessages : public ScriptedMessages {
 public:
  Button box(Icon icon, const QString &title, const QString &text, Buttons buttons, Button defaultButton) override {
    defaults << defaultButton;
    return ScriptedMessages::box(icon, title, text, buttons, defaultButton);
  }
  QList<Button> defaults;
};

// Joins every audit row of one routine as pipe-separated fields, with rows separated by ';'.
// Descending operacao puts an "I" row before an "E" row, giving for example "I|ZETA
// TESTE|0|0|;E|ZETA TESTE|0|0|". The result is empty when there are no rows or the query fails.
QString auditRows(const QString &rotina) {
  QSqlQuery q;
  QStringList rows;
  if (execBound(q, "SELECT CONCAT_WS('|', operacao, historico, favorecido, valor, obs) FROM rastro WHERE rotina = ? "
                   "ORDER BY operacao DESC", {rotina}, nullptr))
    while (q.next()) rows << q.value(0).toString();
  return rows.join(';');
}

// One list screen, created by its class name as the menu creates it, shown and active.
struct ListScreen {
  std::unique_ptr<QDialog> dialog;
  LookupListScreen *list = nullptr;
  // qFatal ends the whole run if the class is not a lookup list; the screen must be active so that
  // synthetic keys reach its focus widget, but a timeout only warns.
  explicit ListScreen(const QString &className) : dialog(Screens::create(className, nullptr)) {
    list = qobject_cast<LookupListScreen *>(dialog.get());
    if (!list) qFatal("%s is not a lookup list", qPrintable(className));
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog.get())) qWarning("screen not active");
  }
  // Both finders go by object name and return null if the screen has no such child.
  QLineEdit *name() const { return dialog->findChild<QLineEdit *>("ednome"); }
  RecordGrid *grid() const { return dialog->findChild<RecordGrid *>("DBGrid1"); }
  Dataset *rows() const { return list->dataset(); }
  // Types a name and leaves the field, as the user adds an entry.
  void add(const QString &text) {
    name()->setFocus();
    name()->clear();
    QTest::keyClicks(name(), text);
    QTest::keyClick(name(), Qt::Key_Tab);
  }
  // Linear search over the dataset; returns -1 when no row has that codigo.
  int rowOf(const QVariant &codigo) const {
    for (int r = 0; r < rows()->rowCount(); ++r)
      if (rows()->record(r).value("codigo") == codigo) return r;
    return -1;
  }
  void doubleClick(const QVariant &codigo) {
    const int r = rowOf(codigo);
    // A failure here is recorded and returns from this helper only, so the calling test goes on.
    QVERIFY(r >= 0);
    // Column 1 of the row; scrollTo makes sure visualRect gives an on-screen rectangle to click.
    const QModelIndex index = grid()->model()->index(r, 1);
    grid()->scrollTo(index);
    const QPoint at = grid()->visualRect(index).center();
    // a person's double click: the first click's press and release, then the second
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
  }
};

}  // namespace

// Runs once, before any test function.
void TestLookupLists::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
}

void TestLookupLists::init() {
  Session::instance().login(QStringLiteral("MARIA"));
  QString error;
  // The lookup tables themselves are not emptied, so the tests count their rows before acting.
  QVERIFY2(RegistryFixture::clean({"seguros", "seguros_clientes", "rastro"}, &error), qPrintable(error));
}

// noFirst means the confirmation should default to No. emptiesName means the name field is empty
// after a delete. auditsAdd means adding writes an "I" audit row, which is true only for entities
// and professions.
void TestLookupLists::addAndDelete_data() {
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("rotina");
  QTest::addColumn<bool>("auditsAdd");
  QTest::addColumn<QString>("referrer");  // a row that names the entry: "<table>.<column>"
  QTest::addColumn<QString>("inUse");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("questionTitle");
  QTest::addColumn<bool>("noFirst");
  QTest::addColumn<bool>("emptiesName");
  const QString confirm = "Confima Operação?", item = "Excluir Item?";
  QTest::newRow("administrators") << "TFrmAdministradoras" << "Administradoras" << "adma" << "ADMA" << false
                                  << "seguros.administradora" << "Administradora com Movimentação" << confirm << item
                                  << true << false;
  QTest::newRow("entities") << "TFrmEntidades" << "Cadastro de Entidades" << "entidades" << "ENTIDADE" << true
                            << "seguros_clientes.entidade" << "Entidade com Movimentação"
                            << "Deseja excluir o registro?" << "Velmora" << false << false;
  QTest::newRow("professions") << "TFrmProfissoes" << "Cadastro de Profissões" << "profissoes" << "PROFISSAO" << true
                               << "seguros_clientes.profissao" << "Profissão com Movimentação"
                               << "Deseja excluir o registro?" << "Velmora" << false << false;
  QTest::newRow("regions") << "TFrmRegioes" << "Cadastro de Regiões" << "regiao" << "REGIÃO" << false
                           << "seguros.regiao" << "Região com Movimentação" << confirm << item << true << true;
  QTest::newRow("proposal states") << "TFrmStatusProp" << "Status Propostas" << "statusprop" << "statusprop" << false
                                   << "seguros.status_prop" << "Status com Movimentação" << confirm << item << true
                                   << false;
}

void TestLookupLists::addAndDelete() {
  QFETCH(QString, className);
  QFETCH(QString, caption);
  QFETCH(QString, table);
  QFETCH(QString, rotina);
  QFETCH(bool, auditsAdd);
  QFETCH(QString, referrer);
  QFETCH(QString, inUse);
  QFETCH(QString, question);
  QFETCH(QString, questionTitle);
  QFETCH(bool, noFirst);
  QFETCH(bool, emptiesName);

  RecordingMessages messages;
  ListScreen s(className);
  QCOMPARE(s.dialog->windowTitle(), caption);
  // The table may already hold entries, so all later counts are relative to this one.
  const int before = rows("SELECT COUNT(*) FROM " + table);
  QCOMPARE(s.rows()->rowCount(), before);

  // leaving the name field adds the entry (other columns at their defaults) and waits for the next one
  s.add("zeta teste");
  QCOMPARE(rows("SELECT COUNT(*) FROM " + table), before + 1);
  // Typed in lower case, the name is stored in upper case.
  const QVariant codigo = scalar("SELECT codigo FROM " + table + " WHERE nome = 'ZETA TESTE'");
  QVERIFY(scalar("SELECT ativo FROM " + table + " WHERE codigo = ?", {codigo}).isNull());
  QCOMPARE(s.rows()->rowCount(), before + 1);
  QCOMPARE(s.rows()->record(s.rows()->rowCount() - 1).value("nome").toString(), QStringLiteral("ZETA TESTE"));
  QVERIFY(s.name()->text().isEmpty());
  QCOMPARE(QApplication::focusWidget(), s.name());
  // For lists with auditsAdd false, no audit row is written when an entry is added.
  QCOMPARE(auditRows(rotina), auditsAdd ? QStringLiteral("I|ZETA TESTE|0|0|") : QString());
  QVERIFY(messages.calls.isEmpty());

  // a sale whose product code happens to equal the entry's says nothing about the entry
  QVERIFY(run("INSERT INTO seguros (produto, proposta, seguradora, vendedor, producao) VALUES (?, '1', 1, 0, CURDATE())",
              {codigo}));
  // For example, "seguros_clientes.entidade" splits into the table seguros_clientes and the column
  // entidade.
  const QString referTable = referrer.section('.', 0, 0), referColumn = referrer.section('.', 1, 1);
  QVariant referring;
  // referring receives the new row's key, which is used later to delete exactly that row.
  if (referTable == "seguros")
    QVERIFY(run("INSERT INTO seguros (produto, proposta, seguradora, vendedor, producao, " + referColumn +
                    ") VALUES (0, '2', 1, 0, CURDATE(), ?)",
                {codigo}, &referring));
  else
    QVERIFY(run("INSERT INTO seguros_clientes (nome, " + referColumn + ") VALUES ('SEGURADO', ?)", {codigo}, &referring));

  // While a row names the entry, a double click shows one information box and nothing is deleted.
  s.doubleClick(codigo);
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, inUse);
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Atenção"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Information);
  QCOMPARE(rows("SELECT COUNT(*) FROM " + table + " WHERE codigo = ?", {codigo}), 1);

  // once nothing names it: the confirmation; No keeps it
  QVERIFY(run("DELETE FROM " + referTable + " WHERE codigo = ?", {referring}));
  // Resetting both lists makes index 0 refer to this confirmation. Answering No should leave the
  // entry in place.
  messages.clear();
  messages.defaults.clear();
  messages.answer(QMessageBox::No);
  s.doubleClick(codigo);
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.at(0).text, question);
  QCOMPARE(messages.calls.at(0).title, questionTitle);
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Question);
  QCOMPARE(messages.calls.at(0).buttons, Messages::Buttons(QMessageBox::Yes | QMessageBox::No));
  // For the administrators, regions and proposal-states rows, No is the default button.
  QCOMPARE(messages.defaults.at(0), noFirst ? QMessageBox::No : QMessageBox::Yes);
  QCOMPARE(rows("SELECT COUNT(*) FROM " + table + " WHERE codigo = ?", {codigo}), 1);

  // Yes: the "E" row, the entry gone, the focus back in the name field (emptied by the regions list)
  s.name()->setFocus();
  s.name()->setText(QStringLiteral("ZETA TESTE"));  // an existing name: leaving it adds nothing
  // calls is not cleared, so the Yes confirmation becomes the second recorded call.
  messages.answer(QMessageBox::Yes);
  s.doubleClick(codigo);
  QCOMPARE(messages.calls.size(), 2);
  QCOMPARE(rows("SELECT COUNT(*) FROM " + table + " WHERE codigo = ?", {codigo}), 0);
  QCOMPARE(rows("SELECT COUNT(*) FROM " + table), before);
  QCOMPARE(s.rows()->rowCount(), before);
  // Deleting writes an "E" row for every list, including the lists that do not audit adds.
  QCOMPARE(auditRows(rotina), QString(auditsAdd ? "I|ZETA TESTE|0|0|;" : "") + "E|ZETA TESTE|0|0|");
  QCOMPARE(QApplication::focusWidget(), s.name());
  // The name was filled in just before the delete, so an empty field proves that this list cleared
  // it.
  QCOMPARE(s.name()->text().isEmpty(), emptiesName);
}

// Trace: "NORTE" adds one entry, and "NORTE " adds a second because the trailing space is kept.
// "norte" upper-cases to the first name, so it adds nothing, and neither does a repeated "NORTE"
// or a name made only of blanks. That leaves 2 rows, and the BINARY comparisons tell the two
// apart.
void TestLookupLists::onlyAnExactNameIsAnExistingEntry() {
  QVERIFY(run("DELETE FROM regiao"));
  ScriptedMessages messages;
  ListScreen s("TFrmRegioes");
  s.add("NORTE");
  s.add("NORTE ");  // the server would call these equal; the list does not
  s.add("norte");   // typed in lower case, taken in upper case: the first entry again
  s.add("NORTE");
  s.add("   ");     // blanks name nothing
  QCOMPARE(rows("SELECT COUNT(*) FROM regiao"), 2);
  QCOMPARE(rows("SELECT COUNT(*) FROM regiao WHERE nome = BINARY 'NORTE '"), 1);
  QCOMPARE(rows("SELECT COUNT(*) FROM regiao WHERE nome = BINARY 'NORTE'"), 1);
  QCOMPARE(s.rows()->rowCount(), 2);
  QVERIFY(messages.calls.isEmpty());
}

// Each F12 acts only on the current row: ativo goes from null to S, then N, then S, while the
// other entry stays null.
void TestLookupLists::f12TogglesTheActiveFlag() {
  QVERIFY(run("DELETE FROM profissoes"));
  ListScreen s("TFrmProfissoes");
  s.add("ADVOGADO");
  s.add("MEDICO");
  const QVariant medico = scalar("SELECT codigo FROM profissoes WHERE nome = 'MEDICO'");
  // locate makes MEDICO the current row, which is the row F12 will act on.
  QVERIFY(s.rows()->locate("codigo", medico));
  // Focus must be on the grid for the F12 key to reach it.
  s.grid()->setFocus();
  for (const char *expected : {"S", "N", "S"}) {
    QTest::keyClick(s.grid(), Qt::Key_F12);
    QCOMPARE(scalar("SELECT ativo FROM profissoes WHERE codigo = ?", {medico}).toString(), QString::fromLatin1(expected));
    QCOMPARE(s.rows()->value("codigo"), medico);  // still on the entry toggled
    // Column 2 of the grid shows the active flag, and it must match the database after each
    // toggle.
    QCOMPARE(s.grid()->cellText(s.rows()->row(), 2), QString::fromLatin1(expected));
  }
  QVERIFY(scalar("SELECT ativo FROM profissoes WHERE nome = 'ADVOGADO'").isNull());
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
