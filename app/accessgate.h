#pragma once

#include <QString>

// The check every gated menu entry runs before its screen is created, against the logged-in user's row
// of usuarios. Rights are one-character levels from "0" (no access) to "5" (full access). The command
// line's writing commands decide with the same function as the menu entry of their screen.
namespace AccessGate {

enum class Rule {
  None,         // not gated
  NotZero,      // refused with "Acesso não Permitido" when the right is "0"
  ExactlyFive,  // opens only for "5"; anything else opens nothing and says nothing
};

// The right columns of usuarios the menu checks.
bool isRightColumn(const QString &column);

// What the gate decides for a user and an entry gated by `column` under `rule`, saying nothing.
enum class Decision {
  Allowed,
  Refused,          // the menu says "Acesso não Permitido"
  RefusedSilently,  // the menu opens nothing and says nothing
  Failed,           // the row could not be read: *error holds the server's text; refused too
};
// The row is read afresh every time, so rights changed at another workstation count at once. A user
// without a row is refused as for "0"; a column that is no right column refuses silently.
Decision decide(const QString &column, Rule rule, const QString &user, QString *error);

// The menu's check: decide(), with the refusal or the server's text shown through Messages.
bool allows(const QString &column, Rule rule, const QString &user);
// The same for the logged-in user.
bool allows(const QString &column, Rule rule);

}  // namespace AccessGate
