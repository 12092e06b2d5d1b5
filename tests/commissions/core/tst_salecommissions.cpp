// Correcting a sale's commission percentages: the search by each option, "Atualizar" with its audit row,
// the PME percentages by insurer (F12), the discounts from the insurers' fees (F11), and a write refused
// half-way that leaves the sales and the audit trail as they were.
#include <QtTest>
#include <QSqlQuery>

#include "commissions/core/salecommissions.h"
#include "data/session.h"
#include "tests/support/testdatabase.h"

using SaleCommissions::SearchBy;
Q_DECLARE_METATYPE(SaleCommissions::SearchBy)

class TestSaleCommissions : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void search_data();
  void search();
  void update_data();
  void update();
  void refusedTexts_data();
  void refusedTexts();
  void pmePercentagesByInsurer_data();
  void pmePercentagesByInsurer();
  void discountsByLineAndFee_data();
  void discountsByLineAndFee();
  void refusedWriteLeavesEverything_data();
  void refusedWriteLeavesEverything();

 private:
  int sale(int insurer, const QString &tipo, const QVariant &com1, const QVariant &desccom = {},
           const QString &proposal = {}, int seller = 0, int insured = 0);
  static QString saleRow(int codigo);
  static QStringList auditRows();

  int seller_ = 0, otherSeller_ = 0, product_ = 0, insured_ = 0, otherInsured_ = 0, thirdInsured_ = 0, next_ = 0;
};

void TestSaleCommissions::initTestCase() {
  // The typed texts and the expected remarks below use the Brazilian forms, comma for decimals and
  // dot for thousands, as in "12,5" and "1.234,56".
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // The login name returns as the first field of every audit row the tests expect.
  Session::instance().login(QStringLiteral("COMISSAO"));
  // "END" is inside both the name and the nickname of this seller, while "_X" is only in the
  // second seller's nickname; the seller search rows depend on these texts.
  seller_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                       {QStringLiteral("nome"), QStringLiteral("VENDEDORA UM")},
                                                       {QStringLiteral("apelido"), QStringLiteral("VEND UM")}});
  otherSeller_ = insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("F")},
                                                            {QStringLiteral("nome"), QStringLiteral("MARIA")},
                                                            {QStringLiteral("apelido"), QStringLiteral("MARIA_X")}});
  // Insurers by the codes the PME percentages go by, and others with fees for the discounts.
  struct Insurer {
    // Explicit codes, because the PME rows and the fee rows name insurers by number.
    int codigo;
    double pme, ind;
  };
  // Codes 2, 3, 4, 9, 11 and 12 have PME percentages, 5 has none, and 20 to 24 carry the fee pairs
  // listed in discountsByLineAndFee_data.
  for (const Insurer &i : {Insurer{2, 0, 0}, Insurer{3, 0, 0}, Insurer{4, 0, 0}, Insurer{5, 0, 0}, Insurer{9, 0, 0},
                           Insurer{11, 0, 0}, Insurer{12, 0, 0}, Insurer{20, 30, 0}, Insurer{21, 0, 12.5},
                           Insurer{22, 0, 0}, Insurer{23, 10, 20}, Insurer{24, -5, 7}})
    QVERIFY(insertRow(QStringLiteral("clientes"), {{QStringLiteral("codigo"), i.codigo},
                                                   {QStringLiteral("nome"), QStringLiteral("OPERADORA %1").arg(i.codigo)},
                                                   {QStringLiteral("fantasia"), QStringLiteral("OP%1").arg(i.codigo)},
                                                   {QStringLiteral("taxapme"), i.pme},
                                                   {QStringLiteral("taxaind"), i.ind}}));
  product_ = insertRow(QStringLiteral("produtos"), {{QStringLiteral("nome"), QStringLiteral("PLANO OURO")}});
  // The literal % in this name is what the "100%" and "%" search rows expect to find.
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("ANA 100% SOUZA")}});
  otherInsured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("BRUNO LIMA")}});
  thirdInsured_ = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("CARLA")}});
  // A zero id counts as a failed insert here.
  QVERIFY(seller_ && otherSeller_ && product_ && insured_ && otherInsured_ && thirdInsured_);
}

void TestSaleCommissions::init() {
  // Every row starts with writes allowed and with no sales or audit rows. The sellers, insurers,
  // product and insured made once in initTestCase stay, so counts and audit lists see only what
  // the row itself creates.
  QVERIFY(TestDatabase::allow());
  QVERIFY(run(QStringLiteral("delete from rastro")));
  QVERIFY(run(QStringLiteral("delete from seguros")));
}

