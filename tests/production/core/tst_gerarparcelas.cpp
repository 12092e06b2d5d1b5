// velmora --gerar-parcelas run as the program itself, on a database of its own named in a velmora.ini of
// a temporary configuration folder: wrong uses, a refused user, the sales lacking installments, chosen
// sales, and the outcome on standard output with the exit codes.
#include <QtTest>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "tests/production/core/commandprocess.h"
#include "tests/production/core/productionfixture.h"

using namespace ProductionFixture;

class TestGerarParcelas : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void wrongUse_data();
  void wrongUse();
  void refusedUser_data();
  void refusedUser();
  void checksTheMenuRight_data();
  void checksTheMenuRight();
  void salesLackingInstallments();
  void chosenSales();
  void unreachableServer();

 private:
  using Result = CommandProcess::Result;
  // Every run starts with --gerar-parcelas. The default password "segr3d" is the one the GERADOR
  // row accepts, although that row was scrambled from "SEGR3D" in initTestCase. An empty
  // configFolder falls back to config_, so only unreachableServer points the program at another
  // ini.
  Result velmora(const QStringList &arguments, const QString &password = QStringLiteral("segr3d"),
                 const QString &configFolder = {});

  // Temporary folder whose ini names kDatabase. It is written once in initTestCase, every run of
  // the slots reads it, and it is removed when the test object goes.
  QTemporaryDir config_;
};

namespace {

// Database opened fresh for this test alone. The same name goes into the ini, so the child process
// and the fixture's own queries see the same rows.
const QString kDatabase = QStringLiteral("t_tst_gerarparcelas");

// Prefix the command prints for each sale: the code zero-padded to six digits, then the proposal.
// For example, sale 42 with proposal "C2" gives "Venda 000042 proposta C2", and the missing sale
// in chosenSales gives an empty proposal after "proposta ".
QString saleName(int sale, const QString &proposal) {
  return QStringLiteral("Venda %1 proposta %2").arg(sale, 6, 10, QLatin1Char('0')).arg(proposal);
}

}  // namespace

void TestGerarParcelas::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // GERADOR gets no rights columns set, which is the "no level set" row of checksTheMenuRight.
  QVERIFY(run("insert into usuarios (nome, senha) values ('GERADOR', ?)", {Scramble::scramble("SEGR3D")}));
  QVERIFY(config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

void TestGerarParcelas::init() { QVERIFY(reset()); }

CommandProcess::Result TestGerarParcelas::velmora(const QStringList &arguments, const QString &password,
                                                  const QString &configFolder) {
  return CommandProcess::run(VELMORA_EXECUTABLE, QStringList{"--gerar-parcelas"} + arguments,
                             configFolder.isEmpty() ? config_.path() : configFolder, password);
}

// Each row gives the arguments and only the first error line; wrongUse appends the usage line that
// every wrong use prints after it.
void TestGerarParcelas::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("no user") << QStringList{} << "Informe o usuário com --usuario NOME.";
  QTest::newRow("a sale that is no number") << QStringList{"--usuario", "GERADOR", "--venda", "12a"}
                                            << "Número de venda inválido: 12a";
  QTest::newRow("a sale without its number") << QStringList{"--usuario", "GERADOR", "--venda"}
                                             << "Falta o valor de --venda.";
  QTest::newRow("an unknown option") << QStringList{"--usuario", "GERADOR", "--tudo"} << "Opção desconhecida: --tudo";
}

void TestGerarParcelas::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  // A sale lacking installments exists, so a run that went ahead would have something to write;
  // installments(code) staying empty shows that nothing was written.
  const int code = sale("BRADESCO", "W1", QDate(2024, 1, 1), 100);
  const Result result = velmora(arguments);
  // Exit code 2 marks a wrong use. Refused access and failed sales end with 1 instead.
  QCOMPARE(result.code, 2);
  QCOMPARE(result.err, message + "\nUso: velmora --gerar-parcelas [--venda N]... --usuario NOME\n");
  QCOMPARE(result.out, QString());
  QCOMPARE(installments(code), QStringList{});
}

