#pragma once

#include <QDialog>

#include "commissions/core/manualsettlement.h"

class AmountEdit;
class DateEdit;
class Dataset;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Baixar Parcela Manual": finds a sale and, for one installment, credits the producer's share and
// settles the receivable with its cash entry ("Baixar"), or credits it ahead of the operator's payment
// ("Antecipar Comissão" / "Pagar Comissão").
class TFrmBaixarParcManual : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmBaixarParcManual(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }

 public slots:
  void btgravarClick();
  void btAnteciparClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  void build();
  void FormShow();
  bool edpesquisaExit();
  bool edparcelaExit();
  void chantecipar_Click();
  void saleClicked();
  void clearInstallment();
  // The checks both commands share; false after showing the message.
  bool saleListed();
  // Confirms under `title`, runs the command on the chosen sale and installment and clears the fields.
  void runCommand(ManualSettlement::Command command, const QString &title);

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  RecordGrid *grid_;
  QRadioButton *rbProposta_, *rbnome_, *rbContrato_;
  QLineEdit *edpesquisa_, *edparcela_, *ednfatura_;
  AmountEdit *edvlrparcela_;
  QueryCombo *cbconta_;
  DateEdit *mepagto_;
  QCheckBox *chantecipar_;
  QPushButton *btgravar_, *btAntecipar_;
  bool opened_ = false;
};
