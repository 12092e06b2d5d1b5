/*
 * Ranks the sellers or pass-through producers of a period's sales by commissionable amount, in one
 * read-only statement. rank checks the fields with refusal and resolves each typed name to a key
 * with keyOf, binding it as an equality condition. It then adds the curve's tipo codes, reads the
 * grouped rows and hands them to grade. Values are bound in the order their placeholders are
 * appended to the SQL, so conditions and codes must keep that order. title builds the printed
 * heading from the same filter.
 */
#include "reports/core/abccurve.h"

#include "data/connection.h"

#include <QSqlQuery>

namespace AbcCurve {

namespace {

// Dates in titles as day/month/year, placed around " à " by periodTitle.
QString typed(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// The key of a typed name: the first row (by code) whose column equals it. An empty name is no filter
// (true with a null key); a name no row has is refused with the field's message.
bool keyOf(QSqlDatabase db, const QString &sql, const QString &name, const QString &unknown, QVariant *key,
           QString *error) {
  *key = QVariant();
  // Surrounding spaces are ignored, so a name of only spaces filters nothing.
  const QString text = name.trimmed();
  if (text.isEmpty()) return true;
  QSqlQuery q(db);
  // A failed look-up returns false with execBound's error and a null key.
  if (!execBound(q, sql, {text}, error)) return false;
  // A name found nowhere refuses the whole ranking with the field's message instead of running
  // without that filter.
  if (!q.next()) {
    *error = unknown;
    return false;
  }
  *key = q.value(0);
  return true;
}

// One optional name filter: the seguros column it restricts, the look-up that turns the typed name
// into a key, the name, and the message used when nothing matches.
struct Condition {
  QString column;  // of seguros S
  QString sql;     // the look-up of the name's key
  QString name;
  QString unknown;
};

// The line of a "Ramo" text, as the sales screen stores it: "Vidas" is two codes.
QStringList lineCodes(const QString &line) {
  // Example: " Vida Coletivo " trims and uppercases to VIDA COLETIVO, which starts with VIDA and
  // yields codes 07 and 17.
  const QString l = line.trimmed().toUpper();
  if (l == QLatin1String("AUTO")) return {QStringLiteral("03")};
  if (l == QLatin1String("CONSORCIO")) return {QStringLiteral("06")};
  if (l.startsWith(QLatin1String("VIDA"))) return {QStringLiteral("07"), QStringLiteral("17")};
  return {QStringLiteral("04")};  // "EMPRESARIAL", "RE" and any other text
}

// The wording follows the date the period applies to: efetivados or produção.
QString periodTitle(const Filter &f) {
  return (f.effective ? QStringLiteral(" - Efetivados em ") : QStringLiteral(" - Produção em ")) + typed(f.start) +
         QStringLiteral(" à ") + typed(f.end);
}

void addIf(QString *title, const QString &prefix, const QString &name) {
  // Only non-blank names reach the title, trimmed, after their prefix.
  if (!name.trimmed().isEmpty()) *title += prefix + name.trimmed();
}

}  // namespace

// Items of the Ramo choice; lineLabel and lineCodes group both VIDA items as Vidas, and
// EMPRESARIAL with RE.
QStringList autoLines() {
  return {QStringLiteral("AUTO"),          QStringLiteral("CONSORCIO"),     QStringLiteral("EMPRESARIAL"),
          QStringLiteral("RE"),            QStringLiteral("VIDA COLETIVO"), QStringLiteral("VIDA INDIVIDUAL")};
}

// The three values filterOf produces from linha.
QStringList reportChoices() { return {QStringLiteral("ADESÃO"), QStringLiteral("GERAL"), QStringLiteral("INDIVIDUAL")}; }

QString lineLabel(const QString &line) {
  const QString l = line.trimmed().toUpper();
  if (l == QLatin1String("AUTO")) return QStringLiteral("Auto");
  if (l == QLatin1String("CONSORCIO")) return QStringLiteral("Consórcio");
  if (l.startsWith(QLatin1String("VIDA"))) return QStringLiteral("Vidas");
  return QStringLiteral("RE");
}

// Each curve appends the period and then its non-empty names in its own order; only Auto lists
// channel and origin.
QString title(Curve curve, const Filter &f) {
  QString t;
  switch (curve) {
    case Curve::Individual: {
      const QString report = f.report.trimmed().toUpper();
      t = report == QLatin1String("INDIVIDUAL") ? QStringLiteral("Relatório Curva ABC Individual")
          : report == QStringLiteral("ADESÃO")  ? QStringLiteral("Relatório Curva ABC Adesão")
                                                : QStringLiteral("Relatório Curva ABC Individual/Adesão");
      t += periodTitle(f);
      addIf(&t, QStringLiteral(" - Produtor: "), f.seller);
      addIf(&t, QStringLiteral(" - Repasse: "), f.producer);
      addIf(&t, QStringLiteral(" - Seguradora: "), f.insurer);
      addIf(&t, QStringLiteral(" - Supervisor: "), f.supervisor);
      addIf(&t, QStringLiteral(" - Status: "), f.status);
      addIf(&t, QStringLiteral(" - "), f.administrator);
      break;
    }
    case Curve::Pme:
      t = QStringLiteral("Relatório Curva ABC Curva ABC") + periodTitle(f);
      addIf(&t, QStringLiteral(" - Produtor: "), f.seller);
      addIf(&t, QStringLiteral(" - Repasse: "), f.producer);
      addIf(&t, QStringLiteral(" - "), f.insurer);
      addIf(&t, QStringLiteral(" - "), f.administrator);
      addIf(&t, QStringLiteral(" - Supervisor: "), f.supervisor);
      addIf(&t, QStringLiteral(" - Status: "), f.status);
      break;
    case Curve::Auto:
      t = QStringLiteral("Curva ABC ") + lineLabel(f.line) + periodTitle(f);
      addIf(&t, QStringLiteral(" - "), f.insurer);
      // the channel and origin restrict the ranking, so the title says so
      addIf(&t, QStringLiteral(" - "), f.channel);
      addIf(&t, QStringLiteral(" - "), f.origin);
      break;
  }
  return t;
}

// Returns the first failure in order: Auto without a Ramo, a missing or invalid date, then an end
// before the start; equal dates pass.
QString refusal(Curve curve, const Filter &f) {
  if (curve == Curve::Auto && f.line.trimmed().isEmpty()) return QStringLiteral("Escolha um Ramo!!!");
  if (!f.start.isValid() || !f.end.isValid()) return QStringLiteral("Preencha o Período!");
  if (f.end < f.start) return QStringLiteral("Data inferior à data inicial de pesquisa!!");
  return {};
}

void grade(QList<Entry> *entries) {
  // The total in exact centavos over all entries, so shares and classes use the exact sum.
  std::int64_t total = 0;
  for (const Entry &e : *entries) total += e.amount.centavos();
  std::int64_t before = 0;
  for (Entry &e : *entries) {
    const std::int64_t cents = e.amount.centavos();
    // With a zero or negative total, each entry gets 0, 0 and no grade, while before still
    // accumulates.
    if (total <= 0) {
      e.share = e.cumulative = 0;
      e.grade.clear();
      before += cents;
      continue;
    }
    // The class by where the seller starts: exact in centavos, so 80 % is 80 % to the centavo.
    e.grade = before * 5 < total * 4 ? QStringLiteral("A") : before * 20 < total * 19 ? QStringLiteral("B") : QStringLiteral("C");
    // From here before includes this entry, so cumulative covers it, while the class above was
    // taken before the add.
    before += cents;
    e.share = double(cents) * 100.0 / double(total);
    e.cumulative = double(before) * 100.0 / double(total);
  }
}

// Cleared first, so a refused or failed run leaves an empty ranking.
bool rank(QSqlDatabase db, Curve curve, const Filter &f, Ranking *ranking, QString *error) {
  *ranking = Ranking();
  if (const QString refused = refusal(curve, f); !refused.isEmpty()) {
    *error = refused;
    return false;
  }

  // Who a line ranks: the seller (Auto always), or the pass-through producer.
  const bool health = curve != Curve::Auto;
  // Producers are ranked only on health curves when tipo is not produtor; Auto always ranks
  // sellers.
  const bool producer = health && !f.bySeller;
  const QString key = producer ? QStringLiteral("S.produtor") : QStringLiteral("S.vendedor");
  // The label: full name for Auto, trade name for producers, nickname for sellers.
  const QString name = curve == Curve::Auto ? QStringLiteral("F.nome")
                       : producer           ? QStringLiteral("F.fantasia")
                                            : QStringLiteral("F.apelido");
  // Lives are vidas for Individual and v18 plus v23 for PME, nulls counted as 0; Auto counts none.
  const QString lives = curve == Curve::Individual ? QStringLiteral("sum(coalesce(S.vidas, 0))")
                        : curve == Curve::Pme      ? QStringLiteral("sum(coalesce(S.v18, 0) + coalesce(S.v23, 0))")
                                                   : QStringLiteral("0");

  // Each sale is rounded to whole centavos before summing and cast to an integer, so the total is
  // exact; %1, %2 and %3 take the name, lives and key in that order.
  QString sql = QStringLiteral(
                    "select F.codigo, %1 as rotulo, cast(sum(round(S.vlrcomissionado * 100)) as signed) as centavos, "
                    "%2 as vidas from seguros S join fornecedores F on F.codigo = %3 ")
                    .arg(name, lives, key);
  const QString date = f.effective ? QStringLiteral("S.efetivacao") : QStringLiteral("S.producao");
  // Both period ends are included by between; sales whose ranked key is 0 are left out.
  sql += QStringLiteral("where %1 between ? and ? and %2 <> 0").arg(date, key);
  // The bound values start with the two dates, matching the first two placeholders.
  QVariantList values{f.start, f.end};

  QList<Condition> conditions;
  // Health curves filter by seller, producer, insurer, supervisor, status and administrator; the
  // status and administrator look-ups consider only active rows.
  if (health) {
    conditions = {
        {QStringLiteral("S.vendedor"), QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
         f.seller, QStringLiteral("Vendedor não Cadastrada!")},
        {QStringLiteral("S.produtor"), QStringLiteral("select codigo from fornecedores where fantasia = ? order by codigo limit 1"),
         f.producer, QStringLiteral("Repasse não Cadastrado!")},
        {QStringLiteral("S.seguradora"), QStringLiteral("select codigo from clientes where fantasia = ? order by codigo limit 1"),
         f.insurer, QStringLiteral("Seguradora não Cadastrada!")},
        {QStringLiteral("S.adm_super"), QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
         f.supervisor, QStringLiteral("Supervisor não Cadastrado!")},
        {QStringLiteral("S.status_prop"),
         QStringLiteral("select codigo from statusprop where nome = ? and ativo = 'S' order by codigo limit 1"), f.status,
         QStringLiteral("Status não Cadastrado!")},
        {QStringLiteral("S.administradora"),
         QStringLiteral("select codigo from adma where nome = ? and ativo = 'S' order by codigo limit 1"), f.administrator,
         QStringLiteral("Administradora não Cadastrada!")},
    };
  } else {
    // Auto filters only by insurer, channel and origin.
    conditions = {
        {QStringLiteral("S.seguradora"), QStringLiteral("select codigo from clientes where fantasia = ? order by codigo limit 1"),
         f.insurer, QStringLiteral("Seguradora não Cadastrada!")},
        {QStringLiteral("S.canalV"), QStringLiteral("select codigo from canalvendas where descricao = ? order by codigo limit 1"),
         f.channel, QStringLiteral("Canal da Venda não Cadastrado!")},
        {QStringLiteral("S.origemV"), QStringLiteral("select codigo from origemvendas where descricao = ? order by codigo limit 1"),
         f.origin, QStringLiteral("Origem da Venda não Cadastrado!")},
    };
  }
  // A look-up failure stops before the main statement; a found key adds its column and its value
  // in step, keeping placeholders and values aligned.
  for (const Condition &c : conditions) {
    QVariant code;
    if (!keyOf(db, c.sql, c.name, c.unknown, &code, error)) return false;
    // Empty name: no condition and no bound value.
    if (code.isNull()) continue;
    sql += QStringLiteral(" and %1 = ?").arg(c.column);
    values << code;
  }

  switch (curve) {
    case Curve::Individual: {
      // Compared trimmed and uppercased, so any casing picks the same branch; any other text ranks
      // both tipo 02 and 05.
      const QString report = f.report.trimmed().toUpper();
      // "GERAL" is both lines of the screen: not every line but the company plans, which would rank the
      // Auto, RE and life sales of the sellers too
      sql += report == QLatin1String("INDIVIDUAL") ? QStringLiteral(" and S.tipo = '02'")
             : report == QStringLiteral("ADESÃO")  ? QStringLiteral(" and S.tipo = '05'")
                                                   : QStringLiteral(" and S.tipo in ('02', '05')");
      break;
    }
    case Curve::Pme:
      // PME ranks tipo 01 only.
      sql += QStringLiteral(" and S.tipo = '01'");
      break;
    case Curve::Auto: {
      // One placeholder per code, bound after every condition value, matching where this clause
      // sits in the SQL.
      const QStringList codes = lineCodes(f.line);
      sql += QStringLiteral(" and S.tipo in (%1) and S.status_prop not in (7, 8)")
                 .arg(QStringList(codes.size(), QStringLiteral("?")).join(u','));
      for (const QString &code : codes) values << code;
      break;
    }
  }
  // Ties on amount are ordered by label and then code, so the order and the classes stay the same
  // between runs.
  sql += QStringLiteral(" group by F.codigo, rotulo order by centavos desc, rotulo, F.codigo");

  QSqlQuery q(db);
  // Forward-only, since the rows are read once in order.
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;
  Ranking r;
  qint64 livesTotal = 0;
  while (q.next()) {
    Entry e;
    e.code = q.value(0).toInt();
    e.name = q.value(1).toString();
    // Centavos come back as an integer and stay exact in Money.
    e.amount = Money::fromCentavos(q.value(2).toLongLong());
    e.lives = q.value(3).toLongLong();
    livesTotal += e.lives;
    r.total += e.amount;
    r.entries.append(e);
  }
  // The rows arrive largest first, the order grade relies on.
  grade(&r.entries);
  r.title = title(curve, f);
  r.heading = producer ? QStringLiteral("Repasse") : QStringLiteral("Produtor");
  // Only health curves with at least one row get a lives total; Auto and empty rankings keep it
  // empty.
  if (health && !r.entries.isEmpty()) r.livesTotal = QString::number(livesTotal);
  *ranking = r;
  return true;
}

}  // namespace AbcCurve
