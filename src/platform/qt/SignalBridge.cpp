#include "platform/qt/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tova::qtp {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
volatile int gWriteFd = -1;  // NOLINT: read by the signal handler only

void onSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (gWriteFd >= 0) {
    const ssize_t n = ::write(gWriteFd, &byte, 1);  // a full pipe has enough already
    (void)n;
  }
  errno = saved;
}
}  // namespace

SignalBridge::SignalBridge(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { arrived(); });
  gWriteFd = fds_[1];
  struct sigaction sa {};
  sa.sa_handler = &tova::qtp::onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

SignalBridge::~SignalBridge() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
  gWriteFd = -1;
  delete notifier_;
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void SignalBridge::arrived() {
  char buf[64];
  bool any = false;
  while (::read(fds_[0], buf, sizeof buf) > 0) any = true;
  if (!any) return;
  // A popup menu or a box that a step opened holds the step: close them so
  // that the step can go on to its end, where the close is done.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  if (onSignal_) onSignal_();
}

}  // namespace tova::qtp
