/*
 * Edits the parametros settings: the cash and bank account codes, chosen by description from
 * contascorrente, and the closed-period date. Everything is loaded on the dialog's first showing,
 * after which only the two combos are watched for changes; F5 in either saves both, and closing
 * with an unsaved combo change asks first. The closing date has its own button and is written at
 * once through ClosedPeriod. closedUntil_ holds the date last read or written, so the confirmation
 * compares against what is stored.
 */
#include "app/frmparametros.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/rights.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "data/closedperiod.h"

namespace {
const QString kUnknown = QStringLiteral("Conta não Cadastrada");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// What the user confirms before the closing date changes from `before` to `after`.
QString closingQuestion(const QDate &before, const QDate &after) {
  // With the books closed until day D, a later valid date (or any valid date when nothing was
  // closed) closes further; typing D−5 asks to reopen D−4 to D; a blank field reopens everything
  // up to D.
  if (after.isValid() && (!before.isValid() || after > before))
    return QStringLiteral("Fechar o período até %1? Nada datado até esse dia poderá ser gravado, alterado ou "
                          "excluído.")
        .arg(after.toString(kDateFormat));
  if (after.isValid())
    return QStringLiteral("Reabrir o período de %1 a %2?")
        .arg(after.addDays(1).toString(kDateFormat), before.toString(kDateFormat));
  return QStringLiteral("Reabrir todo o período fechado até %1?").arg(before.toString(kDateFormat));
}
}

TFrmParametros::TFrmParametros(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("FrmParametros"));
  setWindowTitle(QStringLiteral("Parâmetros"));
  cbcontacaixa = Fields::query(this, QStringLiteral("cbcontacaixa"), kUnknown);
  cbcontabanco = Fields::query(this, QStringLiteral("cbcontabanco"), kUnknown);
  auto *form = new QFormLayout;
  form->addRow(Fields::label(this, QStringLiteral("Conta Corrente - Caixa"), cbcontacaixa), cbcontacaixa);
  form->addRow(Fields::label(this, QStringLiteral("Conta Corrente - Banco"), cbcontabanco), cbcontabanco);
  auto *hint = new QLabel(QStringLiteral("Pressione F5 para efetuar gravação"), this);
  hint->setObjectName(QStringLiteral("lbgravacao"));

  auto *period = new QGroupBox(QStringLiteral("Período Fechado"), this);
  edperiodofechado = Fields::date(period, QStringLiteral("edperiodofechado"));
  btfecharperiodo = Fields::button(period, QStringLiteral("Fechar Período"), QStringLiteral("btfecharperiodo"));
  auto *periodRow = new QHBoxLayout(period);
  periodRow->addWidget(Fields::label(period, QStringLiteral("Fechado até"), edperiodofechado));
  periodRow->addWidget(edperiodofechado);
  periodRow->addWidget(btfecharperiodo);
  periodRow->addStretch();
  connect(btfecharperiodo, &QPushButton::clicked, this, [this] { closePeriod(); });

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(hint);
  layout->addWidget(period);
  setMinimumWidth(420);

  for (QueryCombo *combo : {cbcontacaixa, cbcontabanco})
    behaviour_->addKey(
        QKeyCombination(Qt::Key_F5), [this] { save(); }, combo);
}

void TFrmParametros::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only the first showing loads. Watching starts after the load, so the loaded codes do not count
  // as user changes.
  if (opened_) return;
  opened_ = true;
  load();
  // The closing date is applied by its button at once: never an unsaved change of the accounts.
  behaviour_->watchChanges({cbcontacaixa, cbcontabanco});
  behaviour_->focusWithoutExit(cbcontacaixa);
}

void TFrmParametros::reject() {
  // Closed with an account typed or chosen and not saved (F5): asked first.
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TFrmParametros::load() {
  QString error;
  // The accounts in the order the table keeps them: of two with one description, the first is taken.
  const QString accounts = QStringLiteral("select conta, descricao from contascorrente order by conta");
  // A failure of either combo shows the error and leaves the codes and the closing date unread.
  if (!cbcontacaixa->load(accounts, {}, &error) || !cbcontabanco->load(accounts, {}, &error)) {
    Messages::error(error);
    return;
  }
  QSqlQuery q;
  if (!dm().query(q, QStringLiteral("select contacaixa, contabanco from parametros limit 1"))) return;
  // With no parametros row the combos keep no code.
  if (q.next()) {
    cbcontacaixa->setCode(q.value(0));
    cbcontabanco->setCode(q.value(1));
  }
  ClosedPeriod closed;
  if (!ClosedPeriod::read(dm().database(), &closed, &error)) {
    Messages::error(error);
    return;
  }
  closedUntil_ = closed.until();
  edperiodofechado->setDate(closedUntil_);
  // Enabled only when the parametros right is exactly ClosedPeriod::kLevel.
  btfecharperiodo->setEnabled(Rights::level(QStringLiteral("parametros")) == ClosedPeriod::kLevel);
}

bool TFrmParametros::closePeriod() {
  if (!edperiodofechado->isValidOrBlank()) {
    behaviour_->focusWithoutExit(edperiodofechado);
    return false;
  }
  const QDate until = edperiodofechado->date();
  // Typing the date already held asks nothing; two blank dates are equal too.
  if (until == closedUntil_ || !Messages::confirm(closingQuestion(closedUntil_, until))) return false;
  QString error;
  if (!ClosedPeriod::change(dm().database(), until, &error)) {
    Messages::error(error);
    return false;
  }
  closedUntil_ = until;
  return true;
}

bool TFrmParametros::save() {
  // A text that names no account cannot be stored as any code.
  for (QueryCombo *combo : {cbcontacaixa, cbcontabanco}) {
    if (!combo->isKnown()) {
      Messages::information(kUnknown);
      behaviour_->focusWithoutExit(combo);
      return false;
    }
  }
  // A combo with no code writes an empty string, not NULL.
  const auto code = [](const QueryCombo *combo) {
    const QVariant c = combo->code();
    return c.isNull() ? QStringLiteral("") : c.toString();
  };
  // The update has no where clause, so it sets every parametros row.
  if (!dm().exec(QStringLiteral("update parametros set contacaixa = ?, contabanco = ?"),
                 {code(cbcontacaixa), code(cbcontabanco)}))
    return false;
  // Marked clean only after a successful write, so a failed save still asks on closing.
  behaviour_->markUnchanged();
  return true;
}
