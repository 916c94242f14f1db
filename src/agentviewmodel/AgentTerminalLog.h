#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace zorva {

// The runtime's diagnostic lines, kept per session so one session's run never
// writes into another's log, and shown for one session at a time. Each log
// holds the newest 500 lines; it outlives runs (a new send adds to it).
// Appending to the shown log inserts one row, and trimming the oldest lines
// removes them in one further change.
class AgentTerminalLog : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  static constexpr int maxLines = 500;

  enum Role { IdRole = Qt::UserRole + 1, TextRole };

  explicit AgentTerminalLog(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return rowCount(); }

  void append(const QString& sessionId, const TerminalLine& line);
  // The rows become that session's log (one reset).
  void showSession(const QString& sessionId);
  // A deleted session's log goes with it.
  void forgetSession(const QString& sessionId);

  const QString& shownSession() const { return shownSession_; }
  QList<TerminalLine> lines(const QString& sessionId) const { return logs_.value(sessionId); }

 Q_SIGNALS:
  void countChanged();

 private:
  const QList<TerminalLine>& shownLines() const;

  QHash<QString, QList<TerminalLine>> logs_;
  QString shownSession_;
};

}  // namespace zorva
