#pragma once

#include "platform/WebAuthSession.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace zorva::test {

// A browser without a window for web sign-in tests: follows the provider
// pages' redirects over real HTTP until one leads to the callback scheme, and
// carries a fragment over a redirect that has none, as browsers do.
class RedirectBackend final : public WebAuthBackend {
 public:
  bool start(const QUrl& url, const QString& callbackScheme, Completion done) override;
  void cancel() override;
  // Every address visited, the callback included.
  static QList<QUrl>& visited();

 private:
  void load(const QUrl& url, int hops);
  void finish(const Outcome& outcome);

  QNetworkAccessManager network_;
  QString scheme_;
  Completion done_;
  QPointer<QNetworkReply> reply_;
};

// Ends every session at once with the given outcome (a closed window, a broken page).
class FixedOutcomeBackend final : public WebAuthBackend {
 public:
  explicit FixedOutcomeBackend(Outcome outcome) : outcome_(std::move(outcome)) {}
  bool start(const QUrl&, const QString&, Completion done) override;
  void cancel() override {}

 private:
  Outcome outcome_;
};

}  // namespace zorva::test
