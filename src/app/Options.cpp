#include "app/Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace tova::app {

Options parseOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("tovalune: a reader for a Japanese sound novel."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("folder"),
                               QStringLiteral("The folder that holds tova_data (or tova_data itself)."),
                               QStringLiteral("[FOLDER]"));
  parser.process(arguments);

  Options o;
  const QStringList pos = parser.positionalArguments();
  if (!pos.isEmpty()) o.folder = pos.first().toStdString();
  return o;
}

}  // namespace tova::app
