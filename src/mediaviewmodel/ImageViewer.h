#pragma once

#include "chatviewmodel/ChatViewModel.h"
#include "media/ImageSaver.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class Clock;
class ImageStore;

// What the full-window viewer shows and whether it is open: one per process.
// Image attachments, the user's attached pictures, video attachments and the
// media section write it; the main window shows the viewer while it is open.
// The shared one closes when the signed-in account's session ends (a sign-out
// or an account deletion), so it never shows over the next session's window.
class ImageViewerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
  Q_PROPERTY(QImage image READ image NOTIFY changed)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
  Q_PROPERTY(QUrl url READ url NOTIFY changed)
  Q_PROPERTY(QObject* chatViewModel READ chatViewModelObject NOTIFY changed)
  Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
  Q_PROPERTY(bool hasGallery READ hasGallery NOTIFY changed)
  Q_PROPERTY(QString counterText READ counterText NOTIFY changed)

 public:
  static ImageViewerState& shared();
  explicit ImageViewerState(Clock& clock, QObject* parent = nullptr);

  bool isPresented() const { return isPresented_; }
  QImage image() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  QUrl url() const { return url_; }
  ChatViewModel* chatViewModel() const { return chatViewModel_; }
  QObject* chatViewModelObject() const;
  bool isVideo() const { return isVideo_; }
  QList<QUrl> galleryURLs() const { return galleryURLs_; }
  int currentIndex() const { return currentIndex_; }
  bool canGoForward() const { return currentIndex_ < galleryURLs_.size() - 1; }
  bool canGoBack() const { return currentIndex_ >= 1; }
  bool hasGallery() const { return galleryURLs_.size() >= 2; }
  // "2 / 5" for galleries of two or more items.
  QString counterText() const;

  Q_INVOKABLE void show(const QUrl& url, const QImage& image, QObject* viewModel);
  Q_INVOKABLE void showVideo(const QUrl& url);
  // An index outside `urls` opens the first item.
  Q_INVOKABLE void showVideoGallery(const QList<QUrl>& urls, int initialIndex);
  Q_INVOKABLE void showImageGallery(const QList<QUrl>& urls, int initialIndex, const QImage& image);
  // A gallery whose pictures come from `pictures` (the media section's
  // store): pages, copies and saves load through it, not the chat's.
  void showImageGallery(const QList<QUrl>& urls, int initialIndex, const QImage& image, ImageStore* pictures);
  // The store the shown pictures come from (the chat's unless the opening named another).
  ImageStore& pictureStore() const;
  // Pages to `index`; the picture comes from the image cache. Loads that end
  // out of order are applied only while their page is still shown.
  Q_INVOKABLE void navigateTo(int index);
  // Closes at once; 0.4 s later the content is cleared unless reopened.
  Q_INVOKABLE void dismiss();

  // Where pictures of pages come from (the opening's store unless replaced).
  using PageLoader = std::function<QCoro::Task<QImage>(QUrl)>;
  void setPageLoader(PageLoader loader) { pageLoader_ = std::move(loader); }

 Q_SIGNALS:
  void changed();

 private:
  void open(const QUrl& url, const QImage& image, QObject* viewModel, bool video, const QList<QUrl>& gallery, int index,
            ImageStore* pictures = nullptr);
  QCoro::Task<void> loadPage(int index, QUrl url, quint64 generation);
  void clearContent();

  Clock& clock_;
  PageLoader pageLoader_;
  ImageStore* pictures_ = nullptr;  // the chat's store when none
  bool isPresented_ = false;
  QImage image_;
  QUrl url_;
  QPointer<ChatViewModel> chatViewModel_;
  bool isVideo_ = false;
  QList<QUrl> galleryURLs_;
  int currentIndex_ = 0;
  quint64 pageGeneration_ = 0;
  quint64 openings_ = 0;
};

