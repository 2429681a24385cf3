#include "app/Stories.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

#include "core/DataFiles.h"

#ifndef TOVALUNE_DEMO_DIR
#define TOVALUNE_DEMO_DIR ""
#endif

namespace tova::app {

namespace {
std::string recentKey(int i) { return "recent." + std::to_string(i); }

QString playerDataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return QString::fromLocal8Bit(x);
  if (const char* h = std::getenv("HOME"); h && *h) return QString::fromLocal8Bit(h) + QStringLiteral("/.local/share");
  return {};
}
}  // namespace

std::vector<std::string> recentStories(const Settings& settings) {
  std::vector<std::string> list;
  for (int i = 1; i <= kRecentStories; ++i)
    if (auto v = settings.get(recentKey(i)); v && !v->empty()) list.push_back(*v);
  return list;
}

void rememberStory(Settings& settings, const std::string& root) {
  std::vector<std::string> list = recentStories(settings);
  list.erase(std::remove(list.begin(), list.end(), root), list.end());
  list.insert(list.begin(), root);
  for (int i = 1; i <= kRecentStories; ++i)
    settings.set(recentKey(i), i <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i - 1)] : "");
}

bool holdsStory(const std::string& root) {
  return fileExists(QDir(QString::fromStdString(root)).filePath(QStringLiteral("tova_data/tovalune.dat")).toStdU16String());
}

bool holdsDataFolder(const std::string& root) {
  for (const QString& name : QDir(QString::fromStdString(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (name.compare(QStringLiteral("tova_data"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

std::string shippedDemo() {
  const QString programDir = QCoreApplication::applicationDirPath();
  const QString besideProgram = programDir + QStringLiteral("/demo");
  if (holdsStory(besideProgram.toStdString())) return besideProgram.toStdString();
  // Installed: the program in <prefix>/games (or bin), the demo in
  // <prefix>/share, wherever the prefix was when the package was made.
  const QString besideInstalled = QDir::cleanPath(programDir + QStringLiteral("/../share/tovalune/demo"));
  if (holdsStory(besideInstalled.toStdString())) return besideInstalled.toStdString();
  const std::string installed = TOVALUNE_DEMO_DIR;
  if (!installed.empty() && holdsStory(installed)) return installed;
  return {};
}

std::optional<std::string> playersDemo(const std::string& shipped, std::string& error) {
  const QString home = playerDataHome();
  if (home.isEmpty()) {
    error = "no folder for the player's files (neither XDG_DATA_HOME nor HOME is set)";
    return std::nullopt;
  }
  const QString copy = home + QStringLiteral("/tovalune/demo");
  if (holdsStory(copy.toStdString())) return copy.toStdString();
  if (shipped.empty() || !holdsStory(shipped)) {
    error = "the demo story is not installed";
    return std::nullopt;
  }
  // The files of the shipped tova_data, one by one; what a reader of the
  // demo wrote there (never in an installed copy) is not carried over.
  const QDir from(QString::fromStdString(shipped) + QStringLiteral("/tova_data"));
  const QDir to(copy + QStringLiteral("/tova_data"));
  if (!QDir().mkpath(to.path())) {
    error = "cannot make " + to.path().toStdString();
    return std::nullopt;
  }
  // The scenario goes last: a copy cut short is made again next time.
  QFileInfoList files = from.entryInfoList(QDir::Files | QDir::NoSymLinks);
  std::stable_partition(files.begin(), files.end(),
                        [](const QFileInfo& f) { return f.fileName() != QStringLiteral("tovalune.dat"); });
  for (const QFileInfo& f : files) {
    const QString name = f.fileName();
    if (name == QStringLiteral("Rech.dat") || name.startsWith(QStringLiteral("save"))) continue;
    QFile::remove(to.filePath(name));
    if (!QFile::copy(f.filePath(), to.filePath(name))) {
      error = "cannot copy " + f.filePath().toStdString() + " to " + to.path().toStdString();
      return std::nullopt;
    }
    // Installed files are read-only; the player's copy is the player's.
    QFile(to.filePath(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
  }
  return copy.toStdString();
}

}  // namespace tova::app
