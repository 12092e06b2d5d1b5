/*
 * Gives a dialog its keyboard and focus behaviour through an application-wide event filter and the
 * focus-change signal: screen keys, Enter moving to the next field, Escape closing, exit checks
 * that keep the focus in a field whose value is refused, enter actions, a highlight on the focused
 * field, and a flag for user edits in watched areas. Key presses go from eventFilter to handleKey,
 * which picks the nearest scoped command. Focus moves go through focusChanged, which runs runExit
 * on the field left and then the enter actions of the field reached. current_, inExit_, quiet_ and
 * skipExit_ are the state these two paths share.
 */
#include "app/record/screenbehaviour.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/record/exitchecked.h"
#include "app/record/lookup.h"
#include "app/messages.h"

namespace {

// Shift+Enter is Enter too: in a memo it would otherwise break the line.
bool isEnter(const QKeyEvent *e) {
  // Keypad and Shift are masked out, so a keypad Enter or Shift+Enter counts as Enter, but Ctrl or
  // Alt with Enter does not.
  const auto mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// These are the fields whose Base colour fills their text area, and the only ones paint()
// highlights.
bool isPaintable(const QWidget *w) {
  return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
         qobject_cast<const QAbstractSpinBox *>(w);
}

// These widgets are made of inner child widgets, so fieldOf treats the outer one as the field and
// a focus move inside it is not an exit.
bool isCompound(const QWidget *w) {
  return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
         qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
         qobject_cast<const QAbstractItemView *>(w);
}

// True when w is area itself or lies anywhere below it in the parent chain; a null w gives false.
bool contains(const QWidget *area, const QWidget *w) {
  for (const QWidget *p = w; p; p = p->parentWidget())
    if (p == area) return true;
  return false;
}

}  // namespace

ScreenBehaviour::ScreenBehaviour(QDialog *screen) : QObject(screen), screen_(screen) {
  // The filter sees the key events of every window, and eventFilter keeps only those of this
  // screen's window.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &ScreenBehaviour::focusChanged);
}

ScreenBehaviour::~ScreenBehaviour() { qApp->removeEventFilter(this); }

QColor ScreenBehaviour::focusColour() { return QColor(255, 255, 128); }

// A command with a scope applies only to keys pressed inside that widget; a null scope makes a
// screen-wide command.
void ScreenBehaviour::addKey(QKeyCombination key, std::function<void()> action, QWidget *scope) {
  keys_.append({key, std::move(action), scope, scope != nullptr});
}

void ScreenBehaviour::onEnter(QWidget *field, std::function<void()> action) {
  enters_[field].append(std::move(action));
}

void ScreenBehaviour::onExit(QWidget *field, std::function<bool()> check) { exits_[field].append(std::move(check)); }

// Runs the widget's own ExitChecked check first, then the registered checks in order, stopping at
// the first false. inExit_ stays raised meanwhile, so focusChanged ignores the focus moves a
// check's message causes. It is then restored to its earlier value, so nested calls unwind
// correctly.
bool ScreenBehaviour::runExit(QWidget *field) {
  if (!field) return true;
  const bool nested = inExit_;
  inExit_ = true;
  bool ok = true;
  if (auto *own = dynamic_cast<ExitChecked *>(field)) ok = own->checkOnExit();
  if (ok) {
    const auto checks = exits_.value(field);
    for (const auto &check : checks) {
      if (!check()) {
        ok = false;
        break;
      }
    }
  }
  inExit_ = nested;
  reclaimKeyboard();
  return ok;
}

void ScreenBehaviour::reclaimKeyboard() {
  // A check's message box takes the window's activation, and when it closes the platform does not
  // always hand it back: keys would still reach the field (typing works) but no focus move would
  // take (Enter, Tab), leaving only the mouse. The screen takes the keyboard back itself.
  if (!screen_->isVisible() || screen_->isActiveWindow()) return;
  // While another modal dialog is up, it keeps the activation.
  if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != screen_) return;
  screen_->activateWindow();
}

void ScreenBehaviour::watchChanges(QWidget *area) {
  if (!area) return;
  watched_ << area;
  // The area itself is included, so a single field passed directly is watched too.
  QList<QWidget *> fields = area->findChildren<QWidget *>();
  fields.prepend(area);
  const auto changed = [this] { changed_ = true; };
  for (QWidget *w : fields) {
    // Signals the user's own edits raise, never the screen's showing a value.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {  // an editable combo's edit too
      connect(e, &QLineEdit::textEdited, this, changed);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
      connect(c, &QComboBox::activated, this, changed);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
      // A memo reports the screen's own text changes as well, so only a change made while it has
      // focus counts; once set, the flag stays set.
      connect(m, &QPlainTextEdit::textChanged, this, [this, m] { changed_ = changed_ || m->hasFocus(); });
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
      connect(t, &QTextEdit::textChanged, this, [this, t] { changed_ = changed_ || t->hasFocus(); });
    } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
      connect(b, &QAbstractButton::clicked, this, changed);
    }
  }
}