int TestSaleCommissions::sale(int insurer, const QString &tipo, const QVariant &com1, const QVariant &desccom,
                              const QString &proposal, int seller, int insured) {
  // vlrcomissionado 250 becomes the audit row's value, segurado becomes its favorecido, and
  // proposta appears in its history as "P: " plus the proposal. Proposals default to P1, P2 and so
  // on, and next_ is never reset, so they stay unique over the whole run.
  QVariantMap columns{{QStringLiteral("tipo"), tipo},
                      {QStringLiteral("segurado"), insured ? insured : insured_},
                      {QStringLiteral("produto"), product_},
                      {QStringLiteral("proposta"), proposal.isEmpty() ? QStringLiteral("P%1").arg(++next_) : proposal},
                      {QStringLiteral("seguradora"), insurer},
                      {QStringLiteral("vendedor"), seller ? seller : seller_},
                      {QStringLiteral("vlrcomissionado"), 250.0},
                      {QStringLiteral("producao"), QDate(2026, 1, 10)},
                      {QStringLiteral("com1"), com1},
                      {QStringLiteral("desccom"), desccom}};
  const int codigo = insertRow(QStringLiteral("seguros"), columns);
  // QVERIFY cannot be used in a function that returns int, so a failed insert ends the run here.
  if (!codigo) qFatal("the sale was not written");
  return codigo;
}

// com1 … com6 and desccom, "-" for NULL.
QString TestSaleCommissions::saleRow(int codigo) {
  // Because MySQL's concat_ws prints the numbers, expected rows use dot decimals such as 12.5,
  // even though the remarks use commas.
  return scalar(QStringLiteral("select concat_ws('|', ifnull(com1, '-'), ifnull(com2, '-'), ifnull(com3, '-'), "
                               "ifnull(com4, '-'), ifnull(com5, '-'), ifnull(com6, '-'), ifnull(desccom, '-')) "
                               "from seguros where codigo = ?"),
                {codigo})
      .toString();
}

QStringList TestSaleCommissions::auditRows() {
  // Ordering by historico makes the list's order fixed when more than one audit row exists.
  return firstColumn(QStringLiteral("select concat_ws('|', operador, operacao, rotina, historico, favorecido, valor, obs) "
                                    "from rastro order by historico"));
}

void TestSaleCommissions::search_data() {
  QTest::addColumn<SearchBy>("by");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("found");
  // The quote in the proposal only works if the text goes as a bound value; the check after the
  // search confirms this.
  QTest::newRow("proposal exact") << SearchBy::Proposal << "A'1" << QStringList{"A'1"};
  // A proposal search matches whole proposals only, so "A" does not find "A'1".
  QTest::newRow("proposal is no prefix") << SearchBy::Proposal << "A" << QStringList{};
  QTest::newRow("name anywhere") << SearchBy::Name << "LIMA" << QStringList{"B-2"};
  // "%" is matched as a character, so "%" alone finds only the one name that contains it and not
  // all three sales.
  QTest::newRow("name with % taken as itself") << SearchBy::Name << "100%" << QStringList{"A'1"};
  QTest::newRow("name % alone") << SearchBy::Name << "%" << QStringList{"A'1"};
  // The expected lists are compared in order, so they also fix the order in which rows return.
  QTest::newRow("seller anywhere") << SearchBy::Seller << "END" << QStringList{"A'1", "C-3"};
  QTest::newRow("seller with _ taken as itself") << SearchBy::Seller << "_X" << QStringList{"B-2"};
  // A seller search ignores insured names, so "LIMA" finds nothing here even though an insured is
  // named BRUNO LIMA.
  QTest::newRow("seller is not the name") << SearchBy::Seller << "LIMA" << QStringList{};
}

