/*
 * Holds what is waiting in the composer: attached files, one picture to edit, the validation error
 * and the uploading flag. Besides the state it looks after the staged copies on disk, and most of
 * the care here goes into discarding a copy once and only when nothing still needs it. The
 * editImageOwned_ flag says whether the edit picture's copy belongs to this object. Methods that
 * can change whether anything is attached read hasAny() before and after, so that hasAnyChanged
 * fires only when the answer flips.
 */
#include "chatviewmodel/ComposerAttachments.h"

#include "chatviewmodel/AttachmentStaging.h"
#include "platform/Log.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace zorva {

ComposerAttachments::ComposerAttachments(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

ComposerAttachments::~ComposerAttachments() {
  // Copies waiting in a composer that is going away serve no one.
  for (const ChatFileAttachment& a : files_.items())
    if (a.localURL && a.localURL->isLocalFile()) staging::discard(a.localURL->toLocalFile());
  if (editImageOwned_ && editImageUrl_) staging::discard(*editImageUrl_);
}

// Setting the same address again returns early and so keeps both the copy and its ownership.
// Otherwise the old copy is discarded before the address is overwritten, since its path is read
// from there.
void ComposerAttachments::setEditImageUrl(const std::optional<QString>& url) {
  if (editImageUrl_ == url) return;
  const bool had = hasAny();
  // A pasted picture's copy serves only this preview.
  if (editImageOwned_ && editImageUrl_) staging::discard(*editImageUrl_);
  editImageOwned_ = false;
  editImageUrl_ = url;
  Q_EMIT editImageChanged();
  if (had != hasAny()) Q_EMIT hasAnyChanged();
}

void ComposerAttachments::setPastedEditImage(const QString& url) {
  setEditImageUrl(url);
  // Must follow setEditImageUrl, which resets the flag whenever the address changes.
  editImageOwned_ = true;
}

// Hands the duty of deleting the copy to the caller. ChatViewModel::sendMessage calls this before
// it clears the edit picture; otherwise that clearing would discard the file before it is
// uploaded.
bool ComposerAttachments::takeEditImageCopy() {
  const bool owned = editImageOwned_;
  editImageOwned_ = false;
  return owned;
}

// A snapshot in which missing optional values become empty strings. Ids are written without
// braces, a form QUuid::fromString also accepts when ChatViewModel::removeFileAttachmentById
// parses one.
QVariantList ComposerAttachments::filesVariant() const {
  QVariantList out;
  for (const ChatFileAttachment& a : files_.items())
    out.append(QVariantMap{{QStringLiteral("id"), a.id.toString(QUuid::WithoutBraces)},
                           {QStringLiteral("filename"), a.filename},
                           {QStringLiteral("fileSize"), QVariant::fromValue(a.fileSize)},
                           {QStringLiteral("formattedSize"), a.formattedSize()},
                           {QStringLiteral("mimeType"), a.mimeType.value_or(QString())},
                           {QStringLiteral("isImage"), a.category == FileTypeCategory::image},
                           {QStringLiteral("iconName"), a.iconName()},
                           {QStringLiteral("localURL"), a.localURL ? a.localURL->toString() : QString()}});
  return out;
}

bool ComposerAttachments::add(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType,
                              const QUrl& localURL, bool allowsMedia) {
  const FileValidationResult result = supportedfiletypes::validateFile(filename, fileSize, mimeType, allowsMedia);
  if (result.isValid()) {
    ChatFileAttachment a;
    // A fresh id per call lets the same file be attached twice and each entry be removed
    // separately.
    a.id = QUuid::createUuid();
    a.filename = filename;
    a.fileSize = fileSize;
    a.mimeType = mimeType;
    a.category = supportedfiletypes::getCategory(filename, mimeType);
    a.localURL = localURL;
    const bool had = hasAny();
    files_.append(a);
    Q_EMIT filesChanged();
    if (!had) Q_EMIT hasAnyChanged();
    setValidationError(std::nullopt);
    logLine(u"📎 [ChatViewModel] Added file attachment: %1, category: %2", filename, categoryName(a.category));
    return true;
  }
  const QString message = result.errorMessage().value_or(QString());
  logLine(u"❌ [ChatViewModel] File validation failed: %1", message);
  showValidationError(message);
  return false;
}

void ComposerAttachments::remove(const QUuid& id) {
  const bool had = hasAny();
  // Taken off the list first, so the sharing check below does not count the entry itself. With one
  // staged file attached twice, the first removal keeps the copy and the second discards it. An
  // unknown id discards nothing.
  const std::optional<ChatFileAttachment> removed = files_.remove(id);
  // The copy goes with it, unless something else still shows it (the same
  // staged file dropped again, or chosen as the picture to edit).
  if (removed && removed->localURL && removed->localURL->isLocalFile()) {
    const QUrl copy = *removed->localURL;
    const bool shared = std::any_of(files_.items().cbegin(), files_.items().cend(),
                                    [&](const ChatFileAttachment& a) { return a.localURL == copy; }) ||
                        (editImageUrl_ && QUrl(*editImageUrl_) == copy);
    if (!shared) staging::discard(copy.toLocalFile());
  }
  Q_EMIT filesChanged();
  if (had != hasAny()) Q_EMIT hasAnyChanged();
  logLine(u"📎 [ChatViewModel] Removed file attachment: %1", id.toString(QUuid::WithoutBraces).toUpper());
}

// Replaces the list without touching copies on disk. ChatViewModel::sendMessage relies on this: it
// empties the composer first, then uploads from those files and removes them itself.
void ComposerAttachments::setFiles(const QList<ChatFileAttachment>& list) {
  const bool had = hasAny();
  files_.setItems(list);
  Q_EMIT filesChanged();
  if (had != hasAny()) Q_EMIT hasAnyChanged();
}

void ComposerAttachments::setValidationError(const std::optional<QString>& text) {
  if (validationError_ == text) return;
  validationError_ = text;
  Q_EMIT validationErrorChanged();
}

void ComposerAttachments::showValidationError(const QString& message) {
  setValidationError(message);
  QPointer<ComposerAttachments> self(this);
  // Each message gets its own timer, matched by text. With A shown at 0 s and B at 2 s, the timer
  // at 3 s finds B and leaves it, and the one at 5 s clears it.
  clock_.schedule(std::chrono::seconds(3), this, [self, message] {
    // A newer, different message stays.
    if (self && self->validationError_ == message) self->setValidationError(std::nullopt);
  });
}

void ComposerAttachments::setUploading(bool on) {
  if (uploading_ == on) return;
  uploading_ = on;
  Q_EMIT uploadingChanged();
}

}  // namespace zorva
