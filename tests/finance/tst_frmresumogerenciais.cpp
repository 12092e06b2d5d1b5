// "Resumo Financeiro": opened by its menu entry, showing the blocks, bands and money available with their
// two charts, the same figures `velmora --resumo` prints for the same database, and a database error
// shown instead of an empty window.
#include <QtTest>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QTemporaryDir>

#include "app/messages.h"
#include "data/session.h"
#include "finance/financescreens.h"
#include "finance/frmresumogerenciais.h"
#include "tests/app/loginfixture.h"
#include "tests/app/menuhelpers.h"
#include "tests/production/core/commandprocess.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

namespace {

// kUser logs in to both the screen and the command; both users share kPassword.
const QString kUser = QStringLiteral("GERENTE");
const QString kPassword = QStringLiteral("RESUMO");

QString text(QWidget *screen, const QString &name) { return child<QLabel>(screen, name)->text(); }

}  // namespace

// All slots read the documents, accounts and balances seeded once in initTestCase.
class TestFrmResumoGerenciais : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void menuEntryOpensIt();
  void showsWhatTheCommandPrints();
  void aDatabaseErrorIsShown();

 private:
  // The database's own date, so due dates count from the same day the database does, not the test
  // machine's clock.
  QDate today_;
};

void TestFrmResumoGerenciais::initTestCase() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerFinanceScreens();
  QVERIFY2(insertUser(kUser, kPassword, QStringLiteral("5"), &error), qPrintable(error));
  // A level-0 user, whom the command must refuse.
  QVERIFY2(insertUser(QStringLiteral("SEMFINANCEIRO"), kPassword, QStringLiteral("0"), &error), qPrintable(error));
  Session::instance().login(kUser);
  today_ = scalar(QStringLiteral("select curdate()")).toDate();
  // Emptying these tables leaves only the rows below to count.
  QVERIFY2(RegistryFixture::clean({QStringLiteral("contascorrente"), QStringLiteral("contascorrente_saldo"),
                                   QStringLiteral("financeiro"), QStringLiteral("docreceber"), QStringLiteral("docpagar")},
                                  &error),
           qPrintable(error));
  // open documents on both sides, due today, yesterday, a month ago and next week; one settled
  const QList<std::tuple<const char *, int, double, bool>> docs{
      {"docreceber", 0, 1500.5, false}, {"docreceber", 1, 250.25, false}, {"docreceber", 31, 1000, false},
      {"docreceber", -7, 99.99, false}, {"docreceber", 5, 777, true},     {"docpagar", 0, 300, false},
      {"docpagar", 400, 45.1, false},   {"docpagar", -7, 2000, false}};
  // Each tuple is table, days overdue, amount and settled; vencto is today minus the days, so a
  // negative count falls due later. The settled 777 must be left out of every figure.
  for (const auto &[table, overdue, amount, settled] : docs) {
    const bool receivable = QLatin1String(table) == QLatin1String("docreceber");
    // An emissao 500 days back precedes every due date, the oldest being 400 days back.
    QVariantMap row{{QStringLiteral("doc"), QStringLiteral("R%1").arg(overdue)},
                    {QStringLiteral("emissao"), today_.addDays(-500)},
                    {QStringLiteral("vencto"), today_.addDays(-overdue)},
                    {QStringLiteral("valor"), amount},
                    {QStringLiteral("pgto"), settled ? QVariant(today_) : QVariant(QMetaType(QMetaType::QDate))}};
    if (receivable) {
      row.insert(QStringLiteral("cliente"), 1);
      row.insert(QStringLiteral("liquido"), amount);
    } else {
      row.insert(QStringLiteral("fornecedor"), 1);
      row.insert(QStringLiteral("fixa"), QStringLiteral("N"));
      row.insert(QStringLiteral("tipo"), QStringLiteral("DP"));
    }
    QVERIFY(insertRow(QLatin1String(table), row));
  }
  QVERIFY(run(QStringLiteral("insert into contascorrente (conta, descricao) values ('CX', 'CAIXA'), "
                             "('BB1', 'BANCO DO BRASIL')")));
  // This year's opening balances: CX 150 and BB1 10000. The debit below brings BB1 to 10000 −
  // 1234.56 = 8765.44.
  QVERIFY(run(QStringLiteral("insert into contascorrente_saldo (conta, ano, saldoant) values ('CX', ?, 150), "
                             "('BB1', ?, 10000)"),
              {QString::number(today_.year()), QString::number(today_.year())}));
  QVERIFY(insertRow(QStringLiteral("financeiro"), {{QStringLiteral("conta"), QStringLiteral("BB1")},
                                                   {QStringLiteral("data"), today_},
                                                   {QStringLiteral("doc"), QStringLiteral("X")},
                                                   {QStringLiteral("tipo"), QStringLiteral("D")},
                                                   {QStringLiteral("debito"), 1234.56}}));
}

