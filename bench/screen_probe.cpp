// Watches a rectangle of the X screen as a player's eye would, for the
// whole-process measurements of bench/music_bench.sh. It reads the
// rectangle from the server as often as it can (a half millisecond's rest
// between grabs when watching) and prints times in
// milliseconds (from its own start, on the monotonic clock):
//
//   screen_probe changes X Y W H SECONDS     every time the rectangle changes
//   screen_probe match X Y W H FILE SECONDS  when the rectangle first equals
//                                           the pixels saved in FILE
//   screen_probe save X Y W H FILE           saves the rectangle's pixels
//   screen_probe click X Y W H CX CY         clicks at CX,CY (XTest) and
//                                           prints when the rectangle changes
//   screen_probe key X Y W H KEYSYM          presses and lets go of a key (XTest)
//                                           to the focused window, the same
//   screen_probe write X Y W H FILE LINE     writes LINE to FILE (the reader's
//                                           scripted pad, a FIFO), the same
//   screen_probe updates WINDOW QUIET LIMIT ctrl|-  [X Y W H]
//                                           counts the window's screen
//                                           updates (XDamage) until none came
//                                           for QUIET seconds or LIMIT passed;
//                                           with ctrl, holds Ctrl (XTest) from
//                                           the start to the end; with a
//                                           rectangle (in the window), counts
//                                           only drawing that touches it
//
// An update is one burst of drawing requests (those less than 2 ms apart):
// a toolkit puts one repaint on screen as a few images in a row. `updates`
// prints "LAST UPDATES RECTS MINGAP": the time of the last update's end,
// the number of updates and of drawn rectangles, and the shortest time
// between the starts of two updates (-1 for fewer than two).
//
// Grabs go through shared memory (MIT-SHM) when the server offers it: a grab
// of a picture-sized rectangle through the socket keeps the single-threaded
// X server busy for milliseconds, delaying the very drawing being watched.
// XTest is opened at run time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Probe {
  Display* dpy = nullptr;
  int x = 0, y = 0, w = 1, h = 1;
  XShmSegmentInfo shm{};
  XImage* shared = nullptr;  // the shared-memory image, when the server has MIT-SHM

  void openShared() {
    if (!XShmQueryExtension(dpy)) return;
    const int screen = DefaultScreen(dpy);
    shared = XShmCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                             ZPixmap, nullptr, &shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!shared) return;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->bytes_per_line) * static_cast<std::size_t>(h),
                       IPC_CREAT | 0600);
    shm.shmaddr = shared->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    const bool attached = shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &shm);
    XSync(dpy, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // goes when both sides detach
    if (!attached) {
      XDestroyImage(shared);
      shared = nullptr;
    }
  }

  // The rectangle's pixels as the server holds them (raw rows, no
  // conversion), and in `at` the time the grab was asked for, which is when
  // the server read the screen within a grab's time: the times printed are
  // those of the grab that first saw a change.
  std::string grab(double* at = nullptr) {
    std::string px;
    grabInto(px, at);
    return px;
  }
  // The same into `px`, whose buffer is used again: a watch that grabs
  // thousands of times allocates nothing per grab.
  void grabInto(std::string& px, double* at = nullptr) {
    px.clear();
    if (at) *at = nowMs();
    XImage* img = shared;
    if (shared) {
      if (!XShmGetImage(dpy, DefaultRootWindow(dpy), shared, x, y, AllPlanes)) return;
    } else {
      img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                      ZPixmap);
      if (!img) return;
    }
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(img->bits_per_pixel / 8);
    px.reserve(row * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) px.append(img->data + static_cast<std::ptrdiff_t>(r) * img->bytes_per_line, row);
    if (!shared) XDestroyImage(img);
  }
};

void rest() { usleep(500); }

