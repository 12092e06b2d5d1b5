/*
 * Checks the frame of the main window TFrmPrincipal: the menu's order, tool buttons, status-bar
 * panels, clock, version text, first showing, closing question and entries without a registered
 * screen. init builds a new window and sets a Screens hook that records the class name of each
 * dialog passed to it and returns Accepted. showLoggedIn swaps in a hook that logs ADMIN in for
 * the login dialog and rejects every other dialog. The tests read the menu bar through flatten,
 * the tool bar, the panels through panelText, and the window title, which ends in the brokerage
 * name from parametros once someone is logged in. Questions are answered by ScriptedMessages.
 */
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "app/frmbemvindo.h"
#include "app/frmprincipal.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/screens.h"
#include "data/session.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/support/testdatabase.h"

namespace {

// The menu bar as lines: "[name]" for a sub-menu, "---" for a separator, the caption for an entry.
void flatten(const QList<QAction *> &actions, const QString &prefix, QStringList *out) {
  // Each level adds "caption > " to the prefix, so a sub-menu writes "Produção > [PME]" and then
  // its entries as "Produção > PME > Cadastro".
  for (QAction *a : actions) {
    if (a->isSeparator())
      *out << prefix + QStringLiteral("---");
    else if (a->menu()) {
      *out << prefix + u'[' + a->text() + u']';
      flatten(a->menu()->actions(), prefix + a->text() + QStringLiteral(" > "), out);
    } else
      *out << prefix + a->text();
  }
}

}  // namespace

// The main window's frame: menu order, tool buttons, status bar, clock, first showing and closing.
class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void menuHasEveryEntryInOrder();
  void toolButtonsInOrder();
  void statusBarPanels();
  void statusBarReadableAt1280();
  void clockShowsDateAndTime();
  void firstShowingLogsInAndNamesTheBrokerage();
  void escapeAtTheLoginEndsWithoutQuestion();
  void versionText();
  void closingAsks_data();
  void closingAsks();
  void entryWithoutItsScreenIsDisabled();

 private:
  // Shows the window and lets its first showing log ADMIN in without driving the login's fields.
  void showLoggedIn();

  std::unique_ptr<ScriptedMessages> messages_;
  std::unique_ptr<TFrmPrincipal> window_;
  // Class names of the dialogs handed to the hook, in the order they came.
  QStringList opened_;
};

void TestMainWindow::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  // Closing a window here must not end the test program's own event loops.
  QApplication::setQuitOnLastWindowClosed(false);
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("5"), &error),
           qPrintable(error));
  QSqlQuery q;
  // Every row of parametros gets the brokerage name that the title must end with.
  QVERIFY(q.exec(QStringLiteral("UPDATE parametros SET fantasia = 'CORRETORA MODELO'")));
}

void TestMainWindow::init() {
  Session::instance().clear();
  opened_.clear();
  messages_ = std::make_unique<ScriptedMessages>();
  window_ = std::make_unique<TFrmPrincipal>();
  // The hook's return value stands for the dialog's result.
  Screens::setHook([this](QDialog *d) {
    opened_ << QString::fromLatin1(d->metaObject()->className());
    return int(QDialog::Accepted);
  });
}

void TestMainWindow::showLoggedIn() {
  Screens::setHook([](QDialog *d) {
    // Any dialog other than the login is rejected; the login logs ADMIN in and is accepted.
    if (!qobject_cast<TFrmBemVindo *>(d)) return int(QDialog::Rejected);
    Session::instance().login(QStringLiteral("ADMIN"));
    return int(QDialog::Accepted);
  });
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // Polled, because the login runs after the first showing and only then does the title change.
  QTRY_VERIFY(window_->windowTitle().endsWith(QStringLiteral(": CORRETORA MODELO")));
  QVERIFY(messages_->calls.isEmpty());
}

void TestMainWindow::cleanup() {
  // The hook is cleared before the window is destroyed, so it never captures a test that has
  // ended.
  Screens::setHook({});
  window_.reset();
  messages_.reset();
}

