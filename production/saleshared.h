#pragma once
// What the health-plan sale screens show alike: the status colours of their lists, their amounts, and
// the regeneration of the installments of many sales with its progress and messages.

#include <QColor>
#include <QList>
#include <QSqlRecord>
#include <QVariant>

#include "common/money.h"

class AmountEdit;
class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class RecordGrid;
class RecordScreen;

namespace SaleShared {

// The list of sales: the insured's name, proposal, contract, dates (`coverTitle` names the start of
// cover), seller, operator, product, operator and day of entry, in the status colours.
void showList(RecordGrid *grid, const QString &coverTitle);
// The progress label and gauge of a command over the list, hidden until it runs, above the search
// page's last row.
void addProgress(QWidget *searchPage, QLabel **label, QProgressBar **bar);

// Reads the screen's list again, if it is open, standing on the sale `codigo` when it is among the rows read.
void relist(RecordScreen *screen, int codigo);

// The row below the tabs, whichever tab is shown: the sale's number, "Conectar", "Antecipar Comissão"
// and the screen's button bar.
struct SaleBar {
  QHBoxLayout *row = nullptr;
  QLabel *number = nullptr;
  QPushButton *connect = nullptr;
  QPushButton *advance = nullptr;
};
SaleBar addSaleBar(RecordScreen *screen);

// The font colour of a listed sale by its status (`status_prop`); an invalid colour for the default.
QColor statusColour(const QSqlRecord &row);
// The start of cover left: not earlier than the production date, else "Data da Efetivação Inferior à
// Data da Produção!!" and false.
bool coverNotBeforeProduction(const DateEdit *producao, const DateEdit *efetivacao);
// An empty city entered proposes "SAO LUIS", "MA", selected; a city left loses its accents.
void proposeCity(QLineEdit *cidade, QComboBox *estado);
bool normaliseCity(QLineEdit *cidade);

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
