#pragma once
// Where the text hook sends the story's text as it is shown: a file, the
// standard output or the clipboard (chosen on the command line). Dictionary
// and translation tools and screen readers read it from there.
#include <string>

namespace tova {

class TextOut {
 public:
  virtual ~TextOut() = default;
  // One row of text as it was drawn on the screen.
  virtual void line(const std::u16string& text) = 0;
  // The text one step showed, rows joined, when the step stops for the reader.
  virtual void sentence(const std::u16string& text) = 0;
};

}  // namespace tova
