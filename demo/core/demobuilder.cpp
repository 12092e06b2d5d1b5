/*
 * Fills an empty database with a fictional brokerage's history over the plan's months, up to the
 * plan's today, mostly through the same commands the program's screens and imports use. A Builder
 * runs named steps in a fixed order: registries, commission tables, sales, goals, chart,
 * statements, settlements, payments, bills, cash flow and monthly processing. Each step reads the
 * codes that earlier steps kept in lists indexed like the constant tables. The first failing step
 * stops the build with its name in the message. Only the last step writes the parameters' names
 * that isBuilt looks for.
 */
#include "demo/core/demobuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSqlQuery>
#include <QVariant>

#include "commissions/core/commissiontables.h"
#include "commissions/core/manualsettlement.h"
#include "commissions/core/personalcommissions.h"
#include "commissions/core/producerpayments.h"
#include "commissions/core/statementimport.h"
#include "commissions/core/statementlayouts.h"
#include "common/report/table.h"
#include "common/money.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/transaction.h"
#include "demo/core/fictional.h"
#include "finance/core/balances.h"
#include "finance/core/cashflow.h"
#include "finance/core/chartofaccounts.h"
#include "finance/core/payables.h"
#include "finance/core/receivables.h"
#include "production/core/autosale.h"
#include "production/core/clientesauto.h"
#include "production/core/indsale.h"
#include "production/core/metas.h"
#include "production/core/pmesale.h"
#include "production/core/proposallist.h"
#include "production/core/saleparties.h"

namespace Demo {

namespace {

// A health-plan operator of the demo: its trade name picks its statement layout and schedule rules.
struct DemoOperator {
  // Written as the clientes row's fantasia and passed by name to the statement import, which
  // chooses the layout from it; also the stem of each statement file's name.
  const char *fantasia;
  double table[5];    // the brokerage's percentages of installments 1 to 5 (line "01")
  bool lifelong;      // the operator pays the brokerage for the contract's whole life
  double share[6];    // the producers' percentages of installments 1 to 6
  double fee;         // taxaind
  // Used as the statement file's extension, which also picks the writer: csv, xls or, for anything
  // else, xlsx.
  const char *format;  // the file its portal sends
};

// The order is relied on: kLateOperator indexes UNIHOSP, administrator a sells kOperators[a]'s
// plans, and HUMANA at index 0 gets the statements with an unregistered line. operators_,
// companyProducts_ and individualProducts_ follow the same index.
const DemoOperator kOperators[] = {
    {"HUMANA", {100, 80, 50, 30, 10}, true, {35, 25, 15, 10, 5, 2.5}, 0, "xlsx"},
    {"SUL AMERICA", {100, 100, 100, 5, 5}, false, {30, 30, 20, 0, 0, 0}, 0, "csv"},
    {"HAPVIDA", {100, 50, 50, 50, 10}, false, {40, 20, 20, 10, 0, 0}, 0, "xls"},
    {"MEDPLAN", {100, 70, 40, 20, 0}, false, {30, 20, 15, 10, 0, 0}, 0, "csv"},
    {"CNU", {100, 60, 40, 0, 0}, false, {35, 20, 10, 0, 0, 0}, 0, "xls"},
    {"UNIHOSP", {100, 50, 30, 20, 0}, false, {30, 20, 15, 10, 0, 0}, 10, "csv"},
};
// Company and individual sales go round the operators with n % kOperatorCount, so sale n = 8 goes
// to index 2, HAPVIDA.
constexpr int kOperatorCount = int(sizeof(kOperators) / sizeof(kOperators[0]));

// The administrators of the Adesão sales, each with the operator whose plans it sells.
const char *const kAdministrators[] = {"QUALICORP", "AFFIX", "ALTER"};

// The operator whose statements stop coming before the demo's last months, and how many months it owes.
constexpr int kLateOperator = 5;  // UNIHOSP
// With 3 here, the late operator's statements for the three months before the current one are
// never imported, and those installments stay open.
constexpr int kLateMonths = 3;
// Every so many statement lines one is paid short, at this share of what the schedule expects.
constexpr int kUnderpaidEvery = 37;
// The counter runs across every statement of the build, so the 37th and 74th lines, and each
// further 37th, are paid at 90 percent: a line of 200.00 pays 180.00.
constexpr int kUnderpaidPercent = 90;

// The insurers of the Auto and RE sales (no statement layout: their installments are settled by hand).
const char *const kInsurers[] = {"SEGURADORA AURORA", "SEGURADORA BOREAL"};

// The status written into every health, Auto and RE proposal; the code and the name go together.
const QString kImplanted = QStringLiteral("10-IMPLANTADA");
constexpr int kImplantedCode = 10;
// BD1 receives the statements and pays the bills, BD2 takes the savings transfers, and CX is the
// cash account the producers' payments come from.
const QString kBankAccount = QStringLiteral("BD1");
const QString kSavingsAccount = QStringLiteral("BD2");
const QString kCashAccount = QStringLiteral("CX");

// Holds the build's state between steps. The codes each registry step inserts are kept in lists
// indexed like the constant tables above, and later steps look them up by that index.
class Builder {
 public:
  // gen_ is seeded from plan.seed; first_ is set by run, not here, so no step may run before run
  // has set it.
  Builder(QSqlDatabase db, const Plan &plan, const Progress &progress)
      : db_(db), plan_(plan), progress_(progress), gen_(plan.seed) {}

  bool run(QString *error) {
    // The first day of the period's first month. With months 12 it lies eleven months before the
    // current month's first day, so the period ends with the current month.
    first_ = QDate(plan_.today.year(), plan_.today.month(), 1).addMonths(-(plan_.months - 1));
    // The && chain stops at the first failing step; the steps already run keep what they
    // committed, since each writes through transactions of its own.
    return step(QStringLiteral("Contas e parâmetros"), &Builder::accounts, error) &&
           step(QStringLiteral("Operadoras, administradoras e seguradoras"), &Builder::operators, error) &&
           step(QStringLiteral("Produtores e vendedores"), &Builder::producers, error) &&
           step(QStringLiteral("Tabelas de comissão"), &Builder::commissionTables, error) &&
           step(QStringLiteral("Vendas PME"), &Builder::companySales, error) &&
           step(QStringLiteral("Vendas Individual e Adesão"), &Builder::individualSales, error) &&
           step(QStringLiteral("Vendas Auto e RE"), &Builder::autoSales, error) &&
           step(QStringLiteral("Metas"), &Builder::goals, error) &&
           step(QStringLiteral("Plano de contas"), &Builder::chart, error) &&
           step(QStringLiteral("Extratos das operadoras"), &Builder::statements, error) &&
           step(QStringLiteral("Baixas manuais Auto e RE"), &Builder::manualSettlements, error) &&
           step(QStringLiteral("Prêmios das seguradoras"), &Builder::insurerAwards, error) &&
           step(QStringLiteral("Pagamento dos repasses"), &Builder::producerPayments, error) &&
           step(QStringLiteral("Contas a pagar"), &Builder::payables, error) &&
           step(QStringLiteral("Fluxo de caixa"), &Builder::cashFlow, error) &&
           step(QStringLiteral("Processamento mensal"), &Builder::monthlyProcessing, error) &&
           step(QStringLiteral("Concluindo"), &Builder::finish, error);
  }

 private:
  // Announces the step with counts 0 of 0, then runs it; a failure's message gets the step's name
  // in front, as in "Metas: " followed by the step's own text.
  bool step(const QString &name, bool (Builder::*work)(QString *), QString *error) {
    stepName_ = name;
    tell(0, 0);
    QString why;
    if ((this->*work)(&why)) return true;
    *error = name + QStringLiteral(": ") + why;
    return false;
  }
  void tell(int done, int total) {
    // An empty progress callback reports nothing.
    if (progress_) progress_(stepName_, done, total);
  }

  // A registry row as its record screen writes it: the row and its audit row in one transaction.
  bool insertAudited(const QString &table, const QStringList &columns, const QVariantList &values,
                     const QString &rotina, const QString &historico, int *codigo, QString *error) {
    // The statement is built from the column list with one placeholder per column: three columns
    // give "values (?, ?, ?)". The new key from lastInsertId is both the caller's code and the
    // audit row's favorecido, and a failing audit write rolls the row back with it.
    return inTransaction(
        db_,
        [&](QString *failure) {
          QSqlQuery q(db_);
          QStringList marks(columns.size(), QStringLiteral("?"));
          if (!execBound(q,
                         QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values, failure))
            return false;
          const int key = q.lastInsertId().toInt();
          if (codigo) *codigo = key;
          return Audit::write({.operacao = u'I', .rotina = rotina, .historico = historico, .favorecido = key},
                              failure, db_);
        },
        error);
  }

