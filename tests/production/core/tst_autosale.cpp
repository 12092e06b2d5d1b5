// The Auto/RE sale's core called directly: the saves with their installments and refund debit, the
// claims, the commission advance posted once, the deletion and the lists, each command whole or not at all.
#include <QtTest>

#include <future>
#include <thread>

#include "data/session.h"
#include "production/core/autosale.h"
#include "tests/production/core/productionfixture.h"
#include "tests/support/testdatabase.h"

using namespace ProductionFixture;

namespace {

// A claim with its date only.
AutoSale::Claim claimOn(const QDate &date) {
  // Every other field keeps its default, which addClaim stores as null.
  AutoSale::Claim c;
  c.data = date;
  return c;
}

// An empty name, product 0, invalid dates and seller 0 narrow nothing: filter({}) lists both the
// Auto and the RE sale.
AutoSale::Filter filter(const QString &segurado, int produto = 0, const QDate &inicio = {}, const QDate &fim = {},
                        int vendedor = 0) {
  AutoSale::Filter f;
  f.segurado = segurado;
  f.produto = produto;
  f.inicio = inicio;
  f.fim = fim;
  f.vendedor = vendedor;
  return f;
}

}  // namespace

// Each test starts from tables emptied by init() and from codes it creates again, so no test
// depends on another's rows.
class TestAutoSale : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();

  void lineOfRamo_data();
  void lineOfRamo();
  void installmentAmountIsThePremiumsShare();
  void newSaleKeepsWhatWasTypedAndHasNoInstallments();
  void changeSaveGeneratesInstallments_data();
  void changeSaveGeneratesInstallments();
  void installmentsDueMonthlyWithTheirCommission_data();
  void installmentsDueMonthlyWithTheirCommission();
  void savingAgainAddsNoSecondSet();
  void refundIsDebitedOnce();
  void advanceIsPostedOnce_data();
  void advanceIsPostedOnce();
  void secondWorkstationWaitsAndPostsNothingTwice_data();
  void secondWorkstationWaitsAndPostsNothingTwice();
  void advanceStepFollowsTheSale_data();
  void advanceStepFollowsTheSale();
  void claimNeedsTheExactStatus_data();
  void claimNeedsTheExactStatus();
  void deletionLeavesInstallmentsAndIsAudited();
  void refusedWriteLeavesNothing_data();
  void refusedWriteLeavesNothing();
  void listsReadOnePolicyNumber();

 private:
  // The codes of the rows init() creates; they change in each test.
  AutoSale::Sale stored(const QString &proposta = QStringLiteral("A-100"));
  int operator_ = 0;
  int product_ = 0;
  int consorcio_ = 0;
  int seller_ = 0;
  int insured_ = 0;
};

void TestAutoSale::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(&error), qPrintable(error));
  // Every sale saved and every audit row written in these tests carries the operator TESTE that
  // this login gives.
  Session::instance().login(QStringLiteral("TESTE"));
}

void TestAutoSale::init() {
  // allow() comes first: a refusedWriteLeavesNothing row whose check failed before its own allow()
  // would otherwise leave the refusal for the next test.
  QVERIFY(TestDatabase::allow());
  QVERIFY(reset());
  QVERIFY(run(QStringLiteral("delete from sinistros")));
  QVERIFY(run(QStringLiteral("delete from produtos")));
  operator_ = operatorNamed(QStringLiteral("PORTO SEGURO"));
  product_ = insertRow(QStringLiteral("produtos"), {{"nome", "AUTO PASSEIO"}, {"ativo", "S"}});
  consorcio_ = insertRow(QStringLiteral("produtos"), {{"nome", "CONSORCIO"}, {"ativo", "S"}});
  seller_ = insertRow(QStringLiteral("fornecedores"),
                      {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}});
  insured_ = insertRow(QStringLiteral("seguros_clientes"), {{"nome", "CARLOS MOTA"}, {"cnpj_cpf", "52998224725"}});
  // The brokerage's commission on installments 2 to 5 of Auto sales at this operator, branch 1.
  insertRow(QStringLiteral("com_segur_corretora"), {{"seguradora", operator_},
                                                    {"tipo", "03"},
                                                    {"com1", 100},
                                                    {"com2", 10},
                                                    {"com3", 5},
                                                    {"com4", 2.5},
                                                    {"com5", 1},
                                                    {"filial", 1}});
}

