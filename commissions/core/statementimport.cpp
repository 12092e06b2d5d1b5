#include "commissions/core/statementimport.h"

#include "commissions/core/statementbatches.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <future>
#include <limits>
#include <vector>

#include "common/spreadsheet/workbook.h"
#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/runlease.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Statement {

namespace {

// One statement line as read, and what the run makes of it.
struct Line {
  QDate date;
  int installment = 0;
  Money base;
  Money paid;
  QString key;
  QString lookupKey;  // the key the analysis finds the sale by
  QString name;
  Money vlrComissionado;
  int row = 0;  // the sheet row it was read from
  int codigo = 0;
};

QVariant dateValue(const QDate &date) {
  return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

// A key as the server compares it: without regard to case or surrounding blanks. Most keys already are
// (digits and capitals), and are then returned without a copy.
QString normalKey(const QString &key) {
  const bool plain = !key.isEmpty() && !key.front().isSpace() && !key.back().isSpace() &&
                     std::none_of(key.begin(), key.end(), [](QChar c) { return c.isLower() || c.isTitleCase(); });
  return plain || key.isEmpty() ? key : key.trimmed().toUpper();
}

QString placeholders(qsizetype count) {
  QString out;
  out.reserve(count * 2);
  for (qsizetype i = 0; i < count; ++i) out += i ? QStringLiteral(",?") : QStringLiteral("?");
  return out;
}

// A date cell: a date the workbook stores as such, or the first 10 characters of its text in the layout's
// order. Anything else, an empty cell included, is the conversion error naming the cell.
QDate readDate(const Spreadsheet::Workbook &book, int row, int column, DateOrder order) {
  const Spreadsheet::CellValue cell = book.value(row, column);
  if (cell.kind == Spreadsheet::CellValue::Kind::Number &&
      (cell.style == Spreadsheet::NumberStyle::Date || cell.style == Spreadsheet::NumberStyle::DateTime))
    return Spreadsheet::dateOfSerial(cell.number);
  const QString text = book.text(row, column).trimmed();
  const QString head = text.left(10);
  QDate date;
  if (order == DateOrder::YearMonthDay) {
    date = QDate::fromString(head, QStringLiteral("yyyy-MM-dd"));
  } else {
    date = QDate::fromString(head, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) date = QDate::fromString(head.section(u' ', 0, 0), QStringLiteral("d/M/yyyy"));
  }
  if (!date.isValid())
    throw Spreadsheet::Error(QStringLiteral("Não foi possível ler a célula %1 da planilha %2: o valor \"%3\" não é "
                                            "uma data.")
                                 .arg(Spreadsheet::cellName(row, column), QFileInfo(book.path()).fileName(), text));
  return date;
}

// Reads every line of the statement, from the first data row to the first empty key cell.
bool readLines(const Layout &layout, const Cells &cells, const QString &path, const ImportProgress &progress,
               QList<Line> *lines, QString *error) {
  try {
    const Spreadsheet::Workbook book(path);
    for (int row = cells.firstRow; !book.isEmpty(row, cells.key); ++row) {
      const QString raw = book.text(row, cells.key).trimmed();
      if (layout.skipKeyWithoutBlank && !raw.contains(u' ')) continue;
      Line line;
      line.row = row;
      line.key = (layout.cleanKey ? layout.cleanKey(raw) : raw).trimmed().left(20);
      line.lookupKey = layout.analysisLooksUpRawKey ? raw.left(20) : line.key;
      if (progress) progress(QStringLiteral("Aguarde...Lendo Apólice: ") + line.key, 0, 0);
      // every key is read and looked up alike: a title or a total line simply finds no sale
      line.date = readDate(book, row, cells.date, layout.dateOrder);
      line.installment = book.intValue(row, cells.installment);
      line.base = book.amount(row, cells.base);
      if (cells.base2) {
        const Money second = book.amount(row, cells.base2);
        const std::optional<Money> sum = Money::checkedCentavos(line.base.centavos() + second.centavos());
        if (!sum)
          throw Spreadsheet::Error(
              QStringLiteral("Não foi possível ler as células %1 e %2 da planilha %3: a soma dos valores %4.")
                  .arg(Spreadsheet::cellName(row, cells.base), Spreadsheet::cellName(row, cells.base2),
                       QFileInfo(book.path()).fileName(),
                       QStringLiteral("excede o limite de %1").arg(Money::limitText())));
        line.base = *sum;
      }
      line.paid = book.amount(row, cells.paid);
      if (cells.name) line.name = book.text(row, cells.name).left(layout.nameWidth);
      if (layout.dropZeroBase && line.base.isZero()) continue;
      if (layout.dropZeroPaid && line.paid <= Money()) continue;
      lines->append(line);
    }
  } catch (const Spreadsheet::Error &e) {
    *error = e.message();
    return false;
  }
  return true;
}

// One import at a time on this database: the outcomes are written into the lines the run stored, found
// again by their order.
class RunLock {
 public:
  explicit RunLock(QSqlDatabase db) : lease_(db, kImportRunName) {}
  bool take(QString *error) {
    if (lease_.take(error)) return true;
    if (error->isEmpty()) *error = kImportRunning;
    return false;
  }
  bool renew(QString *error) { return lease_.renew(error); }

 private:
  RunLease lease_;
};

// The sales a statement may pay, loaded once, with their keys indexed as the server compares texts
// (without regard to case or trailing blanks).
struct SaleIndex {
  QList<Sale> sales;
  QHash<QString, int> byProposal;  // the first sale (lowest code) of each key
  QHash<QString, int> byContract;
  std::vector<std::pair<QString, int>> proposals;  // sorted, for prefix matches
  std::vector<std::pair<QString, int>> contracts;

  bool load(QSqlDatabase db, const QString &where, const QVariantList &values, bool prefixes, QString *error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral(
                            "SELECT S.codigo, S.tipo, S.segurado, S.com1, S.com2, S.com3, S.com4, S.com5, S.com6, "
                            "S.pagarvital, S.proposta, S.contrato, S.seguradora, S.vendedor, S.produtor, "
                            "S.efetivacao, S.administradora, S.vlrcomissionado, V.apelido, F.nome, R.pagarvital "
                            "FROM seguros S LEFT JOIN fornecedores V ON V.codigo = S.vendedor "
                            "LEFT JOIN seguros_clientes F ON F.codigo = S.segurado "
                            "LEFT JOIN fornecedores R ON R.codigo = S.produtor ") +
                        where + QStringLiteral(" ORDER BY S.codigo");
    if (!execBound(q, sql, values, error)) return false;
    while (q.next()) {
      Sale s;
      s.codigo = q.value(0).toInt();
      s.tipo = q.value(1).toString();
      s.segurado = q.value(2).toInt();
      for (int i = 0; i < 6; ++i) s.com[i] = q.value(3 + i).toDouble();
      s.pagarvital = q.value(9).toInt();
      s.proposta = q.value(10).toString();
      s.contrato = q.value(11).toString();
      s.seguradora = q.value(12).toInt();
      s.vendedor = q.value(13).toInt();
      s.produtor = q.value(14).toInt();
      s.efetivacao = storedDate(q.value(15));
      s.administradora = q.value(16).toInt();
      s.vlrcomissionado = Money::fromStored(q.value(17));
      s.apelido = q.value(18).toString();
      s.nomeSegurado = q.value(19).toString();
      s.produtorVital = q.value(20).toInt();
      const int index = int(sales.size());
      sales.append(s);
      const QString proposal = normalKey(s.proposta), contract = normalKey(s.contrato);
      if (!proposal.isEmpty()) {
        byProposal.insert(proposal, std::min(byProposal.value(proposal, index), index));
        if (prefixes) proposals.emplace_back(proposal, index);
      }
      if (!contract.isEmpty()) {
        byContract.insert(contract, std::min(byContract.value(contract, index), index));
        if (prefixes) contracts.emplace_back(contract, index);
      }
    }
    std::sort(proposals.begin(), proposals.end());
    std::sort(contracts.begin(), contracts.end());
    return true;
  }

  static int firstWithPrefix(const std::vector<std::pair<QString, int>> &sorted, const QString &prefix) {
    int best = -1;
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(prefix, -1));
         it != sorted.end() && it->first.startsWith(prefix); ++it)
      if (best < 0 || it->second < best) best = it->second;
    return best;
  }

