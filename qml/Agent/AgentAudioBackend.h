#pragma once

#include "agentviewmodel/AgentAudioPlayer.h"

#include <QMediaPlayer>
#include <QtQml/qqml.h>

namespace zorva::mediaviews {
class ThreadedPlayer;
}

namespace zorva::agentviews {

// The agent's audio through the media backend, on a player thread of its
// own (opening a file there never holds the window up).
class ThreadedAudioBackend : public AudioPlaybackBackend {
  Q_OBJECT
 public:
  explicit ThreadedAudioBackend(QObject* parent = nullptr);
  ~ThreadedAudioBackend() override;

  void load(const QString& path) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(double seconds) override;
  double position() const override { return positionMs_ / 1000.0; }
  bool isPlaying() const override { return playing_; }

 private:
  void reset();

  mediaviews::ThreadedPlayer* player_ = nullptr;
  qint64 positionMs_ = 0;
  bool playing_ = false;
  bool awaitingLoad_ = false;
  bool sawPlaying_ = false;
};

// The player as the views make it: `AgentAudioPlayer { filePath: … }`.
// (The base is named in full: Qt 6.4's QML type registration finds a
// base class only by its qualified name.)
class AgentAudioPlayerModel : public zorva::AgentAudioPlayer {
  Q_OBJECT
  QML_NAMED_ELEMENT(AgentAudioPlayer)
 public:
  explicit AgentAudioPlayerModel(QObject* parent = nullptr);
};

}  // namespace zorva::agentviews
