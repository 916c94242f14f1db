/*
 * Keeps the list of attachments and presents it as a flat Qt list model. Changes go through
 * append, remove and setItems, which wrap the edit of the list in the matching begin and end calls
 * and then announce a changed count, so views and the count property stay in step with the rows.
 */
#include "chatviewmodel/PendingAttachmentsModel.h"

namespace zorva {

PendingAttachmentsModel::PendingAttachmentsModel(QObject* parent) : QAbstractListModel(parent) {}

int PendingAttachmentsModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children; without the zero, a tree-aware view would find the whole list again
  // under each row.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PendingAttachmentsModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes of another model or out of range before at(), which requires a valid position.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ChatFileAttachment& a = items_.at(index.row());
  switch (role) {
    case IdRole: return a.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case FilenameRole: return a.filename;
    case IsImageRole: return a.category == FileTypeCategory::image;
    case IconNameRole: return a.iconName();
    // A missing address reads as an empty string, not as an invalid variant; the MIME type does
    // the same.
    case LocalURLRole: return a.localURL ? a.localURL->toString() : QString();
    case FileSizeRole: return QVariant::fromValue(a.fileSize);
    case FormattedSizeRole: return a.formattedSize();
    case MimeTypeRole: return a.mimeType.value_or(QString());
    default: return {};
  }
}

QHash<int, QByteArray> PendingAttachmentsModel::roleNames() const {
  // Replaces the base class's names instead of extending them, so delegates reach the filename as
  // "filename", not "display".
  return {{IdRole, "attachmentId"},
          {FilenameRole, "filename"},
          {IsImageRole, "isImage"},
          {IconNameRole, "iconName"},
          {LocalURLRole, "localURL"},
          {FileSizeRole, "fileSize"},
          {FormattedSizeRole, "formattedSize"},
          {MimeTypeRole, "mimeType"}};
}

void PendingAttachmentsModel::append(const ChatFileAttachment& attachment) {
  // The old count is the new row's index, and it must be announced before the list grows.
  const int row = count();
  beginInsertRows({}, row, row);
  items_.append(attachment);
  endInsertRows();
  Q_EMIT countChanged();
}

std::optional<ChatFileAttachment> PendingAttachmentsModel::remove(const QUuid& id) {
  // Ids are not checked for duplicates on append; if two rows share one, the first goes.
  const auto at = std::find_if(items_.cbegin(), items_.cend(), [&](const ChatFileAttachment& a) { return a.id == id; });
  if (at == items_.cend()) return std::nullopt;
  const int row = static_cast<int>(at - items_.cbegin());
  beginRemoveRows({}, row, row);
  ChatFileAttachment removed = items_.takeAt(row);
  endRemoveRows();
  Q_EMIT countChanged();
  return removed;
}

void PendingAttachmentsModel::setItems(const QList<ChatFileAttachment>& items) {
  if (items.isEmpty() && items_.isEmpty()) return;
  // Must be compared before the assignment. Swapping two files for two others resets the rows but
  // emits no countChanged.
  const bool countChanges = items.size() != items_.size();
  beginResetModel();
  items_ = items;
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
}

}  // namespace zorva
