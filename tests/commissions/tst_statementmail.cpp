// The producer's statement of account by e-mail, to a TLS SMTP server on loopback: the producer and the
// finance mailbox get one message with the text and the statement's PDF; a producer without an address, a
// period without entries, a refused recipient and a server that never answers send nothing (or say the
// server's words, in time) and leave no audit row; and `velmora --enviar-extratos` over several producers
// prints each outcome.
#include <QtTest>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include "commissions/statementmailer.h"
#include "common/scramble.h"
#include "data/session.h"
#include "tests/common/mail/smtpfixture.h"
#include "tests/production/core/commandprocess.h"
#include "tests/support/testdatabase.h"

namespace {

// Database name shared by this process and the config written for the velmora command, so both
// work on the same rows.
const QString kDatabase = QStringLiteral("t_tst_statementmail");
// Finance mailbox: copied on each message and quoted in its body.
const QString kFinance = QStringLiteral("financeiro@corretora.example");
// Server password; tests check it never reaches audit rows, errors or command output.
const QString kPassword = QStringLiteral("Xy9-senha-smtp");
// March 2026, the period of every ledger entry seeded.
const QDate kStart(2026, 3, 1), kEnd(2026, 3, 31);

}  // namespace

// Qt Test fixture: initTestCase seeds three producers with two March credits each and a TLS
// certificate, init empties the audit table before each test, and each test starts its own
// loopback SMTP server, so tests share the seeded rows but not a server.
class TestStatementMail : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void producerAndFinanceReceiveTheStatement();
  void nothingGoesWithoutAddressOrStatement_data();
  void nothingGoesWithoutAddressOrStatement();
  void failuresQuoteTheServerInTime_data();
  void failuresQuoteTheServerInTime();
  void commandSendsToEveryProducerOfThePeriod();
  void commandRefusesAWrongDate();

 private:
  // Settings for the loopback server on port, trusting localhost.pem in the temporary folder;
  // timeout is in seconds.
  Mail::Settings settings(int port, int timeout = 20) const;
  // `folder`/velmora/velmora.ini with the database and the [email] of the server on `port`
  bool writeConfig(const QString &folder, int port) const;
  // Text of the statement PDF when the message has exactly one attachment, otherwise a marker
  // naming the count so the failing check shows it.
  QString statementText(const QJsonObject &message) const;

  QTemporaryDir dir_;
  // Codes of the three producers and of the insurer ACME.
  int ana_ = 0, bia_ = 0, caio_ = 0, acme_ = 0;
};

void TestStatementMail::initTestCase() {
  QString error;
  QVERIFY2(TestDatabase::openFresh(kDatabase, &error), qPrintable(error));
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Session::instance().login(QStringLiteral("OPERADOR"));
  QVERIFY(dir_.isValid());
  QVERIFY2(SmtpFixture::makeCertificate(dir_.path(), QStringLiteral("localhost"),
                                        QStringLiteral("DNS:localhost,IP:127.0.0.1"), &error),
           qPrintable(error));
  // User EXTRATOS, its password stored scrambled; the command tests log in as this user.
  QVERIFY(run("insert into usuarios (nome, senha, movimentacao) values ('EXTRATOS', ?, '5')",
              {Scramble::scramble("SEGR3D")}));
  auto producer = [](const char *apelido, const char *email) {
    return insertRow(QStringLiteral("fornecedores"), {{QStringLiteral("tipo"), QStringLiteral("J")},
                                                      {QStringLiteral("apelido"), QString::fromUtf8(apelido)},
                                                      {QStringLiteral("nome"), QString::fromUtf8(apelido) + " LTDA"},
                                                      {QStringLiteral("banco"), QStringLiteral("341")},
                                                      {QStringLiteral("email"), QString::fromUtf8(email)}});
  };
  ana_ = producer("ANA REPASSES", "ana@repasse.example");
  bia_ = producer("BIA CORRETAGEM", "bia@repasse.example");
  // CAIO has an empty address, which drives the no address case and the command's sem e-mail line.
  caio_ = producer("CAIO SEM EMAIL", "");
  acme_ = insertRow(QStringLiteral("clientes"),
                    {{QStringLiteral("nome"), QStringLiteral("ACME SAUDE")}, {QStringLiteral("fantasia"), QStringLiteral("ACME")}});
  QVERIFY(ana_ && bia_ && caio_ && acme_);
  const int insured = insertRow(QStringLiteral("seguros_clientes"), {{QStringLiteral("nome"), QStringLiteral("JOSÉ DA SILVA")}});
  // Each producer gets credits on the 5th and the 20th: 1.234,56 + 10,00 = 1.244,56, the total its
  // statement must show.
  for (int producer : {ana_, bia_, caio_})
    for (const auto &[day, credit] : {std::pair{5, 1234.56}, std::pair{20, 10.0}})
      QVERIFY(insertRow(QStringLiteral("conta_produtor"), {{QStringLiteral("data"), QDate(2026, 3, day)},
                                                           {QStringLiteral("repasse"), producer},
                                                           {QStringLiteral("vendedor"), producer},
                                                           {QStringLiteral("seguradora"), acme_},
                                                           {QStringLiteral("segurado"), insured},
                                                           {QStringLiteral("credito"), credit},
                                                           {QStringLiteral("debito"), 0.0},
                                                           {QStringLiteral("historico"), QStringLiteral("Pgto Com. Parc. 1")}}));
}