void TestMainWindow::menuHasEveryEntryInOrder() {
  const QStringList expected{
      "[Cadastro]",
      "Cadastro > Administradoras",
      "Cadastro > Clientes/Seguradoras",
      "Cadastro > Entidades",
      "Cadastro > Produtores/Vendedores",
      "Cadastro > Produtos",
      "Cadastro > Profissões",
      "Cadastro > Regiões",
      "Cadastro > Status Propostas",
      "Cadastro > ---",
      "Cadastro > Usuários",
      "Cadastro > Parâmetros",
      "[Produção]",
      "Produção > [Individual/Adesão]",
      "Produção > Individual/Adesão > Cadastro",
      "Produção > Individual/Adesão > Relatório",
      "Produção > Individual/Adesão > Curva ABC",
      "Produção > [PME]",
      "Produção > PME > Cadastro",
      "Produção > PME > Relatório",
      "Produção > PME > Curva ABC",
      "Produção > PME > ---",
      "Produção > PME > Importar",
      "Produção > [AUTO/RE/Consorcio/Vidas]",
      "Produção > AUTO/RE/Consorcio/Vidas > Cadastro",
      "Produção > AUTO/RE/Consorcio/Vidas > Clientes Seguro Auto",
      "Produção > AUTO/RE/Consorcio/Vidas > ---",
      "Produção > AUTO/RE/Consorcio/Vidas > Relatório de Produção Auto/RE/Consórcio/Vidas",
      "Produção > AUTO/RE/Consorcio/Vidas > Relatório de Comissão Auto/RE/Consórcio/Vidas",
      "Produção > AUTO/RE/Consorcio/Vidas > Relatório - Curva ABC Auto/RE/Consórcio/Vidas",
      "Produção > ---",
      "Produção > Consultar Segurado/Terceiro",
      "Produção > ---",
      "Produção > Metas",
      "[Movimentação]",
      "Movimentação > Conta do Vendedor",
      "Movimentação > ---",
      "Movimentação > Alterar Comissões",
      "Movimentação > Baixar Extrato de Comissões",
      "Movimentação > Baixar/Antecipar Parcela Manualmente",
      "Movimentação > Comissão de Seguradora/Corretora",
      "Movimentação > Comissionamento Personalizado",
      "Movimentação > Conciliação de Comissões",
      "Movimentação > ---",
      "Movimentação > [Relatórios]",
      "Movimentação > Relatórios > Pagamento Vendedores",
      "[Financeiro]",
      "Financeiro > Documentos a Receber",
      "Financeiro > Documentos a Pagar",
      "Financeiro > Fluxo de Caixa",
      "Financeiro > Fornecedores",
      "Financeiro > Plano de Contas",
      "Financeiro > Contas Corrente",
      "Financeiro > Centro de Custo",
      "Financeiro > ---",
      "Financeiro > [Relatórios]",
      "Financeiro > Relatórios > Resumo Financeiro",
      "[Ferramentas]",
      "Ferramentas > Agenda",
      "Ferramentas > Alterar Senha",
      "Ferramentas > Auditoria",
      "Ferramentas > ---",
      "Ferramentas > Conectar BD",
      "Ferramentas > Finalizar Excel",
      "Sair",
  };
  QStringList actual;
  flatten(window_->menuBar()->actions(), {}, &actual);
  // Separators count as lines, so a moved separator fails the comparison as a moved entry would.
  QCOMPARE(actual, expected);
}

void TestMainWindow::toolButtonsInOrder() {
  showLoggedIn();
  // Registered after the window was built, the buttons' screens enable them; "Doc Pagar" stays without.
  for (const ToolButtonEntry &b : mainToolButtons()) {
    // tbdocpagar is skipped, so its screen stays unregistered and the button keeps its "Em
    // construção" tip in the expected list.
    if (b.objectName == QLatin1String("tbdocpagar")) continue;
    // Finds the screen named by the menu entry whose path the button shares; an empty name
    // registers nothing.
    const QString screen = [&] {
      for (const MenuEntry &e : mainMenu())
        if (e.path() == b.entryPath) return e.screen;
      return QString();
    }();
    if (!screen.isEmpty() && !Screens::has(screen)) Screens::add(screen, [](QWidget *parent) { return new QDialog(parent); });
  }
  // Left to right as the tool bar holds them (a narrow screen folds the last ones into its extension).
  auto *bar = window_->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
  QVERIFY(bar);
  QStringList captions;
  for (QAction *a : bar->actions())
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
      captions << b->text() + QStringLiteral(" / ") + b->toolTip();
  QCOMPARE(captions,
           (QStringList{
               "Vendedores / Cadastro de Vendedores/Produtores", "P.M.E. / Plano de Saúde Empresarial",
               "Adesão / Plano de Saúde Individual/Adesão", "Baixar Extrato de Comissões / Baixar Extrato de Comissões",
               "Conta do Vendedor / Conta do Vendedor", "Pagamento Vendedores / Pagamento Vendedores",
               "Doc Receber / Documentos a Receber", "Doc Pagar / Em construção", "Sair / Sair do sistema"}));
}