// A sale as the screen would send it, saved new.
AutoSale::Sale TestAutoSale::stored(const QString &proposta) {
  // Premium 1000.00 with commission 20 and discount 5 gives the base B = 150.00 the advance rows
  // start from. The installments take vlrparcelas, 300.00, not premium ÷ installments.
  AutoSale::Sale s;
  s.tipo = QStringLiteral("03");
  s.produto = product_;
  s.produtoNome = QStringLiteral("AUTO PASSEIO");
  s.seguradora = operator_;
  s.seguradoraNome = QStringLiteral("PORTO SEGURO");
  s.vendedor = seller_;
  s.vendedorNome = QStringLiteral("JOANA");
  s.statusProp = 5;
  s.statusNome = QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO");
  s.segurado = insured_;
  s.seguradoNome = QStringLiteral("CARLOS MOTA");
  s.veiculo = QStringLiteral("GOL 1.0 ABC1D23");
  s.comissao = 20;
  s.desconto = 5;
  s.parcelas = 4;
  s.premio = Money::fromCentavos(100000);
  s.formapgto = QStringLiteral("BO");
  s.proposta = proposta;
  s.producao = QDate(2024, 10, 2);
  s.vlrparcelas = Money::fromCentavos(30000);
  s.vencto1a = QDate(2024, 11, 10);
  s.efetivacao = QDate(2024, 10, 31);
  AutoSale::Saved saved;
  QString error;
  // A refused save leaves saved.codigo as saveNew set it, and the tests that follow fail on the
  // code.
  if (!AutoSale::saveNew(s, &saved, &error)) qWarning("saveNew: %s", qPrintable(error));
  // The code is kept so the caller's saveChange, advance and remove act on the stored row.
  s.codigo = saved.codigo;
  return s;
}

void TestAutoSale::lineOfRamo_data() {
  QTest::addColumn<QString>("ramo");
  QTest::addColumn<QString>("tipo");
  QTest::newRow("AUTO") << "AUTO" << "03";
  QTest::newRow("EMPRESARIAL") << "EMPRESARIAL" << "04";
  QTest::newRow("RE") << "RE" << "04";
  QTest::newRow("CONSORCIO") << "CONSORCIO" << "06";
  QTest::newRow("VIDA INDIVIDUAL") << "VIDA INDIVIDUAL" << "07";
  QTest::newRow("VIDA COLETIVO") << "VIDA COLETIVO" << "07";
  QTest::newRow("any other text") << "auto" << "04";
}

void TestAutoSale::lineOfRamo() {
  QFETCH(QString, ramo);
  QFETCH(QString, tipo);
  QCOMPARE(AutoSale::lineOf(ramo), tipo);
}

void TestAutoSale::installmentAmountIsThePremiumsShare() {
  // 1200.00 ÷ 4 is 300.00; 1000.00 ÷ 3 is 333.33, the left-over centavo dropped; with 0
  // installments there is no amount at all.
  QCOMPARE(AutoSale::installmentAmount(Money::fromCentavos(120000), 4), std::optional(Money::fromCentavos(30000)));
  QCOMPARE(AutoSale::installmentAmount(Money::fromCentavos(100000), 3), std::optional(Money::fromCentavos(33333)));
  QVERIFY(!AutoSale::installmentAmount(Money::fromCentavos(120000), 0));
}

void TestAutoSale::newSaleKeepsWhatWasTypedAndHasNoInstallments() {
  const AutoSale::Sale s = stored(QStringLiteral("A-NEW"));
  QVERIFY(s.codigo > 0);
  // The comparisons `produto = ?` and `segurado = ?` yield 1 when they hold. The flags S, N, S and
  // N come from the Sale's defaults, since stored() does not set them.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, operador, produto = ?, proposta, segurado = ?, comA, "
                                 "descA, parcA, veiculo, vlrcomissionado, vlrparcelas, formapgtoA, efetivacao, "
                                 "Autosn, Autorn, mercadoA, redeA) from seguros where codigo = ?"),
                  {product_, insured_, s.codigo})
               .toString(),
           QStringLiteral("03|TESTE|1|A-NEW|1|20|5|4|GOL 1.0 ABC1D23|1000|300|BO|2024-10-31|S|N|S|N"));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  // The audit row's obs ends in a space where the policy number goes: a new sale has none yet.
  QCOMPARE(auditRows(),
           QStringList{QStringLiteral("TESTE|I|AUTO|CARLOS MOTA GOL 1.0 ABC1D23|1000|PORTO SEGURO A-NEW ")});

  // A policy number typed on a new sale is stored, in both columns the lists read, yet the installments
  // wait for the first change-save.
  AutoSale::Sale withPolicy = s;
  withPolicy.codigo = 0;
  withPolicy.proposta = QStringLiteral("A-NEW2");
  withPolicy.apolice = QStringLiteral("POL-9");
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveNew(withPolicy, &saved, &error), qPrintable(error));
  QCOMPARE(scalar(QStringLiteral("select concat(apolice, '|', contrato) from seguros where codigo = ?"), {saved.codigo})
               .toString(),
           QStringLiteral("POL-9|POL-9"));
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  // The operator has that proposal already.
  QVERIFY(!AutoSale::saveNew(withPolicy, &saved, &error));
  QCOMPARE(saved.codigo, 0);
}

