// tova_make_icons <outdir> <name>
//
// Draws the reader's application icon in the usual sizes of a desktop's icon
// theme, as <outdir>/hicolor/<n>x<n>/apps/<name>.png: the night sky of the
// window icon (a crescent moon, stars) over an open book, drawn smooth at
// each size rather than scaled from one picture.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage drawIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);  // drawn on a 256-unit square
  p.setPen(Qt::NoPen);

  // The sky: a rounded square, deep blue at the top, violet towards the book.
  QLinearGradient sky(0, 0, 0, 256);
  sky.setColorAt(0.0, QColor(10, 16, 52));
  sky.setColorAt(0.7, QColor(40, 44, 110));
  sky.setColorAt(1.0, QColor(84, 62, 128));
  p.setBrush(sky);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

  // The crescent moon with its glow.
  const QPointF moon(168, 82);
  QRadialGradient glow(moon, 90);
  glow.setColorAt(0.0, QColor(255, 236, 170, 90));
  glow.setColorAt(1.0, QColor(255, 236, 170, 0));
  p.setBrush(glow);
  p.drawEllipse(moon, 90, 90);
  QPainterPath disc;
  disc.addEllipse(moon, 46, 46);
  QPainterPath bite;
  bite.addEllipse(moon + QPointF(22, -16), 40, 40);
  p.setBrush(QColor(255, 232, 150));
  p.drawPath(disc.subtracted(bite));

  // Stars: one four-pointed, a few points.
  p.setBrush(QColor(255, 252, 235));
  QPainterPath star;
  const QPointF s(64, 62);
  star.moveTo(s + QPointF(0, -18));
  star.quadTo(s, s + QPointF(18, 0));
  star.quadTo(s, s + QPointF(0, 18));
  star.quadTo(s, s + QPointF(-18, 0));
  star.quadTo(s, s + QPointF(0, -18));
  p.drawPath(star);
  for (const QPointF& pt : {QPointF(104, 40), QPointF(40, 118), QPointF(212, 150), QPointF(112, 104)})
    p.drawEllipse(pt, 4.5, 4.5);

  // The open book: two pages rising from the spine, lines of text on each.
  auto page = [&](double dir) {
    QPainterPath path;
    path.moveTo(128, 236);
    path.cubicTo(128 + dir * 40, 214, 128 + dir * 80, 212, 128 + dir * 112, 222);
    path.lineTo(128 + dir * 112, 156);
    path.cubicTo(128 + dir * 80, 146, 128 + dir * 40, 148, 128, 170);
    path.closeSubpath();
    QLinearGradient paper(128, 0, 128 + dir * 112, 0);
    paper.setColorAt(0.0, QColor(214, 214, 230));
    paper.setColorAt(1.0, QColor(250, 250, 255));
    p.setBrush(paper);
    p.drawPath(path);
    p.setPen(QPen(QColor(120, 120, 160), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
      const double y = 176 + i * 14;
      p.drawLine(QPointF(128 + dir * 24, y + 2 - i * 0.5), QPointF(128 + dir * 92, y - 6 + i * 0.5));
    }
    p.setPen(Qt::NoPen);
  };
  page(-1);
  page(1);
  p.setBrush(QColor(150, 60, 60));
  p.drawRect(QRectF(124, 168, 8, 70));  // the spine
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tova_make_icons <outdir> <name>\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(dir) || !drawIcon(size).save(dir + QLatin1Char('/') + QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png"), "PNG")) {
      std::fprintf(stderr, "tova_make_icons: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
