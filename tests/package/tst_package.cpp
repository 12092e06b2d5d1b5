// The Debian package as a person installs it: built by CPack from this build's program, its control fields
// and files as dpkg lists them, unpacked into a folder of its own where its program runs and finds its
// templates, its desktop entry and man page valid, and lintian without errors (its warnings printed).
#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/resources.h"
#include "common/spreadsheet/templateexport.h"
#include "common/spreadsheet/workbook.h"
#include "tests/production/core/commandprocess.h"

namespace {

using Result = CommandProcess::Result;

const QString kPackageName = QStringLiteral("velmora_" PACKAGE_VERSION "_amd64.deb");

// A tool run to its end (two minutes at most), with the environment of the test.
Result tool(const QString &program, const QStringList &arguments) {
  return CommandProcess::run(program, arguments, QProcessEnvironment::systemEnvironment(), 120000);
}

QString described(const Result &r) { return QStringLiteral("exit %1\n%2\n%3").arg(r.code).arg(r.out, r.err); }

}  // namespace

class TestPackage : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_package;
  QString m_root;      // where the package is unpacked
  QString m_control;   // dpkg-deb --info
  QHash<QString, QString> m_modes;  // path in the package ("usr/bin/velmora") → "-rwxr-xr-x root/root"

  QString installed(const QString &path) const { return m_root + u'/' + path; }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    for (const char *program : {"dpkg-deb", "dpkg", "dpkg-shlibdeps", "lintian", "desktop-file-validate", "man"})
      QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(),
               qPrintable(QStringLiteral("%1 is missing: scripts/install-deps.sh installs it").arg(program)));

    const Result built = tool(QStringLiteral(CPACK_COMMAND),
                              {QStringLiteral("--config"), QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"),
                               m_dir.path()});
    QVERIFY2(built.code == 0, qPrintable(described(built)));
    m_package = QDir(m_dir.path()).filePath(kPackageName);
    QVERIFY2(QFileInfo(m_package).isFile(), qPrintable(kPackageName + u'\n' + described(built)));

    const Result info = tool(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_package});
    QVERIFY2(info.code == 0, qPrintable(described(info)));
    m_control = info.out;

    const Result contents = tool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_package});
    QVERIFY2(contents.code == 0, qPrintable(described(contents)));
    // "-rw-r--r-- root/root      5406 2026-12-13 19:50 ./usr/share/velmora/adesao.xlsx"
    static const QRegularExpression line(QStringLiteral("^(\\S+) (\\S+)\\s+\\d+ \\S+ \\S+ \\./(.*)$"));
    for (const QString &l : contents.out.split(u'\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = line.match(l);
      QVERIFY2(m.hasMatch(), qPrintable(l));
      m_modes.insert(m.captured(3), m.captured(1) + u' ' + m.captured(2));
    }

    m_root = QDir(m_dir.path()).filePath(QStringLiteral("raiz"));
    const Result unpacked = tool(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_package, m_root});
    QVERIFY2(unpacked.code == 0, qPrintable(described(unpacked)));
  }

  // The control fields: the dependencies worked out from the program's libraries (with their versions),
  // and those it loads at run time that no library names.
  void control_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name") << "Package" << "velmora";
    QTest::newRow("architecture") << "Architecture" << "amd64";
    QTest::newRow("version") << "Version" << PACKAGE_VERSION;
    QTest::newRow("the embedded default's server") << "Depends" << "mariadb-server";
    QTest::newRow("Qt's MySQL driver") << "Depends" << "libqt6sql6-mysql";
    QTest::newRow("Qt's platform plugins") << "Depends" << "qt6-qpa-plugins";
    QTest::newRow("from the libraries: Qt") << "Depends" << "libqt6widgets6 (>= ";
    QTest::newRow("from the libraries: MariaDB's client") << "Depends" << "libmariadb3 (>= ";
    QTest::newRow("from the libraries: the C library") << "Depends" << "libc6 (>= ";
  }
  void control() {
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const QRegularExpression fieldLine(QStringLiteral("^ %1: (.*)$").arg(field), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = fieldLine.match(m_control);
    QVERIFY2(m.hasMatch(), qPrintable(m_control));
    if (field != u"Depends") {
      QCOMPARE(m.captured(1), expected);
      return;
    }
    // "name" alone, or "name (>= version)" when the expected text ends with "(>= "
    const QStringList dependencies = m.captured(1).split(QStringLiteral(", "));
    const bool found = std::any_of(dependencies.cbegin(), dependencies.cend(), [&](const QString &d) {
      return expected.endsWith(u' ') ? d.startsWith(expected) : d == expected;
    });
    QVERIFY2(found, qPrintable(m.captured(1)));
  }

  void contents_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    const QString file = QStringLiteral("-rw-r--r-- root/root");
    QTest::newRow("program") << "usr/bin/velmora" << "-rwxr-xr-x root/root";
    QTest::newRow("template base") << "usr/share/velmora/base.xlsx" << file;
    QTest::newRow("template adesao") << "usr/share/velmora/adesao.xlsx" << file;
    QTest::newRow("desktop entry") << "usr/share/applications/velmora.desktop" << file;
    QTest::newRow("icon") << "usr/share/icons/hicolor/scalable/apps/velmora.svg" << file;
    QTest::newRow("man page") << "usr/share/man/man1/velmora.1.gz" << file;
    QTest::newRow("copyright") << "usr/share/doc/velmora/copyright" << file;
    QTest::newRow("changelog") << "usr/share/doc/velmora/changelog.gz" << file;
    // every schema script of the source, and no other
    const QDir scripts(QStringLiteral(SOURCE_DIR "/db"));
    const QStringList names = scripts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() > 10);
    for (const QString &name : names)
      QTest::newRow(qPrintable(name)) << QStringLiteral("usr/share/velmora/db/") + name << file;
  }
  void contents() {
    QFETCH(QString, path);
    QFETCH(QString, mode);
    QVERIFY2(m_modes.contains(path), qPrintable(QStringList(m_modes.keys()).join(u'\n')));
    QCOMPARE(m_modes.value(path), mode);
    QVERIFY(QFileInfo(installed(path)).isFile());
  }

  // Nothing but the files above and their folders; every folder 0755 root.
  void nothingElse() {
    const QDir scripts(QStringLiteral(SOURCE_DIR "/db"));
    qsizetype files = 0;
    for (auto i = m_modes.cbegin(); i != m_modes.cend(); ++i) {
      if (i.key().endsWith(u'/'))
        QVERIFY2(i.value() == u"drwxr-xr-x root/root", qPrintable(i.key() + u' ' + i.value()));
      else
        ++files;
    }
    QCOMPARE(files, 8 + scripts.entryList({QStringLiteral("*.sql")}, QDir::Files).size());
  }

  // The unpacked program runs with the system's libraries, without a display, from any folder.
  void unpackedProgramRuns_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("report list") << QStringList{"--relatorios"} << "extrato-produtor";
    QTest::newRow("its template adesao") << QStringList{"--planilha", "usr/share/velmora/adesao.xlsx"}
                                        << "Produção\tSegurado\tVidas\tValor Comissionado";
    QTest::newRow("its template base") << QStringList{"--planilha", "usr/share/velmora/base.xlsx"} << "";
  }
  void unpackedProgramRuns() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    for (QString &a : arguments)
      if (a.startsWith(QStringLiteral("usr/"))) a = installed(a);
    const QTemporaryDir home;
    const Result r = CommandProcess::run(installed(QStringLiteral("usr/bin/velmora")), arguments,
                                         CommandProcess::environment(home.path(), QString()), 60000);
    QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(described(r)));
    if (expected.isEmpty())
      QCOMPARE(r.out, QString());
    else
      QVERIFY2(r.out.contains(expected), qPrintable(r.out));
  }

  // The program's own lookup, given the unpacked program's folder, takes the templates the package put
  // beside it, and an export fills a copy of each.
  void unpackedTemplatesAreFoundAndFill_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::newRow("base") << "base.xlsx" << 1;
    QTest::newRow("adesao") << "adesao.xlsx" << 7;
  }
  void unpackedTemplatesAreFoundAndFill() {
    QFETCH(QString, name);
    QFETCH(int, row);
    const QString found = Resources::find(name, installed(QStringLiteral("usr/bin")));
    QCOMPARE(found, QDir::cleanPath(installed(QStringLiteral("usr/share/velmora/") + name)));
    Spreadsheet::TemplateExport sheet(name, QFileInfo(found).path());
    sheet.setText(row, 2, QStringLiteral("FULANO DE TAL"));
    sheet.setAmount(row, 4, Money::fromCentavos(123456));
    const QString copy = sheet.save(m_dir.filePath(QStringLiteral("exportadas")));
    const Spreadsheet::Workbook book(copy);
    QCOMPARE(book.text(row, 2), QStringLiteral("FULANO DE TAL"));
    QCOMPARE(book.amount(row, 4), Money::fromCentavos(123456));
    if (name == u"adesao.xlsx") QCOMPARE(book.text(6, 4), QStringLiteral("Valor Comissionado"));
  }

  void desktopEntry() {
    const QString entry = installed(QStringLiteral("usr/share/applications/velmora.desktop"));
    const Result valid = tool(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(valid.code == 0 && valid.out.isEmpty() && valid.err.isEmpty(), qPrintable(described(valid)));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // the keys of each group
    QHash<QString, QHash<QString, QString>> groups;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      if (line.startsWith(u'[')) group = line.mid(1, line.size() - 2);
      else if (line.contains(u'=')) groups[group].insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    const QHash<QString, QString> keys = groups.value(QStringLiteral("Desktop Entry"));
    QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Office;Finance;"));
    // the menu's second entry opens the demo brokerage with the same program
    QCOMPARE(keys.value(QStringLiteral("Actions")), QStringLiteral("demonstracao;"));
    const QHash<QString, QString> demo = groups.value(QStringLiteral("Desktop Action demonstracao"));
    QCOMPARE(demo.value(QStringLiteral("Exec")), keys.value(QStringLiteral("Exec")) + QStringLiteral(" --demo"));
    QCOMPARE(demo.value(QStringLiteral("Name")), QStringLiteral("Abrir a demonstração"));
    // what it starts and shows is in the package
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/") + keys.value(QStringLiteral("Exec")))).isExecutable());
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/") +
                                        keys.value(QStringLiteral("Icon")) + QStringLiteral(".svg"))));
    QVERIFY2(keys.value(QStringLiteral("Comment")).contains(QStringLiteral("corretora de seguros")),
             qPrintable(keys.value(QStringLiteral("Comment"))));
  }

  // The man page reads without a formatter's warning and describes every command the program lists,
  // and its configuration file.
  void manPage() {
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                      QStringLiteral("-l"),
                                      installed(QStringLiteral("usr/share/man/man1/velmora.1.gz"))});
    QVERIFY(man.waitForFinished(60000));
    const QString page = QString::fromUtf8(man.readAllStandardOutput());
    const QString warnings = QString::fromUtf8(man.readAllStandardError());
    QVERIFY2(man.exitCode() == 0 && warnings.isEmpty(), qPrintable(warnings));
    // the formatter's hyphens become plain ones for the comparison
    const QString text = QString(page).replace(QChar(0x2010), u'-').replace(QChar(0x2011), u'-');

    const QTemporaryDir home;
    const Result help = CommandProcess::run(installed(QStringLiteral("usr/bin/velmora")), {QStringLiteral("--ajuda")},
                                            CommandProcess::environment(home.path(), QString()), 60000);
    QCOMPARE(help.code, 0);
    static const QRegularExpression command(QStringLiteral("velmora (--[a-z-]+)"));
    QStringList commands;
    for (auto m = command.globalMatch(help.out); m.hasNext();) commands << m.next().captured(1);
    QVERIFY(commands.size() > 10);
    for (const QString &c : commands)
      QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^\\s+") + QRegularExpression::escape(c) + QStringLiteral("\\b"),
                                                QRegularExpression::MultilineOption)),
               qPrintable(QStringLiteral("velmora.1 does not describe %1").arg(c)));
    QVERIFY(text.contains(QStringLiteral("velmora.ini")));
  }

  // lintian finds no error; its warnings and notes are printed for whoever reads the log.
  void lintian() {
    const Result r = tool(QStringLiteral("lintian"), {QStringLiteral("--no-tag-display-limit"), m_package});
    for (const QString &l : r.out.split(u'\n', Qt::SkipEmptyParts)) qInfo().noquote() << l;
    const QStringList errors = r.out.split(u'\n').filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY2(r.code == 0, qPrintable(described(r)));
  }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
