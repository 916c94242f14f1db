/*
 * Turns chats, projects and agent sessions into flat lists of row values, top to bottom as they
 * are drawn. Nesting exists only in the order of the lines and in keys that start with the
 * folder's key. Each builder appends a row and, where the key alone does not name the item,
 * records a target under the same key, so a later click can be traced back. Expansion, selection
 * and the current time all come in as arguments, and the shared helpers at the top supply menus,
 * headers and placeholder lines.
 */
#include "sidebar/SidebarRowBuilder.h"

#include "sidebar/RelativeDate.h"

namespace zorva {

SidebarTarget SidebarTarget::of(Kind kind, qint64 chatId, qint64 projectId) {
  SidebarTarget t;
  t.kind = kind;
  t.chatId = chatId;
  t.projectId = projectId;
  return t;
}

// Goes through of() with its default ids, so chatId and projectId are 0 and only the session id
// carries meaning.
SidebarTarget SidebarTarget::session(const QString& id) {
  SidebarTarget t = of(Kind::Session);
  t.sessionId = id;
  return t;
}

SidebarTarget SidebarTarget::folder(const QString& id) {
  SidebarTarget t = of(Kind::AgentFolder);
  t.folderId = id;
  return t;
}

namespace sidebarrows {

namespace {

QVariantMap entry(const QString& text, const QString& icon, const QString& action, bool destructive = false) {
  return {{QStringLiteral("text"), text},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("action"), action},
          {QStringLiteral("destructive"), destructive},
          {QStringLiteral("divider"), false}};
}
// Holds the "divider" key alone, so a reader has to test that flag before it looks for a text or
// an action.
QVariantMap divider() { return {{QStringLiteral("divider"), true}}; }
// Text and icon follow the state but the action is "pin" both ways, so the action string alone
// does not tell pinning from unpinning.
QVariantMap pinEntry(bool isFavorite) {
  return isFavorite ? entry(QStringLiteral("Открепить"), QStringLiteral("pin.slash"), QStringLiteral("pin"))
                    : entry(QStringLiteral("Закрепить"), QStringLiteral("pin"), QStringLiteral("pin"));
}

// The menus are the same for every row of a kind: shared, so a row costs no
// menu of its own and rows compare their menus at once.
const QVariantList& chatMenu(bool pinned) {
  static const QVariantList plain = {pinEntry(false),
                                     entry(QStringLiteral("Переименовать"), QStringLiteral("pencil"), QStringLiteral("rename")),
                                     entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
  static const QVariantList favourite = {pinEntry(true),
                                         entry(QStringLiteral("Переименовать"), QStringLiteral("pencil"), QStringLiteral("rename")),
                                         entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)};
  return pinned ? favourite : plain;
}

SidebarRow headerRow(const QString& key, const QString& header, const QString& title) {
  SidebarRow r;
  r.kind = SidebarRow::Kind::Header;
  r.key = key;
  r.header = header;
  r.title = title;
  return r;
}

// The placeholder under an expanded folder with nothing to list. The callers record no target for
// its key.
SidebarRow emptyRow(const QString& key, const QString& text) {
  SidebarRow r;
  r.kind = SidebarRow::Kind::Empty;
  r.key = key;
  r.title = text;
  return r;
}

SidebarRow sessionRow(const AgentSession& s, SidebarRow::Kind kind, const QString& key, bool pinned,
                      const AgentInput& in) {
  SidebarRow r;
  r.kind = kind;
  r.key = key;
  r.title = s.title;
  // The text is fixed at in.now while the date itself is kept beside it, so the text can be told
  // again for a later moment.
  r.subtitle = relativedate::relativeText(s.updatedAt, in.now);
  r.date = s.updatedAt;
  r.hasSubtitle = true;
  // An empty active id means that no session is open and must select nothing, hence the check
  // before the comparison.
  r.selected = !in.activeSessionId.isEmpty() && in.activeSessionId == s.id;
  r.pinned = pinned;
  // Sessions outside folders are drawn as Chat rows and so get no pin control; favourites and
  // sessions in folders are Items and do.
  r.canTogglePin = kind == SidebarRow::Kind::Item;
  return r;
}

}  // namespace

bool isAgentSection(SidebarSection section) {
  return section == SidebarSection::Agent || section == SidebarSection::AgentSkills;
}

QList<SidebarRow> navigationRows(SidebarSection section) {
  SidebarRow newChat;
  newChat.kind = SidebarRow::Kind::Nav;
  newChat.key = QStringLiteral("nav-new");
  newChat.icon = QStringLiteral("plus.message");
  newChat.title = QStringLiteral("Новый чат");

  SidebarRow second;
  second.kind = SidebarRow::Kind::Nav;
  if (isAgentSection(section)) {
    second.key = QStringLiteral("nav-skills");
    second.icon = QStringLiteral("puzzlepiece.extension");
    second.title = QStringLiteral("Навыки");
    // The plain Agent section leaves both navigation rows unselected; only the skills page marks
    // this one.
    second.selected = section == SidebarSection::AgentSkills;
  } else {
    second.key = QStringLiteral("nav-media");
    second.icon = QStringLiteral("photo.on.rectangle.angled");
    second.title = QStringLiteral("Медиа");
    second.selected = section == SidebarSection::Media;
  }
  // The number of rows here has to match navigationRowCount in the header, which stands for the
  // same two lines.
  return {newChat, second};
}

// The pin is part of the key: chat 7 is "chat-7" in the lower list and "pinned-7" among the
// favourites. Pinning therefore yields a different row, not a changed one.
QString chatKey(qint64 id, bool pinned) {
  return (pinned ? QStringLiteral("pinned-") : QStringLiteral("chat-")) + QString::number(id);
}

// The inverse of chatKey. "chat-42" gives 42, while "project-3-chat-9" starts with neither prefix
// and gives nothing.
std::optional<qint64> chatOfKey(const QString& key) {
  QStringView rest;
  if (key.startsWith(QLatin1String("chat-"))) rest = QStringView(key).mid(5);
  else if (key.startsWith(QLatin1String("pinned-"))) rest = QStringView(key).mid(7);
  else return std::nullopt;
  bool ok = false;
  const qint64 id = rest.toLongLong(&ok);
  // toLongLong would also accept a sign or leading space, so the first character must be a digit.
  // "pinned-session-a" passes the prefix test above but fails here because "session-a" is no
  // number, which keeps session rows from being taken for chats.
  if (!ok || rest.isEmpty() || !rest.front().isDigit()) return std::nullopt;
  return id;
}

SidebarRow favoritesHeader() {
  return headerRow(QStringLiteral("header-favorites"), QStringLiteral("favorites"), QStringLiteral("Избранное"));
}

SidebarRow chatsHeader() {
  return headerRow(QStringLiteral("header-chats"), QStringLiteral("chats"), QStringLiteral("Беседы"));
}

SidebarRow chatRow(const Chat& c, bool pinned, bool selected, const QDateTime& now) {
  // Both lists draw a chat alike, but for the row kind, the pin and the first menu entry.
  SidebarRow r;
  r.kind = pinned ? SidebarRow::Kind::Item : SidebarRow::Kind::Chat;
  r.key = chatKey(c.id, pinned);
  r.title = c.name;
  r.subtitle = relativedate::rowText(c.updatedAt, now);
  r.hasSubtitle = true;
  r.selected = selected;
  r.pinned = pinned;
  // Only favourites carry the pin control; a chat in the lower list is pinned through its menu.
  r.canTogglePin = pinned;
  r.menu = chatMenu(pinned);
  return r;
}

Lines projectRows(const QList<Project>& projects, const std::function<QList<Chat>(qint64)>& chatsOf,
                  const QSet<qint64>& expanded, std::optional<qint64> selectedChatId) {
  Lines out;
  out.rows << headerRow(QStringLiteral("header-projects"), QStringLiteral("projects"), QStringLiteral("Проекты"));
  // Built once and shared by all project folders, since none of its entries depends on the
  // project.
  static const QVariantList folderMenu = {
      entry(QStringLiteral("Новый чат"), QStringLiteral("plus.message"), QStringLiteral("newChat")),
      entry(QStringLiteral("Открыть проект"), QStringLiteral("folder"), QStringLiteral("openProject")),
      entry(QStringLiteral("Переименовать"), QStringLiteral("pencil"), QStringLiteral("rename")), divider(),
      entry(QStringLiteral("Удалить"), QStringLiteral("trash"), QStringLiteral("delete"), true)};
  for (const Project& p : projects) {
    SidebarRow folder;
    folder.kind = SidebarRow::Kind::Folder;
    folder.key = QStringLiteral("project-") + QString::number(p.id);
    folder.title = p.name;
    folder.expanded = expanded.contains(p.id);
    folder.menu = folderMenu;
    out.rows << folder;
    out.targets.insert(folder.key, SidebarTarget::of(SidebarTarget::Kind::ProjectFolder, 0, p.id));
    if (!folder.expanded) continue;

    // An unset chatsOf counts as a project without chats, so the placeholder line appears instead
    // of a failed call.
    const QList<Chat> chats = chatsOf ? chatsOf(p.id) : QList<Chat>();
    if (chats.isEmpty()) {
      out.rows << emptyRow(folder.key + QStringLiteral("-empty"), QStringLiteral("Нет чатов"));
      continue;
    }
    for (const Chat& c : chats) {
      SidebarRow r;
      r.kind = SidebarRow::Kind::Item;
      // Prefixed with the folder's key, as in "project-3-chat-9", so it cannot meet the "chat-9"
      // row of the main list. That form is not readable by chatOfKey, which is why the target
      // below stores both ids.
      r.key = folder.key + QStringLiteral("-chat-") + QString::number(c.id);
      r.title = c.name.isEmpty() ? QStringLiteral("Новый чат") : c.name;
      // An empty optional never equals an id, so without a selected chat no row is marked.
      r.selected = selectedChatId == c.id;
      r.canTogglePin = true;
      // Built per row because the pin entry depends on the chat.
      r.menu = {pinEntry(c.isFavorite), entry(QStringLiteral("Удалить"), QStringLiteral("trash"), QStringLiteral("delete"), true)};
      out.rows << r;
      out.targets.insert(r.key, SidebarTarget::of(SidebarTarget::Kind::ProjectChat, c.id, p.id));
    }
  }
  return out;
}

// Walks the chats twice, favourites first, and puts the project section between the two passes.
// With 5 chats, 2 of them favourites, and a section of 4 lines, the result has 3 + 4 + 1 + 3 = 11
// rows and favoriteRows is 3, so the chats header sits at index 7 and the first ordinary chat at
// 8.
ChatModeLines chatModeRows(const QList<Chat>& chats, std::optional<qint64> selectedChatId,
                           const QList<SidebarRow>& projectSection, const QDateTime& now) {
  ChatModeLines out;
  for (const Chat& c : chats) {
    if (!c.isFavorite) continue;
    // The header is added on meeting the first favourite and counted as a row, so the count stays
    // 0 when there is none.
    if (out.favoriteRows == 0) {
      out.rows << favoritesHeader();
      out.favoriteRows = 1;
    }
    out.rows << chatRow(c, true, selectedChatId == c.id, now);
    ++out.favoriteRows;
  }
  out.rows << projectSection;
  out.rows << chatsHeader();
  for (const Chat& c : chats)
    if (!c.isFavorite) out.rows << chatRow(c, false, selectedChatId == c.id, now);
  return out;
}

Lines agentRows(const AgentInput& in) {
  Lines out;
  // Appends the row and its target under one key, so the two cannot drift apart. Rows appear in
  // the order of the calls.
  const auto addSession = [&](const AgentSession& s, SidebarRow::Kind kind, const QString& key, bool pinned,
                              QVariantList menu) {
    SidebarRow r = sessionRow(s, kind, key, pinned, in);
    r.menu = std::move(menu);
    out.rows << r;
    out.targets.insert(key, SidebarTarget::session(s.id));
  };

  bool anyFavourite = false;
  // Runs over the full session list, so a favourite that belongs to a folder is shown here even
  // while that folder is collapsed.
  for (const AgentSession& s : in.sessions) {
    if (!s.isFavorite) continue;
    if (!anyFavourite) out.rows << favoritesHeader();
    anyFavourite = true;
    addSession(s, SidebarRow::Kind::Item, QStringLiteral("pinned-session-") + s.id, true,
               {pinEntry(true), entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)});
  }

