/*
 * Builds and drives a dialog for entering, settling and consulting documents, with an entry tab
 * and a consultation tab. The DocumentScreen helpers make its small widgets and check typed
 * values, showing their own messages when a value is refused. DocumentDialog lays out both tabs,
 * then wireCommands routes each button through ScreenBehaviour, which may refuse a click and
 * tracks unsaved changes. The listing lives in dataset_; navigation and the grid move its current
 * row, and showCurrentRow passes that row's cod to showDocument. enableFor switches the widgets
 * between browsing, entering and settling.
 */
#include "finance/documentscreen.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "common/report/layout.h"
#include "common/routines.h"
#include "data/connection.h"

namespace DocumentScreen {

// Only the object name is set; the caller fills in the text later.
QLabel *valueLabel(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

// Adds a numeric code field and, beside it across `span` columns, a label for the name that code
// resolves to; the label is returned through `label`. The validator limits the code to at most
// nine digits.
QLineEdit *codeField(FormGrid &form, QWidget *parent, const QString &caption, const QString &name,
                     const QString &toolTip, const QString &labelName, QLabel **label, int span) {
  QLineEdit *code = Fields::upper(parent, name, 9);
  code->setValidator(new QIntValidator(0, 999999999, code));
  code->setToolTip(toolTip);
  form.add(caption, code);
  *label = valueLabel(parent, labelName);
  form.addWide(*label, span);
  return code;
}

// Puts the two dates of a period on one row with "à" between them; the stretch keeps them to the
// left.
QWidget *range(QWidget *parent, DateEdit *start, DateEdit *end) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(start);
  row->addWidget(new QLabel(QStringLiteral("à"), w));
  row->addWidget(end);
  row->addStretch(1);
  return w;
}

// Empty text means no amount at all, which is different from zero. Otherwise readValue's result is
// returned without the check that checkedAmount makes.
std::optional<Money> typedAmount(const AmountEdit *e) {
  if (e->text().trimmed().isEmpty()) return std::nullopt;
  return e->readValue();
}

// Empty text returns true with no amount. Otherwise the result is true only when
// checkedNonNegative gives a value. The reset comes first so that a failed check never leaves an
// earlier amount behind.
bool checkedAmount(const AmountEdit *e, std::optional<Money> *amount) {
  amount->reset();
  if (e->text().trimmed().isEmpty()) return true;
  *amount = e->checkedNonNegative();
  return amount->has_value();
}

// Empty text is accepted as a null percent. The number is read with the locale's decimal point, so
// "2,5" in pt-BR gives 2.5. A conversion error or a negative value shows a message and returns
// false, with the percent still null.
bool checkedPercent(const QLineEdit *e, QVariant *percent) {
  *percent = QVariant();
  const QString text = e->text().trimmed();
  if (text.isEmpty()) return true;
  double value = 0;
  try {
    value = Routines::readNumber(text, QLocale().decimalPoint().at(0));
  } catch (const Routines::ConversionError &error) {
    Messages::error(QString::fromUtf8(error.what()));
    return false;
  }
  if (value < 0) {
    Messages::error(QStringLiteral("O percentual %1 não pode ser negativo.").arg(text));
    return false;
  }
  *percent = value;
  return true;
}

// Runs the query on the default connection with `code` as its one bound value and shows the first
// column of the first row. A failed query shows the error. No row clears the label and shows
// `notFound`. Both of these cases return false.
bool showName(const QString &sql, const QVariant &code, QLabel *label, const QString &notFound) {
  QSqlQuery q;
  QString error;
  if (!execBound(q, sql, {code}, &error)) {
    Messages::error(error);
    return false;
  }
  if (q.next()) {
    label->setText(q.value(0).toString());
    return true;
  }
  label->clear();
  Messages::information(notFound);
  return false;
}

// The order is checked only when both dates are valid, so a period with one end empty passes, and
// so do equal dates.
bool periodExit(DateEdit *start, DateEdit *end) {
  if (start->date().isValid() && end->date().isValid() && end->date() < start->date()) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    return false;
  }
  return true;
}

// An account not known to the combo is cleared after the message, so the field never keeps an
// unknown entry.
bool accountExit(QueryCombo *account) {
  if (account->isKnown()) return true;
  Messages::information(QStringLiteral("Conta não Cadastrada"));
  account->clearText();
  return false;
}

Bookkeeping::Mode ModeButtons::mode() const {
  using Bookkeeping::Mode;
  // The buttons are tested in this order and the first checked one wins; with none checked the
  // mode is General.
  return overdue->isChecked()    ? Mode::Overdue
         : upcoming->isChecked() ? Mode::Upcoming
         : open->isChecked()     ? Mode::Open
                                 : Mode::General;
}

