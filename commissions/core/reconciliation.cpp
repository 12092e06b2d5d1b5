/*
 * Compares what the installment schedules expected in a period with what statements actually paid,
 * and classifies each installment by situation. reconcile loads the tolerance and grace settings
 * and reads the expected installments, merging their receivable rows. It then adds payments,
 * credits and statement lines that nothing expected, and attaches each line's present reason by
 * key. Finally it filters the lines and totals them by situation and by operator. Reasons are kept
 * append-only per key in `conciliacao_motivo`, and the row with the highest code is the present
 * one. giveReason appends a row only when it differs from that one, and writes an audit row in the
 * same transaction.
 */
#include "commissions/core/reconciliation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <vector>

#include "common/routines.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Reconciliation {

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// What a statement line without sale is marked with by the import.
const QStringList kNoSale{QStringLiteral("NÃO LOC."), QStringLiteral("N LOC")};

// The key forms the reconciliation builds: P sale/installment for expected lines, D receivable
// code, C ledger credit code, R statement line code; giveReason refuses any other.
const QRegularExpression kKeyForm(QStringLiteral("^(P[0-9]{1,10}/[0-9]{1,5}|[DCR][0-9]{1,10})$"));

}  // namespace

// Also the text situationNamed parses back; a value outside the enum yields an empty string.
QString situationText(Situation situation) {
  switch (situation) {
    case Situation::Recebida: return QStringLiteral("RECEBIDA");
    case Situation::Divergente: return QStringLiteral("DIVERGENTE");
    case Situation::EmAtraso: return QStringLiteral("EM ATRASO");
    case Situation::AVencer: return QStringLiteral("A VENCER");
    case Situation::SemPrevisao: return QStringLiteral("SEM PREVISÃO");
    case Situation::Cancelada: return QStringLiteral("CANCELADA");
  }
  return {};
}

// Trimmed and upper-cased before comparing, so " em atraso " gives EmAtraso; unknown text gives
// nullopt.
std::optional<Situation> situationNamed(const QString &text) {
  const QString wanted = text.trimmed().toUpper();
  for (Situation s : kSituations)
    if (situationText(s) == wanted) return s;
  return std::nullopt;
}

// A positive percent takes precedence over the fixed amount and is applied to the absolute
// expected value, so an expected -200,00 gets the same allowance as 200,00.
Money Tolerance::allowedFor(Money expected) const {
  if (percent > 0) return Money::percentOf(expected.isNegative() ? -expected : expected, percent);
  return amount;
}

// Accepts up to nine integer digits, an optional one or two decimals after a dot or comma, and an
// optional trailing %. "2%" becomes a percent; "0,05" becomes an amount.
bool Tolerance::parse(const QString &text, Tolerance *tolerance, QString *error) {
  QString t = text.trimmed();
  const bool isPercent = t.endsWith(u'%');
  // The % is removed before the form check, and the text is trimmed again, so "2 %" also passes.
  if (isPercent) t.chop(1);
  static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}([.,][0-9]{1,2})?$"));
  if (!form.match(t.trimmed()).hasMatch()) {
    *error = QStringLiteral("Tolerância inválida: %1 (um valor como 0,05 ou um percentual como 2%).").arg(text);
    return false;
  }
  // The dot is turned into a comma so the Brazilian parse reads it as the decimal separator, not
  // as a group separator.
  const Money value = Money::parse(t.trimmed().replace(u'.', u','), kBrazil);
  *tolerance = isPercent ? Tolerance{Money(), value.centavos() / 100.0} : Tolerance{value, 0};
  return true;
}

QString Tolerance::text() const {
  // Always two decimals in the Brazilian form: 2.5 prints as "2,50%".
  if (percent > 0) return kBrazil.toString(percent, 'f', 2) + QStringLiteral("%");
  return amount.toString(kBrazil);
}

