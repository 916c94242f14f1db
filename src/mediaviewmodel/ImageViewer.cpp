/*
 * Holds what the shared viewer shows and runs the actions of one opening of it. Openings go
 * through open(), which replaces the whole content and emits changed(); the controller passes that
 * signal on. Two counters in the state guard delayed work: one tells a pending clear that the
 * viewer was reopened, the other tells a page load that its page is gone. An animated close takes
 * 300 ms in the controller, then dismisses the state, which clears its content 400 ms later.
 * Copies and saves take hold of their item before they wait, so paging meanwhile does not change
 * which item they use.
 */
#include "mediaviewmodel/ImageViewer.h"

#include "chatviewmodel/ChatViewModel.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/MediaActions.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace zorva {

using namespace std::chrono_literals;

// ---- the shared state ----

ImageViewerState& ImageViewerState::shared() {
  // Built once, on first use, and not deleted here, so the reference stays valid for the rest of
  // the process. The session signal is connected in the same step, hence just once.
  static ImageViewerState* instance = [] {
    auto* state = new ImageViewerState(Clock::system());
    // What the signed-out account was shown never lies over the next one's window.
    QObject::connect(&MediaPrefetchService::shared(), &MediaPrefetchService::sessionEnded, state,
                     &ImageViewerState::dismiss);
    return state;
  }();
  return *instance;
}

