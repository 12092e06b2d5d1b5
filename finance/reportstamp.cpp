/*
 * Draws three label/value lines at the right of a band, 5 units apart: the date, the time and the
 * page number. Labels start 48 units from the right edge, and the values fill the last 27.
 */
#include "finance/reportstamp.h"

void pageStamp(Report::Band &band, double width) {
  const Report::Style label{.size = 8};
  band.text({width - 48, 0, 20, 5}, QStringLiteral("Data       :"), label)
      .date({width - 27, 0, 27, 5}, label)
      .text({width - 48, 5, 20, 5}, QStringLiteral("Hora       :"), label)
      .time({width - 27, 5, 27, 5}, label)
      .text({width - 48, 10, 20, 5}, QStringLiteral("Página    :"), label)
      .page({width - 27, 10, 27, 5}, label);
}
