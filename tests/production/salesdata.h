/*
 * Seeds the registry rows a company (PME) sale points at and builds the Company and Proposal
 * values that PmeSale::saveNew takes, so tests can save sales without going through a screen.
 * seedCatalogue inserts the operators, the product, the people and a commission row, and returns
 * their codes in a Catalogue. proposal reads the operator's short name and the status name back
 * from the database, so seedCatalogue and the schema's status rows must exist before it is called.
 * addInstallment ties receivable rows to a saved sale's code, and salesSharingANumber chains these
 * helpers to give two saved sales that share one proposal number.
 */
#pragma once
// The registries a company sale needs, and a sale as the PME screen would type it.

#include <QDate>
#include <QString>

#include "production/core/pmesale.h"
#include "tests/support/testdatabase.h"

// Holds the codes insertRow returned for each seeded row; every field stays 0 until seedCatalogue
// fills it.
struct Catalogue {
  int amil = 0;
  int bradesco = 0;
  int produto = 0;
  int vendedor = 0;
  int produtor = 0;
  int supervisor = 0;
};

// Two operators (BRADESCO with a commission row of the line "01"), an active product, a seller, a
// supervisor and a pass-through producer. Status codes 1 to 10 come with the schema.
inline Catalogue seedCatalogue() {
  Catalogue c;
  // Operators are rows of clientes, so the proposal's seguradora and the installment's cliente
  // both take these codes.
  c.amil = insertRow(QStringLiteral("clientes"), {{"nome", "AMIL ASSISTENCIA MEDICA"}, {"fantasia", "AMIL"}});
  c.bradesco = insertRow(QStringLiteral("clientes"), {{"nome", "BRADESCO SAUDE SA"}, {"fantasia", "BRADESCO"}});
  // The product's seguradora is the second operator's code, which ties the product to that
  // operator.
  c.produto = insertRow(QStringLiteral("produtos"), {{"nome", "PME SAUDE"}, {"ativo", "S"}, {"seguradora", c.bradesco}});
  // The seller and the supervisor are tipo "F" rows, told apart only by funcao.
  c.vendedor = insertRow(QStringLiteral("fornecedores"),
                         {{"tipo", "F"}, {"nome", "JOANA LIMA"}, {"apelido", "JOANA"}, {"funcao", "VENDEDOR"}});
  c.supervisor = insertRow(QStringLiteral("fornecedores"),
                           {{"tipo", "F"}, {"nome", "PEDRO SOUSA"}, {"apelido", "PEDRO"}, {"funcao", "SUPERVISOR"}});
  // The producer is a tipo "J" row with a fantasia instead of an apelido.
  c.produtor = insertRow(QStringLiteral("fornecedores"),
                         {{"tipo", "J"}, {"nome", "REPASSE CORRETORA LTDA"}, {"fantasia", "REPASSE"}});
  // The producer's code goes in the vendedor column, and the six commission columns step down 50,
  // 40, 30, 20, 10, 5.
  insertRow(QStringLiteral("com_prod_filial"), {{"seguradora", c.bradesco},
                                               {"vendedor", c.produtor},
                                               {"filial", 1},
                                               {"produto", 0},
                                               {"tipo", "01"},
                                               {"adma", 0},
                                               {"com1", 50},
                                               {"com2", 40},
                                               {"com3", 30},
                                               {"com4", 20},
                                               {"com5", 10},
                                               {"com6", 5}});
  return c;
}

// With the defaults, every call describes the same company; a test passes another cnpj and nome to
// get a second one.
inline PmeSale::Company company(const QString &cnpj = QStringLiteral("11222333000181"),
                                const QString &nome = QStringLiteral("PADARIA BOM PAO LTDA")) {
  PmeSale::Company c;
  c.cnpj = cnpj;
  c.nome = nome;
  c.fantasia = QStringLiteral("BOM PAO");
  c.endereco = QStringLiteral("RUA DO SOL, 10");
  c.bairro = QStringLiteral("CENTRO");
  c.cep = QStringLiteral("65010000");
  c.cidade = QStringLiteral("SAO LUIS");
  c.estado = QStringLiteral("MA");
  // Phone, CEP and CNPJ are kept as bare digits, with no mask punctuation.
  c.fone1 = QStringLiteral("9832321234");
  c.contato = QStringLiteral("MARIA");
  return c;
}

// "05-AGUARDANDO IMPLANTAÇÃO" unless another status code is given.
inline PmeSale::Proposal proposal(const Catalogue &c, const QString &proposta, int seguradora, int status = 5) {
  PmeSale::Proposal p;
  p.produto = c.produto;
  p.proposta = proposta;
  p.seguradora = seguradora;
  // The name is read back from clientes rather than passed in, so it always matches the fantasia
  // that seedCatalogue stored for that code.
  p.seguradoraNome = scalar(QStringLiteral("select fantasia from clientes where codigo = ?"), {seguradora}).toString();
  p.vendedor = c.vendedor;
  p.produtor = c.produtor;
  p.statusProp = status;
  // The status name comes from the statusprop rows that the schema provides for the given code.
  p.statusNome = scalar(QStringLiteral("select nome from statusprop where codigo = ?"), {status}).toString();
  p.producao = QDate(2024, 3, 10);
  // Each Money field is 100000 centavos, that is 1000.00.
  p.v18 = 12;
  p.vlrcomissionado = Money::fromCentavos(100000);
  p.valor1a = Money::fromCentavos(100000);
  p.vlrparcelas = Money::fromCentavos(100000);
  return p;
}

// An open installment of sale `producao` owed by operator `cliente`, under the document `doc`.
inline int addInstallment(int cliente, int producao, int parc, const QString &doc) {
  // The due date moves one month per installment: parc 1 falls on the first due date and parc 3
  // falls two months later. The document is the text the caller passes, and the return value is
  // the new row's code.
  return insertRow(QStringLiteral("docreceber"), {{"cliente", cliente},
                                                  {"doc", doc},
                                                  {"emissao", "2024-03-10"},
                                                  {"vencto", QDate(2024, 4, 1).addMonths(parc - 1)},
                                                  {"valor", 1000},
                                                  {"parc", parc},
                                                  {"producao", producao}});
}

// Two sales with one proposal number: at BRADESCO (first) and at AMIL (second), each with an installment.
inline std::pair<int, int> salesSharingANumber(const Catalogue &c, const QString &proposta) {
  PmeSale::Saved first, second;
  // Because of ||, the second sale is not saved when the first save fails. A failure only logs the
  // error text and the helper carries on, so the installments are still inserted.
  QString error;
  if (!PmeSale::saveNew(company(), proposal(c, proposta, c.bradesco), &first, &error) ||
      !PmeSale::saveNew(company(), proposal(c, proposta, c.amil), &second, &error))
    qWarning("salesSharingANumber: %s", qPrintable(error));
  // Each installment is owed by its own sale's operator and uses the shared proposal number as its
  // document.
  addInstallment(c.bradesco, first.codigo, 1, proposta);
  addInstallment(c.amil, second.codigo, 1, proposta);
  // The pair is ordered as the sales were saved: the first operator's sale, then the second's.
  return {first.codigo, second.codigo};
}
