#pragma once

#include <QDialog>

class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Comissão de Seguradora/Corretora": the percentages each insurer pays the brokerage per line of
// business. "Gravar" adds a row; a double-click on a listed row deletes it.
class TFrmComSeguradoraCorretora : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmComSeguradoraCorretora(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }

 public slots:
  void btgravarClick();
  void DBGrid1DblClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void build();
  void reopen();

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  RecordGrid *grid_;
  QueryCombo *cbseguradora_;
  QComboBox *cbtipo_;
  QLineEdit *edcom_[5];
  QCheckBox *chvitalicio_;
  QPushButton *btgravar_;
  bool opened_ = false;
};
