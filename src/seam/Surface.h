#pragma once
// A drawing surface of the main window: an assigned picture, a pen, a font,
// colours, a scale and the choice whether it keeps what is drawn on it.
//
// Keeping drawing: on a surface that keeps drawing, everything drawn goes into
// its kept image (picture plus drawings), which is what it shows and what
// currentImage() returns. On a surface that does not, drawing shows on screen
// only until the next repaint, clear or picture assignment, which show the kept
// image again. Switching keeping off leaves the kept image as it is.
#include <cstdint>
#include <memory>
#include <string>

namespace tova {

// An immutable decoded picture (a surface's assigned picture or a snapshot of
// its current image). The platform owns the pixels.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual int width() const = 0;   // pixels
  virtual int height() const = 0;  // pixels
};
using PicturePtr = std::shared_ptr<const Picture>;

enum class ScaleMode { Twips, Points, Pixels };

// Block-transfer raster operations (destination = f(source, destination)).
enum class RasterOp {
  Copy,        // source
  And,         // source AND destination
  Or,          // source OR destination
  Xor,         // source XOR destination
  InvertCopy,  // NOT source
  Black,       // black, source ignored
};

// Colours are 24-bit values with red in the low byte (0x00BBGGRR).
using Colour = std::int32_t;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kBlack = 0;
// System colours of the standard scheme: the window's own background in the
// normal window (the active border colour) and in full screen (window text).
inline constexpr Colour kActiveBorder = 0xC8D0D4;
inline constexpr Colour kWindowText = kBlack;

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethru = false;
};

class Surface {
 public:
  virtual ~Surface() = default;

  virtual const std::string& name() const = 0;

  // Place in the window, in twips.
  virtual void move(double left, double top, double width, double height) = 0;
  virtual double left() const = 0;
  virtual double top() const = 0;
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual void setBorder(bool singleLine) = 0;
  virtual bool border() const = 0;
  // Grow to the size of an assigned picture (the picture slots do).
  virtual void setAutoSize(bool autoSize) = 0;

  // Drawing area in pixels.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;

  virtual void setScale(ScaleMode mode) = 0;
  virtual ScaleMode scale() const = 0;
  virtual void setKeepsDrawing(bool keeps) = 0;
  virtual bool keepsDrawing() const = 0;

  // Assigned picture; null for none. Assigning drops everything drawn.
  virtual void setPicture(PicturePtr picture) = 0;
  virtual PicturePtr picture() const = 0;
  // The kept image: the picture plus whatever was drawn while keeping.
  virtual PicturePtr currentImage() const = 0;
  // Fill with the background colour, drop what was drawn, pen to 0, 0.
  virtual void clear() = 0;

  // Pen, in the surface's scale.
  virtual void setCurrentX(double x) = 0;
  virtual void setCurrentY(double y) = 0;
  virtual double currentX() const = 0;
  virtual double currentY() const = 0;

  // Font. setFontName raises error 380 for a face that is not installed.
  virtual void setFontName(const std::u16string& face) = 0;
  virtual const std::u16string& fontName() const = 0;
  // setFontSize raises error 380 for a size outside (0, kMaxFontPoints].
  virtual void setFontSize(double points) = 0;
  static constexpr double kMaxFontPoints = 2160;
  virtual double fontSize() const = 0;
  virtual void setFontStyle(const FontStyle& style) = 0;
  virtual FontStyle fontStyle() const = 0;
  virtual void setForeColor(Colour c) = 0;
  virtual Colour foreColor() const = 0;
  virtual void setBackColor(Colour c) = 0;
  virtual Colour backColor() const = 0;

  // Print text at the pen with a transparent background. Without a line break
  // the pen moves right by the text's width; with one it moves to x = 0 of the
  // next text line.
  virtual void print(const std::u16string& text, bool lineBreak) = 0;
  // In the surface's scale.
  virtual double textWidth(const std::u16string& text) const = 0;
  virtual double textHeight(const std::u16string& text) const = 0;

  // Rectangle copy from src into this surface, in pixels, clipped at both
  // surfaces' edges.
  virtual void blt(int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op) = 0;
  // Paint a picture with its top left at (x, y) in the surface's scale.
  virtual void paintPicture(const PicturePtr& picture, double x, double y) = 0;
  // Colour of one pixel (pixel coordinates) of what the surface shows; -1 outside.
  virtual Colour pixel(int x, int y) const = 0;

  // Show what was drawn now (synchronous repaint of the on-screen surface).
  virtual void refresh() = 0;
};

}  // namespace tova
