#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "platform/Clock.h"

namespace zorva {

class GitHubAuthService;

// The GitHub sign-in sheet over the process's GitHubAuthService: which of its
// views shows (the service's state decides), the copy feedback after the
// code is copied, the verification page opened in the browser (http or https
// only), and the sheet's own close 1.5 s after the account changes to signed
// in (never for an account already signed in when the sheet came up). The
// sheet neither starts nor stops the flow by being shown or closed.
class GitHubAuthSheetModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("git/GitHubAuthService.h")
  Q_PROPERTY(zorva::GitHubAuthService* auth READ auth WRITE setAuth NOTIFY viewChanged)
  Q_PROPERTY(int view READ viewIndex NOTIFY viewChanged)
  Q_PROPERTY(bool codeCopied READ codeCopied NOTIFY codeCopiedChanged)
  Q_PROPERTY(QString userCode READ userCode NOTIFY viewChanged)
  Q_PROPERTY(QString username READ username NOTIFY viewChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY viewChanged)
 public:
  enum class View { Initial, Waiting, Code, Success, Error };
  Q_ENUM(View)

  struct Dependencies {
    GitHubAuthService* auth = nullptr;  // set later through `auth`
    Clock* clock = nullptr;             // the shown service's clock when null
    std::function<void(const QString&)> copyToClipboard;  // the desktop's clipboard when empty
    std::function<void(const QUrl&)> openLink;           // the desktop's link opener when empty
  };

  explicit GitHubAuthSheetModel(QObject* parent = nullptr);
  GitHubAuthSheetModel(Dependencies deps, QObject* parent = nullptr);

  GitHubAuthService* auth() const { return auth_; }
  // The sheet's pauses keep the pace of the sign-in it shows.
  Clock& clock() const;
  // The service shown; the sheet's own close follows its changes from now on.
  void setAuth(GitHubAuthService* auth);

  View view() const;
  int viewIndex() const { return static_cast<int>(view()); }
  bool codeCopied() const { return codeCopied_; }
  QString userCode() const;
  QString username() const;
  QString errorText() const;

  // "Подключить" and "Попробовать снова".
  Q_INVOKABLE void start();
  // The code box: the code on the clipboard, and "Скопировано" for 2 s.
  Q_INVOKABLE void copyCode();
  // "Перейти на GitHub".
  Q_INVOKABLE void openVerificationPage();

 Q_SIGNALS:
  void viewChanged();
  void codeCopiedChanged();
  // The sign-in succeeded while the sheet was up: close it.
  void dismissRequested();

 private:
  void serviceChanged();

  Dependencies deps_;
  QPointer<GitHubAuthService> auth_;
  bool codeCopied_ = false;
  bool wasAuthenticated_ = false;
};

}  // namespace zorva
