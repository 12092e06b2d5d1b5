#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "data/connection.h"

// The brokerage's monthly sales goals (`metas`): for a reference month ("MMYYYY") and a line of
// business, the quantity to reach. Goals are added and deleted, never changed; a month and line may
// hold several rows, and a deletion removes all of them. Each write carries its audit row
// ("METAS") in the same transaction.
namespace Metas {

// The lines a goal is set for, as the screen offers them: the two-digit code, "-", the name.
QStringList productItems();
// The name of a line by its code ("03" gives "AUTO"); empty for any other code.
QString description(const QString &opcao);
// Every goal, in the order the screen lists them.
QString listing();

// A quantity as the audit history shows it: no thousands separator, no trailing zeros ("10", "2,5").
QString plainNumber(double value);

// Whether six digits name a month: "MMYYYY" with the month 01 to 12.
bool referenceIsValid(const QString &referencia);

// Adds a goal. `historico` is the audit history the screen composes from what was typed.
bool add(const QString &referencia, const QString &opcao, double qtd, const QString &historico, QString *error,
         QSqlDatabase db = programDatabase());
// Deletes every goal of the month and line, its audit row ("E") first, with the history
// "referencia - line name - qtd".
bool remove(const QString &referencia, const QString &opcao, double qtd, QString *error,
            QSqlDatabase db = programDatabase());

}  // namespace Metas
