/*
 * Builds the record screens' edits, combos, labels and buttons, naming each through setObjectName
 * and giving it the typing rules of its kind. Case is forced by a TextRule validator that rewrites
 * the input and accepts every text. Names pass through nameText, which turns accented letters into
 * plain ones and drops refused characters; an event filter applies it to keys and input-method
 * text, and for line edits it is applied again after each user edit. Documents and telephones use
 * MaskedEdit masks chosen by the count of stored digits.
 */
#include "app/record/fields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "common/routines.h"

namespace Fields {

TextRule::TextRule(Case textCase, QObject *parent) : QValidator(parent), case_(textCase) {}

// Rewrites the input in place and always returns Acceptable, so the rule changes case but never
// blocks a keystroke.
QValidator::State TextRule::validate(QString &input, int &pos) const {
  Q_UNUSED(pos);
  if (case_ == Case::Upper)
    input = input.toUpper();
  else if (case_ == Case::Lower)
    input = input.toLower();
  return Acceptable;
}

void applyRule(QLineEdit *edit, Case textCase) {
  // AsTyped installs no validator, leaving in place any validator already set.
  if (textCase == Case::AsTyped) return;
  edit->setValidator(new TextRule(textCase, edit));
}

bool refusedInName(QChar c) {
  static const QString symbols = QStringLiteral("<>!#$%¨&*()_-+={}[]?;:,.|/@'\"`´");
  // Digits are refused before the letter test is reached.
  if (c.isDigit()) return true;
  if (symbols.contains(c)) return true;
  // Any letter outside ASCII A to Z is refused here; nameText asks plainLetter first, so an
  // accented letter with a plain base is already kept as that base.
  if (c.isLetter()) {
    const char16_t u = c.unicode();
    return !((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
  }
  return false;
}

QChar plainLetter(QChar c) {
  // ASCII characters and non-letters have no plain form; the null QChar tells nameText to fall
  // through to refusedInName.
  if (c.unicode() < 0x80 || !c.isLetter()) return {};
  // The letter and its accents apart: a plain A to Z followed by accents only.
  const QString parts = QString(c).normalized(QString::NormalizationForm_D);
  const QChar base = parts.at(0);
  // A base outside A to Z gives null, as does a decomposition with anything other than non-spacing
  // marks after the base, so a letter that does not decompose into a plain letter is refused.
  if (!((base >= u'A' && base <= u'Z') || (base >= u'a' && base <= u'z'))) return {};
  for (qsizetype i = 1; i < parts.size(); ++i)
    if (parts.at(i).category() != QChar::Mark_NonSpacing) return {};
  return base;
}

QString nameText(const QString &typed) {
  QString kept;
  kept.reserve(typed.size());
  for (QChar c : typed) {
    // Example: "Sá0de!" keeps "Sade"; 'á' becomes 'a', while '0' and '!' are refused.
    if (const QChar plain = plainLetter(c); !plain.isNull())
      kept.append(plain);
    else if (!refusedInName(c))
      kept.append(c);
  }
  return kept;
}

namespace {

// Keys and composed text go through the name rule before the edit sees them; what arrives by
// other ways (pasted, dropped) is put right as soon as it is in.
class NameKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      const QString text = key->text();
      const QString kept = nameText(text);
      // A key whose text is unchanged, including keys with no text such as the arrows, goes on as
      // usual.
      if (kept == text) return QObject::eventFilter(watched, event);
      // A refused key is consumed, so the edit never sees it.
      if (kept.isEmpty()) return true;
      // An accented letter: its plain letter typed instead.
      QKeyEvent plain(QEvent::KeyPress, Qt::Key(kept.at(0).toUpper().unicode()), key->modifiers(), kept,
                      key->isAutoRepeat(), ushort(kept.size()));
      // The substitute key is sent at once to the same widget and passes this filter again, where
      // its plain text now comes through unchanged.
      QCoreApplication::sendEvent(watched, &plain);
      return true;
    }
    if (event->type() == QEvent::InputMethod) {
      // An accent composed by the input method arrives here rather than as a key.
      auto *im = static_cast<QInputMethodEvent *>(event);
      const QString kept = nameText(im->commitString());
      if (kept != im->commitString()) {
        // A commit that loses all its text and carries no preedit or replacement is swallowed;
        // otherwise the committed text is replaced by what the rule keeps and the event goes on.
        if (kept.isEmpty() && im->preeditString().isEmpty() && im->replacementLength() == 0) return true;
        im->setCommitString(kept, im->replacementStart(), im->replacementLength());
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void refuseNameCharacters(QWidget *edit) {
  edit->installEventFilter(new NameKeys(edit));
  if (auto *line = qobject_cast<QLineEdit *>(edit)) {
    // textEdited fires only for user edits, not for setText, so this correction does not trigger
    // itself; it catches pasted or dropped text.
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
      const QString kept = nameText(text);
      if (kept == text) return;
      // The cursor goes where it falls once only the text before it is filtered: in "AB1C" with
      // the cursor at 3, it moves to 2.
      const int cursor = int(nameText(text.left(line->cursorPosition())).size());
      line->setText(kept);
      line->setCursorPosition(cursor);
    });
  }
}

QLineEdit *edit(QWidget *parent, const QString &name, Case textCase, int maxLength) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  // A zero or negative maxLength leaves QLineEdit's default limit.
  if (maxLength > 0) e->setMaxLength(maxLength);
  applyRule(e, textCase);
  return e;
}

QLineEdit *upper(QWidget *parent, const QString &name, int maxLength) {
  return edit(parent, name, Case::Upper, maxLength);
}

QLineEdit *lower(QWidget *parent, const QString &name, int maxLength) {
  return edit(parent, name, Case::Lower, maxLength);
}

QLineEdit *personName(QWidget *parent, const QString &name, int maxLength) {
  // The case comes from the validator and the name rule from the filter, both installed on the
  // same edit.
  QLineEdit *e = edit(parent, name, Case::Upper, maxLength);
  refuseNameCharacters(e);
  return e;
}

MaskedEdit *masked(QWidget *parent, const QString &name, const QString &mask) {
  auto *e = new MaskedEdit(parent, mask);
  e->setObjectName(name);
  return e;
}

DateEdit *date(QWidget *parent, const QString &name, bool todayOnEnter) {
  auto *e = new DateEdit(parent);
  e->setObjectName(name);
  e->setTodayOnEnter(todayOnEnter);
  return e;
}

MaskedEdit *document(QWidget *parent, const QString &name) {
  // Starts with no mask so that any separators can be typed; the validator allows at most 14
  // digits among any other characters.
  MaskedEdit *e = masked(parent, name, QString());
  e->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^0-9]*(?:[0-9][^0-9]*){0,14}")), e));
  return e;
}

QString documentMask(qsizetype digits) {
  // Eleven or fewer digits take the CPF mask and more take the CNPJ mask; the ";0" part makes the
  // stored value the digits alone.
  return digits <= 11 ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_");
}

void showDocument(MaskedEdit *field, const QString &stored) {
  // Only an all-digit stored text is masked, with the mask sized by its length; any other text,
  // including an empty one, is shown with no mask, so none of it is lost.
  if (!stored.isEmpty() && Routines::digitsOf(stored) == stored) {
    field->setEditMask(documentMask(stored.size()));
    field->setValue(stored);
  } else {
    field->setEditMask(QString());
    field->setText(stored);
  }
}

MaskedEdit *telephone(QWidget *parent, const QString &name) {
  return masked(parent, name, QStringLiteral("(99)#9999-9999;0;_"));
}

void showTelephone(MaskedEdit *field, const QString &digits) {
  bool allDigits = true;
  for (QChar c : digits) allDigits = allDigits && c.isDigit();
  // Ten digits are a two-digit area code and eight more; the blank fills the optional ninth place,
  // so "1133334444" is laid in as "11_33334444".
  if (digits.size() == 10 && allDigits)
    field->setValue(digits.left(2) + QChar(u'_') + digits.mid(2));
  else
    field->setValue(digits);
}

AmountEdit *amount(QWidget *parent, const QString &name) {
  auto *e = new AmountEdit(parent);
  e->setObjectName(name);
  return e;
}

QComboBox *combo(QWidget *parent, const QString &name, const QStringList &items, bool freeText, Case textCase) {
  auto *c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(freeText);
  c->addItems(items);
  // No item is chosen at first, so the combo starts empty.
  c->setCurrentIndex(-1);
  if (freeText) {
    // Typed text is never added to the items; only an editable combo has a lineEdit to take the
    // case rule.
    c->setInsertPolicy(QComboBox::NoInsert);
    applyRule(c->lineEdit(), textCase);
  }
  return c;
}

CodeCombo *codes(QWidget *parent, const QString &name, const QList<CodeCombo::Item> &items) {
  auto *c = new CodeCombo(parent);
  c->setObjectName(name);
  c->setItems(items);
  return c;
}

QueryCombo *query(QWidget *parent, const QString &name, const QString &unknownMessage) {
  auto *c = new QueryCombo(parent);
  c->setObjectName(name);
  c->setUnknownMessage(unknownMessage);
  return c;
}

MemoEdit *memo(QWidget *parent, const QString &name, int maxLength, Case textCase) {
  auto *m = new MemoEdit(parent);
  m->setObjectName(name);
  m->setMaxLength(maxLength);
  // A memo knows only upper case, so Lower is handled as AsTyped.
  m->setUpperCase(textCase == Case::Upper);
  return m;
}

PasswordEdit *password(QWidget *parent, const QString &name, int maxLength) {
  auto *p = new PasswordEdit(parent);
  p->setObjectName(name);
  if (maxLength > 0) p->setMaxLength(maxLength);
  // Passwords are always forced to upper case.
  applyRule(p, Case::Upper);
  return p;
}

QLabel *label(QWidget *parent, const QString &text, QWidget *buddy) {
  auto *l = new QLabel(text, parent);
  if (buddy) l->setBuddy(buddy);
  return l;
}

QPushButton *button(QWidget *parent, const QString &caption, const QString &name) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Without autoDefault, Enter in another field of a dialog does not press this button.
  b->setAutoDefault(false);
  return b;
}

}  // namespace Fields
