// velmora --relatorio run as the program itself over a small brokerage: every registered report written
// as PDF (read back with pdftotext), CSV and xlsx (read back with openpyxl), each compared with what the
// same declaration lays out in this process for the preview; wrong uses, a refused user, an unwritable
// output, and the listing of --relatorios.
#include <QtTest>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/programlocale.h"
#include "commissions/core/ledger.h"
#include "app/rastroreport.h"
#include "commissions/ledgerreports.h"
#include "common/report/layout.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "data/session.h"
#include "finance/receiptreport.h"
#include "production/clientcard.h"
#include "registries/registryreports.h"
#include "tests/app/loginfixture.h"
#include "tests/app/reportoutputs.h"
#include "tests/common/spreadsheet/fixtures.h"
#include "tests/production/core/commandprocess.h"
#include "tests/support/testdatabase.h"

// Each slot runs the velmora executable as a child process against a fresh test database and
// checks its exit code, standard output, standard error and written files; config_ and out_ are
// created once and shared by every slot.
class TestReportCommand : public QObject {
  Q_OBJECT
 private slots:
  // Sets up the locale, the database, two users, the rows, the child's config and the report
  // registry; every other slot relies on all of it.
  void initTestCase();

  // Rows are built by crossing each report case with the three output formats, so one case is
  // checked as PDF, CSV and xlsx.
  void writesWhatThePreviewShows_data();
  void writesWhatThePreviewShows();
  // Checks that the command leaves the producer ledger's balance column untouched, while its
  // printed balances equal those the in-process balance computation stores.
  void producerBalancesAsTheScreenStoresThem();
  void wrongUse_data();
  void wrongUse();
  void refusedUserWritesNothing();
  void unwritableOutput();
  void listsTheReportsWithTheirFilters();

 private:
  // Always passes kPassword and the config directory; the wrong-password check calls
  // CommandProcess::run directly so it can pass another password.
  CommandProcess::Result velmora(const QStringList &arguments);
  // config_ holds the config that points the child at kDatabase; out_ receives every written
  // report and the folders made to block writing.
  QTemporaryDir config_, out_;
};

