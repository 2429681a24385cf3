#pragma once
// SIGTERM, SIGHUP and SIGINT (logout, shutdown, Ctrl+C) close the reader as
// its quit item does, without asking. The handler only writes a byte into a
// pipe (nothing else is safe inside a signal handler); the event loop reads
// it and does the closing there, so a signal during a step closes right after
// the line or the wait it came in.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tova::qtp {

class SignalBridge : public QObject {
 public:
  // `onSignal` runs in the event loop, once per signal received. Any box or
  // popup menu that is open is closed first: nobody may be there to answer.
  explicit SignalBridge(std::function<void()> onSignal);
  ~SignalBridge() override;
  SignalBridge(const SignalBridge&) = delete;
  SignalBridge& operator=(const SignalBridge&) = delete;

 private:
  void arrived();
  std::function<void()> onSignal_;
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tova::qtp
