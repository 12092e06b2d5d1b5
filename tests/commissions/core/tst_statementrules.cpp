// The commission rules of the statement layouts at their edges: which installments give a credit, at which
// percentage, on which amount, rounded to the centavo.
#include <QtTest>

#include "commissions/core/statementlayouts.h"

using namespace Statement;

// Data-driven QtTest cases: QtTest calls each *_data slot first to fill a table, then runs the
// matching slot once per row with that row's values.
class TestStatementRules : public QObject {
  Q_OBJECT
 private slots:
  void rules_data();
  void rules();
  void layoutsByName_data();
  void layoutsByName();
};

namespace {

using RuleFn = std::optional<Credit> (*)(const RuleInput &);

// "tipo;com1/…/com6;operator;producer;producer's pagarvital;sale's pagarvital;effective yyyy-mm-dd"
Sale saleOf(const QString &text) {
  // Needs at least seven ';' fields, because f.at(6) is read unconditionally. A row such as
  // "02;0;48;20;0;0;" ends in ';', so it still splits into seven fields; the last is empty and
  // efetivacao becomes a null QDate.
  const QStringList f = text.split(u';');
  Sale s;
  s.tipo = f.at(0);
  const QStringList com = f.at(1).split(u'/');
  for (int i = 0; i < 6; ++i) s.com[i] = com.value(i).toDouble();
  // toInt gives 0 on text that is not a number, so any unparsed numeric field reads as zero.
  s.seguradora = f.at(2).toInt();
  s.produtor = f.at(3).toInt();
  s.produtorVital = f.at(4).toInt();
  s.pagarvital = f.at(5).toInt();
  s.efetivacao = QDate::fromString(f.at(6), Qt::ISODate);
  return s;
}

}  // namespace

