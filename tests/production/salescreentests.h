#pragma once
// What the sale screens' tests share: the program started for TESTE, the controls found by name, the
// screens the program opens noted by class, and the save checks as one table of each required field with
// its message, in the order "Gravar" checks them.

#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "app/messages.h"
#include "app/record/maskededit.h"
#include "app/record/recordscreen.h"
#include "app/screens.h"
#include "data/session.h"
#include "production/productionscreens.h"
#include "tests/app/loginfixture.h"
#include "tests/support/registryfixture.h"
#include "tests/support/screenhelpers.h"

inline QPushButton *button(QWidget *screen, const QString &name) { return child<QPushButton>(screen, name); }
inline QLineEdit *edit(QWidget *screen, const QString &name) { return child<QLineEdit>(screen, name); }
inline QComboBox *combo(QWidget *screen, const QString &name) { return child<QComboBox>(screen, name); }

// The registries' database up, the production screens registered, and TESTE (right "5") logged in.
inline void startAsTeste() {
  QString error;
  QVERIFY2(RegistryFixture::start(&error), qPrintable(error));
  registerProductionScreens();
  QVERIFY2(insertUser(QStringLiteral("TESTE"), QStringLiteral("TESTE"), QStringLiteral("5"), &error),
           qPrintable(error));
  Session::instance().login(QStringLiteral("TESTE"));
}

// From now on every screen the program opens is noted in `opened` by its class, and closed at once.
inline void noteOpenedScreens(QStringList *opened) {
  Screens::setHook([opened](QDialog *d) {
    *opened << QString::fromLatin1(d->metaObject()->className());
    return int(QDialog::Rejected);
  });
}

// What the two health-plan sale screens require alike, as a person would leave them (without running the
// exit checks): the party's name and address in SAO LUIS, MA, and the proposal of `produto` produced on
// 10/03/2024 with BRADESCO, sold by JOANA, waiting for its start.
inline void fillSale(QWidget *s, const QString &nome, const QString &produto, const QString &proposta,
                     const QString &endereco) {
  edit(s, QStringLiteral("ednomeS"))->setText(nome);
  combo(s, QStringLiteral("cbproduto"))->setEditText(produto);
  edit(s, QStringLiteral("edproposta"))->setText(proposta);
  child<DateEdit>(s, QStringLiteral("meproducao"))->setDate(QDate(2024, 3, 10));
  combo(s, QStringLiteral("cbseguradora"))->setEditText(QStringLiteral("BRADESCO"));
  combo(s, QStringLiteral("cbvendedor"))->setEditText(QStringLiteral("JOANA"));
  combo(s, QStringLiteral("cbstatus"))->setEditText(QStringLiteral("05-AGUARDANDO IMPLANTAÇÃO"));
  edit(s, QStringLiteral("edenderecoS"))->setText(endereco);
  edit(s, QStringLiteral("edbairroS"))->setText(QStringLiteral("CENTRO"));
  edit(s, QStringLiteral("edcidadeS"))->setText(QStringLiteral("SAO LUIS"));
  combo(s, QStringLiteral("cbestadoS"))->setEditText(QStringLiteral("MA"));
}

// The fields "Gravar" requires, in the order it checks them, each with its message.
using SaveChecks = QList<std::pair<const char *, const char *>>;

// The checks both health-plan sale screens make alike: after the party's document its name and the
// proposal, and later the party's address.
inline SaveChecks proposalChecks() {
  return {{"ednomeS", "Nome do Segurado Deve Ser Preenchido"},
          {"cbproduto", "Produto do Segurado Deve Ser Preenchido"},
          {"edproposta", "Nº da Proposta do Segurado Deve Ser Preenchido"},
          {"meproducao", "Data da Produção da Proposta Deve Ser Preenchido"},
          {"cbseguradora", "Seguradora do Segurado Deve Ser Preenchido"},
          {"cbvendedor", "Vendedor do Segurado Deve Ser Preenchido"},
          {"cbstatus", "Status do Segurado Deve Ser Preenchido"}};
}
inline SaveChecks addressChecks() {
  return {{"edenderecoS", "Endereço do Segurado Deve Ser Preenchido"},
          {"edbairroS", "Bairro do Segurado Deve Ser Preenchido"},
          {"edcidadeS", "Cidade do Segurado Deve Ser Preenchido"},
          {"cbestadoS", "Estado do Segurado Deve Ser Preenchido"}};
}

// A row for each required field: "field" and "message".
inline void addSaveCheckRows(const SaveChecks &checks) {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("message");
  for (const auto &[field, message] : checks)
    QTest::newRow(field) << QString::fromLatin1(field) << QString::fromUtf8(message);
}

// `field` and every field checked after it emptied: `field`'s message comes first.
inline void emptyFrom(QWidget *screen, const SaveChecks &checks, const QString &field) {
  bool reached = false;
  for (const auto &[name, message] : checks) {
    reached = reached || field == QLatin1String(name);
    if (reached) emptyField(child<QWidget>(screen, QString::fromLatin1(name)));
  }
}

// "Gravar" refused with `message` alone, as a filling error: the screen still editing and no sale saved.
inline void verifySaveRefused(const ScriptedMessages &messages, const RecordScreen &screen, const QString &message) {
  QCOMPARE(messages.texts(), QStringList{message});
  QCOMPARE(messages.calls.at(0).title, QStringLiteral("Erro de Preenchimento de Campo"));
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
  QCOMPARE(screen.state(), RecordScreen::State::Edit);
  QCOMPARE(rows(QStringLiteral("select count(*) from seguros")), 0);
}
