// The step over any scenario body on the fake platform: a fixed header that
// names the demo story's pictures, music and waves, then the input as the
// body (code page 932, as the file holds it). The reader starts as the
// program does and is then driven by the player: timer ticks, clicks, keys,
// the wheel and the menus. After the last NUL byte of the input, each byte
// picks the next event; without a NUL a fixed round of events is played.
// Waits cost no time (virtual clock); a fresh engine per input keeps inputs
// independent, with fonts and pictures taken from the harness's caches.
#include <unistd.h>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string head = header();
  std::string_view input = fuzz::bytesOf(data, size);
  std::string_view body = input, events;
  if (std::size_t nul = input.rfind('\0'); nul != std::string_view::npos) {
    body = input.substr(0, nul);
    events = input.substr(nul + 1, 64);
  }
  std::string file = head;
  file.append(body);
  fuzz::writeDataFile("tovalune.dat", file);
  unlink((fuzz::dataFolder() / "tova_data" / "Rech.dat").c_str());

  auto engine = fuzz::makeEngine();
  Engine& e = *engine;
  fake::FakePlatform& pf = fuzz::fakePlatform();
  e.dispatch(EventKind::Input, [&e] { e.Form_Load(); });
  e.dispatch(EventKind::Timer, [&e] { e.Timer2_Timer(); });
  static const std::uint8_t round[] = {0, 4, 0, 9, 0, 5, 10, 11, 0, 13, 0, 21, 12, 4, 7, 20, 15, 16, 0, 17, 6, 18, 4, 14, 0, 8};
  if (events.empty()) {
    for (std::uint8_t ev : round) {
      if (e.ended()) break;
      play(e, pf, ev);
    }
  } else {
    for (char ev : events) {
      if (e.ended()) break;
      play(e, pf, static_cast<std::uint8_t>(ev));
    }
  }
  if (!e.ended()) e.dispatch(EventKind::Input, [&e] { e.Form_Close(); });
  return 0;
}