bool ScreenBehaviour::mayDiscardChanges() {
  // With no edit seen, nothing is asked. The default answer is No, so pressing Enter keeps the
  // typed work.
  if (!changed_) return true;
  const bool discard = Messages::ask(QStringLiteral("Deseja descartar as alterações?"), QStringLiteral("Atenção"),
                                     Messages::Buttons(QMessageBox::Yes | QMessageBox::No),
                                     QMessageBox::No) == QMessageBox::Yes;
  if (!discard) reclaimKeyboard();  // back to the field, typing on
  return discard;
}

void ScreenBehaviour::addLookup(QWidget *field, const QString &screenClass,
                                std::function<void(const QSqlRecord &)> write, QKeyCombination key) {
  // Held as a QPointer so that a field destroyed while the look-up is open is noticed and the
  // write is skipped.
  QPointer<QWidget> target = field;
  // The key is scoped to the field, so it opens the look-up only while the focus is inside that
  // field.
  addKey(
      key,
      [this, target, screenClass, write] {
        if (!target) return;
        Lookup::open(target, screenClass, [this, target, write](const QSqlRecord &row) {
          if (!target) return;
          write(row);
          // Writing the chosen row counts as an edit of every watched area holding the field, and
          // then the field's exit checks run as if it had been left.
          for (const QPointer<QWidget> &area : watched_)
            if (area && contains(area, target)) changed_ = true;
          runExit(target);
        });
      },
      field);
}

void ScreenBehaviour::addLookup(QWidget *field, const QString &screenClass, const QString &column,
                                QKeyCombination key) {
  QPointer<QWidget> target = field;
  addLookup(
      field, screenClass,
      [target, column](const QSqlRecord &row) {
        // Only a line edit or a combo's edit text is filled; any other widget gets nothing from
        // this form.
        const QString text = row.value(column).toString();
        if (auto *edit = qobject_cast<QLineEdit *>(target.data()))
          edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(target.data()))
          combo->setEditText(text);
      },
      key);
}

