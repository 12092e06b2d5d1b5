#include "production/historytab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "production/core/pmesale.h"

HistoryTab::HistoryTab(QTabWidget *pages, ScreenBehaviour &behaviour, std::function<int()> sale, QObject *parent)
    : QObject(parent), behaviour_(behaviour), sale_(std::move(sale)) {
  page_ = new QWidget(pages);
  page_->setObjectName(QStringLiteral("tsHistorico"));
  layout_ = new QVBoxLayout(page_);
  auto *row = new QHBoxLayout;
  edobservacao_ = Fields::upper(page_, QStringLiteral("edobservacao"), 50);
  medataobs_ = Fields::date(page_, QStringLiteral("medataobs"));
  mehoraobs_ = Fields::masked(page_, QStringLiteral("mehoraobs"), QStringLiteral("99:99;0;_"));
  row->addWidget(Fields::label(page_, QStringLiteral("Observação"), edobservacao_));
  row->addWidget(edobservacao_, 1);
  row->addWidget(Fields::label(page_, QStringLiteral("Data"), medataobs_));
  row->addWidget(medataobs_);
  row->addWidget(Fields::label(page_, QStringLiteral("Hora"), mehoraobs_));
  row->addWidget(mehoraobs_);
  QPushButton *incluir = Fields::button(page_, QStringLiteral("Incluir"), QStringLiteral("btincluir"));
  QPushButton *sair = Fields::button(page_, QStringLiteral("Sair"), QStringLiteral("btsairH"));
  row->addWidget(incluir);
  row->addWidget(sair);
  layout_->addLayout(row);
  notes_ = new Dataset(this);
  DBGrid3_ = new RecordGrid(page_, QStringLiteral("DBGrid3"));
  DBGrid3_->setDataset(notes_);
  GridColumn hora{QStringLiteral("hora"), QStringLiteral("Hora"), GridColumn::Format::Mask};
  hora.mask = QStringLiteral("99:99");
  DBGrid3_->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                        hora,
                        {QStringLiteral("historico"), QStringLiteral("Histórico")},
                        {QStringLiteral("operador"), QStringLiteral("Operador(a)")},
                        {QStringLiteral("operacao"), QStringLiteral("Operação"), GridColumn::Format::Date}});
  layout_->addWidget(DBGrid3_, 1);
  pages->addTab(page_, QStringLiteral("Histórico"));
  connect(incluir, &QPushButton::clicked, this, [this, incluir] {
    if (!behaviour_.clickRefused(incluir)) btincluirClick();
  });
  connect(sair, &QPushButton::clicked, this, [this, sair] {
    if (!behaviour_.clickRefused(sair)) emit closeRequested();
  });
}

void HistoryTab::reopen() {
  const int sale = sale_();
  if (sale == 0) {
    notes_->close();
    return;
  }
  notes_->setStatement(QStringLiteral("select * from historico_seguros where seguro = ? order by data, hora, codigo"),
                       {sale});
  notes_->openOrShow();
}

void HistoryTab::btincluirClick() {
  const QString note = edobservacao_->text().trimmed();
  if (note.isEmpty() || medataobs_->isBlank() || mehoraobs_->isBlank() || mehoraobs_->digits().size() != 4) return;
  if (!medataobs_->checkOnExit()) return;
  const int sale = sale_();
  if (sale == 0) {
    Messages::information(QStringLiteral("Selecione um Registro"));
    return;
  }
  QString error;
  if (!PmeSale::addNote(sale, medataobs_->date(), mehoraobs_->digits(), note, &error)) {
    Messages::error(error);
    return;
  }
  reopen();
  ScreenBehaviour::Quiet quiet(behaviour_);
  edobservacao_->clear();
  medataobs_->clearDate();
  mehoraobs_->setText(QString());
}