  // Days 1 to 28 by default: every month has a 28th, so the date stays valid even in February.
  QDate dayIn(const QDate &month, int low = 1, int high = 28) {
    return QDate(month.year(), month.month(), gen_.between(low, high));
  }
  // A month of the demo's period, weighted to the later months as a growing brokerage sells; never the
  // current one for a sale that must have a start of cover behind it.
  QDate saleMonth() {
    // Month indexes go up to months - 2, one short of the current month's index, months - 1.
    // Taking the larger of two draws favours later months: with 12 months, index 10 comes out
    // whenever either draw is 10.
    const int last = plan_.months - 2;
    const int a = gen_.between(0, last), b = gen_.between(0, last);
    return first_.addMonths(std::max(a, b));
  }
  Money amount(int lowReais, int highReais) {
    // Whole reais in the range plus a centavo part drawn from 0 to 99, widened to 64 bits before
    // the multiplication: drawing 350 and 7 gives 35007 centavos, 350.07.
    return Money::fromCentavos(std::int64_t(gen_.between(lowReais, highReais)) * 100 + gen_.between(0, 99));
  }

  // ---- registries ----

  bool accounts(QString *error) {
    // Each bank account is inserted with its audit row in a transaction of its own. The parameters
    // then name BD1 as the bank account and CX as the cash account.
    const QList<std::pair<QString, QString>> banks{{kBankAccount, QStringLiteral("BANCO AURORA - CONTA MOVIMENTO")},
                                                   {QStringLiteral("BD2"), QStringLiteral("BANCO BOREAL - APLICACAO")}};
    for (const auto &[conta, descricao] : banks)
      if (!inTransaction(
              db_,
              [&](QString *failure) {
                return execBound(db_,
                                 QStringLiteral("insert into contascorrente (conta, descricao, banco, agencia, "
                                                "contacorrente) values (?, ?, ?, ?, ?)"),
                                 {conta, descricao, 999, gen_.between(1000, 9999), gen_.between(10000, 99999)},
                                 failure) &&
                       Audit::write({.operacao = u'I', .rotina = QStringLiteral("CONTAS CORRENTE"), .historico = descricao},
                                    failure, db_);
              },
              error))
        return false;
    // Runs after both accounts exist, so the bank account the parameters name is already
    // registered.
    return Audit::commitAudited({.operacao = u'A', .rotina = QStringLiteral("PARAMETROS"), .historico = kTradeName},
                                QStringLiteral("update parametros set contabanco = ?, contacaixa = 'CX'"),
                                {kBankAccount}, error, db_);
  }

  bool operators(QString *error) {
    // n numbers the CNPJs of the operators and then, continuing, of the insurers: 1 to 6, then 7
    // and 8.
    int n = 0;
    for (const DemoOperator &terms : kOperators) {
      const QString fantasia = QString::fromLatin1(terms.fantasia);
      const QString nome = fantasia + QStringLiteral(" - OPERADORA FICTICIA DA DEMONSTRACAO");
      int codigo = 0;
      // The generator's city text holds the city and the state separated by '|', and section 0 and
      // section 1 split it.
      const QString city = gen_.city();
      if (!insertAudited(QStringLiteral("clientes"),
                         {"tipo", "cnpj_cpf", "cnpj", "nome", "fantasia", "endereco", "bairro", "cidade", "estado",
                          "fone1", "email", "taxaind", "cadastro"},
                         {QStringLiteral("J"), Fictional::Generator::cnpj(++n), Fictional::Generator::cnpj(n), nome,
                          fantasia, gen_.street(), gen_.district(), city.section(u'|', 0, 0), city.section(u'|', 1, 1),
                          gen_.phone(), Fictional::Generator::email(fantasia + QStringLiteral(" comissoes")), terms.fee,
                          first_},
                         QStringLiteral("CLIENTE"), nome, &codigo, error))
        return false;
      // Appended in kOperators order, so operators_.at(i) is kOperators[i]'s code.
      operators_ << codigo;
      int product = 0;
      // Two products per operator, both with the first installment's percentage as comissao. The
      // EMPRESARIAL one feeds company sales, and the INDIVIDUAL one feeds Individual and Adesão
      // sales.
      for (const QString &kind : {QStringLiteral(" EMPRESARIAL"), QStringLiteral(" INDIVIDUAL")}) {
        if (!insertAudited(QStringLiteral("produtos"), {"nome", "ativo", "seguradora", "comissao"},
                           {fantasia + kind, QStringLiteral("S"), codigo, terms.table[0]}, QStringLiteral("PRODUTOS"),
                           fantasia + kind, &product, error))
          return false;
        (kind.endsWith(QLatin1String("EMPRESARIAL")) ? companyProducts_ : individualProducts_) << product;
      }
    }
    for (const char *name : kAdministrators) {
      int codigo = 0;
      if (!insertAudited(QStringLiteral("adma"), {"nome", "ativo"}, {QString::fromLatin1(name), QStringLiteral("S")},
                         QStringLiteral("ADMINISTRADORA"), QString::fromLatin1(name), &codigo, error))
        return false;
      // administrators_.at(a) is kAdministrators[a]'s code.
      administrators_ << codigo;
    }
    for (const char *name : kInsurers) {
      const QString fantasia = QString::fromLatin1(name);
      int codigo = 0;
      if (!insertAudited(QStringLiteral("clientes"), {"tipo", "cnpj_cpf", "cnpj", "nome", "fantasia", "cadastro"},
                         {QStringLiteral("J"), Fictional::Generator::cnpj(++n), Fictional::Generator::cnpj(n),
                          fantasia + QStringLiteral(" S.A. (FICTICIA)"), fantasia, first_},
                         QStringLiteral("CLIENTE"), fantasia, &codigo, error))
        return false;
      insurers_ << codigo;
      for (const QString &kind : {QStringLiteral("AUTO"), QStringLiteral("RESIDENCIAL")}) {
        int product = 0;
        // The product name is the line plus the insurer's second word, as in AUTO AURORA and
        // RESIDENCIAL AURORA.
        const QString nome = kind + u' ' + fantasia.section(u' ', 1);
        if (!insertAudited(QStringLiteral("produtos"), {"nome", "ativo", "seguradora", "comissao"},
                           {nome, QStringLiteral("S"), codigo, 15.0}, QStringLiteral("PRODUTOS"), nome, &product,
                           error))
          return false;
        (kind == QLatin1String("AUTO") ? autoProducts_ : propertyProducts_) << product;
      }
    }
    return true;
  }

  bool producers(QString *error) {
    // Ten producer companies ("Repasse") and fifteen sellers, each seller passing through one of them.
    const QStringList banks{QStringLiteral("BANCO AURORA"), QStringLiteral("BANCO BOREAL"),
                            QStringLiteral("BANCO CANDEIA")};
    // The companies get CNPJs 100 to 109 and the three banks in turn; the first three carry
    // pagarvital 1 and the rest 0.
    for (int i = 0; i < 10; ++i) {
      const QString word = QStringList{"ATLANTICO", "BURITI",  "CEU AZUL", "DELTA",   "ENSEADA",
                                       "FLORESTA",  "GAIVOTA", "HIBISCO",  "ITAPUA",  "JURITI"}
                               .at(i);
      const QString nome = QStringLiteral("CORRETORA ") + word + QStringLiteral(" ASSESSORIA LTDA");
      const QString city = gen_.city();
      int codigo = 0;
      if (!insertAudited(QStringLiteral("fornecedores"),
                         {"tipo", "cnpj", "nome", "fantasia", "apelido", "endereco", "bairro", "cidade", "estado",
                          "fone1", "email", "homepage", "banco", "agencia", "cc", "tipocc", "ativo", "pagarvital"},
                         {QStringLiteral("J"), Fictional::Generator::cnpj(100 + i), nome,
                          QStringLiteral("REPASSE ") + word, word, gen_.street(), gen_.district(),
                          city.section(u'|', 0, 0), city.section(u'|', 1, 1), gen_.phone(),
                          Fictional::Generator::email(QStringLiteral("repasse ") + word),
                          Fictional::Generator::email(QStringLiteral("pix ") + word), banks.at(i % 3),
                          QString::number(gen_.between(1000, 9999)), QString::number(gen_.between(10000, 999999)),
                          QStringLiteral("C"), QStringLiteral("S"), i < 3 ? 1 : 0},
                         QStringLiteral("FORNECEDOR"), nome, &codigo, error))
        return false;
      producers_ << codigo;
    }
    // Sellers alternate female and male, starting with seller 0. Seller i passes through producer
    // i % 10, so the first five producers get two sellers each and the rest one.
    for (int i = 0; i < 15; ++i) {
      const bool female = i % 2 == 0;
      const QString nome = gen_.personName(female);
      // The nickname is the name's first word, the first letter of its second word and a dot.
      const QString apelido = nome.section(u' ', 0, 0) + u' ' + nome.section(u' ', 1, 1).left(1) + u'.';
      const int producer = producers_.at(i % producers_.size());
      const QString city = gen_.city();
      int codigo = 0;
      if (!insertAudited(QStringLiteral("fornecedores"),
                         {"tipo", "cpf", "nome", "apelido", "endereco", "bairro", "cidade", "estado", "fone1", "email",
                          "banco", "agencia", "cc", "tipocc", "funcao", "ativo", "empresa", "sexo"},
                         {QStringLiteral("F"), Fictional::Generator::cpf(100 + i), nome, apelido, gen_.street(),
                          gen_.district(), city.section(u'|', 0, 0), city.section(u'|', 1, 1), gen_.phone(),
                          Fictional::Generator::email(nome), banks.at(i % 3),
                          QString::number(gen_.between(1000, 9999)), QString::number(gen_.between(10000, 999999)),
                          QStringLiteral("P"), QStringLiteral("VENDEDOR"), QStringLiteral("S"), producer,
                          female ? QStringLiteral("F") : QStringLiteral("M")},
                         QStringLiteral("FORNECEDOR"), nome, &codigo, error))
        return false;
      // Each seller keeps its producer's code, so every sale can name both.
      sellers_ << Seller{codigo, apelido, producer};
    }
    return true;
  }

