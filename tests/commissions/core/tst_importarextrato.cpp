// velmora --importar-extrato run as the program itself, on a database of its own named in a velmora.ini of
// a temporary configuration folder: wrong uses, names and files refused, an import and an analysis with
// their outcome on standard output, and a second import while one runs.
#include <QtTest>

#include <QTemporaryDir>

#include "commissions/core/statementimport.h"
#include "common/scramble.h"
#include "data/runlease.h"
#include "data/connection.h"
#include "tests/commissions/core/statementfixture.h"
#include "tests/production/core/commandprocess.h"

using namespace StatementFixture;

// Every test runs the program as a child process through velmora() and then checks the database
// through the test's own default connection. It reads the same database the child writes, because
// both are named by kDatabase.
class TestImportarExtrato : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void wrongUse_data();
  void wrongUse();
  void refused_data();
  void refused();
  void checksTheMenuRight_data();
  void checksTheMenuRight();
  void importPrintsTheOutcome();
  void amountBeyondTheLimitIsRefused();
  void analysisPrintsTheDivergentLines();
  void secondImportIsRefused();
  void sameFileTwiceThenUndone();
  void undoWrongUse_data();
  void undoWrongUse();

 private:
  using Result = CommandProcess::Result;
  // Puts --importar-extrato in front of the given arguments and runs the executable with config_
  // as its configuration folder. The result gives the exit code, standard output and standard
  // error separately.
  Result velmora(const QStringList &arguments);
  // Rewrites qualicorp.csv in config_ on each call and returns its path. If writing fails it only
  // warns, so the test then fails on the command's outcome rather than here.
  QString statement();

  // Holds the velmora.ini written in initTestCase and every statement file the tests write. All
  // tests share it, so files of the same name are overwritten between tests.
  QTemporaryDir config_;
};

namespace {

// Written into velmora.ini by CommandProcess::writeConfig, so the child processes open the
// database that openFresh created here.
const QString kDatabase = QStringLiteral("t_tst_importarextrato");
// Column layout handed to writeStatement for every QUALICORP file in these tests.
const Columns kQualicorp{2, 2, 3, 22, 16, 0, 20, 12};

}  // namespace

// Opens the database once for the whole case. The velmora.ini must exist before the first child
// process runs.
void TestImportarExtrato::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // the statement screen's entry is for full rights only
  QVERIFY(run("insert into usuarios (nome, senha, movimentacao) values ('BAIXADOR', ?, '5')",
              {Scramble::scramble("SEGR3D")}));
  QVERIFY(config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

// Runs before each test, so each test's row counts and batch numbers come only from its own runs.
void TestImportarExtrato::init() { QVERIFY(reset()); }

CommandProcess::Result TestImportarExtrato::velmora(const QStringList &arguments) {
  return CommandProcess::run(VELMORA_EXECUTABLE, QStringList{"--importar-extrato"} + arguments, config_.path(),
                             "segr3d");
}

// A QUALICORP statement: a line credited, one without sale, one of installment 0, a reversal.
QString TestImportarExtrato::statement() {
  const QString path = config_.filePath("qualicorp.csv");
  QString error;
  if (!writeStatement(path, kQualicorp,
                      {"Q100|15/03/2024|1|100|0|10|ANA", "Q100|15/03/2024|1|50|0|5|ANA", "Q300|15/03/2024|1|70|0|7|",
                       "Q200|15/03/2024|0|80|0|8|", "Q500|15/03/2024|1|-70|0|-7|"},
                      false, &error))
    qWarning("%s", qPrintable(error));
  return path;
}

// Every row misuses the arguments in one way. "an unknown option" also lacks the date and the
// file, and "an option without its value" lacks the date. Both still report the option, so option
// errors come out before missing values. 31/02/2024 is a day that does not exist, so it is refused
// as an invalid date.
void TestImportarExtrato::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("no user") << QStringList{"--data", "10/04/2024", "x.csv"} << "Informe o usuário com --usuario NOME.";
  QTest::newRow("no date") << QStringList{"--usuario", "BAIXADOR", "x.csv"}
                           << "Informe a data do crédito com --data dd/mm/aaaa.";
  QTest::newRow("a date that is none") << QStringList{"--usuario", "BAIXADOR", "--data", "31/02/2024", "x.csv"}
                                       << "Data Inválida! 31/02/2024";
  QTest::newRow("no file") << QStringList{"--usuario", "BAIXADOR", "--data", "10/04/2024"}
                           << "Informe o arquivo do extrato.";
  QTest::newRow("operator and administrator")
      << QStringList{"--usuario", "BAIXADOR", "--data", "10/04/2024", "--operadora", "CNU", "--administradora",
                     "AFFIX", "x.csv"}
      << "Informe a operadora ou a administradora, não as duas.";
  QTest::newRow("an unknown option") << QStringList{"--usuario", "BAIXADOR", "--tudo"} << "Opção desconhecida: --tudo";
  QTest::newRow("an option without its value") << QStringList{"--usuario", "BAIXADOR", "x.csv", "--conta"}
                                               << "Falta o valor de --conta.";
}

