/*
 * Lets the user find sales by proposal, name or seller, shows the chosen sale's commission
 * percentages and commission discount in editable fields, and writes corrected values back through
 * SaleCommissions. Leaving the search field builds the query and opens the dataset, and each move
 * of the dataset refills the fields through showSale. "Atualizar" checks the edited texts, updates
 * the sale by its "codigo" and reopens the list on the same sale. F12 and F11 ask for
 * confirmation, run the bulk fills of PME percentages and discounts over the database, then reopen
 * the list if one is open.
 */
#include "commissions/frmalterarcomissoes.h"

#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "commissions/core/salecommissions.h"
#include "commissions/salesearchbar.h"
#include "data/connection.h"

namespace {

// Shown after either bulk fill succeeds.
const QString kDone = QStringLiteral("FIM DE PROCESSAMENTO");

// "0.00" in the program's locale, "0,00" for a value not above 0.
QString fieldText(const QVariant &value) {
  // A null or non-numeric value converts to 0, so it also shows "0,00".
  const double v = value.toDouble();
  // The negated comparison also catches NaN, because NaN > 0 is false.
  if (!(v > 0)) return QStringLiteral("0,00");
  // QString::number always writes a point, so it is swapped for the locale's separator; 12.5 gives
  // "12.50" and then "12,50" where the decimal point is a comma.
  return QString::number(v, 'f', 2).replace(u'.', QLocale().decimalPoint());
}

}  // namespace

// Both helpers exist before build() runs, because build wires them into the widgets.
TFrmAlterarComissoes::TFrmAlterarComissoes(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmAlterarComissoes"));
  setWindowTitle(QStringLiteral("Alterar Comissões"));
  build();
  resize(1100, 560);
}

void TFrmAlterarComissoes::build() {
  auto *layout = new QVBoxLayout(this);

  // The shared bar gives the proposal and name options plus a third option captioned "Vendedor".
  // The radio buttons are kept so search() can read which one is checked.
  const SaleSearchBar search =
      SaleSearchBar::add(this, layout, behaviour_, QStringLiteral("Vendedor"), QStringLiteral("rbVendedor"));
  rbProposta_ = search.proposta;
  rbnome_ = search.nome;
  rbVendedor_ = search.third;
  edpesquisa_ = search.pesquisa;

  grid_ = new RecordGrid(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setDataset(dataset_);
  grid_->setColumns(SaleSearchBar::saleColumns(QStringLiteral("Prêmio Liq.")));
  grid_->setMinimumHeight(150);
  // F12 and F11 act on every sale in the database, not on the selected row.
  grid_->addCommand(QKeyCombination(Qt::Key_F12), QStringLiteral("Atualizar Comissões"), [this] { DBGrid1KeyF12(); });
  grid_->addCommand(QKeyCombination(Qt::Key_F11), QStringLiteral("Atualizar Desconto de Comissões"),
                    [this] { DBGrid1KeyF11(); });
  layout->addWidget(grid_, 1);

  auto *panel = new QWidget(this);
  FormGrid form(panel, 7);
  // One edit per installment, named edcom1 to edcomN. Their order in edcom_ matches the columns
  // com1 to comN that showSale reads, and the texts handed to SaleCommissions::read.
  for (int i = 1; i <= SaleCommissions::kInstallments; ++i)
    edcom_ << form.add(QStringLiteral("Com. %1ª").arg(i),
                       Fields::edit(panel, QStringLiteral("edcom%1").arg(i), Fields::Case::AsTyped, 12));
  eddesccom_ = form.add(QStringLiteral("Desc. Com"), Fields::edit(panel, QStringLiteral("eddesccom"), Fields::Case::AsTyped, 16));
  layout->addWidget(panel);

  auto *bar = new QHBoxLayout;
  btgravar_ = Fields::button(this, QStringLiteral("Atualizar"), QStringLiteral("btgravar"));
  bar->addStretch(1);
  bar->addWidget(btgravar_);
  layout->addLayout(bar);

  // btgravarClick runs only when the behaviour does not refuse the click.
  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  // Every move of the current row refills the fields, so they follow the grid.
  connect(dataset_, &Dataset::moved, this, [this] { showSale(); });
  // The handler always returns true, so leaving the search field is never blocked.
  behaviour_->onExit(edpesquisa_, [this] { return edpesquisaExit(); });
}

void TFrmAlterarComissoes::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // opened_ limits the initial focus to the first show.
  if (opened_) return;
  opened_ = true;
  behaviour_->focusWithoutExit(edpesquisa_);
}

