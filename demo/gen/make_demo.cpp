// tova_make_demo <outdir> <scenario.txt>
//
// Builds the demo story's data folder <outdir>/tova_data: four background
// pictures drawn here by code, in the file kinds a real data folder holds
// (24-bit BMP, JPEG, JPEG under another extension, 8-bit palette BMP), and
// the scenario file tovalune.dat converted from its UTF-8 source into code
// page 932 with CR LF line ends, as the reader expects.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRegion>
#include <QString>

#include <iconv.h>

#include "DemoBookmarks.h"
#include "DemoSounds.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The backgrounds are made at the size of the text screen's drawing area
// (the inside of Picture1's border), so they fill it without a strip at the
// right or rows lost at the bottom.
constexpr int kW = 693;
constexpr int kH = 463;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "tova_make_demo: %s\n", what.c_str());
  std::exit(1);
}

// Fixed-seed generator: the demo pictures come out the same on every build.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed) {}
  double next() {  // uniform in [0, 1)
    s_ = s_ * 1664525u + 1013904223u;
    return (s_ >> 8) * (1.0 / 16777216.0);
  }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint32_t s_;
};

void sprinkleStars(QPainter& p, Rng& rng, int count, double maxY) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const double x = rng.range(0, kW), y = rng.range(0, maxY);
    // Fainter towards the horizon, where the sky is brighter.
    const double fade = 1.0 - 0.6 * (y / maxY);
    const int a = static_cast<int>(rng.range(90, 255) * fade);
    const double r = rng.next() < 0.08 ? 1.4 : 0.7;
    p.setBrush(QColor(255, 250, 235, a));
    p.drawEllipse(QPointF(x, y), r, r);
    if (r > 1.0) {  // a few bright ones get a small glint
      p.setPen(QPen(QColor(255, 250, 235, a / 3), 0.8));
      p.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
      p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
      p.setPen(Qt::NoPen);
    }
  }
}

void crescent(QPainter& p, QPointF centre, double r, QColor colour) {
  QRadialGradient glow(centre, r * 3.2);
  glow.setColorAt(0.0, QColor(colour.red(), colour.green(), colour.blue(), 70));
  glow.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, r * 3.2, r * 3.2);

  QPainterPath disc;
  disc.addEllipse(centre, r, r);
  QPainterPath bite;
  bite.addEllipse(centre + QPointF(r * 0.45, -r * 0.25), r * 0.9, r * 0.9);
  p.setBrush(colour);
  p.drawPath(disc.subtracted(bite));
}

