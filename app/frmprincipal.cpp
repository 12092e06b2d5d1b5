/*
 * Runs the program's main window: a menu bar and tool bar built from the mainMenu and
 * mainToolButtons tables, a status bar of fixed panels, and the login that follows the first
 * showing. Menu actions are kept in actions_ by path, and tool buttons trigger those same actions.
 * enableEntries greys both whenever the screen registry grows. A 100 ms timer refreshes the date
 * and time panels, and Session changes refresh the user and brokerage panels. A login that does
 * not succeed ends the program without the closing question.
 */
#include "app/frmprincipal.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/accessgate.h"
#include "app/frmbemvindo.h"
#include "app/messages.h"
#include "app/programlocale.h"
#include "app/screens.h"
#include "app/tdm.h"
#include "data/session.h"

const QString TFrmPrincipal::kBaseCaption = QStringLiteral("Velmora - Sistema Integrado de Gestão");

namespace {
// A function-local static shared by every window; setCaptionMark affects only titles set after it.
QString &captionMarkText() {
  static QString mark;
  return mark;
}
}  // namespace

void TFrmPrincipal::setCaptionMark(const QString &mark) { captionMarkText() = mark; }
QString TFrmPrincipal::captionMark() { return captionMarkText(); }

namespace {

// A status-bar panel keeps its width while there is room (widening for a text that would not fit, as a
// long date under a large font); on a narrow screen it gives up its spare room but never its text.
class Panel : public QLabel {
 public:
  Panel(int width, QWidget *parent) : QLabel(parent), width_(width) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setTextInteractionFlags(Qt::NoTextInteraction);
  }
  // A 50-pixel panel whose text needs 70 asks for 70.
  QSize sizeHint() const override {
    const QSize text = QLabel::sizeHint();
    return {qMax(width_, text.width()), text.height()};
  }

 private:
  int width_;
};

// By index: 0 date, 1 time, 2 the Usuário caption, 3 the user, 4 support, 5 version, 6 the filler,
// 7 the brokerage.
constexpr int kPanelWidths[TFrmPrincipal::kPanels] = {90, 85, 50, 140, 500, 250, 150, 50};

const QString kSupport = QStringLiteral("Suporte: procure o administrador do sistema da corretora");

QStyle::StandardPixmap toolIcon(int index) {
  static constexpr QStyle::StandardPixmap icons[] = {QStyle::SP_DirHomeIcon,         QStyle::SP_FileDialogDetailedView,
                                                     QStyle::SP_FileDialogListView,  QStyle::SP_ArrowDown,
                                                     QStyle::SP_FileDialogInfoView,  QStyle::SP_DialogApplyButton,
                                                     QStyle::SP_FileDialogNewFolder, QStyle::SP_FileIcon,
                                                     QStyle::SP_DialogCloseButton};
  // The icons repeat after nine: the tenth button gets the first again.
  return icons[index % (sizeof(icons) / sizeof(icons[0]))];
}

}  // namespace

TFrmPrincipal::TFrmPrincipal(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FrmPrincipal"));
  setWindowTitle(kBaseCaption + captionMark());
  // The whole screen even where no window manager honours the maximised state.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(Qt::WindowMaximized);

  auto *picture = new QLabel(QStringLiteral("Velmora"), this);
  picture->setObjectName(QStringLiteral("Image1"));
  QFont font = picture->font();
  font.setPointSize(font.pointSize() * 5);
  font.setBold(true);
  picture->setFont(font);
  picture->setAlignment(Qt::AlignCenter);
  picture->setEnabled(false);  // drawn greyed, as a background
  setCentralWidget(picture);

  // Order matters: tool buttons look up menu actions, and enableEntries needs both built.
  buildMenu();
  buildToolButtons();
  buildStatusBar();
  enableEntries();
  connect(&Screens::Registry::instance(), &Screens::Registry::added, this, &TFrmPrincipal::enableEntries);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TFrmPrincipal::Timer1Timer);
  Timer1->start();
  // Called once now so the date and time show before the first tick.
  Timer1Timer();

  connect(&Session::instance(), &Session::changed, this, &TFrmPrincipal::showLoginValues);
  showLoginValues();
}

