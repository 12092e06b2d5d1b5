#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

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
  QString joined() const;
};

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

// ---- the cash-flow ledger ----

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
