/*
 * Keeps the section shown and the open project, and turns moves between them into change signals.
 * Leaving a project page for a chat follows one path: the chat view model gets the project first,
 * then the project is closed, then the section becomes Chats. The id and the name are set and
 * cleared together, and the optional id alone tells whether a project is open.
 */
#include "mainwindow/WindowNavigation.h"

#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/WindowLayout.h"
#include "platform/Log.h"

#include <QJsonObject>
#include <QPointer>

namespace zorva {

WindowNavigation::WindowNavigation(ChatViewModel& chat, QObject* parent) : QObject(parent), chat_(chat) {}

void WindowNavigation::setSelectedSection(SidebarSection section) {
  if (section == selectedSection_) return;
  selectedSection_ = section;
  Q_EMIT selectedSectionChanged();
}

bool WindowNavigation::isAgentSide() const { return windowlayout::isAgentSide(selectedSection_); }

QString WindowNavigation::newChatHelp() const { return windowlayout::newChatHelp(selectedSection_); }

// An invalid QVariant stands for no project, so an id of 0 remains distinct from none.
QVariant WindowNavigation::selectedProjectIdValue() const {
  return selectedProjectId_ ? QVariant(*selectedProjectId_) : QVariant();
}

// ---- toolbar -------------------------------------------------------------------------

void WindowNavigation::switchToChat() {
  // Acts only from the agent side, so Media or Projects stays selected when this is called there.
  if (isAgentSide()) setSelectedSection(SidebarSection::Chats);
}

void WindowNavigation::switchToAgent() {
  if (!isAgentSide()) setSelectedSection(SidebarSection::Agent);
}

// ---- projects ------------------------------------------------------------------------

void WindowNavigation::openProject(qint64 id, const QString& name) {
  selectedProjectId_ = id;
  selectedProjectName_ = name;
  Q_EMIT selectedProjectChanged();
}

void WindowNavigation::closeProject() {
  if (!selectedProjectId_) return;
  selectedProjectId_.reset();
  selectedProjectName_.clear();
  Q_EMIT selectedProjectChanged();
}

void WindowNavigation::createChatInProject() {
  if (!selectedProjectId_) return;
  chat_.createChatInProject(*selectedProjectId_, selectedProjectName_);
  // Must follow the call above, which still reads the id and name that this clears.
  closeProject();
  setSelectedSection(SidebarSection::Chats);
}

void WindowNavigation::showChatsFromProject() {
  closeProject();
  setSelectedSection(SidebarSection::Chats);
}

void WindowNavigation::selectChatInProject(const Chat& chat) {
  if (!selectedProjectId_) return;
  // The project is set before the section changes, so the chat screen is
  // built for a project chat from the start.
  chat_.setActiveProject(selectedProjectId_, selectedProjectName_);
  closeProject();
  // The lambda captures nothing: the pointer and the chat are parameters, so the coroutine keeps
  // its own copies after this method returns. The QPointer is null if the view model is gone
  // before the call.
  [](QPointer<ChatViewModel> vm, Chat chat) -> QCoro::Task<void> {
    if (vm) co_await vm->selectChat(chat);
  }(&chat_, chat);
  setSelectedSection(SidebarSection::Chats);
}

void WindowNavigation::selectChatInProjectRecord(const QVariantMap& chat) {
  // A record that can't be converted is logged and leaves the navigation as it was.
  try {
    selectChatInProject(Chat::fromJson(json::Object(QJsonObject::fromVariantMap(chat))));
  } catch (const std::exception& e) {
    logLine(u"❌ [HomeView] Not a chat record: %1", e.what());
  }
}

}  // namespace zorva
