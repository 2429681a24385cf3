#include "platform/qt/QtText.h"
#include "platform/qt/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "core/StartTrace.h"
#include "platform/qt/KeyMap.h"
#include "platform/qt/OverlayWidget.h"
#include "platform/qt/ScreenView.h"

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
    surface_.changed = [this](const QRect& area) {
      // Drawing repaints only what it changed; anything else the whole surface.
      QRect r = rect();
      if (area.isNull()) {
        sync();
      } else {
        // From story pixels inside the border to the widget's own pixels,
        // which a zoom or a full-screen scale makes larger; a pixel more on
        // each side for the smoothing of a scaled picture.
        const int inset = surface_.border() ? 2 : 0;
        const double sx = static_cast<double>(width()) / std::max(1, surface_.outerPixelWidth());
        const double sy = static_cast<double>(height()) / std::max(1, surface_.outerPixelHeight());
        const QRectF story(area.translated(inset, inset));
        r = QRectF(story.x() * sx, story.y() * sy, story.width() * sx, story.height() * sy)
                .toAlignedRect()
                .adjusted(-1, -1, 1, 1)
                .intersected(rect());
        if (r.isEmpty()) return;
      }
      damage_ |= r;
      window_.markDirty(this);
      // Between frames the change waits in memory for the next one.
      if (!window_.framesHeld()) update(r);
    };
    surface_.repaintNow = [this](bool whole) {
      if (window_.framesHeld()) {
        if (whole) damage_ = rect();
        window_.markDirty(this);
        return;
      }
      if (!whole) return repaintDamage();
      damage_ = QRect();
      repaint();
    };
    sync();
  }
  ~SurfaceWidget() override {
    surface_.changed = nullptr;
    surface_.repaintNow = nullptr;
  }
  void sync() {
    setGeometry(window_.placeOf(surface_));
    const QRegion clip = window_.clipOf(surface_);
    if (clip.isEmpty()) clearMask();
    else setMask(clip.translated(-pos()));
    setVisible(surface_.visible());
  }
  ImageSurface& surface() { return surface_; }
  // Puts what changed since the last time on screen now.
  void repaintDamage() {
    const QRect r = damage_;
    damage_ = QRect();
    if (!r.isEmpty() && isVisible()) repaint(r);
  }
  // Asks for it to be repainted with the window's next update.
  void updateDamage() {
    const QRect r = damage_;
    damage_ = QRect();
    if (!r.isEmpty() && isVisible()) update(r);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    trace::mark("first paint");
    if (trace::reached("first letter drawn")) trace::mark("first letter painted");
    QPainter p(this);
    // The painter is clipped to the area asked for: a letter repaints its own
    // few pixels.
    paintSurface(p, surface_, QRectF(rect()), !window_.view().sharp());
  }
  // The mouse position in the surface's scale, as at scale 1: whole story
  // pixels from the surface's drawing area.
  QPointF scaled(QPointF pos) const {
    return surfacePoint(window_.view(), devicePixelRatioF(), surface_, window_.toClient(this, pos));
  }
  void mousePressEvent(QMouseEvent* e) override {
    Engine* eng = window_.engine();
    // Only the story's screens answer a click; the check window's output
    // surface lies in a window of its own and takes none.
    if (!eng || (surface_.name() != "Picture1" && surface_.name() != "Picture5")) return;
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
  QRect damage_;
};

MainWindow::MainWindow(QtKeyboard& keyboard) : keyboard_(keyboard) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  client_ = new QWidget(this);
  client_->setMouseTracking(true);
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  // The story's screen inside the client area: in full screen the virtual
  // screen's rectangle, which cuts off what lies beyond its edges.
  screen_ = new QWidget(client_);
  screen_->setMouseTracking(true);
  setMouseTracking(true);
  // The author's button sits at the right end of the menu bar, where it
  // covers none of the story's text; as high as a caption, so the bar keeps
  // its height.
  check_ = new QPushButton(QStringLiteral("check"), this);
  check_->setFixedSize(49, std::max(16, menuBar()->fontMetrics().height() + 2));
  menuBar()->setCornerWidget(check_, Qt::TopRightCorner);
  setCheckButtonVisible(false);  // the author's button is designed hidden
  placeTimer_.setInterval(50);
  connect(&placeTimer_, &QTimer::timeout, this, [this] {
    if (--placeChecks_ <= 0 || state_ != WindowState::Normal) placeTimer_.stop();
    if (state_ == WindowState::Normal && geometry().topLeft() != normalPos_)
      setGeometry(QRect(normalPos_, minimumSize()));
  });
  status_ = new QLabel(client_);
  status_->setAttribute(Qt::WA_TransparentForMouseEvents);
  status_->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 170); padding: 2px 6px; }"));
  status_->hide();
  statusTimer_.setSingleShot(true);
  statusTimer_.setInterval(4000);
  connect(&statusTimer_, &QTimer::timeout, status_, &QWidget::hide);
  qApp->installEventFilter(this);
  setBackColor(kActiveBorder);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  detach();
}

