/*
 * Joins one window's agent view model to the session store and the completion notifier. Background
 * runs that end are told through the notifier, a clicked notification comes back as a change of
 * the store's active session, and several view model signals are merged into one stateChanged.
 */
#include "agentviewmodel/AgentWindowWorkspace.h"

#include "agent/AgentSessionStore.h"
#include "agentviewmodel/AgentCompletionNotifier.h"

namespace zorva {

namespace {
AgentViewModel::Dependencies tellingThrough(AgentViewModel::Dependencies deps, AgentCompletionNotifier* notifier) {
  // Without a notifier, deps.completed stays as the caller set it.
  if (notifier)
    deps.completed = [notifier](const QString& sessionId, const QString& text, bool hasMedia) {
      notifier->sendCompletionNotification(sessionId, text, hasMedia);
    };
  return deps;
}
}  // namespace

AgentWindowWorkspace::AgentWindowWorkspace(AgentViewModel::Dependencies deps, AgentCompletionNotifier* notifier,
                                           QObject* parent)
    : AgentWorkspace(parent),
      store_(deps.sessionStore),
      notifier_(notifier),
      viewModel_(std::make_unique<AgentViewModel>(tellingThrough(std::move(deps), notifier))) {
  AgentViewModel* vm = viewModel_.get();
  if (notifier_) {
    // QObject deletes its children after this class's members are gone, so the notifier outlives
    // the view model, whose callback holds a raw pointer to it.
    notifier_->setParent(this);
    connect(notifier_, &AgentCompletionNotifier::openSessionRequested, this, [this](const QString& sessionId) {
      if (!store_) return;
      // The view model follows the store's active session, so this alone switches what is shown.
      store_->setActiveSessionId(sessionId);
      Q_EMIT sessionOpenedFromNotification();
    });
  }
  connect(vm, &AgentViewModel::modelChoiceChanged, this, &AgentModelChoice::modelChoiceChanged);
  for (auto signal : {&AgentViewModel::currentInputChanged, &AgentViewModel::generatingChanged,
                      &AgentViewModel::sidebarChanged, &AgentViewModel::sessionIdChanged})
    connect(vm, signal, this, &AgentWorkspace::stateChanged);
  connect(vm->messageModel(), &AgentMessageListModel::countChanged, this, &AgentWorkspace::stateChanged);
  // Comes after the connections, so that changes it causes are already forwarded.
  vm->ensureActiveSession();
}

void AgentWindowWorkspace::setSidebarTab(AgentSidebarTabs::Tab tab) {
  if (sidebarTab_ == tab) return;
  sidebarTab_ = tab;
  Q_EMIT stateChanged();
}

void AgentWindowWorkspace::createSession(const std::optional<QString>& projectId) {
  // The view model follows the store's active session: the list on screen
  // is kept under its own id and the new session shows empty.
  if (store_) store_->createSession(projectId);
}

}  // namespace zorva
