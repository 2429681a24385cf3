#pragma once
// The application object of the reader. The engine's dispatch catches what
// its handlers throw; this catches what escapes anywhere else in the event
// delivery (a paint that runs out of memory, a library that throws), so that
// nothing reaches std::terminate: the failure is told on standard error and
// the event is dropped.
#include <QApplication>
#include <cstdio>
#include <exception>

namespace tova::qtp {

class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tovalune: an event failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tovalune: an event failed\n");
    }
    return false;
  }
};

}  // namespace tova::qtp
