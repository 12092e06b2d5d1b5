// The registries' logic called directly, with no screen and no display: copying suppliers into the
// clients, bringing the platform's brokers in as sellers, the employees' movements with their audit
// rows, and the products' quick changes. A write stands whole with its audit row or leaves nothing.
#include <QtTest>
#include <QSqlQuery>

#include "data/session.h"
#include "registries/core/employeemovements.h"
#include "registries/core/fornecedorcommands.h"
#include "registries/core/produtocommands.h"
#include "tests/support/testdatabase.h"

using FornecedorCommands::CopyResult;
using EmployeeMovements::Person;

// Each private slot is run by QtTest as a test; a slot named X with an X_data companion is run
// once per row that X_data adds, and init() runs before every one of them.
class TestRegistriesCore : public QObject {
  Q_OBJECT
 private slots:
  // Runs once, before any test, and sets up what every test relies on.
  void initTestCase();
  // Runs before each test and before each data row, so every row starts from the same empty
  // tables.
  void init();

  // Table for the pure text functions that turn a broker's CPF and phone into what the seller row
  // stores.
  void brokerTexts_data();
  void brokerTexts();
  // Table for copying one supplier into the clients, with or without a client there before.
  void copyToClients_data();
  void copyToClients();
  // Table for turning the platform's brokers into sellers, with the suppliers that already exist.
  void importBrokers_data();
  void importBrokers();

  // Table built from one list of commands: each command gets three rows, one unrefused, one with
  // its audit insert refused, one with its own write refused.
  void movementIsWrittenWithItsAuditRowOrNotAtAll_data();
  void movementIsWrittenWithItsAuditRowOrNotAtAll();
  // Table of loan steps for two people and the balance each row is expected to store.
  void loanBalancesRunOnPerPerson_data();
  void loanBalancesRunOnPerPerson();

  // Commission and active flag of a product, and a refused update that must leave the product as
  // it was.
  void productQuickChanges();
};

