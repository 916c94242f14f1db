#pragma once

#include "gitui/CloneSheets.h"
#include "mainwindow/SidebarSection.h"
#include "sidebar/SidebarRowBuilder.h"
#include "sidebar/SidebarRows.h"
#include "sidebar/SidebarRenameDialogs.h"
#include "sidebar/SidebarSeams.h"
#include "sidebar/SidebarSheets.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentProjectStore;
class AgentSessionStore;
class AppUpdater;
class ChatViewModel;
class Clock;
class MainWindowController;
class WindowNavigation;
struct AgentSession;

// The main window's left column: the navigation rows, the chat mode's
// favourites, server projects and conversations, the agent mode's favourite
// sessions, agent folders and sessions without a folder. It keeps the
// expansion of folders for the life of the window's sidebar and publishes
// every line in `rows`; the view draws them and calls the actions by row key.
// The rename dialogs (SidebarRenameDialogs) and the sheets (SidebarSheets)
// the rows ask for are its own objects, published here for the view.
class SidebarController : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::SidebarRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
  // The rename dialogs and the sheets the sidebar presents, each its own object.
  Q_PROPERTY(zorva::SidebarRenameDialogs* renames READ renames CONSTANT)
  Q_PROPERTY(zorva::SidebarSheets* sheets READ sheets CONSTANT)
  // The app's folder picker, which the view serves; null when another picker is used.
  Q_PROPERTY(QObject* folderPicker READ folderPickerObject CONSTANT)

 public:
  static inline const QString folderPickerTitle = QStringLiteral("Выберите или создайте папку для проекта агента");
  static inline const QString folderPickerAccept = QStringLiteral("Выбрать");

  struct Dependencies {
    MainWindowController* window = nullptr;  // required; not owned
    AgentSessionStore* sessions = nullptr;   // required; not owned
    AgentProjectStore* folders = nullptr;    // required; not owned
    ProjectsSource* projects = nullptr;      // absent until the projects exist
    FolderPicker* folderPicker = nullptr;    // absent: "Добавить папку" does nothing
    AppUpdater* updater = nullptr;           // absent: no update button
    Clock* clock = nullptr;                  // the system clock when null ("now" of the dates)
    std::function<void()> openSettings;      // opens the settings window
    // What the clone and import sheets use; their folder buttons go through
    // `folderPicker` and their requests through the sidebar's own network
    // access when these are not given.
    CloneSheetDependencies cloneSheets;
  };

  explicit SidebarController(Dependencies deps, QObject* parent = nullptr);

  SidebarRowsModel* rows() { return &rows_; }
  bool updateAvailable() const;

  SidebarRenameDialogs* renames() { return &renames_; }
  SidebarSheets* sheets() { return &sheets_; }
  QObject* folderPickerObject() const { return dynamic_cast<QObject*>(folderPicker_); }

  // ---- the rows' actions, by row key ----
  // A click on the row.
  Q_INVOKABLE void activate(const QString& key);
  // The pin control in front of an item row.
  Q_INVOKABLE void togglePin(const QString& key);
  // A folder's hover button that adds an item (a chat or a session).
  Q_INVOKABLE void newItem(const QString& key);
  // An agent folder's clone button.
  Q_INVOKABLE void cloneInto(const QString& key);
  // An entry of the row's context menu, by its `action`.
  Q_INVOKABLE void menuAction(const QString& key, const QString& action);

  // ---- header buttons, footer, toolbar ----
  Q_INVOKABLE void createProject() { sheets_.setShowingCreateProject(true); }
  Q_INVOKABLE void importProject() { sheets_.setShowingImportProject(true); }
  Q_INVOKABLE void openFolderPicker();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void checkForUpdates();

  // ---- on screen ----
  Q_INVOKABLE void appear();
  QCoro::Task<void> appearTask();

  // For callers that wait: the project chat's deletion followed by the reload.
  QCoro::Task<void> deleteProjectChat(qint64 projectId, qint64 chatId);

 Q_SIGNALS:
  void updateAvailableChanged();

 private:
  using Target = SidebarTarget;

  static constexpr int navigationRowCount = sidebarrows::navigationRowCount;

  bool isAgentMode() const;

  // Every line anew (a load, a mode switch); the view sees only what differs.
  void rebuild();
  void refreshNavigation();
  // The projects section alone (chat mode).
  void refreshProjects();
  QList<SidebarRow> projectRows();

  // The chat rows in step with the chat list, one change at a time.
  std::optional<qint64> chatToDrawSelected() const;
  SidebarRow chatRow(const Chat& chat, bool pinned) const;
  int favoritesBefore(int listRow) const;
  int chatsStart() const;
  int rowOfChat(int listRow, bool favorite) const;
  std::optional<std::pair<int, bool>> shownRowOfChat(int listRow) const;
  void insertChatRow(int listRow);
  void removeChatRowAt(int row, bool favorite);
  void chatsInserted(int first, int last);
  void chatsAboutToBeRemoved(int first, int last);
  void chatsChanged(int first, int last);
  void refreshSelection();
  // The clock's "now", which the rows' dates are told against.
  QDateTime now() const;
  // The rows that tell their date relative to now are told again when the
  // first of their texts turns ("1 мин. назад" after "59 сек. назад").
  void scheduleDateTick();
  void refreshDates();
  Target target(const QString& key) const;

  void newChatRow();
  void chooseChat(qint64 chatId);
  void toggleChatFavorite(qint64 chatId, std::optional<qint64> projectId);
  void projectFolderClicked(qint64 projectId);
  void newChatInProject(qint64 projectId);
  void openProjectPage(qint64 projectId);
  void chooseProjectChat(qint64 projectId, qint64 chatId);
  void chooseSession(const QString& sessionId);
  void newSessionInFolder(const QString& folderId);
  // A session was opened in a new or chosen folder: the agent works there.
  void startSessionInFolder(const QString& folderId, const QString& path, bool expand);
  void pickedFolder(const std::optional<QString>& folder);

  std::optional<Chat> chatById(qint64 id) const;
  std::optional<Project> projectById(qint64 id) const;
  std::optional<Chat> projectChat(qint64 projectId, qint64 chatId) const;

  MainWindowController* window_;
  WindowNavigation* navigation_;
  ChatViewModel* chat_;
  AgentSessionStore* sessions_;
  AgentProjectStore* folders_;
  QPointer<ProjectsSource> projects_;
  FolderPicker* folderPicker_;
  AppUpdater* updater_;
  Clock* clock_;
  std::optional<quint64> dateTick_;
  std::function<void()> openSettings_;
  SidebarRenameDialogs renames_;
  SidebarSheets sheets_;

  SidebarRowsModel rows_;
  QHash<QString, Target> targets_;
  // Chat mode: the favourites' lines (header included) and the projects
  // section's lines, and the chat whose rows are drawn selected.
  int favoriteRows_ = 0;
  int projectRows_ = 0;
  std::optional<qint64> selectedChatId_;
  QSet<qint64> expandedProjectIds_;
  QSet<QString> expandedAgentProjectIds_;
  bool wasAgentMode_ = false;
};

}  // namespace zorva
