#pragma once

#include "chat/SupportedFileTypes.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <optional>

namespace zorva {

// The files waiting in the composer, in the order added. Adding or removing
// one file inserts or removes one row, so the preview row builds only what
// changed; a send or a hand-over to the agent empties it at once.
class PendingAttachmentsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    FilenameRole,
    IsImageRole,
    IconNameRole,
    LocalURLRole,
    FileSizeRole,
    FormattedSizeRole,
    MimeTypeRole,
  };

  explicit PendingAttachmentsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<ChatFileAttachment>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }

  void append(const ChatFileAttachment& attachment);
  // The removed attachment; none when no row has that id.
  std::optional<ChatFileAttachment> remove(const QUuid& id);
  // Replaces the whole list (one reset).
  void setItems(const QList<ChatFileAttachment>& items);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<ChatFileAttachment> items_;
};

}  // namespace zorva
