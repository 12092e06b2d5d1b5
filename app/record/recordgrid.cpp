/*
 * Shows the rows of a Dataset read-only, through a private table model that wraps the dataset's
 * QSqlQueryModel. The model maps each GridColumn to a source column by name, or computes the value
 * from the row's record, and then formats it by the column's format. The grid and the dataset keep
 * one current row in step: clicks, double-clicks and arrow keys set the dataset's row, and the
 * dataset's moved signal sets the grid's current index, with following_ stopping the echo. Column
 * widths come from a ColumnFit attached at construction, which setColumns feeds with rules. Key
 * commands and the pop-up menu share one list of commands.
 */
#include "app/record/recordgrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSqlQueryModel>

#include "app/messages.h"
#include "app/record/columnfit.h"
#include "app/record/dataset.h"
#include "app/record/display.h"

// Forwards the source model's resets and row insertions as its own, so the view stays in step
// while pages are fetched. Its column count is the configured columns, not the source's.
class RecordGrid::Model : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setSource(Dataset *dataset) {
    beginResetModel();
    // The previous source is disconnected so that its later resets and insertions no longer reach
    // this model.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    dataset_ = dataset;
    source_ = dataset ? dataset->model() : nullptr;
    if (source_) {
      connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
      // resolve runs before endResetModel because a new query may put the named columns at other
      // positions.
      connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        resolve();
        endResetModel();
      });
      connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
              [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
      connect(source_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    }
    // With a null dataset, source_ is null, rowCount is 0 and every sourceColumns_ entry is -1.
    resolve();
    endResetModel();
  }

  void setColumns(const QList<GridColumn> &columns) {
    beginResetModel();
    columns_ = columns;
    resolve();
    endResetModel();
  }

  // Colour and font changes reset the model so that the view asks for every row's roles again.
  void setColour(std::function<QColor(const QSqlRecord &)> colour) {
    beginResetModel();
    colour_ = std::move(colour);
    endResetModel();
  }

  void setFont(std::function<QFont(const QSqlRecord &, QFont)> font) {
    beginResetModel();
    font_ = std::move(font);
    endResetModel();
  }

  const QList<GridColumn> &columns() const { return columns_; }

  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
  }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columns_.size(); }

  // A long list is read as the grid is scrolled down to its last row.
  bool canFetchMore(const QModelIndex &parent) const override {
    return !parent.isValid() && dataset_ && dataset_->hasMore();
  }
  void fetchMore(const QModelIndex &parent) override {
    if (parent.isValid() || !dataset_) return;
    QString error;
    // A failed fetch shows its error text; a failure with an empty error text shows nothing.
    if (!dataset_->fetchMore(&error) && !error.isEmpty()) Messages::error(error);
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
      return columns_.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  // compute takes precedence over the column name. A column that is unnamed or not found in the
  // dataset gives a null QVariant, which the format then shows. For example, with Codes and texts
  // {"M": "MASCULINO"}, a stored "F" has no entry, so "F" is shown as it is.
  QString text(int row, int column) const {
    if (!source_ || column < 0 || column >= columns_.size()) return {};
    const GridColumn &c = columns_.at(column);
    QVariant v;
    if (c.compute)
      v = c.compute(dataset_->record(row));
    else if (sourceColumns_.value(column, -1) >= 0)
      v = source_->data(source_->index(row, sourceColumns_.at(column)));
    switch (c.format) {
      case GridColumn::Format::Amount:
        return Shown::amount(v);
      case GridColumn::Format::Date:
        return Shown::date(v);
      case GridColumn::Format::Mask:
        return Shown::masked(v.toString(), c.mask);
      case GridColumn::Format::Codes:
        return c.texts.value(v.toString(), v.toString());
      case GridColumn::Format::Text:
        break;
    }
    return v.toString();
  }

  // Any role not handled below returns an invalid QVariant, so the view uses its defaults for it.
  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || !source_) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && columns_.at(index.column()).format == GridColumn::Format::Amount)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && colour_) {
      const QColor c = colour_(dataset_->record(index.row()));
      if (c.isValid()) return c;
    }
    if (role == Qt::FontRole && font_) {
      // Only a font other than the grid's own is given, so that the grid draws and fits the rest as usual.
      const QFont base = static_cast<const QWidget *>(QObject::parent())->font();
      const QFont f = font_(dataset_->record(index.row()), base);
      if (f != base) return f;
    }
    return {};
  }

 private:
  // Builds one entry per GridColumn, in the same order. Each entry is the dataset column index, or
  // -1 when the column is unnamed or absent. For example, columns "nome" and "" over a dataset
  // (id, nome) give [1, -1].
  void resolve() {
    sourceColumns_.clear();
    const QSqlRecord r = dataset_ ? dataset_->columns() : QSqlRecord();
    for (const GridColumn &c : columns_) sourceColumns_.append(c.column.isEmpty() ? -1 : r.indexOf(c.column));
  }

  // Guarded pointers, so a dataset or query model destroyed elsewhere reads as null here.
  QPointer<Dataset> dataset_;
  QPointer<QSqlQueryModel> source_;
  QList<GridColumn> columns_;
  QList<int> sourceColumns_;
  std::function<QColor(const QSqlRecord &)> colour_;
  std::function<QFont(const QSqlRecord &, QFont)> font_;
};

