#pragma once

#include "agent/AgentSessionRecords.h"
#include "agentviewmodel/KeyedRowsModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentSessionStore;
class AgentUpdater;
class AgentViewModel;

// What the installing state says of a download: decimal megabytes on disk
// and expected, and the share done, which stops at 0.99 until the download
// phase ends.
struct DownloadFigures {
  double downloadedMB = 0;
  double totalMB = 400;
  double fraction = 0;

  // A measurement of `size` bytes of an expected `total`; none while there is
  // nothing to measure (no expected size, nothing on disk yet).
  static std::optional<DownloadFigures> measure(qint64 size, qint64 total);
  // "Скачивание... 150 / 401 МБ", or "Подготовка..." before any byte.
  QString text() const;
  // The share as a whole percentage: "37%".
  QString percentText() const;
};

// The agent section's screen as its views read it: which of its states it
// shows (setup with no runtime, installing while an install or update runs,
// else the conversation with its welcome or its messages), the update banner,
// the install's progress texts, the chips of sessions generating in the
// background, and the screen's own composer (text, files, send and stop) over
// the window's AgentViewModel. Installing starts the runtime updater's
// download and installation.
class AgentScreen : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("agentviewmodel/AgentViewModel.h")
  Q_MOC_INCLUDE("agent/AgentUpdater.h")
  Q_MOC_INCLUDE("agent/AgentSessionStore.h")
  Q_PROPERTY(zorva::AgentViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  // The runtime updater and session store it follows; none: the app's shared ones.
  Q_PROPERTY(zorva::AgentUpdater* updater READ updaterOrNull WRITE setUpdater NOTIFY stateChanged)
  Q_PROPERTY(zorva::AgentSessionStore* sessionStore READ sessionStoreOrNull WRITE setSessionStore NOTIFY stateChanged)
  Q_PROPERTY(zorva::AgentScreen::State state READ state NOTIFY stateChanged)
  Q_PROPERTY(bool showBanner READ showBanner NOTIFY stateChanged)
  Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY stateChanged)
  Q_PROPERTY(QString versionSummary READ versionSummary NOTIFY stateChanged)
  // Why the last installation or update failed, until the next one starts:
  // on the setup screen after a first install, on the banner after an update.
  Q_PROPERTY(QString updateError READ updateError NOTIFY stateChanged)
  // The installing state: the download phase (measured figures) or the install phase.
  Q_PROPERTY(bool installPhase READ installPhase NOTIFY progressChanged)
  Q_PROPERTY(QString installText READ installText NOTIFY progressChanged)
  Q_PROPERTY(QString downloadText READ downloadText NOTIFY progressChanged)
  Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY progressChanged)
  Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)
  // Rows {key: session id, symbol, label, clock}, one per session generating
  // in the background; their clocks move once a second.
  Q_PROPERTY(zorva::KeyedRowsModel* backgroundTasks READ backgroundTasks CONSTANT)
  // The composer's files: rows {key: id, filename, iconName}.
  Q_PROPERTY(zorva::KeyedRowsModel* attachments READ attachments CONSTANT)
  // Where the session history that could not be read was kept, until the
  // user closes the notice; empty otherwise.
  Q_PROPERTY(QString unreadableHistoryFile READ unreadableHistoryFile NOTIFY historyNoticeChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY composerChanged)
  Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY composerChanged)

 public:
  enum class State { Setup, Installing, Conversation };
  Q_ENUM(State)

  explicit AgentScreen(QObject* parent = nullptr);
  ~AgentScreen() override;

  AgentUpdater* updaterOrNull() const;
  void setUpdater(AgentUpdater* updater);
  AgentSessionStore* sessionStoreOrNull() const;
  void setSessionStore(AgentSessionStore* store);

  AgentViewModel* viewModel() const;
  void setViewModel(AgentViewModel* viewModel);

  State state() const;
  bool showBanner() const;
  bool showWelcome() const;
  QString versionSummary() const;
  QString updateError() const;
  bool installPhase() const;
  QString installText() const;
  QString downloadText() const;
  double downloadFraction() const { return figures_.fraction; }
  QString percentText() const;
  KeyedRowsModel* backgroundTasks() { return &backgroundTasks_; }
  KeyedRowsModel* attachments() { return &attachments_; }
  bool canSend() const;
  bool isGenerating() const;
  QString unreadableHistoryFile() const;

  // The screen came into view: the active session is shown again, the
  // installed version is read and, with a runtime in place, updates are looked for.
  Q_INVOKABLE void appear();
  // Installs the runtime, or updates it; the state turns to installing at once.
  Q_INVOKABLE void install();
  // A background chip was pressed: its session becomes the active one.
  Q_INVOKABLE void openSession(const QString& sessionId);

  Q_INVOKABLE void send();
  Q_INVOKABLE void stop();
  // Files chosen in the composer's dialog (local files only, folders skipped).
  Q_INVOKABLE void addFiles(const QList<QUrl>& urls);
  Q_INVOKABLE void removeFile(const QString& id);
  Q_INVOKABLE void dismissHistoryNotice();

 Q_SIGNALS:
  void viewModelChanged();
  void stateChanged();
  void progressChanged();
  void composerChanged();
  void historyNoticeChanged();

 private:
  AgentUpdater& updater() const;
  AgentSessionStore* store() const;
  void watchStore();
  void connectUpdater() const;
  void measure();
  void refreshBackgroundTasks();
  void refreshAttachments();
  QCoro::Task<void> runInstall();
  QCoro::Task<void> checkAfterReading();
  QCoro::Task<void> importFiles(QList<QUrl> urls);

  QPointer<AgentViewModel> viewModel_;
  QPointer<AgentUpdater> updater_;
  QPointer<AgentSessionStore> store_;
  QPointer<AgentSessionStore> watchedStore_;
  QMetaObject::Connection watchedStoreConnection_;
  QList<QMetaObject::Connection> connections_;
  QList<QMetaObject::Connection> updaterConnections_;
  mutable QPointer<AgentUpdater> connectedUpdater_;
  // The last measurement of the download (it keeps its values between installs).
  DownloadFigures figures_;
  KeyedRowsModel backgroundTasks_;
  QTimer chipClock_;
  KeyedRowsModel attachments_;
  QList<AgentAttachment> files_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorva
