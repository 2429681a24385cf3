// The engine's waits and its look at the window while a step runs. A step
// holds the player's input back until it returns; these keep the ways out
// working inside it, however long it runs: Shift+Esc, the close box (and the
// signals that act like it) and the quit item. What a step means does not
// change: the rest of the player's input still waits for the step's end.
#include "core/Engine.h"

namespace tova {

namespace {
// Between lines, the window handles its events at most this often (real
// time), and after this many lines where the clock does not move.
constexpr std::uint32_t kLookEveryMs = 20;
constexpr long kLookEveryLines = 4096;
}  // namespace

bool Engine::pendingOf(EventKind kind) const {
  for (const auto& p : pending_)
    if (p.kind == kind) return true;
  return false;
}

void Engine::dropPending(EventKind kind) {
  for (auto it = pending_.begin(); it != pending_.end();) it = it->kind == kind ? pending_.erase(it) : it + 1;
}

bool Engine::attentionNeeded() {
  if (closing_ || looking_ || !busy_) return false;
  return pendingOf(EventKind::Close) || pendingOf(EventKind::Quit) ||
         (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift));
}

void Engine::LookAtWindow() {
  if (!attentionNeeded()) return;
  if (pf.keyboard.isDown(vk::Escape) && pf.keyboard.isDown(vk::Shift)) EndProgram();
  if (pendingOf(EventKind::Close)) EndProgram();
  // The quit item asks its question now rather than after a step that may
  // never end; the click is then done with.
  looking_ = true;
  dropPending(EventKind::Quit);
  try {
    Exit1_Click();
  } catch (...) {
    looking_ = false;
    throw;
  }
  looking_ = false;
}

void Engine::WaitUntil(std::uint32_t deadline) {
  NoteProgress();
  for (;;) {
    LookAtWindow();
    if (static_cast<std::int32_t>(deadline - pf.clock.tick()) <= 0) return;
    pf.clock.waitUntil(deadline);
  }
}

void Engine::WaitFor(std::uint32_t ms) { WaitUntil(pf.clock.tick() + ms); }

void Engine::AfterLine(int32 line) {
  if (++linesWithoutProgress_ > loopLineLimit) {
    // Nothing drawn, no wait, no stop for this long: the scenario runs in a
    // circle (a label jumped back to, a jump to a missing label that starts
    // again at line 1). Reported at the line where it is caught.
    linesWithoutProgress_ = 0;
    RuntimeError e(err::Interrupted, "the scenario runs in a circle without a stop, at line " +
                                         std::to_string(line));
    e.setScenarioLine(line);
    throw e;
  }
  const std::uint32_t now = pf.clock.tick();
  if (++linesSinceLook_ < kLookEveryLines && now - lastLook_ < kLookEveryMs) return;
  linesSinceLook_ = 0;
  lastLook_ = now;
  pf.window.processEvents();
  LookAtWindow();
}

}  // namespace tova
