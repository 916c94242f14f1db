/*
 * Presents a GitHub sign-in service as one of five views and passes the user's actions on to it.
 * The sign-in state stays in the service: getters ask it afresh, and its change signal is passed
 * on as viewChanged. The model remembers only whether the account was signed in at the last
 * change, to close the sheet on a new sign-in, and whether the code was just copied. Both delays
 * run on a replaceable clock.
 */
#include "gitui/GitHubAuthSheetModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include "git/GitHubAuthService.h"
#include "gitui/GitPanelRows.h"
#include "platform/LinkOpener.h"

namespace zorva {

GitHubAuthSheetModel::GitHubAuthSheetModel(QObject* parent) : GitHubAuthSheetModel(Dependencies{}, parent) {}

GitHubAuthSheetModel::GitHubAuthSheetModel(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  if (!deps_.copyToClipboard)
    deps_.copyToClipboard = [](const QString& text) {
      // Without a GUI application there is no clipboard, and copying does nothing.
      if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->clipboard()->clear();
        app->clipboard()->setText(text);
      }
    };
  if (!deps_.openLink) deps_.openLink = [](const QUrl& url) { LinkOpener::open(url); };
  setAuth(deps_.auth);
}

// An explicitly given clock comes first, then the service's own, so that the sheet's delays and
// the service share one time; the system clock serves when there is neither.
Clock& GitHubAuthSheetModel::clock() const {
  if (deps_.clock) return *deps_.clock;
  return auth_ ? auth_->clock() : Clock::system();
}

void GitHubAuthSheetModel::setAuth(GitHubAuthService* auth) {
  // Null does not detach the current service, and setting the same one again adds no second
  // connection.
  if (!auth || auth == auth_) return;
  // Without this, the replaced service would go on triggering serviceChanged().
  if (auth_) disconnect(auth_, nullptr, this, nullptr);
  auth_ = auth;
  // An account signed in already when the sheet comes up does not close it.
  wasAuthenticated_ = auth_->isAuthenticated();
  connect(auth_, &GitHubAuthService::stateChanged, this, &GitHubAuthSheetModel::serviceChanged);
  Q_EMIT viewChanged();
}

// The order decides when several states hold at once: a device code is shown even while the
// service is still authenticating, and an error appears only when none of the earlier states
// applies.
GitHubAuthSheetModel::View GitHubAuthSheetModel::view() const {
  if (!auth_) return View::Initial;
  if (auth_->isAuthenticated()) return View::Success;
  if (auth_->hasDeviceCode()) return View::Code;
  if (auth_->isAuthenticating()) return View::Waiting;
  if (auth_->authError()) return View::Error;
  return View::Initial;
}

QString GitHubAuthSheetModel::userCode() const { return auth_ ? auth_->userCode() : QString(); }
QString GitHubAuthSheetModel::username() const { return auth_ ? auth_->username() : QString(); }
QString GitHubAuthSheetModel::errorText() const { return auth_ ? auth_->authErrorText() : QString(); }

void GitHubAuthSheetModel::serviceChanged() {
  Q_EMIT viewChanged();
  const bool now = auth_ && auth_->isAuthenticated();
  // Repeated signals while signed in stop here, so one sign-in schedules one closing, 1.5 seconds
  // later. A sign-out only updates the flag.
  if (now == wasAuthenticated_) return;
  wasAuthenticated_ = now;
  // Only a change to signed in closes the sheet, after its success shows.
  if (now) clock().schedule(std::chrono::milliseconds(1500), this, [this] { Q_EMIT dismissRequested(); });
}

void GitHubAuthSheetModel::start() {
  if (auth_) auth_->startSignIn();
}

void GitHubAuthSheetModel::copyCode() {
  const QString code = userCode();
  // With no code yet, the clipboard keeps what it holds and no copied mark appears.
  if (code.isEmpty()) return;
  deps_.copyToClipboard(code);
  if (!codeCopied_) {
    codeCopied_ = true;
    Q_EMIT codeCopiedChanged();
  }
  // Every press schedules its own reset; a later one does not postpone it.
  clock().schedule(std::chrono::milliseconds(2000), this, [this] {
    // With presses at 0 and 1500 ms, the mark clears at 2000 and the second timer, at 3500, finds
    // nothing to do.
    if (!codeCopied_) return;
    codeCopied_ = false;
    Q_EMIT codeCopiedChanged();
  });
}

void GitHubAuthSheetModel::openVerificationPage() {
  if (!auth_) return;
  // Strict parsing makes a malformed address an invalid URL, where the default tolerant mode would
  // try to mend it.
  const QUrl url(auth_->verificationUri(), QUrl::StrictMode);
  // The address comes from the network: only a web page is opened.
  if (gitrows::isWebLink(url)) deps_.openLink(url);
}

}  // namespace zorva
