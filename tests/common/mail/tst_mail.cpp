// Sending e-mail against a TLS SMTP server on loopback: what is accepted arrives whole (subject, body and
// attachment decoded), and every way it must not go (an untrusted certificate, another host's certificate,
// a server without TLS, a refused recipient or password, a server that never answers) fails with the
// server's words, in time, without the password in the message.
#include <QtTest>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include "common/mail/mail.h"
#include "tests/common/mail/smtpfixture.h"

namespace {

// The password both the fixture server demands (through --user/--password) and the settings carry.
// Both settingsFromIni and send assert it never appears in check()'s text or in a send error, even
// for rows that fail.
const QString kPassword = QStringLiteral("s3gr3d0-Xyz");

// The one message every send row sends: two recipients, the second being the sender's own address,
// non-ASCII subject and body, and a run of 96 '=' signs that must come back unchanged. The
// attachment is built with an explicit length so the bytes after its embedded zero byte stay in it
// and must arrive.
Mail::Message sample() {
  return {.from = QStringLiteral("financeiro@corretora.example"),
          .to = {QStringLiteral("produtor@repasse.example"), QStringLiteral("financeiro@corretora.example")},
          .subject = QStringLiteral("Extrato de Comissão"),
          .body = QStringLiteral("Olá REPASSE!\n\n") + QString(96, u'=') + QStringLiteral("\nlinha três"),
          .attachments = {{QStringLiteral("Extrato de Comissão.pdf"), QByteArray("%PDF-1.4 conteúdo\x00\x01", 21)}}};
}

}  // namespace

// Data-driven slots: each *_data fills a table and the matching slot runs once per row. All share
// the one temporary directory.
class TestMail : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void addresses_data();
  void addresses();
  void settingsFromIni_data();
  void settingsFromIni();
  void send_data();
  void send();

 private:
  // Holds the certificates made once in initTestCase, the velmora.ini each settingsFromIni row
  // rewrites, and each server run's recebidos-N folder. It is removed when the test object goes.
  QTemporaryDir dir_;
};

// Runs once before every row and makes three certificates. "localhost" is what the accepting
// servers show and the settings trust. "outra" names the same hosts with a different self-signed
// key, so trusting localhost.pem must reject it. "elsewhere.example" is trusted but names only
// another host, so the name check must fail.
void TestMail::initTestCase() {
  QVERIFY(dir_.isValid());
  QVERIFY2(!SmtpFixture::python().isEmpty(), "python3 is missing");
  QString error;
  QVERIFY2(SmtpFixture::makeCertificate(dir_.path(), QStringLiteral("localhost"),
                                        QStringLiteral("DNS:localhost,IP:127.0.0.1"), &error),
           qPrintable(error));
  QVERIFY2(SmtpFixture::makeCertificate(dir_.path(), QStringLiteral("outra"),
                                        QStringLiteral("DNS:localhost,IP:127.0.0.1"), &error),
           qPrintable(error));
  QVERIFY2(SmtpFixture::makeCertificate(dir_.path(), QStringLiteral("elsewhere.example"),
                                        QStringLiteral("DNS:elsewhere.example"), &error),
           qPrintable(error));
}

// Only one bare address passes. List separators, a CRLF that would add a Bcc header, a display
// name, and broken local or domain parts must all be refused.
void TestMail::addresses_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<bool>("valid");
  QTest::newRow("plain") << "produtor@repasse.com.br" << true;
  QTest::newRow("plus and dots") << "ana.souza+extrato@x.example" << true;
  QTest::newRow("two addresses") << "a@x.example,b@y.example" << false;
  QTest::newRow("two by semicolon") << "a@x.example;b@y.example" << false;
  QTest::newRow("line break") << "a@x.example\r\nBcc: c@y.example" << false;
  QTest::newRow("blank inside") << "a b@x.example" << false;
  QTest::newRow("display name") << "Ana <a@x.example>" << false;
  QTest::newRow("no domain") << "a@" << false;
  QTest::newRow("no at") << "a.x.example" << false;
  QTest::newRow("two at") << "a@b@x.example" << false;
  QTest::newRow("double dot") << "a..b@x.example" << false;
  QTest::newRow("empty") << "" << false;
}

