#pragma once

#include "media/MusicTrack.h"
#include "mediaviewmodel/MediaListModels.h"
#include "mediaviewmodel/MusicPlayer.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zorva {

// The one playlist player of generated music: plays a list of tracks one at a
// time from the media file cache's copy or the stream, follows the position,
// moves on when a track ends, and shows the mini player while `isVisible`.
// Every load makes a new player and drops the old one with its signals, so
// a late length or end of a previous track never reaches the current one.
class MusicPlaybackController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* playlist READ playlistObject CONSTANT)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
  Q_PROPERTY(double currentTime READ currentTime NOTIFY timeChanged)
  Q_PROPERTY(double duration READ duration NOTIFY changed)
  Q_PROPERTY(bool isVisible READ isVisible NOTIFY changed)
  Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY changed)
  Q_PROPERTY(QUrl currentCoverUrl READ currentCoverUrl NOTIFY changed)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY timeChanged)
  Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
  Q_PROPERTY(QString playlistButtonText READ playlistButtonText NOTIFY changed)
  Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY changed)
  Q_PROPERTY(bool canSkip READ canSkip NOTIFY changed)
  Q_PROPERTY(double playlistHeight READ playlistHeight NOTIFY changed)

 public:
  static constexpr double restartThreshold = 3.0;  // seconds into a track where "previous" restarts it

  static MusicPlaybackController& shared();
  explicit MusicPlaybackController(QObject* parent = nullptr);
  ~MusicPlaybackController() override;

  // Where players come from; the app installs the media backend's.
  void setPlayerFactory(MusicPlayerFactory factory) { factory_ = std::move(factory); }
  bool hasPlayerFactory() const { return static_cast<bool>(factory_); }
  // Where a track's audio is read from: the cached copy, else the stream
  // (http and https only); none for any other link.
  static std::optional<MusicPlayer::Source> sourceFor(const QString& audioUrl);

  const QList<MusicTrack>& tracks() const { return playlist_.tracks(); }
  QObject* playlistObject() { return &playlist_; }
  int currentIndex() const { return currentIndex_; }
  bool isPlaying() const { return isPlaying_; }
  double currentTime() const { return currentTime_; }
  double duration() const { return duration_; }
  bool isVisible() const { return isVisible_; }
  int trackCount() const { return static_cast<int>(tracks().size()); }
  std::optional<MusicTrack> currentTrack() const;
  QString currentTitle() const;
  QUrl currentCoverUrl() const;
  QString elapsedText() const { return formatTime(currentTime_); }
  QString durationText() const { return formatTime(duration_); }
  QString playlistButtonText() const;
  double sliderMaximum() const { return std::max(duration_, 1.0); }
  bool canSkip() const { return trackCount() >= 2; }
  // The playlist popover's height: 28 + 58 per track (at least one), at most 420.
  double playlistHeight() const;
  bool hasPlayer() const { return player_ != nullptr; }

  // "m:ss" with no hour field (3725 s: "62:05"); "0:00" for a value that is
  // not finite or does not fit.
  static QString formatTime(double seconds);

  void play(const QList<MusicTrack>& tracks, int initialIndex);
  Q_INVOKABLE void togglePlayback();
  Q_INVOKABLE void seek(double seconds);
  Q_INVOKABLE void skipBack() { seek(currentTime_ - 15); }
  Q_INVOKABLE void skipForward() { seek(currentTime_ + 15); }
  Q_INVOKABLE void previousTrack();
  Q_INVOKABLE void nextTrack();
  Q_INVOKABLE void selectTrack(int index);
  Q_INVOKABLE void stop();
  // The account's music is over (sign-out, account deletion): it stops and
  // its playlist goes, so the next account's player starts empty.
  void endSession();

 Q_SIGNALS:
  void changed();
  void timeChanged();

 private:
  void loadCurrentTrack();
  void dropPlayer();
  void handleTrackEnded();
  void setCurrentTime(double t);

  MusicPlayerFactory factory_;
  MusicTrackListModel playlist_;
  std::unique_ptr<MusicPlayer> player_;
  int currentIndex_ = 0;
  bool isPlaying_ = false;
  double currentTime_ = 0;
  double duration_ = 0;
  bool isVisible_ = false;
};

}  // namespace zorva
