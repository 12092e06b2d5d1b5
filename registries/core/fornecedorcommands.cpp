/*
 * Copies a supplier row into the clients and brings brokers in as sellers. copyToClients picks the
 * document the client is known by, and when a client already has that document, or has the same
 * name with no document, it writes nothing. importBrokers reads every broker first, then checks
 * each CPF and inserts in one transaction. Text values go through fit so each column gets a
 * non-null value cut to its width.
 */
#include "registries/core/fornecedorcommands.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "common/routines.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"

namespace FornecedorCommands {

namespace {

// Never NULL, cut to the column it goes into.
QString fit(const QVariant &value, int width) { return columnText(value.toString(), width); }

}  // namespace

CopyResult copyToClients(int codigo, QString *error, QSqlDatabase db) {
  QSqlQuery row(db);
  if (!execBound(row, QStringLiteral("select * from fornecedores where codigo = ?"), {codigo}, error))
    return CopyResult::Failed;
  if (!row.next()) return CopyResult::NotFound;
  const QSqlRecord f = row.record();

  // Spaces are trimmed, so a document of blanks counts as empty.
  const QString cnpj = f.value(QStringLiteral("cnpj")).toString().trimmed();
  const QString cpf = f.value(QStringLiteral("cpf")).toString().trimmed();
  const bool company = f.value(QStringLiteral("tipo")).toString() == QLatin1String("J");
  // The document the client is known by: the CNPJ of a company, the CPF of a person, else whichever exists.
  const bool byCnpj = company ? !cnpj.isEmpty() || cpf.isEmpty() : cpf.isEmpty() && !cnpj.isEmpty();
  const QString document = byCnpj ? cnpj : cpf;
  // The registration follows the chosen document: ie with the CNPJ, rg with the CPF.
  const QString registration =
      byCnpj ? f.value(QStringLiteral("ie")).toString() : f.value(QStringLiteral("rg")).toString();
  const QString nome = fit(f.value(QStringLiteral("nome")), 70);

  QSqlQuery found(db);
  // An empty document would match every client without one: the name decides instead.
  const bool ok =
      document.isEmpty()
          ? execBound(found,
                      QStringLiteral("select codigo from clientes where nome = ? and coalesce(cnpj_cpf, '') = ''"),
                      {nome}, error)
          : execBound(found, QStringLiteral("select codigo from clientes where cnpj_cpf = ?"), {document}, error);
  if (!ok) return CopyResult::Failed;
  // Any match stops the copy before anything is written.
  if (found.next()) return CopyResult::AlreadyClient;

  // Values follow the insert's column order; the document is cut to 14 and the registration to 15
  // characters.
  QVariantList values{document.left(14), registration.left(15), nome};
  const QList<QPair<const char *, int>> columns{
      {"fantasia", 50}, {"contato", 30}, {"endereco", 70}, {"bairro", 30}, {"cidade", 30},   {"estado", 2}, {"cep", 8},
      {"fone1", 11},    {"fone2", 11},   {"fone3", 11},    {"email", 60},  {"homepage", 40}, {"obs", 250}};
  for (const auto &[column, width] : columns) values << fit(f.value(QLatin1String(column)), width);
  values << QDate::currentDate();  // a client's registration date, as every new client has
  // The audit code is 0 because the new client's code is not known here.
  const bool copied = Audit::commitAudited(
      {u'I', QStringLiteral("CLIENTE"), nome, 0, Money(), QStringLiteral("Cliente Inserido Via Cad. Fornecedor")},
      QStringLiteral(
          "insert into clientes (cnpj_cpf, ie_rg, nome, fantasia, contato, endereco, bairro, cidade, estado, "
          "cep, fone1, fone2, fone3, email, homepage, obs, cadastro) "
          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      values, error, db);
  return copied ? CopyResult::Copied : CopyResult::Failed;
}

// Digits only, first 11: "999.999.999-99" gives its 11 digits.
QString brokerCpf(const QString &cpfCorretor) { return Routines::digitsOf(cpfCorretor).left(11); }

QString brokerPhone(const QString &fone) { return Routines::digitsOf(fone).left(11); }

bool importBrokers(int *inserted, QString *error, QSqlDatabase db) {
  int count = 0;
  const bool ok = inTransaction(
      db,
      [&](QString *failure) {
        QSqlQuery brokers(db);
        // The broker rows are read in a single forward pass.
        brokers.setForwardOnly(true);
        if (!execBound(brokers,
                       QStringLiteral("select nome_corretor, rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
                                      "bairro_corretor, fone_corretor1, email_corretor from corretores "
                                      "order by id_corretor"),
                       {}, failure))
          return false;
        QSqlQuery known(db);
        QSqlQuery add(db);
        if (!prepareBound(known, QStringLiteral("select codigo from fornecedores where cpf = ? limit 1"), failure) ||
            !prepareBound(add,
                          QStringLiteral("insert into fornecedores (tipo, cpf, rg, nome, endereco, bairro, cidade, "
                                         "estado, cep, fone1, email, dtnasc, funcao, situacao, apelido) "
                                         "values ('F', ?, ?, ?, ?, ?, 'SAO LUIS', 'MA', '65000000', ?, ?, ?, "
                                         "'VENDEDOR', 'A', ?)"),
                          failure))
          return false;
        // Read first: the statements below share the connection with this result.
        QList<QSqlRecord> rows;
        while (brokers.next()) rows << brokers.record();
        // known runs inside the same transaction, so it also sees sellers added by earlier passes
        // of this loop.
        for (const QSqlRecord &b : rows) {
          const QString cpf = brokerCpf(b.value(QStringLiteral("cpf_corretor")).toString());
          if (!execPrepared(known, {cpf}, failure)) return false;
          const bool exists = known.next();
          // Released before add reuses the connection.
          known.finish();
          if (exists) continue;
          const QString nome = fit(b.value(QStringLiteral("nome_corretor")), 70);
          const QDate nasc = b.value(QStringLiteral("nasc_corretor")).toDate();
          if (!execPrepared(
                  add,
                  {cpf, fit(b.value(QStringLiteral("rg_corretor")), 30), nome,
                   fit(b.value(QStringLiteral("end_corretor")), 70),
                   fit(b.value(QStringLiteral("bairro_corretor")), 30),
                   brokerPhone(b.value(QStringLiteral("fone_corretor1")).toString()),
                   fit(b.value(QStringLiteral("email_corretor")), 40),
                   nasc.isValid() && nasc.year() > 1899 ? QVariant(nasc) : QVariant(QMetaType(QMetaType::QDate)),
                   nome.left(20)},
                  failure))
            return false;
          ++count;
        }
        return true;
      },
      error);
  // On failure the count reports 0, because the transaction wrote nothing.
  if (inserted) *inserted = ok ? count : 0;
  return ok;
}

}  // namespace FornecedorCommands
