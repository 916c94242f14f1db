#pragma once

#include <QFileDevice>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zorva {

// The outside runtime's JSON files are merged, never replaced: a write reads
// the object that is there, changes its own keys and keeps every other key.
namespace jsonfile {

// The object in `path`: nothing when the file does not exist; an empty object
// when it holds valid JSON that is not an object. Throws FileError when the
// file exists but cannot be read or is not valid JSON, so that the caller
// leaves it alone.
std::optional<QJsonObject> readObject(const QString& path);
// The JSON value in `path` as it is; nothing when the file does not exist.
// Throws FileError as readObject does.
std::optional<QJsonValue> readValue(const QString& path);

// Writes `object` pretty-printed with sorted keys, atomically. Throws FileError.
void writeObject(const QString& path, const QJsonObject& object, QFileDevice::Permissions permissions);

// The object under `key`, or a new one when it is missing or not an object.
QJsonObject objectAt(const QJsonObject& parent, const QString& key);

}  // namespace jsonfile
}  // namespace zorva