void TestGerarParcelas::refusedUser_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");
  QTest::newRow("wrong password") << "GERADOR" << "outra";
  QTest::newRow("unknown user") << "NINGUEM" << "segr3d";
  // A password that starts with the right one is still refused, so the comparison is not a prefix
  // match.
  QTest::newRow("a longer password") << "GERADOR" << "segr3dx";
  QTest::newRow("no password") << "GERADOR" << "";
}

void TestGerarParcelas::refusedUser() {
  QFETCH(QString, user);
  QFETCH(QString, password);
  const int code = sale("BRADESCO", "U1", QDate(2024, 1, 1), 100);
  const Result result = velmora({"--usuario", user}, password);
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err, QStringLiteral("Acesso não permitido\n"));
  QCOMPARE(installments(code), QStringList{});
}

// The schedules are F5 of the proposal screens, whose entries are gated on the individual right: "0"
// refuses before anything is written, whatever the other rights; any other level, an empty one
// included, generates.
void TestGerarParcelas::checksTheMenuRight_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QVariantMap>("levels");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("individual 0") << "SEMPLANO" << QVariantMap{{"individual", "0"}} << false;
  QTest::newRow("individual 0, every other right 5")
      << "SOFINANCEIRO"
      << QVariantMap{{"individual", "0"}, {"pme", "5"}, {"producao", "5"}, {"financeiro", "5"}, {"movimentacao", "5"}}
      << false;
  QTest::newRow("individual 1") << "COMPLANO" << QVariantMap{{"individual", "1"}, {"producao", "0"}} << true;
  QTest::newRow("no level set") << "GERADOR" << QVariantMap{} << true;
}

void TestGerarParcelas::checksTheMenuRight() {
  QFETCH(QString, user);
  QFETCH(QVariantMap, levels);
  QFETCH(bool, allowed);
  // The "no level set" row inserts nothing and logs in as the GERADOR of initTestCase. The other
  // rows add their user with the same scrambled password, so the default password of velmora()
  // logs them in.
  if (!levels.isEmpty()) {
    levels.insert("nome", user);
    levels.insert("senha", Scramble::scramble("SEGR3D"));
    QVERIFY(insertRow("usuarios", levels) > 0);
  }
  const int code = sale("BRADESCO", "D1", QDate(2024, 3, 15), 1000);
  const Result result = velmora({"--usuario", user});
  if (!allowed) {
    QCOMPARE(result.code, 1);
    QCOMPARE(result.err, QStringLiteral("Acesso não permitido\n"));
    QCOMPARE(result.out, QString());
    // Both tables are counted because a refusal must come before any installment and before any
    // audit row.
    QCOMPARE(rows("select count(*) from docreceber"), 0);
    QCOMPARE(rows("select count(*) from rastro"), 0);
    return;
  }
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  QCOMPARE(installments(code).size(), 24);
  // One audit row per installment, under the name of the user who ran it: 24 installments give 24
  // rows.
  QCOMPARE(rows("select count(*) from rastro where operador = ?", {user}), 24);
}

