#pragma once

#include <QDialog>

#include "common/money.h"

namespace Report {
class Values;
}
class AmountEdit;
class DateEdit;
class Dataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QueryCombo;
class QWidget;
class RecordGrid;
namespace Ledger {
struct Filter;
}
class ScreenBehaviour;

// "Conta Produtor": a pass-through producer's account. The user lists the producer's entries for a
// period (with the running balance), types credits and debits (a payment by cheque becomes a payable, in
// cash or by transfer a cash-flow debit), deletes entries, and prints the statement of account, the
// payment report and receipts.
class TFrmContaVendedor : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmContaVendedor(QWidget *parent = nullptr);

  Dataset *dataset() const { return dataset_; }
  Dataset *rawDataset() const { return rawDataset_; }
  bool isInserting() const { return inserting_; }
  Money openingBalance() const { return opening_; }

 public slots:
  void btfiltrarClick();
  void btnovoClick();
  void btgravarClick();
  void btcancelarClick();
  void btexcluirClick();
  void btreciboClick();
  void btextratoClick();
  void btpagamentoClick();
  void btemailClick();
  // the grid's pop-up commands, in their menu's order
  void AlterarDataClick();
  void AlterarDebitoClick();
  void AtualizarComissaoClick();
  void ExcluirBaixaClick();
  void ExcluirConsultaClick();
  void LocalizarProducaoClick();
  void SupervisorPremiumClick();
  void GerarExcelClick();
  // F10 in the grid: every entry of the producer, where a double-click deletes one; F10 again goes back
  void DBGrid1F10();
  void DBGrid2DblClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;

 private:
  Report::Values filterValues() const;
  void build();
  void declareChecks();
  void FormShow();
  void showRow();
  void clearPanel();
  void setInserting(bool on);
  void showRawList(bool on);
  // A correction's outcome: its message when it failed (false), else the list filtered again.
  bool refilterAfter(bool written, const QString &error);
  // The filter as the ledger's core takes it.
  Ledger::Filter filter() const;
  // The listed entry's code, or 0 (with "Registros Inexistentes" said) when none is listed.
  int currentEntry();
  // "Escolha a mesma Data", and the insurer (and producer) the command is made for: filled in and said
  // when another is chosen.
  bool dayOfGeapChosen(bool supervisor);
  bool medatafinalExit();
  bool edclienteExit();
  bool edpremioExit();
  bool edncheque1Exit();
  bool cbcontaExit();
  // The producer chosen by `apelido`, or 0.
  int producer() const;

  ScreenBehaviour *behaviour_;
  Dataset *dataset_;
  RecordGrid *grid_;
  Dataset *rawDataset_;
  RecordGrid *rawGrid_;
  QLabel *lbprogresso_;
  // filter
  DateEdit *medatainicial_, *medatafinal_;
  QueryCombo *cbvendedor_, *cbseguradora2_;
  QLineEdit *edsegurado_, *edhistoricoI_, *edapoliceI_, *edpropostaI_;
  // entry panel
  QWidget *p_dados_;
  DateEdit *medata_;
  QLineEdit *edcliente_;
  QLabel *lbcliente_;
  QueryCombo *cbseguradora_, *cbcorretora_, *cbconta_;
  QLineEdit *edparc_, *edcomissao_, *edapolice_, *edproposta_, *edobs_, *edncheque_;
  AmountEdit *eddesc_, *edtaxa_, *edpremio_, *edvalor_;
  QRadioButton *rbcredito_, *rbdebito_;
  QComboBox *cbpagamento_;
  QLabel *lbproducao_, *lbProdutor_, *lbRepasse_;
  // buttons
  QPushButton *btemail_, *btpagamento_, *btrecibo_, *btnovo_, *btgravar_, *btexcluir_, *btextrato_, *btcancelar_,
      *btfiltrar_;

  bool inserting_ = false;
  bool opened_ = false;
  Money opening_;
};