// Usage errors exit with 2: the message, a newline, then the usage text, and nothing on standard
// output. Refusals after parsing exit with 1 instead, as in refused().
void TestImportarExtrato::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  const Result result = velmora(arguments);
  QCOMPARE(result.code, 2);
  QVERIFY2(result.err.startsWith(message + "\nUso: velmora --importar-extrato "), qPrintable(result.err));
  QCOMPARE(result.out, QString());
}

// These arguments are well formed, but each names an operator, administrator or account the
// database refuses. refused() appends the user, date and file.
void TestImportarExtrato::refused_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("an operator not registered") << QStringList{"--operadora", "NENHUMA"} << "Seguradora não Cadastrada!";
  QTest::newRow("an operator without layout")
      << QStringList{"--operadora", "AMIL"} << "Não há layout de extrato para a operadora AMIL.";
  QTest::newRow("an inactive administrator")
      << QStringList{"--administradora", "INATIVA"} << "Administradora não Cadastrada!";
  QTest::newRow("an account not registered")
      << QStringList{"--administradora", "QUALICORP", "--conta", "NENHUMA"} << "Conta não Cadastrada";
}

void TestImportarExtrato::refused() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  // A sale for Q100 exists, so the refusal comes from the named entity and not from a statement
  // line without a sale.
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  const Result result =
      velmora(arguments + QStringList{"--usuario", "BAIXADOR", "--data", "10/04/2024", statement()});
  // The whole standard error must equal the message: no usage text follows, and the retorno and
  // conta_produtor tables stay empty.
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err, message + "\n");
  QCOMPARE(rows("select count(*) from retorno"), 0);
  QCOMPARE(rows("select count(*) from conta_produtor"), 0);
}

// "Movimentação > Baixar Extrato de Comissões" opens only for the movimentacao level "5": any other, an
// empty one included, refuses before anything is read or written, the analysis as well.
void TestImportarExtrato::checksTheMenuRight_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QVariantMap>("levels");
  QTest::addColumn<bool>("analysis");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("movimentacao 4") << "QUASE" << QVariantMap{{"movimentacao", "4"}} << false << false;
  QTest::newRow("movimentacao 0") << "NADA" << QVariantMap{{"movimentacao", "0"}} << false << false;
  // Every other right is at 5 but movimentacao is unset. This shows only the movimentacao level is
  // checked.
  QTest::newRow("no level set, every other right 5")
      << "OUTROS" << QVariantMap{{"individual", "5"}, {"financeiro", "5"}, {"producao", "5"}} << false << false;
  QTest::newRow("movimentacao 4, analysis") << "QUASE" << QVariantMap{{"movimentacao", "4"}} << true << false;
  QTest::newRow("movimentacao 5") << "PLENO" << QVariantMap{{"movimentacao", "5"}} << false << true;
}

