#include "production/core/proposallist.h"

#include <QHash>
#include <QStringList>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/money.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/session.h"
#include "data/transaction.h"

namespace ProposalList {

namespace {

const QString kInstallmentRoutine = QStringLiteral("DOC. RECEBER");
const QString kLedgerRoutine = QStringLiteral("CONTA_PRODUTOR");
const QString kCentralHistory = QStringLiteral("COM. CENTRAL REL. GER. GERAL");

// The text that names a sale in its audit rows: "P: " + proposal + " " + company name.
QString saleHistory(const QString &proposal, const QString &company) {
  return QStringLiteral("P: ") + proposal + u' ' + company;
}

// Runs `sql` for sale `sale` and moves to its row: the sale's message when there is none.
bool readSale(QSqlQuery &q, const QString &sql, int sale, QString *error) {
  if (!execBound(q, sql, {sale}, error)) return false;
  if (q.next()) return true;
  if (error) *error = Schedules::saleNotFound(sale);
  return false;
}

bool isCompanyLine(const QString &tipo) { return tipo == QLatin1String("01"); }
bool isIndividualLine(const QString &tipo) { return tipo == QLatin1String("02") || tipo == QLatin1String("05"); }

// Bits first..last set: the installments a schedule holds.
quint32 installmentBits(int first, int last) {
  quint32 bits = 0;
  for (int p = first; p <= last; ++p) bits |= quint32(1) << p;
  return bits;
}

}  // namespace

std::optional<QDate> typedDate(const QString &typed) {
  const QDate date = QDate::fromString(typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
  if (!date.isValid()) return std::nullopt;
  return date;
}

bool cancelFrom(QSqlDatabase db, int sale, const QDate &date, int *removed, QString *error) {
  if (removed) *removed = 0;
  QSqlQuery q(db);
  if (!readSale(q,
                QStringLiteral("select s.seguradora, s.proposta, f.nome from seguros s "
                               "left join seguros_clientes f on f.codigo = s.segurado where s.codigo = ?"),
                sale, error))
    return false;
  const int operatorCode = q.value(0).toInt();
  const QString proposal = q.value(1).toString();
  const QString company = q.value(2).toString();
  q.finish();
  return inTransaction(
      db,
      [&](QString *failure) {
        const AuditEntry entry{
            .operacao = u'E',
            .rotina = kInstallmentRoutine,
            .historico = saleHistory(proposal, company),
            .obs = QStringLiteral("Cancelamento da Proposta em ") + date.toString(QStringLiteral("dd/MM/yyyy"))};
        QSqlQuery remove(db);
        // Only open installments go: one with a payment date is money already received.
        if (!Audit::write(entry, failure, db) ||
            !execBound(remove,
                       // through the installments' own index: the operator's due-date index, which stale
                       // statistics can make look as good, would read every installment of the operator
                       QStringLiteral("delete d from docreceber d force index (ix_docreceber_cliente_doc_parc) "
                                      "where d.cliente = ? and d.doc = ? and d.vencto >= ? "
                                      "and (d.pgto is null or d.pgto <= '1899-12-30')"),
                       {operatorCode, proposal, date}, failure))
          return false;
        if (removed) *removed = remove.numRowsAffected();
        return execBound(db, QStringLiteral("update seguros set status_prop = ?, dtcancel = ? where codigo = ?"),
                         {kCancelledStatus, date, sale}, failure);
      },
      error);
}

namespace {

// Sales are read this many ahead, so that each one's own transaction holds little beyond its writes.
constexpr int kAhead = 400;

// Generates the schedules of sale after sale on one connection, each in a transaction of its own.
class SaleRunner {
 public:
  explicit SaleRunner(QSqlDatabase db) : db_(db), generator_(db), percentages_(db) {
    prepared_ =
        prepareBound(percentages_, QStringLiteral("select com3, com4 from com_prod_filial where produto = ? limit 1"),
                     &prepareError_);
  }

  // A failure here shows in the sales' own runs.
  void readAhead(const QList<int> &sales) {
    if (prepared_) generator_.readAhead(sales, nullptr);
  }

  SaleRun run(int sale) {
    SaleRun run;
    run.sale = sale;
    Schedules::SaleLine line;
    bool found = prepared_ && generator_.describe(sale, &line, &run.error);
    if (!prepared_) run.error = prepareError_;
    run.proposal = line.proposal;

    std::optional<std::pair<double, double>> rates;
    if (found && isIndividualLine(line.tipo)) {
      if (auto known = products_.constFind(line.product); known != products_.constEnd()) {
        rates = *known;
      } else if (execPrepared(percentages_, {line.product}, &run.error)) {
        if (percentages_.next()) rates.emplace(percentages_.value(0).toDouble(), percentages_.value(1).toDouble());
        percentages_.finish();
        products_.insert(line.product, rates);
      } else {
        found = false;
      }
    }

    if (found) {
      if (isCompanyLine(line.tipo)) {
        inRetriedTransaction(
            db_, [&](QString *failure) { return generator_.company(sale, &run.outcome, failure); }, &run.error);
      } else if (isIndividualLine(line.tipo) && rates) {
        inRetriedTransaction(
            db_,
            [&](QString *failure) {
              return generator_.individual(sale, rates->first, rates->second, &run.outcome, failure);
            },
            &run.error);
      } else {
        run.skipped = isIndividualLine(line.tipo) ? QStringLiteral("produto sem comissão cadastrada")
                                                  : QStringLiteral("não é venda de plano de saúde");
      }
    }
    if (!run.error.isEmpty()) run.outcome = {};  // rolled back: nothing of the sale stays
    return run;
  }

 private:
  QSqlDatabase db_;
  Schedules::Generator generator_;
  QSqlQuery percentages_;
  bool prepared_ = false;
  QString prepareError_;
  // installment 3's and the later installments' percentages by product, read once; none: no commission row
  QHash<int, std::optional<std::pair<double, double>>> products_;
};

void count(RunSummary *summary, const SaleRun &run) {
  ++summary->sales;
  if (!run.error.isEmpty()) {
    ++summary->failed;
  } else if (!run.skipped.isEmpty()) {
    ++summary->skipped;
  } else {
    summary->added += run.outcome.added;
    summary->existing += run.outcome.existing;
    if (!run.outcome.complete) ++summary->incomplete;
  }
  if (isConnectionLost(run.error)) summary->lost = run.error;
}

// For each sale, the smallest code among the sales of its operator and proposal (as the server compares
// them), or its own code when it is not found: sales with one key share their installments.
bool installmentGroups(QSqlDatabase db, const QList<int> &sales, QHash<int, int> *groups, QString *error) {
  constexpr int kChunk = 500;
  QSqlQuery q(db);
  if (!prepareBound(q,
                    QStringLiteral("select s.codigo, (select min(t.codigo) from seguros t where t.seguradora = "
                                   "s.seguradora and t.proposta = s.proposta) from seguros s where s.codigo in (%1)")
                        .arg(QStringList(kChunk, QStringLiteral("?")).join(u',')),
                    error))
    return false;
  for (qsizetype first = 0; first < sales.size(); first += kChunk) {
    QVariantList values;
    for (int i = 0; i < kChunk; ++i) values << (first + i < sales.size() ? sales.at(first + i) : -1);
    if (!execPrepared(q, values, error)) return false;
    while (q.next()) groups->insert(q.value(0).toInt(), q.value(1).toInt());
    q.finish();
  }
  return true;
}

}  // namespace

RunSummary regenerate(QSqlDatabase db, const QList<int> &sales, const Progress &progress) {
  RunSummary summary;
  SaleRunner runner(db);
  for (qsizetype i = 0; i < sales.size(); ++i) {
    if (i % kAhead == 0) runner.readAhead(sales.mid(i, kAhead));
    const SaleRun run = runner.run(sales.at(i));
    count(&summary, run);
    if (!summary.lost.isEmpty()) break;  // every later sale would fail the same way
    if (progress) progress(int(i + 1), int(sales.size()), run);
  }
  return summary;
}

RunSummary regenerateInParallel(QSqlDatabase db, const QList<int> &sales, int connections, const Progress &progress) {
  QHash<int, int> groups;
  QString error;
  if (connections < 2 || sales.size() < 2 || !installmentGroups(db, sales, &groups, &error))
    return regenerate(db, sales, progress);

  // Sales of one operator and proposal go through one connection, in their order.
  std::vector<QList<qsizetype>> shares(connections);
  for (qsizetype i = 0; i < sales.size(); ++i) shares[groups.value(sales.at(i), sales.at(i)) % connections].append(i);

  std::vector<std::optional<SaleRun>> runs(sales.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<bool> lost = false;  // a connection went away: the workers stop, the rest is not visited
  QString lostMessage;             // its message, under `mutex`
  std::vector<std::thread> workers;
  const QString source = db.connectionName();
  for (int w = 0; w < connections; ++w) {
    workers.emplace_back([&, w] {
      const QString name = QStringLiteral("%1-parcelas-%2").arg(source).arg(w);
      QString failure;
      const bool open = openCopy(source, name, &failure);
      {
        QSqlDatabase copy = QSqlDatabase::database(name, false);
        SaleRunner runner(copy);
        const QList<qsizetype> &mine = shares[w];
        for (qsizetype k = 0; k < mine.size(); ++k) {
          const int sale = sales.at(mine.at(k));
          SaleRun run;
          if (lost) {
            run.sale = sale;
            std::lock_guard lock(mutex);
            run.error = lostMessage;
          } else if (open) {
            if (k % kAhead == 0) {
              QList<int> ahead;
              for (qsizetype a = k; a < std::min<qsizetype>(k + kAhead, mine.size()); ++a)
                ahead << sales.at(mine.at(a));
              runner.readAhead(ahead);
            }
            run = runner.run(sale);
          } else {
            run.sale = sale;
            run.error = failure;
          }
          std::lock_guard lock(mutex);
          if (isConnectionLost(run.error) && !lost) {
            lostMessage = run.error;
            lost = true;
          }
          runs[mine.at(k)] = std::move(run);
          ready.notify_one();
        }
      }
      QSqlDatabase::removeDatabase(name);
    });
  }

  // The outcome in the order of the sales, as each becomes known.
  RunSummary summary;
  for (qsizetype i = 0; i < sales.size(); ++i) {
    SaleRun run;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return runs[i].has_value(); });
      run = std::move(*runs[i]);
    }
    count(&summary, run);
    if (!summary.lost.isEmpty()) break;  // the workers stop too; the first lost connection is the outcome
    if (progress) progress(int(i + 1), int(sales.size()), run);
  }
  for (std::thread &worker : workers) worker.join();
  return summary;
}

