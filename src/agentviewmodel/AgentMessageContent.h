#pragma once

#include "agentviewmodel/AgentRecords.h"
#include "agentviewmodel/KeyedRowsModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariantList>

namespace zorva {

class AgentViewModel;

// What one message of the agent's conversation shows, for the row that
// draws it: the user's bubble and files, or the reply's body (its text and
// tool calls in the order they came while it streams, then every tool call
// followed by the text), its media, its status line with a clock, and its
// working time. It follows its row of the view model's list: a change of
// another message costs it nothing, and a change of its own rebuilds only
// the body rows that changed.
class AgentMessageContent : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("agentviewmodel/AgentViewModel.h")
  Q_PROPERTY(zorva::AgentViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY sourceChanged)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY sourceChanged)
  Q_PROPERTY(bool isUser READ isUser NOTIFY changed)
  Q_PROPERTY(QString userText READ userText NOTIFY changed)
  // {id, filename, localPath, iconName} per file the user attached.
  Q_PROPERTY(QVariantList attachments READ attachments NOTIFY changed)
  // Rows {key, kind: "text"|"tool", text, toolName, icon, label, inputSummary,
  // input, output, outputShown, hasOutput, isComplete, durationText, opensAsDiff}.
  Q_PROPERTY(zorva::KeyedRowsModel* body READ body CONSTANT)
  Q_PROPERTY(bool mediaInProgress READ mediaInProgress NOTIFY changed)
  Q_PROPERTY(QStringList videoPaths READ videoPaths NOTIFY changed)
  Q_PROPERTY(QStringList audioPaths READ audioPaths NOTIFY changed)
  Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY changed)
  Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
  Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  // "tertiary", "accent", "blue", "green" or "orange".
  Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
  // The time since the message began, "%d:%02d", a tick a second while it streams.
  Q_PROPERTY(QString statusClock READ statusClock NOTIFY clockChanged)
  // "Работал …" once the run ended with a duration; empty otherwise.
  Q_PROPERTY(QString workedText READ workedText NOTIFY changed)
  Q_PROPERTY(bool showCopy READ showCopy NOTIFY changed)

 public:
  explicit AgentMessageContent(QObject* parent = nullptr);

  AgentViewModel* viewModel() const { return viewModel_; }
  void setViewModel(AgentViewModel* viewModel);
  int row() const { return row_; }
  void setRow(int row);

  bool isUser() const { return isUser_; }
  const QString& userText() const { return userText_; }
  const QVariantList& attachments() const { return attachments_; }
  KeyedRowsModel* body() { return &body_; }
  bool mediaInProgress() const { return mediaInProgress_; }
  const QStringList& videoPaths() const { return videoPaths_; }
  const QStringList& audioPaths() const { return audioPaths_; }
  bool isStreaming() const { return isStreaming_; }
  bool hasStatus() const { return !statusIcon_.isEmpty(); }
  const QString& statusIcon() const { return statusIcon_; }
  const QString& statusText() const { return statusText_; }
  const QString& statusColor() const { return statusColor_; }
  QString statusClock() const;
  const QString& workedText() const { return workedText_; }
  bool showCopy() const { return !replyText_.isEmpty() && !isStreaming_; }
  const QString& replyText() const { return replyText_; }

  // The reply's text, as shown, onto the clipboard.
  Q_INVOKABLE void copyReply() const;
  // Shows a file in the file manager when it is there; logs when it is not.
  Q_INVOKABLE void reveal(const QString& path) const;

 Q_SIGNALS:
  void sourceChanged();
  void changed();
  void clockChanged();

 private:
  void connectSource();
  void refresh();
  QVariantMap toolRow(const QString& key, const AgentToolCall& call);

  QPointer<AgentViewModel> viewModel_;
  int row_ = -1;
  QList<QMetaObject::Connection> connections_;

  bool isUser_ = false;
  QString userText_;
  QVariantList attachments_;
  KeyedRowsModel body_;
  bool mediaInProgress_ = false;
  QStringList videoPaths_;
  QStringList audioPaths_;
  bool isStreaming_ = false;
  QString statusIcon_;
  QString statusText_;
  QString statusColor_;
  qint64 startedAtMs_ = 0;
  QString workedText_;
  QString replyText_;
  QTimer clock_;
  // The rows made for the calls seen last, by the view's key: a call that
  // did not change keeps its row without a new cut of its output.
  QHash<QString, std::pair<AgentToolCall, QVariantMap>> toolRows_;
};

}  // namespace zorva
