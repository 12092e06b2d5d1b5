#pragma once
// Draws a laid-out report: into the preview window (with print and zoom), onto a printer, or into a
// PDF file. All three draw the same pages.

#include "common/report/pdf.h"

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace Report {

// Draws every page on a printer that is already set up (a real one, or the preview's).
bool print(const Document &doc, QPrinter &printer);

// Shows the preview window (modal) titled caption. While a hook is set, the hook receives the
// document instead and no window opens: tests of the screens that print set one.
void preview(const Document &doc, const QString &caption, QWidget *parent = nullptr);

using PreviewHook = std::function<void(const Document &doc, const QString &caption)>;
// Returns the hook it replaces, so a test can put it back.
PreviewHook setPreviewHook(PreviewHook hook);

}  // namespace Report
