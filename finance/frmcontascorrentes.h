#pragma once

#include "app/record/recordscreen.h"

class AmountEdit;
class MonthFigures;
class QLineEdit;
class QPushButton;

// "Financeiro - Contas Correntes": the bank and cash accounts with their bank data, the opening balance of the
// year shown and its twelve months (credits, debits, balance at the end of each); "Iniciar Exercicio" starts
// the next year from December's balance; "Relatório" opens the account statement.
class TFrmContasCorrentes : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmContasCorrentes(QWidget *parent = nullptr);

 public slots:
  bool EdContaExit();
  bool edanoExit();
  void btiniciarClick();

 protected:
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  bool writeRecord(Mode mode, QVariant *key, QString *error) override;
  void report() override;

 private:
  void showYear();
  int year() const;

  QLineEdit *EdConta_, *EdDescricao_, *edano_;
  AmountEdit *EdSaldoAnt_;
  MonthFigures *figures_;
  QPushButton *btiniciar_;
};