  // The sale a key names, -1 for none. Sales are held in code order, so the lower index is the older sale.
  int find(Match match, const QString &key) const {
    const QString k = normalKey(key);
    const auto lowest = [](int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
    switch (match) {
      case Match::AdministratorProposal:
      case Match::AnyProposal:
        return byProposal.value(k, -1);
      case Match::InsurerContract:
        return byContract.value(k, -1);
      case Match::InsurerProposalOrContract:
        return lowest(byProposal.value(k, -1), byContract.value(k, -1));
      case Match::InsurerPrefix:
        return lowest(firstWithPrefix(proposals, k), firstWithPrefix(contracts, k));
    }
    return -1;
  }
};

struct Group {
  int first = 0;  // the line that receives the outcome
  QList<int> members;
  Money base;
  Money paid;
  QString key;          // the grouped key, as the server compares it
  int installment = 0;  // the grouped installment; 0 when the layout groups by key alone

  // A negative base or paid amount takes a payment back: nothing is credited or settled for it.
  bool isReversal() const { return base.isNegative() || paid.isNegative(); }
};

// The groups of the statement, in the order a query grouped and ordered by key (and installment) gives
// them: where one sale's installment stands under two keys (its contract and its proposal), the key that
// comes first is the one credited. False when a group's sum goes beyond the money limit.
bool groupLines(const Layout &layout, const QString &path, const QList<Line> &lines, QList<Group> *groups,
                QString *error) {
  QHash<QString, int> byKey;
  for (int i = 0; i < lines.size(); ++i) {
    const Line &line = lines.at(i);
    QString key = normalKey(line.key);
    if (layout.grouping == Grouping::KeyPrefixInstallment) key = key.left(12);
    const int installment = layout.grouping == Grouping::Key ? 0 : line.installment;
    const QString id = layout.grouping == Grouping::Key ? key : key + u'\x1f' + QString::number(installment);
    auto found = byKey.constFind(id);
    if (found == byKey.cend()) {
      found = byKey.insert(id, int(groups->size()));
      groups->append(Group{i, {}, {}, {}, key, installment});
    }
    Group &g = (*groups)[*found];
    g.members << i;
    const std::optional<Money> base = Money::checkedCentavos(g.base.centavos() + line.base.centavos());
    const std::optional<Money> paid = layout.sumPaid || g.members.size() == 1
                                          ? Money::checkedCentavos(g.paid.centavos() + line.paid.centavos())
                                          : g.paid;
    if (!base || !paid) {
      *error = QStringLiteral("A soma dos valores da apólice %1, parcela %2, na planilha %3 excede o limite de %4.")
                   .arg(line.key)
                   .arg(line.installment)
                   .arg(QFileInfo(path).fileName(), Money::limitText());
      return false;
    }
    g.base = *base;
    g.paid = *paid;
  }
  std::stable_sort(groups->begin(), groups->end(), [](const Group &a, const Group &b) {
    const int byKey = QString::compare(a.key, b.key);
    return byKey != 0 ? byKey < 0 : a.installment < b.installment;
  });
  return true;
}

// Stores the lines read, with the reading's audit row, in one transaction; the lines then carry their
// codigo. An import's lines are kept with its batch, beside those of every batch before; an analysis read's
// lines (no batch) replace the previous analysis read's.
bool storeLines(QSqlDatabase db, const ImportOptions &options, const QString &sha256, QList<Line> *lines,
                int *batch, QString *error) {
  return inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery q(db);
        *batch = 0;
        if (options.analysis) {
          if (!execBound(q, QStringLiteral("DELETE FROM retorno WHERE lote IS NULL"), {}, failure)) return false;
        } else if (!Batches::open(db, options, sha256, int(lines->size()), batch, failure)) {
          return false;
        }
        const QVariant lote = *batch ? QVariant(*batch) : QVariant(QMetaType::fromType<int>());
        BatchInsert insert(db, QStringLiteral("retorno"),
                           {QStringLiteral("data_baixa"), QStringLiteral("valor_base"), QStringLiteral("valor_doc"),
                            QStringLiteral("vlrcomissionado"), QStringLiteral("data_pgto"), QStringLiteral("apolice"),
                            QStringLiteral("parcela"), QStringLiteral("nome"), QStringLiteral("obs"),
                            QStringLiteral("lote"), QStringLiteral("linha")});
        QList<QVariantList> rows;
        rows.reserve(lines->size());
        for (const Line &line : std::as_const(*lines))
          rows << QVariantList{dateValue(line.date),
                               line.base.toVariant(),
                               line.paid.toVariant(),
                               line.vlrComissionado.toVariant(),
                               options.creditDate,
                               line.key,
                               line.installment,
                               columnText(line.name, 50),
                               options.layout.initialOutcome,
                               lote,
                               line.row};
        if (!rows.isEmpty() && !insert.insert(rows, failure)) return false;
        if (!options.analysis) {
          const QString file = QFileInfo(options.path).fileName();
          const int width = options.layout.auditFileWidth;
          AuditEntry entry{u'I', QStringLiteral("Retorno"),          QStringLiteral("Baixar ") + options.layout.name, 0,
                           {},   width > 0 ? file.left(width) : file};
          if (!Audit::write(entry, failure, db)) return false;
        }
        q.setForwardOnly(true);
        if (!execBound(q,
                       *batch ? QStringLiteral("SELECT codigo FROM retorno WHERE lote = ? ORDER BY codigo")
                              : QStringLiteral("SELECT codigo FROM retorno WHERE lote IS NULL ORDER BY codigo"),
                       *batch ? QVariantList{*batch} : QVariantList{}, failure))
          return false;
        for (Line &line : *lines) {
          if (!q.next()) {
            *failure = QStringLiteral("As linhas do extrato não foram gravadas por inteiro.");
            return false;
          }
          line.codigo = q.value(0).toInt();
        }
        return true;
      },
      error);
}

