// Importing a 100,000-line HUMANA statement (.xlsx, reading included) against 20,000 sales with
// velmora --importar-extrato (the program itself, on a database of its own): every line credited, its
// open installment replaced by a settled one, its audit row and outcome written. Beside it the floor
// measured in the same run: a plain bulk insert (BatchInsert) of the same number of rows into retorno,
// conta_produtor and docreceber in one transaction. Three rounds, each starting from the open installments
// on a server done with the work before (the statement lines of the rounds before kept, as every import keeps
// them); best and median of each figure, and the ratio of the medians. A benchmark, not a test: it
// checks what was written, nothing about the speed; the target is under 10 s and within 3× of the floor.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTextStream>

#include "common/scramble.h"
#include "tests/support/benchfigures.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/commissions/core/statementfixture.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/production/core/commandprocess.h"

namespace {

constexpr int kSales = 20000;
constexpr int kInstallments = 5;
constexpr int kLines = kSales * kInstallments;
constexpr int kRounds = 3;
const QString kDatabase = QStringLiteral("t_bench_extrato");

QString proposalOf(int i) { return QStringLiteral("HB%1").arg(i, 7, 10, QLatin1Char('0')); }
Money baseOf(int i) { return Money::fromCentavos(50000 + (i % 997) * 137); }

bool fail(const QString &what) {
  QTextStream(stderr) << "bench_extrato: " << what << Qt::endl;
  return false;
}

// Every sale's five installments open again, nothing credited or audited, no batch; the statement lines of
// the rounds before are kept, as every import keeps its lines.
bool openInstallments() {
  return (run("delete from conta_produtor") && run("delete from rastro") && run("delete from lote_extrato_parcela") &&
          run("delete from lote_extrato") && run("delete from docreceber") &&
          run("insert into docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, parc, producao) "
              "select 102, 'OU', s.proposta, s.efetivacao, s.efetivacao + interval (n.p - 1) month, "
              "s.vlrcomissionado, s.vlrcomissionado / 10, n.p, s.codigo from seguros s, "
              "(select 1 p union select 2 union select 3 union select 4 union select 5) n")) ||
         fail(QStringLiteral("parcelas"));
}

// Waits until the server has purged what earlier work deleted and written out the pages earlier work
// changed, so that no measure pays for another's clean-up.
bool quietServer() {
  const QVariant dirtyShare = scalar("select @@global.innodb_max_dirty_pages_pct");
  if (!run("set global innodb_max_dirty_pages_pct = 0")) return fail(QStringLiteral("innodb_max_dirty_pages_pct"));
  bool quiet = false;
  for (int i = 0; i < 1200 && !quiet; ++i) {
    quiet = scalar("select count from information_schema.innodb_metrics where name = 'trx_rseg_history_len'").toInt() == 0 &&
            scalar("select variable_value from information_schema.global_status "
                   "where variable_name = 'innodb_buffer_pool_pages_dirty'")
                    .toInt() < 64;
    if (!quiet) QThread::msleep(100);
  }
  if (!run("set global innodb_max_dirty_pages_pct = ?", {dirtyShare})) return fail(QStringLiteral("innodb_max_dirty_pages_pct"));
  return quiet || fail(QStringLiteral("o servidor não terminou a limpeza em 120 s"));
}

// The operator's 20,000 sales.
bool seed() {
  if (!StatementFixture::reset() ||
      !run("insert into usuarios (nome, senha, movimentacao) values ('BAIXADOR', ?, '5')", {Scramble::scramble("SEGR3D")}))
    return fail(QStringLiteral("cadastros"));
  BatchInsert sales(programDatabase(), QStringLiteral("seguros"),
                    {"tipo", "segurado", "produto", "proposta", "seguradora", "vendedor", "produtor", "producao",
                     "efetivacao", "vlrcomissionado", "com1", "com2", "com3", "com4", "com5"});
  QList<QVariantList> rows;
  for (int i = 0; i < kSales; ++i)
    rows.append({"01", 1, 1, proposalOf(i), 102, 10, 20, QDate(2024, 12, 1), QDate(2025, 1, 1),
                 baseOf(i).toVariant(), 10.0, 10.0, 10.0, 5.0, 2.5});
  QString error;
  return inTransaction([&](QString *e) { return sales.insert(rows, e); }, &error) || fail(error);
}

// The statement as openpyxl writes a large one (write-only mode).
bool writeStatement(const QString &path) {
  const QString script = QStringLiteral(
      "import datetime, sys\n"
      "import openpyxl\n"
      "book = openpyxl.Workbook(write_only=True)\n"
      "sheet = book.create_sheet('Extrato')\n"
      "sheet.append(['Proposta', 'Nome', None, None, None, None, None, 'Parcela', None, 'Data', None, 'Base', 'Pago'])\n"
      "day = datetime.date(2025, 3, 15)\n"
      "for i in range(int(sys.argv[2])):\n"
      "    base = (50000 + (i % 997) * 137) / 100\n"
      "    for p in range(1, int(sys.argv[3]) + 1):\n"
      "        sheet.append(['HB%07d' % i, 'SEGURADO %d' % i, None, None, None, None, None, p, None, day, None, "
      "base, round(base / 10, 2)])\n"
      "book.save(sys.argv[1])\n");
  QProcess python;
  python.start(Fixtures::pythonWithOpenpyxl(), {QStringLiteral("-c"), script, path, QString::number(kSales), QString::number(kInstallments)});
  if (!python.waitForFinished(600000) || python.exitCode() != 0)
    return fail(QString::fromUtf8(python.readAllStandardError()));
  return true;
}

// Seconds of a bulk insert of kLines rows into each of the three tables, in one transaction.
double floorSeconds() {
  const QDate day(2025, 3, 15);
  QList<QVariantList> lines, credits, installments;
  for (int i = 0; i < kSales; ++i)
    for (int p = 1; p <= kInstallments; ++p) {
      const Money base = baseOf(i);
      lines.append({day, base.toVariant(), Money::percentOf(base, 10).toVariant(), 0.0, day, proposalOf(i), p,
                    QStringLiteral("SEGURADO %1").arg(i), ""});
      credits.append({i + 1, day, p, 1, 102, 1, 10, 20, 10.0, base.toVariant(), 0.0,
                      Money::percentOf(base, 10).toVariant(), 0.0, 0.0, QStringLiteral("Pgto Com. Parc. %1").arg(p), "",
                      proposalOf(i), "PISO"});
      installments.append({102, "OU", proposalOf(i), day, day, base.toVariant(), base.toVariant(), proposalOf(i), "BB1",
                           base.toVariant(), day, p, "PISO", i + 1});
    }
  BatchInsert retorno(programDatabase(), "retorno",
                      {"data_baixa", "valor_base", "valor_doc", "vlrcomissionado", "data_pgto", "apolice", "parcela",
                       "nome", "obs"});
  BatchInsert ledger(programDatabase(), "conta_produtor",
                     {"producao", "data", "parcelas", "segurado", "seguradora", "corretora", "vendedor", "repasse",
                      "comissao", "premio", "debito", "credito", "taxa", "desconto", "historico", "apolice", "proposta",
                      "docorigem"});
  BatchInsert receivables(programDatabase(), "docreceber",
                          {"cliente", "tipo", "doc", "emissao", "vencto", "valor", "liquido", "nf", "conta", "valorpago",
                           "pgto", "parc", "docorigem", "producao"});
  if (!quietServer()) return -1;
  QElapsedTimer clock;
  clock.start();
  QString error;
  const bool ok = inTransaction(
      [&](QString *e) { return retorno.insert(lines, e) && ledger.insert(credits, e) && receivables.insert(installments, e); },
      &error);
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (!ok) return fail(error), -1;
  if (!run("delete from retorno where lote is null") || !run("delete from conta_produtor") ||
      !run("delete from docreceber where docorigem = 'PISO'"))
    return fail(QStringLiteral("limpeza")), -1;
  return seconds;
}

// Seconds of the import of `path` as a person runs it; -1 when it failed or wrote something else.
double importSeconds(const QString &folder, const QString &path) {
  if (!quietServer()) return -1;
  QElapsedTimer clock;
  clock.start();
  const CommandProcess::Result result =
      CommandProcess::run(VELMORA_EXECUTABLE,
                          // every round imports the same file again
                          {"--importar-extrato", "--operadora", "HUMANA SAUDE", "--data", "10/04/2025", "--reimportar",
                           "--usuario", "BAIXADOR", path},
                          folder, "SEGR3D", 600000);
  const double seconds = clock.nsecsElapsed() / 1e9;
  QTextStream(stderr) << result.err;
  if (result.code != 0) return fail(QStringLiteral("o comando falhou")), -1;
  if (scalar("select count(*) from conta_produtor").toInt() != kLines ||
      scalar("select count(*) from docreceber where pgto is not null").toInt() != kLines ||
      scalar("select count(*) from docreceber where pgto is null").toInt() != 0 ||
      scalar("select count(*) from retorno where obs = 'COM.GERADA' and lote = (select max(lote) from lote_extrato)")
              .toInt() != kLines ||
      scalar("select count(*) from rastro where rotina = 'CONTA_PRODUTOR'").toInt() != kLines ||
      !result.out.startsWith(QStringLiteral("Linhas lidas: %1\nCOM.GERADA: %1\n").arg(kLines)))
    return fail(QStringLiteral("o que foi gravado não confere: ") + result.out.left(300)), -1;
  return seconds;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(kDatabase, &error)) return fail(error), 1;
  if (!seed()) return 1;
  QTemporaryDir dir;
  const QString path = dir.filePath("humana.xlsx");
  if (!writeStatement(path)) return 1;
  if (!CommandProcess::writeConfig(dir.path(), kDatabase)) return fail(QStringLiteral("velmora.ini")), 1;

