#include "production/core/schedules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <optional>

#include "common/money.h"
#include "data/audit.h"
#include "data/connection.h"

namespace Schedules {

namespace {

// The operator's row of the brokerage's own commission table for line "01".
struct CommissionTable {
  double com[5] = {};  // installments 1 to 5
  bool lifelong = false;
};

// What the first installment of some operators carries: already received (the whole amount paid), or
// marked (paid with nothing received yet).
enum class FirstPayment { None, Received, Marked };

struct Amounts {
  Money valor;
  Money liquido;
  FirstPayment payment = FirstPayment::None;
};

// Installment p of a company sale under the operator's own rule; empty when the rule gives no amount.
std::optional<Amounts> operatorRule(const QString &name, int p, Money v, int lives) {
  const auto share = [v](double percent, FirstPayment payment = FirstPayment::None) {
    return Amounts{v, Money::percentOf(v, percent), payment};
  };
  if (name == QLatin1String("BRADESCO")) {
    if (p == 1) return share(100, FirstPayment::Received);
    return share(p <= 3 ? 100 : p <= 5 ? 52 : 2);
  }
  if (name == QLatin1String("HAPVIDA")) {
    if (p == 1) return share(100, FirstPayment::Received);
    if (p <= 4) return share(50);
    return share(lives > 29 ? 50 : 10);
  }
  if (name == QLatin1String("ODONTOPREV")) {
    if (p == 1) return share(100, FirstPayment::Received);
    return share(p <= 3 ? 100 : 2);
  }
  if (name == QStringLiteral("SULAMÉRICA")) {
    if (p == 1) return share(100, FirstPayment::Received);
    return share(p <= 3 ? 100 : 5);
  }
  if (name.left(4) == QLatin1String("AMIL")) {
    if (p == 1) return share(100, FirstPayment::Marked);
    if (p <= 4) return share(70);
    return std::nullopt;
  }
  if (name == QLatin1String("HAPVIDA AFFIX")) {
    if (p == 1) return share(100, FirstPayment::Marked);
    if (p <= 3) return share(100);
    return std::nullopt;
  }
  if (name == QLatin1String("CNU")) {
    // the amount and the percentages are of three monthly amounts
    const Money base = v + v + v;
    const double percent = p == 1 ? 33 : p <= 3 ? 25 : p == 4 ? 17 : 0;
    if (percent == 0) return std::nullopt;
    return Amounts{base, Money::percentOf(base, percent)};
  }
  return std::nullopt;
}

// Installment p of a company sale under the brokerage's commission table.
std::optional<Amounts> tableRule(const CommissionTable &table, int p, Money v) {
  if (p <= 5) {
    if (table.com[p - 1] > 0) return Amounts{v, Money::percentOf(v, table.com[p - 1])};
    return std::nullopt;
  }
  if (table.lifelong) return Amounts{v, Money::percentOf(v, 2)};
  return std::nullopt;
}

// The sale as the schedules read it.
struct Sale {
  QString tipo;
  int product = 0;
  int operatorCode = 0;
  QString proposal;
  QDate start;
  Money amount;
  QString operatorName;
  QString companyName;
  QSet<int> stored;  // the numbers of the installments stored for its operator and proposal, read under the lock

  bool hasSchedule() const { return start.isValid() && !proposal.trimmed().isEmpty(); }
};

// How many sales one read-ahead statement takes.
constexpr int kReadAhead = 200;

// A sale as the schedules read it; the installments it holds are read apart, under the sale's lock.
QString saleSelect(int count) {
  return QStringLiteral(
             "select s.codigo, s.tipo, s.produto, s.seguradora, s.proposta, s.efetivacao, s.vlrcomissionado, "
             "c.fantasia, f.nome "
             "from seguros s left join clientes c on c.codigo = s.seguradora "
             "left join seguros_clientes f on f.codigo = s.segurado where s.codigo in (%1)")
      .arg(QStringList(count, QStringLiteral("?")).join(u','));
}

Sale saleOf(const QSqlQuery &q) {
  Sale s;
  s.tipo = q.value(1).toString();
  s.product = q.value(2).toInt();
  s.operatorCode = q.value(3).toInt();
  s.proposal = q.value(4).toString();
  s.start = storedDate(q.value(5));
  s.amount = Money::fromStored(q.value(6));
  s.operatorName = q.value(7).toString();
  s.companyName = q.value(8).toString();
  return s;
}

// What the lock hands back: the sale's fields a schedule depends on, as they stand under the lock.
struct LockedKey {
  QString tipo;
  int operatorCode = 0;
  QString proposal;
  QDate start;
  Money amount;

