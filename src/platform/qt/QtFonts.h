#pragma once
// Faces. The scenario names Windows faces; each resolves to its installed
// stand-in, metric-compatible so that the pages keep their layout.
#include <QString>

#include "seam/Services.h"

namespace tova::qtp {

class QtFonts : public Fonts {
 public:
  // Registers the stand-ins with the font system. Needs a Qt GUI application.
  QtFonts();
  bool isInstalled(const std::u16string& face) override;
  // The family Qt should use for a face (the stand-in, or the face itself).
  QString family(const std::u16string& face) const;
  // True when the face draws with a stand-in for a Windows face, whose rows
  // are as high as its pixel size.
  bool isStandIn(const std::u16string& face) const;
};

}  // namespace tova::qtp
