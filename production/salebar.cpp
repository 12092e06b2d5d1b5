/*
 * Builds the row below a sale screen's tabs and returns its number label and two buttons in a
 * SaleBar value. add lays out the bold number, Conectar, Antecipar Comissão and the screen's
 * button bar, which stretches over the rest of the row. Each button runs its callback only when
 * the screen's behaviour does not refuse the click.
 */
#include "production/salebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/record/fields.h"
#include "app/record/recordscreen.h"
#include "app/record/screenbehaviour.h"

SaleBar SaleBar::add(RecordScreen *screen, std::function<void()> conectar, std::function<void()> calcular) {
  SaleBar bar;
  auto *row = new QHBoxLayout;
  bar.lbcodigo = new QLabel(screen);
  bar.lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
  QFont bold = bar.lbcodigo->font();
  bold.setBold(true);
  bar.lbcodigo->setFont(bold);
  bar.btconectar = Fields::button(screen, QStringLiteral("Conectar"), QStringLiteral("btconectar"));
  bar.btcalcular = Fields::button(screen, QStringLiteral("Antecipar Comissão"), QStringLiteral("btcalcular"));
  row->addWidget(bar.lbcodigo);
  row->addWidget(bar.btconectar);
  row->addWidget(bar.btcalcular);
  screen->buttonBar()->setParent(screen);
  row->addWidget(screen->buttonBar(), 1);
  qobject_cast<QVBoxLayout *>(screen->layout())->addLayout(row);
  for (auto [button, action] : {std::pair{bar.btconectar, conectar}, std::pair{bar.btcalcular, calcular}}) {
    QObject::connect(button, &QPushButton::clicked, screen, [screen, button, action] {
      if (!screen->behaviour().clickRefused(button)) action();
    });
  }
  bar.showNumber(0);
  return bar;
}

// The width is a minimum, not a limit: 42 shows as "000042", while 1234567 keeps all seven digits.
void SaleBar::showNumber(int sale) const { lbcodigo->setText(QStringLiteral("%1").arg(sale, 6, 10, QLatin1Char('0'))); }
