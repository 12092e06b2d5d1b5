/*
 * Checks a report filter, turns it into SQL conditions with their bound values, splices them into
 * a per-kind SELECT and reads the result into maps keyed by column name. Both saleRows and
 * operatorRows call check first, then whereOf, whose Where keeps conditions and values in the same
 * order. For PME, operatorRows also adds exclusions found by leaveOutMissing before running its
 * grouped query. The title functions and sheetCells only read the filter or a row and never query
 * the database.
 */
#include "reports/core/productionquery.h"

#include "common/money.h"
#include "data/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ProductionQuery {

namespace {

// Two-digit day and month and a four-digit year, separated by slashes; periodText and the titles
// use it.
QString shown(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// A lives bound as the screen reads it: a whole number, 0 when it is none.
int wholeOrZero(const QString &typed) {
  bool ok = false;
  // " 12 " gives 12, while "12a" or an empty text fails toInt and gives 0.
  const int n = typed.trimmed().toInt(&ok);
  return ok ? n : 0;
}

// A text of blanks counts as empty, so a field of spaces applies no filter and adds nothing to a
// title.
bool filled(const QString &text) { return !text.trimmed().isEmpty(); }

// The two digits that open an Auto status entry ("06-SINISTRO", or "06" alone); -1 when there are none.
int autoStatusCode(const QString &status) {
  const QString t = status.trimmed();
  // "06-SINISTRO" and "06" give 6; "6", "06X" and "6-" give -1 because the first two characters
  // must be digits and a third, if any, must be a hyphen.
  if (t.size() < 2 || !t.at(0).isDigit() || !t.at(1).isDigit() || (t.size() > 2 && t.at(2) != u'-')) return -1;
  return t.left(2).toInt();
}

// The fixed entry of an Auto status code, for the title; the text as given when the list lacks it.
QString autoStatusEntry(const QString &status) {
  const int code = autoStatusCode(status);
  // "06" has code 6 and returns "06-SINISTRO". A code that no entry has, such as 99 from "99",
  // falls through and returns the text as typed.
  for (const QString &entry : autoStatuses())
    if (autoStatusCode(entry) == code) return entry;
  return status.trimmed();
}

// Geral breaks out of the switch so that both lines are listed.
QString lineCondition(Line line) {
  switch (line) {
    case Line::Individual:
      return QStringLiteral("S.tipo = '02'");
    case Line::Adesao:
      return QStringLiteral("S.tipo = '05'");
    case Line::Geral:
      break;
  }
  return QStringLiteral("S.tipo IN ('02', '05')");
}

// The line of business of an Auto branch; empty for a branch the screen does not list.
QString branchCode(const QString &branch) {
  // Compared after trimming and upper-casing. EMPRESARIAL and RE share "04", and every text
  // starting with VIDA gives "07", so both Vida entries of branches() map to the same code.
  const QString b = branch.trimmed().toUpper();
  if (b == QLatin1String("AUTO")) return QStringLiteral("03");
  if (b == QLatin1String("EMPRESARIAL") || b == QLatin1String("RE")) return QStringLiteral("04");
  if (b == QLatin1String("CONSORCIO")) return QStringLiteral("06");
  if (b.startsWith(QLatin1String("VIDA"))) return QStringLiteral("07");
  return {};
}

QString kindCondition(const Filter &f) {
  switch (f.kind) {
    case Kind::Pme:
      return QStringLiteral("S.tipo = '01'");
    case Kind::Individual:
      return lineCondition(f.line);
    case Kind::AutoRe:
      break;
  }
  // The branch code is written into the SQL text, not bound. The callers reach this only after
  // check has refused a branch with no code, so it is one of the four fixed codes.
  return QStringLiteral("S.tipo = '%1'").arg(branchCode(f.branch));
}

// A name typed into a filter, the look-up that finds its rows and the refusal when none has it.
struct Name {
  // Points into the Filter passed to namesOf, so a Name is valid only while that filter lives;
  // check uses the list within the same call.
  const QString *text;
  const char *lookup;
  QString unknown;
};

// The order here is the order check tests the names in, so it decides which message is shown
// first. Auto/RE checks only the insurer and the seller.
QList<Name> namesOf(const Filter &f) {
  const bool pme = f.kind == Kind::Pme;
  QList<Name> names{
      {&f.insurer, "SELECT 1 FROM clientes WHERE fantasia = ? LIMIT 1", QStringLiteral("Seguradora não Cadastrada!")},
      {&f.seller, "SELECT 1 FROM fornecedores WHERE apelido = ? LIMIT 1",
       pme ? QStringLiteral("Vendedor não Cadastrado!") : QStringLiteral("Vendedor não Cadastrada!")}};
  if (f.kind == Kind::AutoRe) return names;
  names += {
      {&f.administrator, "SELECT 1 FROM adma WHERE nome = ? LIMIT 1", QStringLiteral("Administradora não Cadastrada!")},
      {&f.producer, "SELECT 1 FROM fornecedores WHERE fantasia = ? LIMIT 1", QStringLiteral("Repasse não Cadastrado!")},
      {&f.supervisor, "SELECT 1 FROM fornecedores WHERE apelido = ? LIMIT 1",
       QStringLiteral("Supervisor não Cadastrado!")},
      {&f.product, "SELECT 1 FROM produtos WHERE nome = ? LIMIT 1", QStringLiteral("Produto não Cadastrado!")},
      {&f.status, "SELECT 1 FROM statusprop WHERE nome = ? LIMIT 1", QStringLiteral("Status não Cadastrado!")}};
  return names;
}

// The conditions and their values, in the order the values are bound.
class Where {
 public:
  // Each condition starts with " AND " so it can follow "WHERE 1 = 1". Values are appended in call
  // order, which matches the order of the placeholders because each condition's values are listed
  // in its own placeholder order.
  void add(const QString &condition, const QVariantList &values = {}) {
    m_sql += QStringLiteral(" AND ") + condition;
    m_values += values;
  }
  void period(const QString &column, const Period &p) {
    // A half-filled period adds nothing here; check refuses it before any report runs.
    if (p.isSet()) add(column + QStringLiteral(" BETWEEN ? AND ?"), {p.start, p.end});
  }
  // A name's rows, found by the same bound name the check looked up.
  void name(const QString &column, const QString &text, const QString &lookup) {
    // For example, "S.seguradora IN (SELECT codigo FROM clientes WHERE fantasia = ?)" bound with
    // the trimmed name. IN keeps every code whose row carries that name, not just one.
    if (filled(text)) add(QStringLiteral("%1 IN (%2)").arg(column, lookup), {text.trimmed()});
  }
  // Starts empty, so a filter with no conditions leaves the statements at "WHERE 1 = 1".
  QString m_sql;
  QVariantList m_values;
};

// These select codigo from the same column that the SELECT 1 look-ups in namesOf test, so a name
// that passed check yields at least one code here.
const QString kInsurers = QStringLiteral("SELECT codigo FROM clientes WHERE fantasia = ?");
const QString kProducts = QStringLiteral("SELECT codigo FROM produtos WHERE nome = ?");
const QString kAdministrators = QStringLiteral("SELECT codigo FROM adma WHERE nome = ?");
const QString kByNickname = QStringLiteral("SELECT codigo FROM fornecedores WHERE apelido = ?");
const QString kByTradeName = QStringLiteral("SELECT codigo FROM fornecedores WHERE fantasia = ?");
const QString kStatuses = QStringLiteral("SELECT codigo FROM statusprop WHERE nome = ?");

// The filters a report of each kind applies, in the order of the screen; `perOperator` leaves out those
// the per-operator report has not (lives, producer, supervisor, the entry period; the Auto status).
Where whereOf(const Filter &f, bool perOperator) {
  Where w;
  // The kind's line condition comes first and binds no value, so it does not shift the values that
  // follow.
  w.add(kindCondition(f));
  switch (f.kind) {
    case Kind::Pme:
      // With a status chosen, it replaces the exclusion of status 7, so choosing the status whose
      // code is 7 lists those sales. Without one, COALESCE keeps sales whose status is NULL.
      if (filled(f.status))
        w.name(QStringLiteral("S.status_prop"), f.status, kStatuses);
      else  // a sale without a status is no cancelled sale: it stays in the listing
        w.add(QStringLiteral("COALESCE(S.status_prop, 0) <> 7"));
      // Both bounds must be filled; one alone is ignored here and in the title. "5" and "20" bind
      // 5 and 20, and a bound that is not a whole number binds 0.
      if (!perOperator && filled(f.livesFrom) && filled(f.livesTo))
        w.add(QStringLiteral("S.v18 BETWEEN ? AND ?"), {wholeOrZero(f.livesFrom), wholeOrZero(f.livesTo)});
      w.period(QStringLiteral("S.producao"), f.sale);
      w.period(QStringLiteral("S.efetivacao"), f.cover);
      w.name(QStringLiteral("S.seguradora"), f.insurer, kInsurers);
      w.name(QStringLiteral("S.produto"), f.product, kProducts);
      w.name(QStringLiteral("S.administradora"), f.administrator, kAdministrators);
      w.name(QStringLiteral("S.vendedor"), f.seller, kByNickname);
      if (!perOperator) {
        w.name(QStringLiteral("S.produtor"), f.producer, kByTradeName);
        w.name(QStringLiteral("S.adm_super"), f.supervisor, kByNickname);
      }
      break;
    case Kind::Individual:
      // The entry period filters only the sale-by-sale Individual report.
      if (!perOperator) w.period(QStringLiteral("S.data_operacao"), f.entry);
      w.period(QStringLiteral("S.producao"), f.sale);
      w.period(QStringLiteral("S.efetivacao"), f.cover);
      w.name(QStringLiteral("S.seguradora"), f.insurer, kInsurers);
      w.name(QStringLiteral("S.produto"), f.product, kProducts);
      w.name(QStringLiteral("S.vendedor"), f.seller, kByNickname);
      if (!perOperator) {
        w.name(QStringLiteral("S.produtor"), f.producer, kByTradeName);
        w.name(QStringLiteral("S.adm_super"), f.supervisor, kByNickname);
      }
      // Unlike PME, an empty status here excludes no status.
      w.name(QStringLiteral("S.status_prop"), f.status, kStatuses);
      w.name(QStringLiteral("S.administradora"), f.administrator, kAdministrators);
      break;
    case Kind::AutoRe:
      w.period(QStringLiteral("S.producao"), f.sale);
      w.period(QStringLiteral("S.efetivacao"), f.cover);
      // Binds the integer code: "06-SINISTRO" binds 6. check has already refused a status whose
      // code is -1.
      if (!perOperator && filled(f.status)) w.add(QStringLiteral("S.status_prop = ?"), {autoStatusCode(f.status)});
      w.name(QStringLiteral("S.seguradora"), f.insurer, kInsurers);
      w.name(QStringLiteral("S.vendedor"), f.seller, kByNickname);
      break;
  }
  return w;
}

// Clears rows first, so a failed statement leaves it empty. The record is read once after exec,
// and each row maps field name to value; a repeated field name would keep only its last value.
bool rowsOf(QSqlDatabase db, const QString &sql, const QVariantList &values, QList<QVariantMap> *rows, QString *error) {
  rows->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  const QSqlRecord record = q.record();
  while (q.next()) {
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), q.value(i));
    rows->append(row);
  }
  return true;
}

