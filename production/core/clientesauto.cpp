/*
 * Keeps insured parties and their insured vehicles. saveParty checks the CPF/CNPJ with codeOf
 * before calling the insert or change procedure. The vehicle functions insert, change and delete
 * segurosauto rows, identified by client and policy, each with an audit row. The other functions
 * only read: saleOfPolicy finds a policy's Auto sale, vehiclesOfClient and vehicleSearch return
 * SQL whose placeholders the caller binds, and dossier lists a party's PDF files.
 */
#include "production/core/clientesauto.h"

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

#include "common/routines.h"
#include "data/audit.h"
#include "data/transaction.h"

namespace ClientesAuto {

namespace {

// The procedures read their dates as text; an empty text is no date.
QVariant dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }
// A null typed as a date, for the vehicle statements that bind dates directly rather than as text.
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

// Ordered like the table's columns after cliente; insertVehicle prepends the client, and
// changeVehicle appends the where values.
QVariantList vehicleValues(const Vehicle &v) {
  return {v.chassi,   v.placa,      v.modelo, v.franquia.toVariant(), dateValue(v.inicio), dateValue(v.termino),
          v.vendedor, v.seguradora, v.apolice};
}

// The positional fields follow AuditEntry's order: no payee (0) and no value, with the plate and
// chassis as the remark.
AuditEntry vehicleEntry(QChar operacao, const Vehicle &v) {
  return {operacao, QStringLiteral("AUTOS"), v.apolice + u' ' + v.modelo, 0, {}, v.placa + u' ' + v.chassi};
}

}  // namespace

// With duplicate numbers the lowest code wins. It returns 0 both when the number is absent and
// when the query fails; only *error tells these apart.
int codeOf(const QString &cnpjCpf, QString *error, QSqlDatabase db) {
  QSqlQuery q(db);
  if (!execBound(q, QStringLiteral("select codigo from seguros_clientes where cnpj_cpf = ? order by codigo limit 1"),
                 {cnpjCpf}, error))
    return 0;
  return q.next() ? q.value(0).toInt() : 0;
}

