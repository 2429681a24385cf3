#pragma once
// The player's signs over the story's screen (the mode label, a notice, the
// blinking waiting sign), drawn in a transparent widget over the screen's
// surface widget: they are never part of the surface's picture, so page
// images, bookmark images and the text hook never hold them. Clicks go
// through to the screen below.
#include <QTimer>
#include <QWidget>

#include "seam/Services.h"

namespace tova::qtp {

class ImageSurface;

class OverlayWidget : public QWidget {
 public:
  // Over `screen`, which shows `surface`; follows its size.
  OverlayWidget(ImageSurface& surface, QWidget* screen);
  void setOverlay(const Overlay& overlay);
  const Overlay& overlay() const { return overlay_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ImageSurface& surface_;
  Overlay overlay_;
  QTimer blink_;
  bool markOn_ = true;
};

}  // namespace tova::qtp
