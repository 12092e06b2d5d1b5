// The Auto clients' logic called directly: saving a party by its number, the vehicles of a client
// with their audit rows, the Auto sale of a policy, the vehicle searches and the documents folder.
#include <QtTest>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/programlocale.h"
#include "data/session.h"
#include "production/core/clientesauto.h"
#include "tests/support/testdatabase.h"

using ClientesAuto::Party;
using ClientesAuto::Vehicle;
using ClientesAuto::VehicleSearch;

// Each slot runs against one database opened once in initTestCase, and init empties the tables it
// touches before every slot, so no slot depends on rows left by another.
class TestClientesAuto : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void aNewPartyWithAKnownNumberLeavesThatPartyAlone();
  void aChangeRewritesThePartyOfItsNumber();
  void vehiclesAreWrittenWithTheirAuditRows();
  void aWriteTheServerRefusesLeavesNoAuditRow();
  void saleOfPolicyTakesOnlyAutoSales();
  void vehicleSearch_data();
  void vehicleSearch();
  void dossierListsTheClientsPdfs();
};

namespace {

// The audit rows are joined with '|' and sorted, so a comparison does not depend on the order in
// which the code wrote them.
QStringList auditRows() {
  QStringList rows = firstColumn(
      QStringLiteral("select concat_ws('|', operacao, rotina, historico, favorecido, valor, obs) from rastro"));
  rows.sort();
  return rows;
}

// The party leaves the emission date and fone3 unset, so the tests can check how empty fields are
// stored.
Party ana() {
  Party p;
  p.cnpjCpf = QStringLiteral("12345678909");
  p.nome = QStringLiteral("ANA SOUSA");
  p.dtnasc = QDate(1980, 5, 17);
  p.endereco = QStringLiteral("RUA A");
  p.bairro = QStringLiteral("CENTRO");
  p.cep = QStringLiteral("65000000");
  p.cidade = QStringLiteral("SAO LUIS");
  p.estado = QStringLiteral("MA");
  p.sexo = QStringLiteral("F");
  return p;
}

struct Fixture {
  int seller = 0, insurer = 0;
};

// The nicknames JOAO and PORTO are what saleOfPolicy returns and what the delete audit row shows
// for the seller and the insurer.
Fixture sellerAndInsurer() {
  Fixture f;
  f.seller = insertRow("fornecedores", {{"tipo", "F"}, {"apelido", "JOAO"}, {"funcao", "VENDEDOR"}});
  f.insurer = insertRow("clientes", {{"nome", "PORTO SEGURO CIA"}, {"fantasia", "PORTO"}});
  return f;
}

// The franquia of 150000 centavos is read back from segurosauto as 1500.
Vehicle car(const Fixture &f, const QString &apolice) {
  Vehicle v;
  v.chassi = QStringLiteral("9BWZZZ377VT004251");
  v.placa = QStringLiteral("ABC1234");
  v.modelo = QStringLiteral("GOL 1.0");
  v.apolice = apolice;
  v.franquia = Money::fromCentavos(150000);
  v.inicio = QDate(2024, 1, 10);
  v.termino = QDate(2025, 1, 10);
  v.vendedor = f.seller;
  v.seguradora = f.insurer;
  return v;
}

}  // namespace

void TestClientesAuto::initTestCase() {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("MARIA"));
}