ImageViewerState::ImageViewerState(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

ImageStore& ImageViewerState::pictureStore() const { return pictures_ ? *pictures_ : ImageCache::shared().store(); }

QObject* ImageViewerState::chatViewModelObject() const { return chatViewModel_.data(); }

QString ImageViewerState::counterText() const {
  if (!hasGallery()) return {};
  return QStringLiteral("%1 / %2").arg(currentIndex_ + 1).arg(galleryURLs_.size());
}

// Each opening replaces every content field, so nothing of the previous item is left, and
// changed() comes after the last of them so that listeners see a consistent state. The two
// increments make a clear scheduled by an earlier dismiss() and page loads still running for the
// earlier content do nothing when they end.
void ImageViewerState::open(const QUrl& url, const QImage& image, QObject* viewModel, bool video,
                            const QList<QUrl>& gallery, int index, ImageStore* pictures) {
  pictures_ = pictures;
  url_ = url;
  image_ = image;
  chatViewModel_ = qobject_cast<ChatViewModel*>(viewModel);
  galleryURLs_ = gallery;
  currentIndex_ = index;
  isVideo_ = video;
  isPresented_ = true;
  ++openings_;
  ++pageGeneration_;
  Q_EMIT changed();
}

void ImageViewerState::show(const QUrl& url, const QImage& image, QObject* viewModel) {
  open(url, image, viewModel, false, {}, 0);
}

void ImageViewerState::showVideo(const QUrl& url) { open(url, QImage(), nullptr, true, {}, 0); }

void ImageViewerState::showVideoGallery(const QList<QUrl>& urls, int initialIndex) {
  if (urls.isEmpty()) return;
  if (initialIndex < 0 || initialIndex >= urls.size()) initialIndex = 0;
  open(urls.at(initialIndex), QImage(), nullptr, true, urls, initialIndex);
}

void ImageViewerState::showImageGallery(const QList<QUrl>& urls, int initialIndex, const QImage& image) {
  if (urls.isEmpty()) return;
  if (initialIndex < 0 || initialIndex >= urls.size()) initialIndex = 0;
  open(urls.at(initialIndex), image, nullptr, false, urls, initialIndex);
}

void ImageViewerState::showImageGallery(const QList<QUrl>& urls, int initialIndex, const QImage& image,
                                        ImageStore* pictures) {
  if (urls.isEmpty()) return;
  if (initialIndex < 0 || initialIndex >= urls.size()) initialIndex = 0;
  open(urls.at(initialIndex), image, nullptr, false, urls, initialIndex, pictures);
}

// The link and index change at once, the picture when its load ends. A video gallery loads no
// picture: its new link is all that changes.
void ImageViewerState::navigateTo(int index) {
  if (index < 0 || index >= galleryURLs_.size()) return;
  currentIndex_ = index;
  url_ = galleryURLs_.at(index);
  const quint64 generation = ++pageGeneration_;
  Q_EMIT changed();
  if (!isVideo_) loadPage(index, url_, generation);
}

// The link is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle by then.
QCoro::Task<void> ImageViewerState::loadPage(int index, QUrl url, quint64 generation) {
  // The state may be destroyed during the wait, so this pointer has to be tested before any member
  // is read again.
  QPointer<ImageViewerState> self(this);
  // A local copy keeps the running loader alive even if setPageLoader() replaces the member during
  // the wait.
  PageLoader loader = pageLoader_;
  if (!loader) loader = [store = &pictureStore()](QUrl page) { return store->load(std::move(page)); };
  QImage image;
  try {
    image = co_await loader(url);
  } catch (...) {
    co_return;
  }
  // A later page turn (or another opening) wins over this load.
  if (!self || generation != pageGeneration_ || index != currentIndex_ || image.isNull()) co_return;
  image_ = image;
  Q_EMIT changed();
}

// The opening number is needed besides isPresented_: if opening 3 is dismissed, and opening 4
// comes and is dismissed too within 400 ms, the first timer finds the viewer closed but 3 != 4,
// and leaves the clearing to the second timer.
void ImageViewerState::dismiss() {
  isPresented_ = false;
  Q_EMIT changed();
  const quint64 opening = openings_;
  clock_.schedule(400ms, this, [this, opening] {
    if (!isPresented_ && opening == openings_) clearContent();
  });
}

void ImageViewerState::clearContent() {
  image_ = QImage();
  url_ = QUrl();
  pictures_ = nullptr;
  chatViewModel_ = nullptr;
  galleryURLs_.clear();
  currentIndex_ = 0;
  isVideo_ = false;
  // A page load still running would otherwise put its picture back into the emptied state.
  ++pageGeneration_;
  Q_EMIT changed();
}

// ---- one opening ----

ImageViewerController::ImageViewerController(ImageViewerState& state, Clock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock) {
  // Properties such as canSave, canCopy and canEdit are computed from the state, so its changes
  // must be announced as the controller's own.
  connect(&state_, &ImageViewerState::changed, this, &ImageViewerController::changed);
}

ImageViewerController::~ImageViewerController() = default;

void ImageViewerController::set(bool& field, bool value) {
  if (field == value) return;
  field = value;
  Q_EMIT changed();
}

// Falls from 1 to 0.4 over a vertical drag of 350 in either direction, then stays there: 175 gives
// 1 - 0.6 * 0.5 = 0.7.
double ImageViewerController::backdropOpacity() const {
  if (!isAnimatedIn_) return 0;
  return 1.0 - 0.6 * std::min(std::abs(dragOffset_.y()) / 350.0, 1.0);
}

// Shrinks by the same measure, 175 giving 0.925, down to 0.85 at 350, which is also the scale
// before the entrance and after an animated close begins.
double ImageViewerController::imageScale() const {
  if (!isAnimatedIn_) return 0.85;
  return 1.0 - 0.15 * std::min(std::abs(dragOffset_.y()) / 350.0, 1.0);
}

bool ImageViewerController::canEdit() const { return state_.chatViewModel() != nullptr; }

QString ImageViewerController::suggestedVideoName() const {
  return filenames::safeName(state_.url().fileName(), QStringLiteral("video.mp4"));
}

void ImageViewerController::appear() { set(isAnimatedIn_, true); }

void ImageViewerController::toggleControls() {
  if (isZoomed_) return;
  set(showControls_, !showControls_);
}

// Nothing in this class unsets the flag, so for the rest of the opening toggleControls() and new
// drag movements are ignored.
void ImageViewerController::zoom() { set(isZoomed_, true); }

void ImageViewerController::dragChanged(double dx, double dy) {
  if (isZoomed_ || state_.isVideo() || !isAnimatedIn_) return;
  isDragging_ = true;
  dragOffset_ = QPointF(dx, dy);
  Q_EMIT changed();
}

// Dismisses on distance or on speed, up or down. The speed is four times the way the motion would
// still go: at dy 50, a predicted 210 gives 160 * 4 = 640, above flickSpeed, and closes; a
// predicted 190 gives 560 and the picture returns to its place.
bool ImageViewerController::dragEnded(double dx, double dy, double predictedDy) {
  if (!isDragging_) return false;
  dragOffset_ = QPointF(dx, dy);
  if (std::abs(dy) > dismissDistance || std::abs((predictedDy - dy) * 4) > flickSpeed) {
    dismissViewer(true);
    return true;
  }
  dragOffset_ = QPointF();
  isDragging_ = false;
  Q_EMIT changed();
  return false;
}

bool ImageViewerController::keyPressed(int key) {
  switch (key) {
    case Qt::Key_Escape:
      dismissViewer(true);
      return true;
    case Qt::Key_Left:
      if (state_.canGoBack()) state_.navigateTo(state_.currentIndex() - 1);
      return true;
    case Qt::Key_Right:
      if (state_.canGoForward()) state_.navigateTo(state_.currentIndex() + 1);
      return true;
    default:
      return false;
  }
}

// A non-zero dismissTimer_ means an animated close has begun; it is not reset, so a second Escape
// or flick cannot start another one.
void ImageViewerController::dismissViewer(bool animated) {
  if (dismissTimer_ != 0) return;
  if (!animated) {
    isAnimatedIn_ = false;
    Q_EMIT changed();
    state_.dismiss();
    return;
  }
  isAnimatedIn_ = false;
  // The picture leaves in the direction it was dragged; without a downward offset, as when Escape
  // is pressed, it goes up.
  dragOffset_ = QPointF(0, dragOffset_.y() > 0 ? 400 : -400);
  Q_EMIT changed();
  dismissTimer_ = clock_.schedule(300ms, this, [this] { state_.dismiss(); });
}

void ImageViewerController::edit(bool animate) {
  ChatViewModel* vm = state_.chatViewModel();
  if (!vm || !state_.url().isValid()) return;
  vm->setEditImage(state_.url().toString(), animate ? animatePrompt : editPrompt);
  // The prompt and picture are handed to the chat first; the viewer starts to close 150 ms later.
  clock_.schedule(150ms, this, [this] { dismissViewer(true); });
}

// The result has a null image only when the store gave none and `shown` is null too. When it falls
// back to `shown`, the bytes are empty, which tells the callers that there is no original file to
// pass on.
QCoro::Task<ImageStore::Picture> ImageViewerController::wholePicture(QUrl url, QImage shown) {
  ImageStore::Picture picture;
  if (isWebLink(url)) {
    // The viewer holds the whole picture already: only its file is looked for.
    auto loading = state_.pictureStore().loadPicture(url, false, false);
    picture = co_await std::move(loading);
  }
  // The store may have let it go and the network may fail: what was on
  // screen is still the viewer's whole picture.
  if (picture.image.isNull()) picture = ImageStore::Picture{shown, QByteArray()};
  co_return picture;
}

// A picture on screen is copied as a picture; a video without one is copied as its link in plain
// text.
void ImageViewerController::copy() {
  if (state_.hasImage()) {
    runCopy();
    return;
  }
  if (!state_.isVideo() || !state_.url().isValid()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(state_.url().toString());
  set(showCopySuccess_, true);
  clock_.schedule(1200ms, this, [this] { set(showCopySuccess_, false); });
}

QCoro::Task<void> ImageViewerController::runCopy() {
  QPointer<ImageViewerController> self(this);
  // Link and picture are read before the first wait, so a page turned during the load does not
  // change what is copied.
  ImageStore::Picture picture = co_await wholePicture(state_.url(), state_.image());
  if (!self || picture.image.isNull()) co_return;
  co_await MediaActions::copyToClipboard(std::move(picture));
  if (!self) co_return;
  set(showCopySuccess_, true);
  clock_.schedule(1200ms, this, [this] { set(showCopySuccess_, false); });
}

void ImageViewerController::beginSave() { saveTarget_ = SaveTarget{state_.url(), state_.image(), state_.isVideo()}; }

// The held target is dropped once taken, so a later save without beginSave() gets the item shown
// then, not an old one.
ImageViewerController::SaveTarget ImageViewerController::takeSaveTarget() {
  SaveTarget target = saveTarget_.value_or(SaveTarget{state_.url(), state_.image(), state_.isVideo()});
  saveTarget_.reset();
  return target;
}

void ImageViewerController::saveImageTo(const QString& path) {
  // Taken before the checks, so that a cancelled dialog (an empty path) uses up the held item as
  // well.
  SaveTarget target = takeSaveTarget();
  if (path.isEmpty() || target.video || target.shown.isNull() || isSaving_) {
    set(isSaving_, false);
    return;
  }
  runImageSave(path, std::move(target));
}

QCoro::Task<void> ImageViewerController::runImageSave(QString path, SaveTarget target) {
  QPointer<ImageViewerController> self(this);
  // Set before the first wait: canSave turns false at once, and the controls can show that a save
  // is running.
  isSaving_ = true;
  errorText_.clear();
  Q_EMIT changed();
  ImageStore::Picture picture = co_await wholePicture(target.url, target.shown);
  if (!self) co_return;
  auto saving = ImageSaver::savePictureAs(std::move(picture), path);
  const SaveOutcome outcome = co_await std::move(saving);
  if (!self) co_return;
  finishSave(outcome);
}

// Success is shown for 2 seconds, while an error text stays until the next save clears it.
void ImageViewerController::finishSave(const SaveOutcome& outcome) {
  isSaving_ = false;
  if (outcome.ok()) {
    showSaveSuccess_ = true;
    clock_.schedule(2000ms, this, [this] { set(showSaveSuccess_, false); });
  } else {
    errorText_ = outcome.error;
  }
  Q_EMIT changed();
}

void ImageViewerController::saveVideoTo(const QString& path) {
  const SaveTarget target = takeSaveTarget();
  if (path.isEmpty() || !target.video || !target.url.isValid() || isSaving_) return;
  runVideoSave(path, target.url);
}

QCoro::Task<void> ImageViewerController::runVideoSave(QString path, QUrl url) {
  QPointer<ImageViewerController> self(this);
  isSaving_ = true;
  errorText_.clear();
  Q_EMIT changed();
  const SaveOutcome outcome = co_await ImageSaver::saveRemoteFile(url, QString(), path);
  if (!self) co_return;
  // A video is confirmed as a picture is: a save that shows nothing reads as
  // one that never happened.
  finishSave(outcome);
}

}  // namespace zorva
