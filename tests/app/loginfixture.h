#pragma once
// Users for the tests of the login, the main window and its gate.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "common/scramble.h"
#include "tests/support/testdatabase.h"

// Adds a user whose every right column holds `right` (NULL when `right` is null), with the password
// stored scrambled as the user screens store it. False with *error on failure.
inline bool insertUser(const QString &name, const QString &password, const QVariant &right, QString *error) {
  QVariantList values{name, Scramble::scramble(password)};
  for (int i = 0; i < 11; ++i) values << right;
  return run(QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, tabelas, usuarios, parametros, producao, "
                            "individual, pme, auto, movimentacao, financeiro, rh) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values, error);
}
