/*
 * Formats a track's length for display and maps the track to and from JSON under the same six
 * keys, with id, audioUrl and title required on reading.
 */
#include "media/MusicTrack.h"

namespace zorva {

// The fraction of a second is dropped, not rounded, and the seconds are padded to two digits:
// 185.9 becomes 185 and gives "3:05", 3725 gives "62:05".
QString MusicTrack::formattedDuration() const {
  if (!duration) return {};
  const auto seconds = static_cast<qint64>(*duration);
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

MusicTrack MusicTrack::fromJson(const json::Object& o) {
  MusicTrack t;
  t.id = o.required<QString>(QStringLiteral("id"));
  t.audioUrl = o.required<QString>(QStringLiteral("audioUrl"));
  t.title = o.required<QString>(QStringLiteral("title"));
  t.coverImageUrl = o.optional<QString>(QStringLiteral("coverImageUrl"));
  t.duration = o.optional<double>(QStringLiteral("duration"));
  t.style = o.optional<QString>(QStringLiteral("style"));
  return t;
}

QJsonObject MusicTrack::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("audioUrl"), audioUrl)
      .set(QStringLiteral("title"), title)
      .set(QStringLiteral("coverImageUrl"), coverImageUrl)
      .set(QStringLiteral("duration"), duration)
      .set(QStringLiteral("style"), style);
}

}  // namespace zorva