void TestMainWindow::statusBarPanels() {
  auto *sb = window_->findChild<QStatusBar *>(QStringLiteral("sb"));
  QVERIFY(sb);
  // Minimum widths for panels 0 to 7; a panel with no text must be exactly its width.
  const int widths[] = {90, 85, 50, 140, 500, 250, 150, 50};
  // Exactly eight labels named sbPanel followed by one digit.
  const QList<QLabel *> panels = sb->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^sbPanel\\d$")));
  QCOMPARE(panels.size(), 8);
  QCOMPARE(window_->panelText(2), QStringLiteral("Usuário:"));
  QCOMPARE(window_->panelText(4), QStringLiteral("Suporte: procure o administrador do sistema da corretora"));
  QVERIFY(window_->panelText(3).isEmpty());
  QVERIFY(window_->panelText(7).isEmpty());
  // Logging in fills panel 3 with the user and panel 7 with the brokerage, without a new window.
  Session::instance().login(QStringLiteral("MARIA"));
  QCOMPARE(window_->panelText(3), QStringLiteral("MARIA"));
  QCOMPARE(window_->panelText(7), QStringLiteral("1"));
  QVERIFY(window_->panelText(6).isEmpty());
  for (int i = 0; i < 8; ++i) {
    auto *panel = sb->findChild<QLabel *>(QStringLiteral("sbPanel%1").arg(i));
    QVERIFY(panel);
    // The panel's width, or more when its text needs it: a date is never cut.
    QVERIFY(panel->sizeHint().width() >= widths[i]);
    if (panel->text().isEmpty()) QCOMPARE(panel->sizeHint().width(), widths[i]);
  }
}

void TestMainWindow::statusBarReadableAt1280() {
  Session::instance().login(QStringLiteral("ADMINISTRADOR DA CORRETORA"));
  window_->setWindowState(Qt::WindowNoState);
  // Polled, because the window system may apply the geometry after the window is shown.
  window_->setGeometry(0, 0, 1280, 720);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QTRY_COMPARE(window_->width(), 1280);
  auto *sb = window_->findChild<QStatusBar *>(QStringLiteral("sb"));
  auto *tool = window_->findChild<QToolButton *>(QStringLiteral("tbsair"));
  QVERIFY(sb && tool);
  // Every panel must stay visible, wide enough for its whole text and inside the bar's right edge,
  // and the date and time must keep their labels.
  const auto check = [&](const char *when) {
    for (int i = 0; i < 8; ++i) {
      auto *panel = sb->findChild<QLabel *>(QStringLiteral("sbPanel%1").arg(i));
      const QString what = QStringLiteral("%1, panel %2 \"%3\"").arg(QLatin1String(when)).arg(i).arg(panel->text());
      QVERIFY2(panel->isVisible(), qPrintable(what));
      QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()), qPrintable(what));
      QVERIFY2(panel->geometry().right() <= sb->contentsRect().right(), qPrintable(what));
    }
    QCOMPARE(window_->panelText(3), QStringLiteral("ADMINISTRADOR DA CORRETORA"));
    QVERIFY(window_->panelText(0).startsWith(QStringLiteral("Data: ")));
    QVERIFY(window_->panelText(1).startsWith(QStringLiteral("Hora: ")));
  };
  check("at rest");
  // The mouse over a tool button, and a tip sent to the bar as a menu entry's hint would be.
  QTest::mouseMove(tool);
  // A status tip like the one a menu entry's hint sends; the panels must stay readable while it is
  // shown.
  QStatusTipEvent tip(QStringLiteral("Sair do sistema"));
  QCoreApplication::sendEvent(window_.get(), &tip);
  QCoreApplication::processEvents();
  check("with a hint shown");
}

