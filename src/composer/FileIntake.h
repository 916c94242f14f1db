#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QMimeData;

namespace zorva {

class ChatViewModel;

struct StagedIntake;

// Files and images that reach the next chat message without the attachment
// sheet: what is dropped on the window's content and an image pasted from the
// clipboard. Only local files (and dropped picture data) are taken; each is
// checked first (type, size) and only an accepted one is copied into the
// private staging folder (the copy, not the user's file, travels and is later
// removed). Checks, copies and image encoding run off the UI thread; the chat
// view model is touched on the main thread only, and not at all once it is gone.
class FileIntake : public QObject {
  Q_OBJECT
 public:
  explicit FileIntake(ChatViewModel& chat, QObject* parent = nullptr);

  // Whether the drop is taken: local files, or image data when no local file
  // came (a picture dragged from a web page brings its link beside its bytes). The attachments arrive later, in the order dropped. A folder
  // or a link that is not a local file is refused with a message.
  bool handleDrop(const QMimeData& data);

  // A paste key: true when the paste is taken here (an image and no text on
  // the clipboard, and no image already waiting to be edited); the key then
  // goes no further. Otherwise the key goes on to the focused field.
  bool handlePaste(const QMimeData& data);

  // Where files come from; only the log lines differ.
  enum class Source { drop, picker };
  // Local files (dropped, or chosen in a file dialog): each is checked and,
  // when accepted, copied into the staging folder off the UI thread, then
  // offered to the chat view model, in the order given. Folders and links are refused with a message;
  // false when nothing is taken.
  bool attachFiles(const QList<QUrl>& urls, Source source);

  // The MIME type of the dropped image data that would be used, or empty.
  static QString imageFormatOf(const QStringList& formats);

 Q_SIGNALS:
  // A dropped file was added: the composer takes the keyboard focus.
  void fileAdded();
  // Every job started by a drop or paste has ended (tests wait for it).
  void idle();

 private:
  // Hands the checked files to the chat view model, then shows the last refusal.
  void deliver(const QList<StagedIntake>& intakes, const QStringList& earlierRefusals, Source source);
  void refuse(const QString& message);
  void jobStarted();
  void jobEnded();

  QPointer<ChatViewModel> chat_;
  int running_ = 0;
};

// Watches key presses in every window of the app for the platform's Paste
// key sequence (so Ctrl+V on any keyboard layout, and Shift+Insert) and
// offers the clipboard to `handler`; a press the handler takes goes no
// further. Ends with the object.
class PasteKeyMonitor : public QObject {
  Q_OBJECT
 public:
  explicit PasteKeyMonitor(std::function<bool(const QMimeData&)> handler, QObject* parent = nullptr);
  ~PasteKeyMonitor() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool(const QMimeData&)> handler_;
};

}  // namespace zorva
