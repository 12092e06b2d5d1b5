/*
 * Edits the rows of one table in a dialog built in one of two families. Tabbed has a search page
 * (option radio buttons, a search edit and a grid) followed by record pages of field panels and
 * button bars; Grid has a single panel, button bar and grid listing every row. A subclass declares
 * the table and key, binds fields to columns, and adds checks, an audit and in-use rules. On first
 * show the screen sets the tab order, limits field lengths from the schema and opens. State
 * (Browse or Edit) decides which panels, bars, grid and search tab are enabled, and dataset moves
 * refresh the fields while browsing. Saving runs the checks, writes the insert or update and the
 * audit in one transaction, rereads the row by its key and returns to Browse.
 */
#include "app/record/recordscreen.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "data/likepattern.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/money.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace {

// w itself counts as inside, and so does any widget whose chain of parents reaches area.
bool isInside(const QWidget *area, const QWidget *w) {
  for (const QWidget *p = w; p; p = p->parentWidget())
    if (p == area) return true;
  return false;
}

// The text a required-field check looks at, trimmed.
QString filledText(QWidget *w) {
  // A MaskedEdit is tried before QLineEdit because a blank masked text still holds literals and
  // placeholders ("  /  /    "), which must not count as filled. A widget of any other kind yields
  // an empty text, so a required check on it fails.
  if (auto *d = qobject_cast<MaskedEdit *>(w)) return d->isBlank() ? QString() : d->value().trimmed();
  if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text().trimmed();
  if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText().trimmed();
  if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return m->toPlainText().trimmed();
  return {};
}

}  // namespace

// The behaviour and the dataset are children of the dialog; every dataset move goes through
// onMoved.
RecordScreen::RecordScreen(QWidget *parent, Family family, const QString &caption, ButtonBar::Buttons buttons)
    : QDialog(parent), family_(family), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setWindowTitle(caption);
  if (family == Family::Tabbed)
    buildTabbed(buttons);
  else
    buildGrid(buttons);
  connect(dataset_, &Dataset::moved, this, &RecordScreen::onMoved);
}

RecordScreen::~RecordScreen() = default;

// Page 0 is the search page and page 1 the first record page. panels_ and bars_ are appended in
// pairs, so index i of one matches index i of the other; showEvent relies on this.
void RecordScreen::buildTabbed(ButtonBar::Buttons buttons) {
  auto *root = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->tabBar()->setFocusPolicy(Qt::NoFocus);
  root->addWidget(pages_);

  auto *search = new QWidget(pages_);
  search->setObjectName(QStringLiteral("tsConsulta"));
  auto *searchLayout = new QVBoxLayout(search);
  options_ = new QGroupBox(QStringLiteral("Opção"), search);
  options_->setObjectName(QStringLiteral("rgopcao"));
  new QHBoxLayout(options_);
  optionGroup_ = new QButtonGroup(this);
  searchLayout->addWidget(options_);
  edpesquisa_ = Fields::upper(search, QStringLiteral("edpesquisa"));
  searchLayout->addWidget(edpesquisa_);
  grid_ = new RecordGrid(search);
  grid_->setDataset(dataset_);
  searchLayout->addWidget(grid_, 1);
  QPushButton *sair = Fields::button(search, QStringLiteral("Sair"), QStringLiteral("btsair"));
  auto *sairRow = new QHBoxLayout;
  sairRow->addStretch();
  sairRow->addWidget(sair);
  searchLayout->addLayout(sairRow);
  // The dialog closes only when the behaviour does not refuse the click.
  connect(sair, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(sender())) reject();
  });
  pages_->addTab(search, QStringLiteral("Consulta"));

  auto *record = new QWidget(pages_);
  record->setObjectName(QStringLiteral("tsCadastro"));
  auto *recordLayout = new QVBoxLayout(record);
  auto *panel = new QWidget(record);
  panel->setObjectName(QStringLiteral("P_dados"));
  recordLayout->addWidget(panel, 1);
  auto *bar = new ButtonBar(record, buttons);
  recordLayout->addWidget(bar);
  panels_ << panel;
  bars_ << bar;
  connectBar(bar);
  pages_->addTab(record, QStringLiteral("Cadastro"));

  // Leaving the search edit runs the search, and the exit is always allowed.
  behaviour_->onExit(edpesquisa_, [this] {
    edpesquisaExit();
    return true;
  });
  // Return and keypad Enter are separate keys, so both are registered.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    behaviour_->addKey(
        QKeyCombination(key), [this] { gridEnter(); }, grid_);
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

