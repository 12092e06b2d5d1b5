// The commission road as a new installation walks it, screen after screen: an operator with no rule of its
// own gets the brokerage's PME row, its producer a personalised row, a company sale of it is saved with a
// start of cover, and the operator's statement pays the first installment. What each screen writes is what
// the next one reads, so a break anywhere along the road shows here.
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/screens.h"
#include "commissions/commissionscreens.h"
#include "commissions/frmbaixarparcaut.h"
#include "commissions/frmcompersonal.h"
#include "commissions/frmcomseguradoracorretora.h"
#include "data/session.h"
#include "production/frmplanosaudeemp.h"
#include "production/productionscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/commissions/core/statementfixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

namespace {

const QString kOperator = QStringLiteral("HUMANA SAUDE");
const QString kProposal = QStringLiteral("HS-2024-001");
// The brokerage's table for the operator's PME line, installments 1 to 5, lifelong after them.
const double kTable[5] = {100, 80, 50, 30, 10};
// The producer's share of installments 1 to 6.
const QStringList kProducerTyped{"35", "25", "15", "10", "5", "2,5"};
const QStringList kProducerShown{"35,00", "25,00", "15,00", "10,00", "5,00", "2,50"};

// The texts of a record grid's rows, cells joined by "|".
QStringList gridRows(QWidget *screen, Dataset *data, int columns) {
  auto *grid = child<RecordGrid>(screen, "DBGrid1");
  QStringList out;
  for (int r = 0; r < data->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << grid->cellText(r, c);
    out << cells.join(u'|');
  }
  return out;
}

// Chooses or types a combo's text and leaves it with Enter, as the user does.
void choose(QWidget *screen, const char *name, const QString &text) {
  auto *combo = child<QComboBox>(screen, name);
  combo->setFocus();
  if (combo->isEditable()) combo->setCurrentText(text);
  else combo->setCurrentIndex(combo->findText(text));
  pressEnter();
}

// Types into a percentage field from empty and leaves it with Enter.
void typePercent(QWidget *screen, int installment, const QString &text) {
  auto *edit = child<QLineEdit>(screen, QStringLiteral("edcom%1").arg(installment));
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, text);
  pressEnter();
}

// Each row of a bound query as its columns' texts joined by "|", sorted.
QStringList rowTexts(const QString &sql, const QVariantList &values) {
  QSqlQuery q;
  QString error;
  if (!execBound(q, sql, values, &error)) return {QStringLiteral("<failed> ") + error};
  QStringList out;
  while (q.next()) {
    QStringList cells;
    for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
    out << cells.join(u'|');
  }
  out.sort();
  return out;
}

}  // namespace

class TestCommissionRoad : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void fromAnEmptyInstallationToTheProducersCredit();

 private:
  QTemporaryDir dir_;
  int operator_ = 0, producer_ = 0;
};

void TestCommissionRoad::initTestCase() {
  // The statements' folder of the installation, where "Baixar Extrato de Comissões" lists the operator's files.
  QVERIFY(dir_.isValid());
  QVERIFY(QDir().mkpath(dir_.filePath("velmora")));
  QVERIFY(QDir().mkpath(dir_.filePath("extratos/HUMANA")));
  QSettings(dir_.filePath("velmora/velmora.ini"), QSettings::IniFormat)
      .setValue("documentos/extratos", dir_.filePath("extratos"));
  qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());

  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerCommissionScreens();
  registerProductionScreens();
  QVERIFY2(insertUser(QStringLiteral("OPERADOR"), QStringLiteral("SENHA"), QStringLiteral("5"), &error),
           qPrintable(error));
  QVERIFY(run(QStringLiteral("update usuarios set pme = '5'")));
  Session::instance().login(QStringLiteral("OPERADOR"));
}

