/*
 * Settles, advances or pays one commission installment of a sale by hand. Leaving the search field
 * lists sales by proposal, contract or name, and clicking a row copies its commissionable value
 * into the amount field. "Baixar" needs every installment field except the invoice. The second
 * button needs only the number and the amount, and runs Pay or Advance according to its caption,
 * which the check box swaps. Both buttons go through runCommand, which confirms, sends the current
 * sale's codigo and the fields to ManualSettlement::run, and clears the installment fields on
 * success.
 */
#include "commissions/frmbaixarparcmanual.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "commissions/core/manualsettlement.h"
#include "commissions/salesearchbar.h"
#include "data/connection.h"

namespace {

// These are compared with the captions in chantecipar_Click and btAnteciparClick, so the captions
// must come only from these constants.
const QString kAdvance = QStringLiteral("Antecipar Comissão");
const QString kPay = QStringLiteral("Pagar Comissão");
const QString kConfirm = QStringLiteral("Confirma Procedimento?");

}  // namespace

TFrmBaixarParcManual::TFrmBaixarParcManual(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmBaixarParcManual"));
  setWindowTitle(QStringLiteral("Baixar Parcela Manual"));
  build();
  resize(1100, 620);
}

void TFrmBaixarParcManual::build() {
  auto *layout = new QVBoxLayout(this);

  const SaleSearchBar search =
      SaleSearchBar::add(this, layout, behaviour_, QStringLiteral("Contrato"), QStringLiteral("rbContrato"));
  rbProposta_ = search.proposta;
  rbnome_ = search.nome;
  rbContrato_ = search.third;
  edpesquisa_ = search.pesquisa;

  grid_ = new RecordGrid(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setDataset(dataset_);
  QList<GridColumn> columns = SaleSearchBar::saleColumns(QStringLiteral("Vlr. Comiss."));
  columns << GridColumn(QStringLiteral("vendedor"), QStringLiteral("Vendedor"))
          << GridColumn(QStringLiteral("produtor"), QStringLiteral("Produtor"));
  grid_->setColumns(columns);
  grid_->setMinimumHeight(150);
  layout->addWidget(grid_, 1);

  auto *panel = new QWidget(this);
  FormGrid form(panel, 3);
  edparcela_ = form.add(QStringLiteral("Nº da Parcela"), Fields::upper(panel, QStringLiteral("edparcela"), 2));
  // The validator allows 0 to 99; edparcelaExit narrows this to 1 to kLastInstallment.
  edparcela_->setValidator(new QIntValidator(0, 99, edparcela_));
  edvlrparcela_ = form.add(QStringLiteral("Valor da Parcela"), Fields::amount(panel, QStringLiteral("edvlrparcela")));
  cbconta_ = form.add(QStringLiteral("Conta Corrente"),
                      Fields::query(panel, QStringLiteral("cbconta"), QStringLiteral("Conta não Cadastrada")));
  mepagto_ = form.add(QStringLiteral("Data Recto."), Fields::date(panel, QStringLiteral("mepagto")));
  ednfatura_ = form.add(QStringLiteral("Nº da Fatura"), Fields::upper(panel, QStringLiteral("ednfatura"), 15));
  chantecipar_ = new QCheckBox(kPay, panel);
  chantecipar_->setObjectName(QStringLiteral("chantecipar"));
  form.addWide(chantecipar_);
  layout->addWidget(panel);
  // Each width fits a sample of the longest expected text, plus a margin.
  const QFontMetrics metrics(font());
  mepagto_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
  edvlrparcela_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("000.000.000,00")) + 12);
  cbconta_->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("BANCO DO BRASIL")) + 40);

  auto *bar = new QHBoxLayout;
  btgravar_ = Fields::button(this, QStringLiteral("Baixar"), QStringLiteral("btgravar"));
  btAntecipar_ = Fields::button(this, kAdvance, QStringLiteral("btAntecipar"));
  btAntecipar_->setToolTip(kAdvance);
  bar->addStretch(1);
  bar->addWidget(btgravar_);
  bar->addWidget(btAntecipar_);
  layout->addLayout(bar);

  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  connect(btAntecipar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btAntecipar_)) btAnteciparClick();
  });
  // clicked is emitted only for user interaction, so a change made in code does not swap the
  // captions.
  connect(chantecipar_, &QCheckBox::clicked, this, [this] { chantecipar_Click(); });
  connect(grid_, &RecordGrid::rowClicked, this, [this] { saleClicked(); });
  behaviour_->onExit(edpesquisa_, [this] { return edpesquisaExit(); });
  behaviour_->onExit(edparcela_, [this] { return edparcelaExit(); });
  // The amount is formatted on leaving, and the exit is never refused.
  behaviour_->onExit(edvlrparcela_, [this] {
    edvlrparcela_->formatText();
    return true;
  });
}

void TFrmBaixarParcManual::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // Loading the accounts and watching for changes happen only on the first show.
  FormShow();
  // The installment's fields only: the search text and the options lose nothing.
  behaviour_->watchChanges({edparcela_, edvlrparcela_, cbconta_, mepagto_, ednfatura_});
}