void RecordScreen::buildGrid(ButtonBar::Buttons buttons) {
  auto *root = new QVBoxLayout(this);
  auto *panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("P_dados"));
  root->addWidget(panel);
  auto *bar = new ButtonBar(this, buttons);
  root->addWidget(bar);
  grid_ = new RecordGrid(this);
  grid_->setDataset(dataset_);
  root->addWidget(grid_, 1);
  panels_ << panel;
  bars_ << bar;
  connectBar(bar);
  // Enter in the grid chooses the row when the screen is a look-up; otherwise it moves on.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    behaviour_->addKey(
        QKeyCombination(key), [this] { gridEnter(); }, grid_);
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

// Only a tabbed screen has pages, so on a grid screen all three pointers come back null. The new
// bar and panel take the current allowed buttons and enabled state, so a page added later matches
// the ones already built. The suffix keeps the object names apart.
RecordScreen::RecordPage RecordScreen::addRecordPage(const QString &caption, ButtonBar::Buttons buttons,
                                                     const QString &suffix) {
  RecordPage result{nullptr, nullptr, nullptr};
  if (!pages_) return result;
  auto *page = new QWidget(pages_);
  auto *layout = new QVBoxLayout(page);
  auto *panel = new QWidget(page);
  panel->setObjectName(QStringLiteral("P_dados") + suffix);
  layout->addWidget(panel, 1);
  auto *bar = new ButtonBar(page, buttons, suffix);
  layout->addWidget(bar);
  pages_->addTab(page, caption);
  panels_ << panel;
  bars_ << bar;
  connectBar(bar);
  bar->setBrowse(lastAllowed_);
  panel->setEnabled(state_ == State::Edit);
  return {page, panel, bar};
}

void RecordScreen::connectBar(ButtonBar *bar) {
  connect(bar, &ButtonBar::clicked, this, [this, bar](ButtonBar::Button b) { dispatch(bar, b); });
}

void RecordScreen::dispatch(ButtonBar *bar, ButtonBar::Button button) {
  // Every button goes through the behaviour's refusal check first, with the button widget as the
  // one clicked.
  if (behaviour_->clickRefused(bar->button(button))) return;
  switch (button) {
    case ButtonBar::First:
      btprimeiroClick();
      break;
    case ButtonBar::Prior:
      btanteriorClick();
      break;
    case ButtonBar::Next:
      btproximoClick();
      break;
    case ButtonBar::Last:
      btultimoClick();
      break;
    case ButtonBar::New:
      btnovoClick();
      break;
    case ButtonBar::Save:
      btgravarClick();
      break;
    case ButtonBar::Change:
      btalterarClick();
      break;
    case ButtonBar::Delete:
      btexcluirClick();
      break;
    case ButtonBar::Report:
      btrelatorioClick();
      break;
    case ButtonBar::Cancel:
      btcancelarClick();
      break;
  }
}

// ---- declaration ----

void RecordScreen::setTable(const QString &table, const QString &key) {
  table_ = table;
  key_ = key;
}

void RecordScreen::setListing(const QString &sql, const QVariantList &values) {
  listing_ = sql;
  listingValues_ = values;
}

// The first field bound becomes the first field for both insert and change until setFirstField
// says otherwise. The returned reference points into a unique_ptr, so it stays valid as more
// bindings are added.
RecordScreen::Binding &RecordScreen::bind(QWidget *field, const QString &column) {
  auto b = std::make_unique<Binding>();
  b->field = field;
  b->column = column;
  bindings_.push_back(std::move(b));
  if (!firstInsert_) firstInsert_ = field;
  if (!firstChange_) firstChange_ = field;
  return *bindings_.back();
}

