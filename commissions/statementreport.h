#pragma once

#include <QList>
#include <QString>

#include "commissions/core/statementimport.h"
#include "common/report/registry.h"

// "extrato-importado": the report of the last commission statement imported (the lines of `retorno`), as
// "Relatório" of "Baixar Extrato de Comissões" prints it: the lines left without a sale, or with
// --analise the lines whose base amount differs from the sale's, by proposal or by name.
namespace StatementReport {

// The column titles, as the report's header and the spreadsheet export print them.
const QStringList &headings();
// "Relatório de Comissões" or, analysing, "Relatório de Valores Divergentes: ...", with " - Seguradora: X"
// when an insurer is named.
QString title(bool analysis, const QString &insurer);
Report::Definition definition(const QString &title);
Report::MapSource rowsOf(const QList<Statement::ReportLine> &lines);

const Report::Declaration &declaration();

}  // namespace StatementReport
