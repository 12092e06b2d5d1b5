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

// The "Titular" tab of a health-plan sale screen: the holders linked to the sale shown, with a data
// panel and a button bar of their own ("Novo", "Gravar", "Alterar", "Sair"/"Cancelar"). Clicking a
// holder shows it and lists its dependents on the "Dependente" tab; Del removes the holder's link, F12
// attaches the holder to another holder of the sale as a dependent, F10 in the profession field opens
// the professions list.
class HoldersTab : public QObject {
  Q_OBJECT
 public:
  using SaleFn = std::function<PartySale()>;
  HoldersTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, QObject *parent);

  QWidget *page() const { return page_; }
  bool isEditing() const { return editing_; }
  // The holder shown (clicked or just saved), if any.
  std::optional<int> holder() const;
  // Shows the sale now shown on the screen: the header, the holder list, empty holder fields.
  void showSale();

 public slots:
  void btnovoClick();
  void btalterarClick();
  void btgravarClick();
  void btcancelarClick();
  void DBGrid4Click();
  void DBGrid4KeyDelete();
  void DBGrid4KeyF12();
  bool edprofissaoExit();

 signals:
  // A holder was chosen (or none: 0): its dependents are to be listed.
  void holderChanged();
  // A double click on the list: the dependents' tab is to be shown.
  void dependentsWanted();
  // "Sair" while the tab rests: the screen closes.
  void closeRequested();

 private:
  void build(QTabWidget *pages);
  void setEditing(bool on);
  void clearFields();
  void reopen();
  bool runChecks();
  SaleParties::Holder typed() const;
  void showHolder(int codigo);

  ScreenBehaviour &behaviour_;
  SaleFn sale_;
  QWidget *page_ = nullptr;
  QWidget *panel_ = nullptr;
  ButtonBar *bar_ = nullptr;
  QLabel *lbcnpj_ = nullptr, *lbnome_ = nullptr, *lbproposta_ = nullptr, *lbtitular_ = nullptr, *lbprofissao_ = nullptr;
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
  bool editing_ = false;
  bool inserting_ = false;
  int holder_ = 0;
};

// The "Dependente" tab: the dependents of the holder chosen on the "Titular" tab (`holder` gives it;
// nothing while none is chosen), or, where a sale has no holders (`holder` gives 0), the dependents
// linked to the sale as their own holders. Same bar and states as the holders' tab; Del removes a
// dependent's link.
class DependentsTab : public QObject {
  Q_OBJECT
 public:
  using SaleFn = std::function<PartySale()>;
  using HolderFn = std::function<std::optional<int>()>;
  DependentsTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, HolderFn holder, QObject *parent);

  QWidget *page() const { return page_; }
  bool isEditing() const { return editing_; }
  // Lists the dependents of the holder now chosen (and shows the sale's header).
  void showHolder();

 public slots:
  void btnovoClick();
  void btalterarClick();
  void btgravarClick();
  void btcancelarClick();
  void DBGrid2Click();
  void DBGrid2KeyDelete();

 signals:
  void closeRequested();

 private:
  void build(QTabWidget *pages);
  void setEditing(bool on);
  void clearFields();
  bool runChecks();
  SaleParties::Dependent typed() const;

  ScreenBehaviour &behaviour_;
  SaleFn sale_;
  HolderFn holderFn_;
  QWidget *page_ = nullptr;
  QWidget *panel_ = nullptr;
  ButtonBar *bar_ = nullptr;
  QLabel *lbcnpj_ = nullptr, *lbnome_ = nullptr, *lbproposta_ = nullptr;
  MaskedEdit *mecpfT_ = nullptr;
  DateEdit *medtnascT_ = nullptr;
  QLineEdit *ednomeT_ = nullptr, *edparentesco_ = nullptr, *edpesoT_ = nullptr, *edalturaT_ = nullptr,
            *edmaeT_ = nullptr, *edconvenioT_ = nullptr;
  CodeCombo *cbsexoT_ = nullptr, *cbestcivilT_ = nullptr;
  QComboBox *cbcarenciaT_ = nullptr;
  Dataset *dependents_ = nullptr;
  RecordGrid *DBGrid2_ = nullptr;
  bool editing_ = false;
  bool inserting_ = false;
  int dependent_ = 0;
  std::optional<int> holder_;
};
