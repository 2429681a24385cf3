#include "app/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Options.h"
#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"
#include "platform/qt/ImageSurface.h"
#include "tools/Explorer.h"
#include "tools/ScenarioCheck.h"

namespace tova::app {

namespace {

int runCheck(const Options& o) {
  // A folder, or the scenario file itself (any name, as the chooser opens).
  const tools::CheckReport report =
      QFileInfo(QString::fromStdString(o.folder)).isFile() ? tools::checkFile(o.folder) : tools::checkFolder(o.folder);
  std::fputs(report.text().c_str(), stdout);
  std::fprintf(stdout, "%s: %d error(s), %d warning(s), %ld body lines\n", report.file.c_str(), report.errors(),
               report.warnings(), report.bodyLines);
  return report.errors() > 0 ? 1 : 0;
}

int runExplore(const Options& o) {
  fake::FakePlatform fake;
  tools::ExploreServices services{fake.window, fake.fonts, fake.graphics};
  tools::ExploreOptions options;
  if (!o.renderDir.empty()) {
    const QString dir = QDir(QString::fromStdString(o.renderDir)).absolutePath();
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "tovalune: cannot make the folder %s\n", o.renderDir.c_str());
      return 2;
    }
    // Pictures of an earlier run would mix with this one's.
    for (const QString& old : QDir(dir).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]-page[0-9][0-9][0-9]-[0-9][0-9].png")},
                                                  QDir::Files))
      QFile::remove(dir + QLatin1Char('/') + old);
    options.follow = true;
    options.choices = o.choices;
    options.onePage = o.page > 0;
    // The screen as the player sees it at each stop, choices and all.
    // Files are numbered by the stop along the path, then named by the page
    // and the stop on it, so a page number that starts again (":dp") never
    // overwrites an earlier picture.
    options.onStop = [dir, count = 0, failed = false](Engine& e, int page, int stop) mutable {
      const auto* screen = dynamic_cast<const qtp::ImageSurface*>(e.Picture1.get());
      if (!screen) return;
      const QString name = QStringLiteral("%1-page%2-%3.png")
                               .arg(++count, 4, 10, QLatin1Char('0'))
                               .arg(page, 3, 10, QLatin1Char('0'))
                               .arg(stop, 2, 10, QLatin1Char('0'));
      // A folder that takes no files (read-only, a full disk) is said once;
      // the walk goes on and reports its paths.
      if (!screen->shown().save(dir + QLatin1Char('/') + name, "PNG") && !failed) {
        failed = true;
        std::fprintf(stderr, "tovalune: cannot write the pictures into %s\n", dir.toStdString().c_str());
      }
    };
  }
  options.startAt = o.start;
  options.flags = o.flags;
  const std::string data = tools::dataFolderOf(o.folder);
  // The file's encoding and line ends, as the checker says them.
  std::fputs(tools::checkEncodingOf(data).text().c_str(), stdout);
  const tools::ExploreReport report = tools::explore(data, services, options);
  std::fputs(report.text().c_str(), stdout);
  return report.problems() > 0 ? 1 : 0;
}

}  // namespace

int runWindowlessTool(int argc, char** argv) {
  bool explore = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--explore" || a.rfind("--render", 0) == 0) explore = true;
  }
  // The checker needs no display; the explorer draws on off-screen surfaces.
  std::unique_ptr<QCoreApplication> app;
  if (explore) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("tovalune"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(TOVALUNE_VERSION));
  const Options o = parseOptions(QCoreApplication::arguments());
  int status = 0;
  if (o.check) status = std::max(status, runCheck(o));
  if (o.explore) status = std::max(status, runExplore(o));
  return status;
}

}  // namespace tova::app
