/*
 * A dialog where the logged-in user changes his own password. The three fields are masked, and
 * ScreenBehaviour watches them for unconfirmed changes and runs edsenhaatualExit when focus leaves
 * "Senha Atual". On first show, readUser loads the user's code and stored scrambled password.
 * currentPassed_ records that the current password was checked; editing it or a failed check
 * clears the flag. btconfirmarClick checks the current password again if needed, compares the
 * scrambled new and confirmed passwords, refuses an empty one, and re-reads the row before
 * updating it by code.
 */
#include "app/frmalterarsenha.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/fields.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/scramble.h"
#include "data/session.h"

namespace {

// Every password field is built the same way, with its text masked.
QLineEdit *passwordField(QWidget *parent, const QString &name) {
  QLineEdit *e = Fields::upper(parent, name, 6);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

}  // namespace

TFrmAlterarSenha::TFrmAlterarSenha(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("FrmAlterarSenha"));
  setWindowTitle(QStringLiteral("Alterar Senha"));
  edsenhaatual = passwordField(this, QStringLiteral("edsenhaatual"));
  ednovasenha = passwordField(this, QStringLiteral("ednovasenha"));
  edconfirmarsenha = passwordField(this, QStringLiteral("edconfirmarsenha"));
  btconfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
  btconfirmar->setObjectName(QStringLiteral("btconfirmar"));
  btcancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
  btcancelar->setObjectName(QStringLiteral("btcancelar"));
  // Neither button is auto-default, so Enter in a field does not press Confirmar or Cancelar.
  for (QPushButton *b : {btconfirmar, btcancelar}) b->setAutoDefault(false);

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Senha Atual"), edsenhaatual);
  form->addRow(QStringLiteral("Nova Senha"), ednovasenha);
  form->addRow(QStringLiteral("Confirmar Senha"), edconfirmarsenha);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btconfirmar);
  buttons->addWidget(btcancelar);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  behaviour_->onExit(edsenhaatual, [this] { return edsenhaatualExit(); });
  // Typing the current password again asks for a new check.
  connect(edsenhaatual, &QLineEdit::textEdited, this, [this] { currentPassed_ = false; });
  connect(btconfirmar, &QPushButton::clicked, this, [this] {
    // The click reaches btconfirmarClick only when behaviour_ does not refuse it.
    if (!behaviour_->clickRefused(btconfirmar)) btconfirmarClick();
  });
  connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAlterarSenha::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog is shown, so the row is read and the fields are
  // registered only on the first one.
  if (opened_) return;
  opened_ = true;
  readUser();
  behaviour_->watchChanges({edsenhaatual, ednovasenha, edconfirmarsenha});
  behaviour_->focusWithoutExit(edsenhaatual);
}

void TFrmAlterarSenha::reject() {
  // Passwords typed and not confirmed are asked about before they are lost.
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TFrmAlterarSenha::forgetIfEmpty() {
  if (edsenhaatual->text().isEmpty() && ednovasenha->text().isEmpty() && edconfirmarsenha->text().isEmpty())
    behaviour_->markUnchanged();
}

bool TFrmAlterarSenha::readUser() {
  // Cleared first, so a failed query or an unmatched name never leaves a row from an earlier read.
  found_ = false;
  const QString user = Session::instance().user();
  QSqlQuery q;
  if (!dm().query(q, QStringLiteral("select codigo, nome, senha from usuarios where nome = ?"), {user})) return false;
  // The server's comparison ignores case and accents; the user is the row with exactly that name.
  while (q.next()) {
    if (q.value(1).toString() == user) {
      codigo_ = q.value(0);
      senha_ = q.value(2).toString();
      found_ = true;
      break;
    }
  }
  // True means only that the query ran; whether the user's row exists is in found_, which the
  // caller checks.
  return true;
}

bool TFrmAlterarSenha::currentMatches() {
  // Compared as the login compares them.
  return found_ && Scramble::matches(edsenhaatual->text(), senha_);
}

bool TFrmAlterarSenha::edsenhaatualExit() {
  // An empty field is let go unchecked; btconfirmarClick refuses it later.
  if (edsenhaatual->text().isEmpty()) return true;
  if (currentMatches()) {
    currentPassed_ = true;
    return true;
  }
  currentPassed_ = false;
  Messages::information(QStringLiteral("Senha Inválida"));
  // Clearing the wrong password and then calling forgetIfEmpty lets Cancelar close without asking
  // when nothing else was typed.
  edsenhaatual->clear();
  forgetIfEmpty();
  return false;
}

void TFrmAlterarSenha::btconfirmarClick() {
  // A current password already accepted on leaving its field is not compared again.
  if (!currentPassed_) {
    if (edsenhaatual->text().isEmpty() || !currentMatches()) {
      Messages::information(QStringLiteral("Senha Inválida"));
      edsenhaatual->clear();
      forgetIfEmpty();
      behaviour_->focusWithoutExit(edsenhaatual);
      return;
    }
    currentPassed_ = true;
  }
  // Both texts are scrambled before the comparison, and the scrambled form is what gets stored.
  const QString novaSenha = Scramble::scramble(ednovasenha->text());
  const QString confirmada = Scramble::scramble(edconfirmarsenha->text());
  if (novaSenha != confirmada) {
    Messages::information(QStringLiteral("Senhas diferentes"));
    // A mismatch clears all three fields and the check, so the user starts again from the current
    // password.
    for (QLineEdit *e : {edsenhaatual, ednovasenha, edconfirmarsenha}) e->clear();
    forgetIfEmpty();
    currentPassed_ = false;
    behaviour_->focusWithoutExit(edsenhaatual);
    return;
  }
  // An empty password would shut the user out: the login refuses to take one.
  if (confirmada.isEmpty()) {
    Messages::warning(QStringLiteral("Senha Obrigatória"));
    behaviour_->focusWithoutExit(ednovasenha);
    return;
  }
  // The row is read again so the update uses the code as it stands now; a user deleted meanwhile
  // is reported instead of updated.
  if (!readUser()) return;
  if (!found_) {
    Messages::warning(QStringLiteral("Usuário não cadastrado"));
    return;
  }
  // On a failed update the dialog stays open with what was typed.
  if (!dm().exec(QStringLiteral("update usuarios set senha = ? where codigo = ?"), {confirmada, codigo_})) return;
  senha_ = confirmada;
  // Marked unchanged before accept so the dialog closes with no pending change.
  behaviour_->markUnchanged();
  Messages::information(QStringLiteral("Senha alterada com Sucesso"));
  accept();
}
