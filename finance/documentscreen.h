#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "common/money.h"
#include "common/report/registry.h"
#include "finance/core/bookkeeping.h"

class AmountEdit;
class DateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QueryCombo;
class QWidget;

// The pieces the screens of documents to pay and to receive share: their small controls, their field
// checks, the consultation's modes and totals, and the printed listing's preview.
namespace DocumentScreen {

// A label that shows a value, found by its name.
QLabel *valueLabel(QWidget *parent, const QString &name);
// A date range "start à end" on one row.
QWidget *range(QWidget *parent, DateEdit *start, DateEdit *end);
// A typed amount for a column that may stay empty: nothing for an empty or unreadable field.
std::optional<Money> typedAmount(const AmountEdit *edit);
// The amount typed into a field that may stay empty and takes no negative amount: false, with the reason
// said (unreadable, beyond the money limit, negative), when the text cannot be taken.
bool checkedAmount(const AmountEdit *edit, std::optional<Money> *amount);
// The same for a percentage typed into a plain field: nothing when empty.
bool checkedPercent(const QLineEdit *edit, QVariant *percent);

// Looks a code up with `sql` and shows the name found in `label`; a code that names nothing clears the
// label and says `notFound` (information), a failure shows the server's text. False unless found.
bool showName(const QString &sql, const QVariant &code, QLabel *label, const QString &notFound);
// Leaving the end of a period: an end before the start is refused with a warning.
bool periodExit(DateEdit *start, DateEdit *end);
// Leaving the account list: a name not registered is said, cleared and refused.
bool accountExit(QueryCombo *account);

// The consultation's modes "V&encidas", "À Ve&ncer", "Em Aberto" and "&Geral" (chosen) as radio buttons
// in `row`.
struct ModeButtons {
  QRadioButton *overdue = nullptr, *upcoming = nullptr, *open = nullptr, *general = nullptr;
  Bookkeeping::Mode mode() const;
};
ModeButtons modeButtons(QWidget *parent, QHBoxLayout *row);

// The consultation's totals, one label per mode and "Liquidados R$" (always empty), in a row of their own.
struct Totals {
  QWidget *widget = nullptr;
  QLabel *overdue = nullptr, *upcoming = nullptr, *open = nullptr, *settled = nullptr, *total = nullptr;
  void clear() const;
  // The mode's label shows the sum ("#,##0.00", empty when not above zero); the others are cleared.
  void show(Bookkeeping::Mode mode, Money sum) const;
};
Totals totals(QWidget *parent);

}  // namespace DocumentScreen
