#pragma once

#include "sidebar/SidebarSeams.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class ChatViewModel;

// The sidebar's two rename dialogs, a chat's and a server project's: which
// item each is open for, the name as typed, and the save that closes the
// dialog at once and renames through the service.
class SidebarRenameDialogs : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool chatRenameOpen READ chatRenameOpen NOTIFY changed)
  Q_PROPERTY(QString chatRenameText READ chatRenameText WRITE setChatRenameText NOTIFY changed)
  Q_PROPERTY(bool projectRenameOpen READ projectRenameOpen NOTIFY changed)
  Q_PROPERTY(QString projectRenameText READ projectRenameText WRITE setProjectRenameText NOTIFY changed)

 public:
  // `projects` may be absent until the projects exist.
  SidebarRenameDialogs(ChatViewModel* chat, ProjectsSource* projects, QObject* parent = nullptr);

  void openForChat(const Chat& chat);
  void openForProject(const Project& project);

  bool chatRenameOpen() const { return chatToRename_.has_value(); }
  QString chatRenameText() const { return chatRenameText_; }
  void setChatRenameText(const QString& text);
  bool projectRenameOpen() const { return projectToRename_.has_value(); }
  QString projectRenameText() const { return projectRenameText_; }
  void setProjectRenameText(const QString& text);

  Q_INVOKABLE void cancelChatRename();
  Q_INVOKABLE void cancelProjectRename();
  // The chat's new name goes to the service as typed (an empty or unchanged
  // one too); the chat list is loaded again whatever the answer.
  QCoro::Task<void> saveChatRename();
  QCoro::Task<void> saveProjectRename();
  // The same saves for views, which do not wait for them.
  Q_INVOKABLE void saveChat();
  Q_INVOKABLE void saveProject();

 Q_SIGNALS:
  void changed();

 private:
  ChatViewModel* chat_;
  QPointer<ProjectsSource> projects_;
  std::optional<Chat> chatToRename_;
  QString chatRenameText_;
  std::optional<Project> projectToRename_;
  QString projectRenameText_;
};

}  // namespace zorva
