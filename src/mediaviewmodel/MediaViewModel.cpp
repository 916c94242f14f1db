/*
 * Loads the user's images, videos and music for the media section and opens them in the viewer or
 * player. A load asks the service for the three lists in turn and shows each as it comes; when
 * nothing is on screen, the lists kept on disk are read alongside and fill the gaps. Two counters
 * decide whether a late result still counts: generation_ for loads and openGeneration_ for a
 * picture being opened. Code that resumes after an await must check that the object still exists
 * and, before changing what is shown, the matching counter. A completed load is written back to
 * disk under its account.
 */
#include "mediaviewmodel/MediaViewModel.h"

#include "api/APIClient.h"
#include "api/HttpTransfer.h"
#include "cache/DataCacheManager.h"
#include "chat/ErrorText.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "mediaviewmodel/MusicPlaybackController.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

namespace zorva {

namespace {

// No organization means the personal account, which is stored under this fixed name.
QString accountText(const std::optional<QString>& account) { return account.value_or(QStringLiteral("personal")); }

// A link as the log shows it: without its query, which may carry a signature.
QString linkForLog(const std::optional<QString>& link, const QString& none) {
  if (!link) return none;
  return logSnippet(QUrl(*link).toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
}

QStringList mediaLinks(const MediaService::MediaResponse& response) {
  QStringList links;
  for (const auto& item : response.data)
    if (auto link = item.content.mediaLink()) links.append(*link);
  return links;
}

}  // namespace

MediaViewModel::MediaViewModel(QObject* parent) : MediaViewModel(Dependencies{}, parent) {}

// Each dependency left empty falls back to the application's shared object or a default function.
// The fallbacks for functions are set in the body because they use members initialized above.
MediaViewModel::MediaViewModel(Dependencies deps, QObject* parent)
    : QObject(parent),
      service_(deps.service),
      cache_(deps.cache ? deps.cache : &DataCacheManager::shared()),
      defaults_(deps.defaults ? deps.defaults : &UserDefaults::standard()),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      preloadImages_(std::move(deps.preloadImages)),
      probeVideo_(std::move(deps.probeVideo)),
      pictures_(deps.pictures ? deps.pictures : &ImageCacheManager::shared().store()),
      loadImage_(std::move(deps.loadImage)),
      readStoredLists_(std::move(deps.readStoredLists)),
      viewer_(deps.viewer ? deps.viewer : &ImageViewerState::shared()) {
  // Captures the store and not `this`, so a load in progress does not need the view model.
  if (!loadImage_) loadImage_ = [store = pictures_](QUrl url) { return store->load(std::move(url)); };
  if (!service_) {
    // ownService_ only holds the lifetime of a service made here; calls go through service_, which
    // may also point at one passed in.
    ownService_ = std::make_unique<MediaService>(APIClient::shared());
    service_ = ownService_.get();
  }
  // The database path is taken once, at construction, and captured by value.
  if (!readStoredLists_)
    readStoredLists_ = [path = cache_->databasePath()](QString account) {
      return MediaListStore::shared().read(path, std::move(account));
    };
  if (!preloadImages_) preloadImages_ = [](const QStringList& urls) { ImageCacheManager::shared().preload(urls); };
  // Whoever changes a list emits listsChanged, and tabContentChanged follows from this connection.
  connect(this, &MediaViewModel::listsChanged, this, &MediaViewModel::tabContentChanged);
  connect(deps.session ? deps.session : &MediaPrefetchService::shared(), &MediaPrefetchService::sessionEnded, this,
          &MediaViewModel::cancelPendingOpen);
  QPointer<MediaViewModel> self(this);
  orgObserver_ = NotificationCenter::defaultCenter().observe(
      notifications::organizationDidChange, this, [self](const Notification&) {
        if (!self) return;
        // Replies still on their way belong to the old account, and so does a
        // picture still loading to open.
        ++self->generation_;
        self->cancelPendingOpen();
        // The counters move at once, while the clearing and reloading wait for the event loop. A
        // reply arriving in between already finds its generation outdated. The pointer is tested
        // again because the object may be gone by then.
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->handleOrganizationChange(); }, Qt::QueuedConnection);
      });
}

MediaViewModel::~MediaViewModel() { QObject::disconnect(orgObserver_); }