  bool matches(const Sale &s) const {
    return tipo == s.tipo && operatorCode == s.operatorCode && proposal == s.proposal && start == s.start &&
           amount == s.amount;
  }
};

// The audit remark of installment p; those of a whole schedule made once.
QString generationNote(int p) {
  const auto note = [](int n) { return QStringLiteral("Geração das Parcelas - Parc: %1").arg(n); };
  static const QStringList notes = [&note] {
    QStringList all;
    for (int n = 0; n <= kIndividualLast; ++n) all << note(n);
    return all;
  }();
  return p < notes.size() ? notes.at(p) : note(p);
}

const QStringList kInstallmentColumns{
    QStringLiteral("cliente"),  QStringLiteral("tipo"),      QStringLiteral("doc"),    QStringLiteral("emissao"),
    QStringLiteral("producao"), QStringLiteral("parc"),      QStringLiteral("vencto"), QStringLiteral("valor"),
    QStringLiteral("liquido"),  QStringLiteral("valorpago"), QStringLiteral("conta"),  QStringLiteral("pgto")};

}  // namespace

struct Generator::Statements {
  explicit Statements(QSqlDatabase database)
      : db(database),
        one(database),
        ahead(database),
        lock(database),
        storedOf(database),
        table(database),
        lives(database),
        installments(database, QStringLiteral("docreceber"), kInstallmentColumns),
        audit(database) {}

  QSqlDatabase db;
  bool prepared = false;
  QSqlQuery one;    // one sale
  QSqlQuery ahead;  // kReadAhead sales
  QSqlQuery lock;      // the sale's row, locked
  QSqlQuery storedOf;  // the installment numbers stored for an operator and proposal
  QSqlQuery table;
  QSqlQuery lives;
  BatchInsert installments;
  AuditWriter audit;
  QHash<int, Sale> read;                              // sales read ahead, until their generation
  std::optional<QVariant> bankAccount;                // parametros.contabanco, read once
  QHash<int, std::optional<CommissionTable>> tables;  // by operator, read once each

  bool prepare(QString *error) {
    if (prepared) return true;
    prepared = prepareBound(one, saleSelect(1), error) && prepareBound(ahead, saleSelect(kReadAhead), error) &&
               prepareBound(lock,
                            QStringLiteral("select tipo, seguradora, proposta, efetivacao, vlrcomissionado "
                                           "from seguros where codigo = ? for update"),
                            error) &&
               // the index named: on a table just filled, statistics not yet renewed can make the operator's
               // due-date index look as good, and every installment of the operator is then read per sale
               prepareBound(storedOf,
                            QStringLiteral("select parc from docreceber force index (ix_docreceber_cliente_doc_parc) "
                                           "where cliente = ? and doc = ?"),
                            error) &&
               prepareBound(table,
                            QStringLiteral("select com1, com2, com3, com4, com5, vitalicio from com_segur_corretora "
                                           "where seguradora = ? and tipo = '01' limit 1"),
                            error) &&
               prepareBound(lives,
                            QStringLiteral("select (select count(*) from seguros_idclientes where seguro = ?) + "
                                           "(select count(*) from seguros_idterceiros where seguro = ?)"),
                            error);
    return prepared;
  }

  bool readAhead(const QList<int> &codes, QString *error) {
    if (!prepare(error)) return false;
    for (qsizetype first = 0; first < codes.size(); first += kReadAhead) {
      QVariantList values;
      for (int i = 0; i < kReadAhead; ++i)
        values << (first + i < codes.size() ? codes.at(first + i) : -1);  // -1: no sale
      if (!execPrepared(ahead, values, error)) return false;
      while (ahead.next()) read.insert(ahead.value(0).toInt(), saleOf(ahead));
      ahead.finish();
    }
    return true;
  }

