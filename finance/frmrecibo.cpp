/*
 * Runs the receipt dialog. The user picks a direction (in or out), types the party's name and
 * CPF/CNPJ digits, a reference and an amount, and confirms with one button. On first show it reads
 * the user's finance level, picks the starting direction from that level and applies any
 * "receiptPrefill" property. Leaving the CPF field looks up the party's name through Receipt,
 * except at level "2". Confirming passes the fields to Receipt::issue, which fills the printed
 * receipt; the dialog then previews that receipt and puts focus back on the CPF field for the next
 * one. A ScreenBehaviour handles field exits, F10 keys, refused clicks and the unsaved-changes
 * prompt on close.
 */
#include "finance/frmrecibo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/lookup.h"
#include "app/record/memoedit.h"
#include "app/record/rights.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "commissions/ledgerreports.h"
#include "finance/receiptreport.h"
#include "common/report/render.h"
#include "data/connection.h"
#include "finance/core/receipt.h"

namespace {

// The registry screens are reached by their screen class names, through Screens::create and
// Lookup::open.
const QString kClients = QStringLiteral("TFrmClientes");
const QString kSuppliers = QStringLiteral("TFrmCadFornecedores");

// The clients registry, for consultation only: it hands nothing back.
void consultClients(QWidget *caller) {
  // Opened over the caller's top-level window. If the name yields no dialog, nothing happens.
  if (QDialog *d = Screens::create(kClients, caller->window())) Screens::open(d);
}

}  // namespace

TFrmRecibo::TFrmRecibo(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmRecibo"));
  setWindowTitle(QStringLiteral("Recibo"));
  build();
  // A starting choice, so that one direction is checked before FormShow picks one by level.
  rbentrada_->setChecked(true);
  resize(620, 420);
}

void TFrmRecibo::build() {
  auto *layout = new QVBoxLayout(this);

  auto *kind = new QGroupBox(QStringLiteral("Tipo Movimento"), this);
  auto *kindRow = new QHBoxLayout(kind);
  rbentrada_ = new QRadioButton(QStringLiteral("Entrada"), kind);
  rbentrada_->setObjectName(QStringLiteral("rbentrada"));
  rbsaida_ = new QRadioButton(QStringLiteral("Saida"), kind);
  rbsaida_->setObjectName(QStringLiteral("rbsaida"));
  kindRow->addWidget(rbentrada_);
  kindRow->addWidget(rbsaida_);
  kindRow->addStretch(1);
  layout->addWidget(kind);

  auto *panel = new QWidget(this);
  FormGrid form(panel, 1);
  edsacado_ = form.add(QStringLiteral("Nome"), Fields::upper(panel, QStringLiteral("edsacado"), 70));
  auto *cpfRow = new QWidget(panel);
  auto *cpfLayout = new QHBoxLayout(cpfRow);
  cpfLayout->setContentsMargins(0, 0, 0, 0);
  // Typed without punctuation: the digits of a CPF or a CNPJ.
  mecpf_ = Fields::upper(cpfRow, QStringLiteral("mecpf"), 14);
  mecpf_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,14}")), mecpf_));
  // Wide enough for 14 digits plus a margin, the length the validator above allows.
  mecpf_->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("00000000000000")) + 16);
  lbcons_ = new QLabel(QStringLiteral("F10 para Consultar"), cpfRow);
  lbcons_->setObjectName(QStringLiteral("lbcons"));
  cpfLayout->addWidget(mecpf_);
  cpfLayout->addWidget(lbcons_, 1);
  form.add(QStringLiteral("CPF/CNPJ"), cpfRow);
  Memo1_ = form.add(QStringLiteral("Referente"), Fields::memo(panel, QStringLiteral("Memo1")));
  edvalor_ = form.add(QStringLiteral("Valor R$"), Fields::amount(panel, QStringLiteral("edvalor")));
  // Sized for the widest formatted amount, "000.000.000,00", plus a margin.
  edvalor_->setMaximumWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("000.000.000,00")) + 24);
  form.finish();
  layout->addWidget(panel, 1);
  // The receipt's own fields; the direction above is a choice, nothing typed.
  behaviour_->watchChanges(panel);

  auto *bar = new QHBoxLayout;
  btgravar_ = Fields::button(this, QStringLiteral("Confirmar"), QStringLiteral("btgravar"));
  btgravar_->setToolTip(QStringLiteral("Gravar"));
  bar->addStretch(1);
  bar->addWidget(btgravar_);
  layout->addLayout(bar);

  // Tab order follows the screen from top to bottom and ends on the confirm button.
  setTabOrder(rbentrada_, rbsaida_);
  setTabOrder(rbsaida_, edsacado_);
  setTabOrder(edsacado_, mecpf_);
  setTabOrder(mecpf_, Memo1_);
  setTabOrder(Memo1_, edvalor_);
  setTabOrder(edvalor_, btgravar_);

  // Bound to clicked, so only a user's choice relabels the F10 hint; setChecked from code does
  // not.
  connect(rbentrada_, &QRadioButton::clicked, this, [this] { chooseDirection(true); });
  connect(rbsaida_, &QRadioButton::clicked, this, [this] { chooseDirection(false); });
  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  // mecpfExit returns true on every path, so this field never keeps the focus.
  behaviour_->onExit(mecpf_, [this] { return mecpfExit(); });
  // The amount is reformatted on leaving, and the focus is always let go.
  behaviour_->onExit(edvalor_, [this] {
    edvalor_->formatText();
    return true;
  });
  // F10 in the document field consults clients for money received, or picks a supplier whose
  // document is written back for money paid.
  behaviour_->addKey(
      QKeyCombination(Qt::Key_F10), [this] { lookUpParty(); }, mecpf_);
  behaviour_->addKey(
      QKeyCombination(Qt::Key_F10),
      [this] {
        // F10 in the name field does something only for money received; for money paid it is
        // ignored.
        if (isIn()) consultClients(this);
      },
      edsacado_);
}