// An earlier credit of (operator, sale, installment), or of the same to one producer account.
struct CreditKey {
  static constexpr int kAnyProducer = std::numeric_limits<int>::min();
  int seguradora = 0;
  int producao = 0;
  int parcela = 0;
  int repasse = kAnyProducer;
  bool operator==(const CreditKey &o) const {
    return seguradora == o.seguradora && producao == o.producao && parcela == o.parcela && repasse == o.repasse;
  }
};
size_t qHash(const CreditKey &k, size_t seed = 0) {
  return qHashMulti(seed, k.seguradora, k.producao, k.parcela, k.repasse);
}

// An installment as a settlement looks it up: by sale and number (replacement), or by the operator's
// client code, key and number (look-up).
struct InstallmentKey {
  int owner = 0;  // the sale, or the client
  int parcela = 0;
  QString key;    // empty for a sale's installment
  bool operator==(const InstallmentKey &o) const { return owner == o.owner && parcela == o.parcela && key == o.key; }
};
size_t qHash(const InstallmentKey &k, size_t seed = 0) { return qHashMulti(seed, k.owner, k.parcela, k.key); }

// An installment of a sale as the settlement finds it.
struct Installment {
  int cod = 0;  // 0: inserted by this run, not yet known by its code
  bool settled = false;
  QString origin;
};

