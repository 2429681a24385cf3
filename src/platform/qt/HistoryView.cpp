#include "platform/qt/HistoryView.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"

namespace tova::qtp {

namespace {

// The darkened screen with the list on it; closes on Esc, H or the right
// button anywhere on it.
class HistoryPanel : public QWidget {
 public:
  HistoryPanel(QWidget* parent, const std::vector<std::u16string>& lines) : QWidget(parent) {
    setObjectName(QStringLiteral("history"));
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("historyList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setWordWrap(true);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: rgba(0, 0, 40, 150); color: white;"
                                        " border: 1px solid rgba(255, 255, 255, 90); }"
                                        " QListWidget::item { background: transparent; color: white; }"));
    QFont f = list_->font();
    f.setPixelSize(std::max(12, parent->height() / 30));
    list_->setFont(f);
    for (const std::u16string& line : lines) list_->addItem(toQString(line));
    if (lines.empty()) list_->addItem(QStringLiteral("（まだ読んだ文章はありません）"));
    layout->addWidget(list_);
    const int mx = parent->width() / 12, my = parent->height() / 14;
    layout->setContentsMargins(mx, my, mx, my);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    setGeometry(parent->rect());
    show();
    raise();
    list_->setFocus();
    list_->scrollToBottom();
  }
  QEventLoop loop;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 170));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) loop.quit();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (closes(e)) loop.quit();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && closes(static_cast<QKeyEvent*>(e))) {
      loop.quit();
      return true;
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      loop.quit();
      return true;
    }
    return false;
  }

 private:
  static bool closes(const QKeyEvent* e) { return e->key() == Qt::Key_Escape || e->key() == Qt::Key_H; }
  QListWidget* list_ = nullptr;
};

}  // namespace

void showHistoryOver(QWidget* window, const std::vector<std::u16string>& lines) {
  if (!window) return;
  auto* main = qobject_cast<QMainWindow*>(window);
  QWidget* host = main && main->centralWidget() ? main->centralWidget() : window;
  QWidget* hadFocus = window->focusWidget();
  HistoryPanel panel(host, lines);
  panel.loop.exec();
  panel.hide();
  if (hadFocus) hadFocus->setFocus();
}

}  // namespace tova::qtp