void MainWindow::detach() {
  if (!engine_) return;
  timer1_.release();
  timer2_.release();
  engine_->Form2.onChange = nullptr;
  for (auto& c : engineConnections_) disconnect(c);
  engineConnections_.clear();
  engine_->menus.setObserver(nullptr);
  dirty_.clear();
  delete overlay_;
  overlay_ = nullptr;
  for (auto& [name, w] : surfaces_) delete w;
  surfaces_.clear();
  // The check window shows an engine surface too: it goes with the engine.
  delete checkWindow_;
  checkWindow_ = nullptr;
  menuBar()->clear();
  popups_.clear();
  actions_.clear();
  for (auto& o : menuObjects_) delete o.data();
  menuObjects_.clear();
  engine_ = nullptr;
}

// The author's check window "チェック": a small modeless window with the
// output surface and its four buttons, placed as designed (twips).
void MainWindow::buildCheckWindow(Engine& engine) {
  checkWindow_ = new QWidget(this, Qt::Window);
  checkWindow_->setWindowTitle(QStringLiteral("チェック"));
  auto px = [](double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); };
  // The designed height would cut the lowest page button; the window grows to
  // show it whole.
  checkWindow_->setFixedSize(px(7890) - 2 * kFramePixels, px(5640 + 495 + 120));
  checkWindow_->move(px(2520), px(2205));
  if (auto* image = dynamic_cast<ImageSurface*>(engine.Picture21.get())) {
    image->setBackColor(0xC8D0D4);  // the button face of the standard scheme
    image->setForeColor(kBlack);
    new SurfaceWidget(*image, *this, checkWindow_);
  }
  auto button = [&](const char16_t* caption, double left, double top, double width, std::function<void()> click) {
    auto* b = new QPushButton(toQString(caption), checkWindow_);
    b->setGeometry(px(left), px(top), px(width), px(495));
    connect(b, &QPushButton::clicked, this, [this, click] {
      if (engine_) engine_->dispatch(EventKind::Input, click);
    });
  };
  button(u"1-100", 1200, 4680, 1815, [this] { engine_->Command2_Click(0); });
  button(u"101-200", 1200, 5160, 1815, [this] { engine_->Command2_Click(1); });
  button(u"201-300", 1200, 5640, 1815, [this] { engine_->Command2_Click(2); });
  button(u"閉じる", 4320, 5160, 1935, [this] { engine_->Command1_Click(); });
  button(u"◀", 3120, 5160, 540, [this] { engine_->CheckPageStep(-1); });
  button(u"▶", 3660, 5160, 540, [this] { engine_->CheckPageStep(1); });
  // A flag set by the author: "30=1" and Return.
  auto* flag = new QLineEdit(checkWindow_);
  flag->setPlaceholderText(QStringLiteral("30=1"));
  flag->setToolTip(QStringLiteral("FLAG=VALUE"));
  flag->setGeometry(px(3120), px(5700), px(3135), px(495));
  connect(flag, &QLineEdit::returnPressed, this, [this, flag] {
    const std::string text = flag->text().trimmed().toStdString();
    if (!engine_) return;
    engine_->dispatch(EventKind::Input, [this, text, flag] {
      if (engine_->SetFlagFromCheckWindow(text)) flag->clear();
    });
  });
  engine.Form2.onChange = [this](bool shown) {
    checkWindow_->setVisible(shown);
    if (shown) checkWindow_->raise();
  };
}

