#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// The plan checklist of one run, read from the agent's own words: a line that
// names a plan ("План:", "## Plan") opens a section, the list lines under it
// become items ("- [x] " and "✅" lines done ones), and the first line that is
// not a list line closes it. A section opened in one piece of text goes on in
// the next. Items keep their first order; an item once done stays done.
class AgentPlan {
 public:
  struct Change {
    enum class Kind { appended, completed };
    Kind kind;
    int index;
    bool operator==(const Change&) const = default;
  };

  // Told of each change as it happens, so a list model can wrap it.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void aboutToAppend(int row) = 0;
    virtual void appended() = 0;
    virtual void completed(int row) = 0;
  };

  // Scans one piece of assistant text, as it arrived; returns what changed, in order.
  QList<Change> parse(const QString& text, Listener* listener = nullptr);
  // Adds one item, or marks an existing one with the same text done. Texts that
  // are too short, too long, or carry a link or a task id are not plan steps.
  std::optional<Change> addItem(const QString& text, bool completed, Listener* listener = nullptr);
  // A new run: no items, outside any section.
  void reset();

  const QList<AgentPlanItem>& items() const { return items_; }
  bool planSectionDetected() const { return planSectionDetected_; }

 private:
  std::optional<Change> parseLine(const QString& rawLine, Listener* listener);

  static constexpr qsizetype maxItemCharacters = 200;

  QList<AgentPlanItem> items_;
  QHash<QString, int> rowOfText_;  // items are unique by text
  bool planSectionDetected_ = false;
};

}  // namespace zorva