// A column written from a function: it has no field and is not shown, so showing, clearing and
// length limits pass it by.
RecordScreen::Binding &RecordScreen::bindValue(const QString &column, std::function<QVariant(Mode)> value) {
  auto b = std::make_unique<Binding>();
  b->column = column;
  b->value = std::move(value);
  b->shown = false;
  bindings_.push_back(std::move(b));
  return *bindings_.back();
}

void RecordScreen::setFirstField(Mode mode, QWidget *field) {
  if (mode == Mode::Insert)
    firstInsert_ = field;
  else
    firstChange_ = field;
}

void RecordScreen::addCheck(QWidget *field, std::function<bool()> passes, const QString &message, const QString &title,
                            Messages::Icon icon) {
  // Checks run in the order added, and the first one that fails stops the save.
  checks_.append({field, std::move(passes), message, title, icon});
}

void RecordScreen::requireFilled(QWidget *field, const QString &message) {
  addCheck(
      field, [field] { return !filledText(field).isEmpty(); }, message);
}

void RecordScreen::setAudit(const QString &rotina, std::function<void(AuditEntry &, const QVariant &)> fill,
                            const QString &operations) {
  rotina_ = rotina;
  auditFill_ = std::move(fill);
  auditedOperations_ = operations;
}

void RecordScreen::addInUse(const QString &sql, const QString &message, Messages::Icon icon, const QString &title) {
  inUse_.append({sql, message, icon, title});
}

void RecordScreen::setDeleteQuestion(const QString &text, const QString &title, Messages::Buttons buttons,
                                     Messages::Button defaultButton) {
  deleteText_ = text;
  deleteTitle_ = title;
  deleteButtons_ = buttons;
  deleteDefault_ = defaultButton;
}

// Returns nullptr on a grid screen, which has no options box. The option reacts only when it turns
// on after the screen has opened, so one selected at construction runs no search.
QRadioButton *RecordScreen::addSearchOption(const QString &caption, SearchBy by, const QString &column,
                                            const QString &objectName, bool selected) {
  if (!options_) return nullptr;
  auto *rb = new QRadioButton(caption, options_);
  rb->setObjectName(objectName);
  options_->layout()->addWidget(rb);
  optionGroup_->addButton(rb);
  if (selected) rb->setChecked(true);
  const SearchOption option{rb, by, column};
  searchOptions_.append(option);
  connect(rb, &QRadioButton::toggled, this, [this, option](bool on) {
    if (on && opened_) searchOptionChosen(option);
  });
  return rb;
}

void RecordScreen::useAsLookup(Choose choose) { lookup_ = std::move(choose); }

// Only field bindings count, and the first match is returned; an unbound field gives an empty
// name.
QString RecordScreen::columnOf(const QWidget *field) const {
  for (const auto &b : bindings_)
    if (b->field == field && !b->value) return b->column;
  return {};
}

// Reads the character widths of the table's columns in the current database. Names are lowercased
// on both sides so that case does not stop a match. Lengths are only lowered, never raised. A
// column with no width reads 0 and is skipped, and so is a width too big for int (such as
// 4294967295). A query error leaves every field as it was.
void RecordScreen::limitToColumns() {
  if (table_.isEmpty()) return;
  QSqlQuery q(dm().database());
  // Without the widths the fields keep their own limits; the server still refuses a value too long.
  if (!execBound(q,
                 QStringLiteral("select lower(column_name), character_maximum_length from information_schema.columns "
                                "where table_schema = database() and table_name = ? "
                                "and character_maximum_length is not null"),
                 {table_}, nullptr))
    return;
  QHash<QString, qint64> widths;
  while (q.next()) widths.insert(q.value(0).toString(), q.value(1).toLongLong());
  for (const auto &b : bindings_) {
    if (!b->field || b->value) continue;
    const qint64 width = widths.value(b->column.toLower());
    if (width <= 0 || width > std::numeric_limits<int>::max()) continue;
    const int limit = int(width);
    QWidget *w = b->field;
    if (auto *m = qobject_cast<MaskedEdit *>(w)) {
      if (m->editMask().isEmpty() && m->maxLength() > limit) m->setMaxLength(limit);  // a mask sets its own
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
      if (e->maxLength() > limit) e->setMaxLength(limit);
    } else if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit()) {
      if (c->lineEdit()->maxLength() > limit) c->lineEdit()->setMaxLength(limit);
    } else if (auto *t = qobject_cast<MemoEdit *>(w)) {
      // For a MemoEdit, a maximum length of 0 is taken as no limit at all and is replaced.
      if (t->maxLength() == 0 || t->maxLength() > limit) t->setMaxLength(limit);
    }
  }
}

