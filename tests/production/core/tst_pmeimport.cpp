// The PME proposal import over spreadsheets the test writes (.xlsx by openpyxl, .ods, .csv): sales and
// companies created once, a recorded proposal only getting its producer, a faulty row stopping the import
// there with a message naming its cell, the corrected file completing it as one clean run would, and
// velmora --importar-propostas run as the program itself.
#include <QtTest>

#include <QProcess>
#include <QSettings>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "common/scramble.h"
#include "common/spreadsheet/workbook.h"
#include "data/session.h"
#include "production/core/pmeimport.h"
#include "tests/production/core/commandprocess.h"
#include "tests/production/proposalsheet.h"
#include "tests/support/testdatabase.h"

using ProposalSheet::Format;
using ProposalSheet::Line;

// Registering the enum lets QTest store Format in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(ProposalSheet::Format)

namespace {

// The same database name is written into the configuration that the child process reads at
// initTestCase.
const QString kDatabase = QStringLiteral("t_tst_pmeimport");
// the catalogue's codes
constexpr int kBradesco = 1, kAmil = 2;
constexpr int kSaude = 1, kDental = 2;
constexpr int kAlfa = 1, kBeta = 2, kJoana = 3;
constexpr int kOldCompany = 1;
// init renames status 10 to "10-IMPLANTADA" before each test, and refusedBeforeAnyRow renames it
// to check that the import finds the status by its name.
constexpr int kImplantada = 10;  // "10-IMPLANTADA" of the first rows

// Producers are matched by their fantasia from column A and the seller by its apelido, as the
// expected sales show. The com1..com6 values here are the commissions that expectedSale expects on
// every created sale.
bool seedCatalogue() {
  return run("insert into clientes (codigo, nome, fantasia) values (1, 'BRADESCO SAUDE S.A.', 'BRADESCO'), "
             "(2, 'AMIL S.A.', 'AMIL')") &&
         run("insert into produtos (codigo, nome, ativo) values (1, 'PME SAUDE', 'S'), (2, 'PME DENTAL', 'S')") &&
         run("insert into fornecedores (codigo, tipo, fantasia, apelido, funcao) values "
             "(1, 'J', 'CORRETORA ALFA', 'ALFA', NULL), (2, 'J', 'CORRETORA BETA', 'BETA', NULL), "
             "(3, 'F', NULL, 'JOANA', 'VENDEDOR')") &&
         // the operator's only commission row is of another line: the import takes it all the same
         run("insert into com_prod_filial (seguradora, vendedor, filial, produto, tipo, com1, com2, com3, com4, com5, "
             "com6) values (1, 0, 1, 0, '02', 100, 50, 2, 2, 2, 2)");
}

// A company and three recorded proposals, two of BRADESCO and one of AMIL, all with producer BETA.
bool seedSales() {
  // P-EXIST and P-KEEP belong to operator 1 and P-OTHER to operator 2. All three have producer 2
  // and the company with code 1.
  return run("insert into seguros_clientes (codigo, cnpj_cpf, nome) values (1, '33000167000101', "
             "'EMPRESA ANTIGA LTDA')") &&
         run("insert into seguros (tipo, proposta, seguradora, produto, vendedor, produtor, segurado, status_prop, "
             "v18, vlrcomissionado, producao) values "
             "('01', 'P-EXIST', 1, 1, 3, 2, 1, 4, 9, 500, '2023-01-10'), "
             "('01', 'P-KEEP', 1, 1, 3, 2, 1, 4, 9, 500, '2023-01-10'), "
             "('01', 'P-OTHER', 2, 1, 3, 2, 1, 4, 9, 500, '2023-01-10')");
}

bool emptySales() {
  // docreceber, historico_seguros and rastro are emptied as well, so importsEachFormat can require
  // all three to stay at zero rows.
  for (const char *table : {"seguros", "seguros_clientes", "docreceber", "historico_seguros", "rastro"})
    if (!run(QStringLiteral("delete from %1").arg(QLatin1String(table)))) return false;
  return true;
}

// A row's columns by name, NULLs as null variants.
QVariantMap rowOf(const QString &sql, const QVariantList &values) {
  QSqlQuery q;
  QVariantMap out;
  // A failed query and an absent row both give an empty map.
  if (!execBound(q, sql, values, nullptr) || !q.next()) return out;
  const QSqlRecord r = q.record();
  for (int i = 0; i < r.count(); ++i) out.insert(r.fieldName(i), q.value(i));
  return out;
}

// The sale of the operator with that proposal, in the columns the import fills:
// proposta|produto|vendedor|produtor|status|v18|v23|vlrcomissionado|valor1a|vlrparcelas|producao|efetivacao|
// vencto1a|ntitular|tipoSPG|tipoAdesao|acomodacao|reembolso|administradora|adm_super|empresa|contrato|
// contratoii|com1..com6|pagarvital|tipo|operador|today?|company CNPJ
QString created(const QString &proposta, int seguradora = kBradesco) {
  QSqlQuery q;
  // data_operacao = curdate() gives 1 when the sale was stamped today, which is the "1" that
  // expectedSale expects near its end.
  if (!execBound(q,
                 "select s.proposta, s.produto, s.vendedor, s.produtor, s.status_prop, s.v18, s.v23, s.vlrcomissionado, "
                 "s.valor1a, s.vlrparcelas, s.producao, s.efetivacao, s.vencto1a, s.ntitular, s.tipoSPG, s.tipoAdesao, "
                 "s.acomodacao, s.reembolso, s.administradora, s.adm_super, s.empresa, s.contrato, s.contratoii, "
                 "s.com1, s.com2, s.com3, s.com4, s.com5, s.com6, s.pagarvital, s.tipo, s.operador, "
                 "s.data_operacao = curdate(), c.cnpj_cpf "
                 "from seguros s left join seguros_clientes c on c.codigo = s.segurado "
                 "where s.proposta = ? and s.seguradora = ?",
                 {proposta, seguradora}, nullptr))
    return QStringLiteral("<failed>");
  // The two markers tell a query that failed apart from a proposal that has no sale for that
  // operator.
  if (!q.next()) return QStringLiteral("<none>");
  QStringList out;
  for (int i = 0; i < q.record().count(); ++i) {
    const QVariant v = q.value(i);
    // Doubles get two decimals (80.5 becomes "80.50") and dates ISO form, so the result is
    // independent of how the driver returns them.
    if (v.isNull())
      out << QString();
    else if (v.typeId() == QMetaType::Double)
      out << QString::number(v.toDouble(), 'f', 2);
    else if (v.typeId() == QMetaType::QDate)
      out << v.toDate().toString(Qt::ISODate);
    else
      out << v.toString();
  }
  return out.join(u'|');
}

// What created() gives for an imported sale.
QString expectedSale(const QString &proposta, int produto, int vendedor, int produtor, int lives, const QString &amount,
                     const QString &date, const QString &cnpj) {
  // The items follow the column order of created(). Amount repeats for vlrcomissionado, valor1a
  // and vlrparcelas, and date for producao and efetivacao. The commissions come from the
  // com_prod_filial row. "TESTE" is the session user logged in at initTestCase.
  return QStringList{proposta,
                     QString::number(produto),
                     QString::number(vendedor),
                     QString::number(produtor),
                     QString::number(kImplantada),
                     QString::number(lives),
                     "0",
                     amount,
                     amount,
                     amount,
                     date,
                     date,
                     "",  // no first due date
                     "1",
                     "1",
                     "O",
                     "",
                     "0",
                     "0",
                     "0",
                     "1",
                     "",
                     "",
                     "100.00",
                     "50.00",
                     "2.00",
                     "2.00",
                     "2.00",
                     "2.00",
                     "0",
                     "01",
                     "TESTE",
                     "1",
                     cnpj}
      .join(u'|');
}

// Every sale and company, each row in all its columns but its own code (a sale names its company by
// CNPJ), sorted: two runs that wrote the same compare equal.
QStringList contents() {
  QStringList out;
  // Code columns are left out, so two databases filled in different orders still compare equal.
  for (const char *table : {"seguros", "seguros_clientes"}) {
    QSqlQuery q;
    // A failing query returns its error as the only row, so the comparison fails and shows the
    // reason.
    if (!q.exec(QStringLiteral("select * from %1").arg(QLatin1String(table)))) return {q.lastError().text()};
    while (q.next()) {
      QStringList row{QLatin1String(table)};
      const QSqlRecord r = q.record();
      for (int i = 0; i < r.count(); ++i) {
        const QString name = r.fieldName(i);
        if (name == QLatin1String("codigo")) continue;
        QVariant v = q.value(i);
        if (name == QLatin1String("segurado") && QLatin1String(table) == QLatin1String("seguros"))
          v = scalar("select cnpj_cpf from seguros_clientes where codigo = ?", {v});
        row << name + u'=' + (v.isNull() ? QStringLiteral("NULL") : v.toString());
      }
      out << row.join(u'|');
    }
  }
  out.sort();
  return out;
}

QString countsOf(const PmeImport::Outcome &o) {
  // The counts are rows read, sales created, companies created and producers replaced, in that
  // order. For example, "6/4/2/1" is the main file's first import.
  return QStringLiteral("%1/%2/%3/%4").arg(o.rows).arg(o.salesCreated).arg(o.companiesCreated).arg(o.producersReplaced);
}

// The lines of the main file: two new proposals of one new company (the CNPJ once a text, once a number),
// a recorded proposal whose producer changes, one whose column A names no producer, a proposal of
// another operator, a CNPJ that lost its leading zeros; then an empty column A, and a row after it.
QList<Line> mainLines() {
  // The first line lands on spreadsheet row 3, as the progress list shows. The empty line ends the
  // import at row 9, so P-AFTER is never read. P-102's number 191 becomes "00000000000191". The
  // text amount "1.500,00" becomes 1500.00, and the empty lives cell becomes 0.
  return {
      {"CORRETORA ALFA", "JOANA", "P-100", "PADARIA BOM PAO LTDA", "11222333000181", {}, 12, 1234.56,
       QDate(2024, 3, 15), "contato@padaria.com.br", "(98) 3232-1234"},
      {" CORRETORA ALFA ", {}, "P-101", "PADARIA BOM PAO LTDA", qint64(11222333000181), "PME DENTAL", 3, {},
       QDate(2024, 3, 16), {}, {}},
      {"CORRETORA ALFA", "JOANA", "P-EXIST", "OUTRA EMPRESA", "99888777000166", "PME DENTAL", 40, 999.0,
       QDate(2024, 3, 17), {}, {}},
      {"SEM CADASTRO", "JOANA", "P-KEEP", "OUTRA EMPRESA", "99888777000166", {}, 40, 999.0, QDate(2024, 3, 17), {}, {}},
      {"CORRETORA BETA", "NINGUEM", "P-OTHER", "EMPRESA ANTIGA LTDA", "33000167000101", {}, 5, 80.5,
       QDate(2024, 3, 18), {}, {}},
      {"CORRETORA ALFA", "JOANA", "P-102", "MERCADINHO", 191, {}, {}, "1.500,00", "01/04/2024", "m@x.com", {}},
      {},
      {"CORRETORA ALFA", "JOANA", "P-AFTER", "DEPOIS", "44555666000177", {}, 1, 10.0, QDate(2024, 3, 19), {}, {}},
  };
}

// Four rows, the third of them the one the fault tests spoil.
QList<Line> faultLines() {
  // The third line is spreadsheet row 5. F-4 repeats the CNPJ of F-2, so a clean run creates four
  // sales but only three companies.
  return {
      {"CORRETORA ALFA", "JOANA", "F-1", "EMPRESA UM", "11111111000191", {}, 2, 100.0, QDate(2024, 5, 2), {}, {}},
      {"CORRETORA ALFA", "JOANA", "F-2", "EMPRESA DOIS", "22222222000191", {}, 3, 200.0, QDate(2024, 5, 3), {}, {}},
      {"CORRETORA ALFA", "JOANA", "F-3", "EMPRESA TRES", "33333333000191", {}, 4, 300.0, QDate(2024, 5, 4), {}, {}},
      {"CORRETORA BETA", "JOANA", "F-4", "EMPRESA DOIS", "22222222000191", {}, 5, 400.0, QDate(2024, 5, 5), {}, {}},
  };
}

}  // namespace