void TestStatementRules::rules_data() {
  // The rule under test travels as an integer, so the column needs no metatype for a function
  // pointer; rules() casts it back to RuleFn.
  QTest::addColumn<quintptr>("rule");
  QTest::addColumn<QString>("sale");
  QTest::addColumn<QString>("key");
  QTest::addColumn<int>("installment");
  QTest::addColumn<double>("base");
  QTest::addColumn<double>("paid");
  QTest::addColumn<QString>("expected");  // "percent|credit|discount", or "-" for no credit

  // Turns a rule's function pointer into the integer stored in the rule column.
  const auto rule = [](RuleFn f) { return quintptr(f); };
  // A type 02 sale at 10 to 60 % for installments 1 to 6, operator 99, producer 20, both
  // pagarvital flags 0, effective 2025-01-01.
  const QString plain = "02;10/20/30/40/50/60;99;20;0;0;2025-01-01";
  // The first installment at com[0]: 10 % of 150,00 gives 15,00.
  QTest::newRow("QUALICORP 1") << rule(Rules::firstInstallment) << plain << "K" << 1 << 150.0 << 0.0 << "10|15.00|0.00";
  QTest::newRow("QUALICORP 2") << rule(Rules::firstInstallment) << plain << "K" << 2 << 150.0 << 0.0 << "-";

  // With every sale percentage at 0, operator 48 still pays fixed percentages: 50 % on the first
  // installment, 10 % on the second and nothing from the third.
  QTest::newRow("AFFIX 48 n1") << rule(Rules::byAdministratorOperator) << "02;0;48;20;0;0;" << "K" << 1 << 100.0 << 0.0
                               << "50|50.00|0.00";
  QTest::newRow("AFFIX 48 n2") << rule(Rules::byAdministratorOperator) << "02;0;48;20;0;0;" << "K" << 2 << 100.0 << 0.0
                               << "10|10.00|0.00";
  QTest::newRow("AFFIX 48 n3") << rule(Rules::byAdministratorOperator) << "02;0;48;20;0;0;" << "K" << 3 << 100.0 << 0.0
                               << "-";
  // Operator 54 pays 30 % on the first installment only; operator 47 pays 20 %.
  QTest::newRow("AFFIX 54 n1") << rule(Rules::byAdministratorOperator) << "02;0;54;20;0;0;" << "K" << 1 << 100.0 << 0.0
                               << "30|30.00|0.00";
  QTest::newRow("AFFIX 54 n2") << rule(Rules::byAdministratorOperator) << "02;0;54;20;0;0;" << "K" << 2 << 100.0 << 0.0
                               << "-";
  QTest::newRow("AFFIX 47 n1") << rule(Rules::byAdministratorOperator) << "02;0;47;20;0;0;" << "K" << 1 << 100.0 << 0.0
                               << "20|20.00|0.00";
  // An operator outside 48, 54 and 47 gets nothing, even at a sale percentage of 90.
  QTest::newRow("AFFIX other n1") << rule(Rules::byAdministratorOperator) << "02;90/90;12;20;0;0;" << "K" << 1 << 100.0
                                  << 0.0 << "-";

  // the fee of an individual plan on the second installment, on the paid amount
  QTest::newRow("UNIHOSP n2 individual") << rule(Rules::paidLessFee) << "02;20/20/20/20;101;20;0;0;" << "K" << 2
                                         << 500.0 << 100.0 << "20|10.00|10.00";
  // The PME type 01 gets the full 20 % of the paid 100,00, which is 20,00. The individual row
  // above gets 10,00 after the 10,00 fee that rules() puts in every RuleInput. The base of 500,00
  // is not used for the amount.
  QTest::newRow("UNIHOSP n2 PME") << rule(Rules::paidLessFee) << "01;20/20/20/20;101;20;0;0;" << "K" << 2 << 500.0
                                  << 100.0 << "20|20.00|0.00";
  // The fee applies only to the individual plan's second installment; on the third it gets the
  // full 20,00.
  QTest::newRow("UNIHOSP n3 individual") << rule(Rules::paidLessFee) << "02;20/20/20/20;101;20;0;0;" << "K" << 3
                                         << 500.0 << 100.0 << "20|20.00|0.00";
  // No fifth installment, even with com[4] at 20; and a second installment at 0 % gives no credit.
  QTest::newRow("UNIHOSP n5") << rule(Rules::paidLessFee) << "02;20/20/20/20/20;101;20;0;0;" << "K" << 5 << 500.0
                              << 100.0 << "-";
  QTest::newRow("UNIHOSP percent 0") << rule(Rules::paidLessFee) << "02;20/0/20/20;101;20;0;0;" << "K" << 2 << 500.0
                                     << 100.0 << "-";

  // HUMANA: the group contracts, then the three windows of the effective date
  QTest::newRow("HUMANA group n5") << rule(Rules::humana) << plain << "MAHSPJ146607XYZ" << 5 << 1000.0 << 0.0
                                   << "50|500.00|0.00";
  // The group key's fifth installment takes the sale's 50 % (500,00). Its sixth is 2.5 % (25,00),
  // not the sale's 60.
  QTest::newRow("HUMANA group n6") << rule(Rules::humana) << plain << "MAHSPJ146607XYZ" << 6 << 1000.0 << 0.0
                                   << "2.5|25.00|0.00";
  // The seventh installment pays 1.5 % only when the producer and the sale both carry lifelong
  // flags and the sale took effect by 30/06/2024. The next rows show that the boundary day still
  // pays and 01/07/2024 does not.
  QTest::newRow("HUMANA n7 before 07/2024") << rule(Rules::humana) << "01;10;102;21;1;1;2024-03-15" << "K" << 7 << 1000.0
                                            << 0.0 << "1.5|15.00|0.00";
  QTest::newRow("HUMANA n7 on 30/06/2024") << rule(Rules::humana) << "01;10;102;21;1;1;2024-06-30" << "K" << 7 << 1000.0
                                           << 0.0 << "1.5|15.00|0.00";
  QTest::newRow("HUMANA n7 on 01/07/2024") << rule(Rules::humana) << "01;10;102;21;1;1;2024-07-01" << "K" << 7 << 1000.0
                                           << 0.0 << "-";
  QTest::newRow("HUMANA n7 after 07/2024") << rule(Rules::humana) << "01;10;102;21;1;1;2024-08-15" << "K" << 7 << 1000.0
                                           << 0.0 << "-";
  // Same as the paying row, but the sale's pagarvital is 0, so there is no credit.
  QTest::newRow("HUMANA n7 sale not lifelong") << rule(Rules::humana) << "01;10;102;21;1;0;2024-03-15" << "K" << 7
                                               << 1000.0 << 0.0 << "-";
  // From 2026 the fifth and the eighth installments pay 1 %, not the sale's 10.
  QTest::newRow("HUMANA n5 from 2026") << rule(Rules::humana) << "01;10/10/10/10/10;102;21;1;0;2026-01-01" << "K" << 5
                                       << 1000.0 << 0.0 << "1|10.00|0.00";
  QTest::newRow("HUMANA n8 from 2026") << rule(Rules::humana) << "01;10/10/10/10/10;102;21;1;0;2026-03-01" << "K" << 8
                                       << 1000.0 << 0.0 << "1|10.00|0.00";
  // up to the fifth every line qualifies, and from 2026 the fifth is at 1 % whatever the producer
  QTest::newRow("HUMANA n5 from 2026 producer not lifelong")
      << rule(Rules::humana) << "01;10/10/10/10/40;102;20;0;0;2026-03-01" << "K" << 5 << 1000.0 << 0.0
      << "1|10.00|0.00";
  // In 2026 a sixth installment gives nothing when the producer is 20 with no lifelong flags.
  QTest::newRow("HUMANA n6 from 2026 producer not lifelong")
      << rule(Rules::humana) << "01;10/10/10/10/40/5;102;20;0;0;2026-03-01" << "K" << 6 << 1000.0 << 0.0 << "-";
  // In 2025 the fifth installment takes the sale's own 40 % (400,00). The sixth gives nothing
  // there, even with both lifelong flags set.
  QTest::newRow("HUMANA n5 in 2025") << rule(Rules::humana) << "01;10/10/10/10/40;102;21;1;1;2025-03-01" << "K" << 5
                                     << 1000.0 << 0.0 << "40|400.00|0.00";
  QTest::newRow("HUMANA n6 in 2025") << rule(Rules::humana) << "01;10/10/10/10/40/5;102;21;1;1;2025-03-01" << "K" << 6
                                     << 1000.0 << 0.0 << "-";

  // GEAP SAUDE: the sale's percentage before the third; then 3 % for producer 1015 with lifelong commission
  QTest::newRow("GEAP n2") << rule(Rules::geap) << "02;10/12;103;20;0;0;" << "K" << 2 << 100.0 << 0.0 << "12|12.00|0.00";
  // Producer 1015 with produtorVital 1 gets 3 % on the third installment, not the sale's 50.
  // Producer 1015 without the flag, or producer 21 with it, gets nothing.
  QTest::newRow("GEAP n3 producer 1015") << rule(Rules::geap) << "02;10/12/50;103;1015;1;0;" << "K" << 3 << 100.0 << 0.0
                                         << "3|3.00|0.00";
  QTest::newRow("GEAP n3 producer 1015 not lifelong") << rule(Rules::geap) << "02;10/12/50;103;1015;0;0;" << "K" << 3
                                                      << 100.0 << 0.0 << "-";
  QTest::newRow("GEAP n3 other producer") << rule(Rules::geap) << "02;10/12/50;103;21;1;0;" << "K" << 3 << 100.0 << 0.0
                                          << "-";

  // upToThird credits installments 1 to 3 at the sale's percentage and nothing from the fourth.
  QTest::newRow("SUL AMERICA n3") << rule(Rules::upToThird) << plain << "K" << 3 << 100.0 << 0.0 << "30|30.00|0.00";
  QTest::newRow("SUL AMERICA n4") << rule(Rules::upToThird) << plain << "K" << 4 << 100.0 << 0.0 << "-";
  // Unlike the ...WithPercent rules, upToThird still returns a credit at 0 %, of 0,00.
  QTest::newRow("SUL AMERICA percent 0 still credits") << rule(Rules::upToThird) << "02;0;104;20;0;0;" << "K" << 1
                                                       << 100.0 << 0.0 << "0|0.00|0.00";
  // The fourth installment at com[3] = 40 %; the fifth gives nothing, and a 0 % percentage gives
  // no credit.
  QTest::newRow("HAPVIDA n4") << rule(Rules::upToFourthWithPercent) << plain << "K" << 4 << 100.0 << 0.0
                              << "40|40.00|0.00";
  QTest::newRow("HAPVIDA n5") << rule(Rules::upToFourthWithPercent) << plain << "K" << 5 << 100.0 << 0.0 << "-";
  QTest::newRow("HAPVIDA percent 0") << rule(Rules::upToFourthWithPercent) << "02;10/0;105;20;0;0;" << "K" << 2 << 100.0
                                     << 0.0 << "-";
  // Type 01 reaches the fourth installment. Type 02 stops at the third, as the next two rows show.
  QTest::newRow("MEDPLAN n4 PME") << rule(Rules::pmeUpToFourth) << "01;1/1/1/4;106;20;0;0;" << "K" << 4 << 100.0 << 0.0
                                  << "4|4.00|0.00";
  QTest::newRow("MEDPLAN n4 individual") << rule(Rules::pmeUpToFourth) << "02;1/1/1/4;106;20;0;0;" << "K" << 4 << 100.0
                                         << 0.0 << "-";
  QTest::newRow("MEDPLAN n3 individual") << rule(Rules::pmeUpToFourth) << "02;1/1/3/4;106;20;0;0;" << "K" << 3 << 100.0
                                         << 0.0 << "3|3.00|0.00";
  // Like upToThird, but a 0 % percentage gives no credit.
  QTest::newRow("Adms n3") << rule(Rules::upToThirdWithPercent) << plain << "K" << 3 << 100.0 << 0.0 << "30|30.00|0.00";
  QTest::newRow("Adms percent 0") << rule(Rules::upToThirdWithPercent) << "02;0;99;20;0;0;" << "K" << 1 << 100.0 << 0.0
                                  << "-";
  // whole centavos: 1.234,57 at 2,5 % is 30,86425
  QTest::newRow("rounded once to the centavo") << rule(Rules::upToThird) << "02;2.5;104;20;0;0;" << "K" << 1 << 1234.57
                                               << 0.0 << "2.5|30.86|0.00";
}

