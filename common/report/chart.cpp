/*
 * Wraps a chart factory in a report drawing. Each paint builds a fresh chart, lays it out in a
 * throwaway graphics scene at the target's size in points, and renders it scaled into the target.
 */
#include "common/report/chart.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>

namespace Report {

Drawing chartDrawing(std::function<QChart *()> make, QStringList texts) {
  Drawing drawing;
  drawing.texts = std::move(texts);
  drawing.paint = [make = std::move(make)](QPainter &painter, const QRectF &target) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || target.isEmpty()) return;
    QChart *chart = make ? make() : nullptr;
    if (!chart) return;
    chart->setAnimationOptions(QChart::NoAnimation);
    // At 144 dpi a 200-unit target is laid out at 100 points and scaled back up by render(), so
    // fonts keep their point sizes.
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 72;
    const QSizeF points = target.size() * (72.0 / dpi);
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene deletes it
    chart->setGeometry(QRectF(QPointF(), points));
    scene.setSceneRect(QRectF(QPointF(), points));
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
  };
  return drawing;
}

}  // namespace Report
