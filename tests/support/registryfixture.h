#pragma once

#include <QString>
#include <QStringList>

// What every test program of the registry screens starts from, as the program stands after its
// start-up: a fresh database of its own, the pt-BR locale and the registry screens registered.
namespace RegistryFixture {

// Once, in initTestCase. False with *error when the database cannot be made.
bool start(QString *error);
// Before each test: `tables` emptied and any refusal a test set up lifted, so every test starts from the
// same rows. False with *error on the first statement that fails.
bool clean(const QStringList &tables, QString *error);

}  // namespace RegistryFixture
