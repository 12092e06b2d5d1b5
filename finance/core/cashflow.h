#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include "common/money.h"
#include "finance/core/bookkeeping.h"

// The cash-flow ledger (financeiro) as the user types it: entries, transfers between two accounts, their
// change and deletion, and the split of an entry over cost centres. A transfer is two rows, one in each
// account, that name each other in `contrapartida`: both are written, changed and deleted together, in one
// transaction with their audit rows, so that neither account is ever left with half of a transfer.
namespace CashFlow {

inline const QString kRoutine = QStringLiteral("FINANCEIRO");
inline const QString kShareRoutine = QStringLiteral("CENTRO CUSTO");

// Messages of the commands, as the user reads them.
inline const QString kAccountNotFound = QStringLiteral("Conta não Cadastrada");
inline const QString kContraNeedsDoc = QStringLiteral("Preenchimento Obrigatório de Documento para Contra Partida");
inline const QString kInsertFailed = QStringLiteral("Erro ao Inserir Registro!");
inline const QString kSelectRow = QStringLiteral("Selecione um Registro");
inline const QString kInvalidDate = QStringLiteral("Data Inválida!");
inline const QString kEndBeforeStart = QStringLiteral("Data inferior à data inicial de pesquisa!!");
inline const QString kInvalidValue = QStringLiteral("Valor Inválido!");
inline const QString kRowGone = QStringLiteral("Registro não Localizado. Consulte novamente.");
inline const QString kShareIncomplete = QStringLiteral("Preencha: Transportadora e Valor R$");

// Column widths the typed texts are cut to.
inline constexpr int kContaWidth = 5;
inline constexpr int kDocWidth = 15;
inline constexpr int kHistoryWidth = 80;
inline constexpr int kChartWidth = 8;

// One movement as typed on the entry panel.
struct Entry {
  QString conta = {};  // contascorrente.conta
  QDate data = {};
  QString doc = {}, docorigem = {}, historico = {};
  QString planoconta = {};  // planocontas.codigo, may be empty
  bool credit = true;       // "Entrada" ("C", in `credito`); false for "Saida" ("D", in `debito`)
  Money valor = {};
  QString tipo() const { return credit ? QStringLiteral("C") : QStringLiteral("D"); }
};

// Who typed it and when; the defaults are the logged-in user and now.
struct Stamp {
  QString operador = {};
  QDate today = QDate::currentDate();
  QTime now = QTime::currentTime();
  static Stamp current();
};

// The audit texts of a ledger row: the account, " - ", the document and the history; and the type, the
// date and the chart code.
QString auditHistory(const QString &conta, const QString &doc, const QString &historico);
QString auditObs(const Entry &entry);

// The document a transfer gets when none was typed: day, month, two-digit year, a blank, hour, minute and
// second, two digits each ("131226 180502").
QString transferDocument(const QDateTime &when = QDateTime::currentDateTime());

// Whether the account exists; its name in *descricao.
bool accountName(QSqlDatabase db, const QString &conta, QString *descricao, bool *found, QString *error);

struct Saved {
  int codigo = 0;         // the entry
  int contrapartida = 0;  // the counter-entry, 0 without a contra account
};
// "Gravar" of a new entry. With `contra` (another account's code) the counter-entry of the opposite type
// is written in that account with the same date, document, origin, history, chart code and value, and the
// two rows are tied to each other. The rows and their audit rows are written together or not at all.
// An unknown account or contra account, a contra account without a document, an invalid date or a value
// not above zero refuse the entry with the user's message and write nothing.
bool insert(QSqlDatabase db, const Entry &entry, const QString &contra, Saved *saved, QString *error,
            const Stamp &stamp = Stamp::current());

// "Gravar" of a change to the row `codigo`. A side of a transfer takes its counter-entry with it: the
// other row keeps its account and gets the same date, document, origin, history, chart code and value
// with the opposite type, so the money leaves one account and reaches the other as before. One audit row
// per row changed; all together. A row deleted meanwhile gives kRowGone and changes nothing.
bool update(QSqlDatabase db, int codigo, const Entry &entry, QString *error);

// "Excluir" of the row `codigo` with the user's reason: the row and, for a side of a transfer, its
// counter-entry, each with its audit row, together. *removed gets the number of rows deleted.
bool remove(QSqlDatabase db, int codigo, const QString &reason, int *removed, QString *error);

// ---- the consultation ----

struct Filter {
  QDate start = {}, end = {};
  QString conta = {};      // exact, empty for all
  QString historico = {};  // contained in the history, empty for all
};
using Statement = Bookkeeping::Statement;
// Whether the filter may run: false with no message when a date is missing (the filter does nothing),
// false with kEndBeforeStart when the end precedes the start.
bool mayFilter(const Filter &filter, QString *error);
// The ledger rows of the filter in the screen's order (date, type, document, key).
Statement listing(const Filter &filter);
// Every history already in the ledger, written by this screen or any other, in order.
bool histories(QSqlDatabase db, QStringList *list, QString *error);

// One ledger row as the entry panel shows it.
struct Row {
  int codigo = 0;
  Entry entry = {};
  int contrapartida = 0;  // the other side of a transfer, 0 when none
  QString contaDescricao = {}, planoDescricao = {};
};
bool load(QSqlDatabase db, int codigo, Row *row, QString *error);

// ---- cost centres ----

struct Share {
  QString sigla = {};  // two-letter cost-centre code
  Money valor = {};
};
// The shares of a ledger row: its document and date, payments ("P") for a debit and receipts ("R") for a
// credit.
Statement shares(const Entry &entry);
// "Inserir": a share of the entry, with its audit row.
bool addShare(QSqlDatabase db, const Entry &entry, const Share &share, int *codigo, QString *error);
// Double click on a share: its audit row with the reason, then the share goes.
bool removeShare(QSqlDatabase db, int codigo, const QString &reason, QString *error);

}  // namespace CashFlow
