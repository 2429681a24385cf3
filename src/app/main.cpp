// tovalune [FOLDER]: started without arguments in the folder that holds
// tova_data/, or given that folder (or tova_data itself).
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

#include "app/Options.h"
#include "app/Stories.h"
#include "app/StoryChooser.h"
#include "app/Tools.h"
#include "app/TextOutputs.h"
#include "core/DataFiles.h"
#include "core/EarlyLoad.h"
#include "core/Engine.h"
#include "core/StartTrace.h"
#include "core/TextCodec.h"
#include "display/Scaling.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/LazyIconStyle.h"
#include "platform/qt/PadRouter.h"
#include "platform/qt/PadScript.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/SignalBridge.h"
#include "platform/qt/StoredPictures.h"

int main(int argc, char** argv) {
  // Screen-sized images (1.3 MB) come and go all the time: kept in the heap
  // once freed, the next one reuses their pages instead of mapping fresh
  // ones and faulting every page in again, which costs the start and each
  // picture change more than the drawing itself on some machines.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  // One heap for every thread: the scenario and pictures read ahead on a
  // thread (EarlyLoad) and the sound's threads allocate from the pages the
  // window's thread has freed, instead of each thread faulting in a heap of
  // its own that the others never reuse.
  mallopt(M_ARENA_MAX, 1);
  // Input held back while a step runs is then delivered as soon as the step
  // ends, not at the next window-system event.
  setenv("QT_NO_GLIB", "1", 0);
  // Everything is drawn by the processor into images: the toolkit need not
  // load and start the OpenGL libraries for the window.
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  tova::trace::mark("main");
  // The menu bar stays in the window, where the story's layout counts it and
  // its corner holds the check box: a desktop's global menu would take it
  // away.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  // The scenario and its header's pictures are read on a thread while the
  // toolkit starts and the window is made; the story's start takes them from
  // there. Started without arguments, the reader plays the story of the
  // current directory: the thread starts at once. Otherwise it starts once
  // the story's folder is known. Pictures are decoded only once the toolkit
  // is up: its decoders are the toolkit's.
  tova::EarlyLoad earlyLoad;
  auto readAhead = [&earlyLoad] {
    earlyLoad.start(tova::storyScenarioPath(), &tova::qtp::QtGraphics::decodeWaitingPicture);
  };
  if (argc == 1) readAhead();
  if (tova::app::wantsWindowlessTool(argc, argv)) return tova::app::runWindowlessTool(argc, argv);
  tova::qtp::GuardedApplication app(argc, argv);
  tova::trace::mark("toolkit and its platform plugin started");
  earlyLoad.allowDecoding();
  QApplication::setStyle(new tova::qtp::LazyIconStyle);
  app.setQuitOnLastWindowClosed(false);
  QCoreApplication::setApplicationName(QStringLiteral("tovalune"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(TOVALUNE_VERSION));
  const tova::app::Options options = tova::app::parseOptions(QCoreApplication::arguments());
  if (!tova::qtp::useJapaneseToolkitTexts())
    std::fprintf(stderr, "tovalune: the toolkit's Japanese translation is not installed; buttons stay in English\n");
  tova::trace::mark("toolkit translations");
  app.setWindowIcon(QIcon(QPixmap::fromImage(tova::qtp::makeWindowIcon())));

  tova::Settings settings(tova::Settings::defaultPath());
  settings.load();
  std::string folder = options.folder;
  if (options.demo) {
    std::string error;
    const auto demo = tova::app::playersDemo(tova::app::shippedDemo(), error);
    if (!demo) {
      std::fprintf(stderr, "tovalune: %s\n", error.c_str());
      QMessageBox::critical(nullptr, QStringLiteral("トヴァルネ"),
                            QStringLiteral("デモの物語を用意できませんでした（理由は標準エラー出力にあります）。"));
      return 2;
    }
    folder = *demo;
  } else if (folder.empty() && !options.author && !tova::app::holdsDataFolder(".")) {
    // Started from the desktop menu, say, where no story lies: the player
    // picks one (or the demo) in a small window.
    const auto chosen = tova::app::chooseStory(settings);
    if (!chosen) return 0;
    folder = *chosen;
  }
  if (!folder.empty()) {
    std::string error, words;
    std::optional<std::string> root = tova::app::storyRoot(folder, error, &words);
    // An author may start on a folder without a story yet and pick a
    // scenario file with the chooser, as without a folder.
    if (!root && options.author && QFileInfo(QString::fromStdString(folder)).isDir())
      root = QFileInfo(QString::fromStdString(folder)).absoluteFilePath().toStdString();
    if (!root || chdir(root->c_str()) != 0) {
      if (root) {
        error = "cannot enter " + *root;
        words = "フォルダに入れません：" + *root;
      }
      std::fprintf(stderr, "tovalune: %s\n", error.c_str());
      QMessageBox::critical(nullptr, QStringLiteral("トヴァルネ"), QString::fromStdString(words));
      return 2;
    }
    tova::app::rememberStory(settings, *root);
    settings.save();
  }
  std::string textOutError;
  const std::unique_ptr<tova::TextOut> textOut = tova::app::makeTextOut(options.textOut, textOutError);
  if (!textOutError.empty()) {
    std::fprintf(stderr, "tovalune: %s\n", textOutError.c_str());
    return 2;
  }

  // One reader per data folder: a second one would overwrite the first's
  // read marks, endings and bookmarks with its own. It is refused before it
  // reads anything, naming the reader that holds the folder.
  tova::FolderLock folderLock;
  if (!folderLock.take("tova_data")) {
    const std::string cwd = tova::toUtf8(tova::currentDirectory());
    const long holder = folderLock.holder();
    std::fprintf(stderr, "tovalune: %s/tova_data is in use by another tovalune (process %ld)\n", cwd.c_str(), holder);
    QMessageBox::warning(
        nullptr, QStringLiteral("トヴァルネ（使用中のデータフォルダ）"),
        QStringLiteral("このデータフォルダは、すでに起動しているトヴァルネ（プロセス番号 %1）が使っています。\n%2/tova_data\n"
                       "同じフォルダを二つのトヴァルネで同時に読むことはできません。先に起動した方をお使い下さい。")
            .arg(holder)
            .arg(QString::fromStdString(cwd)));
    return 1;
  }

  tova::trace::mark("settings and folder lock");
  readAhead();  // does nothing when it started before the toolkit
  tova::qtp::QtPlatform pf;
  tova::trace::mark("window made");
  tova::Engine engine(pf.platform);
  engine.settings = settings;
  engine.textOut = textOut.get();
  engine.earlyLoad = &earlyLoad;
  // The window's widgets show the engine's surfaces: they go before the engine.
  tova::qtp::MainWindow::Attachment attached(pf.window, engine);
  // The window zoom: TOVALUNE_ZOOM or the setting "zoom" forces 1, 2 or 3;
  // otherwise it follows the screen.
  int zoom = tova::display::parseZoom(std::getenv("TOVALUNE_ZOOM"));
  if (zoom == 0) zoom = engine.settings.getInt("zoom", 0, 0, 3);
  pf.window.setZoom(zoom);
  if (options.author) engine.EnterAuthorMode();
  engine.StartAt = options.start;
  engine.StartFlags.assign(options.flags.begin(), options.flags.end());
  engine.onProgramEnd = [](int code) { QCoreApplication::exit(code); };
  // Gamepads: their presses reach the engine, an open menu or a message box;
  // TOVALUNE_PAD_SCRIPT plays scripted pads (tests).
  tova::qtp::PadRouter padRouter(pf.pads, pf.window);
  tova::qtp::PadScript padScript(pf.pads, padRouter);
  // Logout, shutdown and Ctrl+C close the reader as the quit item does.
  tova::qtp::SignalBridge signalBridge([&engine] { engine.SignalClose(); });

  tova::trace::mark("engine and its surfaces made");
  engine.dispatch(tova::EventKind::Input, [&engine] { engine.Form_Load(); });
  tova::trace::mark("fonts looked up (Form_Load)");
  if (engine.ended()) return engine.exitCode();
  pf.window.show();
  tova::trace::mark("window shown");
  // The sound device, the synthesizer and the SoundFont come up in the
  // background once the story wants them (see BackgroundAudio).
  return app.exec();
}
