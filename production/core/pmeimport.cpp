#include "production/core/pmeimport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>
#include <cmath>

#include "common/money.h"
#include "common/routines.h"
#include "common/spreadsheet/workbook.h"
#include "production/core/pmesale.h"

namespace PmeImport {

namespace {

// Rows written between two commits: a failing row is undone alone (a savepoint each), and a long file
// does not pay a commit per row.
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

// The statements of a run, prepared once, and what it has looked up.
class Importer {
 public:
  Importer(QSqlDatabase db, int seguradora, int chosenProduct, int status, QVariantList percentages)
      : db_(db),
        seguradora_(seguradora),
        chosenProduct_(chosenProduct),
        status_(status),
        percentages_(std::move(percentages)),
        findSale_(db),
        replaceProducer_(db),
        findCompany_(db),
        insertCompany_(db),
        insertSale_(db),
        savepoint_(db) {}

  bool prepare(QString *error) {
    return prepareBound(findSale_,
                        QStringLiteral("select 1 from seguros where proposta = ? and seguradora = ? limit 1"), error) &&
           // only a producer that changes counts as replaced
           prepareBound(replaceProducer_,
                        QStringLiteral("update seguros set produtor = ? where proposta = ? and seguradora = ? "
                                       "and not (produtor <=> ?)"),
                        error) &&
           prepareBound(
               findCompany_,
               QStringLiteral("select codigo from seguros_clientes where cnpj_cpf = ? order by codigo limit 1"),
               error) &&
           prepareBound(insertCompany_, procedureStatement(QStringLiteral("sp_i_segurados"), 14), error) &&
           prepareBound(insertSale_, procedureStatement(QStringLiteral("sp_i_segurospme"), 35), error) &&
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
      row->date = Spreadsheet::dateTimeOfSerial(date.number).date();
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

  // Writes the row: a new sale (and company), or the producer of the recorded proposal. *counts gets
  // what it wrote.
  bool write(const Row &row, Outcome *counts, QString *error) {
    *counts = {};
    if (!execPrepared(findSale_, {row.proposal, seguradora_}, error)) return false;
    const bool recorded = findSale_.next();
    findSale_.finish();

    int producer = 0;
    if (!row.producer.isEmpty() && !producers_.find(row.producer, &producer, error)) return false;
    if (recorded) {
      if (producer != 0) {
        if (!execPrepared(replaceProducer_, {producer, row.proposal, seguradora_, producer}, error)) return false;
        if (replaceProducer_.numRowsAffected() > 0) ++counts->producersReplaced;
      }
      return true;
    }

    int company = 0;
    if (!findCompanyCode(row.cnpj, &company, error)) return false;
    if (company == 0) {
      PmeSale::Company c;
      c.cnpj = row.cnpj;
      c.nome = row.companyName;
      c.email = row.email;
      c.fone1 = row.phone;
      if (!execPrepared(insertCompany_, PmeSale::companyValues(c), error) ||
          !findCompanyCode(row.cnpj, &company, error))
        return false;
      ++counts->companiesCreated;
    }

    int seller = 0;
    if (!row.seller.isEmpty() && !sellers_.find(row.seller, &seller, error)) return false;

    PmeSale::Proposal p;
    p.produto = row.product;
    p.proposta = row.proposal;
    p.producao = row.date;
    p.efetivacao = row.date;
    p.seguradora = seguradora_;
    p.vendedor = seller;
    p.produtor = producer;
    p.statusProp = status_;
    p.v18 = row.lives;
    p.vlrcomissionado = p.valor1a = p.vlrparcelas = row.amount;
    if (!execPrepared(insertSale_, PmeSale::newSaleValues(p, company, percentages_), error)) return false;
    ++counts->salesCreated;
    return true;
  }

  bool savepoint(QString *error) { return plain(QStringLiteral("SAVEPOINT pme_linha"), error); }
  bool release(QString *error) { return plain(QStringLiteral("RELEASE SAVEPOINT pme_linha"), error); }
  bool undoRow(QString *error) { return plain(QStringLiteral("ROLLBACK TO SAVEPOINT pme_linha"), error); }

 private:
  bool findCompanyCode(const QString &cnpj, int *code, QString *error) {
    if (!execPrepared(findCompany_, {cnpj}, error)) return false;
    *code = findCompany_.next() ? findCompany_.value(0).toInt() : 0;
    findCompany_.finish();
    return true;
  }

  bool plain(const QString &sql, QString *error) {
    if (savepoint_.exec(sql)) return true;
    *error = serverText(savepoint_.lastError());
    return false;
  }

  QSqlDatabase db_;
  int seguradora_;
  int chosenProduct_;
  int status_;
  QVariantList percentages_;
  QSqlQuery findSale_, replaceProducer_, findCompany_, insertCompany_, insertSale_, savepoint_;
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

  Outcome pending;  // what the open transaction holds
  bool open = false;
  int inChunk = 0;
  int chunkFirst = 0;  // the first row of the open transaction
  const auto commit = [&](QString *failure) {
    open = false;
    inChunk = 0;
    if (!db.commit()) {
      *failure = serverText(db.lastError());
      db.rollback();
      pending = {};
      return false;
    }
    add(outcome, pending);
    pending = {};
    return true;
  };
  // Stops at `line`: the rows before it stay, the row itself leaves nothing behind (`undo`: it had
  // begun writing).
  const auto stop = [&](int line, const QString &message, bool undo) {
    outcome->stoppedAt = line;
    if (!open) return refuse(message);
    QString failure;
    if (undo && !importer.undoRow(&failure)) {
      // the row cannot be taken back alone: nothing of this transaction is kept
      db.rollback();
      open = false;
      pending = {};
    } else if (commit(&failure)) {
      return refuse(message);
    }
    outcome->stoppedAt = chunkFirst;
    return refuse(
        message +
        QStringLiteral(" As linhas %1 a %2 também não foram gravadas: %3").arg(chunkFirst).arg(line - 1).arg(failure));
  };

  // A commit that failed: the rows of its transaction are not written.
  const auto lost = [&](int last, const QString &failure) {
    outcome->stoppedAt = chunkFirst;
    return refuse(QStringLiteral("As linhas %1 a %2 não foram gravadas: %3").arg(chunkFirst).arg(last).arg(failure));
  };

  int line = 3;
  for (;; ++line) {
    Row row;
    try {
      if (book.isEmpty(line, A)) break;
      if (!importer.read(book, line, &row, &error)) return stop(line, error, false);
    } catch (const Spreadsheet::Error &e) {
      return stop(line, e.message(), false);
    }
    if (progress) progress(line, row.proposal);

    if (!open) {
      if (!db.transaction()) return stop(line, serverText(db.lastError()), false);
      open = true;
      chunkFirst = line;
    }
    Outcome written;
    if (!importer.savepoint(&error)) return stop(line, error, false);
    if (!importer.write(row, &written, &error))
      return stop(line, QStringLiteral("Linha %1, proposta %2: %3").arg(line).arg(row.proposal, error), true);
    if (!importer.release(&error)) return stop(line, error, true);
    written.rows = 1;
    add(&pending, written);
    if (++inChunk == kRowsPerCommit && !commit(&error)) return lost(line, error);
  }
  if (open && !commit(&error)) return lost(line - 1, error);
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
