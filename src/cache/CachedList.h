#pragma once

#include "json/Json.h"
#include "platform/KeyValueDatabase.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// One cached list as stored under `key`. A row an older version wrote
// differently reads as absent and stays, to be replaced by the next write.
template <class T>
std::optional<QList<T>> readCachedList(const KeyValueDatabase& database, const QString& key) {
  const auto bytes = database.value(key);
  if (!bytes) return std::nullopt;
  try {
    return json::decodeBytes<QList<T>>(*bytes);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace zorva
