#pragma once

#include <QDialog>

#include <array>

class Dataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Comissionamento Personalizado": the seller commission table. Generates its rows in bulk, lists them
// by the filters (leaving a filter reopens the list), gives the listed rows new percentages, deletes an
// insurer's rows, and from the grid's pop-up menu pushes the selected row's percentages into the sales.
class TFrmComPersonal : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmComPersonal(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }

 public slots:
  void btnovoClick();
  void btgravarClick();
  void btexcluirClick();
  void AtualizarComissoesSegurosClick();
  void ReconectarClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void build();
  void load();
  // Lists by the filled filters; by the state when `byState`.
  void reopen(bool byState = false);
  int code(QueryCombo *combo) const;
  QString lineText() const;
  bool readPercentages(std::array<double, 6> *out);

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  RecordGrid *grid_;
  QueryCombo *cbseguradora_;
  QueryCombo *cbvendedor_;
  QueryCombo *cbproduto_;
  QComboBox *cbtipoprod_;
  QueryCombo *cbadministradora_;
  QComboBox *cbestado_;
  QLineEdit *edcom_[6];
  QPushButton *btnovo_;
  QPushButton *btgravar_;
  QPushButton *btexcluir_;
  QLabel *Panel1;
  QProgressBar *Gauge1;
  bool opened_ = false;
};