// One opening of the viewer: entrance, controls, zoom, the dismiss drag,
// paging keys, and the edit, copy and save actions with their timed
// confirmations. Made anew for every opening.
class ImageViewerController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* state READ stateObject CONSTANT)
  Q_PROPERTY(bool isAnimatedIn READ isAnimatedIn NOTIFY changed)
  Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
  Q_PROPERTY(QPointF dragOffset READ dragOffset NOTIFY changed)
  Q_PROPERTY(bool isDragging READ isDragging NOTIFY changed)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
  Q_PROPERTY(bool showSaveSuccess READ showSaveSuccess NOTIFY changed)
  Q_PROPERTY(bool isZoomed READ isZoomed NOTIFY changed)
  Q_PROPERTY(bool showCopySuccess READ showCopySuccess NOTIFY changed)
  Q_PROPERTY(double backdropOpacity READ backdropOpacity NOTIFY changed)
  Q_PROPERTY(double imageScale READ imageScale NOTIFY changed)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  static inline const QString editPrompt = QStringLiteral("Отредактируй это изображение, сделай так, чтобы: ");
  static inline const QString animatePrompt = QStringLiteral("Анимируй это изображение, сделай так, чтобы: ");
  static constexpr double dismissDistance = 120;
  static constexpr double flickSpeed = 600;

  ImageViewerController(ImageViewerState& state, Clock& clock, QObject* parent = nullptr);
  ~ImageViewerController() override;

  QObject* stateObject() const { return &state_; }
  bool isAnimatedIn() const { return isAnimatedIn_; }
  bool controlsVisible() const { return showControls_ && isAnimatedIn_ && !isDragging_; }
  QPointF dragOffset() const { return dragOffset_; }
  bool isDragging() const { return isDragging_; }
  bool isSaving() const { return isSaving_; }
  bool showSaveSuccess() const { return showSaveSuccess_; }
  bool isZoomed() const { return isZoomed_; }
  bool showCopySuccess() const { return showCopySuccess_; }
  double backdropOpacity() const;
  double imageScale() const;
  bool canEdit() const;
  bool canSave() const { return (state_.hasImage() || state_.isVideo()) && !isSaving_; }
  bool canCopy() const { return state_.hasImage() || state_.isVideo(); }
  QString errorText() const { return errorText_; }
  QString suggestedVideoName() const;

  // The overlay came on screen: the entrance starts.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void toggleControls();
  Q_INVOKABLE void zoom();
  Q_INVOKABLE void dragChanged(double dx, double dy);
  // Ends a drag; `predictedDy` is where the motion would come to rest. True
  // when it dismisses the viewer.
  Q_INVOKABLE bool dragEnded(double dx, double dy, double predictedDy);
  // Escape, Left, Right: consumed (true) even with nothing to page to.
  Q_INVOKABLE bool keyPressed(int key);
  Q_INVOKABLE void dismissViewer(bool animated);
  Q_INVOKABLE void edit(bool animate);
  Q_INVOKABLE void copy();
  // The save dialog opens: the item shown now is the one the path chosen in
  // it gets, whatever the viewer shows by then (a page turned, a late load).
  Q_INVOKABLE void beginSave();
  // The path picked in the save dialog ("" when it was cancelled); the item
  // held by beginSave(), or the one shown when there was none.
  Q_INVOKABLE void saveImageTo(const QString& path);
  Q_INVOKABLE void saveVideoTo(const QString& path);
  // Whether closing is over and the overlay may go.
  bool dismissScheduled() const { return dismissTimer_ != 0; }

 Q_SIGNALS:
  void changed();

 private:
  // What a save writes: the item's link and the picture on screen for it.
  struct SaveTarget {
    QUrl url;
    QImage shown;
    bool video = false;
  };
  // The target beginSave() held, handed over once, or the item shown now.
  SaveTarget takeSaveTarget();

  QCoro::Task<void> runCopy();
  QCoro::Task<void> runImageSave(QString path, SaveTarget target);
  // The picture of `url` whole, with its file's bytes when its store has
  // them; `shown` (the picture on screen for it) when the store cannot give it.
  QCoro::Task<ImageStore::Picture> wholePicture(QUrl url, QImage shown);
  QCoro::Task<void> runVideoSave(QString path, QUrl url);
  void finishSave(const SaveOutcome& outcome);
  void set(bool& field, bool value);

  ImageViewerState& state_;
  Clock& clock_;
  bool isAnimatedIn_ = false;
  bool showControls_ = true;
  QPointF dragOffset_;
  bool isDragging_ = false;
  bool isSaving_ = false;
  bool showSaveSuccess_ = false;
  bool isZoomed_ = false;
  bool showCopySuccess_ = false;
  QString errorText_;
  quint64 dismissTimer_ = 0;
  std::optional<SaveTarget> saveTarget_;
};

}  // namespace zorva