class TestPmeImport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void importsEachFormat_data();
  void importsEachFormat();
  void faultyRowStopsThere_data();
  void faultyRowStopsThere();
  void faultAfterACommitKeepsEveryRowBefore();
  void refusedBeforeAnyRow_data();
  void refusedBeforeAnyRow();
  void command_data();
  void command();
  void commandChecksTheMenuRight_data();
  void commandChecksTheMenuRight();

 private:
  // The path is returned even when writing fails, with only a warning, so the failure then shows
  // up in the import that reads it.
  QString file(const QString &name, Format format, const QList<Line> &lines);
  // By default the rows are imported for operator 1 with product "PME SAUDE".
  bool import(const QString &path, PmeImport::Outcome *outcome, const QString &operatorName = "BRADESCO",
              const QString &product = "PME SAUDE");

  QTemporaryDir dir_;
  // This directory holds the configuration passed to the child process in the command tests.
  QTemporaryDir config_;
};

void TestPmeImport::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  // The command tests pass the user name and password in lowercase, yet sales are recorded under
  // "IMPORTADOR", as command() checks.
  QVERIFY(run("insert into usuarios (nome, senha) values ('IMPORTADOR', ?)", {Scramble::scramble("SEGR3D")}));
  Session::instance().login(QStringLiteral("TESTE"));
  QVERIFY(dir_.isValid() && config_.isValid());
  QVERIFY(CommandProcess::writeConfig(config_.path(), kDatabase));
}

