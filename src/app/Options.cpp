#include "app/Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Stories.h"

namespace tova::app {

Options parseOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("tovalune: a reader for a Japanese sound novel."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption textOut(
      QStringLiteral("text-out"),
      QStringLiteral("Write every text line as it is shown, in UTF-8, to FILE (\"-\": standard output), "
                     "or put each sentence on the clipboard (\"clipboard\")."),
      QStringLiteral("FILE|-|clipboard"));
  parser.addOption(textOut);
  parser.addPositionalArgument(QStringLiteral("folder"),
                               QStringLiteral("The folder that holds tova_data (or tova_data itself)."),
                               QStringLiteral("[FOLDER]"));
  const QCommandLineOption author(QStringLiteral("author"),
                                  QStringLiteral("Author mode: show the scenario chooser menu and the check button "
                                                 "(also TOVALUNE_AUTHOR=1)."));
  const QCommandLineOption check(QStringLiteral("check"),
                                 QStringLiteral("Check the scenario and report every problem; no window."));
  const QCommandLineOption explore(QStringLiteral("explore"),
                                   QStringLiteral("Walk every path of the story and report endings, unreached lines, "
                                                  "loops and errors; no window."));
  const QCommandLineOption render(QStringLiteral("render"),
                                  QStringLiteral("With --explore: draw every page of one path as PNG files in DIR."),
                                  QStringLiteral("DIR"));
  const QCommandLineOption choices(QStringLiteral("choices"),
                                   QStringLiteral("With --render: the choices of the path, e.g. 2,1 (first choice "
                                                  "when they run out)."),
                                   QStringLiteral("LIST"));
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Read the demo story that comes with the reader (copied to "
                                               "$XDG_DATA_HOME/tovalune/demo the first time)."));
  const QCommandLineOption start(QStringLiteral("start"),
                                 QStringLiteral("Start the story at a label (gc12) or at a line of the scenario file "
                                                "(250) instead of its first line."),
                                 QStringLiteral("LABEL|LINE"));
  const QCommandLineOption set(QStringLiteral("set"),
                               QStringLiteral("Set a flag before the story starts, e.g. 30=1 (repeatable)."),
                               QStringLiteral("FLAG=VALUE"));
  const QCommandLineOption page(QStringLiteral("page"),
                                QStringLiteral("With --render: draw only the page that starts at or holds this line "
                                               "of the scenario file, with the flags of --set."),
                                QStringLiteral("LINE"));
  parser.addOptions({author, check, explore, render, choices, start, set, page, demo});
  parser.process(arguments);

  Options o;
  const QStringList pos = parser.positionalArguments();
  if (!pos.isEmpty()) o.folder = pos.first().toStdString();
  const char* env = std::getenv("TOVALUNE_AUTHOR");
  o.author = parser.isSet(author) || (env && std::strcmp(env, "") != 0 && std::strcmp(env, "0") != 0);
  o.check = parser.isSet(check);
  o.demo = parser.isSet(demo);
  o.explore = parser.isSet(explore) || parser.isSet(render);
  o.renderDir = parser.value(render).toStdString();
  for (const QString& piece : parser.value(choices).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = piece.trimmed().toInt(&ok);
    if (!ok || n < 1) {
      std::fprintf(stderr, "tovalune: --choices takes choice numbers from 1, separated by commas\n");
      std::exit(2);
    }
    o.choices.push_back(n);
  }
  auto refuse = [](const char* message) {
    std::fprintf(stderr, "tovalune: %s\n", message);
    std::exit(2);
  };
  o.start = parser.value(start).toStdString();
  for (const QString& pair : parser.values(set)) {
    const QStringList parts = pair.split(QLatin1Char('='));
    bool okFlag = false, okValue = false;
    const long flag = parts.size() == 2 ? parts[0].trimmed().toLong(&okFlag) : 0;
    const int value = parts.size() == 2 ? parts[1].trimmed().toInt(&okValue) : 0;
    if (!okFlag || !okValue || flag < 1 || flag > 800) refuse("--set takes FLAG=VALUE with a flag from 1 to 800, e.g. 30=1");
    o.flags.emplace_back(flag, value);
  }
  if (parser.isSet(page)) {
    bool ok = false;
    o.page = parser.value(page).toLong(&ok);
    if (!ok || o.page < 1) refuse("--page takes a line of the scenario file, from 1");
    if (o.renderDir.empty()) refuse("--page goes with --render DIR");
    if (!o.start.empty()) refuse("--page and --start both say where to start: give one");
    o.start = "page:" + std::to_string(o.page);
  }
  o.textOut = parser.value(textOut).toStdString();
  return o;
}

bool wantsWindowlessTool(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check" || a == "--explore" || a == "--render" || a.rfind("--render=", 0) == 0) return true;
    // Help and version are printed without a window, so also where there is
    // no display.
    if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version") return true;
  }
  return false;
}

std::optional<std::string> storyRoot(const std::string& folder, std::string& error, std::string* words) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath()));
  const QString dir = info.absoluteFilePath();
  if (!info.exists()) {
    error = "folder not found: " + folder;
    if (words) *words = "フォルダが見つかりません：" + folder;
    return std::nullopt;
  }
  if (info.isDir()) {
    if (holdsStory(dir.toStdString())) return dir.toStdString();
    const QString parent = info.absolutePath();
    if (info.fileName().compare(QStringLiteral("tova_data"), Qt::CaseInsensitive) == 0 && holdsStory(parent.toStdString()))
      return parent.toStdString();
  }
  error = "no story in " + folder + ": expected " + QDir(dir).filePath(QStringLiteral("tova_data/tovalune.dat")).toStdString() +
          " (or the tova_data folder itself, holding tovalune.dat)";
  if (words)
    *words = "このフォルダには物語がありません：" + folder + "\n物語は " +
             QDir(dir).filePath(QStringLiteral("tova_data/tovalune.dat")).toStdString() +
             " にあるはずです（tova_data フォルダそのものを指しても読めます）。";
  return std::nullopt;
}

}  // namespace tova::app