namespace {

// The database opened fresh by initTestCase and named in the child's config.
const QString kDatabase = QStringLiteral("t_tst_reportcommand");
const QString kUser = QStringLiteral("RELATOR");
// Both users are inserted with this password, so a refusal of LEITOR comes from its level and not
// from its password.
const QString kPassword = QStringLiteral("SEGR3D");
// Codes that tie the rows together: kProducer is the seller and the repasse of every ledger entry,
// kInsurer is the client of receivables, and kInsured is the insured of sales and ledger entries.
constexpr int kProducer = 501, kInsurer = 601, kPerson = 602, kInsured = 701, kEmployee = 502;

// Inserts every row the report cases read and sets the company parameters; returns false if any
// insert or the final update failed.
bool fixture() {
  bool ok = true;
  // Builds a parameterised insert from one map, for example {"b": 2, "a": 1} gives "insert into t
  // (a,b) values (?,?)" bound to 1, 2; QVariantMap's keys() and values() come in the same key
  // order, so each mark meets its own value.
  auto row = [&](const QString &table, const QVariantMap &columns) {
    QString error;
    // One placeholder per column, so the mark count always equals the bound value count.
    const QStringList marks(columns.size(), QStringLiteral("?"));
    if (!run(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.keys().join(u','), marks.join(u',')),
             columns.values(), &error)) {
      // A failed insert is warned and remembered, but the remaining rows are still inserted so
      // every failure shows up in one run.
      qWarning("%s: %s", qPrintable(table), qPrintable(error));
      ok = false;
    }
  };
  // Shorthand so the row literals below stay on one line each.
  const auto date = [](int y, int m, int d) { return QDate(y, m, d); };
  // the audit trail: two operators in May, one row outside it; a remark that needs quoting in a CSV
  struct Trail {
    QDate data;
    const char *hora, *operador, *rotina, *operacao, *historico;
    double valor;
    const char *obs;
  };
  // Three rows fall in May and one on 1 June; the May case expects 3 rows, and adding operator ANA
  // with amount 1.234,50 narrows it to the single 1234.5 row, whose remark carries a semicolon and
  // quotes.
  for (const Trail &t : {Trail{date(2024, 5, 2), "09:00:01", "ANA", "CLIENTES", "I", "INCLUSÃO DO CLIENTE 12", 0, ""},
                         Trail{date(2024, 5, 2), "09:10:00", "ANA", "CONTA_PRODUTOR", "A", "CRÉDITO", 1234.5,
                               "pago; \"à vista\""},
                         Trail{date(2024, 5, 20), "16:45:59", "BRUNO", "RECIBO", "R", "RECIBO 7", 99.99, ""},
                         Trail{date(2024, 6, 1), "08:00:00", "ANA", "CLIENTES", "E", "FORA DO PERÍODO", 5, ""}})
    row(QStringLiteral("rastro"), {{"data", t.data}, {"hora", t.hora}, {"operador", t.operador}, {"rotina", t.rotina},
                                   {"operacao", t.operacao}, {"historico", t.historico}, {"valor", t.valor},
                                   {"obs", t.obs}, {"favorecido", 0}});
  // a producer with a bank account, an employee, an insurer, a company client and an insured person
  row(QStringLiteral("fornecedores"), {{"codigo", kProducer}, {"tipo", "J"}, {"nome", "PRODUTORA UM LTDA"},
                                       {"apelido", "PROD UM"}, {"banco", "001"}, {"agencia", "1234"},
                                       {"cc", "55667"}, {"tipocc", "S"}, {"cpf", "12345678909"}});
  // The employee whose loans and resignation notice are looked up by --codigo 502.
  row(QStringLiteral("fornecedores"), {{"codigo", kEmployee}, {"tipo", "F"}, {"nome", "CARLA FUNCIONARIA"},
                                       {"departamento", "VENDAS"}, {"ctps", "12345/001"},
                                       {"dtadmissao", date(2021, 3, 15)}});
  // The insurer's fantasia SEGURA is the value the --operadora and --seguradora filters name in
  // the cases.
  row(QStringLiteral("clientes"), {{"codigo", kInsurer}, {"nome", "SEGURADORA BOA SA"}, {"fantasia", "SEGURA"},
                                   {"cnpj_cpf", "12345678000195"}, {"cep", "65000123"}, {"fone1", "9832221100"}});
  row(QStringLiteral("clientes"), {{"codigo", kPerson}, {"nome", "MARIA CLIENTE"}, {"cnpj_cpf", "98765432100"},
                                   {"dtnasc", date(1980, 7, 9)}, {"fone2", "98988887777"}});
  // The insured whose Auto client card is requested with --codigo 701.
  row(QStringLiteral("seguros_clientes"), {{"codigo", kInsured}, {"nome", "JOSE SEGURADO"},
                                           {"cnpj_cpf", "11144477735"}, {"cep", "65010200"},
                                           {"dtnasc", date(1975, 1, 31)}, {"fone1", "9833334444"}});
  // the producer's ledger: two credits, a payment, one entry of another year
  struct Entry {
    QDate data;
    double credito, debito;
    const char *historico;
    int segurado, seguradora;
  };
  // With the 2023 entry opening the period, balances run 10 + 150.25 = 160.25, then + 1000 =
  // 1160.25, then − 450.1 = 710.15; these are the three figures checked in
  // producerBalancesAsTheScreenStoresThem.
  for (const Entry &e : {Entry{date(2024, 3, 5), 150.25, 0, "Pgto Com PROPOSTA 9", kInsured, kInsurer},
                         Entry{date(2024, 4, 6), 1000, 0, "Pgto Com PROPOSTA 10", kInsured, kInsurer},
                         Entry{date(2024, 4, 30), 0, 450.1, "PAGAMENTO", 0, 0},
                         Entry{date(2023, 12, 30), 10, 0, "ANO ANTERIOR", kInsured, kInsurer}})
    row(QStringLiteral("conta_produtor"),
        {{"data", e.data}, {"credito", e.credito}, {"debito", e.debito}, {"historico", e.historico},
         {"segurado", e.segurado}, {"seguradora", e.seguradora}, {"vendedor", kProducer}, {"repasse", kProducer},
         {"comissao", 10}, {"premio", 1502.5}, {"parcelas", 1}, {"proposta", "P9"}});
  // the last statement import: two lines without sale, one of them with a base that differs from the sale's
  row(QStringLiteral("retorno"), {{"data_pgto", date(2024, 6, 10)}, {"valor_doc", 12.34}, {"data_baixa", date(2024, 6, 1)},
                                  {"apolice", "A-2"}, {"parcela", 2}, {"nome", "ZULMIRA"}, {"valor_base", 100},
                                  {"vlrcomissionado", 99.5}, {"obs", "NÃO LOC."}});
  // Settled on a different date than the first import line; both carry obs "NÃO LOC.", and the
  // import cases expect two rows.
  row(QStringLiteral("retorno"), {{"data_pgto", date(2024, 6, 10)}, {"valor_doc", 1500}, {"data_baixa", date(2024, 6, 2)},
                                  {"apolice", "A-1"}, {"parcela", 1}, {"nome", "ALICE"}, {"valor_base", 2000},
                                  {"vlrcomissionado", 2000}, {"obs", "NÃO LOC."}});
  // The third import line has no settlement date and obs BAIXADA, unlike the two above.
  row(QStringLiteral("retorno"), {{"data_pgto", date(2024, 6, 10)}, {"valor_doc", 7}, {"apolice", "A-3"},
                                  {"parcela", 1}, {"nome", "BETO"}, {"valor_base", 70}, {"vlrcomissionado", 80},
                                  {"obs", "BAIXADA"}});
  // the employee's loans
  for (const auto &[d, credito, debito, saldo] : {std::tuple{date(2024, 1, 10), 500.0, 0.0, 500.0},
                                                  std::tuple{date(2024, 2, 10), 0.0, 125.5, 374.5}})
    row(QStringLiteral("emprestimos"),
        {{"data", d}, {"credito", credito}, {"debito", debito}, {"saldo", saldo}, {"funcionario", kEmployee}});
  // two Auto sales of May and a RE sale; the seller's rate in the commission table is rewritten into the first
  for (const auto &[codigo, tipo, proposta, premio] : {std::tuple{801, "03", "AUTO-1", 1500.0},
                                                       std::tuple{802, "03", "AUTO-2", 333.33},
                                                       std::tuple{803, "04", "RE-1", 900.0}})
    row(QStringLiteral("seguros"), {{"codigo", codigo}, {"tipo", tipo}, {"proposta", proposta}, {"produto", 3},
                                    {"seguradora", kInsurer}, {"vendedor", kProducer}, {"segurado", kInsured},
                                    {"producao", date(2024, 5, 10)}, {"efetivacao", date(2024, 5, 15)},
                                    {"vlrcomissionado", premio}, {"comA", 20}, {"descA", 5}, {"veiculo", "GOL 1.0"},
                                    {"com1", 1}});
  // documents to receive: two installments of the first Auto sale (one settled), one without a sale
  for (const auto &[doc, parc, vencto, liquido, producao, cliente, pgto] :
       {std::tuple{"AUTO-1", 1, date(2024, 5, 10), 150.0, QVariant(801), kInsurer, QDate()},
        std::tuple{"AUTO-1", 2, date(2024, 6, 10), 150.0, QVariant(801), kInsurer, date(2024, 6, 12)},
        std::tuple{"X-9", 1, date(2024, 5, 20), 33.33, QVariant(), kPerson, QDate()}})
    row(QStringLiteral("docreceber"), {{"cliente", cliente}, {"doc", doc}, {"parc", parc}, {"nf", "AP-801"},
                                       {"emissao", date(2024, 5, 1)}, {"vencto", vencto}, {"valor", liquido},
                                       {"liquido", liquido}, {"producao", producao},
                                       {"pgto", pgto.isValid() ? QVariant(pgto) : QVariant(QMetaType(QMetaType::QDate))},
                                       {"N_numero", 4711}});
  // a seller who passes through the producer
  row(QStringLiteral("fornecedores"), {{"codigo", 503}, {"tipo", "F"}, {"nome", "VERA VENDEDORA"}, {"apelido", "VERA"},
                                       {"funcao", "VENDEDOR"}, {"ativo", "S"}, {"empresa", kProducer},
                                       {"fone1", "9832221100"}, {"cpf", "52998224725"}, {"dtnasc", date(1990, 2, 3)}});
  // A rate row for the same insurer, producer, product 3 and type "03" as the Auto sales.
  row(QStringLiteral("com_prod_filial"), {{"seguradora", kInsurer}, {"vendedor", kProducer}, {"filial", 1},
                                          {"produto", 3}, {"tipo", "03"}, {"com1", 12.5}});
  // a bank account with its year, two movements of February and one of another account; a chart of two levels
  row(QStringLiteral("contascorrente"), {{"conta", "BB"}, {"descricao", "BANCO DO BRASIL"}});
  // The account's year is stored as the text "2024", with an opening balance and one monthly
  // credit.
  row(QStringLiteral("contascorrente_saldo"), {{"conta", "BB"}, {"ano", "2024"}, {"saldoant", 500}, {"cred1", 100}});
  // The amount goes into "credito" for type C and "debito" otherwise; the ZZ row belongs to
  // another account, so the statement of account bb expects only the two BB rows.
  for (const auto &[conta, dia, tipo, valor, historico] :
       {std::tuple{"BB", 5, "C", 250.5, "DEPOSITO; ok"}, std::tuple{"BB", 5, "D", 80.0, "TARIFA"},
        std::tuple{"ZZ", 6, "C", 9.0, "OUTRA CONTA"}})
    row(QStringLiteral("financeiro"), {{"conta", conta}, {"data", date(2024, 2, dia)}, {"tipo", tipo},
                                       {QLatin1String(*tipo == 'C' ? "credito" : "debito"), valor},
                                       {"historico", historico}, {"doc", "D-1"}});
  // The chart's top level, with an opening balance and February movements for the chart statement
  // of month 2.
  row(QStringLiteral("planocontas"), {{"codigo", "1"}, {"descricao", "ATIVO"}, {"chave", "1"}, {"saldoant", 10},
                                      {"cred1", 5}, {"cred2", 3}, {"deb2", 1.25}});
  // A second-level account of the chart, with no balances of its own.
  row(QStringLiteral("planocontas"), {{"codigo", "11"}, {"descricao", "CIRCULANTE"}, {"chave", "11"}});
  // bills to pay of the seller: one paid in June with interest and discount, two open
  for (const auto &[doc, vencto, valor, pgto] : {std::tuple{"LUZ-05", date(2024, 5, 10), 120.0, date(2024, 6, 3)},
                                                 std::tuple{"LUZ-06", date(2024, 6, 10), 130.5, QDate()},
                                                 std::tuple{"ALUGUEL-06", date(2024, 6, 5), 2000.0, QDate()}})
    row(QStringLiteral("docpagar"),
        {{"fornecedor", 503}, {"fixa", "S"}, {"tipo", "BL"}, {"doc", doc}, {"emissao", date(2024, 5, 1)},
         {"vencto", vencto}, {"valor", valor}, {"obs", "CONTA; MENSAL"},
         {"pgto", pgto.isValid() ? QVariant(pgto) : QVariant(QMetaType(QMetaType::QDate))},
         {"valorpago", pgto.isValid() ? QVariant(125.3) : QVariant(QMetaType(QMetaType::Double))},
         {"juros", pgto.isValid() ? QVariant(7.3) : QVariant(QMetaType(QMetaType::Double))},
         {"desconto", pgto.isValid() ? QVariant(2) : QVariant(QMetaType(QMetaType::Double))}});
  // The && short-circuits, so the parameters are not updated once an insert has failed, and the
  // fixture still reports false.
  ok = ok && run(QStringLiteral("update parametros set razaosocial = ?, cidade = ?, recibo = 41, txadm = 10, comga = 5"),
                 {QStringLiteral("CORRETORA MODELO LTDA"), QStringLiteral("SAO LUIS")});
  // Its result is the QVERIFY condition in initTestCase, so any failed row stops the whole test
  // case.
  return ok;
}

