#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class ScreenBehaviour;

// "Importar Propostas PME": the operator, the product for rows without one and a spreadsheet of the
// imports folder; "Importar" creates the company sales of the file through the import's core, showing
// each proposal read in Panel1 and "Dados Importados..." at the end.
class TFrmPlanoSaudeEmpImp : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeEmpImp(QWidget *parent = nullptr);

  // The folder whose spreadsheets cb1 lists: [documentos] propostas_pme of velmora.ini, else
  // "Propostas PME" under the user's documents.
  QString importsFolder() const { return importsFolder_; }
  void setImportsFolder(const QString &folder);

 public slots:
  void btrelatorioClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  // Leaving the operator or the product: a name that `code` finds no row for is said and keeps the focus.
  static bool knownName(const QComboBox *combo, int (*code)(const QString &, QString *, QSqlDatabase),
                        const QString &unknown);
  void listFiles();

  ScreenBehaviour *behaviour_;
  QComboBox *cbseguradora_;
  QComboBox *cbproduto_;
  QComboBox *cb1_;
  QPushButton *btrelatorio_;
  QPushButton *btsair_;
  QLabel *Panel1_;
  QString importsFolder_;
  bool opened_ = false;
  bool running_ = false;
};
