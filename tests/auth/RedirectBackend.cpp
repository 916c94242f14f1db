/*
 * Plays the browser in sign-in tests, by following redirects or by replaying a fixed outcome.
 * start stores the callback and calls load, which runs again for each redirect until an outcome
 * reaches finish. The visited list is shared by all instances and keeps growing until a caller
 * clears it.
 */
#include "RedirectBackend.h"

#include <QNetworkReply>
#include <QTimer>

namespace zorva::test {

QList<QUrl>& RedirectBackend::visited() {
  static QList<QUrl> list;
  return list;
}

bool RedirectBackend::start(const QUrl& url, const QString& callbackScheme, Completion done) {
  scheme_ = callbackScheme;
  done_ = std::move(done);
  load(url, 0);
  return true;
}

void RedirectBackend::cancel() {
  if (reply_) reply_->abort();
  finish({Outcome::Kind::cancelled, {}, {}});
}

void RedirectBackend::finish(const Outcome& outcome) {
  // Only the first outcome is delivered. The callback is cleared before it runs, so it can start a
  // new session from inside.
  if (!done_) return;
  auto done = std::move(done_);
  done_ = nullptr;
  done(outcome);
}

void RedirectBackend::load(const QUrl& url, int hops) {
  visited().append(url);
  if (url.scheme() == scheme_) {
    finish({Outcome::Kind::completed, url, {}});
    return;
  }
  // Hops 0 to 10 are fetched. The callback scheme is tested earlier, so it completes at any depth.
  if (hops > 10 || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    finish({Outcome::Kind::failed, {}, QStringLiteral("navigation stopped at ") + url.scheme()});
    return;
  }
  QNetworkRequest request(url.adjusted(QUrl::RemoveFragment));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  reply_ = network_.get(request);
  QNetworkReply* reply = reply_;
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url, hops] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    // A network failure leaves status 0 and ends here too.
    if (status / 100 != 3 || location.isEmpty()) {
      finish({Outcome::Kind::failed, {}, QStringLiteral("the page did not return (status %1)").arg(status)});
      return;
    }
    QUrl next = url.resolved(QUrl::fromEncoded(location));
    if (!next.hasFragment() && url.hasFragment()) next.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    load(next, hops + 1);
  });
}

bool FixedOutcomeBackend::start(const QUrl&, const QString&, Completion done) {
  // Runs from the event loop after start has returned, on copies that don't depend on this object.
  QTimer::singleShot(0, [done = std::move(done), outcome = outcome_] { done(outcome); });
  return true;
}

}  // namespace zorva::test
