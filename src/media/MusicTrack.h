#pragma once

#include "json/Json.h"

#include <QString>

#include <optional>

namespace zorva {

// A generated music track.
struct MusicTrack {
  QString id;
  QString audioUrl;
  QString title;
  std::optional<QString> coverImageUrl;
  std::optional<double> duration;  // seconds
  std::optional<QString> style;

  // "m:ss" (minutes not capped at 60); empty without a duration.
  QString formattedDuration() const;

  static MusicTrack fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const MusicTrack&) const = default;
};

}  // namespace zorva
