/*
 * Generates the demo's fictional names, addresses, phones, vehicles and registration numbers.
 * Every random member draws through between() on the one Mersenne Twister engine each Generator
 * holds, so the order of calls fixes what a given seed yields. CPF and CNPJ numbers come from a
 * zero-padded ordinal completed by a shared modulo-11 helper, so they use no randomness and are
 * static. The word lists sit in an anonymous namespace and pick() draws from them uniformly.
 */
#include "demo/core/fictional.h"

#include "common/routines.h"

namespace Fictional {

namespace {

// Modulo-11 check digit: each digit times its weight, summed, and a remainder of 0 or 1 gives 0,
// otherwise 11 minus the remainder. Example: digits "12" with weights {3, 2} sum to 3 + 4 = 7,
// remainder 7, digit 4. The weights must be at least as many as the digits.
int checkDigit(const QString &digits, const QList<int> &weights) {
  int sum = 0;
  for (int i = 0; i < digits.size(); ++i) sum += digits.at(i).digitValue() * weights.at(i);
  const int rest = sum % 11;
  return rest < 2 ? 0 : 11 - rest;
}

const QStringList kFemale{"ANA",     "BEATRIZ", "CAMILA",  "DANIELA", "ELISA",  "FERNANDA", "GABRIELA", "HELENA",
                          "ISABELA", "JULIANA", "LARISSA", "MARIANA", "NATALIA", "PATRICIA", "RAQUEL",  "SOFIA",
                          "TATIANA", "VALERIA", "LUCIANA", "CLARA"};
const QStringList kMale{"ANDRE",   "BRUNO",  "CARLOS", "DIEGO",  "EDUARDO", "FABIO",  "GUSTAVO", "HENRIQUE",
                        "IGOR",    "JOAO",   "LUCAS",  "MARCOS", "NELSON",  "OTAVIO", "PAULO",   "RAFAEL",
                        "SERGIO",  "TIAGO",  "VITOR",  "RENATO"};
const QStringList kSurnames{"ALMEIDA", "BARROS",  "CARDOSO", "DUARTE",  "ESTEVES", "FARIAS",  "GUSMAO",
                            "HOLANDA", "IGUATU",  "JATOBA",  "LACERDA", "MOREIRA", "NOGUEIRA", "OLIVEIRA",
                            "PINHEIRO", "QUEIROZ", "RIBEIRO", "SALGADO", "TAVARES", "VIANA",   "XAVIER",
                            "ZANETTI", "MACEDO",  "BRANDAO", "CASTRO",  "FONTES",  "MENDES",  "ROCHA"};
const QStringList kCompanyWords{"AURORA",   "BOREAL",    "CANDEIA", "DUNAS",    "ESTRELA", "FAROL",
                                "GIRASSOL", "HORIZONTE", "IPE",     "JANGADA",  "LAGOA",   "MARESIA",
                                "NASCENTE", "ORVALHO",   "PRAIA",   "QUINTAL",  "RECANTO", "SERENO",
                                "TROPICO",  "URUCUM",    "VENTURA", "ALVORADA", "BABACU",  "CAJUEIRO"};
const QStringList kCompanyKinds{"PADARIA",     "MERCEARIA",  "CLINICA",     "ESCRITORIO", "CONSTRUTORA",
                                "TRANSPORTES", "FARMACIA",   "RESTAURANTE", "OFICINA",    "COMERCIO",
                                "LABORATORIO", "PAPELARIA",  "DISTRIBUIDORA", "ACADEMIA", "LIVRARIA"};
const QStringList kStreets{"RUA DAS ACACIAS", "RUA DO SOL",      "AV. DOS PESCADORES", "RUA DA ESTRELA",
                           "TRAVESSA DO MAR", "AV. CENTRAL",     "RUA DAS PALMEIRAS",  "RUA DO PORTO",
                           "AV. DAS DUNAS",   "RUA DOS IPES",    "RUA DA MATRIZ",      "AV. LITORANEA"};
const QStringList kDistricts{"CENTRO", "CALHAU", "RENASCENCA", "COHAMA", "TURU", "OLHO D AGUA", "CAOLHO", "PONTA DA AREIA"};
// São Luís is listed three times, so pick() returns it three times in eight.
const QStringList kCities{"SAO LUIS|MA", "SAO LUIS|MA", "SAO LUIS|MA", "IMPERATRIZ|MA", "CAXIAS|MA", "TERESINA|PI",
                          "FORTALEZA|CE", "PACO DO LUMIAR|MA"};
const QStringList kCars{"SEDAN COMPACTO 1.0", "HATCH FLEX 1.3", "SUV MEDIO 2.0", "PICAPE CABINE DUPLA",
                        "SEDAN MEDIO 1.6",    "HATCH ELETRICO", "FURGAO DE CARGA", "SUV COMPACTO 1.4"};

}  // namespace

// The second digit is computed over ten digits, the first check digit included, which is why its
// weight list is one longer and starts at 11.
QString withCpfCheckDigits(const QString &nineDigits) {
  QString n = nineDigits;
  n += QString::number(checkDigit(n, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
  n += QString::number(checkDigit(n, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return n;
}

// As for the CPF, the second digit covers the first one too, hence thirteen weights against
// twelve.
QString withCnpjCheckDigits(const QString &twelveDigits) {
  QString n = twelveDigits;
  n += QString::number(checkDigit(n, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  n += QString::number(checkDigit(n, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  return n;
}

// A fresh distribution on each call over the shared engine; low must not exceed high.
int Generator::between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

bool Generator::chance(int percent) { return between(1, 100) <= percent; }

// Example: n = 42 gives the base "000000042" and then two check digits, eleven digits in all; n up
// to 999999 keeps the base at nine digits.
QString Generator::cpf(int n) {
  return withCpfCheckDigits(QStringLiteral("000") + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
}

// The base is 2 + 6 + 4 = 12 digits, and the check digits make fourteen.
QString Generator::cnpj(int n) {
  // the branch "0001" of the head office after an eight-digit base
  return withCnpjCheckDigits(QStringLiteral("00") + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) +
                             QStringLiteral("0001"));
}

QString Generator::firstName(bool female) { return pick(female ? kFemale : kMale); }

QString Generator::surname() { return pick(kSurnames); }

// The surnames are drawn before the first name and redrawn until they differ, so the number of
// draws varies with what the engine gives.
QString Generator::personName(bool female) {
  const QString first = surname();
  QString second = surname();
  while (second == first) second = surname();
  return firstName(female) + u' ' + first + u' ' + second;
}

QString Generator::companyName() {
  return pick(kCompanyKinds) + u' ' + pick(kCompanyWords) + u' ' + surname() + QStringLiteral(" LTDA");
}

QString Generator::street() { return pick(kStreets) + QStringLiteral(", ") + QString::number(between(10, 1999)); }

QString Generator::district() { return pick(kDistricts); }

QString Generator::city() { return pick(kCities); }

// "98", one digit from 3 to 9 and seven zero-padded digits: ten digits with no separators.
QString Generator::phone() {
  return QStringLiteral("98") + QString::number(between(3, 9)) + QStringLiteral("%1").arg(between(0, 9999999), 7, 10,
                                                                                          QLatin1Char('0'));
}

// Takes the first two words of the lower-case name with its accents removed: "ANA LIMA SOUSA"
// gives "ana.lima". A one-word name gives that word alone, and an empty name gives just the domain
// after the "@".
QString Generator::email(const QString &name) {
  const QStringList words = Routines::removeAccents(name).toLower().split(u' ', Qt::SkipEmptyParts);
  const QString local = words.size() > 1 ? words.first() + u'.' + words.at(1) : words.value(0);
  return local + QStringLiteral("@example.com.br");
}

QString Generator::carModel() { return pick(kCars); }

// Three letters, a digit, a letter and two zero-padded digits: seven characters.
QString Generator::plate() {
  QString p;
  for (int i = 0; i < 3; ++i) p += QChar(u'A' + between(0, 25));
  p += QString::number(between(0, 9));
  p += QChar(u'A' + between(0, 25));
  p += QStringLiteral("%1").arg(between(0, 99), 2, 10, QLatin1Char('0'));
  return p;
}

// The alphabet leaves out I, O and Q; the fixed "9BD" prefix is filled with random characters up
// to seventeen.
QString Generator::chassis() {
  static const QString kChars = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ0123456789");
  QString c = QStringLiteral("9BD");
  while (c.size() < 17) c += kChars.at(between(0, int(kChars.size()) - 1));
  return c;
}

}  // namespace Fictional