void TFrmPrincipal::buildMenu() {
  // Submenus are kept by joined path such as "A > B", so each path is created once and a parent
  // exists before its child, since the path is walked from the top.
  QHash<QString, QMenu *> menus;  // by the joined path of menus
  for (const MenuEntry &entry : mainMenu()) {
    QMenu *menu = nullptr;
    QString key;
    for (const QString &name : entry.menus) {
      const QString parentKey = key;
      key = key.isEmpty() ? name : key + QStringLiteral(" > ") + name;
      QMenu *&slot = menus[key];
      if (!slot) {
        slot = parentKey.isEmpty() ? menuBar()->addMenu(name) : menus.value(parentKey)->addMenu(name);
        slot->setToolTipsVisible(true);  // "Em construção" over an entry not built yet
      }
      menu = slot;
    }
    if (entry.kind == MenuEntry::Kind::Separator) {
      // A separator with no menu path is dropped.
      if (menu) menu->addSeparator();
      continue;
    }
    // An entry with no menus becomes an action on the menu bar itself.
    QAction *action = menu ? menu->addAction(entry.caption) : menuBar()->addAction(entry.caption);
    connect(action, &QAction::triggered, this, [this, entry] { menuClick(entry); });
    // Keyed by path; a second entry with the same path replaces the first in the map.
    actions_.insert(entry.path(), action);
  }
}

