#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace zorva {

// One track's player, as the playlist controller uses it: made for one
// source, then played, paused, moved and dropped. The app's is the media
// backend on a thread of its own; tests use a fake.
class MusicPlayer : public QObject {
  Q_OBJECT
 public:
  // A local file (the media file cache's copy), else a web link the player
  // streams through the app's own download; nothing else is ever opened.
  struct Source {
    QString localPath;
    QUrl webUrl;
  };

  using QObject::QObject;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void seek(double seconds) = 0;

 Q_SIGNALS:
  // About four times a second while it plays.
  void positionChanged(double seconds);
  // The media's length once known (seconds; a non-finite value is no length).
  void durationLoaded(double seconds);
  void durationFailed(const QString& description);
  // The track has played to its end.
  void ended();
};

using MusicPlayerFactory = std::function<std::unique_ptr<MusicPlayer>(const MusicPlayer::Source&)>;

}  // namespace zorva
