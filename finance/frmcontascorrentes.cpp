/*
 * A record screen over the contascorrente table, keyed by "conta": it builds the account's bank
 * fields beside a year field and a twelve-month figures widget, binds the fields to the table's
 * columns, and adds the required fields, an amount check and the audit text. The year's opening
 * balance and its months are not columns of the row. showFields and clearFields refresh them
 * through showYear, and writeRecord writes the typed opening balance through Balances once the
 * base class has saved the row. The year field, its "Iniciar Exercicio" button and the figures sit
 * outside the fields panel, and the button is enabled only in Browse state.
 */
#include "finance/frmcontascorrentes.h"

#include <QBoxLayout>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "data/connection.h"
#include "finance/core/balances.h"
#include "finance/monthfigures.h"

namespace {

// Accepts zero or more decimal digits. The validator is parented to the edit, so it lives as long
// as the field. The same edit is returned so the call can wrap a field's creation.
QLineEdit *digitsOnly(QLineEdit *e) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
  return e;
}

}  // namespace

TFrmContasCorrentes::TFrmContasCorrentes(QWidget *parent)
    : RecordScreen(parent, Family::Grid, QStringLiteral("Financeiro - Contas Correntes"),
                   ButtonBar::Buttons(ButtonBar::kStandard) | ButtonBar::Report) {
  setObjectName(QStringLiteral("TFrmContasCorrentes"));
  QWidget *panel = fieldsPanel();
  auto *row = new QHBoxLayout(panel);
  auto *form = new QGridLayout;
  int line = 0;
  // Adds one form row: the caption in column 0 and the field stretched in column 1. With `second`,
  // the text `between` and the second field follow on the same row, so an agency reads "1234" "-"
  // "5". `line` advances once per row.
  const auto add = [&](const QString &label, QWidget *field, QWidget *second = nullptr, const QString &between = {}) {
    form->addWidget(Fields::label(panel, label, field), line, 0);
    auto *cell = new QHBoxLayout;
    cell->addWidget(field, 1);
    if (second) {
      cell->addWidget(new QLabel(between, panel));
      cell->addWidget(second);
    }
    form->addLayout(cell, line++, 1);
  };
  EdConta_ = Fields::upper(panel, QStringLiteral("EdConta"), 5);
  add(QStringLiteral("Conta"), EdConta_);
  EdDescricao_ = Fields::upper(panel, QStringLiteral("EdDescricao"), 30);
  add(QStringLiteral("Descrição"), EdDescricao_);
  auto *EdCarteira = digitsOnly(Fields::upper(panel, QStringLiteral("EdCarteira"), 9));
  add(QStringLiteral("Carteira"), EdCarteira);
  auto *EdNossoNum = digitsOnly(Fields::upper(panel, QStringLiteral("EdNossoNum"), 15));
  add(QStringLiteral("N.Número"), EdNossoNum);
  auto *EdConvenio = digitsOnly(Fields::upper(panel, QStringLiteral("EdConvenio"), 9));
  add(QStringLiteral("Convênio"), EdConvenio);
  auto *EdBanco = digitsOnly(Fields::upper(panel, QStringLiteral("EdBanco"), 5));
  add(QStringLiteral("Banco"), EdBanco);
  auto *EdAgencia = digitsOnly(Fields::upper(panel, QStringLiteral("EdAgencia"), 9));
  auto *EdAgenciaD = Fields::upper(panel, QStringLiteral("EdAgenciaD"), 1);
  // Check-digit fields take one character, so they are kept narrow beside their number.
  EdAgenciaD->setMaximumWidth(40);
  add(QStringLiteral("Agência"), EdAgencia, EdAgenciaD, QStringLiteral("-"));
  auto *EdCC = digitsOnly(Fields::upper(panel, QStringLiteral("EdCC"), 9));
  auto *EdCCD = Fields::upper(panel, QStringLiteral("EdCCD"), 1);
  EdCCD->setMaximumWidth(40);
  add(QStringLiteral("C.Corrente"), EdCC, EdCCD, QStringLiteral("-"));
  auto *edagcc = Fields::upper(panel, QStringLiteral("edagcc"), 16);
  auto *edagccD = Fields::upper(panel, QStringLiteral("edagccD"), 1);
  edagccD->setMaximumWidth(40);
  add(QStringLiteral("Ag. C.C."), edagcc, edagccD, QStringLiteral("-"));
  auto *edpath = Fields::edit(panel, QStringLiteral("edpath"), Fields::Case::AsTyped, 40);
  add(QStringLiteral("Ret. Banc."), edpath);
  EdSaldoAnt_ = Fields::amount(panel, QStringLiteral("EdSaldoAnt"));
  add(QStringLiteral("Anterior R$"), EdSaldoAnt_);
  row->addLayout(form, 1);

  auto *right = new QVBoxLayout;
  auto *yearRow = new QHBoxLayout;
  // The field is filled with the current year. year() reads it with toInt, so an empty or cleared
  // field gives 0, which showYear treats as no year.
  edano_ = digitsOnly(Fields::upper(this, QStringLiteral("edano"), 4));
  edano_->setText(QString::number(QDate::currentDate().year()));
  edano_->setMaximumWidth(70);
  yearRow->addWidget(Fields::label(this, QStringLiteral("Ano"), edano_));
  yearRow->addWidget(edano_);
  yearRow->addStretch();
  btiniciar_ = Fields::button(this, QStringLiteral("Iniciar Exercicio"), QStringLiteral("btiniciar"));
  // Not auto-default, so the button cannot become the dialog's default while it has focus, and an
  // Enter meant for another control does not start a new year.
  btiniciar_->setAutoDefault(false);
  yearRow->addWidget(btiniciar_);
  right->addLayout(yearRow);
  figures_ = new MonthFigures(this, QStringLiteral("gridmeses"));
  right->addWidget(figures_, 1);
  // The year and its months beside the account's fields, usable while the fields are closed for typing.
  if (auto *root = qobject_cast<QBoxLayout *>(layout())) {
    root->removeWidget(panel);
    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(right, 1);
    root->insertLayout(0, top);
  }

  setTable(QStringLiteral("contascorrente"), QStringLiteral("conta"));
  setListing(QStringLiteral("select * from contascorrente order by conta"));
  bind(EdConta_, QStringLiteral("conta")).insertOnly();
  bind(EdDescricao_, QStringLiteral("descricao"));
  bind(EdCarteira, QStringLiteral("carteira")).emptyAsNull();
  bind(EdNossoNum, QStringLiteral("n_numero")).emptyAsNull();
  bind(EdConvenio, QStringLiteral("convenio")).emptyAsNull();
  bind(EdBanco, QStringLiteral("banco")).emptyAsNull();
  bind(EdAgencia, QStringLiteral("agencia")).emptyAsNull();
  bind(EdAgenciaD, QStringLiteral("agenciad"));
  // An account number below 1 is shown empty.
  bind(EdCC, QStringLiteral("contacorrente")).emptyAsNull().show = [EdCC](const QVariant &v) {
    EdCC->setText(v.isNull() || v.toLongLong() < 1 ? QString() : v.toString());
  };
  bind(EdCCD, QStringLiteral("contacorrented"));
  bind(edagcc, QStringLiteral("agenciacc"));
  bind(edagccD, QStringLiteral("agenciaccd"));
  bind(edpath, QStringLiteral("pathretorno"));
  grid()->setColumns({{QStringLiteral("conta"), QStringLiteral("Conta")},
                      {QStringLiteral("descricao"), QStringLiteral("Descrição"), GridColumn::Format::Text, 220}});
  grid()->setMaximumHeight(120);
  // Both the code and the description must be typed before a save; each check has its own message.
  requireFilled(EdConta_, QStringLiteral("Conta Deve Ser Preenchida"));
  requireFilled(EdDescricao_, QStringLiteral("Descrição Deve Ser Preenchida"));
  // An empty opening balance passes, because writeRecord then writes no balance. Text that
  // readValue cannot turn into an amount fails the check with "Valor inválido" as a warning.
  addCheck(EdSaldoAnt_, [this] { return EdSaldoAnt_->text().trimmed().isEmpty() || EdSaldoAnt_->readValue().has_value(); },
           QStringLiteral("Valor inválido"), QStringLiteral("Atenção"), Messages::Icon::Warning);
  // The history is the key, a space and a description. For operation 'E' the description comes
  // from the record shown, otherwise from the field typed. For example, key "CX" with "CAIXA"
  // gives "CX CAIXA".
  setAudit(Balances::kRoutine, [this](AuditEntry &entry, const QVariant &key) {
    entry.historico = key.toString() + QLatin1Char(' ') +
                      (entry.operacao == u'E' ? shownRecord().value(QStringLiteral("descricao")).toString()
                                              : EdDescricao_->text());
  });
  setSelectMessage(QStringLiteral("Selecione uma Conta"));
  // The question offers Yes, No and Cancel, with No preselected.
  setDeleteQuestion(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Administrador"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), QMessageBox::No);

  behaviour().onExit(EdConta_, [this] { return EdContaExit(); });
  behaviour().onExit(edano_, [this] { return edanoExit(); });
  // The click is dropped when the field being left refuses its exit, so pressing the button cannot
  // skip an invalid field.
  connect(btiniciar_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btiniciar_)) btiniciarClick();
  });
  // The grid's click shows its row only while browsing, so a click during typing does not
  // overwrite what was typed.
  connect(grid(), &RecordGrid::rowClicked, this, [this] {
    if (state() == State::Browse) showCurrent();
  });
  connect(this, &RecordScreen::stateChanged, this, [this](State s) { btiniciar_->setEnabled(s == State::Browse); });
}

