// Holders and dependents of a sale through their core: parties found again and linked as stored,
// one link per holder (and per dependent under a holder), links removed without their parties.
#include <QtTest>

#include "data/session.h"
#include "production/core/saleparties.h"
#include "tests/support/testdatabase.h"

namespace {

// Every holder field is set, so the insert test can check each one as stored.
SaleParties::Holder holder(const QString &cpf, const QString &nome) {
  SaleParties::Holder h;
  h.cpf = cpf;
  h.nome = nome;
  h.endereco = QStringLiteral("RUA A, 1");
  h.bairro = QStringLiteral("CENTRO");
  h.cidade = QStringLiteral("SAO LUIS");
  h.estado = QStringLiteral("MA");
  h.sexo = QStringLiteral("F");
  h.dtnasc = QDate(1980, 5, 2);
  h.nacionalidade = QStringLiteral("BRA");
  h.rg = QStringLiteral("123456");
  h.emissaorg = QDate(2000, 1, 10);
  h.orgaorg = QStringLiteral("SSP");
  h.estCivil = QStringLiteral("C");
  h.profissao = 3;
  h.mae = QStringLiteral("ANA LIMA");
  h.peso = QStringLiteral("60");
  h.altura = QStringLiteral("1,65");
  return h;
}

SaleParties::Dependent dependent(const QString &cpf, const QString &nome, const QString &mae) {
  SaleParties::Dependent d;
  d.cpf = cpf;
  d.nome = nome;
  d.sexo = QStringLiteral("M");
  d.dtnasc = QDate(2015, 8, 20);
  d.estCivil = QStringLiteral("S");
  d.mae = mae;
  d.peso = QStringLiteral("30");
  d.altura = QStringLiteral("1,30");
  d.parentesco = QStringLiteral("FILHO");
  return d;
}

// Sale codes used only as the seguro column of the links; this file inserts no sale under them.
const int kSale = 70;
const int kOtherSale = 71;

}  // namespace

class TestSaleParties : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void registeredCpfIsLinkedUnchanged();
  void newHolderIsInsertedAndAudited();
  void dependentsWithoutCpfResolveByNameAndMother();
  void secondLinkIsRefused();
  void waitingPeriodOfNewAndChangedLinks_data();
  void waitingPeriodOfNewAndChangedLinks();
  void removingAHolderKeepsItsDependentsLinks();
  void conjugatedHolderTakesItsOwnWaitingPeriod();
};

void TestSaleParties::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  Session::instance().login(QStringLiteral("TESTE"));
}

void TestSaleParties::init() {
  // Parties, both kinds of link and the audit rows are cleared before each test, so counts start
  // from zero.
  for (const char *table : {"seguros_clientes", "seguros_idclientes", "seguros_idterceiros", "rastro"})
    QVERIFY(run(QStringLiteral("delete from %1").arg(QLatin1String(table))));
}

void TestSaleParties::registeredCpfIsLinkedUnchanged() {
  // Stored as the insured of another sale, with data the holder form would not repeat.
  const int stored = insertRow(QStringLiteral("seguros_clientes"),
                               {{"cnpj_cpf", "52998224725"}, {"nome", "MARIA DO SOCORRO"}, {"cidade", "CAXIAS"}});
  int codigo = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("OUTRO NOME")), {},
                                  &codigo, &error),
           qPrintable(error));
  // The party found by CPF is reused, and neither the form's other name nor its address is written
  // over it.
  QCOMPARE(codigo, stored);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes")), 1);
  // rg stays null, showing the holder's fields were not copied onto the stored party.
  QCOMPARE(scalar(QStringLiteral("select concat(nome, '|', cidade, '|', coalesce(rg, '-')) from seguros_clientes")).toString(),
           QStringLiteral("MARIA DO SOCORRO|CAXIAS|-"));
  // The link is made under kSale with tipo P.
  QCOMPARE(scalar(QStringLiteral("select concat(seguro, tipo) from seguros_idclientes where favorecido = ?"), {stored})
               .toString(),
           QStringLiteral("%1P").arg(kSale));
}

void TestSaleParties::newHolderIsInsertedAndAudited() {
  int codigo = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {},
                                  &codigo, &error),
           qPrintable(error));
  // Aposentado N and matricula 0 are stored though holder() sets neither.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', nome, sexo, dtnasc, emissaorg, EstCivil, profissao, Aposentado, "
                                 "nacionalidade, matricula) from seguros_clientes where codigo = ?"),
                  {codigo})
               .toString(),
           QStringLiteral("MARIA LIMA|F|1980-05-02|2000-01-10|C|3|N|BRA|0"));
  // The audit row names the routine TITULAR, the holder's name as history and the CPF as the note.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, obs) from rastro")).toString(),
           QStringLiteral("TITULAR|I|MARIA LIMA|52998224725"));
}

