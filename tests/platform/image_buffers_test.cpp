// Image buffers used again: a surface's copy lands on a buffer another image
// let go of, a copy never shares pixels with its source, and a few of the
// buffers let go are kept.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "platform/qt/ImageBuffers.h"

namespace tova::qtp {
namespace {

QImage pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
  return img;
}

TEST(ImageBuffers, ACopyIsEqualButItsOwnAndReusesABufferLetGo) {
  const QImage source = pattern(300, 250);  // large enough to be kept ready
  QImage copy = bufferedCopy(source);
  EXPECT_EQ(copy, source);
  EXPECT_NE(copy.constBits(), source.constBits());
  EXPECT_TRUE(copy.isDetached());
  // Drawing on the copy leaves the source alone.
  copy.setPixel(3, 4, qRgb(1, 2, 3));
  EXPECT_NE(copy.pixel(3, 4), source.pixel(3, 4));
  EXPECT_EQ(source, pattern(300, 250));

  // Its buffer, once let go, carries the next image of its size.
  const uchar* buffer = copy.constBits();
  copy = QImage();
  QImage next = bufferedImage(300, 250);
  EXPECT_EQ(next.constBits(), buffer);
  // An image of another size gets a buffer of its own.
  QImage other = bufferedImage(301, 250);
  EXPECT_NE(other.constBits(), buffer);
  EXPECT_EQ(other.size(), QSize(301, 250));
}

TEST(ImageBuffers, FewOfTheBuffersLetGoAreKeptAndTakenFirst) {
  QImage held[6];
  for (QImage& img : held) img = bufferedImage(320, 240);
  std::vector<const uchar*> buffers;
  for (QImage& img : held) buffers.push_back(img.constBits());
  for (QImage& img : held) img = QImage();
  // Six let go, three kept (the last three).
  EXPECT_EQ(freeImageBuffers(), 3);
  // Taking two needs no new buffer, and they are full-size images.
  QImage a = bufferedImage(320, 240), b = bufferedImage(320, 240);
  EXPECT_EQ(freeImageBuffers(), 1);
  EXPECT_NE(std::find(buffers.begin() + 3, buffers.end(), a.constBits()), buffers.end());
  EXPECT_NE(std::find(buffers.begin() + 3, buffers.end(), b.constBits()), buffers.end());
  a.fill(qRgb(9, 9, 9));
  EXPECT_EQ(a.pixel(319, 239), qRgb(9, 9, 9));
  EXPECT_NE(a.constBits(), b.constBits());
}

TEST(ImageBuffers, AProgramThatRenewsWholeSetsKeepsMore) {
  keepFreeImageBuffers(6);
  QImage held[6];
  for (QImage& img : held) img = bufferedImage(200, 150);
  const uchar* first = held[0].constBits();
  for (QImage& img : held) img = QImage();
  EXPECT_EQ(freeImageBuffers(), 6);
  // The whole set comes back on the same buffers.
  for (QImage& img : held) img = bufferedImage(200, 150);
  EXPECT_EQ(freeImageBuffers(), 0);
  bool reused = false;
  for (const QImage& img : held) reused = reused || img.constBits() == first;
  EXPECT_TRUE(reused);
  for (QImage& img : held) img = QImage();
  // Back to the reader's few: the others go.
  keepFreeImageBuffers(3);
  EXPECT_EQ(freeImageBuffers(), 3);
}

}  // namespace
}  // namespace tova::qtp
