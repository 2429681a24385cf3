#include "platform/qt/StoredPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace tova::qtp {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The nine dither rules. Tiles 1..8 run from 87.5 % white down to 8.3 %
// white and are what the dissolves step through; tile 9 is sparser still.
bool pattern1IsWhite(int n, int x, int y) {
  switch (n) {
    case 1:  // black only on a sparse diagonal lattice
      return !((y % 4 == 0 && x % 4 == 0) || (y % 4 == 2 && x % 4 == 2));
    case 2:  // every other pixel black on every other row
      return !((y % 4 == 0 && x % 2 == 0) || (y % 4 == 2 && x % 2 == 1));
    case 3:
      return (x + y) % 3 != 0;
    case 4:  // checkerboard
      return (x + y) % 2 == 0;
    case 5:
      return (x + y) % 3 == 0;
    case 6:
      return (y % 4 == 0 && x % 2 == 1) || (y % 4 == 2 && x % 2 == 0);
    case 7:
      return (y % 4 == 0 && x % 4 == 2) || (y % 4 == 2 && x % 4 == 0);
    case 8:
      return (y % 6 == 2 && x % 4 == 0) || (y % 6 == 5 && x % 4 == 2);
    case 9:
      return (y % 8 == 2 && x % 8 == 0) || (y % 8 == 6 && x % 8 == 4);
    default:
      return false;
  }
}

// A small fixed-seed generator (64-bit LCG, upper bits used), so the masks
// come out the same on every machine and every run.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  double next() {  // uniform in [0, 1)
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  std::uint64_t state_;
};

// Where a mask's cuts fall: the smallest, the quartiles, the median and the
// largest cut. The cut of the row of rank r (0 = smallest) is read off the
// straight lines between these five points.
struct CutSpread {
  double min, q1, median, q3, max;
};

constexpr CutSpread kPattern2Spread{126, 170, 194, 213, 298};
constexpr CutSpread kPattern2bSpread{2, 87, 106, 130, 174};

double quantile(const CutSpread& s, double p) {
  const std::array<double, 5> at{s.min, s.q1, s.median, s.q3, s.max};
  const double pos = std::clamp(p, 0.0, 1.0) * 4.0;
  const int seg = std::min(3, static_cast<int>(pos));
  const double t = pos - seg;
  return at[seg] + (at[seg + 1] - at[seg]) * t;
}

// The cut of every row. The rows' order comes from a wandering value (a
// damped random walk, so neighbouring rows tend to lie close together and
// form streaks) plus per-row noise (so the streaks are torn, not smooth).
// The rows are then ranked by that value and the row of rank r gets the
// r-th cut of the spread, which fixes the spread exactly whatever the walk
// did.
void makeCuts(const CutSpread& spread, std::uint64_t seed, int (&cuts)[kPattern2Height]) {
  constexpr int rows = kPattern2Height;
  Lcg rng(seed);
  std::array<double, rows> wander{};
  double walk = 0.0;
  for (int y = 0; y < rows; ++y) {
    walk = 0.88 * walk + (rng.next() - 0.5);
    wander[y] = walk + 0.7 * (rng.next() - 0.5);
  }
  std::array<int, rows> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return wander[a] < wander[b]; });
  for (int rank = 0; rank < rows; ++rank) {
    const double p = static_cast<double>(rank) / (rows - 1);
    cuts[order[rank]] = static_cast<int>(std::lround(quantile(spread, p)));
  }
}

}  // namespace

QImage makePattern1(int n) {
  if (n < 1 || n > kPattern1Count) return {};
  QImage img(kPattern1Size, kPattern1Size, QImage::Format_RGB32);
  for (int y = 0; y < kPattern1Size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kPattern1Size; ++x) row[x] = pattern1IsWhite(n, x, y) ? kWhite : kBlack;
  }
  return img;
}

QImage makePattern2(bool second) {
  int cuts[kPattern2Height];
  if (second)
    makeCuts(kPattern2bSpread, 0x7A0E2B1DC95F3ULL, cuts);
  else
    makeCuts(kPattern2Spread, 0x51C3A9E47D0B6ULL, cuts);

  // The left-to-right mask keeps the new picture (white) left of the cut;
  // the right-to-left one keeps it right of the cut.
  const QRgb before = second ? kBlack : kWhite;
  const QRgb after = second ? kWhite : kBlack;
  QImage img(kPattern2Width, kPattern2Height, QImage::Format_RGB32);
  for (int y = 0; y < kPattern2Height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kPattern2Width; ++x) row[x] = x < cuts[y] ? before : after;
  }
  return img;
}

namespace {

void drawStripButton(QPainter& p, const QRect& r, const QString& label, const QFont& font) {
  const QRectF oval = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);

  QLinearGradient body(oval.topLeft(), oval.bottomLeft());
  body.setColorAt(0.0, QColor(0x7C, 0xA8, 0xF4));
  body.setColorAt(0.45, QColor(0x34, 0x68, 0xDA));
  body.setColorAt(1.0, QColor(0x16, 0x38, 0x9A));
  p.setPen(QPen(QColor(0x0A, 0x1E, 0x5C), 1.5));
  p.setBrush(body);
  p.drawEllipse(oval);

