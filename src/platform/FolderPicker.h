#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zorva {

// Asks the user for a folder. The app shows the platform's folder dialog;
// tests answer at once. `done` gets the chosen folder's path, or nothing
// when the user cancelled; it runs on the UI thread, at once or later.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  virtual void choose(const QString& title, const QString& acceptLabel,
                      std::function<void(std::optional<QString>)> done) = 0;
};

// The folder picker of the app: the sidebar's view shows the dialog when
// asked and hands back the answer. A new request drops an unanswered one.
class ViewFolderPicker : public QObject, public FolderPicker {
  Q_OBJECT
 public:
  using QObject::QObject;
  void choose(const QString& title, const QString& acceptLabel,
              std::function<void(std::optional<QString>)> done) override {
    pending_ = std::move(done);
    Q_EMIT requested(title, acceptLabel);
  }
  // The dialog's answer: a local folder, or an empty/non-local URL for a cancel.
  Q_INVOKABLE void finish(const QUrl& folder) {
    auto done = std::move(pending_);
    pending_ = nullptr;
    if (!done) return;
    if (folder.isLocalFile() && !folder.toLocalFile().isEmpty()) done(folder.toLocalFile());
    else done(std::nullopt);
  }
 Q_SIGNALS:
  void requested(const QString& title, const QString& acceptLabel);

 private:
  std::function<void(std::optional<QString>)> pending_;
};

}  // namespace zorva
