#pragma once

#include "media/MusicTrack.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace zorva {

// Replaces a list model's rows by `next`, touching only the rows that differ.
template <class Model, class List>
void replaceRowsOf(Model& model, List& rows, const List& next);

// The links of one media grid (the user's images or videos), one row per
// link. A new list changes only the rows that differ from the old one, so a
// refresh with the same content builds no cell again.
class MediaLinkListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { LinkRole = Qt::UserRole + 1, UrlRole, IndexRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(links_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(links_.size()); }
  const QStringList& links() const { return links_; }
  void setLinks(const QStringList& links);

 Q_SIGNALS:
  void countChanged();

 private:
  template <class Model, class List>
  friend void replaceRowsOf(Model&, List&, const List&);
  QStringList links_;
};

// Music tracks as rows: the media section's list and the mini player's playlist.
class MusicTrackListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, CoverUrlRole, FormattedDurationRole, SubtitleRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(tracks_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(tracks_.size()); }
  const QList<MusicTrack>& tracks() const { return tracks_; }
  void setTracks(const QList<MusicTrack>& tracks);

  // "3:20 • ZorvaNet", or "ZorvaNet" alone without a duration.
  static QString subtitle(const MusicTrack& track);
  // A cover link the views may load: http(s) only, none otherwise.
  static QUrl coverUrl(const MusicTrack& track);

 Q_SIGNALS:
  void countChanged();

 private:
  template <class Model, class List>
  friend void replaceRowsOf(Model&, List&, const List&);
  QList<MusicTrack> tracks_;
};

}  // namespace zorva