// Settings are reset to their defaults first. A missing `parametros` row, or a NULL column, leaves
// the default in place and still succeeds.
bool loadSettings(QSqlDatabase db, Settings *settings, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT conc_tolerancia, conc_tolerancia_perc, conc_carencia FROM parametros"), {},
                 error))
    return false;
  *settings = Settings{};
  if (!q.next()) return true;
  if (!q.value(0).isNull()) settings->tolerance.amount = Money::fromStored(q.value(0));
  if (!q.value(1).isNull()) settings->tolerance.percent = q.value(1).toDouble();
  if (!q.value(2).isNull()) settings->graceDays = q.value(2).toInt();
  return true;
}

// A paid line is judged by its difference alone, even if the sale is cancelled or the line is
// late. For an unpaid line, cancellation wins over lateness.
Situation classify(Money expected, std::optional<Money> paid, const QDate &due, bool saleCancelled,
                   const QDate &today, const Settings &settings) {
  if (paid) {
    const Money diff = *paid - expected;
    const Money allowed = settings.tolerance.allowedFor(expected);
    // Expected 100,00, paid 99,95, tolerance 0,05: diff is -5 centavos, allowed is 5, so the line
    // is Recebida; paid 99,94 gives Divergente.
    return std::llabs(diff.centavos()) <= allowed.centavos() ? Situation::Recebida : Situation::Divergente;
  }
  if (saleCancelled) return Situation::Cancelada;
  // Late only when due plus grace falls strictly before today: due on the 10th with 3 days is
  // EmAtraso from the 14th, not on the 13th.
  if (due.addDays(settings.graceDays) < today) return Situation::EmAtraso;
  return Situation::AVencer;
}

// Gives the file alone when there is no statement line, "linha 12" without a file, or "file, linha
// 12" with both.
QString Line::source() const {
  if (statementLine <= 0) return file;
  const QString row = QStringLiteral("linha %1").arg(statementLine);
  return file.isEmpty() ? row : file + QStringLiteral(", ") + row;
}

void Totals::add(const Line &line) {
  ++lines;
  expected += line.expected;
  paid += line.paid;
  difference += line.difference;
}

namespace {

// The operators' trade names, by code, for the codes given.
bool operatorNames(QSqlDatabase db, const QSet<int> &codes, QHash<int, QString> *names, QString *error) {
  // With no codes, no query is sent and the map is left as it was.
  if (codes.isEmpty()) return true;
  QVariantList values;
  const QString which = codesCondition(QStringLiteral("codigo"), QList<int>(codes.cbegin(), codes.cend()), &values);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, QStringLiteral("SELECT codigo, fantasia FROM clientes WHERE %1").arg(which), values, error))
    return false;
  while (q.next()) names->insert(q.value(0).toInt(), q.value(1).toString());
  return true;
}