// ---- showing ----

void RecordScreen::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Everything below runs only on the first show; later shows just reshow the dialog.
  if (opened_) return;
  opened_ = true;
  for (QWidget *panel : panels_) behaviour_->watchChanges(panel);
  // Enter walks the record fields in the order they were made, then the bar (and the grid).
  QList<QWidget *> order;
  // Builds the order panel by panel: the panel's focusable fields in focus-chain order, then that
  // panel's bar buttons, and finally the grid on a grid screen. For example, with panels A and B:
  // A's fields, A's buttons, B's fields, B's buttons.
  for (int i = 0; i < panels_.size(); ++i) {
    QWidget *panel = panels_.at(i);
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
      if (!isInside(panel, w)) continue;
      // A widget met twice ends the walk, so a chain that never returns to the panel still stops.
      if (order.contains(w)) break;
      if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) order << w;
    }
    for (QObject *child : bars_.at(i)->children())
      if (auto *b = qobject_cast<QPushButton *>(child)) order << b;
  }
  if (family_ == Family::Grid) order << grid_;
  for (int i = 1; i < order.size(); ++i) setTabOrder(order.at(i - 1), order.at(i));
  // Runs after construction, so it reaches every field bound by then.
  limitToColumns();
  openScreen();
}

void RecordScreen::openScreen() {
  if (family_ == Family::Grid) {
    // Without a listing of its own, a grid screen lists the whole table in the general order.
    if (listing_.isEmpty()) listing_ = QStringLiteral("select * from %1 order by %2").arg(table_, generalOrder_);
    dataset_->setStatement(listing_, listingValues_);
    dataset_->openOrShow();
    setState(State::Browse);
    showCurrent();
    return;
  }
  pages_->setCurrentIndex(0);
  // A tabbed screen opens with no rows until a search is made, with the focus in the search edit.
  dataset_->close();
  setState(State::Browse);
  behaviour_->focusWithoutExit(edpesquisa_);
}

// A binding's own show function takes precedence. Otherwise the more specific field kinds are
// tried before the general ones: DateEdit before MaskedEdit, because it needs the stored-date
// handling that shows NULL, 0000-00-00 and 30/12/1899 as blank.
void RecordScreen::showFields(const QSqlRecord &row) {
  for (const auto &b : bindings_) {
    if (!b->shown || !b->field) continue;
    const QVariant v = row.value(b->column);
    if (b->show) {
      b->show(v);
      continue;
    }
    QWidget *w = b->field;
    if (auto *p = qobject_cast<PasswordEdit *>(w))
      p->setStored(v.toString());
    else if (auto *d = qobject_cast<DateEdit *>(w))
      d->setStored(v);
    else if (auto *m = qobject_cast<MaskedEdit *>(w))
      m->setValue(v.toString());
    else if (auto *a = qobject_cast<AmountEdit *>(w))
      a->setStored(v);
    else if (auto *e = qobject_cast<QLineEdit *>(w)) {
      e->setText(v.toString());
      e->setCursorPosition(0);  // a text longer than its field shows its beginning
    } else if (auto *cc = qobject_cast<CodeCombo *>(w))
      cc->setCode(v.toString());
    else if (auto *qc = qobject_cast<QueryCombo *>(w))
      qc->setCode(v);
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
      // A text missing from the list gives index -1 and no item is chosen; an editable combo still
      // shows the text.
      c->setCurrentIndex(c->findText(v.toString()));
      if (c->isEditable()) c->setEditText(v.toString());
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
      t->setPlainText(v.toString());
  }
}

