#pragma once

#include "agentviewmodel/AgentRecords.h"
#include "agentviewmodel/PerSessionListModel.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zorva {

// The runtime's diagnostic lines, kept per session so one session's run never
// writes into another's log, and shown for one session at a time. Each log
// holds the newest 500 lines; it outlives runs (a new send adds to it).
// Appending to the shown log inserts one row, and trimming the oldest lines
// removes them in one further change.
class AgentTerminalLog : public PerSessionListModel {
  Q_OBJECT
 public:
  static constexpr int maxLines = 500;

  enum Role { IdRole = Qt::UserRole + 1, TextRole };

  explicit AgentTerminalLog(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void append(const QString& sessionId, const TerminalLine& line);
  QList<TerminalLine> lines(const QString& sessionId) const { return logs_.value(sessionId); }

 protected:
  int shownRowCount() const override { return int(shownLines().size()); }
  bool holdsSession(const QString& sessionId) const override { return logs_.contains(sessionId); }
  void removeSession(const QString& sessionId) override { logs_.remove(sessionId); }

 private:
  const QList<TerminalLine>& shownLines() const;

  QHash<QString, QList<TerminalLine>> logs_;
};

}  // namespace zorva