void TestMainWindow::clockShowsDateAndTime() {
  const QRegularExpression date(QStringLiteral("^Data: (\\d{2}/\\d{2}/\\d{4})$"));
  const QRegularExpression time(QStringLiteral("^Hora: (\\d{2}):(\\d{2}):(\\d{2})$"));
  QTRY_VERIFY2(date.match(window_->panelText(0)).hasMatch(), qPrintable(window_->panelText(0)));
  QVERIFY2(time.match(window_->panelText(1)).hasMatch(), qPrintable(window_->panelText(1)));
  // The clock keeps running: within a little over a second the seconds change.
  const QString before = window_->panelText(1);
  // Up to 2.5 seconds, so at least one change of seconds falls inside the wait.
  QTRY_VERIFY_WITH_TIMEOUT(window_->panelText(1) != before, 2500);
  // The date panel uses day/month/year with two digits each and a four-digit year.
  QCOMPARE(window_->panelText(0),
           QStringLiteral("Data: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void TestMainWindow::firstShowingLogsInAndNamesTheBrokerage() {
  // The login is driven through its fields, as typed.
  Screens::setHook([this](QDialog *d) {
    opened_ << QString::fromLatin1(d->metaObject()->className());
    auto *login = qobject_cast<TFrmBemVindo *>(d);
    if (!login) return int(QDialog::Rejected);
    // Fills the fields and calls their exit handlers directly, then returns whatever result the
    // login set.
    login->findChild<QLineEdit *>(QStringLiteral("edusuario"))->setText(QStringLiteral("ADMIN"));
    login->edusuarioExit();
    login->findChild<QLineEdit *>(QStringLiteral("edsenha"))->setText(QStringLiteral("ADMIN"));
    login->edsenhaExit();
    return login->result();
  });
  QCOMPARE(window_->windowTitle(), QStringLiteral("Velmora - Sistema Integrado de Gestão"));
  // The window is maximized before its first showing.
  QVERIFY(window_->windowState() & Qt::WindowMaximized);
  window_->show();
  QTRY_COMPARE(opened_, QStringList{QStringLiteral("TFrmBemVindo")});
  QCOMPARE(messages_->texts(), QStringList());
  QCOMPARE(window_->windowTitle(), QStringLiteral("Velmora - Sistema Integrado de Gestão: CORRETORA MODELO"));
  QCOMPARE(window_->panelText(3), QStringLiteral("ADMIN"));
  QCOMPARE(window_->panelText(7), QStringLiteral("1"));
  // No program file "velmora" stands beside the test program.
  QCOMPARE(window_->panelText(5), QStringLiteral("Versão: Nome de Arquivo Inválido"));
  QVERIFY(window_->isVisible());
  // A second showing does not log in again.
  window_->hide();
  // Hiding and showing again must not send another login to the hook.
  window_->show();
  QTest::qWait(50);
  QCOMPARE(opened_.size(), 1);
}

void TestMainWindow::escapeAtTheLoginEndsWithoutQuestion() {
  Screens::setHook([](QDialog *d) {
    auto *login = qobject_cast<TFrmBemVindo *>(d);
    if (!login) return int(QDialog::Accepted);
    // Escape in the user field before any failure ends the login, and the window then hides with
    // no question.
    QTest::keyClick(login->findChild<QLineEdit *>(QStringLiteral("edusuario")), Qt::Key_Escape);
    return login->result();
  });
  window_->show();
  QTRY_VERIFY(!window_->isVisible());
  QCOMPARE(messages_->texts(), QStringList());
  QCOMPARE(window_->windowTitle(), QStringLiteral("Velmora - Sistema Integrado de Gestão"));
}

void TestMainWindow::versionText() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QFile program(dir.filePath(QStringLiteral("velmora")));
  QVERIFY(program.open(QIODevice::WriteOnly));
  program.write("x");
  program.flush();
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
  // The file's modification time is written as day/month/year, then hours, minutes and seconds,
  // each two digits except the four-digit year.
  QVERIFY(program.setFileTime(when, QFileDevice::FileModificationTime));
  program.close();
  QCOMPARE(TFrmPrincipal::versionText(program.fileName()), QStringLiteral("Versão: 05/03/2024 14:07:09"));
  // A path with no file gives the fixed invalid-name text.
  QCOMPARE(TFrmPrincipal::versionText(dir.filePath(QStringLiteral("ausente"))),
           QStringLiteral("Versão: Nome de Arquivo Inválido"));
}

void TestMainWindow::closingAsks_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("answer");
  QTest::newRow("close box, No") << "close" << int(QMessageBox::No);
  QTest::newRow("close box, Yes") << "close" << int(QMessageBox::Yes);
  QTest::newRow("menu Sair, No") << "menu" << int(QMessageBox::No);
  QTest::newRow("menu Sair, Yes") << "menu" << int(QMessageBox::Yes);
  QTest::newRow("button Sair, Yes") << "button" << int(QMessageBox::Yes);
}

