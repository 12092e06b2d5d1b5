#pragma once

#include <QString>
#include <QTextStream>

#include <memory>

#include "app/config.h"
#include "data/connection.h"
#include "demo/core/demobuilder.h"

class Progress;
class QDialog;
class QLabel;
class QProgressBar;
class Startup;

// `velmora --demo`: the program on the demo brokerage, in a database of its own (velmora_demo) on the
// embedded server or on the configured one, created and filled on first use and opened as it is after.
namespace Demo {

// What the login window says on the demo brokerage.
inline const QString kLoginHint = QStringLiteral("Demonstração: usuário ADMIN, senha ADMIN");

// What a preparation did.
struct Prepared {
  bool built = false;  // the demo was (re)built now; false when a finished demo was found
  qint64 milliseconds = 0;
};

// Makes the demo database at `settings` ready: created with the schema when missing, built when it holds
// no finished demo (a build cut short is thrown away and made again), dropped and built again with
// `recreate`. Only the demo's own database is ever dropped. Progress goes to `progress`; false with the
// message in *error. `plan`: how much a build writes.
// One preparation at a time on a server (the lock kBuildLock): a copy started while another prepares
// waits for it, up to `waitSeconds`, and then opens what that one built; after the wait it gives kBusy.
bool prepareDatabase(const ConnectionSettings &settings, bool recreate, const Progress &progress, Prepared *prepared,
                     QString *error, const Plan &plan = {}, int waitSeconds = 300);
inline const QString kBuildLock = QStringLiteral("velmora_demo_build");
inline const QString kBusy = QStringLiteral(
    "Outra cópia do Velmora está criando a demonstração. Tente de novo quando ela terminar.");

// The demo's documents folder, Velmora/Demonstração under the user's documents, apart from the brokerage's
// own; the program on the demo finds every documents folder there.
QString documentsFolder();
// The folder the demo's statements are written to, one sub-folder per operator, where the statement
// import of the program on the demo lists them: Extratos in the demo's documents folder.
QString statementsFolder();

// The configuration of the program on the demo: the configured server's database replaced by the demo's.
AppConfig demoConfig(AppConfig config);

// The build's progress in a window, for the program started from the desktop where no terminal shows it:
// the step and how far it is (through the screens' Progress), shown at the first step it is told and gone
// with this object.
class ProgressWindow {
 public:
  ProgressWindow();
  ~ProgressWindow();
  void tell(const QString &step, int done, int total);
  QDialog *dialog() const { return dialog_.get(); }
  QLabel *text() const { return text_; }
  QProgressBar *gauge() const { return gauge_; }

 private:
  std::unique_ptr<QDialog> dialog_;
  QLabel *text_ = nullptr;
  QProgressBar *gauge_ = nullptr;
  std::unique_ptr<::Progress> progress_;  // the screens' text and gauge, not the build's callback
  QString step_;
};

// Points the start of the program at the demo database, prepared before the program opens it (progress
// and the time it took on `err`, and in a ProgressWindow), and its documents folders at the demo's; marks the window's caption.
void useDemoDatabase(Startup &startup, bool recreate, QTextStream &err);

}  // namespace Demo
