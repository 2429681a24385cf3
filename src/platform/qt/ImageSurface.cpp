#include "platform/qt/QtText.h"
#include "platform/qt/ImageSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Errors.h"
#include "platform/qt/ImageBuffers.h"
#include "platform/qt/QtFonts.h"

namespace tova::qtp {

QRgb toQRgb(Colour c) {
  auto u = static_cast<std::uint32_t>(c);
  return qRgb(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}
Colour fromQRgb(QRgb rgb) { return static_cast<Colour>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }

const QImage& imageOf(const Picture& picture) { return static_cast<const QtPicture&>(picture).image(); }

const QImage& QtPicture::image() const {
  if (!image_.isNull()) return image_;
  if (make_) {
    image_ = make_();
  } else if (!fileBytes_.empty()) {
    // The same bytes decoded once already, when the file was read.
    image_ = QImage::fromData(reinterpret_cast<const uchar*>(fileBytes_.data()), static_cast<int>(fileBytes_.size()),
                              format_);
    if (image_.isNull()) {
      // Only memory can fail here: the surface shows black rather than nothing.
      std::fprintf(stderr, "tovalune: a %d x %d picture could not be decoded again\n", size_.width(), size_.height());
      image_ = QImage(size_, QImage::Format_RGB32);
      image_.fill(Qt::black);
    }
  }
  if (!image_.isNull() && image_.format() != QImage::Format_RGB32) image_ = image_.convertToFormat(QImage::Format_RGB32);
  return image_;
}

void QtPicture::releasePixels() const {
  if ((fileBytes_.empty() && !make_) || image_.isNull()) return;
  image_ = QImage();
}

PicturePtr makePicture(QImage image) {
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  return std::make_shared<QtPicture>(std::move(image));
}

namespace {
constexpr int kBorderPixels = 2;         // a single-line border is two pixels on each side


// One row of a raster operation, d = op(s, d), four pixels at a time. The
// rows are either apart or the very same pixels (an overlapping transfer reads
// from a copy), so loading four of each before storing is always right. Every
// result pixel is opaque, as the 32-bit RGB format requires.
using FourPixels = std::uint32_t __attribute__((vector_size(16)));
template <typename Op>
void rowOp(const QRgb* s, QRgb* d, int w, Op op) {
  int i = 0;
  for (; i + 4 <= w; i += 4) {
    FourPixels a, b;
    std::memcpy(&a, s + i, sizeof a);
    std::memcpy(&b, d + i, sizeof b);
    const FourPixels r = op(a, b) | 0xFF000000u;
    std::memcpy(d + i, &r, sizeof r);
  }
  for (; i < w; ++i) d[i] = op(s[i], d[i]) | 0xFF000000u;
}

// The pixel loops of a block transfer over rectangles already clipped to both
// images. The fuzzing build keeps these functions (names ending in
// "PixelRows") out of its coverage: a callback per pixel cost more than the
// rest of a transition, and the pixels decide no branch worth exploring.
void blackPixelRows(QImage& dst, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r) {
    auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y + r)) + x;
    std::fill(d, d + w, 0xFF000000u);
  }
}

template <typename Op>
void opPixelRows(const QImage& from, int sx, int sy, QImage& dst, int x, int y, int w, int h, Op op) {
  for (int r = 0; r < h; ++r) {
    const auto* s = reinterpret_cast<const QRgb*>(from.constScanLine(sy + r)) + sx;
    auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y + r)) + x;
    rowOp(s, d, w, op);
  }
}

void copyPixelRows(const QImage& from, int sx, int sy, QImage& dst, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r) {
    const auto* s = reinterpret_cast<const QRgb*>(from.constScanLine(sy + r)) + sx;
    auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y + r)) + x;
    std::copy(s, s + w, d);
  }
}
}  // namespace

ImageSurface::ImageSurface(std::string name, QtFonts& fonts) : name_(std::move(name)), fonts_(fonts) {
  updateFont();
  rebuildKept(false);
}

int ImageSurface::outerPixelWidth() const { return static_cast<int>(std::lround(width_ / kTwipsPerPixel)); }
int ImageSurface::outerPixelHeight() const { return static_cast<int>(std::lround(height_ / kTwipsPerPixel)); }