  QList<double> floors, imports;
  QStringList ratios;
  for (int round = 0; round < kRounds; ++round) {
    if (!openInstallments()) return 1;
    const double floor = floorSeconds();
    const double seconds = floor < 0 ? -1 : importSeconds(dir.path(), path);
    if (seconds < 0) return 1;
    floors << floor * 1000;
    imports << seconds * 1000;
    ratios << QString::number(seconds / floor, 'f', 2);
  }
  const auto median = [](QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
  };

  QTextStream out(stdout);
  out << QStringLiteral("velmora --importar-extrato: %1 linhas contra %2 vendas (leitura incluída) em %3, %4 linhas/s\n")
             .arg(kLines)
             .arg(kSales)
             .arg(BenchFigures::bestAndMedian(imports, 0))
             .arg(kLines / (median(imports) / 1000), 0, 'f', 0)
      << QStringLiteral("piso, INSERT em lote de %1 linhas em retorno, conta_produtor e docreceber numa "
                        "transação: %2; razão das medianas %3× (por rodada: %4)\n")
             .arg(kLines)
             .arg(BenchFigures::bestAndMedian(floors, 0))
             .arg(median(imports) / median(floors), 0, 'f', 2)
             .arg(ratios.join(QStringLiteral(", ")))
      << QStringLiteral("alvo: menos de 10 s e até 3× o piso\n") << Qt::flush;
  return 0;
}