void RecordScreen::clearFields() {
  for (const auto &b : bindings_) {
    QWidget *w = b->field;
    if (!w) continue;
    if (auto *p = qobject_cast<PasswordEdit *>(w))
      p->setStored(QString());
    else if (auto *m = qobject_cast<MaskedEdit *>(w))
      m->setText(QString());
    else if (auto *e = qobject_cast<QLineEdit *>(w))
      e->clear();
    else if (auto *qc = qobject_cast<QueryCombo *>(w))
      qc->clearText();
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
      c->setCurrentIndex(-1);
      if (c->isEditable()) c->setEditText(QString());
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
      t->clear();
  }
}

void RecordScreen::showCurrent() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  const QSqlRecord row = dataset_->record();
  // With no current row, the fields are cleared and the key and record are forgotten.
  if (row.isEmpty()) {
    shownKey_ = QVariant();
    shownRecord_ = QSqlRecord();
    clearFields();
    return;
  }
  shownRecord_ = row;
  shownKey_ = row.value(key_);
  showFields(row);
}

void RecordScreen::onMoved(int row) {
  Q_UNUSED(row);
  // On a tabbed screen the fields are refreshed only while a record page is showing, and never
  // while a record is being typed.
  if (state_ == State::Browse && (family_ == Family::Grid || onRecordPage())) showCurrent();
}

bool RecordScreen::onRecordPage() const { return pages_ && pages_->currentIndex() > 0; }

// Switches to the page that holds the field first, so a field named by a failed check can be seen.
void RecordScreen::focusField(QWidget *field) {
  if (!field) return;
  if (pages_) {
    for (int i = 0; i < pages_->count(); ++i)
      if (isInside(pages_->widget(i), field)) pages_->setCurrentIndex(i);
  }
  behaviour_->focusWithoutExit(field);
}

// With a grade set, the rights level is read on every call. A read that yields no buttons keeps
// lastAllowed_ from the last good read; Cancel is always added to an allowed set.
ButtonBar::Buttons RecordScreen::browseButtons() {
  if (grade_) {
    QString error;
    if (const auto allowed = grade_->buttonsFor(Rights::level(grade_->column(), &error)))
      lastAllowed_ = *allowed | ButtonBar::Cancel;
    if (!error.isEmpty()) Messages::error(error);
  }
  return lastAllowed_;
}

// Edit enables the panels, puts every bar into edit, and disables the search tab and, on a grid
// screen, the grid. Browse disables the panels and shows only the allowed buttons.
void RecordScreen::setState(State state) {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  state_ = state;
  // A record starts unchanged when its typing starts, and again once saved or cancelled.
  behaviour_->markUnchanged();
  const bool editing = state == State::Edit;
  const ButtonBar::Buttons allowed = editing ? ButtonBar::Buttons() : browseButtons();
  for (QWidget *panel : panels_) panel->setEnabled(editing);
  for (ButtonBar *bar : bars_) {
    if (editing)
      bar->setEdit();
    else
      bar->setBrowse(allowed);
  }
  // While a record is being typed nothing may move the dataset under it.
  if (family_ == Family::Grid) grid_->setEnabled(!editing);
  if (pages_) pages_->setTabEnabled(0, !editing);
  emit stateChanged(state);
}

// ---- the buttons ----

void RecordScreen::btprimeiroClick() {
  if (state_ == State::Browse) dataset_->first();
}
void RecordScreen::btanteriorClick() {
  if (state_ == State::Browse) dataset_->prior();
}
void RecordScreen::btproximoClick() {
  if (state_ == State::Browse) dataset_->next();
}
void RecordScreen::btultimoClick() {
  if (state_ == State::Browse) dataset_->last();
}

// The fields are emptied before entering Edit, and Edit marks the record unchanged, so the
// emptying is not counted as typing.
void RecordScreen::btnovoClick() {
  if (state_ != State::Browse) return;
  mode_ = Mode::Insert;
  {
    ScreenBehaviour::Quiet quiet(*behaviour_);
    clearForNew();
  }
  setState(State::Edit);
  focusField(firstInsert_);
}

void RecordScreen::btalterarClick() {
  if (state_ != State::Browse) return;
  // Changing needs a shown record; without one only the optional message appears.
  if (!hasRecord()) {
    if (!selectMessage_.isEmpty()) Messages::information(selectMessage_);
    return;
  }
  mode_ = Mode::Change;
  setState(State::Edit);
  focusField(firstChange_);
}

