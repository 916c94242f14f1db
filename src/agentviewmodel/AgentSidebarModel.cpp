/*
 * Turns the messages of the view model on screen into a flat list of tool calls and a few totals
 * for the side panel. Signals of the message model lead to a full reload or a check of the touched
 * rows, both of which bring a snapshot of roles and calls up to date. The rows and totals are then
 * worked out from that snapshot, so it must be current first. Row texts are instead read from the
 * live messages by position. The working folder follows its own path, resolved in the background.
 */
#include "agentviewmodel/AgentSidebarModel.h"

#include "agentviewmodel/AgentTextFormat.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "agentviewmodel/AgentViewModel.h"
#include "agentviewmodel/KeyedRowsModel.h"
#include "platform/Background.h"

#include <QSet>

namespace zorva {

namespace {
// The two labels' keys (fixed, so a label keeps its item).
const QUuid kRunningKey(QStringLiteral("{5d0f7c1e-0000-4000-8000-000000000001}"));
const QUuid kCompletedKey(QStringLiteral("{5d0f7c1e-0000-4000-8000-000000000002}"));
}  // namespace

// ---- the tasks list ---------------------------------------------------------

int AgentTasksModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(entries_.size());
}

// Gives null for a label and for a position the messages no longer have. The bounds are checked on
// each call because the stored positions are as old as the last update, while the messages are
// read live. The pointer leads into the view model's list, so use it before the messages can
// change.
const AgentToolCall* AgentTasksModel::callAt(const Entry& e) const {
  if (!viewModel_ || e.message < 0) return nullptr;
  const QList<AgentMessage>& messages = viewModel_->messages();
  if (e.message >= messages.size()) return nullptr;
  const QList<AgentToolCall>& calls = messages.at(e.message).toolCalls;
  return e.call >= 0 && e.call < calls.size() ? &calls.at(e.call) : nullptr;
}

QVariant AgentTasksModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const Entry& e = entries_.at(index.row());
  if (role == KeyRole) return e.key.toString(QUuid::WithoutBraces);
  if (role == KindRole) return e.message < 0 ? QStringLiteral("section") : QStringLiteral("call");
  if (e.message < 0) {
    if (role == TitleRole) return e.key == kRunningKey ? QStringLiteral("Running") : QStringLiteral("Completed");
    return {};
  }
  const AgentToolCall* call = callAt(e);
  if (!call) return {};
  switch (role) {
    case TitleRole: return QString();
    case ToolNameRole: return call->name;
    case IconRole: return agentdisplay::sidebarIcon(call->name);
    case InputSummaryRole: return agentformat::oneLine(call->input, agentformat::sidebarInputCut);
    case IsCompleteRole: return call->isComplete;
    case DurationTextRole:
      // A running call, or a finished one with a duration of zero, gets an empty text rather than
      // a zero time.
      return call->isComplete && call->duration > 0 ? agentformat::secondsText(call->duration) : QString();
    case HasOutputRole: return !call->output.isEmpty();
    case OutputShownRole: return agentformat::firstCharacters(call->output, agentformat::outputCut);
    default: return {};
  }
}

QHash<int, QByteArray> AgentTasksModel::roleNames() const {
  return {{KeyRole, "key"},
          {KindRole, "kind"},
          {TitleRole, "title"},
          {ToolNameRole, "toolName"},
          {IconRole, "icon"},
          {InputSummaryRole, "inputSummary"},
          {IsCompleteRole, "isComplete"},
          {DurationTextRole, "durationText"},
          {HasOutputRole, "hasOutput"},
          {OutputShownRole, "outputShown"}};
}

void AgentTasksModel::reset(QList<Entry> entries) {
  const qsizetype before = entries_.size();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  if (before != entries_.size()) Q_EMIT countChanged();
}

// Rows are matched by key from both ends and just the middle is replaced. With a and b running and
// c done, the keys are Running, a, b, Completed, c. When a finishes they become Running, b,
// Completed, a, c: one row is shared at each end, so the three between are removed and three
// inserted at row 1.
void AgentTasksModel::update(const QList<Entry>& entries, const QSet<int>& changedMessages) {
  const qsizetype before = entries_.size();
  const auto [head, tail] = sharedEnds(entries_, entries, [](const Entry& e) { return e.key; });
  // An equal key does not mean an equal entry, since the call may now sit at another message or
  // call position. The new entry is therefore stored even when nothing is announced. One index
  // serves both lists, so this may run just where their rows line up.
  auto refresh = [&](qsizetype i) {
    const bool changed = entries_.at(i) != entries.at(i) || changedMessages.contains(entries.at(i).message);
    entries_[i] = entries.at(i);
    if (changed) Q_EMIT dataChanged(index(int(i)), index(int(i)));
  };
  for (qsizetype i = 0; i < head; ++i) refresh(i);
  const qsizetype oldMiddle = entries_.size() - head - tail;
  const qsizetype newMiddle = entries.size() - head - tail;
  // An empty middle is skipped, as the model's begin calls need a last row that is not before the
  // first.
  if (oldMiddle > 0) {
    beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
    entries_.remove(head, oldMiddle);
    endRemoveRows();
  }
  if (newMiddle > 0) {
    beginInsertRows({}, int(head), int(head + newMiddle - 1));
    for (qsizetype i = 0; i < newMiddle; ++i) entries_.insert(head + i, entries.at(head + i));
    endInsertRows();
  }
  // The shared end has to wait until here: its rows have the same index in both lists once the
  // middle has its new length.
  for (qsizetype i = entries.size() - tail; i < entries.size(); ++i) refresh(i);
  if (before != entries_.size()) Q_EMIT countChanged();
}

