#pragma once

#include "agentviewmodel/AgentSeams.h"
#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/SidebarSection.h"
#include "mainwindow/WindowLayout.h"
#include "mainwindow/WindowNavigation.h"
#include "mainwindow/WindowSeams.h"
#include "mainwindow/WindowSheets.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QMimeData;

namespace zorva {

class Clock;
class ComposerController;
class DeepLinkHandler;
class FileIntake;
class PasteKeyMonitor;
class UserDefaults;

// The state and the start-up of one main window for a signed-in user: its
// chat view model, where it is (its navigation), its sheets and tours, the
// agent panel, the drop and paste intake, and the handlers of the app-wide
// notifications (network back, sign-in, a tapped notification, an answer
// finished). The views bind to it and call its actions.
class MainWindowController : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("composer/ComposerController.h")
  Q_PROPERTY(zorva::ChatViewModel* chat READ chat CONSTANT)
  Q_PROPERTY(zorva::AgentWorkspace* agent READ agent CONSTANT)
  // The window's composer (text, mode, send and stop, menus, attachments).
  Q_PROPERTY(zorva::ComposerController* composer READ composer CONSTANT)
  Q_PROPERTY(bool hasAgent READ hasAgent CONSTANT)
  // The window's projects view model once the projects screens exist; none until then.
  Q_PROPERTY(QObject* projects READ projects CONSTANT)
  // The section shown and the project whose page is open.
  Q_PROPERTY(zorva::WindowNavigation* navigation READ navigation CONSTANT)
  Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)

  // Layout rules.
  Q_PROPERTY(bool composerVisible READ composerVisible NOTIFY layoutChanged)
  Q_PROPERTY(bool agentPanelVisible READ agentPanelVisible NOTIFY layoutChanged)
  Q_PROPERTY(bool agentPanelControlsVisible READ agentPanelControlsVisible NOTIFY layoutChanged)
  Q_PROPERTY(double agentPanelWidth READ agentPanelWidth WRITE setAgentPanelWidth NOTIFY agentPanelWidthChanged)
  Q_PROPERTY(bool quickPromptsVisible READ quickPromptsVisible NOTIFY layoutChanged)
  Q_PROPERTY(QVariantList quickPrompts READ quickPromptsVariant CONSTANT)
  Q_PROPERTY(bool scrollToBottomVisible READ scrollToBottomVisible NOTIFY layoutChanged)
  Q_PROPERTY(bool showScrollToBottom READ showScrollToBottom WRITE setShowScrollToBottom NOTIFY layoutChanged)
  // Written by the transcript: an answer is arriving below the visible area.
  Q_PROPERTY(bool textArrivingBelow READ textArrivingBelow WRITE setTextArrivingBelow NOTIFY layoutChanged)
  // The button shows that text is arriving (its streaming state).
  Q_PROPERTY(bool scrollToBottomStreaming READ scrollToBottomStreaming NOTIFY layoutChanged)
  Q_PROPERTY(bool isInputFocused READ isInputFocused WRITE setIsInputFocused NOTIFY layoutChanged)
  Q_PROPERTY(bool isInputDropTargeted READ isInputDropTargeted WRITE setIsInputDropTargeted NOTIFY layoutChanged)
  Q_PROPERTY(double inputBarHeight READ inputBarHeight WRITE setInputBarHeight NOTIFY layoutChanged)

  // Sheets and tours.
  Q_PROPERTY(zorva::WindowSheets* sheets READ sheets CONSTANT)


 public:
  // Stored settings of the main window, shared by all windows.
  static inline const QString agentQuickPromptsDismissedKey = QStringLiteral("agentQuickPromptsDismissed");
  static inline const QString agentSidebarWidthKey = QStringLiteral("agentSidebarWidth");
  static constexpr double defaultAgentPanelWidth = windowlayout::defaultAgentPanelWidth;
  static constexpr double minAgentPanelWidth = windowlayout::minAgentPanelWidth;
  static constexpr double maxAgentPanelWidth = windowlayout::maxAgentPanelWidth;

  struct Dependencies {
    WindowSession* session = nullptr;       // required; not owned
    ChatViewModel::Dependencies chat;       // how the window's chat view model is made
    DeepLinkHandler* deepLinks = nullptr;   // the shared link when null
    UserDefaults* defaults = nullptr;       // the standard store when null
    Clock* clock = nullptr;                 // the system clock when null
    AgentParts agent;                       // all absent until the agent exists
    // Reloads the window's projects when their cache is stale (the chat
    // view model's prefetch calls it); absent until the projects exist.
    std::function<QCoro::Task<void>()> loadProjects;
    // Watch the app's key presses for a paste (off in tests that send none).
    bool monitorPasteKeys = true;
  };

  explicit MainWindowController(Dependencies deps, QObject* parent = nullptr);
  ~MainWindowController() override;

  ChatViewModel* chat() const { return chat_.get(); }
  AgentWorkspace* agent() const { return agent_.workspace; }
  bool hasAgent() const { return agent_.workspace != nullptr; }
  QObject* projects() const { return nullptr; }
  FileIntake& intake() { return *intake_; }
  ComposerController* composer() const { return composer_; }

  WindowNavigation* navigation() const { return navigation_; }
  QString windowTitle() const;

  bool composerVisible() const;
  bool agentPanelVisible() const;
  bool agentPanelControlsVisible() const;
  double agentPanelWidth() const { return agentPanelWidth_; }
  // Stored, limited to 300…600.
  void setAgentPanelWidth(double width);
  static double clampAgentPanelWidth(double width);
  bool quickPromptsVisible() const;
  QVariantList quickPromptsVariant() const;
  // Shown when the reader left the end and is not typing, and whenever an
  // answer arrives out of sight, typing or not (right after sending the
  // composer keeps the focus, and the pinned question keeps the view still).
  bool scrollToBottomVisible() const;
  bool showScrollToBottom() const { return showScrollToBottom_; }
  void setShowScrollToBottom(bool on);
  bool textArrivingBelow() const { return textArrivingBelow_; }
  void setTextArrivingBelow(bool on);
  bool scrollToBottomStreaming() const;
  bool isInputFocused() const { return isInputFocused_; }
  void setIsInputFocused(bool on);
  bool isInputDropTargeted() const { return isInputDropTargeted_; }
  void setIsInputDropTargeted(bool on);
  double inputBarHeight() const { return inputBarHeight_; }
  void setInputBarHeight(double height);

  WindowSheets* sheets() const { return sheets_; }

  bool isBootstrappingChatData() const { return isBootstrapping_; }
  bool didBootstrapChatData() const { return didBootstrap_; }

  // ---- appearance of the window ----
  // The start-up: the session check when needed, the chat data once, the
  // tours, the paste monitor. Each appearance runs it again; the bootstrap's
  // flags keep the data from loading twice.
  Q_INVOKABLE void appear();
  // Cancels a start-up still running: its load leaves the window not bootstrapped.
  Q_INVOKABLE void disappear();
  // The start-up itself; `cancelled` turns true when the window goes away.
  QCoro::Task<void> startUp(std::shared_ptr<bool> cancelled);
  QCoro::Task<void> bootstrapChatDataIfNeeded(bool force, std::shared_ptr<bool> cancelled = {});
  void showAppOnboardingIfNeeded();
  void showAgentOnboardingIfNeeded();

  // ---- toolbar ----
  // A new chat, or a new agent session in the agent section.
  Q_INVOKABLE void newChatOrSession();
  Q_INVOKABLE void setAgentPanelShown(bool shown);
  Q_INVOKABLE void selectAgentPanelTab(zorva::AgentSidebarTabs::Tab tab);
  // A drag on the panel's handle: the width when the drag began and the
  // drag's horizontal distance so far.
  Q_INVOKABLE void dragAgentPanel(double widthAtStart, double translation);

  // ---- sections ----
  Q_INVOKABLE void sendToAgent(const QString& text);
  // The sidebar made (or chose) an agent session in a folder: the agent works there.
  Q_INVOKABLE void agentProjectSessionCreated(const QString& sessionId, const QString& folderPath);
  // An artifact card was opened: the detail sheet shows it.
  Q_INVOKABLE void openArtifact(const QString& id, const QVariantMap& artifact);
  // The button's press: the transcript scrolls to its end (when it is there).
  Q_INVOKABLE void scrollToBottomPressed();
  Q_INVOKABLE void chooseQuickPrompt(int index);
  Q_INVOKABLE void dismissQuickPrompts();
  // The app tour's own button: a new chat, ready for typing; the chat shown
  // stays when it holds what the user typed or sent.
  Q_INVOKABLE void appOnboardingPrimaryAction();
  // A tour ("app" or "agent") ended by its guide, which stored it as seen: its
  // sheet goes, and the app tour's own button leads into a new chat 0.2 s
  // later, once the sheet is gone.
  Q_INVOKABLE void onboardingFinished(const QString& kind, bool runPrimaryAction);

  // ---- drop and paste ----
  Q_INVOKABLE bool canAcceptDrop(const QStringList& formats) const;
  // The type of the image data a drop of these formats would use, or empty.
  Q_INVOKABLE QString imageFormat(const QStringList& formats) const;
  // A drop as the views receive it: file links, or image data of `format`.
  Q_INVOKABLE bool dropItems(const QList<QUrl>& urls, const QString& format, const QByteArray& data);
  bool handleDrop(const QMimeData& data);
  bool handlePaste(const QMimeData& data);
  bool pasteMonitorInstalled() const { return pasteMonitor_ != nullptr; }

  // The composer's files handed to the agent (a new id each).
  QList<AgentAttachment> agentAttachments() const;

 Q_SIGNALS:
  void windowTitleChanged();
  void layoutChanged();
  void agentPanelWidthChanged();
  void bootstrapChanged();
  // The composer's text field should take the keyboard focus now.
  void inputFocusRequested();
  // The transcript should scroll to its end (animated, forced).
  void scrollToBottomRequested();

 private:
  void installHandlers();
  void setupImagePasteMonitor();
  void installAgentAttachmentSource();
  void onNetworkAvailable();
  void onAuthenticationChanged();
  void onPendingChatId();
  void onShouldFocusInput();
  void onRuntimeChanged();
  void setBootstrap(bool running, bool done);
  bool storedFlag(const QString& key) const;
  bool runtimeReady() const;
  windowlayout::AgentState agentState() const;

  WindowSession* session_;
  DeepLinkHandler* deepLinks_;
  UserDefaults* defaults_;
  Clock* clock_;
  AgentParts agent_;
  std::function<QCoro::Task<void>()> loadProjects_;
  bool monitorPasteKeys_;
  std::unique_ptr<ChatViewModel> chat_;
  FileIntake* intake_ = nullptr;
  ComposerController* composer_ = nullptr;
  WindowSheets* sheets_ = nullptr;
  WindowNavigation* navigation_ = nullptr;
  PasteKeyMonitor* pasteMonitor_ = nullptr;
  std::shared_ptr<bool> startUpCancelled_;

  double agentPanelWidth_ = defaultAgentPanelWidth;
  bool lastHasBinaries_ = false;
  bool showScrollToBottom_ = false;
  bool textArrivingBelow_ = false;
  bool isInputFocused_ = false;
  bool isInputDropTargeted_ = false;
  double inputBarHeight_ = 0;
  bool isBootstrapping_ = false;
  bool didBootstrap_ = false;
};

}  // namespace zorva
