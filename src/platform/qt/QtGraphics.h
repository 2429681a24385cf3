#pragma once
#include "platform/Services.h"
#include "platform/qt/ImageSurface.h"
#include "platform/qt/QtFonts.h"

namespace tova::qtp {

class QtGraphics : public Graphics {
 public:
  explicit QtGraphics(QtFonts& fonts) : fonts_(fonts) {}
  std::unique_ptr<Surface> createSurface(const std::string& name) override;
  PicturePtr loadPicture(const std::string& path) override;
  void savePicture(const PicturePtr& picture, const std::string& path) override;
  PicturePtr storedPicture(const std::string& name) override;
  // Told of every surface made, so the window can place the visible ones.
  std::function<void(ImageSurface&)> onCreate;

 private:
  QtFonts& fonts_;
};

}  // namespace tova::qtp
