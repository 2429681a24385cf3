#include "platform/qt/QtText.h"
#include "platform/qt/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "platform/qt/KeyMap.h"

namespace tova::qtp {

namespace {

// The Windows frame around the client area of a window of this kind: borders
// of 3 pixels, a caption of 19 and a one-row menu bar of 19. The window's size
// is given in outer twips; the client area is what is left inside.
constexpr int kFramePixels = 3;
constexpr int kCaptionPixels = 19;
constexpr int kMenuPixels = 19;

int shiftState(Qt::KeyboardModifiers m) {
  int s = 0;
  if (m.testFlag(Qt::ShiftModifier)) s |= 1;
  if (m.testFlag(Qt::ControlModifier)) s |= 2;
  if (m.testFlag(Qt::AltModifier)) s |= 4;
  return s;
}
int buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}
int buttonsOf(Qt::MouseButtons b) {
  return (b.testFlag(Qt::LeftButton) ? 1 : 0) | (b.testFlag(Qt::RightButton) ? 2 : 0) |
         (b.testFlag(Qt::MiddleButton) ? 4 : 0);
}
}  // namespace

// One surface on screen: what it shows, inside its single-line border.
class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(ImageSurface& surface, MainWindow& window, QWidget* parent)
      : QWidget(parent), surface_(surface), window_(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    surface_.changed = [this] {
      sync();
      window_.markDirty(this);
      update();
    };
    surface_.repaintNow = [this] { repaint(); };
    sync();
  }
  ~SurfaceWidget() override {
    surface_.changed = nullptr;
    surface_.repaintNow = nullptr;
  }
  void sync() {
    setGeometry(static_cast<int>(std::lround(surface_.left() / kTwipsPerPixel)),
                static_cast<int>(std::lround(surface_.top() / kTwipsPerPixel)), surface_.outerPixelWidth(),
                surface_.outerPixelHeight());
    setVisible(surface_.visible());
  }
  ImageSurface& surface() { return surface_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    int inset = surface_.border() ? 2 : 0;
    p.fillRect(rect(), QColor(toQRgb(surface_.backColor())));
    p.drawImage(inset, inset, surface_.shown());
    if (inset) {
      // The sunken single-line border of the window's surfaces.
      QRect r = rect().adjusted(0, 0, -1, -1);
      p.setPen(QColor(128, 128, 128));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(QColor(255, 255, 255));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
      r.adjust(1, 1, -1, -1);
      p.setPen(QColor(64, 64, 64));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(QColor(212, 208, 200));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
  }
  QPointF scaled(QPointF pos) const {
    const int inset = surface_.border() ? 2 : 0;
    return {surface_.fromPixels(pos.x() - inset), surface_.fromPixels(pos.y() - inset)};
  }
  void mousePressEvent(QMouseEvent* e) override {
    Engine* eng = window_.engine();
    if (!eng) return;
    int button = buttonOf(e->button());
    int shift = shiftState(e->modifiers());
    QPointF at = scaled(e->position());
    const std::string& name = surface_.name();
    if (name == "Picture1")
      eng->dispatch(EventKind::Input, [eng, button, shift, at] {
        eng->Picture1_MouseDown(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
      });
    else if (name == "Picture5")
      eng->dispatch(EventKind::Input, [eng, button, shift, at] {
        eng->Picture5_MouseDown(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
      });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Engine* eng = window_.engine();
    const bool screen5 = surface_.name() == "Picture5";
    if (!eng || (surface_.name() != "Picture1" && !screen5)) return;
    int buttons = buttonsOf(e->buttons());
    int shift = shiftState(e->modifiers());
    QPointF at = scaled(e->position());
    eng->dispatch(EventKind::Input, [eng, buttons, shift, at, screen5] {
      const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
      if (screen5) eng->Picture5_MouseMove(buttons, shift, x, y);
      else eng->Picture1_MouseMove(buttons, shift, x, y);
    });
  }
  void keyPressEvent(QKeyEvent* e) override { window_.surfaceKey(e); }
  void wheelEvent(QWheelEvent* e) override {
    Engine* eng = window_.engine();
    const int steps = e->angleDelta().y() / 120;
    if (!eng || steps == 0 || surface_.name() != "Picture1") return;
    eng->dispatch(EventKind::Input, [eng, steps] { eng->Picture1_Wheel(steps); });
  }

 private:
  ImageSurface& surface_;
  MainWindow& window_;
};

MainWindow::MainWindow(QtKeyboard& keyboard) : keyboard_(keyboard) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  client_ = new QWidget(this);
  client_->setMouseTracking(true);
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  setMouseTracking(true);
  check_ = new QPushButton(QStringLiteral("check"), client_);
  check_->setGeometry(0, 0, 49, 25);
  setCheckButtonVisible(false);  // the author's button is designed hidden
  qApp->installEventFilter(this);
  setBackColor(0x00C8D0D4);  // the active-border colour of the standard scheme
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  for (auto& [name, w] : surfaces_) delete w;
}

void MainWindow::attach(Engine& engine) {
  engine_ = &engine;
  setCaption(u"トヴァルネ");
  for (Surface* s : engine.childSurfaces()) {
    auto* image = dynamic_cast<ImageSurface*>(s);
    if (!image) continue;
    surfaces_[s->name()] = new SurfaceWidget(*image, *this, client_);
  }
  check_->raise();
  connect(check_, &QPushButton::clicked, this,
          [this] { engine_->dispatch(EventKind::Input, [this] { engine_->Command4_Click(); }); });

  // Menus: the bar mirrors the model; the popup item stays out of the bar.
  for (auto& top : engine.menus.bar().children()) {
    if (top.get() == &engine.menus.popup()) continue;
    buildMenus(*top, menuBar());
  }
  engine.menus.setObserver([this](MenuItem& item) { mirror(item); });

  auto follow = [this](TimerModel& model, QTimer& timer) {
    timer.setInterval(model.interval());
    model.onChange = [&model, &timer] {
      if (model.enabled()) timer.start();
      else timer.stop();
    };
    connect(&timer, &QTimer::timeout, this, [this, &model] {
      if (model.onTick) engine_->dispatch(EventKind::Timer, model.onTick);
    });
    if (model.enabled()) timer.start();
  };
  follow(engine.Timer1, timer1_);
  follow(engine.Timer2, timer2_);
  if (auto* p1 = surfaces_.count("Picture1") ? surfaces_["Picture1"] : nullptr) p1->setFocus();
}

QAction* MainWindow::actionFor(MenuItem& item, QWidget* into) {
  QAction* a = nullptr;
  if (!item.children().empty()) {
    auto* menu = new QMenu(toQString(item.caption()), into);
    a = menu->menuAction();
    for (auto& c : item.children()) buildMenus(*c, menu);
  } else {
    a = new QAction(toQString(item.caption()), into);
    MenuItem* m = &item;
    connect(a, &QAction::triggered, this, [this, m, a] {
      a->setChecked(m->checked());  // the model decides about marks
      if (m->onClick) engine_->dispatch(EventKind::Input, m->onClick);
    });
  }
  actions_[&item] = a;
  return a;
}

void MainWindow::buildMenus(MenuItem& item, QWidget* into) {
  QAction* a = actionFor(item, into);
  into->addAction(a);
  mirror(item);
}

void MainWindow::mirror(MenuItem& item) {
  auto it = actions_.find(&item);
  if (it == actions_.end()) return;
  QAction* a = it->second;
  a->setText(toQString(item.caption()));
  a->setVisible(item.visible());
  a->setEnabled(item.enabled());
  if (item.checked() && !a->isCheckable()) a->setCheckable(true);
  a->setChecked(item.checked());
}

void MainWindow::setCaption(const std::u16string& caption) { setWindowTitle(toQString(caption)); }

void MainWindow::setSize(double widthTwips, double heightTwips) {
  widthTwips_ = widthTwips;
  heightTwips_ = heightTwips;
  layoutClient();
}

void MainWindow::layoutClient() {
  int outerW = static_cast<int>(std::lround(widthTwips_ / kTwipsPerPixel));
  int outerH = static_cast<int>(std::lround(heightTwips_ / kTwipsPerPixel));
  int clientW = std::max(1, outerW - 2 * kFramePixels);
  int clientH = std::max(1, outerH - 2 * kFramePixels - kCaptionPixels - kMenuPixels);
  client_->setFixedSize(clientW, clientH);
  int menuH = menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
  setFixedSize(clientW, clientH + menuH);
}

void MainWindow::centre() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect avail = screen->geometry();
  QSize s = size();
  move(avail.x() + (avail.width() - s.width()) / 2, avail.y() + (avail.height() - s.height()) / 2);
}

