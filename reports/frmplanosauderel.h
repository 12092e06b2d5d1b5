#pragma once

#include <QDialog>

#include "reports/core/productionquery.h"

class DateEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QueryCombo;
class ScreenBehaviour;

// The production report screens: the filters of a period's sales, previewed sale by sale ("Analítico") or
// per operator ("Sintético"); on the health-plan screens "Excel" writes the sale-by-sale list into the
// spreadsheet "adesao.xlsx" from its 7th row.
class TFrmPlanoSaudeRel : public QDialog {
  Q_OBJECT
 public:
  TFrmPlanoSaudeRel(ProductionQuery::Kind kind, QWidget *parent);

 public slots:
  void btrelatorioClick();

 protected:
  ProductionQuery::Filter filter() const;

 private:
  void buildControls();
  void fillLists();
  // Leaving a period's end date: an end before the start clears both and starts over at the start.
  bool periodEndExit(DateEdit *start, DateEdit *end);
  void exportSheet(const ProductionQuery::Filter &filter, const QList<QVariantMap> &rows);

  const ProductionQuery::Kind kind_;
  ScreenBehaviour *behaviour_ = nullptr;
  QComboBox *cbRelatorio = nullptr;  // Individual only
  QComboBox *cbramo = nullptr;       // Auto only
  QueryCombo *cbseguradora = nullptr;
  QueryCombo *cbadministradora = nullptr;  // not on the Auto screen, nor the three below
  QueryCombo *cbvendedor = nullptr;
  QueryCombo *cbprodutor = nullptr;
  QueryCombo *cbsupervisor = nullptr;
  QueryCombo *cbproduto = nullptr;
  QueryCombo *cbstatus = nullptr;  // Auto: its fixed list
  QLineEdit *edqtdVi = nullptr;    // PME only
  QLineEdit *edqtdVf = nullptr;
  DateEdit *mecadastroini = nullptr;  // Individual only
  DateEdit *mecadastrofin = nullptr;
  DateEdit *meproducaoini = nullptr;
  DateEdit *meproducaofin = nullptr;
  DateEdit *meefetivacaoini = nullptr;
  DateEdit *meefetivacaofin = nullptr;
  QRadioButton *rbanalitico = nullptr;
  QRadioButton *rbsintetico = nullptr;
  QCheckBox *chexcel = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *BitBtn1 = nullptr;
};

// "Relatório - Plano de Saúde Empresarial": the company (PME) sales.
class TFrmPlanoSaudeEmpRel : public TFrmPlanoSaudeRel {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeEmpRel(QWidget *parent = nullptr);
};

// "Relatório - Planos de Saúde": the Individual and Adesão sales.
class TFrmPlanoSaudeIndRel : public TFrmPlanoSaudeRel {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeIndRel(QWidget *parent = nullptr);
};

// "Relatório - Seguros Auto/RE/Consórcio/Vidas": the sales of one branch.
class TFrmSegurosAutoRel : public TFrmPlanoSaudeRel {
  Q_OBJECT
 public:
  explicit TFrmSegurosAutoRel(QWidget *parent = nullptr);
};
