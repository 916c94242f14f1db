#pragma once

#include "mainwindow/SidebarSection.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace zorva {

class ChatViewModel;
struct Chat;

// Where one main window is: the section shown and the project whose page is
// open. The sidebar, the toolbar and the project pages move it; the window
// follows it with its title, layout and tours.
class WindowNavigation : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::SidebarSections::Section selectedSection READ selectedSection WRITE setSelectedSection NOTIFY
                 selectedSectionChanged)
  Q_PROPERTY(bool isAgentSide READ isAgentSide NOTIFY selectedSectionChanged)
  Q_PROPERTY(QString newChatHelp READ newChatHelp NOTIFY selectedSectionChanged)
  Q_PROPERTY(QVariant selectedProjectId READ selectedProjectIdValue NOTIFY selectedProjectChanged)

 public:
  // The chat view model takes the chats opened or started from a project page.
  explicit WindowNavigation(ChatViewModel& chat, QObject* parent = nullptr);

  SidebarSection selectedSection() const { return selectedSection_; }
  void setSelectedSection(SidebarSection section);
  bool isAgentSide() const;
  QString newChatHelp() const;
  const std::optional<qint64>& selectedProjectId() const { return selectedProjectId_; }
  QVariant selectedProjectIdValue() const;

  // ---- toolbar ----
  Q_INVOKABLE void switchToChat();
  Q_INVOKABLE void switchToAgent();

  // ---- projects ----
  Q_INVOKABLE void openProject(qint64 id, const QString& name);
  Q_INVOKABLE void closeProject();
  Q_INVOKABLE void createChatInProject();
  // A project page opened one of its chats or started a new one (it has
  // already told the chat view model): the project is no longer the selected
  // one, so its sidebar folder opens the page again on the next click instead
  // of collapsing, and the chats show.
  Q_INVOKABLE void showChatsFromProject();
  void selectChatInProject(const Chat& chat);
  // The same for a chat record as the views hold it (the service's keys).
  Q_INVOKABLE void selectChatInProjectRecord(const QVariantMap& chat);

 Q_SIGNALS:
  void selectedSectionChanged();
  void selectedProjectChanged();

 private:
  ChatViewModel& chat_;
  SidebarSection selectedSection_ = SidebarSection::Chats;
  std::optional<qint64> selectedProjectId_;
  QString selectedProjectName_;
};

}  // namespace zorva
