#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <optional>

#include "commissions/core/ledger.h"
#include "common/money.h"

namespace Spreadsheet {
class TemplateExport;
}

// The producer ledger's correction commands over entries already written: the raw list of a producer's
// entries, a sale's entries, a new date or debit for one entry, deletions of many entries, the commission
// update of the older sales of one insurer and the supervisor's credit over a day's entries. Every command
// writes its rows and their audit rows in one transaction, or nothing.
namespace Ledger {

// The insurer and the producer those two commands are made for, and the supervisor's own account.
inline const QString kGeapInsurer = QStringLiteral("GEAP SAUDE");
inline const QString kSupervisorName = QStringLiteral("SUPERVISOR PREMIUM");
inline constexpr int kSupervisorProducer = 1284;
// Sales made before this day earn 2%; the supervisor earns on sales made from it on.
inline const QDate kCommissionCut(2026, 1, 1);

// Every column of a producer's entries, by date: the raw list.
Statement rawList(int producer);

// What the prompts take: a date typed dd/mm/aaaa, an amount as the amount fields read it (not negative),
// a whole sale number above 0. Nothing when the text is not one.
std::optional<QDate> typedDate(const QString &text);
std::optional<Money> typedAmount(const QString &text);
std::optional<int> typedNumber(const QString &text);

// "Alterar Data do Lançamento": the entry's new date, audited with the former one.
bool changeDate(QSqlDatabase db, int codigo, const QDate &date, QString *error);
// "Alterar Débito": the entry's new debit, its credit left as it was, audited with the former debit.
bool changeDebit(QSqlDatabase db, int codigo, Money debit, QString *error);

// The entries `codigos` deleted, each with an audit row carrying its insurer, day and amount. Codes no
// longer there are passed over; *removed (when given) counts the deleted entries.
bool removeEntries(QSqlDatabase db, const QList<int> &codigos, int *removed, QString *error);
// Every entry of that insurer on that day, of every producer: "Excuir baixa: data e seguradora".
bool removeSettlement(QSqlDatabase db, int insurer, const QDate &day, int *removed, QString *error);
// One entry deleted from the raw list, audited "Exclusao do Crédito" or "Exclusão do Dédito".
bool removeRaw(QSqlDatabase db, int codigo, QString *error);

// The checks the two commands over one insurer's day make of the filter; an empty text when it may run,
// else the message to show.
QString sameDayRequired(const Filter &filter);

// "Atualizar Comissão de 2%": every listed credit whose sale was made before the cut becomes 2% of its
// premium. *changed counts the entries changed.
bool updateOlderCommission(QSqlDatabase db, const Filter &filter, int *changed, QString *error);

struct SupervisorRun {
  int credited = 0;  // credits written by this run
  int already = 0;   // listed entries credited by an earlier run, passed over
  Money total = {};
};
// "Supervisor Premium": for every listed entry of a sale made from the cut on and an installment above
// 2, a credit of 1% of its premium to the supervisor, dated `today`, with `origin` as its document. An
// entry is credited once whatever the runs; a credit of the supervisor is never credited again.
// `producerName` is the producer chosen, for the audit rows.
bool creditSupervisor(QSqlDatabase db, const Filter &filter, const QString &origin, const QString &producerName,
                      const QDate &today, SupervisorRun *run, QString *error);
// What the screen says of a run that credited nothing, or an empty text.
QString supervisorOutcome(const SupervisorRun &run);

// "Gerar Excel": labels and the producer's name and bank in rows 1 to 5, the headings in row 6, and from row
// 7 one row per listed entry (the listing's columns).
void fillSheet(Spreadsheet::TemplateExport &sheet, const ProducerDetails &producer, const QList<QSqlRecord> &entries);

}  // namespace Ledger
