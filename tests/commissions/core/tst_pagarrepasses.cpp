// velmora --pagar-repasses run as the program itself, on a database of its own named in a velmora.ini of a
// temporary configuration folder: wrong uses, refusals, a simulation that writes nothing and a run that
// prints what it paid to each producer.
#include <QtTest>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "tests/production/core/commandprocess.h"
#include "tests/support/testdatabase.h"

class TestPagarRepasses : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void wrongUse_data();
  void wrongUse();
  void refused_data();
  void refused();
  void simulatesThenPays();

 private:
  // The user defaults to PAGADOR, the account with full movement rights, so only the refusal rows
  // have to name another user.
  CommandProcess::Result velmora(const QStringList &arguments, const QString &user = QStringLiteral("PAGADOR"));
  QTemporaryDir config_;
  // Codes of the two producers, filled in by initTestCase and embedded in the expected output
  // lines, since the program prints each producer's code next to its name.
  int alfa_ = 0, beta_ = 0;
};

namespace {

// Named explicitly so that the database opened here and the one written into velmora.ini for the
// child process are the same.
const QString kDatabase = QStringLiteral("t_tst_pagarrepasses");
// January 2026 in the dd/MM/yyyy form the command accepts; most cases add a payment date to this
// period.
const QStringList kJanuary{"--de", "01/01/2026", "--ate", "31/01/2026"};

}  // namespace

void TestPagarRepasses::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // the payment's menu entry asks for full movement rights
  QVERIFY(run("insert into usuarios (nome, senha, movimentacao) values ('PAGADOR', ?, '5'), ('CONSULTA', ?, '4')",
              {Scramble::scramble("SEGR3D"), Scramble::scramble("SEGR3D")}));
  alfa_ = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "ALFA REPASSES LTDA"}, {"apelido", "ALFA"}});
  beta_ = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "BETA REPASSES LTDA"}, {"apelido", "BETA"}});
  const int acme = insertRow("clientes", {{"nome", "ACME SAUDE"}, {"fantasia", "ACME"}});
  QVERIFY(alfa_ > 0 && beta_ > 0 && acme > 0);
  // Three ledger rows against insurer ACME. ALFA gets 100.25 + 49.75 = 150.00 of credit. BETA gets
  // 10 of credit and 25 of debit, a balance of -15.00, which the command must refuse to pay.
  QVERIFY(run("insert into conta_produtor (data, repasse, vendedor, seguradora, segurado, producao, credito, debito, "
              "historico) values ('2026-01-10', ?, ?, ?, 0, 0, 100.25, 0, 'COMISSAO'), "
              "('2026-01-12', ?, ?, ?, 0, 0, 49.75, 0, 'COMISSAO'), ('2026-01-15', ?, ?, ?, 0, 0, 10, 25, 'COMISSAO')",
              {alfa_, alfa_, acme, alfa_, alfa_, acme, beta_, beta_, acme}));
  QVERIFY(config_.isValid());
  // Writes the configuration naming kDatabase into the temporary folder whose path velmora() hands
  // to every process run.
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

CommandProcess::Result TestPagarRepasses::velmora(const QStringList &arguments, const QString &user) {
  // The --pagar-repasses switch always goes first and --usuario always goes last, so each data row
  // lists only the options under test.
  return CommandProcess::run(VELMORA_EXECUTABLE, QStringList{"--pagar-repasses"} + arguments + QStringList{"--usuario", user},
                             config_.path(), "segr3d");
}

// Each row is a misuse the command must reject before touching the database, paired with the
// message fragment expected on standard error.
void TestPagarRepasses::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  // 31/02/2026 matches the date pattern but names no real day, so the check cannot rest on the
  // format alone.
  QTest::newRow("a date that is no date") << (kJanuary + QStringList{"--data-pagamento", "31/02/2026"})
                                          << "Data Inválida! 31/02/2026";
  // An ISO date is refused even though it is a valid day: only the dd/MM/yyyy form is read.
  QTest::newRow("a period's date in another format") << QStringList{"--de", "2026-01-01", "--ate", "31/01/2026",
                                                                    "--data-pagamento", "05/02/2026"}
                                                     << "Data Inválida! 2026-01-01";
  QTest::newRow("no payment date") << kJanuary << "Informe a data do pagamento";
  // An end date before the start date is rejected, with the payment date otherwise valid.
  QTest::newRow("the period backwards") << QStringList{"--de", "31/01/2026", "--ate", "01/01/2026", "--data-pagamento",
                                                       "05/02/2026"}
                                        << "Data inferior à data inicial de pesquisa!!";
  // The advance and non-advance switches exclude each other, so giving both is a usage error.
  QTest::newRow("advances and not") << (kJanuary + QStringList{"--data-pagamento", "05/02/2026", "--antecipacao",
                                                               "--nao-antecipacao"})
                                    << "não as duas";
  QTest::newRow("an unknown option") << (kJanuary + QStringList{"--data-pagamento", "05/02/2026", "--seguradora", "X"})
                                     << "Opção desconhecida: --seguradora";
}

// Usage errors must exit with code 2 and print the usage line along with the specific message. The
// financeiro count proves nothing was written.
void TestPagarRepasses::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  const CommandProcess::Result r = velmora(arguments);
  QCOMPARE(r.code, 2);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  QVERIFY(r.err.contains("Uso: velmora --pagar-repasses"));
  QCOMPARE(rows("select count(*) from financeiro"), 0);
}

