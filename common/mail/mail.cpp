/*
 * Sends one e-mail through libcurl's SMTP support. Settings comes from the [email] group of an INI
 * file, and check reports the first setting that is wrong. send validates the settings and every
 * address, then configures a single easy handle: TLS, optional login, envelope, header lines and a
 * MIME body of plain text plus attachments. While the transfer runs, a debug callback records the
 * server's last 4xx or 5xx reply, and on failure that reply is appended to libcurl's error text.
 */
#include "common/mail/mail.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace Mail {

namespace {

// The server's last refusal (a 4xx or 5xx reply): what a failure quotes. Later replies (the goodbye to
// QUIT) do not hide it.
struct Conversation {
  QByteArray refusal;
};

// Installed as CURLOPT_DEBUGFUNCTION and only called because verbose mode is on. It must return 0.
int listen(CURL *, curl_infotype type, char *data, size_t size, void *user) {
  // Only what the server says: what the program sends (the AUTH line among it) is never kept.
  if (type != CURLINFO_HEADER_IN) return 0;
  const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
  // Only a reply starting with 4 or 5 is stored, so a later success reply leaves an earlier
  // refusal in place. A later refusal replaces it.
  if (line.size() > 3 && (line[0] == '4' || line[0] == '5')) static_cast<Conversation *>(user)->refusal = line;
  return 0;
}

// A header text outside ASCII as an encoded word (RFC 2047).
QByteArray encodedWord(const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  // A single byte at 0x80 or above turns the whole text into one base64 encoded word; pure ASCII
  // goes out unchanged.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return "=?UTF-8?B?" + utf8.toBase64() + "?=";
  return utf8;
}

// An attachment's name as plain ASCII without quotes or separators.
QByteArray safeFileName(const QString &name) {
  // Decomposition splits an accented letter into its base letter and a combining mark. The filter
  // then drops the mark, so "Março 1.pdf" becomes "Marco1.pdf". A name with nothing left becomes
  // "anexo".
  QString n = name.normalized(QString::NormalizationForm_D);
  n.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
  return n.isEmpty() ? QByteArrayLiteral("anexo") : n.toLatin1();
}

bool validHost(const QString &host) {
  // The host must start and end with a letter or digit, and a single character is accepted. Ports
  // and brackets are refused because the URL adds the port itself.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
  return name.match(host).hasMatch();
}

// One deleter type serves every unique_ptr in send; the overload is picked by the pointer type it
// holds.
struct CurlFree {
  void operator()(CURL *c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist *l) const { curl_slist_free_all(l); }
  void operator()(curl_mime *m) const { curl_mime_free(m); }
};

}  // namespace