void TestImportarExtrato::checksTheMenuRight() {
  QFETCH(QString, user);
  QFETCH(QVariantMap, levels);
  QFETCH(bool, analysis);
  QFETCH(bool, allowed);
  // QUASE appears in two data rows. Deleting by name first means insertRow never leaves two users
  // of the same name.
  run("delete from usuarios where nome = ?", {user});
  levels.insert("nome", user);
  levels.insert("senha", Scramble::scramble("SEGR3D"));
  QVERIFY(insertRow("usuarios", levels) > 0);
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  // Snapshots the four tables as "a/b/c/d". One comparison then shows whether any of them changed,
  // including rastro for the audit rows.
  const auto counts = [] {
    QStringList out;
    for (const char *table : {"docreceber", "conta_produtor", "retorno", "rastro"})
      out << QString::number(rows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
    return out.join(u'/');
  };
  const QString before = counts();
  QStringList arguments{"--administradora", "QUALICORP", "--data", "10/04/2024", "--usuario", user, statement()};
  if (analysis) arguments.prepend("--analisar");
  const Result result = velmora(arguments);
  if (!allowed) {
    QCOMPARE(result.code, 1);
    QCOMPARE(result.err, QStringLiteral("Acesso não permitido\n"));
    QCOMPARE(result.out, QString());
    QCOMPARE(counts(), before);
    return;
  }
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  QVERIFY2(counts() != before, qPrintable(counts()));
  // An allowed import leaves exactly two rastro rows under the running user's name, the same count
  // as in importPrintsTheOutcome.
  QCOMPARE(rows("select count(*) from rastro where operador = ?", {user}), 2);
}

void TestImportarExtrato::importPrintsTheOutcome() {
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  // A file that does not exist exits with 1 and names the full path, before anything is imported.
  const Result missing = velmora({"--usuario", "BAIXADOR", "--data", "10/04/2024", config_.filePath("nenhum.csv")});
  QCOMPARE(missing.code, 1);
  QCOMPARE(missing.err, "Arquivo não encontrado: " + config_.filePath("nenhum.csv") + "\n");

  // The administrator and user are given in lower case ("qualicorp", "baixador"), yet the run
  // succeeds and rastro records BAIXADOR. Both names are matched without regard to case.
  const Result result = velmora(
      {"--administradora", "qualicorp", "--data", "10/04/2024", "--conta", "CAIXA", "--usuario", "baixador", statement()});
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  // The batch number is read back from lote_extrato instead of being assumed, since reset() may
  // not restart the sequence.
  QCOMPARE(result.out, QStringLiteral("Linhas lidas: 5\n"
                                      "COM.GERADA: 1\n"
                                      "ESTORNO: 1\n"
                                      "N LOC: 1\n"
                                      "SEM COMISSÃO: 1\n"
                                      "Créditos gerados: 1; total: 30,00\n"
                                      "Lote: %1\n")
                           .arg(rows("select max(lote) from lote_extrato")));
  // The two Q100 lines end as one installment: 100 + 50 = 150.00 and 10 + 5 = 15.00. It is settled
  // on the --data date 2024-04-10 and carries the statement's file name.
  QCOMPARE(receivables(), QStringList{"99|Q100|Q100|1|150.00|15.00|15.00|2024-04-10|CX|qualicorp.csv"});
  QCOMPARE(rows("select count(*) from rastro where operador = 'BAIXADOR'"), 2);
}

// An amount beyond the money limit stops the command with the cell named, instead of crediting the limit.
void TestImportarExtrato::amountBeyondTheLimitIsRefused() {
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  const QString path = config_.filePath("grande.xlsx");
  QString error;
  // A single line whose amount is 1e300 written to the xlsx. The message must name the cell and
  // the file.
  QVERIFY2(writeStatement(path, kQualicorp, {"Q100|15/03/2024|1|'1e300|0|10|ANA"}, false, &error), qPrintable(error));
  const Result result =
      velmora({"--administradora", "QUALICORP", "--data", "10/04/2024", "--usuario", "BAIXADOR", path});
  // Exit 1 with nothing on standard output, and no credit or installment written. The whole file
  // is refused, not only the line.
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err, QStringLiteral("Não foi possível ler a célula P2 da planilha grande.xlsx: o valor \"1e300\" "
                                      "excede o limite de 9.999.999.999.999,99.\n"));
  QCOMPARE(result.out, QString());
  QCOMPARE(rows("select count(*) from conta_produtor"), 0);
  QCOMPARE(rows("select count(*) from docreceber"), 0);
}

void TestImportarExtrato::analysisPrintsTheDivergentLines() {
  // One installment of the sale has a commissionable value of 100,00. Of the two statement lines,
  // exactly one is reported as having a different base value.
  QVERIFY(sale("102;H1;;01;10/0/0/0/0/0;20;;0;0") > 0);  // commissionable 100,00
  const QString path = config_.filePath("humana.xlsx");
  QString error;
  QVERIFY2(writeStatement(path, {2, 1, 10, 8, 12, 0, 13, 2},
                          {"H1|15/03/2024|1|99.999999|0|9|UM", "H1|15/03/2024|2|90|0|9|UM"}, false, &error),
           qPrintable(error));
  const Result result =
      velmora({"--operadora", "HUMANA SAUDE", "--analisar", "--data", "10/04/2024", "--usuario", "BAIXADOR", path});
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  // --analisar only prints counts: no credits are written, as the check on conta_produtor
  // confirms.
  QCOMPARE(result.out, QStringLiteral("Linhas lidas: 2\nLinhas com valor base diferente do valor comissionado: 1\n"));
  QCOMPARE(rows("select count(*) from conta_produtor"), 0);
}

void TestImportarExtrato::secondImportIsRefused() {
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  Result result;
  {
    // The test takes the import's run lease on its own connection and keeps it until the block
    // ends. The child started inside the block finds the run already held.
    RunLease lease(QSqlDatabase::database(), Statement::kImportRunName);
    QString error;
    QVERIFY2(lease.take(&error), qPrintable(error));
    result = velmora({"--administradora", "QUALICORP", "--data", "10/04/2024", "--usuario", "BAIXADOR", statement()});
  }
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err, QStringLiteral("Há outra importação em andamento.\n"));
  QCOMPARE(rows("select count(*) from conta_produtor"), 0);
}