bool TFrmAlterarComissoes::edpesquisaExit() {
  // An empty text runs no query and keeps the current list.
  if (edpesquisa_->text().trimmed().isEmpty()) return true;
  search();
  return true;
}

void TFrmAlterarComissoes::search() {
  const QString text = edpesquisa_->text().trimmed();
  // Proposal is tested first, then seller; name is the fallback when neither is checked.
  const auto by = rbProposta_->isChecked()   ? SaleCommissions::SearchBy::Proposal
                  : rbVendedor_->isChecked() ? SaleCommissions::SearchBy::Seller
                                             : SaleCommissions::SearchBy::Name;
  const Ledger::Statement s = SaleCommissions::search(by, text);
  dataset_->setStatement(s.sql, s.values);
  dataset_->openOrShow();
}

void TFrmAlterarComissoes::showSale() {
  // Without an open, non-empty dataset with a current row, every field is blanked.
  const bool any = dataset_->isOpen() && !dataset_->isEmpty() && dataset_->row() >= 0;
  for (int i = 0; i < edcom_.size(); ++i)
    edcom_[i]->setText(any ? fieldText(dataset_->value(QStringLiteral("com%1").arg(i + 1))) : QString());
  eddesccom_->setText(any ? fieldText(dataset_->value(QStringLiteral("desccom"))) : QString());
}

void TFrmAlterarComissoes::btgravarClick() {
  // Without a listed sale there is no codigo to update.
  if (!dataset_->isOpen() || dataset_->isEmpty()) {
    Messages::error(QStringLiteral("Consulte um Seguro!"));
    behaviour_->focusWithoutExit(edpesquisa_);
    return;
  }
  QStringList com;
  for (QLineEdit *edit : edcom_) com << edit->text();
  SaleCommissions::Percentages p;
  QString error;
  // read checks all the texts together and fills p. On failure its message is shown and nothing is
  // written.
  if (!SaleCommissions::read(com, eddesccom_->text(), &p, &error)) {
    Messages::error(error);
    return;
  }
  const QVariant codigo = dataset_->value(QStringLiteral("codigo"));
  if (!SaleCommissions::update(programDatabase(), codigo.toInt(), p, &error)) {
    Messages::error(error);
    return;
  }
  // The list is opened again after the update, and locate puts the cursor back on the same sale by
  // its codigo.
  dataset_->openOrShow();
  dataset_->locate(QStringLiteral("codigo"), codigo);
}

void TFrmAlterarComissoes::DBGrid1KeyF12() {
  if (!Messages::confirm(QStringLiteral("Atualizar Comissões?"))) return;
  QString error;
  // On failure the message is shown and the list is left as it was.
  if (!SaleCommissions::fillPmePercentages(programDatabase(), nullptr, &error)) {
    Messages::error(error);
    return;
  }
  // The list is reopened only if it was open, so a dialog with no search stays empty.
  if (dataset_->isOpen()) dataset_->openOrShow();
  Messages::information(kDone);
}

void TFrmAlterarComissoes::DBGrid1KeyF11() {
  if (!Messages::confirm(QStringLiteral("Atualizar Desconto de Comissões?"))) return;
  QString error;
  // Same flow as F12, for the commission discounts.
  if (!SaleCommissions::fillDiscounts(programDatabase(), nullptr, &error)) {
    Messages::error(error);
    return;
  }
  if (dataset_->isOpen()) dataset_->openOrShow();
  Messages::information(kDone);
}
