#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

namespace zorva {

// How a web sign-in page ended without handing back a callback.
class WebAuthError : public std::exception {
 public:
  enum class Kind {
    cancelled,     // the user closed the sign-in window
    startFailed,   // no window could be shown
    failed,        // the page could not be loaded or the back end broke
  };
  WebAuthError(Kind kind, QString description) : kind_(kind), description_(std::move(description)) {}
  Kind kind() const { return kind_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override;

 private:
  Kind kind_;
  QString description_;
  mutable std::string what_;
};

// One way of showing a provider's authorization page to the user and catching
// the navigation to the callback scheme. The back end must deliver the
// callback to this process only (no system-wide URL handler).
class WebAuthBackend {
 public:
  struct Outcome {
    enum class Kind { completed, cancelled, failed } kind = Kind::failed;
    QUrl callbackURL;  // for completed
    QString error;     // for failed
  };
  using Completion = std::function<void(const Outcome&)>;

  virtual ~WebAuthBackend() = default;
  // Opens `url`; calls `done` exactly once, unless start() returns false (then
  // never). The first navigation whose scheme equals `callbackScheme` ends the
  // session with that URL as written.
  virtual bool start(const QUrl& url, const QString& callbackScheme, Completion done) = 0;
  // Closes the window; `done` is then called with cancelled.
  virtual void cancel() = 0;
};

using WebAuthBackendFactory = std::function<std::unique_ptr<WebAuthBackend>()>;

// A web-authentication session: opens an authorization URL and completes
// with the callback URL, or fails, or is cancelled.
class WebAuthSession : public QObject {
  Q_OBJECT
 public:
  // The back end used by sessions made without one. Without any, every
  // session fails to start.
  static void setDefaultBackendFactory(WebAuthBackendFactory factory);
  static const WebAuthBackendFactory& defaultBackendFactory();

  explicit WebAuthSession(WebAuthBackendFactory factory = {}, QObject* parent = nullptr);
  ~WebAuthSession() override;

  // Returns the callback URL; throws WebAuthError.
  QCoro::Task<QUrl> run(QUrl url, QString callbackScheme);
  void cancel();

 Q_SIGNALS:
  void finished();

 private:
  WebAuthBackendFactory factory_;
  std::unique_ptr<WebAuthBackend> backend_;
  WebAuthBackend::Outcome outcome_;
  bool done_ = false;
};

}  // namespace zorva
