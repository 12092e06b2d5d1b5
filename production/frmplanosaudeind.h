#pragma once

#include <QList>
#include <QPair>
#include <QVariant>

#include "production/core/indsale.h"
#include "production/salescreen.h"

class AmountEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QueryCombo;

// "Plano de Saúde Individual/Adesão": the health-plan sales to persons, Individual ("02") and Adesão
// ("05", a sale with an administrator). "Consulta" lists the sales of every line, "Segurado" holds the
// proposal with its insured person and the sale's documents ("Dossiê"), "Dependente" the dependents
// linked to the sale, "Histórico" its dated notes. "Gravar" and "Excluir" write through the sale's core in
// one transaction each; every save generates the installments of the individual-plan schedule still
// missing.
class TFrmPlanoSaudeInd : public SaleScreen {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeInd(QWidget *parent = nullptr);
  ~TFrmPlanoSaudeInd() override;

  // The folder of the sales' documents (velmora.ini [documentos] comprovantes).
  QString documentsFolder() const { return documentsFolder_; }
  void setDocumentsFolder(const QString &folder) { documentsFolder_ = folder; }

 public slots:
  void btgravarClick() override;
  void btexcluirClick() override;
  void btcalcularClick() override;
  void DBGrid1KeyF3();
  void DBGrid1KeyF5();
  bool mecpfExit();
  bool edpropostaExit();
  bool edprofissaoExit();
  bool edentidadeExit();
  void lbdossieDblClick();

 protected:
  void openScreen() override;
  void showSale(const QSqlRecord &sale) override;
  void showParty(const QSqlRecord &insured) override;
  void showSaleTabs() override;
  void clearFields() override;

 private:
  // A combo of names from a table that yields codes; a stored code no longer listed is shown all the same.
  struct Listed {
    QueryCombo *combo = nullptr;
    QString list;  // "select codigo, name ..." of the names offered
    QString one;   // "select codigo, name ... where codigo = ?"
    QList<QPair<QVariant, QString>> items;
  };

  void buildSearch();
  void buildInsured();
  void buildBar();
  void declareChecks();
  Listed *listed(QueryCombo *combo, const QString &list, const QString &one);
  void fill(Listed &l);
  void show(Listed &l, const QVariant &code);
  int codeOf(const Listed &l) const;
  // The name of a profession or entity code typed beside it; false when the code names none.
  bool showCodeName(QLineEdit *field, QLabel *name, const QString &table, const QString &unknown);
  void showDossier();
  IndSale::Insured typedInsured() const;
  IndSale::Proposal typedProposal() const;

  QString documentsFolder_;
  QList<Listed *> combos_;
  Listed *produto_ = nullptr, *vendedor_ = nullptr, *produtor_ = nullptr, *status_ = nullptr, *supervisor_ = nullptr,
         *seguradora_ = nullptr, *administradora_ = nullptr;

  QLabel *lbprofissao_ = nullptr, *lbentidade_ = nullptr;
  QPushButton *btconectar2_ = nullptr;

  MaskedEdit *mecpf_ = nullptr;
  QLineEdit *edvidas_ = nullptr, *edmae_ = nullptr, *edprofissao_ = nullptr, *edentidade_ = nullptr;
  DateEdit *medtnasc_ = nullptr;
  AmountEdit *edvalor_ = nullptr, *edcom1_ = nullptr;
  QListWidget *lbdossie_ = nullptr;

  DependentsTab *dependents_ = nullptr;
};