namespace {

// Every audit row as "operacao|rotina|historico|valor|obs", in order of the texts (a command's rows
// share one second, so the table holds no order among them).
QStringList auditRows() {
  // The sort is what makes the comparison stable: two rows written by one command could come back
  // in either order.
  QStringList rows =
      firstColumn(QStringLiteral("select concat_ws('|', operacao, rotina, historico, valor, obs) from rastro"));
  rows.sort();
  return rows;
}

// Seven placeholders, bound in order from one row of importBrokers_data: nome, rg, cpf,
// nascimento, endereço, fone1 and email; city and state are always 'X', and the sellers are
// expected with SAO LUIS and MA, so those two are not taken from the broker.
const QString kBroker = QStringLiteral(
    "insert into corretores (sit_corretor, nome_corretor, rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
    "bairro_corretor, cidade_corretor, estado_corretor, fone_corretor1, fone_corretor2, email_corretor) "
    "values ('A', ?, ?, ?, ?, ?, 'CENTRO', 'X', 'X', ?, '', ?)");

// ---- the movements' fixture: ANA with one loan, one absence and one overtime row; the company SUL ----

struct Movements {
  // ANA's code and name, the person every movement command is run for.
  Person ana;
  // Code of the company row whose nickname SUL is the one assigned to ANA.
  int sul = 0;
  // Codes of ANA's seeded rows, so the deletion commands can name them.
  int loan = 0, absence = 0, overtime = 0;
};

// Called at the start of each movement row, after init() has emptied the tables, so the codes are
// new each time.
Movements seedMovements() {
  Movements m;
  // A person (tipo F) with a function, whose code and name are what the commands receive.
  m.ana = {insertRow("fornecedores", {{"tipo", "F"}, {"nome", "ANA"}, {"funcao", "VENDEDOR"}}), QStringLiteral("ANA")};
  // A company (tipo J) whose apelido is what the company assignment is expected to show.
  m.sul = insertRow("fornecedores", {{"tipo", "J"}, {"nome", "REPASSE SUL LTDA"}, {"apelido", "SUL"}});
  // A credit of 100 with a balance of 100: the balance the loan commands go on from, e.g. a credit
  // of 50,25 must store 150.25.
  m.loan = insertRow("emprestimos",
                     {{"funcionario", m.ana.code}, {"data", QDate(2024, 1, 10)}, {"credito", 100}, {"saldo", 100}});
  // Quantity 1.5 as a number; its audit history on deletion is expected as "ANA - 1,5", written in
  // the Brazilian locale set in initTestCase.
  m.absence = insertRow("faltasfunc", {{"funcionario", m.ana.code}, {"data", QDate(2024, 1, 11)}, {"qtd", 1.5},
                                       {"tipo", "FJ"}, {"obs", "MEDICO"}});
  // Two hours of overtime, deleted by the "overtime deletion" command.
  m.overtime = insertRow("horasextras", {{"funcionario", m.ana.code}, {"data", QDate(2024, 1, 12)}, {"qtd", 2}});
  return m;
}

// What a movement command's table holds for ANA afterwards.
QStringList stored(const QString &table, const Movements &m) {
  // One line per loan of ANA's, in code order; a missing credit or debit shows as '-', so a credit
  // row reads like "2024-01-10|100|-|100".
  if (table == "emprestimos")
    return firstColumn("select concat_ws('|', data, coalesce(credito, '-'), coalesce(debito, '-'), saldo) "
                  "from emprestimos where funcionario = ? order by codigo", {m.ana.code});
  // A missing observation shows as '-', as for the plain absence, which passes none.
  if (table == "faltasfunc")
    return firstColumn("select concat_ws('|', data, qtd, tipo, coalesce(obs, '-')) from faltasfunc "
                  "where funcionario = ? order by codigo", {m.ana.code});
  // Only date and quantity are kept for overtime.
  if (table == "horasextras")
    return firstColumn("select concat_ws('|', data, qtd) from horasextras where funcionario = ? order by codigo",
                  {m.ana.code});
  // Any other table means the company assignment: ANA's company is looked up by joining her row's
  // empresa to another supplier, and '-' stands for none.
  return firstColumn("select coalesce(r.apelido, '-') from fornecedores f left join fornecedores r on r.codigo = f.empresa "
                "where f.codigo = ?", {m.ana.code});
}

// Runs one of the movement commands on ANA's rows.
bool runMovement(const QString &command, const Movements &m, QString *error) {
  // Every new movement is dated 2024-02-01, which is the date in each expected row.
  const QDate day(2024, 2, 1);
  // 5025 centavos is 50,25, stored as 50.25 and added to the seeded 100 to give 150.25.
  if (command == "loan credit") return EmployeeMovements::addLoan(m.ana, day, true, Money::fromCentavos(5025), error);
  // A debit of 30,50 taken from 100 is expected as a balance of 69.5.
  if (command == "loan debit") return EmployeeMovements::addLoan(m.ana, day, false, Money::fromCentavos(3050), error);
  if (command == "loan deletion") return EmployeeMovements::deleteLoan(m.ana, m.loan, error);
  // A code 1000 past the seeded loan, which the expected rows treat as no loan: the command still
  // succeeds, the table keeps its one row and no audit row is written.
  if (command == "deletion of a loan already gone") return EmployeeMovements::deleteLoan(m.ana, m.loan + 1000, error);
  // The quantity goes as a number for the table and as text for the audit history: here 1 and "1",
  // with no observation.
  if (command == "absence") return EmployeeMovements::addAbsence(m.ana, day, 1, "1", {}, error);
  // 0.5 is stored in the table while "0,5" appears in the audit history, together with the
  // observation CONSULTA.
  if (command == "justified absence") return EmployeeMovements::addAbsence(m.ana, day, 0.5, "0,5", "CONSULTA", error);
  if (command == "absence deletion") return EmployeeMovements::deleteAbsence(m.ana, m.absence, error);
  if (command == "overtime") return EmployeeMovements::addOvertime(m.ana, day, 2.5, "2,5", error);
  if (command == "overtime deletion") return EmployeeMovements::deleteOvertime(m.ana, m.overtime, error);
  // The code picks the company; "SUL" is the text expected in the audit observation "Repasse:
  // SUL".
  if (command == "company assignment") return EmployeeMovements::assignCompany(m.ana, m.sul, "SUL", error);
  // A command name missing from this list stops the whole run instead of failing one row.
  qFatal("unknown command %s", qPrintable(command));
}

}  // namespace

