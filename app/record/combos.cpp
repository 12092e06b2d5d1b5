/*
 * Maps shown texts to codes in two combo boxes. CodeCombo works over a fixed list, and QueryCombo
 * over (code, text) pairs read by a statement. Each keeps items_ in the same order as the rows it
 * adds, so a row index is also an index into items_. QueryCombo is editable, so its code is found
 * by matching the typed text against the items, and checkOnExit() refuses an unmatched text only
 * when an unknown-text message is set.
 */
#include "app/record/combos.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include "app/messages.h"
#include "data/connection.h"

CodeCombo::CodeCombo(QWidget *parent) : QComboBox(parent) { setEditable(false); }

void CodeCombo::setItems(const QList<Item> &items) {
  items_ = items;
  clear();
  for (const Item &item : items) addItem(item.text);
  // Starts with nothing chosen, so code() stays empty until setCode() runs or the user picks a
  // row.
  setCurrentIndex(-1);
}

QString CodeCombo::code() const {
  const int i = currentIndex();
  return i >= 0 && i < items_.size() ? items_.at(i).code : QString();
}

void CodeCombo::setCode(const QString &code) {
  for (int i = 0; i < items_.size(); ++i) {
    // An empty code matches nothing, even an item whose code is empty, so it always clears the
    // choice.
    if (!code.isEmpty() && items_.at(i).code == code) {
      setCurrentIndex(i);
      return;
    }
  }
  setCurrentIndex(-1);
}

QueryCombo::QueryCombo(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
}

bool QueryCombo::load(const QString &sql, const QVariantList &values, QString *error) {
  QList<QPair<QVariant, QString>> items;
  QSqlQuery q;
  if (!execBound(q, sql, values, error)) {
    // A failed statement empties the list, so names from an earlier load cannot still be matched.
    setItems({});
    return false;
  }
  while (q.next()) items.append({q.value(0), q.value(1).toString()});
  setItems(items);
  return true;
}

void QueryCombo::setItems(const QList<QPair<QVariant, QString>> &items) {
  // The typed text is saved before clear() and put back afterwards, so reloading the list keeps
  // what the user typed.
  const QString kept = currentText();
  items_ = items;
  clear();
  for (const auto &item : items) addItem(item.second);
  setCurrentIndex(-1);
  setEditText(kept);
}

int QueryCombo::indexOfText(const QString &text) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i).second == text) return i;
  return -1;
}

// Blanks alone count as an empty text: a field that looks empty is never refused as an unknown name.
bool QueryCombo::isKnown() const { return isEmptyText() || indexOfText(currentText()) >= 0; }

QVariant QueryCombo::code() const {
  const QString text = currentText();
  if (isEmptyText()) return {};
  const int i = indexOfText(text);
  return i >= 0 ? items_.at(i).first : QVariant();
}

void QueryCombo::setCode(const QVariant &code) {
  // Codes are compared as strings, so an integer 5 finds an item whose code is the text "5".
  if (!code.isNull() && !code.toString().isEmpty()) {
    for (int i = 0; i < items_.size(); ++i) {
      if (items_.at(i).first.toString() == code.toString()) {
        setCurrentIndex(i);
        return;
      }
    }
  }
  clearText();
}

void QueryCombo::clearText() {
  setCurrentIndex(-1);
  setEditText(QString());
}

bool QueryCombo::checkOnExit() {
  if (unknownMessage_.isEmpty() || isKnown()) return true;
  Messages::information(unknownMessage_, unknownTitle_);
  return false;
}