void TestSaleCommissions::search() {
  QFETCH(SearchBy, by);
  QFETCH(QString, text);
  QFETCH(QStringList, found);
  // Three sales: A'1 sold by seller_ to insured_, B-2 by otherSeller_ to otherInsured_, C-3 by
  // seller_ to thirdInsured_.
  sale(2, QStringLiteral("01"), 10, 0, QStringLiteral("A'1"), seller_, insured_);
  sale(2, QStringLiteral("01"), 10, 0, QStringLiteral("B-2"), otherSeller_, otherInsured_);
  sale(2, QStringLiteral("01"), 10, 0, QStringLiteral("C-3"), seller_, thirdInsured_);
  const Ledger::Statement s = SaleCommissions::search(by, text);
  // Each searched text must be absent from the statement text. Because "%" is one of them, the
  // statement may hold no literal %, so any wildcards must also travel in the bound values.
  QVERIFY(!s.sql.contains(text));
  QSqlQuery q;
  QString error;
  QVERIFY2(execBound(q, s.sql, s.values, &error), qPrintable(error));
  QStringList out;
  while (q.next()) out << q.value(QStringLiteral("proposta")).toString();
  QCOMPARE(out, found);
}

void TestSaleCommissions::update_data() {
  QTest::addColumn<QVariant>("com1Before");
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<QString>("typedDiscount");
  QTest::addColumn<QString>("row");
  QTest::addColumn<QString>("obs");
  // Blank boxes are written as 0. The before half of the remark shows NULL percentages as 0 and a
  // NULL discount as 0,00.
  QTest::newRow("changed") << QVariant(10.0) << QStringList{"20", "5", "", "", "", ""} << "15,00"
                           << "20|5|0|0|0|0|15" << "Com.: 10/0/0/0/0/0 Desc.: 0,00 -> 20/5/0/0/0/0 Desc.: 15,00";
  // With com1 NULL and everything typed as zero, the sale is still written and an audit row is
  // still added.
  QTest::newRow("no percentages saved unchanged: all 0") << QVariant() << QStringList{"0,00", "", "", "", "", ""}
                                                         << "0,00" << "0|0|0|0|0|0|0"
                                                         << "Com.: 0/0/0/0/0/0 Desc.: 0,00 -> 0/0/0/0/0/0 Desc.: 0,00";
  // " 3 " is accepted with its spaces, "7,25" is stored as 7.25, and the remark echoes the values
  // in comma form.
  QTest::newRow("decimals") << QVariant(10.0) << QStringList{"12,5", "7,25", "0", "", "", " 3 "}
                                          << "34,56" << "12.5|7.25|0|0|0|3|34.56"
                                          << "Com.: 10/0/0/0/0/0 Desc.: 0,00 -> 12,5/7,25/0/0/0/3 Desc.: 34,56";
  // Too long with its labels: the numbers alone, within the remark's 70 characters.
  QTest::newRow("long values") << QVariant() << QStringList(6, "100,25") << "1.234,56"
                               << "100.25|100.25|100.25|100.25|100.25|100.25|1234.56"
                               << "0/0/0/0/0/0 0,00 -> 100,25/100,25/100,25/100,25/100,25/100,25 1.234,56";
}

void TestSaleCommissions::update() {
  QFETCH(QVariant, com1Before);
  QFETCH(QStringList, typed);
  QFETCH(QString, typedDiscount);
  QFETCH(QString, row);
  QFETCH(QString, obs);
  const int codigo = sale(2, QStringLiteral("01"), com1Before, {}, QStringLiteral("PROP-7"));
  // A second sale with different values checks that only the chosen codigo is written.
  const int other = sale(2, QStringLiteral("01"), 10.0, 1.0);
  SaleCommissions::Percentages p;
  QString error;
  QVERIFY2(SaleCommissions::read(typed, typedDiscount, &p, &error), qPrintable(error));
  QVERIFY2(SaleCommissions::update(QSqlDatabase::database(), codigo, p, &error), qPrintable(error));
  QCOMPARE(saleRow(codigo), row);
  QCOMPARE(saleRow(other), QStringLiteral("10|-|-|-|-|-|1"));
  // The long row's remark is exactly 70 characters: 20 up to and including " -> ", 41 for the six
  // "100,25" with their slashes, and 9 for " 1.234,56". With the "Com.:" and "Desc.:" labels it
  // would already pass 70 before the last value.
  QVERIFY(obs.size() <= 70);
  // One audit row: operator, operation A, routine COMISSÃO, "P: " plus the proposal, the insured's
  // id, the sale's 250 and the remark.
  QCOMPARE(auditRows(), QStringList{QStringLiteral("COMISSAO|A|COMISSÃO|P: PROP-7|%1|250|%2").arg(insured_).arg(obs)});
}