void MainWindow::attach(Engine& engine) {
  engine_ = &engine;
  setCaption(u"トヴァルネ");
  for (Surface* s : engine.childSurfaces()) {
    auto* image = dynamic_cast<ImageSurface*>(s);
    if (!image) continue;
    surfaces_[s->name()] = new SurfaceWidget(*image, *this, screen_);
  }
  // Made after the surfaces' widgets, so it lies over all of them.
  if (surfaces_.count("Picture1"))
    overlay_ = new OverlayWidget(surfaces_["Picture1"]->surface(), surfaces_["Picture1"], screen_);
  check_->raise();
  engineConnections_.push_back(connect(check_, &QPushButton::clicked, this, [this] {
    engine_->dispatch(EventKind::Input, [this] { engine_->Command4_Click(); });
  }));
  buildCheckWindow(engine);

  // Menus: the bar mirrors the model; the popup item stays out of the bar.
  for (auto& top : engine.menus.bar().children()) {
    if (top.get() == &engine.menus.popup()) continue;
    buildMenus(*top, menuBar());
  }
  engine.menus.setObserver([this](MenuItem& item) { mirror(item); });

  // A tick rests the timer only between handlers: one that falls inside a
  // step is dropped, and the step's end stirs it.
  auto follow = [this](TimerModel& model, BeatTimer& timer) {
    timer.follow(
        model, [this, &model] { if (model.onTick) engine_->dispatch(EventKind::Timer, model.onTick); },
        [this] { return engine_ && !engine_->busy(); });
  };
  follow(engine.Timer1, timer1_);
  follow(engine.Timer2, timer2_);
  if (auto* p1 = surfaces_.count("Picture1") ? surfaces_["Picture1"] : nullptr) p1->setFocus();
}

