#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

#include "common/money.h"

struct AuditEntry;

// What the money commands of finance share: the documents' consultation by mode and filters, the rows they
// write in the cash-flow ledger (financeiro) and the cost-centre shares (centrocusto) of a movement.
namespace Bookkeeping {

// ---- bound values ----

QVariant dateOrNull(const QDate &date);
QVariant textOrNull(const QString &text);
QVariant amountOrNull(const std::optional<Money> &amount);

// The first value `sql` selects by the bound key, as text; empty when no row is found.
bool firstText(QSqlDatabase db, const QString &sql, const QVariant &key, QString *text, QString *error);

// ---- the consultation of documents to pay or receive ----

enum class Mode { Overdue, Upcoming, Open, General };

struct Statement {
  QString sql = {};
  QVariantList values;
};

// A statement's conditions with their bound values, joined by "and".
struct Conditions {
  QStringList terms;
  QVariantList values;
  void add(const QString &term, const QVariantList &v);
  // The mode's condition on a document aliased D: open (no payment) and due before / from `today`, open,
  // or `general` for every document.
  void addMode(Mode mode, const QDate &today, const QString &general);
  // The typed text as a prefix of the column; nothing when it is blank.
  void addPrefix(const QString &column, const QString &typed);
  // The period, when both dates are valid.
  void addPeriod(const QString &column, const QDate &start, const QDate &end);
  // The column equal to the key (a whole number), when one is given.
  void addKey(const QString &column, const QVariant &key);
  QString joined() const;
};

// The sum of the amount `column` over `from` where the conditions hold, summed as whole centavos so that
// it is exact whatever the number of rows (column "centavos"; NULL when none).
Statement sumStatement(const QString &column, const QString &from, const Conditions &conditions);
// The one value a sum statement gives, in centavos; zero when it gives NULL.
bool sumOf(QSqlDatabase db, const Statement &statement, Money *sum, QString *error);
// How a total shows: "#,##0.00", empty when the sum is not above zero.
QString totalText(Money sum);
// The caption of the total's label in each mode.
QString totalCaption(Mode mode);

// The row `sql` selects by the bound key, locked until the transaction ends; false with `notFound` when
// it is gone.
bool lockRow(QSqlDatabase db, const QString &sql, int key, const QString &notFound, QSqlRecord *row,
             QString *error);
// A bill or receivable locked as lockRow does, and refused when it is settled in the closed period: every
// command that locks one goes on to change it.
bool lockDocumentRow(QSqlDatabase db, const QString &sql, int key, const QString &notFound, QSqlRecord *row,
                     QString *error);
// A command on one bill or receivable, all or nothing: the document locked as lockDocumentRow does, then
// `change` given its row. `retried` runs the transaction again after a deadlock (inRetriedTransaction), each
// time from the lock.
bool changeLocked(QSqlDatabase db, const QString &lockSql, int key, const QString &notFound,
                  const std::function<bool(const QSqlRecord &row, QString *error)> &change, QString *error,
                  bool retried = false);

// ---- settling a document ----

// The amount left open after paying `paid` of `owed`; zero or less means nothing is left.
Money remainderOf(Money owed, Money paid);
// A settlement names an account, a management account, a date and an amount above zero.
bool settlementComplete(const QString &conta, const QString &planoconta, const QDate &pgto, Money paid);
// The locked document `row` is still open; settled meanwhile elsewhere gives `alreadySettled`.
bool stillOpen(const QSqlRecord &row, const QString &alreadySettled, QString *error);
// The locked document `row` is still settled, on *pgto; open again meanwhile elsewhere gives `alreadyOpen`.
bool stillSettled(const QSqlRecord &row, const QString &alreadyOpen, QDate *pgto, QString *error);

// ---- the cash-flow ledger ----

inline constexpr int kLedgerDocWidth = 15;      // financeiro.doc and financeiro.docorigem
inline constexpr int kLedgerHistoryWidth = 80;  // financeiro.historico

// One row of financeiro as a command writes it. The texts go as given (the caller cuts them to their
// columns and decides whether an empty one is NULL); the amount goes in `credito` for a credit ("C"), in
// `debito` for a debit ("D"), the other column NULL. Who typed it and when: NULL when not stamped.
struct LedgerRow {
  QString conta = {};
  QDate data = {};
  QVariant doc = {}, docorigem = {}, historico = {}, planoconta = {};
  bool credit = true;
  Money valor = {};
  QVariant operador = {}, dataOperacao = {}, horaOperacao = {};
  // Stamped by `user` at `date` and `time`.
  void stamp(const QString &user, const QDate &date, const QTime &time);
};
bool insertLedgerRow(QSqlDatabase db, const LedgerRow &row, int *codigo, QString *error);
// The row of a document's settlement, its texts cut to their columns and an empty origin NULL; not stamped.
LedgerRow documentLedgerRow(const QString &conta, const QDate &data, const QString &doc, const QString &docorigem,
                            const QString &historico, const QVariant &planoconta, bool credit, Money valor);
// The row that reverses the settlement of the locked document `row` on its date `pgto`: the document's
// account, number, origin and management account (NULL when empty); not stamped.
LedgerRow reversalOf(const QSqlRecord &row, const QDate &pgto, const QString &historico, bool credit, Money valor);

// ---- cost-centre shares ----

inline const QString kShareRoutine = QStringLiteral("CENTRO CUSTO");

// One share of a movement: a payment ("P", in `saida`) or a receipt ("R", in `entrada`).
struct ShareRow {
  QString sigla = {};  // two-letter cost-centre code
  QDate data = {};
  QString historico = {};
  bool receipt = false;
  Money valor = {};
  QVariant favorecido = {};  // the supplier of a bill, NULL for a ledger row
  QVariant documento = {};
};
// The share and its audit row (`audit`, rotina kShareRoutine), in the caller's transaction.
bool insertShare(QSqlDatabase db, const ShareRow &share, const AuditEntry &audit, int *codigo, QString *error);
// A share deleted with its audit row and the reason, in a transaction of its own; a share gone meanwhile
// gives `notFound`.
bool removeShare(QSqlDatabase db, int codigo, const QString &reason, const QString &notFound, QString *error);

}  // namespace Bookkeeping