// Leaves out the sales whose `column` names no row of `table` (or nothing): what an inner join with that
// table leaves out.
bool leaveOutMissing(QSqlDatabase db, const QString &column, const QString &table, Where *w, QString *error) {
  // Runs over every sale, not only the filtered ones, so it may exclude codes the report would not
  // have listed anyway.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Strips the two-character alias, "S.vendedor" giving "vendedor", so column must start with it.
  // Column and table go into the SQL text; the caller passes fixed literals.
  const QString bare = column.mid(2);
  if (!execBound(q,
                 QStringLiteral("SELECT DISTINCT S.%1 FROM seguros S LEFT JOIN %2 T ON (T.codigo = S.%1) "
                                "WHERE T.codigo IS NULL")
                     .arg(bare, table),
                 {}, error))
    return false;
  QList<int> codes;
  bool null = false;
  while (q.next()) {
    // A NULL code has no joined row either, just as an inner join drops it, so it is left out with
    // IS NOT NULL rather than through the code list.
    if (q.value(0).isNull())
      null = true;
    else
      codes << q.value(0).toInt();
  }
  if (null) w->add(column + QStringLiteral(" IS NOT NULL"));
  if (!codes.isEmpty()) {
    QVariantList values;
    const QString condition = codesCondition(column, codes, &values);
    w->add(QStringLiteral("NOT (%1)").arg(condition), values);
  }
  return true;
}

