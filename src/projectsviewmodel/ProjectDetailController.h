#pragma once

#include "projects/ProjectRecords.h"
#include "projectsviewmodel/ProjectListModel.h"
#include "projectsviewmodel/ProjectsViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class ChatService;
class ChatViewModel;

// The state and operations of one project's page: its working copy of the
// project (which follows the view model's list and its refreshed project, so
// documents that were added or removed show at once), the documents with
// their token bar, the uploads started from the picker or a drop, and the
// renaming and deletion of the project's chats. One per page.
class ProjectDetailController : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::ProjectsViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  // The project the page is made for; afterwards the page works on currentProject.
  Q_PROPERTY(QVariantMap project READ projectVariant WRITE setProjectVariant NOTIFY currentProjectChanged)
  Q_PROPERTY(QVariantMap currentProject READ currentProjectVariant NOTIFY currentProjectChanged)
  Q_PROPERTY(qint64 projectId READ projectId NOTIFY currentProjectChanged)
  Q_PROPERTY(QString projectName READ projectName NOTIFY currentProjectChanged)
  Q_PROPERTY(bool hasInstructions READ hasInstructions NOTIFY currentProjectChanged)
  Q_PROPERTY(zorva::ProjectDocumentListModel* documents READ documents CONSTANT)
  Q_PROPERTY(bool isUploadingFile READ isUploadingFile NOTIFY isUploadingFileChanged)
  Q_PROPERTY(bool showsNoFilesText READ showsNoFilesText NOTIFY filesStateChanged)
  Q_PROPERTY(bool showsTokenBar READ showsTokenBar NOTIFY currentProjectChanged)
  Q_PROPERTY(double tokenBarFraction READ tokenBarFraction NOTIFY currentProjectChanged)
  Q_PROPERTY(bool tokenBarWarning READ tokenBarWarning NOTIFY currentProjectChanged)
  Q_PROPERTY(QString tokenBarText READ tokenBarText NOTIFY currentProjectChanged)

 public:
  explicit ProjectDetailController(QObject* parent = nullptr);

  ProjectsViewModel* viewModel() const { return viewModel_; }
  void setViewModel(ProjectsViewModel* viewModel);
  // The chat service the page renames and deletes chats with (default: the shared one).
  void setChatService(ChatService* service) { chatService_ = service; }

  QVariantMap projectVariant() const { return currentProjectVariant(); }
  void setProjectVariant(const QVariantMap& map);
  void setProject(const Project& project);
  const std::optional<Project>& currentProject() const { return currentProject_; }
  QVariantMap currentProjectVariant() const;
  qint64 projectId() const { return currentProject_ ? currentProject_->id : 0; }
  QString projectName() const { return currentProject_ ? currentProject_->name : QString(); }
  bool hasInstructions() const;
  ProjectDocumentListModel* documents() { return &documents_; }
  bool isUploadingFile() const { return uploadTasks_ > 0; }
  bool showsNoFilesText() const;
  qint64 totalTokens() const;
  bool showsTokenBar() const { return totalTokens() >= 1; }
  double tokenBarFraction() const;
  bool tokenBarWarning() const;
  QString tokenBarText() const;

  // ---- operations ----
  // The page came on screen: its project's chats load (cache first).
  Q_INVOKABLE void appeared();
  QCoro::Task<void> renameChat(Chat chat, QString newName);
  QCoro::Task<void> deleteChat(Chat chat);
  Q_INVOKABLE void renameChatById(qint64 chatId, const QString& newName);
  Q_INVOKABLE void deleteChatById(qint64 chatId);
  // From the picker: one task that sends the files one after another, each
  // filed under its own name.
  QCoro::Task<void> uploadFiles(QList<QUrl> urls);
  Q_INVOKABLE void uploadPickedFiles(const QList<QUrl>& urls);
  // From a drop: each local file gets its own upload; anything else is skipped.
  Q_INVOKABLE int uploadDroppedFiles(const QList<QUrl>& urls);
  // From the files sheet: one upload per file, started at once.
  Q_INVOKABLE void uploadFilesFromSheet(const QList<QUrl>& urls);
  Q_INVOKABLE void deleteDocument(qint64 documentId);
  // Only http and https links are handed to the desktop.
  Q_INVOKABLE bool openDocument(const QString& url);
  static bool mayOpenDocument(const QUrl& url);
  // The instructions sheet saved: the page shows what the service returned.
  Q_INVOKABLE void applyUpdatedProject(const QVariantMap& project);

  // Opening a chat and starting one leave the projects section; the window
  // switches to its chats when these succeed.
  // `chatViewModel` is the window's ChatViewModel; both return whether they
  // could act.
  Q_INVOKABLE bool openChat(QObject* chatViewModel, qint64 chatId);
  Q_INVOKABLE bool startChat(QObject* chatViewModel);

 Q_SIGNALS:
  void viewModelChanged();
  void currentProjectChanged();
  void isUploadingFileChanged();
  void filesStateChanged();

 private:
  void followList();
  void followSelected();
  void replaceCurrent(const Project& project);
  std::optional<Chat> chatById(qint64 chatId) const;
  void beginUpload();
  void endUpload();

  QPointer<ProjectsViewModel> viewModel_;
  ChatService* chatService_ = nullptr;
  std::optional<Project> currentProject_;
  ProjectDocumentListModel documents_;
  int uploadTasks_ = 0;
  QList<QMetaObject::Connection> connections_;
};

