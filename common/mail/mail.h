#pragma once
// E-mail through the brokerage's SMTP server, always over TLS 1.2 or later with the server's certificate
// and host name verified: implicit TLS ("ssl", port 465) or STARTTLS required before anything else is said
// ("starttls", port 587). The credentials go only inside TLS; a server that offers no TLS is refused.
//
//     const Mail::Settings settings = Mail::Settings::fromIni(config.iniPath);
//     if (const QString wrong = settings.check(); !wrong.isEmpty()) ...
//     QString error;
//     if (!Mail::send(settings, message, &error)) ...   // error: libcurl's and the server's text
//
// send() talks to no database and shows nothing, so it may run on a thread of its own.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Mail {

enum class Security { Ssl, StartTls };

// [email] of velmora.ini: servidor, porta, seguranca=ssl|starttls, usuario, senha, remetente, financeiro,
// and optionally ca (a file of the certificate authorities to trust instead of the system's) and
// tempo_limite (seconds for the whole sending, 60 by default).
struct Settings {
  QString server = {};
  int port = 465;
  Security security = Security::Ssl;
  QString user = {};
  QString password = {};
  QString sender = {};   // remetente: the From address
  QString finance = {};  // financeiro: the brokerage's finance mailbox
  QString ca = {};
  int timeoutSeconds = 60;
  QString wrongSecurity = {};  // a seguranca that is neither ssl nor starttls, as written

  static Settings fromIni(const QString &iniPath);
  // An empty text when the settings can send, else what is missing or wrong, in Portuguese. The password
  // is never part of it.
  QString check() const;
};

// One mailbox address, as the fields take it: local part, "@", domain; no blanks, line breaks, commas or
// angle brackets, so a field holds exactly one address and no header can be slipped in.
bool isAddress(const QString &address);

struct Attachment {
  QString name;  // the file name the recipient sees
  QByteArray data;
  QString type = QStringLiteral("application/pdf");
};

struct Message {
  QString from = {};
  QStringList to = {};  // every one must be accepted by the server
  QString subject = {};
  QString body = {};  // plain text, lines separated by "\n"
  QList<Attachment> attachments = {};
};

// Sends the message; true only when the server accepted it for every recipient. On failure *error holds
// libcurl's text and the server's last reply. Ends within the settings' time limit.
bool send(const Settings &settings, const Message &message, QString *error);

}  // namespace Mail
