#include "app/Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/DataFiles.h"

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
  parser.process(arguments);

  Options o;
  const QStringList pos = parser.positionalArguments();
  if (!pos.isEmpty()) o.folder = pos.first().toStdString();
  o.textOut = parser.value(textOut).toStdString();
  return o;
}

namespace {
bool holdsScenario(const QString& dir) {
  return fileExists(QDir(dir).filePath(QStringLiteral("tova_data/tovalune.dat")).toStdU16String());
}
}  // namespace

std::optional<std::string> storyRoot(const std::string& folder, std::string& error) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(QString::fromStdString(folder)).absoluteFilePath()));
  const QString dir = info.absoluteFilePath();
  if (info.isDir()) {
    if (holdsScenario(dir)) return dir.toStdString();
    const QString parent = info.absolutePath();
    if (info.fileName().compare(QStringLiteral("tova_data"), Qt::CaseInsensitive) == 0 && holdsScenario(parent))
      return parent.toStdString();
  }
  error = "no story in " + folder + ": expected " + QDir(dir).filePath(QStringLiteral("tova_data/tovalune.dat")).toStdString() +
          " (or the tova_data folder itself, holding tovalune.dat)";
  return std::nullopt;
}

}  // namespace tova::app
