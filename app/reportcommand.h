#pragma once

#include <QStringList>
#include <QTextStream>

// velmora --relatorio NOME [filtros] --saida ARQUIVO --usuario NOME, and velmora --relatorios: a
// registered report (common/report/registry.h) written without a display, as its screen prints it,
// to a PDF (the printed pages), a CSV or a spreadsheet (the report as a table), by the output's
// extension. Exit codes: 0 written, 1 a failure (its message on standard error), 2 a wrong use.
namespace ReportCommand {

// Runs the command under a Qt Gui application of the offscreen platform (no display needed); the
// subsystems have registered their reports before.
int run(int argc, char *argv[]);

// Any command that draws pages (a PDF to write or to send) run the same way: under a Qt Gui application
// of the offscreen platform, on the program's arguments without the program's name.
int drawing(int argc, char *argv[], int (*command)(const QStringList &arguments, QTextStream &out, QTextStream &err));

}  // namespace ReportCommand