// Runs one rule on one table row and compares the resulting percent, credit and discount as text.
void TestStatementRules::rules() {
  QFETCH(quintptr, rule);
  QFETCH(QString, sale);
  QFETCH(QString, key);
  QFETCH(int, installment);
  QFETCH(double, base);
  QFETCH(double, paid);
  QFETCH(QString, expected);
  const Sale s = saleOf(sale);
  // The fee is 1000 centavos, 10,00, in every row; it is the discount expected in the individual
  // UNIHOSP row.
  const RuleInput in{s, installment, Money::fromStored(base), Money::fromStored(paid), key, Money::fromCentavos(1000)};
  // Casts the integer from the table back to the rule function it was made from in rules_data.
  const std::optional<Credit> credit = reinterpret_cast<RuleFn>(rule)(in);
  // QString::number prints 10 as "10" and 2.5 as "2.5". The C locale formats amounts with a dot,
  // which makes strings like "30.86".
  const QString got = credit ? QStringList{QString::number(credit->percent), credit->amount.toString(QLocale::c()),
                                           credit->discount.toString(QLocale::c())}
                                   .join(u'|')
                             : QStringLiteral("-");
  QCOMPARE(got, expected);
  // The credit's base is always the row's base, even when the amount is worked on the paid value.
  if (credit) QCOMPARE(credit->base, Money::fromStored(base));
}