// The declared checks run first, in order. Then every field's amount must be readable, where a
// blank amount passes. Then each field bound to a column runs its own exit check. Each failure
// puts the focus on the field concerned.
bool RecordScreen::runChecks() {
  for (const Check &c : checks_) {
    if (!c.passes()) {
      Messages::current().box(c.icon, c.title, c.message, QMessageBox::Ok, QMessageBox::Ok);
      focusField(c.field);
      return false;
    }
  }
  // The field kinds' own rules: a mistyped date or amount is never stored as blank or 0. An amount is
  // checked also where the screen writes it its own way.
  for (const auto &b : bindings_) {
    QWidget *w = b->field;
    if (!w) continue;
    if (auto *a = qobject_cast<AmountEdit *>(w); a && !a->text().trimmed().isEmpty() && !a->checkedValue()) {
      focusField(w);
      return false;
    }
    if (b->value) continue;
    if (auto *own = dynamic_cast<ExitChecked *>(w); own && !own->checkOnExit()) {
      focusField(w);
      return false;
    }
  }
  return true;
}

QVariant RecordScreen::fieldValue(const Binding &b, Mode mode) const {
  if (b.value) return b.value(mode);
  QWidget *w = b.field;
  const bool emptyNull = mode == Mode::Insert ? b.emptyNullOnInsert : b.emptyNullOnChange;
  // An empty text becomes NULL only when the binding asks for it for this mode; otherwise a null
  // string is written as "". For example, a blank MaskedEdit writes NULL or "".
  const auto text = [emptyNull](const QString &t) -> QVariant {
    if (t.isEmpty() && emptyNull) return QVariant();
    return t.isNull() ? QStringLiteral("") : t;
  };
  if (auto *p = qobject_cast<PasswordEdit *>(w)) return text(p->scrambled());
  if (auto *d = qobject_cast<DateEdit *>(w)) return d->dateValue();
  if (auto *m = qobject_cast<MaskedEdit *>(w)) return text(m->isBlank() ? QString() : m->value());
  if (auto *a = qobject_cast<AmountEdit *>(w)) {
    // runChecks has refused a text that cannot be read
    const std::optional<Money> amount = a->text().trimmed().isEmpty() ? std::nullopt : a->readValue();
    // A blank amount writes NULL or 0.0, following the same per-mode setting.
    if (!amount) return emptyNull ? QVariant() : QVariant(0.0);
    return amount->toVariant();
  }
  if (auto *e = qobject_cast<QLineEdit *>(w)) return text(e->text());
  if (auto *cc = qobject_cast<CodeCombo *>(w)) return text(cc->code());
  if (auto *qc = qobject_cast<QueryCombo *>(w)) return qc->code();  // an empty or unknown text: NULL
  if (auto *c = qobject_cast<QComboBox *>(w)) return text(c->currentText());
  if (auto *t = qobject_cast<QPlainTextEdit *>(w)) return text(t->toPlainText());
  return {};
}

bool RecordScreen::execStatement(const QString &sql, const QVariantList &values, QString *error, QVariant *insertId) {
  QSqlQuery q(dm().database());
  if (!execBound(q, sql, values, error)) return false;
  if (insertId) *insertId = q.lastInsertId();
  return true;
}

// Bindings with no column, or not written in this mode, are skipped; columns follow binding order.
// An insert takes its key from lastInsertId, or else from the key column's own value. For example,
// with columns (codigo, nome), key codigo and no id from the server, the key is values[0]. An
// update binds shownKey_ last, for the where clause, and succeeds without writing when no column
// applies.
bool RecordScreen::writeRecord(Mode mode, QVariant *key, QString *error) {
  QStringList columns;
  QVariantList values;
  for (const auto &b : bindings_) {
    if (b->column.isEmpty() || !(mode == Mode::Insert ? b->onInsert : b->onChange)) continue;
    columns << b->column;
    values << fieldValue(*b, mode);
  }
  if (mode == Mode::Insert) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    QVariant id;
    if (!execStatement(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values, error, &id))
      return false;
    *key = id;
    if (!id.isValid() || id.isNull()) {
      // a key typed by the user rather than given by the server
      const int at = columns.indexOf(key_);
      if (at >= 0) *key = values.at(at);
    }
    return true;
  }
  *key = shownKey_;
  if (columns.isEmpty()) return true;
  QStringList sets;
  for (const QString &c : columns) sets << c + QStringLiteral(" = ?");
  values << shownKey_;
  return execStatement(
      QStringLiteral("update %1 set %2 where %3 = ?").arg(table_, sets.join(QStringLiteral(", ")), key_), values,
      error);
}

