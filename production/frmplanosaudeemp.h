#pragma once

#include <QList>

#include "production/core/pmesale.h"
#include "production/salescreen.h"

class AmountEdit;
class QCheckBox;
class QRadioButton;

// "Plano de Saúde Empresarial": the company health-plan sales ("01"). "Consulta" lists and finds the
// proposals (the list "Geral" opens at once however many there are, and reads on as it is scrolled),
// "Estipulante" holds the proposal with its company, "Titular" and "Dependente" its holders and their
// dependents, "Histórico" its dated notes. "Gravar" and "Excluir" write through the sale's core in one
// transaction each; a change-save generates the installments of a sale with a start of cover.
class TFrmPlanoSaudeEmp : public SaleScreen {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeEmp(QWidget *parent = nullptr);
  ~TFrmPlanoSaudeEmp() override;

 public slots:
  void btgravarClick() override;
  void btexcluirClick() override;
  void btcalcularClick() override;
  void DBGrid1KeyF3();
  void DBGrid1KeyF5();
  void DBGrid1KeyF12();
  bool mecgcExit();
  void edcidadeSEnter();
  bool edcidadeSExit();

 protected:
  void openScreen() override;
  void showSale(const QSqlRecord &sale) override;
  void showParty(const QSqlRecord &company) override;
  void showSaleTabs() override;
  void clearFields() override;
  void clearForNew() override;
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
  void declareChecks();
  NamedCombo *named(QComboBox *combo, const QString &list, const QString &code, const QString &name,
                    const QString &unknown);
  int codeOf(const NamedCombo &c) const;
  void showName(const NamedCombo &c, const QVariant &code);
  bool knownName(const NamedCombo &c);
  PmeSale::Company typedCompany() const;
  PmeSale::Proposal typedProposal() const;

  QList<NamedCombo *> combos_;
  NamedCombo *seguradora_ = nullptr, *produto_ = nullptr, *vendedor_ = nullptr, *produtor_ = nullptr,
             *supervisor_ = nullptr, *status_ = nullptr, *administradora_ = nullptr;

  MaskedEdit *mecgc_ = nullptr, *mefone3S_ = nullptr;
  QLineEdit *edfantasia_ = nullptr, *edcontratoii_ = nullptr, *ed18_ = nullptr, *ed23_ = nullptr,
            *edreembolso_ = nullptr, *EdContatoS_ = nullptr, *edhomeS_ = nullptr;
  QComboBox *cbseguradora_ = nullptr, *cbproduto_ = nullptr, *cbvendedor_ = nullptr, *cbprodutor_ = nullptr,
            *cbsupervisor_ = nullptr, *cbstatus_ = nullptr, *cbacomodacao_ = nullptr, *cbadministradora_ = nullptr;
  DateEdit *mevencto1a_ = nullptr, *mepgto1a_ = nullptr;
  QRadioButton *rb1titular_ = nullptr, *rbmais1titular_ = nullptr, *rb3a29_ = nullptr, *rb30a99_ = nullptr,
               *rb100a199_ = nullptr, *rbopcional_ = nullptr, *rbcompulsorio_ = nullptr;
  AmountEdit *edvlrcomissionado_ = nullptr, *edvlr1a_ = nullptr, *edvlrparcelas_ = nullptr;
  QCheckBox *chpagarvital_ = nullptr;

  HoldersTab *holders_ = nullptr;
  DependentsTab *dependents_ = nullptr;
};
