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

  // Items listed for a kind ("image_url", "video_url", "music_url"), for the
  // personal account or, with `org`, for the organization the request names
  // by its "org" parameter.
  void setItems(const QString& type, const QJsonArray& contents, const QString& org = QString());
  // The list of a kind answers with this status instead.
  void failType(const QString& type, int status) { failures_.insert(type, status); }
  // A file at `path` with these bytes (status 200), for the items to link to.
  void addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType);
  // Small files made here (pictures, a short video, tones) and a gallery
  // that links to them, for the demo: nothing is fetched from elsewhere.
  static void installDemoGallery(StandInServer& server, MediaServiceStandIn& media);
  // A picture in BMP form, a gradient between two 0xRRGGBB colours (w × h pixels).
  static QByteArray gradientBmp(int w, int h, quint32 from, quint32 to);
  // An uncompressed AVI of `frames` frames (w × h) at 10 per second, a bar
  // moving across a gradient.
  static QByteArray movingBarAvi(int w, int h, int frames);
  // A mono 16-bit WAV of a tone.
  static QByteArray toneWav(double seconds, double hertz, int sampleRate = 22050);
  // One gallery item's content record.
  static QJsonObject item(const QString& type, const QJsonObject& content, qint64 messageId = 1);

 private:
  StandInServer& server_;
  QHash<QString, QJsonArray> items_;
  QHash<QString, int> failures_;
};

}  // namespace zorva::standin
