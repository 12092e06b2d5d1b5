/*
 * The login window shown before the program opens. Both fields are forced to upper case. An event
 * filter on them turns Escape into leaving, Enter into moving to the next field, and loss of focus
 * into that field's check. The user name is looked up, and the password is checked with
 * UserLogin::accepts, which on success logs into Session and accepts. redirecting_ suppresses
 * these checks while the code moves focus itself, and finishing_ suppresses them once the window
 * is closing. done, reject and closeEvent keep the window open except after a login or leave(),
 * and leftProgram_ tells the caller which happened.
 */
#include "app/frmbemvindo.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/tdm.h"
#include "data/session.h"

namespace {

const QString kHint = QStringLiteral("Pressione ESC para sair");

// Upper-case typing that keeps the cursor where it was.
void forceUpperCase(QLineEdit *edit) {
  // textEdited is emitted only for the user's own edits, not for setText, so rewriting the text
  // here does not trigger the handler again.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
  });
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A function-local static. The constructor reads it, so setHint must be called before the window
// is built for the hint label to appear.
QString &hintText() {
  static QString hint;
  return hint;
}

}  // namespace

void TFrmBemVindo::setHint(const QString &hint) { hintText() = hint; }

TFrmBemVindo::TFrmBemVindo(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmBemVindo"));
  setWindowTitle(QStringLiteral("Bem Vindo"));
  // A title but no system buttons: the window is left by logging in or by ESC.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto *picture = new QLabel(QStringLiteral("Velmora"), this);
  picture->setObjectName(QStringLiteral("picture"));
  QFont logo = picture->font();
  logo.setPointSize(logo.pointSize() * 3);
  logo.setBold(true);
  picture->setFont(logo);
  picture->setAlignment(Qt::AlignCenter);
  picture->setMinimumHeight(90);

  edusuario = new QLineEdit(this);
  edusuario->setObjectName(QStringLiteral("edusuario"));
  edusuario->setMaxLength(30);
  edusuario->setToolTip(kHint);
  forceUpperCase(edusuario);

  edsenha = new QLineEdit(this);
  edsenha->setObjectName(QStringLiteral("edsenha"));
  edsenha->setEchoMode(QLineEdit::Password);
  edsenha->setToolTip(kHint);
  forceUpperCase(edsenha);

  auto *fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("USUÁRIO"), this), 0, 0);
  fields->addWidget(edusuario, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("SENHA"), this), 1, 0);
  fields->addWidget(edsenha, 1, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(picture);
  layout->addLayout(fields);
  if (!hintText().isEmpty()) {
    auto *hint = new QLabel(hintText(), this);
    hint->setObjectName(QStringLiteral("lbdica"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
  }
  setTabOrder(edusuario, edsenha);

  edusuario->installEventFilter(this);
  edsenha->installEventFilter(this);
  // The size is fixed at the layout's natural size, but at least 360 pixels wide.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TFrmBemVindo::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centred on the primary screen's available area; with no screen, the position is left as it is.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  edusuario->setFocus(Qt::OtherFocusReason);
}

bool TFrmBemVindo::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
      leave();
      return true;
    }
    if (isEnter(key)) {
      // Enter moves on as Tab does; from the password field that is back to the user field.
      focusNextChild();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && !redirecting_ && !finishing_) {
    // Another window taking the focus (a message box, the desktop) does not leave the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
      if (watched == edusuario)
        edusuarioExit();
      else if (watched == edsenha)
        edsenhaExit();
    }
  }
  // The event is still passed on, so the focus change itself goes ahead.
  return QDialog::eventFilter(watched, event);
}

void TFrmBemVindo::focusWithoutExit(QWidget *widget) {
  // The flag is set only around the setFocus call, so the focus-out it causes synchronously is
  // ignored.
  redirecting_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  redirecting_ = false;
}

bool TFrmBemVindo::lookUp(const QString &name, UserLogin::StoredUser *row) {
  QString error;
  // On a failed lookup the error is shown here, so callers only have to stop.
  if (UserLogin::find(dm().database(), name, row, &error)) return true;
  Messages::error(error);
  return false;
}

void TFrmBemVindo::edusuarioExit() {
  const QString name = edusuario->text();
  if (name.isEmpty()) return;
  UserLogin::StoredUser row;
  if (!lookUp(name, &row)) return;
  // A lookup error leaves the focus where it was; only an unknown name brings it back to the user
  // field.
  if (!row.found) {
    Messages::warning(QStringLiteral("Usuário não cadastrado"));
    focusWithoutExit(edusuario);
  }
}

void TFrmBemVindo::edsenhaExit() {
  const QString name = edusuario->text();
  const QString typed = edsenha->text();
  if (name.isEmpty() && typed.isEmpty()) {
    leave();  // tabbing through both fields without typing leaves the system
    return;
  }
  if (typed.isEmpty()) {
    Messages::warning(QStringLiteral("Senha Obrigatória"));
    focusWithoutExit(edsenha);
    return;
  }
  UserLogin::StoredUser row;
  // With no name, no lookup happens and a default StoredUser reaches accepts.
  if (!name.isEmpty() && !lookUp(name, &row)) {
    focusWithoutExit(edsenha);  // the typed password stays for another try
    return;
  }
  // The field keeps what was typed, never its scramble: a second attempt scrambles what is typed then.
  if (!UserLogin::accepts(row, typed)) {
    Messages::warning(QStringLiteral("Acesso não permitido"));
    edsenha->clear();
    focusWithoutExit(edusuario);
    return;
  }
  Session::instance().login(name, QStringLiteral("1"));
  accept();
}

void TFrmBemVindo::leave() {
  leftProgram_ = true;
  // leftProgram_ is set before done so that done lets the rejection through.
  done(QDialog::Rejected);
}

void TFrmBemVindo::done(int result) {
  // Only a successful login or leaving the program closes the window.
  if (result == QDialog::Accepted || leftProgram_) {
    // finishing_ is set before QDialog::done, so the focus-outs from hiding run no checks and
    // closeEvent lets the close through.
    finishing_ = true;
    QDialog::done(result);
  }
}

// QDialog calls reject on Escape and on close requests; it does nothing here, so only leave() can
// end the window without a login.
void TFrmBemVindo::reject() {}

void TFrmBemVindo::closeEvent(QCloseEvent *event) {
  // A close request from the window system is ignored until done has started finishing the dialog.
  if (finishing_)
    QDialog::closeEvent(event);
  else
    event->ignore();
}
