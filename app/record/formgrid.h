#pragma once

#include <QGridLayout>
#include <QString>
#include <QWidget>

#include "app/record/fields.h"

// Fields laid out `pairs` pairs of label and field a row, in the order they are added (which is the
// order Enter walks them). A field without a caption (a check box, a second telephone) takes a pair's
// place with an empty label; a span takes that many pairs.
class FormGrid {
 public:
  explicit FormGrid(QWidget *panel, int pairs = 2) : panel_(panel), grid_(new QGridLayout(panel)), pairs_(pairs) {
    for (int pair = 0; pair < pairs; ++pair) grid_->setColumnStretch(pair * 2 + 1, 1);
  }
  template <class W>
  W *add(const QString &caption, W *field, int span = 1) {
    if (column_ + span * 2 > pairs_ * 2) newRow();
    grid_->addWidget(Fields::label(panel_, caption, field), row_, column_);
    grid_->addWidget(field, row_, column_ + 1, 1, span * 2 - 1);
    column_ += span * 2;
    return field;
  }
  // A widget or layout over whole pairs, without a label of its own (a group of radio buttons).
  void addWide(QWidget *widget, int span = 1) {
    if (column_ + span * 2 > pairs_ * 2) newRow();
    grid_->addWidget(widget, row_, column_, 1, span * 2);
    column_ += span * 2;
  }
  void newRow() {
    if (column_ == 0) return;
    ++row_;
    column_ = 0;
  }
  // Lets the rows below the last one take the room left.
  void finish() { grid_->setRowStretch(column_ == 0 ? row_ : row_ + 1, 1); }
  QGridLayout *grid() const { return grid_; }

 private:
  QWidget *panel_;
  QGridLayout *grid_;
  int pairs_;
  int row_ = 0;
  int column_ = 0;
};
