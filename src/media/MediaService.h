#pragma once

#include "json/Json.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// The user's generated media as the service lists them (the gallery).
class MediaService {
 public:
  struct MediaContent {
    QString type;  // "image_url", "video_url" or "music_url"
    std::optional<QString> imageUrl, videoUrl, hdVideoUrl, videoId, audioUrl, audioId, title, style;
    std::optional<double> duration;
    static MediaContent fromJson(const json::Object& o);
    QJsonObject toJson() const;
    // The link the caches keep for this item: the picture, the video (the HD
    // one when there is no other) or the audio; none for other kinds.
    std::optional<QString> mediaLink() const;
  };
  struct MediaContentResponse {
    qint64 messageId = 0;
    qint64 chatId = 0;
    QString createdAt;
    MediaContent content;
    static MediaContentResponse fromJson(const json::Object& o);
    QJsonObject toJson() const;
  };
  struct MediaResponse {
    QList<MediaContentResponse> data;
    int count = 0;
    static MediaResponse fromJson(const json::Object& o);
    QJsonObject toJson() const;
  };

  explicit MediaService(APIClient& client) : client_(client) {}
  // GET "/chats/media?type=<type>&limit=<limit>&offset=<offset>".
  QCoro::Task<MediaResponse> getUserMedia(QString type, int limit, int offset);

 private:
  APIClient& client_;
};

}  // namespace zorva
