// The sidebar's lines as pure functions of what they show, as tables: one
// line per row ("Kind key title (date) flags [menu actions]").
#include "sidebar/SidebarRowBuilder.h"

#include <QMetaEnum>
#include <QTest>

using namespace zorva;
using namespace zorva::sidebarrows;

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC);
const QString kFiveMinutesAgo = QStringLiteral("2026-03-15T11:55:00Z");

QString line(const SidebarRow& r) {
  QStringList out{QString::fromLatin1(QMetaEnum::fromType<SidebarRow::Kind>().valueToKey(int(r.kind))), r.key, r.title};
  if (r.hasSubtitle) out << QStringLiteral("(") + r.subtitle + QStringLiteral(")");
  if (r.selected) out << QStringLiteral("sel");
  if (r.pinned) out << QStringLiteral("pinned");
  if (r.canTogglePin) out << QStringLiteral("pin");
  if (r.expanded) out << QStringLiteral("open");
  if (r.canClone) out << QStringLiteral("clone");
  QStringList actions;
  for (const QVariant& v : r.menu) {
    const QVariantMap e = v.toMap();
    actions << (e.value(QStringLiteral("divider")).toBool() ? QStringLiteral("-") : e.value(QStringLiteral("action")).toString());
  }
  if (!actions.isEmpty()) out << QStringLiteral("[") + actions.join(QLatin1Char(',')) + QStringLiteral("]");
  return out.join(QLatin1Char(' '));
}

QStringList lines(const QList<SidebarRow>& rows) {
  QStringList out;
  for (const SidebarRow& r : rows) out << line(r);
  return out;
}

// "1:A" a chat, "1:A*" a favourite.
QList<Chat> chats(const QString& spec) {
  QList<Chat> out;
  for (const QString& item : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    Chat c;
    c.id = item.section(QLatin1Char(':'), 0, 0).toLongLong();
    c.name = item.section(QLatin1Char(':'), 1);
    c.isFavorite = c.name.endsWith(QLatin1Char('*'));
    if (c.isFavorite) c.name.chop(1);
    c.updatedAt = kFiveMinutesAgo;
    out << c;
  }
  return out;
}

// "s1:Title" a session, "s1:Title*" a favourite, "s1:Title@f1" one in folder f1.
QList<AgentSession> sessions(const QString& spec) {
  QList<AgentSession> out;
  for (const QString& item : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    AgentSession s;
    s.id = item.section(QLatin1Char(':'), 0, 0);
    QString rest = item.section(QLatin1Char(':'), 1);
    if (rest.contains(QLatin1Char('@'))) {
      s.projectId = rest.section(QLatin1Char('@'), 1);
      rest = rest.section(QLatin1Char('@'), 0, 0);
    }
    s.isFavorite = rest.endsWith(QLatin1Char('*'));
    if (s.isFavorite) rest.chop(1);
    s.title = rest;
    s.updatedAt = kNow.addSecs(-300);
    out << s;
  }
  return out;
}

}  // namespace

