#include "core/StartTrace.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace tova::trace {

namespace {

double nowMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct State {
  bool on = false;
  double origin = 0;  // the process's start on the monotonic clock
  std::mutex mu;
  std::set<std::string> seen;
};

State& state() {
  static State* s = [] {
    auto* st = new State;  // marks may come from any thread, up to the exit
    const char* v = std::getenv("TOVALUNE_TRACE");
    st->on = v && *v && std::strcmp(v, "0") != 0;
    st->origin = nowMs(CLOCK_MONOTONIC);
    if (!st->on) return st;
    // The process's start, in clock ticks since the machine started (the
    // 22nd field of /proc/self/stat, after the name in parentheses): the
    // time before main() is counted too, to the tick.
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    const long hz = sysconf(_SC_CLK_TCK);
    if (close != std::string::npos && hz > 0) {
      unsigned long long start = 0;
      if (std::sscanf(line.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                      &start) == 1) {
        const double sinceBoot = nowMs(CLOCK_BOOTTIME);
        const double startMs = static_cast<double>(start) * 1000.0 / static_cast<double>(hz);
        if (startMs <= sinceBoot) st->origin -= sinceBoot - startMs;
      }
    }
    return st;
  }();
  return *s;
}

}  // namespace

bool enabled() { return state().on; }

bool reached(const char* phase) {
  State& s = state();
  if (!s.on) return false;
  std::lock_guard<std::mutex> lock(s.mu);
  return s.seen.count(phase) > 0;
}

void mark(const char* phase) {
  State& s = state();
  if (!s.on) return;
  const double at = nowMs(CLOCK_MONOTONIC) - s.origin;
  // The processor time of all the process's threads so far: unlike the
  // time since the start, it hardly depends on what else the machine runs.
  const double cpu = nowMs(CLOCK_PROCESS_CPUTIME_ID);
  // Page faults cost the start much of its processor time on some
  // machines: each one is the kernel filling a page of a library, of the
  // heap or of an image.
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.seen.insert(phase).second) return;
  std::fprintf(stderr, "tovalune trace: %.1f ms (cpu %.1f ms, %ld page faults) %s\n", at, cpu, use.ru_minflt + use.ru_majflt,
               phase);
}

}  // namespace tova::trace