// The settlement phase: the groups in batches, each batch one transaction.
class Settler {
 public:
  Settler(QSqlDatabase db, const ImportOptions &options, const SaleIndex &sales, QList<Line> &lines, int batch)
      : db_(db),
        o_(options),
        layout_(options.layout),
        sales_(sales),
        lines_(lines),
        origin_(QFileInfo(options.path).fileName().left(50)),
        today_(options.today.isValid() ? options.today : QDate::currentDate()),
        brokerage_(Session::instance().brokerageCode()),
        batch_(batch),
        credits_(
            db, QStringLiteral("conta_produtor"),
            {QStringLiteral("producao"), QStringLiteral("data"), QStringLiteral("parcelas"), QStringLiteral("segurado"),
             QStringLiteral("seguradora"), QStringLiteral("corretora"), QStringLiteral("vendedor"),
             QStringLiteral("repasse"), QStringLiteral("comissao"), QStringLiteral("premio"), QStringLiteral("debito"),
             QStringLiteral("credito"), QStringLiteral("taxa"), QStringLiteral("desconto"), QStringLiteral("historico"),
             QStringLiteral("apolice"), QStringLiteral("proposta"), QStringLiteral("docorigem"),
             QStringLiteral("lote")}),
        receivables_(
            db, QStringLiteral("docreceber"),
            {QStringLiteral("cliente"), QStringLiteral("tipo"), QStringLiteral("doc"), QStringLiteral("emissao"),
             QStringLiteral("vencto"), QStringLiteral("valor"), QStringLiteral("liquido"), QStringLiteral("nf"),
             QStringLiteral("conta"), QStringLiteral("valorpago"), QStringLiteral("pgto"), QStringLiteral("parc"),
             QStringLiteral("docorigem"), QStringLiteral("producao"), QStringLiteral("lote")}),
        audit_(db) {}

  std::function<bool(QString *error)> renewLease;

  bool settle(const QList<Group> &groups, ImportSummary *summary, const ImportProgress &progress, QString *error) {
    QSqlQuery settleOne(db_);
    if (layout_.settlement == Settlement::LookupByNf || layout_.settlement == Settlement::LookupByDoc) {
      if (!prepareBound(settleOne,
                        QStringLiteral("UPDATE docreceber SET conta = ?, pgto = ?, valorpago = ?, liquido = ?, "
                                       "docorigem = ?, lote = ? WHERE cod = ?"),
                        error))
        return false;
    }
    settleOne_ = &settleOne;
    const int step = std::max(1, o_.groupsPerTransaction);
    const int total = int(groups.size());
    // Each batch is worked out on another thread while the batch before it is being written: the
    // connection waits for the server, not for this side.
    const auto prepareFrom = [&](int begin) {
      return std::async(std::launch::async,
                        [this, &groups, begin, step, total] { return plan(groups, begin, std::min(total, begin + step)); });
    };
    std::future<Plans> next;
    if (total > 0) next = prepareFrom(0);
    for (int begin = 0; begin < total; begin += step) {
      const int end = std::min(total, begin + step);
      Plans plans = next.get();
      if (end < total) next = prepareFrom(end);
      Batch batch;
      // The lease is renewed between batches, outside their transactions.
      if ((renewLease && !renewLease(error)) ||
          !inTransaction(
              db_, [&](QString *failure) { return settleBatch(groups, begin, end, plans, &batch, failure); }, error))
        return false;
      summary->groups += end - begin;
      summary->credits += batch.credits;
      summary->credited += batch.credited;
      for (auto it = batch.outcomes.cbegin(); it != batch.outcomes.cend(); ++it)
        summary->outcomes[it.key()] += int(it.value().size());
      if (progress)
        progress(QStringLiteral("Aguarde...Processando Apólice: ") + batch.lastContract, end, int(groups.size()));
    }
    return true;
  }

 private:
  struct Batch {
    QMap<QString, QList<int>> outcomes;  // outcome → retorno codes
    int credits = 0;
    Money credited;
    QString lastContract;
  };

  // What one group writes when its batch finds no earlier credit and its installment open: everything that
  // does not depend on what the database holds, worked out before the batch's transaction.
  struct Plan {
    int sale = -1;  // index in sales_, -1 for none (or an installment below 1, or a reversal)
    std::optional<Credit> credit;
    QVariantList creditRow;
    std::optional<AuditEntry> audit;
    QVariantList settledRow;
  };
  struct Plans {
    QList<int> saleCodes;  // the batch's sales, each once
    std::vector<Plan> groups;
  };

  // Touches no connection and changes nothing shared: it runs on another thread.
  Plans plan(const QList<Group> &groups, int begin, int end) const {
    Plans plans;
    plans.groups.resize(size_t(end - begin));
    QSet<int> seen;
    for (int g = begin; g < end; ++g) {
      const Group &group = groups.at(g);
      const Line &line = lines_.at(group.first);
      const int n = line.installment;
      Plan &p = plans.groups[size_t(g - begin)];
      p.sale = n >= 1 && !group.isReversal() ? sales_.find(layout_.match, line.key) : -1;
      if (p.sale < 0) continue;
      const Sale &sale = sales_.sales.at(p.sale);
      if (!seen.contains(p.sale)) {
        seen.insert(p.sale);
        plans.saleCodes << sale.codigo;
      }
      p.credit = layout_.rule(RuleInput{sale, n, group.base, group.paid, line.key, o_.operatorFee});
      if (p.credit) {
        const Credit &credit = *p.credit;
        p.creditRow = QVariantList{sale.codigo,
                                   today_,
                                   n,
                                   sale.segurado,
                                   sale.seguradora,
                                   brokerage_,
                                   sale.vendedor,
                                   sale.produtor,
                                   credit.percent,
                                   credit.base.toVariant(),
                                   0.0,
                                   credit.amount.toVariant(),
                                   0.0,
                                   credit.discount.toVariant(),
                                   QStringLiteral("Pgto Com. Parc. %1").arg(n),
                                   columnText(sale.contrato, 15),
                                   columnText(sale.proposta, 15),
                                   origin_,
                                   batch_};
        if (layout_.auditCredits)
          p.audit = AuditEntry{u'I',
                               QStringLiteral("CONTA_PRODUTOR"),
                               sale.apelido + QStringLiteral(" - Parc. %1").arg(n),
                               0,
                               layout_.auditPaidAmount ? group.paid : group.base,
                               QStringLiteral("CRED. - ") + sale.nomeSegurado.left(50)};
      }
      if (layout_.settlement != Settlement::None) p.settledRow = settledRow(sale, line, group, settlementClient(sale));
    }
    return plans;
  }

