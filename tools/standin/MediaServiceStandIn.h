#pragma once

#include "StandInServer.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>

namespace zorva::standin {

// The gallery of the user's generated media ("/chats/media?type=…") and the
// files it links to, served from this same stand-in.
class MediaServiceStandIn : public QObject {
  Q_OBJECT
 public:
  explicit MediaServiceStandIn(StandInServer& server, QObject* parent = nullptr);

  // Items listed for a kind ("image_url", "video_url", "music_url").
  void setItems(const QString& type, const QJsonArray& contents);
  // The list of a kind answers with this status instead.
  void failType(const QString& type, int status) { failures_.insert(type, status); }
  // A file at `path` with these bytes (status 200), for the items to link to.
  void addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType);
  // One gallery item's content record.
  static QJsonObject item(const QString& type, const QJsonObject& content, qint64 messageId = 1);

 private:
  StandInServer& server_;
  QHash<QString, QJsonArray> items_;
  QHash<QString, int> failures_;
};

}  // namespace zorva::standin
