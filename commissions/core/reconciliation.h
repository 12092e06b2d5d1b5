#pragma once
// The commission reconciliation: for a period, every installment the sales' schedules expected (by due
// date, at its net amount) set against what the operators' statements paid, and every statement payment
// or credit that no schedule expected. Each line gets a situation; the lines that need working get a
// reason, kept with its history so that the queue is worked month after month.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <optional>

#include "common/money.h"

namespace Reconciliation {

enum class Situation { Recebida, Divergente, EmAtraso, AVencer, SemPrevisao, Cancelada };
inline constexpr Situation kSituations[] = {Situation::Recebida, Situation::Divergente,  Situation::EmAtraso,
                                            Situation::AVencer,  Situation::SemPrevisao, Situation::Cancelada};
// "RECEBIDA", "DIVERGENTE", "EM ATRASO", "A VENCER", "SEM PREVISÃO", "CANCELADA".
QString situationText(Situation situation);
// The situation named by its text (case and accents as shown); nothing for another text.
std::optional<Situation> situationNamed(const QString &text);

// How far a payment may be from the expected amount and still count as received: a percentage of the
// expected amount when one is set, else an amount.
struct Tolerance {
  Money amount;
  double percent = 0;
  Money allowedFor(Money expected) const;
  // "0,05" an amount, "2%" or "2,5 %" a percentage. False with the message for anything else or a
  // negative value.
  static bool parse(const QString &text, Tolerance *tolerance, QString *error);
  QString text() const;
};

struct Settings {
  Tolerance tolerance{Money::fromCentavos(5), 0};
  int graceDays = 45;
};
// The parameters' tolerance and grace days (the defaults where a column is empty).
bool loadSettings(QSqlDatabase db, Settings *settings, QString *error);

// The situation of an expected installment: paid (anything settled) within the tolerance RECEBIDA, beyond it
// DIVERGENTE; unpaid on a cancelled sale CANCELADA; unpaid with the grace days after the due date passed
// EM ATRASO; otherwise (not due, or due within the grace days) A VENCER.
Situation classify(Money expected, std::optional<Money> paid, const QDate &due, bool saleCancelled,
                   const QDate &today, const Settings &settings);

struct Filter {
  QDate from, to;
  int operatorCode = 0;  // 0: every operator
  int producer = 0;      // the sale's producer ("Repasse"); 0: every one
  QList<Situation> situations;  // empty: every situation
  int reason = -1;              // -1: any, 0: lines without a reason, else motivoconciliacao.codigo
  QDate today;                  // invalid: the workstation's date
  std::optional<Tolerance> tolerance;  // instead of the parameters'
};

struct Line {
  QString key;  // how the line's reasons name it: "P<sale>/<installment>", "D<cod>", "C<codigo>", "R<codigo>"
  Situation situation = Situation::AVencer;
  int operatorCode = 0;
  QString operatorName;
  int sale = 0;
  QString proposal;
  int producer = 0;
  int installment = 0;
  QDate due;
  QDate paidOn;
  Money expected;
  Money paid;
  Money difference;  // paid - expected
  QString file;      // the statement (origin document) that paid or credited it
  int statementLine = 0;  // a statement line without sale: the sheet row it was read from
  int reason = 0;
  QString reasonText, note, reasonUser;
  QDateTime reasonDate;

  // Where it came from, as shown: "FILE.xlsx, linha 12" for a statement line, else the file.
  QString source() const;
};

struct Totals {
  int lines = 0;
  Money expected, paid, difference;
  void add(const Line &line);
};

struct Result {
  QList<Line> lines;  // by operator, due date, sale and installment; the unexpected ones after
  QMap<Situation, Totals> bySituation;
  QMap<int, Totals> byOperator;
  QMap<int, QString> operatorNames;
  Money toRecover;  // "A recuperar": what was paid short plus what is overdue
};

// Reconciles the period. False with the message for a missing or reversed period, or the server's text.
bool reconcile(QSqlDatabase db, const Filter &filter, Result *result, QString *error);

struct Reason {
  int code = 0;
  QString text;
};
// The reasons a line can be given, by code.
bool reasons(QSqlDatabase db, QList<Reason> *list, QString *error);

struct ReasonEntry {
  int reason = 0;
  QString reasonText, note, user;
  QDateTime when;
};
// Every reason a line was given, oldest first.
bool history(QSqlDatabase db, const QString &key, QList<ReasonEntry> *entries, QString *error);

// Gives the line `key` the reason and note, with the logged-in user and the server's time, and its audit
// row, in one transaction that first locks the reason: two workstations giving it at once write one after
// the other, and a reason and note equal to the line's present ones are not written again (*written false). False with the message for an unknown line form, reason or an overlong
// note, or the server's text.
bool giveReason(QSqlDatabase db, const QString &key, int reason, const QString &note, bool *written, QString *error);

inline constexpr int kNoteWidth = 200;

}  // namespace Reconciliation