// Runs before each test so every audit count below starts from zero.
void TestStatementMail::init() { QVERIFY(run("delete from rastro")); }

Mail::Settings TestStatementMail::settings(int port, int timeout) const {
  Mail::Settings s;
  s.server = QStringLiteral("localhost");
  s.port = port;
  s.user = QStringLiteral("extratos");
  s.password = kPassword;
  s.sender = QStringLiteral("extratos@corretora.example");
  s.finance = kFinance;
  s.ca = dir_.filePath(QStringLiteral("localhost.pem"));
  s.timeoutSeconds = timeout;
  return s;
}

bool TestStatementMail::writeConfig(const QString &folder, int port) const {
  // CommandProcess::writeConfig writes the database part first; the [email] keys are added to the
  // same file after it.
  if (!CommandProcess::writeConfig(folder, kDatabase)) return false;
  QSettings ini(folder + QStringLiteral("/velmora/velmora.ini"), QSettings::IniFormat);
  const Mail::Settings s = settings(port);
  ini.setValue("email/servidor", s.server);
  ini.setValue("email/porta", s.port);
  ini.setValue("email/seguranca", "ssl");
  ini.setValue("email/usuario", s.user);
  ini.setValue("email/senha", s.password);
  ini.setValue("email/remetente", s.sender);
  ini.setValue("email/financeiro", s.finance);
  ini.setValue("email/ca", s.ca);
  ini.setValue("email/tempo_limite", 20);
  // sync flushes to disk so the status reports a failed write before the command reads the file.
  ini.sync();
  return ini.status() == QSettings::NoError;
}

QString TestStatementMail::statementText(const QJsonObject &message) const {
  const QJsonArray attachments = message.value("attachments").toArray();
  if (attachments.size() != 1) return QStringLiteral("<%1 attachments>").arg(attachments.size());
  return SmtpFixture::pdfText(attachments[0].toObject().value("path").toString());
}

void TestStatementMail::producerAndFinanceReceiveTheStatement() {
  SmtpFixture::Server server;
  QString error;
  // This server demands the login extratos with the password, so authentication is exercised too.
  QVERIFY2(server.start(dir_.path(), "ssl", "localhost", {"--user", "extratos", "--password", kPassword}, &error),
           qPrintable(error));
  const Mail::Settings s = settings(server.port());
  StatementMailer::Prepared prepared;
  const Report::Values values{{"de", kStart}, {"ate", kEnd}, {"repasse", ana_}};
  // prepare and send return an empty string on success and the message to show otherwise.
  QCOMPARE(StatementMailer::prepare(QSqlDatabase::database(), s, values, &prepared), QString());
  int waited = 0;
  QCOMPARE(StatementMailer::send(QSqlDatabase::database(), s, prepared, [&] { ++waited; }), QString());
  const QList<QJsonObject> received = server.received();
  QCOMPARE(received.size(), 1);
  const QJsonObject m = received.first();
  // The producer first, then the finance mailbox, both on one message.
  QCOMPARE(m.value("rcpt_tos").toVariant().toStringList(), (QStringList{"ana@repasse.example", kFinance}));
  QCOMPARE(m.value("subject").toString(), QStringLiteral("Extrato de Comissão"));
  // A rule of 96 equals signs above and below the period line.
  const QString rule(96, u'=');
  // SMTP carries CRLF line ends; they become plain newlines before comparing.
  QCOMPARE(m.value("body").toString().replace("\r\n", "\n"),
           QStringLiteral("Olá ANA REPASSES!\n\n") + rule +
               "\nSegue em anexo o relatório do pagamento das comissões, no período de 01/03/2026 à 31/03/2026\n" +
               rule +
               "\nOBS: E-mail disparado automaticamente pelo sistema, favor não responder o mesmo, caso necessite\n"
               "entrar em contato, envie o e-mail para: " +
               kFinance + "\n");
  const QString pdf = statementText(m);
  QVERIFY2(pdf.contains(QStringLiteral("Extrato de Conta de 01/03/2026 à 31/03/2026")), qPrintable(pdf));
  QVERIFY2(pdf.contains(QStringLiteral("Repasse:ANA REPASSES")), qPrintable(pdf));
  QVERIFY2(pdf.contains(QStringLiteral("JOSÉ DA SILVA")) && pdf.contains(QStringLiteral("1.244,56")), qPrintable(pdf));
  // one audit row: the producer, the addresses and the period, never the password
  QCOMPARE(firstColumn("select concat(rotina, '|', historico, '|', favorecido, '|', obs) from rastro"),
           QStringList{QStringLiteral("EMAIL EXTRATO|Extrato de 01/03/2026 à 31/03/2026 - ANA REPASSES|%1|"
                                      "ana@repasse.example, %2")
                           .arg(ana_)
                           .arg(kFinance)});
  // Neither historico nor obs of any audit row holds the password.
  QCOMPARE(rows("select count(*) from rastro where concat(historico, obs) like ?", {"%" + kPassword + "%"}), 0);
}