void TestAutoSale::changeSaveGeneratesInstallments_data() {
  QTest::addColumn<QString>("apolice");
  QTest::addColumn<QString>("tableCondition");  // which commission rows stay
  QTest::addColumn<int>("added");
  QTest::newRow("policy and table row") << "POL-1" << "true" << 24;
  QTest::newRow("no policy") << "" << "true" << 0;
  QTest::newRow("blank policy") << "   " << "true" << 0;
  QTest::newRow("no table row") << "POL-1" << "false" << 0;
  QTest::newRow("row of another branch only") << "POL-1" << "filial = 2" << 0;
  QTest::newRow("row of another line only") << "POL-1" << "tipo = '04'" << 0;
}

void TestAutoSale::changeSaveGeneratesInstallments() {
  QFETCH(QString, apolice);
  QFETCH(QString, tableCondition);
  QFETCH(int, added);
  // The condition is bound as a boolean, so each update touches every commission row when its case
  // is chosen and none otherwise.
  QVERIFY(run(QStringLiteral("update com_segur_corretora set filial = 2 where ?"), {tableCondition == "filial = 2"}));
  QVERIFY(run(QStringLiteral("update com_segur_corretora set tipo = '04' where ?"), {tableCondition == "tipo = '04'"}));
  if (tableCondition == QLatin1String("false")) QVERIFY(run(QStringLiteral("delete from com_segur_corretora")));
  AutoSale::Sale s = stored();
  s.apolice = apolice;
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QCOMPARE(saved.installmentsAdded, added);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {s.codigo}), added);
}

void TestAutoSale::installmentsDueMonthlyWithTheirCommission_data() {
  QTest::addColumn<QDate>("vigencia");
  QTest::addColumn<QStringList>("first");  // installments 1 to 6
  QTest::addColumn<QDate>("last");         // due date of installment 24
  // Day 31: months without it fall on the 28th, and the months turn into the next year.
  QTest::newRow("31/10, year turn") << QDate(2024, 10, 31)
                                    << QStringList{installment(1, {2024, 10, 31}, "300.00", "300.00", "0.00",
                                                               kBankAccount, {2024, 10, 31}),
                                                   installment(2, {2024, 11, 28}, "300.00", "30.00"),
                                                   installment(3, {2024, 12, 31}, "300.00", "15.00"),
                                                   installment(4, {2025, 1, 31}, "300.00", "7.50"),
                                                   installment(5, {2025, 2, 28}, "300.00", "3.00"),
                                                   installment(6, {2025, 3, 31}, "300.00", "")}
                                    << QDate(2026, 9, 28);
  QTest::newRow("29/01 of a leap year") << QDate(2024, 1, 29)
                                        << QStringList{installment(1, {2024, 1, 29}, "300.00", "300.00", "0.00",
                                                                   kBankAccount, {2024, 1, 29}),
                                                       installment(2, {2024, 2, 29}, "300.00", "30.00"),
                                                       installment(3, {2024, 3, 29}, "300.00", "15.00"),
                                                       installment(4, {2024, 4, 29}, "300.00", "7.50"),
                                                       installment(5, {2024, 5, 29}, "300.00", "3.00"),
                                                       installment(6, {2024, 6, 29}, "300.00", "")}
                                        << QDate(2025, 12, 29);
  QTest::newRow("15/12") << QDate(2023, 12, 15)
                         << QStringList{installment(1, {2023, 12, 15}, "300.00", "300.00", "0.00", kBankAccount,
                                                    {2023, 12, 15}),
                                        installment(2, {2024, 1, 15}, "300.00", "30.00"),
                                        installment(3, {2024, 2, 15}, "300.00", "15.00"),
                                        installment(4, {2024, 3, 15}, "300.00", "7.50"),
                                        installment(5, {2024, 4, 15}, "300.00", "3.00"),
                                        installment(6, {2024, 5, 15}, "300.00", "")}
                         << QDate(2025, 11, 15);
}

