/*
 * Sends reads and changes of a session's messages either to the model on screen or to a cache
 * keyed by session id. Showing a session moves the lists between the two; the other methods
 * compare the id with shown_ before they look in the cache. That order matters, because showing a
 * session leaves its cached copy in place while new changes go to the model.
 */
#include "agentviewmodel/AgentLiveMessages.h"

namespace zorva {

AgentMessage AgentLiveMessages::fromStored(const StoredAgentMessage& stored, const QDateTime& now) {
  AgentMessage m;
  m.id = QUuid::createUuid();
  m.role = stored.role == QLatin1String("user") ? AgentMessageRole::user : AgentMessageRole::assistant;
  m.text = stored.text;
  m.attachments = stored.attachments.value_or(QList<AgentAttachment>());
  // Lists that were not stored become empty ones.
  for (const StoredToolCall& call : stored.toolCalls.value_or(QList<StoredToolCall>()))
    m.toolCalls.append(AgentToolCall::fromStored(call));
  m.audioFilePaths = stored.audioFiles.value_or(QStringList());
  m.videoFilePaths = stored.videoFiles.value_or(QStringList());
  m.isStreaming = false;
  m.duration = stored.duration;
  m.timestamp = now;
  return m;
}

bool AgentLiveMessages::show(const AgentSession& session, const QDateTime& now) {
  // Saved before shown_ changes, so the list lands under the old id. Showing the current session
  // again thus stores its list and reads it straight back.
  if (!model_.messages().isEmpty()) cache_.insert(shown_, model_.messages());
  shown_ = session.id;
  if (const auto cached = cache_.constFind(session.id); cached != cache_.cend()) {
    model_.setMessages(cached.value());
    return true;
  }
  QList<AgentMessage> loaded;
  loaded.reserve(session.messages.size());
  for (const StoredAgentMessage& stored : session.messages) loaded.append(fromStored(stored, now));
  model_.setMessages(std::move(loaded));
  return false;
}

int AgentLiveMessages::append(const QString& session, const AgentMessage& message) {
  if (session == shown_) return model_.append(message);
  // Creates the list for a session not cached yet, so its first message gets index 0.
  QList<AgentMessage>& cached = cache_[session];
  cached.append(message);
  return static_cast<int>(cached.size()) - 1;
}

bool AgentLiveMessages::update(const QString& session, int index, const std::function<void(AgentMessage&)>& change) {
  if (session == shown_) return model_.update(index, change);
  // Looks up with find(), not [], so a change to an unknown session does not create an empty list
  // for it.
  const auto cached = cache_.find(session);
  if (cached == cache_.end() || index < 0 || index >= cached->size()) return false;
  change((*cached)[index]);
  return true;
}

const AgentMessage* AgentLiveMessages::at(const QString& session, int index) const {
  const QList<AgentMessage>* list = session == shown_ ? &model_.messages() : cached(session);
  if (!list || index < 0 || index >= list->size()) return nullptr;
  // Points into the list itself: use it at once, as a later append() or show() can leave it
  // dangling.
  return &list->at(index);
}

const QList<AgentMessage>* AgentLiveMessages::cached(const QString& session) const {
  const auto it = cache_.constFind(session);
  return it == cache_.cend() ? nullptr : &it.value();
}

}  // namespace zorva
