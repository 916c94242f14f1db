/*
 * Serves a paged media list and builds the demo's pictures, clips and tones in memory, so no media
 * files are needed on disk. Lists are stored under organisation and type, and a request has to
 * name the same pair to find them. The generators write BMP, AVI and WAV byte by byte through
 * shared little-endian and chunk helpers. installDemoGallery joins both halves: it registers the
 * generated bytes as pages first, then lists their absolute URLs.
 */
#include "MediaServiceStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace zorva::standin {

MediaServiceStandIn::MediaServiceStandIn(StandInServer& server, QObject* parent) : QObject(parent), server_(server) {
  server_.route("GET", QStringLiteral("/chats/media"), [this](const RecordedRequest& r) {
    const QString type = r.query.queryItemValue(QStringLiteral("type"));
    const QString org = r.query.queryItemValue(QStringLiteral("org"));
    if (failures_.contains(type)) return Reply::json(R"({"detail":"failed"})", failures_.value(type));
    const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
    const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
    const QJsonArray all = items_.value(org + QLatin1Char('|') + type);
    QJsonArray page;
    // A missing limit reads as 0 and gives an empty page. With 7 items, offset 5 and limit 5 the
    // page holds the last two, while count stays 7 so the client knows the full length.
    for (int i = offset; i < all.size() && i < offset + limit; ++i) page.append(all.at(i));
    return Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), page}, {QStringLiteral("count"), all.size()}})
                           .toJson(QJsonDocument::Compact));
  });
}

// Replaces the whole list for this organisation and type; message ids start again at 1 in each
// list, so they are not unique across lists.
void MediaServiceStandIn::setItems(const QString& type, const QJsonArray& contents, const QString& org) {
  QJsonArray items;
  qint64 id = 1;
  for (const QJsonValue& c : contents) items.append(item(type, c.toObject(), id++));
  items_.insert(org + QLatin1Char('|') + type, items);
}