void TestAutoSale::installmentsDueMonthlyWithTheirCommission() {
  QFETCH(QDate, vigencia);
  QFETCH(QStringList, first);
  QFETCH(QDate, last);
  AutoSale::Sale s = stored();
  s.efetivacao = vigencia;
  s.apolice = QStringLiteral("POL-1");
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  const QStringList all = installments(s.codigo);
  QCOMPARE(all.size(), 24);
  QCOMPARE(all.mid(0, 6), first);
  QCOMPARE(all.last(), installment(24, last, "300.00", ""));
  // All 24 rows carry the operator as cliente, the proposal as doc, the policy as nf and the start
  // of cover as emissao.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and cliente = ? and tipo = 'OU' "
                               "and doc = 'A-100' and nf = 'POL-1' and emissao = ?"),
                {s.codigo, operator_, vigencia}),
           24);
}

void TestAutoSale::savingAgainAddsNoSecondSet() {
  AutoSale::Sale s = stored();
  s.apolice = QStringLiteral("POL-1");
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QCOMPARE(saved.installmentsAdded, 24);
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QCOMPARE(saved.installmentsAdded, 0);
  // A corrected policy number does not make the sale a second set either.
  s.apolice = QStringLiteral("POL-2");
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QCOMPARE(saved.installmentsAdded, 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 24);
  // Another sale of the same proposal and policy, say re-entered after a deletion, finds them as well.
  QVERIFY(AutoSale::remove(s, &error));
  // The new sale has another code, so its saveChange finds the earlier set by proposal and policy,
  // not by producao.
  AutoSale::Sale again = stored();
  again.apolice = QStringLiteral("POL-1");
  QVERIFY2(AutoSale::saveChange(again, &saved, &error), qPrintable(error));
  QCOMPARE(saved.installmentsAdded, 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 24);
}

void TestAutoSale::refundIsDebitedOnce() {
  AutoSale::Sale s = stored();
  s.apolice = QStringLiteral("POL-1");
  s.dtcancel = QDate(2024, 12, 1);
  AutoSale::Saved saved;
  QString error;
  // A cancellation without a refund amount debits nothing.
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QVERIFY(!saved.refundPosted);
  s.vlrestorno = Money::fromCentavos(25050);
  // The same refund saved twice posts on the first pass only.
  for (bool first : {true, false}) {
    QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
    QCOMPARE(saved.refundPosted, first);
  }
  // One entry only: debit 250.50, no credit, premium 1000, the seller and the operator of the
  // sale, historico "ESTORNO" and the product's name.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', producao = ?, data = curdate(), parcelas, segurado = ?, "
                                      "seguradora = ?, vendedor = ?, corretora, comissao, desconto, premio, taxa, "
                                      "historico, apolice, proposta, coalesce(credito, 'null'), debito) "
                                      "from conta_produtor"),
                       {s.codigo, insured_, operator_, seller_}),
           QStringList{QStringLiteral("1|1|1|1|1|1|1|0|0|1000|0|ESTORNO AUTO PASSEIO|POL-1|A-100|null|250.5")});
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CONTA_PRODUTOR' and operacao = 'I' "
                               "and historico = 'JOANA - Estorno' and valor = 250.5 and obs = 'DEB. - CARLOS MOTA'")),
           1);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', dtcancel, vlrestorno) from seguros where codigo = ?"),
                  {s.codigo})
               .toString(),
           QStringLiteral("2024-12-01|250.5"));
}

void TestAutoSale::advanceIsPostedOnce_data() {
  QTest::addColumn<bool>("rede");
  QTest::addColumn<bool>("mercado");
  QTest::addColumn<bool>("consorcio");
  QTest::addColumn<int>("parcelas");
  QTest::addColumn<qint64>("premio");
  // "days after today|comissao|premio|credito" per entry, and the audit histories
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QStringList>("audit");
  const QStringList single{QStringLiteral("JOANA - Ant. Auto")};
  const QStringList split{QStringLiteral("JOANA - Ant. Auto - Parc: 1"), QStringLiteral("JOANA - Ant. Auto - Parc: 2")};
  // B = 1000,00 × (20 − 5) / 100 = 150,00
  QTest::newRow("Mercado, 4 installments: one entry") << false << true << false << 4 << qint64(100000)
                                                      << QStringList{"0|70|150|105"} << single;
  QTest::newRow("Mercado, 6 installments: one entry") << false << true << false << 6 << qint64(100000)
                                                      << QStringList{"0|70|150|105"} << single;
  QTest::newRow("Mercado, 10 installments: split") << false << true << false << 10 << qint64(100000)
                                                   << QStringList{"0|70|150|52.5", "30|70|150|52.5"} << split;
  QTest::newRow("Mercado, no installments: split") << false << true << false << 0 << qint64(100000)
                                                   << QStringList{"0|70|150|52.5", "30|70|150|52.5"} << split;
  // B = 150,02; 70 % = 105,01: the odd centavo goes to the first entry
  QTest::newRow("odd share split whole") << false << true << false << 12 << qint64(100010)
                                         << QStringList{"0|70|150.02|52.51", "30|70|150.02|52.5"} << split;
  // Rede credits 30 % of B, 45.00, even when Mercado is also set.
  QTest::newRow("Rede wins over Mercado") << true << true << false << 4 << qint64(100000)
                                          << QStringList{"0|30|150|45"} << single;
  // The seller's table row: com1 40 % of B, on the premium
  QTest::newRow("table row") << false << false << false << 4 << qint64(100000) << QStringList{"0|40|1000|60"}
                             << single;
  // CONSORCIO: all of B, never split, the row of the seller
  QTest::newRow("CONSORCIO") << false << false << true << 10 << qint64(100000) << QStringList{"0|25|1000|150"}
                             << single;
}