// The create sheet's form: the typed name and description, whether
// "Создать" may be pressed, and the creation itself.
class CreateProjectForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::ProjectsViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
 public:
  explicit CreateProjectForm(QObject* parent = nullptr);

  ProjectsViewModel* viewModel() const { return viewModel_; }
  void setViewModel(ProjectsViewModel* vm) {
    viewModel_ = vm;
    Q_EMIT viewModelChanged();
  }
  QString name() const { return name_; }
  void setName(const QString& name);
  QString description() const { return description_; }
  void setDescription(const QString& description);
  bool canSave() const;
  bool isSaving() const { return saving_ > 0; }

  QCoro::Task<std::optional<Project>> create();
  Q_INVOKABLE void submit();

 Q_SIGNALS:
  void viewModelChanged();
  void nameChanged();
  void descriptionChanged();
  void isSavingChanged();
  void created(const QVariantMap& project);

 private:
  QPointer<ProjectsViewModel> viewModel_;
  QString name_;
  QString description_;
  int saving_ = 0;
};

// The instructions sheet's form: the edited text, whether it differs from
// the stored instructions, the token estimate and the save.
class ProjectInstructionsForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::ProjectsViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
  Q_PROPERTY(QVariantMap project READ projectVariant WRITE setProjectVariant NOTIFY projectChanged)
  Q_PROPERTY(QString projectName READ projectName NOTIFY projectChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY textChanged)
  Q_PROPERTY(qint64 tokenEstimate READ tokenEstimate NOTIFY textChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
 public:
  explicit ProjectInstructionsForm(QObject* parent = nullptr);

  ProjectsViewModel* viewModel() const { return viewModel_; }
  void setViewModel(ProjectsViewModel* vm) {
    viewModel_ = vm;
    Q_EMIT viewModelChanged();
  }
  QVariantMap projectVariant() const;
  // Takes the project and starts the text from its instructions.
  void setProjectVariant(const QVariantMap& map);
  void setProject(const Project& project);
  QString projectName() const { return project_ ? project_->name : QString(); }
  QString text() const { return text_; }
  void setText(const QString& text);
  bool hasChanges() const;
  qint64 tokenEstimate() const;
  bool isSaving() const { return saving_ > 0; }

  QCoro::Task<std::optional<Project>> save();
  Q_INVOKABLE void submit();

 Q_SIGNALS:
  void viewModelChanged();
  void projectChanged();
  void textChanged();
  void isSavingChanged();
  void saved(const QVariantMap& project);

 private:
  QPointer<ProjectsViewModel> viewModel_;
  std::optional<Project> project_;
  QString text_;
  int saving_ = 0;
};

}  // namespace zorva