std::optional<QString> MediaViewModel::currentAccount() const {
  // The data cache's rule: an id the API client would not send names no organization.
  const auto id = defaults_->string(APIClient::currentOrganizationKey);
  if (!id || !APIClient::isPlainIdentifier(*id)) return std::nullopt;
  return id;
}

// Content without audio gives no track, and callers skip it.
std::optional<MusicTrack> MediaViewModel::trackFor(const MediaService::MediaContent& content) {
  if (!content.audioUrl) return std::nullopt;
  MusicTrack track;
  // Content without an audioId gets a random id, so the id of such a track changes from one load
  // to the next.
  track.id = content.audioId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
  track.audioUrl = *content.audioUrl;
  track.title = content.title.value_or(QStringLiteral("Музыкальный трек"));
  if (content.type == QLatin1String("music_url")) track.coverImageUrl = content.imageUrl;
  track.duration = content.duration;
  track.style = content.style;
  return track;
}

void MediaViewModel::setSelectedTab(MediaTab tab) {
  if (selectedTab_ == tab) return;
  // A picture still loading would otherwise open its viewer over the tab just chosen.
  cancelPendingOpen();
  selectedTab_ = tab;
  Q_EMIT selectedTabChanged();
  Q_EMIT tabContentChanged();
}

void MediaViewModel::setSelectedTabValue(int tab) {
  // The value arrives as a plain int, so anything outside 0 to Music is ignored before the cast to
  // the enum.
  if (tab < 0 || tab > static_cast<int>(MediaTab::Music)) return;
  setSelectedTab(static_cast<MediaTab>(tab));
}

bool MediaViewModel::isTabEmpty(MediaTab tab) const {
  // Nothing counts as empty during a load, so the empty text does not show before a result is
  // known.
  if (isLoading_) return false;
  switch (tab) {
    case MediaTab::Images:
      return images_.count() == 0;
    case MediaTab::Videos:
      return videos_.count() == 0;
    case MediaTab::Music:
      return music_.count() == 0;
  }
  return true;
}

QString MediaViewModel::tabTitle(int tab) {
  switch (tab) {
    case 0:
      return QStringLiteral("Фото");
    case 1:
      return QStringLiteral("Видео");
    case 2:
      return QStringLiteral("Музыка");
    default:
      return {};
  }
}

std::optional<MediaViewModel::MediaTab> MediaViewModel::tabFromTitle(const QString& title) {
  for (int i = 0; i < 3; ++i)
    if (tabTitle(i) == title) return static_cast<MediaTab>(i);
  return std::nullopt;
}

QString MediaViewModel::sectionTitle() const {
  switch (selectedTab_) {
    case MediaTab::Images:
      return QStringLiteral("Мои изображения");
    case MediaTab::Videos:
      return QStringLiteral("Мои видео");
    case MediaTab::Music:
      return QStringLiteral("Моя музыка");
  }
  return {};
}

QString MediaViewModel::emptyIcon() const {
  switch (selectedTab_) {
    case MediaTab::Images:
      return QStringLiteral("photo.on.rectangle");
    case MediaTab::Videos:
      return QStringLiteral("video");
    case MediaTab::Music:
      return QStringLiteral("music.note");
  }
  return {};
}

QString MediaViewModel::emptyText() const {
  switch (selectedTab_) {
    case MediaTab::Images:
      return QStringLiteral("Пока нет созданных изображений");
    case MediaTab::Videos:
      return QStringLiteral("Пока нет созданных видео");
    case MediaTab::Music:
      return QStringLiteral("Пока нет созданной музыки");
  }
  return {};
}

// Forgets the fetch time and account before reloading; the forced load then goes to the service
// whatever the age of the last one.
void MediaViewModel::handleOrganizationChange() {
  logLine(QStringLiteral("🏢 [MediaViewModel] Organization changed — clearing media and reloading"));
  cancelPendingOpen();
  clearLists();
  lastFetchTime_.reset();
  lastFetchOrgId_.reset();
  load(true);
}

void MediaViewModel::setIsLoading(bool value) {
  if (isLoading_ == value) return;
  isLoading_ = value;
  Q_EMIT isLoadingChanged();
  // isTabEmpty depends on the loading flag, so views of the tab must be told as well.
  Q_EMIT tabContentChanged();
}