// Start and end joined by " à ", in the day/month/year form of shown.
QString periodText(const Period &p) { return shown(p.start) + QStringLiteral(" à ") + shown(p.end); }

}  // namespace

// Every entry gives a non-empty code in branchCode, so a branch picked from this list always
// passes check.
QStringList branches() {
  return {QStringLiteral("AUTO"), QStringLiteral("CONSORCIO"),     QStringLiteral("EMPRESARIAL"),
          QStringLiteral("RE"),   QStringLiteral("VIDA COLETIVO"), QStringLiteral("VIDA INDIVIDUAL")};
}

// Each entry opens with two digits and a hyphen, giving codes 1 to 6; the Auto title drops the
// first three characters, so "06-SINISTRO" prints "SINISTRO".
QStringList autoStatuses() {
  return {QStringLiteral("01-CANCELADO 1ª PARCELA"),
          QStringLiteral("02-CANCELADO PARCELAS"),
          QStringLiteral("03-AGUARDANDO IMPLANTAÇÃO"),
          QStringLiteral("04-PROCESSO FINALIZADO"),
          QStringLiteral("05-DECLINIO"),
          QStringLiteral("06-SINISTRO")};
}

QStringList lines() { return {QStringLiteral("ADESÃO"), QStringLiteral("GERAL"), QStringLiteral("INDIVIDUAL")}; }

