// velmora --processar-financeiro run as the program itself: the wrong uses, the right of the accounts' menu entry,
// the lines it prints per account, and two runs at once (two workstations at month end) ending as one run.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "tests/app/loginfixture.h"
#include "tests/production/core/commandprocess.h"

namespace {
// The database is created fresh by initTestCase, and the config written there points every
// launched program at it.
const QString kDatabase = QStringLiteral("t_tst_processarfinanceiro");
const QString kPassword = QStringLiteral("SEGR3D");
}  // namespace

// The program is started as a separate process, so each test judges it only by exit code, stdout,
// stderr and the rows it leaves in the database.
class TestProcessarFinanceiro : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void wrongUse_data();
  void wrongUse();
  void userWithoutTheRight();
  void printsEachAccount();
  void twoRunsAtOnce();

 private:
  CommandProcess::Result velmora(const QStringList &arguments);
  // Lives for the whole test case, so every run launched by velmora() or twoRunsAtOnce reads the
  // same configuration folder.
  QTemporaryDir config_;
};

void TestProcessarFinanceiro::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // Both users get the same password, so only the right given here tells them apart: TESOURARIA
  // must be allowed and SEMDIREITO refused.
  QVERIFY2(insertUser(QStringLiteral("TESOURARIA"), kPassword, QStringLiteral("5"), &error), qPrintable(error));
  QVERIFY2(insertUser(QStringLiteral("SEMDIREITO"), kPassword, QStringLiteral("0"), &error), qPrintable(error));
  QVERIFY(config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

// Runs before each test function, so every test starts from the same accounts and movements.
// Emptying rastro lets printsEachAccount count exactly the one trail row of its own run.
void TestProcessarFinanceiro::init() {
  for (const char *table : {"financeiro", "contascorrente", "contascorrente_saldo", "planocontas", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  QVERIFY(run("insert into contascorrente (conta, descricao) values ('BB', 'BANCO DO BRASIL'), ('CX', 'CAIXA')"));
  QVERIFY(run("insert into contascorrente_saldo (conta, ano, saldoant, cred1) values ('BB', '2024', 1000, 500)"));
  QVERIFY(run("insert into planocontas (codigo, descricao, chave) values ('1', 'ATIVO', '1'), ('11', 'C', '11'), "
              "('111', 'D', '111'), ('11101', 'B', '11101'), ('11101001', 'BB', '11101001')"));
  // 400 movements of February 2024 (leap day included) in the two accounts, all booked to 11101001
  QVERIFY(run("insert into financeiro (conta, data, tipo, credito, debito, planoconta) "
              "select if(seq mod 2 = 0, 'BB', 'CX'), date_add('2024-02-01', interval seq mod 29 day), "
              "if(seq mod 4 = 0, 'D', 'C'), if(seq mod 4 = 0, null, 1.01), if(seq mod 4 = 0, 2.5, null), '11101001' "
              "from seq_1_to_400"));
}

CommandProcess::Result TestProcessarFinanceiro::velmora(const QStringList &arguments) {
  // Each run waits at most 60000 ms.
  return CommandProcess::run(VELMORA_EXECUTABLE, QStringList{"--processar-financeiro"} + arguments,
                             CommandProcess::environment(config_.path(), kPassword), 60000);
}

void TestProcessarFinanceiro::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("said");
  QTest::newRow("month 13") << QStringList{"--mes", "13", "--ano", "2024", "--usuario", "TESOURARIA"}
                            << "Mês inválido: informe um mês de 1 a 12.";
  QTest::newRow("month 0") << QStringList{"--mes", "0", "--ano", "2024", "--usuario", "TESOURARIA"}
                           << "Mês inválido: informe um mês de 1 a 12.";
  // Unlike the range errors, a month that does not parse is echoed back in the message as it was
  // given.
  QTest::newRow("a month that is no number") << QStringList{"--mes", "3;", "--ano", "2024", "--usuario", "TESOURARIA"}
                                             << "Mês inválido: 3;";
  QTest::newRow("no year") << QStringList{"--mes", "3", "--usuario", "TESOURARIA"}
                           << "Para realizar este procedimento, Preencha o Mês e o Ano";
  QTest::newRow("no user") << QStringList{"--mes", "3", "--ano", "2024"} << "Informe o usuário com --usuario NOME.";
  // An option the command does not know is refused even when every required one is present.
  QTest::newRow("unknown option") << QStringList{"--mes", "3", "--ano", "2024", "--contas", "--usuario", "TESOURARIA"}
                                  << "Opção desconhecida: --contas";
}

void TestProcessarFinanceiro::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, said);
  const CommandProcess::Result r = velmora(arguments);
  // Wrong use exits with 2, unlike the refused user's 1, and the usage line follows the message.
  QCOMPARE(r.code, 2);
  QVERIFY2(r.err.startsWith(said), qPrintable(r.err));
  QVERIFY(r.err.contains("Uso: velmora --processar-financeiro --mes M --ano AAAA [--plano-contas] --usuario NOME"));
  // Only BB's row from init remains, so a refused run wrote no balance.
  QCOMPARE(rows("select count(*) from contascorrente_saldo"), 1);
}

