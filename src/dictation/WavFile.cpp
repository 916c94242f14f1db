/*
 * Writes the 44-byte header for a recording and turns raw samples into a meter level.
 * averagePower() averages the squared samples and converts to decibels, which level() maps onto
 * the meter's range.
 */
#include "dictation/WavFile.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorva::wav {

namespace {
void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
void put16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}
}  // namespace

QByteArray header(quint32 dataBytes) {
  QByteArray out;
  out.reserve(44);
  out.append("RIFF", 4);
  // The RIFF size leaves out the 8 bytes of its own tag and size field: 44 - 8 = 36.
  put32(out, 36 + dataBytes);
  out.append("WAVEfmt ", 8);
  put32(out, 16);                               // size of the format chunk
  put16(out, 1);                                // linear PCM
  put16(out, 1);                                // one channel
  put32(out, sampleRate);
  put32(out, sampleRate * bytesPerSample);      // bytes a second
  put16(out, bytesPerSample);                   // bytes a frame
  put16(out, 16);                               // bits a sample
  out.append("data", 4);
  put32(out, dataBytes);
  return out;
}

float averagePower(const QByteArray& pcm) {
  // Whole samples only: a trailing odd byte is ignored.
  const qsizetype count = pcm.size() / bytesPerSample;
  if (count == 0) return -std::numeric_limits<float>::infinity();
  double sum = 0;
  const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
  for (qsizetype i = 0; i < count; ++i) {
    const double s = qFromLittleEndian<qint16>(bytes + i * bytesPerSample) / 32768.0;
    sum += s * s;
  }
  const double mean = sum / double(count);
  // Digital silence must leave here, as log10(0) has no finite value.
  if (mean <= 0) return -std::numeric_limits<float>::infinity();
  return float(10.0 * std::log10(mean));
}

double level(float power) {
  // NaN fails every comparison, so it is caught by name and reads as full. Example below: -38.75
  // dB gives sqrt(11.25 / 45) = 0.5.
  if (std::isnan(power) || !(power < -5.0f)) return 1.0;
  return double(std::sqrt((std::max(power, -50.0f) + 50.0f) / 45.0f));
}

}  // namespace zorva::wav
