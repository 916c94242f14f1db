#pragma once

#include "agent/AgentSessionRecords.h"  // AgentAttachment: a composer file handed to the agent
#include "agentviewmodel/AgentSidebarTab.h"
#include "composercontrols/AgentModelChoice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What the main window uses of its agent workspace (one per window). The
// agent's own view model implements it once it exists; until then a window
// has none and its agent section shows nothing. Its model and reasoning-depth
// choice is what the composer's agent menus use (AgentModelChoice). (The base
// is named in full: Qt's type registrar finds a base class by its qualified
// name, and the views hand the workspace on as an object.)
class AgentWorkspace : public zorva::AgentModelChoice {
  Q_OBJECT
  Q_PROPERTY(QString currentInput READ currentInput WRITE setCurrentInput NOTIFY stateChanged)
  Q_PROPERTY(bool showSidebar READ showSidebar WRITE setShowSidebar NOTIFY stateChanged)
  Q_PROPERTY(zorva::AgentSidebarTabs::Tab sidebarTab READ sidebarTab WRITE setSidebarTab NOTIFY stateChanged)
 public:
  using AgentModelChoice::AgentModelChoice;
  virtual QString currentInput() const = 0;
  virtual void setCurrentInput(const QString& text) = 0;
  // The active session's messages as shown: whether there are none.
  virtual bool hasMessages() const = 0;
  virtual bool showSidebar() const = 0;
  virtual void setShowSidebar(bool on) = 0;
  virtual AgentSidebarTab sidebarTab() const = 0;
  virtual void setSidebarTab(AgentSidebarTab tab) = 0;
  virtual void setWorkingDirectory(const std::optional<QString>& path) = 0;
  // The send path collects the composer's files through `get` and then calls `clear`.
  virtual void setAttachmentSource(std::function<QList<AgentAttachment>()> get, std::function<void()> clear) = 0;
  // Sends the current input in the active session; does not throw. May be
  // called while a run of the session is still going.
  virtual QCoro::Task<void> sendMessage() = 0;
  // Ends the run of the session shown; does not throw.
  virtual QCoro::Task<void> stop() = 0;
  // Whether the session shown has a run in progress.
  virtual bool isGenerating() const = 0;
 Q_SIGNALS:
  // Any of the state above changed (the model choice has its own signal).
  void stateChanged();
};

// Whether the agent runtime is installed and whether it is being updated.
class AgentRuntime : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool hasBinaries() const = 0;
  virtual bool isUpdating() const = 0;
 Q_SIGNALS:
  void changed();
};

// The stored agent sessions: a new (or the reused empty) session becomes the active one.
class AgentSessions {
 public:
  virtual ~AgentSessions() = default;
  virtual void createSession(const std::optional<QString>& projectId) = 0;
};

// The installed skills list; reloading does not throw.
class AgentSkills {
 public:
  virtual ~AgentSkills() = default;
  virtual QCoro::Task<void> loadSkills() = 0;
};

// The agent subsystem as one window sees it; every part may be absent.
struct AgentParts {
  AgentWorkspace* workspace = nullptr;
  AgentRuntime* runtime = nullptr;
  AgentSessions* sessions = nullptr;
  AgentSkills* skills = nullptr;
};

}  // namespace zorva
