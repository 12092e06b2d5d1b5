#pragma once
// A declared report previewed from its screen: prepared with the screen's filters on the program's
// database; a refusal (a filter the report cannot take, the server's error) is shown and nothing opens.

class QWidget;

namespace Report {
struct Declaration;
class Values;
}  // namespace Report

// False when the report could not be prepared (the message was shown).
bool previewReport(const Report::Declaration &declared, const Report::Values &values, QWidget *parent);