ModeButtons modeButtons(QWidget *parent, QHBoxLayout *row) {
  // The single QButtonGroup makes the four radios exclusive. General starts checked, matching the
  // "geral" default used for the report filter.
  auto *group = new QButtonGroup(parent);
  auto radio = [&](const QString &name, const QString &caption) {
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    group->addButton(r);
    row->addWidget(r);
    return r;
  };
  ModeButtons m;
  m.overdue = radio(QStringLiteral("rb1"), QStringLiteral("V&encidas"));
  m.upcoming = radio(QStringLiteral("rb2"), QStringLiteral("À Ve&ncer"));
  m.open = radio(QStringLiteral("rb5"), QStringLiteral("Em Aberto"));
  m.general = radio(QStringLiteral("rbgeral"), QStringLiteral("&Geral"));
  m.general->setChecked(true);
  return m;
}

void Totals::clear() const {
  for (QLabel *l : {overdue, upcoming, open, total, settled}) l->clear();
}

void Totals::show(Bookkeeping::Mode mode, Money sum) const {
  // Every label is cleared first so only the mode's own label shows a sum. General writes to
  // `total`, and `settled` is never filled here.
  clear();
  using Bookkeeping::Mode;
  QLabel *label = mode == Mode::Overdue    ? overdue
                  : mode == Mode::Upcoming ? upcoming
                  : mode == Mode::Open     ? open
                                           : total;
  label->setText(Bookkeeping::totalText(sum));
}

Totals totals(QWidget *parent) {
  Totals t;
  t.widget = new QWidget(parent);
  auto *row = new QHBoxLayout(t.widget);
  row->setContentsMargins(0, 0, 0, 0);
  auto total = [&](const QString &caption, const QString &name) {
    row->addWidget(new QLabel(caption, t.widget));
    QLabel *l = valueLabel(t.widget, name);
    // Each value label is kept wide enough for "000.000.000,00" in the parent's font, so the row
    // does not shift as the sums change.
    l->setMinimumWidth(QFontMetrics(parent->font()).horizontalAdvance(QStringLiteral("000.000.000,00")));
    row->addWidget(l);
    return l;
  };
  using Bookkeeping::Mode;
  t.overdue = total(Bookkeeping::totalCaption(Mode::Overdue), QStringLiteral("lbvencidos"));
  t.upcoming = total(Bookkeeping::totalCaption(Mode::Upcoming), QStringLiteral("lbvencer"));
  t.open = total(Bookkeeping::totalCaption(Mode::Open), QStringLiteral("lbaberto"));
  // Liquidados is added before the total, so on screen the labels do not follow the order of the
  // modes.
  t.settled = total(QStringLiteral("Liquidados R$"), QStringLiteral("lbliquidados"));
  t.total = total(Bookkeeping::totalCaption(Mode::General), QStringLiteral("lbtotal"));
  row->addStretch(1);
  return t;
}

}  // namespace DocumentScreen

