/*
 * Assembles a playable MP4 in memory, byte by byte. Integer helpers write big-endian bytes, box
 * helpers put a length and type before a body, and nested boxes are joined by plain concatenation.
 * The pictures are encoded first because the index lists their sizes; the index is then built
 * twice, once to measure it and once with real offsets. A fixed random seed makes equal arguments
 * draw equal pictures.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <QtEndian>

#include <functional>

namespace zorva::test {

namespace mp4 {

inline QByteArray u32(quint32 v) {
  QByteArray out(4, Qt::Uninitialized);
  qToBigEndian(v, out.data());
  return out;
}
inline QByteArray u16(quint16 v) {
  QByteArray out(2, Qt::Uninitialized);
  qToBigEndian(v, out.data());
  return out;
}
// The length counts its own 8-byte header, so an empty body gives 8. `type` must be exactly four
// characters.
inline QByteArray box(const char* type, const QByteArray& body) { return u32(quint32(body.size() + 8)) + type + body; }
inline QByteArray fullBox(const char* type, quint32 versionAndFlags, const QByteArray& body) {
  return box(type, u32(versionAndFlags) + body);
}
// An identity transform: 0x00010000 is 1.0 in 16.16 fixed point, and the last entry is 1.0 in
// 2.30.
inline QByteArray matrix() {
  return u32(0x00010000) + u32(0) + u32(0) + u32(0) + u32(0x00010000) + u32(0) + u32(0) + u32(0) + u32(0x40000000);
}

}  // namespace mp4

// A small MP4 as the web serves video: its index first, then the frames
// (Motion JPEG, which every FFmpeg decodes), so a player can start on the
// first bytes. Each frame is noisy so the file has some weight to trickle.
inline QByteArray makeTestMp4(QSize size, int frames, int fps) {
  using namespace mp4;
  QList<QByteArray> samples;
  QRandomGenerator random(42);
  for (int i = 0; i < frames; ++i) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    for (int n = 0; n < size.width() * size.height() / 8; ++n)
      image.setPixel(int(random.bounded(size.width())), int(random.bounded(size.height())), random.generate());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    samples.append(jpeg);
  }
  // In milliseconds, matching the 1000 ticks per second in mvhd; 10 frames at 3 fps give 3333.
  // `fps` must not be zero.
  const quint32 movieDuration = quint32(frames * 1000 / fps);
  const QByteArray ftyp = box("ftyp", QByteArray("isom") + u32(512) + "isommp41");
  // `firstOffset` is the file position of the first frame's first byte. It changes values, never
  // the length of the result.
  const auto moovWith = [&](quint32 firstOffset) {
    QByteArray sizes, offsets;
    quint32 at = firstOffset;
    for (const QByteArray& s : samples) {
      sizes += u32(quint32(s.size()));
      offsets += u32(at);
      at += quint32(s.size());
    }
    QByteArray entry = QByteArray(6, '\0') + u16(1) + QByteArray(16, '\0') + u16(quint16(size.width())) +
                       u16(quint16(size.height())) + u32(0x00480000) + u32(0x00480000) + u32(0) + u16(1) +
                       QByteArray(32, '\0') + u16(0x18) + u16(0xFFFF);
    // One sample per chunk, so stco needs one offset per frame; the zero opening stsz announces
    // individual sizes.
    const QByteArray stbl = box("stbl", fullBox("stsd", 0, u32(1) + box("jpeg", entry)) +
                                            fullBox("stts", 0, u32(1) + u32(quint32(frames)) + u32(1)) +
                                            fullBox("stsc", 0, u32(1) + u32(1) + u32(1) + u32(1)) +
                                            fullBox("stsz", 0, u32(0) + u32(quint32(frames)) + sizes) +
                                            fullBox("stco", 0, u32(quint32(frames)) + offsets));
    const QByteArray minf = box("minf", fullBox("vmhd", 1, QByteArray(8, '\0')) +
                                            box("dinf", fullBox("dref", 0, u32(1) + fullBox("url ", 1, {}))) + stbl);
    // The timescale is `fps`, so one tick is one frame. Length 13 keeps the handler name's closing
    // NUL.
    const QByteArray mdia =
        box("mdia", fullBox("mdhd", 0, u32(0) + u32(0) + u32(quint32(fps)) + u32(quint32(frames)) + u16(0x55c4) + u16(0)) +
                        fullBox("hdlr", 0, u32(0) + "vide" + QByteArray(12, '\0') + QByteArray("VideoHandler", 13)) +
                        minf);
    const QByteArray tkhd = fullBox("tkhd", 3,
                                    u32(0) + u32(0) + u32(1) + u32(0) + u32(movieDuration) + QByteArray(8, '\0') +
                                        u16(0) + u16(0) + u16(0) + u16(0) + matrix() + u32(quint32(size.width()) << 16) +
                                        u32(quint32(size.height()) << 16));
    const QByteArray mvhd = fullBox("mvhd", 0,
                                    u32(0) + u32(0) + u32(1000) + u32(movieDuration) + u32(0x00010000) + u16(0x0100) +
                                        QByteArray(10, '\0') + matrix() + QByteArray(24, '\0') + u32(2));
    return box("moov", mvhd + box("trak", tkhd + mdia));
  };
  const qsizetype moovSize = moovWith(0).size();
  // The 8 skips the mdat header: with ftyp at 24 bytes and a moov of 900, frames start at 932.
  const QByteArray moov = moovWith(quint32(ftyp.size() + moovSize + 8));
  QByteArray mdat;
  // Same order as in the offset table, without gaps.
  for (const QByteArray& s : samples) mdat += s;
  return ftyp + moov + box("mdat", mdat);
}

}  // namespace zorva::test
