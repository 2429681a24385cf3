#pragma once
// The one surface type of the reader, over QImage. It keeps two images: the
// kept image (background, assigned picture and what was drawn while keeping)
// and, on a surface that does not keep drawing, what the screen shows on top
// of it until the next repaint, clear or picture assignment.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <functional>
#include <string>
#include <functional>
#include <optional>

#include "seam/Services.h"
#include "seam/Surface.h"

namespace tova::qtp {

// Twips per pixel at 96 dots per inch.
inline constexpr double kTwipsPerPixel = 15.0;

class QtPicture : public Picture {
 public:
  explicit QtPicture(QImage image) : image_(std::move(image)), size_(image_.size()) {}
  // A picture read from a file, with the file's bytes: while it waits in a
  // surface nobody sees (a picture slot), its pixels can be let go and are
  // decoded again when first drawn.
  QtPicture(QImage image, std::string fileBytes, const char* format)
      : image_(std::move(image)), size_(image_.size()), fileBytes_(std::move(fileBytes)), format_(format) {}
  // A picture the reader draws itself, when first needed (and again after
  // its pixels were let go).
  QtPicture(QSize size, std::function<QImage()> make) : size_(size), make_(std::move(make)) {}
  int width() const override { return size_.width(); }
  int height() const override { return size_.height(); }
  // Format_RGB32; decoded again if its pixels were let go.
  const QImage& image() const;
  // Lets go of the pixels where they can be made again (from the file's
  // bytes, or drawn again).
  void releasePixels() const;
  bool pixelsHeld() const { return !image_.isNull(); }

 private:
  mutable QImage image_;
  QSize size_;
  std::string fileBytes_;
  const char* format_ = nullptr;
  std::function<QImage()> make_;
};

// The QImage behind a picture made by this platform.
const QImage& imageOf(const Picture& picture);
PicturePtr makePicture(QImage image);

class ImageSurface : public Surface {
 public:
  ImageSurface(std::string name, class QtFonts& fonts);

  const std::string& name() const override { return name_; }
  void move(double left, double top, double width, double height) override;
  double left() const override { return left_; }
  double top() const override { return top_; }
  double width() const override { return width_; }
  double height() const override { return height_; }
  void setVisible(bool visible) override;
  bool visible() const override { return visible_; }
  void setBorder(bool singleLine) override;
  bool border() const override { return border_; }
  void setAutoSize(bool autoSize) override { autoSize_ = autoSize; }
  int pixelWidth() const override { return blank_ ? blankSize_.width() : kept_.width(); }
  int pixelHeight() const override { return blank_ ? blankSize_.height() : kept_.height(); }
  void setScale(ScaleMode mode) override { scale_ = mode; }
  ScaleMode scale() const override { return scale_; }
  void setKeepsDrawing(bool keeps) override;
  bool keepsDrawing() const override { return keeps_; }
  void setPicture(PicturePtr picture) override;
  PicturePtr picture() const override { return picture_; }
  PicturePtr currentImage() const override;
  void clear() override;
  void setCurrentX(double x) override { penX_ = x; }
  void setCurrentY(double y) override { penY_ = y; }
  double currentX() const override { return penX_; }
  double currentY() const override { return penY_; }
  void setFontName(const std::u16string& face) override;
  const std::u16string& fontName() const override { return face_; }
  void setFontSize(double points) override;
  double fontSize() const override { return fontPixels_ * 0.75; }
  void setFontStyle(const FontStyle& style) override;
  FontStyle fontStyle() const override { return style_; }
  void setForeColor(Colour c) override { fore_ = c; }
  Colour foreColor() const override { return fore_; }
  void setBackColor(Colour c) override;
  Colour backColor() const override { return back_; }
  void print(const std::u16string& text, bool lineBreak) override;
  double textWidth(const std::u16string& text) const override;
  double textHeight(const std::u16string& text) const override;
  void blt(int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op) override;
  void paintPicture(const PicturePtr& picture, double x, double y) override;
  Colour pixel(int x, int y) const override;
  void refresh() override;

  // What the surface shows now.
  const QImage& shown() const {
    makeKept();
    return screenIsKept_ ? kept_ : screen_;
  }
  // Outer size in pixels (drawing area plus border).
  int outerPixelWidth() const;
  int outerPixelHeight() const;
  // The window listens: `changed` for anything that alters what is shown
  // (the area that changed, in the surface's pixels; a null rectangle when
  // the whole surface or its place changed), `repaintNow` to put the surface
  // on screen at once: all of it (`whole`), or what changed since it was last
  // shown.
  std::function<void(const QRect& area)> changed;
  std::function<void(bool whole)> repaintNow;

  const QFont& qfont() const { return font_; }
  // Between the surface's scale and pixels.
  double toPixels(double units) const;
  double fromPixels(double pixels) const;

 private:
  QImage& drawTarget();
  // A hidden surface with no picture and nothing drawn holds no pixels: its
  // kept image is made, in its background colour, when it is first drawn on,
  // shown or read.
  void makeKept() const;
  // The kept image of the surface showing its picture (if any) on `back`,
  // w x h, filled into `reuse` when one is given.
  QImage laidOut(int w, int h, Colour back, QImage reuse) const;
  void rebuildKept(bool keepDrawings);
  void notify(const QRect& area = QRect()) {
    if (changed) changed(area);
  }
  void updateFont();

  std::string name_;
  QtFonts& fonts_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool border_ = true;
  bool autoSize_ = false;
  bool keeps_ = true;
  ScaleMode scale_ = ScaleMode::Twips;
  PicturePtr picture_;
  mutable QImage kept_;
  mutable bool blank_ = false;
  // A picture set on the surface while nobody sees it, laid into the kept
  // image only when something looks at the surface (blank_ is set too).
  mutable bool pictureWaits_ = false;
  Colour waitingBack_{};  // the background it is laid on
  QSize blankSize_;
  QImage screen_;
  bool screenIsKept_ = true;
  double penX_ = 0, penY_ = 0;
  std::u16string face_;
  int fontPixels_ = 16;
  FontStyle style_;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;  // of font_, made with it
  Colour fore_ = 0;
  Colour back_ = 0xFFFFFF;
};

QRgb toQRgb(Colour c);
Colour fromQRgb(QRgb rgb);

}  // namespace tova::qtp
