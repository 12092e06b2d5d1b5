#pragma once

#include <QSqlDatabase>
#include <QString>

// Receipt numbers: one counter (parametros.recibo) shared by every screen that issues receipts.
namespace Receipts {

// Takes the next receipt number. The increment and its read are one statement on the server, so two
// workstations asking at the same instant never get the same number, inside a transaction or not.
bool takeNumber(QSqlDatabase db, int *number, QString *error);

}  // namespace Receipts