double ImageSurface::toPixels(double units) const {
  switch (scale_) {
    case ScaleMode::Twips: return units / kTwipsPerPixel;
    case ScaleMode::Points: return units * 4.0 / 3.0;
    case ScaleMode::Pixels: return units;
  }
  return units;
}
double ImageSurface::fromPixels(double pixels) const {
  switch (scale_) {
    case ScaleMode::Twips: return pixels * kTwipsPerPixel;
    case ScaleMode::Points: return pixels * 0.75;
    case ScaleMode::Pixels: return pixels;
  }
  return pixels;
}

void ImageSurface::makeKept() const {
  if (!blank_) return;
  blank_ = false;
  if (pictureWaits_) {
    pictureWaits_ = false;
    kept_ = laidOut(blankSize_.width(), blankSize_.height(), waitingBack_, QImage());
    return;
  }
  kept_ = bufferedImage(blankSize_.width(), blankSize_.height());
  kept_.fill(toQRgb(back_));
}

QImage ImageSurface::laidOut(int w, int h, Colour back, QImage reuse) const {
  if (picture_ && picture_->width() == w && picture_->height() == h) {
    // A picture that fills the surface is what it keeps: the two share one
    // image until something is drawn on the surface (a background picture
    // then costs its memory once, not twice).
    return imageOf(*picture_);
  }
  QImage fresh = reuse.isNull() ? bufferedImage(w, h) : std::move(reuse);
  fresh.fill(toQRgb(back));
  if (w > 0 && h > 0 && picture_) {
    QPainter p(&fresh);
    p.drawImage(0, 0, imageOf(*picture_));
  }
  return fresh;
}

void ImageSurface::rebuildKept(bool keepDrawings) {
  int inset = border_ ? 2 * kBorderPixels : 0;
  int w = std::max(0, outerPixelWidth() - inset);
  int h = std::max(0, outerPixelHeight() - inset);
  if (!visible_ && (!keepDrawings || ((blank_ || kept_.isNull()) && !pictureWaits_))) {
    // Nobody looking: nothing is laid out until something looks at the
    // surface. A picture (one of the story's picture slots, loaded with the
    // story) waits with its file's bytes and no pixels; the background
    // colour alone needs no buffer at all.
    kept_ = QImage();
    blank_ = true;
    blankSize_ = QSize(w, h);
    pictureWaits_ = picture_ != nullptr;
    waitingBack_ = back_;
    if (picture_) static_cast<const QtPicture&>(*picture_).releasePixels();
    screen_ = QImage();
    screenIsKept_ = true;
    return;
  }
  makeKept();
  const bool sameSize = !kept_.isNull() && kept_.width() == w && kept_.height() == h;
  if (!keepDrawings) {
    // Surfaces are reset often (colours, pictures, the start-up); refilling
    // the buffer in place, where no snapshot shares it, saves allocating and
    // faulting in a fresh screen-sized image each time.
    QImage reuse = sameSize && kept_.isDetached() ? std::move(kept_) : QImage();
    kept_ = laidOut(w, h, back_, std::move(reuse));
  } else if (!sameSize) {
    QImage fresh = bufferedImage(w, h);
    fresh.fill(toQRgb(back_));
    if (w > 0 && h > 0 && (!kept_.isNull() || picture_)) {
      QPainter p(&fresh);
      p.drawImage(0, 0, kept_.isNull() ? imageOf(*picture_) : kept_);
    }
    kept_ = std::move(fresh);
  }
  screen_ = QImage();
  screenIsKept_ = true;
}

void ImageSurface::move(double left, double top, double width, double height) {
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (resized) rebuildKept(true);
  notify();
}

void ImageSurface::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  notify();
}

void ImageSurface::setBorder(bool singleLine) {
  if (border_ == singleLine) return;
  border_ = singleLine;
  rebuildKept(true);
  notify();
}

void ImageSurface::setKeepsDrawing(bool keeps) {
  if (keeps == keeps_) return;
  if (keeps && !screenIsKept_) {
    // What the screen shows now becomes the kept image, so turning keeping on
    // changes nothing on screen.
    kept_ = screen_;
    screen_ = QImage();
    screenIsKept_ = true;
  }
  keeps_ = keeps;
}

