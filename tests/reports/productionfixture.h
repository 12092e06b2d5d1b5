#pragma once
// A small brokerage for the production listings: three operators (one with an apostrophe in its trade
// name), two sellers, two producers, a supervisor, two products and administrators, and sales of every
// line, some of them at the ends of March 2024, with status 7, without status, or with a linked row missing.
#include <QDate>
#include <QVariant>

#include "tests/support/testdatabase.h"

namespace ProductionFixture {

constexpr int kOpera = 11, kOuro = 12, kSegura = 13;
constexpr int kAna = 21, kDavila = 22, kRepasse = 31, kOneil = 32, kSuper = 41;
constexpr int kPlanoA = 51, kPlanoB = 52, kAdmX = 61, kAdmY = 62, kEmpresa = 71, kPessoa = 72;
constexpr int kMissing = 99;

inline QDate d(int month, int day) { return QDate(2024, month, day); }

struct Sale {
  int codigo;
  const char *tipo, *proposta;
  QDate producao, efetivacao, operacao;
  int seguradora, vendedor, produtor, super, produto, adm;
  QVariant status;
  int v18, v23, v28, vidas;
  double valor;
  int segurado = kEmpresa;
  const char *contrato = "";
};

// Writes the brokerage; false (with a warning per failed statement) when a row could not be written.
inline bool insert() {
  bool ok = true;
  auto sql = [&](const QString &statement, const QVariantList &values = {}) { ok = run(statement, values) && ok; };
  for (const auto &[codigo, fantasia] : {std::pair{kOpera, "OPERA"}, std::pair{kOuro, "SAUDE D'OURO"},
                                         std::pair{kSegura, "SEGURA AUTO"}})
    sql(QStringLiteral("insert into clientes (codigo, nome, fantasia) values (?, ?, ?)"),
        {codigo, QStringLiteral("%1 SA").arg(fantasia), fantasia});
  struct Person {
    int codigo;
    const char *tipo, *apelido, *fantasia, *funcao;
  };
  for (const Person &p : {Person{kAna, "F", "ANA", "", "VENDEDOR"}, Person{kDavila, "F", "D'AVILA", "", "VENDEDOR"},
                          Person{kRepasse, "J", "REP1", "REPASSE UM", ""},
                          Person{kOneil, "J", "ONEIL", "O'NEIL CORRETORA", ""},
                          Person{kSuper, "F", "SUPER", "", "SUPERVISOR"}})
    sql(QStringLiteral("insert into fornecedores (codigo, tipo, apelido, fantasia, funcao) values (?, ?, ?, ?, ?)"),
        {p.codigo, p.tipo, p.apelido, p.fantasia, p.funcao});
  sql(QStringLiteral("insert into produtos (codigo, nome, ativo) values (?, 'PLANO A', 'S'), (?, 'PLANO B', 'S')"),
      {kPlanoA, kPlanoB});
  sql(QStringLiteral("insert into adma (codigo, nome, ativo) values (?, 'ADM X', 'S'), (?, 'ADM Y', 'S')"),
      {kAdmX, kAdmY});
  // the statuses are the first rows': 3 "03-PENDENTE DE DOCUMENTAÇÃO", 7 "07-DECLINIO"
  sql(QStringLiteral("insert into seguros_clientes (codigo, nome, fone1, cnpj_cpf, email) values "
                     "(?, 'EMPRESA A', '9833334444', '12345678000195', 'a@empresa.com'), "
                     "(?, 'PESSOA B', '9899998888', '11144477735', 'b@pessoa.com')"),
      {kEmpresa, kPessoa});
  const QVariant none;
  const QList<Sale> sales{
      // PME
      {101, "01", "P1", d(3, 1), d(4, 1), d(3, 1), kOpera, kAna, kRepasse, kSuper, kPlanoA, kAdmX, 3, 2, 1, 5, 0, 100.10},
      {102, "01", "P2", d(3, 31), d(5, 1), d(3, 31), kOuro, kDavila, kOneil, 0, kPlanoB, kAdmY, 3, 29, 0, 0, 0, 200.20},
      {103, "01", "P3", d(3, 15), d(5, 1), d(3, 15), kOpera, kAna, 0, 0, kPlanoA, 0, 7, 10, 0, 0, 0, 999},
      {104, "01", "P4", d(4, 1), {}, d(4, 1), kOpera, kAna, 0, 0, kPlanoA, 0, 3, 1, 0, 0, 0, 10},
      {105, "01", "P5", d(3, 10), {}, d(3, 10), kOpera, kDavila, 0, 0, kPlanoA, 0, none, 30, 0, 0, 0, 50.05},
      {106, "01", "P6", d(3, 20), {}, d(3, 20), kOpera, kMissing, 0, 0, kPlanoA, 0, 3, 5, 0, 0, 0, 1},
      {107, "01", "P7", d(3, 21), {}, d(3, 21), kOpera, kAna, 0, 0, kMissing, 0, 3, 5, 0, 0, 0, 1},
      {108, "01", "P8", d(3, 22), {}, d(3, 22), kOpera, kAna, 0, 0, kPlanoA, 0, 3, 5, 0, 0, 0, 1, kMissing},
      // Individual and Adesão
      {201, "02", "I1", d(3, 5), d(4, 1), d(2, 20), kOpera, kAna, kRepasse, 0, kPlanoA, 0, 7, 0, 0, 0, 1, 50, kPessoa},
      {202, "05", "I2", d(3, 6), d(5, 1), d(3, 6), kOuro, kDavila, kOneil, kSuper, kPlanoB, kAdmX, 3, 0, 0, 0, 3, 70,
       kPessoa},
      {204, "02", "I4", d(3, 7), {}, d(3, 7), kOpera, kAna, 0, 0, kPlanoA, 0, 3, 0, 0, 0, 1, 5, kMissing},
      // Auto, RE, Vidas
      {301, "03", "A1", d(3, 2), d(3, 10), d(3, 2), kSegura, kAna, 0, 0, kPlanoA, 0, 6, 0, 0, 0, 0, 1500, kPessoa,
       "AP-1"},
      {302, "04", "A2", d(3, 3), d(3, 10), d(3, 3), kSegura, kDavila, 0, 0, kPlanoA, 0, 1, 0, 0, 0, 0, 900, kPessoa},
      {303, "07", "A3", d(3, 4), d(4, 10), d(3, 4), kOpera, kAna, 0, 0, kPlanoA, 0, 3, 0, 0, 0, 0, 300, kPessoa},
      {304, "03", "A4", d(3, 5), d(4, 10), d(3, 5), kOpera, kDavila, 0, 0, kPlanoA, 0, 6, 0, 0, 0, 0, 333.33,
       kPessoa},
      {305, "03", "A5", d(3, 6), d(4, 10), d(3, 6), kSegura, kMissing, 0, 0, kPlanoA, 0, 6, 0, 0, 0, 0, 1, kPessoa},
  };
  for (const Sale &s : sales)
    sql(QStringLiteral("insert into seguros (codigo, tipo, proposta, producao, efetivacao, data_operacao, seguradora, "
                       "vendedor, produtor, adm_super, produto, administradora, status_prop, v18, v23, v28, vidas, "
                       "vlrcomissionado, vlrparcelas, segurado, contrato) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.codigo, s.tipo, s.proposta, s.producao, s.efetivacao.isValid() ? QVariant(s.efetivacao) : QVariant(),
         s.operacao, s.seguradora, s.vendedor, s.produtor, s.super, s.produto, s.adm, s.status, s.v18, s.v23, s.v28,
         s.vidas, s.valor, s.valor * 10, s.segurado, s.contrato});
  // the PME sale P1 has two holders (one marked as the sale screen marks them, one as earlier
  // installations did) and another party among its insured parties
  sql(QStringLiteral("insert into seguros_idclientes (seguro, favorecido, tipo) values (101, 1, 'P'), (101, 2, 'T'), "
                     "(101, 3, 'D'), (102, 4, 'P')"));
  return ok;
}

}  // namespace ProductionFixture