// A lighthouse standing on the ground at (x, baseY): tapering white tower with
// red bands, a lit lantern and, when asked, the sweep of its beam.
void lighthouse(QPainter& p, double x, double baseY, double h, bool beam, QColor tower) {
  const double wBase = h * 0.22, wTop = h * 0.13;
  const double topY = baseY - h;
  if (beam) {
    QLinearGradient g(x, topY, x - 420, topY + 40);
    g.setColorAt(0.0, QColor(255, 240, 180, 120));
    g.setColorAt(1.0, QColor(255, 240, 180, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(QPolygonF({QPointF(x, topY - h * 0.12), QPointF(x - 460, topY - 50),
                             QPointF(x - 460, topY + 55), QPointF(x, topY - h * 0.04)}));
  }
  QPolygonF body({QPointF(x - wBase / 2, baseY), QPointF(x - wTop / 2, topY),
                  QPointF(x + wTop / 2, topY), QPointF(x + wBase / 2, baseY)});
  p.setPen(Qt::NoPen);
  p.setBrush(tower);
  p.drawPolygon(body);
  p.save();
  p.setClipRegion(QRegion(body.toPolygon()));
  p.setBrush(QColor(tower.red() * 7 / 10, tower.green() / 4, tower.blue() / 4));  // red bands
  for (double f : {0.25, 0.6}) p.drawRect(QRectF(x - wBase, topY + h * f, wBase * 2, h * 0.12));
  p.restore();
  // Gallery, lantern and roof.
  p.setBrush(QColor(40, 40, 48));
  p.drawRect(QRectF(x - wTop * 0.8, topY - 2, wTop * 1.6, 3));
  QRadialGradient lamp(QPointF(x, topY - h * 0.08), h * 0.25);
  lamp.setColorAt(0.0, QColor(255, 248, 210, 255));
  lamp.setColorAt(0.3, QColor(255, 220, 130, 160));
  lamp.setColorAt(1.0, QColor(255, 210, 120, 0));
  p.setBrush(lamp);
  p.drawEllipse(QPointF(x, topY - h * 0.08), h * 0.25, h * 0.25);
  p.setBrush(QColor(255, 244, 200));
  p.drawRect(QRectF(x - wTop * 0.45, topY - h * 0.14, wTop * 0.9, h * 0.12));
  p.setBrush(QColor(40, 40, 48));
  p.drawPolygon(QPolygonF({QPointF(x - wTop * 0.6, topY - h * 0.14),
                           QPointF(x, topY - h * 0.22), QPointF(x + wTop * 0.6, topY - h * 0.14)}));
}

// Night sky over the headland: deep blue fading to violet at the horizon,
// stars, a crescent moon and the lighthouse on its hill.
QImage drawSky() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kH);
  sky.setColorAt(0.0, QColor(6, 10, 34));
  sky.setColorAt(0.55, QColor(22, 30, 78));
  sky.setColorAt(0.85, QColor(58, 48, 104));
  sky.setColorAt(1.0, QColor(92, 66, 118));
  p.fillRect(img.rect(), sky);

  Rng rng(20240611u);
  sprinkleStars(p, rng, 260, 380);
  crescent(p, QPointF(500, 92), 30, QColor(255, 242, 196));

  // Faint band of high cloud across the moonlit part of the sky.
  for (int i = 0; i < 5; ++i) {
    QRadialGradient c(QPointF(380 + i * 55, 150 + (i % 2) * 10), 90);
    c.setColorAt(0.0, QColor(150, 150, 200, 28));
    c.setColorAt(1.0, QColor(150, 150, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(380 + i * 55, 150 + (i % 2) * 10), 110, 26);
  }

  // The headland, the sea beyond it and the tower.
  p.setBrush(QColor(16, 22, 52));
  p.drawRect(QRectF(0, 400, kW, 80));
  QPainterPath hill;
  hill.moveTo(0, kH);
  hill.lineTo(0, 420);
  hill.cubicTo(120, 360, 210, 330, 300, 338);
  hill.cubicTo(380, 346, 430, 395, 520, 420);
  hill.cubicTo(580, 436, 620, 440, kW, 442);
  hill.lineTo(kW, kH);
  hill.closeSubpath();
  p.setBrush(QColor(8, 10, 22));
  p.drawPath(hill);
  lighthouse(p, 268, 342, 120, true, QColor(214, 214, 226));
  return img;
}

// Sunset over calm water: a warm sky, the sun touching the horizon and its
// broken reflection across the sea.
QImage drawSea() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizon = 282;
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(54, 46, 110));
  sky.setColorAt(0.35, QColor(168, 82, 120));
  sky.setColorAt(0.7, QColor(240, 138, 92));
  sky.setColorAt(1.0, QColor(252, 200, 120));
  p.fillRect(QRectF(0, 0, kW, horizon), sky);

  // Long thin clouds lit from below.
  Rng rng(77031u);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 9; ++i) {
    const double y = rng.range(40, 200), x = rng.range(-60, 560), w = rng.range(120, 280);
    p.setBrush(QColor(255, 170 + static_cast<int>(y / 4), 150, 70));
    p.drawRoundedRect(QRectF(x, y, w, rng.range(4, 9)), 4, 4);
  }

  const QPointF sun(392, horizon + 6);
  QRadialGradient halo(sun, 170);
  halo.setColorAt(0.0, QColor(255, 236, 170, 200));
  halo.setColorAt(1.0, QColor(255, 200, 120, 0));
  p.setBrush(halo);
  p.drawEllipse(sun, 170, 170);
  p.save();
  p.setClipRect(QRectF(0, 0, kW, horizon));
  p.setBrush(QColor(255, 240, 190));
  p.drawEllipse(sun, 34, 34);
  p.restore();

  QLinearGradient sea(0, horizon, 0, kH);
  sea.setColorAt(0.0, QColor(120, 78, 110));
  sea.setColorAt(0.3, QColor(50, 46, 92));
  sea.setColorAt(1.0, QColor(14, 20, 48));
  p.fillRect(QRectF(0, horizon, kW, kH - horizon), sea);

  // The sun's path on the water: short bright dashes, wider and sparser
  // towards the viewer.
  for (double y = horizon + 2; y < kH; y += 3 + (y - horizon) / 40) {
    const double spread = 20 + (y - horizon) * 0.8;
    const int dashes = 3 + static_cast<int>((y - horizon) / 40);
    for (int i = 0; i < dashes; ++i) {
      const double x = sun.x() + rng.range(-spread, spread);
      const double len = rng.range(6, 16 + (y - horizon) / 6);
      const int a = static_cast<int>(220 - (y - horizon) * 0.7);
      p.setBrush(QColor(255, 214, 150, std::max(a, 40)));
      p.drawRect(QRectF(x - len / 2, y, len, 1.5));
    }
  }

  // A small boat far out.
  p.setBrush(QColor(30, 22, 40));
  p.drawPolygon(QPolygonF({QPointF(150, horizon + 14), QPointF(186, horizon + 14),
                           QPointF(180, horizon + 20), QPointF(156, horizon + 20)}));
  p.drawRect(QRectF(167, horizon - 12, 2, 26));
  p.drawPolygon(QPolygonF({QPointF(169, horizon - 11), QPointF(184, horizon + 11),
                           QPointF(169, horizon + 11)}));
  return img;
}

