/*
 * Turns one message into list rows and, on each new state, works out the smallest set of row
 * changes. setMessage and setStreaming both go through apply, which asks shownParts for the new
 * rows, keeps the leading rows whose slot is unchanged and replaces the rest. A row stores only
 * its view, flags and an index into the message's content, so data() reads payloads from message_,
 * and message_ and shown_ have to change in step.
 */
#include "chatviewmodel/MessagePartsModel.h"

namespace zorva::transcript {

namespace {

// A text part that stops growing keeps its row (and its rendered blocks):
// only the streaming flag of that row changes.
int family(PartView v) { return v == PartView::streamingText ? static_cast<int>(PartView::markdown) : static_cast<int>(v); }
bool sameSlot(const ShownPart& a, const ShownPart& b) {
  return a.contentIndex == b.contentIndex && family(a.view) == family(b.view);
}

// Payloads are shared between the old and new copy of a message unless the
// part was edited, so the common case is settled by a pointer comparison and
// a chunk never costs a comparison of the whole answer.
bool sameText(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  if (a.constData() == b.constData()) return true;
  return a == b;
}
// Decides whether a kept row has to be announced. A kind that shows more than its value needs its
// own case here, or edits to the other fields would never reach the view.
bool samePart(const MessageContent& a, const MessageContent& b) {
  if (a.kind != b.kind || !sameText(a.value, b.value)) return false;
  switch (a.kind) {
    case MessageContent::Kind::file: return a.filename == b.filename && a.mimetype == b.mimetype;
    case MessageContent::Kind::artifact:
      return a.artifact.id == b.artifact.id && a.artifact.title == b.artifact.title &&
             a.artifact.kind == b.artifact.kind && a.artifact.version == b.artifact.version &&
             sameText(a.artifact.text, b.artifact.text);
    case MessageContent::Kind::search: return a.search == b.search;
    default: return true;
  }
}
// Null stands for a row with no content part behind it, or an index beyond the content.
const MessageContent* partAt(const ChatMessage& m, int index) {
  if (!m.content || index < 0 || index >= m.content->size()) return nullptr;
  return &m.content->at(index);
}

}  // namespace

MessagePartsModel::MessagePartsModel(QObject* parent) : QAbstractListModel(parent) {}

int MessagePartsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> MessagePartsModel::roleNames() const {
  return {{ViewRole, "view"},         {StreamingRole, "streaming"}, {ContentIndexRole, "contentIndex"},
          {TextRole, "text"},         {UrlRole, "url"},             {FileNameRole, "filename"},
          {MimeTypeRole, "mimetype"}, {ArtifactRole, "artifact"},   {SearchRole, "search"},
          {SkeletonHeightRole, "skeletonHeight"}};
}

QVariant MessagePartsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const ShownPart& s = shown_.at(index.row());
  const MessageContent* part = partAt(message_, s.contentIndex);
  switch (role) {
    case ViewRole: return partViewName(s.view);
    case StreamingRole: return s.streaming;
    case ContentIndexRole: return s.contentIndex;
    default: break;
  }
  // A row without a part still answers the three roles above; its text is an empty string rather
  // than an invalid value, and the other roles are invalid.
  if (!part) return role == TextRole ? QVariant(QString()) : QVariant();
  switch (role) {
    case TextRole: return part->value;
    case UrlRole: {
      // An address that cannot be resolved becomes an empty URL, while a file gives its link as
      // stored.
      if (s.view == PartView::userImage) return userImageUrl(part->value).value_or(QUrl());
      if (s.view == PartView::file) return part->value;
      return mediaUrl(part->value).value_or(QUrl());
    }
    case FileNameRole: return part->filename;
    case MimeTypeRole: return part->mimetype;
    case ArtifactRole: return part->artifact.toJson().toVariantMap();
    case SearchRole: return part->search.toJson().toVariantMap();
    case SkeletonHeightRole: return mediaSkeletonHeight(part->value);
    default: return {};
  }
}

void MessagePartsModel::setMessage(const ChatMessage& message) { apply(message); }

void MessagePartsModel::setStreaming(bool streaming) {
  if (streaming == streaming_) return;
  // Set before apply, which reads the flag when it builds the rows.
  streaming_ = streaming;
  apply(message_);
  Q_EMIT streamingChanged();
}

// With [file, streamingText] becoming [file, markdown, file], the first two slots match: row 1 is
// announced as changed because its view differs, and row 2 is inserted. Nothing is removed, so the
// finished text keeps its item.
void MessagePartsModel::apply(ChatMessage next) {
  const QList<ShownPart> nextShown = shownParts(next, streaming_);
  const int oldCount = count();
  // Rows whose slot holds in both lists are updated in place; from the first
  // slot that differs on, rows are removed and inserted.
  int same = 0;
  while (same < shown_.size() && same < nextShown.size() && sameSlot(shown_.at(same), nextShown.at(same))) ++same;

  // Removal comes before the message is swapped, so the rows being removed still point into the
  // content they were built from.
  if (shown_.size() > same) {
    beginRemoveRows({}, same, static_cast<int>(shown_.size()) - 1);
    shown_.resize(same);
    endRemoveRows();
  }
  // The old message is kept for the comparison below, where each kept row is checked against its
  // part in both states.
  const ChatMessage previous = std::exchange(message_, std::move(next));
  for (int row = 0; row < same; ++row) {
    const MessageContent* a = partAt(previous, shown_.at(row).contentIndex);
    const MessageContent* b = partAt(message_, nextShown.at(row).contentIndex);
    const bool partChanged = (a == nullptr) != (b == nullptr) || (a && !samePart(*a, *b));
    const bool flagsChanged = shown_.at(row) != nextShown.at(row);
    // Stored before dataChanged, since views read the row back while handling the signal.
    shown_[row] = nextShown.at(row);
    if (partChanged || flagsChanged) Q_EMIT dataChanged(index(row), index(row));
  }
  if (nextShown.size() > same) {
    beginInsertRows({}, same, static_cast<int>(nextShown.size()) - 1);
    // The first rows already equal nextShown, so assigning the whole list between the begin and
    // end calls adds only the announced rows.
    shown_ = nextShown;
    endInsertRows();
  }
  // Compared with the count at entry, so replacing a row by another one stays silent.
  if (count() != oldCount) Q_EMIT countChanged();
}

}  // namespace zorva::transcript