// The few XDamage calls and its event, taken from the library at run time
// (the library is there wherever an X server is; its header need not be).
using DamageXID = XID;
struct DamageNotifyEvent {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Drawable drawable;
  DamageXID damage;
  int level;
  Bool more;
  Time timestamp;
  XRectangle area;
  XRectangle geometry;
};
constexpr int kDamageReportRawRectangles = 0;

using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
FakeKey xtestKey() {
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  return xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
}

int watchUpdates(Display* dpy, Window window, double quietS, double limitS, bool ctrl, const XRectangle* only) {
  void* lib = dlopen("libXdamage.so.1", RTLD_NOW);
  using Query = int (*)(Display*, int*, int*);
  using Create = DamageXID (*)(Display*, Drawable, int);
  auto query = lib ? reinterpret_cast<Query>(dlsym(lib, "XDamageQueryExtension")) : nullptr;
  auto create = lib ? reinterpret_cast<Create>(dlsym(lib, "XDamageCreate")) : nullptr;
  int eventBase = 0, errorBase = 0;
  if (!query || !create || !query(dpy, &eventBase, &errorBase)) {
    std::fprintf(stderr, "screen_probe: no XDamage\n");
    return 1;
  }
  FakeKey key = ctrl ? xtestKey() : nullptr;
  if (ctrl && !key) {
    std::fprintf(stderr, "screen_probe: no XTest\n");
    return 1;
  }
  create(dpy, window, kDamageReportRawRectangles);
  XSync(dpy, False);
  // A new damage object first reports the whole window: that is no drawing.
  usleep(20000);
  while (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
  }
  const unsigned control = XKeysymToKeycode(dpy, XK_Control_L);
  const double t0 = nowMs();
  if (key) {
    key(dpy, control, True, 0);
    XFlush(dpy);
  }
  long updates = 0, rects = 0;
  double burstEnd = -1, lastStart = -1, minGap = -1, lastEnd = 0;
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != eventBase) continue;  // XDamageNotify
      if (only) {
        const XRectangle& a = reinterpret_cast<const DamageNotifyEvent&>(ev).area;
        if (a.x >= only->x + only->width || a.y >= only->y + only->height || a.x + a.width <= only->x ||
            a.y + a.height <= only->y)
          continue;
      }
      const double at = nowMs() - t0;
      ++rects;
      if (burstEnd < 0 || at - burstEnd >= 2.0) {
        ++updates;
        if (lastStart >= 0 && (minGap < 0 || at - lastStart < minGap)) minGap = at - lastStart;
        lastStart = at;
      }
      burstEnd = at;
      lastEnd = at;
    }
    const double now = nowMs() - t0;
    const double since = burstEnd < 0 ? now : now - burstEnd;
    if (since >= quietS * 1000.0 || now >= limitS * 1000.0) break;
    pollfd pfd{fd, POLLIN, 0};
    poll(&pfd, 1, 5);
  }
  if (key) {
    key(dpy, control, False, 0);
    XFlush(dpy);
  }
  std::printf("%.1f %ld %ld %.1f\n", lastEnd, updates, rects, minGap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: screen_probe changes|match|save|click X Y W H ... | updates WINDOW QUIET LIMIT ctrl|- [X Y W H]\n");
    return 2;
  }
  const std::string mode = argv[1];
  Probe p;
  p.dpy = XOpenDisplay(nullptr);
  if (!p.dpy) {
    std::fprintf(stderr, "screen_probe: no display\n");
    return 1;
  }
  if (mode == "updates") {
    XRectangle only{};
    const bool region = argc >= 10;
    if (region) {
      only.x = static_cast<short>(std::atoi(argv[6]));
      only.y = static_cast<short>(std::atoi(argv[7]));
      only.width = static_cast<unsigned short>(std::atoi(argv[8]));
      only.height = static_cast<unsigned short>(std::atoi(argv[9]));
    }
    return watchUpdates(p.dpy, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atof(argv[3]),
                        std::atof(argv[4]), argc >= 6 && std::string(argv[5]) == "ctrl", region ? &only : nullptr);
  }
  if (argc < 6) {
    std::fprintf(stderr, "screen_probe: bad arguments\n");
    return 2;
  }
  p.x = std::atoi(argv[2]);
  p.y = std::atoi(argv[3]);
  p.w = std::atoi(argv[4]);
  p.h = std::atoi(argv[5]);
  p.openShared();
  const double t0 = nowMs();

  if (mode == "save" && argc >= 7) {
    std::ofstream(argv[6], std::ios::binary) << p.grab();
    return 0;
  }
  if (mode == "changes" && argc >= 7) {
    const double until = t0 + std::atof(argv[6]) * 1000.0;
    std::string last = p.grab(), now;
    while (nowMs() < until) {
      double at = 0;
      p.grabInto(now, &at);
      if (now != last) {
        std::printf("%.1f\n", at - t0);
        std::fflush(stdout);
        std::swap(last, now);
      }
      rest();
    }
    return 0;
  }
  if (mode == "match" && argc >= 8) {
    std::ifstream in(argv[6], std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double until = t0 + std::atof(argv[7]) * 1000.0;
    std::string now;
    while (nowMs() < until) {
      double at = 0;
      p.grabInto(now, &at);
      if (now == want) {
        std::printf("%.1f\n", at - t0);
        return 0;
      }
      rest();
    }
    return 1;
  }
  if (mode == "click" && argc >= 8) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    using Fake = int (*)(Display*, unsigned, int, unsigned long);
    auto button = xtst ? reinterpret_cast<Fake>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    if (!button) {
      std::fprintf(stderr, "screen_probe: no XTest\n");
      return 1;
    }
    XWarpPointer(p.dpy, None, DefaultRootWindow(p.dpy), 0, 0, 0, 0, std::atoi(argv[6]), std::atoi(argv[7]));
    XSync(p.dpy, False);
    usleep(50000);
    const std::string before = p.grab();
    const double clicked = nowMs();
    button(p.dpy, 1, True, 0);
    button(p.dpy, 1, False, 0);
    XFlush(p.dpy);
    // Grabs with the same short rest as the other watches: grabbing without
    // one kept a core busy with the probe and the X server, and the reader
    // then waited for a core as often as not.
    std::string now;
    while (nowMs() < clicked + 5000) {
      double at = 0;
      p.grabInto(now, &at);
      if (now != before) {
        std::printf("%.1f\n", at - clicked);
        return 0;
      }
      rest();
    }
    return 1;
  }
  if ((mode == "key" && argc >= 7) || (mode == "write" && argc >= 8)) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    auto key = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (mode == "key" && !key) {
      std::fprintf(stderr, "screen_probe: no XTest\n");
      return 1;
    }
    const unsigned code = mode == "key" ? XKeysymToKeycode(p.dpy, XStringToKeysym(argv[6])) : 0;
    const std::string line = mode == "write" ? std::string(argv[7]) + "\n" : std::string();
    const int fd = mode == "write" ? open(argv[6], O_WRONLY | O_NONBLOCK) : -1;
    if (mode == "write" && fd < 0) {
      std::fprintf(stderr, "screen_probe: cannot write %s\n", argv[6]);
      return 1;
    }
    const std::string before = p.grab();
    const double pressed = nowMs();
    if (mode == "key") {
      key(p.dpy, code, True, 0);
      key(p.dpy, code, False, 0);
      XFlush(p.dpy);
    } else {
      if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
      close(fd);
    }
    std::string now;
    while (nowMs() < pressed + 5000) {
      double at = 0;
      p.grabInto(now, &at);
      if (now != before) {
        std::printf("%.1f\n", at - pressed);
        return 0;
      }
      rest();
    }
    return 1;
  }
  std::fprintf(stderr, "screen_probe: bad arguments\n");
  return 2;
}