bool RecordScreen::deleteRecord(const QVariant &key, QString *error) {
  return execStatement(QStringLiteral("delete from %1 where %2 = ?").arg(table_, key_), {key}, error);
}

bool RecordScreen::writeAudit(QChar operacao, const QVariant &key, QString *error) {
  // Only operations listed in auditedOperations_ are audited; the callers pass 'I' for insert, 'A'
  // for change and 'E' for delete. Without a fill function nothing is written and the call
  // succeeds.
  if (!auditFill_ || !auditedOperations_.contains(operacao)) return true;
  AuditEntry entry;
  entry.operacao = operacao;
  entry.rotina = rotina_;
  auditFill_(entry, key);
  return Audit::write(entry, error, dm().database());
}

// A tabbed screen reopens on just the saved row. A grid screen reopens its whole listing and
// stands on the saved key.
void RecordScreen::reread(const QVariant &key) {
  if (family_ == Family::Tabbed) {
    dataset_->setStatement(QStringLiteral("select * from %1 where %2 = ?").arg(table_, key_), {key});
    dataset_->openOrShow();
  } else {
    dataset_->setStatement(listing_, listingValues_);
    if (dataset_->openOrShow()) dataset_->locate(key_, key);
  }
  showCurrent();
}

void RecordScreen::btgravarClick() {
  if (state_ != State::Edit) return;
  // Order: the checks, then the subclass hook, then the write and the audit in one transaction.
  if (!runChecks()) return;
  if (!beforeSave()) return;
  QString error;
  QVariant key;
  const bool inserting = mode_ == Mode::Insert;
  if (!inTransaction(
          [&](QString *err) { return writeRecord(mode_, &key, err) && writeAudit(inserting ? u'I' : u'A', key, err); },
          &error)) {
    Messages::error(error);
    return;  // still editing, the fields as typed
  }
  // mode_ is kept before returning to Browse, so afterSave learns what was saved.
  const Mode saved = mode_;
  {
    ScreenBehaviour::Quiet quiet(*behaviour_);
    reread(key);
  }
  setState(State::Browse);
  if (!savedMessage_.isEmpty()) Messages::plain(savedMessage_);
  afterSave(saved);
}

void RecordScreen::reject() {
  // While a record is being typed, closing waits for the behaviour to agree to discard the
  // changes.
  if (state_ == State::Edit && !behaviour_->mayDiscardChanges()) return;
  QDialog::reject();
}

void RecordScreen::btcancelarClick() {
  // In Browse, Cancel closes the screen.
  if (state_ == State::Browse) {
    reject();
    return;
  }
  {
    ScreenBehaviour::Quiet quiet(*behaviour_);
    // Nothing typed is kept: a tabbed screen empties its fields, a grid screen shows its row again.
    if (family_ == Family::Tabbed) {
      clearFields();
      shownKey_ = QVariant();
      shownRecord_ = QSqlRecord();
    }
  }
  setState(State::Browse);
  if (family_ == Family::Grid) showCurrent();
}

