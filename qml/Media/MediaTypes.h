/*
 * Registers the media classes with QML and offers the image viewer as a singleton. Views open an
 * image or a video through the singleton, which forwards to one shared state, and they follow that
 * state through its constant property.
 */
#pragma once

#include "media/CachedImage.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaActions.h"
#include "platform/Clock.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace zorva::mediaviews {

struct CachedImageForeign {
  Q_GADGET
  QML_FOREIGN(zorva::CachedImage)
  QML_NAMED_ELEMENT(CachedImage)
};

struct MediaActionsForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MediaActions)
  QML_NAMED_ELEMENT(MediaActions)
};

struct ImageViewerStateForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ImageViewerState)
  QML_NAMED_ELEMENT(ImageViewerState)
  QML_UNCREATABLE("one per process, read as ImageViewer.state")
};

// The QML name ends in Type, unlike the C++ class, so views that declare a property of this type
// must use the longer name.
struct ImageViewerControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ImageViewerController)
  QML_NAMED_ELEMENT(ImageViewerControllerType)
  QML_UNCREATABLE("made by ImageViewer.makeController()")
};

// The process-wide viewer state, and a controller per opening.
class ImageViewer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(zorva::ImageViewerState* state READ state CONSTANT)
 public:
  using QObject::QObject;
  ImageViewerState* state() const { return &ImageViewerState::shared(); }
  Q_INVOKABLE static zorva::ImageViewerController* makeController(QObject* owner) {
    // Each call makes a new controller, but all of them work on the same shared state and the
    // system clock.
    return new ImageViewerController(ImageViewerState::shared(), Clock::system(), owner);
  }
  Q_INVOKABLE static void show(const QUrl& url, const QImage& image, QObject* viewModel) {
    ImageViewerState::shared().show(url, image, viewModel);
  }
  Q_INVOKABLE static void showVideo(const QUrl& url) { ImageViewerState::shared().showVideo(url); }
};

}  // namespace zorva::mediaviews
