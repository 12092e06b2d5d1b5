#pragma once

#include "app/record/recordscreen.h"

class AmountEdit;
class CodeCombo;
class DateEdit;
class MaskedEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QueryCombo;

// "Clientes Seguros Auto": the insured of the Auto/RE line and the vehicles insured for each of
// them, the client's documents ("Dossiê") and the client card. With F10 from a field that takes an
// insured, Enter on the search list hands the client's code back.
class TFrmClientesAuto : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmClientesAuto(QWidget *parent = nullptr);

  Dataset *vehicles() const { return vehicles_; }
  Dataset *vehicleSearch() const { return vehicleSearch_; }
  QString documentsFolder() const { return documentsFolder_; }
  void setDocumentsFolder(const QString &folder) { documentsFolder_ = folder; }

 public slots:
  bool mecgcExit();
  bool edapoliceExit();
  bool meterminoExit();
  void btnovoveiculoClick();
  void btalteraveiculoClick();
  void btconfirmarClick();
  void DBGrid2Click();
  void DBGrid2DblClick();
  void lbdossieDblClick();
  void edpesquisavExit();

 protected:
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  bool writeRecord(Mode mode, QVariant *key, QString *error) override;
  void report() override;

 private:
  enum class VehicleMode { None, Insert, Change };
  void buildClient();
  void buildVehicles();
  void buildVehicleSearch();
  void declareRecord();
  QString documentDigits() const;
  void showDocument(const QString &stored);
  int clientCode() const;
  void reopenVehicles();
  void clearVehicle();
  void setVehicleMode(VehicleMode mode);
  // The insurers and sellers a vehicle may name; false (the server's text shown) when they cannot be read.
  bool loadVehicleLists();

  MaskedEdit *mecgc_;
  QLineEdit *edrg_;
  QLineEdit *meorgao_;
  DateEdit *medtemissao_;
  QLineEdit *EdCodigo_;
  QLineEdit *ednome_;
  QLineEdit *EdEndereco_;
  QLineEdit *EdBairro_;
  QLineEdit *EdCidade_;
  QComboBox *cbestado_;
  MaskedEdit *mecep_;
  MaskedEdit *mefone1_, *mefone2_, *mefone3_;
  DateEdit *medtnasc_;
  QLineEdit *Edemail_;
  CodeCombo *cbsexo_;

  QGroupBox *gbveiculos_;
  QWidget *vehicleFields_;
  QLineEdit *edapolice_;
  AmountEdit *edfranquia_;
  DateEdit *meinicio_, *metermino_;
  QueryCombo *cbseguradora_;
  MaskedEdit *meplaca_;
  QLineEdit *edchassi_;
  QueryCombo *cbvendedor_;
  QLineEdit *edmodelo_;
  QPushButton *btnovoveiculo_, *btalteraveiculo_, *btconfirmar_;
  RecordGrid *DBGrid2_;
  Dataset *vehicles_;
  QListWidget *lbdossie_;
  VehicleMode vehicleMode_ = VehicleMode::None;
  QString selectedApolice_;

  QList<QRadioButton *> vehicleOptions_;
  QLineEdit *edpesquisav_;
  RecordGrid *DBGrid3_;
  Dataset *vehicleSearch_;
  QString documentsFolder_;
};
