#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QTableView;

// Sizes the columns of a grid to their titles and to the text of every row the grid holds, so that
// no amount, date, code or proposal is ever cut. A column whose text is free (a name, a history) may
// stop short of its longest text, at about 40 capitals; such a cut cell shows its whole text as a
// tip. The widths follow the model: read anew, the columns are fitted again (never below their
// titles); rows read on (the next page of a long list) only widen them.
// Every grid of the program goes through here (RecordGrid attaches one); another QTableView attaches
// one with attach() once its model is set. The fitter lives as long as its view and lets a view that is
// being destroyed go: what the view's own model says while it is torn down with it (a QTableWidget's rows
// removed) is not followed.
class ColumnFit : public QObject {
  Q_OBJECT
 public:
  struct Rule {
    int least = 0;          // the least width in pixels
    bool mayElide = false;  // free text: may stop short of its longest text
  };

  // The fitter of `view`, attached on the first call.
  static ColumnFit *attach(QTableView *view);
  // The fitter attached to `view`, or nullptr.
  static ColumnFit *of(const QTableView *view);

  // One rule per column (a column without one has the default rule); taken at the next fit.
  void setRules(const QList<Rule> &rules) { rules_ = rules; }
  // Every column fitted again to its title and every row.
  void refit();
  // The fitted widths (the last column may be stretched wider on the screen).
  const QList<int> &widths() const { return widths_; }
  // The width a cell needs to show `text` whole in this grid's font.
  int needed(const QString &text) const;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  explicit ColumnFit(QTableView *view);
  // The view while it is whole; nullptr once it is gone or being destroyed.
  QTableView *liveView() const;
  void follow(QAbstractItemModel *model);
  // Widens the columns for the rows first..last.
  void grow(int first, int last);
  int padding() const;
  // Widens `widths` (one per column) to the rows first..last.
  void measure(int first, int last, QList<int> &widths) const;
  Rule rule(int column) const { return rules_.value(column); }

  QPointer<QTableView> view_;
  QPointer<QAbstractItemModel> model_;
  QList<Rule> rules_;
  QList<int> widths_;
};
