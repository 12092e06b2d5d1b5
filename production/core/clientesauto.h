#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/money.h"
#include "data/connection.h"

// The insured parties of the Auto/RE line (`seguros_clientes`) and the vehicles insured for each of
// them (`segurosauto`, addressed by client and policy number), with their documents folder.
namespace ClientesAuto {

// A party as the client card types it; the CPF/CNPJ as its digits.
struct Party {
  QString cnpjCpf;
  QString nome;
  QDate dtnasc;
  QString endereco, bairro, cep, cidade, estado, email, fone1, fone2, fone3;
  QString sexo;  // "M", "F" or empty
  QString rg;
  QDate emissaorg;
  QString orgaorg;
};

// The code of the party holding that CPF/CNPJ, 0 when none (or on failure, *error then set).
int codeOf(const QString &cnpjCpf, QString *error = nullptr, QSqlDatabase db = programDatabase());

// Writes the party inside the caller's transaction: a new one through sp_i_seguradosauto, a change of
// the party holding its number through sp_a_seguradosauto. A new party whose number is already a
// party's is refused with "Cliente já cadastrado!", leaving that party as it was. For a change,
// *codigo is the party being changed, and a number that is not that party's is refused; for a new
// party it gets the code the server made.
bool saveParty(const Party &party, bool insert, int *codigo, QString *error, QSqlDatabase db = programDatabase());

// A vehicle of a client.
struct Vehicle {
  QString chassi, placa, modelo, apolice;
  Money franquia;
  QDate inicio, termino;
  int vendedor = 0;    // fornecedores.codigo
  int seguradora = 0;  // clientes.codigo
};

// Inserts the client's vehicle with its audit row ("AUTOS", "I"), unless the client already has a
// vehicle of that policy (then nothing is written and *inserted is false).
bool insertVehicle(int cliente, const Vehicle &v, bool *inserted, QString *error, QSqlDatabase db = programDatabase());
// Changes the client's vehicle found by the policy it had when selected, with its audit row ("AUTOS", "A").
bool changeVehicle(int cliente, const QString &selectedApolice, const Vehicle &v, QString *error,
                   QSqlDatabase db = programDatabase());

// What the vehicle list shows of a vehicle being deleted, for its audit row.
struct ListedVehicle {
  QString apolice, placa, nomeseguradora, vendedor;
  Money franquia;
};
// Deletes the client's vehicle of that policy, its audit row ("SEGURO", "E") first.
bool deleteVehicle(int cliente, const QString &clientName, const ListedVehicle &v, QString *error,
                   QSqlDatabase db = programDatabase());

// The Auto sale (line "03") of a policy number: its insurer's trade name, its seller's nickname and
// the vehicle described on it. Nothing when no sale has that policy.
struct PolicySale {
  QString seguradora, vendedor, veiculo;
};
std::optional<PolicySale> saleOfPolicy(const QString &apolice, QSqlDatabase db = programDatabase());

// The vehicle list of a client, and the vehicle search ("Placa", "Veículo", "Nome do Segurado",
// "Geral"), each with its bound values.
enum class VehicleSearch { Plate, Model, InsuredName, All };
QString vehiclesOfClient();  // one placeholder: the client's code
QString vehicleSearch(VehicleSearch by);

// The client's documents in the folder: the names of the files "*" + the code in six digits + "*.pdf".
QStringList dossier(const QString &folder, int codigo);

}  // namespace ClientesAuto