  // The sale read ahead, else read now.
  bool find(int code, Sale *out, QString *error) {
    if (auto found = read.constFind(code); found != read.constEnd()) {
      *out = *found;
      return true;
    }
    if (!prepare(error) || !execPrepared(one, {code}, error)) return false;
    const bool exists = one.next();
    if (exists) *out = saleOf(one);
    one.finish();
    if (!exists) *error = saleNotFound(code);
    return exists;
  }

  // The sale for its generation, inside the caller's transaction: its row is locked first, so that a
  // second generation of it, a statement settling it or a save of it at another workstation waits until
  // this one commits; then the installments stored for it are read, as committed by whoever held the lock
  // before. What was read ahead of the sale is used once, and read again when the lock shows it changed.
  bool take(int code, Sale *out, QString *error) {
    const bool cached = read.contains(code);
    if (!prepare(error) || !execPrepared(lock, {code}, error)) return false;
    if (!lock.next()) {
      lock.finish();
      read.remove(code);
      *error = saleNotFound(code);
      return false;
    }
    const LockedKey key{lock.value(0).toString(), lock.value(1).toInt(), lock.value(2).toString(),
                        storedDate(lock.value(3)), Money::fromStored(lock.value(4))};
    lock.finish();
    if (!find(code, out, error)) return false;
    read.remove(code);
    if (cached && !key.matches(*out)) {
      if (!find(code, out, error)) return false;
    }
    out->stored.clear();
    if (!out->hasSchedule()) return true;
    if (!execPrepared(storedOf, {out->operatorCode, out->proposal}, error)) return false;
    while (storedOf.next()) out->stored.insert(storedOf.value(0).toInt());
    storedOf.finish();
    return true;
  }

  bool readBankAccount(QString *error) {
    if (bankAccount) return true;
    QSqlQuery q(db);
    if (!execBound(q, QStringLiteral("select contabanco from parametros limit 1"), {}, error)) return false;
    bankAccount = q.next() ? q.value(0) : QVariant();
    return true;
  }

  bool readTable(int operatorCode, std::optional<CommissionTable> *out, QString *error) {
    if (auto found = tables.constFind(operatorCode); found != tables.constEnd()) {
      *out = *found;
      return true;
    }
    if (!execPrepared(table, {operatorCode}, error)) return false;
    std::optional<CommissionTable> row;
    if (table.next()) {
      row.emplace();
      for (int i = 0; i < 5; ++i) row->com[i] = table.value(i).toDouble();
      row->lifelong = table.value(5).toString() == QLatin1String("S");
    }
    table.finish();
    tables.insert(operatorCode, row);
    *out = row;
    return true;
  }

  bool countLives(int code, int *count, QString *error) {
    if (!execPrepared(lives, {code, code}, error)) return false;
    *count = lives.next() ? lives.value(0).toInt() : 0;
    lives.finish();
    return true;
  }

  // What one generation writes.
  struct Rows {
    QList<QVariantList> installments;
    QList<AuditEntry> audit;
  };
  using Builder = std::function<bool(const Sale &, Outcome *, Rows *, QString *)>;

  // The generation of one sale: `build` gives the rows its rule makes of what is not stored yet, and
  // they are written, all or (on a database error) none for the caller to keep.
  bool generate(int code, Outcome *result, QString *failure, const Builder &build) {
    Outcome unused;
    QString ignored;
    Outcome *outcome = result ? result : &unused;
    QString *error = failure ? failure : &ignored;
    *outcome = {};
    Sale s;
    if (!take(code, &s, error)) return false;
    if (!s.hasSchedule()) return true;
    Rows rows;
    if (!build(s, outcome, &rows, error) || !installments.insert(rows.installments, error) ||
        !audit.writeAll(rows.audit, error))
      return false;
    outcome->added = int(rows.installments.size());
    return true;
  }