void TestPmeImport::init() {
  QVERIFY(TestDatabase::allow());
  QVERIFY(emptySales());
  for (const char *table : {"clientes", "produtos", "fornecedores", "com_prod_filial"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
  // refusedBeforeAnyRow renames this status, so its name is restored before each test.
  QVERIFY(run("update statusprop set nome = '10-IMPLANTADA' where codigo = 10"));
  QVERIFY(seedCatalogue());
  QVERIFY(seedSales());
}

// A refusal left by a failing test is lifted, so it does not block writes in the next one.
void TestPmeImport::cleanup() { QVERIFY(TestDatabase::allow()); }

QString TestPmeImport::file(const QString &name, Format format, const QList<Line> &lines) {
  const QString path = dir_.filePath(name + u'.' + ProposalSheet::extension(format));
  QString error;
  if (!ProposalSheet::write(path, format, lines, &error)) qWarning("%s", qPrintable(error));
  return path;
}

bool TestPmeImport::import(const QString &path, PmeImport::Outcome *outcome, const QString &operatorName,
                           const QString &product) {
  const Spreadsheet::Workbook book(path);
  return PmeImport::run(book, operatorName, product, outcome);
}

void TestPmeImport::importsEachFormat_data() {
  QTest::addColumn<Format>("format");
  QTest::newRow("xlsx written by openpyxl") << Format::Xlsx;
  QTest::newRow("ods") << Format::Ods;
  QTest::newRow("csv") << Format::Csv;
}

void TestPmeImport::importsEachFormat() {
  QFETCH(Format, format);
  const QString path = file("propostas", format, mainLines());
  // Full snapshots of both recorded sales, taken before the import, so that afterwards only
  // produtor may differ on P-EXIST and nothing on P-KEEP.
  const QVariantMap exist = rowOf("select * from seguros where proposta = 'P-EXIST'", {});
  const QVariantMap keep = rowOf("select * from seguros where proposta = 'P-KEEP'", {});
  QStringList progress;

  PmeImport::Outcome outcome;
  {
    // The workbook lives only inside this block, so it is released before import() opens the same
    // file again at the end.
    const Spreadsheet::Workbook book(path);
    // The callback receives the spreadsheet row and the proposal number of each row that is read.
    QVERIFY2(PmeImport::run(book, "BRADESCO", "PME SAUDE", &outcome,
                            [&](int row, const QString &proposal) { progress << QString::number(row) + u' ' + proposal; }),
             qPrintable(outcome.error));
  }
  // Six rows are read. Four sales are new (P-100, P-101, P-102 and operator 1's P-OTHER) and two
  // companies are new. Only P-EXIST gets a new producer.
  QCOMPARE(countsOf(outcome), QStringLiteral("6/4/2/1"));
  QVERIFY(outcome.complete);
  QCOMPARE(outcome.stoppedAt, 0);
  QCOMPARE(progress, (QStringList{"3 P-100", "4 P-101", "5 P-EXIST", "6 P-KEEP", "7 P-OTHER", "8 P-102"}));

  // the chosen product where column G is empty; no seller where B is empty or names nobody
  QCOMPARE(created("P-100"), expectedSale("P-100", kSaude, kJoana, kAlfa, 12, "1234.56", "2024-03-15", "11222333000181"));
  // The padded producer name is still matched after trimming. With no seller the seller code is 0,
  // and an empty amount is stored as 0.
  QCOMPARE(created("P-101"), expectedSale("P-101", kDental, 0, kAlfa, 3, "0.00", "2024-03-16", "11222333000181"));
  QCOMPARE(created("P-OTHER"), expectedSale("P-OTHER", kSaude, 0, kBeta, 5, "80.50", "2024-03-18", "33000167000101"));
  // The number 191 is padded with zeros to 14 digits, and the text date "01/04/2024" is read as
  // day, month and year.
  QCOMPARE(created("P-102"), expectedSale("P-102", kSaude, kJoana, kAlfa, 0, "1500.00", "2024-04-01", "00000000000191"));
  QCOMPARE(created("P-AFTER"), QStringLiteral("<none>"));
  // the other operator's sale of the same number stays as it was
  QCOMPARE(rows("select count(*) from seguros where proposta = 'P-OTHER' and seguradora = ? and produtor = ?",
                {kAmil, kBeta}),
           1);

  // a recorded proposal gets only the producer, and only one that exists
  QVariantMap changed = exist;
  changed["produtor"] = kAlfa;
  QCOMPARE(rowOf("select * from seguros where proposta = 'P-EXIST'", {}), changed);
  // "SEM CADASTRO" matches no supplier, so P-KEEP is left exactly as it was.
  QCOMPARE(rowOf("select * from seguros where proposta = 'P-KEEP'", {}), keep);

  // each new CNPJ once; a recorded proposal's company is not created
  QCOMPARE(firstColumn("select concat_ws('|', cnpj_cpf, nome, email, fone1, fantasia, endereco) from seguros_clientes "
                       "order by cnpj_cpf"),
           (QStringList{"00000000000191|MERCADINHO|m@x.com|||", "11222333000181|PADARIA BOM PAO LTDA|"
                                                                "contato@padaria.com.br|9832321234||",
                        "33000167000101|EMPRESA ANTIGA LTDA"}));
  // no installment, history note or audit row
  QCOMPARE(rows("select (select count(*) from docreceber) + (select count(*) from historico_seguros) + "
                "(select count(*) from rastro)"),
           0);

  // the same file again creates nothing and changes nothing
  const QStringList before = contents();
  QVERIFY2(import(path, &outcome), qPrintable(outcome.error));
  // All six rows are read again, but nothing is created. Producers replaced is 0 because P-EXIST
  // already has producer 1, so only a producer that actually differs is counted.
  QCOMPARE(countsOf(outcome), QStringLiteral("6/0/0/0"));
  QCOMPARE(contents(), before);
}

void TestPmeImport::faultyRowStopsThere_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("message");
  // Each case gives a field of the third line, the value to put there, and the exact message the
  // import must return.
  const auto row = [](const char *name, const char *field, const QVariant &value, const QString &message) {
    QTest::newRow(name) << QString::fromLatin1(field) << value << message;
  };
  row("CNPJ with punctuation", "cnpj", "33.333.333/0001-91",
      R"(Linha 5, coluna F (CNPJ): o valor "33.333.333/0001-91" não é um número de CNPJ.)");
  row("CNPJ of 15 digits", "cnpj", "333333330001910",
      R"(Linha 5, coluna F (CNPJ): o valor "333333330001910" não é um número de CNPJ.)");
  row("empty CNPJ", "cnpj", QString(), R"(Linha 5, coluna F (CNPJ): o valor "" não é um número de CNPJ.)");
  row("a day the month lacks", "date", "31/02/2024",
      R"(Linha 5, coluna L (Data): o valor "31/02/2024" não é uma data (dd/mm/aaaa).)");
  row("a year-first date", "date", "2024-05-04",
      R"(Linha 5, coluna L (Data): o valor "2024-05-04" não é uma data (dd/mm/aaaa).)");
  row("no date", "date", QString(), R"(Linha 5, coluna L (Data): o valor "" não é uma data (dd/mm/aaaa).)");
  row("lives with a fraction", "lives", "2,5",
      R"(Linha 5, coluna J (Vidas): o valor "2,5" não é um número inteiro de vidas.)");
  row("negative lives", "lives", "-3", R"(Linha 5, coluna J (Vidas): o valor "-3" não é um número inteiro de vidas.)");
  row("a product no one has", "product", "PME OURO",
      R"(Linha 5, coluna G (Produto): o valor "PME OURO" não é um produto cadastrado.)");
  row("an amount without digits", "amount", "R$ abc", R"(Linha 5, coluna K (Valor): o valor "R$ abc" não é um valor.)");
  row("a proposal too long for its column", "proposal", "P-1234567890ABCD",
      R"(Linha 5, coluna C (Proposta): o valor "P-1234567890ABCD" tem mais de 15 caracteres.)");
  row("no proposal number", "proposal", QString(),
      "Linha 5, coluna C (Proposta): o número da proposta não foi preenchido.");
  // the company of the row is written before the server refuses its sale: it goes with the row
  row("the server refusing the sale", "refused", {}, "Linha 5, proposta F-3: venda recusada");
}

void TestPmeImport::faultyRowStopsThere() {
  QFETCH(QString, field);
  QFETCH(QVariant, value);
  QFETCH(QString, message);
  QList<Line> lines = faultLines();
  Line &faulty = lines[2];
  // nullptr selects the server-refusal case.
  QVariant *cell = field == "cnpj"      ? &faulty.cnpj
                   : field == "date"    ? &faulty.date
                   : field == "lives"   ? &faulty.lives
                   : field == "product" ? &faulty.product
                   : field == "amount"  ? &faulty.amount
                   : field == "proposal" ? &faulty.proposal
                                         : nullptr;
  if (cell)
    *cell = value;
  else
    QVERIFY(TestDatabase::refuse("insert", "seguros", "NEW.proposta = 'F-3'", "venda recusada"));

  PmeImport::Outcome outcome;
  QVERIFY(!import(file("defeito", Format::Csv, lines), &outcome));
  QCOMPARE(outcome.error, message);
  // stoppedAt is the spreadsheet row of the faulty line: index 2 plus the two rows above the data
  // is row 5.
  QCOMPARE(outcome.stoppedAt, 5);
  QVERIFY(!outcome.complete);
  // The rows before the fault are kept: two sales and their two companies.
  QCOMPARE(countsOf(outcome), QStringLiteral("2/2/2/0"));
  QCOMPARE(firstColumn("select proposta from seguros where proposta like 'F-%' order by proposta"),
           (QStringList{"F-1", "F-2"}));
  // F-3's company is not left behind, even when only its sale was refused.
  QCOMPARE(rows("select count(*) from seguros_clientes where cnpj_cpf = '33333333000191'"), 0);
  QVERIFY(TestDatabase::allow());

  // the corrected file completes the import ...
  const QString fixed = file("corrigido", Format::Csv, faultLines());
  QVERIFY2(import(fixed, &outcome), qPrintable(outcome.error));
  // The unspoiled file reads all four rows, but only F-3 and F-4 are new sales. Only F-3's company
  // is new, since F-4 shares F-2's CNPJ.
  QCOMPARE(countsOf(outcome), QStringLiteral("4/2/1/0"));
  const QStringList afterFix = contents();

  // ... and leaves exactly what one clean run of it leaves
  QVERIFY(emptySales());
  QVERIFY(seedSales());
  QVERIFY2(import(fixed, &outcome), qPrintable(outcome.error));
  QCOMPARE(countsOf(outcome), QStringLiteral("4/4/3/0"));
  QCOMPARE(afterFix, contents());
}

void TestPmeImport::faultAfterACommitKeepsEveryRowBefore() {
  // more rows than one transaction takes, the fault after the first commit
  QList<Line> lines;
  // Index 557 is spreadsheet row 560, since data starts at row 3. Each CNPJ is the 14-digit number
  // 10000000000000 plus the index, so every line has its own company.
  for (int i = 0; i < 598; ++i)
    lines << Line{"CORRETORA ALFA", {}, QStringLiteral("C-%1").arg(i), QStringLiteral("CLIENTE %1").arg(i),
                  QStringLiteral("%1").arg(10000000000000LL + i), {}, 1, 10.0, QDate(2024, 6, 1), {}, {}};
  QList<Line> spoiled = lines;
  spoiled[557].date = QStringLiteral("32/06/2024");  // row 560

  PmeImport::Outcome outcome;
  QVERIFY(!import(file("longo", Format::Csv, spoiled), &outcome));
  QCOMPARE(outcome.stoppedAt, 560);
  // All 557 rows before the fault are kept, even though the batch spans a commit.
  QCOMPARE(countsOf(outcome), QStringLiteral("557/557/557/0"));
  QCOMPARE(rows("select count(*) from seguros where proposta like 'C-%'"), 557);
  QCOMPARE(rows("select count(*) from seguros_clientes where nome like 'CLIENTE %'"), 557);

  QVERIFY2(import(file("longo-corrigido", Format::Csv, lines), &outcome), qPrintable(outcome.error));
  // 598 minus the 557 kept rows is 41 new sales and companies. The two counts below show that no
  // proposal was written twice.
  QCOMPARE(countsOf(outcome), QStringLiteral("598/41/41/0"));
  QCOMPARE(rows("select count(distinct proposta) from seguros where proposta like 'C-%'"), 598);
  QCOMPARE(rows("select count(*) from seguros where proposta like 'C-%'"), 598);
}

void TestPmeImport::refusedBeforeAnyRow_data() {
  QTest::addColumn<QString>("operatorName");
  QTest::addColumn<QString>("product");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("message");
  // Each case fails a lookup that happens before any row, so the counts stay at zero and no sale
  // or company changes.
  QTest::newRow("unknown operator") << "UNIMED" << "PME SAUDE" << "10-IMPLANTADA" << "Seguradora não Cadastrada!";
  QTest::newRow("unknown product") << "BRADESCO" << "PME OURO" << "10-IMPLANTADA" << "Produto não Cadastrado!";
  QTest::newRow("no status IMPLANTADA") << "BRADESCO" << "PME SAUDE" << "10-IMPLANTAR"
                                        << "Status IMPLANTADA não Cadastrado!";
}

void TestPmeImport::refusedBeforeAnyRow() {
  QFETCH(QString, operatorName);
  QFETCH(QString, product);
  QFETCH(QString, status);
  QFETCH(QString, message);
  // The status is renamed per case. "10-IMPLANTAR" is not accepted as the IMPLANTADA status.
  QVERIFY(run("update statusprop set nome = ? where codigo = 10", {status}));
  const QStringList before = contents();
  PmeImport::Outcome outcome;
  QVERIFY(!import(file("recusa", Format::Csv, faultLines()), &outcome, operatorName, product));
  QCOMPARE(outcome.error, message);
  QCOMPARE(countsOf(outcome), QStringLiteral("0/0/0/0"));
  QCOMPARE(contents(), before);
}

void TestPmeImport::command_data() {
  // Each "@" argument is replaced with the written file's path before the program runs.
  QTest::addColumn<QStringList>("arguments");  // "@" stands for the file
  QTest::addColumn<bool>("spoiled");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");
  QTest::addColumn<int>("sales");  // the F- sales written
  // Argument errors end with this usage text and exit with code 2, with nothing on standard
  // output. Import failures exit with code 1 after printing the counts.
  const QString usage =
      "\nUso: velmora --importar-propostas --operadora FANTASIA --produto NOME --usuario NOME ARQUIVO\n";
  const QStringList all{"--operadora", "BRADESCO", "--produto", "PME SAUDE", "--usuario", "importador", "@"};
  QTest::newRow("imports") << all << false << 0
                           << "Propostas importadas: 4; vendas criadas: 4; empresas criadas: 3; "
                              "produtores substituídos: 0\n"
                           << "" << 4;
  QTest::newRow("stops at a faulty row")
      << all << true << 1
      << "Propostas importadas: 2; vendas criadas: 2; empresas criadas: 2; produtores substituídos: 0\n"
      << "Linha 5, coluna L (Data): o valor \"31/02/2024\" não é uma data (dd/mm/aaaa).\n" << 2;
  QTest::newRow("unknown operator")
      << QStringList{"--operadora", "UNIMED", "--produto", "PME SAUDE", "--usuario", "IMPORTADOR", "@"} << false << 1
      << "Propostas importadas: 0; vendas criadas: 0; empresas criadas: 0; produtores substituídos: 0\n"
      << "Seguradora não Cadastrada!\n" << 0;
  QTest::newRow("no operator") << QStringList{"--produto", "PME SAUDE", "--usuario", "IMPORTADOR", "@"} << false << 2
                               << "" << "Informe a operadora com --operadora FANTASIA." + usage << 0;
  // mid(0, 6) keeps the options and drops the file.
  QTest::newRow("no file") << all.mid(0, 6) << false << 2 << "" << "Informe o arquivo da planilha." + usage << 0;
  QTest::newRow("two files") << all + QStringList{"outro.xlsx"} << false << 2 << ""
                             << "Informe um só arquivo: outro.xlsx" + usage << 0;
  QTest::newRow("an option without its value") << all + QStringList{"--produto"} << false << 2 << ""
                                               << "Falta o valor de --produto." + usage << 0;
  QTest::newRow("an unknown option") << all + QStringList{"--pme"} << false << 2 << ""
                                     << "Opção desconhecida: --pme" + usage << 0;
}

void TestPmeImport::command() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, spoiled);
  QFETCH(int, code);
  QFETCH(QString, out);
  QFETCH(QString, err);
  QFETCH(int, sales);
  QList<Line> lines = faultLines();
  if (spoiled) lines[2].date = QStringLiteral("31/02/2024");
  const QString path = file("comando", Format::Csv, lines);
  // The anchored pattern replaces only an argument that is exactly "@".
  arguments.replaceInStrings(QRegularExpression("^@$"), path);

  const CommandProcess::Result result = CommandProcess::run(
      VELMORA_EXECUTABLE, QStringList{"--importar-propostas"} + arguments, config_.path(), "segr3d");
  QCOMPARE(result.err, err);
  QCOMPARE(result.out, out);
  QCOMPARE(result.code, code);
  QCOMPARE(rows("select count(*) from seguros where proposta like 'F-%'"), sales);
  if (sales > 0)
    QCOMPARE(scalar("select operador from seguros where proposta = 'F-1'").toString(), QStringLiteral("IMPORTADOR"));
}

