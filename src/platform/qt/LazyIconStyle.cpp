#include "platform/qt/LazyIconStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <optional>

namespace tova::qtp {

namespace {

// The style's icon, asked of the style at the first drawing or size asked.
class LazyIconEngine : public QIconEngine {
 public:
  LazyIconEngine(const QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : style_(style), which_(which), direction_(direction) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new LazyIconEngine(style_, which_, direction_); }

 private:
  const QIcon& icon() {
    if (!icon_) {
      QStyleOption option;
      option.direction = direction_;
      icon_ = style_->standardIcon(which_, &option);
    }
    return *icon_;
  }
  const QStyle* style_;
  QStyle::StandardPixmap which_;
  Qt::LayoutDirection direction_;
  std::optional<QIcon> icon_;
};

}  // namespace

LazyIconStyle::LazyIconStyle() = default;

QIcon LazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  // Only the menu bar's overflow arrows wait; every other icon is asked at
  // once, as the toolkit would.
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  const Qt::LayoutDirection direction =
      option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
  return QIcon(new LazyIconEngine(baseStyle(), icon, direction));
}

}  // namespace tova::qtp
