// The gamepad on the reader's screens. Each button stands for the key, the
// click or the menu item of the same action, and goes the same way, so the
// pad and the keyboard never drift apart. Menus and message boxes are the
// toolkit's: the window drives them with the pad through their own keys.
#include "core/Engine.h"
#include "core/Numbers.h"

namespace tova {

bool Engine::keyHeld(int virtualKey) {
  if (pf.keyboard.isDown(virtualKey)) return true;
  switch (virtualKey) {
    case vk::Return: return pf.pads.isHeld(PadButton::A);
    case vk::Control: return pf.pads.isHeld(PadButton::RightTrigger);
    default: return false;
  }
}

void Engine::Pad_ButtonDown(PadButton button) {
  if (Picture5->visible()) {
    // The bookmark screen: the D-pad moves the row, the shoulders (and left,
    // right) switch between slots 1-5 and 6-10, A picks, B closes.
    switch (button) {
      case PadButton::A: return Picture5_KeyDown(vk::Return, 0);
      case PadButton::B: return leaveBookmarkScreen();
      case PadButton::Up: return Picture5_KeyDown(vk::Up, 0);
      case PadButton::Down: return Picture5_KeyDown(vk::Down, 0);
      case PadButton::LeftShoulder:
      case PadButton::Left: return Picture5_KeyDown(vk::Prior, 0);
      case PadButton::RightShoulder:
      case PadButton::Right: return Picture5_KeyDown(vk::Next, 0);
      default: return;
    }
  }
  switch (button) {
    case PadButton::A: return Picture1_KeyDown(vk::Return, 0);
    case PadButton::B:
      // In read-back: back to the current page, as Enter; otherwise the
      // popup, as the right button (which shows hidden text first).
      if (st.ReplayMode == 1 && st.TextHidden == 0) return Picture1_KeyDown(vk::Return, 0);
      return Picture1_MouseDown(2, 0, st.MouseX, st.MouseY);
    case PadButton::X: return Picture1_KeyDown(vk::Decimal, 0);
    case PadButton::Y: return Picture1_KeyDown(vk::A, 0);
    case PadButton::Up: return Picture1_KeyDown(vk::Up, 0);
    case PadButton::Down: return Picture1_KeyDown(vk::Down, 0);
    case PadButton::LeftShoulder: return Picture1_KeyDown(vk::Oem4, 0);
    case PadButton::RightShoulder: return Picture1_KeyDown(vk::Oem6, 0);
    case PadButton::LeftTrigger: return Picture1_KeyDown(vk::Oem3, 0);
    case PadButton::RightTrigger: return Picture1_KeyDown(vk::Control, 0);
    case PadButton::Start: return OpenMenuBarForPad();
    case PadButton::Back: {
      MenuItem& load = menus["load"];
      if (load.enabled() && load.onClick) load.onClick();
      return;
    }
    case PadButton::Left:
    case PadButton::Right: return;
  }
}

void Engine::OpenMenuBarForPad() {
  SetAutoRead(false);
  if (pf.window.windowState() == WindowState::Maximized)
    for (const char* item : kTopMenuItems) menus[item].setVisible(true);
  pf.window.openMenuBar();
}

void Engine::Gamepad_Click() {
  const std::u16string pads = pf.pads.connected() == 0
                                 ? u"（いまゲームパッドはつながっていません）"
                                 : u"（つながっているゲームパッド：" + numberText(pf.pads.connected()) + u"）";
  pf.dialogs.messageBox(u"A：読み進める・選択肢を選ぶ\r\n"
                        u"B：メニュー・読み返しから戻る・閉じる\r\n"
                        u"X：文字を消す／表す\r\n"
                        u"Y：自動で読む\r\n"
                        u"十字キー上下：選択肢を選ぶ・読み返し／読み進める\r\n"
                        u"LB／RB：読み返しで前のページ／次のページ\r\n"
                        u"RT（押している間）：既読文章を飛ばす（Ctrl）\r\n"
                        u"LT：既読文章の早送り\r\n"
                        u"Start：メニューバー（十字キーで移動、Aで選ぶ、Bで閉じる）\r\n"
                        u"Back：しおりをはさんだ所から読む\r\n"
                        u"Start と Back を一秒押す：終了\r\n"
                        u"スティックは十字キーと同じです。\r\n" +
                            pads,
                        u"ゲームパッド", MsgIcon::Information, MsgButtons::Ok);
}

}  // namespace tova
