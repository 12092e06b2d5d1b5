// The PME import screen's wiring: the menu entry, the lists it fills (the spreadsheets of the imports
// folder among them), the checks on leaving the operator and product, "Importar" doing nothing until the
// three fields are filled, and the import run through the core with its end text or its message.
#include <QtTest>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "app/frmprincipal.h"
#include "app/messages.h"
#include "production/frmplanosaudeempimp.h"
#include "tests/app/menuhelpers.h"
#include "tests/production/proposalsheet.h"
#include "tests/production/salescreentests.h"
#include "tests/support/testdatabase.h"

// Tests the PME proposal import dialog against a test database. Before each test, init empties the
// registry tables and seeds two operators, three products (one inactive) and two suppliers. Each
// screen test then builds the dialog through ImportScreen and drives its combos and button.
// Message boxes are recorded in a ScriptedMessages created in init and dropped in cleanup with the
// screen hook, so no test sees another's calls. Import results are read back from the seguros
// tables and from the Panel1 label.
class TestFrmPlanoSaudeEmpImp : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menuOpensTheScreen();
  void importsFolderFromConfiguration_data();
  void importsFolderFromConfiguration();
  void listsTheOperatorsProductsAndSpreadsheets();
  void leavingAnUnknownOperatorOrProductKeepsTheFocus_data();
  void leavingAnUnknownOperatorOrProductKeepsTheFocus();
  void importRunsOnlyWithTheThreeFields();
  void faultyRowIsShownWithWhatWasImported();

 private:
  // Recreated before every test; the tests read its calls (text, title, icon) to learn which boxes
  // the screen raised.
  std::unique_ptr<ScriptedMessages> messages_;
  // Shared by every test and never emptied, so propostas.xlsx and defeito.csv stay in it for later
  // tests. listsTheOperatorsProductsAndSpreadsheets uses its own folder so that its exact file
  // list is not affected.
  QTemporaryDir folder_;
};

namespace {

// Members are initialised in declaration order, so dialog must stay first: the cast and every
// child lookup below read dialog.get().
struct ImportScreen {
  std::unique_ptr<QDialog> dialog{Screens::create(QStringLiteral("TFrmPlanoSaudeEmpImp"), nullptr)};
  TFrmPlanoSaudeEmpImp *screen = qobject_cast<TFrmPlanoSaudeEmpImp *>(dialog.get());
  QComboBox *seguradora = child<QComboBox>(dialog.get(), "cbseguradora");
  QComboBox *produto = child<QComboBox>(dialog.get(), "cbproduto");
  QComboBox *arquivo = child<QComboBox>(dialog.get(), "cb1");
  QPushButton *importar = child<QPushButton>(dialog.get(), "btrelatorio");
  QLabel *panel = child<QLabel>(dialog.get(), "Panel1");

