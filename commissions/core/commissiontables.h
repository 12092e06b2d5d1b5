#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The brokerage's own commission table (com_segur_corretora): per insurer or operator and line of
// business, the percentages of the first five installments the insurer pays the brokerage, and whether
// it pays for the whole life of the contract. The company-plan schedule and the Auto/RE sale read it.
namespace CommissionTables {

inline constexpr int kPercentages = 5;

// The texts of the refused requests.
inline const QString kMissing = QStringLiteral("Preencha: Seguradora, Tipo e 1ª Comissão!");
inline const QString kDuplicate = QStringLiteral("Comissão já cadastrada para esta Seguradora e Tipo!");

// The line-of-business entries offered to choose from ("01-PME" ... "08-CARTAO DE CREDITO"); the code is
// the first two characters. Here "06" is Vidas and "07" Consórcio, as this table has always named them.
QStringList lineEntries();
// The name of a line code as the list shows it ("01" gives "PME"); the code itself when unknown.
QString lineName(const QString &code);

// One row of the table as listed (every member has a default, so a row names only what it needs), with the insurer's trade name.
struct Row {
  int seguradora = 0;
  QString tipo = {};
  QVariant com[kPercentages] = {};  // null where no percentage is stored
  QString vitalicio = {};
  QString fantasia = {};
};

// The statement of the list: every row of an insurer that is registered, by trade name and line code,
// with the columns of Row.
QString listStatement();
bool list(QSqlDatabase db, QList<Row> *rows, QString *error);

// A row as typed: the percentages as the user typed them (blank 2nd to 5th: none).
struct Entry {
  int seguradora = 0;  // 0: no insurer chosen
  QString fantasia = {};
  QString tipo = {};  // the two-character code
  QString com[kPercentages] = {};
  bool vitalicio = false;
};

enum class Outcome { Saved, Refused, Failed };

// Reads a typed percentage with the program's locale; null for a blank text. Throws
// Routines::ConversionError on a text that holds no number.
QVariant readPercent(const QString &typed);
// A stored percentage as the screens show it, "0.00" in the program's locale; blank for none.
QString percentText(const QVariant &value);

// Inserts the row with its audit row, in one transaction. Refused (with kMissing, kDuplicate or the
// reader's message in *error) when a field is missing, a percentage is unreadable or the insurer already
// has a row for the line; Failed with the server's text when a write fails. Nothing is written unless Saved.
Outcome save(QSqlDatabase db, const Entry &entry, QString *error);

// Deletes the insurer's rows of the line with the audit row of the deletion, in one transaction.
bool remove(QSqlDatabase db, const Row &row, QString *error);

}  // namespace CommissionTables
