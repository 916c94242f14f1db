#include "agentviewmodel/AgentSidebarModel.h"

#include "agentviewmodel/AgentTextFormat.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "agentviewmodel/AgentViewModel.h"
#include "platform/Background.h"

namespace zorva {

AgentSidebarModel::AgentSidebarModel(QObject* parent)
    : QObject(parent),
      tasks_({"kind", "title", "toolName", "icon", "inputSummary", "isComplete", "durationText", "hasOutput",
              "outputShown"}) {}

void AgentSidebarModel::setViewModel(AgentViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  for (const auto& c : std::as_const(connections_)) disconnect(c);
  connections_.clear();
  viewModel_ = viewModel;
  if (viewModel_) {
    AgentMessageListModel* model = viewModel_->messageModel();
    connections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex& a, const QModelIndex& b) { messagesChanged(a.row(), b.row()); });
    connections_ << connect(model, &QAbstractItemModel::rowsInserted, this,
                            [this](const QModelIndex&, int a, int b) { messagesChanged(a, b); });
    connections_ << connect(model, &QAbstractItemModel::modelReset, this, &AgentSidebarModel::reloadAll);
    connections_ << connect(viewModel_, &AgentViewModel::workingDirectoryChanged, this,
                            &AgentSidebarModel::resolveFolder);
  }
  reloadAll();
  resolveFolder();
  Q_EMIT viewModelChanged();
}

void AgentSidebarModel::reloadAll() {
  seen_.clear();
  if (viewModel_)
    for (const AgentMessage& m : viewModel_->messages())
      seen_.append({m.role == AgentMessageRole::assistant, m.toolCalls});
  rebuild();
}

void AgentSidebarModel::messagesChanged(int from, int to) {
  if (!viewModel_) return;
  const QList<AgentMessage>& messages = viewModel_->messages();
  bool differs = seen_.size() != messages.size();
  seen_.resize(messages.size());
  for (int row = std::max(0, from); row <= to && row < messages.size(); ++row) {
    const AgentMessage& m = messages.at(row);
    std::pair<bool, QList<AgentToolCall>> now{m.role == AgentMessageRole::assistant, m.toolCalls};
    if (seen_.at(row) == now) continue;
    seen_[row] = std::move(now);
    differs = true;
  }
  if (differs) rebuild();
}

QVariantMap AgentSidebarModel::callRow(const AgentToolCall& call) {
  const auto cached = rows_.constFind(call.id);
  if (cached != rows_.cend() && cached->first == call) return cached->second;
  QVariantMap row{
      {QStringLiteral("key"), call.id.toString(QUuid::WithoutBraces)},
      {QStringLiteral("kind"), QStringLiteral("call")},
      {QStringLiteral("title"), QString()},
      {QStringLiteral("toolName"), call.name},
      {QStringLiteral("icon"), agentdisplay::sidebarIcon(call.name)},
      {QStringLiteral("inputSummary"), agentformat::oneLine(call.input, agentformat::sidebarInputCut)},
      {QStringLiteral("isComplete"), call.isComplete},
      {QStringLiteral("durationText"),
       call.isComplete && call.duration > 0 ? agentformat::secondsText(call.duration) : QString()},
      {QStringLiteral("hasOutput"), !call.output.isEmpty()},
      {QStringLiteral("outputShown"), agentformat::firstCharacters(call.output, agentformat::outputCut)},
  };
  rows_.insert(call.id, {call, row});
  return row;
}

void AgentSidebarModel::rebuild() {
  QList<QVariantMap> running;
  QList<QVariantMap> completed;
  int all = 0;
  int done = 0;
  QSet<QUuid> ids;
  for (const auto& [assistant, calls] : std::as_const(seen_)) {
    for (const AgentToolCall& call : calls) {
      if (call.isComplete) ++done;
      if (!assistant) continue;
      ++all;
      ids.insert(call.id);
      (call.isComplete ? completed : running).append(callRow(call));
    }
  }
  for (auto it = rows_.begin(); it != rows_.end();) it = ids.contains(it.key()) ? std::next(it) : rows_.erase(it);
  auto label = [](const QString& key, const QString& title) {
    return QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("kind"), QStringLiteral("section")},
                       {QStringLiteral("title"), title}};
  };
  QList<QVariantMap> rows;
  if (!running.isEmpty()) rows << label(QStringLiteral("section-running"), QStringLiteral("Running")) << running;
  if (!completed.isEmpty()) rows << label(QStringLiteral("section-completed"), QStringLiteral("Completed")) << completed;
  tasks_.setRows(rows);
  const bool hasMessages = !seen_.isEmpty();
  if (hasMessages == hasMessages_ && all == toolCallCount_ && done == completedCount_) return;
  hasMessages_ = hasMessages;
  toolCallCount_ = all;
  completedCount_ = done;
  Q_EMIT changed();
}

void AgentSidebarModel::resolveFolder() {
  if (!viewModel_) return;
  const quint64 generation = ++folderGeneration_;
  const std::optional<QString> chosen = viewModel_->workingDirectory();
  QPointer<AgentSidebarModel> self(this);
  [](QPointer<AgentSidebarModel> self, std::optional<QString> chosen, quint64 generation) -> QCoro::Task<void> {
    // Whether the folder is there is a look at the disk: off the window's thread.
    auto resolving = runInBackground([chosen] { return AgentViewModel::resolveWorkingDirectory(chosen); });
    const QString folder = co_await std::move(resolving);
    if (!self || self->folderGeneration_ != generation || self->workingDirectory_ == folder) co_return;
    self->workingDirectory_ = folder;
    Q_EMIT self->workingDirectoryChanged();
  }(self, chosen, generation);
}

}  // namespace zorva