// A small bedroom at night: papered wall, plank floor, a window onto the
// moonlit harbour, a bed and a lamp with a warm glow.
QImage drawRoom() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double floorY = 340;
  QLinearGradient wall(0, 0, 0, floorY);
  wall.setColorAt(0.0, QColor(96, 78, 70));
  wall.setColorAt(1.0, QColor(150, 120, 96));
  p.fillRect(QRectF(0, 0, kW, floorY), wall);
  p.setPen(QPen(QColor(120, 98, 84), 1));
  for (int x = 16; x < kW; x += 32) p.drawLine(QPointF(x, 0), QPointF(x, floorY));

  // Floor planks in perspective.
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 8; ++i) {
    const double y0 = floorY + i * 18 + i * i * 1.2;
    const double y1 = floorY + (i + 1) * 18 + (i + 1) * (i + 1) * 1.2;
    p.setBrush(i % 2 ? QColor(104, 70, 44) : QColor(116, 80, 50));
    p.drawRect(QRectF(0, y0, kW, y1 - y0));
  }
  p.setBrush(QColor(70, 48, 34));
  p.drawRect(QRectF(0, floorY - 8, kW, 8));  // skirting board

  // Window with the night outside.
  const QRectF win(360, 60, 200, 170);
  QLinearGradient night(win.topLeft(), win.bottomLeft());
  night.setColorAt(0.0, QColor(10, 16, 46));
  night.setColorAt(1.0, QColor(40, 44, 96));
  p.setBrush(night);
  p.drawRect(win);
  p.save();
  p.setClipRect(win);
  Rng rng(5151u);
  for (int i = 0; i < 40; ++i) {
    p.setBrush(QColor(255, 250, 230, static_cast<int>(rng.range(80, 230))));
    p.drawEllipse(QPointF(rng.range(win.left(), win.right()), rng.range(win.top(), win.top() + 110)),
                  0.8, 0.8);
  }
  crescent(p, QPointF(512, 100), 14, QColor(255, 242, 196));
  p.setBrush(QColor(14, 18, 40));
  p.drawRect(QRectF(win.left(), 196, win.width(), 40));  // sea
  lighthouse(p, 398, 200, 44, false, QColor(190, 190, 205));
  p.restore();
  p.setPen(QPen(QColor(236, 226, 206), 7));
  p.setBrush(Qt::NoBrush);
  p.drawRect(win);
  p.drawLine(QPointF(win.center().x(), win.top()), QPointF(win.center().x(), win.bottom()));
  p.drawLine(QPointF(win.left(), win.center().y()), QPointF(win.right(), win.center().y()));

  // Curtains.
  p.setPen(Qt::NoPen);
  for (int side = 0; side < 2; ++side) {
    const double x0 = side ? win.right() - 10 : win.left() - 40;
    QLinearGradient cg(x0, 0, x0 + 50, 0);
    cg.setColorAt(0.0, QColor(60, 90, 120));
    cg.setColorAt(0.5, QColor(90, 130, 160));
    cg.setColorAt(1.0, QColor(60, 90, 120));
    p.setBrush(cg);
    QPainterPath c;
    c.moveTo(x0, 44);
    c.lineTo(x0 + 50, 44);
    c.cubicTo(x0 + 44, 150, x0 + 58, 220, x0 + 40, 262);
    c.lineTo(x0 + 6, 262);
    c.cubicTo(x0 + 14, 200, x0 - 6, 140, x0, 44);
    p.drawPath(c);
  }
  p.setBrush(QColor(80, 60, 40));
  p.drawRect(QRectF(win.left() - 50, 38, win.width() + 100, 8));  // rail

  // Bed.
  p.setBrush(QColor(88, 58, 40));
  p.drawRect(QRectF(40, 250, 14, 150));  // headboard post
  p.drawRect(QRectF(40, 250, 110, 16));
  p.setBrush(QColor(214, 206, 228));
  p.drawRoundedRect(QRectF(54, 300, 270, 56), 10, 10);  // mattress
  p.setBrush(QColor(120, 140, 190));
  p.drawRoundedRect(QRectF(110, 292, 220, 70), 14, 14);  // quilt
  p.setBrush(QColor(240, 236, 244));
  p.drawRoundedRect(QRectF(62, 284, 62, 26), 10, 10);  // pillow
  p.setBrush(QColor(70, 46, 32));
  p.drawRect(QRectF(60, 356, 10, 40));
  p.drawRect(QRectF(310, 356, 10, 40));

  // Bedside table and lamp, whose light warms the wall.
  QRadialGradient glow(QPointF(470, 270), 230);
  glow.setColorAt(0.0, QColor(255, 210, 140, 120));
  glow.setColorAt(1.0, QColor(255, 200, 120, 0));
  p.setBrush(glow);
  p.drawEllipse(QPointF(470, 270), 230, 230);
  p.setBrush(QColor(92, 62, 40));
  p.drawRect(QRectF(420, 310, 100, 14));
  p.drawRect(QRectF(428, 324, 10, 60));
  p.drawRect(QRectF(502, 324, 10, 60));
  p.setBrush(QColor(60, 50, 44));
  p.drawRect(QRectF(466, 276, 8, 34));
  p.setBrush(QColor(255, 226, 160));
  p.drawPolygon(QPolygonF({QPointF(446, 278), QPointF(494, 278), QPointF(484, 242),
                           QPointF(456, 242)}));
  return img;
}

