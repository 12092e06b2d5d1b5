/*
 * Keeps a named run lease in trava_execucao so that only one holder runs a given job at a time.
 * take() starts a Keeper thread on its own copy of the connection. The thread claims the row,
 * hands the outcome back through a promise, and then renews the expiry every third of the lease.
 * The keeper's atomic lost flag is what held() and renew() report. release() and the destructor
 * stop the thread through the mutex and condition variable and wait for it. The thread then gives
 * the row back by expiring it.
 */
#include "data/runlease.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "data/connection.h"

namespace {

// Which program holds a lease: the workstation, the process and a random part, so that two runs of the
// same process never pass for one.
QString newHolder() {
  // The host name is cut to 40 characters, and the random part is always 8 hexadecimal digits,
  // zero-padded.
  return QStringLiteral("%1:%2:%3")
      .arg(QSysInfo::machineHostName().left(40))
      .arg(::getpid())
      .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// The outcome handed from the keeper thread to take(). heldBy is set only when the claim failed
// and the row could be read.
struct Claim {
  bool held = false;
  QString heldBy;
  QString error;
};

}  // namespace

struct RunLease::Keeper {
  QString holder = newHolder();
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  // stop is read and written only under mutex. lost is atomic because the owning thread reads it
  // without the lock.
  bool stop = false;
  std::atomic<bool> lost = false;

  // On the keeper's own thread and connection: claims the row, then renews it every third of the lease
  // until asked to stop, and gives it back.
  void run(const QString &source, const QString &name, int seconds, std::promise<Claim> claimed) {
    // The holder in the name keeps two leases on the same name, even in one process, from sharing
    // a Qt connection.
    const QString connection = QStringLiteral("lease-%1-%2").arg(name, holder);
    {
      Claim claim;
      QSqlDatabase db;
      if (openCopy(source, connection, &claim.error)) {
        db = QSqlDatabase::database(connection, false);
        claim.held = take(db, name, seconds, &claim);
      }
      const bool held = claim.held;
      // Set on every path before the loop, so take() returns as soon as the claim is decided while
      // renewing goes on.
      claimed.set_value(claim);
      if (held) {
        std::unique_lock lock(mutex);
        while (!stop) {
          // With 30 seconds, the wait is 10000 ms; with 1 second, it is 333 ms. The wait returns
          // true only when stop is set, which ends the loop.
          if (wake.wait_for(lock, std::chrono::milliseconds(seconds * 1000 / 3), [this] { return stop; })) break;
          // The lock is released while the server is asked, so release() can set stop without
          // waiting for the statement.
          lock.unlock();
          // Once set, lost stays true, and held() answers false from then on.
          if (!renew(db, name, seconds)) lost = true;
          lock.lock();
        }
        lock.unlock();
        QString ignored;
        // Expiring only our own row lets the next take() claim it at once. A failure here is
        // ignored.
        execBound(db,
                  QStringLiteral("update trava_execucao set expira = now() - interval 1 second "
                                 "where nome = ? and titular = ?"),
                  {name, holder}, &ignored);
      }
      if (db.isValid()) db.close();
    }
    // Called after the block ends, so no QSqlDatabase handle to the connection is still alive.
    QSqlDatabase::removeDatabase(connection);
  }

  bool take(QSqlDatabase db, const QString &name, int seconds, Claim *claim) {
    QSqlQuery q(db);
    // The row is made once, already expired; from then on it is only ever claimed, renewed and given back.
    if (!execBound(q,
                   QStringLiteral("insert ignore into trava_execucao (nome, titular, inicio, expira) "
                                  "values (?, '', now(), now() - interval 1 second)"),
                   {name}, &claim->error) ||
        !execBound(q,
                   QStringLiteral("update trava_execucao set titular = ?, inicio = now(), "
                                  "expira = now() + interval ? second where nome = ? and expira < now()"),
                   {holder, seconds, name}, &claim->error))
      return false;
    // The update matches only an expired row. Exactly one affected row means this holder now owns
    // it; otherwise the current holder is read for the message.
    if (q.numRowsAffected() == 1) return true;
    if (execBound(q, QStringLiteral("select titular from trava_execucao where nome = ?"), {name}, &claim->error) &&
        q.next())
      claim->heldBy = q.value(0).toString();
    return false;
  }

  bool renew(QSqlDatabase db, const QString &name, int seconds) {
    QSqlQuery q(db);
    QString error;
    if (!execBound(q,
                   QStringLiteral("update trava_execucao set expira = now() + interval ? second "
                                  "where nome = ? and titular = ?"),
                   {seconds, name, holder}, &error))
      return false;
    if (q.numRowsAffected() == 1) return true;
    // An update within the same second changes nothing and counts no row: the row is asked then.
    return execBound(q,
                     QStringLiteral("select 1 from trava_execucao where nome = ? and titular = ? and expira >= now()"),
                     {name, holder}, &error) &&
           q.next();
  }
};

RunLease::RunLease(QSqlDatabase db, QString name, int seconds)
    : db_(db), name_(std::move(name)), seconds_(std::max(1, seconds)) {}

RunLease::~RunLease() { release(); }

bool RunLease::take(QString *error, QString *heldBy) {
  if (held()) return true;
  if (error) error->clear();
  auto keeper = std::make_unique<Keeper>();
  std::promise<Claim> claimed;
  std::future<Claim> claim = claimed.get_future();
  keeper->thread = std::thread(&Keeper::run, keeper.get(), db_.connectionName(), name_, seconds_, std::move(claimed));
  // Blocks until the keeper thread has tried the claim.
  const Claim result = claim.get();
  if (!result.held) {
    // A thread whose claim failed ends right after setting the promise, so the join is short.
    keeper->thread.join();
    if (error) *error = result.error;
    if (heldBy) *heldBy = result.heldBy;
    return false;
  }
  keeper_ = std::move(keeper);
  return true;
}

bool RunLease::renew(QString *error) {
  if (!keeper_) return false;
  // No server call is made; this only reports what the keeper thread found at its last renewal.
  if (!keeper_->lost) return true;
  if (error) *error = QStringLiteral("A execução perdeu sua reserva (%1) para outra estação.").arg(name_);
  return false;
}

void RunLease::release() {
  if (!keeper_) return;
  {
    std::lock_guard lock(keeper_->mutex);
    keeper_->stop = true;
  }
  // The join waits for the give-back statement before the keeper is destroyed.
  keeper_->wake.notify_all();
  keeper_->thread.join();
  keeper_.reset();
}

bool RunLease::held() const { return keeper_ && !keeper_->lost; }
