#include "app/programlocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

#include "common/report/format.h"

namespace ProgramLocale {

QLocale apply(const QString &name) {
  const QLocale locale(name);
  QLocale::setDefault(locale);
  Report::setLocale(locale);  // reports print amounts and dates as fields and grids show them
  loadToolkitTranslations(locale);
  return locale;
}

bool loadToolkitTranslations(const QLocale &locale) {
  static QPointer<QTranslator> installed;
  if (!QCoreApplication::instance()) return false;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // The standard buttons and dialogs are translated in qtbase; Debian ships it in qt6-translations-l10n.
  auto *translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

QString longTimeFormat(const QLocale &locale) {
  // Qt's long formats end in the zone name ("HH:mm:ss t"); the staff's clock and dates show none.
  QString format = locale.timeFormat(QLocale::LongFormat);
  static const QRegularExpression zone(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
  format.remove(zone);
  return format.trimmed();
}

}  // namespace ProgramLocale
