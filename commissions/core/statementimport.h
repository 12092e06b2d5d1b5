#pragma once
// The commission statement import: a statement read whole into `retorno` (or not at all), kept there with
// its batch, its lines
// grouped, each group matched to its sale, credited to the producer at most once per (operator, sale,
// installment) and its installment settled, every group written whole or not at all. One import runs at
// a time on the server.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

#include "commissions/core/statementlayouts.h"
#include "common/money.h"

namespace Statement {

// The text said to a second workstation that starts an import while one runs.
inline const QString kImportRunning = QStringLiteral("Há outra importação em andamento.");
// The run lease an import holds (RunLease): `retorno` is shared by the workstations of one database,
// while other databases on the same server import on their own.
inline const QString kImportRunName = QStringLiteral("importacao-extrato");

struct ImportOptions {
  Layout layout;
  QString path;               // the statement file
  QDate creditDate;           // "Data Crédito"
  int operatorCode = 0;       // the chosen insurer's clientes.codigo, 0 for none
  int administratorCode = 0;  // the chosen administrator's adma.codigo, 0 for none
  Money operatorFee;          // the chosen insurer's taxaInd
  QString account;            // contascorrente.conta credited; empty: none
  bool analysis = false;      // read and compare with the sales' commissionable amounts only
  bool reimport = false;      // import a statement whose file was imported before (and not undone)
  int groupsPerTransaction = 1000;
  QDate today = {};  // the day the import runs, the date of its ledger entries; invalid: the workstation's date
};

struct ImportSummary {
  int lines = 0;                // lines kept in retorno
  int groups = 0;               // groups settled
  QMap<QString, int> outcomes;  // groups per final outcome
  int credits = 0;
  Money credited;
  int divergent = 0;  // analysis: lines whose base differs from the sale's amount
  int batch = 0;      // lote_extrato.lote of the import, 0 for the analysis read
};

// What the import tells while it runs: a text for the panel, and the groups done of the total (total 0
// while reading).
using ImportProgress = std::function<void(const QString &text, int done, int total)>;

// Runs the import (or the analysis read) on `db`; an import is one batch (lote_extrato), its number in
// summary->batch. False with the message in *error: the same file imported before in a batch that stands,
// unless `reimport`; a statement that cannot be read — a cell that is no number, no date (an empty date
// cell too), an installment beyond an int, an amount or a group's sum beyond the money limit — (nothing
// is stored or credited), another import running, or a database
// failure (the groups settled until then stay, the rest untouched, and a re-run completes them). Groups are
// settled in key order, then installment; a group with a negative base or paid amount is a reversal
// ("ESTORNO"): nothing credited or settled.
bool runImport(QSqlDatabase db, const ImportOptions &options, ImportSummary *summary, QString *error,
               const ImportProgress &progress = {});

// What an import did, as the screen shows it at its end and the command prints it, one line each: the
// lines read; the groups per outcome ("ESTORNO" always among them); the credits and their total. For
// the analysis read, the lines read and the divergent ones.
QString summaryText(const ImportSummary &summary, bool analysis);

// The chosen names as the screen and the command look them up: an insurer by trade name, an administrator
// by name among the active ones, an account by description. False with the screen's message.
bool findInsurer(QSqlDatabase db, const QString &fantasia, int *code, Money *fee, QString *error);
bool findAdministrator(QSqlDatabase db, const QString &nome, int *code, QString *error);
bool findAccount(QSqlDatabase db, const QString &descricao, QString *conta, QString *error);
// The route of an import: the insurer's layout (with its code and fee), else the administrator's (with its
// code), else the generic administrators' layout. False with the message for a name not registered or
// without a layout.
bool chooseRoute(QSqlDatabase db, const QString &insurer, const QString &administrator, bool pme, bool newHumana,
                 ImportOptions *options, QString *error);
// The description of the parameters' bank account, empty when none is set.
QString defaultAccountDescription(QSqlDatabase db);

// The batch whose lines the last statement read stored (the line stored last); none when that read was an
// analysis (or nothing was ever read).
bool lastReadBatch(QSqlDatabase db, std::optional<int> *batch, QString *error);

// One line of the statement report, from the last statement read: the lines without sale ("NÃO LOC."), or
// in analysis the lines whose base amount differs from the sale's commissionable amount to the centavo; by
// proposal and installment or by name.
struct ReportLine {
  QDate dataPgto;
  Money valorBase;
  Money vlrComissionado;
  QDate dataBaixa;
  Money valorDoc;
  QString apolice;
  int parcela = 0;
  QString nome;
};
bool reportLines(QSqlDatabase db, bool analysis, bool byName, QList<ReportLine> *lines, QString *error);

}  // namespace Statement