void MediaViewModel::clearLists() {
  images_.setLinks({});
  videos_.setLinks({});
  music_.setTracks({});
  Q_EMIT listsChanged();
}

// The lambda captures nothing and takes its values as parameters: parameters are copied into the
// coroutine's frame, while captures would vanish with the temporary lambda at the end of this
// statement. openImage, showStoredLists and probeInBackground use the same form.
void MediaViewModel::load(bool force) {
  // Fire and forget: runLoad catches everything itself.
  [](QPointer<MediaViewModel> self, bool force) -> QCoro::Task<void> {
    if (self) co_await self->loadUserMedia(force);
  }(this, force);
}

void MediaViewModel::playMusic(int index) { MusicPlaybackController::shared().play(music_.tracks(), index); }

// Drops links the viewer cannot show and maps the cell's index to its place among those kept. With
// three links of which the second is no web link, index 2 gives two urls and position 1; index 1
// gives position -1, meaning there is nothing to open.
std::pair<QList<QUrl>, int> MediaViewModel::galleryFor(const QStringList& links, int index) {
  QList<QUrl> urls;
  int position = -1;
  for (int i = 0; i < links.size(); ++i) {
    const QUrl url(links.at(i), QUrl::StrictMode);
    if (!url.isValid() || !isWebLink(url)) continue;
    if (i == index) position = static_cast<int>(urls.size());
    urls.append(url);
  }
  return {urls, position};
}

void MediaViewModel::openVideo(int index) {
  // Runs before the position check, so clicking a video that cannot open still drops a waiting
  // picture.
  cancelPendingOpen();
  const auto [urls, position] = galleryFor(videos_.links(), index);
  if (position < 0) return;
  viewer_->showVideoGallery(urls, position);
}

// openImageAt passes on a failed load as an exception; it is caught here because nobody awaits
// this task.
void MediaViewModel::openImage(int index) {
  [](QPointer<MediaViewModel> self, int index) -> QCoro::Task<void> {
    try {
      if (self) co_await self->openImageAt(index);
    } catch (const std::exception& e) {
      logLine(u"❌ [MediaViewModel] Image failed to open: %1", errorText(e));
    }
  }(this, index);
}

// Waits for the whole picture before the viewer opens, while openingIndex_ names the cell being
// opened. The gallery is kept in a local copy, so a refresh of the list during the wait cannot
// shift the position.
QCoro::Task<void> MediaViewModel::openImageAt(int index) {
  QPointer<MediaViewModel> self(this);
  // A new click replaces the one still waiting, whatever it falls on.
  cancelPendingOpen();
  const std::pair<QList<QUrl>, int> found = galleryFor(images_.links(), index);
  if (found.second < 0) co_return;
  const QList<QUrl> gallery = found.first;
  const int at = found.second;
  // With the counter at 4, the cancel above makes it 5 and this opening takes 6. A tab change
  // during the download makes it 7, and the picture is dropped when 6 is compared with 7.
  const quint64 opening = ++openGeneration_;
  setOpeningIndex(index);
  // Through the cells' own store: a picture a cell is still downloading is
  // waited for, not downloaded a second time.
  auto loading = loadImage_(gallery.at(at));
  QImage image;
  try {
    image = co_await std::move(loading);
  } catch (...) {
    // Only the latest opening may clear the index; an older one that fails must not wipe the mark
    // of the click that replaced it.
    if (self && opening == openGeneration_) setOpeningIndex(-1);
    throw;
  }
  // Must come before any use of a member, as the view model can be destroyed during the download.
  if (!self) co_return;
  if (opening != openGeneration_) {
    logLine(QStringLiteral("🖼️ [MediaViewModel] Picture came after the user moved on; the viewer stays closed"));
    co_return;
  }
  setOpeningIndex(-1);
  // A null image leaves the viewer closed, with the opening mark already cleared.
  if (image.isNull()) co_return;
  viewer_->showImageGallery(gallery, at, image, pictures_);
}

void MediaViewModel::cancelPendingOpen() {
  // Does not stop the download itself, only makes its result outdated.
  ++openGeneration_;
  setOpeningIndex(-1);
}

void MediaViewModel::setOpeningIndex(int index) {
  if (openingIndex_ == index) return;
  openingIndex_ = index;
  Q_EMIT openingIndexChanged();
}

