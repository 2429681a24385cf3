#include "platform/qt/QtGraphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/StartTrace.h"
#include "core/TextCodec.h"
#include "platform/qt/StoredPictures.h"

namespace tova::qtp {

const char* pictureFormatOf(std::string_view bytes) {
  if (bytes.substr(0, 2) == "BM") return "bmp";
  if (bytes.substr(0, 2) == "\xFF\xD8") return "jpeg";
  if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") return "gif";
  return nullptr;
}

std::unique_ptr<Surface> QtGraphics::createSurface(const std::string& name) {
  auto s = std::make_unique<ImageSurface>(name, fonts_);
  if (onCreate) onCreate(*s);
  return s;
}

PicturePtr QtGraphics::decodePicture(const std::string& path) {
  // Read through the data folder's reader (regular files only, within a
  // picture's size), then decoded from memory: the decoder never opens the
  // file itself, so a FIFO or a device named as a picture cannot block it.
  const std::string bytes = readRegularFile(path, FileKind::Picture);
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // Pictures are recognised by their content: a JPEG stored as ".dat" or a
  // bitmap named ".jpg" both load. A story's pictures are what the platform
  // it was written for decodes: Windows bitmaps, JPEG and GIF files. The
  // toolkit can read more formats, but their decoders are of no use to a
  // story and some trust what a file claims (a PNG chunk that says 1.6 GB has
  // the decoder allocate it): anything else is refused as undecodable. The
  // format is told by the file's first bytes, as the toolkit's own decoders
  // tell theirs, so that only the one decoder needed is loaded (asking the
  // toolkit to find it would load every decoder it has to ask each).
  const char* format = pictureFormatOf(bytes);
  if (!format) throw RuntimeError(err::InvalidPicture, path + ": not a Windows bitmap, JPEG or GIF picture");
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);
  // The size from the header, before anything is decoded; a decoder that
  // cannot tell it beforehand is held to the same bound when it allocates.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
                         static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels))
    throw RuntimeError(err::InvalidPicture, path + ": " + std::to_string(size.width()) + " x " +
                                                std::to_string(size.height()) + " pixels is too large a picture");
  reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
  QImage image = reader.read();
  if (image.isNull()) throw RuntimeError(err::InvalidPicture, path + ": " + reader.errorString().toStdString());
  trace::mark("first picture decoded");
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  // A file that holds the picture in much less memory than its pixels (a
  // JPEG, a bitmap of 256 colours) is kept with it: the picture can then let
  // go of its pixels while it waits in a picture slot nobody sees.
  if (bytes.size() * 2 <= static_cast<std::size_t>(image.sizeInBytes()))
    return std::make_shared<QtPicture>(std::move(image), bytes, format);
  return makePicture(std::move(image));
}

PicturePtr QtGraphics::decodeWaitingPicture(const std::string& path) {
  PicturePtr picture = decodePicture(path);
  static_cast<const QtPicture&>(*picture).releasePixels();
  return picture;
}

void QtGraphics::savePicture(const PicturePtr& picture, const std::string& path) {
  if (!picture) throw RuntimeError(err::InvalidPicture, path);
  // Encoded here, written by the reader's one atomic writer.
  writeFileAtomicallyTo(path, encodeBitmap(picture));
}

std::string QtGraphics::encodeBitmap(const PicturePtr& picture) {
  if (!picture) throw RuntimeError(err::InvalidPicture, "no picture to save");
  QImage image = imageOf(*picture).convertToFormat(QImage::Format_RGB888);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(image)) throw RuntimeError(err::InvalidPicture, writer.errorString().toStdString());
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

PicturePtr QtGraphics::storedPicture(const std::string& name) {
  // The wipe masks are drawn when a wipe first needs them.
  if (name == "Pattern2_pic" || name == "Pattern2_pic2") {
    const bool second = name == "Pattern2_pic2";
    return std::make_shared<QtPicture>(QSize(kPattern2Width, kPattern2Height),
                                       [second] { return makePattern2(second); });
  }
  if (name == "Image1") return makePicture(makeReadBackStrip());
  if (name.rfind("Pattern1_pic(", 0) == 0) {
    int n = std::stoi(name.substr(13));
    return makePicture(makePattern1(n));
  }
  throw std::logic_error("no stored picture " + name);
}

}  // namespace tova::qtp
