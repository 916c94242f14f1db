#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

namespace zorva {

class AgentViewModel;

// The tasks list of the agent's side panel: running calls first, then
// completed ones, each group under its label. A row is a place in the view
// model's messages; its texts are made when the view asks for them, so only
// the rows in view cost anything.
class AgentTasksModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    KindRole,  // "section" or "call"
    TitleRole,
    ToolNameRole,
    IconRole,
    InputSummaryRole,
    IsCompleteRole,
    DurationTextRole,
    HasOutputRole,
    OutputShownRole,  // the output's start, made only when asked
  };
  struct Entry {
    QUuid key;
    int message = -1;  // -1: a group's label
    int call = -1;
    bool complete = false;
    bool operator==(const Entry&) const = default;
  };

  using QAbstractListModel::QAbstractListModel;
  void setSource(AgentViewModel* viewModel) { viewModel_ = viewModel; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return int(entries_.size()); }

  // Every row again (another session).
  void reset(QList<Entry> entries);
  // The new rows; rows shared at the start and the end keep their items,
  // and those of `changedMessages` announce a change.
  void update(const QList<Entry>& entries, const QSet<int>& changedMessages);

 Q_SIGNALS:
  void countChanged();

 private:
  const AgentToolCall* callAt(const Entry& e) const;

  QPointer<AgentViewModel> viewModel_;
  QList<Entry> entries_;
};

// What the agent's right-hand panel shows beside the git panel and the
// terminal: the folder they work in, the number of finished tool calls (the
// git panel refreshes when it grows) and the tasks list of the session on
// screen. A streamed change of one message looks again at that message's
// calls only.
class AgentSidebarModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("agentviewmodel/AgentViewModel.h")
  Q_PROPERTY(zorva::AgentViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  Q_PROPERTY(zorva::AgentTasksModel* tasks READ tasks CONSTANT)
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
  AgentTasksModel* tasks() { return &tasks_; }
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
  QList<AgentTasksModel::Entry> entries() const;
  void recount();
  void resolveFolder();

  QPointer<AgentViewModel> viewModel_;
  QList<QMetaObject::Connection> connections_;
  AgentTasksModel tasks_;
  // Per message: its role and calls as last seen.
  QList<std::pair<bool, QList<AgentToolCall>>> seen_;
  bool hasMessages_ = false;
  int toolCallCount_ = 0;
  int completedCount_ = 0;
  QString workingDirectory_;
  quint64 folderGeneration_ = 0;
};

}  // namespace zorva
