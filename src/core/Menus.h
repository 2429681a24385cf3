#pragma once
// The menu bar and the popup menu as a model: the engine changes visibility,
// enabled state, marks and captions here; the window mirrors them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tova {

// The six top-level items that the fast-forward disables and full screen
// hides, and that come back together.
inline constexpr const char* kTopMenuItems[] = {"Siorin", "Option1", "Version", "Exit1", "DeleteFont", "SkipRead"};

class MenuItem {
 public:
  MenuItem(std::string name, std::u16string caption) : name_(std::move(name)), caption_(std::move(caption)) {}

  const std::string& name() const { return name_; }
  const std::u16string& caption() const { return caption_; }
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  bool checked() const { return checked_; }

  void setCaption(std::u16string caption);
  void setVisible(bool v);
  void setEnabled(bool e);
  void setChecked(bool c);

  MenuItem& add(std::string name, std::u16string caption);
  const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }
  MenuItem* parent() const { return parent_; }

  // What choosing the item does; empty for a menu that only opens.
  std::function<void()> onClick;
  // Told of every change of this item (the window mirrors it).
  std::function<void(MenuItem&)>* observer = nullptr;

 private:
  void changed();
  std::string name_;
  std::u16string caption_;
  bool visible_ = true;
  bool enabled_ = true;
  bool checked_ = false;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> children_;
};

class MenuModel {
 public:
  MenuModel();
  MenuItem& bar() { return bar_; }
  // The popup menu; not part of the bar.
  MenuItem& popup() { return *popup_; }
  // Any item of the bar or the popup by its name; throws for an unknown name.
  MenuItem& operator[](const std::string& name);
  void setObserver(std::function<void(MenuItem&)> observer);

 private:
  MenuItem bar_{"", u""};
  MenuItem* popup_ = nullptr;
  std::function<void(MenuItem&)> observer_;
};

}  // namespace tova