// A receipt laid out here takes the number after the command's: the expected texts show the command's.
QString commandsNumber(QString text, bool issues) {
  // Captures the five digits between "Nº: " and the following slash of a receipt number.
  static const QRegularExpression number(QStringLiteral("Nº: (\\d{5})/"));
  // Reports that issue no receipt pass through unchanged.
  if (!issues) return text;
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return text;
  // Replaces the five digits with the number minus one, zero-padded to five, for example "Nº:
  // 00043/" becomes "Nº: 00042/"; the command issues first and the layout here takes the next
  // number, so stepping back one matches the command's output.
  return text.replace(m.capturedStart(1), 5, QStringLiteral("%1").arg(m.captured(1).toInt() - 1, 5, 10, QChar(u'0')));
}

}  // namespace

void TestReportCommand::initTestCase() {
  // pt_BR gives the dd/mm/aaaa dates and comma decimals that the filters and expected texts use,
  // such as "1.234,50".
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // kUser gets level "5"; it runs every report and is the user the in-process layouts are made
  // for.
  QVERIFY2(insertUser(kUser, kPassword, QStringLiteral("5"), &error), qPrintable(error));
  // LEITOR gets level "3" and is the user the producer's statement refuses.
  QVERIFY2(insertUser(QStringLiteral("LEITOR"), kPassword, QStringLiteral("3"), &error), qPrintable(error));
  QVERIFY(fixture());
  QVERIFY(config_.isValid() && out_.isValid());
  // Written after the rows exist, so every child process opens the filled database.
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
  // Registration fills the registry that the in-process layouts and the listing check iterate
  // over.
  registerCoreReports();
  registerRegistryReports();
  registerProductionReports();
  registerCommissionReports();
  registerFinanceReports();
  // Logs in the in-process session as kUser, the same user named by --usuario in the commands.
  Session::instance().login(kUser);
}