// Catches what runLoad throws outside its own try block, such as before the first request, so
// callers that do not await the task lose no error.
QCoro::Task<void> MediaViewModel::loadUserMedia(bool force) {
  try {
    co_await runLoad(force);
  } catch (const std::exception& e) {
    logLine(u"❌ [MediaViewModel] Failed to load media: %1", errorText(e));
  }
}

// Decides whether the held lists will do, then fetches images, videos and music one after another.
// Each reply is shown before the next request goes out, so a failure on the way keeps the lists
// already received.
QCoro::Task<void> MediaViewModel::runLoad(bool force) {
  QPointer<MediaViewModel> self(this);
  const std::optional<QString> account = currentAccount();
  // The personal account is an empty optional, as is lastFetchOrgId_ before the first completed
  // load. A first load there sees no change, while a first load in an organization does and clears
  // the lists.
  if (account != lastFetchOrgId_) {
    logLine(u"🏢 [MediaViewModel] Org context changed (%1 → %2), invalidating cache", accountText(lastFetchOrgId_),
            accountText(account));
    lastFetchTime_.reset();
    clearLists();
  }
  // Skipping needs all of these: no force, a completed load younger than cacheTTL and something to
  // show. An account with no media at all is therefore asked for again at each call.
  if (!force && lastFetchTime_ && clock_->now() - *lastFetchTime_ < cacheTTL && anyContent()) {
    logLine(u"⚡ [MediaViewModel] Using cached media (%1s old)", QString::number(clock_->now() - *lastFetchTime_, 'f', 0));
    co_return;
  }
  // Taking a new number outdates any load still running. After each reply the load compares its
  // number and its account with the present ones before touching the lists.
  const quint64 generation = ++generation_;
  // Whether this load still speaks for what the screen shows.
  auto current = [&]() { return self && generation_ == generation && currentAccount() == account; };

  // Shared with the disk reader, which runs on its own and may finish before, between or after the
  // service's replies.
  auto filled = std::make_shared<FilledLists>();
  if (!anyContent()) {
    // The skeleton until the disk's lists or the service's come.
    setIsLoading(true);
    // Not awaited, so the first request goes out without waiting for the disk.
    showStoredLists(generation, account, filled);
  }
  logLine(QStringLiteral("🖼️ [MediaViewModel] Loading user media..."));
  logLine(QStringLiteral("🖼️ [MediaViewModel] Fetching images..."));

  try {
    const MediaService::MediaResponse imageReply =
        co_await service_->getUserMedia(QStringLiteral("image_url"), pageSize, 0);
    if (!current()) {
      // Same generation but another account means no newer load has taken over, so this one must
      // end the loading state. With a newer generation the flag belongs to that load.
      if (self && generation_ == generation) setIsLoading(false);
      co_return;
    }
    logLine(u"🖼️ [MediaViewModel] Got %1 items from API", imageReply.data.size());
    for (int i = 0; i < imageReply.data.size() && i < 3; ++i) {
      const auto& c = imageReply.data.at(i).content;
      logLine(u"🖼️ [MediaViewModel] Item %1: type=%2, url=%3", i, logSnippet(c.type, 40),
              linkForLog(c.mediaLink(), QStringLiteral("nil")));
    }
    const QStringList images = mediaLinks(imageReply);
    images_.setLinks(images);
    // Set for an empty reply too, so an old list from disk cannot bring back images the service no
    // longer has.
    filled->images = true;
    Q_EMIT listsChanged();
    logLine(u"🖼️ [MediaViewModel] Loaded %1 images", images.size());
    if (!images.isEmpty()) {
      logLine(u"🖼️ [MediaViewModel] Starting preload for %1 images", images.size());
      preloadImages_(images);
    }

    logLine(QStringLiteral("🎬 [MediaViewModel] Fetching videos..."));
    const MediaService::MediaResponse videoReply =
        co_await service_->getUserMedia(QStringLiteral("video_url"), pageSize, 0);
    // The same test as after the images: any await may have let an account change or a newer load
    // in.
    if (!current()) {
      if (self && generation_ == generation) setIsLoading(false);
      co_return;
    }
    logLine(u"🎬 [MediaViewModel] Got %1 video items from API", videoReply.data.size());
    for (int i = 0; i < videoReply.data.size() && i < 5; ++i) {
      const auto& c = videoReply.data.at(i).content;
      logLine(u"🎬🎬🎬 VIDEO[%1] RAW videoUrl: %2", i, linkForLog(c.videoUrl, QStringLiteral("<<NULL>>")));
      logLine(u"🎬🎬🎬 VIDEO[%1] RAW hdVideoUrl: %2", i, linkForLog(c.hdVideoUrl, QStringLiteral("<<NULL>>")));
      logLine(u"🎬🎬🎬 VIDEO[%1] SELECTED url: %2", i, linkForLog(c.mediaLink(), QStringLiteral("<<NULL>>")));
    }
    const QStringList videos = mediaLinks(videoReply);
    videos_.setLinks(videos);
    filled->videos = true;
    Q_EMIT listsChanged();
    logLine(u"🎬 [MediaViewModel] Final userVideos count: %1", videos.size());
    for (int i = 0; i < videos.size() && i < 3; ++i)
      logLine(u"🎬✅ FINAL VIDEO[%1]: %2", i, linkForLog(videos.at(i), QString()));
    // QUrl is left empty when there are no videos, and the check below then takes the branch that
    // only logs.
    const QUrl firstVideo = videos.isEmpty() ? QUrl() : QUrl(videos.first());
    if (firstVideo.isValid() && !firstVideo.isEmpty()) {
      logLine(u"🎬 [MediaViewModel] Testing first video URL: %1", linkForLog(videos.first(), QString()));
      // Only a log line comes of it: the music list does not wait for it.
      probeInBackground(firstVideo);
    } else {
      logLine(QStringLiteral("🎬 [MediaViewModel] No videos loaded!"));
    }
    logLine(u"🎬 [MediaViewModel] %1 videos ready for display", videos.size());
    logLine(QStringLiteral("🎵 [MediaViewModel] Fetching music..."));

    const MediaService::MediaResponse musicReply =
        co_await service_->getUserMedia(QStringLiteral("music_url"), pageSize, 0);
    if (!current()) {
      if (self && generation_ == generation) setIsLoading(false);
      co_return;
    }
    QList<MusicTrack> tracks;
    for (const auto& item : musicReply.data)
      if (auto track = trackFor(item.content)) tracks.append(*track);
    music_.setTracks(tracks);
    filled->music = true;
    Q_EMIT listsChanged();
    logLine(u"🎵 [MediaViewModel] Loaded %1 music tracks", tracks.size());
    if (!tracks.isEmpty()) {
      const MusicTrack& first = tracks.first();
      logLine(u"🎵 First track: title=%1, cover=%2, duration=%3", logSnippet(first.title, 80),
              linkForLog(first.coverImageUrl, QStringLiteral("nil")), first.formattedDuration());
    }

    // Reached only after all three replies, so a load that failed halfway does not count as fresh.
    // It is set before the disk write, whose outcome does not matter for that.
    lastFetchTime_ = clock_->now();
    lastFetchOrgId_ = account;
    // All three lists are set, so an empty one overwrites its stored row instead of leaving
    // outdated links there.
    auto storing = storeLists(account, StoredMediaLists{images, videos, tracks});
    co_await std::move(storing);
    // The write suspends as well, so the object is tested again.
    if (self) setIsLoading(false);
  } catch (const std::exception& e) {
    // A failure of an outdated load is dropped silently and leaves the loading flag to the load
    // that replaced it.
    if (!self || generation_ != generation) co_return;
    logLine(u"❌ [MediaViewModel] Failed to load media: %1", errorText(e));
    setIsLoading(false);
  }
}

