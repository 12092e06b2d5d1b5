/*
 * Builds the SQL and bound values that list sales joined to their seller, operator, product and
 * insured, narrowed by line and by one search option. The order lists name the same two sort
 * fields, once as table expressions and once as the result's column names. codes() wraps a built
 * statement as a subquery and reads the sale codes in that order.
 */
#include "production/core/pmelist.h"

#include <QSqlQuery>

#include "data/likepattern.h"

namespace PmeList {

Statement search(Option option, const QString &text, const QString &tipo) {
  // The whole list and the searches by a part of the company's name read the sales in the list's order
  // and stop at a page: the join starts from the sales. The other searches start from their index.
  const bool inOrder = option == Option::Geral || option == Option::Nome || option == Option::Fantasia;
  Statement s;
  s.sql = (inOrder ? QStringLiteral("select straight_join ") : QStringLiteral("select ")) +
          QStringLiteral(
              "S.codigo, S.segurado, S.operador, S.data_operacao, S.produto, S.proposta, S.contrato, "
              "S.seguradora, S.vendedor, S.status_prop, S.producao, S.efetivacao, V.apelido, C.fantasia, P.nome, "
              "F.nome as nomesegurado "
              "from seguros S "
              "join fornecedores V on S.vendedor = V.codigo "
              "join clientes C on S.seguradora = C.codigo "
              "join produtos P on S.produto = P.codigo "
              "join seguros_clientes F on S.segurado = F.codigo "
              "where ");
  // An empty line still writes a condition, so that every option below can start with " and ".
  if (tipo.isEmpty()) {
    s.sql += QStringLiteral("1 = 1");
  } else {
    s.sql += QStringLiteral("S.tipo = ?");
    s.values << tipo;
  }
  switch (option) {
    case Option::Proposta:
      s.sql += QStringLiteral(" and S.proposta = ?");
      s.values << text;
      break;
    case Option::Contrato:
      s.sql += QStringLiteral(" and S.contrato = ?");
      s.values << text;
      break;
    case Option::Nome:
      // Both name searches test F, the insured (seguros_clientes), and not C, the operator.
      s.sql += QStringLiteral(" and ") + LikePattern::condition(QStringLiteral("F.nome"));
      s.values << LikePattern::contains(text);
      break;
    case Option::Fantasia:
      s.sql += QStringLiteral(" and ") + LikePattern::condition(QStringLiteral("F.fantasia"));
      s.values << LikePattern::contains(text);
      break;
    case Option::Cnpj:
      s.sql += QStringLiteral(" and F.cnpj_cpf = ?");
      s.values << text;
      break;
    case Option::Status: {
      bool number = false;
      const int code = text.trimmed().toInt(&number);
      s.sql += QStringLiteral(" and S.status_prop = ?");
      // A text such as " 12 " binds 12, while "abc" binds -1.
      s.values << (number ? code : -1);
      break;
    }
    case Option::Geral:
      break;
  }
  return s;
}

// Must keep the same count and order as orderColumns(), since each key is paired with its column.
const QStringList &orderKeys() {
  static const QStringList keys{QStringLiteral("S.proposta"), QStringLiteral("S.codigo")};
  return keys;
}

const QStringList &orderColumns() {
  static const QStringList columns{QStringLiteral("proposta"), QStringLiteral("codigo")};
  return columns;
}

bool codes(const Statement &statement, QList<int> *codes, QString *error, QSqlDatabase db) {
  codes->clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The outer select can only order by proposta and codigo because the statement selects
  // S.proposta and S.codigo under those names.
  if (!execBound(q,
                 QStringLiteral("select codigo from (%1) L order by %2")
                     .arg(statement.sql, orderColumns().join(QStringLiteral(", "))),
                 statement.values, error))
    return false;
  while (q.next()) codes->append(q.value(0).toInt());
  return true;
}

}  // namespace PmeList