void ImageSurface::setPicture(PicturePtr picture) {
  picture_ = std::move(picture);
  if (autoSize_ && picture_) {
    int inset = border_ ? 2 * kBorderPixels : 0;
    width_ = (picture_->width() + inset) * kTwipsPerPixel;
    height_ = (picture_->height() + inset) * kTwipsPerPixel;
  }
  rebuildKept(false);
  notify();
}

PicturePtr ImageSurface::currentImage() const {
  makeKept();
  return std::make_shared<QtPicture>(kept_);
}

void ImageSurface::clear() {
  penX_ = 0;
  penY_ = 0;
  if (keeps_) {
    rebuildKept(false);
  } else if (screenIsKept_) {
    // Nothing was drawn since the last clear: the screen already shows the
    // kept image, and painting it again would only cost a whole repaint
    // (the page's first clear would wait for the window's first paint).
    return;
  } else {
    screen_ = QImage();
    screenIsKept_ = true;
  }
  notify();
}

void ImageSurface::setBackColor(Colour c) {
  // Setting the background colour erases the surface, kept drawings included.
  back_ = c;
  rebuildKept(false);
  notify();
}

void ImageSurface::setFontName(const std::u16string& face) {
  if (!fonts_.isInstalled(face)) throw RuntimeError(err::InvalidProperty, "font " + toQString(face).toStdString());
  face_ = face;
  updateFont();
}

void ImageSurface::setFontSize(double points) {
  // Sizes snap to whole pixels, as the Windows faces did: 12 points is 16
  // pixels, 13 points becomes 17 pixels and reads back as 12.75.
  if (!(points > 0) || points > kMaxFontPoints) throw RuntimeError(err::InvalidProperty, "font size");
  fontPixels_ = std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0)));
  updateFont();
}

void ImageSurface::setFontStyle(const FontStyle& style) {
  style_ = style;
  updateFont();
}

void ImageSurface::updateFont() {
  QFont f(face_.empty() ? QStringLiteral("IPAMincho") : fonts_.family(face_));
  f.setPixelSize(fontPixels_);
  f.setBold(style_.bold);
  f.setItalic(style_.italic);
  f.setUnderline(style_.underline);
  f.setStrikeOut(style_.strikethru);
  // Letters are drawn crisp, without smoothing, like the bitmap strikes of the
  // faces the story was written for; the drop shadow relies on exact edges.
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  font_ = f;
  metrics_.emplace(font_);
}

QImage& ImageSurface::drawTarget() {
  makeKept();
  // The image drawn on becomes the surface's own here, before the drawing
  // code asks for writable rows, so that the copy lands on a reused buffer.
  if (keeps_) {
    if (!kept_.isNull() && !kept_.isDetached()) kept_ = bufferedCopy(kept_);
    return kept_;
  }
  if (screenIsKept_) {
    screen_ = bufferedCopy(kept_);
    screenIsKept_ = false;
  } else if (!screen_.isNull() && !screen_.isDetached()) {
    screen_ = bufferedCopy(screen_);
  }
  return screen_;
}