namespace {
constexpr int kLackingTimeLimitSeconds = 600;
}

bool salesLackingInstallments(QSqlDatabase db, QList<int> *sales, QString *error) {
  sales->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The installment numbers each sale holds, as bits, in one pass over the sales and their installments.
  // The index is named: right after a bulk write, statistics not yet renewed made the server join through
  // the operator-and-due-date index and read tens of thousands of installments per sale. The time limit
  // ends the statement on the server should its client be gone (a killed command leaves no query running
  // for long); a healthy run takes seconds.
  if (!execBound(q,
                 QStringLiteral("set statement max_statement_time = %1 for "
                                "select s.codigo, s.tipo, c.fantasia, coalesce(bit_or(1 << d.parc), 0) "
                                "from seguros s left join clientes c on c.codigo = s.seguradora "
                                "left join docreceber d force index (ix_docreceber_cliente_doc_parc) "
                                "on d.cliente = s.seguradora and d.doc = s.proposta "
                                "and d.parc between 1 and ? "
                                "where s.tipo in ('01', '02', '05') and trim(s.proposta) <> '' "
                                "and s.efetivacao > '1899-12-30' "
                                "group by s.codigo, s.tipo, c.fantasia order by s.codigo")
                     .arg(kLackingTimeLimitSeconds),
                 {Schedules::kIndividualLast}, error))
    return false;
  while (q.next()) {
    const QString tipo = q.value(1).toString();
    const quint32 wanted = isCompanyLine(tipo)
                               ? installmentBits(1, Schedules::companyInstallments(q.value(2).toString()))
                               : installmentBits(Schedules::kIndividualFirst, Schedules::kIndividualLast);
    if ((quint32(q.value(3).toULongLong()) & wanted) != wanted) sales->append(q.value(0).toInt());
  }
  return true;
}