// The harbour town at night in flat colours (few enough for a 256-colour
// palette without dithering): houses climbing the slope with lit windows,
// the quay and the lighthouse on the hill above.
QImage drawTown() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Sky in a few flat bands.
  const QColor bands[] = {QColor(10, 14, 40), QColor(16, 22, 56), QColor(24, 30, 72),
                          QColor(34, 38, 86), QColor(46, 46, 98)};
  for (int i = 0; i < 5; ++i) p.fillRect(QRect(0, i * 60, kW, 60), bands[i]);
  Rng rng(9090u);
  for (int i = 0; i < 120; ++i) {
    const int x = static_cast<int>(rng.range(0, kW)), y = static_cast<int>(rng.range(0, 250));
    p.fillRect(QRect(x, y, 1, 1), rng.next() < 0.5 ? QColor(255, 255, 240) : QColor(170, 170, 200));
  }
  // Moon (flat crescent).
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  QPainterPath moon;
  moon.addEllipse(QPointF(120, 70), 22, 22);
  QPainterPath bite;
  bite.addEllipse(QPointF(131, 62), 20, 20);
  p.setBrush(QColor(250, 236, 180));
  p.drawPath(moon.subtracted(bite));

  // Hill with the lighthouse.
  p.setBrush(QColor(20, 24, 34));
  p.drawPolygon(QPolygon({QPoint(380, 300), QPoint(470, 150), QPoint(540, 138), QPoint(kW, 170),
                          QPoint(kW, 300)}));
  p.setBrush(QColor(210, 210, 220));
  p.drawPolygon(QPolygon({QPoint(510, 146), QPoint(515, 92), QPoint(529, 92), QPoint(534, 146)}));
  p.setBrush(QColor(170, 40, 40));
  p.drawRect(QRect(512, 112, 20, 8));
  p.setBrush(QColor(255, 236, 150));
  p.drawRect(QRect(514, 80, 16, 12));
  p.setBrush(QColor(40, 40, 48));
  p.drawPolygon(QPolygon({QPoint(510, 80), QPoint(522, 70), QPoint(534, 80)}));
  // The beam: a pale wedge with a brighter core, sweeping over the town.
  p.setBrush(QColor(96, 96, 122));
  p.drawPolygon(QPolygon({QPoint(514, 82), QPoint(250, 58), QPoint(250, 98), QPoint(514, 89)}));
  p.setBrush(QColor(150, 146, 140));
  p.drawPolygon(QPolygon({QPoint(514, 84), QPoint(330, 72), QPoint(330, 86), QPoint(514, 88)}));

  // Sea and quay.
  p.setBrush(QColor(12, 18, 44));
  p.drawRect(QRect(0, 300, kW, 180));
  p.setBrush(QColor(30, 40, 80));
  for (int y = 312; y < 470; y += 14)
    for (int i = 0; i < 6; ++i)
      p.drawRect(QRect(static_cast<int>(rng.range(0, kW - 40)), y, static_cast<int>(rng.range(14, 40)), 2));
  p.setBrush(QColor(62, 58, 64));
  p.drawRect(QRect(0, 410, kW, 70));
  p.setBrush(QColor(44, 40, 46));
  p.drawRect(QRect(0, 410, kW, 6));

  // Houses: rows climbing the slope, back rows darker.
  const QColor walls[] = {QColor(74, 64, 80), QColor(90, 76, 72), QColor(64, 72, 92),
                          QColor(96, 86, 96)};
  const QColor roofs[] = {QColor(120, 44, 44), QColor(44, 64, 100), QColor(60, 60, 66),
                          QColor(110, 76, 40)};
  const QColor lit(255, 214, 120), dark(30, 30, 44);
  for (int row = 0; row < 3; ++row) {
    const int base = 330 + row * 40;
    int x = -20 + row * 17;
    while (x < (row == 0 ? 420 : kW)) {
      const int w = 46 + static_cast<int>(rng.range(0, 36));
      const int h = 40 + static_cast<int>(rng.range(0, 30));
      const int k = static_cast<int>(rng.range(0, 4)) % 4;
      p.setBrush(walls[k]);
      p.drawRect(QRect(x, base - h, w, h));
      p.setBrush(roofs[(k + row) % 4]);
      p.drawPolygon(QPolygon({QPoint(x - 4, base - h), QPoint(x + w / 2, base - h - 20),
                              QPoint(x + w + 4, base - h)}));
      for (int wy = base - h + 10; wy < base - 14; wy += 18)
        for (int wx = x + 8; wx < x + w - 12; wx += 16) {
          p.setBrush(rng.next() < 0.45 ? lit : dark);
          p.drawRect(QRect(wx, wy, 8, 9));
        }
      x += w + 6;
    }
  }
  return img;
}