// allow() lifts any refusal a previous slot installed, such as the refused audit insert in
// aWriteTheServerRefusesLeavesNoAuditRow, before the tables are cleared.
void TestClientesAuto::init() {
  QVERIFY(TestDatabase::allow());
  for (const char *table : {"seguros_clientes", "segurosauto", "seguros", "fornecedores", "clientes", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

// The true flag saves a new party; a second new party with the same number must fail without
// touching the first.
void TestClientesAuto::aNewPartyWithAKnownNumberLeavesThatPartyAlone() {
  int codigo = 0;
  QString error;
  QVERIFY2(ClientesAuto::saveParty(ana(), true, &codigo, &error), qPrintable(error));
  QVERIFY(codigo > 0);
  QCOMPARE(ClientesAuto::codeOf(QStringLiteral("12345678909")), codigo);
  QCOMPARE(scalar("select dtnasc from seguros_clientes where codigo = ?", {codigo}).toDate(), QDate(1980, 5, 17));
  // no emission date typed: no date stored
  QVERIFY(scalar("select emissaorg from seguros_clientes where codigo = ?", {codigo}).isNull());

  Party other = ana();
  other.nome = QStringLiteral("OUTRA PESSOA");
  int second = 0;
  // The other fields differ but the number is the same, so the save is refused and the stored name
  // stays ANA SOUSA.
  QVERIFY(!ClientesAuto::saveParty(other, true, &second, &error));
  QCOMPARE(error, QStringLiteral("Cliente já cadastrado!"));
  QCOMPARE(rows("select count(*) from seguros_clientes"), 1);
  QCOMPARE(scalar("select nome from seguros_clientes").toString(), QStringLiteral("ANA SOUSA"));
}

// The false flag with the existing code rewrites that row; clearing dtnasc must store null, which
// coalesce prints as 'null'.
void TestClientesAuto::aChangeRewritesThePartyOfItsNumber() {
  int codigo = 0;
  QString error;
  QVERIFY2(ClientesAuto::saveParty(ana(), true, &codigo, &error), qPrintable(error));
  Party changed = ana();
  changed.nome = QStringLiteral("ANA SOUSA LIMA");
  changed.dtnasc = QDate();
  changed.fone3 = QStringLiteral("98988887777");
  int saved = codigo;
  QVERIFY2(ClientesAuto::saveParty(changed, false, &saved, &error), qPrintable(error));
  QCOMPARE(saved, codigo);
  QCOMPARE(firstColumn("select concat_ws('|', nome, coalesce(dtnasc, 'null'), fone3) from seguros_clientes"),
           QStringList{"ANA SOUSA LIMA|null|98988887777"});

  // another party's number, or a number no party has, typed over the shown one changes nobody
  Party bia = ana();
  bia.cnpjCpf = QStringLiteral("98765432100");
  bia.nome = QStringLiteral("BIA LIMA");
  int biaCode = 0;
  QVERIFY2(ClientesAuto::saveParty(bia, true, &biaCode, &error), qPrintable(error));
  // One number belongs to BIA and the other to no party; both are refused, the error names the
  // typed number, and neither row changes.
  for (const QString &number : {QStringLiteral("98765432100"), QStringLiteral("11122233344")}) {
    Party typedOver = changed;
    typedOver.cnpjCpf = number;
    typedOver.nome = QStringLiteral("TROCADO");
    saved = codigo;
    QVERIFY(!ClientesAuto::saveParty(typedOver, false, &saved, &error));
    QVERIFY2(error.contains(number), qPrintable(error));
  }
  QCOMPARE(firstColumn("select nome from seguros_clientes order by codigo"),
           (QStringList{"ANA SOUSA LIMA", "BIA LIMA"}));
}

void TestClientesAuto::vehiclesAreWrittenWithTheirAuditRows() {
  const Fixture f = sellerAndInsurer();
  // No party row is created for client 42; the vehicle calls take the client only as a number.
  const int cliente = 42;
  QString error;
  bool inserted = false;
  QVERIFY2(ClientesAuto::insertVehicle(cliente, car(f, "P-100"), &inserted, &error), qPrintable(error));
  QVERIFY(inserted);
  // the same policy again for the client: nothing more
  QVERIFY2(ClientesAuto::insertVehicle(cliente, car(f, "P-100"), &inserted, &error), qPrintable(error));
  QVERIFY(!inserted);
  QCOMPARE(rows("select count(*) from segurosauto"), 1);
  // The comparisons vendedor = ? and seguradora = ? print 1 when the stored ids match the fixture.
  QCOMPARE(firstColumn("select concat_ws('|', cliente, placa, franquia, inicio, termino, vendedor = ?, "
                       "seguradora = ?) from segurosauto",
                       {f.seller, f.insurer}),
           QStringList{"42|ABC1234|1500|2024-01-10|2025-01-10|1|1"});

  // a new policy number: the vehicle is the one that had the old number
  Vehicle renewed = car(f, "P-200");
  renewed.termino = QDate();
  // The vehicle is found by client and old policy P-100, then gets P-200 and a null termino.
  QVERIFY2(ClientesAuto::changeVehicle(cliente, "P-100", renewed, &error), qPrintable(error));
  QCOMPARE(firstColumn("select concat_ws('|', apolice, coalesce(termino, 'null')) from segurosauto"),
           QStringList{"P-200|null"});

  // The listed values (policy, plate, insurer and seller nicknames, franquia) end up in the delete
  // audit row, with the client name after the policy.
  const ClientesAuto::ListedVehicle listed{"P-200", "ABC1234", "PORTO", "JOAO", Money::fromCentavos(150000)};
  QVERIFY2(ClientesAuto::deleteVehicle(cliente, "ANA SOUSA", listed, &error), qPrintable(error));
  QCOMPARE(rows("select count(*) from segurosauto"), 0);
  QCOMPARE(auditRows(), (QStringList{"A|AUTOS|P-200 GOL 1.0|0|0|ABC1234 9BWZZZ377VT004251",
                                     "E|SEGURO|P-200 ANA SOUSA|42|1500|ABC1234 PORTO JOAO",
                                     "I|AUTOS|P-100 GOL 1.0|0|0|ABC1234 9BWZZZ377VT004251"}));
}

// The server refuses the audit insert, so the vehicle insert fails with the server's text and its
// own row is not kept either.
void TestClientesAuto::aWriteTheServerRefusesLeavesNoAuditRow() {
  const Fixture f = sellerAndInsurer();
  QVERIFY(TestDatabase::refuse("insert", "rastro", "1", "sem auditoria"));
  QString error;
  bool inserted = false;
  QVERIFY(!ClientesAuto::insertVehicle(7, car(f, "P-300"), &inserted, &error));
  QVERIFY2(error.contains("sem auditoria"), qPrintable(error));
  // The refusal is lifted before the count so the check runs with writes allowed again.
  QVERIFY(TestDatabase::allow());
  QCOMPARE(rows("select count(*) from segurosauto"), 0);
}

// A sale of tipo 04 with policy AP-9 is not found; only the tipo 03 sale is, and it comes back
// with the insurer and seller nicknames.
void TestClientesAuto::saleOfPolicyTakesOnlyAutoSales() {
  const Fixture f = sellerAndInsurer();
  const QVariantMap sale{{"produto", 1},       {"proposta", "X1"},         {"seguradora", f.insurer},
                         {"vendedor", f.seller}, {"producao", QDate(2024, 1, 2)}, {"apolice", "AP-9"},
                         {"veiculo", "CIVIC EXL"}};
  QVariantMap re = sale;
  re["tipo"] = "04";
  insertRow("seguros", re);
  QVERIFY(!ClientesAuto::saleOfPolicy("AP-9").has_value());
  QVariantMap autoSale = sale;
  autoSale["tipo"] = "03";
  insertRow("seguros", autoSale);
  const auto found = ClientesAuto::saleOfPolicy("AP-9");
  QVERIFY(found.has_value());
  QCOMPARE(found->seguradora, QStringLiteral("PORTO"));
  QCOMPARE(found->vendedor, QStringLiteral("JOAO"));
  QCOMPARE(found->veiculo, QStringLiteral("CIVIC EXL"));
}

// The Model and InsuredName values carry their own % wildcards; All takes no value and lists every
// vehicle in plate order.
void TestClientesAuto::vehicleSearch_data() {
  QTest::addColumn<int>("by");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QStringList>("plates");
  QTest::newRow("plate") << int(VehicleSearch::Plate) << "BBB2222" << QStringList{"BBB2222"};
  // %ONDA% matches HONDA FIT and HONDA CITY but not GOL.
  QTest::newRow("model anywhere") << int(VehicleSearch::Model) << "%ONDA%" << QStringList{"AAA1111", "CCC3333"};
  QTest::newRow("insured name anywhere") << int(VehicleSearch::InsuredName) << "%LIMA%" << QStringList{"CCC3333"};
  QTest::newRow("all by plate") << int(VehicleSearch::All) << "" << QStringList{"AAA1111", "BBB2222", "CCC3333"};
}

void TestClientesAuto::vehicleSearch() {
  QFETCH(int, by);
  QFETCH(QString, value);
  QFETCH(QStringList, plates);
  const Fixture f = sellerAndInsurer();
  const int ana = insertRow("seguros_clientes", {{"nome", "ANA SOUSA"}});
  const int bia = insertRow("seguros_clientes", {{"nome", "BIA LIMA"}});
  // Each vehicle takes its plate as its policy number; ANA has two vehicles and BIA one.
  for (auto [cliente, placa, modelo] : {std::tuple{ana, "AAA1111", "HONDA FIT"}, std::tuple{ana, "BBB2222", "GOL"},
                                        std::tuple{bia, "CCC3333", "HONDA CITY"}})
    QVERIFY(run("insert into segurosauto (chassi, cliente, placa, modelo, apolice, vendedor, seguradora) "
                "values ('X', ?, ?, ?, ?, ?, ?)",
                {cliente, placa, modelo, placa, f.seller, f.insurer}));
  // Only the All search is run without a bound value.
  const QVariantList values = by == int(VehicleSearch::All) ? QVariantList{} : QVariantList{value};
  // The select list is swapped for S.placa so only plates are compared; if the query text does not
  // start with exactly that list, the first column stays the name and the comparison fails.
  QCOMPARE(firstColumn(ClientesAuto::vehicleSearch(VehicleSearch(by)).replace("select I.nome, S.apolice, S.placa",
                                                                              "select S.placa"),
                       values),
           plates);
}

void TestClientesAuto::dossierListsTheClientsPdfs() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Only the .pdf files whose names contain 000042 should be listed, whatever the case of the
  // extension; 1000042.pdf also contains it, while 000043.pdf and 000042.txt do not match.
  for (const char *name : {"ficha_000042.pdf", "000042_rg.PDF", "000043.pdf", "000042.txt", "1000042.pdf"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // The expected list is sorted by file name, and a missing folder or an empty path gives an empty
  // list.
  QCOMPARE(ClientesAuto::dossier(dir.path(), 42), (QStringList{"000042_rg.PDF", "1000042.pdf", "ficha_000042.pdf"}));
  QCOMPARE(ClientesAuto::dossier(dir.path() + "/nenhuma", 42), QStringList());
  QCOMPARE(ClientesAuto::dossier(QString(), 42), QStringList());
}

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestClientesAuto)
#include "tst_clientesauto.moc"