  // ---- commission tables ----

  bool commissionTables(QString *error) {
    // A zero percentage becomes an empty field: CNU's 100, 60, 40, 0, 0 is written as 100, 60, 40
    // and two blanks.
    const auto percentText = [](double p) { return p > 0 ? QString::number(p) : QString(); };
    for (int i = 0; i < kOperatorCount; ++i) {
      const DemoOperator &terms = kOperators[i];
      const QString fantasia = QString::fromLatin1(terms.fantasia);
      for (const QString &line : {QStringLiteral("01"), QStringLiteral("02")}) {
        CommissionTables::Entry entry{.seguradora = operators_.at(i), .fantasia = fantasia, .tipo = line};
        for (int p = 0; p < CommissionTables::kPercentages; ++p) entry.com[p] = percentText(terms.table[p]);
        entry.vitalicio = terms.lifelong;
        if (CommissionTables::save(db_, entry, error) != CommissionTables::Outcome::Saved) return false;
      }
      PersonalCommissions::Percentages share{};
      // Copies the producers' shares into the generation's array, one per installment.
      for (int p = 0; p < PersonalCommissions::kInstallments; ++p) share[p] = terms.share[p];
      // The same shares are generated for the operator's PME line and its Individual line.
      for (const QString &line : {QStringLiteral("01-PME"), QStringLiteral("02-INDIVIDUAL")}) {
        const PersonalCommissions::Generation g{
            .seguradora = operators_.at(i), .fantasia = fantasia, .lineText = line, .com = share};
        if (!PersonalCommissions::generate(db_, g, {}, error)) return false;
      }
    }
    // The Adesão plans: each administrator sells one operator's plans, paying on the first installment.
    for (int a = 0; a < administrators_.size(); ++a) {
      // Administrator a is paired with operator a, and individualSales files an Adesão sale under
      // the operator of that same index.
      const int op = a;  // HUMANA, SUL AMERICA, HAPVIDA
      const PersonalCommissions::Generation g{.seguradora = operators_.at(op),
                                              .fantasia = QString::fromLatin1(kOperators[op].fantasia),
                                              .lineText = QStringLiteral("05-ADESÃO"),
                                              .adma = administrators_.at(a),
                                              .com = {100, 0, 0, 0, 0, 0}};
      if (!PersonalCommissions::generate(db_, g, {}, error)) return false;
    }
    for (int i = 0; i < insurers_.size(); ++i) {
      for (const QString &line : {QStringLiteral("03"), QStringLiteral("04")}) {
        CommissionTables::Entry entry{.seguradora = insurers_.at(i), .fantasia = QString::fromLatin1(kInsurers[i]),
                                      .tipo = line, .com = {QStringLiteral("15"), QStringLiteral("15"),
                                                            QStringLiteral("15"), QStringLiteral("15"),
                                                            QStringLiteral("15")}};
        if (CommissionTables::save(db_, entry, error) != CommissionTables::Outcome::Saved) return false;
      }
      for (const QString &line : {QStringLiteral("03-AUTO"), QStringLiteral("04-RE")}) {
        const PersonalCommissions::Generation g{.seguradora = insurers_.at(i),
                                                .fantasia = QString::fromLatin1(kInsurers[i]),
                                                .lineText = line,
                                                .com = {40, 0, 0, 0, 0, 0}};
        if (!PersonalCommissions::generate(db_, g, {}, error)) return false;
      }
    }
    return true;
  }

  // ---- sales ----

  struct Seller {
    // The seller's fornecedores code.
    int codigo = 0;
    QString apelido;
    // The code of the producer company the seller passes through.
    int producer = 0;
  };

  // What a health-plan proposal of the demo holds whatever its line: its product and numbers, the operator,
  // the seller and their producer, implanted, sold on a day of `month` and covered from the month after.
  template <typename Proposal>
  void fillProposal(Proposal &p, int produto, const QString &proposta, int op, const Seller &seller,
                    const QDate &month) {
    // Shared by PME and Individual proposals, which are different types with the same member
    // names.
    p.produto = produto;
    p.proposta = proposta;
    // The contract is the proposal with a C in front, so 1000001 gives C1000001; UNIHOSP's
    // statement names the sales by it.
    p.contrato = QStringLiteral("C") + p.proposta;
    p.seguradora = operators_.at(op);
    p.vendedor = seller.codigo;
    p.produtor = seller.producer;
    p.statusProp = kImplantedCode;
    p.statusNome = kImplanted;
    // Sold on day 1 to 28 of the month, with cover starting on the first day of the next month.
    p.producao = dayIn(month);
    p.efetivacao = QDate(month.year(), month.month(), 1).addMonths(1);
  }

  // The proposal number an operator's statement names the sale by: digits, unique per operator.
  QString proposalNumber(int op, int n) const { return QStringLiteral("%1%2").arg(op + 1).arg(n, 6, 10, QLatin1Char('0')); }

  SaleParties::Holder holder(const QDate &born) {
    // Each person takes the next number from people_, the counter that child and autoSales also
    // use, so no two people of the build share a number. The first is 1001.
    const bool female = gen_.chance(50);
    const QString city = gen_.city();
    SaleParties::Holder h;
    h.cpf = Fictional::Generator::cpf(++people_);
    h.nome = gen_.personName(female);
    h.sexo = female ? QStringLiteral("F") : QStringLiteral("M");
    h.dtnasc = born;
    h.endereco = gen_.street();
    h.bairro = gen_.district();
    h.cidade = city.section(u'|', 0, 0);
    h.estado = city.section(u'|', 1, 1);
    h.email = Fictional::Generator::email(h.nome);
    h.nacionalidade = QStringLiteral("BRA");
    h.estCivil = gen_.chance(50) ? QStringLiteral("C") : QStringLiteral("S");
    // The mother's name is drawn as a woman's name, independent of the holder.
    h.mae = gen_.personName(true);
    return h;
  }

  // A child of `parent`, under the parent's family name, its mother the parent or someone made up.
  SaleParties::Dependent child(const SaleParties::Holder &parent) {
    const bool female = gen_.chance(50);
    SaleParties::Dependent dep;
    // Uses the same CPF counter as the holders.
    dep.cpf = Fictional::Generator::cpf(++people_);
    // The child's first name followed by the parent's words from the second one on.
    dep.nome = gen_.firstName(female) + u' ' + parent.nome.section(u' ', 1);
    dep.sexo = female ? QStringLiteral("F") : QStringLiteral("M");
    // Aged 1 to 17 years plus up to 364 days, counted back from the plan's today.
    dep.dtnasc = plan_.today.addYears(-gen_.between(1, 17)).addDays(-gen_.between(0, 364));
    // A female parent is named as the child's mother; otherwise a woman's name is drawn.
    dep.mae = parent.sexo == QLatin1String("F") ? parent.nome : gen_.personName(true);
    dep.parentesco = QStringLiteral("FILHO(A)");
    dep.estCivil = QStringLiteral("S");
    return dep;
  }

  // The holders and dependents of a health-plan sale: `holders` holders, each with up to two dependents.
  bool parties(int sale, int holders, const QString &companyName, QString *error) {
    // Each holder is 20 to 60 years old, and carência is drawn with chance 30.
    for (int h = 0; h < holders; ++h) {
      const SaleParties::Holder person =
          holder(plan_.today.addYears(-gen_.between(20, 60)).addDays(-gen_.between(0, 364)));
      int code = 0;
      if (!SaleParties::addHolder(sale, person, {.carencia = gen_.chance(30), .convenio = {}}, &code, error, db_)) return false;
      const int dependents = gen_.between(0, 2);
      for (int d = 0; d < dependents; ++d) {
        const SaleParties::Dependent dep = child(person);
        int depCode = 0;
        // Dependents carry the company's name and never start under carência.
        if (!SaleParties::addDependent(sale, code, dep, {.carencia = false, .convenio = {}}, companyName, &depCode, error, db_))
          return false;
      }
    }
    return true;
  }