// Anything else, including an empty text, is GERAL.
Line lineOf(const QString &text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("INDIVIDUAL")) return Line::Individual;
  if (t == QStringLiteral("ADESÃO") || t == QLatin1String("ADESAO")) return Line::Adesao;
  return Line::Geral;
}

// Tests in a fixed order (branch, periods, Auto status shape, then each filled name in the
// database) and stops at the first failure with its message. On success error is left untouched.
bool check(QSqlDatabase db, const Filter &f, QString *error) {
  if (f.kind == Kind::AutoRe && branchCode(f.branch).isEmpty()) {
    *error = kChooseBranch;
    return false;
  }
  // All three periods are tested whatever the kind, so a half entry period is refused even for a
  // kind that does not filter by it.
  for (const Period *p : {&f.entry, &f.sale, &f.cover})
    if (p->isHalf()) {
      *error = kFillPeriod;
      return false;
    }
  // Only the shape is tested: "6" is refused, while "99" passes and then simply matches no sale.
  if (f.kind == Kind::AutoRe && filled(f.status) && autoStatusCode(f.status) < 0) {
    *error = QStringLiteral("Status não Cadastrado!");
    return false;
  }
  QSqlQuery q(db);
  for (const Name &n : namesOf(f)) {
    if (!filled(*n.text)) continue;
    // One query object is reused for every look-up; a statement that fails returns the error set
    // by execBound.
    if (!execBound(q, QString::fromLatin1(n.lookup), {n.text->trimmed()}, error)) return false;
    // No row means that no record carries the name, so the name's own message is returned.
    if (!q.next()) {
      *error = n.unknown;
      return false;
    }
  }
  return true;
}