// Every child shares the same config directory and password; only the arguments differ.
CommandProcess::Result TestReportCommand::velmora(const QStringList &arguments) {
  return CommandProcess::run(VELMORA_EXECUTABLE, arguments, config_.path(), kPassword);
}

void TestReportCommand::writesWhatThePreviewShows_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QStringList>("filters");
  // An empty report would pass the content checks trivially, so the expected row count is checked
  // first.
  QTest::addColumn<int>("lines");     // the table's rows, so that an empty report cannot pass
  QTest::addColumn<bool>("issues");  // a receipt: each run takes the next number
  struct Case {
    const char *name, *report;
    QStringList filters;
    int lines;
    // False for every case except the two receipts, whose numbers must be adjusted before texts
    // are compared.
    bool issues = false;
  };
  // Codes as strings because filters are passed as command-line text.
  const QString producer = QString::number(kProducer), employee = QString::number(kEmployee);
  // The case list holds 29 cases, so the data function adds 87 rows.
  const QList<Case> cases{
      {"audit trail of May", "rastro", {"--de", "01/05/2024", "--ate", "31/05/2024"}, 3},
      {"audit trail of one operator and amount", "rastro",
       {"--de", "01/05/2024", "--ate", "31/05/2024", "--operador", "ANA", "--valor", "1.234,50"}, 1},
      {"producer statement", "extrato-produtor", {"--de", "01/01/2024", "--ate", "31/12/2024", "--repasse", producer},
       3},
      {"producer payments", "recebimento-produtor",
       {"--de", "01/01/2024", "--ate", "31/12/2024", "--repasse", producer, "--data", "10/06/2024"}, 1},
      {"statement import, lines without sale", "extrato-importado", {}, 2},
      {"commission reconciliation of an operator", "conciliacao",
       {"--de", "01/05/2024", "--ate", "30/06/2024", "--operadora", "SEGURA", "--tolerancia", "1%"}, 2},
      {"statement import, analysis by name", "extrato-importado",
       {"--analisar", "--ordem", "nome", "--seguradora", "SEGURA"}, 2},
      {"client sheet of an insurer", "ficha-cliente", {"--codigo", QString::number(kInsurer)}, 1},
      {"client sheet of a person", "ficha-cliente", {"--codigo", QString::number(kPerson)}, 1},
      {"Auto client card", "ficha-cliente-auto", {"--codigo", QString::number(kInsured)}, 1},
      {"employee loans", "extrato-emprestimo", {"--codigo", employee}, 2},
      {"resignation notice", "aviso-previo", {"--codigo", employee}, 1},
      {"Auto commissions of May", "comissao-auto-re",
       {"--de", "01/05/2024", "--ate", "31/05/2024", "--ramo", "auto", "--seguradora", "SEGURA"}, 2},
      {"account statement", "extrato-conta", {"--de", "01/02/2024", "--ate", "29/02/2024", "--conta", "bb"}, 2},
      {"chart statement of February", "extrato-plano-contas", {"--mes", "2"}, 2},
      {"receipt", "recibo", {"--tipo", "entrada", "--valor", "150,00", "--cpf", "98765432100", "--referente", "a; b"},
       1, true},
      {"receivables with their sales", "receber", {}, 3},
      {"open receivables of an insurer", "receber", {"--modo", "aberto", "--seguradora", QString::number(kInsurer)}, 1},
      {"receivables by insurer", "receber-seguradora", {"--vencto-de", "01/05/2024", "--vencto-ate", "31/05/2024"}, 2},
      {"receivables' totals per insurer", "receber-agrupado", {}, 2},
      {"open receivables' totals of an insurer", "receber-agrupado",
       {"--modo", "aberto", "--seguradora", QString::number(kInsurer)}, 1},
      {"receivables as the spreadsheet exports them", "receber-planilha", {}, 3},
      {"bills to pay", "pagar", {}, 3},
      {"open bills of one type", "pagar", {"--modo", "aberto", "--tipo", "bl", "--documento", "LUZ"}, 1},
      {"bills paid in June", "pagar-pagos", {"--pgto-de", "01/06/2024", "--pgto-ate", "30/06/2024"}, 1},
      {"supplier sheet", "fornecedores", {"--codigo", producer}, 1},
      {"suppliers' addresses", "fornecedores", {"--layout", "analitico"}, 3},
      {"active sellers of a producer", "fornecedores",
       {"--layout", "sintetico", "--produtores", "--ativo", "sim", "--repasse", "PROD UM"}, 1},
      {"producer receipt", "recibo-produtor", {"--repasse", producer, "--valor", "80", "--pagamento", "dinheiro"}, 1,
       true},
  };
  // The three formats are added inside the case loop, so each case's rows stay together and are
  // named "case, format".
  for (const Case &c : cases)
    for (const char *format : {"pdf", "csv", "xlsx"})
      QTest::addRow("%s, %s", c.name, format) << QString::fromLatin1(c.report) << c.filters << c.lines << c.issues;
}