// Fills the lists from disk while the service is being asked. It changes only lists the service
// has not filled, and a read that fails leaves the screen to the service's reply.
void MediaViewModel::showStoredLists(quint64 generation, std::optional<QString> account,
                                     std::shared_ptr<FilledLists> filled) {
  [](QPointer<MediaViewModel> self, quint64 generation, std::optional<QString> account,
     std::shared_ptr<FilledLists> filled) -> QCoro::Task<void> {
    StoredMediaLists stored;
    try {
      // Safe to follow without a test: the coroutine starts running inside this call, so the
      // object still exists until the first await.
      auto reading = self->readStoredLists_(accountText(account));
      stored = co_await std::move(reading);
    } catch (const std::exception& e) {
      logLine(u"❌ [MediaViewModel] Disk cache unreadable: %1", errorText(e));
      co_return;
    }
    // Another load, or another account, owns the screen now.
    if (!self || self->generation_ != generation || self->currentAccount() != account) co_return;
    bool shown = false;
    // A list the service has already filled keeps the service's.
    auto take = [&shown](const auto& list, bool filledAlready, const QString& what, auto show) {
      // An absent or empty stored list is passed over and does not count as shown, so the skeleton
      // stays. If images were already filled by the service and disk holds 12 images and 5 videos,
      // the 12 are dropped and the 5 are shown.
      if (!list || list->isEmpty()) return;
      if (filledAlready) {
        logLine(u"⚡ [MediaViewModel] Disk cache of %1 came after the service's reply, dropped", what);
        return;
      }
      show(*list);
      shown = true;
      logLine(u"⚡ [MediaViewModel] Loaded %1 %2 from disk cache", list->size(), what);
    };
    // A plain pointer is enough here, because the coroutine does not suspend between the test
    // above and the last use.
    MediaViewModel* vm = self.data();
    take(stored.images, filled->images, QStringLiteral("images"), [vm](const QStringList& l) { vm->images_.setLinks(l); });
    take(stored.videos, filled->videos, QStringLiteral("videos"), [vm](const QStringList& l) { vm->videos_.setLinks(l); });
    take(stored.tracks, filled->music, QStringLiteral("music tracks"),
         [vm](const QList<MusicTrack>& l) { vm->music_.setTracks(l); });
    // With nothing to show, the loading flag is left for the service's load to clear.
    if (!shown) co_return;
    Q_EMIT self->listsChanged();
    // Something is on screen: the rest loads behind it.
    self->setIsLoading(false);
  }(this, generation, std::move(account), std::move(filled));
}

