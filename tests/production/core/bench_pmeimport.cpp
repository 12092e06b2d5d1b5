// Importing a 20,000-row PME proposal spreadsheet (.xlsx written by openpyxl, every row a new company and
// a new sale) with velmora --importar-propostas (the program itself, on a database of its own), and the
// same file a second time (every proposal then recorded), beside the floor measured in the same run: a
// plain bulk insert (BatchInsert) of the same 20,000 companies and 20,000 sales in one transaction. A benchmark,
// not a test: it checks what was written, nothing about the speed; the target is under 10 s.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>

#include "common/money.h"
#include "common/scramble.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/production/core/commandprocess.h"
#include "tests/production/proposalsheet.h"
#include "tests/support/testdatabase.h"

namespace {

// Every row of the sheet is a new proposal, company and sale, so after the first import each of
// the three counts checked below must equal this number.
constexpr int kRows = 20000;
const QString kDatabase = QStringLiteral("t_bench_pmeimport");

// "PME" and seven zero-padded digits, so i = 12345 gives PME0012345 and every row has its own
// proposal.
QString proposalOf(int i) { return QStringLiteral("PME%1").arg(i, 7, 10, QLatin1Char('0')); }
// 12000000000000 + 7·i padded to 14 digits, distinct for each i; i = 12345 gives 12000000086415,
// the value the join in main expects back.
QString cnpjOf(int i) { return QStringLiteral("%1").arg(12000000000000LL + i * 7, 14, 10, QLatin1Char('0')); }
// 1500.00 plus 1.13 for each step of i modulo 991; i = 12345 is 453 steps, 150000 + 51189 = 201189
// centavos, 2011.89.
Money amountOf(int i) { return Money::fromCentavos(150000 + (i % 991) * 113); }
// Days run only to the 28th, so every month gives a valid date.
QDate dateOf(int i) { return QDate(2024, 1 + i % 12, 1 + i % 28); }

bool fail(const QString &what) {
  QTextStream(stderr) << "bench_pmeimport: " << what << Qt::endl;
  return false;
}

// The codes set here are the ones the floor's rows use literally: operator 1, products 1 and 2,
// brokers ALFA 1 and BETA 2, sellers JOANA 3 and PEDRO 4. The user's password must match the one
// importOnce passes in VELMORA_SENHA.
bool seed() {
  return run("insert into clientes (codigo, nome, fantasia) values (1, 'BRADESCO SAUDE S.A.', 'BRADESCO')") &&
         run("insert into produtos (codigo, nome, ativo) values (1, 'PME SAUDE', 'S'), (2, 'PME DENTAL', 'S')") &&
         run("insert into fornecedores (codigo, tipo, fantasia, apelido, funcao) values "
             "(1, 'J', 'CORRETORA ALFA', 'ALFA', NULL), (2, 'J', 'CORRETORA BETA', 'BETA', NULL), "
             "(3, 'F', NULL, 'JOANA', 'VENDEDOR'), (4, 'F', NULL, 'PEDRO', 'VENDEDOR')") &&
         run("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, com1, com2, com3, com4, com5, "
             "com6) values (1, 0, 1, 0, '01', 100, 50, 2, 2, 2, 2)") &&
         run("insert into usuarios (nome, senha) values ('IMPORTADOR', ?)", {Scramble::scramble("SEGR3D")});
}

// Odd rows go to ALFA and even to BETA, rows divisible by 3 to PEDRO, and every fourth row names
// PME DENTAL while the others leave the product empty.
QList<ProposalSheet::Line> lines() {
  QList<ProposalSheet::Line> out;
  out.reserve(kRows);
  for (int i = 0; i < kRows; ++i)
    out << ProposalSheet::Line{i % 2 ? "CORRETORA ALFA" : "CORRETORA BETA",
                               i % 3 ? "JOANA" : "PEDRO",
                               proposalOf(i),
                               QStringLiteral("EMPRESA %1 LTDA").arg(i),
                               cnpjOf(i),
                               i % 4 ? QVariant() : QVariant("PME DENTAL"),
                               2 + i % 27,
                               amountOf(i).toDouble(),
                               dateOf(i),
                               QStringLiteral("rh%1@empresa.com.br").arg(i),
                               QStringLiteral("(98) 3%1").arg(i % 10000000, 7, 10, QLatin1Char('0'))};
  return out;
}

// Seconds of a bulk insert of the same companies and sales in one transaction, rolled back after.
double floorSeconds() {
  BatchInsert companies(programDatabase(), QStringLiteral("seguros_clientes"),
                        {"cnpj_cpf", "nome", "fantasia", "endereco", "bairro", "cep", "cidade", "estado", "email", "home",
                         "fone1", "fone2", "fone3", "contato"},
                        1000);
  BatchInsert sales(programDatabase(), QStringLiteral("seguros"),
                    {"tipo", "operador", "data_operacao", "produto", "proposta", "producao", "seguradora", "vendedor",
                     "status_prop", "ntitular", "tipoSPG", "v18", "v23", "vlrcomissionado", "segurado", "valor1a",
                     "vlrparcelas", "empresa", "produtor", "adm_super", "contrato", "contratoii", "efetivacao",
                     "acomodacao", "reembolso", "tipoAdesao", "administradora", "com1", "com2", "com3", "com4", "com5",
                     "com6", "pagarvital"},
                    1000);
  // The rows follow lines() column for column: product 2 on every fourth row, seller 4 on
  // multiples of 3 and producer 1 on odd rows. They are built before the clock starts, so only the
  // inserts are timed.
  QList<QVariantList> companyRows, saleRows;
  for (int i = 0; i < kRows; ++i) {
    companyRows.append({cnpjOf(i), QStringLiteral("EMPRESA %1 LTDA").arg(i), "", "", "", "", "", "",
                        QStringLiteral("rh%1@empresa.com.br").arg(i), "", "983", "", "", ""});
    const QVariant amount = amountOf(i).toVariant();
    saleRows.append({"01", "IMPORTADOR", QDate::currentDate(), i % 4 ? 1 : 2, proposalOf(i), dateOf(i), 1,
                     i % 3 ? 3 : 4, 10, "1", "1", 2 + i % 27, 0, amount, 100000 + i, amount, amount, 1, i % 2 ? 1 : 2, 0,
                     "", "", dateOf(i), "", 0, "O", 0, 100.0, 50.0, 2.0, 2.0, 2.0, 2.0, 0});
  }
  QElapsedTimer clock;
  clock.start();
  QString error;
  // A failed begin skips both inserts and the commit, because each step is chained on ok.
  QSqlDatabase db = programDatabase();
  bool ok = db.transaction();
  ok = ok && companies.insert(companyRows, &error) && sales.insert(saleRows, &error);
  ok = ok && db.commit();
  const double seconds = clock.nsecsElapsed() / 1e9;
  // An insert's own message is preferred; when it left none, the failure came from begin or
  // commit, and the connection's last error names it.
  if (!ok) fail(error.isEmpty() ? db.lastError().text() : error);
  // Both tables are emptied whether or not the timing succeeded, so the import's counts in main
  // start from zero.
  if (!run("delete from seguros") || !run("delete from seguros_clientes")) fail(QStringLiteral("limpeza"));
  return ok ? seconds : -1;
}

// seconds stays -1 unless the command ended with code 0, which is how main tells a failed run.
struct Run {
  double seconds = -1;
  QString out;
};

Run importOnce(const QString &config, const QString &path) {
  QElapsedTimer clock;
  clock.start();
  // The 600000 ms limit is ten minutes; past it CommandProcess::run kills the program and gives
  // code -1.
  const CommandProcess::Result result = CommandProcess::run(
      VELMORA_EXECUTABLE,
      {"--importar-propostas", "--operadora", "BRADESCO", "--produto", "PME SAUDE", "--usuario", "IMPORTADOR", path},
      config, "SEGR3D", 600000);
  Run run;
  // A negative code means the command was killed or did not end normally, so its standard error is
  // not reported. The comma returns the Run with seconds still -1.
  if (result.code != 0) return fail(result.code < 0 ? QStringLiteral("o comando não terminou") : result.err), run;
  // Read after the process ends, so the time includes starting the program and reading the file.
  run.seconds = clock.nsecsElapsed() / 1e9;
  run.out = result.out;
  return run;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QString error;
  if (!TestDatabase::openFresh(kDatabase, &error)) return fail(error), 1;
  // Companies are emptied first so the count of seguros_clientes after the import holds only the
  // ones it created.
  if (!run("delete from seguros_clientes") || !seed()) return fail(QStringLiteral("cadastros")), 1;

  QTemporaryDir dir;
  const QString path = dir.filePath("propostas.xlsx");
  QElapsedTimer writing;
  writing.start();
  if (!ProposalSheet::write(path, ProposalSheet::Format::Xlsx, lines(), &error)) return fail(error), 1;
  // The sheet's writing time is printed but kept apart from the import's.
  const double written = writing.nsecsElapsed() / 1e9;

  // Measured before the import, and the floor leaves both tables empty again for it.
  const double floor = floorSeconds();
  if (floor < 0) return 1;

  if (!CommandProcess::writeConfig(dir.filePath("config"), kDatabase)) return fail(QStringLiteral("velmora.ini")), 1;
  const Run first = importOnce(dir.filePath("config"), path);
  if (first.seconds < 0) return 1;
  Money total;
  // Summed with Money rather than in doubles, so it compares exactly with the stored sum of
  // vlrcomissionado.
  for (int i = 0; i < kRows; ++i) total += amountOf(i);
  const QString expected =
      QStringLiteral("Propostas importadas: %1; vendas criadas: %1; empresas criadas: %1; produtores substituídos: 0\n")
          .arg(kRows);
  // Besides the exact summary line, the counts and the sum, one sample proposal is joined to its
  // company, which must carry that row's CNPJ.
  if (first.out != expected || scalar("select count(*) from seguros").toInt() != kRows ||
      scalar("select count(*) from seguros_clientes").toInt() != kRows ||
      Money::fromStored(scalar("select sum(vlrcomissionado) from seguros")) != total ||
      scalar("select c.cnpj_cpf from seguros s join seguros_clientes c on c.codigo = s.segurado "
             "where s.proposta = ?",
             {proposalOf(12345)})
              .toString() != cnpjOf(12345))
    return fail(QStringLiteral("o que foi gravado não confere: ") + first.out), 1;

  // The second import of the same file must report every proposal as read but create no sale or
  // company, and leave the sale count as it was.
  const Run again = importOnce(dir.filePath("config"), path);
  if (again.seconds < 0) return 1;
  if (again.out != QStringLiteral("Propostas importadas: %1; vendas criadas: 0; empresas criadas: 0; produtores "
                                  "substituídos: 0\n")
                       .arg(kRows) ||
      scalar("select count(*) from seguros").toInt() != kRows)
    return fail(QStringLiteral("a segunda importação não confere: ") + again.out), 1;

  // The ratio printed is the first import's time over the floor's.
  out << QStringLiteral("planilha .xlsx de %1 linhas gravada pelo openpyxl em %2 s (fora da medida)\n")
             .arg(kRows)
             .arg(written, 0, 'f', 2)
      << QStringLiteral("velmora --importar-propostas: %1 propostas, %1 empresas e %1 vendas criadas em %2 s\n")
             .arg(kRows)
             .arg(first.seconds, 0, 'f', 2)
      << QStringLiteral("o mesmo arquivo outra vez (todas já gravadas): %1 s\n").arg(again.seconds, 0, 'f', 2)
      << QStringLiteral("piso, INSERT em lote das mesmas %1 empresas e %1 vendas numa transação: %2 s "
                        "(razão %3×)\n")
             .arg(kRows)
             .arg(floor, 0, 'f', 2)
             .arg(first.seconds / floor, 0, 'f', 2)
      << QStringLiteral("alvo: menos de 10 s\n") << Qt::flush;
  return 0;
}
