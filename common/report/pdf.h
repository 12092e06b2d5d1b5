#pragma once
// Draws a laid-out report page by page and writes it to a PDF file: Qt Gui only, so the command line
// writes the same pages as the preview without a display (under the offscreen platform).

#include "common/report/layout.h"

class QPainter;
class QPagedPaintDevice;

namespace Report {

// Draws one page with the painter's origin at the paper's top-left corner; dotsPerMm converts the
// item positions to the device.
void paintPage(QPainter &painter, const Document &doc, int page, double dotsPerMm);

// Draws every page on a paged device (a printer, a PDF writer) whose painter has begun.
bool drawPages(const Document &doc, QPainter &painter, QPagedPaintDevice &device, double dotsPerMm);

// Writes the document to a PDF file; on failure returns false with a message in Portuguese.
bool writePdf(const Document &doc, const QString &path, QString *error = nullptr);

}  // namespace Report
