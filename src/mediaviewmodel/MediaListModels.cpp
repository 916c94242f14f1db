/*
 * Backs the media grids and the music list with Qt row models whose refreshes change as few rows
 * as possible. A setter returns early when the new list equals the held one; otherwise it hands
 * both lists to replaceRowsOf, which compares them and turns the difference into dataChanged,
 * remove or insert signals. The data methods then serve roles from the held list and let a link
 * through as a URL only if isWebLink accepts it. countChanged follows the row signals, and only
 * when the number of rows differs.
 */
#include "mediaviewmodel/MediaListModels.h"

#include "media/ImageStore.h"

#include <QUrl>

#include <algorithm>

namespace zorva {

namespace {

// Replaces `rows` by `next` through the model's row signals, touching only the
// run between the common head and the common tail.
template <class Model, class List>
void replaceRows(Model& model, List& rows, const List& next) {
  // For example, rows a b c d becoming a x d give head 1 and tail 1, so the middles are 2 and 1
  // long. One row is overwritten (dataChanged for row 1) and row 2 is removed.
  const qsizetype oldSize = rows.size();
  const qsizetype newSize = next.size();
  qsizetype head = 0;
  while (head < oldSize && head < newSize && rows.at(head) == next.at(head)) ++head;
  // The tail stops where the head ended, so no row is counted twice: a becoming a a gives head 1,
  // tail 0 and one inserted row.
  qsizetype tail = 0;
  while (tail < oldSize - head && tail < newSize - head && rows.at(oldSize - 1 - tail) == next.at(newSize - 1 - tail)) ++tail;
  const qsizetype oldMiddle = oldSize - head - tail;
  const qsizetype newMiddle = newSize - head - tail;
  const qsizetype changed = std::min(oldMiddle, newMiddle);
  for (qsizetype i = 0; i < changed; ++i) rows[head + i] = next.at(head + i);
  if (changed > 0) model.emitChanged(static_cast<int>(head), static_cast<int>(head + changed - 1));
  if (oldMiddle > newMiddle) {
    const int first = static_cast<int>(head + changed);
    const int last = static_cast<int>(head + oldMiddle - 1);
    model.beginRemove(first, last);
    rows.remove(first, last - first + 1);
    model.endRemove();
  } else if (newMiddle > oldMiddle) {
    const int first = static_cast<int>(head + changed);
    const int last = static_cast<int>(head + newMiddle - 1);
    model.beginInsert(first, last);
    // Ascending order matters: rows before i already equal those of `next`, so index i is right in
    // both lists.
    for (int i = first; i <= last; ++i) rows.insert(i, next.at(i));
    model.endInsert();
  }
}

}  // namespace

template <class Model, class List>
void replaceRowsOf(Model& model, List& rows, const List& next) {
  // The models befriend replaceRowsOf alone, and a local class shares its function's access, so
  // the protected begin and end calls of the model are reachable from here but not from
  // replaceRows.
  struct Edit {
    Model& m;
    void emitChanged(int a, int b) { Q_EMIT m.dataChanged(m.index(a), m.index(b)); }
    void beginRemove(int a, int b) { m.beginRemoveRows({}, a, b); }
    void endRemove() { m.endRemoveRows(); }
    void beginInsert(int a, int b) { m.beginInsertRows({}, a, b); }
    void endInsert() { m.endInsertRows(); }
  } edit{model};
  replaceRows(edit, rows, next);
}

// ---- links ----

QVariant MediaLinkListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= links_.size()) return {};
  const QString& link = links_.at(index.row());
  switch (role) {
    case LinkRole:
      return link;
    case UrlRole: {
      // Only web links are ever loaded; anything else draws the failure tile.
      const QUrl url(link);
      return isWebLink(url) ? url : QUrl();
    }
    case IndexRole:
      return index.row();
    default:
      return {};
  }
}

QHash<int, QByteArray> MediaLinkListModel::roleNames() const {
  return {{LinkRole, "link"}, {UrlRole, "url"}, {IndexRole, "position"}};
}

void MediaLinkListModel::setLinks(const QStringList& links) {
  if (links == links_) return;
  const int before = count();
  replaceRowsOf(*this, links_, links);
  // Rows overwritten in place leave the count as it was, so bindings on it are not woken.
  if (count() != before) Q_EMIT countChanged();
}

// ---- tracks ----

QString MusicTrackListModel::subtitle(const MusicTrack& track) {
  const QString duration = track.formattedDuration();
  return duration.isEmpty() ? QStringLiteral("ZorvaNet") : duration + QStringLiteral(" \u2022 ZorvaNet");
}

QUrl MusicTrackListModel::coverUrl(const MusicTrack& track) {
  if (!track.coverImageUrl) return {};
  const QUrl url(*track.coverImageUrl);
  return isWebLink(url) ? url : QUrl();
}

QVariant MusicTrackListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= tracks_.size()) return {};
  const MusicTrack& t = tracks_.at(index.row());
  switch (role) {
    case IdRole:
      return t.id;
    case TitleRole:
      return t.title;
    case CoverUrlRole:
      return coverUrl(t);
    case FormattedDurationRole:
      return t.formattedDuration();
    case SubtitleRole:
      return subtitle(t);
    default:
      return {};
  }
}

QHash<int, QByteArray> MusicTrackListModel::roleNames() const {
  return {{IdRole, "trackId"}, {TitleRole, "title"}, {CoverUrlRole, "coverUrl"}, {FormattedDurationRole, "formattedDuration"},
          {SubtitleRole, "subtitle"}};
}

void MusicTrackListModel::setTracks(const QList<MusicTrack>& tracks) {
  if (tracks == tracks_) return;
  const int before = count();
  replaceRowsOf(*this, tracks_, tracks);
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace zorva