void TestSaleCommissions::refusedTexts_data() {
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<QString>("typedDiscount");
  QTest::addColumn<QString>("message");
  // The message names the third box as "Com. 3ª" and quotes the text as typed.
  QTest::newRow("percentage no number") << QStringList{"10", "", "abc", "", "", ""} << "0,00"
                                        << "Com. 3ª: 'abc' não é um valor numérico válido";
  // A blank discount is refused with its own message, while blank percentages are read as 0.
  QTest::newRow("discount blank") << QStringList{"10", "", "", "", "", ""} << " " << "Preencha o Desc. Com!";
  QTest::newRow("discount no number") << QStringList{"10", "", "", "", "", ""} << "x"
                                      << "Desc. Com: 'x' não é um valor numérico válido";
}

void TestSaleCommissions::refusedTexts() {
  QFETCH(QStringList, typed);
  QFETCH(QString, typedDiscount);
  QFETCH(QString, message);
  SaleCommissions::Percentages p;
  // 99 is preset, and with the first text "10" being valid it still must survive, so a refused
  // read leaves the output untouched.
  p.com[0] = 99;
  QString error;
  QVERIFY(!SaleCommissions::read(typed, typedDiscount, &p, &error));
  QCOMPARE(error, message);
  QCOMPARE(p.com[0], 99.0);
}

void TestSaleCommissions::pmePercentagesByInsurer_data() {
  QTest::addColumn<int>("insurer");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QVariant>("com1");
  QTest::addColumn<QString>("row");
  QTest::newRow("2") << 2 << "01" << QVariant() << "100|50|50|-|-|-|-";
  QTest::newRow("3") << 3 << "01" << QVariant() << "100|50|30|-|-|-|-";
  QTest::newRow("4") << 4 << "01" << QVariant() << "100|50|30|-|-|-|-";
  QTest::newRow("12") << 12 << "01" << QVariant() << "100|50|30|-|-|-|-";
  QTest::newRow("9") << 9 << "01" << QVariant() << "100|50|0|-|-|-|-";
  QTest::newRow("11") << 11 << "01" << QVariant() << "100|50|0|-|-|-|-";
  QTest::newRow("insurer outside the table") << 5 << "01" << QVariant() << "-|-|-|-|-|-|-";
  // A com1 of 0 counts as set, so the sale is left as it was.
  QTest::newRow("com1 set to 0") << 2 << "01" << QVariant(0.0) << "0|-|-|-|-|-|-";
  QTest::newRow("com1 set") << 3 << "01" << QVariant(40.0) << "40|-|-|-|-|-|-";
  QTest::newRow("individual sale") << 2 << "02" << QVariant() << "-|-|-|-|-|-|-";
}

void TestSaleCommissions::pmePercentagesByInsurer() {
  QFETCH(int, insurer);
  QFETCH(QString, tipo);
  QFETCH(QVariant, com1);
  QFETCH(QString, row);
  const int codigo = sale(insurer, tipo, com1);
  // The sale counts as changed when its row before filling differs from the target. For example,
  // insurer 5's untouched row already equals the target, so 0 is expected.
  const int expected = row != saleRow(codigo) ? 1 : 0;
  // Preset to -1, so the comparison shows the count was actually written.
  int changed = -1;
  QString error;
  QVERIFY2(SaleCommissions::fillPmePercentages(QSqlDatabase::database(), &changed, &error), qPrintable(error));
  QCOMPARE(saleRow(codigo), row);
  QCOMPARE(changed, expected);
  // The audit row is written even when no sale changed, with 0 as favorecido and value.
  QCOMPARE(auditRows(),
           QStringList{QStringLiteral("COMISSAO|A|COMISSÃO|F12 - Comissões PME|0|0|%1 venda(s) alterada(s)").arg(expected)});
}

void TestSaleCommissions::discountsByLineAndFee_data() {
  QTest::addColumn<int>("insurer");
  QTest::addColumn<QString>("tipo");
  QTest::addColumn<QString>("desccom");
  // fees (PME / individual): 20 = 30/0, 21 = 0/12.5, 22 = 0/0, 23 = 10/20, 24 = -5/7
  QTest::newRow("PME fee, line 01") << 20 << "01" << "30";
  QTest::newRow("no individual fee, line 02: 0") << 20 << "02" << "0";
  QTest::newRow("line 03 left") << 20 << "03" << "5";
  QTest::newRow("no PME fee, line 01: 0") << 21 << "01" << "0";
  QTest::newRow("individual fee, line 02") << 21 << "02" << "12.5";
  QTest::newRow("no fees, line 01 left") << 22 << "01" << "5";
  QTest::newRow("no fees, line 02 left") << 22 << "02" << "5";
  QTest::newRow("both fees, line 01") << 23 << "01" << "10";
  QTest::newRow("both fees, line 02") << 23 << "02" << "20";
  QTest::newRow("both fees, line 05 left") << 23 << "05" << "5";
  // The -5 fee gives 0 rather than leaving 5, because this insurer has a positive individual fee
  // of 7.
  QTest::newRow("negative PME fee: 0") << 24 << "01" << "0";
  QTest::newRow("negative PME fee, line 02") << 24 << "02" << "7";
}

