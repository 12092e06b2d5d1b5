#pragma once

#include <QDialog>

class Dataset;
class DateEdit;
class RecordGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ScreenBehaviour;
namespace Statement {
struct ImportSummary;
}

// "Baixar Extrato de Comissões": reads an operator's or administrator's commission statement from its
// folder, credits the producers and settles the installments ("Baixar"), or reads it for the comparison
// with the sales' commissionable amounts; "Relatório" lists the lines without sale (or, in analysis, the
// divergent ones) in the preview or a spreadsheet. The tab "Lotes" lists the imports of the last twelve months;
// "Desfazer Importação" undoes the chosen one. The work is the statement import of commissions/core.
class TFrmBaixarParcAut : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmBaixarParcAut(QWidget *parent = nullptr);

  // The statements' folder the file lists come from.
  QString statementsFolder() const { return root_; }

 public slots:
  void btbaixarClick();
  void btrelatorioClick();
  bool cbseguradoraExit();
  bool cbadministradoraExit();
  bool cbcontaExit();
  void btdesfazerClick();
  // The batch list read again.
  void refreshBatches();

 private:
  void buildControls();
  void fillLists();
  void listFiles(const QString &folder, const QStringList &patterns);
  // The file chosen, with its folder; empty when no file is chosen.
  QString chosenPath() const;
  // The import (or the analysis read) with the screen's choices; what it did in *summary when given.
  bool runImport(bool analysis, Statement::ImportSummary *summary = nullptr);

  ScreenBehaviour *behaviour_ = nullptr;
  Dataset *batches_ = nullptr;
  QString root_;
  QString folder_;  // the folder cb1 lists
  QComboBox *cbseguradora = nullptr;
  QComboBox *cbadministradora = nullptr;
  DateEdit *mepagto = nullptr;
  QComboBox *cb1 = nullptr;
  QComboBox *cbconta = nullptr;
  QRadioButton *rbProposta = nullptr;
  QRadioButton *rbNome = nullptr;
  QCheckBox *chPME = nullptr;
  QCheckBox *chNovoLayout = nullptr;
  QCheckBox *chAnalisar = nullptr;
  QCheckBox *chExcel = nullptr;
  QLabel *Panel1 = nullptr;
  QProgressBar *Gauge1 = nullptr;
  QPushButton *btbaixar = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *btsair = nullptr;
  QTabWidget *pcImportacao = nullptr;
  RecordGrid *grdLotes = nullptr;
  QPushButton *btdesfazer = nullptr;
};
