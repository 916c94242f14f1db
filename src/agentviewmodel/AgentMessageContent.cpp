/*
 * Works out what one conversation row displays from its message and, while that streams, from the
 * view model's chat events. A new view model or row, a change of the message, a model reset and
 * new events all lead to refresh(), which refills the fields and hands the body rows to the keyed
 * model. Tool rows are taken from a cache when their call is unchanged, and refresh() drops cached
 * rows it did not use. A timer started with the status line makes the clock text be read again
 * every second.
 */
#include "agentviewmodel/AgentMessageContent.h"

#include "agentviewmodel/AgentTextFormat.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "agentviewmodel/AgentViewModel.h"
#include "platform/Background.h"
#include "platform/FileReveal.h"
#include "platform/Log.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

namespace zorva {

// These names match the entries of the maps built in toolRow(), apart from "key". A text row fills
// in just "kind" and "text" of them.
AgentMessageContent::AgentMessageContent(QObject* parent)
    : QObject(parent),
      body_({"kind", "text", "toolName", "icon", "label", "inputSummary", "input", "output", "outputShown", "hasOutput",
             "isComplete", "durationText", "opensAsDiff"}) {
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &AgentMessageContent::clockChanged);
}

void AgentMessageContent::setViewModel(AgentViewModel* viewModel) {
  if (viewModel_ == viewModel) return;
  viewModel_ = viewModel;
  connectSource();
  Q_EMIT sourceChanged();
}

void AgentMessageContent::setRow(int row) {
  if (row_ == row) return;
  row_ = row;
  // Refreshed before the signal, so listeners already read the new row's values.
  refresh();
  Q_EMIT sourceChanged();
}

void AgentMessageContent::connectSource() {
  // The old connections go first; otherwise the former view model's list would keep triggering
  // refreshes here.
  for (const auto& c : std::as_const(connections_)) disconnect(c);
  connections_.clear();
  if (viewModel_) {
    AgentMessageListModel* model = viewModel_->messageModel();
    connections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex& from, const QModelIndex& to) {
                              // Both ends of the range are included: a change from 2 to 4
                              // refreshes rows 2, 3 and 4.
                              if (row_ >= from.row() && row_ <= to.row()) refresh();
                            });
    connections_ << connect(model, &QAbstractItemModel::modelReset, this, &AgentMessageContent::refresh);
    connections_ << connect(viewModel_, &AgentViewModel::chatEventsChanged, this, [this] {
      // Judged on the state of the last refresh, so rows of finished messages ignore new events.
      if (isStreaming_) refresh();
    });
  }
  refresh();
}

QVariantMap AgentMessageContent::toolRow(const QString& key, const AgentToolCall& call) {
  const auto cached = toolRows_.constFind(key);
  if (cached != toolRows_.cend() && cached->first == call) return cached->second;
  // The full output travels beside the cut one. The duration text stays empty until the call is
  // complete, and also when its duration is zero.
  QVariantMap row{
      {QStringLiteral("key"), key},
      {QStringLiteral("kind"), QStringLiteral("tool")},
      {QStringLiteral("text"), QString()},
      {QStringLiteral("toolName"), call.name},
      {QStringLiteral("icon"), agentdisplay::inlineIcon(call.name)},
      {QStringLiteral("label"), agentdisplay::inlineLabel(call.name)},
      {QStringLiteral("inputSummary"), agentformat::oneLine(call.input, agentformat::inlineInputCut)},
      {QStringLiteral("input"), call.input},
      {QStringLiteral("output"), call.output},
      {QStringLiteral("outputShown"), agentformat::firstCharacters(call.output, agentformat::outputCut)},
      {QStringLiteral("hasOutput"), !call.output.isEmpty()},
      {QStringLiteral("isComplete"), call.isComplete},
      {QStringLiteral("durationText"),
       call.isComplete && call.duration > 0 ? agentformat::secondsText(call.duration) : QString()},
      {QStringLiteral("opensAsDiff"), agentdisplay::opensAsDiff(call.name)},
  };
  // Replaces the older entry under the same key, so a call that changed is cached once, in its
  // latest state.
  toolRows_.insert(key, {call, row});
  return row;
}

namespace {

QVariantMap textRow(const QString& key, const QString& text) {
  return {{QStringLiteral("key"), key}, {QStringLiteral("kind"), QStringLiteral("text")},
          {QStringLiteral("text"), text}};
}

}  // namespace