void TestAutoSale::advanceIsPostedOnce() {
  QFETCH(bool, rede);
  QFETCH(bool, mercado);
  QFETCH(bool, consorcio);
  QFETCH(int, parcelas);
  QFETCH(qint64, premio);
  QFETCH(QStringList, entries);
  QFETCH(QStringList, audit);
  insertRow(QStringLiteral("com_prod_filial"), {{"seguradora", operator_},
                                                {"vendedor", 999},
                                                {"filial", 1},
                                                {"produto", product_},
                                                {"com1", 40}});
  insertRow(QStringLiteral("com_prod_filial"), {{"seguradora", operator_},
                                                {"vendedor", 999},
                                                {"filial", 1},
                                                {"produto", consorcio_},
                                                {"com1", 99}});
  insertRow(QStringLiteral("com_prod_filial"), {{"seguradora", operator_},
                                                {"vendedor", seller_},
                                                {"filial", 1},
                                                {"produto", consorcio_},
                                                {"com1", 25}});
  AutoSale::Sale s = stored();
  s.rede = rede;
  s.mercado = mercado;
  s.parcelas = parcelas;
  s.premio = Money::fromCentavos(premio);
  s.apolice = QStringLiteral("POL-1");
  if (consorcio) {
    s.produto = consorcio_;
    s.produtoNome = QStringLiteral("CONSORCIO");
  }
  const QString historico = QStringLiteral("ANTECIPAÇÃO ") + s.produtoNome;
  // Every fixed column is in the condition, so an entry with any other value would be missing from
  // the list compared.
  const auto posted = [&] {
    return firstColumn(QStringLiteral("select concat_ws('|', datediff(data, curdate()), comissao, premio, credito) "
                                      "from conta_produtor where producao = ? and parcelas = 1 and historico = ? "
                                      "and segurado = ? and seguradora = ? and vendedor = ? and corretora = 1 "
                                      "and desconto = 0 and taxa = 0 and apolice = 'POL-1' and proposta = 'A-100' "
                                      "and debito is null order by data, codigo"),
                       {s.codigo, historico, insured_, operator_, seller_});
  };
  int count = -1;
  QString error;
  QVERIFY2(AutoSale::advance(s, &count, &error), qPrintable(error));
  QCOMPARE(count, int(entries.size()));
  QCOMPARE(posted(), entries);
  QCOMPARE(firstColumn(QStringLiteral("select historico from rastro where rotina = 'CONTA_PRODUTOR' and operacao = 'I' "
                                      "and obs = 'CRED. - CARLOS MOTA' order by historico")),
           audit);
  // Pressed again, and again after the number of installments changed: nothing more.
  for (int again : {parcelas, parcelas > 6 ? 4 : 10}) {
    s.parcelas = again;
    QVERIFY2(AutoSale::advance(s, &count, &error), qPrintable(error));
    QCOMPARE(count, 0);
  }
  QCOMPARE(posted(), entries);
  // One audit row per entry, none added by the later passes.
  QCOMPARE(rows(QStringLiteral("select count(*) from rastro where rotina = 'CONTA_PRODUTOR'")), int(entries.size()));
}

