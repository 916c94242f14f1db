/*
 * Resolves which artifact a detail sheet shows, derives its display state, and runs the copy, mail
 * and PDF actions on it. The input setters and the view model's signals lead to reevaluate(),
 * which recomputes artifact_, showable_ and isGenerating_ together and emits changed(); the
 * display getters read that result. cached_ keeps the last copy with enough text, for when the
 * transcript no longer offers one. Export and saving run as coroutines that reach the controller
 * through a QPointer and report by exportChanged(); a successful export sets pdfPath_, which
 * opening, revealing and saving need.
 */
#include "artifacts/ArtifactDetailController.h"

#include "artifacts/ArtifactExport.h"
#include "artifacts/ArtifactPresentation.h"
#include "chat/ChatService.h"
#include "chatviewmodel/ChatViewModel.h"
#include "designsystem/TextGraphemes.h"
#include "platform/FileReveal.h"
#include "platform/LinkOpener.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFailures.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace zorva::artifacts {

namespace {

const QString exportFailedText = QStringLiteral("Не удалось экспортировать PDF");

// messages() returns a reference, so the case without a view model needs a list that outlives the
// call.
const QList<ChatMessage>& noMessages() {
  static const QList<ChatMessage> empty;
  return empty;
}

// An empty map, or one that makes fromJson() throw, becomes nullopt, so a malformed value clears
// the initial artifact instead of throwing out of the property setter.
std::optional<Artifact> artifactFromVariant(const QVariantMap& map) {
  if (map.isEmpty()) return std::nullopt;
  try {
    return Artifact::fromJson(json::Object(QJsonObject::fromVariantMap(map)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString describe(const std::optional<Artifact>& a) {
  // The count of -1 keeps a missing artifact apart from one with empty text, which logs 0.
  if (!a) return QStringLiteral("id=nil, text.count=-1, kind=nil");
  return QStringLiteral("id=") + logSnippet(a->id) + QStringLiteral(", text.count=") +
         QString::number(design::graphemes(a->text).size()) + QStringLiteral(", kind=") + logSnippet(a->kind);
}

}  // namespace

std::optional<Artifact> findArtifactInMessages(const QList<ChatMessage>& messages, const QString& artifactId) {
  // The id pass takes the first match even when its text is empty, so an artifact that has only
  // begun to stream is not swapped for another. If two parts share the id, the earlier one wins.
  for (const ChatMessage& message : messages) {
    if (!message.content) continue;
    for (const MessageContent& part : *message.content)
      if (part.kind == MessageContent::Kind::artifact && part.artifact.id == artifactId) return part.artifact;
  }
  // The fallback walks messages and their parts backwards and skips empty texts: with text in
  // message 1 and an empty artifact in message 3, the one from message 1 is returned.
  for (auto m = messages.crbegin(); m != messages.crend(); ++m) {
    if (!m->content) continue;
    for (auto p = m->content->crbegin(); p != m->content->crend(); ++p)
      if (p->kind == MessageContent::Kind::artifact && !p->artifact.text.isEmpty()) return p->artifact;
  }
  return std::nullopt;
}

std::optional<Artifact> resolveArtifact(const QList<ChatMessage>& messages, const QString& artifactId,
                                        const std::optional<Artifact>& cached, const std::optional<Artifact>& initial) {
  if (auto found = findArtifactInMessages(messages, artifactId)) return found;
  if (cached) return cached;
  return initial;
}

bool isArtifactGenerating(const QList<ChatMessage>& messages, bool viewModelGenerating, const Artifact& artifact) {
  // The emptiness test must come before last(), which needs a non-empty list, and content is
  // optional even there.
  if (!viewModelGenerating || messages.isEmpty() || !messages.last().content) return false;
  for (const MessageContent& part : *messages.last().content)
    if (part.kind == MessageContent::Kind::artifact && part.artifact.id == artifact.id) return true;
  return false;
}

ArtifactDetailController::ArtifactDetailController(QObject* parent) : QObject(parent) {}

// viewModel_ is a QPointer, so once the view model is destroyed this falls back to the empty list
// instead of a dangling one.
const QList<ChatMessage>& ArtifactDetailController::messages() const {
  return viewModel_ ? viewModel_->messages() : noMessages();
}

void ArtifactDetailController::setArtifactId(const QString& id) {
  if (id == artifactId_) return;
  artifactId_ = id;
  // Directly connected listeners of inputsChanged() run before reevaluate() and still read the
  // previous artifact; changed() then announces the new one.
  Q_EMIT inputsChanged();
  reevaluate();
}

QVariantMap ArtifactDetailController::initialArtifactVariant() const {
  return initial_ ? initial_->toJson().toVariantMap() : QVariantMap();
}

void ArtifactDetailController::setInitialArtifact(const QVariantMap& artifact) {
  // The argument is an optional here, which selects the other overload and so does not recurse.
  setInitialArtifact(artifactFromVariant(artifact));
}

void ArtifactDetailController::setInitialArtifact(const std::optional<Artifact>& artifact) {
  if (artifact == initial_) return;
  initial_ = artifact;
  Q_EMIT inputsChanged();
  reevaluate();
}

QObject* ArtifactDetailController::viewModelObject() const { return viewModel_; }

void ArtifactDetailController::setViewModel(QObject* object) {
  // The cast gives null for a null object and for one of another type, so either detaches the
  // current view model.
  auto* viewModel = qobject_cast<ChatViewModel*>(object);
  if (viewModel == viewModel_) return;
  // Without this the previous view model would go on triggering reevaluate() after being replaced.
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  viewModel_ = viewModel;
  if (viewModel_) {
    QAbstractItemModel* model = viewModel_->messagesModel();
    // Changes to rows or to the generating state only recompute the result; a change of the
    // message count also refreshes cached_.
    const auto again = [this] { reevaluate(); };
    connections_ << connect(model, &QAbstractItemModel::dataChanged, this, again)
                 << connect(model, &QAbstractItemModel::modelReset, this, again)
                 << connect(model, &QAbstractItemModel::rowsInserted, this, again)
                 << connect(model, &QAbstractItemModel::rowsRemoved, this, again)
                 << connect(viewModel_, &ChatViewModel::isGeneratingChanged, this, again)
                 << connect(viewModel_->messagesModel(), &ChatMessageListModel::countChanged, this,
                            [this] { messageCountChanged(); });
    // Starting from the current size means that only a later change of the count refreshes
    // cached_.
    lastMessageCount_ = static_cast<int>(viewModel_->messages().size());
  }
  Q_EMIT inputsChanged();
  reevaluate();
}

// A missing or too short candidate leaves the earlier copy in place, so an artifact that restarts
// with empty text cannot wipe out a good one.
void ArtifactDetailController::cacheIfShowable(const std::optional<Artifact>& candidate) {
  if (candidate && hasShowableText(*candidate)) cached_ = candidate;
}

void ArtifactDetailController::messageCountChanged() {
  const int count = static_cast<int>(messages().size());
  if (count == lastMessageCount_) return;
  lastMessageCount_ = count;
  // This searches the transcript itself because artifact_ may be the cached or initial copy. If
  // the count drops from 2 to 0, nothing is found, cached_ stays, and reevaluate() can still show
  // it.
  cacheIfShowable(findArtifactInMessages(messages(), artifactId_));
  reevaluate();
}

// The order matters: showable_ and isGenerating_ are derived from the artifact_ just resolved.
// changed() is emitted on each call, even when the result is the same.
void ArtifactDetailController::reevaluate() {
  const QList<ChatMessage>& all = messages();
  artifact_ = resolveArtifact(all, artifactId_, cached_, initial_);
  showable_ = artifact_ && hasShowableText(*artifact_);
  // The check gets the resolved artifact, not artifactId_, so an artifact found by the
  // newest-with-text fallback under another id can still count as streaming.
  isGenerating_ = artifact_ && isArtifactGenerating(all, viewModel_ && viewModel_->isGenerating(), *artifact_);
  Q_EMIT changed();
}

QString ArtifactDetailController::phase() const {
  if (!artifact_) return QStringLiteral("loading");
  // Too little text outranks streaming: an artifact being generated is "skeleton" at 9 characters
  // and turns "live" at 10.
  if (!showable_) return QStringLiteral("skeleton");
  return isGenerating_ ? QStringLiteral("live") : QStringLiteral("static");
}

QVariantMap ArtifactDetailController::artifactVariant() const {
  return artifact_ ? artifact_->toJson().toVariantMap() : QVariantMap();
}

QString ArtifactDetailController::title() const { return artifact_ ? displayTitle(*artifact_) : QString(); }
QString ArtifactDetailController::kindLabel() const { return artifact_ ? displayKind(artifact_->kind) : QString(); }
QString ArtifactDetailController::iconAsset() const { return artifact_ ? iconAssetName(artifact_->kind) : QString(); }
QString ArtifactDetailController::liveText() const { return artifact_ ? liveSource(*artifact_) : QString(); }
// The namespace prefix is needed because the member of the same name hides the free function.
QString ArtifactDetailController::liveIdentity() const { return artifact_ ? artifacts::liveIdentity(*artifact_) : QString(); }
QString ArtifactDetailController::staticText() const { return artifact_ ? staticSource(*artifact_) : QString(); }
QString ArtifactDetailController::staticIdentity() const {
  return artifact_ ? artifacts::staticIdentity(*artifact_) : QString();
}

void ArtifactDetailController::appeared() {
  logLine(u"🔍 [ArtifactDetail] onAppear: artifactId=%1", logSnippet(artifactId_));
  logLine(u"🔍 [ArtifactDetail] initialArtifact: %1", describe(initial_));
  if (artifact_) {
    logLine(u"🔍 [ArtifactDetail] computed artifact: %1", describe(artifact_));
    logLine(u"🔍 [ArtifactDetail] isLoading=%1, isGenerating=%2", !showable_, isGenerating_);
  } else {
    logLine(QStringLiteral("🔍 [ArtifactDetail] computed artifact is NIL"));
  }
  // Keeps what the sheet opened with, so it can still be shown if the transcript later loses it.
  cacheIfShowable(artifact_);
}

void ArtifactDetailController::copyContent() {
  if (!artifact_) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(artifact_->text);
}

bool ArtifactDetailController::shareTextByMail() {
  if (!artifact_) return false;
  QUrl mail = LinkOpener::mailWithBody(artifact_->text);
  // The limit applies to the encoded link, which is longer than the text: a Cyrillic letter is two
  // UTF-8 bytes and six characters once percent-encoded, so 16,667 of them already exceed 100000.
  if (mail.toEncoded().size() > maxMailLinkBytes) {
    // The link is handed to the mail program on its command line, which
    // takes only so much: the whole text goes through the clipboard instead.
    QGuiApplication::clipboard()->setText(artifact_->text);
    mail = LinkOpener::mailWithBody(QStringLiteral("Текст слишком длинный для письма: он скопирован в буфер обмена, вставьте его сюда."));
  }
  return LinkOpener::open(mail);
}

void ArtifactDetailController::setShowShareSheet(bool show) {
  if (show == showShareSheet_) return;
  showShareSheet_ = show;
  Q_EMIT exportChanged();
}

void ArtifactDetailController::exportPdf() {
  // The flag blocks a second export while one runs, so each way out below has to reset it and emit
  // exportChanged().
  if (isDownloadingPDF_ || !artifact_) return;
  isDownloadingPDF_ = true;
  exportError_.clear();
  Q_EMIT exportChanged();
  // The export works on copies of the artifact and chat id taken now; a later reevaluate() or
  // change of chat does not alter what is written.
  const Artifact artifact = *artifact_;
  std::optional<qint64> chatId;
  if (viewModel_ && viewModel_->activeChat()) chatId = viewModel_->activeChat()->id;
  QString folder = exportFolder_;
  if (folder.isEmpty()) {
    const auto made = exportFolder();
    if (!made) {
      logLine(QStringLiteral("❌ [ArtifactPDF] Failed: no private folder for exports"));
      exportError_ = exportFailedText;
      isDownloadingPDF_ = false;
      Q_EMIT exportChanged();
      return;
    }
    folder = *made;
  }
  // The coroutine holds the service by reference across its suspensions, so a service given to
  // setChatService() must outlive a running export.
  ChatService& service = service_ ? *service_ : ChatService::shared();
  QPointer<ArtifactDetailController> self(this);
  // The lambda captures nothing and takes everything as parameters: a coroutine copies those into
  // its frame, while captures would die with this temporary lambda.
  [](QPointer<ArtifactDetailController> self, Artifact artifact, std::optional<qint64> chatId, ChatService& service,
     QString folder) -> QCoro::Task<void> {
    std::optional<QString> path;
    try {
      path = co_await exportArtifactPdf(artifact, chatId, service, folder);
    } catch (const std::exception& e) {
      logLine(u"❌ [ArtifactPDF] Failed: %1", QString::fromUtf8(e.what()));
    }
    // The controller may have been destroyed during the wait, so no member may be touched before
    // this check.
    if (!self) co_return;
    if (path) {
      self->pdfPath_ = *path;
      // The save status described the previous export, so it is reset along with the new path.
      self->saveStatus_.clear();
      self->saveFailed_ = false;
      self->showShareSheet_ = true;
    } else {
      self->exportError_ = exportFailedText;
    }
    self->isDownloadingPDF_ = false;
    Q_EMIT self->exportChanged();
  }(self, artifact, chatId, service, folder);
}

void ArtifactDetailController::openExportedFile() {
  if (!pdfPath_.isEmpty()) openLocalFile(pdfPath_);
}

void ArtifactDetailController::revealExportedFile() {
  if (!pdfPath_.isEmpty()) revealInFileManager(pdfPath_);
}

void ArtifactDetailController::saveExportedFileAs(const QString& path) {
  if (pdfPath_.isEmpty() || path.isEmpty()) return;
  saveStatus_.clear();
  saveFailed_ = false;
  Q_EMIT exportChanged();
  [](QPointer<ArtifactDetailController> self, QString from, QString to) -> QCoro::Task<void> {
    // Runs on a background thread and therefore captures only the two paths, not the controller.
    // An empty result means success, anything else is the text to show.
    auto copy = [from, to]() -> QString {
      QFile source(from);
      if (!source.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("❌ [ArtifactPDF] The exported file could not be read again"));
        return exportFailedText;
      }
      try {
        writeFileAtomically(to, source.readAll());
        return {};
      } catch (const FileError& e) {
        return saveFailureText(e, QStringLiteral("ArtifactPDF"));
      }
    };
    const QString error = co_await runInBackground(std::move(copy));
    if (!self) co_return;
    self->saveFailed_ = !error.isEmpty();
    self->saveStatus_ = error.isEmpty() ? QStringLiteral("Сохранено") : error;
    Q_EMIT self->exportChanged();
  }(this, pdfPath_, path);
}

}  // namespace zorva::artifacts
