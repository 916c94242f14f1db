#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentViewModel;

// What the git panel needs of the agent, as two plain values: the folder
// the agent works in (the chosen one resolved off the window's thread, as a
// run would) and the count of the agent's finished tool calls in the session
// on screen, which grows each time a tool call ends (the panel refreshes on
// every change). The panel itself knows nothing of the agent.
class AgentGitFeed : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString workingDirectory READ workingDirectory NOTIFY workingDirectoryChanged)
  Q_PROPERTY(int toolCallCount READ toolCallCount NOTIFY toolCallCountChanged)
 public:
  explicit AgentGitFeed(AgentViewModel& agent, QObject* parent = nullptr);

  // Empty until the first folder has been resolved.
  QString workingDirectory() const { return workingDirectory_; }
  int toolCallCount() const { return toolCallCount_; }

 Q_SIGNALS:
  void workingDirectoryChanged();
  void toolCallCountChanged();

 private:
  void recount();
  QCoro::Task<void> resolveFolder();
  void setCount(int count);

  AgentViewModel& agent_;
  QString workingDirectory_;
  int toolCallCount_ = 0;
  quint64 resolving_ = 0;
};

}  // namespace zorva
