// The closed period's commands run as the program itself: a level-5 user closes and reopens, with an audit
// row each; a lower level, a wrong password and a wrong use change nothing.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "tests/production/core/commandprocess.h"

namespace {

// A database name used only by this test, so its fresh copy does not collide with other tests'
// databases.
const QString kDatabase = QStringLiteral("t_tst_fecharperiodo");

}  // namespace

class TestFecharPeriodo : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void commands_data();
  void commands();
  void twoAtOnce();

 private:
  // Holds the configuration the launched program reads to reach kDatabase.
  QTemporaryDir config_;
};

void TestFecharPeriodo::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // Both users store the scrambled "SENHA1" and differ only in the parameters level, 5 and 4; the
  // typed "senha1" in the rows below is accepted, so the check does not depend on case here.
  QVERIFY(run("insert into usuarios (nome, senha, parametros) values ('CHEFE', ?, '5'), ('AUXILIAR', ?, '4')",
              {Scramble::scramble("SENHA1"), Scramble::scramble("SENHA1")}));
  QVERIFY(config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

// Exit code 0 means the change was made, 1 a refusal by rights or password, and 2 a wrong use. For
// example, 31/02/2024 is not a calendar date, so it gives 2, as does giving both commands.
void TestFecharPeriodo::commands_data() {
  QTest::addColumn<QString>("before");  // the stored closing date, yyyy-mm-dd or empty
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("password");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("said");  // standard output on success, else standard error's first line
  QTest::addColumn<QString>("after");
  QTest::newRow("closed") << "" << QStringList{"--fechar-periodo", "31/03/2024", "--usuario", "CHEFE"} << "senha1"
                          << 0 << "Período fechado até 31/03/2024" << "2024-03-31";
  // Options may come in any order, and the closing date may move earlier than the stored one.
  QTest::newRow("moved back") << "2024-03-31" << QStringList{"--usuario", "CHEFE", "--fechar-periodo", "29/02/2024"}
                              << "senha1" << 0 << "Período fechado até 29/02/2024" << "2024-02-29";
  QTest::newRow("reopened") << "2024-03-31" << QStringList{"--reabrir-periodo", "--usuario", "CHEFE"} << "senha1" << 0
                            << "Nenhum período fechado." << "";
  QTest::newRow("level 4") << "2024-03-31" << QStringList{"--reabrir-periodo", "--usuario", "AUXILIAR"} << "senha1"
                           << 1 << "Somente usuários com nível 5 em Parâmetros podem fechar ou reabrir o período"
                           << "2024-03-31";
  QTest::newRow("wrong password") << "" << QStringList{"--fechar-periodo", "31/03/2024", "--usuario", "CHEFE"}
                                  << "outra" << 1 << "Acesso não permitido" << "";
  QTest::newRow("no date") << "" << QStringList{"--fechar-periodo", "31/02/2024", "--usuario", "CHEFE"} << "senha1"
                           << 2 << "Data inválida: 31/02/2024" << "";
  QTest::newRow("both at once") << "" << QStringList{"--fechar-periodo", "31/03/2024", "--reabrir-periodo", "--usuario",
                                                     "CHEFE"}
                                << "senha1" << 2 << "Informe --fechar-periodo dd/mm/aaaa ou --reabrir-periodo." << "";
}

void TestFecharPeriodo::commands() {
  QFETCH(QString, before);
  QFETCH(QStringList, arguments);
  QFETCH(QString, password);
  QFETCH(int, code);
  QFETCH(QString, said);
  QFETCH(QString, after);
  // nullif turns an empty before into NULL, which means no period is closed.
  QVERIFY(run("update parametros set periodo_fechado = nullif(?, '')", {before}));
  // Emptied so the count at the end sees only this run's audit rows.
  QVERIFY(run("delete from rastro"));
  const CommandProcess::Result result =
      CommandProcess::run(VELMORA_EXECUTABLE, arguments, config_.path(), password);
  QCOMPARE(result.code, code);
  if (code == 0) {
    QCOMPARE(result.out, said + u'\n');
    QCOMPARE(result.err, QString());
  } else {
    QCOMPARE(result.err.section(u'\n', 0, 0), said);
  }
  QCOMPARE(scalar("select coalesce(date_format(periodo_fechado, '%Y-%m-%d'), '') from parametros").toString(), after);
  // One audit row exactly when the stored date changed, none otherwise. For example, "closed" goes
  // from empty to 2024-03-31 and writes one, while "level 4" keeps 2024-03-31 and writes none.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PARAMETROS'"), before == after ? 0 : 1);
}

// Two workstations changing the date at once: the parameters row is locked, so each change reads the date the
// other left and both are audited with it.
void TestFecharPeriodo::twoAtOnce() {
  QVERIFY(run("update parametros set periodo_fechado = '2024-01-31'"));
  QVERIFY(run("delete from rastro"));
  QProcess first, second;
  // Both processes start before either is waited on, so their changes run at the same time.
  for (auto &[process, day] : {std::pair<QProcess *, QString>{&first, "29/02/2024"}, {&second, "31/03/2024"}}) {
    process->setProcessEnvironment(CommandProcess::environment(config_.path(), "senha1"));
    process->start(VELMORA_EXECUTABLE, {"--fechar-periodo", day, "--usuario", "CHEFE"});
  }
  for (QProcess *process : {&first, &second}) {
    process->closeWriteChannel();
    // Up to 60 seconds each; a run that never ends fails the test instead of hanging it.
    QVERIFY(process->waitForFinished(60000));
    QCOMPARE(process->exitCode(), 0);
  }
  const QString last = scalar("select date_format(periodo_fechado, '%d/%m/%Y') from parametros").toString();
  // Whichever date was stored last, the other one was written first.
  const QString other = last == QLatin1String("29/02/2024") ? "31/03/2024" : "29/02/2024";
  // the change written last found the other's date before it
  const QStringList audit = firstColumn("select historico from rastro where rotina = 'PARAMETROS' order by hora");
  QCOMPARE(audit.size(), 2);
  QVERIFY2(audit.filter(QStringLiteral("até %1 (antes: 31/01/2024)").arg(other)).size() == 1, qPrintable(audit.join('\n')));
  QVERIFY2(audit.filter(QStringLiteral("até %1 (antes: %2)").arg(last, other)).size() == 1, qPrintable(audit.join('\n')));
}

QTEST_GUILESS_MAIN(TestFecharPeriodo)
#include "tst_fecharperiodo.moc"