void TestMail::addresses() {
  QFETCH(QString, address);
  QFETCH(bool, valid);
  QCOMPARE(Mail::isAddress(address), valid);
}

void TestMail::settingsFromIni_data() {
  QTest::addColumn<QStringList>("lines");  // key=value of [email]
  QTest::addColumn<QString>("problem");    // a piece of check()'s text, empty when valid
  QTest::addColumn<int>("port");
  // A complete valid [email] section. Rows append keys or cut one out: mid(1) drops servidor, and
  // mid(0, 4) drops senha but keeps usuario.
  const QStringList base{"servidor=smtp.corretora.example", "remetente=extratos@corretora.example",
                         "financeiro=financeiro@corretora.example", "usuario=extratos", "senha=" + kPassword};
  // No seguranca means ssl on 465, starttls means 587, and an explicit porta wins. The failing
  // rows still expect 465, so the default port is filled in whether or not check() finds a
  // problem.
  QTest::newRow("ssl by default, port 465") << base << "" << 465;
  QTest::newRow("starttls, port 587") << (base + QStringList{"seguranca=starttls"}) << "" << 587;
  QTest::newRow("port given") << (base + QStringList{"seguranca=ssl", "porta=2465"}) << "" << 2465;
  QTest::newRow("no server") << base.mid(1) << "servidor" << 465;
  QTest::newRow("plain text asked") << (base + QStringList{"seguranca=nenhuma"}) << "seguranca" << 465;
  // The quotes make QSettings read the comma as text in one value rather than as a list. check()
  // must then refuse two addresses in one field.
  QTest::newRow("two finance mailboxes")
      << QStringList{base[0], base[1], "financeiro=\"a@x.example,b@x.example\"", base[3], base[4]} << "financeiro"
      << 465;
  QTest::newRow("user without password") << base.mid(0, 4) << "senha" << 465;
}

void TestMail::settingsFromIni() {
  QFETCH(QStringList, lines);
  QFETCH(QString, problem);
  QFETCH(int, port);
  const QString path = dir_.filePath(QStringLiteral("velmora.ini"));
  QFile f(path);
  // Every row reuses the same file; Truncate keeps the previous row's keys from lingering.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(("[email]\n" + lines.join(u'\n') + u'\n').toUtf8());
  f.close();
  const Mail::Settings s = Mail::Settings::fromIni(path);
  const QString check = s.check();
  if (problem.isEmpty())
    QVERIFY2(check.isEmpty(), qPrintable(check));
  else
    QVERIFY2(check.contains(problem), qPrintable(check));
  QVERIFY(!check.contains(kPassword));
  QCOMPARE(s.port, port);
}

void TestMail::send_data() {
  QTest::addColumn<QString>("mode");         // the server's
  QTest::addColumn<QString>("certificate");  // the server shows
  QTest::addColumn<QString>("trusted");      // the settings' ca; empty: the system's authorities
  QTest::addColumn<QString>("security");     // ssl or starttls, the settings'
  QTest::addColumn<QStringList>("extra");    // the server's options
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("failure");  // a piece of the error; empty when it must be accepted
  // Makes the server require this login. The plain and silent rows pass no options, so their
  // server asks for none.
  const QStringList auth{"--user", "extratos", "--password", kPassword};
  QTest::newRow("implicit TLS accepted") << "ssl" << "localhost" << "localhost" << "ssl" << auth << kPassword << "";
  QTest::newRow("STARTTLS accepted") << "starttls" << "localhost" << "localhost" << "starttls" << auth << kPassword
                                     << "";
  QTest::newRow("untrusted certificate") << "ssl" << "outra" << "localhost" << "ssl" << auth << kPassword << "SSL";
  // No ca is set, so only the system's authorities are trusted, and they do not know the
  // self-signed localhost certificate.
  QTest::newRow("system authorities do not know it") << "ssl" << "localhost" << "" << "ssl" << auth << kPassword
                                                      << "SSL";
  QTest::newRow("another host's certificate")
      << "ssl" << "elsewhere.example" << "elsewhere.example" << "ssl" << auth << kPassword << "SSL";
  // The server offers no TLS while the settings ask for STARTTLS. The send must stop with an error
  // naming TLS rather than go on in the clear.
  QTest::newRow("server without TLS") << "plain" << "" << "localhost" << "starttls" << QStringList{} << kPassword
                                      << "TLS";
  QTest::newRow("recipient refused")
      << "ssl" << "localhost" << "localhost" << "ssl"
      << (auth + QStringList{"--refuse", "produtor@repasse.example"}) << kPassword << "destinatario recusado";
  // A wrong password must surface the server's 535 reply in the error.
  QTest::newRow("password refused") << "ssl" << "localhost" << "localhost" << "ssl" << auth << "errada" << "535";
  // The server never replies. The error must say "timed out", and the elapsed-time check below
  // bounds how long that takes.
  QTest::newRow("server never answers") << "silent" << "" << "localhost" << "ssl" << QStringList{} << kPassword
                                        << "timed out";
}

