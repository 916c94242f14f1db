#pragma once

#include "chat/SupportedFileTypes.h"
#include "chatviewmodel/PendingAttachmentsModel.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <optional>

namespace zorva {

// What the composer of one chat screen holds besides its text: the files
// waiting to go out (each a staged copy, see AttachmentStaging.h), the picture
// to edit and the message of a refused or failed file. A staged copy that
// serves nothing any more is removed: when its file leaves the composer
// (unless the same copy is still shown), and when the composer goes away.
class ComposerAttachments : public QObject {
  Q_OBJECT
 public:
  explicit ComposerAttachments(Clock& clock, QObject* parent = nullptr);
  ~ComposerAttachments() override;

  // ---- the picture to edit ----
  const std::optional<QString>& editImageUrl() const { return editImageUrl_; }
  void setEditImageUrl(const std::optional<QString>& url);
  // A pasted picture (its staged copy, ours to remove) becomes the one to edit.
  void setPastedEditImage(const QString& url);
  // A send takes the picture: whether its staged copy is ours to remove once
  // it has gone up. The composer no longer removes it.
  bool takeEditImageCopy();

  // ---- files ----
  PendingAttachmentsModel* model() { return &files_; }
  const QList<ChatFileAttachment>& files() const { return files_.items(); }
  QVariantList filesVariant() const;
  // Whether the file was taken; a refused file's message shows for 3 s.
  // Video and audio are taken only when `allowsMedia`.
  bool add(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType, const QUrl& localURL,
           bool allowsMedia);
  // Removes the file and its staged copy.
  void remove(const QUuid& id);
  // Replaces the list; the copies of files dropped here are the caller's.
  void setFiles(const QList<ChatFileAttachment>& list);
  bool hasAny() const { return files_.count() > 0 || editImageUrl_.has_value(); }

  // ---- the message of a refused or failed file ----
  const std::optional<QString>& validationError() const { return validationError_; }
  void setValidationError(const std::optional<QString>& text);
  // Shows the message for 3 s (a newer, different message stays).
  void showValidationError(const QString& message);

  bool isUploading() const { return uploading_; }
  void setUploading(bool on);

 Q_SIGNALS:
  void editImageChanged();
  void filesChanged();
  // Whether anything is attached changed.
  void hasAnyChanged();
  void validationErrorChanged();
  void uploadingChanged();

 private:
  Clock& clock_;
  std::optional<QString> editImageUrl_;
  // The edit image is a pasted picture whose staged copy is ours to remove.
  bool editImageOwned_ = false;
  PendingAttachmentsModel files_;
  std::optional<QString> validationError_;
  bool uploading_ = false;
};

}  // namespace zorva