// The lookup writes into a local string, so only a real query error stops here with that text.
bool saveParty(const Party &p, bool insert, int *codigo, QString *error, QSqlDatabase db) {
  QString failure;
  const int existing = codeOf(p.cnpjCpf, &failure, db);
  if (!failure.isEmpty()) {
    *error = failure;
    return false;
  }
  if (insert && existing != 0) {
    *error = QStringLiteral("Cliente já cadastrado!");
    return false;
  }
  // The change procedure finds the party by its number: a number typed over with another party's (or
  // with none's) would change that other party, or nothing while reporting success.
  if (!insert && existing != *codigo) {
    *error = QStringLiteral("O CPF/CNPJ %1 não é deste segurado.").arg(p.cnpjCpf);
    return false;
  }
  // Both procedures take the same 16 parameters in the same order.
  const QString call = QStringLiteral("call %1(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(insert ? QStringLiteral("sp_i_seguradosauto") : QStringLiteral("sp_a_seguradosauto"));
  if (!execBound(db, call,
                 {p.cnpjCpf, p.nome, dateText(p.dtnasc), p.endereco, p.bairro, p.cep, p.cidade, p.estado, p.email,
                  p.fone1, p.fone2, p.fone3, p.sexo, p.rg, dateText(p.emissaorg), p.orgaorg},
                 error))
    return false;
  // After an insert the new code is read back by number. The result is false whenever no code is
  // known, including a change with *codigo 0.
  if (insert) *codigo = codeOf(p.cnpjCpf, error, db);
  return *codigo != 0;
}

bool insertVehicle(int cliente, const Vehicle &v, bool *inserted, QString *error, QSqlDatabase db) {
  *inserted = false;
  return inTransaction(
      db,
      [&](QString *err) {
        QSqlQuery q(db);
        // A vehicle already listed under this client and policy is left as it is: success with
        // *inserted false.
        if (!execBound(q, QStringLiteral("select 1 from segurosauto where cliente = ? and apolice = ? limit 1"),
                       {cliente, v.apolice}, err))
          return false;
        if (q.next()) return true;
        QVariantList values = vehicleValues(v);
        values.prepend(cliente);
        if (!execBound(db,
                       QStringLiteral("insert into segurosauto (cliente, chassi, placa, modelo, franquia, inicio, "
                                      "termino, vendedor, seguradora, apolice) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values, err))
          return false;
        *inserted = true;
        return Audit::write(vehicleEntry(u'I', v), err, db);
      },
      error);
}

// The row is matched by the policy selected on screen, so the policy number itself can be changed.
bool changeVehicle(int cliente, const QString &selectedApolice, const Vehicle &v, QString *error, QSqlDatabase db) {
  QVariantList values = vehicleValues(v);
  values << cliente << selectedApolice;
  return Audit::commitAudited(vehicleEntry(u'A', v),
                              QStringLiteral("update segurosauto set chassi = ?, placa = ?, modelo = ?, franquia = ?, "
                                             "inicio = ?, termino = ?, vendedor = ?, seguradora = ?, apolice = ? "
                                             "where cliente = ? and apolice = ?"),
                              values, error, db);
}

bool deleteVehicle(int cliente, const QString &clientName, const ListedVehicle &v, QString *error, QSqlDatabase db) {
  // The deletion's audit uses routine "SEGURO", the client as payee and the deductible as value.
  const AuditEntry entry{u'E',
                         QStringLiteral("SEGURO"),
                         v.apolice + u' ' + clientName,
                         cliente,
                         v.franquia,
                         v.placa + u' ' + v.nomeseguradora + u' ' + v.vendedor};
  return Audit::commitAudited(entry, QStringLiteral("delete from segurosauto where cliente = ? and apolice = ?"),
                              {cliente, v.apolice}, error, db);
}

// A query failure and a missing sale both give no value, since the error is not kept. The left
// joins give empty names when the operator or seller row is missing.
std::optional<PolicySale> saleOfPolicy(const QString &apolice, QSqlDatabase db) {
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("select c.fantasia, f.apelido, s.veiculo from seguros s "
                                "left join clientes c on c.codigo = s.seguradora "
                                "left join fornecedores f on f.codigo = s.vendedor "
                                "where s.apolice = ? and s.tipo = '03' order by s.codigo limit 1"),
                 {apolice}, nullptr) ||
      !q.next())
    return std::nullopt;
  return PolicySale{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

QString vehiclesOfClient() {
  return QStringLiteral(
      "select S.apolice, S.placa, S.modelo, S.franquia, V.apelido, E.fantasia as nomeseguradora, S.termino, "
      "S.chassi, S.inicio, S.vendedor, S.seguradora "
      "from segurosauto S, fornecedores V, clientes E "
      "where S.vendedor = V.codigo and S.seguradora = E.codigo and S.cliente = ? order by S.placa");
}

// Plate matches exactly. Model and InsuredName use LIKE with '!' as escape, so the bound pattern
// must escape with '!'. All adds no placeholder.
QString vehicleSearch(VehicleSearch by) {
  QString sql = QStringLiteral(
      "select I.nome, S.apolice, S.placa, S.modelo, S.franquia, V.apelido, S.cliente, E.fantasia as nomeseguradora, "
      "S.termino from segurosauto S, fornecedores V, clientes E, seguros_clientes I "
      "where S.vendedor = V.codigo and S.seguradora = E.codigo and S.cliente = I.codigo");
  switch (by) {
    case VehicleSearch::Plate:
      return sql + QStringLiteral(" and S.placa = ? order by S.placa, I.nome");
    case VehicleSearch::Model:
      return sql + QStringLiteral(" and S.modelo like ? escape '!' order by S.placa, I.nome");
    case VehicleSearch::InsuredName:
      return sql + QStringLiteral(" and I.nome like ? escape '!' order by S.placa, I.nome");
    case VehicleSearch::All:
      break;
  }
  return sql + QStringLiteral(" order by S.placa");
}

// The code is padded to six digits, so 42 looks for "*000042*.pdf". An empty folder gives an empty
// list, and the names are sorted.
QStringList dossier(const QString &folder, int codigo) {
  if (folder.isEmpty()) return {};
  QStringList names =
      Routines::filesOfFolder(QDir(folder).filePath(QStringLiteral("*%1*.pdf").arg(codigo, 6, 10, QLatin1Char('0'))));
  names.sort();
  return names;
}

}  // namespace ClientesAuto