void RecordScreen::btexcluirClick() {
  if (state_ != State::Browse) return;
  if (!hasRecord()) {
    if (!selectMessage_.isEmpty()) {
      Messages::information(selectMessage_);
      if (pages_) {
        pages_->setCurrentIndex(0);
        behaviour_->focusWithoutExit(edpesquisa_);
      }
    }
    return;
  }
  const QVariant key = shownKey_;
  // The in-use rules run before the question, so a row that is referenced is refused without
  // asking.
  if (refusedInUse(inUse_, key)) return;
  if (Messages::ask(deleteText_, deleteTitle_, deleteButtons_, deleteDefault_) != QMessageBox::Yes) return;

  QString error;
  // The audit row goes first, while the row it names still exists.
  if (!inTransaction([&](QString *err) { return writeAudit(u'E', key, err) && deleteRecord(key, err); }, &error)) {
    Messages::error(error);
    return;
  }
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // After the reopen, a grid screen stands on the same position or the new last row. For example,
  // deleting row 5 of 6 leaves 5 rows and qMin(5, 4) = 4; an empty list gives -1.
  const int row = dataset_->row();
  dataset_->openOrShow();
  if (family_ == Family::Tabbed) {
    clearFields();
    shownKey_ = QVariant();
    shownRecord_ = QSqlRecord();
  } else {
    dataset_->setRow(qMin(row, dataset_->rowCount() - 1));
    showCurrent();
  }
  setState(State::Browse);
}

void RecordScreen::btrelatorioClick() {
  if (state_ == State::Browse) report();
}

// ---- the search tab and the look-up use ----

void RecordScreen::searchOptionChosen(const SearchOption &option) {
  // The general option lists everything at once and moves to the grid. Any other option closes the
  // list and waits for typed text.
  if (option.by == SearchBy::General) {
    stateSearch(SearchBy::General, option.column, QString());
    dataset_->openOrShow();
    behaviour_->focusWithoutExit(grid_);
    return;
  }
  dataset_->close();
  edpesquisa_->clear();
  behaviour_->focusWithoutExit(edpesquisa_);
}

void RecordScreen::edpesquisaExit() {
  if (!edpesquisa_) return;
  const QString text = edpesquisa_->text();
  // An empty text or the general option searches nothing here; the general search runs when its
  // option is chosen.
  if (text.isEmpty()) return;
  const SearchOption *option = nullptr;
  for (const SearchOption &o : searchOptions_)
    if (o.button->isChecked()) option = &o;
  if (!option || option->by == SearchBy::General) return;
  stateSearch(option->by, option->column, text);
  dataset_->openOrShow();
}

// The general search has no where clause, and its order is optional. Other searches bind the
// single typed value: Contains as an escaped pattern, any other kind as an exact match on the
// column.
void RecordScreen::stateSearch(SearchBy by, const QString &column, const QString &text) {
  if (by == SearchBy::General) {
    QString sql = QStringLiteral("select * from %1").arg(table_);
    if (!generalOrder_.isEmpty()) sql += QStringLiteral(" order by ") + generalOrder_;
    dataset_->setStatement(sql);
    return;
  }
  QString sql = QStringLiteral("select * from %1 where ").arg(table_);
  QVariant value = text;
  if (by == SearchBy::Contains) {
    // What was typed is searched for as it is: its % and _ are no wildcards.
    sql += LikePattern::condition(column);
    value = LikePattern::contains(text);
  } else {
    sql += column + QStringLiteral(" = ?");
  }
  if (!searchOrder_.isEmpty()) sql += QStringLiteral(" order by ") + searchOrder_;
  dataset_->setStatement(sql, {value});
}

// In a look-up, Enter chooses the row. Otherwise a tabbed screen opens the record page, and a grid
// screen moves the focus on.
void RecordScreen::gridEnter() {
  if (lookup_) {
    choose();
    return;
  }
  if (family_ == Family::Tabbed)
    DBGrid1DblClick();
  else
    behaviour_->focusNext(true);
}

void RecordScreen::DBGrid1DblClick() {
  // In a look-up, a double-click chooses only when lookupOnDoubleClick_ allows it.
  if (lookup_ && lookupOnDoubleClick_) {
    choose();
    return;
  }
  // The record page opens only on a tabbed screen in Browse with a current row.
  if (family_ != Family::Tabbed || dataset_->row() < 0 || state_ != State::Browse) return;
  pages_->setCurrentIndex(1);
  showCurrent();
}

void RecordScreen::choose() {
  if (dataset_->row() < 0) return;
  const QSqlRecord row = dataset_->record();
  // The chooser is copied before it is called, and accept then closes the dialog. With no current
  // row nothing happens.
  Choose chosen = lookup_;
  chosen(row);
  accept();
}