// Each row's posts writes what the command would write itself; the count staying 1 shows the
// command found that row and added none.
void TestAutoSale::secondWorkstationWaitsAndPostsNothingTwice_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("posts");  // what the other workstation writes while it holds the sale
  QTest::addColumn<QString>("count");  // the rows that must stay single
  QTest::newRow("advance") << "advance"
                           << "insert into conta_produtor (producao, data, parcelas, historico, credito) "
                              "values (?, curdate(), 1, 'ANTECIPAÇÃO AUTO PASSEIO', 1)"
                           << "select count(*) from conta_produtor where producao = ?";
  QTest::newRow("installments") << "change"
                                << "insert into docreceber (cliente, producao, doc, emissao, vencto, valor, parc) "
                                   "values (0, ?, 'A-100', curdate(), curdate(), 1, 1)"
                                << "select count(*) from docreceber where producao = ?";
  QTest::newRow("refund") << "change"
                          << "insert into conta_produtor (producao, data, parcelas, historico, debito) "
                             "values (?, curdate(), 1, 'ESTORNO AUTO PASSEIO', 1)"
                          << "select count(*) from conta_produtor where producao = ?";
}

// Another workstation writing the same sale at the same moment: this one waits for it, then finds what it
// posted and posts none of its own.
void TestAutoSale::secondWorkstationWaitsAndPostsNothingTwice() {
  QFETCH(QString, command);
  QFETCH(QString, posts);
  QFETCH(QString, count);
  AutoSale::Sale s = stored();
  s.apolice = QStringLiteral("POL-1");
  s.dtcancel = QDate(2024, 12, 1);
  s.vlrestorno = Money::fromCentavos(1000);
  std::promise<void> locked;
  std::future<void> hasLock = locked.get_future();
  QString otherError;
  std::thread other([&] {
    const QString name = QStringLiteral("outra estação");
    {
      // The promise is fulfilled even on failure, or the main thread would wait on hasLock
      // forever.
      if (!openCopy(QLatin1String(QSqlDatabase::defaultConnection), name, &otherError)) {
        locked.set_value();
        return;
      }
      QSqlDatabase db = QSqlDatabase::database(name);
      db.transaction();
      // The row lock on the sale is held until commit, so a command that locks the same sale must
      // wait.
      execBound(db, QStringLiteral("select codigo from seguros where codigo = ? for update"), {s.codigo}, &otherError);
      locked.set_value();
      // The 400 ms pause holds the lock while the main thread's command starts and blocks on it.
      QThread::msleep(400);
      execBound(db, posts, {s.codigo}, &otherError);
      db.commit();
      // The handle is closed and leaves scope before removeDatabase, as Qt requires that no
      // QSqlDatabase of that name remain in use.
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  });
  // The command starts only once the other connection holds the lock.
  hasLock.wait();
  int posted = -1;
  AutoSale::Saved saved;
  QString error;
  const bool ok = command == QLatin1String("advance") ? AutoSale::advance(s, &posted, &error)
                                                      : AutoSale::saveChange(s, &saved, &error);
  // Joined before reading otherError, which the thread writes.
  other.join();
  QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
  QVERIFY2(ok, qPrintable(error));
  QCOMPARE(rows(count, {s.codigo}), 1);
}

void TestAutoSale::advanceStepFollowsTheSale_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("operatorAndProduct");
  QTest::addColumn<QString>("proposta");
  QTest::addColumn<int>("step");
  using Step = AutoSale::AdvanceStep;
  // A live status asks; CANCELADA and DECLINIO are refused.
  QTest::newRow("live") << "05-AGUARDANDO IMPLANTAÇÃO" << true << "A-1" << int(Step::Ask);
  QTest::newRow("cancelled") << "CANCELADA" << true << "A-1" << int(Step::Refuse);
  QTest::newRow("declined") << "DECLINIO" << true << "A-1" << int(Step::Refuse);
  // Operator and product 0 give MissingOperator, and a proposal of one space gives Nothing.
  QTest::newRow("no operator or product") << "SINISTRO" << false << "A-1" << int(Step::MissingOperator);
  QTest::newRow("no proposal") << "SINISTRO" << true << " " << int(Step::Nothing);
}

void TestAutoSale::advanceStepFollowsTheSale() {
  QFETCH(QString, status);
  QFETCH(bool, operatorAndProduct);
  QFETCH(QString, proposta);
  QFETCH(int, step);
  AutoSale::Sale s;
  s.statusNome = status;
  s.seguradora = operatorAndProduct ? 1 : 0;
  s.produto = operatorAndProduct ? 1 : 0;
  s.proposta = proposta;
  QCOMPARE(int(AutoSale::advanceStep(s)), step);
}

void TestAutoSale::claimNeedsTheExactStatus_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("SINISTRO") << "SINISTRO" << true;
  // Only "SINISTRO" exactly: a prefix, lower case or a trailing space is refused.
  QTest::newRow("06-SINISTRO") << "06-SINISTRO" << false;
  QTest::newRow("lower case") << "sinistro" << false;
  QTest::newRow("trailing space") << "SINISTRO " << false;
  QTest::newRow("other status") << "05-AGUARDANDO IMPLANTAÇÃO" << false;
}