// Esc and the window's close both come here, and the dialog stays open when the user keeps the
// unsaved changes.
void TFrmBaixarParcManual::reject() {
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TFrmBaixarParcManual::FormShow() {
  QString error;
  // A load failure is reported, and the screen stays usable with an empty account list.
  if (!cbconta_->load(QStringLiteral("select conta, descricao from contascorrente order by descricao"), {}, &error))
    Messages::error(error);
  cbconta_->clearText();
  behaviour_->focusWithoutExit(edpesquisa_);
}

bool TFrmBaixarParcManual::edpesquisaExit() {
  const QString text = edpesquisa_->text().trimmed();
  if (text.isEmpty()) return true;
  // Proposal is tested first, then contract; name is the fallback.
  const auto by = rbProposta_->isChecked()   ? ManualSettlement::SearchBy::Proposal
                  : rbContrato_->isChecked() ? ManualSettlement::SearchBy::Contract
                                             : ManualSettlement::SearchBy::Name;
  const ManualSettlement::Statement s = ManualSettlement::search(by, text);
  dataset_->setStatement(s.sql, s.values);
  dataset_->openOrShow();
  return true;
}

void TFrmBaixarParcManual::saleClicked() {
  if (dataset_->isEmpty()) return;
  // The amount starts as the row's whole commissionable value, and the user may change it.
  edvlrparcela_->setValue(Money::fromStored(dataset_->value(QStringLiteral("vlrcomissionado"))));
}

bool TFrmBaixarParcManual::edparcelaExit() {
  if (edparcela_->text().trimmed().isEmpty()) return true;
  // A listed sale without a proposal sends focus to the grid. The exit still returns true, so the
  // number is kept.
  if (dataset_->isOpen() && !dataset_->isEmpty() &&
      dataset_->value(QStringLiteral("proposta")).toString().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Escolha um Produto com Proposta!"));
    behaviour_->focusWithoutExit(grid_);
    return true;
  }
  const int n = edparcela_->text().toInt();
  // "0" gives 0 and fails; any number above kLastInstallment fails too, and the exit is refused.
  if (n < 1 || n > ManualSettlement::kLastInstallment) {
    Messages::information(QStringLiteral("Nº da Parcela deve ser de 1 a %1!").arg(ManualSettlement::kLastInstallment));
    return false;
  }
  return true;
}

void TFrmBaixarParcManual::chantecipar_Click() {
  // The check box names the other mode; the button does what it reads.
  const bool pay = chantecipar_->text() != kAdvance;
  chantecipar_->setText(pay ? kAdvance : kPay);
  btAntecipar_->setText(pay ? kPay : kAdvance);
  btAntecipar_->setToolTip(btAntecipar_->text());
}

void TFrmBaixarParcManual::clearInstallment() {
  // The fields are cleared under a Quiet guard and then marked unchanged, so emptying them is not
  // treated as an edit when the dialog closes.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  edparcela_->clear();
  edvlrparcela_->clear();
  cbconta_->clearText();
  mepagto_->clearDate();
  ednfatura_->clear();
  behaviour_->markUnchanged();
  behaviour_->focusWithoutExit(edparcela_);
}

bool TFrmBaixarParcManual::saleListed() {
  // Shared by both buttons: without a listed sale there is no codigo to send.
  if (dataset_->isOpen() && !dataset_->isEmpty()) return true;
  Messages::error(QStringLiteral("Consulte um Seguro!"));
  behaviour_->focusWithoutExit(edpesquisa_);
  return false;
}

void TFrmBaixarParcManual::btgravarClick() {
  if (!saleListed()) return;
  // The invoice number is optional.
  if (edparcela_->text().trimmed().isEmpty() || edvlrparcela_->text().trimmed().isEmpty() || cbconta_->isEmptyText() ||
      mepagto_->isBlank()) {
    Messages::information(QStringLiteral("Preencha: Parcela, Vlr. da Parcela e a Conta!"));
    behaviour_->focusWithoutExit(edparcela_);
    return;
  }
  runCommand(ManualSettlement::Command::Settle, QStringLiteral("Baixar Parcela Manual"));
}

void TFrmBaixarParcManual::btAnteciparClick() {
  if (!saleListed()) return;
  if (edparcela_->text().trimmed().isEmpty() || edvlrparcela_->text().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Preencha: Parcela e o Vlr. da Parcela!"));
    behaviour_->focusWithoutExit(edparcela_);
    return;
  }
  // The button's caption chooses the command; the confirmation title is always kAdvance.
  runCommand(btAntecipar_->text() == kPay ? ManualSettlement::Command::Pay : ManualSettlement::Command::Advance,
             kAdvance);
}

void TFrmBaixarParcManual::runCommand(ManualSettlement::Command command, const QString &title) {
  // An amount that does not pass the field's check stops here, with nothing run.
  const std::optional<Money> amount = edvlrparcela_->checkedValue();
  if (!amount) return;
  // Declining clears only the installment number and puts focus back on it.
  if (!Messages::confirm(kConfirm, title)) {
    ScreenBehaviour::Quiet quiet(*behaviour_);
    edparcela_->clear();
    behaviour_->focusWithoutExit(edparcela_);
    return;
  }
  ManualSettlement::Result result;
  QString error;
  // The sale is the grid's current row, the installment is the typed number, and the account is
  // the combo's code, not its text.
  if (!ManualSettlement::run(programDatabase(),
                             {.command = command,
                              .sale = dataset_->value(QStringLiteral("codigo")).toInt(),
                              .installment = edparcela_->text().toInt(),
                              .amount = *amount,
                              .account = cbconta_->code().toString(),
                              .received = mepagto_->date(),
                              .invoice = ednfatura_->text()},
                             &result, &error)) {
    // On error the fields are kept and focus moves to the search field.
    Messages::error(error);
    behaviour_->focusWithoutExit(edpesquisa_);
    return;
  }
  // On success the fields are cleared for the next installment; the sale list is not read again.
  clearInstallment();
}
