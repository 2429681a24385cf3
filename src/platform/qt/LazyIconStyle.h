#pragma once
// The application's style, as the toolkit would choose it, except that the
// menu bar's overflow arrow is read from its file only when first drawn.
// Reading an icon file asks every picture decoder the toolkit has whether it
// knows the file, which loads all of them and their libraries; the menu bar
// asks for that icon when it is made, and the reader's bar hardly ever
// overflows.
#include <QProxyStyle>

namespace tova::qtp {

class LazyIconStyle : public QProxyStyle {
 public:
  LazyIconStyle();
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace tova::qtp
