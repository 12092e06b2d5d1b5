#pragma once

#include <QDialog>

#include <optional>

#include "finance/documentscreen.h"

#include "finance/core/receivables.h"

class AmountEdit;
class DateEdit;
class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QueryCombo;
class RecordGrid;
class ScreenBehaviour;

// "Contas a Receber": the documents to receive. The "Lançamento" tab shows, enters, changes, deletes,
// settles (in full or in part) and cancels the settlement of one document; the "&Consulta" tab lists them
// by mode and filters with their totals.
class TFrmReceber : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Browse = 0, New = 1, Change = 2, Settle = 3 };

  explicit TFrmReceber(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }
  Mode mode() const { return mode_; }
  int shownCod() const;

 public slots:
  void btprimeiroClick();
  void btanteriorClick();
  void btproximoClick();
  void btultimoClick();
  void btnovoClick();
  void btalterarClick();
  void btgravarClick();
  void btexcluirClick();
  void btsairClick();
  void btreciboClick();
  void btbaixarClick();
  void btconfirmarClick();
  void btconsultarClick();
  void btrelatorioClick();
  // A bulk deletion of the pop-up menu: confirmed first (all but the paid copies), its count said, the
  // consultation run again.
  void runMaintenance(const QString &command);
  // A link of documents to their sales from the pop-up menu: its count said, the consultation run again.
  void runLink(const QString &command);
  void DBGrid1DblClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  void build();
  QWidget *buildEntryTab();
  QWidget *buildConsultationTab();
  void declareChecks();
  void FormShow();
  void setMode(Mode mode);
  void showDocument(int cod);
  void showCurrentRow();
  void clearDocument();
  void clearSettlement();
  void endSettlement();
  void cancelSettlement();
  Receivables::Filter filter() const;
  bool edclienteExit();
  bool EdDocumentoExit();
  bool mevenctoExit();
  bool edvalorExit();
  bool edplanocontaExit();
  bool mepagtoExit();
  bool edclienteIExit();
  void fillOriginDocuments();

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  QTabWidget *pages_;
  RecordGrid *grid_;
  // document
  QWidget *p_documento_;
  QLineEdit *edcliente_, *EdDocumento_, *ednf_;
  QLabel *lbcliente_, *lbcod_, *lbsegurado_, *lbvendedor_, *lbrepasse_, *lbadm_, *lbparcela_, *lbdocorigem_;
  DateEdit *meemissao_, *mevencto_;
  AmountEdit *edvalor_, *edliquido_;
  // settlement
  QWidget *p_baixa_;
  QueryCombo *cbconta_;
  QLineEdit *edplanoconta_, *eddocorigem_;
  QLabel *lbplanoconta_;
  DateEdit *mepagto_;
  AmountEdit *edvalorpago_;
  // consultation
  DocumentScreen::ModeButtons modes_;
  QRadioButton *rbmaior_, *rbmenor_;
  QComboBox *cbtipoI_, *cbdocorigem_;
  DateEdit *MeDataInicial_, *MeDataFinal_, *medtinicial_, *medtfinal_, *meinicial_, *mefinal_;
  QLineEdit *edclienteI_, *eddoc_, *edapolice_, *edparc_, *edparcII_, *edfatura_, *edvlrdoc_;
  QLabel *lbclienteI_;
  DocumentScreen::Totals totals_;
  QueryCombo *cbadministradora_;
  QCheckBox *ch180dias_, *chquebrar_, *chagrupar_, *chExcel_;
  QProgressBar *progress_;
  // buttons
  QPushButton *btprimeiro_, *btanterior_, *btproximo_, *btultimo_, *btnovo_, *btalterar_, *btgravar_, *btexcluir_,
      *btsair_, *btrecibo_, *btbaixar_, *btconfirmar_, *btconsultar_, *btrelatorio_, *btsair2_;

  Mode mode_ = Mode::Browse;
  Receivables::Document shown_;
  // The filter of the consultation shown, which the printed listing repeats.
  std::optional<Receivables::Filter> consulted_;
  bool opened_ = false;
};
