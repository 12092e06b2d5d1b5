#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

// The fictional people, companies and documents of the demo brokerage. Everything comes from one seeded
// generator, so two builds on the same day write the same rows. CPF and CNPJ numbers carry right check
// digits but begin with zeros ("000" for a CPF, "00" for a CNPJ), a range no real registration is issued
// from, so they are plainly made up; e-mail addresses are on the reserved domain example.com.br.
namespace Fictional {

// The check digits of a CPF (9 digits given) or CNPJ (12 digits given): the whole number with them.
QString withCpfCheckDigits(const QString &nineDigits);
QString withCnpjCheckDigits(const QString &twelveDigits);

class Generator {
 public:
  explicit Generator(std::uint32_t seed = 2026) : engine_(seed) {}

  // A whole number from `low` to `high`, both included.
  int between(int low, int high);
  // True with the given chance in percent.
  bool chance(int percent);
  template <typename T>
  const T &pick(const QList<T> &items) {
    return items.at(between(0, int(items.size()) - 1));
  }

  // The n-th fictional CPF / CNPJ (n from 1): distinct numbers for distinct n.
  static QString cpf(int n);
  static QString cnpj(int n);

  QString firstName(bool female);
  QString surname();
  // "ANA LIMA SOUSA": a first name and two surnames, in capitals as the registries keep them.
  QString personName(bool female);
  QString companyName();
  QString street();
  QString district();
  // A city of the brokerage's state with its state, "SAO LUIS|MA".
  QString city();
  // Digits only: a São Luís area code and a number.
  QString phone();
  // An address on the reserved domain for a name: "ana.lima@example.com.br".
  static QString email(const QString &name);
  // A car model and a plate in the Mercosul pattern.
  QString carModel();
  QString plate();
  QString chassis();

 private:
  std::mt19937 engine_;
};

}  // namespace Fictional