void TFrmRecibo::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // opened_ makes FormShow run only on the first show, not each time the dialog is shown again.
  if (opened_) return;
  opened_ = true;
  FormShow();
}

void TFrmRecibo::reject() {
  // A receipt typed and not confirmed is asked about before it is lost.
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TFrmRecibo::FormShow() {
  QString error;
  // On error the message is shown and the screen carries on with whatever level came back.
  level_ = Rights::level(QStringLiteral("financeiro"), &error);
  if (!error.isEmpty()) Messages::error(error);
  // Level "2" receives money; every other level starts on money paid.
  (level_ == QLatin1String("2") ? rbentrada_ : rbsaida_)->setChecked(true);
  // The caller sets this property before the dialog is shown; an invalid QVariant means nothing
  // was given.
  const QVariant given = property("receiptPrefill");
  if (given.isValid()) prefill(Receivables::ReceiptPrefill::fromMap(given.toMap()));
  behaviour_->focusWithoutExit(mecpf_);
}

void TFrmRecibo::prefill(const Receivables::ReceiptPrefill &values) {
  edsacado_->setText(values.sacado);
  edvalor_->setValue(values.valor);
  Memo1_->setText(values.referente);
}

bool TFrmRecibo::isIn() const { return rbentrada_->isChecked(); }

void TFrmRecibo::chooseDirection(bool in) {
  lbcons_->setText(in ? QStringLiteral("F10 para Consultar Cliente") : QStringLiteral("F10 para Consultar Fornecedor"));
  behaviour_->focusWithoutExit(mecpf_);
}

void TFrmRecibo::lookUpParty() {
  if (isIn()) {
    consultClients(this);
    return;
  }
  // A supplier chosen in the registry hands back its CNPJ (a company) or its CPF.
  Lookup::open(this, kSuppliers, [this](const QSqlRecord &row) {
    const bool company = row.value(QStringLiteral("tipo")).toString() == QLatin1String("J");
    mecpf_->setText(row.value(company ? QStringLiteral("cnpj") : QStringLiteral("cpf")).toString());
    mecpf_->selectAll();
  });
}

// A blank document leaves the reference untouched. Otherwise the reference is cleared first, even
// for level "2" or when the lookup fails.
bool TFrmRecibo::mecpfExit() {
  const QString typed = mecpf_->text().trimmed();
  if (typed.isEmpty()) return true;
  Memo1_->clear();
  // Level "2" names the party by hand.
  if (level_ == QLatin1String("2")) return true;
  // The current name is passed in, and whatever lookUpName leaves in it is written back below.
  QString name = edsacado_->text(), error;
  if (!Receipt::lookUpName(programDatabase(), isIn() ? Receipt::Direction::In : Receipt::Direction::Out, typed, &name,
                           &error)) {
    Messages::error(error);
    return true;
  }
  edsacado_->setText(name);
  return true;
}

void TFrmRecibo::btgravarClick() {
  // A blank amount or blank name returns silently, and no receipt is issued.
  if (edvalor_->text().trimmed().isEmpty() || edsacado_->text().trimmed().isEmpty()) return;
  const std::optional<Money> value = edvalor_->checkedValue();
  if (!value) return;
  // The parsed value is written back so the field shows it in its normal form before issuing.
  edvalor_->setValue(*value);
  Receipts::Printed receipt;
  QString error;
  if (!Receipt::issue(programDatabase(),
                      {.direction = isIn() ? Receipt::Direction::In : Receipt::Direction::Out,
                       .name = edsacado_->text(),
                       .document = mecpf_->text().trimmed(),
                       .reference = Memo1_->text(),
                       .value = *value,
                       .cashEntry = level_ == QLatin1String("5")},
                      &receipt, &error)) {
    Messages::error(error);
    return;
  }
  // Marked unchanged right after a successful issue, so closing the dialog later does not ask to
  // discard a receipt already made.
  behaviour_->markUnchanged();
  const Report::Definition report = ReceiptReport::page(receipt);
  // The source holds one empty row; the receipt's data reaches the page through
  // ReceiptReport::page.
  Report::preview(report.layout(Report::MapSource({QVariantMap()})), ReceiptReport::declaration().caption, this);
  // The fields are kept and the document is selected, so the next receipt starts by typing over
  // the last document.
  behaviour_->focusWithoutExit(mecpf_);
  mecpf_->selectAll();
}
