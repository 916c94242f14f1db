/*
 * Runs a web sign-in as a coroutine on top of a back end that reports through a callback. run()
 * makes the back end, starts it and suspends on finished(). The completion stores the outcome,
 * sets done_ and emits that signal, and run() then returns the URL or throws. done_ also tells
 * cancel() and the destructor whether there is still a window to close.
 */
#include "platform/WebAuthSession.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {
WebAuthBackendFactory& defaultFactory() {
  static WebAuthBackendFactory factory;
  return factory;
}
}  // namespace

const char* WebAuthError::what() const noexcept {
  // Kept in a member because the returned pointer must outlive this call; the next what() on the
  // same object rewrites it.
  what_ = description_.toStdString();
  return what_.c_str();
}

void WebAuthSession::setDefaultBackendFactory(WebAuthBackendFactory factory) { defaultFactory() = std::move(factory); }

const WebAuthBackendFactory& WebAuthSession::defaultBackendFactory() { return defaultFactory(); }

WebAuthSession::WebAuthSession(WebAuthBackendFactory factory, QObject* parent)
    : QObject(parent), factory_(factory ? std::move(factory) : defaultFactory()) {}

WebAuthSession::~WebAuthSession() {
  // The back end may still hold our completion; make it harmless.
  if (backend_ && !done_) backend_->cancel();
}

QCoro::Task<QUrl> WebAuthSession::run(QUrl url, QString callbackScheme) {
  if (!factory_) throw WebAuthError(WebAuthError::Kind::startFailed, QStringLiteral("no web sign-in back end"));
  backend_ = factory_();
  done_ = false;
  QPointer<WebAuthSession> self(this);
  const bool started = backend_ && backend_->start(url, callbackScheme, [self](const WebAuthBackend::Outcome& o) {
    // A completion that comes after the session is gone, or a second one, is dropped here.
    if (!self || self->done_) return;
    self->done_ = true;
    self->outcome_ = o;
    Q_EMIT self->finished();
  });
  if (!started) {
    done_ = true;
    throw WebAuthError(WebAuthError::Kind::startFailed, QStringLiteral("the sign-in window could not be opened"));
  }
  // The completion may already have run inside start(). Its signal is then past, and waiting for
  // it would never end.
  if (!done_) co_await qCoro(this, &WebAuthSession::finished);
  // The session may have been destroyed during the wait, so no member is read before this check.
  if (!self) throw WebAuthError(WebAuthError::Kind::cancelled, QStringLiteral("cancelled"));
  switch (outcome_.kind) {
    case WebAuthBackend::Outcome::Kind::completed:
      co_return outcome_.callbackURL;
    case WebAuthBackend::Outcome::Kind::cancelled:
      throw WebAuthError(WebAuthError::Kind::cancelled, QStringLiteral("cancelled"));
    case WebAuthBackend::Outcome::Kind::failed:
      break;
  }
  throw WebAuthError(WebAuthError::Kind::failed, outcome_.error);
}

void WebAuthSession::cancel() {
  if (backend_ && !done_) backend_->cancel();
}

}  // namespace zorva
