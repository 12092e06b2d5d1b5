#include "app/quitsignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t signalCame = 0;

// Only what is safe inside a signal handler: a flag and one byte into the pipe.
void onSignal(int) {
  signalCame = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
}

}  // namespace

void QuitSignals::install() {
  // Close-on-exec: the server the program starts must not hold the pipe.
  if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

bool QuitSignals::received() { return signalCame != 0; }

void QuitSignals::quitEventLoop() {
  install();
  static QPointer<QSocketNotifier> notifier;
  if (notifier || wakePipe[0] < 0) return;
  notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::exit(0);
  });
}
