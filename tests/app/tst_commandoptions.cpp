// The command line every command reads its arguments with: switches, "--option value" pairs, a file or
// the other arguments, walked left to right; the first wrong use stops the walk, and the checks come
// after it in the order the command declared them.
#include <QtTest>

#include "app/commandline.h"

class TestCommandOptions : public QObject {
  Q_OBJECT
 private slots:
  void read_data();
  void read();
  void othersTakeWhatNoOptionNames();
  void wrongUsePrintsTheUsage();
};

namespace {

// A command with a switch, a text, a number, a period, a file and a user, like the ones that import.
struct Options {
  bool simulate = false;
  QString insurer, user, file;
  int sale = 0;
  QDate start, end;

  CommandLine commandLine() {
    return CommandLine(QStringLiteral("Uso: velmora --teste"))
        .flag(QStringLiteral("--teste"))
        .flag(QStringLiteral("--simular"), &simulate)
        .text(QStringLiteral("--operadora"), &insurer)
        .value(QStringLiteral("--venda"),
               [this](const QString &value) {
                 sale = value.toInt();
                 return sale > 0 ? QString() : QStringLiteral("Número de venda inválido: %1").arg(value);
               })
        .period(&start, &end)
        .file(&file)
        .require([this] { return !insurer.isEmpty(); }, QStringLiteral("Informe a operadora."))
        .user(&user)
        .require([this] { return !file.isEmpty(); }, QStringLiteral("Informe o arquivo."));
  }

  QString outcome() const {
    return QStringLiteral("%1 %2 %3 %4 %5-%6 %7")
        .arg(simulate ? QStringLiteral("simular") : QStringLiteral("-"), insurer, user, QString::number(sale),
             start.toString(QStringLiteral("ddMM")), end.toString(QStringLiteral("ddMM")), file);
  }
};

// every check met
const QStringList kComplete =
    QStringLiteral("--teste --operadora SEGURA --de 01/03/2024 --ate 31/03/2024 --usuario ANA a.xlsx").split(u' ');

}  // namespace

void TestCommandOptions::read_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("wrong");    // empty: read
  QTest::addColumn<QString>("outcome");  // what was read, when read

  QTest::newRow("all given, in any order")
      << QStringList{"a.xlsx", "--usuario", "ANA", "--ate", "31/03/2024", "--simular", "--venda", "7", "--de",
                     "01/03/2024", "--operadora", "SEGURA"}
      << "" << "simular SEGURA ANA 7 0103-3103 a.xlsx";
  QTest::newRow("a later value replaces an earlier one")
      << kComplete + QStringList{"--operadora", "OUTRA"} << "" << "- OUTRA ANA 0 0103-3103 a.xlsx";
  QTest::newRow("a value may look like an option")
      << kComplete + QStringList{"--operadora", "--usuario"} << "" << "- --usuario ANA 0 0103-3103 a.xlsx";
  QTest::newRow("a value missing at the end") << kComplete + QStringList{"--venda"} << "Falta o valor de --venda."
                                              << "";
  QTest::newRow("an unknown option") << QStringList{"--teste", "--zz", "--venda"} << "Opção desconhecida: --zz"
                                     << "";
  QTest::newRow("a second file") << kComplete + QStringList{"b.xlsx"} << "Informe um só arquivo: b.xlsx" << "";
  QTest::newRow("a value the option refuses stops the walk")
      << QStringList{"--venda", "0", "--zz"} << "Número de venda inválido: 0" << "";
  QTest::newRow("a date that is none") << QStringList{"--de", "32/01/2024"} << "Data Inválida! 32/01/2024" << "";
  // the checks, in the order declared
  QTest::newRow("nothing given") << QStringList{} << "Informe o período com --de dd/mm/aaaa --ate dd/mm/aaaa."
                                 << "";
  QTest::newRow("half a period") << QStringList{"--ate", "31/03/2024"}
                                 << "Informe o período com --de dd/mm/aaaa --ate dd/mm/aaaa." << "";
  QTest::newRow("a period ending before it starts")
      << QStringList{"--de", "02/03/2024", "--ate", "01/03/2024"} << "Data inferior à data inicial de pesquisa!!"
      << "";
  QTest::newRow("a period of one day, no operator")
      << QStringList{"--de", "01/03/2024", "--ate", "01/03/2024"} << "Informe a operadora." << "";
  QTest::newRow("the user before the file")
      << QStringList{"--de", "01/03/2024", "--ate", "01/03/2024", "--operadora", "S"}
      << "Informe o usuário com --usuario NOME." << "";
  QTest::newRow("the file last") << kComplete.mid(0, 9) << "Informe o arquivo." << "";
}

void TestCommandOptions::read() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, wrong);
  QFETCH(QString, outcome);
  Options options;
  QString reason = QStringLiteral("left from before");
  QCOMPARE(options.commandLine().read(arguments, &reason), wrong.isEmpty());
  QCOMPARE(reason, wrong);
  if (wrong.isEmpty()) QCOMPARE(options.outcome(), outcome);
}

// The report's filters: every argument no option names, in order, values too; the options still taken.
void TestCommandOptions::othersTakeWhatNoOptionNames() {
  QString output;
  QStringList filters;
  const CommandLine line = CommandLine(QStringLiteral("Uso")).text(QStringLiteral("--saida"), &output).others(
      [&](const QString &argument) {
        filters << argument;
        return argument == QLatin1String("recusado") ? QStringLiteral("Filtro recusado") : QString();
      });
  QString wrong;
  QVERIFY(line.read({"--de", "01/05/2024", "--saida", "x.pdf", "solto", "--zz"}, &wrong));
  QCOMPARE(filters, (QStringList{"--de", "01/05/2024", "solto", "--zz"}));
  QCOMPARE(output, QStringLiteral("x.pdf"));
  QVERIFY(!line.read({"recusado", "--saida"}, &wrong));
  QCOMPARE(wrong, QStringLiteral("Filtro recusado"));
}

// A wrong use prints its reason, then the usage; a right one prints nothing. The exit codes' ends print
// their message alone.
void TestCommandOptions::wrongUsePrintsTheUsage() {
  QString printed;
  QTextStream err(&printed);
  QString user;
  const CommandLine line = CommandLine(QStringLiteral("Uso: velmora --resumo --usuario NOME"))
                               .flag(QStringLiteral("--resumo"))
                               .user(&user);
  QVERIFY(!line.read({"--resumo"}, err));
  QCOMPARE(printed, QStringLiteral("Informe o usuário com --usuario NOME.\nUso: velmora --resumo --usuario NOME\n"));
  printed.clear();
  QVERIFY(line.read({"--resumo", "--usuario", "ANA"}, err));
  QCOMPARE(printed, QString());
  QCOMPARE(user, QStringLiteral("ANA"));
  QCOMPARE(CommandLine::wrongUse(err, QStringLiteral("Errado"), QStringLiteral("Uso")), 2);
  QCOMPARE(CommandLine::failure(err, QStringLiteral("Falhou")), 1);
  QCOMPARE(printed, QStringLiteral("Errado\nUso\nFalhou\n"));
}

QTEST_GUILESS_MAIN(TestCommandOptions)
#include "tst_commandoptions.moc"
