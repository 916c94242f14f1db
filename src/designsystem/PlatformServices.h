#pragma once

#include <QObject>
#include <QString>
#include <QWindow>

#include <functional>
#include <optional>

namespace zorva::design {

// Live activities have no desktop counterpart; the calls do nothing.
class LiveActivityManager {
 public:
  static LiveActivityManager& shared();

  void startActivity(const QString& type, const QString& chatName) { Q_UNUSED(type) Q_UNUSED(chatName) }
  void updateStatus(const QString& status) { Q_UNUSED(status) }
  void endActivity(const std::optional<QString>& resultPreview) { Q_UNUSED(resultPreview) }
  void endActivityWithError(const QString& message) { Q_UNUSED(message) }
  void cancelActivity() {}

  int elapsedSeconds() const { return 0; }
  QString currentStatus() const { return {}; }

 private:
  LiveActivityManager() = default;
};

// Quick Look previews are not offered on the desktop.
class QuickLookHelper {
 public:
  QuickLookHelper() = default;
};

// Tells its owner when a window closes, once per close, whether through the
// window manager's close button or a programmatic close.
class ModalWindowDelegate : public QObject {
  Q_OBJECT
 public:
  explicit ModalWindowDelegate(QObject* parent = nullptr) : QObject(parent) {}

  void attach(QWindow* window);
  std::function<void()> onClose = [] {};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zorva::design
