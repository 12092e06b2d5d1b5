/*
 * Checks installing and updating the program's database on the test server: installSchema building
 * a shared database with its first user and seed rows, SchemaInstaller reporting a failing script
 * and refusing bad names and first users, the session modes every connection gets,
 * bringSchemaUpToDate raising an older layout, and the install command fed its answers through a
 * pipe. Each test opens its own named connections from TestDatabase::serverSettings, and drops or
 * freshly opens its database first, so no test depends on rows left by another. The scalar helper
 * reads the single values most checks compare.
 */
#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/databasesetup.h"
#include "app/schemainstaller.h"
#include "common/scramble.h"
#include "tests/support/testdatabase.h"

class TestDatabaseSetup : public QObject {
  Q_OBJECT
 private slots:
  void installsOntoASharedServerWithTheGivenFirstUser();
  void reportsTheServerTextOfAFailingScript();
  void refusesAnUnusableFirstUser_data();
  void refusesAnUnusableFirstUser();
  void everyConnectionIsStrict();
  void olderInstallationIsBroughtUpToDate();
  void installCommandReadsItsAnswersFromAPipe_data();
  void installCommandReadsItsAnswersFromAPipe();
};

// Returns column 0 of the first row, or an invalid QVariant when the query fails or yields no row;
// an invalid value reads as 0 through toInt and as an empty text through toString.
static QVariant scalar(const QString &connection, const QString &sql) {
  QSqlQuery q(QSqlDatabase::database(connection));
  if (!q.exec(sql) || !q.next()) return QVariant();
  return q.value(0);
}

void TestDatabaseSetup::installsOntoASharedServerWithTheGivenFirstUser() {
  ConnectionSettings shared = TestDatabase::serverSettings();
  shared.database = QStringLiteral("t_shared_install");
  {
    // The admin connection uses the server's own settings, not the shared database, so it can drop
    // that database; the first installSchema then starts from nothing.
    ConnectionSettings server = TestDatabase::serverSettings();
    QString error;
    QVERIFY2(server.open(QStringLiteral("admin"), &error), qPrintable(error));
    QSqlQuery(QSqlDatabase::database(QStringLiteral("admin")))
        .exec(QStringLiteral("DROP DATABASE IF EXISTS t_shared_install"));
  }
  QString error;
  // The name and password are given in lower case; the checks below expect the stored name as
  // GERENTE and the password scrambled from ABC123.
  QVERIFY2(installSchema(shared, QStringLiteral("gerente"), QStringLiteral("abc123"), &error), qPrintable(error));
  // Installing again (another name offered) keeps the first user and the first rows as they are.
  QVERIFY2(installSchema(shared, QStringLiteral("OUTRO"), QStringLiteral("x"), &error), qPrintable(error));

  QVERIFY2(shared.open(QStringLiteral("shared"), &error), qPrintable(error));
  QSqlQuery q(QSqlDatabase::database(QStringLiteral("shared")));
  // Columns 2 to 12 are the eleven permission columns from cadastro to rh, checked together in the
  // loop below.
  QVERIFY(
      q.exec(QStringLiteral("SELECT nome, senha, cadastro, tabelas, usuarios, parametros, producao, individual, "
                            "pme, auto, movimentacao, financeiro, rh FROM usuarios")));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("GERENTE"));
  QCOMPARE(q.value(1).toString(), Scramble::scramble(QStringLiteral("ABC123")));
  for (int i = 2; i <= 12; ++i) QCOMPARE(q.value(i).toString(), QStringLiteral("5"));
  // A single user row: the second install did not add OUTRO.
  QVERIFY(!q.next());

  // The seed rows: one parametros row, 27 estados, the CX account, client 0 named N/I and the
  // cancelled-proposal status.
  QCOMPARE(scalar("shared", "SELECT COUNT(*) FROM parametros").toInt(), 1);
  QCOMPARE(scalar("shared", "SELECT COUNT(*) FROM estados").toInt(), 27);
  QCOMPARE(scalar("shared", "SELECT COUNT(*) FROM contascorrente WHERE conta = 'CX'").toInt(), 1);
  QCOMPARE(scalar("shared", "SELECT nome FROM seguros_clientes WHERE codigo = 0").toString(), QStringLiteral("N/I"));
  QCOMPARE(scalar("shared", "SELECT COUNT(*) FROM statusprop WHERE nome = '08-PROPOSTA CANCELADA'").toInt(), 1);
  QVERIFY(scalar("shared", "SELECT COUNT(*) FROM formapagto").toInt() > 0);
  QCOMPARE(scalar("shared", "SELECT @@lower_case_table_names").toInt(), 1);
}