void TestMail::send() {
  QFETCH(QString, mode);
  QFETCH(QString, certificate);
  QFETCH(QString, trusted);
  QFETCH(QString, security);
  QFETCH(QStringList, extra);
  QFETCH(QString, password);
  QFETCH(QString, failure);
  SmtpFixture::Server server;
  QString error;
  // start() returns only once the script prints its PORT line, so the port read on the next lines
  // is the one it listens on.
  QVERIFY2(server.start(dir_.path(), mode, certificate, extra, &error), qPrintable(error));
  Mail::Settings s;
  s.server = QStringLiteral("localhost");
  s.port = server.port();
  // Any security value other than "ssl" maps to StartTls; the table only uses ssl and starttls.
  s.security = security == QLatin1String("ssl") ? Mail::Security::Ssl : Mail::Security::StartTls;
  s.user = QStringLiteral("extratos");
  s.password = password;
  s.sender = QStringLiteral("financeiro@corretora.example");
  s.finance = s.sender;
  if (!trusted.isEmpty()) s.ca = dir_.filePath(trusted + QStringLiteral(".pem"));
  // The 3 s timeout here is what the bound below allows for: 3000 ms plus 2500 ms of slack. Every
  // row, the silent one included, must finish inside 5.5 s.
  s.timeoutSeconds = 3;
  const Mail::Message message = sample();
  QElapsedTimer clock;
  clock.start();
  const bool sent = Mail::send(s, message, &error);
  const qint64 elapsed = clock.elapsed();
  QVERIFY2(elapsed < 3000 + 2500, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
  QVERIFY(!error.contains(kPassword));
  if (!failure.isEmpty()) {
    QVERIFY2(!sent, "accepted where it must fail");
    QVERIFY2(error.contains(failure, Qt::CaseInsensitive), qPrintable(error));
    // A refused send must leave no message-1.json behind. received() stops at the first missing
    // file, so any accepted message would show here.
    QVERIFY(server.received().isEmpty());
    return;
  }
  QVERIFY2(sent, qPrintable(error));
  const QList<QJsonObject> received = server.received();
  QCOMPARE(received.size(), 1);
  const QJsonObject m = received.first();
  // Flags written by the server script: the STARTTLS row must have upgraded to TLS and logged in
  // before the message was accepted.
  QVERIFY(m.value("tls").toBool());
  QVERIFY(m.value("authenticated").toBool());
  QCOMPARE(m.value("mail_from").toString(), message.from);
  // The envelope recipients must equal message.to in order, both addresses, even though one is
  // also the sender.
  QCOMPARE(m.value("rcpt_tos").toVariant().toStringList(), message.to);
  QCOMPARE(m.value("subject").toString(), message.subject);
  // The server hands the body back with CRLF line ends. They are turned into LF and the ends
  // trimmed before comparing with the LF text of sample().
  QCOMPARE(m.value("body").toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(), message.body);
  const QJsonArray attachments = m.value("attachments").toArray();
  QCOMPARE(attachments.size(), 1);
  // The server stores each attachment in a file and reports its path. The bytes read back must
  // match exactly, zero byte included.
  QCOMPARE(attachments[0].toObject().value("type").toString(), QStringLiteral("application/pdf"));
  QFile a(attachments[0].toObject().value("path").toString());
  QVERIFY(a.open(QIODevice::ReadOnly));
  QCOMPARE(a.readAll(), message.attachments.first().data);
}

QTEST_GUILESS_MAIN(TestMail)
#include "tst_mail.moc"