void save(const QImage& img, const QString& path, const char* format, int quality = -1) {
  if (!img.save(path, format, quality)) fail("cannot write " + path.toStdString());
}

// ---------------------------------------------------------------------------
// Sprites, the lamp room and the calibration picture, for the picture
// commands of the story.
//
// A sprite comes as two pictures of the same size. The sprite itself is
// black wherever it is transparent; its mask is pure white there and pure
// black where the figure stands. The reader ANDs the mask into the background
// and then XORs the sprite over it, so both must be exact: they are written
// as 24-bit bitmaps (a JPEG would smear the black and white), and the figure's
// soft edge is cut at half coverage into a hard one.

void writeSprite(const QImage& figure, const QString& spritePath, const QString& maskPath) {
  QImage sprite(figure.size(), QImage::Format_RGB32);
  QImage mask(figure.size(), QImage::Format_RGB32);
  for (int y = 0; y < figure.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(figure.constScanLine(y));
    auto* s = reinterpret_cast<QRgb*>(sprite.scanLine(y));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < figure.width(); ++x) {
      const QRgb px = in[x];  // ARGB32, not premultiplied
      if (qAlpha(px) >= 128) {
        s[x] = qRgb(qRed(px), qGreen(px), qBlue(px));
        m[x] = qRgb(0, 0, 0);
      } else {
        s[x] = qRgb(0, 0, 0);
        m[x] = qRgb(255, 255, 255);
      }
    }
  }
  save(sprite, spritePath, "BMP");
  save(mask, maskPath, "BMP");
}