void TestDatabaseSetup::reportsTheServerTextOfAFailingScript() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_setup_failing"), &error), qPrintable(error));
  SchemaInstaller installer(QSqlDatabase::database());
  // openFresh leaves an installed schema on the default connection, so apply runs on top of it.
  QVERIFY(installer.isInstalled());
  // The broken statement is the second one of the second script; the error has to name that
  // script, the statement's position and the server's syntax text.
  const bool ok = installer.apply({{QStringLiteral("050_ok.sql"), QStringLiteral("SELECT 1;")},
                                   {QStringLiteral("060_broken.sql"), QStringLiteral("SELECT 1;\nCREATE TABLE (;")}},
                                  &error);
  QVERIFY(!ok);
  QVERIFY2(error.contains(QStringLiteral("060_broken.sql")), qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("comando 2")), qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("SQL syntax")), qPrintable(error));

  QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DROP DATABASE IF EXISTS t_setup_empty"));
  // createDatabase makes an empty database, and isInstalled reports false on it.
  QVERIFY(SchemaInstaller::createDatabase(QSqlDatabase::database(), QStringLiteral("t_setup_empty"), &error));
  ConnectionSettings empty = TestDatabase::serverSettings();
  empty.database = QStringLiteral("t_setup_empty");
  QVERIFY2(empty.open(QStringLiteral("empty"), &error), qPrintable(error));
  QVERIFY(!SchemaInstaller(QSqlDatabase::database(QStringLiteral("empty"))).isInstalled());

  // A name holding a backtick and a semicolon is refused with an error containing "inválido".
  QVERIFY(!SchemaInstaller::createDatabase(QSqlDatabase::database(), QStringLiteral("x`; DROP DATABASE y"), &error));
  QVERIFY(error.contains(QStringLiteral("inválido")));
}

void TestDatabaseSetup::refusesAnUnusableFirstUser_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("password");
  // Each row sits just past a limit: a name of blanks only, a 31-character name, an empty
  // password, a 7-character password (the install command's message asks for 1 to 6).
  QTest::newRow("empty name") << "  "
                              << "ADMIN";
  QTest::newRow("name too long") << QString(31, u'A') << "ADMIN";
  QTest::newRow("empty password") << "ADMIN"
                                  << "";
  QTest::newRow("password too long") << "ADMIN"
                                     << "1234567";
}

void TestDatabaseSetup::refusesAnUnusableFirstUser() {
  QFETCH(QString, name);
  QFETCH(QString, password);
  QString error;
  // Each row gets a fresh database, so the count of 0 shows that the refusal wrote no user.
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_setup_user"), &error), qPrintable(error));
  QVERIFY(!SchemaInstaller(QSqlDatabase::database()).createFirstUser(name, password, &error));
  QVERIFY(!error.isEmpty());
  QCOMPARE(scalar(QLatin1String(QSqlDatabase::defaultConnection), "SELECT COUNT(*) FROM usuarios").toInt(), 0);
}

