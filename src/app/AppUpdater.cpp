/*
 * Reads an update feed over HTTP, extracts a version from its text and compares it with the
 * running one to set the updateAvailable flag. A check runs two seconds after construction and
 * again after each user request, which first opens the release page. Both take the same coroutine;
 * its two flags decide whether the outcome is also posted as a notification. Object lifetime is
 * guarded by a QPointer, because the object may go away while a timer or a reply is pending.
 */
#include "app/AppUpdater.h"

#include "api/HttpTransfer.h"
#include "platform/Clock.h"
#include "platform/AppInfo.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zorva {

namespace {
// The namespace prefix of our feed's version fields.
const QString kFeedPrefix = QStringLiteral("zorva");
}  // namespace

AppUpdater& AppUpdater::shared() {
  static AppUpdater* updater = [] {
    const AppInfo& info = AppInfo::main();
    Config config;
    const QString feed = info.text(QStringLiteral("ZorvaUpdateFeedURL"));
    if (!feed.isEmpty()) config.feedURL = QUrl(feed);
    const QJsonValue version = info.value(QStringLiteral("CFBundleShortVersionString"));
    // An absent or non-text version leaves the field unset, which makes every feed check return
    // before sending anything.
    if (version.isString()) config.runningVersion = version.toString();
    config.releasePage = QUrl(info.text(QStringLiteral("ZorvaReleasePageURL")));
    return new AppUpdater(config, Clock::system());
  }();
  return *updater;
}

bool AppUpdater::isAcceptableFeedURL(const QUrl& url) {
  if (!url.isValid()) return false;
  if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
  if (url.scheme() == QLatin1String("http")) {
    // QHostAddress parses literal addresses and is null for host names, so "localhost" needs its
    // own comparison.
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
  }
  return false;
}

AppUpdater::AppUpdater(Config config, Clock& clock, QObject* parent)
    : QObject(parent), config_(std::move(config)), clock_(clock) {
  // Dropping a refused address here means later code can treat a present feedURL as acceptable. It
  // must come before canCheckForUpdates_ is derived from it.
  if (config_.feedURL && !isAcceptableFeedURL(*config_.feedURL)) {
    logLine(QStringLiteral("⚠️ [AppUpdater] Update feed ignored: it must be an https address"));
    config_.feedURL.reset();
  }
  // Through the link opener, so a desktop without a browser is told in the window.
  if (!config_.openLink) config_.openLink = [](const QUrl& url) { return LinkOpener::open(url); };
  canCheckForUpdates_ = config_.feedURL.has_value();
  QPointer<AppUpdater> self(this);
  clock_.schedule(std::chrono::seconds(2), this, [self] {
    if (self) self->checkAppcastForUpdate();
  });
}

void AppUpdater::checkForUpdates() {
  bool pageNotOpened = false;
  // Without an https release page nothing is opened and pageNotOpened stays false, so a later
  // notice speaks of the feed alone.
  if (config_.releasePage.isValid() && config_.releasePage.scheme() == QLatin1String("https"))
    pageNotOpened = !config_.openLink(config_.releasePage);
  QPointer<AppUpdater> self(this);
  clock_.schedule(std::chrono::seconds(2), this, [self, pageNotOpened] {
    if (self) self->checkAppcastForUpdate(true, pageNotOpened);
  });
}

