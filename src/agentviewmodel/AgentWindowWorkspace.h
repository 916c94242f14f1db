#pragma once

#include "agentviewmodel/AgentViewModel.h"
#include "agentviewmodel/AgentSeams.h"

#include <memory>

namespace zorva {

class AgentCompletionNotifier;

// The window's agent seams over its own AgentViewModel: the composer's text,
// send and stop, the model and reasoning-depth menus, the panel's state, the
// composer's files, and new sessions in the shared store, which the view
// model follows (it shows whichever session becomes active). A run that ends
// while its session is away raises a desktop notification; its click shows
// that session. (The workspace is named in full: Qt's type registrar finds a
// base class by its qualified name, and the agent's views read the panel's tab.)
class AgentWindowWorkspace : public zorva::AgentWorkspace, public AgentSessions {
  Q_OBJECT
  // The window's agent view model, for the agent's screens.
  Q_PROPERTY(zorva::AgentViewModel* viewModel READ viewModelObject CONSTANT)
 public:
  // `notifier`: where background runs' ends are told (none: untold); it
  // becomes the workspace's child.
  AgentWindowWorkspace(AgentViewModel::Dependencies deps, AgentCompletionNotifier* notifier, QObject* parent = nullptr);

  AgentViewModel& viewModel() { return *viewModel_; }
  AgentViewModel* viewModelObject() const { return viewModel_.get(); }

  QString selectedModel() const override { return viewModel_->selectedModel(); }
  void setSelectedModel(const QString& id) override { viewModel_->setSelectedModel(id); }
  QString thinkingLevel() const override { return viewModel_->thinkingLevel(); }
  void setThinkingLevel(const QString& id) override { viewModel_->setThinkingLevel(id); }
  QStringList availableModelIds() const override { return viewModel_->availableModelIds().values(); }

  QString currentInput() const override { return viewModel_->currentInput(); }
  void setCurrentInput(const QString& text) override { viewModel_->setCurrentInput(text); }
  bool hasMessages() const override { return !viewModel_->messages().isEmpty(); }
  bool showSidebar() const override { return viewModel_->showSidebar(); }
  void setShowSidebar(bool on) override { viewModel_->setShowSidebar(on); }
  AgentSidebarTabs::Tab sidebarTab() const override { return sidebarTab_; }
  void setSidebarTab(AgentSidebarTabs::Tab tab) override;
  void setWorkingDirectory(const std::optional<QString>& path) override { viewModel_->setWorkingDirectory(path); }
  void setAttachmentSource(std::function<QList<AgentAttachment>()> get, std::function<void()> clear) override {
    viewModel_->setAttachmentSource(std::move(get), std::move(clear));
  }
  QCoro::Task<void> sendMessage() override { return viewModel_->sendMessage(); }
  QCoro::Task<void> stop() override { return viewModel_->stop(); }
  bool isGenerating() const override { return viewModel_->isGenerating(); }

  void createSession(const std::optional<QString>& projectId) override;

 Q_SIGNALS:
  // A finished run's notification was clicked: its session is shown now.
  void sessionOpenedFromNotification();

 private:
  AgentSessionStore* store_ = nullptr;
  AgentCompletionNotifier* notifier_ = nullptr;
  std::unique_ptr<AgentViewModel> viewModel_;
  AgentSidebarTabs::Tab sidebarTab_ = AgentSidebarTabs::Tab::Git;
};

}  // namespace zorva