void TestDatabaseSetup::everyConnectionIsStrict() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(QStringLiteral("t_setup_strict"), &error), qPrintable(error));
  ConnectionSettings settings = TestDatabase::serverSettings();
  settings.database = QStringLiteral("t_setup_strict");
  QVERIFY2(settings.open(QStringLiteral("strict"), &error), qPrintable(error));
  // sql_mode comes back as one comma-separated list of mode names.
  const QStringList modes = scalar("strict", "SELECT @@SESSION.sql_mode").toString().split(u',');
  // Strict for every table kind, whatever the server's own setting; zero dates still admitted.
  QVERIFY2(modes.contains(QStringLiteral("STRICT_ALL_TABLES")), qPrintable(modes.join(u',')));
  QVERIFY(!modes.contains(QStringLiteral("NO_ZERO_DATE")));
  QVERIFY(!modes.contains(QStringLiteral("NO_ZERO_IN_DATE")));

  QSqlQuery q(QSqlDatabase::database(QStringLiteral("strict")));
  // A name longer than its 30 characters is refused, not cut; a zero date is taken as stored rows hold it.
  QVERIFY(q.exec(QStringLiteral("CREATE TABLE loose (nome VARCHAR(30), data DATE)")));
  QVERIFY(!q.exec(QStringLiteral("INSERT INTO loose (nome) VALUES (REPEAT('A', 31))")));
  QVERIFY(q.exec(QStringLiteral("INSERT INTO loose (nome, data) VALUES ('A', '0000-00-00')")));
  // Only the row with the zero date was stored; the 31-character name added none.
  QCOMPARE(scalar("strict", "SELECT COUNT(*) FROM loose").toInt(), 1);
  // Read committed: what a workstation reads after taking a lock is what the one before it committed.
  QCOMPARE(scalar("strict", "SELECT @@SESSION.tx_isolation").toString(), QStringLiteral("READ-COMMITTED"));
}

// A database an earlier version of the program installed (no run leases, no key on open installments)
// is brought up to date at the next start, its users and rows kept; a current one is left alone.
void TestDatabaseSetup::olderInstallationIsBroughtUpToDate() {
  ConnectionSettings settings = TestDatabase::serverSettings();
  settings.database = QStringLiteral("t_setup_older");
  QString error;
  {
    ConnectionSettings server = TestDatabase::serverSettings();
    QVERIFY2(server.open(QStringLiteral("admin"), &error), qPrintable(error));
    // Dropped first, so the install below gives a current database that is then turned back into
    // the older layout.
    QSqlQuery(QSqlDatabase::database(QStringLiteral("admin"))).exec(QStringLiteral("DROP DATABASE IF EXISTS t_setup_older"));
  }
  QVERIFY2(installSchema(settings, QStringLiteral("GERENTE"), QStringLiteral("abc"), &error), qPrintable(error));
  QVERIFY2(settings.open(QStringLiteral("older"), &error), qPrintable(error));
  QSqlQuery q(QSqlDatabase::database(QStringLiteral("older")));
  // Rebuilds the older layout: the lease table dropped, the index recreated without parc_aberta
  // and that column dropped, and the version rows above 1 deleted so isCurrent reports false.
  QVERIFY(q.exec(QStringLiteral("DROP TABLE trava_execucao")));
  QVERIFY(q.exec(QStringLiteral("ALTER TABLE docreceber DROP INDEX ix_docreceber_cliente_doc_parc, DROP COLUMN "
                                "parc_aberta, ADD KEY ix_docreceber_cliente_doc_parc (cliente, doc, parc)")));
  QVERIFY(q.exec(QStringLiteral("DELETE FROM versao_esquema WHERE versao > 1")));
  QVERIFY(!SchemaInstaller(QSqlDatabase::database(QStringLiteral("older"))).isCurrent());

  QVERIFY2(bringSchemaUpToDate(settings, &error), qPrintable(error));
  QVERIFY(SchemaInstaller(QSqlDatabase::database(QStringLiteral("older"))).isCurrent());
  QCOMPARE(scalar("older", "SELECT COUNT(*) FROM trava_execucao").toInt(), 0);
  // GROUP_CONCAT ordered by seq_in_index gives the index's columns in key order; after the update
  // parc_aberta is the fourth.
  QCOMPARE(scalar("older", "SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) "
                           "FROM information_schema.statistics WHERE table_schema = DATABASE() "
                           "AND index_name = 'ix_docreceber_cliente_doc_parc'")
               .toString(),
           QStringLiteral("cliente,doc,parc,parc_aberta"));
  // MAX(non_unique) of 0 means every row of the index is unique, so the update made the key
  // unique.
  QCOMPARE(scalar("older", "SELECT MAX(non_unique) FROM information_schema.statistics WHERE table_schema = "
                           "DATABASE() AND index_name = 'ix_docreceber_cliente_doc_parc'")
               .toInt(),
           0);
  // the users as they were: no ADMIN added beside the first user
  QCOMPARE(scalar("older", "SELECT GROUP_CONCAT(nome) FROM usuarios").toString(), QStringLiteral("GERENTE"));

  // a current database is not touched: a table dropped by hand stays dropped
  QVERIFY(q.exec(QStringLiteral("DROP TABLE trava_execucao")));
  QVERIFY2(bringSchemaUpToDate(settings, &error), qPrintable(error));
  // The query fails because the table is still missing: bringSchemaUpToDate ran no script on a
  // current database.
  QVERIFY(!q.exec(QStringLiteral("SELECT 1 FROM trava_execucao")));
  // q is released before the close, so no query still refers to the connection when it is closed.
  q = QSqlQuery();
  QSqlDatabase::database(QStringLiteral("older")).close();
}