void TestReportCommand::writesWhatThePreviewShows() {
  QFETCH(QString, report);
  QFETCH(QStringList, filters);
  QFETCH(int, lines);
  QFETCH(bool, issues);
  ReportOutputs::Output output;
  // Runs the command through velmora and lays out the same report in this process, filling the
  // format, the written path, the preview document, its table and its values.
  ReportOutputs::writeAndLayOut([this](const QStringList &arguments) { return velmora(arguments); }, out_.path(),
                                report, filters, kUser, &output);
  // A failure inside writeAndLayOut is reported through QTest, so the checks below would only add
  // noise.
  if (QTest::currentTestFailed()) return;
  auto &[format, path, doc, table, values] = output;
  // Text cells from the in-process layout carry the next receipt number, so they are stepped back
  // before comparing.
  for (QList<Report::Cell> &row : table.rows)
    for (Report::Cell &cell : row)
      if (cell.kind == Report::Cell::Kind::Text) cell.text = commandsNumber(cell.text, issues);
  // Row count first, so a report that printed nothing fails here and not by passing the contains
  // checks.
  QCOMPARE(int(table.rows.size()), lines);
  QVERIFY(!table.titles.isEmpty());

  // every cell of the table is something the preview prints (numbers there with their grouping)
  QStringList printed;
  // Collects every text the preview prints on every page, adjusted the same way as the cells.
  for (int p = 0; p < doc.pageCount(); ++p)
    for (const QString &text : doc.pageTexts(p)) printed << commandsNumber(text, issues);
  // Each non-empty cell must appear verbatim among the printed texts, numbers included with their
  // grouping.
  for (const QList<Report::Cell> &row : table.rows)
    for (const Report::Cell &cell : row)
      if (cell.kind != Report::Cell::Kind::Empty)
        QVERIFY2(printed.contains(cell.text), qPrintable(cell.text));

  // The written file is read back and compared with the layout, with the same receipt adjustment
  // applied to its texts.
  ReportOutputs::compareWritten(format, doc, table, path,
                                [issues](const QString &text) { return commandsNumber(text, issues); });
}

