#pragma once
// The three ABC-curve screens. They gather the period, its option and the filters, and preview the
// curve's report (the ranking, then the Pareto chart); the health-plan screens may instead write the
// ranking into a copy of the spreadsheet template "base.xlsx".

#include <QDialog>

#include "common/report/registry.h"
#include "reports/core/abccurve.h"

class DateEdit;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QueryCombo;
class ScreenBehaviour;

class AbcCurveScreen : public QDialog {
  Q_OBJECT
 public:
  AbcCurveScreen(AbcCurve::Curve curve, QWidget *parent);

 public slots:
  void btrelatorioClick();
  bool meproducaofinExit();

 private:
  void buildControls();
  void fillLists();
  Report::Values values() const;
  void exportSpreadsheet(const Report::Values &values);

  AbcCurve::Curve curve_;
  ScreenBehaviour *behaviour_ = nullptr;
  QComboBox *cbRelatorio = nullptr;  // Individual/Adesão
  QComboBox *cbramo = nullptr;       // Auto
  QueryCombo *cbseguradora = nullptr;
  QueryCombo *cbadministradora = nullptr;
  QueryCombo *cbprodutor = nullptr;
  QueryCombo *cbvendedor = nullptr;
  QueryCombo *cbsupervisor = nullptr;
  QueryCombo *cbstatus = nullptr;
  QueryCombo *cbcanalvenda = nullptr;
  QueryCombo *cborigemvenda = nullptr;
  QRadioButton *rbRepasse = nullptr;
  QRadioButton *rbProdutor = nullptr;
  QRadioButton *rb1 = nullptr;
  QRadioButton *rb2 = nullptr;
  DateEdit *meproducaoini = nullptr;
  DateEdit *meproducaofin = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *BitBtn1 = nullptr;
  QCheckBox *chExcel = nullptr;
};

// "Relatório - Curva ABC Individual/Adesão": the health plans other than company plans, by report choice.
class TFrmCurvaABCInd : public AbcCurveScreen {
  Q_OBJECT
 public:
  explicit TFrmCurvaABCInd(QWidget *parent = nullptr) : AbcCurveScreen(AbcCurve::Curve::Individual, parent) {}
};

// "Relatório - Curva ABC PME": the company plans.
class TFrmCurvaABCPME : public AbcCurveScreen {
  Q_OBJECT
 public:
  explicit TFrmCurvaABCPME(QWidget *parent = nullptr) : AbcCurveScreen(AbcCurve::Curve::Pme, parent) {}
};

// "Relatório - Curva ABC Auto/RE/Consórcio": one insurance line chosen under "Ramo".
class TFrmCurvaABCAuto : public AbcCurveScreen {
  Q_OBJECT
 public:
  explicit TFrmCurvaABCAuto(QWidget *parent = nullptr) : AbcCurveScreen(AbcCurve::Curve::Auto, parent) {}
};

// Registers the three screens for their menu entries.
void registerAbcCurveScreens();
