/*
 * Shows a read-only money summary in one dialog, with labels on the left and two charts on the
 * right. The build helpers create every label once, in a fixed row and column order, and keep them
 * in lists. On the first show, FormShow computes the figures and the month-end balances from the
 * program database. It then fills the labels and draws both charts from the stored figures_. If
 * either computation fails, the error is shown and all labels and charts stay empty.
 */
#include "finance/frmresumogerenciais.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

#include "app/messages.h"
#include "app/record/screenbehaviour.h"
#include "data/connection.h"

namespace {

// Row captions, parallel to kRowNames and to the value lists built in showFigures. Index i is the
// same row in all three, and the last entry is the total row.
const QStringList kRows{QStringLiteral("Vencidas"), QStringLiteral("Vencendo"), QStringLiteral("À Vencer"),
                        QStringLiteral("TOTAL R$")};
// Suffixes for the labels' object names, in the same order as kRows, e.g. "lbreceber_vencidas".
const QStringList kRowNames{QStringLiteral("vencidas"), QStringLiteral("vencendo"), QStringLiteral("avencer"),
                            QStringLiteral("total")};
const QString kReceber = QStringLiteral("Contas à Receber");
const QString kPagar = QStringLiteral("Contas à Pagar");

// A right-aligned value label, empty until showFigures sets it. Its minimum width fits
// "-000.000.000,00" plus 8 pixels, so the grid does not resize when figures arrive.
QLabel *value(QWidget *parent, const QString &name) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(QFontMetrics(l->font()).horizontalAdvance(QStringLiteral("-000.000.000,00")) + 8);
  return l;
}

// Bold caption; right-aligned by default so column headings sit over the right-aligned values.
QLabel *heading(QWidget *parent, const QString &text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
  auto *l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setAlignment(align);
  return l;
}

// An amount as a chart draws it: the figure in reais (the labels beside keep the exact text).
qreal reais(Money m) { return qreal(m.centavos()) / 100.0; }

// Creates an empty titled chart in a view; drawBands and drawBalances add its series and axes
// later.
QChartView *chartView(QWidget *parent, const QString &name, const QString &title) {
  auto *chart = new QChart;
  chart->setTitle(title);
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto *view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(520, 300);
  return view;
}

}  // namespace

// The ScreenBehaviour is parented to the dialog and not kept. The figures column sits left, and
// the charts column takes the remaining width through stretch 1.
TFrmResumoGerenciais::TFrmResumoGerenciais(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmResumoGerenciais"));
  setWindowTitle(QStringLiteral("Resumo Financeiro"));
  new ScreenBehaviour(this);

  auto *layout = new QHBoxLayout(this);
  auto *figures = new QVBoxLayout;
  lbdata_ = new QLabel(this);
  lbdata_->setObjectName(QStringLiteral("lbdata"));
  figures->addWidget(lbdata_);
  // The build helpers fill the label lists that showFigures indexes, so they must run before any
  // show.
  figures->addWidget(buildBlocks());
  auto *lower = new QHBoxLayout;
  // The bands box and the available box share the lower row in a 3:2 width ratio.
  lower->addWidget(buildBands(), 3);
  lower->addWidget(buildAvailable(), 2, Qt::AlignTop);
  figures->addLayout(lower);
  figures->addStretch(1);
  layout->addLayout(figures);

  auto *charts = new QVBoxLayout;
  chartFaixas_ = chartView(this, QStringLiteral("chartFaixas"), QStringLiteral("Faixas Atraso"));
  chartSaldos_ = chartView(this, QStringLiteral("chartSaldos"), QStringLiteral("Saldo das Contas no Fim do Mês"));
  charts->addWidget(chartFaixas_, 1);
  charts->addWidget(chartSaldos_, 1);
  layout->addLayout(charts, 1);
  resize(1300, 700);
}

