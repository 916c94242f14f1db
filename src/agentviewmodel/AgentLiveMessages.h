#pragma once

#include "agent/AgentSessionRecords.h"
#include "agentviewmodel/AgentMessageListModel.h"
#include "agentviewmodel/AgentRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace zorva {

// The live messages of every agent session one window knows: the session on
// screen owns the message model, every other one keeps its list in a cache.
// A change addressed by (session, index) goes to whichever holds that
// session, so a run's reply keeps filling while its session is away and is
// whole when it comes back. The index of a message never changes: a list
// moves between screen and cache as a whole.
class AgentLiveMessages {
 public:
  explicit AgentLiveMessages(QString shownSession) : shown_(std::move(shownSession)) {}

  AgentMessageListModel& model() { return model_; }
  const QList<AgentMessage>& shownMessages() const { return model_.messages(); }
  const QString& shownSession() const { return shown_; }

  // Shows `session`: the list on screen is kept under its own id (unless it
  // is empty), and the new one comes from the cache, else from the stored
  // conversation. Returns whether it came from the cache.
  bool show(const AgentSession& session, const QDateTime& now);
  // Appends to a session's live list; returns the message's index.
  int append(const QString& session, const AgentMessage& message);
  // Applies one change to one message; dropped (false) when neither the
  // screen nor the cache holds it.
  bool update(const QString& session, int index, const std::function<void(AgentMessage&)>& change);
  const AgentMessage* at(const QString& session, int index) const;
  // The cached list of a session not on screen; null when there is none.
  const QList<AgentMessage>* cached(const QString& session) const;
  void forget(const QString& session) { cache_.remove(session); }

  // A stored message as the screen shows it: a fresh id and time stamp,
  // "user" (exactly) for the user, everything else the assistant.
  static AgentMessage fromStored(const StoredAgentMessage& stored, const QDateTime& now);

 private:
  AgentMessageListModel model_;
  QString shown_;
  QHash<QString, QList<AgentMessage>> cache_;
};

}  // namespace zorva
