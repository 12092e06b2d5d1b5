#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

#include "app/record/maskededit.h"
#include "common/money.h"
#include "common/report/registry.h"
#include "finance/core/bookkeeping.h"

class AmountEdit;
class Dataset;
class FormGrid;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class QueryCombo;
class QWidget;
class RecordGrid;
class ScreenBehaviour;

// The pieces the screens of documents to pay and to receive share: their small controls, their field
// checks, the consultation's modes and totals, and the printed listing's preview.
namespace DocumentScreen {

// A label that shows a value, found by its name.
QLabel *valueLabel(QWidget *parent, const QString &name);
// A party's code (digits only, nine at most) typed under `caption`, and beside it over `span` pairs the
// label `labelName` that shows the party's name.
QLineEdit *codeField(FormGrid &form, QWidget *parent, const QString &caption, const QString &name,
                     const QString &toolTip, const QString &labelName, QLabel **label, int span = 1);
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

// The screen of documents to pay or to receive: one document and its settlement on the first tab, the
// consultation on "&Consulta". It holds what both kinds share: the walk through the listed documents, the
// modes of the entry tab, the settlement's fields, the consultation's periods and totals, and the commands'
// wiring. A screen builds its tabs and says how its document is shown, saved, settled and listed.
class DocumentDialog : public QDialog {
  Q_OBJECT
 public:
  Dataset *dataset() const { return dataset_; }
  int shownCod() const;

 public slots:
  void btprimeiroClick();
  void btanteriorClick();
  void btproximoClick();
  void btultimoClick();
  void DBGrid1DblClick();
  virtual void btnovoClick() = 0;
  virtual void btalterarClick() = 0;
  virtual void btgravarClick() = 0;
  virtual void btexcluirClick() = 0;
  virtual void btsairClick() = 0;
  virtual void btbaixarClick() = 0;
  virtual void btconfirmarClick() = 0;
  virtual void btconsultarClick() = 0;
  virtual void btrelatorioClick() = 0;

 protected:
  explicit DocumentDialog(QWidget *parent);

  void showEvent(QShowEvent *event) override;
  void reject() override;
  // Once, when the screen is first shown: its lists loaded and the consultation closed.
  virtual void FormShow() = 0;
  virtual QWidget *buildEntryTab() = 0;
  virtual QWidget *buildConsultationTab() = 0;
  // The document `cod` on the entry tab.
  virtual void showDocument(int cod) = 0;
  void showCurrentRow();

  // ---- building ----

  // A tab named `objectName` laid out top to bottom; the tab is the layout's parent widget.
  QVBoxLayout *newTab(const QString &objectName);
  // The buttons in a row at the end of `layout`.
  static void addButtonRow(QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons);
  // The two tabs, the entry tab's under `entryCaption`; changes to the document and its settlement are
  // watched.
  void buildPages(const QString &entryCaption);
  // The dates wide enough for their mask: the document's, the settlement's, the consultation's and `more`.
  void fitDates(std::initializer_list<DateEdit *> more = {});
  // The document's group "p_documento" on `tab`, laid out three pairs a row.
  FormGrid documentForm(QWidget *tab);
  // The settlement's group "p_baixa" on `tab` with its first fields: "Conta Corrente", "Plano Contas" with
  // the account's name, "Data Pgto". The caller adds the rest.
  FormGrid settlementForm(QWidget *tab);
  // The walk through the list ("<<" "<" ">" ">>") and "Novo".
  void createNavigationButtons(QWidget *tab);
  // "&Baixar", "Confirmar" and "Sair".
  void createSettlementButtons(QWidget *tab);
  // The consultation's modes in a row of their own, which the caller may add to and lays out.
  QHBoxLayout *modeRow(QWidget *tab);
  // The periods "Emissão", "Vencimento" and "Pagamento", each a start and an end.
  void addPeriods(FormGrid &form, QWidget *filters, bool todayOnEnter);
  // The totals' row and the listing's grid over the dataset, which the caller gives its columns.
  void addTotalsAndGrid(QWidget *tab, QVBoxLayout *layout);
  // The consultation's last row: `leading` over the room left, then "Con&sultar", "Re&latório" and "Sair".
  void addConsultationButtons(QVBoxLayout *layout, QWidget *leading);
  // The click of `button` runs `command` unless the field being left refuses it.
  void onClick(QPushButton *button, const std::function<void()> &command);
  // The shared commands and the grid's double click, Enter and Return.
  void wireCommands();

