#include "MediaServiceStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorva::standin {

MediaServiceStandIn::MediaServiceStandIn(StandInServer& server, QObject* parent) : QObject(parent), server_(server) {
  server_.route("GET", QStringLiteral("/chats/media"), [this](const RecordedRequest& r) {
    const QString type = r.query.queryItemValue(QStringLiteral("type"));
    if (failures_.contains(type)) return Reply::json(R"({"detail":"failed"})", failures_.value(type));
    const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
    const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
    const QJsonArray all = items_.value(type);
    QJsonArray page;
    for (int i = offset; i < all.size() && i < offset + limit; ++i) page.append(all.at(i));
    return Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), page}, {QStringLiteral("count"), all.size()}})
                           .toJson(QJsonDocument::Compact));
  });
}

void MediaServiceStandIn::setItems(const QString& type, const QJsonArray& contents) {
  QJsonArray items;
  qint64 id = 1;
  for (const QJsonValue& c : contents) items.append(item(type, c.toObject(), id++));
  items_.insert(type, items);
}

QJsonObject MediaServiceStandIn::item(const QString& type, const QJsonObject& content, qint64 messageId) {
  QJsonObject c = content;
  if (!c.contains(QStringLiteral("type"))) c.insert(QStringLiteral("type"), type);
  return QJsonObject{{QStringLiteral("messageId"), messageId},
                     {QStringLiteral("chatId"), 1000},
                     {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                     {QStringLiteral("content"), c}};
}

void MediaServiceStandIn::addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType) {
  server_.page("GET", path, [bytes, contentType](const RecordedRequest&) { return Reply::text(bytes, 200, contentType); });
}

}  // namespace zorva::standin
