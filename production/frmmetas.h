#pragma once

#include <QDialog>

class Dataset;
class MaskedEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class RecordGrid;
class ScreenBehaviour;

// "Metas": the monthly sales goals per line of business. A goal is added with "Incluir" and deleted
// by a double click on the grid (every goal of that month and line goes); goals are not changed.
class TfrmMetas : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMetas(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }

 public slots:
  void btgravarClick();
  void DBGrid1DblClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  void reopen();

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  MaskedEdit *mereferencia_;
  QComboBox *cbproduto_;
  QLineEdit *edqtd_;
  QPushButton *btgravar_;
  QPushButton *btcancelar_;
  RecordGrid *grid_;
  bool opened_ = false;
};