// The installments the schedules expected in the period, each with the rows that settled it (one row per
// settled receivable; an unpaid installment comes once with no payment), by operator, due date, sale and
// installment.
bool expectedLines(QSqlDatabase db, const Filter &filter, const Settings &settings, const QDate &today,
                   QList<Line> *lines, QString *error) {
  // Read as the server finds the rows, unsorted: the rows of one installment are brought together below.
  // The sale's columns repeat on each of its installments and are read once per sale; the operators' names
  // are looked up once each, afterwards.
  QString sql = QStringLiteral(
      "SELECT p.producao, p.parc, p.cliente, p.vencto, p.liquido, s.proposta, s.produtor, s.dtcancel, "
      "d.pgto, d.valorpago, d.docorigem "
      "FROM parcela_prevista p "
      "JOIN seguros s ON s.codigo = p.producao "
      "JOIN docreceber d ON d.producao = p.producao AND d.parc = p.parc "
      "WHERE p.vencto BETWEEN ? AND ?");
  // Both period bounds are included; the operator and producer conditions are appended only when
  // the filter gives them.
  QVariantList values{filter.from, filter.to};
  if (filter.operatorCode) {
    sql += QStringLiteral(" AND p.cliente = ?");
    values << filter.operatorCode;
  }
  if (filter.producer) {
    sql += QStringLiteral(" AND s.produtor = ?");
    values << filter.producer;
  }
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q, sql, values, error)) return false;

  // One entry per row run of an installment; an installment whose rows are all gone (deleted by hand) is
  // no longer expected, since the join finds none.
  QList<Line> read;
  // Parallel to `read`, one flag per entry at the same index: whether any of its rows had a
  // payment date, and whether its sale is cancelled.
  std::vector<char> paidAny, cancelled;
  int lastSale = 0;
  QString lastProposal;
  int lastProducer = 0;
  bool lastCancelled = false;
  int lastOperator = 0;
  QSet<int> operators;
  while (q.next()) {
    const int sale = q.value(0).toInt();
    const int installment = q.value(1).toInt();
    // Rows arrive unsorted, so a new entry starts whenever sale or installment differs from the
    // previous row. One installment may therefore become several entries, which are merged after
    // the sort.
    if (read.isEmpty() || sale != read.back().sale || installment != read.back().installment) {
      // Sale columns are re-read only when the sale differs from the last one read; a sale whose
      // rows are interleaved with another's is simply read again.
      if (read.isEmpty() || sale != lastSale) {
        lastSale = sale;
        lastProposal = q.value(5).toString();
        lastProducer = q.value(6).toInt();
        lastCancelled = storedDate(q.value(7)).isValid();
      }
      Line &line = read.emplace_back();
      line.sale = sale;
      line.installment = installment;
      line.operatorCode = q.value(2).toInt();
      // Skips re-inserting the same operator on consecutive rows; the set removes duplicates
      // anyway.
      if (line.operatorCode != lastOperator || operators.isEmpty()) {
        lastOperator = line.operatorCode;
        operators.insert(lastOperator);
      }
      line.due = storedDate(q.value(3));
      line.expected = Money::fromStored(q.value(4));
      line.proposal = lastProposal;
      line.producer = lastProducer;
      // Each new entry starts unpaid and carries its sale's cancellation flag.
      paidAny.push_back(0);
      cancelled.push_back(lastCancelled);
    }
    Line &line = read.back();
    const QDate paidOn = storedDate(q.value(8));
    // Only rows with a payment date count. The paid amounts of all settled receivables are summed,
    // and the file comes from the latest payment date, a tie going to the later row.
    if (paidOn.isValid()) {
      paidAny.back() = 1;
      line.paid += Money::fromStored(q.value(9));
      if (!line.paidOn.isValid() || paidOn >= line.paidOn) {
        line.paidOn = paidOn;
        line.file = q.value(10).toString();
      }
    }
  }
  // One query for every operator seen, run after all rows are read.
  QHash<int, QString> names;
  if (!operatorNames(db, operators, &names, error)) return false;

  // In the order shown; the runs of one installment then lie side by side and become one line.
  struct Place {
    int operatorCode;
    qint64 due;
    int sale, installment;
    qsizetype index;
  };
  std::vector<Place> order;
  order.reserve(size_t(read.size()));
  for (qsizetype i = 0; i < read.size(); ++i) {
    const Line &l = read.at(i);
    order.push_back(Place{l.operatorCode, l.due.toJulianDay(), l.sale, l.installment, i});
  }
  std::sort(order.begin(), order.end(), [](const Place &a, const Place &b) {
    return std::tie(a.operatorCode, a.due, a.sale, a.installment, a.index) <
           std::tie(b.operatorCode, b.due, b.sale, b.installment, b.index);
  });
  lines->reserve(lines->size() + read.size());
  // k advances in the inner loop; each pass of the outer loop consumes all the entries of one
  // installment.
  for (size_t k = 0; k < order.size();) {
    const qsizetype first = order[k].index;
    // Each index appears once in `order`, so moving the first entry out is harmless; the others
    // are only read.
    Line line = std::move(read[first]);
    bool paid = paidAny[size_t(first)];
    for (++k; k < order.size() && order[k].sale == line.sale && order[k].installment == line.installment; ++k) {
      const Line &more = read.at(order[k].index);
      // An entry without any payment adds nothing to the merged line.
      if (!paidAny[size_t(order[k].index)]) continue;
      paid = true;
      line.paid += more.paid;
      if (!line.paidOn.isValid() || more.paidOn >= line.paidOn) {
        line.paidOn = more.paidOn;
        line.file = more.file;
      }
    }
    // Sale 1234, installment 3 gives "P1234/3", the key the reasons are stored under.
    line.key = QLatin1Char('P') + QString::number(line.sale) + QLatin1Char('/') + QString::number(line.installment);
    line.operatorName = names.value(line.operatorCode);
    // Paid is given whenever some row had a payment date, even one of 0. Expected 100,00 with a
    // settled 0,00 is therefore Divergente, not late.
    line.situation = classify(line.expected, paid ? std::optional<Money>(line.paid) : std::nullopt, line.due,
                              cancelled[size_t(first)], today, settings);
    // Unpaid lines have a zero difference, so they add nothing to the difference totals.
    line.difference = paid ? line.paid - line.expected : Money();
    lines->append(std::move(line));
  }
  return true;
}

