#pragma once
// What the health-plan sale screens show alike: the status colours of their lists, their amounts, and
// the regeneration of the installments of many sales with its progress and messages.

#include <QColor>
#include <QList>
#include <QSqlRecord>
#include <QVariant>

#include "common/money.h"

class AmountEdit;
class QLabel;
class QLineEdit;
class QWidget;
class QProgressBar;

namespace SaleShared {

// The font colour of a listed sale by its status (`status_prop`); an invalid colour for the default.
QColor statusColour(const QSqlRecord &row);
// An edit of a whole number of at most `digits` digits.
QLineEdit *wholeNumber(QWidget *parent, const QString &name, int digits);
// Shows a stored amount: empty when not above 0.
void showAmount(AmountEdit *field, const QVariant &stored);
// The amount typed; 0 when empty or unreadable.
Money amountOf(const AmountEdit *field);
// Generates the missing installments of `sales`, showing the progress in `label` and `bar` while it
// runs; an operator whose rule stopped a schedule, or a database message, is said once, and then
// "Processamento Finalizado!".
void regenerate(const QList<int> &sales, QLabel *label, QProgressBar *bar);

}  // namespace SaleShared