// The statement's running balances are those the screen's filter stores, and the command stores none.
void TestReportCommand::producerBalancesAsTheScreenStoresThem() {
  // Written to out_, so the file is removed with the temporary folder.
  const QString path = out_.filePath(QStringLiteral("saldos.csv"));
  const CommandProcess::Result result =
      velmora({"--relatorio", "extrato-produtor", "--de", "01/01/2024", "--ate", "31/12/2024", "--repasse",
               QString::number(kProducer), "--saida", path, "--usuario", kUser});
  // Standard error is shown on failure because it holds the command's reason.
  QVERIFY2(result.code == 0, qPrintable(result.err));
  // The command printed running balances but stored none in the ledger's saldo column.
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor where saldo is not null")), 0);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Drops three leading bytes before the header (a UTF-8 byte order mark is three bytes), then
  // splits on CRLF, skipping the trailing empty line.
  const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // indexOf returns -1 when there is no Saldo header, which the next check rejects.
  const int column = int(lines.first().split(u';').indexOf(QStringLiteral("Saldo")));
  QVERIFY(column >= 0);
  QStringList printed;
  // Skips the header and keeps the Saldo field of each data row, split on the same semicolon.
  for (const QString &line : lines.mid(1)) printed << line.split(u';').at(column);
  // the 10,00 of the year before opens the period
  QCOMPARE(printed, (QStringList{"160,25", "1160,25", "710,15"}));

  // The same period and producer the command was given, so the stored balances line up with the
  // printed ones.
  Ledger::Filter filter;
  filter.start = QDate(2024, 1, 1);
  filter.end = QDate(2024, 12, 31);
  filter.producer = kProducer;
  QString error;
  // Stores the running balances in conta_produtor; the comparison below reads them back from
  // there.
  QVERIFY2(Ledger::computeBalance(QSqlDatabase::database(), filter, nullptr, &error), qPrintable(error));
  QStringList stored;
  // Only 2024 rows are read, ordered by date and code, to match the statement's three rows.
  for (const QString &saldo : firstColumn(
           QStringLiteral("select saldo from conta_produtor where data >= '2024-01-01' order by data, codigo")))
    stored << Money::fromStored(saldo.toDouble()).toString(QLocale(QLocale::Portuguese, QLocale::Brazil)).remove(u'.');
  QCOMPARE(stored, printed);
  // Clears the stored balances so the database is left as it was before this test.
  QVERIFY(run(QStringLiteral("update conta_produtor set saldo = null")));
}

