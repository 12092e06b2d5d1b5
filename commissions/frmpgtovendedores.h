#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

#include "commissions/core/producerpayments.h"

class DateEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QueryCombo;
class ScreenBehaviour;

// "Relatório - Pagamento dos Repasses": the producers' entries of a period and their payment. "Visualizar"
// asks the payment date, previews the detailed list ("Tela"), or writes it per producer as one PDF each
// into a folder the user chooses ("PDF", and "Tela" with "Excel"); with "Tela" and a payment date it pays
// the producers (ProducerPayments::pay) and previews the payment report, or with "Excel" writes the bank
// payment spreadsheet.
class TFrmPgtoVendedores : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPgtoVendedores(QWidget *parent = nullptr);

  // How the folder of the per-producer PDFs is chosen; tests put their own. Empty text: cancelled.
  using FolderChooser = std::function<QString(QWidget *parent)>;
  static void setFolderChooser(FolderChooser chooser);

 public slots:
  void btrelatorioClick();
  bool mefinalExit();

 private:
  void buildControls();
  void fillLists();
  void fillDocuments();
  void readFilter(ProducerPayments::Filter *filter);
  void printPerProducer(const ProducerPayments::Filter &filter, const QDate &paymentDate);
  void writeBankSheet(const ProducerPayments::Filter &filter, const QDate &paymentDate);

  ScreenBehaviour *behaviour_ = nullptr;
  DateEdit *meinicial = nullptr;
  DateEdit *mefinal = nullptr;
  QueryCombo *cbseguradora = nullptr;
  QueryCombo *cbadministradora = nullptr;
  QueryCombo *cbvendedor = nullptr;
  QComboBox *cbdocorigem = nullptr;
  QLineEdit *edparcela = nullptr;
  QCheckBox *chAntecipacao = nullptr;
  QCheckBox *chAntecipacaoN = nullptr;
  QRadioButton *rbtela = nullptr;
  QRadioButton *rbPDF = nullptr;
  QCheckBox *chExcel = nullptr;
  QPushButton *btrelatorio = nullptr;
  QPushButton *btsair = nullptr;
};
