// The screen modes: the normal window and the three full-screen sizes of the
// submenu "全画面化", the full-screen layout, the start on a 640-pixel desktop,
// the menus at the top edge in full screen and the desktop restore at closing.
// The mode the player chose is kept in the settings ("screen_mode=window",
// "640", "800" or "1024") and taken again at the next start; so is the normal
// window's zoom ("zoom=1", "2" or "3").
#include <optional>
#include <string>

#include "core/Engine.h"

namespace tova {

namespace {
constexpr const char* kScreenModeItems[] = {"NomalGamen", "Zengamen640480", "Zengamen800600", "Zengamen1024768"};
constexpr const char* kScreenModeKey = "screen_mode";
// The full-screen modes: the item, the virtual screen and the setting's value.
struct FullScreenMode {
  const char* item;
  int32 width, height;
  const char* remembered;
};
constexpr FullScreenMode kFullScreenModes[] = {{"Zengamen640480", 640, 480, "640"},
                                               {"Zengamen800600", 800, 600, "800"},
                                               {"Zengamen1024768", 1024, 768, "1024"}};
constexpr double kTwipsPerPixel = 15;
// The surfaces' top in every full-screen mode before the layout centres them.
constexpr double kFullScreenTop = 50;
}  // namespace

c_SetDisp& Engine::DispObject() {
  if (!Disp) Disp = std::make_unique<c_SetDisp>(pf.window);
  return *Disp;
}

void Engine::CheckScreenMode(const char* item) {
  for (const char* name : kScreenModeItems)
    menus[name].setChecked(std::string_view(name) == item);
}

void Engine::PrepareModeRedraw() {
  // The next step redraws the current page up to where the reader stands.
  st.ReplayMode = 1;
  st.Pages(st.PageNo + 1).startLine = st.LineNo;
  st.ReplayPage = st.PageNo;
}

void Engine::ChooseFullScreen(const char* item, int32 width, int32 height) {
  if (menus[item].checked()) return;
  if (st.ReplayMode == 1) return Refuse(ReplayRefusal(u"画面を切り替えられません"));
  for (const FullScreenMode& m : kFullScreenModes)
    if (std::string_view(m.item) == item) RememberSetting(kScreenModeKey, m.remembered);
  PrepareModeRedraw();
  DispObject().SetDisplayMode(width, height, 0);
  if (menus["NomalGamen"].checked()) TitleBar_toggle();  // between full-screen sizes it stays off
  CheckScreenMode(item);
  const bool smallest = width == 640;
  st.LetterNarrowing = smallest ? 2 : 0;
  st.TextLeft = smallest ? 25 : 0;
  for (Surface* s : {Picture1.get(), Picture5.get()}) s->move(s->left(), kFullScreenTop, s->width(), s->height());
  FullScreenLayout();
}

void Engine::Zengamen640480_Click() { ChooseFullScreen("Zengamen640480", 640, 480); }
void Engine::Zengamen800600_Click() { ChooseFullScreen("Zengamen800600", 800, 600); }
void Engine::Zengamen1024768_Click() { ChooseFullScreen("Zengamen1024768", 1024, 768); }

void Engine::FullScreenLayout() {
  for (const char* item : kTopMenuItems) menus[item].setVisible(false);
  const double screenW = pf.window.displayWidth() * kTwipsPerPixel;
  const double screenH = pf.window.displayHeight() * kTwipsPerPixel;
  Picture1->setBorder(false);
  Picture5->setBorder(false);
  const double left = (screenW - Picture1->width()) / 2;
  // On a 640-pixel screen the tops stay where they are (the picture is as
  // high as the screen allows).
  const bool wider = pf.window.displayWidth() > 640;
  const double top = (screenH - Picture1->height()) / 3;
  for (Surface* s : {Picture1.get(), Picture5.get()})
    s->move(left, wider ? top : s->top(), s->width(), s->height());
  pf.window.setBackColor(kWindowText);
  TaskBar_show(false);
  pf.window.setWindowState(WindowState::Maximized);
  Main_1();
}

void Engine::NomalGamen_Click() {
  if (menus["NomalGamen"].checked()) return;
  if (st.ReplayMode == 1) return Refuse(ReplayRefusal(u"画面を切り替えられません"));
  RememberSetting(kScreenModeKey, "window");
  PrepareModeRedraw();
  for (Surface* s : {Picture1.get(), Picture5.get()}) {
    s->setBorder(true);
    s->move(0, 0, s->width(), s->height());
  }
  pf.window.setBackColor(kActiveBorder);
  TaskBar_show(true);
  TitleBar_toggle();
  pf.window.setWindowState(WindowState::Normal);
  DispObject().SetDisplayMode(st.DesktopWidth, st.DesktopHeight, 0);
  pf.window.setSize(10520, 7700);
  st.LetterNarrowing = 0;
  st.TextLeft = 0;
  CheckScreenMode("NomalGamen");
  // The six menus hidden by the full-screen layout are showing: the player
  // has just used them.
  Main_1();
}

void Engine::StartOn640Desktop() {
  // No display change: the desktop itself is the 640 x 480 screen.
  st.LetterNarrowing = 2;
  st.TextLeft = 25;
  for (Surface* s : {Picture1.get(), Picture5.get()}) s->move(s->left(), 0, s->width(), s->height());
  TitleBar_toggle();
  FullScreenLayout();
  menus["NomalGamen"].setEnabled(false);
  CheckScreenMode("Zengamen640480");
  // The layout's step found no story yet; it must not hold back the first
  // step of the scenario start, a few milliseconds later, in its 32 ms gate.
  st.LastTick = 0;
}

std::optional<std::string> Engine::rememberedScreenMode() const {
  // The settings file's "screen_mode": "window" or a full-screen width; any
  // other value remembers nothing.
  const std::optional<std::string> value = settings.get(kScreenModeKey);
  if (!value) return std::nullopt;
  if (*value == "window") return std::string("NomalGamen");
  for (const FullScreenMode& m : kFullScreenModes)
    if (*value == m.remembered) return std::string(m.item);
  return std::nullopt;
}

void Engine::OfferHandheldFullScreen() {
  // A handheld PC: a screen no larger than 1280 x 800 and a pad at hand, no
  // keyboard. The story's 640 x 480 window would sit small in the middle;
  // full screen 中 fills the height. A mode the player chose before wins.
  if (st.DesktopWidth > 1280 || st.DesktopHeight > 800 || st.DesktopWidth == 640) return;
  if (pf.pads.connected() == 0 || rememberedScreenMode()) return;
  if (pf.dialogs.messageBox(u"全画面（中）で表示しますか？\r\n（設定 → 全画面化 でいつでも変えられます）", u"全画面化",
                            MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // No page is shown yet: the mode change leaves nothing to redraw.
  const int32 nextStart = st.Pages(st.PageNo + 1).startLine;
  const int16 replayPage = st.ReplayPage;
  Zengamen800600_Click();
  st.ReplayMode = 0;
  st.ReplayPage = replayPage;
  st.Pages(st.PageNo + 1).startLine = nextStart;
  st.LastTick = 0;
}

void Engine::RestoreScreenMode() {
  const std::optional<std::string> remembered = rememberedScreenMode();
  for (const FullScreenMode& m : kFullScreenModes) {
    if (remembered != std::string(m.item)) continue;
    // As the menu item does, before any story is loaded: nothing to redraw.
    DispObject().SetDisplayMode(m.width, m.height, 0);
    TitleBar_toggle();
    CheckScreenMode(m.item);
    st.LetterNarrowing = m.width == 640 ? 2 : 0;
    st.TextLeft = m.width == 640 ? 25 : 0;
    for (Surface* s : {Picture1.get(), Picture5.get()}) s->move(s->left(), kFullScreenTop, s->width(), s->height());
    FullScreenLayout();
    // The layout's step found no story; the scenario start must not wait
    // in its 32 ms gate.
    st.LastTick = 0;
  }
}

void Engine::MarkZoom() {
  const int largest = pf.window.largestZoom();
  for (int z = 1; z <= 3; ++z) {
    MenuItem& item = menus["Zoom" + std::to_string(z)];
    item.setEnabled(z <= largest);
    item.setChecked(z == pf.window.zoom());
  }
}

void Engine::Zoom_Click(int zoom) {
  if (zoom > pf.window.largestZoom()) return;
  settings.setInt("zoom", zoom);
  SaveSettings();
  // In full screen the zoom waits for the normal window.
  pf.window.setZoom(zoom);
  MarkZoom();
}

void Engine::Form_MouseMove(int, int, float x, float y) {
  st.MouseX = x;
  st.MouseY = y;
  if (pf.window.windowState() != WindowState::Maximized) return;
  // The top edge of the monitor brings the menus; anywhere lower takes them
  // away again. The whole black band above the picture counts as the edge
  // (and the bar above the story's screen, where y is negative).
  if (y <= 15 || y < Picture1->top()) {
    for (const char* item : kTopMenuItems) menus[item].setVisible(true);
  } else if (menus["Siorin"].visible()) {
    for (const char* item : kTopMenuItems) menus[item].setVisible(false);
  }
}

void Engine::RestoreDesktopFirstHalf() {
  TaskBar_show(true);
  Disp.reset();
}

void Engine::RestoreDesktopSecondHalf() {
  TaskBar_show(true);
  Disp.reset();
  if (st.DesktopWidth != pf.window.displayWidth()) DispObject().SetDisplayMode(st.DesktopWidth, st.DesktopHeight, 0);
}

}  // namespace tova