bool copyProposalNumbers(QSqlDatabase db, int *changed, QString *error) {
  QSqlQuery q(db);
  // One statement: every entry of a sale takes the sale's proposal number, or none does.
  if (!execBound(q,
                 QStringLiteral("update conta_produtor c join seguros s on s.codigo = c.producao "
                                "set c.proposta = s.proposta where s.proposta is not null"),
                 {}, error))
    return false;
  if (changed) *changed = q.numRowsAffected();
  return true;
}

AdvanceStep advanceStep(const QString &status, const QString &operatorName, const QString &companyName) {
  const QString head = status.left(6);
  if (head == QLatin1String("CANCEL") || head == QLatin1String("DECLIN")) return AdvanceStep::Refuse;
  if (operatorName == QLatin1String("AMIL") || companyName.isEmpty()) return AdvanceStep::Nothing;
  return AdvanceStep::Ask;
}

bool advanceCommission(QSqlDatabase db, int sale, AdvanceOutcome *result, QString *error) {
  AdvanceOutcome unused;
  AdvanceOutcome *outcome = result ? result : &unused;
  *outcome = {};
  QSqlQuery q(db);
  if (!readSale(q,
                QStringLiteral("select s.segurado, s.seguradora, coalesce(v.codigo, 0), v.apelido, "
                               "coalesce(p.codigo, 0), s.com1, s.vlrcomissionado, s.proposta, s.adm_super, f.nome "
                               "from seguros s left join fornecedores v on v.codigo = s.vendedor "
                               "left join fornecedores p on p.codigo = s.produtor "
                               "left join seguros_clientes f on f.codigo = s.segurado where s.codigo = ?"),
                sale, error))
    return false;
  const QVariant insured = q.value(0);
  const QVariant operatorCode = q.value(1);
  const int seller = q.value(2).toInt();
  const QString sellerName = q.value(3).toString();
  const int producer = q.value(4).toInt();
  const QVariant com1 = q.value(5);
  const Money amount = Money::fromStored(q.value(6));
  const QString proposal = q.value(7).toString();
  const int supervisor = q.value(8).toInt();
  const QString company = q.value(9).toString();
  q.finish();

  const QDate today = QDate::currentDate();
  const int brokerage = Session::instance().brokerageCode();
  const QString credit = QStringLiteral("CRED. - ") + company;
  const QString insert = QStringLiteral(
      "insert into conta_produtor (producao, data, parcelas, segurado, seguradora, corretora, vendedor, repasse, "
      "comissao, desconto, premio, taxa, historico, proposta, credito) values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, "
      "?, ?)");
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery look(db);
        if (!execBound(look, QStringLiteral("select 1 from conta_produtor where producao = ? limit 1"), {sale},
                       failure))
          return false;
        const bool hasEntry = look.next();
        look.finish();
        if (!hasEntry) {
          if (!Audit::execAudited({.operacao = u'I',
                                   .rotina = kLedgerRoutine,
                                   .historico = sellerName + QStringLiteral(" - Parc. 1"),
                                   .valor = amount,
                                   .obs = credit},
                                  insert,
                                  {sale, today, insured, operatorCode, brokerage, seller, producer, com1, 0,
                                   amount.toVariant(), QStringLiteral("ANTECIPAÇÃO PME"), proposal, amount.toVariant()},
                                  failure, db))
            return false;
          outcome->sellerCredited = true;
        }
        if (supervisor != 75 && supervisor != 21) return true;
        if (!execBound(look,
                       QStringLiteral("select 1 from conta_produtor where producao = ? and parcelas = 1 "
                                      "and historico = ? limit 1"),
                       {sale, kCentralHistory}, failure))
          return false;
        const bool hasShare = look.next();
        look.finish();
        if (hasShare) return true;
        const Money share = Money::percentOf(amount, 25);
        // The share belongs to producer 3's account, which is read by `repasse`.
        if (!Audit::execAudited({.operacao = u'I',
                                 .rotina = kLedgerRoutine,
                                 .historico = kCentralHistory,
                                 .valor = share,
                                 .obs = credit},
                                insert,
                                {sale, today, insured, operatorCode, brokerage, kCentralProducer, kCentralProducer, 25,
                                 QVariant(), amount.toVariant(), kCentralHistory, proposal, share.toVariant()},
                                failure, db))
          return false;
        outcome->centralCredited = true;
        return true;
      },
      error);
  if (!ok) *outcome = {};  // rolled back: nothing was posted
  return ok;
}

}  // namespace ProposalList
