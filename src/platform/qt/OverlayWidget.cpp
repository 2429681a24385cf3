#include "platform/qt/OverlayWidget.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtText.h"

namespace tova::qtp {

namespace {
constexpr int kBlinkMs = 500;
constexpr double kPixelsPerPoint = 4.0 / 3.0;
}  // namespace

OverlayWidget::OverlayWidget(ImageSurface& surface, QWidget* shown, QWidget* parent)
    : QWidget(parent), surface_(surface), shown_(shown) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(shown->geometry());
  shown->installEventFilter(this);
  blink_.setInterval(kBlinkMs);
  connect(&blink_, &QTimer::timeout, this, [this] {
    markOn_ = !markOn_;
    update();
  });
  raise();
  show();
}

bool OverlayWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == shown_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    setGeometry(shown_->geometry());
  return false;
}

void OverlayWidget::setOverlay(const Overlay& overlay) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  markOn_ = true;
  if (overlay_.waitMark)
    blink_.start();
  else
    blink_.stop();
  raise();
  update();
}

void OverlayWidget::paintEvent(QPaintEvent*) {
  if (overlay_.mode.empty() && overlay_.notice.empty() && !overlay_.waitMark && !overlay_.preview) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The widget's pixels per story pixel (a zoom or the full-screen scale).
  const double scale = static_cast<double>(width()) / std::max(1, surface_.outerPixelWidth());
  const double inset = surface_.border() ? 2 : 0;
  QFont font = p.font();
  font.setPixelSize(std::max(8, static_cast<int>(11 * scale)));
  p.setFont(font);
  const QFontMetrics m(font);
  const int pad = static_cast<int>(3 * scale);
  // A label on a dark, half-transparent plate, so it reads over any picture.
  // The mode at the top right, clear of the text's first rows at the left;
  // a notice at the bottom left.
  auto label = [&](const std::u16string& text, bool modeLabel) {
    const QString s = toQString(text);
    const int margin = static_cast<int>((inset + 4) * scale);
    QRect box(0, 0, m.horizontalAdvance(s) + 2 * pad, m.height() + pad);
    if (modeLabel) {
      box.moveTop(margin);
      box.moveRight(width() - margin);
    } else {
      box.moveBottom(height() - margin);
      box.moveLeft(margin);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(box, pad, pad);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(box, Qt::AlignCenter, s);
  };
  if (overlay_.preview) {
    // Scaled smoothly into its place, in a thin light frame.
    const QRectF place((inset + overlay_.previewX * kPixelsPerPoint) * scale,
                       (inset + overlay_.previewY * kPixelsPerPoint) * scale,
                       overlay_.previewWidth * kPixelsPerPoint * scale, overlay_.previewHeight * kPixelsPerPoint * scale);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(place, imageOf(*overlay_.preview));
    p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, scale)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(place.adjusted(-1, -1, 1, 1));
  }
  if (!overlay_.mode.empty()) label(overlay_.mode, true);
  if (!overlay_.notice.empty()) label(overlay_.notice, false);
  if (overlay_.waitMark && markOn_) {
    // A small downward triangle after the last letter, half a letter wide,
    // at the letters' middle height.
    const double size = overlay_.markSize * kPixelsPerPoint * scale;
    const double x = (inset + overlay_.markX * kPixelsPerPoint) * scale + size * 0.25;
    const double y = (inset + overlay_.markY * kPixelsPerPoint) * scale + size * 0.3;
    const double w = size * 0.5;
    QPainterPath tri;
    tri.moveTo(x, y);
    tri.lineTo(x + w, y);
    tri.lineTo(x + w / 2, y + w * 0.8);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 160), std::max(1.0, scale)));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(tri);
  }
}

}  // namespace tova::qtp