void TestDatabaseSetup::installCommandReadsItsAnswersFromAPipe_data() {
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QString>("user");  // empty: refused
  QTest::addColumn<QString>("password");
  // The answers go as lines, the user's name first and then the password.
  QTest::newRow("ADMIN / ADMIN") << QByteArray("ADMIN\nADMIN\n") << "ADMIN"
                                 << "ADMIN";
  // The input ends after the name; the command is expected to exit with 1, print the password
  // message and create no database.
  QTest::newRow("the input ends before the password") << QByteArray("ADMIN\n") << QString() << QString();
}

void TestDatabaseSetup::installCommandReadsItsAnswersFromAPipe() {
  QFETCH(QByteArray, input);
  QFETCH(QString, user);
  QFETCH(QString, password);
  const QString database = QStringLiteral("t_install_pipe");
  QString error;
  QVERIFY2(TestDatabase::serverSettings().open(QStringLiteral("admin"), &error), qPrintable(error));
  QSqlQuery(QSqlDatabase::database(QStringLiteral("admin"))).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + database);

  // The temporary directory holds velmora/velmora.ini naming the socket, database and user; the
  // command is started with XDG_CONFIG_HOME pointing there.
  QTemporaryDir config;
  QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("velmora"))));
  {
    const ConnectionSettings server = TestDatabase::serverSettings();
    QSettings ini(config.filePath(QStringLiteral("velmora/velmora.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/socket"), server.socket);
    ini.setValue(QStringLiteral("database/name"), database);
    ini.setValue(QStringLiteral("database/user"), server.user);
  }
  QProcess command;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  command.setProcessEnvironment(environment);
  // The command's binary sits in the same directory as this test's.
  command.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_servercopy"),
                {QStringLiteral("--instalar-banco")});
  command.write(input);
  // Closing the write channel gives the command end of input, which the second row relies on.
  command.closeWriteChannel();
  QVERIFY(command.waitForFinished(60000));
  const QString errors = QString::fromUtf8(command.readAllStandardError());
  // Exit code 1 when the answers are refused, 0 when installed.
  QCOMPARE(command.exitCode(), user.isEmpty() ? 1 : 0);

  const QString exists = QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'");
  if (user.isEmpty()) {
    QVERIFY2(errors.contains(QStringLiteral("Informe uma senha de 1 a 6 caracteres.")), qPrintable(errors));
    // No database of that name exists on the server.
    QCOMPARE(scalar(QStringLiteral("admin"), exists.arg(database)).toInt(), 0);  // nothing written
    return;
  }
  QVERIFY2(errors.isEmpty(), qPrintable(errors));
  ConnectionSettings installed = TestDatabase::serverSettings();
  installed.database = database;
  QVERIFY2(installed.open(QStringLiteral("installed"), &error), qPrintable(error));
  QSqlQuery q(QSqlDatabase::database(QStringLiteral("installed")));
  QVERIFY(q.exec(QStringLiteral("SELECT nome, senha FROM usuarios")));
  QVERIFY(q.next());
  // The stored name is the one typed, with the password kept scrambled.
  QCOMPARE(q.value(0).toString(), user);
  QCOMPARE(q.value(1).toString(), Scramble::scramble(password));
  QVERIFY(!q.next());
  // The newest version row equals kSchemaVersion: the fresh install left the schema current.
  QCOMPARE(scalar(QStringLiteral("installed"), "SELECT MAX(versao) FROM versao_esquema").toInt(),
           SchemaInstaller::kSchemaVersion);
}

QTEST_GUILESS_MAIN(TestDatabaseSetup)
#include "tst_databasesetup.moc"
