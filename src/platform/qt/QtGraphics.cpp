#include "platform/qt/QtGraphics.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "platform/qt/StoredPictures.h"

namespace tova::qtp {

std::unique_ptr<Surface> QtGraphics::createSurface(const std::string& name) {
  auto s = std::make_unique<ImageSurface>(name, fonts_);
  if (onCreate) onCreate(*s);
  return s;
}

PicturePtr QtGraphics::loadPicture(const std::string& path) {
  QString file = QString::fromStdString(path);
  QFileInfo info(file);
  if (!info.exists()) throw RuntimeError(err::FileNotFound, path);
  if (!info.isFile()) throw RuntimeError(err::PathAccess, path);
  if (!info.isReadable()) throw RuntimeError(err::PermissionDenied, path);
  // Pictures are recognised by their content: a JPEG stored as ".dat" or a
  // bitmap named ".jpg" both load.
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull()) throw RuntimeError(err::InvalidPicture, path + ": " + reader.errorString().toStdString());
  return makePicture(std::move(image));
}

void QtGraphics::savePicture(const PicturePtr& picture, const std::string& path) {
  if (!picture) throw RuntimeError(err::InvalidPicture, path);
  QImage image = imageOf(*picture).convertToFormat(QImage::Format_RGB888);
  // Written beside the old file and renamed over it, so a crash never leaves
  // half a bookmark picture.
  QSaveFile file(QString::fromStdString(path));
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok) {
    QImageWriter writer(&file, "bmp");
    ok = writer.write(image) && file.commit();
  }
  if (!ok) {
    QFileInfo dir(QFileInfo(QString::fromStdString(path)).absolutePath());
    throw RuntimeError(dir.exists() ? err::PermissionDenied : err::PathNotFound, path);
  }
}

PicturePtr QtGraphics::storedPicture(const std::string& name) {
  if (name == "Pattern2_pic") return makePicture(makePattern2(false));
  if (name == "Pattern2_pic2") return makePicture(makePattern2(true));
  if (name == "Image1") return makePicture(makeReadBackStrip());
  if (name.rfind("Pattern1_pic(", 0) == 0) {
    int n = std::stoi(name.substr(13));
    return makePicture(makePattern1(n));
  }
  throw std::logic_error("no stored picture " + name);
}

}  // namespace tova::qtp
