#include "display/Scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tova::display {

int View::storyX(double deviceX) const { return static_cast<int>(std::floor((deviceX - left) / scale)); }
int View::storyY(double deviceY) const { return static_cast<int>(std::floor((deviceY - top) / scale)); }
bool View::sharp() const { return scale >= 1 && scale == std::floor(scale); }

View fitToMonitor(int width, int height, int monitorWidth, int monitorHeight) {
  View v;
  if (width <= 0 || height <= 0 || monitorWidth <= 0 || monitorHeight <= 0) return v;
  const double largest = std::min(static_cast<double>(monitorWidth) / width, static_cast<double>(monitorHeight) / height);
  const double whole = std::floor(largest);
  v.scale = whole >= 1 && whole >= 0.9 * largest ? whole : largest;
  // Centred; the sizes are rounded down so the picture never spills off.
  const double w = std::floor(width * v.scale);
  const double h = std::floor(height * v.scale);
  v.left = std::floor((monitorWidth - w) / 2);
  v.top = std::floor((monitorHeight - h) / 2);
  return v;
}

int startZoom(int availableWidth, int availableHeight, int windowWidth, int windowHeight) {
  for (int z = 3; z > 1; --z)
    if (z * windowWidth <= 0.9 * availableWidth && z * windowHeight <= 0.9 * availableHeight) return z;
  return 1;
}

int largestZoom(int availableWidth, int availableHeight, int windowWidth, int windowHeight) {
  return fittingZoom(3, availableWidth, availableHeight, windowWidth, windowHeight);
}

int fittingZoom(int asked, int availableWidth, int availableHeight, int windowWidth, int windowHeight) {
  for (int z = asked; z > 1; --z)
    if (z * windowWidth <= availableWidth && z * windowHeight <= availableHeight) return z;
  return 1;
}

int parseZoom(const char* text) {
  if (!text) return 0;
  if (std::strcmp(text, "1") == 0) return 1;
  if (std::strcmp(text, "2") == 0) return 2;
  if (std::strcmp(text, "3") == 0) return 3;
  return 0;
}

}  // namespace tova::display