// A payment or credit no schedule expected, from its row: code, operator, its name, sale, installment, date,
// amount, origin document, proposal, producer.
Line unexpectedLine(const QSqlQuery &q, QChar kind) {
  // The columns are read by position, so both queries that use this select them in the order
  // listed above.
  Line line;
  // Kind D and code 57 give "D57". The difference equals the amount paid, since nothing was
  // expected.
  line.key = kind + QString::number(q.value(0).toInt());
  line.situation = Situation::SemPrevisao;
  line.operatorCode = q.value(1).toInt();
  line.operatorName = q.value(2).toString();
  line.sale = q.value(3).toInt();
  line.installment = q.value(4).toInt();
  line.paidOn = storedDate(q.value(5));
  line.paid = Money::fromStored(q.value(6));
  line.difference = line.paid;
  line.file = q.value(7).toString();
  line.proposal = q.value(8).toString();
  line.producer = q.value(9).toInt();
  return line;
}

// Statement payments and credits of the period that no schedule expected, and the statement lines that
// found no sale.
bool unexpectedLines(QSqlDatabase db, const Filter &filter, QList<Line> *lines, QString *error) {
  // The operator condition keeps %1 in place of its column, which each query fills in. The values
  // list binds in the same order for both of the first two queries.
  QVariantList values{filter.from, filter.to};
  QString scope;
  if (filter.operatorCode) {
    scope += QStringLiteral(" AND %1 = ?");
    values << filter.operatorCode;
  }
  if (filter.producer) {
    scope += QStringLiteral(" AND s.produtor = ?");
    values << filter.producer;
  }
  // Replaces in a copy, so `scope` keeps %1 for the next query.
  const auto scoped = [&](const QString &operatorColumn) { return QString(scope).replace(QStringLiteral("%1"), operatorColumn); };

  // One query object runs the three statements in turn; each result is read to its end before the
  // next exec.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Receivables a statement settled (or inserted settled) for a sale's installment no schedule expected.
  if (!execBound(q,
                 // The receivables settled in the period read from the index on (pgto, producao, parc) alone,
                 // each one's expectation looked up by its key (an anti-join), and only those without one read
                 // whole: in this order, which the server does not find by itself on a long period (it reads
                 // every receivable of every sale instead).
                 QStringLiteral("SELECT STRAIGHT_JOIN d.cod, d.cliente, c.fantasia, d.producao, d.parc, d.pgto, "
                                "d.valorpago, d.docorigem, s.proposta, s.produtor "
                                "FROM docreceber x FORCE INDEX (ix_docreceber_pgto_parcela) "
                                "LEFT JOIN parcela_prevista p ON p.producao = x.producao AND p.parc = x.parc "
                                "JOIN docreceber d ON d.cod = x.cod "
                                "JOIN seguros s ON s.codigo = d.producao "
                                "LEFT JOIN clientes c ON c.codigo = d.cliente "
                                "WHERE x.pgto BETWEEN ? AND ? AND x.producao IS NOT NULL AND p.producao IS NULL") +
                     scoped(QStringLiteral("d.cliente")) + QStringLiteral(" ORDER BY d.cliente, d.pgto, d.cod"),
                 values, error))
    return false;
  while (q.next()) lines->append(unexpectedLine(q, u'D'));
  // Ledger credits a statement wrote for an installment with neither an expectation nor a receivable.
  if (!execBound(q,
                 QStringLiteral("SELECT k.codigo, k.seguradora, c.fantasia, k.producao, k.parcelas, k.data, k.credito, "
                                "k.docorigem, s.proposta, s.produtor "
                                "FROM conta_produtor k JOIN seguros s ON s.codigo = k.producao "
                                "LEFT JOIN clientes c ON c.codigo = k.seguradora "
                                "WHERE k.data BETWEEN ? AND ? AND k.producao > 0 AND k.credito > 0 "
                                "AND k.docorigem IS NOT NULL AND k.docorigem <> ''") +
                     scoped(QStringLiteral("k.seguradora")) +
                     QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM parcela_prevista p WHERE p.producao = k.producao "
                                    "AND p.parc = k.parcelas) "
                                    "AND NOT EXISTS (SELECT 1 FROM docreceber d WHERE d.producao = k.producao "
                                    "AND d.parc = k.parcelas) ORDER BY k.seguradora, k.data, k.codigo"),
                 values, error))
    return false;
  while (q.next()) lines->append(unexpectedLine(q, u'C'));
  // The statement lines without sale name no operator and no producer: they belong to the reconciliation
  // of every operator only.
  if (filter.operatorCode || filter.producer) return true;
  // The lines of every batch of the period that stands (a batch's lines carry its credit date), found
  // through the batches; and lines kept before there were batches.
  if (!execBound(q,
                 QStringLiteral("SELECT r.codigo, r.apolice, r.parcela, r.data_pgto, r.valor_doc, r.linha, l.arquivo "
                                "FROM lote_extrato l JOIN retorno r ON r.lote = l.lote "
                                "WHERE l.data_credito BETWEEN ? AND ? AND l.desfeito_em IS NULL "
                                "AND r.data_pgto BETWEEN ? AND ? AND r.obs IN (?, ?) "
                                "UNION ALL "
                                "SELECT r.codigo, r.apolice, r.parcela, r.data_pgto, r.valor_doc, r.linha, NULL "
                                "FROM retorno r WHERE r.lote IS NULL AND r.data_pgto BETWEEN ? AND ? "
                                "AND r.obs IN (?, ?) ORDER BY 1"),
                 {filter.from, filter.to, filter.from, filter.to, kNoSale.at(0), kNoSale.at(1), filter.from,
                  filter.to, kNoSale.at(0), kNoSale.at(1)},
                 error))
    return false;
  // Statement lines carry only a proposal, an installment, a date, an amount, a line number and a
  // batch file. The file is empty for lines without a batch, so source() shows only the line.
  while (q.next()) {
    Line line;
    line.key = QStringLiteral("R%1").arg(q.value(0).toInt());
    line.situation = Situation::SemPrevisao;
    line.proposal = q.value(1).toString();
    line.installment = q.value(2).toInt();
    line.paidOn = storedDate(q.value(3));
    line.paid = Money::fromStored(q.value(4));
    line.difference = line.paid;
    line.statementLine = q.value(5).toInt();
    line.file = q.value(6).toString();
    lines->append(line);
  }
  return true;
}