  QVariantList row(const Sale &s, int sale, int p, const QDate &due, const Amounts &a) const {
    QVariant paid, account, paidOn;
    if (a.payment != FirstPayment::None) {
      paid = (a.payment == FirstPayment::Received ? a.valor : Money()).toVariant();
      account = bankAccount.value_or(QVariant());
      paidOn = due;
    }
    return {s.operatorCode,      QStringLiteral("OU"),  s.proposal, s.start, sale,  p, due,
            a.valor.toVariant(), a.liquido.toVariant(), paid,       account, paidOn};
  }
};

Generator::Generator(QSqlDatabase db) : d(std::make_unique<Statements>(db)) {}

Generator::~Generator() = default;

bool Generator::company(int sale, Outcome *outcome, QString *error) {
  return d->generate(sale, outcome, error, [&](const Sale &s, Outcome *out, Statements::Rows *rows, QString *failure) {
    std::optional<CommissionTable> table;
    if (!d->readBankAccount(failure) || !d->readTable(s.operatorCode, &table, failure)) return false;
    int lives = 0;
    if (!table && s.operatorName == QLatin1String("HAPVIDA") && !d->countLives(sale, &lives, failure)) return false;
    const QString historico = QStringLiteral("P: ") + s.proposal + u' ' + s.companyName;
    const int count = companyInstallments(s.operatorName);
    for (int p = 1; p <= count; ++p) {
      if (s.stored.contains(p)) {
        ++out->existing;
        continue;
      }
      const std::optional<Amounts> amounts =
          table ? tableRule(*table, p, s.amount) : operatorRule(s.operatorName, p, s.amount, lives);
      if (!amounts) {
        // what was generated before this installment stays; the operator's name tells which rule stopped
        out->complete = false;
        out->message = s.operatorName;
        break;
      }
      rows->installments.append(d->row(s, sale, p, dueDate(s.start, p - 1), *amounts));
      rows->audit.append({.operacao = u'I',
                          .rotina = QStringLiteral("DOC. RECEBER"),
                          .historico = historico,
                          .valor = s.amount,
                          .obs = generationNote(p)});
    }
    return true;
  });
}

bool Generator::individual(int sale, double p3, double p4, Outcome *outcome, QString *error) {
  return d->generate(sale, outcome, error, [&](const Sale &s, Outcome *out, Statements::Rows *rows, QString *) {
    for (int p = kIndividualFirst; p <= kIndividualLast; ++p) {
      if (s.stored.contains(p)) {
        ++out->existing;
        continue;
      }
      const Amounts amounts{s.amount, Money::percentOf(s.amount, p == kIndividualFirst ? p3 : p4)};
      rows->installments.append(d->row(s, sale, p, dueDate(s.start, p - 1), amounts));
    }
    return true;
  });
}

bool Generator::readAhead(const QList<int> &sales, QString *error) {
  QString ignored;
  return d->readAhead(sales, error ? error : &ignored);
}

bool Generator::describe(int sale, SaleLine *line, QString *error) {
  QString ignored;
  Sale s;
  if (!d->find(sale, &s, error ? error : &ignored)) return false;
  d->read.insert(sale, s);
  *line = {s.tipo, s.product, s.proposal};
  return true;
}

bool generateCompany(QSqlDatabase db, int sale, Outcome *outcome, QString *error) {
  return Generator(db).company(sale, outcome, error);
}

bool generateIndividual(QSqlDatabase db, int sale, double p3, double p4, Outcome *outcome, QString *error) {
  return Generator(db).individual(sale, p3, p4, outcome, error);
}

QString saleNotFound(int sale) { return QStringLiteral("Venda %1 não encontrada.").arg(sale); }

QDate dueDate(const QDate &start, int monthsOn) {
  const int months = start.month() - 1 + monthsOn;
  const int year = start.year() + months / 12;
  const int month = months % 12 + 1;
  const QDate due(year, month, start.day());
  return due.isValid() ? due : QDate(year, month, 28);
}

int companyInstallments(const QString &operatorName) {
  if (operatorName == QLatin1String("HAPVIDA AFFIX")) return 3;
  if (operatorName == QLatin1String("HAPVIDA")) return 8;
  if (operatorName == QLatin1String("UNIHOSP") || operatorName == QLatin1String("CNU")) return 4;
  if (operatorName.left(4) == QLatin1String("AMIL")) return 4;
  return 24;
}

}  // namespace Schedules