void TestAutoSale::claimNeedsTheExactStatus() {
  QFETCH(QString, status);
  QFETCH(bool, accepted);
  AutoSale::Claim claim;
  claim.data = QDate(2024, 11, 3);
  claim.datapgto = QDate(2024, 12, 1);
  claim.paid = true;
  claim.valorpago = Money::fromCentavos(150000);
  claim.tipo = QStringLiteral("PARCIAL");
  claim.status = QStringLiteral("PAGO");
  claim.utilizado = QStringLiteral("TERCEIRO");
  QString error;
  // Each refusal returns the fixed text kClaimRefused and writes no row.
  QCOMPARE(AutoSale::addClaim(77, status, claim, &error), accepted);
  if (!accepted) {
    QCOMPARE(error, AutoSale::kClaimRefused);
    QCOMPARE(rows(QStringLiteral("select count(*) from sinistros")), 0);
    return;
  }
  // tipo, status and utilizado are stored by their first letter: PARCIAL as P, PAGO as P, TERCEIRO
  // as T.
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', seguro, data, datapgto, valorpago, tipo, status, "
                                      "utilizado) from sinistros")),
           QStringList{QStringLiteral("77|2024-11-03|2024-12-01|1500|P|P|T")});
  // Only the date is needed; the rest stays empty.
  QVERIFY2(AutoSale::addClaim(77, status, claimOn(QDate(2024, 11, 4)), &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from sinistros where data = '2024-11-04' and datapgto is null "
                               "and valorpago is null and tipo is null and status is null and utilizado is null")),
           1);
  // A claim without a date is refused, and the count stays at the two added before.
  QVERIFY(!AutoSale::addClaim(77, status, {}, &error));
  QCOMPARE(rows(QStringLiteral("select count(*) from sinistros")), 2);
}

void TestAutoSale::deletionLeavesInstallmentsAndIsAudited() {
  AutoSale::Sale s = stored();
  s.apolice = QStringLiteral("POL-1");
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  QVERIFY(AutoSale::addClaim(s.codigo, QStringLiteral("SINISTRO"), claimOn(QDate(2024, 11, 4)), &error));
  QVERIFY2(AutoSale::remove(s, &error), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros where codigo = ?"), {s.codigo}), 0);
  // Deleting the sale keeps its 24 installments and its claim.
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ?"), {s.codigo}), 24);
  QCOMPARE(rows(QStringLiteral("select count(*) from sinistros where seguro = ?"), {s.codigo}), 1);
  QCOMPARE(firstColumn(QStringLiteral("select concat_ws('|', operacao, favorecido = ?, historico, obs) from rastro "
                                      "where rotina = 'AUTO' order by operacao"),
                       {insured_}),
           (QStringList{QStringLiteral("A|1|CARLOS MOTA GOL 1.0 ABC1D23|PORTO SEGURO A-100 POL-1"),
                        QStringLiteral("E|1|CARLOS MOTA GOL 1.0 ABC1D23|PORTO SEGURO A-100 POL-1"),
                        QStringLiteral("I|1|CARLOS MOTA GOL 1.0 ABC1D23|PORTO SEGURO A-100 ")}));
}

void TestAutoSale::refusedWriteLeavesNothing_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("event");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("when");
  // Each row refuses one write late in its command, so earlier writes of the same command would
  // show if they were not undone.
  QTest::newRow("change: the last installment") << "change" << "insert" << "docreceber" << "new.parc = 24";
  QTest::newRow("change: the refund's audit row") << "change" << "insert" << "rastro" << "new.rotina = 'CONTA_PRODUTOR'";
  QTest::newRow("change: the sale's audit row") << "change" << "insert" << "rastro" << "new.rotina = 'AUTO'";
  QTest::newRow("new: the audit row") << "new" << "insert" << "rastro" << "true";
  // The advance's second entry is the split one, dated 30 days after today.
  QTest::newRow("advance: the second entry") << "advance" << "insert" << "conta_produtor"
                                             << "new.data > curdate()";
  QTest::newRow("delete: the sale") << "delete" << "delete" << "seguros" << "true";
}