QJsonObject MediaServiceStandIn::item(const QString& type, const QJsonObject& content, qint64 messageId) {
  QJsonObject c = content;
  // A type already present in the content is kept, which lets one entry differ from the list it is
  // in.
  if (!c.contains(QStringLiteral("type"))) c.insert(QStringLiteral("type"), type);
  return QJsonObject{{QStringLiteral("messageId"), messageId},
                     {QStringLiteral("chatId"), 1000},
                     {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                     {QStringLiteral("content"), c}};
}

namespace {

constexpr quint32 rgb(int r, int g, int b) { return (quint32(r) << 16) | (quint32(g) << 8) | quint32(b); }
constexpr int red(quint32 c) { return (c >> 16) & 0xff; }
constexpr int green(quint32 c) { return (c >> 8) & 0xff; }
constexpr int blue(quint32 c) { return c & 0xff; }

// Lowest byte first, as RIFF and BMP require: 2835 (0x0B13) in 4 bytes becomes 13 0B 00 00. At
// most 4 bytes may be asked for, since a larger shift would exceed the 32-bit value.
void putLE(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Exactly four bytes are copied, so shorter names need trailing spaces, as in "fmt ".
void putTag(QByteArray& out, const char* tag) { out.append(tag, 4); }

// A chunk: its tag, its length, its bytes, padded to an even length.
QByteArray chunk(const char* tag, const QByteArray& body) {
  QByteArray out;
  putTag(out, tag);
  putLE(out, static_cast<quint32>(body.size()), 4);
  out.append(body);
  // The padding byte is not counted in the length field: a 5-byte body says 5 but takes up 14
  // bytes with its 8-byte header. Code that adds up positions must use the size of the returned
  // chunk.
  if (body.size() % 2) out.append('\0');
  return out;
}

// The kind is part of the chunk's body, so the length written includes its four bytes.
QByteArray list(const char* kind, const QByteArray& body) {
  QByteArray inner;
  putTag(inner, kind);
  inner.append(body);
  return chunk("LIST", inner);
}

// Bottom-up BGR rows (BGRA with `alpha`), each padded to four bytes.
QByteArray bgrPixels(int w, int h, const std::function<quint32(int, int)>& at, bool alpha = false) {
  QByteArray pixels;
  // The outer remainder turns a padding of 4 into 0: width 5 has 15 bytes a row and gets 1 more,
  // width 120 has 360 and gets none. Four-byte pixels are always aligned.
  const int pad = alpha ? 0 : (4 - (w * 3) % 4) % 4;
  // The last row goes first because a positive height in the bitmap header means bottom-up
  // storage.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const quint32 c = at(x, y);
      pixels.append(static_cast<char>(blue(c)));
      pixels.append(static_cast<char>(green(c)));
      pixels.append(static_cast<char>(red(c)));
      if (alpha) pixels.append(static_cast<char>(0xff));
    }
    for (int i = 0; i < pad; ++i) pixels.append('\0');
  }
  return pixels;
}

QByteArray bitmapInfo(int w, int h, quint32 imageSize, int bits = 24) {
  QByteArray info;
  putLE(info, 40, 4);
  putLE(info, static_cast<quint32>(w), 4);
  putLE(info, static_cast<quint32>(h), 4);
  putLE(info, 1, 2);
  putLE(info, static_cast<quint32>(bits), 2);
  putLE(info, 0, 4);  // uncompressed
  putLE(info, imageSize, 4);
  // Horizontal and vertical resolution in pixels per metre, about 72 dpi.
  putLE(info, 2835, 4);
  putLE(info, 2835, 4);
  putLE(info, 0, 4);
  putLE(info, 0, 4);
  return info;
}

// Blends each channel on its own and drops the fraction: 88 and 255 at 0.5 give 171. t has to stay
// within 0 and 1, because rgb does not mask its inputs and an oversized channel would spill into
// its neighbour.
quint32 mix(quint32 a, quint32 b, double t) {
  auto ch = [t](int x, int y) { return static_cast<int>(x + (y - x) * t); };
  return rgb(ch(red(a), red(b)), ch(green(a), green(b)), ch(blue(a), blue(b)));
}

}  // namespace

QByteArray MediaServiceStandIn::gradientBmp(int w, int h, quint32 from, quint32 to) {
  const QByteArray pixels = bgrPixels(w, h, [&](int x, int y) { return mix(from, to, double(x + y) / (w + h)); });
  QByteArray out("BM");
  // The 14-byte file header and the 40-byte info header precede the pixels, so these start at byte
  // 54; a 240 by 240 picture takes 172800 + 54 bytes.
  putLE(out, static_cast<quint32>(14 + 40 + pixels.size()), 4);
  putLE(out, 0, 4);
  putLE(out, 14 + 40, 4);
  out.append(bitmapInfo(w, h, static_cast<quint32>(pixels.size())));
  out.append(pixels);
  return out;
}

