#include "core/Menus.h"

#include <stdexcept>
#include <utility>

namespace tova {

void MenuItem::changed() {
  if (observer && *observer) (*observer)(*this);
}
void MenuItem::setCaption(std::u16string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
}
void MenuItem::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  changed();
}
void MenuItem::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  changed();
}
void MenuItem::setChecked(bool c) {
  if (checked_ == c) return;
  checked_ = c;
  changed();
}

MenuItem& MenuItem::add(std::string name, std::u16string caption) {
  children_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
  children_.back()->parent_ = this;
  children_.back()->observer = observer;
  return *children_.back();
}

namespace {
MenuItem* find(MenuItem& item, const std::string& name) {
  if (item.name() == name) return &item;
  for (auto& c : item.children())
    if (MenuItem* f = find(*c, name)) return f;
  return nullptr;
}
void setObserverAll(MenuItem& item, std::function<void(MenuItem&)>* obs) {
  item.observer = obs;
  for (auto& c : item.children()) setObserverAll(*c, obs);
}
}  // namespace

// The menu tree of the main window: names, captions, nesting, and what is
// hidden, disabled or marked when the window opens. The names are the
// inherited ones, kept so that a search for them finds the item: "Siorin" is
// しおり, "dosuru" (what to do) the author's ファイル, "DeleteFont" hides the
// text (文字を消す) and deletes nothing, "Zengamen" is full screen and
// "NomalSpeed" keeps its spelling.
MenuModel::MenuModel() {
  auto hide = [](MenuItem& m) {
    m.setVisible(false);
    m.setEnabled(false);
  };
  hide(bar_.add("dosuru", u"ファイル"));
  MenuItem& siorin = bar_.add("Siorin", u"しおり");
  siorin.add("save", u"しおりをはさむ").setEnabled(false);
  siorin.add("load", u"しおりをはさんだ所から読む").setEnabled(false);
  siorin.add("BackTitle", u"タイトルに戻る");
  bar_.add("SkipRead", u"既読文章の早送り");
  bar_.add("DeleteFont", u"文字を消す");
  MenuItem& option1 = bar_.add("Option1", u"設定");
  MenuItem& option2 = option1.add("Option2", u"文章速度");
  option2.add("NomalSpeed", u"通常").setChecked(true);
  option2.add("HighSpeed", u"高速");
  hide(option2.add("NoWait", u"NoWait"));
  // The player's volumes, beside the reading speed: a level and a mute each.
  for (auto [prefix, caption] : {std::pair{"Music", u"音楽の音量"}, std::pair{"Sound", u"効果音の音量"}}) {
    const std::string p = prefix;
    MenuItem& volume = option1.add(p + "Volume", caption);
    volume.add(p + "Loud", u"大").setChecked(true);
    volume.add(p + "Medium", u"中");
    volume.add(p + "Soft", u"小");
    volume.add(p + "Mute", u"消音");
  }
  MenuItem& zengamen = option1.add("Zengamen", u"全画面化");
  zengamen.add("NomalGamen", u"通常画面").setChecked(true);
  zengamen.add("Zengamen640480", u"最大");
  zengamen.add("Zengamen800600", u"中");
  zengamen.add("Zengamen1024768", u"小");
  option1.add("AutoRead", u"自動で読む（A）");
  // The reader's own comforts, after the original's items: the auto mode's
  // pause before it reads on, and the normal window's zoom (a zoom the
  // screen cannot hold is disabled).
  MenuItem& pause = option1.add("AutoPause", u"自動で読む間");
  pause.add("AutoPauseShort", u"短め");
  pause.add("AutoPauseNormal", u"普通").setChecked(true);
  pause.add("AutoPauseLong", u"長め");
  MenuItem& zoom = option1.add("WindowZoom", u"画面の大きさ");
  zoom.add("Zoom1", u"1倍").setChecked(true);
  zoom.add("Zoom2", u"2倍");
  zoom.add("Zoom3", u"3倍");
  option1.add("History", u"履歴（H）");
  option1.add("QuickSave", u"クイックセーブ（F5）");
  option1.add("QuickLoad", u"クイックロード（F9）");
  option1.add("ModeLabel", u"モードを表示").setChecked(true);
  option1.add("WaitMark", u"待ちの印を出す");
  option1.add("SkipUnread", u"未読も飛ばす");
  option1.add("SlotPreview", u"しおりの縮小画像").setChecked(true);
  option1.add("Gamepad", u"ゲームパッド");
  bar_.add("Version", u"バージョン情報");
  bar_.add("Exit1", u"終了");
  MenuItem& right = bar_.add("RightClick", u"右クリック");
  hide(right);
  right.add("save_r", u"しおりをはさむ");
  right.add("load_r", u"しおりをはさんだ所から読む");
  right.add("SkipRead2", u"既読文章の早送り");
  right.add("DeleteFont2", u"文字を消す");
  right.add("ReadBack", u"読み返し");
  popup_ = &right;
}

MenuItem& MenuModel::operator[](const std::string& name) {
  if (MenuItem* f = find(bar_, name)) return *f;
  throw std::logic_error("no menu item " + name);
}

void MenuModel::setObserver(std::function<void(MenuItem&)> observer) {
  observer_ = std::move(observer);
  setObserverAll(bar_, &observer_);
}

}  // namespace tova
