#pragma once

#include "chat/ChatRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace zorva {

class ChatService;
class ChatViewModel;

namespace artifacts {

// Which artifact the detail sheet shows, given the transcript: the one opened
// by id; else the newest artifact with text (so the sheet follows an answer
// whose artifact id changed while streaming); else the last copy worth
// showing; else what the card had.
std::optional<Artifact> findArtifactInMessages(const QList<ChatMessage>& messages, const QString& artifactId);
std::optional<Artifact> resolveArtifact(const QList<ChatMessage>& messages, const QString& artifactId,
                                        const std::optional<Artifact>& cached, const std::optional<Artifact>& initial);

// An artifact streams only while an answer is generating and the last message holds it.
bool isArtifactGenerating(const QList<ChatMessage>& messages, bool viewModelGenerating, const Artifact& artifact);

// The state behind the artifact detail sheet: resolution, body form, the
// artifact menu (copy, share, PDF export) and the export's progress.
class ArtifactDetailController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString artifactId READ artifactId WRITE setArtifactId NOTIFY inputsChanged)
  Q_PROPERTY(QVariantMap initialArtifact READ initialArtifactVariant WRITE setInitialArtifact NOTIFY inputsChanged)
  Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModel NOTIFY inputsChanged)

  Q_PROPERTY(bool hasArtifact READ hasArtifact NOTIFY changed)
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  Q_PROPERTY(QVariantMap artifact READ artifactVariant NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
  Q_PROPERTY(QString iconAsset READ iconAsset NOTIFY changed)
  Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
  Q_PROPERTY(bool showsActivity READ showsActivity NOTIFY changed)
  Q_PROPERTY(bool showsMenu READ showsMenu NOTIFY changed)
  Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
  Q_PROPERTY(QString liveIdentity READ liveIdentity NOTIFY changed)
  Q_PROPERTY(QString staticText READ staticText NOTIFY changed)
  Q_PROPERTY(QString staticIdentity READ staticIdentity NOTIFY changed)

  Q_PROPERTY(bool isDownloadingPDF READ isDownloadingPDF NOTIFY exportChanged)
  Q_PROPERTY(QString pdfPath READ pdfPath NOTIFY exportChanged)
  Q_PROPERTY(bool showShareSheet READ showShareSheet WRITE setShowShareSheet NOTIFY exportChanged)
  // Why the last export failed, until the next one starts.
  Q_PROPERTY(QString exportError READ exportError NOTIFY exportChanged)
  // How the last copy of the export to a chosen place went: "Сохранено" or
  // why not, until the next one starts; saveFailed tells which.
  Q_PROPERTY(QString saveStatus READ saveStatus NOTIFY exportChanged)
  Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY exportChanged)

 public:
  explicit ArtifactDetailController(QObject* parent = nullptr);

  // The export's service and target folder; tests point them elsewhere.
  void setChatService(ChatService* service) { service_ = service; }
  void setExportFolder(const QString& folder) { exportFolder_ = folder; }

  QString artifactId() const { return artifactId_; }
  void setArtifactId(const QString& id);
  QVariantMap initialArtifactVariant() const;
  void setInitialArtifact(const QVariantMap& artifact);
  void setInitialArtifact(const std::optional<Artifact>& artifact);
  QObject* viewModelObject() const;
  void setViewModel(QObject* viewModel);

  const std::optional<Artifact>& artifact() const { return artifact_; }
  bool hasArtifact() const { return artifact_.has_value(); }
  // "loading" (nothing resolved), "skeleton" (fewer than ten characters),
  // "live" (streaming) or "static".
  QString phase() const;
  QVariantMap artifactVariant() const;
  QString title() const;
  QString kindLabel() const;
  QString iconAsset() const;
  bool isGenerating() const { return isGenerating_; }
  bool showsActivity() const { return artifact_ && (isGenerating_ || !showable_); }
  bool showsMenu() const { return artifact_ && showable_; }
  QString liveText() const;
  QString liveIdentity() const;
  QString staticText() const;
  QString staticIdentity() const;

  bool isDownloadingPDF() const { return isDownloadingPDF_; }
  QString pdfPath() const { return pdfPath_; }
  bool showShareSheet() const { return showShareSheet_; }
  void setShowShareSheet(bool show);
  QString exportError() const { return exportError_; }
  QString saveStatus() const { return saveStatus_; }
  bool saveFailed() const { return saveFailed_; }

  // The sheet came on screen: logs what it resolved and keeps a copy.
  Q_INVOKABLE void appeared();
  Q_INVOKABLE void copyContent();
  // Opens a new message of the mail program holding the text; true when the
  // desktop took the link. A text too long for a link goes to the clipboard,
  // and the message says so.
  static constexpr qsizetype maxMailLinkBytes = 100000;
  Q_INVOKABLE bool shareTextByMail();
  Q_INVOKABLE void exportPdf();
  Q_INVOKABLE void openExportedFile();
  Q_INVOKABLE void revealExportedFile();
  // Copies the exported file to `path`, chosen in the save dialog (which
  // asked before replacing), off the window's thread.
  Q_INVOKABLE void saveExportedFileAs(const QString& path);

 Q_SIGNALS:
  void inputsChanged();
  void changed();
  void exportChanged();

 private:
  void reevaluate();
  void messageCountChanged();
  void cacheIfShowable(const std::optional<Artifact>& candidate);
  const QList<ChatMessage>& messages() const;

  QString artifactId_;
  std::optional<Artifact> initial_;
  std::optional<Artifact> cached_;
  QPointer<ChatViewModel> viewModel_;
  QList<QMetaObject::Connection> connections_;
  int lastMessageCount_ = 0;

  std::optional<Artifact> artifact_;
  bool showable_ = false;
  bool isGenerating_ = false;

  ChatService* service_ = nullptr;
  QString exportFolder_;
  bool isDownloadingPDF_ = false;
  QString pdfPath_;
  bool showShareSheet_ = false;
  QString exportError_;
  QString saveStatus_;
  bool saveFailed_ = false;
};

}  // namespace artifacts
}  // namespace zorva