  bool companySales(QString *error) {
    // The operators take turns with n % 6, while the seller and the month are drawn for each sale.
    for (int n = 0; n < plan_.companySales; ++n) {
      const int op = n % kOperatorCount;
      const Seller &seller = gen_.pick(sellers_);
      const QDate month = saleMonth();
      const QString city = gen_.city();
      PmeSale::Company company;
      // Company CNPJs start at 1000, apart from the operators' 1 to 8 and the producers' 100 to
      // 109.
      company.cnpj = Fictional::Generator::cnpj(1000 + n);
      company.nome = gen_.companyName();
      // The trade name is the company name's first two words.
      company.fantasia = company.nome.section(u' ', 0, 1);
      company.endereco = gen_.street();
      company.bairro = gen_.district();
      company.cidade = city.section(u'|', 0, 0);
      company.estado = city.section(u'|', 1, 1);
      company.email = Fictional::Generator::email(QStringLiteral("rh ") + company.fantasia);
      company.fone1 = gen_.phone();
      company.contato = gen_.personName(gen_.chance(50));

      PmeSale::Proposal p;
      // A proposal number is the operator's index plus one, followed by n + 1 in six digits:
      // operator 2 and sale n = 14 give 3000015.
      fillProposal(p, companyProducts_.at(op), proposalNumber(op, n + 1), op, seller, month);
      p.seguradoraNome = QString::fromLatin1(kOperators[op].fantasia);
      // The first installment falls due on the 10th of the cover's first month, nine days after
      // efetivacao.
      p.vencto1a = p.efetivacao.addDays(9);
      const int lives = gen_.between(2, 40);
      p.v18 = lives;
      // Lives run from 2 to 40: fewer than 30 lives is type 1, and 30 or more is type 2.
      p.tipoSPG = lives < 30 ? QStringLiteral("1") : QStringLiteral("2");
      p.ntitular = QStringLiteral("2");
      // Integer arithmetic: 10 lives give 2300 to 3600 reais, and 3 lives give 900 to 1500, since
      // 400 * 3 / 2 is 600.
      p.vlrcomissionado = amount(400 * lives / 2 + 300, 600 * lives / 2 + 600);
      // The first installment and the later ones all equal the commissioned amount.
      p.valor1a = p.vlrcomissionado;
      p.vlrparcelas = p.vlrcomissionado;
      p.acomodacao = gen_.chance(50) ? QStringLiteral("E") : QStringLiteral("A");

      PmeSale::Saved saved;
      if (!PmeSale::saveNew(company, p, &saved, error, db_)) return false;
      // Saving the sale again with its start of cover makes its installments, as the screen's change does.
      p.codigo = saved.codigo;
      // The second save overwrites saved; its codigo is the one the parties are added under.
      if (!PmeSale::saveChange(company, p, &saved, error, db_)) return false;
      // One to three holders, each with up to two dependents.
      if (!parties(saved.codigo, gen_.between(1, 3), company.nome, error)) return false;
      // A few companies give up their plan some months on: cancelled from that day with the proposal list's
      // command, which takes away the installments still open from then on.
      if (n % 25 == 7) {
        const QDate from = std::min(p.efetivacao.addMonths(gen_.between(3, 8)), plan_.today.addDays(-1));
        if (!ProposalList::cancelFrom(db_, saved.codigo, from, nullptr, error)) return false;
      }
      tell(n + 1, plan_.companySales);
    }
    return true;
  }

  bool individualSales(QString *error) {
    // Individual sales come first and Adesão sales after: with 40 Individual and 20 Adesão, n from
    // 40 to 59 are Adesão.
    const int total = plan_.individualSales + plan_.adesaoSales;
    for (int n = 0; n < total; ++n) {
      const bool adesao = n >= plan_.individualSales;
      // An Adesão sale's administrator is n % 3, and its operator has the same index, matching the
      // Adesão commission lines. An Individual sale goes round all six operators.
      const int adm = adesao ? n % administrators_.size() : -1;
      const int op = adesao ? adm : n % kOperatorCount;
      const Seller &seller = gen_.pick(sellers_);
      const QDate month = saleMonth();
      const SaleParties::Holder person =
          holder(plan_.today.addYears(-gen_.between(20, 70)).addDays(-gen_.between(0, 364)));

      IndSale::Insured insured;
      insured.cpf = person.cpf;
      insured.nome = person.nome;
      insured.dtnasc = person.dtnasc;
      insured.endereco = person.endereco;
      insured.bairro = person.bairro;
      insured.cidade = person.cidade;
      insured.estado = person.estado;
      insured.email = person.email;
      insured.fone1 = gen_.phone();
      insured.mae = person.mae;

      IndSale::Proposal p;
      // Numbering from 500001 keeps these apart from the same operator's company sales, as long as
      // those stay below 500000; operator 0 and n = 0 give 1500001.
      fillProposal(p, individualProducts_.at(op), proposalNumber(op, 500000 + n + 1), op, seller, month);
      p.vidas = gen_.between(1, 4);
      // With 2 lives the amount runs from 500 to 1400 reais.
      p.vlrcomissionado = amount(250 * p.vidas, 700 * p.vidas);
      // An Adesão sale pays 100 percent of the first installment, as its commission line does,
      // while an Individual sale takes the operator's first share.
      p.com1 = adesao ? 100 : kOperators[op].share[0];
      // Zero marks a sale with no administrator, and dueLines uses it to tell operator statements
      // from administrator statements.
      p.administradora = adesao ? administrators_.at(adm) : 0;

      IndSale::Saved saved;
      if (!IndSale::saveNew(insured, p, &saved, error, db_)) return false;
      int code = 0;
      // The insured is also added as a holder, then one dependent for each life after the first,
      // so the parties match vidas.
      if (!SaleParties::addHolder(saved.codigo, person, {.carencia = gen_.chance(30), .convenio = {}}, &code, error, db_))
        return false;
      for (int d = 1; d < p.vidas; ++d) {
        const SaleParties::Dependent dep = child(person);
        int depCode = 0;
        if (!SaleParties::addDependent(saved.codigo, code, dep, {}, person.nome, &depCode, error, db_)) return false;
      }
      tell(n + 1, total);
    }
    return true;
  }

  bool autoSales(QString *error) {
    const int total = plan_.autoSales + plan_.propertySales;
    for (int n = 0; n < total; ++n) {
      // Auto sales come first and RE sales after, with the two insurers alternating through n % 2.
      const bool car = n < plan_.autoSales;
      const int ins = n % insurers_.size();
      const Seller &seller = gen_.pick(sellers_);
      const QDate month = saleMonth();
      const bool female = gen_.chance(50);
      const QString city = gen_.city();

      ClientesAuto::Party party;
      party.cnpjCpf = Fictional::Generator::cpf(++people_);
      party.nome = gen_.personName(female);
      party.dtnasc = plan_.today.addYears(-gen_.between(20, 70)).addDays(-gen_.between(0, 364));
      party.endereco = gen_.street();
      party.bairro = gen_.district();
      party.cidade = city.section(u'|', 0, 0);
      party.estado = city.section(u'|', 1, 1);
      party.email = Fictional::Generator::email(party.nome);
      party.fone1 = gen_.phone();
      party.sexo = female ? QStringLiteral("F") : QStringLiteral("M");
      int client = 0;
      // The client is saved in a transaction of its own before the sale, which needs the client's
      // code.
      if (!inTransaction(
              db_, [&](QString *failure) { return ClientesAuto::saveParty(party, true, &client, failure, db_); },
              error))
        return false;

      AutoSale::Sale s;
      s.tipo = car ? AutoSale::kAutoLine : AutoSale::lineOf(QStringLiteral("RE"));
      s.produto = (car ? autoProducts_ : propertyProducts_).at(ins);
      s.produtoNome = car ? QStringLiteral("AUTO") : QStringLiteral("RESIDENCIAL");
      s.seguradora = insurers_.at(ins);
      s.seguradoraNome = QString::fromLatin1(kInsurers[ins]);
      s.vendedor = seller.codigo;
      s.vendedorNome = seller.apelido;
      s.statusProp = kImplantedCode;
      s.statusNome = kImplanted;
      s.segurado = client;
      s.seguradoNome = party.nome;
      const QString model = gen_.carModel();
      const QString plate = gen_.plate();
      s.veiculo = car ? model + QStringLiteral(" - ") + plate : QStringLiteral("RESIDENCIA - ") + party.endereco;
      s.comissao = 15;
      // Paid in 1, 4, 6 or 10 installments. The installment amount is derived from the premium by
      // AutoSale::installmentAmount.
      s.parcelas = gen_.pick(QList<int>{1, 4, 6, 10});
      s.premio = car ? amount(1800, 6500) : amount(350, 1500);
      s.vlrparcelas = *AutoSale::installmentAmount(s.premio, s.parcelas);
      s.formapgto = QStringLiteral("BL");
      // Proposals are AU or RE followed by n + 1 in six digits, so n = 0 gives AU000001.
      s.proposta = QStringLiteral("%1%2").arg(car ? QStringLiteral("AU") : QStringLiteral("RE")).arg(n + 1, 6, 10,
                                                                                                    QLatin1Char('0'));
      s.producao = dayIn(month);
      // Cover starts the day after the sale, and the first installment falls due ten days after
      // that.
      s.efetivacao = s.producao.addDays(1);
      s.vencto1a = s.efetivacao.addDays(10);

      AutoSale::Saved saved;
      if (!AutoSale::saveNew(s, &saved, error, db_)) return false;
      // The policy number arrives after the proposal; saving it makes the sale's installments.
      s.codigo = saved.codigo;
      // The policy number replaces AU or RE with AP and adds the insurer's number: AU000001 at the
      // first insurer gives AP0000011.
      s.apolice = QStringLiteral("AP") + s.proposta.mid(2) + QString::number(ins + 1);
      if (!AutoSale::saveChange(s, &saved, error, db_)) return false;
      // A few policies are cancelled some months on, the seller's commission taken back.
      if (n % 20 == 3) {
        // Sales 3, 23, 43 and so on are cancelled 2 to 5 months after cover began, never later
        // than yesterday, with 5 percent of the premium as vlrestorno.
        s.dtcancel = std::min(s.efetivacao.addMonths(gen_.between(2, 5)), plan_.today.addDays(-1));
        s.vlrestorno = Money::percentOf(s.premio, 5);
        if (!AutoSale::saveChange(s, &saved, error, db_)) return false;
      }
      // Only Auto sales register a vehicle, with the sale's plate and model, covered for one year
      // from efetivacao.
      if (car) {
        const ClientesAuto::Vehicle v{.chassi = gen_.chassis(),
                                      .placa = plate,
                                      .modelo = model,
                                      .apolice = s.apolice,
                                      .franquia = amount(1500, 4000),
                                      .inicio = s.efetivacao,
                                      .termino = s.efetivacao.addYears(1),
                                      .vendedor = seller.codigo,
                                      .seguradora = s.seguradora};
        bool inserted = false;
        if (!ClientesAuto::insertVehicle(client, v, &inserted, error, db_)) return false;
      }
      tell(n + 1, total);
    }
    return true;
  }