void TestFrmResumoGerenciais::menuEntryOpensIt() {
  Session::instance().login(kUser);
  const MenuOutcome outcome = chooseMenuEntry(QStringLiteral("Financeiro > Relatórios > Resumo Financeiro"));
  // The entry must be enabled for level 5, open a window with this title and show no message.
  QVERIFY(outcome.enabled);
  QCOMPARE(outcome.opened, QStringList{QStringLiteral("Resumo Financeiro")});
  QCOMPARE(outcome.said, QStringList());
}

void TestFrmResumoGerenciais::showsWhatTheCommandPrints() {
  ScriptedMessages messages;
  TFrmResumoGerenciais screen;
  QVERIFY(showActive(&screen));
  QCOMPARE(messages.texts(), QStringList());
  QCOMPARE(screen.windowTitle(), QStringLiteral("Resumo Financeiro"));

  // what a person reads
  QCOMPARE(text(&screen, "lbreceber_vencidas"), QStringLiteral("1.250,25"));
  QCOMPARE(text(&screen, "lbreceber_vencendo"), QStringLiteral("1.500,50"));
  QCOMPARE(text(&screen, "lbreceber_avencer"), QStringLiteral("99,99"));
  QCOMPARE(text(&screen, "lbreceber_total"), QStringLiteral("2.850,74"));
  QCOMPARE(text(&screen, "lbpercreceber_total"), QStringLiteral("100,00"));
  // Payables total 300 + 45.1 + 2000 = 2345.10, and the overdue 45.10 is 1.92% of that.
  QCOMPARE(text(&screen, "lbpercpagar_vencidas"), QStringLiteral("1,92"));
  // The position still to come is 99.99 − 2000 = −1.900,01.
  QCOMPARE(text(&screen, "lbposicao_avencer"), QStringLiteral("-1.900,01"));
  // With 30-day bands, 1 day overdue lands in the first band, 31 days in the second and 400 days
  // in the twelfth, "Maior 330 dias".
  QCOMPARE(text(&screen, "lbfaixareceber1"), QStringLiteral("250,25"));
  QCOMPARE(text(&screen, "lbfaixareceber2"), QStringLiteral("1.000,00"));
  QCOMPARE(text(&screen, "lbfaixapagar12"), QStringLiteral("45,10"));
  // Caixa is CX alone, bancos is BB1 after the debit, and disponível is their sum, 150 + 8765.44.
  QCOMPARE(text(&screen, "lbcaixa"), QStringLiteral("150,00"));
  QCOMPARE(text(&screen, "lbbancos"), QStringLiteral("8.765,44"));
  QCOMPARE(text(&screen, "lbdisponivel"), QStringLiteral("8.915,44"));

  // the charts beside them: the bands paired, one line per account over twelve months
  QChart *bands = child<QChartView>(&screen, "chartFaixas")->chart();
  QCOMPARE(bands->series().size(), 1);
  auto *bars = qobject_cast<QBarSeries *>(bands->series().first());
  QVERIFY(bars);
  // Two bar sets, receivables first; index 1 is the 60-day band and 11 the last band.
  QCOMPARE(bars->count(), 2);
  QCOMPARE(bars->barSets().at(0)->label(), QStringLiteral("Contas à Receber"));
  QCOMPARE(bars->barSets().at(0)->count(), 12);
  QCOMPARE(bars->barSets().at(0)->at(1), 1000.0);
  QCOMPARE(bars->barSets().at(1)->at(11), 45.1);
  QChart *balances = child<QChartView>(&screen, "chartSaldos")->chart();
  // One line per account, CX and BB1; BB1's last point equals lbbancos.
  QCOMPARE(balances->series().size(), 2);
  for (QAbstractSeries *s : balances->series()) {
    auto *line = qobject_cast<QLineSeries *>(s);
    QVERIFY(line);
    QCOMPARE(line->count(), 12);
    if (line->name() == QLatin1String("BANCO DO BRASIL")) QCOMPARE(line->at(11).y(), 8765.44);
  }

  // the command's lines, row by row, with the texts of the screen's labels
  QTemporaryDir config;
  // The config points the command at the database the screen has just read.
  QVERIFY(CommandProcess::writeConfig(config.path(), QSqlDatabase::database().databaseName()));
  const CommandProcess::Result result =
      CommandProcess::run(VELMORA_EXECUTABLE, {QStringLiteral("--resumo"), QStringLiteral("--usuario"), kUser},
                          config.path(), kPassword);
  QVERIFY2(result.code == 0, qPrintable(result.err));
  const QStringList printed = result.out.split(u'\n', Qt::SkipEmptyParts);
  // The expected output is rebuilt from the labels: a header with today as dd/MM/yyyy, four rows,
  // twelve bands and three lines of money available, in that order. Any differing figure or line
  // order fails the comparison.
  QStringList shown{QStringLiteral("Resumo Financeiro em ") + today_.toString(QStringLiteral("dd/MM/yyyy"))};
  const QStringList rows{QStringLiteral("Vencidas"), QStringLiteral("Vencendo"), QStringLiteral("À Vencer"),
                         QStringLiteral("TOTAL R$")};
  const QStringList names{QStringLiteral("vencidas"), QStringLiteral("vencendo"), QStringLiteral("avencer"),
                          QStringLiteral("total")};
  for (int r = 0; r < rows.size(); ++r) {
    auto at = [&](const char *prefix) { return text(&screen, QLatin1String(prefix) + names.at(r)); };
    shown << QStringLiteral("%1: Contas à Receber %2 (%3 %); Contas à Pagar %4 (%5 %); Posição %6")
                 .arg(rows.at(r), at("lbreceber_"), at("lbpercreceber_"), at("lbpagar_"), at("lbpercpagar_"),
                      at("lbposicao_"));
  }
  const QStringList captions{"30 dias",  "60 dias",  "90 dias",  "120 dias", "150 dias", "180 dias",
                             "210 dias", "240 dias", "270 dias", "300 dias", "330 dias", "Maior 330 dias"};
  for (int b = 0; b < captions.size(); ++b)
    shown << QStringLiteral("Faixas Atraso %1: Contas à Receber %2; Contas à Pagar %3")
                 .arg(captions.at(b), text(&screen, QStringLiteral("lbfaixareceber%1").arg(b + 1)),
                      text(&screen, QStringLiteral("lbfaixapagar%1").arg(b + 1)));
  shown << QStringLiteral("Disponível Caixa: ") + text(&screen, "lbcaixa")
        << QStringLiteral("Disponível Bancos: ") + text(&screen, "lbbancos")
        << QStringLiteral("Disponível TOTAL R$: ") + text(&screen, "lbdisponivel");
  QCOMPARE(printed, shown);

  // a user the entry refuses reads nothing
  const CommandProcess::Result refused = CommandProcess::run(
      VELMORA_EXECUTABLE, {QStringLiteral("--resumo"), QStringLiteral("--usuario"), QStringLiteral("SEMFINANCEIRO")},
      config.path(), kPassword);
  // A refused user gets exit code 1, the message on standard error and nothing on standard output.
  QCOMPARE(refused.code, 1);
  QVERIFY2(refused.err.contains(QStringLiteral("Acesso não permitido")), qPrintable(refused.err));
  QCOMPARE(refused.out, QString());
}

void TestFrmResumoGerenciais::aDatabaseErrorIsShown() {
  // With docpagar renamed, the screen's reading of it fails.
  QVERIFY(run(QStringLiteral("rename table docpagar to docpagar_fora")));
  ScriptedMessages messages;
  {
    TFrmResumoGerenciais screen;
    QVERIFY(showActive(&screen));
  }
  // Restored before the checks, since a failing QCOMPARE returns early and would leave later slots
  // without docpagar.
  QVERIFY(run(QStringLiteral("rename table docpagar_fora to docpagar")));
  // Exactly one message must appear, as an error naming the missing table.
  QCOMPARE(messages.calls.size(), 1);
  QCOMPARE(messages.calls.first().icon, Messages::Icon::Error);
  QVERIFY2(messages.calls.first().text.contains(QStringLiteral("docpagar")), qPrintable(messages.calls.first().text));
}

QTEST_MAIN(TestFrmResumoGerenciais)
#include "tst_frmresumogerenciais.moc"
