// What the mouse and the keys do on the text screen, in each of its states:
// bookmark screen, text hidden, read-back, choices waiting, reading.
#include "core/Engine.h"

namespace tova {

void Engine::ShowTextAgain() {
  Picture1->setPicture(Picture_pool2->currentImage());
  st.TextHidden = 0;
  menus["DeleteFont"].setCaption(u"文字を消す");
  menus["DeleteFont2"].setCaption(u"文字を消す");
}

void Engine::DeleteFont_main() {
  if (st.SkipMode == 1 || Picture5->visible()) return;
  if (st.TextHidden == 0) {
    Picture1->setPicture(Picture_pool->currentImage());
    st.TextHidden = 1;
    menus["DeleteFont"].setCaption(u"文字を表す");
    menus["DeleteFont2"].setCaption(u"文字を表す");
  } else {
    ShowTextAgain();
  }
}

void Engine::DeleteFont_Click() {
  if (Picture5->visible()) return Refuse(u"しおりの画面では文字を消せません");
  DeleteFont_main();
}

void Engine::ReadBack_Click() {
  if (st.RestrictedMode == 1) return Refuse(u"タイトルでは読み返せません");
  if (st.PageNo <= 1) return Refuse(u"前の頁はまだありません");
  if (st.ChoiceCount != 0) return Refuse(u"選択肢を選ぶまで読み返せません");
  Page_back();
}

void Engine::Picture1_MouseDown(int button, int, float x, float y) {
  SetAutoRead(false);
  if (Picture5->visible()) return;
  if (st.TextHidden == 1) {
    ShowTextAgain();
    return;
  }
  if (st.ReplayMode == 1) {
    if (button == 2) {
      Page_back();
    } else if (button == 1 && y > 300) {
      const float left = st.TextLeft;
      if (x > left + 10 && x < left + 75) {
        Page_back();
      } else if (x > left + 130 && x < left + 200) {
        st.ReplayPage = st.ReplayPage + 2;
        Page_back();
      } else if (x > left + 75 && x < left + 130) {
        Main_1();
      }
    }
    return;
  }
  if (button == 1) {
    Main_1();
  } else if (button == 2 && st.RestrictedMode == 0 && st.PageNo > 1 && st.ChoiceCount == 0 && st.SkipMode == 0) {
    pf.window.showPopupMenu(menus.popup());
  }
}

namespace {
// Keys players of this genre read with, beyond the original ones: Space, Page
// Down and the down arrow read on as Enter does; Page Up and the up arrow page
// back as the keypad minus key does.
int readingKey(int keyCode) {
  switch (keyCode) {
    case vk::Space:
    case vk::Next:
    case vk::Down: return vk::Return;
    case vk::Prior:
    case vk::Up: return vk::Subtract;
    default: return keyCode;
  }
}
}  // namespace

void Engine::Picture1_KeyDown(int keyCode, int) {
  // A turns the auto mode on and off; any other key ends it.
  const bool autoKey = keyCode == vk::A && !Picture5->visible() && st.TextHidden == 0 && st.ChoiceCount <= 0;
  SetAutoRead(autoKey && !autoRead_);
  if (Picture5->visible() && st.SkipMode != 1) return;
  if (st.TextHidden == 1) {
    ShowTextAgain();
    return;
  }
  // The reader's own keys, also while choices wait: the history, quick
  // save, quick load.
  if (keyCode == vk::H) return History_Click();
  if (keyCode == vk::F5) return QuickSave_Click();
  if (keyCode == vk::F9) return QuickLoad_Click();
  if (keyCode == vk::Decimal || keyCode == vk::Oem1) DeleteFont_main();
  if (st.ChoiceCount <= 0) {
    const bool pagesBehind = st.RestrictedMode == 0 && st.PageNo > 1;
    keyCode = readingKey(keyCode);
    if (keyCode == vk::Control) {
      CtrlSkip();
    } else if (keyCode == vk::Return) {
      Main_1();
    } else if (keyCode == vk::Subtract || keyCode == vk::Oem4) {
      if (pagesBehind) Page_back();
    } else if (keyCode == vk::Add || keyCode == vk::Oem6) {
      if (pagesBehind) {
        st.ReplayPage = st.ReplayPage + 2;
        Page_back();
      }
    } else if (keyCode == vk::Numpad0 || keyCode == vk::Oem3) {
      SkipRead_Main();
    }
    return;
  }
  // Choices wait: the arrow keys move the band over them.
  if (keyCode == vk::Up || keyCode == vk::Down) {
    MoveChoiceHighlight(keyCode == vk::Down ? 1 : -1);
    return;
  }
  // The digit keys held down at this moment pick; the highest wins. Enter
  // picks the choice under the band, when there is one.
  st.ChoiceKey = 0;
  for (int16 i = 1; i <= st.ChoiceCount; ++i) {
    if (pf.keyboard.isDown(vk::Digit0 + i) || pf.keyboard.isDown(vk::Numpad0 + i)) st.ChoiceKey = i;
  }
  if (st.ChoiceKey == 0 && keyCode == vk::Return && st.ChoiceHover >= 1 && st.ChoiceHover <= st.ChoiceCount)
    st.ChoiceKey = st.ChoiceHover;
  if (st.ChoiceKey > 0) Main_1();
}

}  // namespace tova

namespace tova {

void Engine::Picture1_Wheel(int steps) {
  // Up pages back like the keypad minus key; down pages forward in read-back
  // (from the page before the current one, back to the current page) and
  // otherwise reads on like Enter.
  // Shift with the wheel up opens the history.
  if (steps > 0 && pf.keyboard.isDown(vk::Shift)) {
    SetAutoRead(false);
    if (!Picture5->visible() && st.TextHidden == 0) History_Click();
    return;
  }
  if (steps > 0) {
    Picture1_KeyDown(vk::Subtract, 0);
    return;
  }
  if (Picture5->visible()) return;
  if (st.TextHidden == 1) {
    ShowTextAgain();
    return;
  }
  if (st.ReplayMode == 1 && st.ReplayToCurrent == 0) {
    if (st.ReplayPage >= st.PageNo - 1) {
      Main_1();
    } else {
      st.ReplayPage = st.ReplayPage + 2;
      Page_back();
    }
    return;
  }
  Picture1_KeyDown(vk::Return, 0);
}

}  // namespace tova
