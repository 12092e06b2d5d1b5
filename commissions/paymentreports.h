#pragma once

#include <QDate>
#include <QString>

#include "commissions/core/producerpayments.h"
#include "common/report/registry.h"
#include "common/report/report.h"
#include "common/spreadsheet/templateexport.h"

// The printed pieces of the producers' payment: the detailed list of the entries by producer and the
// payment report, both over the rows of ProducerPayments.
namespace PaymentReports {

inline const QString kCaption = QStringLiteral("Relatório - Pagamento dos Repasses");

// "Data do Pagamento: dd/mm/aaaa" (the date left out when none was given).
QString detailedTitle(const QDate &paymentDate);
// "Pagamento dos Repasses em dd/mm/aaaa", then " - Filial: " and the insurer when one is chosen.
QString paymentTitle(const QDate &paymentDate, const QString &insurer);

// Landscape A4 over ProducerPayments::detailed, grouped by producer: the producer and its bank, the
// title and the headings; a line per entry with "Recebido"; the producer's totals and "Valor a Receber:".
Report::Definition detailed(const QString &title);
// Portrait A4 over ProducerPayments::perInsurer, grouped by producer: a line per insurer, the producer's
// totals, then "Total Geral:" and "Total à Pagar:".
Report::Definition payment(const QString &title);

// The bank payment spreadsheet written into `sheet` (a copy of "base.xlsx"): row 1 the headings "Data",
// "Nome do Repasse", "Banco", "Agência", "Conta", "Tipo", "Valor", "Chave PIX"; from row 2 a row per
// producer of ProducerPayments::bankSheet. *rows gets how many. False with the server's message.
bool fillBankSheet(QSqlDatabase db, const ProducerPayments::Filter &filter, const QDate &paymentDate,
                   Spreadsheet::TemplateExport *sheet, int *rows, QString *error);

// The report values' filter and names: --de, --ate, --seguradora, --administradora, --repasse (trade
// name, name, nickname), --antecipacao or --nao-antecipacao, --docorigem, --parcela.
bool filterOf(QSqlDatabase db, const Report::Values &values, ProducerPayments::Filter *filter, QString *error);

// "repasses-detalhado": the detailed list as "Visualizar" previews it.
const Report::Declaration &detailedReport();
// "pagamento-repasses": the payment report of a payment date (reads; pays nothing).
const Report::Declaration &paymentReport();

}  // namespace PaymentReports
