#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zorva {

// One running copy per user and profile: a second start hands its arguments
// to the first over a local socket that only this user can open, and exits
// once the first has said it took them. A copy that is quitting still holds
// the socket but no longer reads it: a start meanwhile waits for it to go
// and then starts itself.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Arguments beyond these limits are dropped by the receiving copy.
  static constexpr int maxArguments = 32;
  static constexpr int maxMessageBytes = 64 * 1024;

  // The socket for the current user and settings folder (so separate
  // profiles, as the demo and the tests use, run side by side).
  static QString defaultServerName();

  explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when a running copy took the arguments: this process should exit.
  // False when none runs, or when the one running did not take them: it
  // hung up unread and is gone (it was quitting), or it has not answered in
  // `quitWaitMs` (stuck, or a quit that does not end): this process should
  // start itself. `timeoutMs` bounds the connection and a first answer.
  bool forwardToRunningInstance(const QStringList& arguments, int timeoutMs = 2000, int quitWaitMs = 20000);
  // Becomes the running copy. False when the socket cannot be made.
  bool listen();

 Q_SIGNALS:
  void argumentsReceived(const QStringList& arguments);

 private:
  void readClient(class QLocalSocket* socket);

  QString serverName_;
  QLocalServer server_;
};

}  // namespace zorva
