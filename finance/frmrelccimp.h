#pragma once

#include <QDialog>

class DateEdit;
class QCheckBox;
class QComboBox;
class QPushButton;
class ScreenBehaviour;

// "Extrato de Conta": the movements of a period of one account (or of all) with the balance the period opens
// with and the running balance, previewed or written into a copy of "base.xlsx". Opening it runs the monthly
// processing first, so the balances start from fresh monthly totals. The accounts, cash-flow and other screens
// open it by its class name.
class TFrmRelCCImp : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmRelCCImp(QWidget *parent = nullptr);

 public slots:
  bool medatafinExit();
  void btokClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void fillAccounts();

  ScreenBehaviour *behaviour_;
  DateEdit *medataini_, *medatafin_;
  QComboBox *cbconta_;
  QCheckBox *chexcel_;
  QPushButton *btok_, *btsair_;
  bool opened_ = false;
};
