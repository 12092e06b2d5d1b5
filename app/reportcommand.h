#pragma once

// velmora --relatorio NOME [filtros] --saida ARQUIVO --usuario NOME, and velmora --relatorios: a
// registered report (common/report/registry.h) written without a display, as its screen prints it,
// to a PDF (the printed pages), a CSV or a spreadsheet (the report as a table), by the output's
// extension. Exit codes: 0 written, 1 a failure (its message on standard error), 2 a wrong use.
namespace ReportCommand {

// Runs the command under a Qt Gui application of the offscreen platform (no display needed); the
// subsystems have registered their reports before.
int run(int argc, char *argv[]);

}  // namespace ReportCommand
