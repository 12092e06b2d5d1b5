/*
 * Builds the commission reconciliation screen: the chosen period, operator, situation and reason
 * go through values() into a Reconciliation filter. Reconciliation::reconcile then fills result_,
 * and showResult turns it into the grid and the totals line. Each combo is filled once when the
 * screen is built. reasons_ is shared by the reason filter and the per-line reason combo, so both
 * map their indexes onto it. "Gravar Motivo" writes a reason for the selected line and updates
 * result_ and the grid in place, without reconciling again. "Visualizar" passes the same values to
 * the reconciliation report preview.
 */
#include "commissions/frmconciliacao.h"

#include "app/record/columnfit.h"

#include "app/messages.h"
#include "app/reportpreview.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/periodcheck.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "commissions/reconciliationreport.h"
#include "data/connection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// There are twelve headings, and their order is relied on elsewhere. showResult right-aligns
// columns 3 and 5 to 7, and btmotivoClick rewrites columns 10 (reason) and 11 (note) of a row.
const QStringList kHeadings{QStringLiteral("Situação"), QStringLiteral("Operadora"), QStringLiteral("Proposta"),
                            QStringLiteral("Parc"),     QStringLiteral("Vencto"),    QStringLiteral("Previsto"),
                            QStringLiteral("Pago"),     QStringLiteral("Diferença"), QStringLiteral("Pagto"),
                            QStringLiteral("Arquivo"),  QStringLiteral("Motivo"),    QStringLiteral("Obs.")};

// An invalid date, such as a payment not yet made, shows as an empty cell instead of Qt's
// empty-date text.
QString shownDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

TFrmConciliacao::TFrmConciliacao(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmConciliacao"));
  setWindowTitle(QStringLiteral("Conciliação de Comissões"));
  // buildControls must run first, because fillLists adds items to combos it creates.
  buildControls();
  fillLists();
}

