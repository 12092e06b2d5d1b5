#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariantList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The seller commission table (com_prod_filial): per insurer, producer ("Repasse"), product, line of
// business and administrator, the percentage of each of the first six installments the producer earns.
// Its rows are generated in bulk, listed by filters, changed as listed, deleted per insurer, and a row's
// percentages are pushed into the sales already entered. Each command that writes is one transaction
// with its audit row.
namespace PersonalCommissions {

inline constexpr int kInstallments = 6;
using Percentages = std::array<double, kInstallments>;

// The refused requests.
inline const QString kNoLine = QStringLiteral("Escolha o Tipo do Produto!!!");
inline const QString kNoInsurer = QStringLiteral("Escolha a Seguradora!!!");
inline const QString kNoLineForSales = QStringLiteral("Escolha o TIPO!!!");
inline const QString kNoRowSelected = QStringLiteral("Selecione na lista o Comissionamento a aplicar!");
inline const QString kInvalidDate = QStringLiteral("Data Inválida!");

// "01-PME" … "17-VIDAS COLETIVO"; the code is the first two characters.
QStringList lineEntries();
// The name the list shows for a code ("03" gives "AUTO"); empty for an unknown code.
QString lineName(const QString &code);
// The producers' states offered by the state filter.
QStringList stateEntries();

// One listed row with the names the grid shows.
struct Row {
  int seguradora = 0;
  int vendedor = 0;
  int filial = 0;
  int produto = 0;
  QString tipo = {};
  int adma = 0;
  Percentages com{};
  QString fantasia = {};
  QString apelido = {};
  QString admaNome = {};
  QString produtoNome = {};  // empty when the product is below 1 or not registered
};

// The filters of the list; 0 or empty leaves a filter out.
struct Filter {
  int seguradora = 0;
  int vendedor = 0;
  int produto = 0;
  QString tipo = {};
  int adma = 0;
};

// A statement of the list with its values in order, for the screen's grid; the columns are those of Row
// (the names as "fantasia", "apelido", "admanome", "produtonome").
struct Statement {
  QString sql;
  QVariantList values;
};
Statement listStatement(const Filter &filter);
Statement stateStatement(const QString &fantasia, const QString &estado);
// A row of either statement.
Row rowOf(const QSqlRecord &record);

// The rows that meet every filled filter, by insurer and producer name.
bool list(QSqlDatabase db, const Filter &filter, QList<Row> *rows, QString *error);
// The rows of the producers of a state (and of the insurer named, when given).
bool listByState(QSqlDatabase db, const QString &fantasia, const QString &estado, QList<Row> *rows,
                 QString *error);

// Reads the six typed percentages with the program's locale: a blank field is 0; a text without a number
// is refused with the field named in *error.
bool readPercentages(const QStringList &typed, Percentages *out, QString *error);

// Reads the base date typed as dd/mm/yyyy; a blank text gives an invalid (absent) date and true, an
// impossible one false with kInvalidDate.
bool readBaseDate(const QString &typed, QDate *date, QString *error);

// Called after each producer or sale with how many are done of how many.
using Advance = std::function<void(int done, int total)>;

// "Gerar Comissões": a row for every producer (the chosen one or every company producer) and every
// insurer (the chosen one or all), through sp_i_compersonalizado, which replaces the row of the same
// combination. One transaction with its audit row.
struct Generation {
  int seguradora = 0;  // 0: every insurer
  QString fantasia = {};
  int vendedor = 0;    // 0: every producer of tipo 'J'
  int produto = 0;     // 0: every product
  QString lineText = {};  // the entry chosen, "03-AUTO"
  int adma = 0;
  Percentages com{};
};
bool generate(QSqlDatabase db, const Generation &g, const Advance &progress, QString *error);

// "Atualizar": gives exactly the rows listed the percentages, each row picked by its whole combination
// (insurer, producer, branch, product, line and administrator). One transaction; no audit row.
bool update(QSqlDatabase db, const QList<Row> &rows, const Percentages &com, QString *error);

// "Excluir Comissionamento": the insurer's rows, of the line when one is given, with the audit row.
bool remove(QSqlDatabase db, int seguradora, const QString &fantasia, const QString &lineText, QString *error);

// "Atualizar Comissões dos Seguros": the sales of the line (produced on or after the base date when one
// is typed, and of the chosen insurer, administrator and producer) take the percentages of `selected`.
struct SalesUpdate {
  QString lineText = {};  // the entry chosen; required
  QString baseDate = {};  // as typed; blank for every date
  int seguradora = 0;
  QString fantasia = {};
  int adma = 0;
  QString admaNome = {};
  int vendedor = 0;
};
bool updateSales(QSqlDatabase db, const SalesUpdate &u, const Row *selected, const Advance &progress,
                 int *changed, QString *error);

}  // namespace PersonalCommissions