  // The client of the installments a sale's settlement looks up or inserts.
  int settlementClient(const Sale &sale) const {
    return layout_.settlement == Settlement::Replacement || layout_.match == Match::AnyProposal ? sale.seguradora
                                                                                                : o_.operatorCode;
  }

  bool settleBatch(const QList<Group> &groups, int begin, int end, Plans &plans, Batch *batch, QString *error) {
    // The sales of the batch are locked first, so that a credit of the same sale and installment from
    // another connection waits for this one and then sees it.
    const QList<int> &saleCodes = plans.saleCodes;
    QSet<CreditKey> credited;
    QHash<InstallmentKey, Installment> installments;
    if (!saleCodes.isEmpty()) {
      QSqlQuery q(db_);
      q.setForwardOnly(true);
      QVariantList values;
      const QString sales = codesCondition(QStringLiteral("codigo"), saleCodes, &values);
      if (!execBound(q, QStringLiteral("SELECT codigo FROM seguros WHERE %1 FOR UPDATE").arg(sales), values, error))
        return false;
      values.clear();
      const QString credits = codesCondition(QStringLiteral("C.producao"), saleCodes, &values);
      if (!execBound(q,
                     // a credit of an undone batch stands with its reversal and credits nothing any more
                     QStringLiteral("SELECT C.seguradora, C.producao, C.parcelas, C.repasse FROM conta_produtor C "
                                    "FORCE INDEX (ix_conta_produtor_producao) WHERE %1 AND (C.lote IS NULL OR "
                                    "NOT EXISTS (SELECT 1 FROM lote_extrato L WHERE L.lote = C.lote AND "
                                    "L.desfeito_em IS NOT NULL)) LOCK IN SHARE MODE")
                         .arg(credits),
                     values, error))
        return false;
      while (q.next()) {
        const CreditKey key{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
        credited.insert(key);
        credited.insert(CreditKey{key.seguradora, key.producao, key.parcela, q.value(3).toInt()});
      }
      if (!loadInstallments(groups, begin, end, plans, &installments, error)) return false;
    }

    QList<QVariantList> creditRows, receivableRows;
    QList<AuditEntry> audits;
    QList<int> openToDelete, toUpdate;
    QList<QVariantList> updates;
    for (int g = begin; g < end; ++g) {
      const Group &group = groups.at(g);
      const Line &line = lines_.at(group.first);
      const int n = line.installment;
      Plan &p = plans.groups[size_t(g - begin)];
      const int s = p.sale;
      QString outcome;
      if (group.isReversal()) {
        outcome = Outcome::kReversal;
      } else if (n < 1) {
        outcome = Outcome::kNoCommission;
      } else if (s < 0) {
        outcome = layout_.noSale;
      } else {
        const Sale &sale = sales_.sales.at(s);
        batch->lastContract = sale.contrato;
        const CreditKey key{sale.seguradora, sale.codigo, n,
                            layout_.earlierCreditPerProducer ? sale.produtor : CreditKey::kAnyProducer};
        if (credited.contains(key)) {
          outcome = Outcome::kEarlierCredit;
        } else if (p.credit) {
          creditRows << std::move(p.creditRow);
          if (p.audit) audits << std::move(*p.audit);
          credited.insert(CreditKey{sale.seguradora, sale.codigo, n});
          credited.insert(CreditKey{sale.seguradora, sale.codigo, n, sale.produtor});
          ++batch->credits;
          batch->credited += p.credit->amount;
          outcome = Outcome::kCredited;
        } else {
          outcome = Outcome::kNoCommission;
        }
        settleInstallment(sale, line, group, std::move(p.settledRow), &installments, &receivableRows, &openToDelete,
                          &toUpdate, &updates, &audits, &outcome);
      }
      batch->outcomes[outcome] << line.codigo;
    }

    QSqlQuery q(db_);
    // the installments as they were, for an undo of the batch, before they change or go
    if (!Batches::keepInstallments(db_, batch_, Batches::kDeleted, openToDelete, error) ||
        !Batches::keepInstallments(db_, batch_, Batches::kChanged, toUpdate, error))
      return false;
    if (!openToDelete.isEmpty()) {
      QVariantList values;
      const QString open = codesCondition(QStringLiteral("cod"), openToDelete, &values);
      if (!execBound(q, QStringLiteral("DELETE FROM docreceber WHERE pgto IS NULL AND %1").arg(open), values, error))
        return false;
    }
    for (const QVariantList &update : std::as_const(updates))
      if (!execPrepared(*settleOne_, update, error)) return false;
    if (!Batches::keepSettledAmounts(db_, batch_, toUpdate, error)) return false;
    if (batch->credits > 0 && !Batches::addCredits(db_, batch_, batch->credits, batch->credited, error)) return false;
    if (!receivableRows.isEmpty() && !receivables_.insert(receivableRows, error)) return false;
    if (!creditRows.isEmpty() && !credits_.insert(creditRows, error)) return false;
    if (!audits.isEmpty() && !audit_.writeAll(audits, error)) return false;
    for (auto it = batch->outcomes.cbegin(); it != batch->outcomes.cend(); ++it) {
      QVariantList values{it.key()};
      const QString lines = codesCondition(QStringLiteral("codigo"), it.value(), &values);
      if (!execBound(q, QStringLiteral("UPDATE retorno SET obs = ? WHERE %1").arg(lines), values, error)) return false;
    }
    return true;
  }

  bool loadInstallments(const QList<Group> &groups, int begin, int end, const Plans &plans,
                        QHash<InstallmentKey, Installment> *installments, QString *error) {
    const QList<int> &saleCodes = plans.saleCodes;
    if (layout_.settlement == Settlement::None) return true;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (layout_.settlement == Settlement::Replacement) {
      QVariantList values;
      const QString sales = codesCondition(QStringLiteral("producao"), saleCodes, &values);
      if (!execBound(q,
                     // indexes named here and below: ordered by code, a plan chosen on statistics not yet
                     // renewed after a bulk write could walk every installment in code order instead
                     QStringLiteral("SELECT cod, producao, parc, pgto, docorigem FROM docreceber "
                                    "FORCE INDEX (ix_docreceber_producao) WHERE %1 ORDER BY cod FOR UPDATE")
                         .arg(sales),
                     values, error))
        return false;
      while (q.next()) {
        const InstallmentKey key{q.value(1).toInt(), q.value(2).toInt(), {}};
        Installment &found = (*installments)[key];
        // a settled copy decides; otherwise the open ones go (their codes gathered)
        if (found.settled) continue;
        found.settled = !q.value(3).isNull();  // open while pgto is null, as the deletion tests it
        found.origin = q.value(4).toString();
        if (!found.settled) pendingOpen_[key] << q.value(0).toInt();
      }
      return true;
    }
    QVariantList keys;
    QSet<QString> seen;
    for (int g = begin; g < end; ++g) {
      if (plans.groups[size_t(g - begin)].sale < 0) continue;
      const QString key = lines_.at(groups.at(g).first).key;
      if (!seen.contains(normalKey(key))) {
        seen.insert(normalKey(key));
        keys << key;
      }
    }
    if (keys.isEmpty()) return true;
    const QString column = layout_.settlement == Settlement::LookupByNf ? QStringLiteral("nf") : QStringLiteral("doc");
    if (!execBound(q,
                   QStringLiteral("SELECT cod, cliente, %1, parc, pgto, docorigem FROM docreceber %3"
                                  "WHERE %1 IN (%2) ORDER BY cod FOR UPDATE")
                       .arg(column, placeholders(keys.size()),
                            layout_.settlement == Settlement::LookupByDoc
                                ? QStringLiteral("FORCE INDEX (ix_docreceber_doc) ")
                                : QString()),
                   keys, error))
      return false;
    while (q.next()) {
      const InstallmentKey key{q.value(1).toInt(), q.value(3).toInt(), normalKey(q.value(2).toString())};
      if (installments->contains(key)) continue;  // the first found, as the look-up takes it
      Installment found;
      found.cod = q.value(0).toInt();
      found.settled = !q.value(4).isNull();
      found.origin = q.value(5).toString();
      installments->insert(key, found);
    }
    return true;
  }

  QVariantList settledRow(const Sale &sale, const Line &line, const Group &group, int client) const {
    const QVariant account = o_.account.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(o_.account);
    return QVariantList{client,
                        QStringLiteral("OU"),
                        columnText(sale.proposta, 20),
                        o_.creditDate,
                        o_.creditDate,
                        group.base.toVariant(),
                        group.paid.toVariant(),
                        line.key,
                        account,
                        group.paid.toVariant(),
                        o_.creditDate,
                        line.installment,
                        origin_,
                        sale.codigo,
                        batch_};
  }

  // `inserted`: the settled installment's row, for a settlement that inserts one.
  void settleInstallment(const Sale &sale, const Line &line, const Group &group, QVariantList inserted,
                         QHash<InstallmentKey, Installment> *installments, QList<QVariantList> *inserts,
                         QList<int> *openToDelete, QList<int> *toUpdate, QList<QVariantList> *updates,
                         QList<AuditEntry> *audits, QString *outcome) {
    const int n = line.installment;
    switch (layout_.settlement) {
      case Settlement::None:
        return;
      case Settlement::Replacement: {
        const InstallmentKey key{sale.codigo, n, {}};
        Installment &found = (*installments)[key];
        if (found.settled) {
          // settled by hand or by another statement: left as it is
          if (found.origin != origin_) *outcome += Outcome::kSettlementKept;
          return;
        }
        for (int cod : pendingOpen_.take(key)) *openToDelete << cod;
        *inserts << std::move(inserted);
        found = Installment{0, true, origin_};
        return;
      }
      case Settlement::LookupByNf:
      case Settlement::LookupByDoc: {
        const int client = settlementClient(sale);
        const InstallmentKey key{client, n, normalKey(line.key)};
        auto found = installments->find(key);
        if (found == installments->end()) {
          *inserts << std::move(inserted);
          installments->insert(key, Installment{0, true, origin_});
          return;
        }
        if (found->settled && found->origin != origin_) {
          *outcome += Outcome::kSettlementKept;
          return;
        }
        if (found->cod == 0) return;  // inserted by this batch already
        const QVariant account = o_.account.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(o_.account);
        // written after the batch's loop, once the installment as it was has been kept
        *toUpdate << found->cod;
        *updates << QVariantList{account, o_.creditDate, group.paid.toVariant(), group.paid.toVariant(), origin_,
                                 batch_, found->cod};
        found->settled = true;
        found->origin = origin_;
        *audits << AuditEntry{u'B',
                              QStringLiteral("DOC. RECEBER"),
                              QStringLiteral("A: %1 - Parc. %2").arg(line.key).arg(n),
                              client,
                              group.paid,
                              QStringLiteral("BAIXA AUTOMÁTICA")};
        return;
      }
    }
  }

  QSqlDatabase db_;
  const ImportOptions &o_;
  const Layout &layout_;
  const SaleIndex &sales_;
  QList<Line> &lines_;
  const QString origin_;
  const QDate today_;
  const int brokerage_;  // the brokerage booking the credits
  const int batch_;      // lote_extrato.lote this import writes
  BatchInsert credits_;
  BatchInsert receivables_;
  AuditWriter audit_;
  QSqlQuery *settleOne_ = nullptr;
  QHash<InstallmentKey, QList<int>> pendingOpen_;  // open copies of a sale's installment
};

bool loadSales(QSqlDatabase db, const ImportOptions &options, SaleIndex *sales, QString *error) {
  const bool prefixes = options.layout.match == Match::InsurerPrefix;
  if (options.layout.match == Match::AdministratorProposal)
    return sales->load(db, QStringLiteral("WHERE S.administradora = ?"), {options.administratorCode}, prefixes, error);
  if (options.layout.match == Match::AnyProposal) return sales->load(db, {}, {}, prefixes, error);
  return sales->load(db, QStringLiteral("WHERE S.seguradora = ?"), {options.operatorCode}, prefixes, error);
}

}  // namespace

