/*
 * Carries out the two database commands of the supplier registry that touch more than one table:
 * copying one supplier row into the clients table, and importing every broker from the corretores
 * table as a person supplier. Both read through prepared queries on the application's connection
 * and write inside inTransaction, whose lambda returns false and fills the string it is given when
 * a step fails. The run and prepare helpers put the server's error text into that string, so the
 * first failing statement's message is the one that reaches the caller. Text going into
 * fixed-width columns passes through fit, and document and phone values through digitsOf.
 */
#include "registries/fornecedorcommands.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "app/audit.h"
#include "app/connection.h"
#include "app/tdm.h"

namespace FornecedorCommands {

namespace {

// Keeps only the characters QChar::isDigit accepts, in their order; e.g. "(98) 3232-1010" gives
// "9832321010".
QString digitsOf(const QString &text) {
  QString out;
  for (const QChar c : text)
    if (c.isDigit()) out.append(c);
  return out;
}

// Never NULL, cut to the column it goes into.
QString fit(const QVariant &value, int width) {
  const QString text = value.toString();
  return text.isNull() ? QStringLiteral("") : text.left(width);
}

// Returns false with the server's text in *error when error is given; every caller returns at once
// on false, so nothing later overwrites that text.
bool run(QSqlQuery &q, QString *error) {
  if (q.exec()) return true;
  if (error) *error = serverText(q.lastError());
  return false;
}

bool prepare(QSqlQuery &q, const QString &sql, QString *error) {
  if (q.prepare(sql)) return true;
  if (error) *error = serverText(q.lastError());
  return false;
}

}  // namespace

// Returns NotFound when no supplier has the code, AlreadyClient when a client already matches,
// Copied once the insert and its audit row are written, and Failed with *error filled on any query
// failure.
CopyResult copyToClients(int codigo, QString *error) {
  QSqlDatabase db = dm().database();
  QSqlQuery row(db);
  if (!prepare(row, QStringLiteral("select * from fornecedores where codigo = ?"), error)) return CopyResult::Failed;
  row.addBindValue(codigo);
  if (!run(row, error)) return CopyResult::Failed;
  if (!row.next()) return CopyResult::NotFound;
  const QSqlRecord f = row.record();

  const QString cnpj = f.value(QStringLiteral("cnpj")).toString().trimmed();
  const QString cpf = f.value(QStringLiteral("cpf")).toString().trimmed();
  const bool company = f.value(QStringLiteral("tipo")).toString() == QLatin1String("J");
  // The document the client is known by: the CNPJ of a company, the CPF of a person, else whichever exists.
  const bool byCnpj = company ? !cnpj.isEmpty() || cpf.isEmpty() : cpf.isEmpty() && !cnpj.isEmpty();
  // Traced: tipo "J" with a CNPJ uses it; tipo "F" with both documents uses the CPF; a person with
  // only a CNPJ falls back to it; a company with neither gets an empty document.
  const QString document = byCnpj ? cnpj : cpf;
  // The registration follows the same choice: the IE goes with a CNPJ, the RG with a CPF.
  const QString registration =
      byCnpj ? f.value(QStringLiteral("ie")).toString() : f.value(QStringLiteral("rg")).toString();
  // Cut to 70 once, so the name looked up below is the same text that is inserted.
  const QString nome = fit(f.value(QStringLiteral("nome")), 70);

  QSqlQuery found(db);
  if (document.isEmpty()) {
    // An empty document would match every client without one: the name decides instead.
    if (!prepare(found, QStringLiteral("select codigo from clientes where nome = ? and coalesce(cnpj_cpf, '') = ''"),
                 error))
      return CopyResult::Failed;
    found.addBindValue(nome);
  } else {
    if (!prepare(found, QStringLiteral("select codigo from clientes where cnpj_cpf = ?"), error))
      return CopyResult::Failed;
    found.addBindValue(document);
  }
  if (!run(found, error)) return CopyResult::Failed;
  // Any matching client stops the copy before anything is written.
  if (found.next()) return CopyResult::AlreadyClient;

  const bool ok = inTransaction(
      [&](QString *failure) {
        QSqlQuery q(db);
        if (!prepare(q,
                     QStringLiteral("insert into clientes (cnpj_cpf, ie_rg, nome, fantasia, contato, endereco, bairro, "
                                    "cidade, estado, cep, fone1, fone2, fone3, email, homepage, obs, cadastro) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     failure))
          return false;
        // Cut to 14 and 15 characters, the widths the document and registration are written with.
        q.addBindValue(document.left(14));
        q.addBindValue(registration.left(15));
        q.addBindValue(nome);
        // Pairs of supplier column and width; binding is positional, so this order must stay that
        // of the columns after "nome" in the insert.
        const QList<QPair<const char *, int>> copied{
            {"fantasia", 50}, {"contato", 30},  {"endereco", 70}, {"bairro", 30}, {"cidade", 30},
            {"estado", 2},    {"cep", 8},       {"fone1", 11},    {"fone2", 11},  {"fone3", 11},
            {"email", 60},    {"homepage", 40}, {"obs", 250}};
        for (const auto &[column, width] : copied) q.addBindValue(fit(f.value(QLatin1String(column)), width));
        q.addBindValue(QDate::currentDate());  // a client's registration date, as every new client has
        if (!run(q, failure)) return false;
        // The audit row is written on the same connection inside the same lambda, so its failure
        // makes the whole copy report Failed.
        return Audit::write(
            {u'I', QStringLiteral("CLIENTE"), nome, 0, Money(), QStringLiteral("Cliente Inserido Via Cad. Fornecedor")},
            failure, db);
      },
      error);
  return ok ? CopyResult::Copied : CopyResult::Failed;
}

// E.g. "123.456.789-09" gives "12345678909"; anything past 11 digits is dropped.
QString brokerCpf(const QString &cpfCorretor) { return digitsOf(cpfCorretor).left(11); }

QString brokerPhone(const QString &fone) { return digitsOf(fone).left(11); }

// Inserts each broker whose CPF digits match no supplier's cpf and counts those inserts; *inserted
// is left at 0 when the transaction fails.
bool importBrokers(int *inserted, QString *error) {
  int count = 0;
  QSqlDatabase db = dm().database();
  const bool ok = inTransaction(
      [&](QString *failure) {
        QSqlQuery brokers(db);
        brokers.setForwardOnly(true);
        if (!prepare(brokers,
                     QStringLiteral("select nome_corretor, rg_corretor, cpf_corretor, nasc_corretor, end_corretor, "
                                    "bairro_corretor, fone_corretor1, email_corretor from corretores "
                                    "order by id_corretor"),
                     failure) ||
            !run(brokers, failure))
          return false;
        // Both statements are prepared once and re-bound for each broker.
        QSqlQuery known(db);
        QSqlQuery add(db);
        if (!prepare(known, QStringLiteral("select codigo from fornecedores where cpf = ? limit 1"), failure) ||
            !prepare(add,
                     QStringLiteral("insert into fornecedores (tipo, cpf, rg, nome, endereco, bairro, cidade, estado, "
                                    "cep, fone1, email, dtnasc, funcao, situacao, apelido) "
                                    "values ('F', ?, ?, ?, ?, ?, 'SAO LUIS', 'MA', '65000000', ?, ?, ?, "
                                    "'VENDEDOR', 'A', ?)"),
                     failure))
          return false;
        // Read first: the statements below share the connection with this result.
        QList<QSqlRecord> rows;
        while (brokers.next()) rows << brokers.record();
        for (const QSqlRecord &b : rows) {
          const QString cpf = brokerCpf(b.value(QStringLiteral("cpf_corretor")).toString());
          known.addBindValue(cpf);
          if (!run(known, failure)) return false;
          const bool exists = known.next();
          // Releases the lookup's result so the same prepared query can be run again with the next
          // broker's CPF.
          known.finish();
          if (exists) continue;
          const QString nome = fit(b.value(QStringLiteral("nome_corretor")), 70);
          const QDate nasc = b.value(QStringLiteral("nasc_corretor")).toDate();
          add.addBindValue(cpf);
          add.addBindValue(fit(b.value(QStringLiteral("rg_corretor")), 30));
          add.addBindValue(nome);
          add.addBindValue(fit(b.value(QStringLiteral("end_corretor")), 70));
          add.addBindValue(fit(b.value(QStringLiteral("bairro_corretor")), 30));
          add.addBindValue(brokerPhone(b.value(QStringLiteral("fone_corretor1")).toString()));
          add.addBindValue(fit(b.value(QStringLiteral("email_corretor")), 40));
          // A birth date that cannot be read or falls before 1900 is written as a null date.
          add.addBindValue(nasc.isValid() && nasc.year() > 1899 ? QVariant(nasc)
                                                                : QVariant(QMetaType(QMetaType::QDate)));
          // The nickname is the first 20 characters of the already fitted name.
          add.addBindValue(nome.left(20));
          if (!run(add, failure)) return false;
          ++count;
        }
        return true;
      },
      error);
  // A failed import reports 0 even when some rows ran before the failure.
  if (inserted) *inserted = ok ? count : 0;
  return ok;
}

}  // namespace FornecedorCommands