// The present reason of every line that has one.
bool presentReasons(QSqlDatabase db, QHash<QString, ReasonEntry> *present, QString *error) {
  // The present reason of a key is its row with the highest code. The left join leaves the text
  // empty for a reason code no longer registered. Every key is read, not only those of the period.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(q,
                 QStringLiteral("SELECT m.chave, m.motivo, t.descricao, m.obs, m.usuario, m.data "
                                "FROM conciliacao_motivo m "
                                "JOIN (SELECT chave, MAX(codigo) AS codigo FROM conciliacao_motivo GROUP BY chave) u "
                                "ON u.codigo = m.codigo "
                                "LEFT JOIN motivoconciliacao t ON t.codigo = m.motivo"),
                 {}, error))
    return false;
  while (q.next())
    present->insert(q.value(0).toString(), ReasonEntry{q.value(1).toInt(), q.value(2).toString(),
                                                       q.value(3).toString(), q.value(4).toString(),
                                                       q.value(5).toDateTime()});
  return true;
}

}  // namespace

bool reconcile(QSqlDatabase db, const Filter &filter, Result *result, QString *error) {
  *result = Result{};
  // Both dates are required; equal dates give a one-day period.
  if (!filter.from.isValid() || !filter.to.isValid()) {
    *error = QStringLiteral("Informe o período da conciliação.");
    return false;
  }
  if (filter.to < filter.from) {
    *error = QStringLiteral("Data final anterior à inicial.");
    return false;
  }
  Settings settings;
  if (!loadSettings(db, &settings, error)) return false;
  // The filter's tolerance replaces the stored one for this call only.
  if (filter.tolerance) settings.tolerance = *filter.tolerance;
  // A given `today` fixes the date the late test uses.
  const QDate today = filter.today.isValid() ? filter.today : QDate::currentDate();

  QList<Line> all;
  // Expected lines come first, then the unexpected ones; the result keeps this order.
  if (!expectedLines(db, filter, settings, today, &all, error) || !unexpectedLines(db, filter, &all, error))
    return false;
  QHash<QString, ReasonEntry> present;
  if (!presentReasons(db, &present, error)) return false;

  // Totalled here, one operator's lines after another, and handed over at the end.
  Totals bySituation[std::size(kSituations)];
  QHash<int, Totals> byOperator;
  int lastOperator = 0;
  Totals *operatorTotals = nullptr;
  result->lines.reserve(all.size());
  for (Line &line : all) {
    // The reason is attached before filtering, so the reason filter sees it.
    if (!present.isEmpty()) {
      if (const auto it = present.constFind(line.key); it != present.constEnd()) {
        line.reason = it->reason;
        line.reasonText = it->reasonText;
        line.note = it->note;
        line.reasonUser = it->user;
        line.reasonDate = it->when;
      }
    }
    // An empty situation set keeps every situation; a negative reason means no reason filter.
    if (!filter.situations.isEmpty() && !filter.situations.contains(line.situation)) continue;
    if (filter.reason >= 0 && line.reason != filter.reason) continue;
    bySituation[int(line.situation)].add(line);
    // The pointer is fetched again only when the operator changes, and that is the only moment a
    // new operator is inserted into the hash, so the pointer stays valid in between.
    if (!operatorTotals || line.operatorCode != lastOperator) {
      lastOperator = line.operatorCode;
      operatorTotals = &byOperator[lastOperator];
      // The first name seen is kept for each operator.
      if (!result->operatorNames.contains(lastOperator)) result->operatorNames.insert(lastOperator, line.operatorName);
    }
    operatorTotals->add(line);
    // To recover means late lines in full plus the shortfall of underpaid divergent lines:
    // expected 100,00 paid 90,00 has difference -10,00 and adds 10,00.
    if (line.situation == Situation::EmAtraso) result->toRecover += line.expected;
    if (line.situation == Situation::Divergente && line.difference.isNegative()) result->toRecover -= line.difference;
    result->lines.append(std::move(line));
  }
  // Only situations that have lines get a total.
  for (Situation s : kSituations)
    if (bySituation[int(s)].lines) result->bySituation.insert(s, bySituation[int(s)]);
  for (auto it = byOperator.cbegin(); it != byOperator.cend(); ++it) result->byOperator.insert(it.key(), it.value());
  return true;
}

