#pragma once

#include "media/MusicTrack.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// The media section's last known lists as the data cache keeps them (its
// "cached_media_*" rows of one account), read and written on a thread of
// their own with its own connection to the cache's database file, in the
// order they were handed over: the window never waits on SQLite, and a read
// handed over after a write finds what it wrote.
struct StoredMediaLists {
  std::optional<QStringList> images;
  std::optional<QStringList> videos;
  std::optional<QList<MusicTrack>> tracks;
};

class MediaListStore {
 public:
  static MediaListStore& shared();

  // `account` is the data cache's name of the account ("personal" or an
  // organization id); an unreadable or absent row reads as none.
  QCoro::Task<StoredMediaLists> read(QString databasePath, QString account);
  // Ends when the rows are written.
  QCoro::Task<void> write(QString databasePath, QString account, StoredMediaLists lists);

 private:
  MediaListStore();
  struct State;
  State* state_;  // never destroyed, as the data cache's own thread
};

}  // namespace zorva
