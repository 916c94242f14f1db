/*
 * Each dialog is an optional copy of the item being renamed, with its text in a field beside it;
 * the dialog counts as open while the copy exists. Both dialogs share one changed() signal. A save
 * moves what it needs into locals, clears the copy and only then awaits the service, so nothing
 * after the await depends on the dialog's state.
 */
#include "sidebar/SidebarRenameDialogs.h"

#include "chatviewmodel/ChatViewModel.h"
#include "platform/Log.h"

namespace zorva {

SidebarRenameDialogs::SidebarRenameDialogs(ChatViewModel* chat, ProjectsSource* projects, QObject* parent)
    : QObject(parent), chat_(chat), projects_(projects) {}

void SidebarRenameDialogs::openForChat(const Chat& chat) {
  // Text and item are both set before the single signal, so a view never reads an open dialog with
  // the previous name.
  chatRenameText_ = chat.name;
  chatToRename_ = chat;
  Q_EMIT changed();
}

void SidebarRenameDialogs::openForProject(const Project& project) {
  projectRenameText_ = project.name;
  projectToRename_ = project;
  Q_EMIT changed();
}

void SidebarRenameDialogs::setChatRenameText(const QString& text) {
  if (chatRenameText_ == text) return;
  chatRenameText_ = text;
  Q_EMIT changed();
}

void SidebarRenameDialogs::setProjectRenameText(const QString& text) {
  if (projectRenameText_ == text) return;
  projectRenameText_ = text;
  Q_EMIT changed();
}

// The typed text stays behind; the next open overwrites it.
void SidebarRenameDialogs::cancelChatRename() {
  chatToRename_.reset();
  Q_EMIT changed();
}

void SidebarRenameDialogs::cancelProjectRename() {
  projectToRename_.reset();
  Q_EMIT changed();
}

QCoro::Task<void> SidebarRenameDialogs::saveChatRename() {
  if (!chatToRename_) co_return;
  // Copied before the reset, which destroys the chat they come from, and before the await, during
  // which the dialog may open for another chat.
  const qint64 id = chatToRename_->id;
  const QString name = chatRenameText_;
  // The dialog closes at once; the list follows once the service answered.
  chatToRename_.reset();
  Q_EMIT changed();
  // The view model can be destroyed while the request runs, so it is checked again before the
  // reload.
  QPointer<ChatViewModel> vm(chat_);
  try {
    co_await vm->backend().renameChat(id, name);
  } catch (const std::exception& e) {
    // The reload below shows the service's current name.
    logLine(u"⚠️ [Sidebar] Chat rename failed: %1", e.what());
  }
  if (vm) co_await vm->loadChats();
}

QCoro::Task<void> SidebarRenameDialogs::saveProjectRename() {
  if (!projectToRename_) co_return;
  const Project project = *projectToRename_;
  const QString name = projectRenameText_;
  projectToRename_.reset();
  Q_EMIT changed();
  QPointer<ProjectsSource> source(projects_);
  if (!source) co_return;
  try {
    co_await source->renameProject(project, name);
  } catch (const std::exception& e) {
    // A failure is only logged here; no reload follows as it does for chats.
    logLine(u"❌ [Sidebar] Error renaming project: %1", e.what());
  }
}

// Dropping the task does not stop it: a QCoro coroutine runs on without its Task object.
void SidebarRenameDialogs::saveChat() { [[maybe_unused]] QCoro::Task<void> running = saveChatRename(); }

void SidebarRenameDialogs::saveProject() { [[maybe_unused]] QCoro::Task<void> running = saveProjectRename(); }

}  // namespace zorva
