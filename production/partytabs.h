#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "production/core/saleparties.h"

class ButtonBar;
class CodeCombo;
class DateEdit;
class Dataset;
class MaskedEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;
class RecordGrid;
class ScreenBehaviour;

// The sale the party tabs work on, as the sale screen shows it.
struct PartySale {
  int codigo = 0;  // 0: no sale shown
  QString cnpj;    // the company's, digits
  QString nome;    // the company's name
  QString proposta;
};

// What the two party tabs share: the tab with the sale's company and proposal in its header, a data
// panel, a list and a button bar of their own ("Novo", "Gravar", "Alterar", "Sair"/"Cancelar"), resting
// (panel disabled, the list enabled) or editing (the list disabled). "Sair" while resting closes the screen.
class PartyTab : public QObject {
  Q_OBJECT
 public:
  using SaleFn = std::function<PartySale()>;

  QWidget *page() const { return page_; }
  bool isEditing() const { return editing_; }

 public slots:
  void btnovoClick();
  void btalterarClick();
  virtual void btgravarClick() = 0;
  void btcancelarClick();

 signals:
  void closeRequested();

 protected:
  // The tab's page (`pageName`) with its header, and the empty data panel `panelName` for the fields.
  PartyTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, const QString &pageName,
           const QString &panelName, const QString &suffix, QObject *parent);
  // Once the panel holds its fields: the list (its Del asking first), the bar and the tab `caption`.
  void finishPage(QTabWidget *pages, const QString &caption, RecordGrid *grid);
  QWidget *panel() const { return panel_; }
  ButtonBar *bar() const { return bar_; }
  void setEditing(bool on);
  void showHeader(const PartySale &sale);
  // "Deseja excluir o registro?" answered "Sim".
  static bool deletionConfirmed();

  // "Novo" needs what it links to: false, with a message, when it is missing.
  virtual bool mayStartNew();
  // A party chosen on the list, for "Alterar".
  virtual bool hasChosen() const = 0;
  virtual void clearFields() = 0;
  virtual QWidget *firstField() const = 0;
  // "Cancelar" has emptied the fields.
  virtual void cancelled() {}

  ScreenBehaviour &behaviour_;
  SaleFn sale_;
  bool inserting_ = false;

 private:
  QWidget *page_ = nullptr;
  QWidget *panel_ = nullptr;
  ButtonBar *bar_ = nullptr;
  RecordGrid *grid_ = nullptr;
  QLabel *lbcnpj_ = nullptr, *lbnome_ = nullptr, *lbproposta_ = nullptr;
  QString suffix_;
  bool editing_ = false;
};

// The "Titular" tab of a health-plan sale screen: the holders linked to the sale shown. Clicking a holder
// shows it and lists its dependents on the "Dependente" tab; Del removes the holder's link, F12 attaches
// the holder to another holder of the sale as a dependent, F10 in the profession field opens the
// professions list.
class HoldersTab : public PartyTab {
  Q_OBJECT
 public:
  HoldersTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, QObject *parent);

  // The holder shown (clicked or just saved), if any.
  std::optional<int> holder() const;
  // Shows the sale now shown on the screen: the header, the holder list, empty holder fields.
  void showSale();

 public slots:
  void btgravarClick() override;
  void DBGrid4Click();
  void DBGrid4KeyDelete();
  void DBGrid4KeyF12();
  bool edprofissaoExit();

 signals:
  // A holder was chosen (or none): its dependents are to be listed.
  void holderChanged();
  // A double click on the list: the dependents' tab is to be shown.
  void dependentsWanted();

 protected:
  bool hasChosen() const override { return holder_ != 0; }
  void clearFields() override;
  QWidget *firstField() const override;
  void cancelled() override;

 private:
  void buildFields();
  void reopen();
  bool runChecks();
  SaleParties::Holder typed() const;
  void showHolder(int codigo);

  QLabel *lbtitular_ = nullptr, *lbprofissao_ = nullptr;
  MaskedEdit *mecpf_ = nullptr, *mecep_ = nullptr;
  QLineEdit *edrg_ = nullptr, *edorgao_ = nullptr, *ednome_ = nullptr, *EdEndereco_ = nullptr, *EdBairro_ = nullptr,
            *EdCidade_ = nullptr, *ednacionalidade_ = nullptr, *edpeso_ = nullptr, *edaltura_ = nullptr,
            *edprofissao_ = nullptr, *Edemail_ = nullptr, *edmae_ = nullptr, *edconvenioP_ = nullptr;
  DateEdit *meexpedicao_ = nullptr, *medtnasc_ = nullptr;
  CodeCombo *cbsexo_ = nullptr, *cbestcivil_ = nullptr;
  QComboBox *cbestado_ = nullptr, *cbcarenciaP_ = nullptr;
  QRadioButton *rbsim_ = nullptr, *rbnao_ = nullptr;
  QCheckBox *chTempoServico_ = nullptr, *chInvalidez_ = nullptr;
  Dataset *holders_ = nullptr;
  RecordGrid *DBGrid4_ = nullptr;
  int holder_ = 0;
};

// The "Dependente" tab: the dependents of the holder chosen on the "Titular" tab (`holder` gives it;
// nothing while none is chosen), or, where a sale has no holders (`holder` gives 0), every dependent of
// the sale, a new one linked as its own holder. Del removes a dependent's link.
class DependentsTab : public PartyTab {
  Q_OBJECT
 public:
  using HolderFn = std::function<std::optional<int>()>;
  DependentsTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, HolderFn holder, QObject *parent);

  // Lists the dependents of the holder now chosen (and shows the sale's header).
  void showHolder();

 public slots:
  void btgravarClick() override;
  void DBGrid2Click();
  void DBGrid2KeyDelete();

 protected:
  bool mayStartNew() override;
  bool hasChosen() const override { return dependent_ != 0; }
  void clearFields() override;
  QWidget *firstField() const override;

 private:
  void buildFields();
  bool runChecks();
  SaleParties::Dependent typed() const;

  HolderFn holderFn_;
  MaskedEdit *mecpfT_ = nullptr;
  DateEdit *medtnascT_ = nullptr;
  QLineEdit *ednomeT_ = nullptr, *edparentesco_ = nullptr, *edpesoT_ = nullptr, *edalturaT_ = nullptr,
            *edmaeT_ = nullptr, *edconvenioT_ = nullptr;
  CodeCombo *cbsexoT_ = nullptr, *cbestcivilT_ = nullptr;
  QComboBox *cbcarenciaT_ = nullptr;
  Dataset *dependents_ = nullptr;
  RecordGrid *DBGrid2_ = nullptr;
  int dependent_ = 0;
  int linkHolder_ = 0;  // the holder the chosen dependent is linked under
  std::optional<int> holder_;
};
