#pragma once
// Charts in a report's pages: a Qt Charts chart drawn as vectors into a drawing's place, so the same
// chart shows in the preview, on paper and in the PDF, with its labels as text.
//
//   r.closingPage(180).drawing({0, 0, r.width(), 170}, [](const Report::Context &c) {
//     return Report::chartDrawing([rows = ...] { auto *chart = new QChart; ...; return chart; },
//                                 {"Vendedor", "Valor"});
//   });
//
// Charts are widgets of the graphics scene: drawing one needs a QApplication (the command line makes
// one on the offscreen platform).

#include "common/report/report.h"

#include <functional>

class QChart;

namespace Report {

// `make` builds the chart each time the page is drawn (the drawing takes and deletes it). The chart is
// laid out at its place's size in points, so its fonts print at their point sizes whatever the device.
// `texts` are the labels it writes, for those who read the laid-out pages without drawing them.
Drawing chartDrawing(std::function<QChart *()> make, QStringList texts = {});

}  // namespace Report