  // ---- goals ----

  bool goals(QString *error) {
    const QList<std::pair<QString, int>> lines{{QStringLiteral("01"), 14}, {QStringLiteral("02"), 6},
                                               {QStringLiteral("03"), 7}, {QStringLiteral("04"), 3}};
    for (int m = 0; m < plan_.months; ++m) {
      const QDate month = first_.addMonths(m);
      // The reference is the month written as MMyyyy.
      const QString referencia = month.toString(QStringLiteral("MMyyyy"));
      for (const auto &[opcao, base] : lines) {
        const int qtd = base + m / 3;
        const QString historico = referencia + QStringLiteral(" - ") + opcao + u'-' + Metas::description(opcao) +
                                  QStringLiteral(" - ") + QString::number(qtd);
        if (!Metas::add(referencia, opcao, qtd, historico, error, db_)) return false;
      }
    }
    return true;
  }

  // ---- the chart of accounts ----

  bool chart(QString *error) {
    // Each code is listed after the shorter codes it starts with, so the levels are created from
    // the top down.
    const QList<std::pair<QString, QString>> accounts{
        {"1", "RECEITAS"},
        {"11", "RECEITAS OPERACIONAIS"},
        {"111", "COMISSOES"},
        {"11101", "COMISSOES DE PLANOS DE SAUDE"},
        {"11101001", "COMISSOES PME"},
        {"11101002", "COMISSOES INDIVIDUAL E ADESAO"},
        {"11102", "COMISSOES DE SEGUROS"},
        {"11102001", "COMISSOES AUTO E RE"},
        {"112", "OUTRAS RECEITAS OPERACIONAIS"},
        {"11201", "INCENTIVOS DE SEGURADORAS"},
        {"11201001", "PREMIACOES POR PRODUCAO"},
        {"2", "DESPESAS"},
        {"21", "DESPESAS OPERACIONAIS"},
        {"211", "DESPESAS ADMINISTRATIVAS"},
        {"21101", "OCUPACAO"},
        {"21101001", "ALUGUEL"},
        {"21101002", "ENERGIA ELETRICA"},
        {"21101003", "TELEFONE E INTERNET"},
        {"21102", "DESPESAS GERAIS"},
        {"21102001", "MATERIAL DE ESCRITORIO"},
        {"21102002", "TARIFAS BANCARIAS"},
        {"21102003", "DESPESAS MIUDAS"},
        {"212", "REPASSES"},
        {"21201", "REPASSES A PRODUTORES"},
        {"21201001", "PAGAMENTO DE COMISSOES"},
        {"3", "MOVIMENTACOES"},
        {"31", "ENTRE CONTAS"},
        {"311", "TRANSFERENCIAS"},
        {"31101", "TRANSFERENCIAS"},
        {"31101001", "APLICACOES E SUPRIMENTOS"},
    };
    for (const auto &[code, name] : accounts) {
      Chart::NewCode outcome;
      // Any outcome other than Fine stops the step, with the code placed before the message.
      if (!Chart::checkNewCode(db_, code, &outcome, error)) return false;
      if (outcome != Chart::NewCode::Fine) {
        *error = code + QStringLiteral(": ") + Chart::messageOf(outcome);
        return false;
      }
      // The key from Chart::keyOf is written both as chave and as the audit row's historico.
      if (!insertAudited(QStringLiteral("planocontas"), {"codigo", "descricao", "chave"},
                         {code, name, Chart::keyOf(code, name)}, Chart::kRoutine, Chart::keyOf(code, name), nullptr,
                         error))
        return false;
    }
    return true;
  }

  // ---- the operators' statements, imported as they arrive ----

  struct StatementLine {
    int cod = 0;  // the installment's docreceber.cod
    // key is what the statement names the sale by, either the proposal or the prefixed contract;
    // contract is kept for layouts that settle by it.
    QString key, name, contract;
    // The installment's due date, written as the payment date.
    QDate paidOn;
    int installment = 0;
    // base is the installment's valor and paid is its liquido, lowered on every 37th line.
    Money base, paid;
  };

  // The installments of the operator's (or the administrator's) sales due in the month and still open,
  // as its statement lists them.
  // `op` and `adm` index the demo's operators and administrators, -1 for none.
  bool dueLines(int op, int adm, const QDate &month, QList<StatementLine> *lines, QString *error) {
    // Selects the open installments (no pgto) of the health lines that fall due between the
    // month's first and last day, for one issuer, ordered by proposal and then installment.
    QSqlQuery q(db_);
    QString sql = QStringLiteral(
        "select s.proposta, s.contrato, coalesce(c.nome, ''), d.vencto, d.parc, d.valor, d.liquido, d.cod "
        "from docreceber d join seguros s on s.codigo = d.producao "
        "left join seguros_clientes c on c.codigo = s.segurado "
        "where d.pgto is null and d.vencto between ? and ? and s.tipo in ('01', '02', '05') "
        // a cancelled plan was paid until it ended
        "and (s.dtcancel is null or d.vencto < s.dtcancel) ");
    // The last day is the next month's first day minus one, which holds for months of 28 to 31
    // days.
    QVariantList values{month, month.addMonths(1).addDays(-1)};
    if (adm >= 0) {
      sql += QStringLiteral("and s.administradora = ? ");
      values << administrators_.at(adm);
    } else {
      // An operator's statement lists only its direct sales; a sale with an administrator appears
      // on that administrator's statement instead.
      sql += QStringLiteral("and d.cliente = ? and coalesce(s.administradora, 0) = 0 ");
      values << operators_.at(op);
    }
    if (!execBound(q, sql + QStringLiteral("order by s.proposta, d.parc"), values, error)) return false;
    while (q.next()) {
      StatementLine line;
      // UNIHOSP names the sale by its contract after a prefix of its own
      line.key = adm < 0 && op == kLateOperator ? QStringLiteral("ODC") + q.value(1).toString()
                                                 : q.value(0).toString();
      line.contract = q.value(1).toString();
      line.name = q.value(2).toString();
      line.cod = q.value(7).toInt();
      line.paidOn = storedDate(q.value(3));
      line.installment = q.value(4).toInt();
      line.base = Money::fromStored(q.value(5));
      line.paid = Money::fromStored(q.value(6));
      // The counter keeps growing across calls; it is not reset for each statement.
      if (++statementLines_ % kUnderpaidEvery == 0) line.paid = Money::percentOf(line.paid, kUnderpaidPercent);
      lines->append(line);
    }
    return true;
  }

