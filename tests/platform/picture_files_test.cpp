// Picture files: bitmaps of every depth and JPEG recognised by their content
// whatever the extension, the Windows bitmap written for bookmarks, and the
// errors for files that are missing, are no picture of a story's formats or
// are far too large.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtGraphics.h"
#include "support/Harness.h"

namespace tova {
namespace {

namespace fs = std::filesystem;

void put16(std::string& b, unsigned v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A Windows bitmap written byte by byte: file header, 40-byte info header,
// palette (as B, G, R, 0), rows bottom-up padded to four bytes.
std::string bitmap(int w, int h, int bpp, const std::vector<Colour>& palette, const std::string& rowsBottomUp,
                   unsigned compression = 0) {
  std::string info;
  put32(info, 40);
  put32(info, static_cast<std::uint32_t>(w));
  put32(info, static_cast<std::uint32_t>(h));
  put16(info, 1);
  put16(info, static_cast<unsigned>(bpp));
  put32(info, compression);
  put32(info, static_cast<std::uint32_t>(rowsBottomUp.size()));
  put32(info, 2835);
  put32(info, 2835);
  put32(info, static_cast<std::uint32_t>(palette.size()));
  put32(info, 0);
  for (Colour c : palette) {
    const auto u = static_cast<std::uint32_t>(c);
    info.push_back(static_cast<char>((u >> 16) & 0xFF));
    info.push_back(static_cast<char>((u >> 8) & 0xFF));
    info.push_back(static_cast<char>(u & 0xFF));
    info.push_back(0);
  }
  std::string file = "BM";
  put32(file, static_cast<std::uint32_t>(14 + info.size() + rowsBottomUp.size()));
  put32(file, 0);
  put32(file, static_cast<std::uint32_t>(14 + info.size()));
  return file + info + rowsBottomUp;
}

// The test picture, 3 x 2: red green blue / white black grey.
constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080;
const std::vector<Colour> kPalette = {kBlack, kRed, kGreen, kBlue, kWhite, kGrey};
// Palette indices, top row first.
const int kTop[3] = {1, 2, 3};
const int kBottom[3] = {4, 0, 5};

std::string bitmap8() {
  std::string rows;
  for (const int* row : {kBottom, kTop}) {
    for (int x = 0; x < 3; ++x) rows.push_back(static_cast<char>(row[x]));
    rows.push_back(0);  // padding to four bytes
  }
  return bitmap(3, 2, 8, kPalette, rows);
}
std::string bitmap4() {
  std::string rows;
  for (const int* row : {kBottom, kTop}) {
    rows.push_back(static_cast<char>(row[0] << 4 | row[1]));
    rows.push_back(static_cast<char>(row[2] << 4));
    rows.append(2, '\0');
  }
  return bitmap(3, 2, 4, kPalette, rows);
}
std::string bitmap24() {
  std::string rows;
  for (const int* row : {kBottom, kTop}) {
    for (int x = 0; x < 3; ++x) {
      const auto u = static_cast<std::uint32_t>(kPalette[static_cast<std::size_t>(row[x])]);
      rows.push_back(static_cast<char>((u >> 16) & 0xFF));
      rows.push_back(static_cast<char>((u >> 8) & 0xFF));
      rows.push_back(static_cast<char>(u & 0xFF));
    }
    rows.append(3, '\0');  // 9 bytes padded to 12
  }
  return bitmap(3, 2, 24, {}, rows);
}
std::string bitmapRle8() {
  std::string rows;
  for (const int* row : {kBottom, kTop}) {
    for (int x = 0; x < 3; ++x) {
      rows.push_back(1);  // a run of one pixel
      rows.push_back(static_cast<char>(row[x]));
    }
    rows.append({0, 0});  // end of line
  }
  rows.append({0, 1});  // end of bitmap
  return bitmap(3, 2, 8, kPalette, rows, 1);
}

class PictureFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    folder.writeBytes(name, bytes);
    return (folder.data() / name).string();
  }
  int errorOf(const std::string& path) {
    try {
      pf.graphics.loadPicture(path);
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }
  // The picture as a slot shows it.
  std::unique_ptr<Surface> slotWith(const PicturePtr& p) {
    auto s = pf.graphics.createSurface("slot");
    s->setBorder(true);
    s->setAutoSize(true);
    s->setPicture(p);
    return s;
  }
  test::DataFolder folder;
  fake::FakePlatform pf;
};

TEST_F(PictureFiles, BitmapsOfEveryDepthLoadByContent) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      // The last two: the extension says nothing.
      {"eight.bmp", bitmap8()},  {"four.bmp", bitmap4()},    {"true.bmp", bitmap24()},
      {"rle.bmp", bitmapRle8()}, {"bitmap.jpg", bitmap24()}, {"BITMAP.DAT", bitmap8()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePtr p = pf.graphics.loadPicture(write(c.name, c.bytes));
    ASSERT_TRUE(p);
    auto slot = slotWith(p);
    ASSERT_EQ(slot->pixelWidth(), 3);
    ASSERT_EQ(slot->pixelHeight(), 2);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(slot->pixel(x, 0), kPalette[static_cast<std::size_t>(kTop[x])]) << "top " << x;
      EXPECT_EQ(slot->pixel(x, 1), kPalette[static_cast<std::size_t>(kBottom[x])]) << "bottom " << x;
    }
  }
}