// Row 0 holds the five column headings from column 1 on, and column 0 holds the row captions. Each
// row appends one label to each of the five lists, so receber_[i] is the label of kRows row i.
QWidget *TFrmResumoGerenciais::buildBlocks() {
  auto *box = new QGroupBox(this);
  box->setObjectName(QStringLiteral("pnlposicao"));
  auto *grid = new QGridLayout(box);
  const QStringList titles{kReceber, QStringLiteral("(  %  )"), kPagar, QStringLiteral("(  %  )"),
                           QStringLiteral("Posição")};
  for (int c = 0; c < titles.size(); ++c) grid->addWidget(heading(box, titles.at(c)), 0, c + 1);
  for (int r = 0; r < kRows.size(); ++r) {
    grid->addWidget(heading(box, kRows.at(r), Qt::AlignLeft | Qt::AlignVCenter), r + 1, 0);
    const QString n = kRowNames.at(r);
    receber_ << value(box, QStringLiteral("lbreceber_") + n);
    percReceber_ << value(box, QStringLiteral("lbpercreceber_") + n);
    pagar_ << value(box, QStringLiteral("lbpagar_") + n);
    percPagar_ << value(box, QStringLiteral("lbpercpagar_") + n);
    posicao_ << value(box, QStringLiteral("lbposicao_") + n);
    const QList<QLabel *> row{receber_.last(), percReceber_.last(), pagar_.last(), percPagar_.last(),
                              posicao_.last()};
    for (int c = 0; c < row.size(); ++c) grid->addWidget(row.at(c), r + 1, c + 1);
  }
  return box;
}

// One grid row per age band, with receivable values in column 1 and payable values in column 2.
// bandCaptions must supply at least kBands captions, because at() is used on it.
QWidget *TFrmResumoGerenciais::buildBands() {
  auto *box = new QGroupBox(QStringLiteral("Faixas Atraso"), this);
  box->setObjectName(QStringLiteral("pnlfaixas"));
  auto *grid = new QGridLayout(box);
  grid->addWidget(heading(box, kReceber), 0, 1);
  grid->addWidget(heading(box, kPagar), 0, 2);
  const QStringList captions = Summary::bandCaptions();
  for (int b = 0; b < Summary::kBands; ++b) {
    grid->addWidget(new QLabel(captions.at(b), box), b + 1, 0);
    // Band label names count from 1, e.g. lbfaixareceber1 for the first band.
    faixaReceber_ << value(box, QStringLiteral("lbfaixareceber%1").arg(b + 1));
    faixaPagar_ << value(box, QStringLiteral("lbfaixapagar%1").arg(b + 1));
    grid->addWidget(faixaReceber_.last(), b + 1, 1);
    grid->addWidget(faixaPagar_.last(), b + 1, 2);
  }
  return box;
}

// Three rows, cash, banks and their total, each a caption beside a value label.
QWidget *TFrmResumoGerenciais::buildAvailable() {
  auto *box = new QGroupBox(QStringLiteral("Disponível"), this);
  box->setObjectName(QStringLiteral("pnldisponivel"));
  auto *grid = new QGridLayout(box);
  lbcaixa_ = value(box, QStringLiteral("lbcaixa"));
  lbbancos_ = value(box, QStringLiteral("lbbancos"));
  lbdisponivel_ = value(box, QStringLiteral("lbdisponivel"));
  const QList<QPair<QString, QLabel *>> rows{{QStringLiteral("Caixa"), lbcaixa_},
                                              {QStringLiteral("Bancos"), lbbancos_},
                                              {QStringLiteral("TOTAL R$"), lbdisponivel_}};
  for (int r = 0; r < rows.size(); ++r) {
    grid->addWidget(heading(box, rows.at(r).first, Qt::AlignLeft | Qt::AlignVCenter), r, 0);
    grid->addWidget(rows.at(r).second, r, 1);
  }
  return box;
}

// opened_ limits the computation to the first show, so hiding and showing the dialog again keeps
// the same figures without querying again.
void TFrmResumoGerenciais::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  FormShow();
}

// compute runs first because monthEndBalances needs figures_.today, and the || skips it when
// compute fails. On any failure nothing is drawn, and since opened_ is already set there is no
// retry.
void TFrmResumoGerenciais::FormShow() {
  QString error;
  Summary::Months months;
  if (!Summary::compute(programDatabase(), &figures_, &error) ||
      !Summary::monthEndBalances(programDatabase(), figures_.today, &months, &error)) {
    Messages::error(error);
    return;
  }
  showFigures();
  drawBands();
  drawBalances(months);
}

