#pragma once

#include "agentviewmodel/AgentRecords.h"
#include "agentviewmodel/KeyedRowsModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace zorva {

class AgentViewModel;

// What the agent's right-hand panel shows beside the git panel and the
// terminal: the folder they work in, the number of finished tool calls (the
// git panel refreshes when it grows) and the tasks list of the session on
// screen, running calls first, then completed ones, each group under its
// label. A streamed change of one message looks again at that message's
// calls only; the list is rebuilt when one of them changed.
class AgentSidebarModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("agentviewmodel/AgentViewModel.h")
  Q_PROPERTY(zorva::AgentViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  // Rows {key, kind: "section"|"call", title, toolName, icon, inputSummary,
  // isComplete, durationText, hasOutput, outputShown}.
  Q_PROPERTY(zorva::KeyedRowsModel* tasks READ tasks CONSTANT)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY changed)
  // Every tool call of the assistant's messages, for the list's scrolling.
  Q_PROPERTY(int toolCallCount READ toolCallCount NOTIFY changed)
  // Finished calls of every message, whoever's it is.
  Q_PROPERTY(int completedToolCallCount READ completedToolCallCount NOTIFY changed)
  // The folder the agent works in, as resolved on disk (empty until known).
  Q_PROPERTY(QString workingDirectory READ workingDirectory NOTIFY workingDirectoryChanged)

 public:
  explicit AgentSidebarModel(QObject* parent = nullptr);

  AgentViewModel* viewModel() const { return viewModel_; }
  void setViewModel(AgentViewModel* viewModel);
  KeyedRowsModel* tasks() { return &tasks_; }
  bool hasMessages() const { return hasMessages_; }
  int toolCallCount() const { return toolCallCount_; }
  int completedToolCallCount() const { return completedCount_; }
  const QString& workingDirectory() const { return workingDirectory_; }

 Q_SIGNALS:
  void viewModelChanged();
  void changed();
  void workingDirectoryChanged();

 private:
  void reloadAll();
  void messagesChanged(int from, int to);
  void rebuild();
  void resolveFolder();
  QVariantMap callRow(const AgentToolCall& call);

  QPointer<AgentViewModel> viewModel_;
  QList<QMetaObject::Connection> connections_;
  KeyedRowsModel tasks_;
  // Per message: its role and calls as last seen.
  QList<std::pair<bool, QList<AgentToolCall>>> seen_;
  QHash<QUuid, std::pair<AgentToolCall, QVariantMap>> rows_;
  bool hasMessages_ = false;
  int toolCallCount_ = 0;
  int completedCount_ = 0;
  QString workingDirectory_;
  quint64 folderGeneration_ = 0;
};

}  // namespace zorva