QAction* MainWindow::actionFor(MenuItem& item, QWidget* into) {
  QAction* a = nullptr;
  if (!item.children().empty()) {
    auto* menu = new QMenu(toQString(item.caption()), into);
    if (into == menuBar()) menuObjects_.emplace_back(menu);
    a = menu->menuAction();
    for (auto& c : item.children()) buildMenus(*c, menu);
  } else {
    a = new QAction(toQString(item.caption()), into);
    if (into == menuBar()) menuObjects_.emplace_back(a);
    MenuItem* m = &item;
    connect(a, &QAction::triggered, this, [this, m, a] {
      a->setChecked(m->checked());  // the model decides about marks
      engine_->MenuClick(*m);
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
  // Only a marked item shows a mark; the others show no empty box either.
  a->setCheckable(item.checked());
  a->setChecked(item.checked());
  if (engine_ && item.parent() == &engine_->menus.bar()) {
    syncMenuBar();
  }
}

void MainWindow::syncMenuBar() {
  if (!engine_ || !isVisible()) return;
  // A bar whose items are all hidden is not shown at all (full screen).
  bool any = false;
  for (auto& top : engine_->menus.bar().children())
    if (top.get() != &engine_->menus.popup() && top->visible()) any = true;
  if (menuBar()->isVisible() != any) menuBar()->setVisible(any);
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // A start in full screen hid the bar's items before the window showed.
  syncMenuBar();
}

void MainWindow::setCaption(const std::u16string& caption) { setWindowTitle(toQString(caption)); }

void MainWindow::setSize(double widthTwips, double heightTwips) {
  widthTwips_ = widthTwips;
  heightTwips_ = heightTwips;
  layoutClient();
}

double MainWindow::dpr() const { return devicePixelRatioF(); }

namespace {
// The screen's available area in device pixels.
QSize availableArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  return {static_cast<int>(avail.width() * ratio), static_cast<int>(avail.height() * ratio)};
}
// The window with its frame in story pixels: the designed 701 and the text
// screen's whole frame, 703 x 513.
constexpr int kDesignedWidth = 703, kDesignedHeight = 513;
}  // namespace

void MainWindow::setZoom(int zoom) {
  const QSize avail = availableArea();
  if (zoom < 1 || zoom > 3) {
    zoom = display::startZoom(avail.width(), avail.height(), kDesignedWidth, kDesignedHeight);
  } else if (const int fits = display::fittingZoom(zoom, avail.width(), avail.height(), kDesignedWidth, kDesignedHeight);
             fits < zoom) {
    // A window larger than the screen would put its title bar and its edges
    // out of reach.
    std::fprintf(stderr, "tovalune: zoom %d does not fit the screen's available %d x %d pixels; using zoom %d\n", zoom,
                 avail.width(), avail.height(), fits);
    zoom = fits;
  }
  zoom_ = zoom;
  layoutClient();
}

int MainWindow::largestZoom() const {
  const QSize avail = availableArea();
  return display::largestZoom(avail.width(), avail.height(), kDesignedWidth, kDesignedHeight);
}

void MainWindow::layoutClient() {
  if (state_ == WindowState::Maximized) return layoutFullScreen();
  const int outerW = static_cast<int>(std::lround(widthTwips_ / kTwipsPerPixel));
  const int outerH = static_cast<int>(std::lround(heightTwips_ / kTwipsPerPixel));
  int clientW = std::max(1, outerW - 2 * kFramePixels);
  // The text screen's frame is 2 story pixels wider than the designed client
  // area (697 against 695): the client area grows to show its right edge.
  if (auto it = surfaces_.find("Picture1"); it != surfaces_.end())
    clientW = std::max(clientW, storyRectOf(it->second->surface()).right() + 1);
  const int clientH = std::max(1, outerH - 2 * kFramePixels - kCaptionPixels - kMenuPixels);
  // The story's client area at the zoom, in whole device pixels; the menu bar
  // keeps the desktop's own size.
  view_ = display::View{static_cast<double>(zoom_), 0, 0};
  const QSize logical(static_cast<int>(std::ceil(clientW * zoom_ / dpr())), static_cast<int>(std::ceil(clientH * zoom_ / dpr())));
  client_->setFixedSize(logical);
  const int menuH = menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
  setFixedSize(logical.width(), logical.height() + menuH);
  syncSurfaces();
}

void MainWindow::layoutFullScreen() {
  // The virtual screen (or the desktop itself) scaled to the monitor. The view
  // is fixed to the monitor, not to the client area, so the menu bar lies over
  // the top rows when it shows instead of pushing the picture down.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const double ratio = dpr();
  const QSize monitor(static_cast<int>(std::lround(screen->geometry().width() * ratio)),
                      static_cast<int>(std::lround(screen->geometry().height() * ratio)));
  display::View v = display::fitToMonitor(displayWidth(), displayHeight(), monitor.width(), monitor.height());
  const QPoint clientAt = client_->mapTo(this, QPoint(0, 0));
  v.left -= clientAt.x() * ratio;
  v.top -= clientAt.y() * ratio;
  view_ = v;
  syncSurfaces();
}

void MainWindow::syncSurfaces() {
  if (state_ == WindowState::Maximized)
    screen_->setGeometry(logicalRect(view_, dpr(), QRect(0, 0, displayWidth(), displayHeight())));
  else
    screen_->setGeometry(QRect(QPoint(0, 0), client_->size()));
  for (auto& [name, w] : surfaces_) {
    w->sync();
    w->update();
  }
}

QRegion MainWindow::clipOf(const ImageSurface& s) const {
  // The bookmark screen is larger than the text screen it lies over (705 x
  // 472 story pixels against 697 x 467): it shows inside the text screen's
  // frame and leaves the frame's right and bottom edges in view.
  if (s.name() != "Picture5") return {};
  auto it = surfaces_.find("Picture1");
  if (it == surfaces_.end()) return {};
  const ImageSurface& text = it->second->surface();
  const int edge = text.border() ? 2 : 0;
  const QRect inner = storyRectOf(text).adjusted(0, 0, -edge, -edge);
  return QRegion(logicalRect(view_, devicePixelRatioF(), inner).translated(-screen_->pos()));
}

QRect MainWindow::placeOf(const ImageSurface& s) const {
  return logicalRect(view_, devicePixelRatioF(), storyRectOf(s)).translated(-screen_->pos());
}

QPointF MainWindow::toClient(const QWidget* w, QPointF pos) const {
  // mapTo walks up the parents to the client area and may only be asked for
  // a widget inside it; any other (a window of its own) goes by the monitor.
  if (w == client_ || client_->isAncestorOf(w)) return w->mapTo(client_, pos);
  return client_->mapFromGlobal(w->mapToGlobal(pos));
}

QPoint MainWindow::storyPointOf(QPointF clientPos) const { return storyPoint(view_, devicePixelRatioF(), clientPos); }

void MainWindow::centre() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect avail = screen->geometry();
  QSize s = size();
  move(avail.x() + (avail.width() - s.width()) / 2, avail.y() + (avail.height() - s.height()) / 2);
}

void MainWindow::setWindowState(WindowState state) {
  if (state == state_) return;
  if (state == WindowState::Maximized) {
    // Where the client area (inside the window manager's frame) lies on the
    // desktop: the way back places the client area, not the frame.
    normalPos_ = geometry().topLeft();
    hasNormalPos_ = true;
    state_ = state;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    client_->setMinimumSize(0, 0);
    client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager the full-screen request alone leaves the
    // window small: cover the monitor first.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    showFullScreen();
    layoutFullScreen();
  } else {
    state_ = state;
    Qt::WindowFlags f = windowFlags();
    const bool remade = f.testFlag(Qt::FramelessWindowHint) == titleBar_;
    if (remade) {
      // The frame comes back: the window is made anew, hidden until shown.
      f.setFlag(Qt::FramelessWindowHint, !titleBar_);
      setWindowFlags(f);
      QWidget::setWindowState(Qt::WindowNoState);
    }
    // Back where it was: the client area at its old place (move() would take
    // the frame's offsets of the full-screen state, none, and with a window
    // manager the window would creep up by its title bar at every return),
    // at the size the layout fixes. A window made anew is placed before it
    // is shown, so that a window manager maps it there instead of choosing a
    // place of its own.
    if (remade) placeNormal();
    showNormal();
    if (!remade) placeNormal();
  }
}

void MainWindow::placeNormal() {
  layoutClient();
  if (!hasNormalPos_) return;
  setGeometry(QRect(normalPos_, minimumSize()));
  // A window manager may still be taking the window out of full screen: for a
  // moment the place is looked at again and mended.
  placeChecks_ = 40;
  placeTimer_.start();
}

void MainWindow::setTitleBar(bool shown) {
  // Only the normal window has a frame to change; the full-screen state shows
  // none, and the frame is set when the window becomes normal again.
  titleBar_ = shown;
  // A change of the frame makes the window anew; the engine turns the title
  // bar off just before full screen and on just before the way back, where
  // no frame shows anyway. So the change waits for the event loop and is
  // made only if the window is still normal then: the window is not made
  // anew around full screen, where a window manager would place the new
  // window at a place of its own choosing.
  QTimer::singleShot(0, this, [this] { applyTitleBar(); });
}

void MainWindow::applyTitleBar() {
  if (state_ == WindowState::Maximized) return;
  Qt::WindowFlags f = windowFlags();
  if (f.testFlag(Qt::FramelessWindowHint) == !titleBar_) return;
  f.setFlag(Qt::FramelessWindowHint, !titleBar_);
  const bool wasVisible = isVisible();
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

// The desktop in device pixels, whatever ratio the platform applies.
int MainWindow::desktopWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? static_cast<int>(std::lround(s->geometry().width() * s->devicePixelRatio())) : 0;
}
int MainWindow::desktopHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? static_cast<int>(std::lround(s->geometry().height() * s->devicePixelRatio())) : 0;
}

