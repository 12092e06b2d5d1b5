#pragma once

#include <QDialog>

#include "app/record/lookup.h"

class Dataset;
class QLineEdit;
class QRadioButton;
class RecordGrid;
class ScreenBehaviour;

// "Consulta Segurado": the insured parties (companies, holders, dependents, individual and Auto insured)
// found by name or CNPJ/CPF, read-only. As the look-up of a party field (F10) Enter on a row hands the
// party to that field. The list "Geral" opens at once however many parties there are.
class TFrmConsSegurado : public QDialog, public LookupSource {
  Q_OBJECT
 public:
  explicit TFrmConsSegurado(QWidget *parent = nullptr);

  void useAsLookup(Choose choose) override { lookup_ = std::move(choose); }
  bool isLookup() const override { return bool(lookup_); }
  Dataset *dataset() const { return parties_; }

 public slots:
  bool edpesquisaExit();
  void rbgeralClick();
  void DBGrid1Enter();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void search(const QString &condition, const QVariantList &values);

  ScreenBehaviour *behaviour_;
  QRadioButton *rbnome_, *rbcnpj_, *rbgeral_;
  QLineEdit *edpesquisa_;
  Dataset *parties_;
  RecordGrid *DBGrid1_;
  Choose lookup_;
  bool opened_ = false;
};