void TFrmResumoGerenciais::showFigures() {
  const Summary::Figures &f = figures_;
  lbdata_->setText(QStringLiteral("Posição em ") + f.today.toString(QStringLiteral("dd/MM/yyyy")));
  const Money rTotal = f.receivable.total(), pTotal = f.payable.total();
  // Same order as kRows, with the total appended last, so index i matches the row labels.
  const QList<Money> r{f.receivable.overdue, f.receivable.dueToday, f.receivable.later, rTotal};
  const QList<Money> p{f.payable.overdue, f.payable.dueToday, f.payable.later, pTotal};
  for (int i = 0; i < kRows.size(); ++i) {
    // The total row always shows 100, even when the total itself is zero.
    const bool total = i == kRows.size() - 1;
    receber_[i]->setText(r[i].toString());
    pagar_[i]->setText(p[i].toString());
    percReceber_[i]->setText(Summary::percentText(total ? 100 : Summary::percentOf(r[i], rTotal)));
    percPagar_[i]->setText(Summary::percentText(total ? 100 : Summary::percentOf(p[i], pTotal)));
    // Position is receivable minus payable, e.g. 1.000,00 against 1.500,00 shows -500,00.
    posicao_[i]->setText((r[i] - p[i]).toString());
  }
  for (int b = 0; b < Summary::kBands; ++b) {
    faixaReceber_[b]->setText(f.receivableBands[b].toString());
    faixaPagar_[b]->setText(f.payableBands[b].toString());
  }
  lbcaixa_->setText(f.cash.toString());
  lbbancos_->setText(f.banks.toString());
  lbdisponivel_->setText(f.available().toString());
}

// Draws one bar set per side with one bar per band. Series and axes are removed first so the chart
// never holds two sets of them.
void TFrmResumoGerenciais::drawBands() {
  QChart *chart = chartFaixas_->chart();
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes()) chart->removeAxis(axis);
  auto *receivable = new QBarSet(kReceber);
  auto *payable = new QBarSet(kPagar);
  qreal top = 0;
  for (int b = 0; b < Summary::kBands; ++b) {
    *receivable << reais(figures_.receivableBands[b]);
    *payable << reais(figures_.payableBands[b]);
    // top starts at 0 and takes the largest bar of either side, so it is never negative.
    top = std::max({top, reais(figures_.receivableBands[b]), reais(figures_.payableBands[b])});
  }
  auto *series = new QBarSeries;
  series->append(receivable);
  series->append(payable);
  chart->addSeries(series);
  auto *days = new QBarCategoryAxis;
  QStringList categories;
  // Band categories read 30, 60, … up to 30 × (kBands − 1), and the last band's label is the fixed
  // text "331" whatever kBands is.
  for (int b = 1; b < Summary::kBands; ++b) categories << QString::number(30 * b);
  categories << QStringLiteral("331");
  days->append(categories);
  days->setTitleText(QStringLiteral("dias"));
  chart->addAxis(days, Qt::AlignBottom);
  series->attachAxis(days);
  auto *amounts = new QValueAxis;
  // Ten percent headroom over the tallest bar, e.g. 5000 gives an axis up to 5500. When every bar
  // is zero, the range is 0 to 1 so the axis still has a span.
  amounts->setRange(0, top > 0 ? top * 1.1 : 1);
  amounts->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(amounts, Qt::AlignLeft);
  series->attachAxis(amounts);
}

// The x axis has one category per entry of months.months, formatted MM/yy. Each account's line
// uses point index i as x, so balance i is drawn at month i.
void TFrmResumoGerenciais::drawBalances(const Summary::Months &months) {
  QChart *chart = chartSaldos_->chart();
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes()) chart->removeAxis(axis);
  auto *monthAxis = new QBarCategoryAxis;
  QStringList categories;
  for (const QDate &m : months.months) categories << m.toString(QStringLiteral("MM/yy"));
  monthAxis->append(categories);
  chart->addAxis(monthAxis, Qt::AlignBottom);
  auto *amounts = new QValueAxis;
  amounts->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(amounts, Qt::AlignLeft);
  // low and high start at zero, so the value axis always includes zero.
  qreal low = 0, high = 0;
  for (const Summary::AccountSeries &account : months.accounts) {
    auto *line = new QLineSeries;
    // An account without a description is named by its account code.
    line->setName(account.descricao.isEmpty() ? account.conta : account.descricao);
    for (int i = 0; i < account.balances.size(); ++i) {
      const qreal y = reais(account.balances.at(i));
      line->append(i, y);
      low = std::min(low, y);
      high = std::max(high, y);
    }
    chart->addSeries(line);
    line->attachAxis(monthAxis);
    line->attachAxis(amounts);
  }
  // The margin is 10% of the span and at least 1. For example, low −200 and high 1000 give a
  // margin of 120 and a range of −320 to 1120. With no accounts the range is 0 to 1.
  const qreal margin = std::max<qreal>((high - low) * 0.1, 1);
  amounts->setRange(low < 0 ? low - margin : 0, high + margin);
}