void TestGerarParcelas::salesLackingInstallments() {
  const QDate start(2024, 3, 15);
  // The apostrophe in "C'1" comes back unchanged in the output line, so the proposal text passes
  // through the queries intact.
  const int bradesco = sale("BRADESCO", "C'1", start, 1000);
  const int unihosp = sale("UNIHOSP", "C2", start, 1000);
  // This sale, made with "03", is neither listed nor counted in "Vendas verificadas: 2", so the
  // run without --venda passes it over.
  sale("PORTO", "C3", start, 500, "03");

  // the user as typed in lower case, taken in capitals as the login takes it
  Result result = velmora({"--usuario", "gerador"});
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  // UNIHOSP's line carries the operator's name instead of a count, and it falls under "com
  // mensagem da operadora: 1". All 24 generated installments are BRADESCO's.
  QCOMPARE(result.out, saleName(bradesco, "C'1") + ": 24 parcela(s) gerada(s)\n" + saleName(unihosp, "C2") +
                           ": UNIHOSP\n"
                           "Vendas verificadas: 2; parcelas geradas: 24; parcelas já existentes: 0; com mensagem da operadora: 1; não geradas: 0; "
                           "com erro: 0\n");
  QCOMPARE(installments(bradesco).size(), 24);
  QCOMPARE(rows("select count(*) from rastro where operador = 'GERADOR' and rotina = 'DOC. RECEBER'"), 24);

  // a second run finds only the sale whose rule never completes its schedule
  result = velmora({"--usuario", "GERADOR"});
  QCOMPARE(result.code, 0);
  QCOMPARE(result.out, saleName(unihosp, "C2") +
                           ": UNIHOSP\n"
                           "Vendas verificadas: 1; parcelas geradas: 0; parcelas já existentes: 0; com mensagem da operadora: 1; não geradas: 0; "
                           "com erro: 0\n");
  // The second run adds nothing: the table still holds only BRADESCO's 24.
  QCOMPARE(rows("select count(*) from docreceber"), 24);
}

void TestGerarParcelas::chosenSales() {
  const QDate start(2024, 3, 15);
  const int hapvida = sale("HAPVIDA", "H1", start, 1000);
  const int other = sale("BRADESCO", "H2", start, 1000);
  const int autoSale = sale("PORTO", "H3", start, 500, "03");
  // A code that no sale created here takes, for the "não encontrada" case.
  const int missing = autoSale + 50;

  const Result result = velmora({"--venda", QString::number(hapvida), "--usuario", "GERADOR", "--venda",
                                 QString::number(missing), "--venda", QString::number(autoSale)});
  // One sale ending in an error makes the exit code 1, even though HAPVIDA generated and the Auto
  // sale was only "não gerada".
  QCOMPARE(result.code, 1);
  // With the same start and value, HAPVIDA yields 8 installments where BRADESCO yields 24.
  QCOMPARE(result.out, saleName(hapvida, "H1") + ": 8 parcela(s) gerada(s)\n" + saleName(autoSale, "H3") +
                           ": não gerada: não é venda de plano de saúde\n"
                           "Vendas verificadas: 3; parcelas geradas: 8; parcelas já existentes: 0; com mensagem da operadora: 0; não geradas: 1; "
                           "com erro: 1\n");
  // The failing sale's line goes to standard error, with an empty proposal, followed by the count
  // of failed sales.
  QCOMPARE(result.err, saleName(missing, "") + QStringLiteral(": erro: Venda %1 não encontrada.\n").arg(missing) +
                           "A geração falhou em 1 venda(s).\n");
  QCOMPARE(installments(hapvida).size(), 8);
  // The BRADESCO sale was not named by --venda, so it gets nothing: only the chosen sales are
  // visited.
  QCOMPARE(installments(other), QStringList{});
}

void TestGerarParcelas::unreachableServer() {
  QTemporaryDir other;
  // The ini goes under a "velmora" subfolder of the temporary folder, the same layout that
  // writeConfig is handed config_.path() for.
  QVERIFY(QDir().mkpath(other.filePath("velmora")));
  {
    QSettings ini(other.filePath("velmora/velmora.ini"), QSettings::IniFormat);
    ini.setValue("database/socket", other.filePath("nenhum.sock"));
    ini.setValue("database/name", kDatabase);
  }
  const Result result = velmora({"--usuario", "GERADOR"}, "segr3d", other.path());
  QCOMPARE(result.code, 1);
  QCOMPARE(result.out, QString());
  // The error names the missing socket's path, and it is exactly one line.
  QVERIFY2(result.err.contains("nenhum.sock") && result.err.count(u'\n') == 1, qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestGerarParcelas)
#include "tst_gerarparcelas.moc"
