#pragma once

#include "media/MediaService.h"
#include "media/MusicTrack.h"
#include "mediaviewmodel/MediaListModels.h"
#include "mediaviewmodel/MediaListStore.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zorva {

class Clock;
class DataCacheManager;
class ImageStore;
class ImageViewerState;
class MediaPrefetchService;
class UserDefaults;

// The media section's state: the user's generated images, videos and music
// of the current account (personal or an organization), shown first from the
// per-account disk cache, fresh for 300 seconds, reloaded from scratch when
// the account changes. A load belongs to the account it started for and to
// its generation: a reply for another account, or for a load that a newer
// one replaced, is dropped, never shown nor cached.
class MediaViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* images READ imagesObject CONSTANT)
  Q_PROPERTY(QObject* videos READ videosObject CONSTANT)
  Q_PROPERTY(QObject* musicTracks READ musicTracksObject CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  // The shown tab (Images at first) and what it shows.
  Q_PROPERTY(int selectedTab READ selectedTabValue WRITE setSelectedTabValue NOTIFY selectedTabChanged)
  Q_PROPERTY(bool currentTabEmpty READ currentTabEmpty NOTIFY tabContentChanged)
  Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY selectedTabChanged)
  Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY selectedTabChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY selectedTabChanged)
  // The image a click is waiting for to open (-1: none): its cell shows progress.
  Q_PROPERTY(int openingIndex READ openingIndex NOTIFY openingIndexChanged)

 public:
  enum class MediaTab { Images, Videos, Music };
  Q_ENUM(MediaTab)
  static constexpr double cacheTTL = 300;  // seconds
  static constexpr int pageSize = 50;

  struct Dependencies {
    MediaService* service = nullptr;  // a MediaService over the shared API client when none
    DataCacheManager* cache = nullptr;
    UserDefaults* defaults = nullptr;
    Clock* clock = nullptr;
    // Starts the image downloads of a fresh list and returns at once.
    std::function<void(const QStringList&)> preloadImages;
    // Asks for the head of the first video: a log line only, never awaited
    // by the load and never failing it.
    std::function<QCoro::Task<void>(QUrl)> probeVideo;
    // The store the grid's cells load their pictures through (the media
    // section's when none): a click waits for the cell's own download, and
    // the viewer pages, copies and saves through it.
    ImageStore* pictures = nullptr;
    // The picture a click opens in the viewer (the store's load when none).
    std::function<QCoro::Task<QImage>(QUrl)> loadImage;
    ImageViewerState* viewer = nullptr;  // the process's viewer when none
    // Announces sign-out (the process's prefetch service when none).
    MediaPrefetchService* session = nullptr;
    // The account's stored lists ("personal" or an organization id), read
    // off the window's thread (the data cache's database when none).
    std::function<QCoro::Task<StoredMediaLists>(QString)> readStoredLists;
  };

  explicit MediaViewModel(QObject* parent = nullptr);
  MediaViewModel(Dependencies deps, QObject* parent = nullptr);
  ~MediaViewModel() override;

  QStringList userImages() const { return images_.links(); }
  QStringList userVideos() const { return videos_.links(); }
  QList<MusicTrack> userMusicTracks() const { return music_.tracks(); }
  bool isLoading() const { return isLoading_; }
  QObject* imagesObject() { return &images_; }
  QObject* videosObject() { return &videos_; }
  QObject* musicTracksObject() { return &music_; }

  // Never throws; a failure ends with a log line and the lists it had.
  QCoro::Task<void> loadUserMedia(bool force);
  // The screen's call each time it is shown.
  Q_INVOKABLE void load(bool force = false);
  // Starts the whole list playing from `index` (the list as it is now).
  Q_INVOKABLE void playMusic(int index);
  // Opens the full-window viewer on the image or video at `index` of its
  // grid, with the grid's web links as the gallery. A link that is not one
  // opens nothing; an image that cannot be had opens nothing either. An
  // image opens once its picture is in, unless the user has moved on first:
  // another click, another tab, leaving the section, another account or
  // sign-out drop the open still waiting.
  Q_INVOKABLE void openImage(int index);
  Q_INVOKABLE void openVideo(int index);
  QCoro::Task<void> openImageAt(int index);
  int openingIndex() const { return openingIndex_; }
  // The section's call when it goes out of sight.
  Q_INVOKABLE void cancelPendingOpen();

  // The links of a grid that may be opened (http and https), and where the
  // link at `index` falls among them (-1 when it is not one of them).
  static std::pair<QList<QUrl>, int> galleryFor(const QStringList& links, int index);

  MediaTab selectedTab() const { return selectedTab_; }
  void setSelectedTab(MediaTab tab);
  int selectedTabValue() const { return static_cast<int>(selectedTab_); }
  void setSelectedTabValue(int tab);
  // A tab is empty when its list has nothing and nothing is loading.
  bool isTabEmpty(MediaTab tab) const;
  bool currentTabEmpty() const { return isTabEmpty(selectedTab_); }
  QString sectionTitle() const;
  QString emptyIcon() const;
  QString emptyText() const;
  // "Фото", "Видео", "Музыка"; the tab of one of exactly these titles.
  Q_INVOKABLE static QString tabTitle(int tab);
  static std::optional<MediaTab> tabFromTitle(const QString& title);

  // The account the lists are for: an organization id, none for the personal account.
  std::optional<QString> currentAccount() const;
  // The music track a list item stands for; none for an item without audio.
  static std::optional<MusicTrack> trackFor(const MediaService::MediaContent& content);

 Q_SIGNALS:
  void isLoadingChanged();
  void selectedTabChanged();
  void tabContentChanged();
  void listsChanged();
  void openingIndexChanged();

 private:
  void setOpeningIndex(int index);
  QCoro::Task<void> runLoad(bool force);
  // Which lists the service has filled in one load: a disk read that ends
  // after them is too late for them.
  struct FilledLists {
    bool images = false, videos = false, music = false;
  };
  void showStoredLists(quint64 generation, std::optional<QString> account, std::shared_ptr<FilledLists> filled);
  QCoro::Task<void> storeLists(std::optional<QString> account, StoredMediaLists lists);
  void handleOrganizationChange();
  void setIsLoading(bool value);
  void clearLists();
  bool anyContent() const { return images_.count() > 0 || videos_.count() > 0 || music_.count() > 0; }
  void probeInBackground(QUrl url);
  static QCoro::Task<void> headOfVideo(QUrl url);

  std::unique_ptr<MediaService> ownService_;
  MediaService* service_;
  DataCacheManager* cache_;
  UserDefaults* defaults_;
  Clock* clock_;
  std::function<void(const QStringList&)> preloadImages_;
  std::function<QCoro::Task<void>(QUrl)> probeVideo_;
  ImageStore* pictures_;
  std::function<QCoro::Task<QImage>(QUrl)> loadImage_;
  std::function<QCoro::Task<StoredMediaLists>(QString)> readStoredLists_;
  ImageViewerState* viewer_;

  MediaLinkListModel images_;
  MediaLinkListModel videos_;
  MusicTrackListModel music_;
  bool isLoading_ = false;
  MediaTab selectedTab_ = MediaTab::Images;
  std::optional<QString> lastFetchOrgId_;
  std::optional<double> lastFetchTime_;
  quint64 generation_ = 0;
  // Which click may still open the viewer: every drop or new click moves it on.
  quint64 openGeneration_ = 0;
  int openingIndex_ = -1;
  QMetaObject::Connection orgObserver_;
};

}  // namespace zorva
