/*
 * Runs each in-use query with the key bound; a row found or a query failing refuses.
 */
#include "app/record/inuse.h"

#include <QSqlQuery>

#include "app/tdm.h"

bool refusedInUse(const QList<InUseCheck> &checks, const QVariant &key) {
  for (const InUseCheck &c : checks) {
    QSqlQuery q;
    if (!dm().query(q, c.sql, {key})) return true;
    if (q.next()) {
      // An empty message refuses without showing anything.
      if (!c.message.isEmpty()) Messages::current().box(c.icon, c.title, c.message, QMessageBox::Ok, QMessageBox::Ok);
      return true;
    }
  }
  return false;
}