TEST_F(PictureFiles, APictureWaitingInAHiddenSlotLetsGoOfItsPixelsUntilItIsLookedAt) {
  // A picture slot nobody sees keeps a JPEG as its file's bytes; the first
  // look decodes it again, to the very pixels it had when it was loaded.
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
  folder.writePicture("photo.jpg", img, "JPG");
  const std::string path = (folder.data() / "photo.jpg").string();
  const PicturePtr reference = pf.graphics.loadPicture(path);
  const QImage want = qtp::imageOf(*reference).copy();
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    const PicturePtr p = pf.graphics.loadPicture(path);
    const auto& picture = static_cast<const qtp::QtPicture&>(*p);
    auto slot = pf.graphics.createSurface("slot");
    slot->setVisible(false);
    slot->setBorder(false);
    slot->setAutoSize(true);
    slot->setPicture(p);
    EXPECT_FALSE(picture.pixelsHeld());
    ASSERT_EQ(slot->pixelWidth(), 64);
    ASSERT_EQ(slot->pixelHeight(), 48);
    auto other = pf.graphics.createSurface("screen");
    other->setBorder(false);
    other->setScale(ScaleMode::Pixels);
    other->move(0, 0, 64 * 15, 48 * 15);
    switch (way) {
      case 0: EXPECT_EQ(slot->pixel(63, 47), qtp::fromQRgb(want.pixel(63, 47))); break;
      case 1: other->blt(0, 0, 64, 48, *slot, 0, 0, RasterOp::Copy); break;
      case 2: slot->setVisible(true); break;
    }
    if (way == 1) {
      for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5) ASSERT_EQ(other->pixel(x, y), qtp::fromQRgb(want.pixel(x, y))) << x << "," << y;
    }
    for (int y = 0; y < 48; y += 3)
      for (int x = 0; x < 64; x += 3) ASSERT_EQ(slot->pixel(x, y), qtp::fromQRgb(want.pixel(x, y))) << x << "," << y;
    EXPECT_TRUE(picture.pixelsHeld());
  }
  // On a surface someone sees, the picture keeps its pixels; a bitmap of
  // true colours (no smaller as a file) keeps them in a hidden slot too.
  const PicturePtr shown = pf.graphics.loadPicture(path);
  auto visible = slotWith(shown);
  EXPECT_TRUE(static_cast<const qtp::QtPicture&>(*shown).pixelsHeld());
  const PicturePtr bitmap = pf.graphics.loadPicture(write("true.bmp", bitmap24()));
  auto hidden = pf.graphics.createSurface("slot");
  hidden->setVisible(false);
  hidden->setPicture(bitmap);
  EXPECT_TRUE(static_cast<const qtp::QtPicture&>(*bitmap).pixelsHeld());
}

TEST_F(PictureFiles, JpegLoadsWhateverItsName) {
  QImage img(32, 16, QImage::Format_RGB32);
  img.fill(qRgb(200, 40, 40));
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) img.setPixel(x, y, qRgb(20, 20, 220));
  folder.writePicture("photo.dat", img, "JPG");
  PicturePtr p = pf.graphics.loadPicture((folder.data() / "photo.dat").string());
  auto slot = slotWith(p);
  ASSERT_EQ(slot->pixelWidth(), 32);
  ASSERT_EQ(slot->pixelHeight(), 16);
  auto near = [](Colour got, int r, int g, int b) {
    return std::abs((got & 0xFF) - r) < 16 && std::abs(((got >> 8) & 0xFF) - g) < 16 &&
           std::abs(((got >> 16) & 0xFF) - b) < 16;
  };
  EXPECT_TRUE(near(slot->pixel(4, 8), 200, 40, 40)) << std::hex << slot->pixel(4, 8);
  EXPECT_TRUE(near(slot->pixel(28, 8), 20, 20, 220)) << std::hex << slot->pixel(28, 8);
}

