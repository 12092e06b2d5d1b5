/*
 * Puts the same drawing routine behind a printer and the preview dialog. print fits the printer to
 * the document's layout and draws through drawPages; preview either hands the document to a
 * process-wide hook or opens a modal preview whose paint requests call print.
 */
#include "common/report/render.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

namespace Report {

namespace {

PreviewHook &previewHook() {
  static PreviewHook hook;
  return hook;
}

}  // namespace

bool print(const Document &doc, QPrinter &printer) {
  // Full-page mode puts the painter's origin at the paper's corner, since the margins are already
  // in the item positions.
  printer.setFullPage(true);
  printer.setPageLayout(doc.pageLayout);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const bool ok = drawPages(doc, painter, printer, printer.resolution() / 25.4);
  painter.end();
  return ok;
}

void preview(const Document &doc, const QString &caption, QWidget *parent) {
  if (previewHook()) {
    previewHook()(doc, caption);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageLayout(doc.pageLayout);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(caption);
  // The document is captured by reference; exec() blocks until the dialog closes, so it outlives
  // every request.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc](QPrinter *p) { print(doc, *p); });
  // Maximised, and over the whole free screen where no window manager honours that state.
  const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) dialog.setGeometry(screen->availableGeometry());
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
}

PreviewHook setPreviewHook(PreviewHook hook) {
  PreviewHook previous = std::move(previewHook());
  previewHook() = std::move(hook);
  return previous;
}

}  // namespace Report
