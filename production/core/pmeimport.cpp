#include "production/core/pmeimport.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>
#include <cmath>

#include "common/money.h"
#include "common/routines.h"
#include "common/spreadsheet/workbook.h"
#include "data/transaction.h"
#include "production/core/pmesale.h"

namespace PmeImport {

namespace {

// Rows written in one transaction. A row that fails has the transaction rolled back and the rows before
// it written again, so each row is whole or absent; a long file does not pay a commit per row.
constexpr int kRowsPerCommit = 500;

const QString kStatusName = QStringLiteral("IMPLANTADA");

// The spreadsheet's columns, counted from 1, and how a message names them.
enum Column { A = 1, B = 2, C = 3, E = 5, F = 6, G = 7, J = 10, K = 11, L = 12, N = 14, O = 15 };

QString columnTitle(int column) {
  switch (column) {
    case A:
      return QStringLiteral("Produtor");
    case B:
      return QStringLiteral("Vendedor");
    case C:
      return QStringLiteral("Proposta");
    case E:
      return QStringLiteral("Empresa");
    case F:
      return QStringLiteral("CNPJ");
    case G:
      return QStringLiteral("Produto");
    case J:
      return QStringLiteral("Vidas");
    case K:
      return QStringLiteral("Valor");
    case L:
      return QStringLiteral("Data");
    case N:
      return QStringLiteral("E-mail");
    case O:
      return QStringLiteral("Telefone");
    default:
      return {};
  }
}

// "Linha 7, coluna F (CNPJ): o valor "12A" não é um número de CNPJ."
QString cellMessage(int row, int column, const QString &value, const QString &problem) {
  return QStringLiteral("Linha %1, coluna %2 (%3): o valor \"%4\" %5")
      .arg(row)
      .arg(QChar(u'A' + column - 1))
      .arg(columnTitle(column), value, problem);
}

// One data row, read and converted.
struct Row {
  int line = 0;
  QString producer;  // A
  QString seller;    // B
  QString proposal;  // C
  QString companyName;
  QString cnpj;  // 14 digits
  QString email;
  QString phone;  // digits
  int product = 0;
  int lives = 0;
  Money amount;
  QDate date;
};

// Looks names up once each: a statement prepared once, the answers kept for the run.
class NameCodes {
 public:
  bool prepare(QSqlDatabase db, const QString &sql, QString *error) {
    query_ = QSqlQuery(db);
    return prepareBound(query_, sql, error);
  }
  // The code of the first row with that name; 0 for none.
  bool find(const QString &name, int *code, QString *error) {
    const auto known = codes_.constFind(name);
    if (known != codes_.constEnd()) {
      *code = *known;
      return true;
    }
    if (!execPrepared(query_, {name}, error)) return false;
    *code = query_.next() ? query_.value(0).toInt() : 0;
    query_.finish();
    codes_.insert(name, *code);
    return true;
  }

