#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace zorva {

class AuthViewModel;

// What the main window uses of the signed-in session. The app hands it the
// session view model (AuthWindowSession); the window's tests hand it a fake
// that logs the order of calls.
class WindowSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool isAuthenticated() const = 0;
  // Neither throws; the outcome is read from isAuthenticated() afterwards.
  virtual QCoro::Task<void> checkAuth(bool showError) = 0;
  virtual QCoro::Task<void> refreshUserData() = 0;
 Q_SIGNALS:
  void isAuthenticatedChanged();
};

class AuthWindowSession : public WindowSession {
  Q_OBJECT
 public:
  explicit AuthWindowSession(AuthViewModel& auth, QObject* parent = nullptr);
  bool isAuthenticated() const override;
  QCoro::Task<void> checkAuth(bool showError) override;
  QCoro::Task<void> refreshUserData() override;

 private:
  AuthViewModel& auth_;
};

}  // namespace zorva
