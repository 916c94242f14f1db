#include "mainwindow/AgentWindowWorkspace.h"

#include "agent/AgentSessionStore.h"

namespace zorva {

AgentWindowWorkspace::AgentWindowWorkspace(AgentViewModel::Dependencies deps, QObject* parent)
    : AgentWorkspace(parent), store_(deps.sessionStore), viewModel_(std::make_unique<AgentViewModel>(std::move(deps))) {
  AgentViewModel* vm = viewModel_.get();
  connect(vm, &AgentViewModel::modelChoiceChanged, this, &AgentModelChoice::modelChoiceChanged);
  for (auto signal : {&AgentViewModel::currentInputChanged, &AgentViewModel::generatingChanged,
                      &AgentViewModel::sidebarChanged, &AgentViewModel::sessionIdChanged})
    connect(vm, signal, this, &AgentWorkspace::stateChanged);
  connect(vm->messageModel(), &AgentMessageListModel::countChanged, this, &AgentWorkspace::stateChanged);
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