// Non-numeric or empty text gives 0. showYear treats any value at or below 0 as no year, and
// writeRecord refuses anything outside 1000–9999.
int TFrmContasCorrentes::year() const { return edano_->text().toInt(); }

// Acts only while inserting, and only before a description is typed. If the code is already in the
// table, this is announced and the insertion is cancelled. The cancel is queued so that it runs
// after this exit handler has returned, and the exit itself still passes. A query failure shows
// the server's text and keeps the focus in the field.
bool TFrmContasCorrentes::EdContaExit() {
  if (state() != State::Edit || mode() != Mode::Insert || !EdDescricao_->text().isEmpty()) return true;
  const QString code = EdConta_->text().trimmed();
  if (code.isEmpty()) return true;
  QSqlQuery q;
  QString error;
  if (!execBound(q, QStringLiteral("select 1 from contascorrente where conta = ?"), {code}, &error)) {
    Messages::error(error);
    return false;
  }
  if (!q.next()) return true;
  Messages::plain(QStringLiteral("Conta Corrente já Cadastrada"));
  QMetaObject::invokeMethod(this, [this] { btcancelarClick(); }, Qt::QueuedConnection);
  return true;
}

bool TFrmContasCorrentes::edanoExit() {
  if (state() == State::Browse) showYear();
  return true;
}