int MainWindow::setDisplayMode(int width, int height) {
  const bool desktop = width == desktopWidth() && height == desktopHeight();
  modeWidth_ = desktop ? 0 : width;
  modeHeight_ = desktop ? 0 : height;
  if (state_ == WindowState::Maximized) layoutFullScreen();
  return 0;
}
int MainWindow::displayWidth() const { return modeWidth_ > 0 ? modeWidth_ : desktopWidth(); }
int MainWindow::displayHeight() const { return modeHeight_ > 0 ? modeHeight_ : desktopHeight(); }
int MainWindow::displayColorDepth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->depth() : 24;
}

void MainWindow::processEvents() {
  flush();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::flush() {
  if (framesHeld_ || dirty_.empty()) return;
  auto dirty = std::move(dirty_);
  dirty_.clear();
  for (SurfaceWidget* w : dirty) w->repaintDamage();
}

void MainWindow::holdFrames(bool held) {
  framesHeld_ = held;
  if (!held) flush();
}

void MainWindow::showFrame() {
  // Every surface's changes go into one update of each window, painted and
  // put on screen now.
  auto dirty = std::move(dirty_);
  dirty_.clear();
  for (SurfaceWidget* w : dirty) w->updateDamage();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void MainWindow::showPopupMenu(MenuItem& item) {
  // The popup and its actions belong to the window, not to one showing: the
  // model goes on changing the items (marks, enabled state) between showings.
  QMenu*& menu = popups_[&item];
  if (!menu) {
    menu = new QMenu(this);
    menuObjects_.emplace_back(menu);
    for (auto& c : item.children()) buildMenus(*c, menu);
  }
  // At the mouse; a player on a pad may have left the mouse anywhere, so
  // outside the window the menu opens in its middle.
  QPoint at = QCursor::pos();
  if (!frameGeometry().contains(at)) at = mapToGlobal(rect().center());
  menu->exec(at);
}

void MainWindow::openMenuBar() {
  if (!menuBar()->isVisible()) return;
  for (QAction* a : menuBar()->actions())
    if (a->isVisible() && a->isEnabled() && a->menu()) {
      menuBar()->setActiveAction(a);
      return;
    }
}

void MainWindow::showStatus(const std::u16string& text) {
  status_->setText(toQString(text));
  status_->adjustSize();
  // At the bottom left of the story's screen, in every screen mode.
  const QRect screen = screen_->geometry();
  status_->move(screen.left() + 4, screen.bottom() - status_->height() - 3);
  status_->raise();
  status_->show();
  statusTimer_.start();
}

bool MainWindow::menuOpen() const { return QApplication::activePopupWidget() != nullptr; }

void MainWindow::setOverlay(const Overlay& overlay) {
  if (overlay_) overlay_->setOverlay(overlay);
}

void MainWindow::closeWindow() {
  closing_ = true;
  hide();
  // Off the screen now, not at the next turn of the event loop: the closing
  // handlers that follow may keep the loop waiting.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (closing_ || !engine_ || engine_->ended()) {
    e->accept();
    return;
  }
  // Closing from outside runs the same closing handlers as the quit item; a
  // close during a step waits until the step is done.
  e->ignore();
  engine_->dispatch(EventKind::Close, [this] { engine_->Form_Close(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The held-key table answers "is this key down now" for the whole program,
  // whichever of its windows has the focus. When the program loses the
  // keyboard the table starts afresh: an Escape let go in another window
  // would otherwise stay down, and Shift alone would later quit the reader.
  if (event->type() == QEvent::ApplicationDeactivate) keyboard_.releaseAll();
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (!(event->type() == QEvent::KeyRelease && k->isAutoRepeat()))
      keyboard_.set(virtualKeyOf(*k), event->type() == QEvent::KeyPress);
    // A key held for the tick (Shift+Esc) wakes it, wherever it was pressed.
    timer1_.stir();
  }
  if ((watched == client_ || watched == screen_) && event->type() == QEvent::MouseMove) {
    auto* e = static_cast<QMouseEvent*>(event);
    formMouseMove(toClient(static_cast<QWidget*>(watched), e->position()), e->buttons(), e->modifiers());
    return true;  // handled here; it is not passed on to the window
  }
  // The menu bar coming or going in full screen moves the client area: the
  // picture stays where it is on the monitor.
  if (watched == client_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
      state_ == WindowState::Maximized)
    layoutFullScreen();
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
  // Over the window itself (outside the client area): as over its background.
  formMouseMove(client_->mapFrom(this, e->position()), e->buttons(), e->modifiers());
}

void MainWindow::formMouseMove(QPointF clientPos, Qt::MouseButtons pressed, Qt::KeyboardModifiers modifiers) {
  if (!engine_) return;
  // In twips of the story's screen; above it (the bar over the picture in
  // full screen) the values are negative.
  const QPoint at = storyPointOf(clientPos);
  const float x = static_cast<float>(at.x() * kTwipsPerPixel), y = static_cast<float>(at.y() * kTwipsPerPixel);
  const int buttons = buttonsOf(pressed);
  const int shift = shiftState(modifiers);
  engine_->dispatch(EventKind::Input, [this, buttons, shift, x, y] { engine_->Form_MouseMove(buttons, shift, x, y); });
}

}  // namespace tova::qtp
