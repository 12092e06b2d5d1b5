#pragma once

#include <QDialog>
#include <QList>

#include "finance/core/summary.h"

class QChartView;
class QLabel;

// "Resumo Financeiro": the money position when the window is shown — what is to be received and to be
// paid (overdue, due today, due later) with each part's share and the position between them, the overdue
// amounts by age band, the money available in the cash account and the banks — and beside the figures
// two charts: the age bands of both sides as paired bars, and each account's month-end balances over the
// last twelve months. Read only; computed once, as of the database server's date.
class TFrmResumoGerenciais : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmResumoGerenciais(QWidget *parent = nullptr);

  const Summary::Figures &figures() const { return figures_; }

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  QWidget *buildBlocks();
  QWidget *buildBands();
  QWidget *buildAvailable();
  void FormShow();
  void showFigures();
  void drawBands();
  void drawBalances(const Summary::Months &months);

  // rows Vencidas, Vencendo, À Vencer, TOTAL R$
  QList<QLabel *> receber_, percReceber_, pagar_, percPagar_, posicao_;
  QList<QLabel *> faixaReceber_, faixaPagar_;
  QLabel *lbcaixa_, *lbbancos_, *lbdisponivel_, *lbdata_;
  QChartView *chartFaixas_, *chartSaldos_;

  Summary::Figures figures_;
  bool opened_ = false;
};
