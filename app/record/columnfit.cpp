#include "app/record/columnfit.h"

#include <array>

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace {
// What a text may lack of its measured width: the layout a cell draws with rounds differently.
constexpr int kSlack = 4;
}  // namespace

ColumnFit::ColumnFit(QTableView *view) : QObject(view), view_(view) {
  setObjectName(QStringLiteral("ColumnFit"));
  view->viewport()->installEventFilter(this);
  view->installEventFilter(this);
  follow(view->model());
}

ColumnFit *ColumnFit::attach(QTableView *view) {
  if (ColumnFit *fit = of(view)) return fit;
  return new ColumnFit(view);
}

ColumnFit *ColumnFit::of(const QTableView *view) {
  return view ? view->findChild<ColumnFit *>(QStringLiteral("ColumnFit"), Qt::FindDirectChildrenOnly) : nullptr;
}

QTableView *ColumnFit::liveView() const {
  // While the view is destroyed its parts go one by one; once its table-view part has gone, its type
  // no longer reads as a table view, and nothing of it may be touched.
  return qobject_cast<QTableView *>(view_.data());
}

void ColumnFit::follow(QAbstractItemModel *model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (!model) return;
  connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::refit);
  connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::refit);
  connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFit::refit);
  connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnFit::refit);
  connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
    if (o == Qt::Horizontal) refit();
  });
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid()) grow(first, last);
          });
  connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
    grow(from.row(), to.row());
  });
  refit();
}

int ColumnFit::padding() const {
  // The cell draws its text inside a margin on each side, and the grid line takes a pixel of it.
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  return 2 * margin + (view_->showGrid() ? 1 : 0) + kSlack;
}

int ColumnFit::needed(const QString &text) const {
  if (!liveView()) return 0;
  return view_->fontMetrics().horizontalAdvance(text) + padding();
}

void ColumnFit::measure(int first, int last, QList<int> &widths) const {
  const QFontMetrics fm = view_->fontMetrics();
  const int pad = padding();
  const int capital40 = fm.horizontalAdvance(QString(40, u'N')) + pad;
  const int columns = int(widths.size());
  // Free text stops growing at about 40 capitals (or its title, if wider); the rest always grows.
  QList<int> most(columns, INT_MAX);
  for (int c = 0; c < columns; ++c)
    if (rule(c).mayElide) most[c] = qMax(capital40, widths.at(c));
  // Laying a text out is what costs (a 20,000-row list would take half a second): the sum of its
  // letters' widths, kept per letter, is never short of the text's own width but by kerning, which
  // half the slack covers; only a text that may widen its column is measured as drawn.
  std::array<int, 256> letter;
  letter.fill(-1);
  const auto estimate = [&](const QString &text) {
    int width = 0;
    for (QChar ch : text) {
      const char16_t u = ch.unicode();
      if (u < letter.size()) {
        if (letter[u] < 0) letter[u] = fm.horizontalAdvance(ch);
        width += letter[u];
      } else {
        width += fm.horizontalAdvance(ch);
      }
    }
    return width;
  };
  // Row after row, so that a model reading a result set walks it forward.
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (widths.at(c) >= most.at(c)) continue;
      const QModelIndex index = model_->index(r, c);
      const QString text = model_->data(index).toString();
      if (text.isEmpty()) continue;
      // A cell in a font of its own (a bold row) is measured in it.
      const QVariant font = model_->data(index, Qt::FontRole);
      if (font.isValid()) {
        widths[c] = qMin(qMax(widths.at(c), QFontMetrics(font.value<QFont>()).horizontalAdvance(text) + pad), most.at(c));
        continue;
      }
      if (estimate(text) + pad - kSlack / 2 <= widths.at(c)) continue;
      widths[c] = qMin(qMax(widths.at(c), fm.horizontalAdvance(text) + pad), most.at(c));
    }
  }
}

void ColumnFit::refit() {
  if (!liveView()) return;
  if (view_->model() != model_) {
    follow(view_->model());  // refits
    return;
  }
  const int columns = model_ ? model_->columnCount() : 0;
  QList<int> widths;
  for (int c = 0; c < columns; ++c) widths << qMax(rule(c).least, view_->horizontalHeader()->sectionSizeHint(c));
  const int rows = model_ ? model_->rowCount() : 0;
  if (rows > 0) measure(0, rows - 1, widths);
  widths_ = widths;
  for (int c = 0; c < columns; ++c) view_->setColumnWidth(c, widths_.at(c));
}

void ColumnFit::grow(int first, int last) {
  if (!liveView() || !model_) return;
  if (widths_.size() != model_->columnCount()) {
    refit();
    return;
  }
  QList<int> widths = widths_;
  measure(first, last, widths);
  for (int c = 0; c < widths.size(); ++c) {
    if (widths.at(c) <= widths_.at(c)) continue;
    widths_[c] = widths.at(c);
    view_->setColumnWidth(c, widths_.at(c));
  }
}

bool ColumnFit::eventFilter(QObject *watched, QEvent *event) {
  if (!liveView()) return false;
  if (watched == view_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
    refit();
    return false;
  }
  if (watched == view_->viewport() && event->type() == QEvent::ToolTip) {
    // A cell cut short shows its whole text.
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    if (!index.isValid()) return false;
    const QString text = index.data().toString();
    if (needed(text) <= view_->columnWidth(index.column())) return false;
    QToolTip::showText(help->globalPos(), text, view_->viewport(), view_->visualRect(index));
    return true;
  }
  return false;
}
