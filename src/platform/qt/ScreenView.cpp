#include "platform/qt/ScreenView.h"

#include <cmath>

namespace tova::qtp {

QRect storyRectOf(const ImageSurface& s) {
  return {static_cast<int>(std::lround(s.left() / kTwipsPerPixel)), static_cast<int>(std::lround(s.top() / kTwipsPerPixel)),
          s.outerPixelWidth(), s.outerPixelHeight()};
}

QRect logicalRect(const display::View& view, double dpr, const QRect& story) {
  // Both edges are rounded on their own, so neighbouring rectangles meet.
  auto at = [dpr](double device) { return static_cast<int>(std::lround(device / dpr)); };
  const int l = at(view.deviceX(story.x())), t = at(view.deviceY(story.y()));
  const int r = at(view.deviceX(story.x() + story.width())), b = at(view.deviceY(story.y() + story.height()));
  return {l, t, r - l, b - t};
}

QPoint storyPoint(const display::View& view, double dpr, QPointF logical) {
  // The device pixel under the position, taken at its centre: the story
  // pixel it shows is the one it answers for, also where a scale that is not
  // whole puts a device pixel across two story pixels.
  return {view.storyX(std::floor(logical.x() * dpr) + 0.5), view.storyY(std::floor(logical.y() * dpr) + 0.5)};
}

QPointF surfacePoint(const display::View& view, double dpr, const ImageSurface& s, QPointF logical) {
  const int inset = s.border() ? 2 : 0;
  const QPoint at = storyPoint(view, dpr, logical) - storyRectOf(s).topLeft();
  return {s.fromPixels(at.x() - inset), s.fromPixels(at.y() - inset)};
}

void paintSurface(QPainter& p, const ImageSurface& s, const QRectF& target, bool smooth) {
  const int w = s.outerPixelWidth(), h = s.outerPixelHeight();
  if (w <= 0 || h <= 0) return;
  p.save();
  p.translate(target.topLeft());
  p.scale(target.width() / w, target.height() / h);
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  const int inset = s.border() ? 2 : 0;
  p.fillRect(QRect(0, 0, w, h), QColor(toQRgb(s.backColor())));
  p.drawImage(inset, inset, s.shown());
  if (inset) {
    // The sunken single-line border, drawn as rows and columns of story
    // pixels so that it scales like the picture.
    auto line = [&p](int x, int y, int lw, int lh, QColor c) { p.fillRect(QRect(x, y, lw, lh), c); };
    line(0, 0, w, 1, QColor(128, 128, 128));
    line(0, 0, 1, h, QColor(128, 128, 128));
    line(1, 1, w - 2, 1, QColor(64, 64, 64));
    line(1, 1, 1, h - 2, QColor(64, 64, 64));
    line(0, h - 1, w, 1, QColor(255, 255, 255));
    line(w - 1, 0, 1, h, QColor(255, 255, 255));
    line(1, h - 2, w - 2, 1, QColor(212, 208, 200));
    line(w - 2, 1, 1, h - 2, QColor(212, 208, 200));
  }
  p.restore();
}

}  // namespace tova::qtp
