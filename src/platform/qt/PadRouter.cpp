#include "platform/qt/PadRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/pad/PadDevices.h"
#include "platform/qt/MainWindow.h"

namespace tova::qtp {

namespace {
constexpr int kSettleMs = 300;
constexpr int kSettleRounds = 3;

// The toolkit's key for a pad button inside a menu (or the menu bar): the
// D-pad moves, A chooses, B (and Start, which opened it) closes.
int menuKey(PadButton b) {
  switch (b) {
    case PadButton::Up: return Qt::Key_Up;
    case PadButton::Down: return Qt::Key_Down;
    case PadButton::Left: return Qt::Key_Left;
    case PadButton::Right: return Qt::Key_Right;
    case PadButton::A: return Qt::Key_Return;
    case PadButton::B:
    case PadButton::Start: return Qt::Key_Escape;
    default: return 0;
  }
}

// In a message box (or any dialog): the D-pad moves between the buttons, A
// answers with the button that has the focus (the default one at first),
// B cancels (いいえ, キャンセル).
int dialogKey(PadButton b) {
  switch (b) {
    case PadButton::Up:
    case PadButton::Left: return Qt::Key_Backtab;
    case PadButton::Down:
    case PadButton::Right: return Qt::Key_Tab;
    case PadButton::A: return Qt::Key_Return;
    case PadButton::B: return Qt::Key_Escape;
    default: return 0;
  }
}
}  // namespace

PadRouter::PadRouter(pad::SdlGamepads& pads, MainWindow& window) : pads_(pads), window_(window) {
  settle_.setSingleShot(true);
  connect(&settle_, &QTimer::timeout, this, [this] {
    startPads();
    pumpNow();
    if (--settleRounds_ > 0) settle_.start(kSettleMs);
  });
  quitHold_.setSingleShot(true);
  connect(&quitHold_, &QTimer::timeout, this, [this] {
    // Start and Back held: quit, after asking as the quit item does.
    if (QApplication::activeModalWidget()) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (Engine* e = window_.engine()) e->MenuClick(e->menus["Exit1"]);
  });
  // SDL (and the libraries it brings) is loaded only when a pad may be
  // there: now, or when a device comes.
  startPads();
  if (pads_.failed()) return;
  // Pads come and go as device files in /dev/input.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0 && inotify_add_watch(inotify_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) < 0) {
    ::close(inotify_);
    inotify_ = -1;
  }
  if (inotify_ >= 0) {
    inotifyNotifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
    connect(inotifyNotifier_.get(), &QSocketNotifier::activated, this, [this] {
      char buf[4096];
      while (::read(inotify_, buf, sizeof buf) > 0) {
      }
      devicesChanged();
    });
  }
  pumpNow();
}

PadRouter::~PadRouter() {
  for (auto& [path, w] : watches_) {
    w.notifier.reset();
    ::close(w.fd);
  }
  inotifyNotifier_.reset();
  if (inotify_ >= 0) ::close(inotify_);
}

void PadRouter::startPads() {
  if (pads_.ready() || pads_.failed() || !pad::padDevicePresent()) return;
  // False while the sound is starting SDL's audio: the settle rounds try again.
  pads_.start();
}

void PadRouter::devicesChanged() {
  startPads();
  pumpNow();
  settleRounds_ = kSettleRounds;
  settle_.start(kSettleMs);
}

void PadRouter::followDevices() {
  // A watch on each connected pad's device file: it wakes the window when
  // the pad has input, and only then. (The reader's own descriptor of the
  // file; SDL reads its own.)
  std::map<std::string, Watch> kept;
  for (const std::string& path : pads_.devicePaths()) {
    auto it = watches_.find(path);
    if (it != watches_.end()) {
      kept[path] = std::move(it->second);
      watches_.erase(it);
      continue;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;  // SDL reads it; without our own look it is seen at the next pump
    Watch& w = kept[path];
    w.fd = fd;
    w.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(w.notifier.get(), &QSocketNotifier::activated, this, [this, path] {
      auto found = watches_.find(path);
      if (found == watches_.end()) return;
      char buf[1024];
      ssize_t n = 0;
      while ((n = ::read(found->second.fd, buf, sizeof buf)) > 0) {
      }
      // Gone (unplugged): no more watching; SDL reports it at the pump.
      const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
      if (gone) found->second.notifier->setEnabled(false);
      pumpNow();
    });
  }
  for (auto& [path, w] : watches_) {
    w.notifier.reset();
    ::close(w.fd);
  }
  watches_ = std::move(kept);
}

void PadRouter::pumpNow() {
  pads_.pump();
  bool devices = false;
  for (const pad::PadEvent& e : pads_.takeEvents()) {
    if (e.kind == pad::PadEvent::Connected || e.kind == pad::PadEvent::Disconnected) {
      devices = true;
      continue;
    }
    queue_.push_back(e);
  }
  if (devices) followDevices();
  // The presses go out from the event loop, not from inside this pump: a
  // press that opens a message box runs that box's loop, and the pad's next
  // presses (its release first) must be read meanwhile, not after the box.
  if (!queue_.empty() && !scheduled_) {
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      scheduled_ = false;
      deliverQueued();
    });
  }
}

void PadRouter::deliverQueued() {
  // One at a time from the front: a press that opens a box delivers the
  // rest from inside the box's loop, in order.
  while (!queue_.empty()) {
    const pad::PadEvent e = queue_.front();
    queue_.pop_front();
    deliver(e);
  }
}

void PadRouter::deliver(pad::PadEvent e) {
  const bool down = e.kind == pad::PadEvent::Down;
  if (e.button == PadButton::Start || e.button == PadButton::Back) {
    bool& held = e.button == PadButton::Start ? startHeld_ : backHeld_;
    held = down;
    if (down) {
      if (startHeld_ && backHeld_) {
        pairUsed_ = true;
        quitHold_.start(kQuitHoldMs);
      }
      return;
    }
    quitHold_.stop();
    const bool single = !pairUsed_;
    if (!startHeld_ && !backHeld_) pairUsed_ = false;
    if (single) press(e.button);
    return;
  }
  if (down) press(e.button);
}

void PadRouter::toWidget(QWidget* to, int qtKey) {
  if (!to || qtKey == 0) return;
  const Qt::KeyboardModifiers mods = qtKey == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent pressEvent(QEvent::KeyPress, qtKey, mods);
  QCoreApplication::sendEvent(to, &pressEvent);
  QKeyEvent releaseEvent(QEvent::KeyRelease, qtKey, mods);
  QCoreApplication::sendEvent(to, &releaseEvent);
}

void PadRouter::press(PadButton b) {
  if (QWidget* popup = QApplication::activePopupWidget()) return toWidget(popup, menuKey(b));
  if (QWidget* modal = QApplication::activeModalWidget()) {
    QWidget* focus = modal->focusWidget();
    return toWidget(focus ? focus : modal, dialogKey(b));
  }
  // The menu bar left highlighted by Escape: the pad moves in it as keys do.
  if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) return toWidget(bar, menuKey(b));
  Engine* e = window_.engine();
  if (!e) return;
  e->dispatch(EventKind::Input, [e, b] { e->Pad_ButtonDown(b); });
}

}  // namespace tova::qtp
