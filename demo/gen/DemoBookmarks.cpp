#include "DemoBookmarks.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace tova::demo {

namespace {
// The screen in pixels, and its layout in points (4/3 pixel each): five slot
// rows of 69 points, the page switch right of x = 435 between y = 105 and 245.
constexpr int kW = 705, kH = 472;
constexpr double kPx = 4.0 / 3.0;

QImage drawScreen(bool second) {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kH);
  sky.setColorAt(0.0, second ? QColor(24, 18, 40) : QColor(12, 22, 44));
  sky.setColorAt(1.0, QColor(4, 6, 14));
  p.fillRect(img.rect(), sky);
  // A thin rule between the slot rows, in the gap above each row's first
  // line (the rows' text starts 12 points into the row).
  p.setPen(QPen(QColor(90, 110, 150), 1));
  for (int i = 1; i <= 4; ++i) {
    const double y = (69 * i + 4) * kPx;
    p.drawLine(QPointF(12, y), QPointF(435 * kPx - 12, y));
  }
  // Each row's slot number at its left, before the row's blanks: 1 to 5 on
  // the first screen, 6 to 10 on the second.
  QFont number("IPAPMincho");
  number.setPixelSize(22);
  number.setBold(true);
  p.setFont(number);
  p.setPen(QColor(150, 170, 210));
  for (int i = 1; i <= 5; ++i) {
    const QRectF cell(6, (69 * (i - 1) + 12) * kPx, 40, 24);
    p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, QString::number(second ? 5 + i : i));
  }
  // The page switch: a ribbon like a bookmark's, with the other page's slots.
  const QRectF ribbon(445 * kPx, 110 * kPx, 80, 130 * kPx);
  p.setPen(Qt::NoPen);
  p.setBrush(second ? QColor(120, 40, 60) : QColor(40, 70, 130));
  QPolygonF shape;
  shape << ribbon.topLeft() << ribbon.topRight() << ribbon.bottomRight()
        << QPointF(ribbon.center().x(), ribbon.bottom() - 22) << ribbon.bottomLeft();
  p.drawPolygon(shape);
  QFont font("IPAPMincho");
  font.setPixelSize(18);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(230, 230, 240));
  p.drawText(ribbon.adjusted(0, 20, 0, -60), Qt::AlignHCenter | Qt::AlignTop,
             second ? QString::fromUtf8("しおり\n1～5") : QString::fromUtf8("しおり\n6～10"));
  // A small lighthouse glow in the corner, like the story's.
  QRadialGradient glow(QPointF(kW - 50, kH - 50), 60);
  glow.setColorAt(0.0, QColor(255, 240, 190, 160));
  glow.setColorAt(1.0, QColor(255, 240, 190, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(kW - 50, kH - 50), 60, 60);
  return img;
}
}  // namespace

bool writeBookmarkAssets(const std::string& dataDir, std::string& why) {
  const QDir dir(QString::fromStdString(dataDir));
  if (!drawScreen(false).save(dir.filePath("siori.dat"), "BMP") ||
      !drawScreen(true).save(dir.filePath("siori2.dat"), "JPG", 90)) {
    why = "cannot write the bookmark screen pictures in " + dataDir;
    return false;
  }
  QFile record(dir.filePath("ch.dat"));
  if (!record.exists()) {
    if (!record.open(QIODevice::WriteOnly) || record.write("0,0,0\r\n") != 7) {
      why = "cannot write " + record.fileName().toStdString();
      return false;
    }
  }
  return true;
}

}  // namespace tova::demo
