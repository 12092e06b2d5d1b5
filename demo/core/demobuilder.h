#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The demo brokerage: a fictional, coherent brokerage of about eighteen months ending on a given day,
// written into an installed, empty database through the subsystems' own commands (the sale saves and
// their installment schedules, the holders and dependents, the commission tables, the goals …), so that
// every screen has something to show and what it shows is what the program itself makes. The registry
// rows that only record screens write (operators, producers, products, accounts) are written here with
// their audit rows, as those screens write them.
namespace Demo {

// The database the demo lives in, beside the brokerage's own books.
inline const QString kDatabase = QStringLiteral("velmora_demo");
// What the window's caption adds on the demo brokerage.
inline const QString kCaptionMark = QStringLiteral(" - DEMONSTRAÇÃO");
// The demo brokerage's names in the parameters; the name is written last and marks a finished build.
inline const QString kCompanyName = QStringLiteral("CORRETORA MODELO DE DEMONSTRAÇÃO LTDA");
inline const QString kTradeName = QStringLiteral("CORRETORA MODELO (DEMO)");

// How much the demo holds. The defaults are the demo's; tests make a smaller one.
struct Plan {
  QDate today = QDate::currentDate();  // the last day of the demo's months
  int months = 18;
  int companySales = 250;     // PME, line "01"
  int individualSales = 100;  // line "02"
  int adesaoSales = 50;       // line "05", through an administrator
  int autoSales = 110;        // line "03", with a vehicle
  int propertySales = 40;     // line "04"
  unsigned seed = 2026;
  // Where the operators' statements are written, a sub-folder per operator as the import screen keeps
  // them; each month's statements are imported from there.
  QString statementsFolder;
};

// What the build tells while it runs: the step, and how far it is (done of total; total 0 for a step
// without a count).
using Progress = std::function<void(const QString &step, int done, int total)>;

// Builds the demo into `db`, an installed database without rows of its own yet. The logged-in user of
// the session is the one the audit rows carry. False with the message (the step and the server's text)
// in *error; the rows written until then stay, and the build is not marked finished.
bool build(QSqlDatabase db, const Plan &plan, const Progress &progress, QString *error);

// Whether `db` holds a finished demo build.
bool isBuilt(QSqlDatabase db, bool *built, QString *error);

}  // namespace Demo