  explicit ImportScreen(const QString &folder) {
    screen->setImportsFolder(folder);
    // A failed activation only warns, so the test goes on and fails on its own checks, such as the
    // focus one.
    if (!showActive(dialog.get())) qWarning("screen not active");
  }
  // Returns the texts in combo order, so a comparison also checks the sort, e.g. AMIL before
  // BRADESCO.
  QStringList items(QComboBox *c) const {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
};

// Two lines for the same broker and seller. Only the second line's date comes from the caller, so
// one test passes a valid QDate and another passes an impossible date as text, which makes only
// the second line fail.
QList<ProposalSheet::Line> proposals(const QVariant &secondDate) {
  return {{"CORRETORA ALFA", "JOANA", "T-1", "EMPRESA UM", "11111111000191", {}, 2, 100.0, QDate(2024, 5, 2), {}, {}},
          {"CORRETORA ALFA", "JOANA", "T-2", "EMPRESA DOIS", "22222222000191", {}, 3, 200.0, secondDate, {}, {}}};
}

}  // namespace

void TestFrmPlanoSaudeEmpImp::initTestCase() {
  startAsTeste();
  // startAsTeste reports failure without stopping this function, so the function stops here rather
  // than checking the folder after a failed start.
  if (QTest::currentTestFailed()) return;
  QVERIFY(folder_.isValid());
}

void TestFrmPlanoSaudeEmpImp::init() {
  messages_ = std::make_unique<ScriptedMessages>();
  QString error;
  // Emptied before each test so that counts such as count(*) from seguros start at zero.
  QVERIFY2(RegistryFixture::clean({"seguros", "seguros_clientes", "clientes", "produtos", "fornecedores",
                                   "com_prod_filial"},
                                  &error),
           qPrintable(error));
  // The fantasia names fill the operator list. Code 1 is BRADESCO, the 1 in the seguradora column
  // of the imported rows.
  QVERIFY(run("insert into clientes (codigo, nome, fantasia) values (1, 'BRADESCO SAUDE S.A.', 'BRADESCO'), "
              "(2, 'AMIL S.A.', 'AMIL')"));
  // Product 2 is inactive: it is left out of the list, yet it is accepted on leaving the field.
  QVERIFY(run("insert into produtos (codigo, nome, ativo) values (1, 'PME SAUDE', 'S'), (2, 'PME ANTIGO', 'N'), "
              "(3, 'PME DENTAL', 'S')"));
  // Supplier 1 is the broker (produtor 1) and supplier 3 the seller JOANA (vendedor 3), which
  // gives the "|3|1|" in the imported rows.
  QVERIFY(run("insert into fornecedores (codigo, tipo, fantasia, apelido, funcao) values "
              "(1, 'J', 'CORRETORA ALFA', 'ALFA', NULL), (3, 'F', NULL, 'JOANA', 'VENDEDOR')"));
}

void TestFrmPlanoSaudeEmpImp::cleanup() {
  Screens::setHook({});
  messages_.reset();
}

void TestFrmPlanoSaudeEmpImp::menuOpensTheScreen() {
  QStringList opened;
  // Returning Rejected records the dialog without running it, keeping its class name and window
  // title.
  Screens::setHook([&opened](QDialog *d) {
    opened << QString::fromLatin1(d->metaObject()->className()) + u' ' + d->windowTitle();
    return int(QDialog::Rejected);
  });
  TFrmPrincipal window;
  QAction *entry = findMenuAction(window.menuBar(), QStringLiteral("Produção > PME > Importar"));
  QVERIFY(entry);
  entry->trigger();
  QCOMPARE(opened, QStringList{QStringLiteral("TFrmPlanoSaudeEmpImp Importar Propostas PME")});
}

void TestFrmPlanoSaudeEmpImp::importsFolderFromConfiguration_data() {
  QTest::addColumn<QString>("configured");
  QTest::addColumn<QString>("expected");
  QTest::newRow("named in velmora.ini") << "/srv/velmora/propostas" << "/srv/velmora/propostas";
  // An empty value means no key is written, so the default under the user's documents is expected.
  QTest::newRow("the user's documents by default")
      << "" << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora/Propostas PME";
}

void TestFrmPlanoSaudeEmpImp::importsFolderFromConfiguration() {
  QFETCH(QString, configured);
  QFETCH(QString, expected);
  QTemporaryDir config;
  QVERIFY(QDir().mkpath(config.filePath("velmora")));
  if (!configured.isEmpty())
    QSettings(config.filePath("velmora/velmora.ini"), QSettings::IniFormat)
        .setValue("documentos/propostas_pme", configured);
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  // The screen's settings are read under this temporary config home, where velmora/velmora.ini was
  // written.
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  TFrmPlanoSaudeEmpImp screen;
  // Restored straight after construction, so the test only passes if the screen reads the folder
  // while it is being built.
  qputenv("XDG_CONFIG_HOME", previous);
  QCOMPARE(screen.importsFolder(), expected);
}

void TestFrmPlanoSaudeEmpImp::listsTheOperatorsProductsAndSpreadsheets() {
  QTemporaryDir folder;
  // Only spreadsheet and text files are expected to be listed: the pdf and the file without an
  // extension are dropped, and so is the directory pasta.xlsx despite its name.
  for (const char *name : {"b.xlsx", "A.csv", "c.ods", "d.xls", "e.txt", "notas.pdf", "semextensao"}) {
    QFile f(folder.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  QVERIFY(QDir(folder.path()).mkdir("pasta.xlsx"));
  ImportScreen s(folder.path());
  QCOMPARE(s.items(s.seguradora), (QStringList{"AMIL", "BRADESCO"}));
  QCOMPARE(s.items(s.produto), (QStringList{"PME DENTAL", "PME SAUDE"}));
  QCOMPARE(s.items(s.arquivo), (QStringList{"A.csv", "b.xlsx", "c.ods", "d.xls", "e.txt"}));
  // No operator is preselected. Focus starts on the operator combo, or on its line edit when the
  // combo is editable.
  QCOMPARE(s.seguradora->currentText(), QString());
  QWidget *focus = QApplication::focusWidget();
  QVERIFY(focus == s.seguradora || focus == s.seguradora->lineEdit());
}

void TestFrmPlanoSaudeEmpImp::leavingAnUnknownOperatorOrProductKeepsTheFocus_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // empty: none, the focus moves on
  QTest::newRow("unknown operator") << "cbseguradora" << "UNIMED" << "Seguradora não Cadastrada!";
  QTest::newRow("known operator") << "cbseguradora" << "AMIL" << "";
  QTest::newRow("unknown product") << "cbproduto" << "PME OURO" << "Produto não Cadastrado!";
  // an inactive product is not listed, but names a product all the same
  QTest::newRow("inactive product") << "cbproduto" << "PME ANTIGO" << "";
}

void TestFrmPlanoSaudeEmpImp::leavingAnUnknownOperatorOrProductKeepsTheFocus() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  ImportScreen s(folder_.path());
  // The field column names which of the two combos is under test.
  QComboBox *combo = child<QComboBox>(s.dialog.get(), field);
  combo->setFocus();
  // Focus arrives after the window is shown, so the test waits for it before typing.
  QVERIFY(QTest::qWaitFor([&] { return combo->lineEdit()->hasFocus(); }));
  typeText(combo->lineEdit(), typed);
  // Enter leaves the field and runs its exit check.
  pressEnter();
  if (message.isEmpty()) {
    QVERIFY(messages_->calls.isEmpty());
    QVERIFY(!combo->lineEdit()->hasFocus());
    return;
  }
  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(messages_->calls.first().text, message);
  QCOMPARE(messages_->calls.first().title, QStringLiteral("Atenção"));
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Information);
  QVERIFY(combo->lineEdit()->hasFocus());
}