void ImageSurface::print(const std::u16string& text, bool lineBreak) {
  if (!text.empty()) {
    const QString s = toQString(text);
    const QFontMetricsF& fm = *metrics_;
    QImage& target = drawTarget();
    const double x = std::round(toPixels(penX_));
    const double y = std::round(toPixels(penY_)) + std::round(fm.ascent());
    {
      QPainter p(&target);
      p.setFont(font_);
      p.setPen(QColor(toQRgb(fore_)));
      p.drawText(QPointF(x, y), s);
    }
    const double advance = fm.horizontalAdvance(s);
    penX_ += fromPixels(advance);
    // What the letters cover, for the window to repaint: their advance and
    // their ink (italics and some faces reach beyond the advance), with a
    // pixel to spare. A surface nobody sees needs no area: showing it later
    // repaints it whole.
    if (changed && visible_) {
      const QRectF ink = fm.boundingRect(s).translated(x, y);
      const QRectF cell(x, y - fm.ascent(), advance, fm.height());
      notify(ink.united(cell).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
  }
  if (lineBreak) {
    penX_ = 0;
    penY_ += textHeight(text);
  }
}

double ImageSurface::textWidth(const std::u16string& text) const {
  return fromPixels(metrics_->horizontalAdvance(toQString(text)));
}

double ImageSurface::textHeight(const std::u16string&) const {
  // A stand-in face keeps the row height of the face it stands in for: the
  // pixel size. Qt's own line height for them is one or two pixels more, which
  // would push the bottom rows of a page off the screen.
  if (face_.empty() || fonts_.isStandIn(face_)) return fromPixels(fontPixels_);
  return fromPixels(std::ceil(metrics_->height()));
}

void ImageSurface::blt(int x, int y, int w, int h, const Surface& srcSurface, int sx, int sy, RasterOp op) {
  const auto* srcImage = dynamic_cast<const ImageSurface*>(&srcSurface);
  if (!srcImage) return;
  QImage& dst = drawTarget();
  const QImage& src = srcImage->shown();
  // Clipping to both images. Stories can give any coordinates, so the sums
  // are taken in 64 bits; what is left lies inside both images.
  std::int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy;
  if (op != RasterOp::Black) {
    if (SX < 0) X -= SX, W += SX, SX = 0;
    if (SY < 0) Y -= SY, H += SY, SY = 0;
    W = std::min<std::int64_t>(W, src.width() - SX);
    H = std::min<std::int64_t>(H, src.height() - SY);
  }
  if (X < 0) SX -= X, W += X, X = 0;
  if (Y < 0) SY -= Y, H += Y, Y = 0;
  W = std::min<std::int64_t>(W, dst.width() - X);
  H = std::min<std::int64_t>(H, dst.height() - Y);
  if (W <= 0 || H <= 0) return;
  x = static_cast<int>(X), y = static_cast<int>(Y), w = static_cast<int>(W), h = static_cast<int>(H);
  sx = static_cast<int>(SX), sy = static_cast<int>(SY);

  if (op == RasterOp::Black) {
    blackPixelRows(dst, x, y, w, h);
    notify(QRect(x, y, w, h));
    return;
  }
  // A copy within one image whose rectangles overlap reads from a copy.
  QImage detached;
  const QImage* from = &src;
  if (&src == &dst && !(sx == x && sy == y)) {
    detached = src.copy(sx, sy, w, h);
    from = &detached;
    sx = 0;
    sy = 0;
  }
  switch (op) {
    case RasterOp::Copy: copyPixelRows(*from, sx, sy, dst, x, y, w, h); break;
    case RasterOp::And: opPixelRows(*from, sx, sy, dst, x, y, w, h, [](auto a, auto b) { return a & b; }); break;
    case RasterOp::Or: opPixelRows(*from, sx, sy, dst, x, y, w, h, [](auto a, auto b) { return a | b; }); break;
    case RasterOp::Xor: opPixelRows(*from, sx, sy, dst, x, y, w, h, [](auto a, auto b) { return a ^ b; }); break;
    case RasterOp::InvertCopy: opPixelRows(*from, sx, sy, dst, x, y, w, h, [](auto a, auto) { return ~a; }); break;
    case RasterOp::Black: break;
  }
  notify(QRect(x, y, w, h));
}

void ImageSurface::paintPicture(const PicturePtr& picture, double x, double y) {
  if (!picture) return;
  QImage& target = drawTarget();
  QPainter p(&target);
  const QPoint at(static_cast<int>(std::round(toPixels(x))), static_cast<int>(std::round(toPixels(y))));
  p.drawImage(at, imageOf(*picture));
  notify(QRect(at, imageOf(*picture).size()));
}

Colour ImageSurface::pixel(int x, int y) const {
  const QImage& img = shown();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return -1;
  return fromQRgb(img.pixel(x, y));
}

void ImageSurface::refresh() {
  // A repaint shows the kept image: on a surface that does not keep drawing,
  // what was drawn since is gone from the screen.
  // On a surface that keeps its drawing (the screen during a transition)
  // every change has told its area, and only those areas are repainted.
  const bool whole = !keeps_;
  if (!keeps_ && !screenIsKept_) {
    screen_ = QImage();
    screenIsKept_ = true;
  }
  if (repaintNow) repaintNow(whole);
}

}  // namespace tova::qtp