// The locale is set before any command writes, because the audit histories hold quantities such as
// "1,5".
void TestRegistriesCore::initTestCase() {
  // quantities in audit histories are written as the program's locale writes them
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  // A fresh database for the whole run; the error text is shown if it cannot be opened.
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // The logged-in user RH is what each audit row's operador is checked against.
  Session::instance().login(QStringLiteral("RH"));
}

void TestRegistriesCore::init() {
  // allow() is called before every test, while refuse() is only called inside tests, so a row that
  // refuses writes is followed by one that starts without that refusal.
  QVERIFY(TestDatabase::allow());
  // Every table any test writes, the audit table included, so counts such as "one audit row" hold
  // only that test's own rows.
  for (const char *table : {"fornecedores", "clientes", "corretores", "emprestimos", "faltasfunc", "horasextras",
                            "produtos", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

// ---- suppliers into clients, brokers into sellers ----

void TestRegistriesCore::brokerTexts_data() {
  // The CPF as typed; the stored form keeps only digits.
  QTest::addColumn<QString>("cpf");
  QTest::addColumn<QString>("storedCpf");
  // The phone as typed, with the same digits-only rule.
  QTest::addColumn<QString>("fone");
  QTest::addColumn<QString>("storedFone");
  // Punctuation is dropped: "(98) 3232-1234" keeps 9832321234.
  QTest::newRow("as the platform writes them") << "111.444.777-35" << "11144477735" << "(98) 3232-1234" << "9832321234";
  QTest::newRow("digits only") << "11144477735" << "11144477735" << "98988887777" << "98988887777";
  // Spaces around and inside count as non-digits, and a mobile keeps its eleven digits.
  QTest::newRow("mobile with its ninth digit") << " 111 444 777 35 " << "11144477735" << "(98) 98888-7777" << "98988887777";
  // Digits are kept up to 11: "+55 (98) 98888-7777" has the 13 digits 5598988887777, and the first
  // 11 give 55989888877; the CPF loses its trailing 99 the same way.
  QTest::newRow("more digits than the column: the first 11") << "111.444.777-3599" << "11144477735"
                                                             << "+55 (98) 98888-7777" << "55989888877";
  // A text with no digits gives an empty string, not an error.
  QTest::newRow("no digits at all") << "" << "" << "sem telefone" << "";
}

void TestRegistriesCore::brokerTexts() {
  QFETCH(QString, cpf);
  QFETCH(QString, storedCpf);
  QFETCH(QString, fone);
  QFETCH(QString, storedFone);
  QCOMPARE(FornecedorCommands::brokerCpf(cpf), storedCpf);
  QCOMPARE(FornecedorCommands::brokerPhone(fone), storedFone);
}

void TestRegistriesCore::copyToClients_data() {
  // Each row's supplier gets city, phone and e-mail added in copyToClients, so those fields are
  // checked on every copy.
  QTest::addColumn<QVariantMap>("supplier");  // empty: a code no supplier has
  QTest::addColumn<QVariantMap>("client");    // a client there before; empty: none
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("document");      // of the new client
  QTest::addColumn<QString>("registration");

  // Has both documents, so the tipo alone decides which one the client gets.
  const QVariantMap company{{"tipo", "J"}, {"cnpj", "11222333000181"}, {"ie", "IE998877"}, {"cpf", "52998224725"},
                            {"rg", "123456 SSP"}, {"nome", "JOAO DO PASTEL"}};
  QVariantMap person = company;
  person["tipo"] = "F";
  QVariantMap companyWithoutCnpj = company;
  companyWithoutCnpj.remove("cnpj");
  QVariantMap personWithoutCpf = person;
  personWithoutCpf.remove("cpf");
  const QVariantMap nameOnly{{"tipo", "F"}, {"nome", "JOAO DO PASTEL"}};
  // The enum is kept as int so it can go into a QtTest column.
  const int copied = int(CopyResult::Copied), already = int(CopyResult::AlreadyClient);

  // A company (J) gets its CNPJ and its IE as document and registration.
  QTest::newRow("company by its CNPJ") << company << QVariantMap() << copied << "11222333000181" << "IE998877";
  // Without a CNPJ the company falls back to its CPF and then takes the RG.
  QTest::newRow("company without CNPJ by the CPF") << companyWithoutCnpj << QVariantMap() << copied << "52998224725" << "123456 SSP";
  QTest::newRow("person by the CPF") << person << QVariantMap() << copied << "52998224725" << "123456 SSP";
  // A person without a CPF falls back the other way, to the CNPJ and IE.
  QTest::newRow("person without CPF by the CNPJ") << personWithoutCpf << QVariantMap() << copied << "11222333000181" << "IE998877";
  // With no document at all the match is by name, and a client with another name does not stop the
  // copy.
  QTest::newRow("no document, by name") << nameOnly << QVariantMap{{"cnpj_cpf", ""}, {"nome", "OUTRO CLIENTE"}}
                                        << copied << "" << "";
  // A client with the supplier's document counts as the same client even under another name.
  QTest::newRow("a client has the CNPJ") << company << QVariantMap{{"cnpj_cpf", "11222333000181"}, {"nome", "OUTRO NOME"}}
                                         << already << "" << "";
  QTest::newRow("a client has the CPF") << person << QVariantMap{{"cnpj_cpf", "52998224725"}, {"nome", "OUTRO NOME"}}
                                        << already << "" << "";
  // With no document, a client of the same name and no document is taken as the same.
  QTest::newRow("no document, a client of that name without one") << nameOnly
                                        << QVariantMap{{"cnpj_cpf", ""}, {"nome", "JOAO DO PASTEL"}} << already << "" << "";
  // A client of the same name who has a document is not a match, so a new client is still created.
  QTest::newRow("no document, the client of that name has one") << nameOnly
                                        << QVariantMap{{"cnpj_cpf", "52998224725"}, {"nome", "JOAO DO PASTEL"}}
                                        << copied << "" << "";
  // Empty means no supplier is inserted and copyToClients receives 999999.
  QTest::newRow("no such supplier") << QVariantMap() << QVariantMap() << int(CopyResult::NotFound) << "" << "";
}

void TestRegistriesCore::copyToClients() {
  QFETCH(QVariantMap, supplier);
  QFETCH(QVariantMap, client);
  QFETCH(int, result);
  QFETCH(QString, document);
  QFETCH(QString, registration);
  // A client there before, when the row has one, is inserted before the count is taken.
  if (!client.isEmpty()) insertRow("clientes", client);
  // Kept when no supplier is inserted, for the NotFound row.
  int codigo = 999999;
  if (!supplier.isEmpty()) {
    supplier.insert({{"cidade", "SAO LUIS"}, {"fone1", "9832321234"}, {"email", "joao@x.com"}});
    codigo = insertRow("fornecedores", supplier);
  }
  // The count before the copy, since some rows insert a client first.
  const int before = rows("select count(*) from clientes");

  QString error;
  QCOMPARE(int(FornecedorCommands::copyToClients(codigo, &error)), result);
  // Every result here, NotFound and AlreadyClient included, leaves the error empty: they are
  // results, not failures.
  QCOMPARE(error, QString());
  // Anything but a copy must leave the clients unchanged and write no audit row.
  if (result != int(CopyResult::Copied)) {
    QCOMPARE(rows("select count(*) from clientes"), before);
    QCOMPARE(auditRows(), QStringList());
    return;
  }
  // One new client, and it is the one with the highest code.
  QCOMPARE(rows("select count(*) from clientes"), before + 1);
  // The new client's cadastro is expected as today's date.
  const QStringList copied{document, registration, "JOAO DO PASTEL", "SAO LUIS", "9832321234", "joao@x.com",
                           QDate::currentDate().toString(Qt::ISODate)};
  // A missing document or registration is read as '' so the row without documents compares as
  // empty fields.
  QCOMPARE(firstColumn("select concat_ws('|', coalesce(cnpj_cpf, ''), coalesce(ie_rg, ''), nome, cidade, fone1, email, "
                  "cadastro) from clientes order by codigo desc limit 1"),
           QStringList{copied.join(QLatin1Char('|'))});
  // One insertion row under CLIENTE, naming the client, with value 0.
  QCOMPARE(auditRows(), QStringList{"I|CLIENTE|JOAO DO PASTEL|0|Cliente Inserido Via Cad. Fornecedor"});
  // Operator RH from the login, and favorecido 0 rather than a person's code.
  QCOMPARE(rows("select count(*) from rastro where operador = 'RH' and favorecido = 0"), 1);

  // the same supplier again is a client already
  QCOMPARE(FornecedorCommands::copyToClients(codigo, &error), CopyResult::AlreadyClient);
  // A second copy of the same supplier adds neither a client nor an audit row.
  QCOMPARE(rows("select count(*) from clientes"), before + 1);
  QCOMPARE(rows("select count(*) from rastro"), 1);
}

void TestRegistriesCore::importBrokers_data() {
  // One list per broker, in kBroker's placeholder order.
  QTest::addColumn<QList<QVariantList>>("brokers");  // nome, rg, cpf, nascimento, endereço, fone, e-mail
  // Each becomes a supplier named JA CADASTRADO, which the seller query leaves out.
  QTest::addColumn<QStringList>("knownCpfs");        // suppliers there before
  // Each new supplier as one text line, in insertion order.
  QTest::addColumn<QStringList>("sellers");          // the new rows, in the brokers' order

  // The nickname is expected as the name's first 20 characters, "CORRETOR PRIMEIRO DA", while the
  // shorter names in the other rows are kept whole.
  QTest::newRow("every column of a new seller")
      << QList<QVariantList>{{"CORRETOR PRIMEIRO DA SILVA", "111", "111.444.777-35", "1980-05-01", "RUA A", "(98) 3232-1234", "um@x.com"}}
      << QStringList()
      << QStringList{"F|11144477735|111|CORRETOR PRIMEIRO DA SILVA|RUA A|CENTRO|SAO LUIS|MA|65000000|9832321234|um@x.com|1980-05-01|VENDEDOR|A|CORRETOR PRIMEIRO DA"};
  // The second broker's CPF is the same digits without punctuation, so only the first broker, with
  // its RG and address, becomes a seller.
  QTest::newRow("two brokers with one CPF give one seller")
      << QList<QVariantList>{{"PRIMEIRO", "111", "111.444.777-35", "1980-05-01", "RUA A", "", ""},
                             {"MESMO CPF OUTRA VEZ", "222", "11144477735", "1981-01-01", "RUA B", "", ""}}
      << QStringList()
      << QStringList{"F|11144477735|111|PRIMEIRO|RUA A|CENTRO|SAO LUIS|MA|65000000|||1980-05-01|VENDEDOR|A|PRIMEIRO"};
  // Only the broker whose CPF no supplier has is inserted.
  QTest::newRow("a CPF some supplier has is passed over")
      << QList<QVariantList>{{"JA CADASTRADO", "333", "529.982.247-25", "1982-01-01", "RUA C", "", ""},
                             {"NOVO", "444", "123.456.789-09", "1983-01-01", "RUA D", "", ""}}
      << QStringList{"52998224725"}
      << QStringList{"F|12345678909|444|NOVO|RUA D|CENTRO|SAO LUIS|MA|65000000|||1983-01-01|VENDEDOR|A|NOVO"};
  // Both this and the zero date are expected with no birth date, shown as '-'.
  QTest::newRow("a birth date before 1900 is no date")
      << QList<QVariantList>{{"ANTIGO", "555", "123.456.789-09", "1899-12-30", "RUA E", "", ""}}
      << QStringList()
      << QStringList{"F|12345678909|555|ANTIGO|RUA E|CENTRO|SAO LUIS|MA|65000000|||-|VENDEDOR|A|ANTIGO"};
  QTest::newRow("a zero birth date is no date")
      << QList<QVariantList>{{"SEM NASCIMENTO", "666", "123.456.789-09", "0000-00-00", "RUA F", "(98) 9999-8888", ""}}
      << QStringList()
      << QStringList{"F|12345678909|666|SEM NASCIMENTO|RUA F|CENTRO|SAO LUIS|MA|65000000|9899998888||-|VENDEDOR|A|SEM NASCIMENTO"};
  // No brokers: the command still succeeds and reports 0.
  QTest::newRow("no brokers") << QList<QVariantList>() << QStringList() << QStringList();
}

void TestRegistriesCore::importBrokers() {
  QFETCH(QList<QVariantList>, brokers);
  QFETCH(QStringList, knownCpfs);
  QFETCH(QStringList, sellers);
  // Suppliers that exist before the import, matched by CPF only.
  for (const QString &cpf : knownCpfs) insertRow("fornecedores", {{"tipo", "F"}, {"cpf", cpf}, {"nome", "JA CADASTRADO"}});
  // Each broker row is written through kBroker with its seven values.
  for (const QVariantList &b : brokers) QVERIFY(run(kBroker, b));
  // Missing phone, e-mail or birth date are read as '', '' and '-', which is how the expected
  // lines are written.
  const QString newSellers =
      "select concat_ws('|', tipo, cpf, rg, nome, endereco, bairro, cidade, estado, cep, coalesce(fone1, ''), "
      "coalesce(email, ''), coalesce(dtnasc, '-'), funcao, situacao, apelido) from fornecedores "
      "where nome <> 'JA CADASTRADO' order by codigo";

  // -1, so a command that never sets the count fails the comparison.
  int inserted = -1;
  QString error;
  QVERIFY2(FornecedorCommands::importBrokers(&inserted, &error), qPrintable(error));
  // The count reported must match the rows expected.
  QCOMPARE(inserted, sellers.size());
  QCOMPARE(firstColumn(newSellers), sellers);

  // a second run finds every broker a seller already
  QVERIFY2(FornecedorCommands::importBrokers(&inserted, &error), qPrintable(error));
  // The second run inserts nothing and leaves the same sellers.
  QCOMPARE(inserted, 0);
  QCOMPARE(firstColumn(newSellers), sellers);
}

// ---- the employees' movements ----

void TestRegistriesCore::movementIsWrittenWithItsAuditRowOrNotAtAll_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("table");    // the table the command writes
  // The refused event is passed with `table` to refuse(), while "audit" refuses inserts into
  // rastro.
  QTest::addColumn<QString>("refused");  // "": nothing refused; else the event of `table`, or "audit"
  QTest::addColumn<QStringList>("rows");  // the table's rows for ANA afterwards
  QTest::addColumn<QStringList>("audit");

  // One command with its own table, the event its own write uses, and its expected rows and audit
  // line.
  struct Command {
    const char *name, *table, *event;
    QStringList rows, audit;
  };
  // The seeded rows as stored() reads them, before any command runs.
  const QStringList loan{"2024-01-10|100|-|100"}, absence{"2024-01-11|1.5|FJ|MEDICO"}, overtime{"2024-01-12|2"};
  const QList<Command> commands{
      {"loan credit", "emprestimos", "insert", loan + QStringList{"2024-02-01|50.25|-|150.25"},
       {"I|EMPRESTIMO|ANA|50.25|CREDITO"}},
      {"loan debit", "emprestimos", "insert", loan + QStringList{"2024-02-01|-|30.5|69.5"},
       {"I|EMPRESTIMO|ANA|30.5|DEBITO"}},
      {"loan deletion", "emprestimos", "delete", {}, {"E|EMPRESTIMO|ANA|100|CREDITO"}},
      {"absence", "faltasfunc", "insert", absence + QStringList{"2024-02-01|1|F|-"}, {"I|FALTAS|ANA - 1|0|F"}},
      {"justified absence", "faltasfunc", "insert", absence + QStringList{"2024-02-01|0.5|FJ|CONSULTA"},
       {"I|FALTAS|ANA - 0,5|0|FJ - CONSULTA"}},
      {"absence deletion", "faltasfunc", "delete", {}, {"E|FALTAS|ANA - 1,5|0|FJ - MEDICO"}},
      {"overtime", "horasextras", "insert", overtime + QStringList{"2024-02-01|2.5"}, {"I|Horas Extras|ANA - 2,5|0|"}},
      {"overtime deletion", "horasextras", "delete", {}, {"E|Horas Extras|ANA - 2|0|"}},
      {"company assignment", "fornecedores", "update", {"SUL"}, {"A|FORNECEDOR|ANA|0|Repasse: SUL"}},
  };
  // What stored() gives for each table when nothing was written: the seeded rows, or '-' for no
  // company.
  const QMap<QString, QStringList> before{
      {"emprestimos", loan}, {"faltasfunc", absence}, {"horasextras", overtime}, {"fornecedores", {"-"}}};
  for (const Command &c : commands) {
    // The command runs freely: its rows and its audit line are both expected.
    QTest::addRow("%s", c.name) << c.name << c.table << "" << c.rows << c.audit;
    // refused half-way, whichever row the server refuses: the table as it was, and no audit row
    QTest::addRow("%s, its audit row refused", c.name) << c.name << c.table << "audit" << before.value(c.table) << QStringList();
    // The command's own write is refused: the table stays as seeded and no audit row is left
    // either.
    QTest::addRow("%s, its own row refused", c.name) << c.name << c.table << c.event << before.value(c.table) << QStringList();
  }
  // A deletion that finds nothing is not an error and writes no audit row.
  QTest::newRow("deletion of a loan already gone") << "deletion of a loan already gone" << "emprestimos" << ""
                                                   << loan << QStringList();
}

void TestRegistriesCore::movementIsWrittenWithItsAuditRowOrNotAtAll() {
  QFETCH(QString, command);
  QFETCH(QString, table);
  QFETCH(QString, refused);
  QFETCH(QStringList, rows);
  QFETCH(QStringList, audit);
  // The fixture is seeded before refusals are set, so the seeding itself is never refused.
  const Movements m = seedMovements();
  // The audit insert is refused for this row only, with the text the error must carry.
  if (refused == "audit")
    QVERIFY(TestDatabase::refuse("insert", "rastro", "true", "Auditoria recusada"));
  else if (!refused.isEmpty())
    QVERIFY(TestDatabase::refuse(refused, table, "true", "Gravação recusada"));

  QString error;
  const bool ok = runMovement(command, m, &error);
  // The command reports success exactly when nothing was refused.
  QCOMPARE(ok, refused.isEmpty());
  // The refusal's text comes back as the command's error, unchanged.
  QCOMPARE(error, refused.isEmpty() ? QString() : refused == "audit" ? "Auditoria recusada" : "Gravação recusada");
  QCOMPARE(stored(table, m), rows);
  QCOMPARE(auditRows(), audit);
  // each audit row names the person and the user logged in
  QCOMPARE(::rows("select count(*) from rastro where favorecido = ? and operador = 'RH'", {m.ana.code}),
           int(audit.size()));
}

void TestRegistriesCore::loanBalancesRunOnPerPerson_data() {
  // "A+100" a credit of 100,00 to ANA, "B-30" a debit of BIA, "x1" deletes the first row, "A=0.3" an
  // earlier row of ANA's whose balance was stored as that double
  QTest::addColumn<QStringList>("steps");
  // Each row as the person's letter followed by its stored balance.
  QTest::addColumn<QStringList>("balances");  // each row's stored balance, in the order entered
  // Each balance goes on from the last: 100, then 100-30=70, then 70+5=75.
  QTest::newRow("credits and debits") << QStringList{"A+100", "A-30", "A+5"} << QStringList{"A100", "A70", "A75"};
  // A debit beyond the balance is allowed and leaves a negative balance, 10-25=-15.
  QTest::newRow("a debit beyond the balance") << QStringList{"A+10", "A-25"} << QStringList{"A10", "A-15"};
  // Balances are kept per person: BIA's debit of 40 starts from her own 40, not from ANA's 70.
  QTest::newRow("each person their own") << QStringList{"A+100", "B+40", "A-30", "B-40"}
                                         << QStringList{"A100", "B40", "A70", "B0"};
  // Deleting the first row (100) leaves the 70 row as it was, and the next credit goes on from 70
  // to 75.
  QTest::newRow("a deleted row leaves the balances, the next goes on from the last")
      << QStringList{"A+100", "A-30", "x1", "A+5"} << QStringList{"A70", "A75"};
  // summed as doubles these would leave -1.1e-16 and 5.5e-17: balances that show 0,00 and are not zero
  QTest::newRow("ten credits of 0,10 and a debit of 1,00 end at exactly zero")
      << (QStringList(10, "A+0,10") << "A-1,00")
      << QStringList{"A0.1", "A0.2", "A0.3", "A0.4", "A0.5", "A0.6", "A0.7", "A0.8", "A0.9", "A1", "A0"};
  // 0.1+0.2 written with 17 digits is 0.30000000000000004; the debit of 0,30 is then expected to
  // leave exactly 0.
  QTest::newRow("an earlier balance summed as doubles goes on in centavos")
      << QStringList{QString("A=%1").arg(0.1 + 0.2, 0, 'g', 17), "A-0,30"}
      << QStringList{"A0.30000000000000004", "A0"};
}

void TestRegistriesCore::loanBalancesRunOnPerPerson() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, balances);
  // Two people, ANA as 'A' and BIA as 'B', made fresh for each row.
  const QMap<QChar, Person> people{
      {'A', {insertRow("fornecedores", {{"tipo", "F"}, {"nome", "ANA"}}), "ANA"}},
      {'B', {insertRow("fornecedores", {{"tipo", "F"}, {"nome", "BIA"}}), "BIA"}}};
  QString error;
  for (const QString &step : steps) {
    // Deletion always goes through ANA, since every deletion step here removes one of her rows.
    if (step.startsWith('x')) {  // "x1": deletes the first row entered
      const int first = scalar("select min(codigo) from emprestimos").toInt();
      QVERIFY2(EmployeeMovements::deleteLoan(people['A'], first, &error), qPrintable(error));
      continue;
    }
    const Person person = people[step.at(0)];
    // An earlier row inserted directly, with only a balance, as the first row the next loan goes
    // on from.
    if (step.at(1) == '=') {
      insertRow("emprestimos", {{"funcionario", person.code}, {"data", QDate(2024, 1, 1)}, {"saldo", step.mid(2).toDouble()}});
      continue;
    }
    // The amount text goes through Money::parse, so "0,10" is read with a comma.
    QVERIFY2(EmployeeMovements::addLoan(person, QDate(2024, 3, 1), step.at(1) == '+', Money::parse(step.mid(2)), &error),
             qPrintable(error));
  }
  // Rows in code order, each prefixed with A or B by comparing its person with ANA.
  QCOMPARE(firstColumn("select concat(if(funcionario = ?, 'A', 'B'), saldo) from emprestimos order by codigo",
                  {people['A'].code}),
           balances);
}

