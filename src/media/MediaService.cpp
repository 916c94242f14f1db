/*
 * Fetches pages of the user's media list and converts them between JSON and plain structs.
 * getUserMedia sends the request through the API client, and the reply is read from the outside
 * in: MediaResponse holds a list of MediaContentResponse, each of which holds one MediaContent.
 * The structs keep what was sent; mediaLink is the one place that interprets it.
 */
#include "media/MediaService.h"

#include "api/APIClient.h"

#include <QUrlQuery>

namespace zorva {

MediaService::MediaContent MediaService::MediaContent::fromJson(const json::Object& o) {
  MediaContent c;
  c.type = o.required<QString>(QStringLiteral("type"));
  // Either spelling of the key is accepted here, but toJson writes the camelCase one, so an item
  // read with image_url is written back with imageUrl.
  c.imageUrl = o.optionalFirstOf<QString>({QStringLiteral("imageUrl"), QStringLiteral("image_url")});
  c.videoUrl = o.optionalFirstOf<QString>({QStringLiteral("videoUrl"), QStringLiteral("video_url")});
  c.hdVideoUrl = o.optionalFirstOf<QString>({QStringLiteral("hdVideoUrl"), QStringLiteral("hd_video_url")});
  c.videoId = o.optionalFirstOf<QString>({QStringLiteral("videoId"), QStringLiteral("video_id")});
  c.audioUrl = o.optionalFirstOf<QString>({QStringLiteral("audioUrl"), QStringLiteral("audio_url")});
  c.audioId = o.optionalFirstOf<QString>({QStringLiteral("audioId"), QStringLiteral("audio_id")});
  c.title = o.optional<QString>(QStringLiteral("title"));
  c.style = o.optional<QString>(QStringLiteral("style"));
  c.duration = o.optional<double>(QStringLiteral("duration"));
  return c;
}

QJsonObject MediaService::MediaContent::toJson() const {
  return json::Writer()
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("imageUrl"), imageUrl)
      .set(QStringLiteral("videoUrl"), videoUrl)
      .set(QStringLiteral("hdVideoUrl"), hdVideoUrl)
      .set(QStringLiteral("videoId"), videoId)
      .set(QStringLiteral("audioUrl"), audioUrl)
      .set(QStringLiteral("audioId"), audioId)
      .set(QStringLiteral("title"), title)
      .set(QStringLiteral("style"), style)
      .set(QStringLiteral("duration"), duration);
}

// Compares type with exact strings. A video_url item with both links gives videoUrl, and one with
// only hdVideoUrl gives that. The choice rests on presence, not content: a videoUrl that is
// present but empty still wins. A known type whose link is absent gives nullopt, like an unknown
// type.
std::optional<QString> MediaService::MediaContent::mediaLink() const {
  if (type == QLatin1String("image_url")) return imageUrl;
  if (type == QLatin1String("video_url")) return videoUrl ? videoUrl : hdVideoUrl;
  if (type == QLatin1String("music_url")) return audioUrl;
  return std::nullopt;
}

MediaService::MediaContentResponse MediaService::MediaContentResponse::fromJson(const json::Object& o) {
  MediaContentResponse r;
  r.messageId = o.required<qint64>(QStringLiteral("messageId"));
  r.chatId = o.required<qint64>(QStringLiteral("chatId"));
  r.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  r.content = o.required<MediaContent>(QStringLiteral("content"));
  return r;
}

QJsonObject MediaService::MediaContentResponse::toJson() const {
  return json::Writer()
      .set(QStringLiteral("messageId"), messageId)
      .set(QStringLiteral("chatId"), chatId)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("content"), content);
}

MediaService::MediaResponse MediaService::MediaResponse::fromJson(const json::Object& o) {
  MediaResponse r;
  r.data = o.required<QList<MediaContentResponse>>(QStringLiteral("data"));
  // Taken as sent and not compared with the length of data, so it must not serve as an index bound
  // for the list.
  r.count = o.required<int>(QStringLiteral("count"));
  return r;
}

QJsonObject MediaService::MediaResponse::toJson() const {
  return json::Writer().set(QStringLiteral("data"), data).set(QStringLiteral("count"), count);
}

// type is taken by value so it lives as long as the coroutine; the client is held by reference and
// must outlive the request. limit and offset are sent unchecked: with a limit of 20, the third
// page has offset 40.
QCoro::Task<MediaService::MediaResponse> MediaService::getUserMedia(QString type, int limit, int offset) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("type"), type);
  query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
  query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
  co_return co_await client_.request<MediaResponse>(QStringLiteral("/chats/media?") + query.toString(QUrl::FullyEncoded),
                                                    QStringLiteral("GET"));
}

}  // namespace zorva
