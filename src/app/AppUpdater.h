#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class Clock;

// Tells the app whether a newer version is out, by reading the update feed.
// There is no in-app installer on Linux: checking for updates opens the
// release page in the browser, so no downloaded code is ever run here.
class AppUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
 public:
  struct Config {
    std::optional<QUrl> feedURL;           // https only (plain http on loopback for tests)
    std::optional<QString> runningVersion;  // "CFBundleShortVersionString"
    QUrl releasePage;                       // opened by checkForUpdates()
    // Whether the desktop took the link (a browser opened it).
    std::function<bool(const QUrl&)> openLink;
  };

  static AppUpdater& shared();
  AppUpdater(Config config, Clock& clock, QObject* parent = nullptr);

  bool canCheckForUpdates() const { return canCheckForUpdates_; }
  bool updateAvailable() const { return updateAvailable_; }

  // The user's check: the release page, then the feed; a failure to read the
  // feed is told in the window (notifications::updateCheckFinished), with the
  // page's when no browser opened that: one notice names both.
  Q_INVOKABLE void checkForUpdates();
  // `userAsked`: a failure is told in the window, not only logged.
  // `pageNotOpened`: the release page the user asked for did not open, which
  // a failure told names first and a success leaves shown.
  QCoro::Task<void> checkAppcastForUpdate(bool userAsked = false, bool pageNotOpened = false);

  static inline const QString unreachableText =
      QStringLiteral("Не удалось проверить обновления: сервер обновлений недоступен");
  static inline const QString unreadableText =
      QStringLiteral("Не удалось проверить обновления: ответ сервера обновлений не удалось прочитать");
  static inline const QString pageNotOpenedText =
      QStringLiteral("Не удалось открыть страницу загрузки: не найден браузер или другая программа, которая её откроет");

  static bool compareVersions(const QString& a, const QString& isNewerThan);
  // The newest version the feed names, by the attribute form first, then the
  // element forms of shortVersionString and version.
  static std::optional<QString> versionInFeed(const QString& feed);
  static bool isAcceptableFeedURL(const QUrl& url);

 Q_SIGNALS:
  void canCheckForUpdatesChanged();
  void updateAvailableChanged();

 private:
  Config config_;
  Clock& clock_;
  QNetworkAccessManager network_;
  bool canCheckForUpdates_ = false;
  bool updateAvailable_ = false;
};

}  // namespace zorva
