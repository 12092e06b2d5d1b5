#include "tests/support/registryfixture.h"

#include "app/programlocale.h"
#include "registries/registryscreens.h"
#include "tests/support/testdatabase.h"

namespace RegistryFixture {

bool start(QString *error) {
  ProgramLocale::apply(QStringLiteral("pt_BR"));
  if (!TestDatabase::openFresh(error)) return false;
  registerRegistryScreens();
  return true;
}

bool clean(const QStringList &tables, QString *error) {
  if (!TestDatabase::allow()) {
    *error = QStringLiteral("Não foi possível desfazer a recusa de gravação (tst_refuse).");
    return false;
  }
  for (const QString &table : tables)
    if (!run(QStringLiteral("delete from %1").arg(table), {}, error)) return false;
  return true;
}

}  // namespace RegistryFixture
