#pragma once
// The production reports' rows: the health-plan sales (PME, Individual/Adesão) and the Auto/RE/Consórcio/
// Vidas sales of a period, sale by sale or summed per operator, with the filters of their screens. Every
// name typed is looked up with a bound parameter and a name no row has is refused with the screen's
// message; the statements bind every value.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace ProductionQuery {

enum class Kind { Pme, Individual, AutoRe };

// What the individual screen's "Relatório" lists: GERAL both lines, INDIVIDUAL line "02", ADESÃO line "05".
enum class Line { Geral, Individual, Adesao };

struct Period {
  QDate start, end;
  bool isSet() const { return start.isValid() && end.isValid(); }
  // One date filled and the other not: refused with kFillPeriod.
  bool isHalf() const { return start.isValid() != end.isValid(); }
};

struct Filter {
  Kind kind = Kind::Pme;
  Line line = Line::Geral;     // Individual
  QString branch;              // Auto: one of branches()
  Period entry;                // Individual: the day the sale was keyed in (data_operacao)
  Period sale;                 // producao
  Period cover;                // efetivacao
  QString insurer;             // clientes.fantasia
  QString product;             // produtos.nome
  QString administrator;       // adma.nome
  QString seller;              // fornecedores.apelido of the seller (the screens' "Produtor"/"Vendedor")
  QString producer;            // fornecedores.fantasia of the pass-through producer ("Repasse")
  QString supervisor;          // fornecedores.apelido
  QString status;              // statusprop.nome; Auto: an entry of autoStatuses() or its two digits
  QString livesFrom, livesTo;  // PME, as typed: a text that is no whole number counts as 0
};

inline const QString kFillPeriod = QStringLiteral("Preencha o Período!");
inline const QString kChooseBranch = QStringLiteral("Escolha um Ramo!!!");

// The Auto screen's branches and its fixed statuses ("06-SINISTRO" selects status 6).
QStringList branches();
QStringList autoStatuses();
// The individual screen's report types, as its list shows them.
QStringList lines();
Line lineOf(const QString &text);  // "ADESÃO", "ADESAO" (any case) and the rest; GERAL otherwise

// Checks the filter (periods, the branch, the names) against the database. False with the message
// the screen shows.
bool check(QSqlDatabase db, const Filter &filter, QString *error);

// The sale-by-sale rows in the printed order. PME: codigo, tipo, proposta, contrato, contratoii,
// vendedor, producao, efetivacao, vlrcomissionado, vlrparcelas, v18, v23, apelido (seller), fantasia
// (operator), nome (product), nomesegurado, fone1, cnpj_cpf, email, produtor, adm_super, repasse (the
// producer's fantasia), repasseapelido, supervisor, titulares (its holders). Individual: codigo, proposta, vendedor,
// produtor, producao, efetivacao, vlrcomissionado, vidas, apelido, fantasia, nome, nomesegurado, fone1,
// cnpj_cpf, email, repasse (the producer's apelido). Auto: the sale's columns, apolice (its contrato),
// nomeseguradora, nomevendedor, nomecliente.
bool saleRows(QSqlDatabase db, const Filter &filter, QList<QVariantMap> *rows, QString *error);

// One row per operator, the largest amount first: fantasia, qtd, total; PME also vidas (its ten lives
// counters) and vidasresumo (its health and dental lives, what the summary adds up).
bool operatorRows(QSqlDatabase db, const Filter &filter, QList<QVariantMap> *rows, QString *error);

// The titles the reports print, made of the base title and the filters filled.
QString saleTitle(const Filter &filter);
QString operatorTitle(const Filter &filter);

// The cells of a sale-by-sale row in the spreadsheet "adesao.xlsx", by column (from 1).
QMap<int, QVariant> sheetCells(Kind kind, const QVariantMap &row);
// The first row written in that spreadsheet (the rows above hold the template's headings).
constexpr int kFirstSheetRow = 7;

}  // namespace ProductionQuery