// ---- the panel --------------------------------------------------------------

AgentSidebarModel::AgentSidebarModel(QObject* parent) : QObject(parent) {}

// The old connections go first, so a view model that was replaced can no longer change this one's
// rows. The tasks list gets its new source before the reload, because a reset makes views ask for
// texts at once, and these must come from the new messages. Null is accepted and leaves the list
// empty.
void AgentSidebarModel::setViewModel(AgentViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  for (const auto& c : std::as_const(connections_)) disconnect(c);
  connections_.clear();
  viewModel_ = viewModel;
  tasks_.setSource(viewModel);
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

// Within a group the calls keep the order of messages, then of calls in a message. An assistant's
// message at 1 with a finished call x and a running call y gives Running, y at (1, 1), Completed,
// x at (1, 0). A group without calls gets no label, so no calls means no rows.
QList<AgentTasksModel::Entry> AgentSidebarModel::entries() const {
  QList<AgentTasksModel::Entry> running;
  QList<AgentTasksModel::Entry> completed;
  for (int m = 0; m < seen_.size(); ++m) {
    const auto& [assistant, calls] = seen_.at(m);
    if (!assistant) continue;
    for (int c = 0; c < calls.size(); ++c) {
      const AgentToolCall& call = calls.at(c);
      (call.isComplete ? completed : running).append({call.id, m, c, call.isComplete});
    }
  }
  QList<AgentTasksModel::Entry> out;
  out.reserve(running.size() + completed.size() + 2);
  if (!running.isEmpty()) out << AgentTasksModel::Entry{kRunningKey} << running;
  if (!completed.isEmpty()) out << AgentTasksModel::Entry{kCompletedKey} << completed;
  return out;
}

void AgentSidebarModel::reloadAll() {
  seen_.clear();
  if (viewModel_) {
    seen_.reserve(viewModel_->messages().size());
    for (const AgentMessage& m : viewModel_->messages())
      seen_.append({m.role == AgentMessageRole::assistant, m.toolCalls});
  }
  tasks_.reset(entries());
  recount();
}

void AgentSidebarModel::messagesChanged(int from, int to) {
  if (!viewModel_) return;
  const QList<AgentMessage>& messages = viewModel_->messages();
  // A change in length counts as a difference by itself. The first message, if it is not the
  // assistant's and has no calls, equals the blank record the resize adds, yet hasMessages still
  // has to turn true.
  bool differs = seen_.size() != messages.size();
  seen_.resize(messages.size());
  QSet<int> changed;
  for (int row = std::max(0, from); row <= to && row < messages.size(); ++row) {
    const AgentMessage& m = messages.at(row);
    std::pair<bool, QList<AgentToolCall>> now{m.role == AgentMessageRole::assistant, m.toolCalls};
    // A change of a message's text alone leaves its role and calls equal, so streaming text ends
    // here without rebuilding the list.
    if (seen_.at(row) == now) continue;
    seen_[row] = std::move(now);
    changed.insert(row);
    differs = true;
  }
  if (!differs) return;
  tasks_.update(entries(), changed);
  recount();
}

// The two totals cover different messages, so the finished count can be above the assistant's. One
// finished call by the assistant and two by others give 1 and 3. All three values share one
// signal, sent once after they are all stored, and not at all when none differs.
void AgentSidebarModel::recount() {
  int all = 0;
  int done = 0;
  for (const auto& [assistant, calls] : std::as_const(seen_))
    for (const AgentToolCall& call : calls) {
      if (call.isComplete) ++done;
      if (assistant) ++all;
    }
  const bool hasMessages = !seen_.isEmpty();
  if (hasMessages == hasMessages_ && all == toolCallCount_ && done == completedCount_) return;
  hasMessages_ = hasMessages;
  toolCallCount_ = all;
  completedCount_ = done;
  Q_EMIT changed();
}

void AgentSidebarModel::resolveFolder() {
  if (!viewModel_) return;
  // Numbers each request so a late answer can be told from the newest: if request 1 ends after
  // request 2 has begun, its folder is dropped.
  const quint64 generation = ++folderGeneration_;
  const std::optional<QString> chosen = viewModel_->workingDirectory();
  QPointer<AgentSidebarModel> self(this);
  // The values are passed as parameters, not captured, because a coroutine keeps its parameters
  // while it is suspended, whereas captures would die with this temporary lambda.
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
