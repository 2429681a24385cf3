#pragma once
// The main window on the desktop: frame, menu bar mirrored from the menu
// model, the visible surfaces, the hidden "check" button and the two timers.
// Every event reaches the engine through its dispatch.
#include <QMainWindow>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <map>
#include <set>
#include <vector>

#include "core/Engine.h"
#include "display/Scaling.h"
#include "seam/Services.h"
#include "platform/qt/BeatTimer.h"
#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtServices.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace tova::qtp {

class SurfaceWidget;
class OverlayWidget;

class MainWindow : public QMainWindow, public WindowHost {
  Q_OBJECT
 public:
  explicit MainWindow(QtKeyboard& keyboard);
  ~MainWindow() override;

  // The window shows one engine while an Attachment lives: declared after the
  // engine, it detaches the window before the engine goes.
  class Attachment {
   public:
    Attachment(MainWindow& window, Engine& engine) : window_(window) { window_.attach(engine); }
    ~Attachment() { window_.detach(); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

   private:
    MainWindow& window_;
  };
  // Repaints at once every surface whose picture changed.
  void flush();
  // The zoom of the normal window: 1, 2 or 3 device pixels per story pixel;
  // 0 chooses it from the screen's available area (before the window start).
  // In full screen a new zoom waits for the normal window.
  void setZoom(int zoom) override;
  int zoom() const override { return zoom_; }
  int largestZoom() const override;

  // WindowHost
  void setCaption(const std::u16string& caption) override;
  void setSize(double widthTwips, double heightTwips) override;
  double widthTwips() const override { return widthTwips_; }
  double heightTwips() const override { return heightTwips_; }
  void centre() override;
  void setWindowState(WindowState state) override;
  WindowState windowState() const override { return state_; }
  void setTitleBar(bool shown) override;
  bool titleBar() const override { return titleBar_; }
  void setBackColor(Colour c) override;
  void setCheckButtonVisible(bool visible) override;
  bool checkButtonVisible() const override { return checkVisible_; }
  int desktopWidth() const override;
  int desktopHeight() const override;
  int setDisplayMode(int width, int height) override;
  int displayWidth() const override;
  int displayHeight() const override;
  int displayColorDepth() const override;
  void processEvents() override;
  void holdFrames(bool held) override;
  void showFrame() override;
  void showPopupMenu(MenuItem& menu) override;
  bool menuOpen() const override;
  void showStatus(const std::u16string& text) override;
  void openMenuBar() override;
  void closeWindow() override;
  void setOverlay(const Overlay& overlay) override;

  void markDirty(SurfaceWidget* w) { dirty_.insert(w); }
  bool framesHeld() const { return framesHeld_; }
  Engine* engine() { return engine_; }
  // How the story's screen is shown now (device pixels of the client area).
  const display::View& view() const { return view_; }
  // Where a surface goes in the client area, and the story pixel under a
  // logical position of the client area.
  QRect placeOf(const ImageSurface& s) const;
  // The part of a surface's place it may paint (client-area coordinates);
  // empty: all of it.
  QRegion clipOf(const ImageSurface& s) const;
  QPoint storyPointOf(QPointF clientPos) const;
  QPointF toClient(const QWidget* w, QPointF pos) const;
  void surfaceKey(QKeyEvent* e);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  // Builds the window's contents from the engine's surfaces, menus and timers.
  void attach(Engine& engine);
  // Takes them down again: the surface widgets, the menus' actions, the
  // timers and every hook the window left in the engine. The engine's
  // surfaces and menu items die with the engine, so this must come first.
  void detach();
  void buildMenus(MenuItem& item, QWidget* into);
  QAction* actionFor(MenuItem& item, QWidget* into);
  void mirror(MenuItem& item);
  void syncMenuBar();
  void layoutClient();
  void buildCheckWindow(Engine& engine);
  void layoutFullScreen();
  // The normal window's size and its place before full screen.
  void placeNormal();
  // Puts the frame the title bar asks for on the normal window.
  void applyTitleBar();
  void syncSurfaces();
  void formMouseMove(QPointF clientPos, Qt::MouseButtons pressed, Qt::KeyboardModifiers modifiers);
  double dpr() const;

  QtKeyboard& keyboard_;
  Engine* engine_ = nullptr;
  QWidget* client_ = nullptr;
  QWidget* screen_ = nullptr;
  QPushButton* check_ = nullptr;
  QWidget* checkWindow_ = nullptr;
  std::map<MenuItem*, QAction*> actions_;
  // The popup menus, built at their first showing and kept with the window:
  // their actions stay in actions_ and are mirrored from the model.
  std::map<MenuItem*, QMenu*> popups_;
  std::vector<QMetaObject::Connection> engineConnections_;
  // The menus and actions made for the bar's own items and the popups (their
  // submenus and actions are their children), deleted on detaching.
  std::vector<QPointer<QObject>> menuObjects_;
  std::map<std::string, SurfaceWidget*> surfaces_;
  std::set<SurfaceWidget*> dirty_;
  OverlayWidget* overlay_ = nullptr;  // over Picture1's widget
  bool framesHeld_ = false;
  BeatTimer timer1_, timer2_;
  // The status line: a label over the bottom of the story's screen, a child
  // of the client area (no surface, so never in a page image).
  QLabel* status_ = nullptr;
  QTimer statusTimer_;
  double widthTwips_ = 0, heightTwips_ = 0;
  WindowState state_ = WindowState::Normal;
  int zoom_ = 1;
  display::View view_;
  int modeWidth_ = 0, modeHeight_ = 0;  // the virtual screen; 0: the desktop's own
  bool titleBar_ = true;
  QPoint normalPos_;  // the client area's top left on the desktop, in the normal window
  QTimer placeTimer_;  // looks again at the place after the way back from full screen
  int placeChecks_ = 0;
  bool hasNormalPos_ = false;
  bool checkVisible_ = true;
  bool closing_ = false;
};

}  // namespace tova::qtp