void TestImportarExtrato::sameFileTwiceThenUndone() {
  QVERIFY(sale("99;Q100;;02;20/0/0/0/0/0;20;;0;1") > 0);
  const QStringList arguments{"--administradora", "QUALICORP", "--data", "10/04/2024", "--usuario", "BAIXADOR",
                              statement()};
  Result result = velmora(arguments);
  QCOMPARE(result.code, 0);
  // Later steps assume the --reimportar batch gets the number first + 1.
  const int first = rows("select max(lote) from lote_extrato");
  const QString installments = receivables().join(u'/');

  // The same file imported again is refused with exit 1. The message names today's date, the user
  // and the first batch, and no second batch row is added.
  result = velmora(arguments);
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err, QStringLiteral("Este extrato já foi importado em %1 por BAIXADOR (lote %2).\n")
                           .arg(QDate::currentDate().toString("dd/MM/yyyy"))
                           .arg(first));
  QCOMPARE(rows("select count(*) from lote_extrato"), 1);
  // --reimportar lets the same file through and creates a second batch.
  result = velmora(QStringList{"--reimportar"} + arguments);
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  QCOMPARE(rows("select count(*) from lote_extrato"), 2);

  // --desfazer-importacao is passed without --importar-extrato, so it runs as a command of its
  // own.
  const auto undo = [this](int batch, const QString &user) {
    return CommandProcess::run(VELMORA_EXECUTABLE, {"--desfazer-importacao", QString::number(batch), "--usuario", user},
                               config_.path(), "segr3d");
  };
  // An unknown user is refused with exit 1, and desfeito_em of the first batch stays null, so
  // nothing was undone.
  QCOMPARE(undo(first, "NINGUEM").code, 1);
  QVERIFY(scalar("select desfeito_em from lote_extrato where lote = ?", {first}).isNull());
  // the second import left the first's settled installment alone: nothing of its own to put back
  result = undo(first + 1, "BAIXADOR");
  QCOMPARE(result.code, 0);
  QCOMPARE(result.out, QStringLiteral("Lote %1 desfeito.\nCréditos estornados: 0; total: 0,00\n"
                                      "Parcelas restauradas: 0\n")
                           .arg(first + 1));
  QCOMPARE(receivables().join(u'/'), installments);
  // Undoing the first batch reverses its one credit of 30,00 and restores its one installment. It
  // also writes one conta_produtor row whose historico is "Estorno lote N".
  result = undo(first, "BAIXADOR");
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  QCOMPARE(result.out, QStringLiteral("Lote %1 desfeito.\nCréditos estornados: 1; total: 30,00\n"
                                      "Parcelas restauradas: 1\n")
                           .arg(first));
  QCOMPARE(rows("select count(*) from conta_produtor where historico = ?", {QStringLiteral("Estorno lote %1").arg(first)}),
           1);
  // Undoing a batch a second time is not an error: exit 0 with a message. No installment created
  // by the import is left in docreceber.
  result = undo(first, "BAIXADOR");
  QCOMPARE(result.code, 0);
  QCOMPARE(result.out, QStringLiteral("O lote %1 já foi desfeito.\n").arg(first));
  QCOMPARE(rows("select count(*) from docreceber"), 0);
}

// The last row places --tudo after a valid batch. The unknown option is still reported, even
// though the user is also missing.
void TestImportarExtrato::undoWrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("message");
  QTest::newRow("no batch") << QStringList{"--usuario", "BAIXADOR", "--desfazer-importacao"}
                            << "Falta o valor de --desfazer-importacao.";
  QTest::newRow("a batch that is no number") << QStringList{"--desfazer-importacao", "x", "--usuario", "BAIXADOR"}
                                             << "Lote inválido: x";
  QTest::newRow("no user") << QStringList{"--desfazer-importacao", "1"} << "Informe o usuário com --usuario NOME.";
  QTest::newRow("an unknown option") << QStringList{"--desfazer-importacao", "1", "--tudo", "x"}
                                     << "Opção desconhecida: --tudo";
}

void TestImportarExtrato::undoWrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, message);
  // Runs the executable directly, without the --importar-extrato prefix that velmora() adds.
  const Result result = CommandProcess::run(VELMORA_EXECUTABLE, arguments, config_.path(), "segr3d");
  // Like wrongUse, usage errors of the undo command exit with 2 and start with the message line.
  QCOMPARE(result.code, 2);
  QVERIFY2(result.err.startsWith(message + "\n"), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestImportarExtrato)
#include "tst_importarextrato.moc"
