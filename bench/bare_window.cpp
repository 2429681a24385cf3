// The floor under the start-up figure: a window of the toolkit alone, as
// the reader's looks at its first letter, with nothing of the reader in it
// but its start-up trace.
// It has the reader's title, its six menu titles, a black text screen of the
// same size and the same toolkit settings (no GLib loop, no OpenGL), and
// draws one letter in IPA Mincho 50 ms after it shows: the reader's own
// timing before its first letter (10 ms before the scenario starts, 40 ms
// for the first letter at :t40). Built as bench/bare/tovalune, so that
// bench/reader_bench.sh takes its folder for a build:
//   bench/reader_bench.sh --only start build/bench/bare build
// With TOVALUNE_TRACE set it marks the phases the reader's trace marks,
// through the same trace.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include "core/StartTrace.h"

namespace {

using tova::trace::mark;

class Screen : public QWidget {
 public:
  bool letter = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!letter) {
      mark("first paint");
      return;
    }
    QFont f(QStringLiteral("IPAMincho"));
    f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QPointF(2, 22), QStringLiteral("港"));
    mark("first letter painted");
  }
};

}  // namespace

int main(int argc, char** argv) {
  mark("main");
  setenv("QT_NO_GLIB", "1", 0);
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication app(argc, argv);
  mark("toolkit and its platform plugin started");
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("トヴァルネ"));
  for (const char* title : {"しおり", "既読文章の早送り", "文字を消す", "設定", "バージョン情報", "終了"})
    window.menuBar()->addMenu(QString::fromUtf8(title));
  auto* screen = new Screen;
  screen->setFixedSize(697, 469);
  window.setCentralWidget(screen);
  mark("window made");
  window.show();
  mark("window shown");
  QTimer::singleShot(50, screen, [screen] {
    screen->letter = true;
    screen->update();
  });
  return app.exec();
}