  // ---- modes ----

  // The entry tab in a mode: typing the document (`entering`), its settlement (`settling`) or neither.
  // `own` is the screen's own button that, like the walk, waits while typing. A document or a settlement
  // starts unchanged when its typing starts, and again once saved or left.
  void enableFor(bool entering, bool settling, QPushButton *own);

  // ---- settlement ----

  void showSettlement(const QString &conta, const QString &planoconta, const QDate &pgto);
  void clearSettlementFields();
  // The settlement begun: dated today for `amount`, the account next.
  void startSettlement(Money amount);
  // An account, a management account, a date and an amount above zero.
  bool settlementComplete(const std::optional<Money> &paid) const;
  // Paid short by `left`, whether the rest is booked as a new document; false when nothing is left.
  static bool askRemainder(Money left);
  // A cancellation confirmed under `title` and its reason; nothing when either is declined.
  static std::optional<QString> cancellationReason(const QString &title);

  // ---- deletion ----

  // A document is shown (its party typed); otherwise `message` is said and the consultation is offered.
  bool documentChosen(const QLineEdit *party, const QString &message);
  // The reason asked and the shown document deleted by `remove`; false (the failure said) when it is not.
  bool removeShown(const std::function<bool(int cod, const QString &reason, QString *error)> &remove);

  // ---- consultation ----

  // The document `cod` read by `load`; false when it is not, the failure said.
  static bool loaded(const std::function<bool(QString *error)> &load);
  // The filter's mode, periods and document number as typed.
  template <class Filter>
  void readConsultation(Filter &f) const {
    f.mode = modes_.mode();
    f.emissaoStart = MeDataInicial_->date();
    f.emissaoEnd = MeDataFinal_->date();
    f.venctoStart = medtinicial_->date();
    f.venctoEnd = medtfinal_->date();
    f.pgtoStart = meinicial_->date();
    f.pgtoEnd = mefinal_->date();
    f.doc = eddoc_->text();
  }
  // The listing opened (its statement set) and the mode's total shown from `total`.
  void openListing(Bookkeeping::Mode mode, const std::function<bool(Money *sum, QString *error)> &total);

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  QTabWidget *pages_ = nullptr;
  // the document (its key hidden in lbcod) and its settlement
  QWidget *p_documento_ = nullptr, *p_baixa_ = nullptr;
  QLineEdit *EdDocumento_ = nullptr, *edplanoconta_ = nullptr, *eddocorigem_ = nullptr;
  QLabel *lbcod_ = nullptr, *lbplanoconta_ = nullptr;
  DateEdit *meemissao_ = nullptr, *mevencto_ = nullptr, *mepagto_ = nullptr;
  AmountEdit *edvalor_ = nullptr, *edvalorpago_ = nullptr;
  QueryCombo *cbconta_ = nullptr;
  // consultation
  RecordGrid *grid_ = nullptr;
  DocumentScreen::ModeButtons modes_;
  DocumentScreen::Totals totals_;
  DateEdit *MeDataInicial_ = nullptr, *MeDataFinal_ = nullptr, *medtinicial_ = nullptr, *medtfinal_ = nullptr,
           *meinicial_ = nullptr, *mefinal_ = nullptr;
  QComboBox *cbtipoI_ = nullptr;
  QLineEdit *eddoc_ = nullptr;
  // buttons
  QPushButton *btprimeiro_ = nullptr, *btanterior_ = nullptr, *btproximo_ = nullptr, *btultimo_ = nullptr,
              *btnovo_ = nullptr, *btalterar_ = nullptr, *btgravar_ = nullptr, *btexcluir_ = nullptr,
              *btsair_ = nullptr, *btbaixar_ = nullptr, *btconfirmar_ = nullptr, *btconsultar_ = nullptr,
              *btrelatorio_ = nullptr, *btsair2_ = nullptr;

 private:
  bool opened_ = false;
};
