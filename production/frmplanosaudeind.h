#pragma once

#include <QList>
#include <QPair>
#include <QVariant>

#include "app/record/recordscreen.h"
#include "production/core/indsale.h"
#include "production/historytab.h"
#include "production/partytabs.h"

class AmountEdit;
class DateEdit;
class MaskedEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QueryCombo;

// "Plano de Saúde Individual/Adesão": the health-plan sales to persons, Individual ("02") and Adesão
// ("05", a sale with an administrator). "Consulta" lists the sales of every line, "Segurado" holds the
// proposal with its insured person and the sale's documents ("Dossiê"), "Dependente" the dependents
// linked to the sale, "Histórico" its dated notes. "Gravar" and "Excluir" write through the sale's core in
// one transaction each; every save generates the installments of the individual-plan schedule still
// missing.
class TFrmPlanoSaudeInd : public RecordScreen {
  Q_OBJECT
 public:
  explicit TFrmPlanoSaudeInd(QWidget *parent = nullptr);
  ~TFrmPlanoSaudeInd() override;

  // The sale shown, 0 when none.
  int currentSale() const { return sale_; }
  // Shows a stored sale on "Segurado" with its dependents, notes and documents.
  void loadSale(int codigo);
  // The folder of the sales' documents (velmora.ini [documentos] comprovantes).
  QString documentsFolder() const { return documentsFolder_; }
  void setDocumentsFolder(const QString &folder) { documentsFolder_ = folder; }

 public slots:
  void btgravarClick() override;
  void btexcluirClick() override;
  void btconectarClick();
  void btcalcularClick();
  void DBGrid1KeyF3();
  void DBGrid1KeyF5();
  bool mecpfExit();
  bool edpropostaExit();
  bool meefetivacaoExit();
  bool edprofissaoExit();
  bool edentidadeExit();
  void lbdossieDblClick();

 protected:
  void openScreen() override;
  void showFields(const QSqlRecord &row) override;
  void clearFields() override;
  bool hasRecord() const override { return sale_ != 0; }
  void stateSearch(SearchBy by, const QString &column, const QString &text) override;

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
  void loadInsured(const QSqlRecord &party);
  // The name of a profession or entity code typed beside it; false when the code names none.
  bool showCodeName(QLineEdit *field, QLabel *name, const QString &table, const QString &unknown);
  void showNumber();
  void showDossier();
  IndSale::Insured typedInsured() const;
  IndSale::Proposal typedProposal() const;
  PartySale partySale() const;

  int sale_ = 0;
  QString documentsFolder_;
  QList<Listed *> combos_;
  Listed *produto_ = nullptr, *vendedor_ = nullptr, *produtor_ = nullptr, *status_ = nullptr, *supervisor_ = nullptr,
         *seguradora_ = nullptr, *administradora_ = nullptr;

  QLabel *lbcodigo_ = nullptr, *lbprogresso_ = nullptr, *lbprofissao_ = nullptr, *lbentidade_ = nullptr;
  QProgressBar *pbprogresso_ = nullptr;
  QPushButton *btconectar_ = nullptr, *btconectar2_ = nullptr, *btcalcular_ = nullptr;

  MaskedEdit *mecpf_ = nullptr, *mecepS_ = nullptr, *mefone1S_ = nullptr, *mefone2S_ = nullptr;
  QLineEdit *ednomeS_ = nullptr, *edcontrato_ = nullptr, *edproposta_ = nullptr, *edvidas_ = nullptr,
            *edenderecoS_ = nullptr, *edbairroS_ = nullptr, *edcidadeS_ = nullptr, *edemailS_ = nullptr,
            *edmae_ = nullptr, *edprofissao_ = nullptr, *edentidade_ = nullptr;
  DateEdit *medtnasc_ = nullptr, *meproducao_ = nullptr, *meefetivacao_ = nullptr;
  AmountEdit *edvalor_ = nullptr, *edcom1_ = nullptr;
  QComboBox *cbestadoS_ = nullptr;
  QListWidget *lbdossie_ = nullptr;

  DependentsTab *dependents_ = nullptr;
  HistoryTab *history_ = nullptr;
};