// The inner joins drop sales whose seller, insurer, product or insured has no row, while the left
// joins keep sales without a producer or supervisor, with those columns NULL.
bool saleRows(QSqlDatabase db, const Filter &f, QList<QVariantMap> *rows, QString *error) {
  if (!check(db, f, error)) return false;
  const Where w = whereOf(f, false);
  QString sql;
  switch (f.kind) {
    case Kind::Pme:
      // titulares counts the sale's seguros_idclientes rows of type P or T.
      sql = QStringLiteral(
          "SELECT S.codigo, S.tipo, S.proposta, S.contrato, S.contratoii, S.vendedor, S.producao, S.efetivacao, "
          "S.vlrcomissionado, S.vlrparcelas, S.v18, S.v23, V.apelido, C.fantasia, P.nome, F.nome AS nomesegurado, "
          "F.fone1, F.cnpj_cpf, F.email, S.produtor, S.adm_super, R.fantasia AS repasse, "
          "R.apelido AS repasseapelido, SU.apelido AS supervisor, "
          "(SELECT COUNT(*) FROM seguros_idclientes I WHERE I.seguro = S.codigo AND I.tipo IN ('P', 'T')) "
          "AS titulares "
          "FROM seguros S "
          "INNER JOIN fornecedores V ON (S.vendedor = V.codigo) "
          "INNER JOIN clientes C ON (S.seguradora = C.codigo) "
          "INNER JOIN produtos P ON (S.produto = P.codigo) "
          "INNER JOIN seguros_clientes F ON (S.segurado = F.codigo) "
          "LEFT JOIN fornecedores R ON (R.codigo = S.produtor) "
          "LEFT JOIN fornecedores SU ON (SU.codigo = S.adm_super) "
          "WHERE 1 = 1%1 ORDER BY S.producao, S.proposta, S.codigo");
      break;
    case Kind::Individual:
      sql = QStringLiteral(
          "SELECT S.codigo, S.proposta, S.vendedor, S.produtor, S.producao, S.efetivacao, S.vlrcomissionado, "
          "S.vidas, V.apelido, C.fantasia, P.nome, F.nome AS nomesegurado, F.fone1, F.cnpj_cpf, F.email, "
          "R.apelido AS repasse "
          "FROM seguros S "
          "INNER JOIN fornecedores V ON (S.vendedor = V.codigo) "
          "INNER JOIN clientes C ON (S.seguradora = C.codigo) "
          "INNER JOIN produtos P ON (S.produto = P.codigo) "
          "INNER JOIN seguros_clientes F ON (S.segurado = F.codigo) "
          "LEFT JOIN fornecedores R ON (R.codigo = S.produtor) "
          "WHERE 1 = 1%1 ORDER BY S.producao, S.codigo");
      break;
    case Kind::AutoRe:
      sql = QStringLiteral(
          "SELECT S.codigo, S.segurado, S.tipo, S.operador, S.data_operacao, S.produto, S.proposta, S.seguradora, "
          "S.vendedor, S.status_prop, S.contrato AS apolice, S.vlrcomissionado, S.producao, S.efetivacao, "
          "S.empresa, S.comA, S.descA, S.parcA, S.veiculo, S.vencto2a, S.valor1a, S.pgto1a, S.vencto1a, "
          "S.vlrparcelas, C.fantasia AS nomeseguradora, V.apelido AS nomevendedor, N.nome AS nomecliente, "
          "S.formapgtoA "
          "FROM seguros S "
          "INNER JOIN clientes C ON (S.seguradora = C.codigo) "
          "INNER JOIN fornecedores V ON (S.vendedor = V.codigo) "
          "INNER JOIN seguros_clientes N ON (S.segurado = N.codigo) "
          "WHERE 1 = 1%1 ORDER BY S.producao, S.proposta, S.codigo");
      break;
  }
  // %1 takes the whole condition string, " AND ..." or empty; the values go in separately and are
  // bound.
  return rowsOf(db, sql.arg(w.m_sql), w.m_values, rows, error);
}

