#include "core/Engine.h"

#include <cstdio>
#include <new>

#include "sound/Volumes.h"

namespace tova {

Engine::Engine(Platform& platform) : pf(platform) {
  createSurfaces();
  wireMenus();
  Timer1.onTick = [this] { Timer1_Timer(); };
  Timer1.quiet = [this] { return Timer1Quiet(); };
  Timer2.onTick = [this] { Timer2_Timer(); };
  pf.clock.interrupted = [this] { return attentionNeeded(); };
}

Engine::~Engine() { pf.clock.interrupted = nullptr; }

namespace {
struct SurfaceDesign {
  double left, top, width, height;  // twips
  bool visible;
  bool keeps;
  bool autoSize;
};

void setUp(Surface& s, const SurfaceDesign& d) {
  // Hidden first, then sized: a hidden surface lays nothing out at its size
  // (a surface is made visible, and sizing a visible one fills a
  // screen-sized image that the background colour below would throw away).
  s.setVisible(d.visible);
  s.move(d.left, d.top, d.width, d.height);
  s.setBorder(true);
  s.setAutoSize(d.autoSize);
  s.setKeepsDrawing(d.keeps);
  s.setScale(ScaleMode::Twips);  // the window start switches the scales it needs
  s.setBackColor(kBlack);
  s.setForeColor(kWhite);
}
}  // namespace

void Engine::createSurfaces() {
  Graphics& g = pf.graphics;
  // A surface is made once; a renewed engine puts the same one back as it
  // was made: no picture, no drawing, pens home, the default font. (Its
  // picture goes after it is back at its designed size, so a slot sized to a
  // large picture is not refilled at that size first.)
  auto make = [&](std::unique_ptr<Surface>& s, const std::string& name, const SurfaceDesign& d) {
    const bool made = !s;
    if (made) s = g.createSurface(name);
    setUp(*s, d);
    if (made) return;
    s->setPicture(nullptr);
    s->setCurrentX(0);
    s->setCurrentY(0);
    s->setFontSize(12);
    s->setFontStyle(FontStyle{});
  };
  make(Picture1, "Picture1", {0, 0, 10450, 7002, true, false, false});
  make(Picture_pool, "Picture_pool", {0, 0, 10575, 7065, false, true, false});
  make(Picture_pool2, "Picture_pool2", {0, 0, 10575, 7065, false, true, false});
  make(Picture5, "Picture5", {0, 0, 10575, 7087, false, true, false});
  for (long i = 1; i <= 10; ++i) {
    // The picture slots work in pixels; the page picture in slot 11 keeps twips.
    make(imag_(i), "imag(" + std::to_string(i) + ")", {0, 0, 255, 255, false, true, true});
    imag_(i)->setScale(ScaleMode::Pixels);
  }
  make(imag_(11), "imag(11)", {0, 0, 495, 495, false, false, true});
  for (long i = 1; i <= 9; ++i) {
    make(pattern1_(i), "Pattern1_pic(" + std::to_string(i) + ")", {0, 0, 420, 420, false, true, false});
    pattern1_(i)->setPicture(g.storedPicture("Pattern1_pic(" + std::to_string(i) + ")"));
  }
  make(Pattern2_pic, "Pattern2_pic", {0, 0, 4560, 2910, false, true, false});
  Pattern2_pic->setPicture(g.storedPicture("Pattern2_pic"));
  make(Pattern2_pic2, "Pattern2_pic2", {0, 0, 4560, 2910, false, true, false});
  Pattern2_pic2->setPicture(g.storedPicture("Pattern2_pic2"));
  make(Picture_DIB, "Picture_DIB", {0, 0, 200, 217, false, true, true});
  // The check window's output surface keeps nothing: what is printed goes when
  // the window is covered or hidden.
  make(Picture21, "Picture21", {120, 240, 7575, 4335, true, false, false});

  // Fonts as the window was designed. A face this machine lacks is left at the
  // surface's default; the window start chooses the face the story uses.
  auto font = [](Surface& s, const std::u16string& face, double size, bool bold) {
    try {
      s.setFontName(face);
    } catch (const RuntimeError&) {
    }
    s.setFontSize(size);
    s.setFontStyle(FontStyle{bold, false, false, false});
  };
  font(*Picture1, u"ＭＳ 明朝", 12, false);
  font(*Picture_pool2, u"ＭＳ 明朝", 12, false);
  font(*Picture5, u"ＭＳ Ｐ明朝", 15.75, true);
  font(*Picture21, u"ＭＳ ゴシック", 9, false);
}

const PicturePtr& Engine::Image1() {
  if (!image1_) image1_ = pf.graphics.storedPicture("Image1");
  return image1_;
}

std::vector<Surface*> Engine::childSurfaces() {
  // Painting order: later ones lie on top (the bookmark screen over the text screen).
  return {Picture_pool.get(), Picture_pool2.get(), Picture_DIB.get(), Picture1.get(), Picture5.get()};
}

void Engine::wireMenus() {
  // Any menu choice ends the auto mode, except its own item, which turns it
  // on and off.
  auto on = [this](const char* name, void (Engine::*handler)()) {
    menus[name].onClick = [this, handler] {
      if (handler != &Engine::AutoRead_Click) SetAutoRead(false);
      (this->*handler)();
    };
  };
  on("dosuru", &Engine::dosuru_Click);
  on("save", &Engine::save_Click);
  on("load", &Engine::load_Click);
  on("BackTitle", &Engine::BackTitle_Click);
  on("SkipRead", &Engine::SkipRead_Click);
  on("DeleteFont", &Engine::DeleteFont_Click);
  on("NomalSpeed", &Engine::NomalSpeed_Click);
  on("HighSpeed", &Engine::HighSpeed_Click);
  on("NoWait", &Engine::NoWait_Click);
  on("NomalGamen", &Engine::NomalGamen_Click);
  on("Zengamen640480", &Engine::Zengamen640480_Click);
  on("Zengamen800600", &Engine::Zengamen800600_Click);
  on("Zengamen1024768", &Engine::Zengamen1024768_Click);
  on("Version", &Engine::Version_Click);
  on("Exit1", &Engine::Exit1_Click);
  on("AutoRead", &Engine::AutoRead_Click);
  on("History", &Engine::History_Click);
  on("QuickSave", &Engine::QuickSave_Click);
  on("QuickLoad", &Engine::QuickLoad_Click);
  on("ModeLabel", &Engine::ModeLabel_Click);
  on("WaitMark", &Engine::WaitMark_Click);
  on("SkipUnread", &Engine::SkipUnread_Click);
  on("SlotPreview", &Engine::SlotPreview_Click);
  on("Gamepad", &Engine::Gamepad_Click);
  // The popup's items do what their namesakes in the bar do.
  on("save_r", &Engine::save_Click);
  on("load_r", &Engine::load_Click);
  on("SkipRead2", &Engine::SkipRead_Click);
  on("DeleteFont2", &Engine::DeleteFont_Click);
  on("ReadBack", &Engine::ReadBack_Click);
  for (const char* pause : {"AutoPauseShort", "AutoPauseNormal", "AutoPauseLong"})
    menus[pause].onClick = [this, pause] { AutoPause_Click(pause); };
  for (int zoom = 1; zoom <= 3; ++zoom)
    menus["Zoom" + std::to_string(zoom)].onClick = [this, zoom] { Zoom_Click(zoom); };
  for (bool music : {true, false}) {
    const std::string prefix = music ? "Music" : "Sound";
    for (const VolumeLevel& level : kVolumeLevels)
      menus[prefix + level.item].onClick = [this, music, &level] { Volume_Click(music, level.percent); };
    menus[prefix + "Mute"].onClick = [this, music] { Mute_Click(music); };
  }
}

void Engine::dispatch(EventKind kind, std::function<void()> handler) {
  if (ended_) return;
  if (busy_) {
    // Timer ticks inside a step are dropped; input waits for the step's end
    // (a close or the quit item is looked at sooner, see LookAtWindow).
    if (kind != EventKind::Timer) pending_.push_back({kind, std::move(handler)});
    return;
  }
  runGuarded(handler);
  while (!pending_.empty() && !ended_) {
    auto next = std::move(pending_.front().handler);
    pending_.pop_front();
    runGuarded(next);
  }
  // Whatever ran may have given the tick work (a mode, a notice, a key).
  Timer1.stir();
}

void Engine::MenuClick(MenuItem& item) {
  if (!item.onClick) return;
  dispatch(item.name() == "Exit1" ? EventKind::Quit : EventKind::Input, item.onClick);
}

void Engine::SignalClose() {
  quietClose_ = true;
  dispatch(EventKind::Close, [this] { Form_Close(); });
}

namespace {
// What a failure that is no error of the story's becomes in the report.
RuntimeError asRuntimeError(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return RuntimeError(err::OutOfMemory);
  return RuntimeError(err::Internal, e.what());
}
}  // namespace

void Engine::runGuarded(const std::function<void()>& handler) {
  busy_ = true;
  linesWithoutProgress_ = 0;
  try {
    // Whatever a handler throws ends in a report, never in std::terminate:
    // the engine's own errors, a library's exceptions and anything else.
    try {
      handler();
    } catch (const ProgramEnd&) {
      throw;
    } catch (const RuntimeError& e) {
      PlainErrorReport(e);
    } catch (const std::exception& e) {
      PlainErrorReport(asRuntimeError(e));
    } catch (...) {
      PlainErrorReport(RuntimeError(err::Internal));
    }
  } catch (const ProgramEnd& end) {
    ended_ = true;
    exitCode_ = end.exitCode;
    pending_.clear();
  } catch (...) {
    // The report itself failed: end all the same.
    std::fprintf(stderr, "tovalune: the error report failed; ending\n");
    ended_ = true;
    exitCode_ = 1;
    pending_.clear();
  }
  busy_ = false;
  if (ended_ && onProgramEnd) {
    auto notify = std::move(onProgramEnd);
    onProgramEnd = nullptr;
    notify(exitCode_);
  }
}

}  // namespace tova
