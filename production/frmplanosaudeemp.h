#pragma once

#include <QList>

#include "app/record/recordscreen.h"
#include "production/core/pmesale.h"
#include "production/historytab.h"
#include "production/partytabs.h"

class AmountEdit;
class DateEdit;
class MaskedEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// "Plano de Saúde Empresarial": the company health-plan sales ("01"). "Consulta" lists and finds the
// proposals (the list "Geral" opens at once however many there are, and reads on as it is scrolled),
// "Estipulante" holds the proposal with its company, "Titular" and "Dependente" its holders and their
// dependents, "Histórico" its dated notes. "Gravar" and "Excluir" write through the sale's core in one
// transaction each; a change-save generates the installments of a sale with a start of cover.
class TFrmPlanoSaudeEmp : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeEmp(QWidget *parent = nullptr);
  ~TFrmPlanoSaudeEmp() override;

  // The sale shown, 0 when none.
  int currentSale() const { return sale_; }
  // Shows a stored sale on "Estipulante" and its holders and history (as opening it from the list does).
  void loadSale(int codigo);

 public slots:
  void btgravarClick() override;
  void btexcluirClick() override;
  void btconectarClick();
  void btcalcularClick();
  void DBGrid1KeyF3();
  void DBGrid1KeyF5();
  void DBGrid1KeyF12();
  bool mecgcExit();
  bool meefetivacaoExit();
  void edcidadeSEnter();
  bool edcidadeSExit();

 protected:
  void openScreen() override;
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  void clearForNew() override;
  bool hasRecord() const override { return sale_ != 0; }
  void stateSearch(SearchBy by, const QString &column, const QString &text) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // A combo of names from a table, turned into the code of the first row with that name.
  struct NamedCombo {
    QComboBox *combo = nullptr;
    QString list;     // the names offered
    QString code;     // the code of a name
    QString name;     // the name of a code
    QString unknown;  // shown when a typed name is not found
  };

  void buildSearch();
  void buildCompany();
  void buildHistory();
  void buildBar();
  void declareChecks();
  NamedCombo *named(QComboBox *combo, const QString &list, const QString &code, const QString &name,
                    const QString &unknown);
  int codeOf(const NamedCombo &c) const;
  void showName(const NamedCombo &c, const QVariant &code);
  bool knownName(const NamedCombo &c);
  void loadCompany(const QSqlRecord &company);
  void showNumber();
  PmeSale::Company typedCompany() const;
  PmeSale::Proposal typedProposal() const;
  PartySale partySale() const;

  int sale_ = 0;
  QList<NamedCombo *> combos_;
  NamedCombo *seguradora_ = nullptr, *produto_ = nullptr, *vendedor_ = nullptr, *produtor_ = nullptr,
             *supervisor_ = nullptr, *status_ = nullptr, *administradora_ = nullptr;

  QLabel *lbcodigo_ = nullptr;
  QPushButton *btconectar_ = nullptr, *btcalcular_ = nullptr;
  QLabel *lbprogresso_ = nullptr;
  QProgressBar *pbprogresso_ = nullptr;

  MaskedEdit *mecgc_ = nullptr, *mecepS_ = nullptr, *mefone1S_ = nullptr, *mefone2S_ = nullptr, *mefone3S_ = nullptr;
  QLineEdit *ednomeS_ = nullptr, *edfantasia_ = nullptr, *edproposta_ = nullptr, *edcontrato_ = nullptr,
            *edcontratoii_ = nullptr, *ed18_ = nullptr, *ed23_ = nullptr, *edreembolso_ = nullptr,
            *edenderecoS_ = nullptr, *edbairroS_ = nullptr, *edcidadeS_ = nullptr, *EdContatoS_ = nullptr,
            *edemailS_ = nullptr, *edhomeS_ = nullptr;
  QComboBox *cbseguradora_ = nullptr, *cbproduto_ = nullptr, *cbvendedor_ = nullptr, *cbprodutor_ = nullptr,
            *cbsupervisor_ = nullptr, *cbstatus_ = nullptr, *cbacomodacao_ = nullptr, *cbadministradora_ = nullptr,
            *cbestadoS_ = nullptr;
  DateEdit *meproducao_ = nullptr, *meefetivacao_ = nullptr, *mevencto1a_ = nullptr, *mepgto1a_ = nullptr;
  QRadioButton *rb1titular_ = nullptr, *rbmais1titular_ = nullptr, *rb3a29_ = nullptr, *rb30a99_ = nullptr,
               *rb100a199_ = nullptr, *rbopcional_ = nullptr, *rbcompulsorio_ = nullptr;
  AmountEdit *edvlrcomissionado_ = nullptr, *edvlr1a_ = nullptr, *edvlrparcelas_ = nullptr;
  QCheckBox *chpagarvital_ = nullptr;

  HoldersTab *holders_ = nullptr;
  DependentsTab *dependents_ = nullptr;

  HistoryTab *history_ = nullptr;
};