// The lighthouse keeper's granddaughter, 150 x 300, facing the viewer in the
// moonlight: shoulder-length hair, a red scarf and a navy coat.
QImage drawGirl() {
  QImage img(150, 300, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // Legs and shoes.
  p.setBrush(QColor(40, 38, 52));
  p.drawRect(QRectF(56, 236, 14, 52));
  p.drawRect(QRectF(80, 236, 14, 52));
  p.setBrush(QColor(92, 52, 40));
  p.drawRoundedRect(QRectF(50, 284, 24, 12), 5, 5);
  p.drawRoundedRect(QRectF(76, 284, 24, 12), 5, 5);

  // Hair falling behind the shoulders.
  const QColor hair(58, 40, 38);
  p.setBrush(hair);
  QPainterPath back;
  back.moveTo(40, 60);
  back.cubicTo(34, 90, 36, 112, 44, 124);
  back.lineTo(106, 124);
  back.cubicTo(114, 112, 116, 90, 110, 60);
  back.closeSubpath();
  p.drawPath(back);

  // Coat: a flared shape from the shoulders down, with sleeves.
  QLinearGradient coat(0, 96, 150, 240);
  coat.setColorAt(0.0, QColor(78, 92, 140));
  coat.setColorAt(1.0, QColor(44, 52, 88));
  p.setBrush(coat);
  QPainterPath body;
  body.moveTo(52, 98);
  body.cubicTo(40, 104, 36, 120, 34, 140);
  body.lineTo(26, 244);
  body.lineTo(124, 244);
  body.lineTo(116, 140);
  body.cubicTo(114, 120, 110, 104, 98, 98);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(QColor(60, 72, 116));
  p.drawRoundedRect(QRectF(20, 110, 18, 96), 8, 8);   // left sleeve
  p.drawRoundedRect(QRectF(112, 110, 18, 96), 8, 8);  // right sleeve
  p.setBrush(QColor(246, 222, 200));
  p.drawEllipse(QRectF(21, 200, 16, 14));  // hands
  p.drawEllipse(QRectF(113, 200, 16, 14));
  p.setBrush(QColor(214, 200, 150));
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(75, 140 + i * 24), 3, 3);  // buttons

  // Neck, scarf and face.
  p.setBrush(QColor(240, 214, 192));
  p.drawRect(QRectF(66, 82, 18, 18));
  p.setBrush(QColor(196, 58, 62));
  p.drawRoundedRect(QRectF(50, 92, 50, 16), 7, 7);
  p.drawRoundedRect(QRectF(84, 100, 14, 40), 5, 5);  // the hanging end
  p.setBrush(QColor(250, 226, 206));
  p.drawEllipse(QRectF(46, 24, 58, 66));

  // Fringe and the crown of the head.
  p.setBrush(hair);
  QPainterPath top;
  top.moveTo(42, 66);
  top.cubicTo(36, 26, 60, 12, 76, 14);
  top.cubicTo(96, 14, 116, 28, 108, 66);
  top.cubicTo(104, 50, 98, 42, 90, 38);
  top.cubicTo(84, 48, 70, 50, 58, 44);
  top.cubicTo(52, 50, 46, 56, 42, 66);
  top.closeSubpath();
  p.drawPath(top);

  // Eyes, cheeks and mouth.
  p.setBrush(QColor(50, 36, 40));
  p.drawEllipse(QRectF(60, 56, 7, 9));
  p.drawEllipse(QRectF(83, 56, 7, 9));
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QRectF(62, 57, 2.5, 2.5));
  p.drawEllipse(QRectF(85, 57, 2.5, 2.5));
  p.setBrush(QColor(240, 170, 170, 150));
  p.drawEllipse(QRectF(54, 68, 10, 6));
  p.drawEllipse(QRectF(86, 68, 10, 6));
  p.setPen(QPen(QColor(160, 80, 80), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(69, 70, 12, 8), 200 * 16, 140 * 16);
  return img;
}

