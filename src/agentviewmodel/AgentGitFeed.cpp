/*
 * Keeps two values in step with the agent's view model: how many tool calls are complete and which
 * folder is in use. The count is taken in full at construction and on a session change, then
 * raised by one for each completed call of the session on screen. The folder is resolved in the
 * background again after each change, and an outdated result is dropped.
 */
#include "agentviewmodel/AgentGitFeed.h"

#include <QPointer>

#include "agentviewmodel/AgentViewModel.h"
#include "platform/Background.h"

namespace zorva {

AgentGitFeed::AgentGitFeed(AgentViewModel& agent, QObject* parent) : QObject(parent), agent_(agent) {
  // Another session shows other messages: counted once, then followed call by call.
  connect(&agent_, &AgentViewModel::sessionIdChanged, this, &AgentGitFeed::recount);
  connect(&agent_, &AgentViewModel::toolCallCompleted, this, [this](const QString& sessionId) {
    if (sessionId == agent_.sessionId()) setCount(toolCallCount_ + 1);
  });
  connect(&agent_, &AgentViewModel::workingDirectoryChanged, this,
          [this] { [[maybe_unused]] auto task = resolveFolder(); });
  recount();
  [[maybe_unused]] auto task = resolveFolder();
}

void AgentGitFeed::setCount(int count) {
  if (count == toolCallCount_) return;
  toolCallCount_ = count;
  Q_EMIT toolCallCountChanged();
}

void AgentGitFeed::recount() {
  int count = 0;
  for (const AgentMessage& message : agent_.messages())
    for (const AgentToolCall& call : message.toolCalls) count += call.isComplete ? 1 : 0;
  setCount(count);
}

QCoro::Task<void> AgentGitFeed::resolveFolder() {
  QPointer<AgentGitFeed> self(this);
  // Of two overlapping calls with tickets 1 and 2, the first finds resolving_ at 2 after its wait
  // and gives up, whichever finishes last.
  const quint64 ticket = ++resolving_;
  const std::optional<QString> chosen = agent_.workingDirectory();
  // Whether the chosen folder still exists is a question for the disk.
  auto resolve = [chosen] { return AgentViewModel::resolveWorkingDirectory(chosen); };
  QString folder;
  try {
    folder = co_await runInBackground(std::move(resolve));
  } catch (const std::exception&) {
    // A failed resolve keeps the folder known before.
    co_return;
  }
  // The guard comes first: the object may be gone after the wait, and the other tests read its
  // members.
  if (!self || ticket != resolving_ || folder == workingDirectory_) co_return;
  workingDirectory_ = folder;
  Q_EMIT workingDirectoryChanged();
}

}  // namespace zorva
