#pragma once
// The player's signs over the story's screen (the mode label, a notice, the
// blinking waiting sign, a bookmark's preview), drawn in a transparent widget
// over the surfaces' widgets: they are never part of a surface's picture, so
// page images, bookmark images and the text hook never hold them. Clicks go
// through to the screen below.
#include <QTimer>
#include <QWidget>

#include "seam/Services.h"

namespace tova::qtp {

class ImageSurface;

class OverlayWidget : public QWidget {
 public:
  // A child of `parent` over its child `shown`, which shows `surface` (and
  // under which the bookmark screen lies); follows its place and size.
  OverlayWidget(ImageSurface& surface, QWidget* shown, QWidget* parent);
  void setOverlay(const Overlay& overlay);
  const Overlay& overlay() const { return overlay_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ImageSurface& surface_;
  QWidget* shown_;
  Overlay overlay_;
  QTimer blink_;
  bool markOn_ = true;
};

}  // namespace tova::qtp