bool operatorRows(QSqlDatabase db, const Filter &f, QList<QVariantMap> *rows, QString *error) {
  if (!check(db, f, error)) return false;
  // Built without the per-operator omissions listed at whereOf.
  Where w = whereOf(f, true);
  // The sales are summed per operator code first and the few sums joined to the operators after. The
  // PME report lists only sales whose seller, product and insured company exist: rather than look each
  // sale's three rows up, the codes no row has are found once (a walk of each code's index) and left out.
  if (f.kind == Kind::Pme)
    for (const auto &[column, table] : {std::pair{"S.vendedor", "fornecedores"}, std::pair{"S.produto", "produtos"},
                                        std::pair{"S.segurado", "seguros_clientes"}})
      if (!leaveOutMissing(db, QString::fromLatin1(column), QString::fromLatin1(table), &w, error)) return false;
  QString sql;
  // Only PME gets the exclusions above; the other kinds count every sale that meets the filters.
  // The ten lives counters are summed with NULL as 0, so a sale with all of them NULL adds 0
  // lives.
  if (f.kind == Kind::Pme)
    sql = QStringLiteral(
        "SELECT C.fantasia, G.seguradora, G.qtd, G.total, G.vidas, G.vidasresumo FROM ("
        "SELECT S.seguradora, COUNT(*) AS qtd, SUM(S.vlrcomissionado) AS total, "
        "SUM(COALESCE(S.v18, 0) + COALESCE(S.v23, 0) + COALESCE(S.v28, 0) + COALESCE(S.v33, 0) + "
        "COALESCE(S.v38, 0) + COALESCE(S.v43, 0) + COALESCE(S.v48, 0) + COALESCE(S.v53, 0) + "
        "COALESCE(S.v58, 0) + COALESCE(S.v59, 0)) AS vidas, "
        "SUM(COALESCE(S.v18, 0) + COALESCE(S.v23, 0)) AS vidasresumo "
        "FROM seguros S WHERE 1 = 1%1 GROUP BY S.seguradora) G "
        "INNER JOIN clientes C ON (G.seguradora = C.codigo) ORDER BY G.total DESC, C.fantasia");
  else  // operators of the same trade name are one line
    sql = QStringLiteral(
        "SELECT C.fantasia, SUM(G.qtd) AS qtd, SUM(G.total) AS total FROM ("
        "SELECT S.seguradora, COUNT(*) AS qtd, SUM(S.vlrcomissionado) AS total "
        "FROM seguros S WHERE 1 = 1%1 GROUP BY S.seguradora) G "
        "INNER JOIN clientes C ON (G.seguradora = C.codigo) GROUP BY C.fantasia ORDER BY total DESC, C.fantasia");
  // The inner join to clientes drops any insurer code that has no client row, so its sales appear
  // on no line.
  return rowsOf(db, sql.arg(w.m_sql), w.m_values, rows, error);
}

// PME shows only the start day of each period, while Individual and Auto show the whole period. A
// blank field adds nothing.
QString saleTitle(const Filter &f) {
  QString t;
  switch (f.kind) {
    case Kind::Pme:
      t = QStringLiteral("Mapa de Vendas - PME");
      if (filled(f.status)) t += QStringLiteral(" - Status: ") + f.status.trimmed();
      if (filled(f.livesFrom) && filled(f.livesTo))
        t += QStringLiteral(" - Vidas: ") + f.livesFrom.trimmed() + QStringLiteral(" a ") + f.livesTo.trimmed();
      if (f.sale.isSet()) t += QStringLiteral(" - Prod: ") + shown(f.sale.start);
      if (f.cover.isSet()) t += QStringLiteral(" - Vigênc: ") + shown(f.cover.start);
      if (filled(f.insurer)) t += QStringLiteral(" - ") + f.insurer.trimmed();
      if (filled(f.administrator)) t += QStringLiteral(" - ") + f.administrator.trimmed();
      if (filled(f.seller)) t += QStringLiteral(" - Vend: ") + f.seller.trimmed();
      if (filled(f.producer)) t += QStringLiteral(" - Produtor: ") + f.producer.trimmed();
      if (filled(f.supervisor)) t += QStringLiteral(" - Super: ") + f.supervisor.trimmed();
      return t;
    case Kind::Individual:
      t = f.line == Line::Individual ? QStringLiteral("Mapa de Vendas Analitico - Individual")
          : f.line == Line::Adesao   ? QStringLiteral("Mapa de Vendas Analitico - Adesão")
                                     : QStringLiteral("Mapa de Vendas Analitico - Individual/Adesão");
      if (f.entry.isSet()) t += QStringLiteral(" - Cadastro em ") + periodText(f.entry);
      if (f.sale.isSet()) t += QStringLiteral(" - Produção: ") + periodText(f.sale);
      if (f.cover.isSet()) t += QStringLiteral(" - Vigência: ") + periodText(f.cover);
      if (filled(f.insurer)) t += QStringLiteral(" - Seguradora: ") + f.insurer.trimmed();
      if (filled(f.seller)) t += QStringLiteral(" - Produtor: ") + f.seller.trimmed();
      if (filled(f.producer)) t += QStringLiteral(" - Repasse: ") + f.producer.trimmed();
      if (filled(f.supervisor)) t += QStringLiteral(" - Supervisor: ") + f.supervisor.trimmed();
      if (filled(f.status)) t += QStringLiteral(" - Status: ") + f.status.trimmed();
      if (filled(f.administrator)) t += QStringLiteral(" - ") + f.administrator.trimmed();
      return t;
    case Kind::AutoRe:
      t = QStringLiteral("Relatório - Seguros Autos");
      if (f.sale.isSet()) t += QStringLiteral(" Comercializados em ") + periodText(f.sale);
      if (f.cover.isSet()) t += QStringLiteral(" Vigentes em ") + periodText(f.cover);
      // "06" is expanded to "06-SINISTRO" and printed from the fourth character, as "SINISTRO".
      if (filled(f.status)) t += QStringLiteral(" - Status: ") + autoStatusEntry(f.status).mid(3);
      if (filled(f.insurer)) t += QStringLiteral(" - ") + f.insurer.trimmed();
      if (filled(f.seller)) t += QStringLiteral(" - ") + f.seller.trimmed();
      return t;
  }
  // Reached only for a kind outside the three cases; it returns the empty title.
  return t;
}