// Needs at least one frame, because the frame size is read from the first image.
QByteArray MediaServiceStandIn::movingBarAvi(int w, int h, int frames) {
  QList<QByteArray> images;
  for (int f = 0; f < frames; ++f) {
    // The bar moves in equal steps from the left edge: at width 160, frame 10 of 20 starts at
    // column 80 and covers 20 columns.
    const int barX = (w * f) / std::max(frames, 1);
    images.append(bgrPixels(w, h, [&](int x, int y) {
      if (x >= barX && x < barX + w / 8) return rgb(250, 250, 250);
      return mix(rgb(88, 86, 214), rgb(255, 149, 0), double(y) / h);
    }, true));
  }
  const quint32 frameSize = static_cast<quint32>(images.first().size());
  QByteArray avih;
  // The speed is stated here, in the byte rate below and in the stream's rate and scale; all three
  // say 10 frames a second and must change together. 20 frames thus last two seconds.
  putLE(avih, 100000, 4);               // microseconds per frame
  putLE(avih, frameSize * 10, 4);       // max bytes per second
  putLE(avih, 0, 4);
  putLE(avih, 0x10, 4);                 // has an index
  putLE(avih, static_cast<quint32>(frames), 4);
  putLE(avih, 0, 4);
  putLE(avih, 1, 4);                    // streams
  putLE(avih, frameSize, 4);
  putLE(avih, static_cast<quint32>(w), 4);
  putLE(avih, static_cast<quint32>(h), 4);
  for (int i = 0; i < 4; ++i) putLE(avih, 0, 4);
  QByteArray strh;
  putTag(strh, "vids");
  putLE(strh, 0, 4);                    // uncompressed frames
  putLE(strh, 0, 4);
  putLE(strh, 0, 4);
  putLE(strh, 0, 4);
  putLE(strh, 1, 4);                    // scale
  putLE(strh, 10, 4);                   // rate: 10 frames a second
  putLE(strh, 0, 4);
  putLE(strh, static_cast<quint32>(frames), 4);
  putLE(strh, frameSize, 4);
  putLE(strh, 0xffffffff, 4);
  putLE(strh, 0, 4);
  putLE(strh, 0, 2);
  putLE(strh, 0, 2);
  putLE(strh, static_cast<quint32>(w), 2);
  putLE(strh, static_cast<quint32>(h), 2);
  const QByteArray strl = list("strl", chunk("strh", strh) + chunk("strf", bitmapInfo(w, h, frameSize, 32)));
  const QByteArray hdrl = list("hdrl", chunk("avih", avih) + strl);
  QByteArray movieBody;
  QByteArray index;
  // Index offsets count from the "movi" tag, so the first frame is at 4, right behind it. For 160
  // by 90 a frame is 57600 bytes plus an 8-byte header, which puts the second at 57612.
  quint32 offset = 4;
  for (const QByteArray& image : images) {
    putTag(index, "00db");
    putLE(index, 0x10, 4);  // a key frame
    putLE(index, offset, 4);
    putLE(index, frameSize, 4);
    const QByteArray c = chunk("00db", image);
    movieBody.append(c);
    offset += static_cast<quint32>(c.size());
  }
  const QByteArray body = QByteArray("AVI ") + hdrl + list("movi", movieBody) + chunk("idx1", index);
  QByteArray out;
  putTag(out, "RIFF");
  // The RIFF length leaves out the tag and the length field themselves.
  putLE(out, static_cast<quint32>(body.size()), 4);
  out.append(body);
  return out;
}

QByteArray MediaServiceStandIn::toneWav(double seconds, double hertz, int sampleRate) {
  const int samples = static_cast<int>(seconds * sampleRate);
  QByteArray data;
  data.reserve(samples * 2);
  for (int i = 0; i < samples; ++i) {
    // A soft tone that fades in and out, so a loop or a cut never clicks.
    const double envelope = std::min({1.0, i / (0.05 * sampleRate), (samples - i) / (0.05 * sampleRate)});
    // The peak of 6000 stays well inside the 16-bit range. The envelope rises from 0 to 1 over the
    // first 0.05 seconds and falls likewise at the end, so at 8000 samples a second sample 200 has
    // half the level.
    const auto value = static_cast<qint16>(std::sin(2 * M_PI * hertz * i / sampleRate) * 6000 * envelope);
    // The cast keeps the bit pattern of negative samples, and only the low two bytes are written.
    putLE(data, static_cast<quint16>(value), 2);
  }
  QByteArray fmt;
  putLE(fmt, 1, 2);  // PCM
  putLE(fmt, 1, 2);  // mono
  putLE(fmt, static_cast<quint32>(sampleRate), 4);
  // Bytes per second, then bytes per sample frame: one channel of 16 bits makes 2. These follow
  // from the channel count and sample width and must change with them.
  putLE(fmt, static_cast<quint32>(sampleRate * 2), 4);
  putLE(fmt, 2, 2);
  putLE(fmt, 16, 2);
  QByteArray body("WAVE");
  body.append(chunk("fmt ", fmt));
  body.append(chunk("data", data));
  QByteArray out;
  putTag(out, "RIFF");
  putLE(out, static_cast<quint32>(body.size()), 4);
  out.append(body);
  return out;
}

