#pragma once

#include <QDialog>
#include <QList>

#include "commissions/core/reconciliation.h"
#include "common/report/registry.h"

class DateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ScreenBehaviour;

// "Conciliação de Comissões": the period, optionally the operator, the situation and the reason;
// "Conciliar" lists every expected installment and unexpected payment with its situation, and the totals
// per situation and "A recuperar"; a listed line is given a reason and a note with "Gravar Motivo";
// "Visualizar" previews the report conciliacao of the same filters.
class TFrmConciliacao : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmConciliacao(QWidget *parent = nullptr);

  const Reconciliation::Result &result() const { return result_; }

 public slots:
  void btconciliarClick();
  void btmotivoClick();
  void btrelatorioClick();
  bool meateExit();

 private:
  void buildControls();
  void fillLists();
  bool values(Report::Values *values);
  void showResult();

  ScreenBehaviour *behaviour_ = nullptr;
  DateEdit *mede = nullptr;
  DateEdit *meate = nullptr;
  QComboBox *cboperadora = nullptr;
  QComboBox *cbsituacao = nullptr;
  QComboBox *cbfiltromotivo = nullptr;
  QTableWidget *grdlinhas = nullptr;
  QLabel *lbtotais = nullptr;
  QComboBox *cbmotivo = nullptr;
  QLineEdit *edobs = nullptr;
  QPushButton *btconciliar = nullptr;
  QPushButton *btmotivo = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *BitBtn1 = nullptr;

  QList<Reconciliation::Reason> reasons_;
  Reconciliation::Result result_;
};
