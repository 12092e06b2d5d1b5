/*
 * Builds the "Histórico" tab of a sale screen and keeps its list of notes in step with whatever
 * sale that screen shows. The constructor lays a note, date and hour field above a grid bound to a
 * Dataset. The sale number is never stored here: reopen and btincluirClick each ask the supplied
 * callback, so they always act on the sale shown at that moment. An accepted note is written
 * through PmeSale::addNote, after which the list is reopened and the fields emptied.
 */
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
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "production/core/pmesale.h"

HistoryTab::HistoryTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, QObject *parent)
    : QObject(parent), behaviour_(behaviour), sale_(std::move(sale)) {
  auto *page = new QWidget(pages);
  page_ = page;
  page->setObjectName(QStringLiteral("tsHistorico"));
  auto *layout = new QVBoxLayout(page);
  auto *row = new QHBoxLayout;
  edobservacao_ = Fields::upper(page, QStringLiteral("edobservacao"), 50);
  medataobs_ = Fields::date(page, QStringLiteral("medataobs"));
  // The hour is typed as four digits; btincluirClick refuses any hour whose digits() is not
  // exactly four long.
  mehoraobs_ = Fields::masked(page, QStringLiteral("mehoraobs"), QStringLiteral("99:99;0;_"));
  row->addWidget(Fields::label(page, QStringLiteral("Observação"), edobservacao_));
  row->addWidget(edobservacao_, 1);
  row->addWidget(Fields::label(page, QStringLiteral("Data"), medataobs_));
  row->addWidget(medataobs_);
  row->addWidget(Fields::label(page, QStringLiteral("Hora"), mehoraobs_));
  row->addWidget(mehoraobs_);
  QPushButton *incluir = Fields::button(page, QStringLiteral("Incluir"), QStringLiteral("btincluir"));
  QPushButton *sair = Fields::button(page, QStringLiteral("Sair"), QStringLiteral("btsairH"));
  row->addWidget(incluir);
  row->addWidget(sair);
  layout->addLayout(row);
  history_ = new Dataset(this);
  DBGrid3_ = new RecordGrid(page, QStringLiteral("DBGrid3"));
  DBGrid3_->setDataset(history_);
  // The grid shows the stored hour through the same 99:99 mask, so "0930" reads as 09:30.
  GridColumn hora{QStringLiteral("hora"), QStringLiteral("Hora"), GridColumn::Format::Mask};
  hora.mask = QStringLiteral("99:99");
  DBGrid3_->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                        hora,
                        {QStringLiteral("historico"), QStringLiteral("Histórico")},
                        {QStringLiteral("operador"), QStringLiteral("Operador(a)")},
                        {QStringLiteral("operacao"), QStringLiteral("Operação"), GridColumn::Format::Date}});
  layout->addWidget(DBGrid3_, 1);
  pages->addTab(page, QStringLiteral("Histórico"));
  // Each button first asks the screen behaviour; a refused click does nothing.
  connect(incluir, &QPushButton::clicked, this, [this, incluir] {
    if (!behaviour_.clickRefused(incluir)) btincluirClick();
  });
  connect(sair, &QPushButton::clicked, this, [this, sair] {
    if (!behaviour_.clickRefused(sair)) emit closeRequested();
  });
}

void HistoryTab::reopen() {
  const int sale = sale_();
  // With no sale, the list is closed so notes of a previously shown sale do not stay visible.
  if (sale == 0) {
    history_->close();
    return;
  }
  // Sorted by date and hour; codigo orders notes entered within the same minute.
  history_->setStatement(QStringLiteral("select * from historico_seguros where seguro = ? order by data, hora, codigo"),
                         {sale});
  history_->openOrShow();
}

void HistoryTab::btincluirClick() {
  const QString note = edobservacao_->text().trimmed();
  // Incomplete input is ignored without a message, e.g. an hour typed as "9_:__" gives one digit
  // and nothing is saved.
  if (note.isEmpty() || medataobs_->isBlank() || mehoraobs_->isBlank() || mehoraobs_->digits().size() != 4) return;
  if (!medataobs_->checkOnExit()) return;
  const int sale = sale_();
  if (sale == 0) {
    Messages::information(QStringLiteral("Selecione um Registro"));
    return;
  }
  QString error;
  // The hour goes in as its bare digits, e.g. "0930".
  if (!PmeSale::addNote(sale, medataobs_->date(), mehoraobs_->digits(), note, &error)) {
    Messages::error(error);
    return;
  }
  // The list is reopened before the fields are cleared, so the new note shows even if clearing
  // triggers anything.
  reopen();
  // The guard lasts to the end of the method, covering the three clears below.
  ScreenBehaviour::Quiet quiet(behaviour_);
  edobservacao_->clear();
  medataobs_->clearDate();
  mehoraobs_->setText(QString());
}
