#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "commissions/core/receipts.h"
#include "common/money.h"

// A receipt for money the brokerage received ("Entrada") or paid ("Saida"): numbered from the counter
// shared with the producer ledger, audited, and for users with full finance rights booked in the cash
// account of the cash-flow ledger.
namespace Receipt {

enum class Direction { In, Out };  // "Entrada", "Saida"

// The other party's document as printed: fewer than 12 characters a CPF ("CPF: 123.456.789-09"),
// else a CNPJ ("CNPJ: 12.345.678/0001-95"), cut by character positions of the text as typed.
QString partyDocument(const QString &typed);
// A CNPJ cut the same way, without the "CNPJ: " prefix.
QString cnpjText(const QString &digits);

// The name registered for `document`: a supplier by `cpf` (fewer than 12 characters) or `cnpj` for
// money paid, a client by `cnpj_cpf` for money received. *name is left alone when no row holds it.
bool lookUpName(QSqlDatabase db, Direction direction, const QString &document, QString *name, QString *error);

struct Request {
  Direction direction = Direction::In;
  QString name = {};
  QString document = {};   // CPF or CNPJ as typed
  QString reference = {};  // "Referente"
  Money value = {};
  bool cashEntry = false;  // the user's finance level is "5"
  QDate today = QDate::currentDate();
};

// "Confirmar": takes the next number, writes the audit row and, when asked, the cash entry in account
// "CX" with its own audit row, all in one transaction (a failure uses no number and books nothing), and
// composes the receipt. The value must be writable in words (0,01 up).
bool issue(QSqlDatabase db, const Request &request, Receipts::Printed *receipt, QString *error);

}  // namespace Receipt
