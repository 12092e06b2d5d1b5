#pragma once

#include <QDialog>

class Dataset;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordGrid;
class ScreenBehaviour;

// "Alterar Comissões": finds a sale and corrects its six commission percentages and its commission
// discount; F12 and F11 in the grid fill in the missing PME percentages and the discounts of every sale.
class TFrmAlterarComissoes : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmAlterarComissoes(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }

 public slots:
  void btgravarClick();
  void DBGrid1KeyF12();
  void DBGrid1KeyF11();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void build();
  bool edpesquisaExit();
  void search();
  // The current sale's values in the fields.
  void showSale();

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  RecordGrid *grid_;
  QRadioButton *rbProposta_, *rbnome_, *rbVendedor_;
  QLineEdit *edpesquisa_;
  QList<QLineEdit *> edcom_;
  QLineEdit *eddesccom_;
  QPushButton *btgravar_;
  bool opened_ = false;
};