void TestAutoSale::refusedWriteLeavesNothing() {
  QFETCH(QString, command);
  QFETCH(QString, event);
  QFETCH(QString, table);
  QFETCH(QString, when);
  AutoSale::Sale s = stored();
  // Taken before the changes below, so the comparison proves the stored sale unchanged, comA still
  // 20 and not 30.
  const QString before = scalar(QStringLiteral("select concat_ws('|', apolice, dtcancel, vlrestorno, comA) from seguros "
                                               "where codigo = ?"),
                                {s.codigo})
                             .toString();
  const QStringList auditBefore = auditRows();
  s.apolice = QStringLiteral("POL-1");
  s.dtcancel = QDate(2024, 12, 1);
  s.vlrestorno = Money::fromCentavos(1000);
  s.comissao = 30;
  // Ten installments make the advance split, so it has the second entry the advance row refuses.
  s.parcelas = 10;
  QVERIFY(TestDatabase::refuse(event, table, when, QStringLiteral("recusado")));
  QString error;
  AutoSale::Saved saved;
  int posted = -1;
  bool ok = true;
  if (command == QLatin1String("change")) ok = AutoSale::saveChange(s, &saved, &error);
  if (command == QLatin1String("new")) {
    // A new proposal, or saveNew would be refused for the duplicate and not for the refusal under
    // test.
    s.proposta = QStringLiteral("A-200");
    ok = AutoSale::saveNew(s, &saved, &error);
  }
  if (command == QLatin1String("advance")) ok = AutoSale::advance(s, &posted, &error);
  if (command == QLatin1String("delete")) ok = AutoSale::remove(s, &error);
  // Allowed again before any check, so a failing check does not leave the refusal in place.
  QVERIFY(TestDatabase::allow());
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("recusado")), qPrintable(error));
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 1);
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', apolice, dtcancel, vlrestorno, comA) from seguros "
                                 "where codigo = ?"),
                  {s.codigo})
               .toString(),
           before);
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);
  QCOMPARE(rows(QStringLiteral("select count(*) from conta_produtor")), 0);
  QCOMPARE(auditRows(), auditBefore);
  // advance sets its count to 0 even when it fails; the other commands leave it at -1.
  QCOMPARE(posted, command == QLatin1String("advance") ? 0 : -1);
}

void TestAutoSale::listsReadOnePolicyNumber() {
  AutoSale::Sale s = stored();
  s.apolice = QStringLiteral("POL-7");
  AutoSale::Saved saved;
  QString error;
  QVERIFY2(AutoSale::saveChange(s, &saved, &error), qPrintable(error));
  AutoSale::Sale re = stored(QStringLiteral("R-1"));
  re.tipo = QStringLiteral("04");
  // The RE sale has its number only in contrato, with apolice null, and the lists still give it,
  // as OLD-1.
  QVERIFY(run(QStringLiteral("update seguros set tipo = '04', contrato = 'OLD-1', apolice = NULL where codigo = ?"),
              {re.codigo}));
  const int health = sale(QStringLiteral("PORTO SEGURO"), QStringLiteral("P-1"), QDate(2024, 1, 1), 10);
  QVERIFY(run(QStringLiteral("update seguros set vendedor = ?, segurado = ? where codigo = ?"),
              {seller_, insured_, health}));
  const auto listed = [](const AutoSale::Statement &st) {
    return firstColumn(QStringLiteral("select concat_ws('|', proposta, apolice) from (") + st.sql +
                           QStringLiteral(") x order by proposta"),
                       st.values);
  };
  QCOMPARE(listed(AutoSale::initialList()), QStringList{QStringLiteral("A-100|POL-7")});
  QCOMPARE(listed(AutoSale::filteredList(filter({}))), (QStringList{QStringLiteral("A-100|POL-7"), QStringLiteral("R-1|OLD-1")}));
  // The filters, each narrowing; a typed wildcard is taken as itself.
  QCOMPARE(listed(AutoSale::filteredList(filter(QStringLiteral("LOS MO")))).size(), 2);
  QCOMPARE(listed(AutoSale::filteredList(filter(QStringLiteral("%")))), QStringList{});
  QCOMPARE(listed(AutoSale::filteredList(filter({}, consorcio_))), QStringList{});
  // Both dates are inclusive: a one-day range on the production date 2024-10-02 finds both sales.
  QCOMPARE(listed(AutoSale::filteredList(filter({}, 0, QDate(2024, 10, 2), QDate(2024, 10, 2)))).size(), 2);
  QCOMPARE(listed(AutoSale::filteredList(filter({}, 0, QDate(2024, 10, 3), QDate(2024, 12, 2)))), QStringList{});
  QCOMPARE(listed(AutoSale::filteredList(filter({}, 0, {}, {}, seller_ + 1))), QStringList{});
}

QTEST_GUILESS_MAIN(TestAutoSale)
#include "tst_autosale.moc"
