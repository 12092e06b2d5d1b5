// Generating the schedules of 10,000 company sales of 24 installments each with velmora --gerar-parcelas
// (the program itself, on a database of its own), beside the floor measured in the same run: a plain
// bulk insert (BatchInsert) of the same 240,000 installment rows in one transaction, and the same with the
// 240,000 audit rows the generation also writes. A benchmark, not a test: it checks what was written,
// nothing about the speed; the target is within 3× of the floor and under 10 s.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include "common/money.h"
#include "common/scramble.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "tests/support/testdatabase.h"

namespace {

constexpr int kSales = 10000;
constexpr int kInstallments = 24;
const QString kDatabase = QStringLiteral("t_bench_gerarparcelas");

// Sales differ in start of cover and amount, as they do in a brokerage's data; the days run up to the
// 28th, which every month has.
QDate startOf(int i) { return QDate(2024, 1 + (i / 28) % 12, 1 + i % 28); }
Money amountOf(int i) { return Money::fromCentavos(80000 + (i % 997) * 137); }

QTextStream &out() {
  static QTextStream stream(stdout);
  return stream;
}

bool fail(const QString &what) {
  QTextStream(stderr) << "bench_gerarparcelas: " << what << Qt::endl;
  return false;
}

// The operator, the company and the sales, all of the operator BRADESCO.
bool seed(int *firstSale, int *operatorCode) {
  QString error;
  *operatorCode = insertRow("clientes", {{"nome", "BRADESCO SAUDE S.A."}, {"fantasia", "BRADESCO"}});
  const int company = insertRow("seguros_clientes", {{"nome", "EMPRESA DE TESTE LTDA"}});
  if (!run("update parametros set contabanco = 'BB1'") ||
      !run("insert into usuarios (nome, senha) values ('GERADOR', ?)", {Scramble::scramble("SEGR3D")}))
    return fail(QStringLiteral("parâmetros"));
  BatchInsert sales(programDatabase(), QStringLiteral("seguros"),
                    {"tipo", "segurado", "produto", "proposta", "seguradora", "vendedor", "producao", "efetivacao",
                     "vlrcomissionado"},
                    1000);
  QList<QVariantList> rows;
  for (int i = 0; i < kSales; ++i)
    rows.append({"01", company, 1, QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), *operatorCode, 0,
                 QDate(2023, 12, 1), startOf(i), amountOf(i).toVariant()});
  if (!inTransaction([&](QString *e) { return sales.insert(rows, e); }, &error)) return fail(error);
  *firstSale = scalar("select min(codigo) from seguros").toInt();
  return true;
}

// The rows the generation writes for the sales, built here without the schedules' code.
QList<QVariantList> installmentRows(int firstSale, int operatorCode, Money *commission) {
  QList<QVariantList> rows;
  rows.reserve(kSales * kInstallments);
  for (int i = 0; i < kSales; ++i) {
    const Money v = amountOf(i);
    const QDate start = startOf(i);
    for (int p = 1; p <= kInstallments; ++p) {
      const QDate due = start.addMonths(p - 1);
      const Money liquido = p <= 3 ? v : Money::percentOf(v, p <= 5 ? 52 : 2);
      *commission += liquido;
      rows.append({operatorCode, "OU", QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), start, firstSale + i, p,
                   due, v.toVariant(), liquido.toVariant(), p == 1 ? v.toVariant() : QVariant(),
                   p == 1 ? QVariant("BB1") : QVariant(), p == 1 ? QVariant(due) : QVariant()});
    }
  }
  return rows;
}