void ScreenBehaviour::focusNext(bool forward) {
  reclaimKeyboard();
  QWidget *start = QApplication::focusWidget();
  // When the focus is outside this screen, the walk starts from the screen itself.
  if (!start || start->window() != screen_) start = screen_;
  QWidget *w = start;
  // The guard bounds the walk in case the focus chain never comes back to start.
  for (int guard = 0; guard < 10000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == start) return;
    // A candidate must take Tab focus, have no focus proxy, and be visible within the screen and
    // enabled. Coming full circle ends the walk without moving the focus.
    if (w->window() == screen_ && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
        w->isVisibleTo(screen_) && w->isEnabled()) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void ScreenBehaviour::focusWithoutExit(QWidget *field) {
  if (!field) return;
  const bool kept = skipExit_;
  // skipExit_ lets focusChanged move on without the left field's checks; the old value is restored
  // so nested calls keep the outer setting.
  skipExit_ = true;
  field->setFocus(Qt::OtherFocusReason);
  skipExit_ = kept;
}

// focusChanged marks a button clicked while a field refused to be left. The button's handler asks
// here, and the mark is cleared, so one refusal blocks one click.
bool ScreenBehaviour::clickRefused(QObject *button) {
  if (!button || refusedButton_ != button) return false;
  refusedButton_ = nullptr;
  return true;
}

QWidget *ScreenBehaviour::fieldOf(QWidget *widget) const {
  // Climbs from the widget to the nearest ancestor with enter or exit actions, or a compound one;
  // with none found, the widget itself is the field.
  for (QWidget *p = widget; p && p != screen_; p = p->parentWidget()) {
    if (exits_.contains(p) || enters_.contains(p) || isCompound(p)) return p;
  }
  return widget;
}

bool ScreenBehaviour::inScreen(const QWidget *w) const { return w && w->window() == screen_; }

void ScreenBehaviour::paint(QWidget *field, bool focused) {
  if (!field || !isPaintable(field)) return;
  if (focused) {
    if (!focusColour_) return;
    // The field's own palette is saved on its first highlight and given back on leaving.
    // Unhighlighting a field never highlighted changes nothing.
    if (!palettes_.contains(field)) palettes_.insert(field, field->palette());
    QPalette p = palettes_.value(field);
    p.setColor(QPalette::Base, focusColour());
    // A combo that takes no typing is drawn as a button, in the button colour.
    if (auto *c = qobject_cast<QComboBox *>(field); c && !c->isEditable()) p.setColor(QPalette::Button, focusColour());
    field->setPalette(p);
  } else if (palettes_.contains(field)) {
    field->setPalette(palettes_.take(field));
  }
}

void ScreenBehaviour::focusChanged(QWidget *old, QWidget *now) {
  Q_UNUSED(old);
  // Another window taking the focus does not leave the field; coming back does not enter it.
  if (!inScreen(now)) return;
  QWidget *field = fieldOf(now);
  QWidget *left = current_;
  if (left == field) return;
  if (inExit_) return;  // a message of an exit check handing the focus back
  // While a Quiet guard lives (quiet_) or skipExit_ is set, exit checks are skipped.
  // refusedButton_ is cleared so that only this move can mark a button.
  if (left && quiet_ == 0 && !skipExit_) {
    refusedButton_ = nullptr;
    if (!runExit(left)) {
      if (qobject_cast<QAbstractButton *>(now)) refusedButton_ = now;
      // back into the field that refused to be left: neither left nor entered
      Quiet quiet(*this);
      left->setFocus(Qt::OtherFocusReason);
      return;
    }
    // a check may have moved the focus on by itself
    QWidget *focused = QApplication::focusWidget();
    if (inScreen(focused)) field = fieldOf(focused);
    // A check that put the focus back in the same field changes nothing more.
    if (field == left) return;
  }
  paint(left, false);
  current_ = field;
  paint(field, true);
  if (quiet_ == 0) {
    // The list is copied, so an action may register more actions without disturbing the loop.
    const auto actions = enters_.value(field);
    for (const auto &action : actions) action();
  }
}

// Scoped commands whose scope is target or one of its ancestors are preferred, the nearest scope
// winning (the field itself at depth 0 beats its panel at depth 1). A screen-wide command is used
// only when no scoped one matches. Among equals, the first registered wins.
const ScreenBehaviour::KeyCommand *ScreenBehaviour::commandFor(QWidget *target, QKeyCombination key) const {
  const KeyCommand *best = nullptr;
  int bestDepth = 1 << 30;
  for (const KeyCommand &c : keys_) {
    if (c.key != key) continue;
    if (!c.scoped) {
      if (!best) best = &c;
      continue;
    }
    if (!c.scope) continue;
    int depth = 0;
    const QWidget *p = target;
    for (; p && p != c.scope; p = p->parentWidget()) ++depth;
    if (p && depth < bestDepth) {
      best = &c;
      bestDepth = depth;
    }
  }
  return best;
}

bool ScreenBehaviour::handleKey(QWidget *target, QKeyEvent *event, bool dryRun) {
  // The keypad modifier is dropped so that keypad keys match the main keys.
  const QKeyCombination key(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
  const KeyCommand *c = commandFor(target, key);
  // Shift+Enter, which isEnter accepts, also finds the commands bound to the bare Enter.
  if (!c && isEnter(event)) c = commandFor(target, QKeyCombination(Qt::Key(event->key())));
  if (c && (!c->scoped || contains(c->scope, target))) {
    if (!dryRun) {
      auto action = c->action;  // the command may change the list
      action();
    }
    return true;
  }
  // An Enter that no command claims moves to the next field.
  if (isEnter(event)) {
    if (!dryRun) focusNext(true);
    return true;
  }
  // Escape is always consumed, but it closes the screen only when escapeCloses_ is set.
  if (event->key() == Qt::Key_Escape) {
    if (!dryRun && escapeCloses_) screen_->reject();
    return true;
  }
  // Up with no modifiers goes back one field, and only inside upArea_.
  if (event->key() == Qt::Key_Up && upArea_ && contains(upArea_, target) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!dryRun) focusNext(false);
    return true;
  }
  // With swallowCtrlDelete_ set, Ctrl+Delete inside an item view is consumed; elsewhere it passes
  // on.
  if (swallowCtrlDelete_ && event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    for (QWidget *p = target; p && p != screen_; p = p->parentWidget())
      if (qobject_cast<QAbstractItemView *>(p)) return true;
  }
  return false;
}

bool ScreenBehaviour::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  if (!watched->isWidgetType()) return false;
  auto *target = static_cast<QWidget *>(watched);
  // A disabled screen gets no key handling.
  if (!inScreen(target) || !screen_->isEnabled()) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  if (type == QEvent::ShortcutOverride) {
    // Keep the keys this screen handles away from any shortcut, so the key press follows.
    if (handleKey(target, key, true)) {
      event->accept();
      return true;
    }
    return false;
  }
  // True consumes the key, so the widget never receives Enter, Escape or any key this screen
  // binds.
  return handleKey(target, key, false);
}