namespace {

bool importStatement(QSqlDatabase db, const ImportOptions &options, ImportSummary *summary, QString *error,
                     const ImportProgress &progress) {
  if (!options.creditDate.isValid()) {
    *error = QStringLiteral("Informe a data do crédito.");
    return false;
  }
  // The whole statement is read before anything is written: a cell that cannot be read leaves the
  // previous statement's lines as they were.
  QList<Line> lines;
  const Layout &layout = options.layout;
  if (options.analysis && !layout.analysis) {
    // an operator without an analysis read: nothing is read
  } else if (!readLines(layout, options.analysis ? *layout.analysis : layout.cells, options.path, progress, &lines,
                        error)) {
    return false;
  }
  QList<Group> groups;
  if (!options.analysis && !groupLines(layout, options.path, lines, &groups, error)) return false;

  QString sha256;
  if (!options.analysis && !Batches::fileSha256(options.path, &sha256, error)) return false;

  RunLock lock(db);
  if (!lock.take(error)) return false;

  if (!options.analysis && !options.reimport) {
    std::optional<Batches::EarlierImport> earlier;
    if (!Batches::findEarlierImport(db, sha256, &earlier, error)) return false;
    if (earlier) {
      *error = Batches::earlierImportText(*earlier);
      return false;
    }
  }

  SaleIndex sales;
  if (!loadSales(db, options, &sales, error)) return false;

  if (options.analysis) {
    for (Line &line : lines) {
      const int s = sales.find(Match::InsurerProposalOrContract, line.lookupKey);
      line.vlrComissionado = s >= 0 ? sales.sales.at(s).vlrcomissionado : Money();
      if (line.base != line.vlrComissionado) ++summary->divergent;
    }
  }
  int batch = 0;
  if (!storeLines(db, options, sha256, &lines, &batch, error)) return false;
  summary->batch = batch;
  if (progress) progress(QStringLiteral("Dados Importados..."), 0, 0);
  summary->lines = int(lines.size());
  if (options.analysis) return true;

  Settler settler(db, options, sales, lines, batch);
  settler.renewLease = [&lock](QString *failure) { return lock.renew(failure); };
  return settler.settle(groups, summary, progress, error) && Batches::close(db, batch, error);
}

}  // namespace

