#pragma once

#include "app/record/recordscreen.h"

class AmountEdit;
class MaskedEdit;
class MonthFigures;
class QLineEdit;

// "Plano de Contas": the chart of accounts in code order; a new account's code is checked as it is left (its
// level, that it is new, that its parent exists) and the account saved as its description is left; the
// figures of each month are the monthly processing's, read-only. An account with accounts below it or
// ledger rows booked to it is not deleted.
class TFrmPlanoContas : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmPlanoContas(QWidget *parent = nullptr);

 public slots:
  bool dbclassificacaoExit();
  bool eddescricaoExit();
  void btexcluirClick() override;

 protected:
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  bool writeRecord(Mode mode, QVariant *key, QString *error) override;
  void afterSave(Mode mode) override;
  void report() override;

 private:
  MaskedEdit *dbclassificacao_;
  QLineEdit *eddescricao_;
  AmountEdit *edsaldoant_;
  MonthFigures *figures_;
};