void TestReportCommand::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  // Each listed line must appear somewhere in standard error; other lines may surround it.
  QTest::addColumn<QStringList>("said");  // what standard error holds, among other lines
  // The output path named in most cases; wrongUse checks that it is never created.
  const QString out = QStringLiteral("/tmp/nunca.pdf");
  // An unknown report also prints the usage and the registered report names.
  QTest::newRow("unknown report") << QStringList{"--relatorio", "balancete", "--saida", out, "--usuario", kUser}
                                  << QStringList{"Relatório desconhecido: balancete", "Uso: velmora --relatorio",
                                                 "  rastro", "  extrato-produtor", "  extrato-importado",
                                                 "  ficha-cliente-auto", "  recibo"};
  QTest::newRow("no report named") << QStringList{"--relatorio"} << QStringList{"Falta o valor de --relatorio."};
  // April has 30 days, so 31/04/2024 is rejected and the rastro filters are printed.
  QTest::newRow("malformed date")
      << QStringList{"--relatorio", "rastro", "--de", "31/04/2024", "--ate", "30/05/2024", "--saida", out,
                     "--usuario", kUser}
      << QStringList{"Data inválida em --de: 31/04/2024 (use dd/mm/aaaa)", "Filtros de rastro:",
                     "--de dd/mm/aaaa (obrigatório)", "--operacao ALTERAÇÃO|BAIXA|"};
  // extrato-importado has no --de filter, and the message is followed by its own filters.
  QTest::newRow("filter of another report")
      << QStringList{"--relatorio", "extrato-importado", "--de", "01/05/2024", "--saida", out, "--usuario", kUser}
      << QStringList{"Filtro desconhecido para o relatório extrato-importado: --de", "--analisar",
                     "--ordem proposta|nome"};
  QTest::newRow("required filter missing")
      << QStringList{"--relatorio", "ficha-cliente", "--saida", out, "--usuario", kUser}
      << QStringList{"Falta o filtro obrigatório --codigo.", "--codigo NÚMERO (obrigatório)"};
  // A .txt extension is refused, and the message names the three accepted extensions.
  QTest::newRow("output of another kind")
      << QStringList{"--relatorio", "rastro", "--de", "01/05/2024", "--ate", "30/05/2024", "--saida", "/tmp/r.txt",
                     "--usuario", kUser}
      << QStringList{"Extensão de saída não suportada: /tmp/r.txt (use .pdf, .csv ou .xlsx)"};
  QTest::newRow("no output") << QStringList{"--relatorio", "aviso-previo", "--codigo", "1", "--usuario", kUser}
                             << QStringList{"Informe o arquivo de saída com --saida ARQUIVO."};
  QTest::newRow("no user") << QStringList{"--relatorio", "aviso-previo", "--codigo", "1", "--saida", out}
                           << QStringList{"Informe o usuário com --usuario NOME."};
}

