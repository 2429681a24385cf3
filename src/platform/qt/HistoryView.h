#pragma once
// The history of lines: a scrolling list over the darkened story screen,
// inside the main window (so it covers the picture in every screen mode),
// newest at the bottom. Esc, the right button or H closes it.
#include <string>
#include <vector>

class QWidget;

namespace tova::qtp {

// Shows the lines over `window` (its central area) and returns when the
// player closes the view.
void showHistoryOver(QWidget* window, const std::vector<std::u16string>& lines);

}  // namespace tova::qtp
