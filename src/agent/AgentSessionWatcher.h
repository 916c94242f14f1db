#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zorva {

class Clock;

// One event read from the runtime's transcript.
struct AgentSessionEvent {
  enum class Kind { assistantText, toolCallStarted, toolCallCompleted, mediaGenerated };

  Kind kind = Kind::assistantText;
  QString id;         // assistantText: the message id; tool calls: the call id
  QString text;       // assistantText
  QString name;       // tool calls
  QJsonObject arguments;  // toolCallStarted
  QString output;     // toolCallCompleted
  bool isError = false;
  std::optional<qint64> durationMs;
  QString path;       // mediaGenerated

  bool operator==(const AgentSessionEvent&) const = default;
};

// Follows the transcript file of one run while it grows and turns the records
// appended after start() into events. Polls every 100 ms on the owner's
// thread; reads only the new bytes, and only whole lines.
class AgentSessionWatcher : public QObject {
  Q_OBJECT
 public:
  AgentSessionWatcher(QString sessionId, Clock& clock, QObject* parent = nullptr);
  ~AgentSessionWatcher() override;

  const QString& sessionFilePath() const { return sessionFilePath_; }
  void start(std::function<void(const AgentSessionEvent&)> onEvent);
  void stop();
  // One poll, as the timer runs it.
  void pollOnce();

 private:
  void scheduleNext();
  void parseLine(const QByteArray& line);
  void handleAssistantMessage(const QJsonObject& message);
  void handleToolResult(const QJsonObject& message);
  void emitEvent(const AgentSessionEvent& event);

  QString sessionId_;
  QString sessionFilePath_;  // empty when the id cannot name a file
  Clock& clock_;
  std::function<void(const AgentSessionEvent&)> handler_;
  std::optional<quint64> timer_;
  qint64 readOffset_ = 0;
  QSet<QString> processedMessageIds_;
};

}  // namespace zorva