void TestStatementMail::nothingGoesWithoutAddressOrStatement_data() {
  QTest::addColumn<int>("producer");  // 0: none chosen
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QString>("said");
  // Producer 3 stands for CAIO and 1 for ANA, mapped in the test body.
  QTest::newRow("no address") << 3 << kStart << "Repasse sem E-mail!!!";
  QTest::newRow("no producer") << 0 << kStart << "Filtre um Repasse!!!";
  QTest::newRow("no period") << 1 << QDate() << "Filtre um Período e um Repasse!!!";
  // From 21/03 the period holds none of the entries of the 5th and the 20th.
  QTest::newRow("no entries: no PDF") << 1 << QDate(2026, 3, 21) << "Registros Inexistentes";
}

void TestStatementMail::nothingGoesWithoutAddressOrStatement() {
  QFETCH(int, producer);
  QFETCH(QDate, start);
  QFETCH(QString, said);
  SmtpFixture::Server server;
  QString error;
  QVERIFY2(server.start(dir_.path(), "ssl", "localhost", {}, &error), qPrintable(error));
  const int code = producer == 3 ? caio_ : producer == 1 ? ana_ : 0;
  // The end date always; de only when the row's start date is valid.
  Report::Values values{{"ate", kEnd}};
  if (start.isValid()) values.set("de", start);
  if (code) values.set("repasse", code);
  StatementMailer::Prepared prepared;
  QCOMPARE(StatementMailer::prepare(QSqlDatabase::database(), settings(server.port()), values, &prepared), said);
  // A refused prepare leaves the message without recipients.
  QVERIFY(prepared.message.to.isEmpty());
  QVERIFY(server.received().isEmpty());
  QCOMPARE(rows("select count(*) from rastro"), 0);
}

void TestStatementMail::failuresQuoteTheServerInTime_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QStringList>("extra");
  QTest::addColumn<QString>("serverText");
  // The server refuses ANA's address with that text.
  QTest::newRow("recipient refused") << "ssl" << QStringList{"--refuse", "ana@repasse.example"}
                                     << "destinatario recusado";
  // The row's server never answers, so only the timeout ends the send.
  QTest::newRow("server never answers") << "silent" << QStringList{} << "timed out";
}

void TestStatementMail::failuresQuoteTheServerInTime() {
  QFETCH(QString, mode);
  QFETCH(QStringList, extra);
  QFETCH(QString, serverText);
  SmtpFixture::Server server;
  QString error;
  QVERIFY2(server.start(dir_.path(), mode, "localhost", extra, &error), qPrintable(error));
  // A 3-second timeout keeps the failing cases short.
  const Mail::Settings s = settings(server.port(), 3);
  StatementMailer::Prepared prepared;
  QCOMPARE(StatementMailer::prepare(QSqlDatabase::database(), s,
                                    {{"de", kStart}, {"ate", kEnd}, {"repasse", ana_}}, &prepared),
           QString());
  QElapsedTimer clock;
  clock.start();
  int waited = 0;
  const QString failure = StatementMailer::send(QSqlDatabase::database(), s, prepared, [&] { ++waited; });
  // Must end within the 3 s timeout plus 2,5 s of slack.
  QVERIFY2(clock.elapsed() < 3000 + 2500, qPrintable(QString::number(clock.elapsed())));
  // The failure carries a fixed prefix and the server's own words, compared without case.
  QVERIFY2(failure.startsWith(QStringLiteral("Falha ao enviar o E-mail. Erros: ")), qPrintable(failure));
  QVERIFY2(failure.contains(serverText, Qt::CaseInsensitive), qPrintable(failure));
  QVERIFY(!failure.contains(kPassword));
  if (mode == QLatin1String("silent")) QVERIFY(waited > 5);  // the caller's window kept alive meanwhile
  QVERIFY(server.received().isEmpty());
  QCOMPARE(rows("select count(*) from rastro"), 0);
}