void AgentMessageContent::refresh() {
  const AgentMessage* message = nullptr;
  // The row starts at -1 and may lie past the end when the list gets shorter; both count as no
  // message.
  if (viewModel_ && row_ >= 0 && row_ < viewModel_->messages().size()) message = &viewModel_->messages().at(row_);
  if (!message) {
    body_.setRows({});
    toolRows_.clear();
    return;
  }
  isUser_ = message->role == AgentMessageRole::user;
  isStreaming_ = message->isStreaming;
  startedAtMs_ = message->timestamp.toMSecsSinceEpoch();
  if (isUser_) {
    userText_ = message->text;
    attachments_.clear();
    for (const AgentAttachment& a : message->attachments)
      attachments_.append(QVariantMap{{QStringLiteral("id"), a.id},
                                      {QStringLiteral("filename"), a.filename},
                                      {QStringLiteral("localPath"), a.localPath},
                                      {QStringLiteral("iconName"), a.iconName()}});
    Q_EMIT changed();
    return;
  }

  replyText_ = agentdisplay::replyText(message->text);
  QList<QVariantMap> rows;
  QSet<QString> keys;
  const QList<AgentChatEvent>& events = viewModel_->chatEvents();
  // The events belong to the view model and not to one message, so just the streaming message uses
  // them. Until the first event arrives, the branch below shows the message's own calls and text.
  if (message->isStreaming && !events.isEmpty()) {
    for (const AgentChatEvent& event : events) {
      const QString key = event.id.toString(QUuid::WithoutBraces);
      if (event.kind == AgentChatEvent::Kind::toolCall) {
        rows.append(toolRow(key, event.call));
        // Text rows are not cached, so their keys are not collected.
        keys.insert(key);
        continue;
      }
      const QString text = agentdisplay::eventText(event.content);
      // An event whose display text comes out empty gets no row.
      if (!text.isEmpty()) rows.append(textRow(key, text));
    }
  } else {
    for (const AgentToolCall& call : message->toolCalls) {
      const QString key = call.id.toString(QUuid::WithoutBraces);
      rows.append(toolRow(key, call));
      keys.insert(key);
    }
    if (!replyText_.isEmpty()) rows.append(textRow(QStringLiteral("reply"), replyText_));
  }
  // Drops the cached rows not used in this pass: with "a" and "b" cached and only "a" used, "b"
  // goes. erase() returns the next position, which keeps the loop valid.
  for (auto it = toolRows_.begin(); it != toolRows_.end();) it = keys.contains(it.key()) ? std::next(it) : toolRows_.erase(it);
  body_.setRows(rows);

  mediaInProgress_ = agentdisplay::hasMediaToolInProgress(*message);
  videoPaths_ = message->videoFilePaths;
  audioPaths_ = message->audioFilePaths;
  const auto status = message->isStreaming ? agentdisplay::streamingStatus(*message) : std::nullopt;
  // hasStatus() is judged by this icon, so it must be emptied when there is no status.
  statusIcon_ = status ? status->icon : QString();
  statusText_ = status ? status->text : QString();
  statusColor_ = status ? agentdisplay::statusColorName(status->color) : QString();
  workedText_ = !message->isStreaming && message->duration ? agentformat::workedText(*message->duration) : QString();
  // A running timer is left alone, since start() would begin its second anew. With a refresh every
  // 200 ms, for example, the clock would otherwise not tick at all.
  if (status && !clock_.isActive()) clock_.start();
  if (!status) clock_.stop();
  Q_EMIT changed();
  // The start time may have changed with the message, so the clock text is read again now and not
  // at the next tick.
  Q_EMIT clockChanged();
}

QString AgentMessageContent::statusClock() const {
  // Computed anew at each read, in seconds: 65000 ms after the start gives 65.0, shown as "1:05".
  return agentformat::clockText(double(QDateTime::currentMSecsSinceEpoch() - startedAtMs_) / 1000.0);
}

void AgentMessageContent::copyReply() const {
  // An empty reply leaves the clipboard as it was.
  if (replyText_.isEmpty()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(replyText_);
}

// The coroutine takes the path as a parameter, because parameters are copied into its frame and
// live across the wait, while captures would die with the temporary lambda. It does not use this
// object, which may be destroyed in the meantime.
void AgentMessageContent::reveal(const QString& path) const {
  // The look at the disk happens off the window's thread.
  [](QString path) -> QCoro::Task<void> {
    auto looking = runInBackground([path] { return QFileInfo::exists(path); });
    const bool exists = co_await std::move(looking);
    if (exists) revealInFileManager(path);
    else logLine(u"[AgentMessageView] File not found: %1", path);
  }(path);
}

}  // namespace zorva
