/*
 * Keeps the accounts of table planocontas through the generic record screen: the constructor lays
 * out the fields, binds them to columns and sets the grid, audit and delete question, and the
 * overrides add the month figures, the code checks and the report. A new account's code is checked
 * with Chart::checkNewCode three times: when the code field is left, when the description is
 * entered and inside writeRecord. Leaving a filled description starts the save through a deferred
 * btgravarClick. A deletion first asks Chart::deleteRefusal and only then runs the base delete.
 */
#include "finance/frmplanocontas.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "data/connection.h"
#include "finance/core/chartofaccounts.h"
#include "finance/monthfigures.h"

TFrmPlanoContas::TFrmPlanoContas(QWidget *parent)
    : RecordScreen(parent, Family::Grid, QStringLiteral("Plano de Contas"),
                   ButtonBar::Buttons(ButtonBar::kStandard) | ButtonBar::Report) {
  setObjectName(QStringLiteral("TFrmPlanoContas"));
  auto *row = new QHBoxLayout(fieldsPanel());
  auto *form = new QFormLayout;
  dbclassificacao_ = Fields::masked(fieldsPanel(), QStringLiteral("dbclassificacao"), Chart::kMask + QStringLiteral(";0;_"));
  dbclassificacao_->setToolTip(QStringLiteral("Digite o Código da Turma"));
  form->addRow(Fields::label(fieldsPanel(), QStringLiteral("Classificação"), dbclassificacao_), dbclassificacao_);
  eddescricao_ = Fields::upper(fieldsPanel(), QStringLiteral("eddescricao"), 50);
  form->addRow(Fields::label(fieldsPanel(), QStringLiteral("Descrição"), eddescricao_), eddescricao_);
  edsaldoant_ = Fields::amount(fieldsPanel(), QStringLiteral("edsaldoant"));
  edsaldoant_->setReadOnly(true);
  edsaldoant_->setFocusPolicy(Qt::NoFocus);
  form->addRow(Fields::label(fieldsPanel(), QStringLiteral("Anterior R$"), edsaldoant_), edsaldoant_);
  row->addLayout(form, 1);
  figures_ = new MonthFigures(fieldsPanel(), QStringLiteral("gridmeses"));
  row->addWidget(figures_, 1);

  setTable(QStringLiteral("planocontas"));
  setListing(QStringLiteral("select * from planocontas order by codigo"));
  bind(dbclassificacao_, QStringLiteral("codigo")).insertOnly();
  bind(eddescricao_, QStringLiteral("descricao"));
  // The key column is computed at save time: on insert from the typed digits, on change from the
  // shown record's key, so a change never takes its key from the code field.
  bindValue(QStringLiteral("chave"), [this](Mode) {
    const QString code = mode() == Mode::Insert ? dbclassificacao_->digits() : shownKey().toString();
    return QVariant(Chart::keyOf(code, eddescricao_->text()));
  });
  // The classification column reads column 0 of "select *", so it relies on codigo being the
  // table's first column; the stored digits are shown in dotted form.
  grid()->setColumns({[] {
                        GridColumn c(QStringLiteral("codigo"), QStringLiteral("Classificação"), GridColumn::Format::Text, 90);
                        c.compute = [](const QSqlRecord &r) { return QVariant(Chart::dotted(r.value(0).toString())); };
                        return c;
                      }(),
                      {QStringLiteral("descricao"), QStringLiteral("Descrição"), GridColumn::Format::Text, 300}});
  setFirstField(Mode::Insert, dbclassificacao_);
  setFirstField(Mode::Change, eddescricao_);
  // The history is the key plus the description; for operation 'E' the description comes from the
  // shown record, otherwise from the field as typed.
  setAudit(Chart::kRoutine, [this](AuditEntry &entry, const QVariant &key) {
    entry.historico = key.toString() + QLatin1Char(' ') +
                      (entry.operacao == u'E' ? shownRecord().value(QStringLiteral("descricao")).toString()
                                              : eddescricao_->text());
  });
  setSelectMessage({});
  setDeleteQuestion(QStringLiteral("Deseja apagar o registro?"), QStringLiteral("Administrador"));

  behaviour().onExit(dbclassificacao_, [this] { return dbclassificacaoExit(); });
  behaviour().onExit(eddescricao_, [this] { return eddescricaoExit(); });
  behaviour().onEnter(eddescricao_, [this] {
    // Entering the description of a new account checks its code again: another workstation may have saved it.
    if (state() != State::Edit || mode() != Mode::Insert) return;
    Chart::NewCode outcome;
    QString error;
    if (!Chart::checkNewCode(programDatabase(), dbclassificacao_->digits(), &outcome, &error)) {
      Messages::error(error);
      return;
    }
    if (outcome == Chart::NewCode::Exists) {
      Messages::plain(Chart::messageOf(outcome));
      // The cancel is deferred to the event loop so it does not run inside the focus change that
      // called this handler.
      QTimer::singleShot(0, this, [this] { btcancelarClick(); });
    }
  });
  // A clicked row is shown only in Browse, so a click never replaces an entry being typed.
  connect(grid(), &RecordGrid::rowClicked, this, [this] {
    if (state() == State::Browse) showCurrent();
  });
}

