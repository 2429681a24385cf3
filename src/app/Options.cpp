#include "app/Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tova::app {

Options parseOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("tovalune: a reader for a Japanese sound novel."));
  parser.addHelpOption();
  parser.addVersionOption();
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
  parser.addOptions({author, check, explore, render, choices});
  parser.process(arguments);

  Options o;
  const QStringList pos = parser.positionalArguments();
  if (!pos.isEmpty()) o.folder = pos.first().toStdString();
  const char* env = std::getenv("TOVALUNE_AUTHOR");
  o.author = parser.isSet(author) || (env && std::strcmp(env, "") != 0 && std::strcmp(env, "0") != 0);
  o.check = parser.isSet(check);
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
  return o;
}

bool wantsWindowlessTool(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check" || a == "--explore" || a == "--render" || a.rfind("--render=", 0) == 0) return true;
  }
  return false;
}

}  // namespace tova::app