// The grid allows one whole-row selection and no editing. Tab leaves the grid instead of moving
// between cells, and each row is the font height plus 6 pixels.
RecordGrid::RecordGrid(QWidget *parent, const QString &name) : QTableView(parent), model_(new Model(this)) {
  setObjectName(name);
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  // Columns as wide as their titles and every row read, anew or page after page: "CORRETORA MODELO",
  // not "CORRETORA ...".
  fit_ = ColumnFit::attach(this);
  // The dataset is moved before the signal is emitted, so the receivers find it standing on the
  // clicked row.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
    if (dataset_) dataset_->setRow(index.row());
    emit rowClicked(index.row());
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    if (dataset_) dataset_->setRow(index.row());
    emit rowDoubleClicked(index.row());
  });
}

void RecordGrid::setDataset(Dataset *dataset) {
  // Signals of the old dataset aimed at this grid are dropped, so its moves no longer move the
  // selection.
  if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
  dataset_ = dataset;
  model_->setSource(dataset);
  if (!dataset) return;
  connect(dataset, &Dataset::moved, this, &RecordGrid::followDataset);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
    // Moving with the arrow keys moves the dataset too.
    if (!following_ && dataset_ && current.isValid() && current.row() != dataset_->row())
      dataset_->setRow(current.row());
  });
  // Puts the selection on the row the dataset already stands on.
  followDataset(dataset->row());
}

void RecordGrid::setColumns(const QList<GridColumn> &columns) {
  QList<ColumnFit::Rule> rules;
  // Amounts, dates, masks and code texts are never cut; free text may stop short of a very long one.
  for (const GridColumn &c : columns) rules.append({c.width, c.format == GridColumn::Format::Text});
  fit_->setRules(rules);
  model_->setColumns(columns);  // the model's reset fits them
}

// For example, a frame of 1, a scroll bar hint of 17 and fitted widths 100 and 80 give 2 + 17 +
// 180 = 199.
int RecordGrid::contentsWidth() const {
  // The fitted widths, not the current ones: the last column stretches over whatever room is left.
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int w : fit_->widths()) width += w;
  return width;
}

void RecordGrid::setRowColour(std::function<QColor(const QSqlRecord &)> colour) {
  model_->setColour(std::move(colour));
}

void RecordGrid::setRowFont(std::function<QFont(const QSqlRecord &, QFont)> font) {
  model_->setFont(std::move(font));
}

// Commands are kept in the order they were added; for a key, the first one added that matches
// wins.
void RecordGrid::addCommand(QKeyCombination key, const QString &caption, std::function<void()> action) {
  commands_.append({key, true, caption, std::move(action)});
}

void RecordGrid::addMenuCommand(const QString &caption, std::function<void()> action) {
  commands_.append({QKeyCombination(), false, caption, std::move(action)});
}

QString RecordGrid::cellText(int row, int column) const { return model_->text(row, column); }

QSqlRecord RecordGrid::currentRecord() const { return dataset_ ? dataset_->record() : QSqlRecord(); }

void RecordGrid::followDataset(int row) {
  following_ = true;
  // A row of -1, or one the model does not yet hold, clears the selection instead.
  if (row >= 0 && row < model_->rowCount()) {
    const QModelIndex index = model_->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
  } else {
    clearSelection();
  }
  following_ = false;
}

void RecordGrid::keyPressEvent(QKeyEvent *event) {
  // The keypad flag is dropped so that a key pressed on the keypad matches a command registered
  // without it, for example keypad Enter against QKeyCombination(Qt::Key_Enter).
  const QKeyCombination key(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
  for (const Command &c : commands_) {
    if (c.hasKey && c.key == key) {
      // The action is copied before it runs, so it stays alive even if running it changes
      // commands_.
      auto action = c.action;
      action();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void RecordGrid::contextMenuEvent(QContextMenuEvent *event) {
  QMenu menu(this);
  for (const Command &c : commands_) {
    // Commands without a caption are key-only and stay out of the menu; an empty menu is not shown
    // at all.
    if (c.caption.isEmpty()) continue;
    QAction *a = menu.addAction(c.caption);
    if (c.hasKey) a->setShortcut(QKeySequence(c.key));
    auto action = c.action;
    connect(a, &QAction::triggered, this, [action] { action(); });
  }
  if (!menu.isEmpty()) menu.exec(event->globalPos());
}