  // Writes the statement as the operator's portal lays it out: its lines from the layout's first row, in
  // the layout's columns, under a row of titles, with the operator's name above where the layout leaves
  // rows for it. A layout that reads dates year first gets them so in a .csv.
  bool writeStatement(const QString &path, const QString &issuer, const Statement::Layout &layout,
                      const QList<StatementLine> &lines, QString *error) {
    // Layout columns are numbered from 1, and width is the highest one used, so each row has a
    // cell for every column.
    const Statement::Cells &c = layout.cells;
    const int width = std::max({c.key, c.name, c.date, c.installment, c.base, c.paid});
    const auto text = [](const QString &t) { return Report::Cell::ofText(t); };
    const bool csv = path.endsWith(QLatin1String(".csv"));
    // Only a .csv gets the ISO text date; xls and xlsx files receive a date cell.
    const bool yearFirst = csv && layout.dateOrder == Statement::DateOrder::YearMonthDay;

    QList<Report::Cell> titles(width);
    // A column numbered 0 is left out of the titles.
    const auto title = [&](int column, const char *name) {
      if (column > 0) titles[column - 1] = text(QString::fromUtf8(name));
    };
    title(c.key, "Proposta");
    title(c.name, "Beneficiário");
    title(c.date, "Data Pagamento");
    title(c.installment, "Parcela");
    title(c.base, "Valor Base");
    title(c.paid, "Comissão");

    // The file's first row is the table's titles; the rows before the layout's first row hold the issuer
    // and, last, the titles of the columns.
    Report::Table table;
    QList<QList<Report::Cell>> heading;
    if (c.firstRow > 2) {
      // (a line left blank would not count as a row of a .csv)
      const QStringList header{QStringLiteral("Demonstrativo de comissões"),
                               QStringLiteral("Corretora: ") + kTradeName,
                               QStringLiteral("Operadora: ") + issuer,
                               QStringLiteral("Documento fictício da demonstração")};
      // With firstRow 6, the file's row 1 holds the issuer, rows 2 to 4 the first three header
      // texts, row 5 the column titles and row 6 the first line; rows beyond the four texts read
      // "-".
      while (heading.size() < c.firstRow - 3)
        heading << QList<Report::Cell>{text(header.value(heading.size(), QStringLiteral("-")))};
      heading << titles;
      // as wide as the lines below it: a .csv's first line tells its separator
      table.titles = QStringList(width);
      table.titles[0] = issuer;
    } else {
      // Otherwise the column titles are the file's first row, and the lines start on its second.
      for (const Report::Cell &cell : titles) table.titles << cell.text;
    }
    table.rows = heading;
    for (const StatementLine &line : lines) {
      QList<Report::Cell> row(width);
      row[c.key - 1] = text(line.key);
      // The name is the only cell the row skips when its column is 0.
      if (c.name > 0) row[c.name - 1] = text(line.name);
      Report::Cell date;
      date.kind = Report::Cell::Kind::Date;
      date.date = line.paidOn;
      // The date cell carries both the date itself and its dd/MM/yyyy text.
      date.text = line.paidOn.toString(QStringLiteral("dd/MM/yyyy"));
      row[c.date - 1] = yearFirst ? text(line.paidOn.toString(Qt::ISODate)) : date;
      Report::Cell installment;
      installment.kind = Report::Cell::Kind::Integer;
      installment.scaled = line.installment;
      installment.text = QString::number(line.installment);
      row[c.installment - 1] = installment;
      const auto amount = [](Money value) {
        Report::Cell cell;
        cell.kind = Report::Cell::Kind::Amount;
        cell.amount = value;
        // The text of an amount cell is its .csv form, as given by Report::csvField.
        cell.text = Report::csvField(cell);
        return cell;
      };
      row[c.base - 1] = amount(line.base);
      row[c.paid - 1] = amount(line.paid);
      table.rows << row;
    }
    if (csv) return Report::writeCsv(table, path, error);
    // A path ending in .xls gets the xls writer, and any other non-csv path the xlsx writer; both
    // receive the issuer.
    return path.endsWith(QLatin1String(".xls")) ? Report::writeXls(table, path, error, issuer)
                                                : Report::writeXlsx(table, path, error, issuer);
  }

  // An operator whose statement settles installments by their contract ("Apólice") finds only those
  // that carry it: the staff type it into each installment on the receivables screen before importing.
  bool typeContracts(const QList<StatementLine> &lines, QString *error) {
    // Runs before the import, so that the import can find each installment by its nf.
    for (const StatementLine &line : lines) {
      if (line.cod == 0) continue;  // a line of no installment of the brokerage's
      Receivables::Document d;
      if (!Receivables::load(db_, line.cod, &d, error)) return false;
      // An installment that already carries the contract is left untouched.
      if (d.nf == line.contract) continue;
      // A null amount stays unset instead of becoming zero.
      const auto money = [](const QVariant &v) {
        return v.isNull() ? std::optional<Money>() : std::optional<Money>(Money::fromStored(v));
      };
      // Every field is written back as it was loaded, except nf.
      const Receivables::DocumentFields typed{.cliente = d.cliente,
                                              .doc = d.doc,
                                              .nf = line.contract,
                                              .emissao = d.emissao,
                                              .vencto = d.vencto,
                                              .valor = money(d.valor),
                                              .liquido = money(d.liquido),
                                              .parc = d.parc};
      if (!Receivables::update(db_, line.cod, typed, error)) return false;
    }
    return true;
  }

  // One statement of the month: written into the issuer's folder and imported through the real import.
  bool importStatement(const QString &insurer, const QString &administrator, int op, int adm, const QDate &month,
                       const QString &format, bool withUnknownLine, QString *error) {
    QList<StatementLine> lines;
    if (!dueLines(op, adm, month, &lines, error)) return false;
    if (withUnknownLine && !lines.isEmpty()) {
      // a proposal the brokerage never registered: the statement pays a sale of another broker
      StatementLine unknown = lines.first();
      // The key is 9 followed by month * 100 plus the year's last two digits, in six figures:
      // month 3 of a year ending in 07 gives 9000307.
      unknown.key = QStringLiteral("9%1").arg(month.month() * 100 + month.year() % 100, 6, 10, QLatin1Char('0'));
      unknown.name = QStringLiteral("BENEFICIARIO NAO IDENTIFICADO");
      // cod 0 ties the line to no installment, so typeContracts skips it.
      unknown.cod = 0;
      unknown.contract.clear();
      lines << unknown;
    }
    // A month with nothing due writes no file and imports nothing.
    if (lines.isEmpty()) return true;
    Statement::ImportOptions options;
    // The route gives the layout that the statement is both written in and read back by.
    if (!Statement::chooseRoute(db_, insurer, administrator, true, true, &options, error)) return false;
    // Contracts are typed in only when the chosen layout settles by nf.
    if (options.layout.settlement == Statement::Settlement::LookupByNf && !typeContracts(lines, error)) return false;
    const QString issuer = insurer.isEmpty() ? administrator : insurer;
    const QString folderName = insurer.isEmpty() ? Statement::administratorFolder(administrator)
                                                 : Statement::insurerFolder(insurer);
    // The folder is the one the import names for the issuer, or the issuer's own name when it
    // names none, under the plan's statements folder.
    const QString folder = QDir(plan_.statementsFolder).filePath(folderName.isEmpty() ? issuer : folderName);
    if (!QDir().mkpath(folder)) {
      *error = QStringLiteral("Não foi possível criar a pasta %1.").arg(folder);
      return false;
    }
    // The name is the issuer with spaces as underscores, an underscore, the month as yyyy-MM, and
    // the format as the extension, such as SUL_AMERICA_ followed by the month and .csv.
    options.path = QDir(folder).filePath(QStringLiteral("%1_%2.%3")
                                             .arg(QString(issuer).replace(u' ', u'_'),
                                                  month.toString(QStringLiteral("yyyy-MM")), format));
    if (!writeStatement(options.path, issuer, options.layout, lines, error)) return false;
    // the statement arrives and is imported in the month after the one it pays
    options.creditDate = std::min(QDate(month.year(), month.month(), 10).addMonths(1), plan_.today);
    options.account = kBankAccount;
    // The import runs as of the credit date.
    options.today = options.creditDate;
    Statement::ImportSummary summary;
    if (!Statement::runImport(db_, options, &summary, error)) {
      *error = QFileInfo(options.path).fileName() + QStringLiteral(": ") + *error;
      return false;
    }
    ++statements_;
    // The money the statement pays reaches the bank account the same day, typed into the cash-flow ledger.
    Money total;
    // The total is what the file pays, including the underpaid lines and any unregistered line.
    for (const StatementLine &line : lines) total += line.paid;
    // A zero total makes no cash entry.
    if (total <= Money()) return true;
    // Operator statements are booked to 11101001 and administrator statements to 11101002. The doc
    // is the file name without its extension, cut to CashFlow::kDocWidth.
    const CashFlow::Entry received{.conta = kBankAccount,
                                   .data = options.creditDate,
                                   .doc = QFileInfo(options.path).completeBaseName().left(CashFlow::kDocWidth),
                                   .docorigem = QFileInfo(options.path).fileName(),
                                   .historico = QStringLiteral("COMISSOES RECEBIDAS - ") + issuer,
                                   .planoconta = op >= 0 && op < kOperatorCount ? QStringLiteral("11101001")
                                                                                : QStringLiteral("11101002"),
                                   .credit = true,
                                   .valor = total};
    CashFlow::Saved saved;
    // Stamped as entered by ADMIN at 11:00 on the credit date.
    const CashFlow::Stamp stamp{.operador = QStringLiteral("ADMIN"), .today = options.creditDate, .now = QTime(11, 0)};
    return CashFlow::insert(db_, received, {}, &saved, error, stamp);
  }

