#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "data/connection.h"

// The holders ("titulares") and dependents ("terceiros") of a health-plan sale: parties of
// `seguros_clientes` linked to the sale through `seguros_idclientes` (holders) and
// `seguros_idterceiros` (dependents, each under the holder in `favorecido`). A party is found again by
// its CPF, a dependent without one by name and mother's name; a party found is linked as it is stored.
// A sale links a holder once, and a dependent once under each holder. Each command runs in one
// transaction with its audit row; *error then holds the server's text or the command's own message.
namespace SaleParties {

// The link's waiting-period answer ("Carência": "SIM" or "NÃO") and its agreement ("Convênio").
struct Link {
  bool carencia = false;
  QString convenio;
};

// A holder as typed; a date not typed is an invalid QDate. Codes as their one letter ("M", "S").
struct Holder {
  QString cpf;  // digits
  QString nome;
  QString endereco;
  QString bairro;
  QString cep;
  QString cidade;
  QString estado;
  QString email;
  QString sexo;
  QDate dtnasc;
  QString nacionalidade;
  QString rg;
  QDate emissaorg;
  QString orgaorg;
  QString estCivil;
  int profissao = 0;
  bool aposentado = false;
  bool tempoServico = false;
  bool invalidez = false;
  QString mae;
  QString peso;
  QString altura;
};

struct Dependent {
  QString cpf;  // digits, may be empty
  QString nome;
  QString sexo;
  QDate dtnasc;
  QString estCivil;
  QString mae;
  QString peso;
  QString altura;
  QString parentesco;
};

// The refusals of a second link.
QString holderLinkedMessage();
QString dependentLinkedMessage();

// Links the holder to the sale: the party of that CPF, inserted when none has it. *codigo gets the
// party. Audit "TITULAR" "I".
bool addHolder(int sale, const Holder &holder, const Link &link, int *codigo, QString *error,
               QSqlDatabase db = programDatabase());
// Changes the party `codigo` and its link's waiting period. Audit "TITULAR" "A".
bool changeHolder(int sale, int codigo, const Holder &holder, const Link &link, QString *error,
                  QSqlDatabase db = programDatabase());
// Removes the holder's link to the sale; the party and the links of its dependents stay. Audit "TITULAR" "E".
bool removeHolder(int sale, int codigo, const QString &nome, const QString &cpf, QString *error,
                  QSqlDatabase db = programDatabase());
// The holder `terceiro` of the sale also counts as a dependent of its holder `favorecido`, with the
// waiting period of its own link. Both must be holders of the sale.
bool conjugate(int sale, int favorecido, int terceiro, QString *error, QSqlDatabase db = programDatabase());

// Links the dependent under `holder` (for an individual sale, the dependent itself when `holder` is 0):
// the party of that CPF, or of that name and mother when it has no CPF, inserted when none is found.
// *codigo gets the party. Audit "TERCEIRO" "I" with `companyName` as remark.
bool addDependent(int sale, int holder, const Dependent &dependent, const Link &link, const QString &companyName,
                  int *codigo, QString *error, QSqlDatabase db = programDatabase());
// Changes the party `codigo` and the waiting period of its link under `holder`. Audit "TERCEIRO" "A".
bool changeDependent(int sale, int holder, int codigo, const Dependent &dependent, const Link &link,
                     const QString &companyName, QString *error, QSqlDatabase db = programDatabase());
// Removes the dependent's link under `holder`; the party stays. Audit "TERCEIRO" "E".
bool removeDependent(int sale, int holder, int codigo, const QString &nome, const QString &cpf, QString *error,
                     QSqlDatabase db = programDatabase());

}  // namespace SaleParties