bool runImport(QSqlDatabase db, const ImportOptions &options, ImportSummary *summary, QString *error,
               const ImportProgress &progress) {
  *summary = {};
  // The credits and settlements are dated on the credit date; the analysis read books nothing.
  if (!options.analysis && !mayWriteDated(db, {options.creditDate}, error)) return false;
  try {
    return importStatement(db, options, summary, error, progress);
  } catch (const MoneyOverflow &e) {
    // a stored amount or a credit beyond the limit: the groups settled until then stay, as after a
    // database failure, and nothing is credited at the limit
    *error = e.message();
    return false;
  }
}

QString summaryText(const ImportSummary &summary, bool analysis) {
  QStringList text{QStringLiteral("Linhas lidas: %1").arg(summary.lines)};
  if (analysis) {
    text << QStringLiteral("Linhas com valor base diferente do valor comissionado: %1").arg(summary.divergent);
    return text.join(u'\n');
  }
  QMap<QString, int> outcomes = summary.outcomes;
  outcomes.insert(Outcome::kReversal, outcomes.value(Outcome::kReversal));  // shown also when there is none
  for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
    text << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
  text << QStringLiteral("Créditos gerados: %1; total: %2").arg(summary.credits).arg(summary.credited.toString());
  return text.join(u'\n');
}

