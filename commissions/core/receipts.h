#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "common/money.h"

// Receipt numbers: one counter (parametros.recibo) shared by every screen that issues receipts.
namespace Receipts {

// Takes the next receipt number. The increment and its read are one statement on the server, so two
// workstations asking at the same instant never get the same number, inside a transaction or not.
bool takeNumber(QSqlDatabase db, int *number, QString *error);

// What a printed receipt says, whoever issues it: the same page for the producer ledger and the finance
// receipts.
struct Printed {
  int number = 0;
  QString title = {};      // "RECIBO - Nº: 00042/2026"
  QString valueLine = {};  // "Valor R$ 1.234,56"
  QString body = {};       // "Recebi ..." with the amount in words
  QString signature = {};  // who signs
  QString document = {};   // the signer's document line below the signature
  QString placeDate = {};  // "Rud Orir, 12 de dezembro de 2026"
};

// The amount in words as a receipt prints it; false with the reader's message for an amount it cannot
// write (below 0,01).
bool amountInWords(Money value, QString *words, QString *error);

// "00042/2026": the number and the year it was issued in; the number is never reset at the year's turn.
QString numberText(int number, const QDate &today);
// Fills title, value line and place and date of a receipt numbered `number` for `value` issued `today`.
void stamp(Printed *receipt, int number, Money value, const QDate &today);

}  // namespace Receipts