// Auto shows neither status nor administrator. PME puts the administrator after the insurer, while
// Individual puts it last, after the status.
QString operatorTitle(const Filter &f) {
  QString t = f.kind == Kind::Pme          ? QStringLiteral("Mapa de Vendas Sintético - PME")
              : f.kind == Kind::AutoRe     ? QStringLiteral("Relatório - Seguros Autos")
              : f.line == Line::Individual ? QStringLiteral("Mapa de Vendas Sintético - Individual")
              : f.line == Line::Adesao     ? QStringLiteral("Mapa de Vendas Sintético - Adesão")
                                           : QStringLiteral("Mapa de Vendas Sintético - Individual/Adesão");
  if (f.sale.isSet()) t += QStringLiteral(" - Produção: ") + periodText(f.sale);
  if (f.cover.isSet()) t += QStringLiteral(" - Vigência: ") + periodText(f.cover);
  if (filled(f.insurer)) t += QStringLiteral(" - ") + f.insurer.trimmed();
  if (f.kind == Kind::Pme && filled(f.administrator)) t += QStringLiteral(" - ") + f.administrator.trimmed();
  if (filled(f.seller)) t += QStringLiteral(" - ") + f.seller.trimmed();
  if (f.kind != Kind::AutoRe && filled(f.status)) t += QStringLiteral(" - Status: ") + f.status.trimmed();
  if (f.kind == Kind::Individual && filled(f.administrator)) t += QStringLiteral(" - ") + f.administrator.trimmed();
  return t;
}

QMap<int, QVariant> sheetCells(Kind kind, const QVariantMap &r) {
  // A field missing from the row gives an invalid QVariant, the map's default value.
  const auto v = [&r](const char *field) { return r.value(QString::fromLatin1(field)); };
  // the amount to the centavo, as the report prints it
  const QVariant amount = QVariant::fromValue(Money::fromStored(v("vlrcomissionado")));
  // Keys are spreadsheet columns counted from 1. PME writes the product name to both 9 and 25, and
  // columns that are not listed get no cell from this map.
  if (kind == Kind::Pme)
    return {{1, v("producao")},    {2, v("nomesegurado")},   {3, v("titulares")}, {4, amount},
            {5, v("apelido")},     {6, v("repasseapelido")}, {7, v("vendedor")},  {8, v("proposta")},
            {9, v("nome")},        {10, v("v18")},           {12, v("fone1")},    {21, v("cnpj_cpf")},
            {23, v("efetivacao")}, {24, v("email")},         {25, v("nome")},     {26, v("fantasia")}};
  return {{1, v("producao")},  {2, v("nomesegurado")}, {3, v("vidas")},       {4, amount},        {5, v("repasse")},
          {6, v("apelido")},   {7, v("vendedor")},     {8, v("proposta")},    {9, v("nome")},     {10, v("fone1")},
          {21, v("cnpj_cpf")}, {22, v("email")},       {23, v("efetivacao")}, {24, v("fantasia")}};
}

}  // namespace ProductionQuery