  bool statements(QString *error) {
    if (plan_.statementsFolder.isEmpty()) {
      *error = QStringLiteral("A pasta dos extratos não foi dada.");
      return false;
    }
    const QDate current(plan_.today.year(), plan_.today.month(), 1);
    const int months = plan_.months - 1;  // the current month's statements have not come yet
    for (int m = 0; m < months; ++m) {
      const QDate month = first_.addMonths(m);
      for (int op = 0; op < kOperatorCount; ++op) {
        // UNIHOSP is skipped in the last kLateMonths months imported: with 12 months, these are
        // months 8, 9 and 10 of indexes 0 to 10.
        if (op == kLateOperator && month.addMonths(kLateMonths) >= current) continue;
        // HUMANA, op 0, gets an unregistered line in months 1, 5 and 9, and in every fourth month
        // after them.
        if (!importStatement(QString::fromLatin1(kOperators[op].fantasia), {}, op, -1, month,
                             QString::fromLatin1(kOperators[op].format), op == 0 && m % 4 == 1, error))
          return false;
      }
      // In each month, the administrator statements follow the operator ones; the first
      // administrator's come as xlsx and the others' as csv.
      for (int a = 0; a < administrators_.size(); ++a)
        if (!importStatement({}, QString::fromLatin1(kAdministrators[a]), -1, a, month,
                             a == 0 ? QStringLiteral("xlsx") : QStringLiteral("csv"), false, error))
          return false;
      tell(m + 1, months);
    }
    return true;
  }

  // ---- the Auto and RE installments settled by hand ----

  bool manualSettlements(QString *error) {
    // Installments 2 to 5 of the Auto and RE policies, as the insurers' payments are seen in the bank: most
    // due before the last two months, none after.
    QSqlQuery q(db_);
    // Selects installments 2 to 5 of uncancelled Auto and RE policies that are still open and fell
    // due before two months ago, in due-date order.
    if (!execBound(q,
                   QStringLiteral("select d.producao, d.parc, d.valor, d.vencto from docreceber d "
                                  "join seguros s on s.codigo = d.producao where s.tipo in ('03', '04') "
                                  "and s.dtcancel is null "
                                  "and d.pgto is null and d.parc between 2 and 5 and d.vencto < ? "
                                  "order by d.vencto, d.producao, d.parc"),
                   {plan_.today.addMonths(-2)}, error))
      return false;
    QList<ManualSettlement::Request> requests;
    while (q.next()) {
      if (gen_.chance(15)) continue;  // some stay open, to be chased
      ManualSettlement::Request r;
      r.command = ManualSettlement::Command::Settle;
      r.sale = q.value(0).toInt();
      r.installment = q.value(1).toInt();
      r.amount = Money::fromStored(q.value(2));
      r.account = kBankAccount;
      // Received 0 to 12 days after the due date, and settled as of that day.
      r.received = storedDate(q.value(3)).addDays(gen_.between(0, 12));
      // The invoice number comes from the sale and the installment: sale 42, installment 3 gives
      // NF423.
      r.invoice = QStringLiteral("NF%1").arg(r.sale * 10 + r.installment);
      r.today = r.received;
      requests << r;
    }
    // Every row is read before any settlement runs, and the list gives the progress its total.
    for (int i = 0; i < requests.size(); ++i) {
      ManualSettlement::Result result;
      if (!ManualSettlement::run(db_, requests.at(i), &result, error)) return false;
      tell(i + 1, int(requests.size()));
    }
    return true;
  }

  // ---- documents typed and settled on the receivables screen ----

  bool insurerAwards(QString *error) {
    // Each month an insurer pays a production award: typed as a document to receive on the 5th, due on the
    // 25th, settled into the bank when it arrives; one is paid in part, its rest left open, and the last
    // months' are still to come.
    const int months = plan_.months - 1;
    for (int m = 0; m < months; ++m) {
      const QDate month = first_.addMonths(m);
      // The two insurers take turns, month by month.
      const int ins = m % int(insurers_.size());
      const Money value = amount(300, 1500);
      // The document is PREM plus the month as MMyyyy, issued on the 5th and due on the 25th.
      Receivables::DocumentFields typed{.cliente = insurers_.at(ins),
                                        .doc = QStringLiteral("PREM") + month.toString(QStringLiteral("MMyyyy")),
                                        .emissao = QDate(month.year(), month.month(), 5),
                                        .vencto = QDate(month.year(), month.month(), 25),
                                        .valor = value,
                                        .liquido = value};
      int cod = 0;
      if (!Receivables::insert(db_, typed, &cod, error)) return false;
      const QDate paid = typed.vencto.addDays(gen_.between(0, 6));
      // Only awards paid before two months ago are settled; the later ones stay open.
      if (paid < plan_.today.addMonths(-2)) {
        // The fourth month's award, m == 3, is paid at 60 percent with remainder set, which leaves
        // the rest open.
        Receivables::Settlement settlement{.cod = cod,
                                           .conta = kBankAccount,
                                           .planoconta = QStringLiteral("11201001"),
                                           .pgto = paid,
                                           .valorpago = m == 3 ? Money::percentOf(value, 60) : value,
                                           .docorigem = typed.doc,
                                           .remainder = true,
                                           .level = Receivables::kFullAccess,
                                           .today = paid,
                                           .now = QTime(15, 0)};
        Receivables::Settled settled;
        if (!Receivables::settle(db_, settlement, &settled, error)) return false;
      }
      tell(m + 1, months);
    }
    return true;
  }

  // ---- the producers' monthly payment ----

  bool producerPayments(QString *error) {
    // Each month's run on its 20th pays what was credited until its 15th; the current month's is still to come.
    for (int m = 1; m < plan_.months; ++m) {
      const QDate month = first_.addMonths(m);
      const QDate payday(month.year(), month.month(), 20);
      // The loop stops at the first payday that is not before today, since every later month's
      // payday comes later still.
      if (payday >= plan_.today) break;
      // Each run's filter starts at the period's first day and ends on the month's 15th.
      ProducerPayments::Filter filter{.start = first_, .end = QDate(month.year(), month.month(), 15)};
      ProducerPayments::Run run;
      if (!ProducerPayments::pay(db_, filter, payday, false, &run, error)) return false;
      // the run pays from the cash account, which the bank account supplies the same day
      if (run.total > Money()) {
        const CashFlow::Entry supply{.conta = kBankAccount,
                                     .data = payday,
                                     .doc = QStringLiteral("REP") + payday.toString(QStringLiteral("MMyy")),
                                     .historico = QStringLiteral("SUPRIMENTO PARA PAGAMENTO DE REPASSES"),
                                     .planoconta = QStringLiteral("31101001"),
                                     .credit = false,
                                     .valor = run.total};
        CashFlow::Saved saved;
        const CashFlow::Stamp stamp{.operador = QStringLiteral("ADMIN"), .today = payday, .now = QTime(8, 30)};
        // kCashAccount is the contra account of this transfer out of the bank account.
        if (!CashFlow::insert(db_, supply, kCashAccount, &saved, error, stamp)) return false;
      }
      // m starts at 1, so the counts run from 1 to months - 1.
      tell(m, plan_.months - 1);
    }
    return true;
  }

  // ---- bills, the cash-flow ledger and the months' balances ----