// A ginger cat curled up asleep, 90 x 56.
QImage drawCat() {
  QImage img(90, 56, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor fur(206, 132, 72), dark(150, 86, 44);
  // Tail wrapped round the front.
  p.setPen(QPen(fur, 9, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath tail;
  tail.moveTo(74, 40);
  tail.cubicTo(84, 52, 40, 56, 20, 48);
  p.drawPath(tail);
  p.setPen(Qt::NoPen);
  p.setBrush(fur);
  p.drawEllipse(QRectF(18, 16, 64, 36));  // body
  p.drawEllipse(QRectF(4, 22, 30, 26));   // head
  p.drawPolygon(QPolygonF({QPointF(7, 28), QPointF(6, 12), QPointF(17, 23)}));    // ears
  p.drawPolygon(QPolygonF({QPointF(20, 22), QPointF(27, 9), QPointF(31, 25)}));
  p.setBrush(dark);
  for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(36 + i * 11, 18, 5, 16), 2, 2);  // stripes
  p.setPen(QPen(QColor(60, 36, 24), 1.4));
  p.drawLine(QPointF(10, 35), QPointF(16, 36));  // closed eyes
  p.drawLine(QPointF(21, 36), QPointF(27, 35));
  return img;
}

// The lamp room at the top of the tower: windows all round onto the night,
// the great lens in the middle with its light, the iron gallery rail.
QImage drawLensRoom() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor(26, 26, 36));

  // Window band: night sky over the sea, divided by iron mullions.
  const QRectF band(0, 60, kW, 250);
  QLinearGradient night(band.topLeft(), band.bottomLeft());
  night.setColorAt(0.0, QColor(8, 12, 40));
  night.setColorAt(0.75, QColor(30, 36, 86));
  night.setColorAt(1.0, QColor(16, 22, 50));
  p.fillRect(band, night);
  Rng rng(4242u);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 90; ++i) {
    p.setBrush(QColor(255, 250, 230, static_cast<int>(rng.range(70, 220))));
    p.drawEllipse(QPointF(rng.range(0, kW), rng.range(band.top(), band.top() + 150)), 0.8, 0.8);
  }
  p.setBrush(QColor(12, 18, 44));
  p.drawRect(QRectF(0, 250, kW, 60));  // the sea below the horizon
  p.setBrush(QColor(40, 40, 52));
  for (int x = 0; x <= kW; x += 128) p.drawRect(QRectF(x - 5, band.top(), 10, band.height()));
  p.drawRect(QRectF(0, band.top() - 6, kW, 10));
  p.drawRect(QRectF(0, band.bottom() - 4, kW, 10));

  // The beam going out over the sea to the left.
  QLinearGradient beam(320, 190, 0, 150);
  beam.setColorAt(0.0, QColor(255, 244, 200, 150));
  beam.setColorAt(1.0, QColor(255, 244, 200, 0));
  p.setBrush(beam);
  p.drawPolygon(QPolygonF({QPointF(320, 170), QPointF(0, 110), QPointF(0, 230), QPointF(320, 210)}));

  // The lens: a tall beehive of glass rings around the lamp.
  const QPointF centre(320, 200);
  QRadialGradient glow(centre, 190);
  glow.setColorAt(0.0, QColor(255, 240, 190, 200));
  glow.setColorAt(1.0, QColor(255, 220, 150, 0));
  p.setBrush(glow);
  p.drawEllipse(centre, 190, 190);
  for (int i = 0; i < 9; ++i) {
    const double y = 90 + i * 26;
    const double half = 70 - std::abs(i - 4) * 8;
    QLinearGradient ring(centre.x() - half, y, centre.x() + half, y);
    ring.setColorAt(0.0, QColor(150, 170, 170, 200));
    ring.setColorAt(0.5, QColor(255, 252, 230, 235));
    ring.setColorAt(1.0, QColor(150, 170, 170, 200));
    p.setBrush(ring);
    p.drawRoundedRect(QRectF(centre.x() - half, y, half * 2, 22), 8, 8);
  }
  p.setBrush(QColor(255, 250, 220));
  p.drawEllipse(centre, 16, 16);  // the lamp

  // Floor and the gallery rail in the foreground.
  QLinearGradient floor(0, 320, 0, kH);
  floor.setColorAt(0.0, QColor(54, 50, 56));
  floor.setColorAt(1.0, QColor(24, 22, 28));
  p.fillRect(QRectF(0, 318, kW, kH - 318), floor);
  p.setBrush(QColor(70, 66, 74));
  p.drawRect(QRectF(200, 300, 240, 24));  // the lens pedestal
  p.setBrush(QColor(20, 20, 26));
  p.drawRect(QRectF(0, 384, kW, 8));
  for (int x = 10; x < kW; x += 40) p.drawRect(QRectF(x, 384, 5, 96));
  return img;
}

