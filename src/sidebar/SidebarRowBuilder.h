#pragma once

#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionRecords.h"
#include "chat/ChatRecords.h"
#include "mainwindow/SidebarSection.h"
#include "projects/ProjectRecords.h"
#include "sidebar/SidebarRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zorva {

// What a sidebar row stands for, found by its key when the view calls an action.
struct SidebarTarget {
  enum class Kind { None, NewChat, MediaOrSkills, Chat, ProjectFolder, ProjectChat, Session, AgentFolder };
  Kind kind = Kind::None;
  qint64 chatId = 0;
  qint64 projectId = 0;
  QString sessionId;
  QString folderId;

  static SidebarTarget of(Kind kind, qint64 chatId = 0, qint64 projectId = 0);
  static SidebarTarget session(const QString& id);
  static SidebarTarget folder(const QString& id);
  bool operator==(const SidebarTarget&) const = default;
};

// The sidebar's lines as pure functions of what they show: no store, no
// clock, no window. The controller feeds them and keeps the rows in step.
namespace sidebarrows {

// Lines and what each keyed line stands for (chat rows need no entry: their
// key names their chat).
struct Lines {
  QList<SidebarRow> rows;
  QHash<QString, SidebarTarget> targets;
};

bool isAgentSection(SidebarSection section);

// "nav-new" and the second navigation row (media, or the agent's skills).
QList<SidebarRow> navigationRows(SidebarSection section);
constexpr int navigationRowCount = 2;

QString chatKey(qint64 id, bool pinned);
// The chat a "chat-<id>" or "pinned-<id>" row stands for.
std::optional<qint64> chatOfKey(const QString& key);

SidebarRow favoritesHeader();
SidebarRow chatsHeader();
// A chat of the chat list; a favourite's row carries the pin.
SidebarRow chatRow(const Chat& chat, bool pinned, bool selected, const QDateTime& now);

// The projects section: its header, each project's folder line and, for an
// expanded one, its chats (or "Нет чатов"). `chatsOf` is asked only for
// expanded projects.
Lines projectRows(const QList<Project>& projects, const std::function<QList<Chat>(qint64)>& chatsOf,
                  const QSet<qint64>& expanded, std::optional<qint64> selectedChatId);

// The chat mode below the navigation: favourites (header and rows, or
// nothing), the projects section as given, the header "Беседы" and the
// other chats, both lists in the chat list's order.
struct ChatModeLines {
  QList<SidebarRow> rows;
  int favoriteRows = 0;  // header included; 0 without favourites
};
ChatModeLines chatModeRows(const QList<Chat>& chats, std::optional<qint64> selectedChatId,
                           const QList<SidebarRow>& projectSection, const QDateTime& now);

// The agent mode below the navigation: favourite sessions, the folders (an
// expanded one with its other sessions, or "Нет бесед") and the sessions
// outside any folder.
struct AgentInput {
  QList<AgentSession> sessions;
  QList<AgentProject> folders;
  std::function<QList<AgentSession>(const QString&)> sessionsInFolder;  // asked only for expanded folders
  QList<AgentSession> generalSessions;
  QString activeSessionId;
  QSet<QString> expanded;
  QDateTime now;
};
Lines agentRows(const AgentInput& input);

}  // namespace sidebarrows

}  // namespace zorva