bool findInsurer(QSqlDatabase db, const QString &fantasia, int *code, Money *fee, QString *error) {
  QSqlQuery q(db);
  if (!execBound(
          q, QStringLiteral("SELECT codigo, taxaind FROM clientes WHERE UPPER(fantasia) = UPPER(?) ORDER BY codigo"),
          {fantasia.trimmed()}, error))
    return false;
  if (!q.next()) {
    *error = QStringLiteral("Seguradora não Cadastrada!");
    return false;
  }
  *code = q.value(0).toInt();
  try {
    *fee = Money::fromStored(q.value(1));
  } catch (const MoneyOverflow &e) {
    *error = e.message();
    return false;
  }
  return true;
}

bool findAdministrator(QSqlDatabase db, const QString &nome, int *code, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("SELECT codigo FROM adma WHERE UPPER(nome) = UPPER(?) AND ativo = 'S' ORDER BY codigo"),
                 {nome.trimmed()}, error))
    return false;
  if (!q.next()) {
    *error = QStringLiteral("Administradora não Cadastrada!");
    return false;
  }
  *code = q.value(0).toInt();
  return true;
}

bool findAccount(QSqlDatabase db, const QString &descricao, QString *conta, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT conta FROM contascorrente WHERE descricao = ? ORDER BY conta"),
                 {descricao.trimmed()}, error))
    return false;
  if (!q.next()) {
    *error = QStringLiteral("Conta não Cadastrada");
    return false;
  }
  *conta = q.value(0).toString();
  return true;
}

bool chooseRoute(QSqlDatabase db, const QString &insurer, const QString &administrator, bool pme, bool newHumana,
                 ImportOptions *options, QString *error) {
  options->operatorCode = 0;
  options->administratorCode = 0;
  options->operatorFee = {};
  if (!insurer.trimmed().isEmpty()) {
    if (!findInsurer(db, insurer, &options->operatorCode, &options->operatorFee, error)) return false;
    const std::optional<Layout> layout = insurerLayout(insurer, pme, newHumana);
    if (!layout) {
      *error = QStringLiteral("Não há layout de extrato para a operadora %1.").arg(insurer.trimmed());
      return false;
    }
    options->layout = *layout;
  } else if (!administrator.trimmed().isEmpty()) {
    if (!findAdministrator(db, administrator, &options->administratorCode, error)) return false;
    const std::optional<Layout> layout = administratorLayout(administrator);
    if (!layout) {
      *error = QStringLiteral("Não há layout de extrato para a administradora %1.").arg(administrator.trimmed());
      return false;
    }
    options->layout = *layout;
  } else {
    options->layout = genericLayout();
  }
  return true;
}

QString defaultAccountDescription(QSqlDatabase db) {
  QSqlQuery q(db);
  QString error;
  if (!execBound(q,
                 QStringLiteral("SELECT C.descricao FROM contascorrente C, parametros P WHERE C.conta = P.contabanco"),
                 {}, &error) ||
      !q.next())
    return {};
  return q.value(0).toString();
}

bool lastReadBatch(QSqlDatabase db, std::optional<int> *batch, QString *error) {
  batch->reset();
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("SELECT lote FROM retorno ORDER BY codigo DESC LIMIT 1"), {}, error)) return false;
  if (q.next() && !q.value(0).isNull()) *batch = q.value(0).toInt();
  return true;
}

bool reportLines(QSqlDatabase db, bool analysis, bool byName, QList<ReportLine> *lines, QString *error) {
  // the lines of the last statement read: its batch's, or the analysis read's (no batch)
  std::optional<int> batch;
  if (!lastReadBatch(db, &batch, error)) return false;
  QVariantList values;
  QString where = batch ? QStringLiteral("WHERE lote = ?") : QStringLiteral("WHERE lote IS NULL");
  if (batch) values << *batch;
  // amounts compared to the centavo: a base of 99,999999 is the 100,00 of the sale
  if (analysis) {
    where += QStringLiteral(" AND ROUND(valor_base, 2) <> ROUND(vlrcomissionado, 2)");
  } else {
    where += QStringLiteral(" AND obs = ?");
    values << Outcome::kNotFoundSecond;
  }
  const QString order =
      byName ? QStringLiteral(" ORDER BY nome, codigo") : QStringLiteral(" ORDER BY apolice, parcela, codigo");
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!execBound(
          q,
          QStringLiteral("SELECT data_pgto, valor_base, vlrcomissionado, data_baixa, valor_doc, apolice, parcela, "
                         "nome FROM retorno ") +
              where + order,
          values, error))
    return false;
  lines->clear();
  try {
    while (q.next())
      lines->append(ReportLine{storedDate(q.value(0)), Money::fromStored(q.value(1)), Money::fromStored(q.value(2)),
                               storedDate(q.value(3)), Money::fromStored(q.value(4)), q.value(5).toString(),
                               q.value(6).toInt(), q.value(7).toString()});
  } catch (const MoneyOverflow &e) {
    // retorno written by hand or by another tool: said, not listed at the limit
    lines->clear();
    *error = e.message();
    return false;
  }
  return true;
}


}  // namespace Statement
