/*
 * Builds the database rows and files the statement-import tests start from, and reads back what
 * the import wrote as sorted text lines. reset() clears the import's tables and inserts the fixed
 * operators, administrators, producers, insured and bank account. sale() and before() then add
 * rows from semicolon texts; before() finds its sale by proposal through saleOf(), so sales must
 * be written first. writeStatement() turns pipe-separated lines into cells for
 * StatementFiles::write. outcomes(), credits(), receivables() and audits() query the results
 * through texts().
 */
#pragma once
// The rows the statement import's tests start from: the operators (with the codes the rules name), the
// administrators, a seller, the producers, an insured, the bank account; sales and earlier rows written
// from short texts; the statement written from lines; and what the import wrote, read back as texts.
#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QStringList>

#include "commissions/core/statementimport.h"
#include "tests/commissions/core/statementfiles.h"
#include "tests/support/testdatabase.h"

namespace StatementFixture {

inline const QDate kCreditDate(2024, 4, 10);

inline bool reset() {
  // Every listed table is emptied first, so each run starts from the same rows. The first
  // statement that fails stops reset with false.
  for (const char *table : {"seguros", "seguros_clientes", "clientes", "docreceber", "rastro", "conta_produtor",
                            "fornecedores", "adma", "retorno", "contascorrente", "trava_execucao",
                            "lote_extrato", "lote_extrato_parcela"})
    if (!run(QStringLiteral("delete from %1").arg(QLatin1String(table)))) return false;
  // Only operator 101 gets a taxaind of 10; every other operator gets 0. The short name goes into
  // fantasia, and the same name with " S.A." goes into nome.
  const QList<std::pair<int, QString>> operators{{101, "UNIHOSP"}, {102, "HUMANA SAUDE"},  {103, "GEAP SAUDE"},
                                                 {104, "SUL AMERICA"}, {105, "HAPVIDA SAUDE"}, {106, "MEDPLAN SAUDE"},
                                                 {107, "CNU"},         {108, "AMIL"},          {47, "OPERADORA 47"},
                                                 {48, "OPERADORA 48"}, {54, "OPERADORA 54"},   {99, "OPERADORA 99"}};
  for (const auto &[code, name] : operators)
    if (!run(QStringLiteral("insert into clientes (codigo, nome, fantasia, taxaind) values (?, ?, ?, ?)"),
             {code, name + QStringLiteral(" S.A."), name, code == 101 ? 10.0 : 0.0}))
      return false;
  // Administrator 4 is the only inactive one, with ativo 'N'.
  for (const auto &[code, name, active] : QList<std::tuple<int, QString, QString>>{
           {1, "QUALICORP", "S"}, {2, "AFFIX", "S"}, {3, "ALTER", "S"}, {4, "INATIVA", "N"}})
    if (!run(QStringLiteral("insert into adma (codigo, nome, ativo) values (?, ?, ?)"), {code, name, active})) return false;
  // Producers 21 and 1015 have pagarvital 1. All producers are type 'J', and each has its apelido
  // equal to its nome.
  for (const auto &[code, name, vital] : QList<std::tuple<int, QString, int>>{
           {10, "ZECA", 0}, {20, "PRODUTORA", 0}, {21, "VITALICIA", 1}, {1015, "CASA 1015", 1}, {999, "OUTRA", 0}})
    if (!run(QStringLiteral("insert into fornecedores (codigo, tipo, nome, apelido, pagarvital) values (?, 'J', ?, ?, ?)"),
             {code, name, name, vital}))
      return false;
  // The && chain stops at the first failed statement. contabanco is set to BB1, the account
  // inserted just before.
  return run(QStringLiteral("insert into seguros_clientes (codigo, nome) values (1, 'SEGURADO UM')")) &&
         run(QStringLiteral("insert into contascorrente (conta, descricao) values ('BB1', 'BANCO DO BRASIL'), "
                            "('CX', 'CAIXA')")) &&
         run(QStringLiteral("update parametros set contabanco = 'BB1'"));
}

inline int saleOf(const QString &proposal) {
  // When several sales share a proposal, the lowest codigo wins.
  return scalar(QStringLiteral("select codigo from seguros where proposta = ? order by codigo"), {proposal}).toInt();
}

// "operator;proposal;contract;tipo;com1/…/com6;producer;effective yyyy-mm-dd;pagarvital;administrator"
inline int sale(const QString &text) {
  // The text needs all nine fields, because f.at is read up to index 8.
  const QStringList f = text.split(u';');
  const QStringList com = f.at(4).split(u'/');
  QVariantMap row{{"seguradora", f.at(0).toInt()}, {"proposta", f.at(1)},   {"contrato", f.at(2)},
                  {"tipo", f.at(3)},               {"produtor", f.at(5)},   {"pagarvital", f.at(7).toInt()},
                  {"administradora", f.at(8).toInt()}, {"vendedor", 10},    {"segurado", 1},
                  {"produto", 1},                  {"producao", QDate(2023, 1, 2)}, {"vlrcomissionado", 100.0}};
  // An empty effective date leaves efetivacao out of the row, rather than writing an invalid date.
  if (!f.at(6).isEmpty()) row.insert("efetivacao", QDate::fromString(f.at(6), Qt::ISODate));
  // Missing rates read as 0, since value(i) gives an empty string past the end. For example,
  // "12/3" gives com1 12, com2 3 and com3 to com6 0.
  for (int i = 0; i < 6; ++i) row.insert(QStringLiteral("com%1").arg(i + 1), com.value(i).toDouble());
  return insertRow("seguros", row);
}

// "R;client;doc;nf;parc;valor;liquido;pgto;origin;proposal of the sale": an installment (settled into "CX"
// when pgto is given); "C;proposal;parc;operator;producer": an earlier credit of 5,00.
inline bool before(const QString &text) {
  const QStringList f = text.split(u';');
  // Any first field other than "R" is taken as a "C" credit.
  if (f.at(0) == QLatin1String("R")) {
    // A settled installment is paid in full: valorpago is the liquido and conta is CX. An
    // unsettled one leaves pgto, valorpago and conta null.
    const bool settled = !f.at(7).isEmpty();
    return insertRow("docreceber", {{"cliente", f.at(1).toInt()},
                                    {"doc", f.at(2)},
                                    {"nf", f.at(3)},
                                    {"parc", f.at(4).toInt()},
                                    {"valor", f.at(5).toDouble()},
                                    {"liquido", f.at(6).toDouble()},
                                    {"emissao", QDate(2024, 1, 1)},
                                    {"vencto", QDate(2024, 1, 1)},
                                    {"pgto", settled ? QVariant(QDate::fromString(f.at(7), Qt::ISODate)) : QVariant()},
                                    {"valorpago", settled ? QVariant(f.at(6).toDouble()) : QVariant()},
                                    {"conta", settled ? QVariant("CX") : QVariant()},
                                    {"docorigem", f.at(8)},
                                    {"producao", saleOf(f.at(9))}}) > 0;
  }
  // The credit links to the sale through saleOf and copies the proposal. Its comissao, premio and
  // desconto are 0, so only the credit of 5 counts.
  return insertRow("conta_produtor", {{"producao", saleOf(f.at(1))},
                                      {"parcelas", f.at(2).toInt()},
                                      {"seguradora", f.at(3).toInt()},
                                      {"repasse", f.at(4).toInt()},
                                      {"comissao", 0.0},
                                      {"premio", 0.0},
                                      {"credito", 5.0},
                                      {"desconto", 0.0},
                                      {"historico", "ANTERIOR"},
                                      {"proposta", f.at(1)},
                                      {"data", QDate(2024, 1, 1)}}) > 0;
}

// The statement's cell columns: first row, key, date, installment, base, second base, paid, name.
struct Columns {
  // A zero base2 or name column leaves that field out of every row.
  int firstRow, key, date, installment, base, base2, paid, name;
};

// Lines "key|dd/mm/yyyy|installment|base|base2|paid|name"; a value that is no number is written as text,
// and so is one that begins with "'" (without it), as a spreadsheet keeps "'1e300".
inline bool writeStatement(const QString &path, const Columns &c, const QStringList &lines, bool ymd, QString *error) {
  QList<StatementFiles::Cell> cells;
  // A "Proposta" header goes in the key column just above the first row, but only when there is a
  // row above it.
  if (c.firstRow > 1) cells << StatementFiles::Cell{c.firstRow - 1, c.key, QStringLiteral("Proposta")};
  const auto value = [](const QString &text) -> QVariant {
    if (text.startsWith(u'\'')) return QVariant(text.mid(1));
    bool number = false;
    const double v = text.toDouble(&number);
    return number ? QVariant(v) : QVariant(text);
  };
  int row = c.firstRow;
  for (const QString &line : lines) {
    const QStringList f = line.split(u'|');
    // The key is always written as text, even when it looks like a number.
    cells << StatementFiles::Cell{row, c.key, f.at(0)};
    const QDate date = QDate::fromString(f.at(1), QStringLiteral("dd/MM/yyyy"));
    // A date that does not parse as dd/MM/yyyy is kept as the text given.
    cells << StatementFiles::Cell{row, c.date, date.isValid() ? QVariant(date) : QVariant(f.at(1))};
    cells << StatementFiles::Cell{row, c.installment, value(f.at(2))};
    cells << StatementFiles::Cell{row, c.base, value(f.at(3))};
    if (c.base2) cells << StatementFiles::Cell{row, c.base2, value(f.at(4))};
    cells << StatementFiles::Cell{row, c.paid, value(f.at(5))};
    // Each line needs at least six fields. The seventh, the name, is read and written only when
    // the name column is set and the field is not empty.
    if (c.name && !f.at(6).isEmpty()) cells << StatementFiles::Cell{row, c.name, f.at(6)};
    ++row;
  }
  return StatementFiles::write(path, cells, ymd, error);
}

// A null gives an empty field; otherwise the value gets two decimals with a dot, so 5 gives
// "5.00".
inline QString amount(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }
inline QString date(const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(Qt::ISODate); }

inline QStringList texts(const QString &sql, const std::function<QString(const QSqlQuery &)> &row) {
  QSqlQuery q;
  QString error;
  // A failed query gives a single "<failed>" line carrying the error, so a comparison against the
  // expected lines shows the failure.
  if (!execBound(q, sql, {}, &error)) return {QStringLiteral("<failed> ") + error};
  QStringList out;
  while (q.next()) out << row(q);
  // Lines are sorted, so expected lists need not follow the query's row order.
  out.sort();
  return out;
}

// "apolice|parcela|data_baixa|obs" per line of the last statement read (the lines of every batch are kept)
inline QStringList outcomes() {
  // <=> is MySQL's null-safe equality, so a null lote matches when the newest row's lote is null
  // too. The newest row is the one with the highest codigo.
  return texts(QStringLiteral("select apolice, parcela, data_baixa, obs from retorno where lote <=> "
                              "(select lote from retorno order by codigo desc limit 1)"),
               [](const QSqlQuery &q) {
    return QStringList{q.value(0).toString(), q.value(1).toString(), date(q.value(2)), q.value(3).toString()}.join(u'|');
  });
}

// "proposta|parcelas|comissao|premio|credito|desconto|repasse|historico" per ledger entry
inline QStringList credits() {
  return texts(QStringLiteral("select proposta, parcelas, comissao, premio, credito, desconto, repasse, historico, "
                              "apolice, docorigem from conta_produtor"),
               [](const QSqlQuery &q) {
                 // comissao uses QString::number's shortest form, so 12.5 stays "12.5". The other
                 // amounts get two decimals.
                 return QStringList{q.value(0).toString(),          q.value(1).toString(),
                                    QString::number(q.value(2).toDouble()), amount(q.value(3)),
                                    amount(q.value(4)),             amount(q.value(5)),
                                    q.value(6).toString(),          q.value(7).toString()}
                     .join(u'|');
               });
}

// "cliente|doc|nf|parc|valor|liquido|valorpago|pgto|conta|docorigem" per installment
inline QStringList receivables() {
  return texts(QStringLiteral("select cliente, doc, nf, parc, valor, liquido, valorpago, pgto, conta, docorigem, tipo "
                              "from docreceber"),
               [](const QSqlQuery &q) {
                 // valor, liquido and valorpago go through amount(), and pgto goes through date(),
                 // so null columns become empty fields.
                 return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), amount(q.value(4)),   amount(q.value(5)),
                                    amount(q.value(6)),    date(q.value(7)),     q.value(8).toString(),
                                    q.value(9).toString()}
                     .join(u'|');
               });
}

// "rotina|operacao|historico|favorecido|valor|obs" per audit row
inline QStringList audits() {
  return texts(QStringLiteral("select rotina, operacao, historico, favorecido, valor, obs from rastro"),
               [](const QSqlQuery &q) {
                 // The valor column goes through amount(); the other columns are written as their
                 // text.
                 return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), amount(q.value(4)),   q.value(5).toString()}
                     .join(u'|');
               });
}

}  // namespace StatementFixture