void TFrmConciliacao::buildControls() {
  mede = Fields::date(this, QStringLiteral("mede"));
  meate = Fields::date(this, QStringLiteral("meate"));
  for (DateEdit *d : {mede, meate}) d->setMaximumWidth(90);
  cboperadora = Fields::combo(this, QStringLiteral("cboperadora"), {}, /*freeText=*/true);
  // The leading empty entry means "any situation": values() only sends situacao when the chosen
  // text is not empty.
  QStringList situations{QString()};
  for (Reconciliation::Situation s : Reconciliation::kSituations) situations << Reconciliation::situationText(s);
  cbsituacao = Fields::combo(this, QStringLiteral("cbsituacao"), situations);
  cbfiltromotivo = Fields::combo(this, QStringLiteral("cbfiltromotivo"), {});
  cbmotivo = Fields::combo(this, QStringLiteral("cbmotivo"), {});
  edobs = Fields::edit(this, QStringLiteral("edobs"), Fields::Case::AsTyped, Reconciliation::kNoteWidth);
  for (QComboBox *c : {cboperadora, cbsituacao, cbfiltromotivo, cbmotivo}) c->setMinimumWidth(200);

  grdlinhas = new QTableWidget(0, int(kHeadings.size()), this);
  grdlinhas->setObjectName(QStringLiteral("grdlinhas"));
  grdlinhas->setHorizontalHeaderLabels(kHeadings);
  grdlinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdlinhas->setSelectionMode(QAbstractItemView::SingleSelection);
  grdlinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdlinhas->verticalHeader()->hide();
  grdlinhas->horizontalHeader()->setStretchLastSection(true);
  ColumnFit::attach(grdlinhas);
  lbtotais = new QLabel(this);
  lbtotais->setObjectName(QStringLiteral("lbtotais"));

  btconciliar = Fields::button(this, QStringLiteral("Conciliar"), QStringLiteral("btconciliar"));
  btmotivo = Fields::button(this, QStringLiteral("Gravar Motivo"), QStringLiteral("btmotivo"));
  btrelatorio = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  BitBtn1 = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("BitBtn1"));
  for (QPushButton *b : {btconciliar, btmotivo, btrelatorio, BitBtn1}) b->setAutoDefault(false);

  auto *fields = new QGridLayout;
  auto *period = new QHBoxLayout;
  period->addWidget(mede);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(meate);
  period->addStretch();
  fields->addWidget(Fields::label(this, QStringLiteral("Vencimento"), mede), 0, 0);
  fields->addLayout(period, 0, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Operadora"), cboperadora), 1, 0);
  fields->addWidget(cboperadora, 1, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Situação"), cbsituacao), 2, 0);
  fields->addWidget(cbsituacao, 2, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Motivo"), cbfiltromotivo), 3, 0);
  fields->addWidget(cbfiltromotivo, 3, 1);
  auto *reason = new QHBoxLayout;
  reason->addWidget(Fields::label(this, QStringLiteral("Motivo da linha"), cbmotivo));
  reason->addWidget(cbmotivo);
  reason->addWidget(Fields::label(this, QStringLiteral("Obs."), edobs));
  reason->addWidget(edobs, 1);
  reason->addWidget(btmotivo);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(lbtotais, 1);
  buttons->addWidget(btconciliar);
  buttons->addWidget(btrelatorio);
  buttons->addWidget(BitBtn1);
  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addWidget(grdlinhas, 1);
  page->addLayout(reason);
  page->addLayout(buttons);

  QWidget *order[] = {mede, meate, cboperadora, cbsituacao, cbfiltromotivo, btconciliar, grdlinhas,
                      cbmotivo, edobs, btmotivo, btrelatorio, BitBtn1};
  // Chains each widget to the next, giving eleven setTabOrder calls for the twelve widgets.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // Leaving the end date runs the period check; values() calls it again explicitly for shortcut
  // presses.
  behaviour_->onExit(meate, [this] { return meateExit(); });
  connect(btconciliar, &QPushButton::clicked, this, &TFrmConciliacao::btconciliarClick);
  connect(btmotivo, &QPushButton::clicked, this, &TFrmConciliacao::btmotivoClick);
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmConciliacao::btrelatorioClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

// The operators' trade names and the reasons, as the lists to choose from.
void TFrmConciliacao::fillLists() {
  QSqlQuery q;
  // If this query fails, the operator list stays empty. The combo accepts free text, so filtering
  // still works.
  if (dm().query(q, QStringLiteral("select distinct upper(fantasia) from clientes where fantasia <> '' order by 1")))
    while (q.next()) cboperadora->addItem(q.value(0).toString());
  // Starts with no operator chosen, so the filter begins open.
  cboperadora->setCurrentIndex(-1);
  QString error;
  if (!Reconciliation::reasons(programDatabase(), &reasons_, &error)) {
    Messages::error(error);
    // When reasons cannot be read, neither reason combo gets any item. The filter then stays at
    // "any", and "Gravar Motivo" stops at "Escolha o Motivo!".
    return;
  }
  // Index 0 means no reason filter and index 1 means lines without a reason. The reasons start at
  // index 2, while in cbmotivo they start at index 0.
  cbfiltromotivo->addItems({QString(), QStringLiteral("(sem motivo)")});
  for (const Reconciliation::Reason &r : reasons_) {
    cbfiltromotivo->addItem(r.text);
    cbmotivo->addItem(r.text);
  }
  cbmotivo->setCurrentIndex(-1);
}

// The range check itself lives in periodEndAccepted; this slot only hands it the behaviour and
// both dates.
bool TFrmConciliacao::meateExit() { return periodEndAccepted(behaviour_, mede, meate); }

// The screen's filters as the report takes them; false (with the message shown) when the period is missing.
bool TFrmConciliacao::values(Report::Values *v) {
  if (mede->isBlank() || meate->isBlank()) {
    Messages::information(QStringLiteral("Digite o Período!"));
    behaviour_->focusWithoutExit(mede);
    return false;
  }
  // pressed by its shortcut the button takes no focus, so the dates have not been left yet
  for (DateEdit *d : {mede, meate})
    if (!behaviour_->runExit(d)) {
      behaviour_->focusWithoutExit(d);
      return false;
    }
  // The end date's check may have blanked a field, so emptiness is tested again before the dates
  // are read.
  if (mede->isBlank() || meate->isBlank()) return false;  // cleared by the end date's check
  *v = Report::Values{{QStringLiteral("de"), mede->date()}, {QStringLiteral("ate"), meate->date()}};
  if (!cboperadora->currentText().trimmed().isEmpty())
    v->set(QStringLiteral("operadora"), cboperadora->currentText().trimmed());
  if (!cbsituacao->currentText().isEmpty()) v->set(QStringLiteral("situacao"), cbsituacao->currentText());
  // The "(sem motivo)" entry is sent as reason code 0.
  if (cbfiltromotivo->currentIndex() == 1) v->set(QStringLiteral("motivo"), 0);
  // The two leading filter entries are skipped: index 4, for example, reads reasons_[2].
  if (cbfiltromotivo->currentIndex() > 1)
    v->set(QStringLiteral("motivo"), reasons_.at(cbfiltromotivo->currentIndex() - 2).code);
  return true;
}

void TFrmConciliacao::btconciliarClick() {
  if (behaviour_->clickRefused(sender())) return;
  Report::Values v;
  if (!values(&v)) return;
  Reconciliation::Filter f;
  QString error;
  // filterOf can reject the values with a message meant for the user (information). A reconcile
  // failure is instead shown as an error.
  if (!ReconciliationReport::filterOf(programDatabase(), v, &f, &error)) {
    Messages::information(error);
    return;
  }
  if (!Reconciliation::reconcile(programDatabase(), f, &result_, &error)) {
    Messages::error(error);
    return;
  }
  showResult();
}

void TFrmConciliacao::showResult() {
  // Resizing the table to the new line count drops the rows of a previous run. Every cell then
  // gets a new item.
  grdlinhas->setRowCount(int(result_.lines.size()));
  for (int i = 0; i < result_.lines.size(); ++i) {
    const Reconciliation::Line &l = result_.lines.at(i);
    // The cell order must match kHeadings.
    const QStringList cells{Reconciliation::situationText(l.situation),
                            l.operatorName,
                            l.proposal,
                            l.installment ? QStringLiteral("%1").arg(l.installment, 2, 10, QLatin1Char('0')) : QString(),
                            shownDate(l.due),
                            l.expected.toString(),
                            l.paid.toString(),
                            l.difference.toString(),
                            shownDate(l.paidOn),
                            l.source(),
                            l.reasonText,
                            l.note};
    for (int c = 0; c < cells.size(); ++c) {
      auto *item = new QTableWidgetItem(cells.at(c));
      if (c == 3 || (c >= 5 && c <= 7)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grdlinhas->setItem(i, c, item);
    }
  }
  // Re-fits the columns after each run. ColumnFit is attached as well.
  grdlinhas->resizeColumnsToContents();
  QStringList totals;
  // Shows one "situation: count" entry per situation present in bySituation, then the amount to
  // recover, separated by three spaces.
  for (auto it = result_.bySituation.constBegin(); it != result_.bySituation.constEnd(); ++it)
    totals << QStringLiteral("%1: %2").arg(Reconciliation::situationText(it.key())).arg(it->lines);
  totals << QStringLiteral("A recuperar: %1").arg(result_.toRecover.toString());
  lbtotais->setText(totals.join(QStringLiteral("   ")));
}

void TFrmConciliacao::btmotivoClick() {
  if (behaviour_->clickRefused(sender())) return;
  const int row = grdlinhas->currentRow();
  // The grid row is also an index into result_.lines, since showResult fills them in the same
  // order. Having no selection, or no result yet, stops here.
  if (row < 0 || row >= result_.lines.size()) {
    Messages::information(QStringLiteral("Escolha uma linha!"));
    return;
  }
  if (cbmotivo->currentIndex() < 0) {
    Messages::information(QStringLiteral("Escolha o Motivo!"));
    behaviour_->focusWithoutExit(cbmotivo);
    return;
  }
  Reconciliation::Line &line = result_.lines[row];
  // cbmotivo has no leading entries, so its index maps straight onto reasons_.
  const Reconciliation::Reason &reason = reasons_.at(cbmotivo->currentIndex());
  bool written = false;
  QString error;
  if (!Reconciliation::giveReason(programDatabase(), line.key, reason.code, edobs->text(), &written, &error)) {
    Messages::error(error);
    return;
  }
  // After a successful write, the in-memory line and its two grid cells get the new reason and the
  // trimmed note. The list stays as it is and is not reconciled again.
  line.reason = reason.code;
  line.reasonText = reason.text;
  line.note = edobs->text().trimmed();
  grdlinhas->item(row, 10)->setText(line.reasonText);
  grdlinhas->item(row, 11)->setText(line.note);
}

void TFrmConciliacao::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  Report::Values v;
  if (!values(&v)) return;
  // Uses the same values() as "Conciliar", so the preview has the same period and filters as the
  // screen.
  const Report::Declaration &declared = ReconciliationReport::declaration();
  previewReport(declared, v, this);
}
