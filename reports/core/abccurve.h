#pragma once
// The ABC curves: the sellers (or pass-through producers) ranked by the commissionable amount of a
// period's sales, largest first, with each one's share of the total, the cumulative share and its class
// (A up to 80 % of the total, B up to 95 %, C the rest; a seller whose own amount crosses a limit
// belongs to the class he starts in).
//
// Three curves: the health plans other than company plans ("Individual/Adesão", by report choice), the
// company plans ("PME"), and one insurance line of the Auto screen ("Ramo"). Each ranking is one
// statement with every typed name bound; nothing is written, so any number of workstations may rank at
// once.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "common/money.h"

namespace AbcCurve {

enum class Curve { Individual, Pme, Auto };

// The screen's fields. Names are as typed (a name must equal a stored name in full, without regard to
// case); an empty name filters nothing.
struct Filter {
  QDate start, end;          // the period, both ends included; both are required
  bool effective = false;    // "Efetivação": the period applies to efetivacao, else to producao
  bool bySeller = false;     // Tipo "Produtor": one line per seller; else per producer ("Repasse")
  QString report;            // Individual/Adesão: "GERAL" (also when empty), "INDIVIDUAL" or "ADESÃO"
  QString line;              // Auto: the "Ramo" text
  QString insurer;           // clientes.fantasia
  QString administrator;     // adma.nome (active ones)
  QString producer;          // "Repasse": fornecedores.fantasia
  QString seller;            // "Produtor": fornecedores.apelido
  QString supervisor;        // fornecedores.apelido
  QString status;            // statusprop.nome (active ones)
  QString channel;           // Auto: canalvendas.descricao
  QString origin;            // Auto: origemvendas.descricao
};

struct Entry {
  int code = 0;       // fornecedores.codigo
  QString name;       // trade name (Repasse), nickname (Produtor) or full name (Auto)
  Money amount;       // sum of vlrcomissionado
  qint64 lives = 0;   // health curves: vidas, or v18 + v23 for PME
  double share = 0;       // percent of the total; 0 when the total is not positive
  double cumulative = 0;  // percent of the total up to and including this one
  QString grade;          // "A", "B" or "C"; empty when the total is not positive
};

struct Ranking {
  QString title;
  QString heading;  // the first column: "Repasse" or "Produtor"
  QList<Entry> entries;  // largest amount first; equal amounts by name, then code
  Money total;
  // The lives of every ranked sale as the summary prints it; empty when nothing matched.
  QString livesTotal;
};

// The items of the Auto screen's "Ramo" and the report choices of the Individual/Adesão screen.
QStringList autoLines();
QStringList reportChoices();

// The label of a "Ramo" text: "Auto", "RE", "Consórcio" or "Vidas" (any text beginning with "VIDA");
// any other text is "RE".
QString lineLabel(const QString &line);

// The title the report prints, from the fields as typed (dates dd/mm/yyyy).
QString title(Curve curve, const Filter &filter);

// The refusal of the fields before anything is run: "Escolha um Ramo!!!" (Auto), "Preencha o Período!",
// "Data inferior à data inicial de pesquisa!!"; empty when the fields may be run.
QString refusal(Curve curve, const Filter &filter);

// Shares, cumulative shares and classes of entries already in ranking order, from exact centavos.
void grade(QList<Entry> *entries);

// Runs the curve. False with the refusal, the "... não Cadastrado(a)!" message of a name that matches
// no row, or the server's text.
bool rank(QSqlDatabase db, Curve curve, const Filter &filter, Ranking *ranking, QString *error);

}  // namespace AbcCurve
