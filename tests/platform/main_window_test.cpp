// The real main window over the engine on the fake platform: the popup menu
// shown again and again while the model changes its items, and the window's
// widgets let go of the engine before the engine goes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <functional>

#include "platform/qt/MainWindow.h"
#include "support/Harness.h"

namespace tova {
namespace {

using test::DataFolder;
using test::Reader;

// Shows the popup; while it is open, `inside` runs on it, then it closes.
void showPopupAndThen(qtp::MainWindow& window, MenuItem& popup, const std::function<void(QMenu&)>& inside) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    inside(*menu);
    menu->close();
  });
  poll.start();
  window.showPopupMenu(popup);
}

QAction* actionCalled(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  return nullptr;
}

// A started reader of two pages shown in the real window.
struct Shown {
  Shown() {
    folder.writeScenario(test::scenario({"一ページ目。", "\\", "二ページ目。", "\\"}));
    r.start();
  }
  DataFolder folder;
  Reader r{folder};
  qtp::QtKeyboard keyboard;
  qtp::MainWindow window{keyboard};
  qtp::MainWindow::Attachment attached{window, *r.engine};
};

TEST(MainWindowPopup, ItsItemsFollowTheModelAcrossShowings) {
  Shown shown;
  Reader& r = shown.r;
  qtp::MainWindow& window = shown.window;
  MenuItem& popup = r.engine->menus.popup();
  MenuItem& hide = r.engine->menus["DeleteFont2"];

  for (int round = 0; round < 6; ++round) {
    // Between showings the model changes the items, as hiding and showing
    // the text does: the window mirrors that into the popup's actions.
    const bool hidden = round % 2 == 1;
    hide.setCaption(hidden ? u"文字を表す" : u"文字を消す");
    r.engine->menus["SkipRead2"].setEnabled(!hidden);
    QStringList texts;
    bool skipEnabled = false;
    showPopupAndThen(window, popup, [&](QMenu& menu) {
      for (QAction* a : menu.actions()) texts << a->text();
      if (QAction* skip = actionCalled(menu, QStringLiteral("既読文章の早送り"))) skipEnabled = skip->isEnabled();
    });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("しおりをはさむ"), QStringLiteral("しおりをはさんだ所から読む"),
                                  QStringLiteral("既読文章の早送り"),
                                  hidden ? QStringLiteral("文字を表す") : QStringLiteral("文字を消す"),
                                  QStringLiteral("読み返し")}))
        << "round " << round;
    EXPECT_EQ(skipEnabled, !hidden) << "round " << round;
  }
}

TEST(MainWindowPopup, ChoosingAnItemReachesTheEngine) {
  Shown shown;
  Reader& r = shown.r;
  qtp::MainWindow& window = shown.window;
  for (int round = 0; round < 4; ++round) {
    const bool wasHidden = r.st().TextHidden == 1;
    showPopupAndThen(window, r.engine->menus.popup(), [&](QMenu& menu) {
      QAction* a = actionCalled(menu, wasHidden ? QStringLiteral("文字を表す") : QStringLiteral("文字を消す"));
      ASSERT_NE(a, nullptr) << "round " << round;
      a->trigger();
    });
    EXPECT_EQ(r.st().TextHidden == 1, !wasHidden) << "round " << round;
  }
}

TEST(MainWindowLifetime, TheWindowOutlivesItsEngine) {
  // As in the program: the window is made before the engine and goes after
  // it; the surface widgets and menus must not touch the engine's surfaces
  // and items once it is gone.
  qtp::QtKeyboard keyboard;
  qtp::MainWindow window(keyboard);
  auto surfaceWidgets = [&] { return window.centralWidget()->findChildren<QWidget*>().size(); };
  const auto widgetsBefore = surfaceWidgets();
  {
    DataFolder folder;
    folder.writeScenario(test::scenario({"本文。", "\\"}));
    Reader r(folder);
    qtp::MainWindow::Attachment attached(window, *r.engine);
    r.start();
    EXPECT_GT(surfaceWidgets(), widgetsBefore);
    EXPECT_FALSE(window.findChildren<QMenu*>().isEmpty());
    showPopupAndThen(window, r.engine->menus.popup(), [](QMenu&) {});
    window.flush();
  }
  EXPECT_EQ(surfaceWidgets(), widgetsBefore);
  EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
  window.flush();
  QApplication::processEvents();
}

}  // namespace
}  // namespace tova