bool TFrmPlanoContas::dbclassificacaoExit() {
  // Only a new account's code is checked; in Browse or during a change the field is always left
  // freely.
  if (state() != State::Edit || mode() != Mode::Insert) return true;
  Chart::NewCode outcome;
  QString error;
  if (!Chart::checkNewCode(programDatabase(), dbclassificacao_->digits(), &outcome, &error)) {
    Messages::error(error);
    // A failed check, such as a database error, keeps the code too, just as a wrong code does.
    return false;
  }
  if (outcome == Chart::NewCode::Fine) return true;
  Messages::plain(Chart::messageOf(outcome));
  // An account already in the chart gives up the entry; a wrong code is typed again.
  if (outcome == Chart::NewCode::Exists) QTimer::singleShot(0, this, [this] { btcancelarClick(); });
  return false;
}

bool TFrmPlanoContas::eddescricaoExit() {
  if (state() != State::Edit) return true;
  // An empty or all-blank description returns false and does not save.
  if (eddescricao_->text().trimmed().isEmpty()) return false;
  // A filled description saves as it is left (the save runs once the focus has settled).
  QTimer::singleShot(0, this, [this] {
    if (state() == State::Edit) btgravarClick();
  });
  return true;
}

void TFrmPlanoContas::btexcluirClick() {
  if (state() != State::Browse) return;
  // With no account shown there is nothing to delete, so the focus goes to the grid to pick one.
  if (!hasRecord()) {
    Messages::information(QStringLiteral("Clique numa conta para excluí-la"));
    behaviour().focusWithoutExit(grid());
    return;
  }
  QString refusal, error;
  // A false return means the check itself failed; a non-empty refusal means the account may not be
  // deleted. Only when both pass does the base delete run and ask the question set in the
  // constructor.
  if (!Chart::deleteRefusal(programDatabase(), shownKey().toString(), &refusal, &error)) {
    Messages::error(error);
    return;
  }
  if (!refusal.isEmpty()) {
    Messages::warning(refusal);
    return;
  }
  RecordScreen::btexcluirClick();
}

void TFrmPlanoContas::showFields(const QSqlRecord &row) {
  // The opening balance and month figures are not bound fields, so they are filled here from the
  // same row and cleared in clearFields.
  RecordScreen::showFields(row);
  const Balances::Year year = Balances::Year::fromRecord(row);
  edsaldoant_->setValue(year.opening);
  figures_->showYear(year);
}

void TFrmPlanoContas::clearFields() {
  RecordScreen::clearFields();
  edsaldoant_->clear();
  figures_->clearFigures();
}

bool TFrmPlanoContas::writeRecord(Mode mode, QVariant *key, QString *error) {
  if (mode == Mode::Insert) {
    // The code is checked again inside the save: a code of no level never reaches the chart.
    const QString code = dbclassificacao_->digits();
    Chart::NewCode outcome;
    if (!Chart::checkNewCode(programDatabase(), code, &outcome, error)) return false;
    // Any outcome other than Fine, Exists included, stops the save with that outcome's message and
    // no prefix.
    if (outcome != Chart::NewCode::Fine) {
      *error = Chart::messageOf(outcome);
      return false;
    }
  }
  if (RecordScreen::writeRecord(mode, key, error)) return true;
  *error = (mode == Mode::Insert ? QStringLiteral("Erro ao Inserir Registro") : QStringLiteral("Erro ao Atualizar Registro")) +
           QStringLiteral("\n") + *error;
  return false;
}

// After each save the focus is put on the New button, ready for the next account.
void TFrmPlanoContas::afterSave(Mode) { behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::New)); }

void TFrmPlanoContas::report() {
  // The report opens only if the screen registry creates TFrmRelplano; otherwise nothing happens.
  if (QDialog *statement = Screens::create(QStringLiteral("TFrmRelplano"), this)) Screens::open(statement);
}