// Writes under the account the lists were loaded for, passed in by the caller rather than read
// again. After the await it uses only its own locals, so it can finish after the view model is
// gone, and a failed write is logged without failing the load.
QCoro::Task<void> MediaViewModel::storeLists(std::optional<QString> account, StoredMediaLists lists) {
  // Counted now, because the lists are moved into the write before the log line needs their sizes.
  const qsizetype images = lists.images ? lists.images->size() : 0;
  const qsizetype videos = lists.videos ? lists.videos->size() : 0;
  const qsizetype tracks = lists.tracks ? lists.tracks->size() : 0;
  try {
    auto writing = MediaListStore::shared().write(cache_->databasePath(), accountText(account), std::move(lists));
    co_await std::move(writing);
    logLine(u"📦 [MediaViewModel] Cached %1 images, %2 videos and %3 music tracks", images, videos, tracks);
  } catch (const std::exception& e) {
    logLine(u"❌ [MediaViewModel] Disk cache not written: %1", errorText(e));
  }
}

// Starts the probe without waiting for it. The injected function is copied into the coroutine's
// frame, so it outlives the view model if need be.
void MediaViewModel::probeInBackground(QUrl url) {
  if (probeVideo_) {
    [](std::function<QCoro::Task<void>(QUrl)> probe, QUrl url) -> QCoro::Task<void> {
      try {
        co_await probe(url);
      } catch (...) {
        // A probe never fails a load.
      }
    }(probeVideo_, url);
    return;
  }
  headOfVideo(url);
}

// Sends a HEAD request, which asks for the status without the video's content, and logs the
// result. It uses no member, so it can go on after the view model is destroyed.
QCoro::Task<void> MediaViewModel::headOfVideo(QUrl url) {
  // Web links only; the service's token never goes along.
  if (!isWebLink(url)) {
    logLine(QStringLiteral("🎬 [MediaViewModel] Video access error: not a web link"));
    co_return;
  }
  // The process's own: the probe may outlive the screen that started it.
  static QNetworkAccessManager* network = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkRequest request(url);
  // Redirects are followed, except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  try {
    const HttpResponse reply = co_await sendHttp(*network, request, "HEAD", {},
                                                 TransferLimits{std::chrono::milliseconds(15000),
                                                                std::chrono::milliseconds(15000), 64 * 1024});
    logLine(u"🎬 [MediaViewModel] Video HTTP status: %1", reply.status);
  } catch (const std::exception& e) {
    logLine(u"🎬 [MediaViewModel] Video access error: %1", errorText(e));
  }
}

}  // namespace zorva