// The calibration picture "jpcheck.dat": a JPEG under another name, light
// down to its bottom row, so that a decoder which leaves the bottom rows of a
// picture black shows it at (50, 97..99).
QImage drawCalibration() {
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(QColor(255, 255, 255));
  return img;
}

void writePictureAssets(const QDir& dir) {
  writeSprite(drawGirl(), dir.filePath("chara_girl.bmp"), dir.filePath("chara_girl_m.bmp"));
  writeSprite(drawCat(), dir.filePath("chara_cat.bmp"), dir.filePath("chara_cat_m.bmp"));
  save(drawLensRoom(), dir.filePath("bg_lens.jpg"), "JPG", 90);
  save(drawCalibration(), dir.filePath("jpcheck.dat"), "JPG", 95);
}

// Reads the UTF-8 scenario source and writes it in code page 932 with CR LF
// after every line. A character that code page 932 cannot hold stops the
// build with its line number, rather than slipping through as a "?".
void writeScenario(const std::string& sourcePath, const std::string& outPath) {
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) fail("cannot read " + sourcePath);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) fail("iconv has no CP932 conversion");

  std::string out;
  std::istringstream lines(source);
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string encoded(line.size() * 2 + 4, '\0');
    char* inPtr = line.data();
    size_t inLeft = line.size();
    char* outPtr = encoded.data();
    size_t outLeft = encoded.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      const size_t column = line.size() - inLeft;
      fail(sourcePath + ":" + std::to_string(lineNo) + ": byte " + std::to_string(column + 1) +
           ": " + (errno == EILSEQ ? "character not in code page 932" : std::strerror(errno)));
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    encoded.resize(encoded.size() - outLeft);
    out += encoded;
    out += "\r\n";
  }
  iconv_close(cd);

  std::ofstream o(outPath, std::ios::binary | std::ios::trunc);
  o.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!o) fail("cannot write " + outPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tova_make_demo <outdir> <scenario.txt>\n");
    return 2;
  }
  // Only pictures are drawn: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QString dataDir = QDir(QString::fromLocal8Bit(argv[1])).filePath("tova_data");
  if (!QDir().mkpath(dataDir)) fail("cannot create " + dataDir.toStdString());
  const QDir dir(dataDir);

  save(drawSky(), dir.filePath("bg_sky.bmp"), "BMP");
  save(drawSea(), dir.filePath("bg_sea.jpg"), "JPG", 90);
  save(drawRoom(), dir.filePath("bg_room.dat"), "JPG", 90);  // a JPEG under another name
  save(drawTown().convertToFormat(QImage::Format_Indexed8), dir.filePath("bg_town.bmp"), "BMP");
  writePictureAssets(dir);
  std::string soundError;
  if (!tova::demo::writeSoundAssets(dataDir.toStdString(), soundError)) fail(soundError);
  if (!tova::demo::writeBookmarkAssets(dataDir.toStdString(), soundError)) fail(soundError);

  writeScenario(argv[2], dir.filePath("tovalune.dat").toStdString());
  return 0;
}