// Seconds of a bulk insert of the rows in one transaction (with as many audit rows when asked).
double floorSeconds(const QList<QVariantList> &rows, bool withAudit) {
  BatchInsert installments(programDatabase(), QStringLiteral("docreceber"),
                           {"cliente", "tipo", "doc", "emissao", "producao", "parc", "vencto", "valor", "liquido",
                            "valorpago", "conta", "pgto"},
                           1000);
  BatchInsert audit(programDatabase(), QStringLiteral("rastro"),
                    {"data", "hora", "operador", "operacao", "rotina", "historico", "favorecido", "valor", "obs"}, 1000);
  QList<QVariantList> auditRows;
  if (withAudit)
    for (const QVariantList &row : rows)
      auditRows.append({QDate::currentDate(), "10:00:00", "GERADOR", "I", "DOC. RECEBER",
                        QStringLiteral("P: ") + row.at(2).toString() + " EMPRESA DE TESTE LTDA", 0, row.at(7),
                        QStringLiteral("Geração das Parcelas - Parc: ") + row.at(5).toString()});
  QElapsedTimer clock;
  clock.start();
  QString error;
  const bool ok = inTransaction(
      [&](QString *e) { return installments.insert(rows, e) && (!withAudit || audit.insert(auditRows, e)); }, &error);
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (!ok) fail(error);
  if (!run("truncate table docreceber") || !run("truncate table rastro")) fail(QStringLiteral("limpeza"));
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!TestDatabase::openFresh(kDatabase, &error)) return fail(error), 1;
  int firstSale = 0, operatorCode = 0;
  if (!seed(&firstSale, &operatorCode)) return 1;

  Money commission;
  const QList<QVariantList> rows = installmentRows(firstSale, operatorCode, &commission);
  const double floor = floorSeconds(rows, false);
  const double floorWithAudit = floorSeconds(rows, true);
  if (floor < 0 || floorWithAudit < 0) return 1;

  QTemporaryDir config;
  QDir().mkpath(config.filePath("velmora"));
  {
    const ConnectionSettings server = TestDatabase::serverSettings();
    QSettings ini(config.filePath("velmora/velmora.ini"), QSettings::IniFormat);
    ini.setValue("database/socket", server.socket);
    ini.setValue("database/name", kDatabase);
    ini.setValue("database/user", server.user);
  }
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", config.path());
  environment.insert("VELMORA_SENHA", "SEGR3D");
  program.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  program.start(VELMORA_EXECUTABLE, {"--gerar-parcelas", "--usuario", "GERADOR"});
  if (!program.waitForFinished(600000)) return fail(QStringLiteral("o comando não terminou")), 1;
  const double seconds = clock.nsecsElapsed() / 1e9;
  const QString output = QString::fromUtf8(program.readAllStandardOutput());
  if (program.exitCode() != 0) return fail(QString::fromUtf8(program.readAllStandardError())), 1;

  const int installments = rows.size();
  if (scalar("select count(*) from docreceber").toInt() != installments ||
      scalar("select count(*) from rastro").toInt() != installments ||
      Money::fromStored(scalar("select sum(liquido) from docreceber")) != commission ||
      scalar("select count(*) from docreceber d join seguros s on s.codigo = d.producao "
             "where d.parc = 1 and d.vencto = s.efetivacao and d.pgto = s.efetivacao and d.valorpago = d.valor")
              .toInt() != kSales ||
      !output.endsWith(QStringLiteral("Vendas verificadas: %1; parcelas geradas: %2; parcelas já existentes: 0; com mensagem da operadora: 0; "
                                      "não geradas: 0; com erro: 0\n")
                           .arg(kSales)
                           .arg(installments)))
    return fail(QStringLiteral("o que foi gravado não confere: ") + output.right(200)), 1;

  out() << QStringLiteral("velmora --gerar-parcelas: %1 vendas, %2 parcelas com %2 linhas de auditoria em %3 s\n")
               .arg(kSales)
               .arg(installments)
               .arg(seconds, 0, 'f', 2)
        << QStringLiteral("piso, INSERT em lote das mesmas %1 parcelas numa transação: %2 s (razão %3×)\n")
               .arg(installments)
               .arg(floor, 0, 'f', 2)
               .arg(seconds / floor, 0, 'f', 2)
        << QStringLiteral("o mesmo com as %1 linhas de auditoria: %2 s (razão %3×)\n")
               .arg(installments)
               .arg(floorWithAudit, 0, 'f', 2)
               .arg(seconds / floorWithAudit, 0, 'f', 2)
        << QStringLiteral("alvo: até 3× o piso e menos de 10 s\n") << Qt::flush;
  return 0;
}
