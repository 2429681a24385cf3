// The step over any scenario body on the fake platform: a fixed header that
// names the demo story's pictures, music and waves, then the input as the
// body (code page 932, as the file holds it). The reader starts as the
// program does and is then driven by the player: timer ticks, clicks, keys,
// the wheel and the menus. After the last NUL byte of the input, each byte
// picks the next event; without a NUL a fixed round of events is played.
// Waits cost no time (virtual clock). One engine serves every input: it is
// renewed before each (Engine::Renew), the platform and the data folder are
// put back, and fonts and pictures come from the harness's caches.
//
// With TOVA_FUZZ_COMPARE set (the test suite's run over the seeds), every
// input is read twice, on a fresh engine and on the one that served the
// inputs before it, and what each showed must be the same: a state one input
// leaves behind would otherwise hide or fake a finding in the next.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "FuzzHarness.h"
#include "core/TextCodec.h"

namespace {

using namespace tova;

std::string header() {
  auto list = [](std::string& out, const std::vector<std::string>& names) {
    out += std::to_string(names.size()) + "\r\n";
    for (const auto& n : names) out += n + "\r\n";
  };
  std::string h = encodeCp932(u"sn\r\n試験\r\n作者\r\n");
  list(h, fuzz::demoMidi());
  list(h, fuzz::demoWaves());
  list(h, fuzz::demoPictures());
  h += "1\r\n-\r\n-\r\n-\r\n-\r\n";
  return h;
}

void play(Engine& e, fake::FakePlatform& pf, std::uint8_t event) {
  pf.clock.now += 100;
  auto input = [&e](std::function<void()> h) { e.dispatch(EventKind::Input, std::move(h)); };
  auto key = [&](int vk) {
    pf.keyboard.down.insert(vk);
    input([&e, vk] { e.Picture1_KeyDown(vk, 0); });
    pf.keyboard.down.erase(vk);
  };
  auto menu = [&](const char* name) {
    MenuItem& item = e.menus[name];
    if (item.visible() && item.enabled() && item.onClick) input(item.onClick);
  };
  switch (event % 24) {
    case 0: case 1: case 2: case 3:
      if (e.Timer1.enabled()) e.dispatch(EventKind::Timer, e.Timer1.onTick);
      break;
    case 4: case 5: case 6: input([&e] { e.Picture1_MouseDown(1, 0, 200, 150); }); break;
    case 7: input([&e] { e.Picture1_MouseDown(2, 0, 200, 150); }); break;
    // The read-back strip's three buttons.
    case 8: input([&e, event] { e.Picture1_MouseDown(1, 0, e.st.TextLeft + 40.0f + event % 3 * 55, 320); }); break;
    case 9: key(vk::Return); break;
    case 10: key(vk::Subtract); break;
    case 11: key(vk::Add); break;
    case 12: key(vk::Decimal); break;
    case 13: key(vk::Numpad0); break;
    case 14: key(vk::Digit0 + 1 + event / 24 % 3); break;
    case 15: input([&e] { e.Picture1_Wheel(1); }); break;
    case 16: input([&e] { e.Picture1_Wheel(-1); }); break;
    case 17: menu("SkipRead"); break;
    case 18: menu("DeleteFont"); break;
    case 19: menu(event & 0x80 ? "HighSpeed" : "NomalSpeed"); break;
    case 20: menu("ReadBack"); break;
    case 21:
      // A held fast-forward stop, over one tick.
      pf.keyboard.down.insert(vk::LButton);
      if (e.Timer1.enabled()) e.dispatch(EventKind::Timer, e.Timer1.onTick);
      pf.keyboard.down.erase(vk::LButton);
      break;
    case 22: if (e.Timer2.enabled()) e.dispatch(EventKind::Timer, e.Timer2.onTick); break;
    case 23:
      // Now and then the title (answered yes) or the quit (answered cancel).
      pf.dialogs.answers.push_back(event & 0x80 ? MsgResult::Yes : MsgResult::Cancel);
      menu(event & 0x80 ? "BackTitle" : "Exit1");
      pf.dialogs.answers.clear();
      break;
  }
}

// What the player sits through before leaving a story that never stops. A
// whole reading of the demo story shows a few thousand letters; a circle of
// long text lines at full speed reaches the line count only after millions.
constexpr long kPatientWaits = 3000;
constexpr long kPatientLines = 100000;
constexpr long kPatientLetters = 20000;

// One reading of `body` with the player's `events` on engine e; the letters
// shown are written to `shown` when it is given.
void read(Engine& e, fake::FakePlatform& pf, std::string_view body, std::string_view events, std::string* shown) {
  static const std::string head = header();
  std::string file = head;
  file.append(body);
  fuzz::restoreDataFolder();
  fuzz::writeDataFile("tovalune.dat", file);
  // A story may draw and wait for ever (a circle of text lines): the reader
  // stays alive and the player leaves it with Shift+Esc. So does the player
  // here, after more waits or lines than any reading of a finite story needs.
  long waits = 0, lines = 0, letters = 0;
  bool leaving = false;
  auto leave = [&pf, &leaving] {
    if (leaving) return;
    leaving = true;
    pf.keyboard.down.insert(vk::Shift);
    pf.keyboard.down.insert(vk::Escape);
    // Time passes while the keys are held: the step's next look at the
    // window, due every few milliseconds, sees them. (Letters shown at full
    // speed take no virtual time.)
    pf.clock.now += 1000;
  };
  pf.clock.onWait = [&waits, leave](std::uint32_t) {
    if (++waits > kPatientWaits) leave();
  };
  e.onLineStart = [&lines, leave] {
    if (++lines > kPatientLines) leave();
  };
  e.onLetter = [&letters, shown, leave](const Text& letter, int mode) {
    if (shown) *shown += toUtf8(letter) + "/" + std::to_string(mode) + "\n";
    if (++letters > kPatientLetters) leave();
  };
  e.dispatch(EventKind::Input, [&e] { e.Form_Load(); });
  e.dispatch(EventKind::Timer, [&e] { e.Timer2_Timer(); });
  static const std::uint8_t round[] = {0, 4, 0, 9, 0, 5, 10, 11, 0, 13, 0, 21, 12, 4, 7, 20, 15, 16, 0, 17, 6, 18, 4, 14, 0, 8};
  const std::string_view played =
      events.empty() ? std::string_view(reinterpret_cast<const char*>(round), sizeof round) : events;
  for (char ev : played) {
    if (e.ended()) break;
    play(e, pf, static_cast<std::uint8_t>(ev));
  }
  if (!e.ended()) e.dispatch(EventKind::Input, [&e] { e.Form_Close(); });
  pf.clock.onWait = nullptr;
  e.onLineStart = nullptr;
  e.onLetter = nullptr;
}

// What a reading showed and left: the letters, the boxes, the sounds, the
// window's changes, where the story stood, samples of the screen and of the
// layers, and the read marks it saved.
std::string fingerprint(Engine& e, fake::FakePlatform& pf, const std::string& letters) {
  std::string out = letters;
  for (const auto& box : pf.dialogs.shown) out += "box " + toUtf8(box.title) + ": " + toUtf8(box.text) + "\n";
  for (const auto& c : pf.midi.sent) out += "midi " + c + "\n";
  for (const auto& w : pf.waves.calls) out += "wave " + w.path + " " + std::to_string(w.flags) + "\n";
  for (const auto& w : pf.window.log) out += "window " + w + "\n";
  out += "caption " + toUtf8(pf.window.caption) + (pf.window.closed ? " closed" : "") + "\n";
  out += "end " + std::to_string(e.ended()) + " " + std::to_string(e.exitCode()) + " at " +
         std::to_string(pf.clock.now) + "\n";
  out += "line " + std::to_string(e.st.LineNo) + " page " + std::to_string(e.st.PageNo) + " vars";
  for (long i = 1; i <= kMaxVars; ++i)
    if (e.st.Vars(i)) out += " " + std::to_string(i) + "=" + std::to_string(e.st.Vars(i));
  out += "\n";
  for (Surface* s : {e.Picture1.get(), e.Picture_pool.get(), e.Picture_pool2.get(), &e.imag(1)}) {
    out += s->name();
    for (int y = 0; y < 480; y += 24)
      for (int x = 0; x < 640; x += 32) out += " " + std::to_string(s->pixel(x, y));
    out += "\n";
  }
  std::FILE* marks = std::fopen("tova_data/Rech.dat", "rb");
  std::size_t sum = 0;
  if (marks) {
    for (int c; (c = std::fgetc(marks)) != EOF;) sum = sum * 31 + static_cast<unsigned char>(c);
    std::fclose(marks);
  }
  out += "marks " + std::to_string(sum) + "\n";
  return out;
}

// Reads the input on `e` and returns the fingerprint when `keep` is set.
std::string readOn(Engine& e, std::string_view body, std::string_view events, bool keep) {
  fake::FakePlatform& pf = fuzz::fakePlatform();
  std::string letters;
  read(e, pf, body, events, keep ? &letters : nullptr);
  return keep ? fingerprint(e, pf, letters) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool compare = std::getenv("TOVA_FUZZ_COMPARE") != nullptr;
  static std::unique_ptr<Engine> engine = [] {
    auto e = fuzz::makeEngine();
    // A pass through every line of the largest input is a few thousand lines:
    // a step that runs this many without a stop runs in a circle, and is
    // reported as such at a small part of the reader's own cost.
    e->loopLineLimit = 20000;
    return e;
  }();
  std::string_view input = fuzz::bytesOf(data, size);
  std::string_view body = input, events;
  if (std::size_t nul = input.rfind('\0'); nul != std::string_view::npos) {
    body = input.substr(0, nul);
    events = input.substr(nul + 1, 64);
  }

  std::string fresh;
  if (compare) {
    auto e = fuzz::makeEngine();
    e->loopLineLimit = engine->loopLineLimit;
    fresh = readOn(*e, body, events, true);
  }
  engine->Renew();
  fuzz::resetPlatform();
  const std::string reused = readOn(*engine, body, events, compare);
  if (compare && reused != fresh) {
    std::size_t at = 0;
    while (at < reused.size() && at < fresh.size() && reused[at] == fresh[at]) ++at;
    const std::size_t from = fresh.rfind('\n', at) == std::string::npos ? 0 : fresh.rfind('\n', at) + 1;
    std::fprintf(stderr, "step fuzz: the renewed engine read this input otherwise than a fresh one:\n"
                         "  fresh:   %.300s\n  renewed: %.300s\n",
                 fresh.substr(from).c_str(), reused.substr(from).c_str());
    std::abort();
  }
  return 0;
}
