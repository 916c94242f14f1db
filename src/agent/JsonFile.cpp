/*
 * Reads and writes JSON files for callers that merge their own keys into existing ones. Both
 * readers share one path through readValue(), which keeps a missing file (nothing) apart from a
 * failed read or parse (FileError).
 */
#include "agent/JsonFile.h"

#include "json/Json.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace zorva::jsonfile {

std::optional<QJsonObject> readObject(const QString& path) {
  const auto value = readValue(path);
  if (!value) return std::nullopt;
  return value->isObject() ? value->toObject() : QJsonObject{};
}

std::optional<QJsonValue> readValue(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  QFile file(path);
  // A file that vanishes after the existence check fails here and throws, rather than counting as
  // missing.
  if (!file.open(QIODevice::ReadOnly))
    throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  // readAll() reports a failure only through error(), so without this check a partial read would
  // be parsed as the whole file.
  if (file.error() != QFileDevice::NoError)
    throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  try {
    return json::parse(bytes);
  } catch (const json::DecodeError& error) {
    throw FileError(QStringLiteral("Invalid JSON in %1: %2").arg(path, error.message()));
  }
}

void writeObject(const QString& path, const QJsonObject& object, QFileDevice::Permissions permissions) {
  // Qt keeps object keys sorted, so the indented form is sorted too.
  writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented), permissions);
}

QJsonObject objectAt(const QJsonObject& parent, const QString& key) {
  const QJsonValue value = parent.value(key);
  return value.isObject() ? value.toObject() : QJsonObject{};
}

}  // namespace zorva::jsonfile