 private:
  QSqlQuery query_;
  QHash<QString, int> codes_;
};

int firstCode(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error) {
  QSqlQuery q(db);
  if (!execBound(q, sql, values, error)) return 0;
  return q.next() ? q.value(0).toInt() : 0;
}

QStringList firstColumn(QSqlDatabase db, const QString &sql, QString *error) {
  QSqlQuery q(db);
  QStringList out;
  if (!execBound(q, sql, {}, error)) return out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

// Lines of values as the batch procedures take them: a JSON array of arrays, dates as "yyyy-MM-dd".
QString jsonLines(const QList<QVariantList> &lines) {
  QJsonArray all;
  for (const QVariantList &line : lines) {
    QJsonArray values;
    for (const QVariant &v : line) {
      switch (v.typeId()) {
        case QMetaType::UnknownType:
          values << QJsonValue();
          break;
        case QMetaType::QDate:
          values << v.toDate().toString(Qt::ISODate);
          break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
          values << v.toDouble();
          break;
        default:
          values << v.toString();
      }
    }
    all << values;
  }
  return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

// The key under which the server finds a proposal: it compares texts without regard to case or accents.
QString proposalKey(const QString &proposta) { return Routines::removeAccents(proposta.toUpper()); }

// One row's place in a chunk: what it does and with what.
struct Step {
  enum class Kind { Create, Replace, Nothing } kind = Kind::Nothing;
  int producer = 0;
};

// What the operator's recorded sales of one proposal have as producer.
struct Recorded {
  int lowest = 0, highest = 0;
  bool someWithout = false;  // a sale without producer
  bool allHave(int producer) const { return !someWithout && lowest == producer && highest == producer; }
};

// The statements of a run, prepared once, and the names it has looked up. Rows are written a chunk at a
// time: the chunk's proposals and companies are looked up in one statement each, its new companies are
// created, then its sales in the rows' order.
class Importer {
 public:
  Importer(QSqlDatabase db, int seguradora, int chosenProduct, int status, QVariantList percentages)
      : db_(db),
        seguradora_(seguradora),
        chosenProduct_(chosenProduct),
        status_(status),
        percentages_(std::move(percentages)),
        recorded_(db),
        companies_(db),
        replaceProducer_(db),
        insertCompany_(db),
        insertSale_(db),
        insertCompanies_(db),
        insertSales_(db) {}

  bool prepare(QString *error) {
    // The keys of a chunk as a table of the server's (index, value), so that it compares them as it
    // compares the stored ones; a shorter chunk fills the rest with index -1. The casts give the columns
    // their widths (a bare placeholder's would be its first value's).
    QStringList keys;
    for (int i = 0; i < kRowsPerCommit; ++i)
      keys << QStringLiteral("select cast(? as signed) as i, cast(? as char(15)) as v");
    const QString table = QStringLiteral("(") + keys.join(QStringLiteral(" union all ")) + QStringLiteral(") k");
    return prepareBound(recorded_,
                        QStringLiteral("select k.i, min(s.produtor), max(s.produtor), sum(s.produtor is null) from ") +
                            table +
                            QStringLiteral(" join seguros s on s.proposta = k.v and s.seguradora = ? "
                                           "where k.i >= 0 group by k.i"),
                        error) &&
           prepareBound(companies_,
                        QStringLiteral("select k.i, (select c.codigo from seguros_clientes c where c.cnpj_cpf = k.v "
                                       "order by c.codigo limit 1) from ") +
                            table + QStringLiteral(" where k.i >= 0"),
                        error) &&
           // only a producer that changes counts as replaced
           prepareBound(replaceProducer_,
                        QStringLiteral("update seguros set produtor = ? where proposta = ? and seguradora = ? "
                                       "and not (produtor <=> ?)"),
                        error) &&
           prepareBound(insertCompany_, procedureStatement(QStringLiteral("sp_i_segurados"), 14), error) &&
           prepareBound(insertSale_, procedureStatement(QStringLiteral("sp_i_segurospme"), 35), error) &&
           prepareBound(insertCompanies_, procedureStatement(QStringLiteral("sp_i_segurados_lote"), 1), error) &&
           prepareBound(insertSales_, procedureStatement(QStringLiteral("sp_i_segurospme_lote"), 1), error) &&
           products_.prepare(db_, QStringLiteral("select codigo from produtos where nome = ? order by codigo limit 1"),
                             error) &&
           sellers_.prepare(db_,
                            QStringLiteral("select codigo from fornecedores where apelido = ? order by codigo limit 1"),
                            error) &&
           producers_.prepare(
               db_, QStringLiteral("select codigo from fornecedores where fantasia = ? order by codigo limit 1"),
               error);
  }

  // Reads and converts row `line`; false with the message naming the cell that cannot be taken.
  bool read(const Spreadsheet::Workbook &book, int line, Row *row, QString *error) {
    row->line = line;
    const auto text = [&](int column) { return book.text(line, column).trimmed(); };
    const auto wrong = [&](int column, const QString &problem) {
      *error = cellMessage(line, column, book.text(line, column).trimmed(), problem);
      return false;
    };
    const auto fits = [&](int column, const QString &value, int width) {
      return value.size() <= width || wrong(column, QStringLiteral("tem mais de %1 caracteres.").arg(width));
    };

    row->producer = text(A);
    row->seller = text(B);
    row->proposal = text(C);
    if (row->proposal.isEmpty()) {
      *error = QStringLiteral("Linha %1, coluna C (Proposta): o número da proposta não foi preenchido.").arg(line);
      return false;
    }
    if (!fits(C, row->proposal, 15)) return false;
    row->companyName = text(E);
    if (!fits(E, row->companyName, 70)) return false;

    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,14}$"));
    const QString cnpj = text(F);
    if (!digits.match(cnpj).hasMatch()) return wrong(F, QStringLiteral("não é um número de CNPJ."));
    row->cnpj = cnpj.rightJustified(14, u'0');

    const QString product = text(G);
    if (product.isEmpty()) {
      row->product = chosenProduct_;
    } else {
      if (!products_.find(product, &row->product, error)) return false;
      if (row->product == 0) return wrong(G, QStringLiteral("não é um produto cadastrado."));
    }

    // an empty lives cell is no lives, as on the proposal screen
    if (!book.isEmpty(line, J)) {
      qint64 lives = -1;
      try {
        lives = book.integer(line, J);
      } catch (const Spreadsheet::Error &) {
      }
      if (lives < 0 || lives > INT_MAX) return wrong(J, QStringLiteral("não é um número inteiro de vidas."));
      row->lives = int(lives);
    }

    if (!book.isEmpty(line, K)) {
      double amount = 0;
      try {
        amount = book.number(line, K);
      } catch (const Spreadsheet::Error &) {
        return wrong(K, QStringLiteral("não é um valor."));
      }
      if (!std::isfinite(amount) || std::fabs(amount) > double(Money::kMaxCentavos) / 100)
        return wrong(K, QStringLiteral("não é um valor."));
      row->amount = Money::fromStored(amount);
    }

    const Spreadsheet::CellValue date = book.value(line, L);
    if (date.kind == Spreadsheet::CellValue::Kind::Number &&
        (date.style == Spreadsheet::NumberStyle::Date || date.style == Spreadsheet::NumberStyle::DateTime)) {
      row->date = Spreadsheet::dateOfSerial(date.number);
    } else if (date.kind == Spreadsheet::CellValue::Kind::Text) {
      static const QRegularExpression dayMonthYear(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
      const QRegularExpressionMatch m = dayMonthYear.match(date.text.trimmed());
      if (m.hasMatch()) row->date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (!row->date.isValid() || row->date.year() < 1900)
      return wrong(L, QStringLiteral("não é uma data (dd/mm/aaaa)."));

    row->email = text(N);
    if (!fits(N, row->email, 40)) return false;
    // telephones are kept as their digits, as the proposal screen keeps them
    row->phone = Routines::digitsOf(text(O));
    return fits(O, row->phone, 11);
  }

  // Writes rows[0, count) inside the caller's transaction, calling `progress` (when given) before each
  // row. `batched`: the new companies in one call and the new sales in another, before the producers
  // put on recorded proposals (the same outcome in far fewer round trips); a failure then says only that
  // the chunk failed. Otherwise row by row in the rows' order, and on a failure *failed is the index of
  // the row that failed. Either way *error says why, and what was written before must be rolled back
  // by the caller, since it is not known to be whole.
  bool writeChunk(const QList<Row> &rows, qsizetype count, bool batched, const Progress *progress, Outcome *counts,
                  qsizetype *failed, QString *error) {
    *counts = {};
    *failed = 0;
    const auto failAt = [&](qsizetype index) {
      *failed = index;
      return false;
    };

    // What each row does: a proposal the operator has (or an earlier row of the chunk created) only gets
    // its producer, and only one that exists and that its sales do not all have already.
    QList<QVariant> proposals;
    for (qsizetype i = 0; i < count; ++i) proposals << rows.at(i).proposal;
    QHash<int, Recorded> stored;
    if (!lookUp(
            recorded_, proposals, {seguradora_},
            [&](int i, const QSqlQuery &q) {
              stored.insert(i, {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt() > 0});
            },
            error))
      return failAt(0);
    QList<Step> steps(count);
    QHash<QString, Recorded> seen;  // by proposal key: what the chunk's earlier rows left
    for (qsizetype i = 0; i < count; ++i) {
      const Row &row = rows.at(i);
      const QString key = proposalKey(row.proposal);
      int producer = 0;
      if (!row.producer.isEmpty() && !producers_.find(row.producer, &producer, error)) return failAt(i);
      steps[i].producer = producer;
      auto earlier = seen.find(key);
      if (earlier == seen.end() && stored.contains(int(i))) earlier = seen.insert(key, stored.value(int(i)));
      if (earlier == seen.end()) {
        steps[i].kind = Step::Kind::Create;
        seen.insert(key, {producer, producer, false});
      } else if (producer != 0 && !earlier->allHave(producer)) {
        steps[i].kind = Step::Kind::Replace;
        *earlier = {producer, producer, false};
      }
    }

    // The companies of the new sales: found by CNPJ, else created as their first row describes them.
    QList<QVariant> cnpjs;
    QHash<QString, qsizetype> firstRow;
    for (qsizetype i = 0; i < count; ++i)
      if (steps.at(i).kind == Step::Kind::Create && !firstRow.contains(rows.at(i).cnpj)) {
        firstRow.insert(rows.at(i).cnpj, i);
        cnpjs << rows.at(i).cnpj;
      }
    QHash<QString, int> companyOf;
    const auto readCompanies = [&](const QList<QVariant> &wanted) {
      return lookUp(
          companies_, wanted, {},
          [&](int i, const QSqlQuery &q) {
            if (!q.value(1).isNull()) companyOf.insert(wanted.at(i).toString(), q.value(1).toInt());
          },
          error);
    };
    if (!readCompanies(cnpjs)) return failAt(0);
    QList<QVariant> created;
    QList<QVariantList> newCompanies;
    for (const QVariant &cnpj : cnpjs) {
      if (companyOf.contains(cnpj.toString())) continue;
      const Row &row = rows.at(firstRow.value(cnpj.toString()));
      PmeSale::Company c;
      c.cnpj = row.cnpj;
      c.nome = row.companyName;
      c.email = row.email;
      c.fone1 = row.phone;
      if (batched)
        newCompanies << PmeSale::companyValues(c);
      else if (!execPrepared(insertCompany_, PmeSale::companyValues(c), error))
        return failAt(firstRow.value(row.cnpj));
      created << cnpj;
    }
    if (!newCompanies.isEmpty() && !execPrepared(insertCompanies_, {jsonLines(newCompanies)}, error)) return false;
    if (!created.isEmpty() && !readCompanies(created)) return failAt(firstRow.value(created.first().toString()));
    for (const QVariant &cnpj : created) {
      if (!companyOf.contains(cnpj.toString())) {
        *error = QStringLiteral("a empresa de CNPJ %1 não foi encontrada depois de gravada.").arg(cnpj.toString());
        return failAt(firstRow.value(cnpj.toString()));
      }
    }
    counts->companiesCreated = int(created.size());

    // The rows in their order.
    QList<QVariantList> newSales;
    for (qsizetype i = 0; i < count; ++i) {
      const Row &row = rows.at(i);
      if (progress && *progress) (*progress)(row.line, row.proposal);
      const Step &step = steps.at(i);
      if (step.kind == Step::Kind::Replace) {
        if (!batched && !replaceProducer(step.producer, row.proposal, counts, error)) return failAt(i);
      } else if (step.kind == Step::Kind::Create) {
        int seller = 0;
        if (!row.seller.isEmpty() && !sellers_.find(row.seller, &seller, error)) return failAt(i);
        PmeSale::Proposal p;
        p.produto = row.product;
        p.proposta = row.proposal;
        p.producao = row.date;
        p.efetivacao = row.date;
        p.seguradora = seguradora_;
        p.vendedor = seller;
        p.produtor = step.producer;
        p.statusProp = status_;
        p.v18 = row.lives;
        p.vlrcomissionado = p.valor1a = p.vlrparcelas = row.amount;
        const QVariantList values = PmeSale::newSaleValues(p, companyOf.value(row.cnpj), percentages_);
        if (batched)
          newSales << values;
        else if (!execPrepared(insertSale_, values, error))
          return failAt(i);
        ++counts->salesCreated;
      }
      ++counts->rows;
    }
    if (!batched) return true;
    if (!newSales.isEmpty() && !execPrepared(insertSales_, {jsonLines(newSales)}, error)) return false;
    for (qsizetype i = 0; i < count; ++i)
      if (steps.at(i).kind == Step::Kind::Replace &&
          !replaceProducer(steps.at(i).producer, rows.at(i).proposal, counts, error))
        return false;
    return true;
  }

 private:
  bool replaceProducer(int producer, const QString &proposal, Outcome *counts, QString *error) {
    if (!execPrepared(replaceProducer_, {producer, proposal, seguradora_, producer}, error)) return false;
    if (replaceProducer_.numRowsAffected() > 0) ++counts->producersReplaced;
    return true;
  }

  // Runs a chunk look-up over `values` (at most a chunk of them), then `extra` bound after the keys;
  // `found` gets each result row with the index of its value.
  bool lookUp(QSqlQuery &q, const QList<QVariant> &values, const QVariantList &extra,
              const std::function<void(int, const QSqlQuery &)> &found, QString *error) {
    if (values.isEmpty()) return true;
    QVariantList bound;
    bound.reserve(2 * kRowsPerCommit + extra.size());
    for (int i = 0; i < kRowsPerCommit; ++i) {
      const bool used = i < values.size();
      bound << (used ? i : -1) << (used ? values.at(i) : QVariant(QStringLiteral("")));
    }
    bound << extra;
    if (!execPrepared(q, bound, error)) return false;
    while (q.next()) {
      const int i = q.value(0).toInt();
      if (i >= 0 && i < values.size()) found(i, q);
    }
    q.finish();
    return true;
  }

  QSqlDatabase db_;
  int seguradora_;
  int chosenProduct_;
  int status_;
  QVariantList percentages_;
  QSqlQuery recorded_, companies_, replaceProducer_, insertCompany_, insertSale_, insertCompanies_, insertSales_;
  NameCodes products_, sellers_, producers_;
};

void add(Outcome *to, const Outcome &from) {
  to->rows += from.rows;
  to->salesCreated += from.salesCreated;
  to->companiesCreated += from.companiesCreated;
  to->producersReplaced += from.producersReplaced;
}

}  // namespace

QStringList filePatterns() {
  return {QStringLiteral("*.xlsx"), QStringLiteral("*.xls"), QStringLiteral("*.ods"), QStringLiteral("*.csv"),
          QStringLiteral("*.txt")};
}

QStringList operatorNames(QString *error, QSqlDatabase db) {
  return firstColumn(db, QStringLiteral("select fantasia from clientes where fantasia <> '' order by fantasia"), error);
}

QStringList productNames(QString *error, QSqlDatabase db) {
  return firstColumn(db, QStringLiteral("select nome from produtos where ativo = 'S' order by nome"), error);
}

int operatorCode(const QString &fantasia, QString *error, QSqlDatabase db) {
  return firstCode(db, QStringLiteral("select codigo from clientes where fantasia = ? order by codigo limit 1"),
                   {fantasia}, error);
}

int productCode(const QString &nome, QString *error, QSqlDatabase db) {
  return firstCode(db, QStringLiteral("select codigo from produtos where nome = ? order by codigo limit 1"), {nome},
                   error);
}

bool run(const Spreadsheet::Workbook &book, const QString &operatorName, const QString &productName, Outcome *outcome,
         const Progress &progress, QSqlDatabase db) {
  *outcome = {};
  QString error;
  const auto refuse = [&](const QString &message) {
    outcome->error = message;
    return false;
  };

  const int seguradora = operatorCode(operatorName.trimmed(), &error, db);
  if (!error.isEmpty()) return refuse(error);
  if (seguradora == 0) return refuse(QStringLiteral("Seguradora não Cadastrada!"));
  const int product = productCode(productName.trimmed(), &error, db);
  if (!error.isEmpty()) return refuse(error);
  if (product == 0) return refuse(QStringLiteral("Produto não Cadastrado!"));
  // "IMPLANTADA", or a name of the installation's numbered kind ("10-IMPLANTADA")
  const int status = firstCode(db,
                               QStringLiteral("select codigo from statusprop where nome = ? "
                                              "or (nome like '__-%' and substring(nome, 4) = ?) "
                                              "order by nome = ? desc, codigo limit 1"),
                               {kStatusName, kStatusName, kStatusName}, &error);
  if (!error.isEmpty()) return refuse(error);
  if (status == 0) return refuse(QStringLiteral("Status IMPLANTADA não Cadastrado!"));
  // the operator's first commission row, whatever its line of business; none: no commission
  QVariantList percentages{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  {
    QSqlQuery q(db);
    if (!execBound(q,
                   QStringLiteral("select com1, com2, com3, com4, com5, com6 from com_prod_filial "
                                  "where seguradora = ? limit 1"),
                   {seguradora}, &error))
      return refuse(error);
    if (q.next())
      for (int i = 0; i < 6; ++i) percentages[i] = q.value(i).isNull() ? 0.0 : q.value(i).toDouble();
  }

  Importer importer(db, seguradora, product, status, percentages);
  if (!importer.prepare(&error)) return refuse(error);

  // Writes the rows read so far in one transaction. A row that fails leaves the rows before it of the
  // chunk to be written again without it; false with the message and the row where the import stops.
  QList<Row> chunk;
  const auto flush = [&](int *stopAt, QString *failure) {
    if (chunk.isEmpty()) return true;
    Outcome written;
    qsizetype failed = 0;
    QString why;
    const auto attempt = [&](qsizetype count, bool batched, const Progress *shown) {
      return inTransaction(
          db, [&](QString *e) { return importer.writeChunk(chunk, count, batched, shown, &written, &failed, e); },
          &why);
    };
    // the chunk whole at once; when that fails, row by row, to find the row and keep those before it
    if (attempt(chunk.size(), true, &progress) || attempt(chunk.size(), false, nullptr)) {
      add(outcome, written);
      chunk.clear();
      return true;
    }
    const Row &faulty = chunk.at(failed);
    *stopAt = faulty.line;
    *failure = QStringLiteral("Linha %1, proposta %2: %3").arg(faulty.line).arg(faulty.proposal, why);
    if (failed > 0) {
      const QString rowFailure = why;
      if (!attempt(failed, false, nullptr)) {
        *stopAt = chunk.first().line;
        *failure = QStringLiteral("Linha %1, proposta %2: %3 As linhas %4 a %5 também não foram gravadas: %6")
                       .arg(faulty.line)
                       .arg(faulty.proposal, rowFailure)
                       .arg(chunk.first().line)
                       .arg(faulty.line - 1)
                       .arg(why);
        return false;
      }
      add(outcome, written);
    }
    return false;
  };
  const auto stop = [&](int line, const QString &message) {
    outcome->stoppedAt = line;
    return refuse(message);
  };

  for (int line = 3;; ++line) {
    Row row;
    QString readError;
    try {
      if (book.isEmpty(line, A)) break;
      importer.read(book, line, &row, &readError);
    } catch (const Spreadsheet::Error &e) {
      readError = e.message();
    }
    if (!readError.isEmpty()) {
      // the rows before it are written first: one of them may stop the import earlier
      int stopAt = 0;
      QString failure;
      if (!flush(&stopAt, &failure)) return stop(stopAt, failure);
      return stop(line, readError);
    }
    chunk << row;
    if (chunk.size() == kRowsPerCommit) {
      int stopAt = 0;
      QString failure;
      if (!flush(&stopAt, &failure)) return stop(stopAt, failure);
    }
  }
  int stopAt = 0;
  QString failure;
  if (!flush(&stopAt, &failure)) return stop(stopAt, failure);
  outcome->complete = true;
  return true;
}

QString summary(const Outcome &o) {
  return QStringLiteral(
             "Propostas importadas: %1; vendas criadas: %2; empresas criadas: %3; produtores substituídos: %4")
      .arg(o.rows)
      .arg(o.salesCreated)
      .arg(o.companiesCreated)
      .arg(o.producersReplaced);
}

}  // namespace PmeImport
