#pragma once

#include <QDialog>

#include "app/record/lookup.h"

class Dataset;
class QLineEdit;
class QPushButton;
class RecordGrid;
class ScreenBehaviour;

// "Plano Contas - Consulta": the chart of accounts, filtered by a text of the description; "Incluir" opens the
// chart screen. As the look-up of a chart account field (F10 in `edplanoconta` of the receivables, producers,
// payables or cash-flow screens) a double click or Enter on a row hands its code to that field.
class TFrmPlanoContasCons : public QDialog, public LookupSource {
  Q_OBJECT
 public:
  explicit TFrmPlanoContasCons(QWidget *parent = nullptr);

  void useAsLookup(Choose choose) override { lookup_ = std::move(choose); }
  bool isLookup() const override { return bool(lookup_); }
  Dataset *dataset() const { return chart_; }

 public slots:
  bool eddescricaoExit();
  void btincluirClick();
  void DBGrid1DblClick();

 private:
  void list(const QString &filter);

  ScreenBehaviour *behaviour_;
  QLineEdit *eddescricao_;
  Dataset *chart_;
  RecordGrid *DBGrid1_;
  Choose lookup_;
};
