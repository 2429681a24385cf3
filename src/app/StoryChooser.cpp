#include "app/StoryChooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Options.h"
#include "app/Stories.h"

namespace tova::app {

std::optional<std::string> chooseStory(const Settings& settings) {
  QDialog window;
  window.setWindowTitle(QStringLiteral("トヴァルネ — 物語を選ぶ"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("ここには物語（tova_data フォルダー）がありません。読む物語を選んでください。")));

  std::optional<std::string> chosen;
  auto take = [&](const std::string& folder) {
    std::string error, words;
    if (auto root = storyRoot(folder, error, &words)) {
      chosen = *root;
      window.accept();
    } else {
      QMessageBox::warning(&window, QStringLiteral("物語を選ぶ"), QString::fromStdString(words));
    }
  };

  layout->addWidget(new QLabel(QStringLiteral("前に開いた物語:")));
  auto* recent = new QListWidget;
  const std::vector<std::string> folders = recentStories(settings);
  for (const std::string& folder : folders) {
    auto* item = new QListWidgetItem(QString::fromStdString(folder), recent);
    if (!holdsStory(folder)) {
      // Gone or moved: shown greyed, so the player knows where it was.
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      item->setToolTip(QStringLiteral("見つかりません"));
    }
  }
  if (folders.empty()) (new QListWidgetItem(QStringLiteral("（まだありません）"), recent))->setFlags(Qt::NoItemFlags);
  QObject::connect(recent, &QListWidget::itemActivated, &window,
                   [&](QListWidgetItem* item) { take(item->text().toStdString()); });
  layout->addWidget(recent);

  auto* buttons = new QDialogButtonBox;
  QPushButton* open = buttons->addButton(QStringLiteral("フォルダーを開く(&O)…"), QDialogButtonBox::ActionRole);
  QPushButton* demo = buttons->addButton(QStringLiteral("デモを読む(&D)"), QDialogButtonBox::ActionRole);
  buttons->addButton(QStringLiteral("終了(&Q)"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  QObject::connect(open, &QPushButton::clicked, &window, [&] {
    // The folder holding tova_data, or tova_data itself.
    const QString dir = QFileDialog::getExistingDirectory(&window, QStringLiteral("物語のフォルダーを開く"), QDir::homePath());
    if (!dir.isEmpty()) take(dir.toStdString());
  });
  const std::string shipped = shippedDemo();
  demo->setEnabled(!shipped.empty());
  QObject::connect(demo, &QPushButton::clicked, &window, [&] {
    std::string error;
    if (auto copy = playersDemo(shipped, error)) take(*copy);
    else QMessageBox::warning(&window, QStringLiteral("デモを読む"), QString::fromStdString(error));
  });
  layout->addWidget(buttons);
  window.resize(520, 320);
  window.exec();
  return chosen;
}

}  // namespace tova::app