// Kind "S" looks up insurers and "A" administrators. Each row checks the layout and the
// statements' folder found for a name.
void TestStatementRules::layoutsByName_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("layout");  // "" for none
  QTest::addColumn<QString>("folder");
  QTest::newRow("UNIHOSP") << "S" << "UNIHOSP" << "UniHosp" << "UNIHOSP";
  // These rows expect a name to match on its leading word and ignore case: "HUMANA SAUDE" finds
  // Humana, and "sul america" finds SulAmerica.
  QTest::newRow("HUMANA by its first 6") << "S" << "HUMANA SAUDE" << "Humana" << "HUMANA";
  QTest::newRow("GEAP exact") << "S" << "GEAP SAUDE" << "Geap" << "GEAP SAUDE";
  // GEAP matches only as "GEAP SAUDE"; the bare "GEAP" finds neither a layout nor a folder.
  QTest::newRow("GEAP other name") << "S" << "GEAP" << "" << "";
  QTest::newRow("SUL AMERICA") << "S" << "sul america" << "SulAmerica" << "SUL AMERICA";
  QTest::newRow("HAPVIDA by its first 7") << "S" << "HAPVIDA NOTREDAME" << "Hapvida" << "HAPVIDA";
  QTest::newRow("MEDPLAN by its first 7") << "S" << "MEDPLAN SAUDE" << "MEDPLAN" << "MEDPLAN";
  QTest::newRow("CNU by its first 3") << "S" << "CNU RIO" << "CNU" << "CNU";
  // The folder is looked up separately from the layout, so a name can have a folder and no layout.
  QTest::newRow("AMIL: a folder, no layout") << "S" << "AMIL DENTAL" << "" << "AMIL";
  QTest::newRow("BRADESCO: a folder, no layout") << "S" << "BRADESCO" << "" << "BRADESCO";
  QTest::newRow("unknown") << "S" << "OUTRA" << "" << "";
  // Administrators are matched by the same name for layout and folder; any other name gets
  // neither.
  QTest::newRow("QUALICORP") << "A" << "QUALICORP" << "QUALICORP" << "QUALICORP";
  QTest::newRow("AFFIX") << "A" << "AFFIX" << "AFFIX" << "AFFIX";
  QTest::newRow("ALTER") << "A" << "ALTER" << "ALTER" << "ALTER";
  QTest::newRow("other administrator") << "A" << "BENEFICIOS" << "" << "";
}

void TestStatementRules::layoutsByName() {
  QFETCH(QString, kind);
  QFETCH(QString, name);
  QFETCH(QString, layout);
  QFETCH(QString, folder);
  const std::optional<Layout> l = kind == "S" ? insurerLayout(name) : administratorLayout(name);
  // A missing layout gives a null QString, which compares equal to the "" used in the table.
  QCOMPARE(l ? l->name : QString(), layout);
  QCOMPARE(kind == "S" ? insurerFolder(name) : administratorFolder(name), folder);
}

// QTEST_GUILESS_MAIN runs under QCoreApplication, as these tests create no widgets.
QTEST_GUILESS_MAIN(TestStatementRules)
#include "tst_statementrules.moc"
