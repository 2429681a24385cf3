#pragma once
// Pictures for the picture tests whose every pixel tells where it came from:
// red = x, green = y (both modulo 256), blue = a tag per picture. A pixel
// copied from the wrong place or the wrong picture never matches.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "seam/Surface.h"
#include "platform/qt/ImageSurface.h"

namespace tova::test {

inline Colour codedColour(int x, int y, int tag) { return (x & 0xFF) | ((y & 0xFF) << 8) | ((tag & 0xFF) << 16); }

inline QImage coded(int w, int h, int tag) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, tag);
  }
  return img;
}

inline QImage solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(rgb);
  return img;
}

inline PicturePtr picture(const QImage& img) { return qtp::makePicture(img); }

// A surface's current image as pixels, read as Colour values.
class Pixels {
 public:
  explicit Pixels(const Surface& s) : img_(qtp::imageOf(*s.currentImage())) {}
  explicit Pixels(QImage img) : img_(std::move(img)) {}
  int width() const { return img_.width(); }
  int height() const { return img_.height(); }
  Colour at(int x, int y) const { return qtp::fromQRgb(reinterpret_cast<const QRgb*>(img_.constScanLine(y))[x]); }
  const QImage& image() const { return img_; }

 private:
  QImage img_;
};

// Counts the pixels of the w x h area at the top left whose colour differs from
// want(x, y), and reports the first few.
inline int mismatches(const Pixels& p, int w, int h, const std::function<Colour(int, int)>& want,
                      const std::string& what) {
  int bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Colour got = p.at(x, y);
      const Colour expected = want(x, y);
      if (got != expected && bad++ < 3)
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << expected;
    }
  return bad;
}

}  // namespace tova::test
