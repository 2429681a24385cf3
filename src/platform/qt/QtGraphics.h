#pragma once
#include <string_view>

#include "seam/Services.h"
#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtFonts.h"

namespace tova::qtp {

// The largest picture the reader decodes. Stories draw for a 640 x 480
// window (full screen shows at most a 1024 x 768 virtual screen): a picture
// of more than 4096 pixels a side, or of more pixels than 4096 x 1024 (some
// thirteen such screens), is no picture of a story. Its header alone would
// have the decoder allocate and fill hundreds of megabytes, so it is refused
// before decoding, as an undecodable picture is.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr long long kMaxPicturePixels = 4096LL * 1024;

// The decoder a picture file's first bytes call for ("bmp", "jpeg", "gif"),
// or nothing for any other file.
const char* pictureFormatOf(std::string_view bytes);

class QtGraphics : public Graphics {
 public:
  explicit QtGraphics(QtFonts& fonts) : fonts_(fonts) {}
  std::unique_ptr<Surface> createSurface(const std::string& name) override;
  PicturePtr loadPicture(const std::string& path) override { return decodePicture(path); }
  // The same on any thread: it uses nothing of the window's.
  static PicturePtr decodePicture(const std::string& path);
  // The same for a picture that waits in a slot until drawn (the story's
  // header pictures): decoded, which tells a broken file at once, then kept
  // as the file's bytes where they are the smaller, as a slot keeps it. The
  // next picture is decoded into the pages this one's pixels leave.
  static PicturePtr decodeWaitingPicture(const std::string& path);
  void savePicture(const PicturePtr& picture, const std::string& path) override;
  std::string encodeBitmap(const PicturePtr& picture) override;
  PicturePtr storedPicture(const std::string& name) override;
  // Told of every surface made, so the window can place the visible ones.
  std::function<void(ImageSurface&)> onCreate;

 private:
  QtFonts& fonts_;
};

}  // namespace tova::qtp
