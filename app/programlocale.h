#pragma once

#include <QLocale>
#include <QString>

// The locale the program formats numbers and dates with: pt-BR unless velmora.ini names another.
// Dates are typed and read as day/month/year throughout, so a locale whose short date is not
// "dd/MM/yyyy" stops the start.
namespace ProgramLocale {

// Makes `name` the default locale of the process (and of its reports), loads the toolkit's own
// translations for it, and returns it.
QLocale apply(const QString &name);

// Loads the toolkit's translations of `locale` ("Sim", "Não", "Cancelar" on the standard buttons),
// replacing those loaded before. False when the system has none for that language (the toolkit then
// speaks English).
bool loadToolkitTranslations(const QLocale &locale);

// The locale's long time format without the time-zone part ("HH:mm:ss" for pt-BR).
QString longTimeFormat(const QLocale &locale = QLocale());

}  // namespace ProgramLocale