void TestMainWindow::closingAsks() {
  QFETCH(QString, how);
  QFETCH(int, answer);
  showLoggedIn();
  const QString title = window_->windowTitle();

  // The answer is scripted before the close, so the question asked during it takes this button.
  messages_->answer(static_cast<QMessageBox::StandardButton>(answer));
  if (how == QLatin1String("close"))
    window_->close();
  else if (how == QLatin1String("menu"))
    findMenuAction(window_->menuBar(), QStringLiteral("Sair"))->trigger();
  else
    window_->findChild<QToolButton *>(QStringLiteral("tbsair"))->click();

  QCOMPARE(messages_->calls.size(), 1);
  QCOMPARE(messages_->calls[0].text, QStringLiteral("Deseja sair do sistemas"));
  QCOMPARE(messages_->calls[0].title, QStringLiteral("Atenção"));
  QCOMPARE(messages_->calls[0].icon, Messages::Icon::Question);
  QCOMPARE(messages_->calls[0].buttons, QMessageBox::Yes | QMessageBox::No);
  // Only the answer No keeps the window; the title and user stay either way.
  QCOMPARE(window_->isVisible(), answer == QMessageBox::No);
  QCOMPARE(window_->windowTitle(), title);
  QCOMPARE(window_->panelText(3), QStringLiteral("ADMIN"));
}

void TestMainWindow::entryWithoutItsScreenIsDisabled() {
  // No screen of the core registers under these names in this test program.
  QVERIFY(!Screens::has(QStringLiteral("TFrmAdministradoras")));
  QVERIFY(!Screens::has(QStringLiteral("TFrmPagar")));
  Session::instance().login(QStringLiteral("ADMIN"));
  QAction *entry = findMenuAction(window_->menuBar(), QStringLiteral("Cadastro > Administradoras"));
  auto *button = window_->findChild<QToolButton *>(QStringLiteral("tbdocpagar"));
  QVERIFY(entry && button);
  // An entry without its screen is disabled with the tip "Em construção", and its menu shows tips
  // so the tip can be seen.
  QVERIFY(!entry->isEnabled());
  QCOMPARE(entry->toolTip(), QStringLiteral("Em construção"));
  QVERIFY(findMenuAction(window_->menuBar(), QStringLiteral("Cadastro"))->menu()->toolTipsVisible());
  QVERIFY(!button->isEnabled());
  QCOMPARE(button->toolTip(), QStringLiteral("Em construção"));
  // Triggering the disabled entry and clicking the disabled button must open nothing and show
  // nothing.
  entry->trigger();
  button->click();
  QCOMPARE(opened_, QStringList());
  QCOMPARE(messages_->texts(), QStringList());
  // Entries that open no screen keep working.
  QVERIFY(findMenuAction(window_->menuBar(), QStringLiteral("Ferramentas > Conectar BD"))->isEnabled());
  QVERIFY(findMenuAction(window_->menuBar(), QStringLiteral("Sair"))->isEnabled());
  QVERIFY(window_->findChild<QToolButton *>(QStringLiteral("tbsair"))->isEnabled());

  // Registering the screen is all it takes: the entry opens it, through the gate.
  Screens::add(QStringLiteral("TFrmAdministradoras"), [](QWidget *parent) { return new QDialog(parent); });
  // Registering the screen enables the entry at once, with no new window.
  QVERIFY(entry->isEnabled());
  QVERIFY(entry->toolTip() != QStringLiteral("Em construção"));
  entry->trigger();
  // The entry opens its screen through the hook, which records the plain QDialog made by the
  // factory.
  QCOMPARE(opened_, QStringList{QStringLiteral("QDialog")});
  // The button's screen, TFrmPagar, is still unregistered, so the button stays disabled.
  QVERIFY(!button->isEnabled());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
