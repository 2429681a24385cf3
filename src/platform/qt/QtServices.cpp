#include "platform/qt/QtText.h"
#include "platform/qt/QtServices.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <ctime>

#include "platform/qt/HistoryView.h"

namespace tova::qtp {

bool useJapaneseToolkitTexts() {
  static QTranslator* installed = nullptr;
  if (installed) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  installed = t;
  return true;
}

QtClock::QtClock() {
  // Ticks count from the machine's start, like the system tick counter.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  base_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
  timer_.start();
  // Wakes the event loop at a wait's deadline; its timeout is the wake-up
  // itself and needs no handler.
  waker_.setSingleShot(true);
  waker_.setTimerType(Qt::PreciseTimer);
}

std::uint32_t QtClock::tick() { return base_ + static_cast<std::uint32_t>(timer_.elapsed()); }

void QtClock::waitUntil(std::uint32_t deadline) {
  for (;;) {
    if (flush) flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (interrupted && interrupted()) return;  // the engine has something to look at
    auto left = static_cast<std::int32_t>(deadline - tick());
    if (left <= 0) return;
    // Sleep until the deadline or the next event: the thread wakes only when
    // there is something to do, not in slices.
    // (At least every 50 ms, so the engine's look is never late.)
    waker_.start(std::min(left, 50));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waker_.stop();
  }
}

Qt::KeyboardModifiers QtKeyboard::modifiers() {
  // An answer a few milliseconds old is as good as a new one to a player's
  // hand, and spares the X server hundreds of questions a second.
  constexpr qint64 kFreshMs = 4;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const qint64 now = static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  if (modifiersAt_ < 0 || now - modifiersAt_ >= kFreshMs) {
    modifiers_ = QGuiApplication::queryKeyboardModifiers();
    modifiersAt_ = now;
  }
  return modifiers_;
}

bool QtKeyboard::isDown(int virtualKey) {
  // Shift and Ctrl are asked of the window system: a release while another
  // window had the focus still counts.
  if (virtualKey == vk::Shift) return modifiers().testFlag(Qt::ShiftModifier);
  if (virtualKey == vk::Control) return modifiers().testFlag(Qt::ControlModifier);
  if (virtualKey == vk::LButton) return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
  if (virtualKey == vk::RButton) return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
  if (virtualKey < 0 || virtualKey >= static_cast<int>(down_.size())) return false;
  return down_[static_cast<std::size_t>(virtualKey)];
}

void QtKeyboard::set(int virtualKey, bool down) {
  if (virtualKey > 0 && virtualKey < static_cast<int>(down_.size())) down_[static_cast<std::size_t>(virtualKey)] = down;
}

MsgResult QtDialogs::messageBox(const std::u16string& text, const std::u16string& title, MsgIcon icon,
                                MsgButtons buttons) {
  QMessageBox::Icon qicon = QMessageBox::NoIcon;
  switch (icon) {
    case MsgIcon::None: break;
    case MsgIcon::Stop: qicon = QMessageBox::Critical; break;
    case MsgIcon::Question: qicon = QMessageBox::Question; break;
    case MsgIcon::Warning: qicon = QMessageBox::Warning; break;
    case MsgIcon::Information: qicon = QMessageBox::Information; break;
  }
  QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
  if (buttons == MsgButtons::OkCancel) qbuttons = QMessageBox::Ok | QMessageBox::Cancel;
  if (buttons == MsgButtons::YesNo) qbuttons = QMessageBox::Yes | QMessageBox::No;
  QString body = toQString(text);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(qicon, toQString(title), body, qbuttons, parent);
  box.setTextFormat(Qt::PlainText);
  int r = box.exec();
  switch (r) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
  }
}

void QtDialogs::showHistory(const std::vector<std::u16string>& lines) { showHistoryOver(parent, lines); }

std::optional<std::string> QtDialogs::openFile(const std::u16string& title, const std::string& startDir,
                                               const std::u16string& filter) {
  // The engine's filter list is display text and pattern, each ended by NUL;
  // Qt takes the display texts (which carry their patterns) joined by ";;".
  QStringList captions;
  const QStringList pieces = toQString(filter).split(QChar(u'\0'), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < pieces.size(); i += 2) captions << pieces[i];
  const QString qtFilter = filter.find(u'\0') == std::u16string::npos ? toQString(filter) : captions.join(QStringLiteral(";;"));
  QString path = QFileDialog::getOpenFileName(parent, toQString(title), QString::fromStdString(startDir), qtFilter);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace tova::qtp