// Cleared first; the reasons come ordered by code.
bool reasons(QSqlDatabase db, QList<Reason> *list, QString *error) {
  list->clear();
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT codigo, descricao FROM motivoconciliacao ORDER BY codigo"), {}, error))
    return false;
  while (q.next()) list->append(Reason{q.value(0).toInt(), q.value(1).toString()});
  return true;
}

// Every reason a key ever had, oldest first, with an empty text for a code no longer registered.
bool history(QSqlDatabase db, const QString &key, QList<ReasonEntry> *entries, QString *error) {
  entries->clear();
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("SELECT m.motivo, t.descricao, m.obs, m.usuario, m.data FROM conciliacao_motivo m "
                                "LEFT JOIN motivoconciliacao t ON t.codigo = m.motivo "
                                "WHERE m.chave = ? ORDER BY m.codigo"),
                 {key}, error))
    return false;
  while (q.next())
    entries->append(ReasonEntry{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toDateTime()});
  return true;
}

bool giveReason(QSqlDatabase db, const QString &key, int reason, const QString &note, bool *written,
                QString *error) {
  *written = false;
  // Only the key forms the reconciliation builds are accepted.
  if (!kKeyForm.match(key).hasMatch()) {
    *error = QStringLiteral("Linha da conciliação inválida: %1").arg(key);
    return false;
  }
  const QString trimmedNote = note.trimmed();
  // The note is trimmed before both the length check and storage.
  if (trimmedNote.size() > kNoteWidth) {
    *error = QStringLiteral("A observação tem mais de %1 caracteres.").arg(kNoteWidth);
    return false;
  }
  // The body may run more than once, so it resets `written` at its start and each attempt starts
  // from nothing written.
  return inRetriedTransaction(
      db,
      [&](QString *err) {
        *written = false;
        QSqlQuery q(db);
        // The reason locked (its row always exists, whatever the isolation of the connection): two
        // workstations giving it at once write one after the other, and the second finds the first's row.
        if (!execBound(q, QStringLiteral("SELECT descricao FROM motivoconciliacao WHERE codigo = ? FOR UPDATE"),
                       {reason}, err))
          return false;
        // An unknown reason code fails the whole call.
        if (!q.next()) {
          *err = QStringLiteral("Motivo não cadastrado.");
          return false;
        }
        const QString reasonText = q.value(0).toString();
        if (!execBound(q,
                       QStringLiteral("SELECT motivo, obs FROM conciliacao_motivo WHERE chave = ? "
                                      "ORDER BY codigo DESC LIMIT 1"),
                       {key}, err))
          return false;
        // The same reason and note as the present one writes nothing and still succeeds, with
        // `written` false. A stored NULL note reads as empty, so it matches an empty note.
        if (q.next() && q.value(0).toInt() == reason && q.value(1).toString() == trimmedNote) return true;
        const QString user = Session::instance().user();
        // An empty note is stored as NULL through a typed null string.
        if (!execBound(q,
                       QStringLiteral("INSERT INTO conciliacao_motivo (chave, motivo, obs, usuario, data) "
                                      "VALUES (?, ?, ?, ?, NOW())"),
                       {key, reason, trimmedNote.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : trimmedNote,
                        columnText(user, 20)},
                       err))
          return false;
        // The audit row is written inside the same transaction as the reason row.
        AuditWriter audit(db);
        if (!audit.write(AuditEntry{.operacao = u'I',
                                    .rotina = QStringLiteral("CONCILIACAO"),
                                    .historico = key + QStringLiteral(" - ") + reasonText,
                                    .obs = trimmedNote},
                         err))
          return false;
        *written = true;
        return true;
      },
      error);
}

}  // namespace Reconciliation