void MediaServiceStandIn::installDemoGallery(StandInServer& server, MediaServiceStandIn& media) {
  const QString origin = server.origin().toString();
  const QList<QPair<quint32, quint32>> colours{{rgb(88, 86, 214), rgb(255, 45, 85)},  {rgb(52, 199, 89), rgb(0, 122, 255)},
                                         {rgb(255, 149, 0), rgb(255, 59, 48)},  {rgb(90, 200, 250), rgb(88, 86, 214)},
                                         {rgb(255, 204, 0), rgb(52, 199, 89)},  {rgb(175, 82, 222), rgb(90, 200, 250)},
                                         {rgb(40, 40, 60), rgb(200, 200, 230)}};
  QJsonArray images;
  for (int i = 0; i < colours.size(); ++i) {
    // Numbered from 1; the tracks below and the demo's chat answers refer to these names, so
    // renumbering or reordering changes which picture they show.
    const QString path = QStringLiteral("/demo/media/image-%1.bmp").arg(i + 1);
    media.addFile(path, gradientBmp(240, 240, colours.at(i).first, colours.at(i).second), "image/bmp");
    images.append(QJsonObject{{QStringLiteral("imageUrl"), origin + path}});
  }
  media.setItems(QStringLiteral("image_url"), images);
  media.addFile(QStringLiteral("/demo/media/clip.avi"), movingBarAvi(160, 90, 20), "video/x-msvideo");
  media.addFile(QStringLiteral("/demo/media/clip-2.avi"), movingBarAvi(120, 120, 20), "video/x-msvideo");
  // One clip has only videoUrl and the other only hdVideoUrl, so a client has to cope with either
  // field.
  media.setItems(QStringLiteral("video_url"),
                 QJsonArray{QJsonObject{{QStringLiteral("videoUrl"), origin + QStringLiteral("/demo/media/clip.avi")}},
                            QJsonObject{{QStringLiteral("hdVideoUrl"), origin + QStringLiteral("/demo/media/clip-2.avi")}}});
  const QList<std::tuple<QString, double, double>> tones{{QStringLiteral("Утренний свет"), 12, 440},
                                                         {QStringLiteral("Ночной город"), 9, 330},
                                                         {QStringLiteral("Морской бриз"), 15, 523.25}};
  QJsonArray music;
  int n = 0;
  for (const auto& [title, seconds, hertz] : tones) {
    ++n;
    const QString audio = QStringLiteral("/demo/media/track-%1.wav").arg(n);
    media.addFile(audio, toneWav(seconds, hertz), "audio/wav");
    QJsonObject item{{QStringLiteral("audioUrl"), origin + audio}, {QStringLiteral("audioId"), QStringLiteral("demo-track-%1").arg(n)},
                     {QStringLiteral("title"), title}, {QStringLiteral("duration"), seconds},
                     {QStringLiteral("style"), QStringLiteral("ambient")}};
    // The second track has no cover. The others use image-4 and image-6; with seven pictures, this
    // formula reaches no further than track 4.
    if (n != 2) item.insert(QStringLiteral("imageUrl"), origin + QStringLiteral("/demo/media/image-%1.bmp").arg(n + 3));
    music.append(item);
  }
  media.setItems(QStringLiteral("music_url"), music);
}

void MediaServiceStandIn::addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType) {
  // The handler holds its own copy of the bytes and type and does not use this object.
  server_.page("GET", path, [bytes, contentType](const RecordedRequest&) { return Reply::text(bytes, 200, contentType); });
}

}  // namespace zorva::standin