class TestSidebarRows : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void navigation_data() {
    QTest::addColumn<SidebarSection>("section");
    QTest::addColumn<QStringList>("expected");
    const QString newChat = QStringLiteral("Nav nav-new Новый чат");
    QTest::newRow("chats") << SidebarSection::Chats << QStringList{newChat, QStringLiteral("Nav nav-media Медиа")};
    QTest::newRow("media") << SidebarSection::Media << QStringList{newChat, QStringLiteral("Nav nav-media Медиа sel")};
    QTest::newRow("projects") << SidebarSection::Projects << QStringList{newChat, QStringLiteral("Nav nav-media Медиа")};
    QTest::newRow("agent") << SidebarSection::Agent << QStringList{newChat, QStringLiteral("Nav nav-skills Навыки")};
    QTest::newRow("skills") << SidebarSection::AgentSkills << QStringList{newChat, QStringLiteral("Nav nav-skills Навыки sel")};
  }
  void navigation() {
    QFETCH(SidebarSection, section);
    QFETCH(QStringList, expected);
    QCOMPARE(lines(navigationRows(section)), expected);
    QCOMPARE(navigationRows(section).size(), navigationRowCount);
  }

  void chatMode_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("favoriteRows");
    const QString projects = QStringLiteral("Header header-projects Проекты");
    const QString chatsHeader = QStringLiteral("Header header-chats Беседы");
    QTest::newRow("empty") << "" << qint64(-1) << QStringList{projects, chatsHeader} << 0;
    QTest::newRow("no favourites, one selected")
        << "1:A,2:B" << qint64(2)
        << QStringList{projects, chatsHeader, "Chat chat-1 A (5 мин. назад) [pin,rename,delete]",
                       "Chat chat-2 B (5 мин. назад) sel [pin,rename,delete]"}
        << 0;
    QTest::newRow("favourites first, in the list's order")
        << "1:A,2:B*,3:C,4:D*" << qint64(4)
        << QStringList{"Header header-favorites Избранное",
                       "Item pinned-2 B (5 мин. назад) pinned pin [pin,rename,delete]",
                       "Item pinned-4 D (5 мин. назад) sel pinned pin [pin,rename,delete]",
                       projects,
                       chatsHeader,
                       "Chat chat-1 A (5 мин. назад) [pin,rename,delete]",
                       "Chat chat-3 C (5 мин. назад) [pin,rename,delete]"}
        << 3;
  }
  void chatMode() {
    QFETCH(QString, list);
    QFETCH(qint64, selected);
    QFETCH(QStringList, expected);
    QFETCH(int, favoriteRows);
    const QList<SidebarRow> projectSection = projectRows({}, {}, {}, std::nullopt).rows;
    const ChatModeLines out =
        chatModeRows(chats(list), selected < 0 ? std::nullopt : std::optional<qint64>(selected), projectSection, kNow);
    QCOMPARE(lines(out.rows), expected);
    QCOMPARE(out.favoriteRows, favoriteRows);
    // The menus of a kind are one shared list.
    if (out.rows.size() > 3) QVERIFY(out.rows.last().menu.constData() == chatRow(chats("9:X").first(), false, false, kNow).menu.constData());
  }

  void projects_data() {
    QTest::addColumn<QList<qint64>>("expanded");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<QStringList>("expected");
    const QString header = QStringLiteral("Header header-projects Проекты");
    const QString folderMenu = QStringLiteral("[newChat,openProject,rename,-,delete]");
    QTest::newRow("collapsed") << QList<qint64>{} << qint64(-1)
                               << QStringList{header, "Folder project-10 Первый " + folderMenu,
                                              "Folder project-20 Пустой " + folderMenu};
    QTest::newRow("expanded, with a selected chat, an unnamed one and an empty project")
        << QList<qint64>{10, 20} << qint64(12)
        << QStringList{header,
                       "Folder project-10 Первый open " + folderMenu,
                       "Item project-10-chat-11 Новый чат pin [pin,delete]",
                       "Item project-10-chat-12 B sel pin [pin,delete]",
                       "Folder project-20 Пустой open " + folderMenu,
                       "Empty project-20-empty Нет чатов"};
  }
  void projects() {
    QFETCH(QList<qint64>, expanded);
    QFETCH(qint64, selected);
    QFETCH(QStringList, expected);
    Project first;
    first.id = 10;
    first.name = QStringLiteral("Первый");
    Project empty;
    empty.id = 20;
    empty.name = QStringLiteral("Пустой");
    QList<qint64> asked;
    const auto chatsOf = [&asked](qint64 id) {
      asked << id;
      return id == 10 ? chats(QStringLiteral("11:,12:B*")) : QList<Chat>();
    };
    const Lines out = projectRows({first, empty}, chatsOf, QSet<qint64>(expanded.cbegin(), expanded.cend()),
                                  selected < 0 ? std::nullopt : std::optional<qint64>(selected));
    QCOMPARE(lines(out.rows), expected);
    QCOMPARE(asked, expanded);  // only expanded projects are asked for their chats
    QCOMPARE(out.targets.value(QStringLiteral("project-20")), SidebarTarget::of(SidebarTarget::Kind::ProjectFolder, 0, 20));
    if (!expanded.isEmpty())
      QCOMPARE(out.targets.value(QStringLiteral("project-10-chat-12")), SidebarTarget::of(SidebarTarget::Kind::ProjectChat, 12, 10));
    // The unnamed chat's pin entry is "pin", its favourite's "unpin" text.
    if (!expanded.isEmpty())
      QCOMPARE(out.rows.at(3).menu.first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Открепить"));
  }

  void agent_data() {
    QTest::addColumn<QString>("all");
    QTest::addColumn<QStringList>("expandedFolders");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("expected");
    const QString folders = QStringLiteral("Header header-folders Папки");
    const QString folderMenu = QStringLiteral("[newSession,-,removeFolder]");
    QTest::newRow("nothing") << "" << QStringList{} << "" << QStringList{folders, "Folder folder-f1 app clone " + folderMenu};
    QTest::newRow("favourites, expanded folder, general sessions")
        << "s1:Один*@f1,s2:Два@f1,s3:Три" << QStringList{"f1"} << "s2"
        << QStringList{"Header header-favorites Избранное",
                       "Item pinned-session-s1 Один (5 мин. назад) pinned pin [pin,delete]",
                       folders,
                       "Folder folder-f1 app open clone " + folderMenu,
                       "Item folder-f1-session-s2 Два (5 мин. назад) sel pin [pin,delete]",
                       "Chat session-s3 Три (5 мин. назад) [delete]"};
    QTest::newRow("expanded folder with only a favourite")
        << "s1:Один*@f1" << QStringList{"f1"} << ""
        << QStringList{"Header header-favorites Избранное",
                       "Item pinned-session-s1 Один (5 мин. назад) pinned pin [pin,delete]",
                       folders,
                       "Folder folder-f1 app open clone " + folderMenu,
                       "Empty folder-f1-empty Нет бесед"};
  }
  void agent() {
    QFETCH(QString, all);
    QFETCH(QStringList, expandedFolders);
    QFETCH(QString, active);
    QFETCH(QStringList, expected);
    AgentProject folder;
    folder.id = QStringLiteral("f1");
    folder.displayName = QStringLiteral("app");
    AgentInput in;
    in.sessions = sessions(all);
    in.folders = {folder};
    in.sessionsInFolder = [&in](const QString& id) {
      QList<AgentSession> out;
      for (const AgentSession& s : in.sessions)
        if (s.projectId == id) out << s;
      return out;
    };
    for (const AgentSession& s : in.sessions)
      if (!s.projectId) in.generalSessions << s;
    in.activeSessionId = active;
    in.expanded = QSet<QString>(expandedFolders.cbegin(), expandedFolders.cend());
    in.now = kNow;
    const Lines out = agentRows(in);
    QCOMPARE(lines(out.rows), expected);
    QCOMPARE(out.targets.value(QStringLiteral("folder-f1")), SidebarTarget::folder(QStringLiteral("f1")));
    for (const SidebarRow& r : out.rows)
      if (r.key.contains(QLatin1String("session-"))) QCOMPARE(out.targets.value(r.key).kind, SidebarTarget::Kind::Session);
  }

  void chatKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("chat");  // -1: none
    QTest::newRow("chat") << "chat-42" << qint64(42);
    QTest::newRow("pinned") << "pinned-7" << qint64(7);
    QTest::newRow("session") << "pinned-session-7" << qint64(-1);
    QTest::newRow("sign") << "chat--1" << qint64(-1);
    QTest::newRow("empty id") << "chat-" << qint64(-1);
    QTest::newRow("project chat") << "project-1-chat-2" << qint64(-1);
  }
  void chatKeys() {
    QFETCH(QString, key);
    QFETCH(qint64, chat);
    QCOMPARE(chatOfKey(key), chat < 0 ? std::nullopt : std::optional<qint64>(chat));
    if (chat >= 0) QCOMPARE(chatOfKey(chatKey(chat, key.startsWith(QLatin1String("pinned")))), std::optional<qint64>(chat));
  }
};

QTEST_GUILESS_MAIN(TestSidebarRows)
#include "tst_sidebar_rows.moc"
