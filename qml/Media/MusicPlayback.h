#pragma once

#include "mediaviewmodel/MediaViewModel.h"
#include "mediaviewmodel/MusicPlaybackController.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace zorva::mediaviews {

struct MediaViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MediaViewModel)
  QML_NAMED_ELEMENT(MediaViewModel)
};

struct MusicPlaybackControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MusicPlaybackController)
  QML_NAMED_ELEMENT(MusicPlaybackControllerType)
  QML_UNCREATABLE("the one controller is MusicPlayback.controller")
};

// The process's music playlist player for the views. Made on the first view
// that plays or shows music; it gives the controller the media backend's
// players (each on a thread of its own) unless something else already did.
class MusicPlayback : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(zorva::MusicPlaybackController* controller READ controller CONSTANT)
 public:
  explicit MusicPlayback(QObject* parent = nullptr);
  static zorva::MusicPlaybackController* controller() { return &MusicPlaybackController::shared(); }
  // The media backend's player of one track.
  static std::unique_ptr<MusicPlayer> makePlayer(const MusicPlayer::Source& source);
};

}  // namespace zorva::mediaviews