TEST(PictureFormat, IsToldByTheFirstBytesAsTheDecodersTellIt) {
  const struct {
    std::string bytes;
    const char* format;  // nullptr: refused
  } cases[] = {
      {"BM\x36\x00", "bmp"},
      {"BM", "bmp"},
      {std::string("\xFF\xD8\xFF\xE0", 4), "jpeg"},
      {"GIF87a\x01", "gif"},
      {"GIF89a", "gif"},
      {"GIF88a", nullptr},
      {"B", nullptr},
      {"bm\x36", nullptr},
      {std::string("\xFF\xD9", 2), nullptr},
      {std::string("\x89PNG\r\n\x1a\n", 8), nullptr},
      {"P6\n3 2\n255\n", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const char* got = qtp::pictureFormatOf(c.bytes);
    if (!c.format) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.format);
    }
  }
}

TEST_F(PictureFiles, MissingAndUndecodableFiles) {
  EXPECT_EQ(errorOf((folder.data() / "nothere.bmp").string()), err::FileNotFound);
  EXPECT_EQ(errorOf(write("text.bmp", "this is a text file, not a picture\r\n")), err::InvalidPicture);
  EXPECT_EQ(errorOf(write("empty.jpg", "")), err::InvalidPicture);
  EXPECT_EQ(errorOf(write("header.bmp", bitmap8().substr(0, 20))), err::InvalidPicture);
  EXPECT_EQ(errorOf(folder.data().string()), err::FileNotFound);  // a folder is no picture
  // A GIF file, as old stories have them, loads (one red pixel).
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                        35);
  PicturePtr red = pf.graphics.loadPicture(write("red.bmp", gif));
  ASSERT_TRUE(red);
  EXPECT_EQ(qtp::imageOf(*red).pixel(0, 0), qRgb(255, 0, 0));
  // Only Windows bitmaps, JPEG and GIF files are a story's pictures; a PNG or
  // a PPM the toolkit could read is refused as undecodable.
  QImage small(3, 2, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  for (const char* format : {"PNG", "PPM"}) {
    SCOPED_TRACE(format);
    folder.writePicture("other.bmp", small, format);
    EXPECT_EQ(errorOf((folder.data() / "other.bmp").string()), err::InvalidPicture);
  }
  // A FIFO would block the decoder in open(); a device would never end.
  const std::string fifo = (folder.data() / "pipe.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(errorOf(fifo), err::FileNotFound);
  std::filesystem::create_symlink("/dev/zero", folder.data() / "zero.jpg");
  EXPECT_EQ(errorOf((folder.data() / "zero.jpg").string()), err::FileNotFound);
}

// An 8-bit run-length bitmap of any size that ends at once: a few bytes that
// decode to a whole picture of palette colour 0.
std::string emptyRleBitmap(int w, int h) { return bitmap(w, h, 8, {kGrey}, std::string({0, 1}), 1); }

TEST_F(PictureFiles, PicturesFarLargerThanAnyScreenAreRefusedBeforeDecoding) {
  constexpr int side = qtp::kMaxPictureSide;
  const struct {
    int w, h;
    bool loads;
  } cases[] = {
      {640, 480, true},    {side, 1, true},      {1, side, true},       {4096, 1024, true},
      {side + 1, 1, false}, {1, side + 1, false}, {4096, 1025, false},   {3000, 3000, false},
      {60000, 60000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::string path = write("big.bmp", emptyRleBitmap(c.w, c.h));
    if (c.loads) {
      PicturePtr p = pf.graphics.loadPicture(path);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->width(), c.w);
      EXPECT_EQ(p->height(), c.h);
    } else {
      EXPECT_EQ(errorOf(path), err::InvalidPicture);
    }
  }
  // A PNG header that asks for 10000 x 10000 pixels, with none after it.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x27\x10\0\0\x27\x10\x08\x02\0\0\0", 29);
  png += "\x35\x2c\xf5\x70";  // the header's checksum
  EXPECT_EQ(errorOf(write("huge.png", png)), err::InvalidPicture);
}

TEST_F(PictureFiles, SavedBitmapLoadsBackPixelForPixel) {
  auto s = pf.graphics.createSurface("pool");
  s->setBorder(false);
  s->move(0, 0, 7 * 15, 5 * 15);
  s->setBackColor(0x102030);
  s->setPicture(pf.graphics.loadPicture(write("src.bmp", bitmap24())));
  const std::string out = (folder.data() / "saved.bmp").string();
  pf.graphics.savePicture(s->currentImage(), out);

  std::ifstream in(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");

  auto back = slotWith(pf.graphics.loadPicture(out));
  ASSERT_EQ(back->pixelWidth(), 7);
  ASSERT_EQ(back->pixelHeight(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back->pixel(x, y), s->pixel(x, y)) << x << "," << y;
  EXPECT_EQ(back->pixel(6, 4), 0x102030);
  EXPECT_EQ(back->pixel(2, 0), kBlue);
  // Saving over an existing file replaces it and leaves nothing beside it.
  pf.graphics.savePicture(s->currentImage(), out);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder.data())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace tova
