#pragma once

#include <QString>

#include "data/session.h"
#include "finance/financescreens.h"
#include "tests/app/loginfixture.h"
#include "tests/support/registryfixture.h"

// The finance screens' tests start alike: the registry's database, the finance screens registered, and
// `user` (password "SENHA", finance level `level`) logged in. False with the reason when any step fails.
inline bool startFinanceScreens(const QString &user, const QString &level, QString *error) {
  if (!RegistryFixture::start(error)) return false;
  registerFinanceScreens();
  if (!insertUser(user, QStringLiteral("SENHA"), level, error)) return false;
  Session::instance().login(user);
  return true;
}