DocumentDialog::DocumentDialog(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {}

// Gives 0 when the label is empty or not a number, and documentChosen treats 0 as no document
// shown.
int DocumentDialog::shownCod() const { return lbcod_->text().toInt(); }

void DocumentDialog::showCurrentRow() {
  const QVariant cod = dataset_->value(QStringLiteral("cod"));
  // A null or invalid cod leaves the shown document as it was.
  if (!cod.isNull() && cod.isValid()) showDocument(cod.toInt());
}

void DocumentDialog::DBGrid1DblClick() {
  // A row below 0 means there is no current row. Page 0 is the entry tab.
  if (dataset_->row() < 0) return;
  showCurrentRow();
  pages_->setCurrentIndex(0);
}

// Closing asks before a document or settlement typed and not saved is lost.
void DocumentDialog::reject() {
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

// A listing read a page at a time reads the next page before stepping past its last row.
void DocumentDialog::btprimeiroClick() {
  dataset_->first();
  showCurrentRow();
}
void DocumentDialog::btanteriorClick() {
  dataset_->prior();
  showCurrentRow();
}
void DocumentDialog::btproximoClick() {
  if (dataset_->atLast() && dataset_->hasMore()) dataset_->fetchMore();
  dataset_->next();
  showCurrentRow();
}
void DocumentDialog::btultimoClick() {
  // Fetches every remaining page, stopping when none is left or a fetch fails, so that last()
  // reaches the final row and not just the last one read so far.
  while (dataset_->hasMore() && dataset_->fetchMore()) {
  }
  dataset_->last();
  showCurrentRow();
}

void DocumentDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // opened_ makes FormShow run on the first show only, not each time the dialog is shown again.
  if (opened_) return;
  opened_ = true;
  FormShow();
}

// ---- building ----

QVBoxLayout *DocumentDialog::newTab(const QString &objectName) {
  auto *tab = new QWidget(this);
  tab->setObjectName(objectName);
  // The layout is installed on the tab, so the tab can be reached again through the layout's
  // parentWidget().
  return new QVBoxLayout(tab);
}

void DocumentDialog::addButtonRow(QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons) {
  auto *bar = new QHBoxLayout;
  for (QPushButton *b : buttons) bar->addWidget(b);
  layout->addLayout(bar);
}

void DocumentDialog::buildPages(const QString &entryCaption) {
  auto *layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->addTab(buildEntryTab(), entryCaption);
  pages_->addTab(buildConsultationTab(), QStringLiteral("&Consulta"));
  layout->addWidget(pages_);
  // The document and its settlement; the consultation's filters lose nothing.
  behaviour_->watchChanges(p_documento_);
  behaviour_->watchChanges(p_baixa_);
}

void DocumentDialog::fitDates(std::initializer_list<DateEdit *> more) {
  // The width is that of the widest date text plus 12 pixels. All nine fields listed must already
  // exist when this runs.
  const int width = QFontMetrics(font()).horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
  for (DateEdit *d :
       {meemissao_, mevencto_, mepagto_, MeDataInicial_, MeDataFinal_, medtinicial_, medtfinal_, meinicial_, mefinal_})
    d->setMinimumWidth(width);
  for (DateEdit *d : more) d->setMinimumWidth(width);
}

FormGrid DocumentDialog::documentForm(QWidget *tab) {
  auto *doc = new QGroupBox(tab);
  // Kept so that enableFor and the change watching can reach the document's group.
  p_documento_ = doc;
  doc->setObjectName(QStringLiteral("p_documento"));
  return FormGrid(doc, 3);
}

FormGrid DocumentDialog::settlementForm(QWidget *tab) {
  auto *settle = new QGroupBox(tab);
  p_baixa_ = settle;
  settle->setObjectName(QStringLiteral("p_baixa"));
  FormGrid form(settle, 3);
  // The account, the chart-of-accounts code with a label for its description, and the payment
  // date; the caller adds the rest of the settlement's fields to the returned form.
  cbconta_ = form.add(QStringLiteral("Conta Corrente"), Fields::query(settle, QStringLiteral("cbconta")));
  edplanoconta_ = form.add(QStringLiteral("Plano Contas"), Fields::lower(settle, QStringLiteral("edplanoconta"), 8));
  edplanoconta_->setToolTip(QStringLiteral("F10 consultar"));
  lbplanoconta_ = DocumentScreen::valueLabel(settle, QStringLiteral("lbplanoconta"));
  form.addWide(lbplanoconta_);
  mepagto_ = form.add(QStringLiteral("Data Pgto"), Fields::date(settle, QStringLiteral("mepagto"), true));
  return form;
}

void DocumentDialog::createNavigationButtons(QWidget *tab) {
  btprimeiro_ = Fields::button(tab, QStringLiteral("<<"), QStringLiteral("btprimeiro"));
  btanterior_ = Fields::button(tab, QStringLiteral("<"), QStringLiteral("btanterior"));
  btproximo_ = Fields::button(tab, QStringLiteral(">"), QStringLiteral("btproximo"));
  btultimo_ = Fields::button(tab, QStringLiteral(">>"), QStringLiteral("btultimo"));
  btnovo_ = Fields::button(tab, QStringLiteral("Novo"), QStringLiteral("btnovo"));
}

void DocumentDialog::createSettlementButtons(QWidget *tab) {
  btbaixar_ = Fields::button(tab, QStringLiteral("&Baixar"), QStringLiteral("btbaixar"));
  btconfirmar_ = Fields::button(tab, QStringLiteral("Confirmar"), QStringLiteral("btconfirmar"));
  btsair_ = Fields::button(tab, QStringLiteral("Sair"), QStringLiteral("btsair"));
}

QHBoxLayout *DocumentDialog::modeRow(QWidget *tab) {
  auto *modes = new QWidget(tab);
  auto *row = new QHBoxLayout(modes);
  row->setContentsMargins(0, 0, 0, 0);
  // modes_ keeps the four radios that mode() reads.
  modes_ = DocumentScreen::modeButtons(modes, row);
  return row;
}

void DocumentDialog::addPeriods(FormGrid &form, QWidget *filters, bool todayOnEnter) {
  using DocumentScreen::range;
  // The same todayOnEnter is passed to all six period fields.
  MeDataInicial_ = Fields::date(filters, QStringLiteral("MeDataInicial"), todayOnEnter);
  MeDataFinal_ = Fields::date(filters, QStringLiteral("MeDataFinal"), todayOnEnter);
  form.add(QStringLiteral("Emissão"), range(filters, MeDataInicial_, MeDataFinal_));
  medtinicial_ = Fields::date(filters, QStringLiteral("medtinicial"), todayOnEnter);
  medtfinal_ = Fields::date(filters, QStringLiteral("medtfinal"), todayOnEnter);
  form.add(QStringLiteral("Vencimento"), range(filters, medtinicial_, medtfinal_));
  meinicial_ = Fields::date(filters, QStringLiteral("meinicial"), todayOnEnter);
  mefinal_ = Fields::date(filters, QStringLiteral("mefinal"), todayOnEnter);
  form.add(QStringLiteral("Pagamento"), range(filters, meinicial_, mefinal_));
}

void DocumentDialog::addTotalsAndGrid(QWidget *tab, QVBoxLayout *layout) {
  totals_ = DocumentScreen::totals(tab);
  layout->addWidget(totals_.widget);
  grid_ = new RecordGrid(tab);
  // The grid shares dataset_, so the grid and the navigation buttons move the same current row.
  grid_->setDataset(dataset_);
}

void DocumentDialog::addConsultationButtons(QVBoxLayout *layout, QWidget *leading) {
  QWidget *tab = layout->parentWidget();
  auto *bar = new QHBoxLayout;
  // `leading` takes the stretch, which pushes the three buttons to the right. The buttons are
  // parented to the layout's tab.
  bar->addWidget(leading, 1);
  btconsultar_ = Fields::button(tab, QStringLiteral("Con&sultar"), QStringLiteral("btconsultar"));
  btrelatorio_ = Fields::button(tab, QStringLiteral("Re&latório"), QStringLiteral("btrelatorio"));
  btsair2_ = Fields::button(tab, QStringLiteral("Sair"), QStringLiteral("btsair2"));
  for (QPushButton *b : {btconsultar_, btrelatorio_, btsair2_}) bar->addWidget(b);
  layout->addLayout(bar);
}

void DocumentDialog::onClick(QPushButton *button, const std::function<void()> &command) {
  connect(button, &QPushButton::clicked, this, [this, button, command] {
    // Each click asks behaviour_ first, and the command runs only when the click is not refused.
    if (!behaviour_->clickRefused(button)) command();
  });
}

void DocumentDialog::wireCommands() {
  // Every button must exist before this runs. btsair2_ on the consultation tab shares btsairClick
  // with the Sair button on the entry tab.
  const QList<QPair<QPushButton *, void (DocumentDialog::*)()>> commands{
      {btprimeiro_, &DocumentDialog::btprimeiroClick},     {btanterior_, &DocumentDialog::btanteriorClick},
      {btproximo_, &DocumentDialog::btproximoClick},       {btultimo_, &DocumentDialog::btultimoClick},
      {btnovo_, &DocumentDialog::btnovoClick},             {btalterar_, &DocumentDialog::btalterarClick},
      {btgravar_, &DocumentDialog::btgravarClick},         {btexcluir_, &DocumentDialog::btexcluirClick},
      {btsair_, &DocumentDialog::btsairClick},             {btbaixar_, &DocumentDialog::btbaixarClick},
      {btconfirmar_, &DocumentDialog::btconfirmarClick},   {btconsultar_, &DocumentDialog::btconsultarClick},
      {btrelatorio_, &DocumentDialog::btrelatorioClick},   {btsair2_, &DocumentDialog::btsairClick}};
  for (const auto &[button, slot] : commands) onClick(button, [this, slot] { (this->*slot)(); });
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
  // Return and Enter on the grid open the current row, just as a double click does.
  grid_->addCommand(QKeyCombination(Qt::Key_Return), {}, [this] { DBGrid1DblClick(); });
  grid_->addCommand(QKeyCombination(Qt::Key_Enter), {}, [this] { DBGrid1DblClick(); });
}

// ---- modes ----

void DocumentDialog::enableFor(bool entering, bool settling, QPushButton *own) {
  // Each switch of mode marks the screen unchanged, so values it leaves in place do not count as
  // unsaved edits.
  behaviour_->markUnchanged();
  p_documento_->setEnabled(entering);
  p_baixa_->setEnabled(settling);
  btconfirmar_->setEnabled(settling);
  // Navigation, Novo, change, delete and `own` are usable only while the screen is neither
  // entering nor settling.
  for (QPushButton *b : {btprimeiro_, btanterior_, btproximo_, btultimo_, btnovo_, btalterar_, btexcluir_, own})
    b->setEnabled(!entering && !settling);
  btbaixar_->setEnabled(!entering && !settling);
  btgravar_->setEnabled(entering);
  // While entering, the Sair button reads Cancelar.
  btsair_->setText(entering ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
}

// ---- settlement ----

void DocumentDialog::showSettlement(const QString &conta, const QString &planoconta, const QDate &pgto) {
  cbconta_->setCode(conta);
  edplanoconta_->setText(planoconta);
  // The description label is cleared here, not looked up.
  lbplanoconta_->clear();
  mepagto_->setDate(pgto);
}

void DocumentDialog::clearSettlementFields() {
  // Quiet keeps the clearing from counting as a change.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  cbconta_->clearText();
  for (QLineEdit *e : std::initializer_list<QLineEdit *>{edplanoconta_, mepagto_, edvalorpago_, eddocorigem_})
    e->clear();
  lbplanoconta_->clear();
}

void DocumentDialog::startSettlement(Money amount) {
  {
    // Today's date and the amount are filled in quietly, so they do not count as edits; focus then
    // goes to the account.
    ScreenBehaviour::Quiet quiet(*behaviour_);
    mepagto_->setDate(QDate::currentDate());
    edvalorpago_->setValue(amount);
  }
  behaviour_->focusWithoutExit(cbconta_);
}

bool DocumentDialog::settlementComplete(const std::optional<Money> &paid) const {
  // Complete only with an account code, a chart-of-accounts code, a valid date and a paid amount
  // above zero. A missing amount counts as incomplete.
  return !cbconta_->code().isNull() && !edplanoconta_->text().trimmed().isEmpty() && mepagto_->date().isValid() &&
         paid && *paid > Money();
}

bool DocumentDialog::askRemainder(Money left) {
  // Asks only when something is left to pay. A remainder of zero or below returns false without
  // asking.
  return left > Money() && Messages::confirm(QStringLiteral("Confirma Lançamento?"), QStringLiteral("Pagamento por Conta"));
}

std::optional<QString> DocumentDialog::cancellationReason(const QString &title) {
  // Returns nullopt when the user declines. Otherwise it returns the prompt's result, which may
  // itself be nullopt.
  if (!Messages::confirm(QStringLiteral("Deseja cancelar baixa?"), title)) return std::nullopt;
  return Messages::prompt(QStringLiteral("Digite Motivo do Cancelamento"), QStringLiteral("Cancelamento da Baixa"));
}

// ---- deletion ----

bool DocumentDialog::documentChosen(const QLineEdit *party, const QString &message) {
  // Needs both a party typed in and a non-zero cod shown. Otherwise the message is shown and the
  // user is sent to the consultation grid.
  if (!party->text().trimmed().isEmpty() && shownCod() != 0) return true;
  Messages::information(message);
  pages_->setCurrentIndex(1);
  grid_->setFocus();
  return false;
}

bool DocumentDialog::removeShown(const std::function<bool(int, const QString &, QString *)> &remove) {
  const std::optional<QString> reason =
      Messages::prompt(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Título"));
  // A cancelled prompt removes nothing. `remove` gets the shown cod and the reason, and reports a
  // failure through `error`.
  if (!reason) return false;
  QString error;
  if (!remove(shownCod(), *reason, &error)) {
    Messages::error(error);
    return false;
  }
  return true;
}

bool DocumentDialog::loaded(const std::function<bool(QString *)> &load) {
  QString error;
  if (load(&error)) return true;
  // When `load` fails, its error text is shown.
  Messages::error(error);
  return false;
}

// ---- consultation ----

void DocumentDialog::openListing(Bookkeeping::Mode mode, const std::function<bool(Money *, QString *)> &total) {
  // If openOrShow fails, the totals are not read. A failing `total` shows its error and leaves the
  // labels as they were.
  if (!dataset_->openOrShow()) return;
  Money sum;
  QString error;
  if (!total(&sum, &error)) {
    Messages::error(error);
    return;
  }
  // Only the label for `mode` gets the sum; Totals::show clears the others.
  totals_.show(mode, sum);
}
