/*
 * A dialog listing the monthly goals, one row per reference month, product option and quantity,
 * with an entry row for adding new ones. Goals are added through Metas::add and deleted through
 * Metas::remove. After each change reopen reads the listing again and moves to its last row.
 * ScreenBehaviour watches the three entry fields from the first show on, so closing the dialog
 * with a typed but unadded goal asks before discarding it.
 */
#include "production/frmmetas.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "common/routines.h"
#include "production/core/metas.h"

TfrmMetas::TfrmMetas(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setWindowTitle(QStringLiteral("Metas"));
  auto *layout = new QVBoxLayout(this);
  auto *row = new QHBoxLayout;
  layout->addLayout(row);

  // The mask takes a month and a year typed as 99/9999.
  mereferencia_ = Fields::masked(this, QStringLiteral("mereferencia"), QStringLiteral("99/9999;0;_"));
  cbproduto_ = Fields::combo(this, QStringLiteral("cbproduto"), Metas::productItems());
  edqtd_ = new QLineEdit(this);
  edqtd_->setObjectName(QStringLiteral("edqtd"));
  edqtd_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  btgravar_ = Fields::button(this, QStringLiteral("Incluir"), QStringLiteral("btgravar"));
  btcancelar_ = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btcancelar"));
  row->addWidget(Fields::label(this, QStringLiteral("Referência"), mereferencia_));
  row->addWidget(mereferencia_);
  row->addWidget(Fields::label(this, QStringLiteral("Produto"), cbproduto_));
  row->addWidget(cbproduto_, 1);
  row->addWidget(Fields::label(this, QStringLiteral("QTD"), edqtd_));
  row->addWidget(edqtd_);
  row->addWidget(btgravar_);
  row->addWidget(btcancelar_);

  grid_ = new RecordGrid(this);
  grid_->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
  grid_->setDataset(dataset_);
  // The Produto column is bound to no field: it is computed from the row's opcao through
  // Metas::description, so the grid shows the product's description rather than its stored code.
  GridColumn descricao(QString(), QStringLiteral("Produto"));
  descricao.compute = [](const QSqlRecord &r) {
    return QVariant(Metas::description(r.value(QStringLiteral("opcao")).toString()));
  };
  grid_->setColumns({{QStringLiteral("referencia"), QStringLiteral("Referência")},
                     descricao,
                     {QStringLiteral("qtd"), QStringLiteral("QTD")}});
  layout->addWidget(grid_, 1);

  // Incluir goes through clickRefused before btgravarClick runs.
  connect(btgravar_, &QPushButton::clicked, this, [this] {
    if (!behaviour_->clickRefused(btgravar_)) btgravarClick();
  });
  // The pointer to QDialog::reject still dispatches to the override below, so Sair asks before
  // discarding, just as Esc does.
  connect(btcancelar_, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

void TfrmMetas::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Loading, the change watch and the initial focus happen only on the first show.
  if (opened_) return;
  opened_ = true;
  reopen();
  behaviour_->watchChanges({mereferencia_, cbproduto_, edqtd_});
  behaviour_->focusWithoutExit(mereferencia_);
}

void TfrmMetas::reject() {
  // A goal typed and not added ("Incluir") is asked about before it is lost.
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TfrmMetas::reopen() {
  dataset_->setStatement(Metas::listing());
  // last() runs only when the dataset opened, so a failed read leaves the grid without a current
  // row.
  if (dataset_->openOrShow()) dataset_->last();
}

void TfrmMetas::btgravarClick() {
  // When the reference, the product or the quantity is blank the click does nothing and shows no
  // message.
  if (mereferencia_->isBlank() || cbproduto_->currentText().isEmpty() || edqtd_->text().trimmed().isEmpty()) return;
  const QString referencia = mereferencia_->value();
  // A month typed only in part, or a month past 12, would be stored as a goal no month ever matches.
  if (!Metas::referenceIsValid(referencia)) {
    Messages::error(QStringLiteral("Referência Inválida!"), QStringLiteral("Atenção"));
    behaviour_->focusWithoutExit(mereferencia_);
    return;
  }
  double qtd = 0;
  try {
    // readNumber throws ConversionError on text it cannot read as a number, for example "abc"; its
    // message is shown and focus goes back to the quantity.
    qtd = Routines::readNumber(edqtd_->text());
  } catch (const Routines::ConversionError &e) {
    Messages::error(QString::fromStdString(e.what()));
    behaviour_->focusWithoutExit(edqtd_);
    return;
  }
  // The history text joins the three values as shown, e.g. reference R, product P and quantity 10
  // give "R - P - 10".
  const QString historico =
      referencia + QStringLiteral(" - ") + cbproduto_->currentText() + QStringLiteral(" - ") + edqtd_->text();
  QString error;
  // The product code stored is the first two characters of the combo text, so every item from
  // Metas::productItems must begin with its code.
  if (!Metas::add(referencia, cbproduto_->currentText().left(2), qtd, historico, &error)) {
    Messages::error(error);
    return;
  }
  reopen();
  // The new goal is saved, so its typed values no longer count as unsaved changes.
  behaviour_->markUnchanged();
  // The reference stays, for the other lines of the same month.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  cbproduto_->setCurrentIndex(-1);
  edqtd_->clear();
  behaviour_->focusWithoutExit(cbproduto_);
}

void TfrmMetas::DBGrid1DblClick() {
  // Without a current row the double click is ignored.
  if (dataset_->row() < 0) return;
  // The question defaults to Yes; anything else cancels the deletion.
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes) != QMessageBox::Yes)
    return;
  QString error;
  // The row's referencia, opcao and qty are what identify the goals to remove.
  if (!Metas::remove(dataset_->value(QStringLiteral("referencia")).toString(),
                     dataset_->value(QStringLiteral("opcao")).toString(),
                     dataset_->value(QStringLiteral("qtd")).toDouble(), &error)) {
    Messages::error(error);
    return;
  }
  reopen();
}
