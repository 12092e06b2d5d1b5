#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "common/money.h"

// The Auto/RE/Consórcio/Vidas commission report: the sales of one line of business sold in a period,
// the commission each earns on its net premium and how it is split between the producer, the taxes,
// the general manager and the brokerage. Before listing, the report rewrites each listed sale's
// first-installment percentage from the seller commission table.
namespace AutoReCommission {

// The lines of business the report offers, as the screen lists them.
QStringList lines();
// The sale code of a line: "AUTO" 03, "EMPRESARIAL" and "RE" 04 (the sales screen stores both as RE),
// "CONSORCIO" 06, any "VIDA..." 07; empty for any other text.
QString lineCode(const QString &line);
// "Relatório de Comissões de Auto em <start> à <end>", with " - Seguradora: <insurer>" when one is
// chosen; the dates as given. Empty for a line the report does not know.
QString title(const QString &line, const QString &start, const QString &end, const QString &insurer = {});

struct Filter {
  QDate start, end;  // production period, both ends included
  QString line;      // one of lines()
  QString insurer;   // the insurer's trade name (clientes.fantasia); empty for every insurer
};

struct Statement {
  QString sql;
  QVariantList values;
};

// The listed sales with their insurer, seller and insured party, ordered by production date and
// proposal; every value bound. An insurer name that matches no insurer lists nothing.
Statement listing(const Filter &filter);

// The split of one sale's commission. K = premium × (comA − descA) / 100; the producer takes 70 % of
// it; of the brokerage's 30 % the taxes take txadm %, the general manager comga % of what is left, and
// the brokerage keeps the rest. Each part is rounded to the centavo once, and the parts always add up
// to the commission.
struct Split {
  Money commission, producer, tax, manager, brokerage;
};
Split split(Money premium, double comA, double descA, double txadm, double comga);

// The two percentages of the parameters row the split uses.
struct Rates {
  double txadm = 0;  // taxes and administration
  double comga = 0;  // general manager
};
bool rates(QSqlDatabase db, Rates *rates, QString *error);

// The audit row of one rewritten sale.
inline const QString kRotina = QStringLiteral("COMISSÃO");
QString auditHistory(const QString &proposal);

// Sets com1 of every sale the filter lists to the com1 of the first row of com_prod_filial for its
// insurer, seller and product, or 0 when there is none. Only sales whose com1 changes are written, each
// with an audit row ("COMISSÃO", "A"), all in one transaction. *changed (when given) counts them.
bool rewriteFirstRates(QSqlDatabase db, const Filter &filter, int *changed, QString *error);

// The report's rows, after the rewrite: one map per sale with nomecliente, nomeseguradora, veiculo,
// proposta, efetivacao, vlrcomissionado, comA, descA and the split as comissao, produtor, imposto,
// gergeral and corretora (amounts as stored doubles of whole centavos).
bool reportRows(QSqlDatabase db, const Filter &filter, QList<QVariantMap> *rows, QString *error);

}  // namespace AutoReCommission