// "Produção > PME > Importar" is gated on the individual right: "0" refuses before any row, whatever the
// other rights; any other level, an empty one included, imports.
void TestPmeImport::commandChecksTheMenuRight_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QVariantMap>("levels");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("individual 0") << "SEMPME" << QVariantMap{{"individual", "0"}} << false;
  QTest::newRow("individual 0, every other right 5")
      << "SOPME" << QVariantMap{{"individual", "0"}, {"pme", "5"}, {"producao", "5"}, {"movimentacao", "5"}} << false;
  QTest::newRow("individual 1") << "COMPME" << QVariantMap{{"individual", "1"}} << true;
}

void TestPmeImport::commandChecksTheMenuRight() {
  QFETCH(QString, user);
  QFETCH(QVariantMap, levels);
  QFETCH(bool, allowed);
  // The rights given by the case are stored with the user's name and password as a new usuarios
  // row.
  levels.insert("nome", user);
  levels.insert("senha", Scramble::scramble("SEGR3D"));
  QVERIFY(insertRow("usuarios", levels) > 0);
  const QString path = file("direito", Format::Csv, faultLines());
  const QStringList before = contents();
  // The audit count is taken before the run, so a refused command can be shown to add no audit
  // row.
  const int audit = rows("select count(*) from rastro");

  const CommandProcess::Result result =
      CommandProcess::run(VELMORA_EXECUTABLE,
                          {"--importar-propostas", "--operadora", "BRADESCO", "--produto", "PME SAUDE", "--usuario",
                           user, path},
                          config_.path(), "segr3d");
  // A refused user gets exit code 1, the message on standard error, nothing on standard output,
  // and no writes of any kind.
  if (!allowed) {
    QCOMPARE(result.code, 1);
    QCOMPARE(result.err, QStringLiteral("Acesso não permitido\n"));
    QCOMPARE(result.out, QString());
    QCOMPARE(contents(), before);
    QCOMPARE(rows("select count(*) from rastro"), audit);
    return;
  }
  QCOMPARE(result.err, QString());
  QCOMPARE(result.code, 0);
  // With the right granted, all four sales of the fault file are written.
  QCOMPARE(rows("select count(*) from seguros where proposta like 'F-%'"), 4);
}

QTEST_GUILESS_MAIN(TestPmeImport)
#include "tst_pmeimport.moc"