Settings Settings::fromIni(const QString &iniPath) {
  Settings s;
  // An empty path returns the defaults, which check then rejects for the missing server.
  if (iniPath.isEmpty()) return s;
  QSettings ini(iniPath, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("email"));
  s.server = ini.value(QStringLiteral("servidor")).toString().trimmed();
  const QString security = ini.value(QStringLiteral("seguranca"), QStringLiteral("ssl")).toString().trimmed();
  // An unrecognised value keeps Security::Ssl but is remembered in wrongSecurity, so check refuses
  // it rather than sending with a guessed mode.
  if (security.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
    s.security = Security::StartTls;
  else if (security.compare(QLatin1String("ssl"), Qt::CaseInsensitive) != 0)
    s.wrongSecurity = security;
  // The port default follows the mode just read: 587 for starttls, otherwise 465.
  s.port = ini.value(QStringLiteral("porta"), s.security == Security::StartTls ? 587 : 465).toInt();
  s.user = ini.value(QStringLiteral("usuario")).toString().trimmed();
  s.password = ini.value(QStringLiteral("senha")).toString();
  s.sender = ini.value(QStringLiteral("remetente")).toString().trimmed();
  s.finance = ini.value(QStringLiteral("financeiro")).toString().trimmed();
  s.ca = ini.value(QStringLiteral("ca")).toString().trimmed();
  s.timeoutSeconds = ini.value(QStringLiteral("tempo_limite"), 60).toInt();
  return s;
}

QString Settings::check() const {
  const QString prefix = QStringLiteral("Configuração de e-mail inválida (velmora.ini, [email]): ");
  // The checks run in a fixed order and only the first failure is reported.
  if (server.isEmpty()) return prefix + QStringLiteral("informe o servidor.");
  if (!validHost(server)) return prefix + QStringLiteral("servidor inválido.");
  if (port < 1 || port > 65535) return prefix + QStringLiteral("porta inválida.");
  if (!wrongSecurity.isEmpty()) return prefix + QStringLiteral("seguranca deve ser ssl ou starttls.");
  if (!isAddress(sender)) return prefix + QStringLiteral("remetente inválido.");
  if (!isAddress(finance)) return prefix + QStringLiteral("financeiro inválido.");
  if (timeoutSeconds < 1) return prefix + QStringLiteral("tempo_limite inválido.");
  // User and password must be given together or both left out; only when both are empty does send
  // skip the login.
  if (user.isEmpty() != password.isEmpty()) return prefix + QStringLiteral("informe o usuário e a senha.");
  return {};
}

bool isAddress(const QString &address) {
  static const QRegularExpression one(
      QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
  // The regex bars blanks, commas and angle brackets, and the domain must start and end with a
  // letter or digit. The extra tests reject a leading dot and any "..".
  return address.size() <= 254 && one.match(address).hasMatch() && !address.startsWith(u'.') &&
         !address.contains(QLatin1String(".."));
}

bool send(const Settings &settings, const Message &message, QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  // Every check runs before libcurl is touched, so invalid input never opens a connection.
  if (const QString wrong = settings.check(); !wrong.isEmpty()) return fail(wrong);
  if (!isAddress(message.from)) return fail(QStringLiteral("Remetente inválido: ") + message.from);
  if (message.to.isEmpty()) return fail(QStringLiteral("Nenhum destinatário."));
  for (const QString &to : message.to)
    if (!isAddress(to)) return fail(QStringLiteral("Endereço de e-mail inválido: ") + to.simplified());

  static std::once_flag initialised;
  // curl_global_init is not thread-safe, and send may run on several threads; call_once runs it
  // exactly once.
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return fail(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
  CURL *c = curl.get();

  const QByteArray url =
      (settings.security == Security::Ssl ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
      settings.server.toUtf8() + ':' + QByteArray::number(settings.port);
  const QByteArray user = settings.user.toUtf8(), password = settings.password.toUtf8(), ca = settings.ca.toLocal8Bit(),
                   from = '<' + message.from.toUtf8() + '>';
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // TLS for the whole conversation (STARTTLS required, never plain text), 1.2 at least, the certificate
  // and the host name checked.
  curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  if (!user.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  }
  // Without this, libcurl may use signals for its timeouts, which is unsafe when send runs outside
  // the main thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(settings.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, long(settings.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());

  std::unique_ptr<curl_slist, CurlFree> recipients;
  for (const QString &to : message.to) {
    const QByteArray r = '<' + to.toUtf8() + '>';
    // curl_slist_append returns the new head of the list. Releasing and resetting keeps the whole
    // list owned by the unique_ptr until send returns, after curl_easy_perform has used it.
    recipients.reset(curl_slist_append(recipients.release(), r.constData()));
  }
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  // The C locale gives the English day and month names the Date header needs. The Message-ID is a
  // fresh UUID at the server's name.
  const QByteArray headerLines[] = {
      "Date: " + QLocale::c()
                     .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000"))
                     .toUtf8(),
      "From: " + from, "To: " + message.to.join(QStringLiteral(", ")).toUtf8(),
      "Subject: " + encodedWord(message.subject),
      "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + settings.server.toUtf8() + '>'};
  std::unique_ptr<curl_slist, CurlFree> headers;
  for (const QByteArray &h : headerLines) headers.reset(curl_slist_append(headers.release(), h.constData()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, CurlFree> mime(curl_mime_init(c));
  QByteArray body = message.body.toUtf8();
  // Normalising to LF first keeps existing CRLFs from doubling: "a\r\nb\nc" becomes "a\r\nb\r\nc".
  body.replace("\r\n", "\n").replace("\n", "\r\n");
  curl_mimepart *plain = curl_mime_addpart(mime.get());
  curl_mime_data(plain, body.constData(), size_t(body.size()));
  curl_mime_type(plain, "text/plain; charset=UTF-8");
  curl_mime_encoder(plain, "quoted-printable");
  for (const Attachment &a : message.attachments) {
    curl_mimepart *part = curl_mime_addpart(mime.get());
    curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
    curl_mime_type(part, a.type.toLatin1().constData());
    curl_mime_filename(part, safeFileName(a.name).constData());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  Conversation conversation;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, listen);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conversation);
  // Verbose mode is what makes libcurl call the debug function, so listen depends on it.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  char curlError[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return true;
  // The error buffer, when libcurl filled it, is more specific than the generic text for the code.
  QString text = QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(code));
  // The server's own words when it refused something, beside libcurl's.
  if (!conversation.refusal.isEmpty()) text += QStringLiteral(" - ") + QString::fromUtf8(conversation.refusal);
  return fail(text);
}

}  // namespace Mail
