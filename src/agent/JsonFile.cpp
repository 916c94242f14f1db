#include "agent/JsonFile.h"

#include "platform/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace zorva::jsonfile {

std::optional<QJsonObject> readObject(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error == QJsonParseError::NoError) return document.isObject() ? document.object() : QJsonObject{};
  // The document reader takes only objects and arrays at the top; a lone
  // number or text is still valid JSON and counts as no object.
  QJsonParseError wrappedError;
  const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "\n]", &wrappedError);
  if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1) return QJsonObject{};
  throw FileError(QStringLiteral("Invalid JSON in %1: %2").arg(path, error.errorString()));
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
