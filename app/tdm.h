#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

#include "data/connection.h"

// The shared data module: owns the program's one database connection (Qt's default connection), the
// settings it is opened with, and the two commands of the "Ferramentas" menu that belong to it.
// Screens state their own queries on this connection; none relies on what another screen left open.
class Tdm {
 public:
  static Tdm &instance();

  void setSettings(const ConnectionSettings &settings) { settings_ = settings; }
  const ConnectionSettings &settings() const { return settings_; }
  // Run before every connection attempt; the embedded default uses it to bring its server back up.
  void setBeforeConnect(std::function<bool(QString *error)> step) { beforeConnect_ = std::move(step); }

  QSqlDatabase database() const;
  bool isConnected() const;

  // The screens' statements on the program's connection, values bound in order. A failure shows the
  // server's text and gives false. `query` leaves the rows in `q`.
  bool query(QSqlQuery &q, const QString &sql, const QVariantList &values = {}) const;
  bool exec(const QString &sql, const QVariantList &values = {}) const;

  // Closes the connection, sets it up again from the settings and opens it. On failure *error holds
  // the server's text; nothing is shown.
  bool connect(QString *error = nullptr);
  void disconnect();

  // "Conectar BD": reconnects; on failure shows the out-of-service box and the program goes on
  // running disconnected, so the user may try again.
  bool conectarBD();
  // "Finalizar Excel": ends the spreadsheet processes this program started.
  void finalizarExcel();

  // "Tente Novamente" / "Atenção! Sistema Fora do Ar", OK, no icon.
  static void showOutOfService();

 private:
  Tdm() = default;
  ConnectionSettings settings_;
  std::function<bool(QString *)> beforeConnect_;
};

// The single data module of the process.
inline Tdm &dm() { return Tdm::instance(); }