void TestSaleCommissions::discountsByLineAndFee() {
  QFETCH(int, insurer);
  QFETCH(QString, tipo);
  QFETCH(QString, desccom);
  const int codigo = sale(insurer, tipo, 10.0, 5.0);
  // Each sale starts with desccom 5, so an expected "5" means untouched and any other value means
  // one changed sale.
  const int expected = desccom == QStringLiteral("5") ? 0 : 1;
  int changed = -1;
  QString error;
  QVERIFY2(SaleCommissions::fillDiscounts(QSqlDatabase::database(), &changed, &error), qPrintable(error));
  // com1 stays 10; only desccom may change.
  QCOMPARE(saleRow(codigo), QStringLiteral("10|-|-|-|-|-|") + desccom);
  QCOMPARE(changed, expected);
  QCOMPARE(auditRows(),
           QStringList{QStringLiteral("COMISSAO|A|COMISSÃO|F11 - Desconto de Comissões|0|0|%1 venda(s) alterada(s)")
                           .arg(expected)});
}

// Picks which of the three writes a refusal row runs.
enum class Command { Update, Pme, Discounts };
Q_DECLARE_METATYPE(Command)

void TestSaleCommissions::refusedWriteLeavesEverything_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("when");
  QTest::newRow("Atualizar, audit row refused") << Command::Update << "insert" << "rastro" << "1";
  // The insurer 2 sale is also eligible for F12, so if it is written before the refused insurer 3
  // write, that write must be undone as well.
  QTest::newRow("F12, second insurer group refused") << Command::Pme << "update" << "seguros" << "new.seguradora = 3";
  QTest::newRow("F12, audit row refused") << Command::Pme << "insert" << "rastro" << "1";
  QTest::newRow("F11, line 02 refused") << Command::Discounts << "update" << "seguros" << "new.tipo = '02'";
  QTest::newRow("F11, audit row refused") << Command::Discounts << "insert" << "rastro" << "1";
}

void TestSaleCommissions::refusedWriteLeavesEverything() {
  QFETCH(Command, command);
  QFETCH(QString, event);
  QFETCH(QString, table);
  QFETCH(QString, when);
  const QList<int> sales{sale(2, QStringLiteral("01"), {}), sale(3, QStringLiteral("01"), {}),
                         sale(20, QStringLiteral("01"), 10.0, 5.0), sale(21, QStringLiteral("02"), 10.0, 5.0)};
  QStringList before;
  for (int codigo : sales) before << saleRow(codigo);
  // From here on, the chosen write on that table fails with this message whenever the condition
  // holds.
  QVERIFY(TestDatabase::refuse(event, table, when, QStringLiteral("gravacao recusada")));
  QString error;
  bool ok = true;
  switch (command) {
    case Command::Update: {
      SaleCommissions::Percentages p;
      p.com = {20, 10, 5, 0, 0, 0};
      ok = SaleCommissions::update(QSqlDatabase::database(), sales[0], p, &error);
      break;
    }
    case Command::Pme:
      // The changed count is passed as nullptr, so the count pointer may be null.
      ok = SaleCommissions::fillPmePercentages(QSqlDatabase::database(), nullptr, &error);
      break;
    case Command::Discounts:
      ok = SaleCommissions::fillDiscounts(QSqlDatabase::database(), nullptr, &error);
      break;
  }
  // Writes are allowed again before any check, because a failing QVERIFY returns and would
  // otherwise leave the refusal in place for later rows.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("gravacao recusada")), qPrintable(error));
  QStringList after;
  for (int codigo : sales) after << saleRow(codigo);
  QCOMPARE(after, before);
  // No audit row remains either, so the sale writes and their audit row succeed or fail together.
  QCOMPARE(auditRows(), QStringList());
}

QTEST_GUILESS_MAIN(TestSaleCommissions)
#include "tst_salecommissions.moc"