// These calls are well formed but refused at run time, which must give exit code 1 rather than the
// usage code 2.
void TestPagarRepasses::refused_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("message");
  const QStringList paying = kJanuary + QStringList{"--data-pagamento", "05/02/2026"};
  QTest::newRow("a user the menu entry refuses") << paying << "CONSULTA" << "Acesso não permitido";
  QTest::newRow("an insurer not registered") << (paying + QStringList{"--operadora", "NENHUMA"}) << "PAGADOR"
                                             << "Seguradora não Cadastrada!";
  // The quoted value is matched as plain text and finds no producer, so it widens nothing and the
  // command refuses.
  QTest::newRow("a producer not registered") << (paying + QStringList{"--repasse", "ZZZ' or '1'='1"}) << "PAGADOR"
                                             << "Vendedor(a) não Localizado(a)";
}

// After a refusal, financeiro is still empty and the three ledger rows from initTestCase are
// untouched.
void TestPagarRepasses::refused() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, user);
  QFETCH(QString, message);
  const CommandProcess::Result r = velmora(arguments, user);
  QCOMPARE(r.code, 1);
  QVERIFY2(r.err.contains(message), qPrintable(r.err));
  QCOMPARE(rows("select count(*) from financeiro"), 0);
  QCOMPARE(rows("select count(*) from conta_produtor"), 3);
}

// The same arguments are run first with --simular and then for real, so the simulated report can
// be compared with what the real run writes.
void TestPagarRepasses::simulatesThenPays() {
  const QStringList paying = kJanuary + QStringList{"--data-pagamento", "05/02/2026", "--operadora", "ACME"};
  const QString alfa = QStringLiteral("ALFA REPASSES LTDA (%1): pago 150,00").arg(alfa_);
  // BETA's balance is 10 - 25 = -15,00, so BETA is reported but not paid; only ALFA's 150,00
  // counts in the total.
  const QString beta = QStringLiteral("BETA REPASSES LTDA (%1): não pago, saldo negativo -15,00").arg(beta_);

  // The simulation must print the same producer lines and total as the real run, yet leave the
  // ledger, financeiro and the audit trail exactly as they were.
  CommandProcess::Result r = velmora(paying + QStringList{"--simular"});
  QCOMPARE(r.code, 0);
  QVERIFY2(r.out.startsWith("Simulação: nada foi gravado."), qPrintable(r.out + r.err));
  QVERIFY2(r.out.contains(alfa) && r.out.contains(beta), qPrintable(r.out));
  QVERIFY(r.out.contains("Total pago: 150,00 (1 repasse(s))"));
  QCOMPARE(rows("select count(*) from conta_produtor"), 3);
  QCOMPARE(rows("select count(*) from financeiro"), 0);
  QCOMPARE(rows("select count(*) from rastro where rotina = 'CONTA_PRODUTOR'"), 0);

  r = velmora(paying);
  QCOMPARE(r.code, 0);
  // The real run's standard output must be exactly these four lines in this order: heading with
  // the payment date, ALFA, BETA, then the total.
  QCOMPARE(r.out.trimmed().split(u'\n'),
           (QStringList{"Pagamento dos Repasses em 05/02/2026", alfa, beta, "Total pago: 150,00 (1 repasse(s))"}));
  // ALFA's payment is a debit of 150.00, stored as 15000 once multiplied by 100 and rounded, dated
  // on the payment date rather than the run date.
  QCOMPARE(scalar("select concat(round(debito * 100), '|', data) from conta_produtor where historico = "
                  "'Pagto de Comissão' and repasse = ?",
                  {alfa_})
               .toString(),
           QStringLiteral("15000|2026-02-05"));
  // One financeiro row only, for ALFA, since BETA was not paid.
  QCOMPARE(scalar("select concat(historico, '|', round(debito * 100)) from financeiro").toString(),
           QStringLiteral("Vlr ref pagto ALFA REPASSES LTDA|15000"));
  // the audit row carries the command's user
  QCOMPARE(scalar("select concat(operador, '|', historico, '|', obs) from rastro where rotina = 'CONTA_PRODUTOR'")
               .toString(),
           QStringLiteral("PAGADOR|ALFA REPASSES LTDA|Pagto de Comissão"));

  // the next day finds nothing more to pay
  r = velmora(kJanuary + QStringList{"--data-pagamento", "06/02/2026", "--repasse", "ALFA"});
  // ALFA's credits of 150.00 are now offset by the 150.00 debit, so the run reports a zero balance
  // and pays nothing. The --repasse filter keeps BETA out of the report.
  QCOMPARE(r.code, 0);
  QVERIFY2(r.out.contains(QStringLiteral("ALFA REPASSES LTDA (%1): não pago, saldo zerado").arg(alfa_)), qPrintable(r.out));
  QVERIFY(!r.out.contains("BETA"));
  // Still the single financeiro row from the first payment.
  QCOMPARE(rows("select count(*) from financeiro"), 1);
}

QTEST_GUILESS_MAIN(TestPagarRepasses)
#include "tst_pagarrepasses.moc"