void TestReportCommand::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, said);
  const CommandProcess::Result result = velmora(arguments);
  // Exit code 2 marks wrong use, with nothing printed on standard output.
  QCOMPARE(result.code, 2);
  QVERIFY(result.out.isEmpty());
  for (const QString &line : said) QVERIFY2(result.err.contains(line), qPrintable(result.err));
  // No wrong use ever reaches writing the output file.
  QVERIFY(!QFile::exists(QStringLiteral("/tmp/nunca.pdf")));
}

// The producer's statement is for full rights of "movimentacao", as its menu entry.
void TestReportCommand::refusedUserWritesNothing() {
  // The CSV path that both refused runs must leave absent.
  const QString path = out_.filePath(QStringLiteral("recusado.csv"));
  const CommandProcess::Result result =
      velmora({"--relatorio", "extrato-produtor", "--repasse", QString::number(kProducer), "--saida", path,
               "--usuario", "LEITOR"});
  // A refused user exits with 1 and the single message "Acesso não permitido" on standard error.
  QCOMPARE(result.code, 1);
  QCOMPARE(result.err.trimmed(), QStringLiteral("Acesso não permitido"));
  QVERIFY(!QFile::exists(path));
  // a wrong password is refused as the login refuses it
  const CommandProcess::Result wrong = CommandProcess::run(
      VELMORA_EXECUTABLE, {"--relatorio", "rastro", "--de", "01/05/2024", "--ate", "31/05/2024", "--saida", path,
                           "--usuario", kUser},
      config_.path(), QStringLiteral("errada"));
  // A wrong password gives the same exit code and message as a refused level.
  QCOMPARE(wrong.code, 1);
  QVERIFY2(wrong.err.contains(QStringLiteral("Acesso não permitido")), qPrintable(wrong.err));
  QVERIFY(!QFile::exists(path));
}

// A missing folder is found before the report is read; a name taken by a folder fails as it is written.
void TestReportCommand::unwritableOutput() {
  // Each format is checked against both a missing folder and a name already taken by a folder.
  for (const char *extension : {"pdf", "csv", "xlsx"}) {
    const QString taken = out_.filePath(QStringLiteral("pasta.") + QLatin1String(extension));
    // mkpath creates a directory with the report's file name, so writing to that path fails.
    QVERIFY(QDir().mkpath(taken));
    // The first path lies in the folder "falta", which is never created.
    for (const QString &path : {out_.filePath(QStringLiteral("falta/relatorio.") + QLatin1String(extension)), taken}) {
      const CommandProcess::Result result = velmora({"--relatorio", "rastro", "--de", "01/05/2024", "--ate",
                                                     "31/05/2024", "--saida", path, "--usuario", kUser});
      // Both failures exit with 1 and a message beginning "Não foi possível gravar o arquivo",
      // with no standard output.
      QCOMPARE(result.code, 1);
      QVERIFY2(result.err.startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(result.err));
      QVERIFY(result.out.isEmpty());
    }
  }
}

void TestReportCommand::listsTheReportsWithTheirFilters() {
  // The listing needs no user, output path or database password check to succeed.
  const CommandProcess::Result result = velmora({"--relatorios"});
  QCOMPARE(result.code, 0);
  // Each declaration registered in this process must be listed by name followed by two spaces, at
  // the start of a line or at the very start of the output.
  for (const Report::Declaration *declared : Report::Registry::all()) {
    QVERIFY2(result.out.contains(u'\n' + declared->name + QStringLiteral("  ")) ||
                 result.out.startsWith(declared->name + QStringLiteral("  ")),
             qPrintable(declared->name));
    // Every filter description the registry produces must appear in the listing text.
    for (const QString &line : Report::describeFilters(*declared)) QVERIFY(result.out.contains(line));
  }
  // Spot checks that a required date filter and the --analisar flag are printed with their
  // indentation.
  QVERIFY(result.out.contains(QStringLiteral("  --de dd/mm/aaaa (obrigatório)")));
  QVERIFY(result.out.contains(QStringLiteral("  --analisar ")));
}

// Generates main() for this test class, with its own QApplication.
QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
