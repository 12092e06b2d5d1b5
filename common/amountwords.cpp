/*
 * Writes a money amount in Portuguese words. amountInWords rounds the amount to whole centavos
 * with Money. It then writes the reais and the centavos with the recursive words helper, adding
 * the singular or plural unit name to each.
 */
#include "common/amountwords.h"

#include "common/money.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace Routines {

namespace {

constexpr double minimumAmount = 0.01;
// 4294967295 is the largest uint32_t, so the reais part always fits the cast further down.
constexpr double maximumAmount = 4294967295.99;

const char *const unitWords[19] = {"Um",     "Dois",      "Tres",      "Quatro",  "Cinco",   "Seis",  "Sete",
                                   "Oito",   "Nove",      "Dez",       "Onze",    "Doze",    "Treze", "Quatorze",
                                   "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
const char *const tensWords[9] = {"Dez",      "Vinte",   "Trinta",  "Quarenta", "Cinquenta",
                                  "Sessenta", "Setenta", "Oitenta", "Noventa"};
const char *const hundredsWords[9] = {"Cem",        "Duzentos",   "Trezentos",  "Quatrocentos", "Quinhentos",
                                      "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};

// Each piece brings its own blanks; nothing is trimmed or joined afterwards.
QString words(std::uint32_t n) {
  // Zero yields nothing, so a round number ends after its scale word: 1000 gives "Um" + " mil " +
  // "" = "Um mil ".
  if (n == 0) return {};
  if (n <= 19) return QString::fromUtf8(unitWords[n - 1]);
  if (n <= 99) {
    const QString tens = QString::fromUtf8(tensWords[n / 10 - 1]);
    // For 21: tensWords[1] is "Vinte", so "Vinte e Um". For 30, the trailing blank is added
    // instead.
    return n % 10 == 0 ? tens + u' ' : tens + QStringLiteral(" e ") + words(n % 10);
  }
  if (n == 100) return QStringLiteral("Cem ");
  if (n <= 199) return QStringLiteral(" cento e ") + words(n % 100);
  if (n <= 999) {
    const QString hundreds = QString::fromUtf8(hundredsWords[n / 100 - 1]);
    return n % 100 == 0 ? hundreds + u' ' : hundreds + QStringLiteral(" e ") + words(n % 100);
  }
  if (n <= 999999) return words(n / 1000) + QStringLiteral(" mil ") + words(n % 1000);
  // For 1000000 to 1999999 the leading part is always 1, hence the singular: 1500000 gives "Um
  // milhão Quinhentos  mil ".
  if (n <= 1999999) return words(n / 1000000) + QStringLiteral(" milhão ") + words(n % 1000000);
  if (n <= 999999999) return words(n / 1000000) + QStringLiteral(" milhões ") + words(n % 1000000);
  if (n <= 1999999999) return words(n / 1000000000) + QStringLiteral(" bilhão ") + words(n % 1000000000);
  return words(n / 1000000000) + QStringLiteral(" bilhões ") + words(n % 1000000000);
}

}  // namespace

QString amountInWords(double amount) {
  // Written so that NaN is refused as well.
  if (!(amount >= minimumAmount && amount <= maximumAmount)) {
    char message[128];
    std::snprintf(message, sizeof message, "%g Valor fora da faixa %g..%g", amount, minimumAmount, maximumAmount);
    throw std::range_error(message);
  }
  // Whole centavos first, as every amount is rounded: the fraction of a double (0.29 is 0.28999...)
  // would give wrong cents, 2.675 reads as 2 reais and 68 centavos as it shows everywhere, and
  // 1.999 as 2 reais, not 1 real and 100 centavos.
  const auto totalCents = static_cast<std::uint64_t>(Money::fromStored(amount).centavos());
  const auto integerPart = static_cast<std::uint32_t>(totalCents / 100);
  const auto cents = static_cast<std::uint32_t>(totalCents % 100);

  QString result = words(integerPart);
  // For 0.01, integerPart is 0, so words(0) is empty, no unit is added and no " e " is joined: the
  // result is "Um centavo".
  if (integerPart == 1)
    result += QStringLiteral(" real");
  else if (integerPart > 1)
    result += QStringLiteral(" reais");
  if (cents != 0) {
    if (integerPart != 0) result += QStringLiteral(" e ");
    result += words(cents);
    result += cents == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos");
  }
  return result;
}

}  // namespace Routines
