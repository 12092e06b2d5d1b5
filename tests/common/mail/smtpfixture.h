#pragma once
// A TLS SMTP server on loopback (tests/common/mail/smtpserver.py, over Debian's python3-aiosmtpd) and the
// certificates it shows, made by the test with openssl: what the mail tests send to and read back.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

namespace SmtpFixture {

// Debian's python3 (which has aiosmtpd), else the first one on the path.
inline QString python() {
  QString p = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  return p.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : p;
}

inline QString script() {
  return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/common/mail/smtpserver.py");
}

// A self-signed certificate and its key, `folder`/<name>.pem and `folder`/<name>.key, for the names in
// `altNames` ("DNS:localhost,IP:127.0.0.1"). False with openssl's text in *error.
inline bool makeCertificate(const QString &folder, const QString &name, const QString &altNames, QString *error) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=") + altNames, QStringLiteral("-keyout"),
                 folder + QLatin1Char('/') + name + QStringLiteral(".key"), QStringLiteral("-out"),
                 folder + QLatin1Char('/') + name + QStringLiteral(".pem")});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
    *error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAllStandardError()) + openssl.errorString();
    return false;
  }
  return true;
}

// One server run: started by start(), stopped when destroyed.
class Server {
 public:
  ~Server() { stop(); }
  // mode: ssl, starttls, plain or silent; certificate: the name made by makeCertificate in `folder`.
  // Messages land in `folder`/<out>. False with the reason in *error.
  bool start(const QString &folder, const QString &mode, const QString &certificate, const QStringList &extra,
             QString *error) {
    out_ = folder + QStringLiteral("/recebidos-") + QString::number(++runs_);
    QDir(out_).removeRecursively();
    QDir().mkpath(out_);
    QStringList arguments{script(), QStringLiteral("--mode"), mode, QStringLiteral("--out"), out_};
    if (!certificate.isEmpty())
      arguments << QStringLiteral("--cert") << folder + QLatin1Char('/') + certificate + QStringLiteral(".pem")
                << QStringLiteral("--key") << folder + QLatin1Char('/') + certificate + QStringLiteral(".key");
    arguments << extra;
    process_ = std::make_unique<QProcess>();
    process_->start(python(), arguments);
    while (process_->waitForReadyRead(15000)) {
      const QByteArray line = process_->readLine().trimmed();
      if (line.startsWith("PORT ")) {
        port_ = line.mid(5).toInt();
        return true;
      }
    }
    *error = QStringLiteral("servidor SMTP de teste não iniciou: ") + QString::fromUtf8(process_->readAllStandardError());
    return false;
  }
  void stop() {
    if (!process_) return;
    process_->kill();
    process_->waitForFinished();
    process_.reset();
  }
  int port() const { return port_; }
  // The messages accepted so far, in their order.
  QList<QJsonObject> received() const {
    QList<QJsonObject> messages;
    for (int n = 1;; ++n) {
      QFile f(out_ + QStringLiteral("/message-%1.json").arg(n));
      if (!f.open(QIODevice::ReadOnly)) break;
      messages << QJsonDocument::fromJson(f.readAll()).object();
    }
    return messages;
  }

 private:
  std::unique_ptr<QProcess> process_;
  QString out_;
  int port_ = 0;
  int runs_ = 0;
};

// The text of a PDF, by pdftotext.
inline QString pdfText(const QString &path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace SmtpFixture