  // A soft sheen across the upper half gives the button its rounded look.
  const QRectF sheen(oval.left() + oval.width() * 0.15, oval.top() + 2.5, oval.width() * 0.7,
                     oval.height() * 0.38);
  QLinearGradient gloss(sheen.topLeft(), sheen.bottomLeft());
  gloss.setColorAt(0.0, QColor(255, 255, 255, 90));
  gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  p.drawEllipse(sheen);

  p.setFont(font);
  p.setPen(QColor(0x08, 0x18, 0x48));
  p.drawText(oval.translated(1, 1), Qt::AlignCenter, label);
  p.setPen(QColor(0xFF, 0xFF, 0xFF));
  p.drawText(oval, Qt::AlignCenter, label);
}

}  // namespace

QImage makeReadBackStrip() {
  QImage img(kStripWidth, kStripHeight, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  // Dark graphite panel, so the strip reads as one control over any picture.
  QLinearGradient panel(0, 0, 0, kStripHeight);
  panel.setColorAt(0.0, QColor(0x34, 0x34, 0x38));
  panel.setColorAt(1.0, QColor(0x18, 0x18, 0x1B));
  p.fillRect(img.rect(), panel);
  p.setPen(QColor(0x5A, 0x5A, 0x60));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, kStripWidth - 1, kStripHeight - 1));

  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(15);
  font.setBold(true);

  drawStripButton(p, kStripPrevButton, QStringLiteral("前ページ"), font);
  drawStripButton(p, kStripBackButton, QStringLiteral("戻る"), font);
  drawStripButton(p, kStripNextButton, QStringLiteral("先ページ"), font);

  // The page box stays plain and flat: the page numbers are printed on it
  // in black afterwards and must read clearly.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(kStripPageBox, QColor(0xB8, 0xB8, 0xB8));
  p.setPen(QColor(0x70, 0x70, 0x70));
  p.setBrush(Qt::NoBrush);
  p.drawRect(kStripPageBox.adjusted(0, 0, -1, -1));
  p.end();
  return img;
}

QImage makeWindowIcon() {
  // Drawn pixel by pixel from the palette, never antialiased: every pixel
  // must be one of the 16 colours.
  constexpr QRgb navy = kVgaPalette[4];
  constexpr QRgb maroon = kVgaPalette[1];
  constexpr QRgb silver = kVgaPalette[7];
  constexpr QRgb grey = kVgaPalette[8];
  constexpr QRgb yellow = kVgaPalette[11];
  constexpr QRgb white = kVgaPalette[15];
  constexpr QRgb teal = kVgaPalette[6];

  QImage img(kIconSize, kIconSize, QImage::Format_RGB32);
  img.fill(navy);
  auto put = [&](int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < kIconSize && y < kIconSize)
      reinterpret_cast<QRgb*>(img.scanLine(y))[x] = c;
  };

  // Crescent moon: a disc with a smaller disc cut out of its upper right.
  for (int y = 0; y < 18; ++y)
    for (int x = 12; x < 32; ++x) {
      const int dx = x - 21, dy = y - 8;
      const int ex = x - 24, ey = y - 6;
      if (dx * dx + dy * dy <= 42 && ex * ex + ey * ey > 30) put(x, y, yellow);
    }

  // Stars: a four-pointed one and a few single points.
  put(6, 5, white);
  put(5, 5, silver);
  put(7, 5, silver);
  put(6, 4, silver);
  put(6, 6, silver);
  put(2, 11, white);
  put(11, 2, white);
  put(29, 15, white);
  put(13, 12, silver);

  // Open book: two pages whose top edges rise from the spine and fall to
  // the outer corners, a binding below, and lines of text on each page.
  const int spineL = 15, spineR = 16;
  auto pageTop = [&](int x) {
    const int d = x <= spineL ? spineL - x : x - spineR;  // 0 at the spine, 13 at the edge
    static const int kTop[14] = {21, 20, 19, 19, 18, 18, 18, 18, 18, 18, 18, 19, 19, 20};
    return kTop[std::min(d, 13)];
  };
  for (int x = 2; x <= 29; ++x) {
    const int d = x <= spineL ? spineL - x : x - spineR;
    const int bottom = 28 - (d >= 11 ? 1 : 0);
    for (int y = pageTop(x); y <= bottom; ++y) put(x, y, d <= 1 ? silver : white);
    put(x, bottom + 1, maroon);  // binding
    put(x, bottom + 2, d >= 12 ? navy : maroon);
  }
  put(1, 28, maroon);
  put(30, 28, maroon);
  for (int y = 22; y <= 29; ++y) {  // the fold
    put(spineL, y, grey);
    put(spineR, y, grey);
  }
  for (int row : {21, 23, 25}) {
    for (int x = 4; x <= 12; ++x) put(x, row, (x == 9) ? white : teal);
    for (int x = 19; x <= 27; ++x) put(x, row, (x == 23) ? white : teal);
  }
  return img;
}

}  // namespace tova::qtp
