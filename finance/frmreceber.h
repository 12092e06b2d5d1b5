#pragma once

#include <optional>

#include "finance/core/receivables.h"
#include "finance/documentscreen.h"

class QCheckBox;
class QProgressBar;

// "Contas a Receber": the documents to receive. The "Lançamento" tab shows, enters, changes, deletes,
// settles (in full or in part) and cancels the settlement of one document; the "&Consulta" tab lists them
// by mode and filters with their totals.
class TFrmReceber : public DocumentDialog {
  Q_OBJECT
 public:
  enum class Mode { Browse = 0, New = 1, Change = 2, Settle = 3 };

  explicit TFrmReceber(QWidget *parent = nullptr);

  Mode mode() const { return mode_; }

 public slots:
  void btnovoClick() override;
  void btalterarClick() override;
  void btgravarClick() override;
  void btexcluirClick() override;
  void btreciboClick();
  void btbaixarClick() override;
  void btconfirmarClick() override;
  void btsairClick() override;
  void btconsultarClick() override;
  void btrelatorioClick() override;
  // A bulk deletion of the pop-up menu: confirmed first (all but the paid copies), its count said, the
  // consultation run again.
  void runMaintenance(const QString &command);
  // A link of documents to their sales from the pop-up menu: its count said, the consultation run again.
  void runLink(const QString &command);

 protected:
  void FormShow() override;
  QWidget *buildEntryTab() override;
  QWidget *buildConsultationTab() override;
  void showDocument(int cod) override;

 private:
  void build();
  void declareChecks();
  void setMode(Mode mode);
  void clearDocument();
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

  // document
  QLineEdit *edcliente_, *ednf_;
  QLabel *lbcliente_, *lbsegurado_, *lbvendedor_, *lbrepasse_, *lbadm_, *lbparcela_, *lbdocorigem_;
  AmountEdit *edliquido_;
  // consultation
  QRadioButton *rbmaior_, *rbmenor_;
  QComboBox *cbdocorigem_;
  QLineEdit *edclienteI_, *edapolice_, *edparc_, *edparcII_, *edfatura_, *edvlrdoc_;
  QLabel *lbclienteI_;
  QueryCombo *cbadministradora_;
  QCheckBox *ch180dias_, *chquebrar_, *chagrupar_, *chExcel_;
  QProgressBar *progress_;
  // buttons
  QPushButton *btrecibo_;

  Mode mode_ = Mode::Browse;
  Receivables::Document shown_;
  // The filter of the consultation shown, which the printed listing repeats.
  std::optional<Receivables::Filter> consulted_;
};
