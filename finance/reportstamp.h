#pragma once

#include "common/report/report.h"

// The finance listings' page stamp at the right of a page header: "Data       :", "Hora       :" and
// "Página    :" with the run's date, time and page number, three lines from the band's top.
void pageStamp(Report::Band &band, double width);