void TFrmPrincipal::buildToolButtons() {
  auto *bar = addToolBar(QStringLiteral("Ferramentas"));
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  const QList<ToolButtonEntry> &entries = mainToolButtons();
  for (int i = 0; i < entries.size(); ++i) {
    const ToolButtonEntry &b = entries.at(i);
    auto *button = new QToolButton(bar);
    button->setObjectName(b.objectName);
    button->setText(b.caption);
    // The hint is a tool-tip: a status-bar message would take the place of the panels.
    button->setToolTip(b.hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(style()->standardIcon(toolIcon(i)));
    // Each button's entryPath must name a menu entry.
    QAction *entry = actions_.value(b.entryPath);
    Q_ASSERT(entry);
    // The button runs exactly what its menu entry runs, the gate included.
    connect(button, &QToolButton::clicked, entry, &QAction::trigger);
    bar->addWidget(button);
    toolButtons_.append({button, b});
  }
}

void TFrmPrincipal::buildStatusBar() {
  sb = statusBar();
  sb->setObjectName(QStringLiteral("sb"));
  sb->setSizeGripEnabled(false);
  for (int i = 0; i < kPanels; ++i) {
    auto *panel = new Panel(kPanelWidths[i], sb);
    panel->setObjectName(QStringLiteral("sbPanel%1").arg(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Permanent panels: no message shown in the bar (a menu's or a button's tip) ever hides them. The
    // empty panel takes the room left, so the others keep their places from the left.
    const bool filler = i == 6;
    // Only panel 6 stretches; the others stay at their hints.
    if (filler) panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sb->addPermanentWidget(panel, filler ? 1 : 0);
    panels_ << panel;
  }
  panels_[2]->setText(QStringLiteral("Usuário:"));
  panels_[4]->setText(kSupport);
}

void TFrmPrincipal::enableEntries() {
  static const QString building = QStringLiteral("Em construção");
  for (const MenuEntry &entry : mainMenu()) {
    if (entry.kind != MenuEntry::Kind::Screen) continue;
    QAction *action = actions_.value(entry.path());
    const bool built = Screens::has(entry.screen);
    // Only Screen entries are switched, each enabled exactly when its screen is registered.
    action->setEnabled(built);
    action->setToolTip(built ? QString() : building);
  }
  for (const auto &[button, b] : toolButtons_) {
    // A button follows its action, so it is disabled exactly when its menu entry is.
    const bool built = actions_.value(b.entryPath)->isEnabled();
    button->setEnabled(built);
    button->setToolTip(built ? b.hint : building);
  }
}

QString TFrmPrincipal::panelText(int index) const {
  // An index out of range gives an empty string.
  return index >= 0 && index < panels_.size() ? panels_.at(index)->text() : QString();
}

QAction *TFrmPrincipal::menuAction(const QString &path) const { return actions_.value(path); }

void TFrmPrincipal::showLoginValues() {
  panels_[3]->setText(Session::instance().user());
  panels_[7]->setText(Session::instance().brokerage());
}

void TFrmPrincipal::Timer1Timer() {
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  panels_[0]->setText(QStringLiteral("Data: ") + locale.toString(now.date(), QLocale::ShortFormat));
  panels_[1]->setText(QStringLiteral("Hora: ") + locale.toString(now.time(), ProgramLocale::longTimeFormat(locale)));
}

QString TFrmPrincipal::programFile() { return QCoreApplication::applicationDirPath() + QStringLiteral("/velmora"); }

QString TFrmPrincipal::versionText(const QString &programPath) {
  const QFileInfo file(programPath);
  // A missing file and an invalid modification time give two fixed texts; otherwise the version is
  // the file's modification stamp in short date and long time.
  if (!file.exists()) return QStringLiteral("Versão: Nome de Arquivo Inválido");
  const QDateTime modified = file.lastModified();
  if (!modified.isValid()) return QStringLiteral("Versão não Loc.");
  const QLocale locale;
  return QStringLiteral("Versão: ") + locale.toString(modified, locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                                                    ProgramLocale::longTimeFormat(locale));
}

void TFrmPrincipal::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Only the first showing starts the login.
  if (shown_) return;
  shown_ = true;
  // The login runs once the window stands on the screen and the event loop is running.
  QTimer::singleShot(0, this, &TFrmPrincipal::FormShow);
}

void TFrmPrincipal::FormShow() {
  // Anything but Accepted, such as leaving from the login, ends the program.
  if (Screens::open(new TFrmBemVindo(this)) != QDialog::Accepted) {
    endProgram();
    return;
  }
  loadCaption();
  // The version panel is filled only after a successful login.
  panels_[5]->setText(versionText(programFile()));
}

void TFrmPrincipal::loadCaption() {
  QSqlQuery q;
  if (!dm().query(q, QStringLiteral("SELECT fantasia FROM parametros LIMIT 1"))) return;
  // No parametros row leaves the name empty, giving the base, ": " and the mark; a failed query
  // leaves the title as it was.
  const QString fantasia = q.next() ? q.value(0).toString() : QString();
  setWindowTitle(kBaseCaption + QStringLiteral(": ") + fantasia + captionMark());
}

void TFrmPrincipal::menuClick(const MenuEntry &entry) {
  switch (entry.kind) {
    case MenuEntry::Kind::Screen: {
      if (!AccessGate::allows(entry.right, entry.rule)) return;
      // An entry whose screen is not registered is disabled; should it run all the same, it opens nothing.
      QDialog *screen = Screens::create(entry.screen, this);
      if (!screen) return;
      // An entry's title replaces the screen's own.
      if (!entry.title.isEmpty()) screen->setWindowTitle(entry.title);
      Screens::open(screen);
      return;
    }
    case MenuEntry::Kind::Reconnect:
      dm().conectarBD();
      return;
    case MenuEntry::Kind::EndSpreadsheets:
      dm().finalizarExcel();
      return;
    case MenuEntry::Kind::Quit:
      close();
      return;
    case MenuEntry::Kind::NoAction:
    case MenuEntry::Kind::Separator:
      return;
  }
}

void TFrmPrincipal::endProgram() {
  askOnClose_ = false;
  // askOnClose_ is cleared first so closeEvent lets the window go without the question; exit(0)
  // then ends the event loop.
  close();
  QCoreApplication::exit(0);
}

void TFrmPrincipal::closeEvent(QCloseEvent *event) {
  // Refusing keeps the window and the program running.
  if (askOnClose_ && !Messages::confirm(QStringLiteral("Deseja sair do sistemas"))) {
    event->ignore();
    return;
  }
  event->accept();
}