void TestProcessarFinanceiro::userWithoutTheRight() {
  const CommandProcess::Result r = velmora({"--mes", "2", "--ano", "2024", "--usuario", "SEMDIREITO"});
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains("Acesso não permitido"), qPrintable(r.err));
  QCOMPARE(rows("select count(*) from contascorrente_saldo"), 1);
}

void TestProcessarFinanceiro::printsEachAccount() {
  const CommandProcess::Result r = velmora({"--mes", "2", "--ano", "2024", "--plano-contas", "--usuario", "TESOURARIA"});
  // On a failed run, its stderr becomes the failure message.
  QVERIFY2(r.code == 0, qPrintable(r.err));
  // BB: the even movements, 100 credits of 1,01 and 100 debits of 2,50 (every fourth); CX: the odd ones, all credits
  QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
           (QStringList{"BB BANCO DO BRASIL: entradas 101,00; saídas 250,00; saldo 1.351,00",
                        "CX CAIXA: entradas 202,00; saídas 0,00; saldo 202,00",
                        "Mês 02/2024 processado: 2 conta(s); plano de contas: 1 código(s) com movimento"}));
  // Every movement is booked to 11101001, yet the top code '1' also gets 303 = 101,00 + 202,00.
  QCOMPARE(scalar("select cred2 from planocontas where codigo = '1'").toDouble(), 303.0);
  // Exactly one trail row, carrying the operator given with --usuario.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'PROC FINANCEIRO' and operador = 'TESOURARIA'"), 1);
}

void TestProcessarFinanceiro::twoRunsAtOnce() {
  // Start from 999 so the totals below can only come from a recomputation; adding on top would
  // leave more than 303 and 250.
  QVERIFY(run("update planocontas set cred2 = 999, deb2 = 999"));
  // Both processes are started before either is waited on, so their runs overlap.
  QProcess runs[2];
  for (QProcess &p : runs) {
    p.setProcessEnvironment(CommandProcess::environment(config_.path(), kPassword));
    p.start(VELMORA_EXECUTABLE,
            {"--processar-financeiro", "--mes", "2", "--ano", "2024", "--plano-contas", "--usuario", "TESOURARIA"});
  }
  for (QProcess &p : runs) {
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
  }
  // The expected totals are a single run's, 303 credits (101 + 202) and 250 debits on every level
  // of the code chain. Two runs adding up would give 606 and 500.
  QCOMPARE(firstColumn("select concat(codigo, ' ', cred2, ' ', deb2) from planocontas order by codigo"),
           (QStringList{"1 303 250", "11 303 250", "111 303 250", "11101 303 250", "11101001 303 250"}));
  // CX had no balance row before the runs. Exactly two rows mean the two runs created CX's row
  // only once.
  QCOMPARE(firstColumn("select concat(conta, ' ', cred2, ' ', deb2) from contascorrente_saldo order by conta"),
           (QStringList{"BB 101 250", "CX 202 0"}));
}

QTEST_GUILESS_MAIN(TestProcessarFinanceiro)
#include "tst_processarfinanceiro.moc"
