// The program's command line run as the program itself: a known command runs, a long option that names no
// command is a wrong use that prints every command and never opens the windows, and the help prints the
// same on standard output. The windowed program would wait for a login: each run has a short time to end.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/production/core/commandprocess.h"

namespace {

// code -1: it did not end by itself in time (the windows opened) or it crashed
using Result = CommandProcess::Result;

// The commands, as README lists them: each has its line in the usage.
const QStringList kCommands{"--planilha ARQUIVO", "--instalar-banco", "--gerar-parcelas ", "--importar-extrato ", "--desfazer-importacao N --usuario NOME",
                            "--fechar-periodo dd/mm/aaaa --usuario NOME", "--reabrir-periodo --usuario NOME",
                            "--importar-propostas ", "--pagar-repasses ", "--enviar-extratos ", "--resumo --usuario NOME",
                            "--processar-financeiro --mes M --ano AAAA", "--relatorio NOME [filtros] --saida ARQUIVO",
                            "--relatorios", "--demo [--recriar]",
                            "--ajuda"};

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void wrongUse_data();
  void wrongUse();
  void help_data();
  void help();
  void aCommandAnywhereRuns();
  void withoutOptionsTheWindowsOpen();

 private:
  Result velmora(const QStringList &arguments, int timeoutMs = 10000);
  QTemporaryDir dir_;
};

void TestCommandLine::initTestCase() {
  QVERIFY(dir_.isValid());
  // A configured server that is not there: the windows, if they opened, would stop at its message; no
  // embedded server is ever started in the user's folders.
  QVERIFY(QDir().mkpath(dir_.filePath("config/velmora")));
  QVERIFY(QDir().mkpath(dir_.filePath("data")));
  QFile ini(dir_.filePath("config/velmora/velmora.ini"));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("[database]\nsocket=" + dir_.filePath("nenhum.sock").toUtf8() + "\nname=velmora\n");
}

Result TestCommandLine::velmora(const QStringList &arguments, int timeoutMs) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
  environment.insert("XDG_DATA_HOME", dir_.filePath("data"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("VELMORA_SENHA", "x");
  return CommandProcess::run(VELMORA_EXECUTABLE, arguments, environment, timeoutMs);
}

void TestCommandLine::wrongUse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("unknown");
  QTest::newRow("a command not built") << QStringList{"--fechar-mes", "--de", "01/01/2025"} << "--fechar-mes";
  QTest::newRow("a misspelt command") << QStringList{"--gerar-parcela", "--usuario", "GERADOR"} << "--gerar-parcela";
  QTest::newRow("a command's option alone") << QStringList{"--usuario", "GERADOR"} << "--usuario";
  QTest::newRow("after the toolkit's options") << QStringList{"-platform", "offscreen", "relatorio.pdf", "--relatório"}
                                               << "--relatório";
  QTest::newRow("before the help") << QStringList{"--ajudar", "--ajuda"} << "--ajudar";
  QTest::newRow("the demo's option without the demo") << QStringList{"--recriar"} << "--recriar";
  QTest::newRow("the demo with an option it does not take") << QStringList{"--demo", "--recria"} << "--recria";
}

void TestCommandLine::wrongUse() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, unknown);
  const Result result = velmora(arguments);
  QVERIFY2(result.code != -1, "the program did not end: it opened the windows");
  QCOMPARE(result.code, 2);
  QCOMPARE(result.out, QString());
  const Result help = velmora({"--ajuda"});
  QCOMPARE(result.err, "Opção desconhecida: " + unknown + "\n" + help.out);
}

void TestCommandLine::help_data() {
  QTest::addColumn<QString>("option");
  QTest::newRow("ajuda") << "--ajuda";
  QTest::newRow("help") << "--help";
}

void TestCommandLine::help() {
  QFETCH(QString, option);
  const Result result = velmora({option});
  QCOMPARE(result.code, 0);
  QCOMPARE(result.err, QString());
  // one line per command, each naming the program first
  const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), kCommands.size() + 1);
  QVERIFY2(lines.first().startsWith("Uso: velmora "), qPrintable(lines.first()));
  for (qsizetype i = 0; i < kCommands.size(); ++i)
    QVERIFY2(lines.at(i + 1).trimmed().startsWith("velmora " + kCommands.at(i)), qPrintable(lines.at(i + 1)));
}

// A command named after other arguments still runs, and speaks for itself: its own usage, not the list.
void TestCommandLine::aCommandAnywhereRuns() {
  const Result result = velmora({"planilha.xlsx", "--planilha"});
  QCOMPARE(result.code, 2);
  QCOMPARE(result.err, QStringLiteral("Uso: velmora --planilha ARQUIVO\n"));
}

// What the runs above would do if they did not end: the windowed program waits, and is caught in time.
void TestCommandLine::withoutOptionsTheWindowsOpen() {
  QCOMPARE(velmora({"-platform", "offscreen"}, 3000).code, -1);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
