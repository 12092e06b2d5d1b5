#include "app/terminal.h"

#include <termios.h>
#include <unistd.h>

namespace Terminal {

QString ask(QTextStream &in, QTextStream &out, const QString &prompt, bool hidden) {
  out << prompt << Qt::flush;
  termios saved{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden && tty) {
    termios quiet = saved;
    quiet.c_lflag &= ~ECHO;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const QString answer = in.readLine();
  if (hidden && tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // What the terminal did not echo ends its line here.
  if (hidden || !tty) out << Qt::endl;
  return answer;
}

}  // namespace Terminal