  out.rows << headerRow(QStringLiteral("header-folders"), QStringLiteral("folders"), QStringLiteral("Папки"));
  for (const AgentProject& f : in.folders) {
    SidebarRow folder;
    folder.kind = SidebarRow::Kind::Folder;
    folder.key = QStringLiteral("folder-") + f.id;
    folder.title = f.displayName;
    folder.expanded = in.expanded.contains(f.id);
    folder.canClone = true;
    folder.menu = {entry(QStringLiteral("Новая сессия"), QStringLiteral("plus.message"), QStringLiteral("newSession")),
                   divider(),
                   entry(QStringLiteral("Убрать проект"), QStringLiteral("folder.badge.minus"),
                         QStringLiteral("removeFolder"), true)};
    out.rows << folder;
    out.targets.insert(folder.key, SidebarTarget::folder(f.id));
    if (!folder.expanded) continue;

    // Counts only the rows really drawn: a folder whose sessions are all favourites has a list
    // that is not empty, yet still shows the placeholder.
    bool any = false;
    const QList<AgentSession> inFolder = in.sessionsInFolder ? in.sessionsInFolder(f.id) : QList<AgentSession>();
    for (const AgentSession& s : inFolder) {
      if (s.isFavorite) continue;  // listed under the favourites
      any = true;
      addSession(s, SidebarRow::Kind::Item, folder.key + QStringLiteral("-session-") + s.id, false,
                 {pinEntry(false), entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)});
    }
    if (!any) out.rows << emptyRow(folder.key + QStringLiteral("-empty"), QStringLiteral("Нет бесед"));
  }

  // Drawn as given, with no favourite check here, so the caller's list decides what appears. The
  // "session-" prefix keeps these keys apart from the "pinned-session-" and folder ones.
  for (const AgentSession& s : in.generalSessions)
    addSession(s, SidebarRow::Kind::Chat, QStringLiteral("session-") + s.id, false,
               {entry(QStringLiteral("Удалить"), QString(), QStringLiteral("delete"), true)});
  return out;
}

}  // namespace sidebarrows

}  // namespace zorva
