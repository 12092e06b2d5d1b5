#pragma once

#include <QString>

// Numbers of receivable documents.
namespace DocumentNumbers {

// The number of the document that carries the rest of a partly paid one: "12345" → "12345/01", and a
// remainder paid partly again takes the next sequence ("12345/01" → "12345/02"). Only the part after the
// last "/" counts as the sequence ("A/B/07" → "A/B/08"); a number whose last part is no sequence
// ("NF/AB") is treated as one without, so its remainder is "NF/AB/01".
QString remainderOf(const QString &document);

}  // namespace DocumentNumbers
