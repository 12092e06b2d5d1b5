#pragma once

#include <QDialog>

#include "finance/core/receivables.h"

class AmountEdit;
class MemoEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ScreenBehaviour;

// "Recibo": prints numbered receipts for money received ("Entrada") or paid ("Saida"), with the amount in
// words; users with full finance rights also book each one in the cash account. It stays open so that
// several receipts are made in a row.
class TFrmRecibo : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmRecibo(QWidget *parent = nullptr);

  // The receivables screen's "Recibo": the debtor's name, the document's net amount and the reference.
  // The screen also takes them from its "receiptPrefill" property (ReceiptPrefill::toMap) when shown.
  void prefill(const Receivables::ReceiptPrefill &values);

 public slots:
  void btgravarClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  void build();
  void FormShow();
  void chooseDirection(bool in);
  bool mecpfExit();
  void lookUpParty();
  bool isIn() const;

  ScreenBehaviour *behaviour_;
  QRadioButton *rbentrada_, *rbsaida_;
  QLineEdit *edsacado_, *mecpf_;
  QLabel *lbcons_;
  MemoEdit *Memo1_;
  AmountEdit *edvalor_;
  QPushButton *btgravar_;
  QString level_;
  bool opened_ = false;
};
