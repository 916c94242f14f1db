#pragma once

#include <QByteArray>

namespace zorva::wav {

// The recordings' format: linear PCM, 16 000 Hz, one channel, 16-bit
// little-endian integers.
inline constexpr int sampleRate = 16000;
inline constexpr int bytesPerSample = 2;

// The 44-byte RIFF/WAVE header for `dataBytes` bytes of samples.
QByteArray header(quint32 dataBytes);

// Average power of 16-bit samples in decibels of full scale (0 dB is full
// scale; silence is minus infinity).
float averagePower(const QByteArray& pcm);

// The meter level in [0, 1] for an average power in decibels: −50 dB and
// below is 0, −5 dB and above is 1, a square-root curve between.
double level(float power);

}  // namespace zorva::wav
