#pragma once

#include <QString>

// Searches for a text typed by a user anywhere in a column: the condition "<column> like ? escape '!'"
// with the value bound from containsPattern(), so that %, _ and \ typed are taken as themselves.
namespace LikePattern {

// "<column> like ? escape '!'"
QString condition(const QString &column);
// The value bound to that condition: the text anywhere, its wildcards and escape character escaped.
QString contains(const QString &text);

}  // namespace LikePattern
