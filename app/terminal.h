#pragma once

#include <QString>
#include <QTextStream>

// Questions the command-line commands ask on the terminal.
namespace Terminal {

// Writes `prompt` to `out` and reads one line from `in`; a hidden answer is not echoed. Use one reader
// for all the answers: a second stream over standard input would miss what the first one had already
// read ahead from a pipe.
QString ask(QTextStream &in, QTextStream &out, const QString &prompt, bool hidden);

}  // namespace Terminal
