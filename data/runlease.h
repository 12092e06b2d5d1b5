#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

// One run at a time of a command over many records (a statement import, a payment run), among every
// workstation and every node of a cluster: a row of trava_execucao claimed by an UPDATE committed on its
// own, with a holder and an expiry. While the run lives, a keeper thread on a connection of its own renews
// the expiry, and gives the row back at the end even when the run's own connection was cut; a run whose
// program was killed leaves a row that expires within `seconds` and is then taken over.
class RunLease {
 public:
  // `name` is the program's own name of the run (at most 64 characters).
  RunLease(QSqlDatabase db, QString name, int seconds = 30);
  ~RunLease();  // gives the lease back when held
  RunLease(const RunLease &) = delete;
  RunLease &operator=(const RunLease &) = delete;

  // True when this run now holds the lease; false when another holds it unexpired (*heldBy names it, when
  // given; *error empty) or on a database error (*error).
  bool take(QString *error, QString *heldBy = nullptr);
  // False, with the message in *error, once the lease was lost (it could not be renewed in time and was
  // taken over, or its row changed hands): the run should stop there.
  bool renew(QString *error);
  void release();
  bool held() const;

 private:
  struct Keeper;
  QSqlDatabase db_;
  QString name_;
  int seconds_;
  std::unique_ptr<Keeper> keeper_;
};