void MainWindow::setWindowState(WindowState state) {
  state_ = state;
  if (state == WindowState::Maximized) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    showFullScreen();
  } else {
    showNormal();
    layoutClient();
  }
}

void MainWindow::setTitleBar(bool shown) {
  Qt::WindowFlags f = windowFlags();
  f.setFlag(Qt::FramelessWindowHint, !shown);
  bool wasVisible = isVisible();
  setWindowFlags(f);
  if (wasVisible) show();
}

void MainWindow::setBackColor(Colour c) {
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, QColor(toQRgb(c)));
  client_->setPalette(pal);
}

void MainWindow::setCheckButtonVisible(bool visible) {
  checkVisible_ = visible;
  check_->setVisible(visible);
}

int MainWindow::desktopWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}
int MainWindow::desktopHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

void MainWindow::processEvents() {
  flush();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::flush() {
  if (dirty_.empty()) return;
  auto dirty = std::move(dirty_);
  dirty_.clear();
  for (SurfaceWidget* w : dirty)
    if (w->isVisible()) w->repaint();
}

void MainWindow::showPopupMenu(MenuItem& item) {
  QMenu menu;
  for (auto& c : item.children()) {
    auto it = actions_.find(c.get());
    QAction* a = it != actions_.end() ? it->second : nullptr;
    if (!a) {
      a = actionFor(*c, &menu);
      mirror(*c);
    }
    menu.addAction(a);
  }
  menu.exec(QCursor::pos());
}

void MainWindow::closeWindow() {
  closing_ = true;
  hide();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (closing_ || !engine_ || engine_->ended()) {
    e->accept();
    return;
  }
  // Closing from outside runs the same closing handlers as the quit item; a
  // close during a step waits until the step is done.
  e->ignore();
  engine_->dispatch(EventKind::Input, [this] { engine_->Form_Close(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The held-key table answers "is this key down now" for the whole program,
  // whichever window has the focus.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (!(event->type() == QEvent::KeyRelease && k->isAutoRepeat()))
      keyboard_.set(virtualKeyOf(*k), event->type() == QEvent::KeyPress);
  }
  if (watched == client_ && event->type() == QEvent::MouseMove) mouseMoveEvent(static_cast<QMouseEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::surfaceKey(QKeyEvent* e) {
  if (!engine_) return;
  int code = virtualKeyOf(*e);
  if (code == 0) return;
  int shift = shiftState(e->modifiers());
  auto it = surfaces_.find("Picture5");
  bool bookmarkScreen = it != surfaces_.end() && it->second->surface().visible();
  if (bookmarkScreen)
    engine_->dispatch(EventKind::Input, [this, code, shift] { engine_->Picture5_KeyDown(code, shift); });
  else
    engine_->dispatch(EventKind::Input, [this, code, shift] { engine_->Picture1_KeyDown(code, shift); });
}

void MainWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!engine_) return;
  QPointF at = e->position();
  int buttons = buttonsOf(e->buttons());
  int shift = shiftState(e->modifiers());
  engine_->dispatch(EventKind::Input, [this, buttons, shift, at] {
    engine_->Form_MouseMove(buttons, shift, static_cast<float>(at.x() * kTwipsPerPixel), static_cast<float>(at.y() * kTwipsPerPixel));
  });
}

}  // namespace tova::qtp