void TestSaleParties::dependentsWithoutCpfResolveByNameAndMother() {
  int first = 0, second = 0, other = 0;
  QString error;
  const QString company = QStringLiteral("PADARIA BOM PAO LTDA");
  QVERIFY2(SaleParties::addDependent(kSale, 10, dependent({}, QStringLiteral("JOAO LIMA"), QStringLiteral("ANA LIMA")),
                                     {}, company, &first, &error),
           qPrintable(error));
  QVERIFY2(SaleParties::addDependent(kOtherSale, 11,
                                     dependent({}, QStringLiteral("JOAO LIMA"), QStringLiteral("ANA LIMA")), {}, company,
                                     &second, &error),
           qPrintable(error));
  QVERIFY2(SaleParties::addDependent(kSale, 10, dependent({}, QStringLiteral("JOAO LIMA"), QStringLiteral("RITA LIMA")),
                                     {}, company, &other, &error),
           qPrintable(error));
  // With no CPF, the same name and mother resolve to the same party, even on another sale and
  // under another holder.
  QCOMPARE(second, first);
  // The same name with another mother is a different party.
  QVERIFY(other != first);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes")), 2);
  // One party, two links: one per sale and holder.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros where terceiro = ?"), {first}), 2);
  // The company name passed in becomes the note of the dependent's audit row.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, obs) from rastro limit 1")).toString(),
           QStringLiteral("TERCEIRO|I|JOAO LIMA|PADARIA BOM PAO LTDA"));
}

void TestSaleParties::secondLinkIsRefused() {
  int h = 0, d = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {}, &h,
                                  &error),
           qPrintable(error));
  QVERIFY(!SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {}, &h,
                                  &error));
  // A second link of the same holder to the same sale fails with the shared message and writes
  // nothing.
  QCOMPARE(error, SaleParties::holderLinkedMessage());
  QVERIFY2(SaleParties::addDependent(kSale, h, dependent(QStringLiteral("11144477735"), QStringLiteral("JOAO LIMA"),
                                                         QStringLiteral("MARIA LIMA")),
                                     {}, {}, &d, &error),
           qPrintable(error));
  QVERIFY(!SaleParties::addDependent(kSale, h, dependent(QStringLiteral("11144477735"), QStringLiteral("JOAO LIMA"),
                                                         QStringLiteral("MARIA LIMA")),
                                     {}, {}, &d, &error));
  QCOMPARE(error, SaleParties::dependentLinkedMessage());
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes")), 1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros")), 1);
  // Two audit rows: one per successful insert, none for the refused attempts.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro")), 2);
  // The keys refuse a repeated link whoever writes it.
  QVERIFY(!run(QStringLiteral("insert into seguros_idclientes (seguro, favorecido) values (?, ?)"), {kSale, h}, &error));
  QVERIFY(!run(QStringLiteral("insert into seguros_idterceiros (seguro, favorecido, terceiro) values (?, ?, ?)"),
               {kSale, h, d}, &error));
  // The same holder on another sale is another link.
  QVERIFY2(SaleParties::addHolder(kOtherSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {},
                                  &h, &error),
           qPrintable(error));
}

void TestSaleParties::waitingPeriodOfNewAndChangedLinks_data() {
  QTest::addColumn<bool>("carencia");
  QTest::addColumn<QString>("added");    // carencia|convenio of the new link
  QTest::addColumn<QString>("changed");  // after a change with the same answer
  // Without a waiting period the new link keeps carencia and convenio null, but a change writes N
  // and an empty convenio.
  QTest::newRow("NÃO") << false << "-|-" << "N|";
  // With a waiting period, both adding and changing store S and the convenio given.
  QTest::newRow("SIM") << true << "S|unimed" << "S|unimed";
}