void TestStatementMail::commandSendsToEveryProducerOfThePeriod() {
  SmtpFixture::Server server;
  QString error;
  QVERIFY2(server.start(dir_.path(), "ssl", "localhost", {"--user", "extratos", "--password", kPassword}, &error),
           qPrintable(error));
  const QString folder = dir_.filePath(QStringLiteral("config"));
  QVERIFY(writeConfig(folder, server.port()));
  // Runs the real executable over the March period as user EXTRATOS, with a 120 s limit and the
  // config in folder.
  const CommandProcess::Result r =
      CommandProcess::run(VELMORA_EXECUTABLE,
                          {"--enviar-extratos", "--de", "01/03/2026", "--ate", "31/03/2026", "--usuario", "EXTRATOS"},
                          folder, "segr3d", 120000);
  QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
  const QStringList lines = r.out.trimmed().split(u'\n');
  // One line per producer in this order, then the count; CAIO, without an address, is reported but
  // not counted.
  QCOMPARE(lines, (QStringList{"ANA REPASSES: enviado (ana@repasse.example, " + kFinance + ")",
                               "BIA CORRETAGEM: enviado (bia@repasse.example, " + kFinance + ")",
                               "CAIO SEM EMAIL: sem e-mail", "e-mails enviados: 2"}));
  const QList<QJsonObject> received = server.received();
  QCOMPARE(received.size(), 2);
  // The second message received is BIA's.
  QVERIFY(statementText(received[1]).contains(QStringLiteral("Repasse:BIA CORRETAGEM")));
  // Each message sent leaves one audit row under the operator EXTRATOS.
  QCOMPARE(rows("select count(*) from rastro where rotina = 'EMAIL EXTRATO' and operador = 'EXTRATOS'"), 2);

  // the server refuses one producer's address: the others go, the refusal is printed, exit 1
  SmtpFixture::Server refusing;
  QVERIFY2(refusing.start(dir_.path(), "ssl", "localhost",
                          {"--user", "extratos", "--password", kPassword, "--refuse", "bia@repasse.example"}, &error),
           qPrintable(error));
  // Points the config at the refusing server.
  QVERIFY(writeConfig(folder, refusing.port()));
  // Producers are given by name in the order BIA, ANA, NINGUEM; NINGUEM matches no producer.
  const CommandProcess::Result refused = CommandProcess::run(
      VELMORA_EXECUTABLE,
      {"--enviar-extratos", "--de", "01/03/2026", "--ate", "31/03/2026", "--repasse", "BIA CORRETAGEM", "--repasse",
       "ANA REPASSES", "--repasse", "NINGUEM", "--usuario", "EXTRATOS"},
      folder, "segr3d", 120000);
  // Exit 1 when any producer failed, even though others were sent.
  QCOMPARE(refused.code, 1);
  QVERIFY2(refused.out.contains(QStringLiteral("BIA CORRETAGEM: Falha ao enviar o E-mail. Erros: ")) &&
               refused.out.contains(QStringLiteral("destinatario recusado")),
           qPrintable(refused.out));
  QVERIFY2(refused.out.contains(QStringLiteral("ANA REPASSES: enviado")), qPrintable(refused.out));
  QVERIFY2(refused.out.contains(QStringLiteral("NINGUEM: Vendedor(a) não Localizado(a)")), qPrintable(refused.out));
  // Only ANA's message arrived.
  QCOMPARE(refusing.received().size(), 1);
  QVERIFY(!refused.out.contains(kPassword) && !refused.err.contains(kPassword));
}

void TestStatementMail::commandRefusesAWrongDate() {
  const QString folder = dir_.filePath(QStringLiteral("config"));
  // The port does not matter here: the run must stop on the date.
  QVERIFY(writeConfig(folder, 1));
  const CommandProcess::Result r = CommandProcess::run(
      VELMORA_EXECUTABLE, {"--enviar-extratos", "--de", "31/02/2026", "--ate", "31/03/2026", "--usuario", "EXTRATOS"},
      folder, "segr3d");
  // 31/02/2026 is no date: exit code 2 and the message on standard error.
  QCOMPARE(r.code, 2);
  QVERIFY2(r.err.contains(QStringLiteral("Data Inválida! 31/02/2026")), qPrintable(r.err));
}

QTEST_MAIN(TestStatementMail)
#include "tst_statementmail.moc"