// The sheet has two valid lines, so a full import should create two sales.
void TestFrmPlanoSaudeEmpImp::importRunsOnlyWithTheThreeFields() {
  QString error;
  QVERIFY2(ProposalSheet::write(folder_.filePath("propostas.xlsx"), ProposalSheet::Format::Xlsx,
                                proposals(QDate(2024, 5, 3)), &error),
           qPrintable(error));
  ImportScreen s(folder_.path());
  QVERIFY(s.items(s.arquivo).contains("propostas.xlsx"));
  // Operator and product are filled but no spreadsheet is chosen; the click must then do nothing
  // at all: no rows, no panel text and no message.
  s.seguradora->setEditText("BRADESCO");
  s.produto->setEditText("PME SAUDE");
  s.importar->click();
  QCOMPARE(rows("select count(*) from seguros"), 0);
  QCOMPARE(s.panel->text(), QString());
  QVERIFY(messages_->calls.isEmpty());

  s.arquivo->setCurrentIndex(s.arquivo->findText("propostas.xlsx"));
  s.importar->click();
  QCOMPARE(s.panel->text(), QStringLiteral("Dados Importados..."));
  QVERIFY(messages_->calls.isEmpty());
  // Each row reads proposal|operator|product|seller|broker|company, e.g. T-1|1|1|3|1|EMPRESA UM
  // from the codes seeded in init.
  QCOMPARE(firstColumn("select concat_ws('|', s.proposta, s.seguradora, s.produto, s.vendedor, s.produtor, c.nome) "
                       "from seguros s join seguros_clientes c on c.codigo = s.segurado order by s.proposta"),
           (QStringList{"T-1|1|1|3|1|EMPRESA UM", "T-2|1|1|3|1|EMPRESA DOIS"}));
}

void TestFrmPlanoSaudeEmpImp::faultyRowIsShownWithWhatWasImported() {
  QString error;
  // The CSV holds the same two lines, the second dated 32/05/2024.
  QVERIFY2(ProposalSheet::write(folder_.filePath("defeito.csv"), ProposalSheet::Format::Csv,
                                proposals(QStringLiteral("32/05/2024")), &error),
           qPrintable(error));
  ImportScreen s(folder_.path());
  s.seguradora->setEditText("BRADESCO");
  s.produto->setEditText("PME SAUDE");
  s.arquivo->setCurrentIndex(s.arquivo->findText("defeito.csv"));
  s.importar->click();
  // A single error box names the faulty row and column, while the first line stays imported.
  QCOMPARE(messages_->texts(),
           QStringList{R"(Linha 4, coluna L (Data): o valor "32/05/2024" não é uma data (dd/mm/aaaa).)"});
  QCOMPARE(messages_->calls.first().icon, Messages::Icon::Error);
  // The panel counts what went in before the fault: one proposal, one sale, one company and no
  // broker replaced.
  QCOMPARE(s.panel->text(), QStringLiteral("Propostas importadas: 1; vendas criadas: 1; empresas criadas: 1; "
                                           "produtores substituídos: 0"));
  QCOMPARE(firstColumn("select proposta from seguros"), QStringList{"T-1"});
  // the screen is usable again
  QVERIFY(s.importar->isEnabled() && s.seguradora->isEnabled());
}

QTEST_MAIN(TestFrmPlanoSaudeEmpImp)
#include "tst_frmplanosaudeempimp.moc"