// ---- products ----

void TestRegistriesCore::productQuickChanges() {
  // Two active products with commission 10; only the first is changed at first.
  const int plano = insertRow("produtos", {{"nome", "PLANO OURO"}, {"ativo", "S"}, {"comissao", 10}});
  const int outro = insertRow("produtos", {{"nome", "PLANO PRATA"}, {"ativo", "S"}, {"comissao", 10}});
  const QString state = "select concat_ws('|', nome, ativo, comissao) from produtos order by codigo";
  QString error;
  // The commission and the active flag are changed separately, and the other product must stay as
  // it was.
  QVERIFY2(ProdutoCommands::setCommission(plano, 12.5, &error), qPrintable(error));
  QVERIFY2(ProdutoCommands::setActive(plano, false, &error), qPrintable(error));
  QCOMPARE(firstColumn(state), (QStringList{"PLANO OURO|N|12.5", "PLANO PRATA|S|10"}));
  // Reactivating changes only the flag; the commission stays 12.5.
  QVERIFY2(ProdutoCommands::setActive(plano, true, &error), qPrintable(error));
  QCOMPARE(firstColumn(state), (QStringList{"PLANO OURO|S|12.5", "PLANO PRATA|S|10"}));

  // Every product update is refused from here on, in this test only.
  QVERIFY(TestDatabase::refuse("update", "produtos", "true", "Produto bloqueado"));
  // The refused update returns false with the refusal's text as its error, and both products stay
  // as they were.
  QVERIFY(!ProdutoCommands::setCommission(outro, 15, &error));
  QCOMPARE(error, QStringLiteral("Produto bloqueado"));
  QCOMPARE(firstColumn(state), (QStringList{"PLANO OURO|S|12.5", "PLANO PRATA|S|10"}));
}

// Runs the tests without a GUI application, as the tests need no display.
QTEST_GUILESS_MAIN(TestRegistriesCore)
#include "tst_registries_core.moc"
