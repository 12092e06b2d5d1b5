// Where the program finds the installation's templates: beside itself first (a build, or a brokerage's own
// template kept with the program), else in ../share/velmora (the package's /usr/bin and /usr/share/velmora,
// or the same tree unpacked anywhere); a missing template is reported in the folder where it belongs.
#include <QtTest>

#include <QTemporaryDir>

#include "common/resources.h"

namespace {

bool writeFile(const QString &path) {
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

}  // namespace

class TestResources : public QObject {
  Q_OBJECT

 private slots:
  // Files are relative to a root; the program runs from `program` under it.
  void find_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");  // empty: not found
    QTest::addColumn<QString>("home");
    QTest::newRow("a build: beside the program")
        << "build" << QStringList{"build/base.xlsx"} << "build/base.xlsx" << "build";
    QTest::newRow("installed")
        << "usr/bin" << QStringList{"usr/share/velmora/base.xlsx"} << "usr/share/velmora/base.xlsx"
        << "usr/share/velmora";
    QTest::newRow("installed, with the brokerage's own beside the program")
        << "usr/bin" << QStringList{"usr/share/velmora/base.xlsx", "usr/bin/base.xlsx"} << "usr/bin/base.xlsx"
        << "usr/share/velmora";
    QTest::newRow("installed, another template only")
        << "usr/bin" << QStringList{"usr/share/velmora/adesao.xlsx"} << "" << "usr/share/velmora";
    QTest::newRow("a folder of that name is no template")
        << "usr/bin" << QStringList{"usr/share/velmora/base.xlsx/x"} << "" << "usr/share/velmora";
    QTest::newRow("nowhere: the program's folder is named")
        << "tests/commissions" << QStringList{} << "" << "tests/commissions";
    QTest::newRow("not in a share folder elsewhere up the tree")
        << "a/b/bin" << QStringList{"a/share/velmora/base.xlsx"} << "" << "a/b/bin";
  }
  void find() {
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QFETCH(QString, home);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(QDir().mkpath(dir.filePath(program)));
    for (const QString &f : files) QVERIFY(writeFile(dir.filePath(f)));
    const QString programFolder = dir.filePath(program);
    QCOMPARE(Resources::find(QStringLiteral("base.xlsx"), programFolder),
             found.isEmpty() ? QString() : QDir::cleanPath(dir.filePath(found)));
    QCOMPARE(Resources::home(programFolder), QDir::cleanPath(dir.filePath(home)));
  }

  // Without a folder given, the running program's own.
  void theRunningProgramByDefault() {
    QCOMPARE(Resources::folders().first(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    QCOMPARE(Resources::folders().last(),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora")));
  }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