  bool payables(QString *error) {
    struct Supplier {
      const char *nome;
      const char *plano;
      int low, high;  // the bill's amount in reais
    };
    // When low equals high the reais are fixed and only the centavos are drawn, so the rent runs
    // from 4200.00 to 4200.99.
    const Supplier suppliers[] = {{"IMOBILIARIA LAGOA SERENA LTDA", "21101001", 4200, 4200},
                                  {"ENERGIA BOREAL DISTRIBUIDORA S.A.", "21101002", 380, 690},
                                  {"TELECOM CANDEIA LTDA", "21101003", 249, 249},
                                  {"PAPELARIA IPE LTDA", "21102001", 90, 480}};
    QList<int> codes;
    // The suppliers' CNPJs are 201 to 204.
    int n = 200;
    for (const Supplier &s : suppliers) {
      int codigo = 0;
      const QString nome = QString::fromLatin1(s.nome);
      if (!insertAudited(QStringLiteral("fornecedores"),
                         {"tipo", "cnpj", "nome", "fantasia", "apelido", "funcao", "email", "ativo", "planoconta"},
                         {QStringLiteral("J"), Fictional::Generator::cnpj(++n), nome, nome.section(u' ', 0, 1),
                          nome.section(u' ', 0, 0), QStringLiteral("FORNECEDOR"),
                          Fictional::Generator::email(QStringLiteral("cobranca ") + nome.section(u' ', 0, 0)),
                          QStringLiteral("S"), QString::fromLatin1(s.plano)},
                         QStringLiteral("FORNECEDOR"), nome, &codigo, error))
        return false;
      codes << codigo;
    }
    for (int m = 0; m < plan_.months; ++m) {
      const QDate month = first_.addMonths(m);
      for (int i = 0; i < codes.size(); ++i) {
        const Supplier &s = suppliers[i];
        Payables::BillFields bill;
        bill.fornecedor = codes.at(i);
        bill.tipo = QStringLiteral("BL");
        // The doc is the month as MMyy, a slash, and the supplier's place in the list, 1 for the
        // rent.
        bill.doc = QStringLiteral("%1/%2").arg(month.toString(QStringLiteral("MMyy"))).arg(i + 1);
        bill.emissao = month;
        bill.vencto = QDate(month.year(), month.month(), 20);
        bill.valor = amount(s.low, s.high);
        bill.obs = QStringLiteral("Demonstração");
        int cod = 0;
        if (!Payables::insert(db_, bill, &cod, error)) return false;
        // the bills due by the demo's last day are paid on their due day, the later ones wait
        if (bill.vencto >= plan_.today) continue;
        Payables::Payment payment;
        payment.cod = cod;
        payment.conta = kBankAccount;
        payment.planoconta = QString::fromLatin1(s.plano);
        payment.pgto = bill.vencto;
        // Paid in full from BD1 on the due day, booked to the supplier's account code.
        payment.valorpago = *bill.valor;
        payment.pagtoem = QStringLiteral("B");
        payment.today = bill.vencto;
        Payables::Paid paid;
        if (!Payables::pay(db_, payment, &paid, error)) return false;
      }
      tell(m + 1, plan_.months);
    }
    return true;
  }

  bool cashFlow(QString *error) {
    // The opening balances of the first year, as typed on the accounts screen.
    if (!inTransaction(
            db_,
            [&](QString *failure) {
              // The opening balances, in centavos: 85000.00 in BD1, 20000.00 in BD2 and 500.00 in
              // CX, all written in one transaction.
              return Balances::writeOpening(db_, kBankAccount, first_.year(), Money::fromCentavos(8500000), failure) &&
                     Balances::writeOpening(db_, kSavingsAccount, first_.year(), Money::fromCentavos(2000000),
                                            failure) &&
                     Balances::writeOpening(db_, kCashAccount, first_.year(), Money::fromCentavos(50000), failure);
            },
            error))
      return false;
    for (int m = 0; m < plan_.months; ++m) {
      const QDate month = first_.addMonths(m);
      // A day of the month, moved back to today when it falls later, so no entry of the current
      // month is dated after today.
      const auto day = [&](int d) { return std::min(QDate(month.year(), month.month(), d), plan_.today); };
      const QString doc = month.toString(QStringLiteral("MMyy"));
      CashFlow::Saved saved;
      // The bank fee comes out of BD1 on the 2nd, and petty expenses come out of the cash on the
      // 12th.
      const CashFlow::Entry entries[] = {
          {.conta = kBankAccount, .data = day(2), .doc = QStringLiteral("TAR") + doc,
           .historico = QStringLiteral("TARIFA DE MANUTENCAO DE CONTA"), .planoconta = QStringLiteral("21102002"),
           .credit = false, .valor = amount(39, 59)},
          {.conta = kCashAccount, .data = day(12), .doc = QStringLiteral("CX") + doc,
           .historico = QStringLiteral("CAFE, AGUA E LIMPEZA"), .planoconta = QStringLiteral("21102003"),
           .credit = false, .valor = amount(120, 260)},
      };
      for (const CashFlow::Entry &entry : entries) {
        if (entry.data > plan_.today || entry.data < month) continue;
        const CashFlow::Stamp stamp{.operador = QStringLiteral("ADMIN"), .today = entry.data, .now = QTime(9, 0)};
        if (!CashFlow::insert(db_, entry, {}, &saved, error, stamp)) return false;
      }
      // Transfers: the petty cash topped up, and the month's surplus put into the savings account.
      const QList<std::pair<CashFlow::Entry, QString>> transfers{
          {{.conta = kBankAccount, .data = day(5), .doc = QStringLiteral("SUP") + doc,
            .historico = QStringLiteral("SUPRIMENTO DE CAIXA"), .planoconta = QStringLiteral("31101001"),
            .credit = false, .valor = Money::fromCentavos(30000)},
           kCashAccount},
          {{.conta = kBankAccount, .data = day(25), .doc = QStringLiteral("APL") + doc,
            .historico = QStringLiteral("APLICACAO FINANCEIRA"), .planoconta = QStringLiteral("31101001"),
            .credit = false, .valor = amount(3000, 9000)},
           kSavingsAccount},
      };
      for (const auto &[entry, contra] : transfers) {
        if (entry.data > plan_.today || entry.data < month) continue;
        const CashFlow::Stamp stamp{.operador = QStringLiteral("ADMIN"), .today = entry.data, .now = QTime(10, 0)};
        // The pair's second member is the contra account: 300.00 goes to CX on the 5th, and 3000
        // to 9000 reais go to BD2 on the 25th.
        if (!CashFlow::insert(db_, entry, contra, &saved, error, stamp)) return false;
      }
    }
    return true;
  }

  bool monthlyProcessing(QString *error) {
    // Every month in order, each year's December carried into the next year's opening balances.
    QStringList accounts;
    QSqlQuery q(db_);
    // Every registered account takes part in the year-end carry.
    if (!execBound(q, QStringLiteral("select conta from contascorrente order by conta"), {}, error)) return false;
    while (q.next()) accounts << q.value(0).toString();
    for (int m = 0; m < plan_.months; ++m) {
      const QDate month = first_.addMonths(m);
      Balances::Processed processed;
      // The months are processed oldest first, one after the other.
      if (!Balances::processMonth(db_, month.month(), month.year(), true, &processed, error)) return false;
      // December's carry runs before January of the next year is processed.
      if (month.month() == 12)
        for (const QString &account : accounts)
          if (!Balances::startNextYear(db_, account, month.year(), error)) return false;
      tell(m + 1, plan_.months);
    }
    return true;
  }

  // The parameters' names go last: they mark the build finished.
  bool finish(QString *error) {
    // isBuilt compares razaosocial with kCompanyName, so a build that stopped at any earlier step
    // does not count as built.
    return Audit::commitAudited({.operacao = u'A', .rotina = QStringLiteral("PARAMETROS"), .historico = kTradeName},
                                QStringLiteral("update parametros set razaosocial = ?, fantasia = ?, cnpj = ?"),
                                {kCompanyName, kTradeName, Fictional::Generator::cnpj(999999)}, error, db_);
  }

  QSqlDatabase db_;
  Plan plan_;
  Progress progress_;
  Fictional::Generator gen_;
  // The first day of the period's first month, set by run.
  QDate first_;
  // The name of the step being run, as passed to the progress callback.
  QString stepName_;
  // Codes in insertion order: the first three lists are indexed like kOperators, kAdministrators
  // and kInsurers, and producers_ follows the order of creation.
  QList<int> operators_, administrators_, insurers_, producers_;
  // Product codes, indexed by operator for the company and individual products and by insurer for
  // the auto and property ones.
  QList<int> companyProducts_, individualProducts_, autoProducts_, propertyProducts_;
  QList<Seller> sellers_;
  // The counter behind every generated person's CPF; the first is 1001, clear of the sellers' 100
  // to 114.
  int people_ = 1000;
  // Counts the statement lines over the whole build, for the underpayment of every 37th line.
  int statementLines_ = 0;
  // Counts the statements imported.
  int statements_ = 0;
};

}  // namespace

// Makes a fresh Builder for each call, so no state carries over from one build to the next.
bool build(QSqlDatabase db, const Plan &plan, const Progress &progress, QString *error) {
  return Builder(db, plan, progress).run(error);
}

bool isBuilt(QSqlDatabase db, bool *built, QString *error) {
  QSqlQuery q(db);
  // Reads the first parameters row: built is true only when its razaosocial is the demo's company
  // name and false on an empty table. A query failure returns false and leaves built untouched.
  if (!execBound(q, QStringLiteral("select razaosocial from parametros limit 1"), {}, error)) return false;
  *built = q.next() && q.value(0).toString() == kCompanyName;
  return true;
}

}  // namespace Demo
