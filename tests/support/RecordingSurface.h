#pragma once
// A surface that passes everything on to the engine's own surface and notes
// every print with the pen, font size and colour it was made with, so a test
// can follow copies of a word on the surfaces.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "seam/Surface.h"

namespace tova::test {

struct Print {
  std::string surface;
  double x, y, size;
  Colour colour;
  std::u16string text;
};

class RecordingSurface : public Surface {
 public:
  RecordingSurface(std::unique_ptr<Surface> inner, std::vector<Print>& log) : inner_(std::move(inner)), log_(log) {}
  Surface& inner() { return *inner_; }

  void print(const std::u16string& text, bool lineBreak) override {
    log_.push_back({inner_->name(), inner_->currentX(), inner_->currentY(), inner_->fontSize(), inner_->foreColor(), text});
    inner_->print(text, lineBreak);
    if (onPrint) onPrint();
  }
  // Called after every print (a test may move the clock on: drawing takes time).
  std::function<void()> onPrint;
  void blt(int x, int y, int w, int h, const Surface& src, int sx, int sy, RasterOp op) override {
    auto* rec = dynamic_cast<const RecordingSurface*>(&src);
    inner_->blt(x, y, w, h, rec ? *rec->inner_ : src, sx, sy, op);
  }

  const std::string& name() const override { return inner_->name(); }
  void move(double l, double t, double w, double h) override { inner_->move(l, t, w, h); }
  double left() const override { return inner_->left(); }
  double top() const override { return inner_->top(); }
  double width() const override { return inner_->width(); }
  double height() const override { return inner_->height(); }
  void setVisible(bool v) override { inner_->setVisible(v); }
  bool visible() const override { return inner_->visible(); }
  void setBorder(bool b) override { inner_->setBorder(b); }
  bool border() const override { return inner_->border(); }
  void setAutoSize(bool a) override { inner_->setAutoSize(a); }
  int pixelWidth() const override { return inner_->pixelWidth(); }
  int pixelHeight() const override { return inner_->pixelHeight(); }
  void setScale(ScaleMode m) override { inner_->setScale(m); }
  ScaleMode scale() const override { return inner_->scale(); }
  void setKeepsDrawing(bool k) override { inner_->setKeepsDrawing(k); }
  bool keepsDrawing() const override { return inner_->keepsDrawing(); }
  void setPicture(PicturePtr p) override { inner_->setPicture(std::move(p)); }
  PicturePtr picture() const override { return inner_->picture(); }
  PicturePtr currentImage() const override { return inner_->currentImage(); }
  void clear() override { inner_->clear(); }
  void setCurrentX(double x) override { inner_->setCurrentX(x); }
  void setCurrentY(double y) override { inner_->setCurrentY(y); }
  double currentX() const override { return inner_->currentX(); }
  double currentY() const override { return inner_->currentY(); }
  void setFontName(const std::u16string& f) override { inner_->setFontName(f); }
  const std::u16string& fontName() const override { return inner_->fontName(); }
  void setFontSize(double s) override { inner_->setFontSize(s); }
  double fontSize() const override { return inner_->fontSize(); }
  void setFontStyle(const FontStyle& s) override { inner_->setFontStyle(s); }
  FontStyle fontStyle() const override { return inner_->fontStyle(); }
  void setForeColor(Colour c) override { inner_->setForeColor(c); }
  Colour foreColor() const override { return inner_->foreColor(); }
  void setBackColor(Colour c) override { inner_->setBackColor(c); }
  Colour backColor() const override { return inner_->backColor(); }
  double textWidth(const std::u16string& t) const override { return inner_->textWidth(t); }
  double textHeight(const std::u16string& t) const override { return inner_->textHeight(t); }
  void paintPicture(const PicturePtr& p, double x, double y) override { inner_->paintPicture(p, x, y); }
  Colour pixel(int x, int y) const override { return inner_->pixel(x, y); }
  void refresh() override { inner_->refresh(); }

 private:
  std::unique_ptr<Surface> inner_;
  std::vector<Print>& log_;
};

}  // namespace tova::test