void TestSaleParties::waitingPeriodOfNewAndChangedLinks() {
  QFETCH(bool, carencia);
  QFETCH(QString, added);
  QFETCH(QString, changed);
  const SaleParties::Link link{carencia, carencia ? QStringLiteral("unimed") : QString()};
  int h = 0, d = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), link, &h,
                                  &error),
           qPrintable(error));
  const SaleParties::Dependent child = dependent({}, QStringLiteral("JOAO LIMA"), QStringLiteral("MARIA LIMA"));
  QVERIFY2(SaleParties::addDependent(kSale, h, child, link, {}, &d, &error), qPrintable(error));
  const QString holderLink =
      QStringLiteral("select concat(coalesce(carencia, '-'), '|', coalesce(convenio, '-')) from seguros_idclientes");
  const QString dependentLink =
      QStringLiteral("select concat(coalesce(carencia, '-'), '|', coalesce(convenio, '-')) from seguros_idterceiros");
  QCOMPARE(scalar(holderLink).toString(), added);
  QCOMPARE(scalar(dependentLink).toString(), added);

  QVERIFY2(SaleParties::changeHolder(kSale, h, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA SILVA")),
                                     link, &error),
           qPrintable(error));
  SaleParties::Dependent renamed = child;
  renamed.peso = QStringLiteral("32");
  // Only the weight changes, and the asserts show the party row takes it while the link gets the
  // same carencia rules as the holder's.
  QVERIFY2(SaleParties::changeDependent(kSale, h, d, renamed, link, {}, &error), qPrintable(error));
  QCOMPARE(scalar(holderLink).toString(), changed);
  QCOMPARE(scalar(dependentLink).toString(), changed);
  QCOMPARE(scalar(QStringLiteral("select nome from seguros_clientes where codigo = ?"), {h}).toString(),
           QStringLiteral("MARIA LIMA SILVA"));
  QCOMPARE(scalar(QStringLiteral("select peso from seguros_clientes where codigo = ?"), {d}).toString(),
           QStringLiteral("32"));
}

void TestSaleParties::removingAHolderKeepsItsDependentsLinks() {
  int h = 0, d = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {}, &h,
                                  &error),
           qPrintable(error));
  QVERIFY2(SaleParties::addDependent(kSale, h, dependent({}, QStringLiteral("JOAO LIMA"), QStringLiteral("MARIA LIMA")),
                                     {}, {}, &d, &error),
           qPrintable(error));
  QVERIFY2(SaleParties::removeHolder(kSale, h, QStringLiteral("MARIA LIMA"), QStringLiteral("52998224725"), &error),
           qPrintable(error));
  // Removing the holder drops only its own link; the dependent's link under that holder stays and
  // no party row is deleted.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idclientes")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros where favorecido = ? and terceiro = ?"), {h, d}),
           1);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes")), 2);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', rotina, operacao, historico, obs) from rastro "
                                 "where operacao = 'E'"))
               .toString(),
           QStringLiteral("TITULAR|E|MARIA LIMA|52998224725"));

  // Removing the dependent drops its link but keeps its party.
  QVERIFY2(SaleParties::removeDependent(kSale, h, d, QStringLiteral("JOAO LIMA"), {}, &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_clientes where codigo = ?"), {d}), 1);
}

void TestSaleParties::conjugatedHolderTakesItsOwnWaitingPeriod() {
  int maria = 0, jose = 0;
  QString error;
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("52998224725"), QStringLiteral("MARIA LIMA")), {}, &maria,
                                  &error),
           qPrintable(error));
  QVERIFY2(SaleParties::addHolder(kSale, holder(QStringLiteral("11144477735"), QStringLiteral("JOSE LIMA")),
                                  {true, QStringLiteral("geap")}, &jose, &error),
           qPrintable(error));
  // Conjugating links jose as a third party under maria, carrying jose's own carencia S and geap
  // rather than maria's empty link.
  QVERIFY2(SaleParties::conjugate(kSale, maria, jose, &error), qPrintable(error));
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', seguro, favorecido, terceiro, carencia, convenio) "
                                 "from seguros_idterceiros"))
               .toString(),
           QStringLiteral("%1|%2|%3|S|geap").arg(kSale).arg(maria).arg(jose));
  // A second conjugation is refused as a repeated dependent link.
  QVERIFY(!SaleParties::conjugate(kSale, maria, jose, &error));
  QCOMPARE(error, SaleParties::dependentLinkedMessage());
  // A code that is no holder of the sale attaches nothing.
  QVERIFY(!SaleParties::conjugate(kSale, 999999, jose, &error));
  QVERIFY(!SaleParties::conjugate(kOtherSale, maria, jose, &error));
  // The refused calls added nothing, so the single link remains.
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros_idterceiros")), 1);
}

QTEST_GUILESS_MAIN(TestSaleParties)
#include "tst_saleparties.moc"