void TestCommissionRoad::fromAnEmptyInstallationToTheProducersCredit() {
  // 1. The registries the road starts from, written as rows: the operator (a name with no rule of its own
  //    in the installment schedules), the seller, the pass-through producer, a product and the bank account.
  operator_ = insertRow(QStringLiteral("clientes"), {{"nome", "HUMANA SAUDE LTDA"}, {"fantasia", kOperator}});
  producer_ = insertRow(QStringLiteral("fornecedores"), {{"tipo", "J"},
                                                        {"nome", "REPASSE NORTE CORRETORA LTDA"},
                                                        {"fantasia", "REPASSE NORTE"},
                                                        {"apelido", "NORTE"},
                                                        {"estado", "MA"}});
  const int seller = insertRow(QStringLiteral("fornecedores"),
                               {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}});
  const int product =
      insertRow(QStringLiteral("produtos"), {{"nome", "PME SAUDE"}, {"ativo", "S"}, {"seguradora", operator_}});
  QVERIFY(operator_ && producer_ && seller && product);
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL')")));
  QVERIFY(run(QStringLiteral("update parametros set contabanco = 'BB1'")));

  // 2. "Comissão de Seguradora/Corretora": the brokerage's PME row for the operator, lifelong.
  {
    ScriptedMessages messages;
    TFrmComSeguradoraCorretora screen;
    QVERIFY(showActive(&screen));
    child<QComboBox>(&screen, "cbseguradora")->setCurrentText(kOperator);
    auto *tipo = child<QComboBox>(&screen, "cbtipo");
    tipo->setCurrentIndex(tipo->findText(QStringLiteral("01-PME")));
    for (int i = 0; i < 5; ++i) typePercent(&screen, i + 1, QString::number(kTable[i]));
    child<QCheckBox>(&screen, "chvitalicio")->setChecked(true);
    child<QPushButton>(&screen, "btgravar")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(gridRows(&screen, screen.dataset(), 8),
             QStringList{QStringLiteral("HUMANA SAUDE|PME|100,00|80,00|50,00|30,00|10,00|S")});
    QCOMPARE(scalar(QStringLiteral("select concat_ws('|', tipo, com1, com2, com3, com4, com5, vitalicio) "
                                   "from com_segur_corretora where seguradora = ?"),
                    {operator_})
                 .toString(),
             QStringLiteral("01|100|80|50|30|10|S"));
  }

  // 3. "Comissionamento Personalizado": the producer's row for the operator's PME line, generated with a
  //    first guess and then changed to the agreed percentages with "Atualizar".
  {
    ScriptedMessages messages;
    TFrmComPersonal screen;
    QVERIFY(showActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Comissionamento Personalizado"));
    choose(&screen, "cbseguradora", kOperator);
    choose(&screen, "cbvendedor", QStringLiteral("NORTE"));
    choose(&screen, "cbtipoprod", QStringLiteral("01-PME"));
    typePercent(&screen, 1, QStringLiteral("20"));
    messages.answer(QMessageBox::Yes);
    child<QPushButton>(&screen, "btnovo")->click();
    QCOMPARE(messages.texts(), (QStringList{"Confirma Procedimento?", "Processamento Finalizado"}));
    QCOMPARE(gridRows(&screen, screen.dataset(), 6), QStringList{QStringLiteral("HUMANA SAUDE||NORTE|PME||20,00")});
    messages.clear();
    for (int i = 0; i < 6; ++i) typePercent(&screen, i + 1, kProducerTyped.at(i));
    child<QPushButton>(&screen, "btgravar")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(gridRows(&screen, screen.dataset(), 11),
             QStringList{QStringLiteral("HUMANA SAUDE||NORTE|PME||") + kProducerShown.join(u'|')});
    QCOMPARE(rows(QStringLiteral("select count(*) from com_prod_filial")), 1);
  }

  // 4. The PME screen: the company sale, saved new and then changed with its start of cover, which makes
  //    its installments.
  int sale = 0;
  {
    ScriptedMessages messages;
    TFrmPlanoSaudeEmp screen;
    QVERIFY(showActive(&screen));
    child<QPushButton>(&screen, "btnovo")->click();
    child<MaskedEdit>(&screen, "mecgc")->setValue(QStringLiteral("11222333000181"));
    child<QLineEdit>(&screen, "ednomeS")->setText(QStringLiteral("PADARIA BOM PAO LTDA"));
    child<QComboBox>(&screen, "cbproduto")->setEditText(QStringLiteral("PME SAUDE"));
    child<QLineEdit>(&screen, "edproposta")->setText(kProposal);
    child<DateEdit>(&screen, "meproducao")->setDate(QDate(2024, 3, 10));
    child<QComboBox>(&screen, "cbseguradora")->setEditText(kOperator);
    child<QComboBox>(&screen, "cbvendedor")->setEditText(QStringLiteral("JOANA"));
    child<QComboBox>(&screen, "cbprodutor")->setEditText(QStringLiteral("REPASSE NORTE"));
    child<QComboBox>(&screen, "cbstatus")->setEditText(QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO"));
    child<QLineEdit>(&screen, "edvlrcomissionado")->setText(QStringLiteral("1.000,00"));
    child<QLineEdit>(&screen, "edenderecoS")->setText(QStringLiteral("RUA DO SOL, 10"));
    child<QLineEdit>(&screen, "edbairroS")->setText(QStringLiteral("CENTRO"));
    child<QLineEdit>(&screen, "edcidadeS")->setText(QStringLiteral("SAO LUIS"));
    child<QComboBox>(&screen, "cbestadoS")->setEditText(QStringLiteral("MA"));
    child<QLineEdit>(&screen, "edvlr1a")->setText(QStringLiteral("1.000,00"));
    child<QLineEdit>(&screen, "edvlrparcelas")->setText(QStringLiteral("1.000,00"));
    child<QLineEdit>(&screen, "ed18")->setText(QStringLiteral("12"));
    child<QPushButton>(&screen, "btgravar")->click();
    QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join(u'|')));
    sale = screen.currentSale();
    QVERIFY(sale > 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from docreceber")), 0);

    child<QPushButton>(&screen, "btalterar")->click();
    child<DateEdit>(&screen, "meefetivacao")->setDate(QDate(2024, 4, 1));
    child<QPushButton>(&screen, "btgravar")->click();
    QVERIFY2(messages.calls.isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(screen.state(), RecordScreen::State::Browse);
    QCOMPARE(child<QLabel>(&screen, "lbcodigo")->text(), QStringLiteral("%1").arg(sale, 6, 10, QLatin1Char('0')));
  }

  // 5. The sale's 24 installments under the operator's table: 1 to 5 by its percentages of 1.000,00, the
  //    rest at 2 % as lifelong; and the sale carries the producer's row.
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', seguradora, produto, vendedor, produtor) from seguros "
                                 "where codigo = ?"),
                  {sale})
               .toString(),
           QStringLiteral("%1|%2|%3|%4").arg(operator_).arg(product).arg(seller).arg(producer_));
  {
    // "installment|month due|amount|brokerage's share", amounts in centavos; a month apart from the cover
    QStringList expected;
    for (int p = 1; p <= 24; ++p)
      expected << QStringLiteral("%1|%2|100000|%3")
                      .arg(p, 2, 10, QLatin1Char('0'))
                      .arg(QDate(2024, 4, 1).addMonths(p - 1).toString(QStringLiteral("yyyy-MM")))
                      .arg(p <= 5 ? qRound(1000 * kTable[p - 1]) : 2000);
    QCOMPARE(rowTexts(QStringLiteral("select lpad(parc, 2, '0'), date_format(vencto, '%Y-%m'), "
                                     "cast(round(valor * 100) as signed), cast(round(liquido * 100) as signed) "
                                     "from docreceber where producao = ? and cliente = ? and doc = ? and pgto is null"),
                      {sale, operator_, kProposal}),
             expected);
  }
  QCOMPARE(scalar(QStringLiteral("select concat_ws('|', com1, com2, com3, com4, com5, com6) from seguros "
                                 "where codigo = ?"),
                  {sale})
               .toString(),
           QStringLiteral("35|25|15|10|5|2.5"));

  // 6. "Baixar Extrato de Comissões": the operator's statement pays installment 1 of the proposal on a base
  //    of 1.000,00; the producer is credited the sale's 35 % of it and the installment is settled.
  QString error;
  QVERIFY2(StatementFixture::writeStatement(dir_.filePath("extratos/HUMANA/abril.xlsx"),
                                            StatementFixture::Columns{2, 1, 10, 8, 12, 0, 13, 2},
                                            {kProposal + QStringLiteral("|15/04/2024|1|1000|0|1000|PADARIA BOM PAO")},
                                            false, &error),
           qPrintable(error));
  {
    ScriptedMessages messages;
    std::unique_ptr<QDialog> screen{Screens::create(QStringLiteral("TFrmBaixarParcAut"), nullptr)};
    QVERIFY(qobject_cast<TFrmBaixarParcAut *>(screen.get()));
    QVERIFY(showActive(screen.get()));
    QCOMPARE(child<QComboBox>(screen.get(), "cbconta")->currentText(), QStringLiteral("BANCO DO BRASIL"));
    child<DateEdit>(screen.get(), "mepagto")->setDate(QDate(2024, 4, 15));
    choose(screen.get(), "cbseguradora", kOperator);
    auto *file = child<QComboBox>(screen.get(), "cb1");
    QCOMPARE(file->count(), 1);
    QCOMPARE(file->itemText(0), QStringLiteral("abril.xlsx"));
    file->setCurrentText(QStringLiteral("abril.xlsx"));
    QTest::mouseClick(child<QPushButton>(screen.get(), "btbaixar"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{"Importação Finalizada!!!\n\n"
                                           "Linhas lidas: 1\n"
                                           "COM.GERADA: 1\n"
                                           "ESTORNO: 0\n"
                                           "Créditos gerados: 1; total: 350,00"});
    QCOMPARE(child<QLabel>(screen.get(), "Panel1")->text(), QStringLiteral("Dados Importados..."));
  }
  // "sale|proposal|installment|operator|producer|percentage|base|credit", all three in hundredths
  QCOMPARE(rowTexts(QStringLiteral("select producao, proposta, parcelas, seguradora, repasse, "
                                    "cast(round(comissao * 100) as signed), cast(round(premio * 100) as signed), "
                                    "cast(round(credito * 100) as signed) from conta_produtor"),
                     {}),
           QStringList{QStringLiteral("%1|%2|1|%3|%4|3500|100000|35000")
                           .arg(sale)
                           .arg(kProposal)
                           .arg(operator_)
                           .arg(producer_)});
  // installment 1 settled into the bank account, once; the 23 others still open
  QCOMPARE(rowTexts(QStringLiteral("select parc, pgto, conta from docreceber where producao = ? and parc = 1"), {sale}),
           QStringList{QStringLiteral("1|2024-04-15|BB1")});
  QCOMPARE(rows(QStringLiteral("select count(*) from docreceber where producao = ? and pgto is null"), {sale}), 23);
}

QTEST_MAIN(TestCommissionRoad)
#include "tst_commissionroad.moc"