// The months are cleared first. With no shown key or no year, the opening balance is cleared only
// in Browse, so a balance being typed is kept. A year with no row clears the opening balance but
// still hands `y` to the figures widget.
void TFrmContasCorrentes::showYear() {
  figures_->clearFigures();
  const QString account = shownKey().toString();
  if (account.isEmpty() || year() <= 0) {
    if (state() == State::Browse) EdSaldoAnt_->clear();
    return;
  }
  Balances::Year y;
  QString error;
  if (!Balances::readYear(programDatabase(), account, year(), &y, &error)) {
    Messages::error(error);
    return;
  }
  if (y.exists)
    EdSaldoAnt_->setValue(y.opening);
  else
    EdSaldoAnt_->clear();
  figures_->showYear(y);
}

// The base fields come first, so that shownKey already names the new row when the year is read.
void TFrmContasCorrentes::showFields(const QSqlRecord &row) {
  RecordScreen::showFields(row);
  showYear();
}

void TFrmContasCorrentes::clearFields() {
  RecordScreen::clearFields();
  EdSaldoAnt_->clear();
  figures_->clearFigures();
}

// The base class writes the row and fills `key`. The balance is then written for that key and the
// year in the field.
bool TFrmContasCorrentes::writeRecord(Mode mode, QVariant *key, QString *error) {
  if (!RecordScreen::writeRecord(mode, key, error)) return false;
  // The opening balance typed belongs to the year shown; its row is made when the year has none yet.
  if (EdSaldoAnt_->text().trimmed().isEmpty()) return true;
  // The account row is already written at this point. A year typed as "24" gives 24 and returns
  // this error, with no balance written.
  if (year() < 1000 || year() > 9999) {
    *error = QStringLiteral("Ano inválido: informe o ano com quatro dígitos.");
    return false;
  }
  return Balances::writeOpening(programDatabase(), key->toString(), year(), EdSaldoAnt_->value(), error);
}

// Works only while browsing with a record shown. It asks first, with No preselected, then calls
// Balances::startNextYear for the shown account and the year in the field. Afterwards the same
// year is read again, because the year field is not advanced.
void TFrmContasCorrentes::btiniciarClick() {
  if (state() != State::Browse) return;
  if (!hasRecord()) {
    Messages::information(QStringLiteral("Selecione uma Conta"));
    return;
  }
  if (Messages::ask(QStringLiteral("Ao realizar esse procedimento o Saldo Final de Dezembro será o Saldo Anterior, "
                                   "possibilitando o inicio de um novo ano contábil. Confirma Procedimento?"),
                    QStringLiteral("Atenção"), Messages::Buttons(QMessageBox::Yes | QMessageBox::No),
                    QMessageBox::No) != QMessageBox::Yes)
    return;
  QString error;
  if (!Balances::startNextYear(programDatabase(), shownKey().toString(), year(), &error)) {
    Messages::error(error);
    return;
  }
  showYear();
}

// The statement screen is created by name. Nothing opens when Screens::create gives no dialog.
void TFrmContasCorrentes::report() {
  if (QDialog *statement = Screens::create(QStringLiteral("TFrmRelCCImp"), this)) Screens::open(statement);
}