QCoro::Task<void> AppUpdater::checkAppcastForUpdate(bool userAsked, bool pageNotOpened) {
  if (!config_.feedURL || !config_.runningVersion) co_return;
  // Copied before the request, so the value does not depend on the object once the coroutine is
  // suspended.
  const QString running = *config_.runningVersion;
  QPointer<AppUpdater> self(this);
  // Captures just the two flags by value. With both set, a failed feed gives one text holding the
  // page's failure and then the feed's, while a good feed posts nothing; with userAsked alone, a
  // good feed posts "ok" as true.
  const auto tell = [userAsked, pageNotOpened](const QString& failure) {
    if (!userAsked) return;
    // The page's failure, told when it happened, stays until the user's
    // next attempt: a feed read well does not end it, a failed one joins it.
    if (pageNotOpened && failure.isEmpty()) return;
    QVariantMap info{{QStringLiteral("ok"), failure.isEmpty()}};
    if (!failure.isEmpty())
      info.insert(QStringLiteral("text"), pageNotOpened ? pageNotOpenedText + QStringLiteral(". ") + failure : failure);
    NotificationCenter::defaultCenter().post(notifications::updateCheckFinished, {}, info);
  };
  HttpResponse response;
  try {
    response = co_await sendHttp(network_, QNetworkRequest(*config_.feedURL), "GET", QByteArray(), TransferLimits{});
  } catch (const TransportError& e) {
    logLine(u"[AppUpdater] Appcast check failed: %1", e.description());
    if (self) tell(unreachableText);
    co_return;
  } catch (const std::exception&) {
    logLine(QStringLiteral("[AppUpdater] Appcast check failed"));
    if (self) tell(unreachableText);
    co_return;
  }
  // The object may have been destroyed during the wait, and the steps below write its members.
  if (!self) co_return;
  // Stateless makes a UTF-8 sequence cut off at the end of the body count as an error instead of
  // being held for a next call. hasError() is meaningful only after the decode.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(response.body);
  const auto latest = decoder.hasError() ? std::nullopt : versionInFeed(text);
  if (!latest) {
    logLine(QStringLiteral("[AppUpdater] Appcast check found no version"));
    tell(unreadableText);
    co_return;
  }
  tell(QString());
  const bool available = compareVersions(*latest, running);
  // Signals only a flip. A later feed that names the running version or a lower one turns the flag
  // off again.
  if (available != updateAvailable_) {
    updateAvailable_ = available;
    Q_EMIT updateAvailableChanged();
  }
  logLine(u"[AppUpdater] Latest appcast version: %1, current: %2, available: %3", *latest, running, available);
}

// Tries the patterns in order over the whole text, so an attribute anywhere beats an element that
// stands earlier. Within one pattern the first occurrence wins and versions are not compared, so
// the order of entries in the feed matters.
std::optional<QString> AppUpdater::versionInFeed(const QString& feed) {
  const QString p = QRegularExpression::escape(kFeedPrefix);
  const QStringList patterns{
      p + QStringLiteral(R"re(:shortVersionString\s*=\s*"([^"]+)")re"),
      QStringLiteral("<") + p + QStringLiteral(R"(:shortVersionString>\s*([^<\s]+)\s*</)") + p +
          QStringLiteral(":shortVersionString>"),
      QStringLiteral("<") + p + QStringLiteral(R"(:version>\s*([^<\s]+)\s*</)") + p + QStringLiteral(":version>"),
  };
  for (const QString& pattern : patterns) {
    const QRegularExpression re(pattern);
    if (!re.isValid()) continue;
    const auto m = re.match(feed);
    if (m.hasMatch() && m.capturedLength(1) > 0) return m.captured(1);
  }
  return std::nullopt;
}

// True when `a` is strictly newer, comparing dot-separated numbers from the left. "2.10" against
// "2.9.3" is decided at the second place, 10 over 9, where a text comparison would say the
// opposite. "1.2" and "1.2.0" are equal, so the result is false.
bool AppUpdater::compareVersions(const QString& a, const QString& b) {
  static const QRegularExpression number(QStringLiteral(R"(^[+-]?[0-9]+$)"));
  auto pieces = [](const QString& s) {
    QList<qint64> out;
    for (const QString& piece : s.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
      // Pieces that are not whole numbers, or that overflow 64 bits below, are left out and the
      // following ones move up a place.
      if (!number.match(piece).hasMatch()) continue;
      bool ok = false;
      const qint64 v = piece.toLongLong(&ok);
      if (ok) out.append(v);
    }
    return out;
  };
  const QList<qint64> left = pieces(a), right = pieces(b);
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    // The shorter list is padded with zeros, since value() returns the default past the end.
    const qint64 l = left.value(i, 0), r = right.value(i, 0);
    if (l != r) return l > r;
  }
  return false;
}

}  // namespace zorva
