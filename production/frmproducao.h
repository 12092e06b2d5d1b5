#pragma once

#include "app/record/recordscreen.h"
#include "production/core/autosale.h"

class AmountEdit;
class DateEdit;
class HistoryTab;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QueryCombo;
class RecordGrid;

// "Seguros AUTO/RE/Consorcio/Vidas": the Auto, RE, Consórcio and Vidas sales. The tab "Seguro" holds the
// selection ("Filtrar") over the list of sales and the data panel of the sale chosen in it; "Histórico"
// its dated notes; "Sinistro" its claims. The operator, product and seller combos above the list serve as
// filter and as the sale's own fields. "Gravar", "Excluir", "Inserir" and "Antecipar Comissão" write
// through the sale's core, each in one transaction.
class TFrmProducao : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmProducao(QWidget *parent = nullptr);

  // The sale shown, 0 when none.
  int currentSale() const { return sale_; }
  // Shows a stored sale in the data panel, its notes and its claims.
  void loadSale(int codigo);

 public slots:
  void btnovoClick() override;
  void btalterarClick() override;
  void btgravarClick() override;
  void btexcluirClick() override;
  void btfiltrarClick();
  void btconectarClick();
  void btcalcularClick();
  void btinserirClick();
  bool edclienteExit();
  bool edpremioExit();

 protected:
  void openScreen() override;
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  void clearForNew() override;
  bool hasRecord() const override { return sale_ != 0; }

 private:
  void buildSelection(QWidget *page);
  void buildData();
  void buildClaims();
  void buildBar();
  void declareChecks();
  void loadCombos();
  void showNumber();
  void reopenClaims();
  void proposeInstallmentAmount();
  bool knownInsured(bool say);
  AutoSale::Sale typedSale() const;

  int sale_ = 0;
  QString tipo_;  // the line of the sale shown

  QTabWidget *tabs_ = nullptr;
  QLabel *lbnomecliente_ = nullptr;
  QLabel *lbhistorico_ = nullptr;
  QLabel *lbcodigo_ = nullptr;
  QPushButton *btconectar_ = nullptr, *btcalcular_ = nullptr;

  DateEdit *medatainicial_ = nullptr, *medatafinal_ = nullptr;
  QueryCombo *cbseguradora_ = nullptr, *cbproduto_ = nullptr, *cbprodutor_ = nullptr;
  QLineEdit *ednomesegurado_ = nullptr;
  QComboBox *cbramo_ = nullptr;

  QLineEdit *edcliente_ = nullptr, *edveiculo_ = nullptr, *edparc_ = nullptr, *edproposta_ = nullptr,
            *edapolice_ = nullptr, *edendosso_ = nullptr;
  QueryCombo *cbvendedor_ = nullptr, *cbformapgto_ = nullptr, *cbstatus_ = nullptr, *cbcanalvenda_ = nullptr,
             *cborigemvenda_ = nullptr;
  AmountEdit *edcomissao_ = nullptr, *eddesc_ = nullptr, *edpremio_ = nullptr, *edvlrparcelas_ = nullptr,
             *edvlrestorno_ = nullptr;
  DateEdit *medata_ = nullptr, *mevencto1a_ = nullptr, *mevigencia_ = nullptr, *mepgto1a_ = nullptr,
           *medtcancel_ = nullptr;
  QCheckBox *chsn_ = nullptr, *chrn_ = nullptr, *chendosso_ = nullptr, *chrea_ = nullptr, *chRede_ = nullptr,
            *chMercado_ = nullptr;

  HistoryTab *history_ = nullptr;

  DateEdit *medatasinistro_ = nullptr, *mepgtosinistro_ = nullptr;
  QComboBox *cbtiposinistro_ = nullptr, *cbstatussinistro_ = nullptr, *cbutilizado_ = nullptr;
  AmountEdit *edvlrpago_ = nullptr;
  Dataset *claims_ = nullptr;
  RecordGrid *DBGrid2_ = nullptr;
};
