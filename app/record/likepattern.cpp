#include "app/record/likepattern.h"

namespace LikePattern {

// '!' rather than the server's default '\': a backslash then has no meaning in the pattern at all, and
// the condition reads the same whatever the server does with backslashes in texts.
QString condition(const QString &column) { return column + QStringLiteral(" like ? escape '!'"); }

QString contains(const QString &text) {
  QString t = text;
  t.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
  return u'%' + t + u'%';
}

}  // namespace LikePattern
